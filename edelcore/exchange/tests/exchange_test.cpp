// The data output, data import and CSV output dialogs, driven offscreen
// through the test hook with a document whose exchange operations record
// what they were given.
#include <afxdlgs.h>
#include <afxtesthook.h>
#include <afxwin.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>

#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <edelres/EdelResId.h>
#include <win/pathmap.h>

#include "BaseDoc.h"
#include "DataExportDlg.h"
#include "DataImportDlg.h"
#include "ExchangeUi.h"
#include "ItemRef.h"
#include "MainFrameBase.h"
#include "NodeOb.h"
#include "OutXml.h"
#include "OutputCsvDlg.h"
#include "ReadXml.h"

namespace fs = std::filesystem;

namespace {

class CExchangeTestApp : public CWinApp {
 public:
  CExchangeTestApp() : CWinApp("ExchangeTest") {}
};
CExchangeTestApp theApp;

CNodeOb* ParseTree(const std::string& dir, const std::string& xml) {
  std::string path = dir + "/tree.xml";
  std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" << xml;
  CReadXml reader(0);
  if (reader.ReadFileSax(win::ToWindowsPath(path).c_str(), false) != 1) return nullptr;
  return reader.GetObTree();
}

CString Text(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetChildText(CString(name), &s);
  return s;
}

// A module's document: the list and CSV definitions of the test, exchange
// operations that record their arguments, and file checks that resolve a
// delivered item's "ファイル名" in the delivery folder.
class CExchangeDoc : public CBaseDoc {
 public:
  // The check and control definitions: the records' names and the items'
  // lengths.
  void SetDefinitions(CNodeOb* pCheck, CNodeOb* pCtrl) {
    InitXmlChkData();
    m_pXmlChkData = pCheck;
    InitCtrlData();
    m_pCtrlData = pCtrl;
  }
  void SetLists(CNodeOb* pList, CNodeOb* pCsv) {
    InitListData();
    m_pListData = pList;
    InitOutputCSVData();
    m_pOutputCSVData = pCsv;
  }
  int DataExport(CString strDataName, CString strFolder, CDWordArray& items, DLVPROGRESSPROC pProc,
                 long lUser) override {
    busyDuringRun = frame && frame->IsBusy();
    exportFolder = strFolder;
    exported.clear();
    for (INT_PTR i = 0; i < items.GetSize(); ++i) {
      CNodeOb* p = ItemRefToNode(items[i]);
      exported.push_back(p);
      if (pProc) pProc(lUser, strDataName, Text(p, "図面名") + " ...OK\n", static_cast<int>(i + 1),
                       static_cast<int>(items.GetSize()), 1);
    }
    return exportResult;
  }
  int GetDataFileNodeList(CString, CNodeOb* pData, CNodeList* pList) override {
    if (!pData) return -1;
    for (int i = 0; i < pData->GetChildCnt(); ++i)
      if (CNodeOb* f = pData->GetChild(i)->GetChild("ファイル名")) pList->AddTail(f);
    return pList->GetSize();
  }
  CString GetFilePathName(CString strFolder, CString, CNodeOb* pFile) override {
    CString s;
    pFile->GetChildText(&s);
    return strFolder + "\\" + s;
  }
  int DataImport(CString strDataName, CString strFolder, CNodeList* pItems, DLVPROGRESSPROC pProc,
                 long lUser) override {
    busyDuringRun = frame && frame->IsBusy();
    importFolder = strFolder;
    imported.clear();
    for (int i = 0; i < pItems->GetSize(); ++i) {
      imported.push_back(Text(pItems->GetObjectA(i), "図面名"));
      if (pProc) {
        pProc(lUser, strDataName, "copied\n", i + 1, pItems->GetSize(), 1);
        pProc(lUser, strDataName, "note\n", i + 1, pItems->GetSize(), 0);
      }
    }
    return importResult;
  }

  CMainFrameBase* frame = nullptr;
  bool busyDuringRun = false;
  int exportResult = 1, importResult = 1;
  CString exportFolder, importFolder;
  std::vector<CNodeOb*> exported;
  std::vector<CString> imported;
};

// The delivery writer of a binder whose files are the chosen drawings'
// "file_path" files, delivered under their "図面ファイル名".
class CDrawingsOut : public COutXml {
 public:
  CString GetDataFolder() override { return CString(); }
  CString GetXmlChkFileName() override { return CString(); }
  CStringArray* GetOthrsTypeNames() override { return &m_none; }
  CStringArray* GetOthrsFilePrefixes() override { return &m_none; }
  CStringArray* GetOthrsFolderNames() override { return &m_none; }
  int CreateKindXml(CFile*) override { return 0; }
  int CreateKindDtd(CFile*, CString) override { return 0; }
  int GetKindPathAry(CStringArray* p) override {
    p->Copy(paths);
    return static_cast<int>(p->GetSize());
  }
  int GetKindNameAry(CStringArray* p) override {
    p->Copy(names);
    return static_cast<int>(p->GetSize());
  }
  CStringArray paths, names, m_none;
};

// A module document whose export runs the core's driver over that writer;
// the files are the data folder joined to each "file_path", as the
// delivery's file lists make them.
class CDriverDoc : public CExchangeDoc {
 public:
  void SetConstruction(const CString& strDataPath, int nConNum) {
    m_strDataPath = strDataPath;
    m_nConNum = nConNum;
  }
  int DataExport(CString strDataName, CString strFolder, CDWordArray& items, DLVPROGRESSPROC pProc,
                 long lUser) override {
    busyDuringRun = frame && frame->IsBusy();
    CDrawingsOut out;
    for (INT_PTR i = 0; i < items.GetSize(); ++i) {
      CNodeOb* p = ItemRefToNode(items[i]);
      out.paths.Add(m_strDataPath + "\\" + Text(p, "file_path"));
      out.names.Add(Text(p, "図面ファイル名"));
    }
    return DataExportCom(strDataName, strFolder, &out, pProc, lUser);
  }
};

class CHintRecorder : public CView {
 public:
  void OnDraw(CDC*) override {}
  void OnUpdate(CView*, LPARAM lHint, CObject*) override { hints.push_back(static_cast<int>(lHint)); }
  std::vector<int> hints;
};

const char kListDef[] =
    "<list><def data_name=\"data_import\">"
    "<drawings filen_name=\"DRAWINGS.XML\">"
    "<c name=\"図面名\" format=\"LVCFMT_LEFT\" width=\"120\"/>"
    "<c name=\"ファイル名\" format=\"LVCFMT_CENTER\" width=\"80\"/>"
    "</drawings>"
    "<othrs filen_name=\"OTHRS.XML\"><c name=\"資料名\" width=\"100\"/><c name=\"サブフォルダ\" width=\"100\"/></othrs>"
    "</def></list>";

const char kCsvDef[] =
    "<csv><outcsv_type>"
    "<a item_name=\"発注図面\" file_name=\"DRAW.CSV\" data_name=\"drawings\">"
    "<i name=\"図面名\"/><i/><i name=\"縮尺\"/><i name=\"図面番号\"/></a>"
    "<b file_name=\"X.CSV\"/>"
    "<c item_name=\"打合せ簿\" file_name=\"MEET.CSV\" data_name=\"meet\"><i name=\"名称\"/></c>"
    "</outcsv_type></csv>";

class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxWinInit());
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    std::string tmpl = std::string(run && *run ? run : "/tmp") + "/exchange.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    frame_ = new CMainFrameBase;
    ASSERT_TRUE(frame_->Create(nullptr, "工事", WS_OVERLAPPEDWINDOW, CRect(0, 0, 320, 240)));
    AfxGetApp()->m_pMainWnd = frame_;
    doc_.m_bAutoDelete = FALSE;
    doc_.frame = frame_;
    doc_.SetLists(ParseTree(dir_, kListDef), ParseTree(dir_, kCsvDef));
    tree_ = ParseTree(dir_,
                      "<図面 data_name=\"drawings\">"
                      "<i><図面名>平面図</図面名><図面ファイル名>D0PL001Z.P21</図面ファイル名>"
                      "<file_path>C:\\data\\sub\\A.PDF</file_path></i>"
                      "<i><図面名></図面名><file_path>C:\\x\\hidden.pdf</file_path></i>"
                      "<i><図面名>断面図</図面名><file_path>C:\\data\\B.PDF</file_path></i>"
                      "</図面>");
    ASSERT_NE(tree_, nullptr);
  }
  void TearDown() override {
    AfxGetApp()->m_pMainWnd = nullptr;
    frame_->DestroyWindow();
    delete tree_;
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  CString Win(const std::string& p) const { return win::ToWindowsPath(p).c_str(); }
  static std::string Log(CWnd* d, UINT id) { return AfxTestHook::GetText(d, id); }
  // An empty drawings binder, as the import dialog is opened on.
  static std::unique_ptr<CNodeOb> DrawingsBinder() {
    std::unique_ptr<CNodeOb> binder(new CNodeOb(CString("図面"), nullptr));
    binder->AddAtt(CString("data_name"), CString("drawings"));
    return binder;
  }
  // Pumps until the dialog's worker has ended and its posted updates ran.
  template <class Dlg>
  static void Settle(Dlg& dlg) {
    for (int i = 0; i < 20000 && dlg.IsRunning(); ++i) {
      AfxPumpPendingMessages();
      usleep(500);
    }
    for (int i = 0; i < 20; ++i) AfxPumpPendingMessages();
  }
  // An export dialog on the drawings binder of the fixture.
  void PrepareExport(CDataExportDlg& dlg) {
    dlg.m_strDataName = "drawings";
    dlg.m_strEleName = "図面";
    dlg.m_pSelNode = tree_;
    dlg.m_pDoc = &doc_;
  }

  std::string dir_;
  CMainFrameBase* frame_ = nullptr;
  CExchangeDoc doc_;
  CNodeOb* tree_ = nullptr;
};

