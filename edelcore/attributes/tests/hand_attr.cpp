// A drawing sheet with the DTD 03 drawing name page in a document window of
// the civil works standard, over a drawing node, with small drawing kind and
// work type lists of our own, for trying the page and its dialogs by hand:
//
//   edelattributes_hand [--readonly] [--options] [--link] [--coninfo]
//
// --options opens the default value page in the settings dialog, --link the
// meeting record link dialog over a small binder, --coninfo the
// construction information sheet.
#include <afxwin.h>

#include <cstring>
#include <memory>

#include "ConInfoSheet.h"
#include "DrawingPage1.h"
#include "MeetLinkDlg.h"
#include "MeetOptionDlg.h"
#include "widgets/SettingsDialog.h"
#include "SheetBases.h"
#include "docframe.h"

using namespace attrtest;

namespace {

// The objects are held by pointer because they must outlive InitInstance: the message loop runs
// after it returns, and ExitInstance deletes them.
class CHandApp : public CWinApp {
 public:
  CHandApp() : CWinApp("AttrHand") {}
  BOOL InitInstance() override;
  int ExitInstance() override;

  ProgramDir* dir = nullptr;
  StdDoc* doc = nullptr;
  CDrawingSheetBase* sheet = nullptr;
  CDrawing16Page1* page = nullptr;
  CNodeOb* drawing = nullptr;
};
// MFC finds the application through this global object, which has to be constructed before main
// calls AfxWinMain.
CHandApp theApp;

BOOL CHandApp::InitInstance() {
  // The folder comes first, since its constructor redirects SUITE_BIN_DIR and the files below are
  // written into it.
  dir = new ProgramDir;
  dir->Write("DRAW.CSV",
             "土木設計基準,道路設計,位置図,LC\r\n土木設計基準,道路設計,平面図,PL\r\n土木設計基準,道路設計,縦断図,PF\r\n"
             "土木設計基準,橋梁設計,一般図,GN\r\n電気設計基準,配線,配線図,EW\r\n");
  // The key TERRAK is the code given to the document below, and its value is the first column of
  // the first four DRAW.CSV rows; the last row belongs to another group.
  dir->Write("MastSet/drawing_kind.cfg",
             "[Setting]\r\nTERRAK=土木設計基準\r\n[Standards]\r\n土木設計基準=土木設計業務等の電子納品要領\r\n");
  dir->Write("MastSet/contype.cfg",
             "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<contype>"
             "<対象工種一覧 criterion=\"土木工事\" internalname=\"TERRAK\">"
             "<t No=\"1\" 対象工種=\"道路改良\" 入力数値=\"1\"/><t No=\"2\" 対象工種=\"舗装\" 入力数値=\"2\"/>"
             "</対象工種一覧></contype>\n");

  doc = new StdDoc;
  doc->code = "TERRAK";
  CNodeOb* kind = El(doc->GetCtrlData(), "ctrl_data", {{"data_name", "drawings"}});
  const char* paths[][2] = {{"draw_name", "図面情報\\図面名"},       {"draw_num", "図面情報\\図面番号"},
                            {"draw_filename", "図面情報\\図面ファイル名"}, {"draw_soft", "図面情報\\ソフト"},
                            {"draw_scale", "図面情報\\縮尺"},         {"draw_drawer", "図面情報\\作成者"}};
  for (auto& p : paths) {
    CNodeOb* c = El(kind, "ctrl", {{"name", p[0]}, {"data_path", p[1]}});
    El(c, "input_limit", {{"size", "127"}, {"type", "ZEN_KANJI|ZEN_HIRA|ZEN_KATA|ZEN_ALPHA|ZEN_NUMBER|ZEN_KIGOU|HAN_NUMBER|HAN_ALPHA|HAN_KIGOU"}});
    El(c, "background_color", {{"on", "enable"}, {"default", "RGB(255,255,220)"}, {"error", "RGB(255,128,128)"}});
  }
  // The dialogs' inputs take their definitions from the "etc" data kind.
  CNodeOb* etc = doc->GetCtrlData(CString("etc"));
  const char* etcs[][3] = {{"contype_num", "3", "HAN_NUMBER"}, {"contype_target", "127", "ZEN_KANJI|ZEN_HIRA|ZEN_KATA|HAN_ALPHA"},
                           {"drawing_type", "2", "HAN_ALPHA"}, {"drawing_content", "127", "ZEN_KANJI|ZEN_HIRA|ZEN_KATA|HAN_ALPHA"}};
  // Each row holds the control name, its size limit and the permitted character types. A
  // drawing_type of size 2 fits a two-letter kind such as PL.
  for (auto& e : etcs) El(El(etc, "ctrl", {{"name", e[0]}}), "input_limit", {{"size", e[1]}, {"type", e[2]}});
  CNodeOb* items = El(El(kind, "ctrl", {{"name", "draw_lifecycle"}}), "combo_data");
  for (const char* t : {"S:測量", "D:設計", "C:施工", "M:維持管理"}) El(items, "item", {}, t);

  drawing = El(nullptr, "図面情報");
  El(drawing, "図面名", {}, "平面図(1)");
  El(drawing, "図面番号", {}, "1");
  // The stored name agrees with its parts: D + 0 + PL + 001 + 0, with the number taken from 図面番号.
  // The kind is stored in lower case, which the page turns into PL when it is bound.
  El(drawing, "図面ファイル名", {{"ライフサイクル", "D"}, {"整理番号", "0"}, {"図面種類", "pl"}, {"改定履歴", "0"}},
     "D0PL0010.P21");
  El(drawing, "file_path", {}, "C:\\work\\plan.p21");
  El(drawing, "対象工種-数値", {}, "1");
  El(drawing, "対象工種-概要", {}, "道路改良");
  CNodeOb* add = El(drawing, "追加図面種類");
  El(add, "追加図面種類-略語");
  El(add, "追加図面種類-概要");

  // Frame and view delete themselves when their windows are destroyed, so ExitInstance leaves them
  // out.
  auto* frame = new CMainFrameBase;
  frame->Create(nullptr, "図面情報 - 手動確認", WS_OVERLAPPEDWINDOW, CRect(20, 20, 700, 460));
  auto* view = new PlainView;
  view->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 660, 400), frame, AFX_IDW_PANE_FIRST);
  doc->AddView(view);
  frame->SetActiveView(view);
  // Closing the main window is what ends the message loop, so the frame has to be registered here.
  m_pMainWnd = frame;

  sheet = new CDrawingSheetBase;
  page = new CDrawing16Page1;
  sheet->SetDataName("drawings");
  sheet->AddPage(page);
  sheet->Create(view, WS_CHILD | WS_VISIBLE, 0);
  sheet->SetActivePage(0);
  // The module's view places its sheet at its top left corner.
  sheet->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // Binding comes after Create because the values go into the page's controls, which need their
  // windows.
  page->SetData(drawing);
  // The command line may be null, hence the check before each search. The options are found as
  // substrings, so they can be combined in any order; the dialogs then open one after another.
  if (m_lpCmdLine && std::strstr(m_lpCmdLine, "--readonly")) page->ReadOnlyCon(1);
  frame->ShowWindow(SW_SHOW);
  frame->UpdateWindow();
  if (m_lpCmdLine && std::strstr(m_lpCmdLine, "--options")) {
    CNodeOb* items = El(El(etc, "ctrl", {{"name", "maker"}}), "combo_data");
    for (const char* t : {"受注者", "発注者"}) El(items, "item", {}, t);
    // This default is one of the two items just added to the "maker" list, so the page can show it
    // as a selection.
    doc->options["MeetMaker"] = "受注者";
    doc->options["DrawsDrawer"] = "山田太郎";
    CSettingsDialog dlg;
    dlg.AddPage(RUNTIME_CLASS(CMeet16Op), "既定値の設定", CMeet16Op::IDD);
    dlg.DoModal();
  }
  if (m_lpCmdLine && std::strstr(m_lpCmdLine, "--link")) {
    CNodeOb* binder = El(nullptr, "打合せ簿");
    const char* names[] = {"工程打合せ", "材料承認", "立会確認", "段階確認"};
    CNodeOb* recs[4];
    for (int i = 0; i < 4; ++i) {
      CString no, folder;
      no.Format("%d", i + 1);
      folder.Format("MEET%04d", i + 1);
      recs[i] = El(binder, "打合せ簿情報", {{"folder_name", folder}, {"no", no}});
      El(recs[i], "打合せ簿名称", {}, names[i]);
      El(recs[i], "シリアル番号");
    }
    // The folders run from MEET0001 to MEET0004, so the third record names the second as its upper
    // one. The dialog opens for the first record, which has no link yet.
    recs[2]->GetChild("シリアル番号")->AddAtt("上位打合せ簿シリアル番号", "MEET0002");
    CMeetSelectDlg dlg(recs[0], CMeetSelectDlg::kUpper);
    dlg.DoModal();
    delete binder;
  }
  if (m_lpCmdLine && std::strstr(m_lpCmdLine, "--coninfo")) {
    CConInfoSheet info;
    info.DoModal();
  }
  // TRUE starts the message loop; FALSE would end the program at once.
  return TRUE;
}

int CHandApp::ExitInstance() {
  // The sheet goes before its page, and the page before the drawing it is bound to. The folder
  // goes last, because its destructor removes the files and restores SUITE_BIN_DIR.
  delete sheet;
  delete page;
  delete drawing;
  delete doc;
  delete dir;
  return CWinApp::ExitInstance();
}

}  // namespace

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
