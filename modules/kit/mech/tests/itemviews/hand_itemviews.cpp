// The item view of one binder kind with its original-file view below, over
// a small construction of the first module of the family, or the options
// dialog, for trying them by hand:
//
//   mech_itemviews_hand [<kind> | options] [--readonly]
#include <afxwin.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <win/pathmap.h>

#include "DataListViewBase.h"
#include "MainFrameBase.h"
#include "MechDoc.h"
#include "MechItemViews.h"
#include "MechOptionPages.h"
#include "MechOrgFilePages.h"
#include "NodeOb.h"
#include "ReadXml.h"

namespace fs = std::filesystem;

namespace {

// Loads a small construction tree into a document and shows the first item of one binder in its
// input view, with the matching original-file view below where the kind has one. The tree and host
// values are in place before any view exists, and the two views are linked by frame messages
// before the item is loaded. With the word options, the option dialog runs over this same setup
// and the program ends when it closes.
CString Win(const std::string& p) { return win::ToWindowsPath(p).c_str(); }

// The data_name attributes are the names a kind on the command line can match here. b_exam sits
// one level deeper, inside k_book, while the others are direct children of the data root.
const char kTree[] =
    "<dlvdata><manage_info><criterion>MEKAN16</criterion><dlv_version>6</dlv_version></manage_info><完成図書データ>"
    "<発注図面 data_name=\"drawings\" item_type=\"binder\"><図面情報 item_type=\"file\"><図面名>平面図</図面名>"
    "<図面ファイル名>C0MA007Z.P21</図面ファイル名><作成者名>山田</作成者名><図面尺度>1:100</図面尺度></図面情報></発注図面>"
    "<打合せ簿 data_name=\"meet\" item_type=\"binder\"><打合せ簿情報 item_type=\"hyoudai\" folder_name=\"00001\">"
    "<シリアル番号>1</シリアル番号><打合せ簿種類>協議</打合せ簿種類><打合せ簿名称>ポンプ据付けの協議</打合せ簿名称>"
    "<打合せ簿番号>M-001</打合せ簿番号><オリジナルファイル情報 no=\"1\"><file_path>MEET\\00001\\kyougi.doc</file_path>"
    "<オリジナルファイル名>kyougi.doc</オリジナルファイル名></オリジナルファイル情報>"
    "<その他><請負者説明文>据付け位置の変更</請負者説明文><予備 no=\"1\">予備一</予備></その他></打合せ簿情報></打合せ簿>"
    "<施工計画書 data_name=\"plan\" item_type=\"binder\"><施工計画書情報 item_type=\"hyoudai\" folder_name=\"00001\">"
    "<シリアル番号>1</シリアル番号><施工計画書名称>全体施工計画書</施工計画書名称></施工計画書情報></施工計画書>"
    "<完成図書 data_name=\"k_book\" item_type=\"binder\"><B施工管理記録書 data_name=\"b_exam\" item_type=\"binder\">"
    "<施工管理記録書情報 item_type=\"hyoudai\" folder_name=\"00001\"><資料名>試運転記録</資料名>"
    "<その他><請負者説明文>試運転の結果</請負者説明文></その他></施工管理記録書情報></B施工管理記録書></完成図書>"
    "<その他資料 data_name=\"othrs\" item_type=\"binder\"><その他資料情報 item_type=\"hyoudai\" folder_name=\"00001\">"
    "<シリアル番号>1</シリアル番号><資料名>段階確認書</資料名><保管場所>現場事務所</保管場所></その他資料情報></その他資料>"
    "</完成図書データ></dlvdata>";

class CHandApp : public CWinApp {
 public:
  CHandApp() : CWinApp("MechItemViewsHand") {}
  BOOL InitInstance() override;
  int ExitInstance() override;
  std::string dir;
  MechHostValues host;
  CMechDoc* doc = nullptr;
  // A member rather than a local, because its address is sent to the input view and must stay
  // valid after InitInstance returns.
  CDataListViewBase list;
};
CHandApp theApp;

BOOL CHandApp::InitInstance() {
  dir = (fs::temp_directory_path() / ("mechviews_hand_" + std::to_string(getpid()))).string();
  fs::create_directories(dir + "/data/dlvsetting");
  // Without the recursive option, copy takes the files directly in MastSet but not its subfolders.
  // The target's parent must exist, which the line above ensures.
  fs::copy(win::ProgramFolder() + "/MastSet", dir + "/MastSet");
  setenv("SUITE_BIN_DIR", dir.c_str(), 1);
  host.dataPath = Win(dir + "/data");
  host.settingPath = Win(dir + "/data/dlvsetting");
  host.conNumber = 1;
  mech::SetHostValuesForTest(&host);
  doc = new CMechDoc(mech::Module(mech::kMekan16));
  doc->m_bAutoDelete = FALSE;
  doc->SetHostValues(host);
  std::string path = dir + "/tree.xml";
  std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n" << kTree;
  CXmlSax sax;
  // The document receives the detached tree and no pointer is kept here. If loading fails, it
  // simply gets no tree.
  if (sax.LoadFile(Win(path), false)) doc->SetTreeData(sax.DetachEleOb());

  CString args = m_lpCmdLine ? m_lpCmdLine : "";
  args.Trim();
  // Trim comes first because SpanExcluding stops at the first space, so a leading one would give
  // an empty kind. "plan --readonly" yields "plan".
  CString kind = args.SpanExcluding(" ");
  if (kind.IsEmpty()) kind = "meet";

  auto* frame = new CMainFrameBase;
  frame->Create(nullptr, "機械設備 - 手動確認", WS_OVERLAPPEDWINDOW, CRect(10, 10, 1010, 760));
  m_pMainWnd = frame;
  if (kind == "options") kind = "meet";  // the dialog works on the active document
  mech::ItemViewClasses classes = mech::ItemViews(kind);
  // A kind without an input view class stops the start. After FALSE, MFC skips the message loop
  // but still calls ExitInstance, so the folder is removed.
  if (!classes.input) return FALSE;
  auto* view = static_cast<CItemInputView*>(classes.input->CreateObject());
  // Attached before Create, so the view already has its document while its window is being
  // created.
  doc->AddView(view);
  view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 980, 360), frame, AFX_IDW_PANE_FIRST, nullptr);
  frame->SetActiveView(view);
  list.SetDataName(kind);
  view->SendMessage(WM_FRAME_SETLISTVIEW, reinterpret_cast<WPARAM>(&list));
  if (classes.orgFile) {
    auto* org = static_cast<CMechOrgFileView*>(classes.orgFile->CreateObject());
    org->SetDataName(kind);
    doc->AddView(org);
    org->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 360, 980, 700), frame, AFX_IDW_PANE_FIRST + 1, nullptr);
    org->SendMessage(WM_FRAME_SETINPUTVIEW, reinterpret_cast<WPARAM>(view));
    // Called through CView, where OnInitialUpdate is public; being virtual, it still runs the
    // derived version.
    static_cast<CView*>(org)->OnInitialUpdate();
    // The pointer travels as a plain integer, so it is converted to CWnd* first, and the receiver
    // has to cast back to that same type.
    view->SendMessage(WM_FRAME_SETORGFILEVIEW, reinterpret_cast<WPARAM>(static_cast<CWnd*>(org)));
  }
  view->OnInitialUpdate();
  CNodeOb* pBinder = doc->GetDataNode(doc->GetTreeData(), kind);
  // Stays null when the tree has no such binder, and the load message below is then sent with 0.
  CNodeOb* pItem = pBinder ? pBinder->GetChild(0) : nullptr;
  view->SendMessage(WM_DLV_SHOWINPUT, 0, 1);
  view->SendMessage(WM_DLV_FORGETITEM);
  view->SendMessage(WM_DLV_LOADITEM, reinterpret_cast<WPARAM>(pItem));
  if (args.Find("--readonly") >= 0) doc->ReadOnlyCon(1);
  frame->ShowWindow(SW_SHOW);
  frame->UpdateWindow();
  // The word is read from args again because kind was replaced by "meet" above.
  if (args.SpanExcluding(" ") == "options") {
    mech::RunOptionDialog(frame, mech::Module(mech::kMekan16));
    return FALSE;
  }
  return TRUE;
}

// The document goes first, while its host values and settings folder still exist.
int CHandApp::ExitInstance() {
  delete doc;
  mech::SetHostValuesForTest(nullptr);
  fs::remove_all(dir);
  return CWinApp::ExitInstance();
}

}  // namespace
int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