// Rows come from the list definition: an item without a first column gets
// no row, a "ファイル名" column shows the file name part of file_path, and
// the title line names the binder's XML file.
TEST_F(ExchangeTest, OutputListsTheItemsOfTheBinder) {
  CDataExportDlg dlg(nullptr);
  PrepareExport(dlg);
  AfxTestHook hook;
  hook.AnswerDialog(IDD_EDEL_DATAEXPORT, [&](CDialog* d) {
    CListCtrl& list = dlg.m_ctrlList;
    EXPECT_EQ(2, list.GetItemCount());
    EXPECT_EQ(CString("平面図"), list.GetItemText(0, 0));
    EXPECT_EQ(CString("A.PDF"), list.GetItemText(0, 1));
    EXPECT_EQ(CString("断面図"), list.GetItemText(1, 0));
    EXPECT_EQ(tree_->GetChild(2), reinterpret_cast<CNodeOb*>(list.GetItemData(1)));
    EXPECT_TRUE(list.GetCheck(0) && list.GetCheck(1));
    EXPECT_EQ("図面 ( DRAWINGS.XML ) の出力", Log(d, IDC_EDEL_EXPORT_TITLE));
    return IDCANCEL;
  });
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
}

// The other documents' shape: one row per document of a sub-folder, with
// the sub-folder's name beside it; a document without a name is left out.
TEST_F(ExchangeTest, OutputListsOtherDocumentsBySubFolder) {
  std::unique_ptr<CNodeOb> othrs(ParseTree(
      dir_, "<その他 data_name=\"othrs\"><サブフォルダ情報><その他サブフォルダ日本語名>写真</その他サブフォルダ日本語名>"
            "<その他資料情報><資料名>工程表</資料名></その他資料情報><その他資料情報><資料名></資料名></その他資料情報>"
            "</サブフォルダ情報></その他>"));
  CDataExportDlg dlg(nullptr);
  dlg.m_strDataName = "othrs";
  dlg.m_pSelNode = othrs.get();
  dlg.m_pDoc = &doc_;
  AfxTestHook hook;
  hook.AnswerDialog(IDD_EDEL_DATAEXPORT, [&](CDialog*) {
    EXPECT_EQ(1, dlg.m_ctrlList.GetItemCount());
    EXPECT_EQ(CString("工程表"), dlg.m_ctrlList.GetItemText(0, 0));
    EXPECT_EQ(CString("写真"), dlg.m_ctrlList.GetItemText(0, 1));
    return IDCANCEL;
  });
  dlg.DoModal();
}

// The bar moves only forward: a call below the bar leaves it, a zero total
// keeps it, and a position beyond its total is taken as it is.
TEST(ExchangeProgress, BarNeverMovesBack) {
  const struct {
    int current, pos, total, want;
  } cases[] = {{50, 7, 20, 50}, {50, 15, 20, 75}, {50, 0, 0, 50}, {10, 3, 0, 10}, {10, 120, 100, 120}, {0, 1, 3, 33}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " " << c.pos << "/" << c.total);
    EXPECT_EQ(c.want, exchange::ProgressTarget(c.current, c.pos, c.total));
  }
}

// A window that runs the feed's posted calls, as the dialogs do, with a log
// pane and a bar.
class CFeedHost : public CWnd {
 public:
  CEdit log;
  CProgressCtrl bar;
  bool Make(CWnd* pParent) {
    return CreateEx(0, AfxRegisterWndClass(0), "feed", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), pParent, 1) &&
           log.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, CRect(0, 0, 300, 150), this, 2) &&
           bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 160, 300, 180), this, 3);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == exchange::WM_EXCHANGE_UI) return exchange::RunPostedUi(lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The bar only moves up, and after each move it still paints: a bar left
// with its painting off would stand still for the rest of the run.
TEST_F(ExchangeTest, BarStepsUpAndKeepsPainting) {
  auto bars = [] {
    std::set<QProgressBar*> all;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* p = qobject_cast<QProgressBar*>(w)) all.insert(p);
    return all;
  };
  const std::set<QProgressBar*> before = bars();
  CFeedHost host;
  ASSERT_TRUE(host.Make(frame_));
  host.bar.SetRange(0, 100);
  QProgressBar* shown = nullptr;  // the widget that shows host.bar
  for (QProgressBar* p : bars())
    if (!before.count(p)) shown = p;
  ASSERT_NE(nullptr, shown);
  const struct {
    int to, want;
  } steps[] = {{30, 30}, {10, 30}, {30, 30}, {100, 100}, {0, 0}, {1, 1}};
  for (const auto& c : steps) {
    SCOPED_TRACE(c.to);
    exchange::StepProgressTo(host.bar, c.to);
    EXPECT_EQ(c.want, host.bar.GetPos());
    EXPECT_EQ(c.want, shown->value());
    EXPECT_TRUE(shown->updatesEnabled());
  }
  host.DestroyWindow();
}

// A change queued among the lines sees the log and the bar as the lines
// before it left them, and the lines after it follow it, however the
// batch is shown.
TEST_F(ExchangeTest, FeedRunsAQueuedChangeAfterTheLinesBeforeIt) {
  CFeedHost host;
  ASSERT_TRUE(host.Make(frame_));
  host.bar.SetRange(0, 100);
  exchange::LogFeed feed(host, host.log, host.bar);
  CString logAtChange;
  int barAtChange = -1;
  feed.Add("a\n", 1, 4);
  feed.Add("b\n", 2, 4);
  feed.Add("note\n", 0, 0);
  feed.Post([&] {
    host.log.GetWindowText(logAtChange);
    barAtChange = host.bar.GetPos();
    exchange::StepProgressTo(host.bar, 0);
  });
  feed.Add("c\n", 1, 10);
  feed.Add("d\n", 0, 0);
  feed.Flush();
  EXPECT_EQ("a\r\nb\r\nnote\r\n", std::string(logAtChange));
  EXPECT_EQ(50, barAtChange);
  CString log;
  host.log.GetWindowText(log);
  EXPECT_EQ("a\r\nb\r\nnote\r\nc\r\nd\r\n", std::string(log));
  EXPECT_EQ(10, host.bar.GetPos());
  for (int i = 0; i < 5; ++i) AfxPumpPendingMessages();
  feed.Stop();
  host.DestroyWindow();
}

