// The two dialogs of the conversion library, offscreen, answered through the
// framework's test hook.
#include <afxcmn.h>
#include <afxtesthook.h>

#include "ChangeCriterionDlg.h"
#include "CriterionConvert.h"
#include "EdelMigrate.h"
#include "OldToNewCriterionDlg.h"
#include "WriteXml.h"
#include "fixtures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "test_paths.h"

using dbms_testing::TestPath;

using namespace migtest;

namespace {

class GuiEnv : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};
const ::testing::Environment* g_env = ::testing::AddGlobalTestEnvironment(new GuiEnv);

// A folder on the file system of the user's trash.
std::string WorkDir() {
  const char* data = getenv("XDG_DATA_HOME");
  std::string base = data && *data ? data : "/tmp";
  mkdir(base.c_str(), 0700);
  std::string tmpl = base + "/edelmigrate_XXXXXX";
  return std::string(mkdtemp(&tmpl[0]));
}

std::string TrashedCopy(const std::string& name) {
  const char* data = getenv("XDG_DATA_HOME");
  return data ? ReadText(std::string(data) + "/Trash/files/" + name) : std::string();
}

void Pump(const std::function<bool()>& until, int ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!until() && std::chrono::steady_clock::now() < end) {
    // One message at a time, so that the pump stops right after the one
    // that made the condition true.
    MSG msg;
    if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
}

const AfxShownControl* Control(const AfxShownRecord& rec, UINT id) {
  for (const AfxShownControl& c : rec.controls)
    if (c.id == id) return &c;
  return nullptr;
}

const std::string kLandor = Tree("LANDOR", kDrawings + kSpecs + kPlans + kOthers);

// ---- old to new standard --------------------------------------------------------

TEST(OldToNewCriterion, ConvertsAndReplacesTheFile) {
  std::string dir = WorkDir(), path = dir + "/Dlv00001.dlv";
  WriteText(path, kLandor);
  AfxTestHook hook;
  std::vector<std::string> trace;
  hook.AnswerDialog(4002, [&](CDialog* dlg) {
    trace.push_back(AfxTestHook::GetText(dlg, 4001) + "|" + AfxTestHook::GetText(dlg, 4002) + "|" +
                    AfxTestHook::GetText(dlg, 4003));
    return AfxTestHook::Click(dlg, IDOK);
  });
  // Path, target code, source name, target name.
  EXPECT_EQ(1, DLLOldToNewCriterionEx(win::ToWindowsPath(path).c_str(), "TERRAK", "旧", "新"));
  ASSERT_EQ(1u, hook.Shown().size());
  EXPECT_EQ("旧基準→新基準変換", hook.Shown()[0].caption);
  EXPECT_EQ(std::vector<std::string>{"旧|↓|新"}, trace);

  std::string written = ReadText(path);
  EXPECT_EQ(0u, written.find("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<dlvdata>\r\n")) << written.substr(0, 80);
  EXPECT_EQ(0, system(("xmllint --noout '" + path + "'").c_str()));
  std::unique_ptr<CNodeOb> tree(Parse(written));
  ASSERT_TRUE(tree);
  EXPECT_EQ("<完成図書データ>" + NewDrawings("発注図面", "drawings") + kSpecs + kNewPlans + kNewOthers +
                "<打合せ簿 data_name=\"meet\"/><完成図面 data_name=\"drawingf\"/></完成図書データ>",
            Compact(tree->GetChildByPath("dlvdata\\完成図書データ")));
  CString code;
  tree->GetChildByPathText("dlvdata\\manage_info\\criterion", code);
  EXPECT_EQ(CString("TERRAK"), code);
  // The file holds the bytes the XML writer gives the same conversion.
  WriteText(dir + "/same.dlv", kLandor);
  CReadXml reader(0);
  ASSERT_TRUE(reader.ReadFileSax(win::ToWindowsPath(dir + "/same.dlv").c_str(), false));
  std::unique_ptr<CNodeOb> same(reader.GetObTree());
  reader.m_pObTree = nullptr;
  ASSERT_EQ(1, CCriterionConvert(same.get(), "LANDOR", "TERRAK").Run());
  ASSERT_EQ(1, CWriteXml(same.get(), "").WriteFile(win::ToWindowsPath(dir + "/same.dlv").c_str(), 0));
  EXPECT_EQ(ReadText(dir + "/same.dlv"), written);
  // The old file went to the trash.
  EXPECT_EQ(kLandor, TrashedCopy("Dlv00001.dlv"));
}

