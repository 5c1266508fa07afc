// Shared helpers of the album dialogs: fitting a picture into an area, the
// font size texts and list, and the template overwrite question.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "AlbumHelpers.h"
#include "win/pathmap.h"

namespace {

TEST(AlbumHelpers, FitRectToArea) {
  struct Case {
    CRect area, image;
    BOOL cover, stretch, centre;
    CRect expected;
  } cases[] = {
      {{0, 0, 200, 200}, {0, 0, 100, 50}, FALSE, FALSE, FALSE, {0, 0, 100, 50}},
      {{0, 0, 200, 200}, {0, 0, 100, 50}, FALSE, FALSE, TRUE, {50, 75, 150, 125}},
      {{0, 0, 200, 200}, {0, 0, 100, 50}, FALSE, TRUE, FALSE, {0, 0, 200, 100}},
      {{0, 0, 200, 200}, {0, 0, 100, 50}, TRUE, TRUE, FALSE, {0, 0, 400, 200}},
      {{0, 0, 200, 200}, {0, 0, 100, 50}, FALSE, TRUE, TRUE, {0, 50, 200, 150}},
      // Too large: fitted by the height; the image's own offset is dropped.
      {{10, 10, 110, 60}, {5, 5, 205, 305}, FALSE, FALSE, FALSE, {0, 0, 33, 50}},
      // An empty image gives an empty result, never a division by zero.
      {{0, 0, 100, 100}, {0, 0, 0, 300}, FALSE, TRUE, FALSE, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    CRect r = FitRectToArea(c.area, c.image, c.cover, c.stretch, c.centre);
    EXPECT_EQ(r, c.expected) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

TEST(AlbumHelpers, FontSizes) {
  struct Case {
    int twips;
    const char* text;
  } cases[] = {{240, "12"}, {250, "12.5"}, {245, "12.5"}, {-1, ""}, {0, "0"}, {195, "10"}};
  for (const Case& c : cases) EXPECT_EQ(std::string((LPCSTR)CFontSizeCombo::FormatSize(c.twips)), c.text);

  AfxWinInit();
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr));
  CFontSizeCombo combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWN, CRect(0, 0, 80, 200), &parent, 100));
  // Sizes of a fixed face: ascending, each once.
  for (int t : {240, 160, 200, 240, 245, 250}) combo.AddSize(t);
  ASSERT_EQ(combo.GetCount(), 4);
  const char* order[] = {"8", "10", "12", "12.5"};
  for (int i = 0; i < 4; ++i) {
    CString t;
    combo.GetLBText(i, t);
    EXPECT_EQ(std::string((LPCSTR)t), order[i]);
  }
  combo.FillSizes(nullptr, "IPAGothic");
  EXPECT_EQ(combo.GetCount(), 16);
  CString last;
  combo.GetLBText(15, last);
  EXPECT_EQ(std::string((LPCSTR)last), "72");
  combo.FillSizes(nullptr, "");
  EXPECT_EQ(combo.GetCount(), 0);
  parent.DestroyWindow();
}

// A bitmap font of one pixel size, as BDF text.
void WriteBdfFont(const std::filesystem::path& file, int pixels) {
  std::ofstream out(file);
  out << "STARTFONT 2.1\nFONT -test-FFBitmapTest-medium-r-normal--" << pixels << "-" << pixels * 10
      << "-75-75-c-80-iso8859-1\nSIZE " << pixels << " 75 75\nFONTBOUNDINGBOX 8 " << pixels
      << " 0 -2\nSTARTPROPERTIES 6\nFAMILY_NAME \"FFBitmapTest\"\nPIXEL_SIZE " << pixels
      << "\nFONT_ASCENT " << pixels - 2
      << "\nFONT_DESCENT 2\nCHARSET_REGISTRY \"ISO8859\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 1\n"
      << "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 " << pixels << " 0 -2\nBITMAP\n";
  for (int i = 0; i < pixels; ++i) out << (i % 2 ? "FF" : "81") << "\n";
  out << "ENDCHAR\nENDFONT\n";
}