// One run per case: where the destination points, what the user answers,
// and what must be on disk and in the log afterwards.
TEST_F(ExchangeTest, OutputRunChecksTheFolderBeforeExporting) {
  struct Case {
    const char* name;
    std::string dest;      // "" for none
    std::string dataName;  // the binder's data name
    int answer;            // to the "existing data" question (0: no question)
    bool exported;
    const char* message;   // a message box expected, or null
  };
  std::string dest = dir_ + "/out";
  tree_->GetChild(2)->AddChild("図面ファイル名", "D0PL002Z.P21");
  const Case cases[] = {
      {"empty destination", "", "drawings", 0, false, "出力先が設定されていません。"},
      {"new folder", dest, "drawings", 0, true, nullptr},
      {"existing folder kept on cancel", dest, "drawings", IDCANCEL, false, nullptr},
      {"existing folder replaced", dest, "drawings", IDOK, true, nullptr},
      {"data name leaving the folder", dest, "..\\..\\x", 0, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.answer) {
      fs::create_directories(dest + "/DRAWINGS");
      std::ofstream(dest + "/DRAWINGS/old.txt") << "old";
    }
    doc_.exported.clear();
    CDataExportDlg dlg(nullptr);
    PrepareExport(dlg);
    AfxTestHook hook;
    if (c.answer) hook.AnswerMessageBox(c.answer, "指定した出力先にはデータがあります。");
    if (c.message) hook.AnswerMessageBox(IDOK, c.message);
    std::string log;
    int bar = -1;
    hook.AnswerDialog(IDD_EDEL_DATAEXPORT, [&](CDialog* d) {
      dlg.m_strDataName = c.dataName.c_str();
      AfxTestHook::SetText(d, IDC_EDEL_EXPORT_FOLDER, c.dest.empty() ? "" : Win(c.dest) + "\\");
      AfxTestHook::Click(d, IDOK);
      Settle(dlg);
      log = Log(d, IDC_EDEL_EXPORT_MESSAGE);
      bar = dlg.m_ctrlProgress.GetPos();
      EXPECT_TRUE(d->GetDlgItem(IDOK)->IsWindowEnabled());
      return IDCANCEL;
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(0u, hook.PendingAnswers());
    EXPECT_EQ(0, frame_->IsBusy());
    if (c.exported) {
      EXPECT_EQ(2u, doc_.exported.size());
      // Built beside the folder, which it then replaces whole.
      EXPECT_EQ(0, doc_.exportFolder.Find(Win(dest) + "\\DRAWINGS.~nx-new-")) << (LPCTSTR)doc_.exportFolder;
      EXPECT_TRUE(doc_.busyDuringRun);
      EXPECT_TRUE(fs::is_directory(dest + "/DRAWINGS"));
      EXPECT_FALSE(fs::exists(dest + "/DRAWINGS/old.txt"));
      EXPECT_NE(std::string::npos, log.find("断面図 ...OK\r\n"));
      EXPECT_NE(std::string::npos, log.find("ﾃﾞｰﾀの出力が完了しました。\r\n"));
      EXPECT_EQ(100, bar);  // the last item's call
    } else {
      EXPECT_TRUE(doc_.exported.empty());
      EXPECT_NE(std::string::npos, log.find("処理を中断しました。\r\n"));
      EXPECT_EQ(100, bar);
      if (c.answer) EXPECT_TRUE(fs::exists(dest + "/DRAWINGS/old.txt"));
    }
    EXPECT_FALSE(fs::exists(dir_ + "/x"));
  }
}

// Through the core's driver: the chosen drawings' files land in the output
// folder under their delivered names, the driver's lines reach the log, and
// a second run over the existing folder asks first and starts afresh. A
// drawing whose file_path leads out of the construction's folder is not
// copied: its line names the path and the reason.
TEST_F(ExchangeTest, OutputRunsTheDriverAndRunsAgainOverItsFolder) {
  CDriverDoc doc;
  doc.m_bAutoDelete = FALSE;
  doc.frame = frame_;
  doc.SetLists(ParseTree(dir_, kListDef), nullptr);
  const std::string con = dir_ + "/data/documents/Dlv00007/DRAWINGS";
  fs::create_directories(con);
  doc.SetConstruction(Win(dir_ + "/data"), 7);
  std::ofstream(con + "/a.pdf") << "drawing a";
  std::ofstream(con + "/b.pdf") << "drawing b";
  std::ofstream(dir_ + "/secret.txt") << "secret";
  std::ofstream(dir_ + "/data/other.pdf") << "another construction's";
  std::unique_ptr<CNodeOb> binder(ParseTree(
      dir_, "<図面 data_name=\"drawings\">"
            "<i><図面名>平面図</図面名><図面ファイル名>D0PL001Z.PDF</図面ファイル名>"
            "<file_path>documents\\Dlv00007\\DRAWINGS\\a.pdf</file_path></i>"
            "<i><図面名>断面図</図面名><図面ファイル名>D0PL002Z.PDF</図面ファイル名>"
            "<file_path>documents\\Dlv00007\\DRAWINGS\\b.pdf</file_path></i>"
            "<i><図面名>外</図面名><図面ファイル名>D0PL003Z.PDF</図面ファイル名>"
            "<file_path>..\\secret.txt</file_path></i>"
            "<i><図面名>他</図面名><図面ファイル名>D0PL004Z.PDF</図面ファイル名>"
            "<file_path>other.pdf</file_path></i></図面>"));
  ASSERT_NE(nullptr, binder);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    if (run == 1) std::ofstream(dir_ + "/out/DRAWINGS/stale.txt") << "old";
    CDataExportDlg dlg(nullptr);
    dlg.m_strDataName = "drawings";
    dlg.m_strEleName = "図面";
    dlg.m_pSelNode = binder.get();
    dlg.m_pDoc = &doc;
    AfxTestHook hook;
    if (run == 1) hook.AnswerMessageBox(IDOK, "指定した出力先にはデータがあります。");
    std::string log;
    hook.AnswerDialog(IDD_EDEL_DATAEXPORT, [&](CDialog* d) {
      AfxTestHook::SetText(d, IDC_EDEL_EXPORT_FOLDER, Win(dir_ + "/out"));
      AfxTestHook::Click(d, IDOK);
      Settle(dlg);
      log = Log(d, IDC_EDEL_EXPORT_MESSAGE);
      return IDCANCEL;
    });
    dlg.DoModal();
    EXPECT_EQ(0u, hook.PendingAnswers());
    EXPECT_TRUE(doc.busyDuringRun);
    std::ifstream a(dir_ + "/out/DRAWINGS/D0PL001Z.PDF");
    std::string text((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
    EXPECT_EQ("drawing a", text);
    EXPECT_TRUE(fs::exists(dir_ + "/out/DRAWINGS/D0PL002Z.PDF"));
    EXPECT_FALSE(fs::exists(dir_ + "/out/DRAWINGS/stale.txt"));
    EXPECT_NE(std::string::npos, log.find("D0PL002Z.PDF の出力...OK\r\n"));
    EXPECT_NE(std::string::npos, log.find("D0PL003Z.PDF の出力...NG（「.」や「..」でフォルダの外を指しています: " +
                                          Win(dir_ + "/data") + "\\..\\secret.txt）\r\n"))
        << log;
    EXPECT_NE(std::string::npos, log.find("D0PL004Z.PDF の出力...NG（フォルダの外を指しています: " +
                                          Win(dir_ + "/data") + "\\other.pdf）\r\n"))
        << log;
    EXPECT_FALSE(fs::exists(dir_ + "/out/DRAWINGS/D0PL003Z.PDF"));
    EXPECT_FALSE(fs::exists(dir_ + "/out/DRAWINGS/D0PL004Z.PDF"));
    EXPECT_NE(std::string::npos, log.find("2 個のﾌｧｲﾙを出力しました。\r\n"));
    EXPECT_NE(std::string::npos, log.find("ﾃﾞｰﾀの出力が完了しました。\r\n"));
  }
}

// Exports killed at random moments: the folder holds the earlier export
// whole or the new one whole, never a part (no XML beside files it lacks);
// the next run clears what the killed ones left beside it. SUITE_KILLS sets
// the number of kills (20 here; the kill bench runs 100).
TEST_F(ExchangeTest, KilledExportsLeaveAWholeExportAndTheNextRunClearsTheRest) {
  const char* env = std::getenv("SUITE_KILLS");
  const int kills = env && std::atoi(env) > 0 ? std::atoi(env) : 20;
  CDriverDoc doc;
  doc.m_bAutoDelete = FALSE;
  doc.SetLists(ParseTree(dir_, kListDef), nullptr);
  const std::string con = dir_ + "/data/documents/Dlv00007/DRAWINGS";
  fs::create_directories(con);
  doc.SetConstruction(Win(dir_ + "/data"), 7);
  std::string body = "<図面 data_name=\"drawings\">";
  for (int i = 0; i < 40; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "D0PL%03dZ.PDF", i);
    std::ofstream(con + "/" + std::to_string(i) + ".pdf") << std::string(300000, (char)('a' + i % 26));
    body += std::string("<i><図面名>図") + std::to_string(i) + "</図面名><図面ファイル名>" + name +
            "</図面ファイル名><file_path>documents\\Dlv00007\\DRAWINGS\\" + std::to_string(i) + ".pdf</file_path></i>";
  }
  std::unique_ptr<CNodeOb> binder(ParseTree(dir_, body + "</図面>"));
  ASSERT_NE(nullptr, binder);
  CDWordArray items;
  for (CNodeOb* c : binder->ChildList()->Items()) items.Add(NodeToItemRef(c));
  const std::string out = dir_ + "/out/DRAWINGS";
  fs::create_directories(dir_ + "/out");
  auto snapshot = [&] {
    std::map<std::string, uintmax_t> files;
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(out, ec)) files[fs::relative(e.path(), out)] = e.is_regular_file() ? e.file_size() : 0;
    return files;
  };
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(40, CDataExportDlg::ExportWhole(&doc, "drawings", Win(out), items, nullptr, 0));
  const long span = (long)std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  const auto whole = snapshot();
  ASSERT_EQ(40u, whole.size());
  std::mt19937 random(11);
  int parts = 0, midRun = 0;
  for (int k = 0; k < kills; ++k) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      for (;;) CDataExportDlg::ExportWhole(&doc, "drawings", Win(out), items, nullptr, 0);
    }
    ASSERT_GT(pid, 0);
    usleep(std::uniform_int_distribution<long>(0, 2 * span)(random));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    parts += snapshot() != whole;
    int beside = 0;
    for (auto& e : fs::directory_iterator(dir_ + "/out")) beside += e.path() != fs::path(out);
    midRun += beside > 0;
  }
  ASSERT_EQ(40, CDataExportDlg::ExportWhole(&doc, "drawings", Win(out), items, nullptr, 0));
  int left = 0;
  for (auto& e : fs::directory_iterator(dir_ + "/out")) left += e.path() != fs::path(out);
  RecordProperty("export_kills", kills);
  std::printf("export kills: %d; killed mid-run: %d; a part of an export in the folder: %d; left beside after the next run: %d\n",
              kills, midRun, parts, left);
  EXPECT_EQ(0, parts);
  EXPECT_GT(midRun, 0);
  EXPECT_EQ(0, left);
  EXPECT_EQ(whole, snapshot());
}

