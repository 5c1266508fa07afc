// The item view of one binder kind over a small construction of a module
// of the family, or its options dialog, for trying them by hand:
//
//   d03_views_hand [<kind> | options] [<module word>] [--readonly]
#include <afxwin.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <win/pathmap.h>

#include "D03Doc.h"
#include "D03ItemViews.h"
#include "D03Module.h"
#include "D03OptionPages.h"
#include "DataListViewBase.h"
#include "MainFrameBase.h"
#include "ModuleHost.h"
#include "NodeOb.h"
#include "ReadXml.h"

namespace fs = std::filesystem;

namespace {

CString Win(const std::string& p) { return win::ToWindowsPath(p).c_str(); }

// Only the criterion varies: the facility binder is in the tree whatever the module. The code goes
// in unescaped, so it must hold no markup characters. InitInstance finds a binder by its data_name
// and an item by its item_type, so those attributes must stay in step with the lookups there.
std::string Tree(const char* code) {
  return std::string("<dlvdata><manage_info><criterion>") + code +
         "</criterion><dlv_version>6</dlv_version></manage_info><完成図書データ>"
         "<発注図面 data_name=\"drawings\" item_type=\"binder\"><図面情報 item_type=\"file\"><図面名>受変電設備平面図</図面名>"
         "<図面ファイル名>C0MA007Z.P21</図面ファイル名><作成者名>山田</作成者名><図面尺度>1:100</図面尺度>"
         "<その他><新規レイヤ no=\"1\"><新規レイヤ-略語>S-BGD-CBL</新規レイヤ-略語><新規レイヤ-概要 no=\"1\">"
         "ケーブルラック</新規レイヤ-概要></新規レイヤ><予備 no=\"1\">予備一</予備></その他></図面情報></発注図面>"
         "<打合せ簿 data_name=\"meet\" item_type=\"binder\"><打合せ簿情報 item_type=\"hyoudai\" folder_name=\"00001\">"
         "<シリアル番号>1</シリアル番号><打合せ簿種類>協議</打合せ簿種類><打合せ簿名称>受電設備の協議</打合せ簿名称>"
         "<その他><請負者説明文>盤の配置変更</請負者説明文><予備 no=\"1\">予備一</予備></その他></打合せ簿情報></打合せ簿>"
         "<施工計画書 data_name=\"plan\" item_type=\"binder\"><施工計画書情報 item_type=\"hyoudai\" folder_name=\"00001\">"
         "<シリアル番号>1</シリアル番号><施工計画書名称>全体施工計画書</施工計画書名称></施工計画書情報></施工計画書>"
         "<その他資料 data_name=\"othrs\" item_type=\"binder\"><サブフォルダ情報 data_name=\"sub_folder\" item_type=\"folder\" "
         "folder_name=\"00000\" othrs_fname=\"PRG\"><その他サブフォルダ日本語名>工事履行報告書</その他サブフォルダ日本語名>"
         "<その他資料情報 item_type=\"hyoudai\" folder_name=\"00001\"><シリアル番号>1</シリアル番号><資料名>月報</資料名>"
         "</その他資料情報></サブフォルダ情報></その他資料>"
         "<設備図書 data_name=\"facility\" item_type=\"binder\"><設備図書情報 item_type=\"hyoudai\" folder_name=\"00001\">"
         "<シリアル番号>1</シリアル番号><設備図書名称>受変電設備完成図書</設備図書名称><その他><請負者説明文>"
         "機器の試験成績書を含む</請負者説明文><発注者説明文>確認済み</発注者説明文><予備 no=\"1\">予備一</予備>"
         "</その他></設備図書情報></設備図書></完成図書データ></dlvdata>";
}

// The document keeps m_bAutoDelete off and is deleted in ExitInstance. The host values are
// registered by address, so they live in the application object and are unregistered before it
// goes.
class CHandApp : public CWinApp {
 public:
  CHandApp() : CWinApp("D03ViewsHand") {}
  BOOL InitInstance() override;
  int ExitInstance() override;
  std::string dir;
  modkit::HostValues host;
  CD03Doc* doc = nullptr;
  CDataListViewBase list;
};
CHandApp theApp;

BOOL CHandApp::InitInstance() {
  CString args = m_lpCmdLine ? m_lpCmdLine : "";
  args.Trim();
  // The arguments are positional: "facility Voltra16 --readonly" gives the kind "facility", then
  // the rest "Voltra16 --readonly", whose first word is the module. A module word therefore needs
  // a kind before it.
  CString kind = args.SpanExcluding(" ");
  if (kind.IsEmpty()) kind = "facility";
  CString rest = args.Mid(kind.GetLength()).Trim();
  CString word = rest.SpanExcluding(" ");
  // A missing or unknown module word leaves this default in place.
  const d03::D03Module* pModule = &d03::Module(d03::kAgrinVoltra17);
  for (int i = 0; i < d03::kModuleCount; ++i)
    if (word == d03::Module(static_cast<d03::ModuleIndex>(i)).word) pModule = &d03::Module(static_cast<d03::ModuleIndex>(i));

  dir = (fs::temp_directory_path() / ("d03views_hand_" + std::to_string(getpid()))).string();
  fs::create_directories(dir + "/data/dlvsetting");
  // Without the recursive option only the files directly in MastSet are copied. The source folder
  // is asked for before SUITE_BIN_DIR is pointed at the temporary one.
  fs::copy(win::ProgramFolder() + "/MastSet", dir + "/MastSet");
  setenv("SUITE_BIN_DIR", dir.c_str(), 1);
  host.dataPath = Win(dir + "/data");
  host.settingPath = Win(dir + "/data/dlvsetting");
  host.conNumber = 1;
  modkit::SetHostValuesForTest(&host);
  doc = new CD03Doc(*pModule);
  doc->m_bAutoDelete = FALSE;
  doc->SetHostValues(host);
  std::string path = dir + "/tree.xml";
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the parser opens it.
  std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n" << Tree(pModule->criterion);
  CXmlSax sax;
  if (sax.LoadFile(Win(path), false)) doc->SetTreeData(sax.DetachEleOb());

  auto* frame = new CMainFrameBase;
  frame->Create(nullptr, "手動確認", WS_OVERLAPPEDWINDOW, CRect(10, 10, 1010, 760));
  m_pMainWnd = frame;
  bool bOptions = kind == "options";
  // bOptions keeps the choice, because kind now has to name a real binder for the view set up
  // below.
  if (bOptions) kind = "meet";  // the dialog works on the active document
  d03::ItemViewClasses classes = d03::ItemViews(kind);
  // Returning FALSE ends the application without a message loop; ExitInstance still runs and
  // cleans up.
  if (!classes.input) return FALSE;
  auto* view = static_cast<CItemInputView*>(classes.input->CreateObject());
  doc->AddView(view);
  view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 980, 400), frame, AFX_IDW_PANE_FIRST, nullptr);
  frame->SetActiveView(view);
  // The list is never created as a window here; it only tells the input view its kind, so the name
  // is set before the list is handed over.
  list.SetDataName(kind);
  view->SendMessage(WM_FRAME_SETLISTVIEW, reinterpret_cast<WPARAM>(&list));
  view->OnInitialUpdate();
  CNodeOb* pBinder = doc->GetDataNode(doc->GetTreeData(), kind == "sub_folder" ? "othrs" : kind);
  // Sub-folder items lie one level deeper, inside the first sub-folder of the othrs binder.
  if (pBinder && kind == "sub_folder") pBinder = pBinder->GetChild("サブフォルダ情報");
  CNodeOb* pItem = nullptr;
  // Takes the first title or file. In a sub-folder the name element comes first but has no
  // item_type, so it is passed over; with no match pItem stays null.
  for (int i = 0; pBinder && i < pBinder->GetChildCnt() && !pItem; ++i) {
    CString type;
    if (pBinder->GetChild(i)->GetAttValue(CString("item_type"), &type) && (type == "hyoudai" || type == "file"))
      pItem = pBinder->GetChild(i);
  }
  view->SendMessage(WM_DLV_SHOWINPUT, 0, 1);
  view->SendMessage(WM_DLV_FORGETITEM);
  view->SendMessage(WM_DLV_LOADITEM, reinterpret_cast<WPARAM>(pItem));
  // Find gives -1 when the flag is absent, so it counts at any position.
  if (args.Find("--readonly") >= 0) doc->ReadOnlyCon(1);
  frame->ShowWindow(SW_SHOW);
  frame->UpdateWindow();
  // The dialog is modal, so the program ends as soon as it closes.
  if (bOptions) {
    d03::RunOptionDialog(frame, *pModule);
    return FALSE;
  }
  return TRUE;
}

int CHandApp::ExitInstance() {
  // The document goes while its host values and folder still exist.
  delete doc;
  modkit::SetHostValuesForTest(nullptr);
  fs::remove_all(dir);
  return CWinApp::ExitInstance();
}

}  // namespace
int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