TEST(AlbumHelpers, BitmapFacesListTheirOwnSizes) {
  // The system's fonts and a folder of two bitmap fonts of one face, read
  // before the first use of the font list in this process.
  const char* data = getenv("XDG_DATA_HOME");
  std::filesystem::path dir = std::filesystem::path(data ? data : "/tmp") / "ffbitmapfonts";
  std::filesystem::create_directories(dir);
  WriteBdfFont(dir / "ff12.bdf", 12);
  WriteBdfFont(dir / "ff20.bdf", 20);
  std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                    << "<fontconfig><dir>/usr/share/fonts</dir><dir>" << dir.string()
                                    << "</dir><cachedir>" << (dir / "cache").string() << "</cachedir></fontconfig>\n";
  setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
  AfxWinInit();
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr));
  CFontSizeCombo combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWN, CRect(0, 0, 80, 200), &parent, 100));
  combo.FillSizes(nullptr, "FFBitmapTest");
  // 12 and 20 pixels at 96 dots an inch: 9 and 15 points, in twips as data.
  ASSERT_EQ(combo.GetCount(), 2);
  const struct {
    const char* text;
    int twips;
  } expect[] = {{"9", 180}, {"15", 300}};
  for (int i = 0; i < 2; ++i) {
    CString t;
    combo.GetLBText(i, t);
    EXPECT_EQ(std::string((LPCSTR)t), expect[i].text);
    EXPECT_EQ((int)combo.GetItemData(i), expect[i].twips);
  }
  // An outline face after it: the standard list alone.
  combo.FillSizes(nullptr, "DejaVu Sans");
  EXPECT_EQ(combo.GetCount(), 16);
  combo.FillSizes(nullptr, "no such face");
  EXPECT_EQ(combo.GetCount(), 0);
  // The bitmap face is no outline face: the face lists leave it out.
  CFontNameCombo names;
  ASSERT_TRUE(names.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_SORT, CRect(0, 0, 120, 200), &parent, 101));
  names.FillFonts(DEFAULT_CHARSET, TRUE);
  EXPECT_EQ(names.FindStringExact(-1, "FFBitmapTest"), CB_ERR);
  EXPECT_NE(names.FindStringExact(-1, "DejaVu Sans"), CB_ERR);
  parent.DestroyWindow();
}

TEST(AlbumHelpers, FontNamesOfACharacterSetWithTheirLogFonts) {
  AfxWinInit();
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr));
  CFontNameCombo combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_SORT, CRect(0, 0, 120, 200), &parent, 100));
  combo.FillFonts(SHIFTJIS_CHARSET, TRUE);
  if (combo.FindStringExact(-1, "IPA Pゴシック") == CB_ERR) {
    parent.DestroyWindow();
    GTEST_SKIP() << "the IPA fonts (fonts-ipafont-gothic) are not installed";
  }
  // Japanese faces only, each once, each with its LOGFONT; the vertical
  // writing form of each beside it.
  EXPECT_EQ(combo.FindStringExact(-1, "DejaVu Sans"), CB_ERR);
  EXPECT_NE(combo.FindStringExact(-1, "@IPA Pゴシック"), CB_ERR);
  EXPECT_NE(combo.FindStringExact(-1, "@ＭＳ 明朝"), CB_ERR);
  EXPECT_EQ(combo.GetCount(), combo.GetFontCount());
  int japanese = combo.GetCount();
  combo.FillFonts(DEFAULT_CHARSET, FALSE);
  EXPECT_NE(combo.FindStringExact(-1, "DejaVu Sans"), CB_ERR);
  EXPECT_GT(combo.GetCount(), japanese);
  EXPECT_EQ(combo.GetCount(), combo.GetFontCount());
  // The record's face, by the start of its name in any letter case.
  combo.SelectFaceName("ipa p");
  LOGFONT lf = {};
  ASSERT_TRUE(combo.GetSelLogFont(&lf));
  EXPECT_STREQ(lf.lfFaceName, "IPA Pゴシック");
  EXPECT_EQ(lf.lfPitchAndFamily & 3, VARIABLE_PITCH);
  EXPECT_EQ(lf.lfCharSet, SHIFTJIS_CHARSET);  // the copy of the first fill
  combo.SelectFaceName("no such face");
  combo.SetCurSel(-1);
  EXPECT_FALSE(combo.GetSelLogFont(&lf));
  combo.FillFonts(SHIFTJIS_CHARSET, TRUE);
  EXPECT_EQ(combo.GetCount(), japanese);
  parent.DestroyWindow();
}