// However the worker's lines are gathered for the log, each reaches it
// once and in order, before the closing line, and the bar ends where the
// last call put it. Some calls do not move the bar, and the worker pauses
// now and then, so that lines arrive both alone and in runs.
TEST_F(ExchangeTest, OutputLogKeepsEveryWorkerLineInOrder) {
  static const int kLines = 1000;
  class CManyLinesDoc : public CExchangeDoc {
   public:
    int DataExport(CString strDataName, CString, CDWordArray&, DLVPROGRESSPROC pProc, long lUser) override {
      for (int i = 1; i <= kLines; ++i) {
        CString s;
        s.Format("line %d\n", i);
        bool bMoves = i % 3 != 0 || i == kLines;
        pProc(lUser, strDataName, s, bMoves ? i : 0, bMoves ? kLines : 0, 1);
        if (i % 250 == 0) usleep(60000);
      }
      return 1;
    }
  };
  CManyLinesDoc doc;
  doc.m_bAutoDelete = FALSE;
  doc.frame = frame_;
  doc.SetLists(ParseTree(dir_, kListDef), nullptr);
  tree_->GetChild(2)->AddChild("図面ファイル名", "D0PL002Z.P21");
  CDataExportDlg dlg(nullptr);
  PrepareExport(dlg);
  dlg.m_pDoc = &doc;
  AfxTestHook hook;
  std::string log;
  int bar = -1;
  hook.AnswerDialog(IDD_EDEL_DATAEXPORT, [&](CDialog* d) {
    AfxTestHook::SetText(d, IDC_EDEL_EXPORT_FOLDER, Win(dir_ + "/out"));
    AfxTestHook::Click(d, IDOK);
    Settle(dlg);
    log = Log(d, IDC_EDEL_EXPORT_MESSAGE);
    bar = dlg.m_ctrlProgress.GetPos();
    return IDCANCEL;
  });
  dlg.DoModal();
  std::string want;
  for (int i = 1; i <= kLines; ++i) want += "line " + std::to_string(i) + "\r\n";
  want += "ﾃﾞｰﾀの出力が完了しました。\r\n";
  size_t first = log.find("line 1\r\n");
  ASSERT_NE(std::string::npos, first) << log;
  EXPECT_NE(std::string::npos, log.rfind("エラー個数... 0 個\r\n", first));
  EXPECT_EQ(want, log.substr(first));
  EXPECT_EQ(100, bar);
}

// A link in the output folder's place is removed as a link: the folder it
// points to keeps its files.
TEST_F(ExchangeTest, OutputReplacesALinkWithoutFollowingIt) {
  fs::create_directories(dir_ + "/elsewhere");
  std::ofstream(dir_ + "/elsewhere/keep.txt") << "keep";
  fs::create_directories(dir_ + "/out");
  ASSERT_EQ(0, symlink((dir_ + "/elsewhere").c_str(), (dir_ + "/out/DRAWINGS").c_str()));
  CDataExportDlg dlg(nullptr);
  PrepareExport(dlg);
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK, "指定した出力先にはデータがあります。");
  hook.AnswerDialog(IDD_EDEL_DATAEXPORT, [&](CDialog* d) {
    AfxTestHook::SetText(d, IDC_EDEL_EXPORT_FOLDER, Win(dir_ + "/out"));
    AfxTestHook::Click(d, IDOK);
    Settle(dlg);
    return IDCANCEL;
  });
  dlg.DoModal();
  EXPECT_TRUE(fs::exists(dir_ + "/elsewhere/keep.txt"));
  EXPECT_FALSE(fs::is_symlink(dir_ + "/out/DRAWINGS"));
  EXPECT_TRUE(fs::is_directory(dir_ + "/out/DRAWINGS"));
}

// Drawings without a file name: the question gives their count; OK takes
// them off the list and only the named drawing is exported.
TEST_F(ExchangeTest, OutputDropsDrawingsWithoutFileName) {
  CDataExportDlg dlg(nullptr);
  PrepareExport(dlg);
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK, "図面ファイル名が設定されていないデータが 1 個ありました。");
  hook.AnswerDialog(IDD_EDEL_DATAEXPORT, [&](CDialog* d) {
    AfxTestHook::SetText(d, IDC_EDEL_EXPORT_FOLDER, Win(dir_));
    AfxTestHook::Click(d, IDOK);
    Settle(dlg);
    EXPECT_EQ(1, dlg.m_ctrlList.GetItemCount());
    return IDCANCEL;
  });
  dlg.DoModal();
  EXPECT_EQ(0u, hook.PendingAnswers());
  ASSERT_EQ(1u, doc_.exported.size());
  EXPECT_EQ(tree_->GetChild(0), doc_.exported[0]);
}

// Nothing checked: the dialog says so and closes.
TEST_F(ExchangeTest, OutputWithoutCheckedRowsCloses) {
  CDataExportDlg dlg(nullptr);
  PrepareExport(dlg);
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK, "出力するデータがありません。データ出力ダイアログを閉じます。");
  hook.AnswerDialog(IDD_EDEL_DATAEXPORT, [&](CDialog* d) {
    for (int i = 0; i < dlg.m_ctrlList.GetItemCount(); ++i) dlg.m_ctrlList.SetCheck(i, FALSE);
    return AfxTestHook::Click(d, IDOK);
  });
  EXPECT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ(0u, hook.PendingAnswers());
}