TEST(OldToNewCriterion, NamesOfTheTableAndTheDefaultTarget) {
  std::string dir = WorkDir(), path = dir + "/agrin.dlv";
  WriteText(path, Tree("AGRIN", "<特別仕様書 data_name=\"spec\"/>"));
  AfxTestHook hook;
  std::string names;
  hook.AnswerDialog(4002, [&](CDialog* dlg) {
    names = AfxTestHook::GetText(dlg, 4001) + "|" + AfxTestHook::GetText(dlg, 4003);
    return AfxTestHook::Click(dlg, IDOK);
  });
  EXPECT_EQ(1, DLLOldToNewCriterion(win::ToWindowsPath(path).c_str()));
  EXPECT_EQ("農林水産省 一般土木(H15/4)|農林水産省 一般土木(H17/4)", names);
  std::unique_ptr<CNodeOb> tree(Parse(ReadText(path)));
  CString code, version;
  tree->GetChildByPathText("dlvdata\\manage_info\\criterion", code);
  tree->GetChildByPathText("dlvdata\\manage_info\\dlv_version", version);
  EXPECT_EQ(CString("AGRINTERRAK"), code);
  EXPECT_EQ(CString("1"), version);
  EXPECT_TRUE(tree->GetChildByPath("dlvdata\\完成図書データ\\特記仕様書"));
}

TEST(OldToNewCriterion, RefusesWhatItCannotConvert) {
  std::string dir = WorkDir();
  WriteText(dir + "/terrak.dlv", Tree("TERRAK", kPlans));
  WriteText(dir + "/broken.dlv", "<dlvdata><manage_info>");
  WriteText(dir + "/aquor.dlv", Tree("AQUOR", kPlans));  // no technical index to delete
  struct {
    std::string file;
    const char* shown;  // in 4001; empty: the start button works
  } cases[] = {{"/missing.dlv", "変換するファイルがありません"},
               {"/broken.dlv", "ファイルの読み込みに失敗しました"},
               {"/terrak.dlv", "基準の変換は出来ません"},
               {"/aquor.dlv", ""}};
  for (auto& c : cases) {
    std::string before = ReadText(dir + c.file);
    AfxTestHook hook;
    hook.AnswerDialog(4002, [&](CDialog* dlg) { return AfxTestHook::Click(dlg, IDOK); });
    EXPECT_EQ(0, DLLOldToNewCriterionEx(win::ToWindowsPath(dir + c.file).c_str(), "", "", "")) << c.file;
    ASSERT_EQ(1u, hook.Shown().size());
    const AfxShownControl* source = Control(hook.Shown()[0], 4001);
    const AfxShownControl* start = Control(hook.Shown()[0], IDOK);
    ASSERT_TRUE(source && start);
    if (*c.shown) {
      EXPECT_EQ(c.shown, source->text) << c.file;
      EXPECT_FALSE(start->enabled) << c.file;
    } else {
      EXPECT_EQ("水資源機構", source->text);
      EXPECT_TRUE(start->enabled);
    }
    EXPECT_EQ(before, ReadText(dir + c.file)) << c.file;
  }
}

TEST(OldToNewCriterion, AFailedWriteGivesNothing) {
  // The file's folder disappears after the file was read: the converted
  // tree cannot be written beside it.
  std::string dir = WorkDir(), path = dir + "/Dlv00005.dlv";
  WriteText(path, kLandor);
  AfxTestHook hook;
  hook.AnswerDialog(4002, [&](CDialog* dlg) {
    std::remove(path.c_str());
    rmdir(dir.c_str());
    return AfxTestHook::Click(dlg, IDOK);
  });
  EXPECT_EQ(0, DLLOldToNewCriterionEx(win::ToWindowsPath(path).c_str(), "", "", ""));
  struct stat st;
  EXPECT_NE(0, stat(dir.c_str(), &st));
}

