// The installed fonts as faces: fontconfig's families, each under its
// Japanese name where it has one, with its pitch, whether it is an outline
// font, and the character sets it covers (Japanese when the font covers the
// Japanese language). The Windows faces the library maps to installed fonts
// ("ＭＳ ゴシック" ...) are listed too when the font they map to is there,
// since documents name them. Every Japanese outline face also has its
// vertical-writing twin, the name with "@" in front, in the Japanese
// character set. Bitmap faces give their sizes: one entry per pixel size
// when the face is enumerated by name.
#include "internal.h"

#include "win/fontenum.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

using namespace afxq;

namespace {

struct Face {
  std::string name;     // CP932
  bool fixed = true;    // every style of the family is fixed-pitch
  bool outline = false; // some style is an outline font
  bool openType = false;
  bool japanese = false;
  bool latin = false;
  bool serif = false;
  std::vector<std::pair<int, bool>> styles;  // weight, italic
  std::vector<std::string> otherNames;       // the family's names in other languages (CP932)
  std::vector<int> pixelSizes;               // a bitmap face's sizes, ascending
};

// The family name a Japanese desktop shows: the "ja" name, else the
// English one, else the first.
std::string FamilyName(FcPattern* p) {
  std::string first, en, ja;
  FcChar8* fam = nullptr;
  for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
    FcChar8* lang = nullptr;
    std::string l = FcPatternGetString(p, FC_FAMILYLANG, i, &lang) == FcResultMatch ? (const char*)lang : "";
    std::string f = (const char*)fam;
    if (first.empty()) first = f;
    if (ja.empty() && l.rfind("ja", 0) == 0) ja = f;
    if (en.empty() && l == "en") en = f;
  }
  return !ja.empty() ? ja : !en.empty() ? en : first;
}

bool Covers(FcPattern* p, const char* lang) {
  FcLangSet* ls = nullptr;
  if (FcPatternGetLangSet(p, FC_LANG, 0, &ls) != FcResultMatch) return false;
  return FcLangSetHasLang(ls, (const FcChar8*)lang) == FcLangEqual;
}

int Weight(FcPattern* p) {
  int w = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(p, FC_WEIGHT, 0, &w);
  return FcWeightToOpenType(w);
}