// A delivery whose XML names files outside its folder: an absolute path, a
// drive, ".." and a link out count as missing; after the question only the
// plain item is listed, and the import counts only flagged calls. Only a
// positive result is reported as done, and the views hear 1229 either way.
TEST_F(ExchangeTest, ImportListsOnlyFilesInsideTheDelivery) {
  std::string dlv = dir_ + "/dlv/DRAWINGS";
  fs::create_directories(dlv);
  std::ofstream(dlv + "/A.P21") << "a";
  std::ofstream(dir_ + "/secret.txt") << "s";
  ASSERT_EQ(0, symlink((dir_ + "/secret.txt").c_str(), (dlv + "/LINK.P21").c_str()));
  std::ofstream(dlv + "/DRAWINGS.XML")
      << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><図面>"
         "<i><図面名>ok</図面名><ファイル名>A.P21</ファイル名></i>"
         "<i><図面名>up</図面名><ファイル名>..\\..\\secret.txt</ファイル名></i>"
         "<i><図面名>abs</図面名><ファイル名>"
      << dir_ << "/secret.txt</ファイル名></i>"
      << "<i><図面名>drive</図面名><ファイル名>C:\\etc\\hostname</ファイル名></i>"
         "<i><図面名>link</図面名><ファイル名>LINK.P21</ファイル名></i>"
         "</図面>";
  CHintRecorder* view = new CHintRecorder;
  doc_.AddView(view);
  std::unique_ptr<CNodeOb> binder = DrawingsBinder();
  const struct {
    int result;
    const char* last;
  } runs[] = {{1, "データの取り込みが完了しました。\r\n"}, {-1, "処理を中断しました。\r\n"}, {0, "処理を中断しました。\r\n"}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.result);
    doc_.importResult = run.result;
    view->hints.clear();
    CDataImportDlg dlg(binder.get());
    dlg.m_pDoc = &doc_;
    AfxTestHook hook;
    AfxFileAnswer file;
    file.paths.push_back(win::ToWindowsPath(dlv + "/DRAWINGS.XML"));
    hook.AnswerFileDialog(file);
    hook.AnswerMessageBox(IDOK, "存在しないファイルがあります。");
    if (run.result <= 0) hook.AnswerMessageBox(IDOK, "error : CDataImportDlg::DataImport");
    std::string log;
    hook.AnswerDialog(IDD_EDEL_DATAIMPORT, [&](CDialog* d) {
      EXPECT_FALSE(d->GetDlgItem(IDOK)->IsWindowEnabled());
      AfxTestHook::Click(d, IDC_EDEL_EXPORT_BROWSE);
      Settle(dlg);
      EXPECT_EQ(1, dlg.m_ctrlList.GetItemCount());
      EXPECT_EQ(CString("ok"), dlg.m_ctrlList.GetItemText(0, 0));
      EXPECT_TRUE(d->GetDlgItem(IDOK)->IsWindowEnabled());
      AfxTestHook::Click(d, IDOK);
      Settle(dlg);
      log = Log(d, IDC_EDEL_IMPORT_MESSAGE);
      return IDCANCEL;
    });
    dlg.DoModal();
    EXPECT_EQ(0u, hook.PendingAnswers());
    ASSERT_EQ(1u, doc_.imported.size());
    EXPECT_EQ(CString("ok"), doc_.imported[0]);
    EXPECT_EQ(win::ToWindowsPath(dlv).c_str(), doc_.importFolder);
    EXPECT_TRUE(doc_.busyDuringRun);
    EXPECT_EQ(0, frame_->IsBusy());
    EXPECT_NE(std::string::npos, log.find("1 個のﾌｧｲﾙを取込みました。\r\n"));
    EXPECT_EQ(run.last, log.substr(log.size() - strlen(run.last)));
    // The worker's own lines and its progress calls' lines keep their order.
    EXPECT_NE(std::string::npos,
              log.find(std::string("データの取り込み...\r\ncopied\r\nnote\r\n1 個のﾌｧｲﾙを取込みました。\r\n") + run.last));
    EXPECT_EQ(std::vector<int>{1229}, view->hints);
  }
  doc_.RemoveView(view);
  delete view;
}

// Importing with every row unchecked says so and leaves the dialog open with
// its controls enabled; nothing reaches the document.
TEST_F(ExchangeTest, ImportWithoutCheckedRowsStaysOpen) {
  std::string dlv = dir_ + "/dlv1/DRAWINGS";
  fs::create_directories(dlv);
  std::ofstream(dlv + "/A.P21") << "a";
  std::ofstream(dlv + "/DRAWINGS.XML") << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><図面>"
                                          "<i><図面名>ok</図面名><ファイル名>A.P21</ファイル名></i></図面>";
  std::unique_ptr<CNodeOb> binder = DrawingsBinder();
  CDataImportDlg dlg(binder.get());
  dlg.m_pDoc = &doc_;
  doc_.imported.clear();
  AfxTestHook hook;
  AfxFileAnswer file;
  file.paths.push_back(win::ToWindowsPath(dlv + "/DRAWINGS.XML"));
  hook.AnswerFileDialog(file);
  hook.AnswerMessageBox(IDOK, "出力するデータが選択されていません。");
  hook.AnswerDialog(IDD_EDEL_DATAIMPORT, [&](CDialog* d) {
    AfxTestHook::Click(d, IDC_EDEL_EXPORT_BROWSE);
    Settle(dlg);
    EXPECT_EQ(1, dlg.m_ctrlList.GetItemCount());
    dlg.m_ctrlList.SetCheck(0, FALSE);
    AfxTestHook::Click(d, IDOK);
    Settle(dlg);
    for (UINT id : {UINT(IDC_EDEL_EXPORT_BROWSE), UINT(IDC_EDEL_IMPORT_LIST), UINT(IDOK), UINT(IDCANCEL)})
      EXPECT_TRUE(d->GetDlgItem(id)->IsWindowEnabled()) << id;
    return IDCANCEL;
  });
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_EQ(0u, hook.PendingAnswers());
  EXPECT_TRUE(doc_.imported.empty());
}

// While a delivery is read and checked, the worker's own lines and its
// progress calls' lines reach the log once each and in order, in runs and
// alone, and every question comes after the lines that led to it.
TEST_F(ExchangeTest, ImportLoadLogKeepsEveryLineInOrderBeforeEachQuestion) {
  static const int kLines = 600;
  class CLoadLinesDoc : public CExchangeDoc {
   public:
    int ChkDataStructure(CString, CNodeOb*, DLVPROGRESSPROC, long, int, int) override { return 1; }
    void DelUnNecData(CString strDataName, CNodeOb*, DLVPROGRESSPROC pProc, long lUser) override {
      for (int i = 1; i <= kLines; ++i) {
        CString s;
        s.Format("removed %d\n", i);
        pProc(lUser, strDataName, s, i, kLines, 0);
        if (i % 200 == 0) usleep(60000);
      }
    }
    int ChkDataContents(CString, CNodeOb*, DLVPROGRESSPROC, long) override { return 1; }
    void DelUnNecText(CString, CNodeOb*, DLVPROGRESSPROC, long) override {}
    int ChkFilePlace(CString, CString, CNodeOb*, DLVPROGRESSPROC, long, int, int) override { return 0; }
  };
  CLoadLinesDoc doc;
  doc.m_bAutoDelete = FALSE;
  doc.frame = frame_;
  doc.SetLists(ParseTree(dir_, kListDef), nullptr);
  std::string dlv = dir_ + "/dlv";
  fs::create_directories(dlv);
  std::ofstream(dlv + "/DRAWINGS.XML") << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><図面>"
                                          "<i><図面名>ok</図面名><ファイル名>A.P21</ファイル名></i></図面>";
  std::unique_ptr<CNodeOb> binder = DrawingsBinder();
  CDataImportDlg dlg(binder.get());
  dlg.m_pDoc = &doc;
  AfxTestHook hook;
  AfxFileAnswer file;
  file.paths.push_back(win::ToWindowsPath(dlv + "/DRAWINGS.XML"));
  hook.AnswerFileDialog(file);
  std::vector<std::string> asked;  // the log as each question came up
  auto logAtQuestion = [&](const std::string&) {
    CString s;
    dlg.m_editMessage.GetWindowText(s);
    asked.push_back(static_cast<LPCTSTR>(s));
    return IDOK;
  };
  hook.AnswerMessageBox(logAtQuestion, "不正なデータ構造です。");
  hook.AnswerMessageBox(logAtQuestion, "不正な内容のデータが存在します。");
  std::string log;
  hook.AnswerDialog(IDD_EDEL_DATAIMPORT, [&](CDialog* d) {
    AfxTestHook::Click(d, IDC_EDEL_EXPORT_BROWSE);
    Settle(dlg);
    log = Log(d, IDC_EDEL_IMPORT_MESSAGE);
    EXPECT_EQ(1, dlg.m_ctrlList.GetItemCount());
    return IDCANCEL;
  });
  dlg.DoModal();
  EXPECT_EQ(0u, hook.PendingAnswers());
  std::string first = "データ構造の確認...\r\n";
  std::string second = first + "不要なノードの削除...\r\n";
  for (int i = 1; i <= kLines; ++i) second += "removed " + std::to_string(i) + "\r\n";
  second += "データ内容の確認...\r\n";
  ASSERT_EQ(2u, asked.size());
  EXPECT_EQ(first, asked[0]);
  EXPECT_EQ(second, asked[1]);
  EXPECT_EQ(second + "不正なデータの削除...\r\nファイルの確認...\r\n取り込み可能なデータの表示...\r\n", log);
}

