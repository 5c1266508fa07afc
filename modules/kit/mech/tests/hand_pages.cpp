// The mechanical pages in a document window of the first module of the
// family, over small fixture nodes, for trying them by hand:
//
//   mechkit_pages_hand [draw <page 0-5> | design <kind> [page] | orgfile <kind>] [--readonly]
#include <afxwin.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <win/pathmap.h>

#include "MainFrameBase.h"
#include "MechDesignPages.h"
#include "MechDoc.h"
#include "MechDrawPages.h"
#include "MechOrgFilePages.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "SheetBases.h"

namespace fs = std::filesystem;

namespace {

// Shows one fixture node in the drawing sheet, the design sheet or the original-file view, chosen
// by words on the command line. InitInstance makes a temporary settings folder named after the
// process, registers the host values, and only then creates the document and the windows that use
// them. Each branch parses its own XML text into the shared node field and hands that node to its
// pages. ExitInstance undoes the setup once the message loop ends.
CString Win(const std::string& p) { return win::ToWindowsPath(p).c_str(); }

// Puts an XML declaration before the text, writes it to a file and loads that file back as a node
// tree. The stream is a temporary, so it is flushed and closed at the end of its statement, before
// LoadFile opens the same path. Returns null when loading fails; otherwise the caller owns the
// detached node.
CNodeOb* Parse(const std::string& dir, const std::string& text) {
  std::string path = dir + "/fixture.xml";
  std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n" << text;
  CXmlSax sax;
  return sax.LoadFile(Win(path), false) ? sax.DetachEleOb() : nullptr;
}

class PlainView : public CView {
 public:
  // CView declares OnDraw pure virtual, so even a view that paints nothing has to override it.
  void OnDraw(CDC*) override {}
};

class DrawSheet : public CDrawingSheetBase {
 public:
  mech::DrawPages pages;
  DrawSheet() {
    SetDataName("drawings");
    pages.AddTo(*this);
  }
};

// The using-declaration lets InitInstance call OnInitialUpdate directly, since it creates this
// view by hand.
class OrgView : public CMechOrgFileView {
 public:
  using CMechOrgFileView::OnInitialUpdate;
};

class CHandApp : public CWinApp {
 public:
  CHandApp() : CWinApp("MechPagesHand") {}
  BOOL InitInstance() override;
  int ExitInstance() override;
  std::string dir;
  MechHostValues host;
  CMechDoc* doc = nullptr;
  // Owned here: the pages only receive the pointer, and ExitInstance deletes it.
  CNodeOb* node = nullptr;
};
// Has to be a global object, because AfxWinMain works on the application object already
// constructed when main starts.
CHandApp theApp;

BOOL CHandApp::InitInstance() {
  // The process id keeps the folders of two runs at the same time apart.
  dir = (fs::temp_directory_path() / ("mechpages_hand_" + std::to_string(getpid()))).string();
  fs::create_directories(dir + "/MastSet");
  fs::create_directories(dir + "/data/dlvsetting");
  const std::string installed = win::ProgramFolder() + "/MastSet";
  // copy_file throws when a source is absent, so the five files must be in the installed MastSet
  // folder.
  for (const char* s : {"_ctrl.cfg", "_explain.cfg", "_list.cfg", "_outputcsv.cfg", "_xmlchk.cfg"})
    fs::copy_file(installed + "/mekan16" + s, dir + "/MastSet/mekan16" + s);
  setenv("SUITE_BIN_DIR", dir.c_str(), 1);
  host.dataPath = Win(dir + "/data");
  host.settingPath = Win(dir + "/data/dlvsetting");
  host.conNumber = 1;
  mech::SetHostValuesForTest(&host);
  doc = new CMechDoc(mech::Module(mech::kMekan16));
  // MFC would otherwise delete the document along with its last view, and ExitInstance deletes it
  // too.
  doc->m_bAutoDelete = FALSE;
  doc->SetHostValues(host);

  CString args = m_lpCmdLine ? m_lpCmdLine : "";
  std::string what = "draw";
  // Find matches anywhere in the line, and the orgfile test comes last, so it wins if both words
  // occur. Other input leaves the drawing pages.
  if (args.Find("design") >= 0) what = "design";
  if (args.Find("orgfile") >= 0) what = "orgfile";
  // Drops n leading words and returns the next one. With "design b_device 2", arg(1) is "b_device"
  // and arg(2) is "2". A word past the end comes back empty, and each single space counts as a
  // separator.
  auto arg = [&](int n) {
    CString s = args;
    for (int i = 0; i < n; ++i) {
      int at = s.Find(' ');
      s = at < 0 ? CString() : s.Mid(at + 1);
    }
    int at = s.Find(' ');
    return at < 0 ? s : s.Left(at);
  };

  auto* frame = new CMainFrameBase;
  frame->Create(nullptr, "機械設備 - 手動確認", WS_OVERLAPPEDWINDOW, CRect(10, 10, 1010, 660));
  auto* view = new PlainView;
  view->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 980, 600), frame, AFX_IDW_PANE_FIRST);
  doc->AddView(view);
  frame->SetActiveView(view);
  m_pMainWnd = frame;
  int bReadOnly = args.Find("--readonly") >= 0;

  if (what == "draw") {
    node = Parse(dir,
                 "<図面情報 item_type=\"file\"><file_path>DRAWINGS\\plan.p21</file_path><図面名>平面図</図面名>"
                 "<図面ファイル名 ライフサイクル=\"C\" 整理番号=\"0\" 図面種類=\"MA\" 改定履歴=\"Z\">C0MA007Z.P21</図面ファイル名>"
                 "<図面番号>7</図面番号><工期終了日>2024-03-29</工期終了日><施設コード>F-1</施設コード>"
                 "<機器コード>K-1</機器コード><場所情報><測地系>01</測地系></場所情報>"
                 "<その他><予備 no=\"1\">one</予備><予備 no=\"2\">two</予備><予備 no=\"3\">three</予備></その他></図面情報>");
    auto* sheet = new DrawSheet;
    sheet->Create(view, WS_CHILD | WS_VISIBLE, 0);
    // A property sheet creates a page's window on its first activation, so visiting each page
    // makes the controls exist before SetData.
    for (int i = 0; i < sheet->GetPageCount(); ++i) sheet->SetActivePage(i);
    sheet->SetWindowPos(nullptr, 0, 0, 960, 580, SWP_NOZORDER);
    sheet->pages.SetData(node);
    if (bReadOnly) sheet->pages.ReadOnlyCon(1);
    // atoi turns a missing page number into 0, the first page; "draw 3" opens the fourth.
    sheet->SetActivePage(std::atoi(arg(1)));
  } else if (what == "design") {
    CString kind = arg(1).IsEmpty() ? CString("b_device") : arg(1);
    node = Parse(dir, "<機器図情報 item_type=\"hyoudai\" folder_name=\"00001\"><資料名>機器仕様書</資料名><その他>"
                      "<請負者説明文>請負者の説明</請負者説明文><発注者説明文>発注者の説明</発注者説明文>"
                      "<予備 no=\"1\">r1</予備><予備 no=\"2\">r2</予備><予備 no=\"3\">r3</予備></その他></機器図情報>");
    auto* sheet = new CMechDesignSheet;
    sheet->SetDataName(kind);
    sheet->Create(view, WS_CHILD | WS_VISIBLE, 0);
    for (int i = 0; i < sheet->GetPageCount(); ++i) sheet->SetActivePage(i);
    sheet->SetWindowPos(nullptr, 0, 0, 960, 580, SWP_NOZORDER);
    sheet->SetData(node);
    if (bReadOnly) sheet->ReadOnlyCon(1);
    sheet->SetActivePage(std::atoi(arg(2)));
  } else {
    CString kind = arg(1).IsEmpty() ? CString("d_manual") : arg(1);
    node = Parse(dir, "<取扱説明書情報 item_type=\"hyoudai\" folder_name=\"00001\"><資料名>説明書</資料名>"
                      "<オリジナルファイル情報 no=\"1\"><file_path>ORG\\manual.doc</file_path>"
                      "<オリジナルファイル作成ソフトバージョン情報>Word</オリジナルファイル作成ソフトバージョン情報>"
                      "<オリジナルファイル内容>取扱説明</オリジナルファイル内容><施設コード>F-1</施設コード>"
                      "<機器コード>K-1</機器コード></オリジナルファイル情報>"
                      "<オリジナルファイル情報 no=\"2\"><file_path>ORG\\parts.xls</file_path></オリジナルファイル情報>"
                      "</取扱説明書情報>");
    // The plain view fills the same rectangle as the view made next, so it is hidden, but it still
    // serves as the input view passed in the message below.
    view->ShowWindow(SW_HIDE);
    auto* org = new OrgView;
    org->SetDataName(kind);
    doc->AddView(org);
    org->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 980, 600), frame, AFX_IDW_PANE_FIRST + 1, nullptr);
    org->SendMessage(WM_FRAME_SETINPUTVIEW, reinterpret_cast<WPARAM>(view), 0);
    org->OnInitialUpdate();
    org->ShowView(1);
    org->GetMechPage()->SetData(node);
    org->GetMechPage()->SelectItemIndex(0);
    if (bReadOnly) org->GetMechPage()->ReadOnlyCon(1);
  }
  frame->ShowWindow(SW_SHOW);
  frame->UpdateWindow();
  return TRUE;
}

// The host values stay registered until the document is gone. Deleting node is harmless when
// parsing failed, as it is then null.
int CHandApp::ExitInstance() {
  delete doc;
  delete node;
  mech::SetHostValuesForTest(nullptr);
  fs::remove_all(dir);
  return CWinApp::ExitInstance();
}

}  // namespace
int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
