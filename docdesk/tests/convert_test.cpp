// Older archives converted into a construction, with the repair list
// answered offscreen through the test hook.
#include <afxcmn.h>
#include <afxtesthook.h>

#include <BaseDoc.h>
#include <NodeOb.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <win/codepage.h>
#include <win/pathmap.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DocDeskApp.h"
#include "testutil.h"
#include "apitest.h"
#include "lgc_bytes.h"
#include "lgc_fixture.h"

// The program's one application object, as DocDesk has it.
CDocDeskApp theApp;

namespace {

std::string NewDir() { return ddtest::NewDir("docdesk_conv"); }
using ddtest::Exists;
using ddtest::ReadText;
using ddtest::Win;

// A path of the suite as the list shows it: the file system's path.
std::string Shown(const std::string& winPath) { return win::FromUtf8(win::ToLinuxPath(winPath.c_str())); }
using ddtest::WriteText;

// The file references of an archive with all six binders.
struct Refs {
  std::string drawing, spec, completed, plan;
  std::vector<std::string> meeting;  // of the first meeting
};

void DrawingAt(LgcBytes& b, const std::string& tag, const std::string& path) {
  b.New("CDrawFileInfo");
  b.Item("図面情報");
  for (const auto& n : lgcfix::DrawNames()) b.Element(n, n == "図面名" ? "図面" + tag : tag);
  b.Element("file_path", path);
  b.Empty("CDrawPlaceInfo", 19);
  b.Empty("CBasePointInfo", 6);
  b.Empty("CDrawOther", 7);
  b.Empty("COutDrawFile", 5);
}

void OrgFileAt(LgcBytes& b, const std::string& binder, const std::string& path) {
  b.New("COrgFileInfo");
  b.Item("オリジナルファイル情報");
  b.Element(binder + "オリジナルファイル名", "f");
  b.Element(binder + "オリジナルファイル作成ソフトバージョン情報", "Editor 1.0");
  b.Element("オリジナルファイル内容", "内容");
  b.Element("file_path", path);
}

std::string Archive(const Refs& r) {
  LgcBytes b;
  b.New("CDataManage");
  b.New("CConstData");
  b.Array(5);
  b.New("COrderDraw");
  b.Item("発注図面");
  b.Array(2);
  b.New("CSpecialMethod");
  b.Item("特記仕様書");
  b.Array(1);
  DrawingAt(b, "S1", r.spec);
  DrawingAt(b, "D1", r.drawing);
  b.New("CMeetBook");
  b.Item("打合せ簿");
  b.Array(1);
  b.Record("CMeetData", "打合せ簿情報",
           {{"シリアル番号", "1"}, {"打合せ簿種類", "指示"}, {"打合せ簿名称", "協議"}, {"管理区分", "1"},
            {"打合せ簿番号", "1"}, {"作成者", "監督"}, {"提出先", "発注者"}, {"発行日付", "20240102"},
            {"受理日付", "20240103"}, {"完了日付", "20240104"}});
  b.Array(static_cast<uint32_t>(r.meeting.size()));
  for (const auto& p : r.meeting) OrgFileAt(b, "打合せ簿", p);
  lgcfix::Other(b, "meet");
  b.New("CWorkPlan");
  b.Item("施工計画書");
  b.Array(1);
  b.Record("CPlanData", "施工計画書情報", {{"シリアル番号", "1"}, {"施工計画書名称", "計画"}});
  b.Array(1);
  OrgFileAt(b, "施工計画書", r.plan);
  lgcfix::Other(b, "plan");
  b.New("CCompleteDraw");
  b.Item("完成図面");
  b.Array(1);
  DrawingAt(b, "F1", r.completed);
  b.New("COtherPaper");
  b.Item("その他資料");
  b.Array(0);
  b.Str("テスト工事");
  return b.bytes;
}

// A data folder with source files and the archive of construction 12.
struct Site {
  std::string data, src;
  Refs refs;
  std::string con() const { return data + "/documents/Dlv00012"; }
  std::string dlv() const { return con() + "/Dlv00012.dlv"; }
};

Site MakeSite(bool brokenMeeting = false) {
  Site s;
  s.data = NewDir();
  s.src = s.data + "/src";
  mkdir(s.src.c_str(), 0755);
  mkdir((s.src + "/other").c_str(), 0755);
  mkdir((s.data + "/documents").c_str(), 0755);
  for (const char* f : {"a.P21", "spec.pdf", "f.P21", "plan.doc", "m1.doc", "m2.doc"}) WriteText(s.src + "/" + f, f);
  WriteText(s.src + "/other/a.P21", "second a");
  s.refs.drawing = Win(s.src + "/a.P21");
  s.refs.spec = "src\\spec.pdf";  // relative to the data folder
  s.refs.completed = Win(s.src + "/other/a.P21");
  s.refs.plan = Win(s.src + "/plan.doc");
  if (brokenMeeting)
    s.refs.meeting = {Win(s.src + "/gone1.doc"), Win(s.src + "/gone2.doc")};
  else
    s.refs.meeting = {Win(s.src + "/m1.doc"), Win(s.src + "/m2.doc")};
  WriteText(s.data + "/Lgc00012.lgc", Archive(s.refs));
  theApp.m_strDataPath = Win(s.data).c_str();
  theApp.m_strDlvFilePath.Empty();
  return s;
}

std::vector<std::string> FilePaths(CNodeOb* tree, const char* binderPath) {
  std::vector<std::string> out;
  CNodeOb* binder = tree->GetChildByPath(binderPath);
  if (!binder) return out;
  std::vector<CNodeOb*> todo = {binder};
  while (!todo.empty()) {
    CNodeOb* n = todo.back();
    todo.pop_back();
    for (int i = n->GetChildCnt() - 1; i >= 0; --i) {
      CNodeOb* c = n->GetChild(i);
      if (c->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
      if (c->EleName() == "file_path") {
        CString t;
        c->GetChildText(&t);
        out.push_back((LPCTSTR)t);
      } else {
        todo.push_back(c);
      }
    }
  }
  return out;
}

// Lines of the list painted red behind the first column (rows drawn white on red).
int RedPixels(CDialog* dlg) {
  CWnd* list = dlg->GetDlgItem(1005);
  QImage img = static_cast<QWidget*>(AfxGetQWidget(list->m_hWnd))->grab().toImage();
  int red = 0;
  // The current row is shaded by the style: red is what is clearly red.
  for (int y = 0; y < img.height(); ++y) {
    QColor c(img.pixel(100, y));
    if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
  }
  return red;
}

void Select(CDialog* dlg, int row) {
  CListCtrl* list = static_cast<CListCtrl*>(dlg->GetDlgItem(1005));
  for (int i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, i == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

}  // namespace

// The archive reader looks the construction's standard up in the photo
// database: construction 12 exists on each engine.
class ConvertArchive : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
    AddConstruction(12, "工事", "国土交通省(一般土木)", 120, 121);
  }
};
class LinkRepair : public ConvertArchive {};

TEST_P(ConvertArchive, CopiesEveryFileAndRefersToTheCopies) {
  Site s = MakeSite();
  AfxTestHook hook;
  ASSERT_EQ(theApp.ConvertLgcFile(12), 1);
  for (const auto& rec : hook.Shown()) ADD_FAILURE() << "shown: " << rec.text;
  EXPECT_STREQ((LPCTSTR)theApp.m_strDlvFilePath, Win(s.dlv()).c_str());

  std::unique_ptr<CNodeOb> tree(LoadXmlFile(Win(s.dlv()).c_str()));
  ASSERT_TRUE(tree);
  const std::string con = "documents\\Dlv00012\\";
  EXPECT_EQ(FilePaths(tree.get(), "dlvdata\\完成図書データ\\発注図面"),
            (std::vector<std::string>{con + "DRAWINGS\\a.P21"}));
  EXPECT_EQ(FilePaths(tree.get(), "dlvdata\\完成図書データ\\特記仕様書"),
            (std::vector<std::string>{con + "SPEC\\spec.pdf"}));
  EXPECT_EQ(FilePaths(tree.get(), "dlvdata\\完成図書データ\\施工計画書"),
            (std::vector<std::string>{con + "PLAN\\00000\\plan.doc"}));
  EXPECT_EQ(FilePaths(tree.get(), "dlvdata\\完成図書データ\\打合せ簿"),
            (std::vector<std::string>{con + "MEET\\00000\\m1.doc", con + "MEET\\00000\\m2.doc"}));
  EXPECT_EQ(ReadText(s.con() + "/DRAWINGS/a.P21"), "a.P21");
  EXPECT_EQ(ReadText(s.con() + "/DRAWINGF/a.P21"), "second a");
  // The archive and the sources stay as they were.
  EXPECT_TRUE(Exists(s.data + "/Lgc00012.lgc"));
  EXPECT_EQ(ReadText(s.src + "/a.P21"), "a.P21");
  // The written file is Shift_JIS without a document type line.
  std::string text = ReadText(s.dlv());
  EXPECT_NE(text.find("Shift_JIS"), std::string::npos);
  EXPECT_EQ(text.find("<!DOCTYPE"), std::string::npos);
}

TEST_P(ConvertArchive, ACopyNeverOverwritesAFileOfTheSameName) {
  Site s = MakeSite();
  // A drawing of that name is already in the target folder.
  mkdir(s.con().c_str(), 0755);
  mkdir((s.con() + "/DRAWINGS").c_str(), 0755);
  WriteText(s.con() + "/DRAWINGS/a.P21", "older");
  AfxTestHook hook;
  ASSERT_EQ(theApp.ConvertLgcFile(12), 1);
  EXPECT_EQ(ReadText(s.con() + "/DRAWINGS/a.P21"), "older");
  std::unique_ptr<CNodeOb> tree(LoadXmlFile(Win(s.dlv()).c_str()));
  ASSERT_TRUE(tree);
  std::vector<std::string> paths = FilePaths(tree.get(), "dlvdata\\完成図書データ\\発注図面");
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_NE(paths[0], "documents\\Dlv00012\\DRAWINGS\\a.P21");
  std::string copy = s.data + "/" + paths[0];
  for (auto& c : copy)
    if (c == '\\') c = '/';
  EXPECT_EQ(ReadText(copy), "a.P21");
}

// Files of one folder whose names differ only in case (ASCII and
// full-width letters) are one name to the suite: the second gets a free
// name instead of standing beside the first. A copy keeps its source's
// time and is writable by its owner, whatever the source's mode.
TEST_P(ConvertArchive, NamesThatDifferOnlyInCaseGetFreeNames) {
  Site s = MakeSite();
  const std::string wide = u8"ｍｅｍｏ.doc", wideUpper = u8"ＭＥＭＯ.doc";
  WriteText(s.src + "/other/M1.DOC", "M1 upper");
  WriteText(s.src + "/" + wide, "wide lower");
  WriteText(s.src + "/other/" + wideUpper, "wide upper");
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, (s.src + "/m1.doc").c_str(), old, 0));
  ASSERT_EQ(0, chmod((s.src + "/m1.doc").c_str(), 0444));
  s.refs.meeting = {Win(s.src + "/m1.doc"), Win(s.src + "/other/M1.DOC"), Win(s.src + "/" + wide),
                    Win(s.src + "/other/" + wideUpper)};
  WriteText(s.data + "/Lgc00012.lgc", Archive(s.refs));
  AfxTestHook hook;
  ASSERT_EQ(theApp.ConvertLgcFile(12), 1);
  for (const auto& rec : hook.Shown()) ADD_FAILURE() << "shown: " << rec.text;

  std::unique_ptr<CNodeOb> tree(LoadXmlFile(Win(s.dlv()).c_str()));
  ASSERT_TRUE(tree);
  std::vector<std::string> paths = FilePaths(tree.get(), "dlvdata\\完成図書データ\\打合せ簿");
  ASSERT_EQ(paths.size(), 4u);
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> contents;
  for (std::string p : paths) {
    for (auto& c : p)
      if (c == '\\') c = '/';
    contents.push_back(ReadText(s.data + "/" + win::ToUtf8(p)));
  }
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"M1 upper", "m1.doc", "wide lower", "wide upper"}));
  // The folder holds four names that stay four without regard to case.
  std::vector<std::u16string> folded;
  std::string names;
  DIR* d = opendir((s.con() + "/MEET/00000").c_str());
  ASSERT_TRUE(d);
  while (dirent* e = readdir(d))
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) {
      folded.push_back(win::FoldName(e->d_name));
      names += std::string(" ") + e->d_name;
    }
  closedir(d);
  std::sort(folded.begin(), folded.end());
  EXPECT_EQ(folded.size(), 4u) << names;
  EXPECT_TRUE(std::adjacent_find(folded.begin(), folded.end()) == folded.end()) << names;

  struct stat st;
  ASSERT_EQ(0, stat((s.con() + "/MEET/00000/m1.doc").c_str(), &st));
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
}