// A delivered binder XML holds, beside its records, what its DTD places
// around them (common information, the makers' tags): the dialog lists the
// records and asks nothing, also when the DTD is not beside the file; an
// element the DTD does not allow is still found and asked about.
TEST_F(ExchangeTest, ImportTakesTheBinderXmlAsItsDtdAllows) {
  class CCheckedDoc : public CExchangeDoc {
   public:
    void SetCheck(CNodeOb* pChk) {
      InitXmlChkData();
      m_pXmlChkData = pChk;
    }
  };
  CCheckedDoc doc;
  doc.m_bAutoDelete = FALSE;
  doc.frame = frame_;
  doc.SetLists(ParseTree(dir_, kListDef), nullptr);
  doc.SetCheck(ParseTree(dir_, "<xmlchk><drawings><図面情報><図面名/><ファイル名/></図面情報></drawings></xmlchk>"));
  const std::string dlv = dir_ + "/dlv";
  fs::create_directories(dlv);
  std::ofstream(dlv + "/A.P21") << "a";
  std::ofstream(dlv + "/B.P21") << "b";
  const std::string dtd = "<!ELEMENT drawingdata (共通情報, 図面情報*, ソフトメーカ用TAG*)>\n"
                          "<!ELEMENT 共通情報 (適用要領基準)>\n<!ELEMENT 適用要領基準 (#PCDATA)>\n"
                          "<!ELEMENT 図面情報 (図面名, ファイル名)>\n<!ELEMENT 図面名 (#PCDATA)>\n"
                          "<!ELEMENT ファイル名 (#PCDATA)>\n<!ELEMENT ソフトメーカ用TAG (#PCDATA)>\n";
  struct Case {
    const char* what;
    bool dtdBeside;
    const char* extra;  // an element the DTD does not allow, or ""
    bool asked;
  } cases[] = {
      {"with its DTD", true, "", false},
      {"without its DTD", false, "", false},
      {"with an element the DTD does not allow", true, "<余計>x</余計>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dlv + "/DRAW.DTD");
    if (c.dtdBeside) std::ofstream(dlv + "/DRAW.DTD") << dtd;
    std::ofstream(dlv + "/DRAWINGS.XML")
        << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<!DOCTYPE drawingdata SYSTEM \"DRAW.DTD\">\n"
           "<drawingdata><共通情報><適用要領基準>土木200406-01</適用要領基準></共通情報>"
           "<図面情報><図面名>平面図</図面名><ファイル名>A.P21</ファイル名></図面情報>"
           "<図面情報><図面名>断面図</図面名><ファイル名>B.P21</ファイル名></図面情報>"
        << c.extra << "<ソフトメーカ用TAG>maker</ソフトメーカ用TAG><ソフトメーカ用TAG>1.0</ソフトメーカ用TAG></drawingdata>";
    std::unique_ptr<CNodeOb> binder = DrawingsBinder();
    CDataImportDlg dlg(binder.get());
    dlg.m_pDoc = &doc;
    AfxTestHook hook;
    AfxFileAnswer file;
    file.paths.push_back(win::ToWindowsPath(dlv + "/DRAWINGS.XML"));
    hook.AnswerFileDialog(file);
    if (c.asked) hook.AnswerMessageBox(IDOK, "不正なデータ構造です。");
    std::vector<std::string> rows;
    std::string log;
    hook.AnswerDialog(IDD_EDEL_DATAIMPORT, [&](CDialog* d) {
      AfxTestHook::Click(d, IDC_EDEL_EXPORT_BROWSE);
      Settle(dlg);
      for (int i = 0; i < dlg.m_ctrlList.GetItemCount(); ++i)
        rows.push_back(static_cast<LPCTSTR>(dlg.m_ctrlList.GetItemText(i, 0) + " " + dlg.m_ctrlList.GetItemText(i, 1)));
      log = Log(d, IDC_EDEL_IMPORT_MESSAGE);
      EXPECT_TRUE(d->GetDlgItem(IDOK)->IsWindowEnabled());
      AfxTestHook::Click(d, IDOK);
      Settle(dlg);
      return IDCANCEL;
    });
    dlg.DoModal();
    EXPECT_EQ(0u, hook.PendingAnswers());
    std::string shown;
    for (const auto& r : hook.Shown()) shown += r.text + "\n";
    EXPECT_EQ(c.asked, shown.find("不正なデータ構造です。") != std::string::npos) << shown;
    EXPECT_EQ((std::vector<std::string>{"平面図 A.P21", "断面図 B.P21"}), rows);
    EXPECT_EQ(c.asked, log.find("不要なノードの削除...") != std::string::npos) << log;
    EXPECT_EQ((std::vector<CString>{"平面図", "断面図"}), doc.imported);
  }
}

// Reading a delivery into a binder that already holds its record asks first:
// declined, nothing reaches the document; accepted, the import runs. A
// binder without that record is not asked about.
TEST_F(ExchangeTest, ImportAsksBeforeReadingTheSameRecordAgain) {
  const std::string dlv = dir_ + "/dlv";
  fs::create_directories(dlv);
  std::ofstream(dlv + "/A.P21") << "a";
  std::ofstream(dlv + "/DRAWINGS.XML")
      << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><図面>"
         "<i><図面名>平面図</図面名><ファイル名>A.P21</ファイル名></i></図面>";
  struct Case {
    const char* what;
    const char* held;  // the record the binder holds, or null
    int answer;        // to the question, 0 when none is asked
    size_t imported;
  } cases[] = {
      {"a binder without it", nullptr, 0, 1},
      {"the same record, declined", "平面図", IDNO, 0},
      {"the same record, accepted", "平面図", IDYES, 1},
      {"another record", "断面図", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc_.imported.clear();
    doc_.importResult = 1;
    std::unique_ptr<CNodeOb> binder = DrawingsBinder();
    if (c.held) {
      CNodeOb* rec = binder->AddChild("i");
      rec->AddChild("図面名", c.held);
      rec->AddChild("ファイル名", "A.P21");
      rec->AddChild("file_path", "DRAWINGS\\A.P21");
    }
    CDataImportDlg dlg(binder.get());
    dlg.m_pDoc = &doc_;
    AfxTestHook hook;
    AfxFileAnswer file;
    file.paths.push_back(win::ToWindowsPath(dlv + "/DRAWINGS.XML"));
    hook.AnswerFileDialog(file);
    if (c.answer) hook.AnswerMessageBox(c.answer, "1 件は、同じ内容のデータが既にあります");
    hook.AnswerDialog(IDD_EDEL_DATAIMPORT, [&](CDialog* d) {
      AfxTestHook::Click(d, IDC_EDEL_EXPORT_BROWSE);
      Settle(dlg);
      AfxTestHook::Click(d, IDOK);
      Settle(dlg);
      EXPECT_TRUE(d->GetDlgItem(IDOK)->IsWindowEnabled());
      return IDCANCEL;
    });
    dlg.DoModal();
    EXPECT_EQ(0u, hook.PendingAnswers());
    EXPECT_EQ(c.imported, doc_.imported.size());
  }
}

// Declining to read a delivery with missing files leaves nothing listed and
// the source empty; an unreadable file is logged.
TEST_F(ExchangeTest, ImportStopsWhenTheUserDeclines) {
  std::string dlv = dir_ + "/dlv";
  fs::create_directories(dlv);
  std::ofstream(dlv + "/DRAWINGS.XML") << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><図面>"
                                          "<i><図面名>gone</図面名><ファイル名>GONE.P21</ファイル名></i></図面>";
  std::ofstream(dlv + "/BROKEN.XML") << "<図面><i>";
  std::unique_ptr<CNodeOb> binder = DrawingsBinder();
  CDataImportDlg dlg(binder.get());
  dlg.m_pDoc = &doc_;
  AfxTestHook hook;
  AfxFileAnswer missing, broken;
  missing.paths.push_back(win::ToWindowsPath(dlv + "/DRAWINGS.XML"));
  broken.paths.push_back(win::ToWindowsPath(dlv + "/BROKEN.XML"));
  hook.AnswerFileDialog(missing);
  hook.AnswerFileDialog(broken);
  hook.AnswerMessageBox(IDCANCEL, "存在しないファイルがあります。");
  hook.AnswerDialog(IDD_EDEL_DATAIMPORT, [&](CDialog* d) {
    AfxTestHook::Click(d, IDC_EDEL_EXPORT_BROWSE);
    Settle(dlg);
    EXPECT_EQ(0, dlg.m_ctrlList.GetItemCount());
    EXPECT_EQ("", Log(d, IDC_EDEL_IMPORT_SOURCE));
    EXPECT_FALSE(d->GetDlgItem(IDOK)->IsWindowEnabled());
    EXPECT_TRUE(d->GetDlgItem(IDC_EDEL_EXPORT_BROWSE)->IsWindowEnabled());
    AfxTestHook::Click(d, IDC_EDEL_EXPORT_BROWSE);
    Settle(dlg);
    EXPECT_NE(std::string::npos, Log(d, IDC_EDEL_IMPORT_MESSAGE).find("XMLファイルの読み込みに失敗しました...\r\n"));
    EXPECT_FALSE(d->GetDlgItem(IDOK)->IsWindowEnabled());
    return IDCANCEL;
  });
  dlg.DoModal();
  EXPECT_EQ(0u, hook.PendingAnswers());
  EXPECT_TRUE(doc_.imported.empty());
}

// A SPEC folder lists its SPEC files: plain files whose name without its
// extension is longer than "SPEC" and begins with it in upper case. The
// folder's own name qualifies in either case.
TEST_F(ExchangeTest, ImportListsTheFilesOfASpecFolder) {
  std::string spec = dir_ + "/drawings/spec";
  fs::create_directories(spec + "/SPEC03");
  for (const char* name : {"SPEC01.PDF", "SPEC.PDF", "spec02.pdf", "SPEC04.DOC"}) std::ofstream(spec + "/" + name) << "x";
  ASSERT_EQ(0, symlink((spec + "/SPEC01.PDF").c_str(), (spec + "/SPEC05.PDF").c_str()));
  std::unique_ptr<CNodeOb> binder(new CNodeOb(CString("特記仕様書"), nullptr));
  binder->AddAtt(CString("data_name"), CString("spec"));
  CDataImportDlg dlg(binder.get());
  dlg.m_pDoc = &doc_;
  AfxTestHook hook;
  hook.AnswerFolderDialog(TRUE, win::ToWindowsPath(spec).c_str());
  hook.AnswerFolderDialog(TRUE, win::ToWindowsPath(dir_).c_str());
  hook.AnswerDialog(IDD_EDEL_DATAIMPORT, [&](CDialog* d) {
    AfxTestHook::Click(d, IDC_EDEL_EXPORT_BROWSE);
    std::vector<std::string> rows;
    for (int i = 0; i < dlg.m_ctrlList.GetItemCount(); ++i) rows.push_back((LPCTSTR)dlg.m_ctrlList.GetItemText(i, 0));
    EXPECT_EQ((std::vector<std::string>{"SPEC01.PDF", "SPEC04.DOC"}), rows);
    EXPECT_EQ(Win(spec), CString(Log(d, IDC_EDEL_IMPORT_SOURCE).c_str()));
    AfxTestHook::Click(d, IDOK);
    Settle(dlg);
    // Another folder, not a SPEC folder: the old rows go, nothing is said.
    AfxTestHook::Click(d, IDC_EDEL_EXPORT_BROWSE);
    EXPECT_EQ(0, dlg.m_ctrlList.GetItemCount());
    return IDCANCEL;
  });
  dlg.DoModal();
  EXPECT_EQ(0u, hook.PendingAnswers());
  ASSERT_EQ(2u, doc_.imported.size());
  EXPECT_EQ(Win(spec), doc_.importFolder);
  // The folder chosen last is where the next choice starts.
  EXPECT_EQ(CString(win::ToWindowsPath(dir_).c_str()), AfxGetApp()->GetProfileString("Setting", "ImportPath", ""));
}

// The CSV dialog: kinds and items from the definition (entries without a
// name left out), an item added twice is listed twice, 挿入 puts the chosen
// items before the selected output item, a cancelled save keeps the dialog,
// and OK returns the nodes in order with the file and the data name.
TEST_F(ExchangeTest, CsvDialogReturnsTheChosenItems) {
  COutputCsvDlg dlg(&doc_);
  AfxTestHook hook;
  AfxFileAnswer cancel;
  cancel.bOK = FALSE;
  hook.AnswerFileDialog(cancel);
  AfxFileAnswer save;
  save.paths.push_back(win::ToWindowsPath(dir_ + "/DRAW.CSV"));  // a new file
  hook.AnswerFileDialog(save);
  std::vector<std::string> order;
  hook.AnswerDialog(IDD_EDEL_CSVOUTPUT, [&](CDialog* d) {
    EXPECT_EQ(2, dlg.m_comboData.GetCount());
    EXPECT_FALSE(d->GetDlgItem(IDC_EDEL_CSV_ADD)->IsWindowEnabled());
    dlg.m_comboData.SetCurSel(0);
    d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EDEL_CSV_DATAKIND, CBN_SELCHANGE), (LPARAM)dlg.m_comboData.m_hWnd);
    EXPECT_EQ(3, dlg.m_listItems.GetCount());  // 図面名, 縮尺, 図面番号
    auto choose = [&](std::vector<int> rows) {
      for (int i = 0; i < dlg.m_listItems.GetCount(); ++i) dlg.m_listItems.SetSel(i, FALSE);
      for (int r : rows) dlg.m_listItems.SetSel(r, TRUE);
      d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EDEL_CSV_ITEMS, LBN_SELCHANGE), (LPARAM)dlg.m_listItems.m_hWnd);
    };
    choose({0});
    AfxTestHook::Click(d, IDC_EDEL_CSV_ADD);
    choose({2});
    AfxTestHook::Click(d, IDC_EDEL_CSV_ADD);
    choose({0});
    AfxTestHook::Click(d, IDC_EDEL_CSV_ADD);  // 図面名 a second time
    // Select the second output item and insert two before it.
    for (int i = 0; i < dlg.m_listOut.GetCount(); ++i) dlg.m_listOut.SetSel(i, i == 1);
    dlg.m_listOut.SetCaretIndex(1);
    d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EDEL_CSV_OUTITEMS, LBN_SELCHANGE), (LPARAM)dlg.m_listOut.m_hWnd);
    EXPECT_TRUE(d->GetDlgItem(IDC_EDEL_CSV_INSERT)->IsWindowEnabled());
    choose({1, 2});
    AfxTestHook::Click(d, IDC_EDEL_CSV_INSERT);
    for (int i = 0; i < dlg.m_listOut.GetCount(); ++i) {
      CString s;
      dlg.m_listOut.GetText(i, s);
      order.push_back((LPCTSTR)s);
    }
    EXPECT_EQ(-1, AfxTestHook::Click(d, IDOK));  // the save dialog was cancelled
    return AfxTestHook::Click(d, IDOK);
  });
  ASSERT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ((std::vector<std::string>{"図面名", "縮尺", "図面番号", "図面番号", "図面名"}), order);
  ASSERT_EQ(5, dlg.GetNodeList()->GetSize());
  EXPECT_EQ(dlg.GetNodeList()->GetObjectA(0), dlg.GetNodeList()->GetObjectA(4));
  CString name;
  dlg.GetNodeList()->GetObjectA(1)->GetAttValue(CString("name"), &name);
  EXPECT_EQ(CString("縮尺"), name);
  EXPECT_EQ(CString("drawings"), dlg.GetDataName());
  EXPECT_EQ(CString(win::ToWindowsPath(dir_ + "/DRAW.CSV").c_str()), dlg.GetPathName());
  const AfxShownRecord* saved = hook.Last();
  ASSERT_NE(nullptr, saved);
  EXPECT_EQ(AfxShownRecord::FileDialog, saved->kind);
  EXPECT_EQ("CSVﾌｧｲﾙの出力先", saved->text);
  EXPECT_EQ(0u, saved->type & OFN_FILEMUSTEXIST);
}