TEST(AlbumHelpers, CompactPathKeepsRootAndName) {
  auto bytes = [](const CString& t) { return t.GetLength(); };  // one unit a byte
  struct Case {
    const char* path;
    int width;
    const char* shown;
  } cases[] = {
      {"C:\\data\\web\\index.htm", 40, "C:\\data\\web\\index.htm"},
      {"C:\\data\\web\\out\\index.htm", 22, "C:\\...\\out\\index.htm"},
      {"C:\\data\\web\\out\\index.htm", 16, "C:\\...\\index.htm"},
      {"\\\\server\\share\\photos\\album\\page.htm", 33, "\\\\server\\share\\...\\album\\page.htm"},
      {"\\\\server\\share\\photos\\album\\page.htm", 30, "\\\\server\\share\\...\\page.htm"},
      {"C:\\data\\index.htm", 13, "...\\index.htm"},
      {"C:\\data\\index.htm", 8, "index..."},
      // A double-byte name is cut between characters only.
      {"C:\\d\\\x83\x41\x83\x41\x83\x41.htm", 7, "\x83\x41\x83\x41..."},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string((LPCSTR)CompactPath(c.path, c.width, bytes)), c.shown) << c.path;
}

TEST(AlbumHelpers, InvalidFileCharacters) {
  struct Case {
    const char* name;
    BOOL invalid;
  } cases[] = {
      {"album 1", FALSE}, {"a,b", TRUE}, {"a;b", TRUE}, {"a\\b", TRUE}, {"a/b", TRUE}, {"a:b", TRUE},
      {"a*b", TRUE},      {"a?b", TRUE}, {"a\"b", TRUE}, {"a<b", TRUE},  {"a>b", TRUE}, {"a|b", TRUE},
      {"a\tb", TRUE},
      // The second byte of a double-byte character may be a backslash.
      {"\x83\x5C", FALSE}, {"\x95\x5C\x8E\x86", FALSE}, {"\x83\x5C\\", TRUE}, {"", FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(HasInvalidFileChar(c.name), c.invalid) << c.name;
}

// Folders are made level by level below the drive, or below the server and
// share of a network path, which are never made; the first level that
// cannot be made is reported and the ones before it stay.
TEST(AlbumHelpers, CreateFolderPathLevelByLevel) {
  AfxWinInit();
  namespace fs = std::filesystem;
  const fs::path base = fs::temp_directory_path() / ("ff_folders_" + std::to_string(getpid()));
  fs::remove_all(base);
  fs::create_directories(base / "share");
  auto win = [](const fs::path& p) {
    std::string s = "C:" + p.string();
    for (char& ch : s)
      if (ch == '/') ch = '\\';
    return s;
  };
  AfxTestHook hook;
  EXPECT_TRUE(CreateFolderPath((win(base) + "\\a\\b\\c\\").c_str()));
  EXPECT_TRUE(fs::is_directory(base / "a" / "b" / "c"));
  // An existing file counts as existing.
  std::ofstream(base / "file").put('x');
  EXPECT_TRUE(CreateFolderPath((win(base) + "\\file").c_str()));
  win::SetUncResolver([&](const std::string& server, const std::string& share, std::string& root) {
    if (server != "srv" || share != "share") return false;
    root = (base / "share").string();
    return true;
  });
  EXPECT_TRUE(CreateFolderPath("\\\\srv\\share\\p\\q"));
  win::SetUncResolver(nullptr);
  EXPECT_TRUE(fs::is_directory(base / "share" / "p" / "q"));
  EXPECT_TRUE(hook.Shown().empty());
  // A name too long for the file system: the level before it stays.
  EXPECT_FALSE(CreateFolderPath((win(base) + "\\made\\" + std::string(300, 'x') + "\\z").c_str()));
  EXPECT_TRUE(fs::is_directory(base / "made"));
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(hook.Shown()[0].text.rfind("フォルダを作成出来ませんでした。", 0), 0u) << hook.Shown()[0].text;
  fs::remove_all(base);
}

TEST(AlbumHelpers, TemplateOverwriteAnswers) {
  AfxWinInit();
  for (int button : {6, 1001, 7, 2}) {
    AfxTestHook hook;
    CTemplateOverwriteDlg dlg;
    dlg.m_message = "A.TPLと同名のテンプレートが見つかりました。上書きしてもよろしいですか？";
    std::string shown;
    hook.AnswerDialog(1552, [&](CDialog* d) {
      shown = AfxTestHook::GetText(d, 1005);
      return AfxTestHook::Click(d, button);
    });
    EXPECT_EQ(dlg.DoModal(), button);
    EXPECT_EQ(shown, std::string((LPCSTR)dlg.m_message));
  }
  // The close box stops.
  AfxTestHook hook;
  CTemplateOverwriteDlg dlg;
  hook.AnswerDialog(1552, [](CDialog* d) {
    d->SendMessage(WM_CLOSE);
    return 0;
  });
  EXPECT_EQ(dlg.DoModal(), 2);
}

}  // namespace