TEST(OldToNewCriterion, StopQuestionAndClose) {
  // Twenty items at 20 ms each: the stop arrives while the worker runs.
  std::string many;
  for (int i = 0; i < 20; ++i) many += "<施工計画書情報><シリアル番号>1</シリアル番号></施工計画書情報>";
  const std::string source = Tree("LANDOR", "<施工計画書 data_name=\"plan\">" + many + "</施工計画書>");
  COldToNewCriterionDlg::s_nItemPauseMs = 20;
  struct {
    const char* what;
    UINT message;  // sent while converting; 0 none
    int answer;    // to the stop question
    bool beforeStart;
    int result;
  } cases[] = {
      {"stop, OK", WM_COMMAND, IDOK, false, 0},
      {"stop, cancel", WM_COMMAND, IDCANCEL, false, 1},
      {"close box, OK", WM_CLOSE, IDOK, false, 0},
      {"close box before start", WM_CLOSE, 0, true, 0},
  };
  for (auto& c : cases) {
    std::string dir = WorkDir(), path = dir + "/Dlv00002.dlv";
    WriteText(path, source);
    AfxTestHook hook;
    int running = -1;
    hook.AnswerMessageBox(
        [&](const std::string&) {
          running = 1;
          return c.answer;
        },
        "処理中ですが中断してよろしいですか？");
    hook.AnswerDialog(4002, [&](CDialog* dlg) {
      WPARAM w = c.message == WM_COMMAND ? MAKEWPARAM(IDCANCEL, BN_CLICKED) : 0;
      if (c.beforeStart) {
        dlg->SendMessage(c.message, w, 0);
        return (int)IDCANCEL;
      }
      dlg->PostMessage(c.message, w, 0);
      return AfxTestHook::Click(dlg, IDOK);
    });
    EXPECT_EQ(c.result, DLLOldToNewCriterionEx(win::ToWindowsPath(path).c_str(), "", "", "")) << c.what;
    EXPECT_EQ(c.beforeStart ? -1 : 1, running) << c.what;
    if (c.result)
      EXPECT_NE(source, ReadText(path)) << c.what;
    else
      EXPECT_EQ(source, ReadText(path)) << c.what;
  }
  COldToNewCriterionDlg::s_nItemPauseMs = 50;
}

// ---- change of standard ---------------------------------------------------------


// Red pixels in the third column of the list, by row band.
int RedPixels(CListCtrl& list) {
  QImage img = static_cast<QWidget*>(AfxGetQWidget(list.m_hWnd))->grab().toImage();
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      QRgb p = img.pixel(x, y);
      if (qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80) ++n;
    }
  return n;
}

// Whether the list shows its note that nothing will be dropped, below its
// header and over the rows area.
bool NoteShown(CListCtrl& list) {
  CRect client;
  list.GetClientRect(&client);
  for (const AfxShownControl& c : AfxTestHook::Controls(&list))
    if (c.text == "削除されるデータがありません")
      return c.visible && c.rect.top > 10 && c.rect.top < 60 && c.rect.bottom - c.rect.top > 20 &&
             c.rect.right - c.rect.left == client.Width();
  return false;
}

std::vector<std::string> Column(CListCtrl& list, int col) {
  std::vector<std::string> v;
  for (int i = 0; i < list.GetItemCount(); ++i) v.push_back((LPCTSTR)list.GetItemText(i, col));
  return v;
}