// 出力 without data or without items warns and keeps the dialog open.
TEST_F(ExchangeTest, CsvDialogWarnsWithoutDataOrItems) {
  COutputCsvDlg dlg(&doc_);
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK, "出力するﾃﾞｰﾀが選択されていません。");
  hook.AnswerMessageBox(IDOK, "出力項目が選択されていません。");
  hook.AnswerDialog(IDD_EDEL_CSVOUTPUT, [&](CDialog* d) {
    EXPECT_EQ(-1, AfxTestHook::Click(d, IDOK));
    dlg.m_comboData.SetCurSel(1);
    d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EDEL_CSV_DATAKIND, CBN_SELCHANGE), (LPARAM)dlg.m_comboData.m_hWnd);
    EXPECT_EQ(-1, AfxTestHook::Click(d, IDOK));
    return IDCANCEL;
  });
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_EQ(0u, hook.PendingAnswers());
  for (const AfxShownRecord& r : hook.Shown())
    if (r.kind == AfxShownRecord::MessageBox) {
      EXPECT_EQ("CSVﾌｧｲﾙ出力", r.caption);
      EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING), r.icon);
    }
}

// クリア asks under its own caption: No keeps the output items, Yes empties
// them and disables クリア, 挿入 and 削除.
TEST_F(ExchangeTest, CsvDialogClearAsksUnderItsCaption) {
  COutputCsvDlg dlg(&doc_);
  AfxTestHook hook;
  const char kQuestion[] = "出力項目を全て削除します。\nよろしいですか？";
  hook.AnswerMessageBox(IDNO, kQuestion);
  hook.AnswerMessageBox(IDYES, kQuestion);
  hook.AnswerDialog(IDD_EDEL_CSVOUTPUT, [&](CDialog* d) {
    dlg.m_comboData.SetCurSel(0);
    d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EDEL_CSV_DATAKIND, CBN_SELCHANGE), (LPARAM)dlg.m_comboData.m_hWnd);
    dlg.m_listItems.SetSel(0, TRUE);
    d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EDEL_CSV_ITEMS, LBN_SELCHANGE), (LPARAM)dlg.m_listItems.m_hWnd);
    AfxTestHook::Click(d, IDC_EDEL_CSV_ADD);
    EXPECT_TRUE(d->GetDlgItem(IDC_EDEL_CSV_CLEAR)->IsWindowEnabled());
    AfxTestHook::Click(d, IDC_EDEL_CSV_CLEAR);  // No
    EXPECT_EQ(1, dlg.m_listOut.GetCount());
    AfxTestHook::Click(d, IDC_EDEL_CSV_CLEAR);  // Yes
    EXPECT_EQ(0, dlg.m_listOut.GetCount());
    for (UINT id : {IDC_EDEL_CSV_CLEAR, IDC_EDEL_CSV_INSERT, IDC_EDEL_CSV_DELETE})
      EXPECT_FALSE(d->GetDlgItem(id)->IsWindowEnabled()) << id;
    return IDCANCEL;
  });
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_EQ(0u, hook.PendingAnswers());
  int questions = 0;
  for (const AfxShownRecord& r : hook.Shown())
    if (r.kind == AfxShownRecord::MessageBox) {
      ++questions;
      EXPECT_EQ(kQuestion, r.text);
      EXPECT_EQ("ﾘｽﾄｸﾘｱ", r.caption);
      EXPECT_EQ(static_cast<UINT>(MB_ICONQUESTION), r.icon);
      EXPECT_EQ(static_cast<UINT>(MB_YESNO), r.type & MB_TYPEMASK);
    }
  EXPECT_EQ(2, questions);
}