// The installed faces, by name (read once; fonts installed meanwhile need
// a new process, as the system's font list does).
const std::vector<Face>& Faces() {
  static std::vector<Face> faces = [] {
    std::map<std::string, Face> byName;
    std::map<std::string, std::string> allNames;  // any name of a family (UTF-8) -> its face name
    if (!FcInit()) return std::vector<Face>();
    FcPattern* pat = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, FC_LANG, FC_OUTLINE, FC_FONTFORMAT,
                                       FC_WEIGHT, FC_SLANT, FC_PIXEL_SIZE, (char*)nullptr);
    FcFontSet* set = FcFontList(nullptr, pat, os);
    for (int i = 0; set && i < set->nfont; ++i) {
      FcPattern* p = set->fonts[i];
      std::string utf8 = FamilyName(p);
      if (utf8.empty()) continue;
      std::string name = win::FromUtf8(utf8);
      // Names the code page cannot hold, or too long for a LOGFONT, are
      // no faces a document could name.
      if (name.empty() || name.size() >= LF_FACESIZE || win::ToUtf8(name) != utf8) continue;
      Face& f = byName[name];
      f.name = name;
      FcChar8* fam = nullptr;
      for (int k = 0; FcPatternGetString(p, FC_FAMILY, k, &fam) == FcResultMatch; ++k) {
        std::string other = (const char*)fam;
        allNames[other] = name;
        std::string cp = win::FromUtf8(other);
        if (cp != name && !cp.empty() && win::ToUtf8(cp) == other &&
            std::find(f.otherNames.begin(), f.otherNames.end(), cp) == f.otherNames.end())
          f.otherNames.push_back(cp);
      }
      int spacing = FC_PROPORTIONAL;
      FcPatternGetInteger(p, FC_SPACING, 0, &spacing);
      if (spacing != FC_MONO && spacing != FC_DUAL && spacing != FC_CHARCELL) f.fixed = false;
      FcBool outline = FcFalse;
      FcPatternGetBool(p, FC_OUTLINE, 0, &outline);
      if (outline) {
        f.outline = true;
      } else {
        double pixels = 0;
        if (FcPatternGetDouble(p, FC_PIXEL_SIZE, 0, &pixels) == FcResultMatch && pixels >= 1) {
          int px = (int)(pixels + 0.5);
          auto at = std::lower_bound(f.pixelSizes.begin(), f.pixelSizes.end(), px);
          if (at == f.pixelSizes.end() || *at != px) f.pixelSizes.insert(at, px);
        }
      }
      FcChar8* format = nullptr;
      if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) == FcResultMatch && strcmp((const char*)format, "CFF") == 0)
        f.openType = true;
      if (Covers(p, "ja")) f.japanese = true;
      if (Covers(p, "en")) f.latin = true;
      QString q = QString::fromStdString(utf8);
      if (q.contains(QLatin1String("Mincho"), Qt::CaseInsensitive) || q.contains(QString::fromUtf8("明朝")) ||
          q.contains(QLatin1String("Serif"), Qt::CaseInsensitive))
        f.serif = true;
      int slant = FC_SLANT_ROMAN;
      FcPatternGetInteger(p, FC_SLANT, 0, &slant);
      f.styles.push_back({Weight(p), slant != FC_SLANT_ROMAN});
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    // The Windows faces of documents, where the font they map to exists.
    for (const char* winFace : {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝"}) {
      std::string target = MapFaceName(winFace).toStdString();
      auto it = allNames.find(target);
      if (it == allNames.end() || byName.count(winFace)) continue;
      Face alias = byName[it->second];
      alias.name = winFace;
      alias.otherNames.clear();
      byName[winFace] = alias;
    }
    std::vector<Face> out;
    for (auto& kv : byName) out.push_back(kv.second);
    // The vertical-writing twins.
    std::vector<Face> vertical;
    for (const Face& f : out) {
      if (!f.japanese || !f.outline || f.name.size() + 1 >= LF_FACESIZE) continue;
      Face v = f;
      v.name = "@" + f.name;
      v.latin = false;
      v.otherNames.clear();
      for (const std::string& o : f.otherNames)
        if (o.size() + 1 < LF_FACESIZE) v.otherNames.push_back("@" + o);
      vertical.push_back(v);
    }
    out.insert(out.end(), vertical.begin(), vertical.end());
    return out;
  }();
  return faces;
}

void Fill(const Face& f, int charset, int weight, bool italic, ENUMLOGFONTEX& elf, NEWTEXTMETRICEX& ntm) {
  memset(&elf, 0, sizeof elf);
  memset(&ntm, 0, sizeof ntm);
  LOGFONT& lf = elf.elfLogFont;
  lf.lfHeight = 16;
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfCharSet = (BYTE)charset;
  lf.lfOutPrecision = f.outline ? OUT_STROKE_PRECIS : OUT_STRING_PRECIS;
  lf.lfClipPrecision = CLIP_STROKE_PRECIS;
  lf.lfQuality = DRAFT_QUALITY;
  BYTE family = f.fixed ? FF_MODERN : f.serif ? FF_ROMAN : FF_SWISS;
  lf.lfPitchAndFamily = (BYTE)((f.fixed ? FIXED_PITCH : VARIABLE_PITCH) | family);
  lstrcpyn(lf.lfFaceName, f.name.c_str(), LF_FACESIZE);
  lstrcpyn((char*)elf.elfFullName, f.name.c_str(), LF_FULLFACESIZE);
  const char* style = weight >= FW_BOLD ? (italic ? "Bold Italic" : "Bold") : (italic ? "Italic" : "Regular");
  lstrcpyn((char*)elf.elfStyle, style, LF_FACESIZE);
  lstrcpyn((char*)elf.elfScript, charset == SHIFTJIS_CHARSET ? "日本語" : "欧文", LF_FACESIZE);
  TEXTMETRIC& tm = ntm.ntmTm.tm;
  tm.tmHeight = 16;
  tm.tmAscent = 14;
  tm.tmDescent = 2;
  tm.tmAveCharWidth = 8;
  tm.tmMaxCharWidth = 16;
  tm.tmWeight = weight;
  tm.tmItalic = lf.lfItalic;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  // TMPF_FIXED_PITCH set means a proportional font (the bit's old sense).
  tm.tmPitchAndFamily = (BYTE)((f.fixed ? 0 : TMPF_FIXED_PITCH) | (f.outline ? TMPF_VECTOR | TMPF_TRUETYPE : 0) | family);
  tm.tmCharSet = (BYTE)charset;
  ntm.ntmTm.ntmFlags = (weight >= FW_BOLD ? NTM_BOLD : 0) | (italic ? NTM_ITALIC : 0) |
                       (weight < FW_BOLD && !italic ? NTM_REGULAR : 0) |
                       (f.outline ? (f.openType ? NTM_PS_OPENTYPE : NTM_TT_OPENTYPE) : 0);
  ntm.ntmTm.ntmSizeEM = 2048;
  ntm.ntmTm.ntmCellHeight = 16;
  ntm.ntmTm.ntmAvgWidth = 8;
}

}  // namespace