TEST_P(ConvertArchive, GivingUpTheRepairLeavesNoFolder) {
  Site s = MakeSite();
  // A reference that climbs out of the data folder is never followed: it
  // is listed as broken.
  s.refs.plan = "..\\outside.doc";
  WriteText(s.data + "/outside.doc", "x");
  // A broken path longer than a Windows path is listed whole.
  const std::string longPath = Win(s.src) + "\\" + std::string(300, 'a') + ".doc";
  s.refs.meeting = {longPath, Win(s.src + "/m2.doc")};
  WriteText(s.data + "/Lgc00012.lgc", Archive(s.refs));
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK, "施工計画書: ..\\outside.doc（");
  std::vector<std::string> rows;
  hook.AnswerDialog(25013, [&](CDialog* dlg) {
    CListCtrl* list = static_cast<CListCtrl*>(dlg->GetDlgItem(1005));
    for (int i = 0; i < list->GetItemCount(); ++i)
      rows.push_back(std::string((LPCTSTR)list->GetItemText(i, 0)) + "|" + (LPCTSTR)list->GetItemText(i, 1));
    return AfxTestHook::Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(theApp.ConvertLgcFile(12), 0);
  // The paths as the file system names them.
  EXPECT_EQ(rows, (std::vector<std::string>{"打合せ簿|" + win::FromUtf8(s.src + "/" + std::string(300, 'a') + ".doc"),
                                            "施工計画書|../outside.doc"}));
  EXPECT_EQ(hook.PendingAnswers(), 0u);
  // The climbing reference is named before the list; the long one is only
  // missing. No message after giving up.
  ASSERT_EQ(hook.Shown().size(), 2u);
  EXPECT_EQ(hook.Shown()[0].text.find(longPath), std::string::npos);
  EXPECT_FALSE(Exists(s.con()));
  EXPECT_TRUE(Exists(s.data + "/Lgc00012.lgc"));
}

// An archive that names a device, a file beside the data folder by its
// full path, a climbing path, a link out of the folder and a FIFO: none of
// them is read or copied; each is named with its reason and listed for
// repair. The file the user then chooses is taken where it is.
TEST_P(ConvertArchive, PathsOutsideTheDataFolderAreNamedAndNeverCopied) {
  Site s = MakeSite();
  const std::string outside = NewDir();
  WriteText(outside + "/id_rsa", "PRIVATE KEY");
  WriteText(outside + "/chosen.pdf", "chosen");
  ASSERT_EQ(0, symlink((outside + "/id_rsa").c_str(), (s.src + "/link_out").c_str()));
  ASSERT_EQ(0, mkfifo((s.src + "/fifo").c_str(), 0600));
  s.refs.drawing = "/dev/zero";
  s.refs.spec = Win(outside + "/id_rsa");
  s.refs.completed = "src\\link_out";
  s.refs.plan = "..\\x";
  s.refs.meeting = {"src\\fifo", Win(s.src + "/m2.doc")};
  WriteText(s.data + "/Lgc00012.lgc", Archive(s.refs));

  AfxTestHook hook;
  std::string named;
  hook.AnswerMessageBox(
      [&](const std::string& text) {
        named = text;
        return IDOK;
      },
      "取り込みません");
  std::vector<std::string> rows;
  hook.AnswerDialog(25013, [&](CDialog* dlg) {
    CListCtrl* list = static_cast<CListCtrl*>(dlg->GetDlgItem(1005));
    for (int i = 0; i < list->GetItemCount(); ++i) rows.push_back((LPCTSTR)list->GetItemText(i, 1));
    EXPECT_GT(RedPixels(dlg), 0);
    // 完了 is refused while refused references remain.
    hook.AnswerMessageBox(IDOK, "ﾘﾝｸ切れのﾌｧｲﾙはﾘﾝｸ先を変更するか");
    EXPECT_EQ(AfxTestHook::Click(dlg, IDOK), -1);
    // 特記仕様書 goes to a file the user chooses outside the data
    // folder; every other refused row is deleted.
    for (int i = 0; i < list->GetItemCount(); ++i)
      if (std::string((LPCTSTR)list->GetItemText(i, 0)) == "特記仕様書") {
        Select(dlg, i);
        AfxFileAnswer pick;
        pick.paths = {outside + "/chosen.pdf"};
        hook.AnswerFileDialog(pick);
        AfxTestHook::Click(dlg, 25140);
      }
    for (int i = list->GetItemCount() - 1; i >= 0; --i) {
      if (std::string((LPCTSTR)list->GetItemText(i, 0)) == "特記仕様書") continue;
      Select(dlg, i);
      hook.AnswerMessageBox(IDOK, "選択されたﾌｧｲﾙを削除します。");
      AfxTestHook::Click(dlg, 1006);
    }
    return AfxTestHook::Click(dlg, IDOK);
  });
  ASSERT_EQ(theApp.ConvertLgcFile(12), 1);
  EXPECT_EQ(hook.PendingAnswers(), 0u);

  // Named with the binder and the reason, in the order of the list; the
  // list shows each path as the file system names it.
  const std::vector<std::string> refused = {"/dev/zero", Win(outside + "/id_rsa"), "src\\fifo", "..\\x",
                                            "src\\link_out"};
  EXPECT_EQ(rows, (std::vector<std::string>{"/dev/zero", win::FromUtf8(outside + "/id_rsa"), "src/fifo", "../x",
                                            "src/link_out"}));
  size_t at = 0;
  for (const std::string& r : refused) {
    size_t next = named.find(r, at);
    EXPECT_NE(next, std::string::npos) << r << " in " << named;
    if (next != std::string::npos) at = next;
  }
  for (const char* reason : {"フォルダの外を指しています", "通常のファイルではありません", "フォルダの外へのリンクです"})
    EXPECT_NE(named.find(reason), std::string::npos) << reason;

  // Only the chosen file and the meeting's good one were copied; no file
  // of the construction holds a byte of the refused ones.
  std::unique_ptr<CNodeOb> tree(LoadXmlFile(Win(s.dlv()).c_str()));
  ASSERT_TRUE(tree);
  EXPECT_EQ(FilePaths(tree.get(), "dlvdata\\完成図書データ\\特記仕様書"),
            (std::vector<std::string>{"documents\\Dlv00012\\SPEC\\chosen.pdf"}));
  EXPECT_EQ(FilePaths(tree.get(), "dlvdata\\完成図書データ\\打合せ簿"),
            (std::vector<std::string>{"documents\\Dlv00012\\MEET\\00000\\m2.doc"}));
  EXPECT_TRUE(FilePaths(tree.get(), "dlvdata\\完成図書データ\\発注図面").empty());
  EXPECT_TRUE(FilePaths(tree.get(), "dlvdata\\完成図書データ\\完成図面").empty());
  std::vector<std::string> copied;
  std::vector<std::string> todo = {s.con()};
  while (!todo.empty()) {
    std::string dir = todo.back();
    todo.pop_back();
    DIR* d = opendir(dir.c_str());
    ASSERT_TRUE(d) << dir;
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
    for (const std::string& name : names) {
      std::string p = dir + "/" + name;
      struct stat st;
      ASSERT_EQ(0, lstat(p.c_str(), &st)) << p;
      if (S_ISDIR(st.st_mode)) {
        todo.push_back(p);
      } else {
        EXPECT_TRUE(S_ISREG(st.st_mode)) << p;
        if (name != "Dlv00012.dlv") EXPECT_LT(st.st_size, 100) << p;  // no device was read
        EXPECT_EQ(ReadText(p).find("PRIVATE"), std::string::npos) << p;
        copied.push_back(name);
      }
    }
  }
  std::sort(copied.begin(), copied.end());
  EXPECT_EQ(copied, (std::vector<std::string>{"Dlv00012.dlv", "chosen.pdf", "m2.doc"}));
}

TEST_P(ConvertArchive, AFailedCopyLeavesNoFolder) {
  if (getuid() == 0) GTEST_SKIP() << "file permissions do not stop the superuser";
  Site s = MakeSite();
  chmod((s.src + "/plan.doc").c_str(), 0);
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK, "ﾌｧｲﾙの移動に失敗しました。");
  EXPECT_EQ(theApp.ConvertLgcFile(12), 0);
  EXPECT_EQ(hook.PendingAnswers(), 0u);
  for (auto& r : hook.Shown()) ADD_FAILURE() << r.text;
  EXPECT_FALSE(Exists(s.con()));
}