TEST(ChangeCriterion, ListsTheDataTheTargetLacks) {
  std::string dir = WorkDir(), path = dir + "/Dlv00003.dlv";
  // Twelve meeting items: eleven drop 管理区分, the last an empty 作成者.
  std::string meet = "<打合せ簿 data_name=\"meet\">";
  for (int i = 0; i < 11; ++i) meet += "<打合せ簿情報><シリアル番号>1</シリアル番号><管理区分>1</管理区分></打合せ簿情報>";
  meet += "<打合せ簿情報><作成者/></打合せ簿情報></打合せ簿>";
  WriteText(path, Tree("LANDOR", meet + kSpecs));
  WriteCheckConfig(TestPath("MODULE_DIR"));

  CChangeCriterionDlg dlg;
  dlg.m_strDataPath = win::ToWindowsPath(path).c_str();
  dlg.m_strTargetCode = "TERRAK";
  dlg.m_strSrcName = "一般土木(H13/8)";
  dlg.m_strTargetName = "一般土木(H16/6)";
  dlg.m_strModuleFolder = (win::ToWindowsPath(TestPath("MODULE_DIR")) + "\\").c_str();
  AfxTestHook hook;
  hook.AnswerDialog(4000, [&](CDialog* d) {
    auto* self = static_cast<CChangeCriterionDlg*>(d);
    Pump([&] { return !self->IsBusy(); });
    EXPECT_EQ("一般土木(H13/8) → 一般土木(H16/6)", AfxTestHook::GetText(d, 4001));
    CListBox* binders = static_cast<CListBox*>(d->GetDlgItem(4003));
    CListCtrl& list = *static_cast<CListCtrl*>(d->GetDlgItem(4002));
    EXPECT_EQ(2, binders->GetCount());
    EXPECT_EQ(0, binders->GetCurSel());
    // Eleven 管理区分 and one empty 作成者.
    EXPECT_EQ(12, list.GetItemCount());
    EXPECT_FALSE(NoteShown(list));
    EXPECT_EQ("打合せ簿\\打合せ簿情報\\管理区分", Column(list, 1)[0]);
    EXPECT_EQ("1", Column(list, 2)[0]);
    EXPECT_EQ("", Column(list, 2)[11]);

    // The data column is red where it holds text, black where it is empty.
    NMLVCUSTOMDRAW cd = {};
    cd.nmcd.hdr.hwndFrom = list.m_hWnd;
    cd.nmcd.hdr.idFrom = 4002;
    cd.nmcd.hdr.code = NM_CUSTOMDRAW;
    cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
    cd.iSubItem = 2;
    for (int row : {0, 11}) {
      cd.nmcd.dwItemSpec = row;
      cd.clrText = CLR_DEFAULT;
      d->SendMessage(WM_NOTIFY, 4002, (LPARAM)&cd);
      EXPECT_EQ(row == 0 ? RGB(255, 0, 0) : RGB(0, 0, 0), cd.clrText) << row;
    }
    list.SetColumnWidth(2, 200);
    EXPECT_GT(RedPixels(list), 0);

    // Sorting by the number: the first click reverses the initial order.
    NMLISTVIEW click = {};
    click.hdr.hwndFrom = list.m_hWnd;
    click.hdr.idFrom = 4002;
    click.hdr.code = LVN_COLUMNCLICK;
    auto clickColumn = [&](int col) {
      click.iSubItem = col;
      d->SendMessage(WM_NOTIFY, 4002, (LPARAM)&click);
    };
    clickColumn(0);
    std::vector<std::string> down = {"12", "11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1"};
    EXPECT_EQ(down, Column(list, 0));
    clickColumn(0);
    EXPECT_EQ("1", Column(list, 0)[0]);
    EXPECT_EQ("10", Column(list, 0)[9]);
    // Another column sorts in the current (ascending) direction: 管 comes
    // before 作 in the code page's order.
    clickColumn(1);
    EXPECT_EQ("打合せ簿\\打合せ簿情報\\作成者", Column(list, 1)[11]);

    // The specifications are fully defined: nothing is listed.
    binders->SetCurSel(1);
    d->SendMessage(WM_COMMAND, MAKEWPARAM(4003, LBN_SELCHANGE), (LPARAM)binders->m_hWnd);
    Pump([&] { return !self->IsBusy(); });
    EXPECT_EQ(0, list.GetItemCount());
    EXPECT_TRUE(NoteShown(list));
    return AfxTestHook::Click(d, IDOK);
  });
  EXPECT_EQ(IDOK, dlg.DoModal());
  ASSERT_EQ(1u, hook.Shown().size());
  EXPECT_EQ("適用基準の変換ダイアログ", hook.Shown()[0].caption);
  // The layout below the header band, from the client size and the buttons.
  const AfxShownControl* list = Control(hook.Shown()[0], 4002);
  const AfxShownControl* binders = Control(hook.Shown()[0], 4003);
  const AfxShownControl* ok = Control(hook.Shown()[0], IDOK);
  const AfxShownControl* cancel = Control(hook.Shown()[0], IDCANCEL);
  ASSERT_TRUE(list && binders && ok && cancel);
  EXPECT_EQ(200, list->rect.left);
  EXPECT_EQ(124, list->rect.top);
  EXPECT_EQ(10, binders->rect.left);
  EXPECT_EQ(190, binders->rect.right);
  EXPECT_EQ(list->rect.bottom, binders->rect.bottom);
  int bw = ok->rect.right - ok->rect.left;
  EXPECT_EQ(ok->rect.top, cancel->rect.top);
  EXPECT_EQ(bw + 10, cancel->rect.left - ok->rect.left);
}

