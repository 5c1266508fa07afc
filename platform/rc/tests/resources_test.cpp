// The compiled tables of data/sample.rc, read back through the runtime.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rc/resources.h"
#include "win/winres.h"
#include "afxres.h"
#include "data/resource.h"

namespace {

// SUITE_TEST_DATA must be set, since the result of getenv goes straight into a std::string. A file
// that cannot be opened gives an empty string, and the size checks of the callers then fail.
std::string DataFile(const char* name) {
  std::ifstream in(std::string(std::getenv("SUITE_TEST_DATA")) + "/data/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Returns the first match in template order, so of several controls sharing an id only one can be
// reached. The id is compared at full width: IDC_STATIC is 0xFFFF in a classic template but
// 0xFFFFFFFF in an extended one.
const rc::DialogItem* ItemById(const rc::DialogTemplate* dlg, UINT id) {
  for (int i = 0; i < dlg->itemCount; ++i)
    if (dlg->items[i].id == id) return &dlg->items[i];
  return nullptr;
}

TEST(CompiledDialog, TemplateHeaderAndFont) {
  const rc::DialogTemplate* dlg = rc::FindDialog(rc::ThisModule(), MAKEINTRESOURCE(IDD_ALL));
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(dlg->extended);
  // CAPTION adds WS_CAPTION and FONT adds DS_SETFONT to the STYLE given.
  EXPECT_EQ(dlg->style, DWORD(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT));
  EXPECT_EQ(dlg->cx, 200);
  EXPECT_EQ(dlg->cy, 120);
  EXPECT_STREQ(dlg->caption, "すべてのコントロール");
  EXPECT_STREQ(dlg->fontFace, "ＭＳ Ｐゴシック");
  EXPECT_EQ(dlg->pointSize, 9);
  // The 20 rows of the table in ControlStatementsGetDefaultStyles plus the icon control checked
  // after it. A control added to this dialog changes this count and needs a check there.
  EXPECT_EQ(dlg->itemCount, 21);
}

// A combo box keeps the type its style names; simple when it names none.
TEST(CompiledDialog, ComboBoxTypeComesFromItsStyle) {
  const rc::DialogTemplate* dlg = rc::FindDialog(nullptr, MAKEINTRESOURCE(IDD_COMBOS));
  ASSERT_NE(dlg, nullptr);
  ASSERT_EQ(dlg->itemCount, 3);
  // CBS_DROPDOWNLIST is 3, the bits of CBS_SIMPLE (1) and CBS_DROPDOWN (2) together, so it doubles
  // as the mask for the type. Testing the CBS_DROPDOWN bit alone would also accept a drop-down
  // list.
  EXPECT_EQ(dlg->items[0].style & CBS_DROPDOWNLIST, DWORD(CBS_DROPDOWN));
  EXPECT_EQ(dlg->items[1].style & CBS_DROPDOWNLIST, DWORD(CBS_SIMPLE));
  EXPECT_EQ(dlg->items[2].style & CBS_DROPDOWNLIST, DWORD(CBS_DROPDOWNLIST));
  EXPECT_TRUE(dlg->items[1].style & WS_TABSTOP);
}

// Every control statement with the styles the resource compiler adds.
TEST(CompiledDialog, ControlStatementsGetDefaultStyles) {
  const rc::DialogTemplate* dlg = rc::FindDialog(nullptr, MAKEINTRESOURCE(IDD_ALL));
  ASSERT_NE(dlg, nullptr);
  const DWORD cv = WS_CHILD | WS_VISIBLE;
  // Styles are compared whole, so an extra default bit fails as surely as a missing one. Text is
  // "" for a control without any; null is kept for controls whose text is a resource number.
  struct Case {
    UINT id;
    const char* cls;
    DWORD style;
    DWORD exStyle;
    const char* text;
  } cases[] = {
      {IDC_TEXT_L, "Static", cv | SS_LEFT | WS_GROUP, 0, "左寄せ"},
      {IDC_TEXT_R, "Static", cv | SS_RIGHT | WS_GROUP | SS_NOPREFIX, 0, "右"},
      {IDC_TEXT_C, "Static", cv | SS_CENTER | WS_GROUP, 0, "中央"},
      {IDOK, "Button", cv | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, "OK"},
      {IDCANCEL, "Button", cv | BS_PUSHBUTTON, 0, "キャンセル"},  // NOT WS_TABSTOP
      {IDC_PUSH, "Button", cv | BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 0, "押す"},
      {IDC_CHECK, "Button", cv | BS_CHECKBOX | WS_TABSTOP, 0, "チェック"},
      {IDC_ACHECK, "Button", cv | BS_AUTOCHECKBOX | WS_TABSTOP, 0, "自動"},
      {IDC_STATE3, "Button", cv | BS_3STATE | WS_TABSTOP, 0, "三状態"},
      {IDC_ASTATE3, "Button", cv | BS_AUTO3STATE | WS_TABSTOP, 0, "自動三状態"},
      {IDC_RADIO, "Button", cv | BS_RADIOBUTTON | WS_TABSTOP | WS_GROUP, 0, "ラジオ"},
      {IDC_ARADIO, "Button", cv | BS_AUTORADIOBUTTON | WS_TABSTOP, 0, "自動ラジオ"},
      {IDC_GROUP, "Button", cv | BS_GROUPBOX, 0, "グループ"},
      {IDC_LIST, "ListBox", cv | LBS_NOTIFY | WS_BORDER | LBS_SORT | WS_VSCROLL, 0, ""},
      {IDC_COMBO, "ComboBox", cv | CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 0, ""},
      {IDC_SCROLL, "ScrollBar", cv | SBS_HORZ, 0, ""},
      {IDC_EDIT, "Edit", cv | ES_LEFT | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, ""},
      {IDC_LISTVIEW, "SysListView32", cv | LVS_REPORT | WS_BORDER | WS_TABSTOP, 0, "List1"},
      {IDC_HIDDEN, "Button", WS_CHILD | BS_AUTOCHECKBOX, WS_EX_STATICEDGE, ""},  // NOT WS_VISIBLE
      {0xFFFF, "Static", cv | SS_LEFT | WS_GROUP, 0, ""},  // IDC_STATIC in a classic template
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const rc::DialogItem* item = ItemById(dlg, c.id);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->className, c.cls);
    EXPECT_EQ(item->style, c.style);
    EXPECT_EQ(item->exStyle, c.exStyle);
    ASSERT_NE(item->text, nullptr);
    EXPECT_STREQ(item->text, c.text);
  }
  // Kept out of the table because its text is a resource number: text is null and textOrdinal
  // holds the id. Code that reads items has to test text for null first.
  const rc::DialogItem* icon = ItemById(dlg, IDC_ICONCTL);
  ASSERT_NE(icon, nullptr);
  EXPECT_STREQ(icon->className, "Static");
  EXPECT_EQ(icon->style, cv | SS_ICON);
  EXPECT_EQ(icon->text, nullptr);
  EXPECT_EQ(icon->textOrdinal, IDI_APP);
  EXPECT_EQ(icon->x, 170);
  EXPECT_EQ(icon->cy, 20);
}

TEST(CompiledDialog, ExtendedTemplate) {
  const rc::DialogTemplate* dlg = rc::FindDialog(nullptr, MAKEINTRESOURCE(IDD_EX));
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->extended);
  EXPECT_EQ(dlg->style, DWORD(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION));
  EXPECT_EQ(dlg->exStyle, DWORD(WS_EX_TOOLWINDOW));
  EXPECT_EQ(dlg->x, 10);
  EXPECT_EQ(dlg->y, 20);
  EXPECT_EQ(dlg->helpId, 77u);
  EXPECT_STREQ(dlg->caption, "Ex \"quoted\"");
  // A menu given by number leaves menuName null and fills menuOrdinal, the same split as text and
  // textOrdinal in a control.
  EXPECT_EQ(dlg->menuName, nullptr);
  EXPECT_EQ(dlg->menuOrdinal, IDR_MAIN);
  EXPECT_STREQ(dlg->className, "MyDialogClass");
  EXPECT_STREQ(dlg->fontFace, "MS Shell Dlg");
  EXPECT_EQ(dlg->pointSize, 10);
  EXPECT_EQ(dlg->weight, 700);
  EXPECT_EQ(dlg->italic, 1);
  EXPECT_EQ(dlg->charset, 0x80);
  ASSERT_EQ(dlg->itemCount, 3);
  EXPECT_EQ(dlg->items[0].exStyle, DWORD(WS_EX_CLIENTEDGE));
  EXPECT_EQ(dlg->items[0].helpId, 555u);
  EXPECT_EQ(dlg->items[0].style, DWORD(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER));
  // The size counts the data bytes alone. Read as little-endian words they are 0x1234 and 0x5678,
  // and memcmp is used because the data is binary, not a string.
  ASSERT_EQ(dlg->items[1].creationDataSize, 4);
  EXPECT_EQ(std::memcmp(dlg->items[1].creationData, "\x34\x12\x78\x56", 4), 0);
  EXPECT_EQ(dlg->items[2].id, 0xFFFFFFFFu);  // IDC_STATIC keeps -1 in an extended template
}

// The initial strings are kept apart from the dialog template but are found under the same id,
// IDD_ALL. The entries are checked by position, so their order counts.
TEST(CompiledDialog, InitialComboStrings) {
  const rc::DlgInitTable* init = rc::FindDlgInit(nullptr, MAKEINTRESOURCE(IDD_ALL));
  ASSERT_NE(init, nullptr);
  ASSERT_EQ(init->count, 2);
  EXPECT_EQ(init->items[0].controlId, IDC_COMBO);
  EXPECT_EQ(init->items[0].message, 0x403);
  EXPECT_STREQ(init->items[0].text, "alpha");
  EXPECT_STREQ(init->items[1].text, "あい");
}

TEST(CompiledStrings, JapaneseTextByteForByte) {
  char buf[64];
  // Written as hex escapes so that the check does not depend on how the compiler encodes this
  // source.
  const char expected[] = "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\x81\x41\x90\xa2\x8a\x45";  // こんにちは、世界
  // Eight double-byte characters make 16 bytes. The returned length leaves out the terminator,
  // which the comparison of 17 bytes below includes.
  ASSERT_EQ(LoadString(rc::ThisModule(), IDS_HELLO, buf, sizeof buf), 16);
  EXPECT_EQ(std::memcmp(buf, expected, 17), 0);
  // Trail bytes 0x5C ("表", "ソ") stay as they are.
  ASSERT_GT(LoadString(nullptr, IDS_PATH, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "C:\\表示\\ソフト");
  // Ten bytes reach through the second character with a 0x5C trail byte: three for "C:\", four for
  // two characters, one backslash, then 0x83 0x5C. Handling escapes byte by byte would take those
  // trail bytes for backslashes.
  EXPECT_EQ(std::memcmp(buf, "C:\\\x95\x5c\x8e\xa6\\\x83\x5c", 10), 0);
  ASSERT_GT(LoadString(nullptr, IDS_ESCAPES, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "tab\there\nline \"q\" AA \xb6\xc5");  // half-width ｶﾅ
}

TEST(CompiledStrings, TruncationAndMissingIds) {
  // Filled beforehand so that a call that writes nothing cannot pass. Four bytes leave three for
  // text: one character takes two, and the third could hold only half of the next, so the result
  // is 2.
  char buf[4] = "xyz";
  // Room for one double-byte character only: the second is not split.
  EXPECT_EQ(LoadString(nullptr, IDS_HELLO, buf, 4), 2);
  // The literal must compile to the two CP932 bytes 0x82 0xB1. With a UTF-8 execution character
  // set it would be three bytes long and the comparison would fail.
  EXPECT_STREQ(buf, "こ");
  // A missing id also clears the buffer, which still holds the character from the call before.
  // FindString reports the same case as null.
  EXPECT_EQ(LoadString(nullptr, 59999, buf, 4), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(rc::FindString(nullptr, 59999), nullptr);
  // Japanese is preferred over another language's copy of the same id;
  // an id only in the English table is still found.
  EXPECT_STREQ(rc::FindString(nullptr, IDS_HELLO), "こんにちは、世界");
  EXPECT_STREQ(rc::FindString(nullptr, IDS_BLOCK2), "English only");
}

TEST(CompiledMenu, PopupsItemsAndOptions) {
  const rc::MenuTemplate* menu = rc::FindMenu(nullptr, MAKEINTRESOURCE(IDR_MAIN));
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->extended);
  ASSERT_EQ(menu->itemCount, 2);
  const rc::MenuItem& file = menu->items[0];
  EXPECT_STREQ(file.text, "ファイル(&F)");
  EXPECT_EQ(file.flags, UINT(MF_POPUP));
  ASSERT_EQ(file.childCount, 5);
  EXPECT_STREQ(file.children[0].text, "開く(&O)...\tCtrl+O");
  EXPECT_EQ(file.children[0].id, UINT(ID_CMD_OPEN));
  EXPECT_EQ(file.children[1].flags, UINT(MF_SEPARATOR));
  // A separator has null text, not an empty string, so code walking the items must allow for it.
  EXPECT_EQ(file.children[1].text, nullptr);
  ASSERT_EQ(file.children[2].childCount, 1);
  EXPECT_EQ(file.children[2].children[0].flags, UINT(MF_CHECKED));
  EXPECT_EQ(file.children[3].flags, UINT(MF_GRAYED));
  EXPECT_EQ(file.children[4].id, UINT(ID_APP_EXIT));
  // The last item of the bar carries only its own options and no end mark. The lists are bounded
  // by itemCount and childCount.
  EXPECT_EQ(menu->items[1].flags, UINT(MF_HELP | MF_MENUBARBREAK));

  const rc::MenuTemplate* ex = rc::FindMenu(nullptr, MAKEINTRESOURCE(IDR_MENUEX));
  ASSERT_NE(ex, nullptr);
  EXPECT_TRUE(ex->extended);
  ASSERT_EQ(ex->itemCount, 1);
  // In the extended form a popup can have an id and a help id of its own.
  EXPECT_EQ(ex->items[0].id, 200u);
  EXPECT_EQ(ex->items[0].helpId, 99u);
  ASSERT_EQ(ex->items[0].childCount, 3);
  // Extended items hold type bits (MFT_) and state bits (MFS_) combined in the one flags field, so
  // compare against both together or mask first.
  EXPECT_EQ(ex->items[0].children[0].flags, UINT(MFT_RADIOCHECK | MFS_CHECKED));
  EXPECT_EQ(ex->items[0].children[1].flags, UINT(MFT_SEPARATOR));
  EXPECT_EQ(ex->items[0].children[2].flags, UINT(MFS_GRAYED));
  EXPECT_EQ(ex->items[0].children[2].id, UINT(ID_CMD_GRAYED));
}

TEST(CompiledAccelerators, AsciiAndVirtualKeyForms) {
  const rc::AccelTable* accel = rc::FindAccel(nullptr, MAKEINTRESOURCE(IDR_MAIN));
  ASSERT_NE(accel, nullptr);
  ASSERT_EQ(accel->count, 4);
  // A caret form is stored as the control character: 'O' is 0x4F, less 0x40 gives 0x0F, with no
  // FCONTROL flag. The ASCII entry keeps its lower-case 's' (0x73), while the virtual-key entry
  // holds the key code 'S' (0x53).
  struct Case { BYTE fVirt; WORD key; WORD cmd; } cases[] = {
      {0, 0x0F, ID_CMD_OPEN},                                   // "^O"
      {FALT, 's', ID_CMD_SAVE},                                 // "s", ASCII, ALT
      {FVIRTKEY, VK_F1, ID_CMD_HELP},
      {FVIRTKEY | FCONTROL | FSHIFT | FNOINVERT, 'S', ID_CMD_SAVE},
  };
  // Entries are matched by position. The count asserted above keeps the index inside both tables.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(accel->entries[i].fVirt, cases[i].fVirt);
    EXPECT_EQ(accel->entries[i].key, cases[i].key);
    EXPECT_EQ(accel->entries[i].cmd, cases[i].cmd);
  }
}

TEST(CompiledToolbar, ButtonsAndSeparators) {
  const rc::ToolbarTemplate* tb = rc::FindToolbar(nullptr, MAKEINTRESOURCE(IDR_MAIN));
  ASSERT_NE(tb, nullptr);
  EXPECT_EQ(tb->width, 16);
  EXPECT_EQ(tb->height, 15);
  // Separators take a place in items and are counted: two buttons and one separator make 3. A
  // separator is stored as id 0, and the resource compiler refuses BUTTON 0 in a script.
  ASSERT_EQ(tb->count, 3);
  EXPECT_EQ(tb->items[0], ID_CMD_OPEN);
  EXPECT_EQ(tb->items[1], 0);
  EXPECT_EQ(tb->items[2], ID_CMD_SAVE);
}

TEST(CompiledFiles, BitmapIconAndCustomData) {
  const BYTE* data = nullptr;
  DWORD size = 0;
  const std::string bmp = DataFile("check.bmp");
  ASSERT_TRUE(rc::FindBitmapBytes(nullptr, MAKEINTRESOURCE(IDB_CHECK), &data, &size));
  // Kept as a packed DIB: the file without its 14-byte header.
  ASSERT_EQ(size, bmp.size() - 14);
  EXPECT_EQ(std::memcmp(data, bmp.data() + 14, size), 0);

  const std::string ico = DataFile("app.ico");
  ASSERT_TRUE(rc::FindIcon(nullptr, MAKEINTRESOURCE(IDI_APP), &data, &size));
  // Unlike a bitmap, an icon is kept as the whole file, with its header and directory.
  ASSERT_EQ(size, ico.size());
  EXPECT_EQ(std::memcmp(data, ico.data(), size), 0);

  // A type of the module's own, by name without regard to case.
  ASSERT_TRUE(rc::FindRawData(nullptr, "TextFile", "notes", &data, &size));
  // The string is built from pointer and size, so the data needs no terminator.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "custom data\n");

  // Raw data: words, an L-suffixed double word, narrow and wide strings.
  ASSERT_TRUE(rc::FindRawData(nullptr, RT_RCDATA, "#300", &data, &size));
  // "#300" is the string form of the numeric id 300. Numbers are stored little-endian and strings
  // get no terminator: the closing 0 is the high byte of the wide 'c'.
  const BYTE raw[] = {0x01, 0x02, 0x01, 0x02, 0x03, 0x04, 'a', 'b', 'c', 0};
  ASSERT_EQ(size, sizeof raw);
  EXPECT_EQ(std::memcmp(data, raw, size), 0);
}

TEST(ResourceFunctions, FindLoadLockSizeofAndEnumerate) {
  HMODULE self = rc::ThisModule();
  HRSRC res = FindResource(self, MAKEINTRESOURCE(IDB_CHECK), RT_BITMAP);
  ASSERT_NE(res, nullptr);
  // The handle from FindResource belongs to the module it was found in, so LoadResource and
  // SizeofResource get the same module. LockResource then turns the loaded handle into the data
  // pointer.
  HGLOBAL mem = LoadResource(self, res);
  const BYTE* bytes = static_cast<const BYTE*>(LockResource(mem));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(SizeofResource(self, res), DataFile("check.bmp").size() - 14);
  // The low byte of the header size comes first, which shows that the data begins at the DIB
  // header and not at the "BM" of the file header.
  EXPECT_EQ(bytes[0], 40);  // biSize
  // Strings are stored in blocks of 16, and block numbers start at 1: id 2001 is in block 2001 /
  // 16 + 1 = 126. FindResourceEx takes the type before the name, the reverse of FindResource.
  EXPECT_NE(FindResourceEx(self, RT_STRING, MAKEINTRESOURCE(IDS_HELLO / 16 + 1), 0x409), nullptr);
  EXPECT_EQ(FindResource(self, MAKEINTRESOURCE(9999), RT_DIALOG), nullptr);
  EXPECT_EQ(FindResource(self, "NOTES", RT_RCDATA), nullptr);  // wrong type

  std::vector<int> dialogs;
  // Only a lambda without captures converts to the plain callback pointer, so the vector travels
  // through param. A resource with a string name is recorded as -1, and returning TRUE keeps the
  // enumeration going.
  auto collect = [](HMODULE, LPCSTR, LPSTR name, LONG_PTR param) -> BOOL {
    reinterpret_cast<std::vector<int>*>(param)->push_back(IS_INTRESOURCE(name) ? int((ULONG_PTR)name) : -1);
    return TRUE;
  };
  EXPECT_TRUE(EnumResourceNames(self, RT_DIALOG, collect, reinterpret_cast<LONG_PTR>(&dialogs)));
  // Compares the exact sequence, so a missing, repeated, reordered or string-named dialog fails.
  EXPECT_EQ(dialogs, (std::vector<int>{IDD_ALL, IDD_EX, IDD_COMBOS}));
}

}  // namespace