TEST_P(ConvertArchive, AnArchiveTheReaderRefusesLeavesNoFolder) {
  Site s = MakeSite();
  // Without the ordered drawings binder the reader cannot repair the tree.
  lgcfix::Options o;
  o.orderDraw = false;
  WriteText(s.data + "/Lgc00012.lgc", lgcfix::Archive(o));
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK, "コンバートエラー");
  EXPECT_EQ(theApp.ConvertLgcFile(12), 0);
  EXPECT_EQ(hook.PendingAnswers(), 0u);
  EXPECT_FALSE(Exists(s.con()));
  // No archive at all: nothing to convert, nothing shown.
  unlink((s.data + "/Lgc00012.lgc").c_str());
  EXPECT_EQ(theApp.ConvertLgcFile(12), 0);
  EXPECT_EQ(hook.Shown().size(), 1u);
}

// The repair list: broken rows are red, a change to an existing file turns
// them black on white, one item cannot point twice to one file, deleting
// takes the item out of the data, and 完了 is refused while red rows remain.
TEST_P(LinkRepair, ChangeRefuseDuplicateDeleteAndFinish) {
  Site s = MakeSite(true);
  AfxTestHook hook;
  std::vector<std::string> trace;
  hook.AnswerDialog(25013, [&](CDialog* dlg) {
    CListCtrl* list = static_cast<CListCtrl*>(dlg->GetDlgItem(1005));
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_STREQ((LPCTSTR)list->GetItemText(0, 0), "打合せ簿");
    EXPECT_EQ((LPCTSTR)list->GetItemText(0, 1), Shown(s.refs.meeting[0]));
    EXPECT_FALSE(dlg->GetDlgItem(25140)->IsWindowEnabled());
    int redAtStart = RedPixels(dlg);
    EXPECT_GT(redAtStart, 0);

    // 完了 while broken rows remain.
    hook.AnswerMessageBox(IDOK, "ﾘﾝｸ切れのﾌｧｲﾙはﾘﾝｸ先を変更するか");
    EXPECT_EQ(AfxTestHook::Click(dlg, IDOK), -1);

    // The first row to an existing file.
    Select(dlg, 0);
    EXPECT_TRUE(dlg->GetDlgItem(25140)->IsWindowEnabled());
    AfxFileAnswer pick;
    pick.paths = {Win(s.src + "/m1.doc")};
    hook.AnswerFileDialog(pick);
    AfxTestHook::Click(dlg, 25140);
    EXPECT_EQ((LPCTSTR)list->GetItemText(0, 1), win::FromUtf8(s.src + "/m1.doc"));
    int redAfterOne = RedPixels(dlg);
    EXPECT_GT(redAfterOne, 0);
    EXPECT_LT(redAfterOne, redAtStart);

    // The second row to the same file, as the chooser may name it in the
    // host's form: refused.
    Select(dlg, 1);
    AfxFileAnswer same;
    same.paths = {s.src + "/m1.doc"};
    hook.AnswerFileDialog(same);
    hook.AnswerMessageBox(IDOK, "同じﾌｧｲﾙが既に存在します。");
    AfxTestHook::Click(dlg, 25140);
    EXPECT_EQ((LPCTSTR)list->GetItemText(1, 1), Shown(s.refs.meeting[1]));

    // Delete without a selection asks for one; with it, the row goes.
    Select(dlg, -1);
    hook.AnswerMessageBox(IDOK, "削除したいﾌｧｲﾙを選択してください。");
    AfxTestHook::Click(dlg, 1006);
    Select(dlg, 1);
    hook.AnswerMessageBox(IDOK, "選択されたﾌｧｲﾙを削除します。");
    AfxTestHook::Click(dlg, 1006);
    EXPECT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(RedPixels(dlg), 0);
    return AfxTestHook::Click(dlg, IDOK);
  });
  ASSERT_EQ(theApp.ConvertLgcFile(12), 1);
  EXPECT_EQ(hook.PendingAnswers(), 0u);
  const AfxShownRecord* dlgRec = nullptr;
  for (const auto& rec : hook.Shown())
    if (rec.kind == AfxShownRecord::FileDialog) {
      EXPECT_EQ(rec.text, "ﾌｧｲﾙのﾘﾝｸ先変更");
      EXPECT_EQ(rec.type & 0xFFFF, 6660u & 0xFFFF);
    } else if (rec.kind == AfxShownRecord::Dialog) {
      dlgRec = &rec;
    }
  ASSERT_TRUE(dlgRec);
  EXPECT_EQ(dlgRec->caption, "リンク切れファイルの修復");

  std::unique_ptr<CNodeOb> tree(LoadXmlFile(Win(s.dlv()).c_str()));
  ASSERT_TRUE(tree);
  EXPECT_EQ(FilePaths(tree.get(), "dlvdata\\完成図書データ\\打合せ簿"),
            (std::vector<std::string>{"documents\\Dlv00012\\MEET\\00000\\m1.doc"}));
}

