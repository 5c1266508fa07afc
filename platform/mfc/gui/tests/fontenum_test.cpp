// Font enumeration against fontconfig's own list (fc-list).
#include <afxwin.h>
#include <gtest/gtest.h>

#include "win/codepage.h"
#include "win/fontenum.h"

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// Checks font enumeration against fontconfig's list and against a few known faces. Enumerate
// passes a multimap through EnumFontFamiliesEx to Collect, which files each reported font under
// its face name, so several styles or character sets of one face stay side by side. The expected
// Japanese faces come from running fc-list and are converted from UTF-8 to compare with the
// enumerated names. The results depend on the installed fonts: the first test skips itself when
// fc-list finds none.
struct Seen {
  LOGFONT lf;
  BYTE tmPitch;
  DWORD type;
};
using SeenMap = std::multimap<std::string, Seen>;

// Copies the LOGFONT, as the pointers are good only during the call. Returning 1 keeps the
// enumeration going.
int Collect(const LOGFONT* lf, const TEXTMETRIC* tm, DWORD type, LPARAM p) {
  reinterpret_cast<SeenMap*>(p)->insert({lf->lfFaceName, Seen{*lf, tm->tmPitchAndFamily, type}});
  return 1;
}

SeenMap Enumerate(int charset, const char* face = "") {
  LOGFONT lf = {};
  lf.lfCharSet = (BYTE)charset;
  // Copies at most LF_FACESIZE - 1 bytes into the zeroed structure, so the name stays terminated
  // even when cut.
  strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  SeenMap seen;
  EnumFontFamiliesEx(nullptr, &lf, Collect, (LPARAM)&seen, 0);
  return seen;
}

// Returns what the command printed, or an empty string if the pipe cannot be opened. The exit
// status is not looked at, so a command that is not found also gives empty output.
std::string Run(const std::string& cmd) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p.get())) > 0) out.append(buf.data(), n);
  return out;
}

// fc-list's families covering Japanese, each by its Japanese name when it
// has one (the names are listed in their languages' order; the Japanese
// name is the one with non-ASCII letters).
std::set<std::string> FcJapaneseFaces() {
  std::set<std::string> faces;
  std::istringstream in(Run("fc-list :lang=ja family 2>/dev/null"));
  std::string line;
  while (std::getline(in, line)) {
    std::string chosen, part;
    std::istringstream names(line);
    while (std::getline(names, part, ',')) {
      bool ascii = true;
      for (unsigned char c : part) ascii = ascii && c < 0x80;
      // The first name is the fallback and a later non-ASCII one replaces it: "IPAGothic,IPAゴシック"
      // gives the second.
      if (chosen.empty() || !ascii) chosen = part;
    }
    if (!chosen.empty()) faces.insert(win::FromUtf8(chosen));
  }
  return faces;
}

TEST(FontEnumeration, JapaneseFacesAreThoseFontconfigFindsForJapanese) {
  std::set<std::string> expected = FcJapaneseFaces();
  if (expected.empty()) GTEST_SKIP() << "fc-list finds no Japanese font (fontconfig tools or IPA fonts missing)";
  SeenMap ja = Enumerate(SHIFTJIS_CHARSET);
  std::set<std::string> got;
  for (auto& kv : ja) {
    EXPECT_EQ(kv.second.lf.lfCharSet, SHIFTJIS_CHARSET) << kv.first;
    got.insert(kv.first);
  }
  // Beside them only the Windows faces documents name, mapped to them, and
  // the vertical-writing twin ("@" in front) of every face.
  std::set<std::string> vertical;
  // erase returns the next iterator, so only the other branch advances.
  for (auto it = got.begin(); it != got.end();) {
    if (it->rfind("@", 0) == 0) {
      vertical.insert(it->substr(1));
      it = got.erase(it);
    } else {
      ++it;
    }
  }
  // Compared before the aliases are removed, so those need their vertical twins too.
  EXPECT_EQ(vertical, got);
  for (const char* alias : {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝"}) got.erase(alias);
  EXPECT_EQ(got, expected);
  // The twins are Japanese only.
  EXPECT_EQ(Enumerate(ANSI_CHARSET, "@IPAゴシック").size(), 0u);
  EXPECT_FALSE(Enumerate(SHIFTJIS_CHARSET, "@IPAゴシック").empty());
  // A Latin-only font has no Japanese entry, but an ANSI one.
  SeenMap all = Enumerate(DEFAULT_CHARSET);
  auto mono = all.equal_range("DejaVu Sans Mono");
  ASSERT_NE(mono.first, mono.second);
  for (auto it = mono.first; it != mono.second; ++it) EXPECT_EQ(it->second.lf.lfCharSet, ANSI_CHARSET);
}

TEST(FontEnumeration, PitchAndKindFollowTheFont) {
  SeenMap all = Enumerate(DEFAULT_CHARSET);
  const struct {
    const char* face;
    int pitch;
  } cases[] = {
      {"DejaVu Sans Mono", FIXED_PITCH},
      {"DejaVu Sans", VARIABLE_PITCH},
      {"IPAゴシック", FIXED_PITCH},
      {"IPA Pゴシック", VARIABLE_PITCH},
      {"ＭＳ ゴシック", FIXED_PITCH},
      {"ＭＳ Ｐ明朝", VARIABLE_PITCH},
  };
  for (const auto& c : cases) {
    auto it = all.find(c.face);
    if (it == all.end()) {
      // Not fatal, so the remaining faces are still checked.
      ADD_FAILURE() << c.face << " not enumerated (fonts-dejavu / fonts-ipafont installed?)";
      continue;
    }
    // The low two bits hold the pitch; the family sits above them.
    EXPECT_EQ(it->second.lf.lfPitchAndFamily & 3, c.pitch) << c.face;
    // The metrics' bit is set for proportional fonts.
    EXPECT_EQ((it->second.tmPitch & TMPF_FIXED_PITCH) != 0, c.pitch == VARIABLE_PITCH) << c.face;
    EXPECT_EQ(it->second.type, (DWORD)TRUETYPE_FONTTYPE) << c.face;
  }
}

TEST(FontEnumeration, NamedFaceGivesItsStylesAndTheCallbackCanStop) {
  SeenMap sans = Enumerate(ANSI_CHARSET, "DejaVu Sans");
  std::set<std::string> names;
  bool bold = false;
  for (auto& kv : sans) {
    names.insert(kv.first);
    bold = bold || kv.second.lf.lfWeight >= FW_BOLD;
  }
  // A single name shows that the face is matched whole: "DejaVu Sans Mono" must not come along.
  EXPECT_EQ(names, std::set<std::string>{"DejaVu Sans"});
  EXPECT_TRUE(bold);
  EXPECT_TRUE(Enumerate(DEFAULT_CHARSET, "no such face").empty());
  int calls = 0;
  LOGFONT lf = {};
  lf.lfCharSet = DEFAULT_CHARSET;
  // The callback returns 1 on its first call and 0 on its second. That 0 ends the enumeration and
  // becomes the function's result, with calls left at 2.
  int r = EnumFontFamiliesEx(
      nullptr, &lf, [](const LOGFONT*, const TEXTMETRIC*, DWORD, LPARAM p) { return ++*(int*)p < 2 ? 1 : 0; },
      (LPARAM)&calls, 0);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(calls, 2);
}

}  // namespace