// A text the delivery cannot hold (a character outside the standards' set,
// or longer than its control allows) stops the output before the output
// folder is touched: the record, the item and the character are named in
// the message and the log, an existing output is kept, nothing is written,
// and the dialog stays open for the user to correct the data. A plain text
// goes out.
TEST_F(ExchangeTest, OutputRefusesTextsTheDeliveryCannotHold) {
  // No check definition names the records: they are named as the list
  // shows them.
  doc_.SetDefinitions(nullptr,
                      ParseTree(dir_,
                                "<ctrl_info><data data_name=\"drawings\"><control data_path=\"i\\図面名\">"
                                "<input_limit size=\"20\"/></control></data></ctrl_info>"));
  tree_->GetChild(2)->AddChild("図面ファイル名", "D0PL002Z.P21");
  const std::string dest = dir_ + "/kept";
  struct {
    std::string name;
    const char* named;  // UTF-8; null: the output goes on
  } cases[] = {
      {u8"護岸①", u8"「護岸①」 「図面名」：ﾃﾞｰﾀの型が間違っています（使えない文字「①」"},
      {u8"髙橋邸", u8"「髙橋邸」 「図面名」：ﾃﾞｰﾀの型が間違っています（使えない文字「髙」"},
      {u8"ﾍｲﾒﾝ図", u8"「ﾍｲﾒﾝ図」 「図面名」：ﾃﾞｰﾀの型が間違っています（使えない文字「ﾍ」"},
      {u8"平面図平面図平面図平面図", u8"「平面図平面図平面図平面図」 「図面名」：ﾃﾞｰﾀｻｲｽﾞを超えています（24 バイト、最大 20 バイト）"},
      {u8"平面図（No.1）", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dest);
    fs::create_directories(dest + "/DRAWINGS");
    std::ofstream(dest + "/DRAWINGS/old.txt") << "old";
    tree_->GetChild(0)->SetChildText("図面名", win::FromUtf8(c.name).c_str());
    doc_.exported.clear();
    CDataExportDlg dlg(nullptr);
    PrepareExport(dlg);
    AfxTestHook hook;
    if (c.named) hook.AnswerMessageBox(IDOK, "使えない文字");
    if (!c.named) hook.AnswerMessageBox(IDOK, "指定した出力先にはデータがあります。");
    std::string log;
    bool enabled = false;
    hook.AnswerDialog(IDD_EDEL_DATAEXPORT, [&](CDialog* d) {
      AfxTestHook::SetText(d, IDC_EDEL_EXPORT_FOLDER, Win(dest));
      AfxTestHook::Click(d, IDOK);
      Settle(dlg);
      log = win::ToUtf8(Log(d, IDC_EDEL_EXPORT_MESSAGE));
      enabled = d->GetDlgItem(IDOK)->IsWindowEnabled();
      return IDCANCEL;
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_TRUE(enabled);
    EXPECT_EQ(0u, hook.PendingAnswers());
    if (!c.named) {
      EXPECT_EQ(2u, doc_.exported.size());
      EXPECT_EQ(std::string::npos, log.find(u8"使えない文字")) << log;
      continue;
    }
    std::string shown;
    for (const auto& r : hook.Shown()) shown += win::ToUtf8(r.text) + "\n";
    EXPECT_NE(std::string::npos, shown.find(c.named)) << shown;
    EXPECT_NE(std::string::npos, log.find(c.named)) << log;
    EXPECT_NE(std::string::npos, log.find(u8"処理を中断しました。")) << log;
    EXPECT_TRUE(doc_.exported.empty());
    // The earlier output is as it was: no question, no deletion, nothing new.
    EXPECT_EQ(std::string::npos, shown.find(u8"指定した出力先にはデータがあります")) << shown;
    EXPECT_TRUE(fs::exists(dest + "/DRAWINGS/old.txt"));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(dest + "/DRAWINGS"), fs::directory_iterator()));
  }
}

}  // namespace