int EnumFontFamiliesEx(HDC, LPLOGFONT lpLogfont, FONTENUMPROC lpProc, LPARAM lParam, DWORD) {
  if (!lpProc) return 0;
  const int wanted = lpLogfont ? lpLogfont->lfCharSet : DEFAULT_CHARSET;
  const std::string face = lpLogfont ? std::string(lpLogfont->lfFaceName, strnlen(lpLogfont->lfFaceName, LF_FACESIZE))
                                     : std::string();
  int result = 1;
  for (const Face& f : Faces()) {
    if (!face.empty() && face != f.name &&
        std::find(f.otherNames.begin(), f.otherNames.end(), face) == f.otherNames.end())
      continue;
    std::vector<int> charsets;
    if (f.latin || !f.japanese) charsets.push_back(ANSI_CHARSET);
    if (f.japanese) charsets.push_back(SHIFTJIS_CHARSET);
    for (int cs : charsets) {
      if (wanted != DEFAULT_CHARSET && wanted != cs) continue;
      // Every face once; a named face with each of its styles.
      std::vector<std::pair<int, bool>> styles;
      if (face.empty()) {
        styles.push_back({FW_NORMAL, false});
      } else {
        for (auto s : f.styles)
          if (std::find(styles.begin(), styles.end(), s) == styles.end()) styles.push_back(s);
      }
      // A bitmap face named: each of its sizes.
      std::vector<int> sizes;
      if (!face.empty() && !f.outline) sizes = f.pixelSizes;
      if (sizes.empty()) sizes.push_back(0);
      for (auto [weight, italic] : styles) {
        for (int px : sizes) {
          ENUMLOGFONTEX elf;
          NEWTEXTMETRICEX ntm;
          Fill(f, cs, weight, italic, elf, ntm);
          if (px > 0) {
            TEXTMETRIC& tm = ntm.ntmTm.tm;
            elf.elfLogFont.lfHeight = px;
            tm.tmHeight = px;
            tm.tmInternalLeading = 0;
            tm.tmAscent = px - px / 8;
            tm.tmDescent = px / 8;
            tm.tmAveCharWidth = std::max(1, px / 2);
            tm.tmMaxCharWidth = px;
            ntm.ntmTm.ntmCellHeight = px;
          }
          DWORD type = f.outline ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
          result = lpProc(&elf.elfLogFont, &ntm.ntmTm.tm, type, lParam);
          if (!result) return 0;
        }
      }
    }
  }
  return result;
}

int EnumFontFamilies(HDC hdc, LPCSTR lpszFamily, FONTENUMPROC lpProc, LPARAM lParam) {
  LOGFONT lf = {};
  lf.lfCharSet = DEFAULT_CHARSET;
  if (lpszFamily) lstrcpyn(lf.lfFaceName, lpszFamily, LF_FACESIZE);
  if (!lpszFamily || !*lpszFamily) {
    // One call per face, whatever character sets it covers.
    std::vector<std::string> seen;
    struct Ctx {
      FONTENUMPROC proc;
      LPARAM param;
      std::vector<std::string>* seen;
    } ctx{lpProc, lParam, &seen};
    return EnumFontFamiliesEx(
        hdc, &lf,
        [](const LOGFONT* l, const TEXTMETRIC* t, DWORD type, LPARAM p) -> int {
          auto* c = reinterpret_cast<Ctx*>(p);
          if (std::find(c->seen->begin(), c->seen->end(), l->lfFaceName) != c->seen->end()) return 1;
          c->seen->push_back(l->lfFaceName);
          return c->proc(l, t, type, c->param);
        },
        (LPARAM)&ctx, 0);
  }
  return EnumFontFamiliesEx(hdc, &lf, lpProc, lParam, 0);
}