TEST_P(LinkRepair, LayoutFollowsTheSize) {
  Site s = MakeSite(true);
  AfxTestHook hook;
  hook.AnswerDialog(25013, [&](CDialog* dlg) {
    for (int grow : {0, 200}) {
      if (grow) {
        CRect rc;
        dlg->GetWindowRect(&rc);
        dlg->MoveWindow(rc.left, rc.top, rc.Width() + grow, rc.Height() + grow);
      }
      CRect client, ok, list, cancel, del, change;
      dlg->GetClientRect(&client);
      auto at = [&](UINT id, CRect& r) {
        dlg->GetDlgItem(id)->GetWindowRect(&r);
        dlg->ScreenToClient(&r);
      };
      at(IDOK, ok);
      at(1005, list);
      at(IDCANCEL, cancel);
      at(1006, del);
      at(25140, change);
      const int W = client.Width(), H = client.Height(), w = ok.Width(), h = ok.Height();
      EXPECT_EQ(list, CRect(10, 50, 10 + W - 20, 50 + H - h - 80));
      EXPECT_EQ(cancel.TopLeft(), CPoint(W - w - 10, H - h - 20));
      EXPECT_EQ(del.TopLeft(), CPoint(W - 2 * w - 20, H - h - 20));
      EXPECT_EQ(ok.TopLeft(), CPoint(W - 3 * w - 30, H - h - 20));
      EXPECT_EQ(change.TopLeft(), CPoint(10, H - h - 20));
    }
    return IDCANCEL;
  });
  EXPECT_EQ(theApp.ConvertLgcFile(12), 0);
  EXPECT_FALSE(Exists(s.con()));
}

INSTANTIATE_ON_BOTH_ENGINES(ConvertArchive);
INSTANTIATE_ON_BOTH_ENGINES(LinkRepair);