TEST(ChangeCriterion, WhileAListIsMadeTheDialogStays) {
  std::string dir = WorkDir(), path = dir + "/Dlv00006.dlv";
  WriteText(path, Tree("LANDOR", kMeetings + kPlans));
  CChangeCriterionDlg dlg;
  dlg.m_strDataPath = win::ToWindowsPath(path).c_str();
  dlg.m_strTargetCode = "TERRAK";
  dlg.m_strModuleFolder = (win::ToWindowsPath(TestPath("MODULE_DIR")) + "\\").c_str();
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK, "処理中なので終了できません。");
  int selected = -1, stillOpen = -1;
  hook.AnswerDialog(4000, [&](CDialog* d) {
    auto* self = static_cast<CChangeCriterionDlg*>(d);
    // The load has started the first binder's list, whose end has not been
    // taken in yet: the list is still being made.
    Pump([&] { return !self->IsLoading(); });
    CListBox* binders = static_cast<CListBox*>(d->GetDlgItem(4003));
    binders->SetCurSel(1);
    d->SendMessage(WM_COMMAND, MAKEWPARAM(4003, LBN_SELCHANGE), (LPARAM)binders->m_hWnd);
    selected = binders->GetCurSel();
    stillOpen = AfxTestHook::Click(d, IDCANCEL);
    Pump([&] { return !self->IsBusy(); });
    return AfxTestHook::Click(d, IDCANCEL);
  });
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_EQ(0, selected);
  EXPECT_EQ(-1, stillOpen);
  ASSERT_EQ(2u, hook.Shown().size());
  EXPECT_EQ(AfxShownRecord::MessageBox, hook.Shown()[1].kind);
  EXPECT_EQ("処理中なので終了できません。", hook.Shown()[1].text);
}

TEST(ChangeCriterion, StartChangePreviewsTheFileForTheTarget) {
  std::string dir = WorkDir(), path = dir + "/Dlv00004.dlv";
  WriteText(path, Tree("LANDOR", kMeetings));
  // The modules are looked for beside the library, where none answers to
  // the target's code: the binder is listed with nothing to drop.
  struct {
    const char* code;
    int rows;
  } cases[] = {{"NOMODULE", 0}};
  for (auto& c : cases) {
    CCngCriterion cng;
    EXPECT_EQ(1, cng.Init(win::ToWindowsPath(path).c_str(), "", c.code, "a", "b"));
    CCngCriterion copy(cng);
    AfxTestHook hook;
    int rows = -1, binders = -1;
    hook.AnswerDialog(4000, [&](CDialog* d) {
      auto* self = static_cast<CChangeCriterionDlg*>(d);
      Pump([&] { return !self->IsBusy(); });
      rows = (int)d->GetDlgItem(4002)->SendMessage(LVM_GETITEMCOUNT);
      binders = (int)d->GetDlgItem(4003)->SendMessage(LB_GETCOUNT);
      EXPECT_EQ("a → b", AfxTestHook::GetText(d, 4001));
      return AfxTestHook::Click(d, IDCANCEL);
    });
    EXPECT_EQ(1, copy.StartChange());
    // The file was given to the preview: its binder is listed.
    EXPECT_EQ(1, binders) << c.code;
    EXPECT_EQ(c.rows, rows) << c.code;
    EXPECT_TRUE(copy.GetSrcTree());
    EXPECT_FALSE(cng.GetSrcTree());  // the copy read its own tree
  }
  // The plain entry shows the same preview and returns 0.
  AfxTestHook hook;
  hook.AnswerDialog(4000, [&](CDialog* d) {
    Pump([&] { return !static_cast<CChangeCriterionDlg*>(d)->IsBusy(); });
    EXPECT_EQ("x → y", AfxTestHook::GetText(d, 4001));
    EXPECT_EQ(1, (int)d->GetDlgItem(4003)->SendMessage(LB_GETCOUNT));
    return AfxTestHook::Click(d, IDOK);
  });
  EXPECT_EQ(0, DLLChangeCriterion(win::ToWindowsPath(path).c_str(), "", "TERRAK", "x", "y"));
  EXPECT_EQ(1u, hook.Shown().size());
}

}  // namespace
