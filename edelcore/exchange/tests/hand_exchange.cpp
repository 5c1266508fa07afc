// The data output, data import, CSV output and forms dialogs over a small
// construction, for trying them by hand:
//
//   edelcore_exchange_hand export|import|csv|forms
//
// The document's exports and imports take a moment per item so that the
// log and the bar can be watched.
#include <afxwin.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "BaseDoc.h"
#include "DataExportDlg.h"
#include "DataImportDlg.h"
#include "DataNewDlg.h"
#include "ItemRef.h"
#include "MainFrameBase.h"
#include "NodeOb.h"
#include "OutputCsvDlg.h"
#include "ReadXml.h"
#include "win/pathmap.h"

namespace {

const std::string kFolder = "/tmp/edelcore_exchange_hand";

// Round-trips the XML through a file, because the reader takes a path. The unnamed stream closes
// at the end of its statement, so the text is complete on disk before the read. Each call
// overwrites the same tree.xml, and kFolder must already exist. Gives null unless the read returns
// 1.
CNodeOb* Parse(const std::string& xml) {
  std::string path = kFolder + "/tree.xml";
  std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" << xml;
  CReadXml reader(0);
  return reader.ReadFileSax(win::ToWindowsPath(path).c_str(), false) == 1 ? reader.GetObTree() : nullptr;
}

// Stands in for a real document: its export and import touch no files and only report progress.
class CHandDoc : public CBaseDoc {
 public:
  // Run this after kFolder has been created, since both Parse calls write there.
  void Init() {
    m_strDataPath = win::ToWindowsPath(kFolder).c_str();
    m_nConNum = 1;
    InitListData();
    m_pListData = Parse(
        "<list><def data_name=\"data_import\"><drawings filen_name=\"DRAWINGS.XML\">"
        "<c name=\"図面名\" format=\"LVCFMT_LEFT\" width=\"160\"/><c name=\"図面ファイル名\" width=\"120\"/>"
        "<c name=\"ファイル名\" format=\"LVCFMT_CENTER\" width=\"100\"/></drawings></def></list>");
    InitOutputCSVData();
    m_pOutputCSVData = Parse(
        "<csv><outcsv_type><a item_name=\"発注図面\" file_name=\"DRAW.CSV\" data_name=\"drawings\">"
        "<i name=\"図面名\"/><i name=\"縮尺\"/><i name=\"図面番号\"/><i name=\"図面ファイル名\"/></a>"
        "<b item_name=\"打合せ簿\" file_name=\"MEET.CSV\" data_name=\"meet\"><i name=\"打合せ簿名称\"/></b>"
        "</outcsv_type></csv>");
  }
  // With the 300 ms sleep, twelve items take about 3.6 seconds and report 1 of 12 up to 12 of 12.
  // An empty list reports nothing and still returns 1.
  int DataExport(CString strDataName, CString, CDWordArray& items, DLVPROGRESSPROC pProc, long lUser) override {
    for (INT_PTR i = 0; i < items.GetSize(); ++i) {
      usleep(300 * 1000);
      CString s;
      ItemRefToNode(items[i])->GetChildText(CString("図面名"), &s);
      if (pProc) pProc(lUser, strDataName, s + " の出力...OK\n", static_cast<int>(i + 1), static_cast<int>(items.GetSize()), 1);
    }
    return 1;
  }
  int DataImport(CString strDataName, CString, CNodeList* pItems, DLVPROGRESSPROC pProc, long lUser) override {
    for (int i = 0; i < pItems->GetSize(); ++i) {
      usleep(300 * 1000);
      if (pProc) pProc(lUser, strDataName, "取り込み...OK\n", i + 1, pItems->GetSize(), 1);
    }
    return 1;
  }
};

class CHandApp : public CWinApp {
 public:
  CHandApp() : CWinApp("ExchangeHand") {}
  BOOL InitInstance() override;
  CHandDoc m_doc;
  CNodeOb* m_pTree = nullptr;
};
CHandApp theApp;

BOOL CHandApp::InitInstance() {
  // A null command line becomes an empty string, which matches no mode below and so opens the
  // forms dialog.
  std::string what = m_lpCmdLine ? m_lpCmdLine : "";
  // Clears what an earlier run left. Creating "out" also creates kFolder itself, which Init and
  // Parse rely on.
  std::filesystem::remove_all(kFolder);
  std::filesystem::create_directories(kFolder + "/out");
  std::filesystem::create_directories(kFolder + u8"/doc_templates/見積");
  std::ofstream(kFolder + u8"/doc_templates/報告書.xls") << "x";
  std::ofstream(kFolder + u8"/doc_templates/見積/見積書.xls") << "x";
  auto* pFrame = new CMainFrameBase;
  if (!pFrame->Create(nullptr, "工事", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600))) return FALSE;
  m_pMainWnd = pFrame;
  pFrame->ShowWindow(SW_SHOW);
  // The document is a member of the application object, so the framework must not delete it when
  // it closes.
  m_doc.m_bAutoDelete = FALSE;
  m_doc.Init();
  std::ostringstream items;
  // For i = 3 this gives "平面図 その3", D0PL3Z.P21 and P3.PDF. The same text feeds the tree in memory
  // and the import file.
  for (int i = 1; i <= 12; ++i)
    items << "<i><図面名>平面図 その" << i << "</図面名><図面ファイル名>D0PL" << i << "Z.P21</図面ファイル名>"
          << "<file_path>C:\\data\\P" << i << ".PDF</file_path></i>";
  m_pTree = Parse("<発注図面 data_name=\"drawings\">" + items.str() + "</発注図面>");
  std::string dlv = kFolder + "/dlv/DRAWINGS";
  std::filesystem::create_directories(dlv);
  // The file name has to match the filen_name given in the document's data_import definition.
  std::ofstream(dlv + "/DRAWINGS.XML") << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><発注図面>" << items.str()
                                       << "</発注図面>";
  WriteProfileString("Setting", "ExportPath", win::ToWindowsPath(kFolder + "/out").c_str());
  if (what.find("export") != std::string::npos) {
    CDataExportDlg dlg(nullptr, pFrame);
    dlg.m_strDataName = "drawings";
    dlg.m_strEleName = "発注図面";
    dlg.m_pSelNode = m_pTree;
    dlg.m_pDoc = &m_doc;
    dlg.DoModal();
  } else if (what.find("import") != std::string::npos) {
    CDataImportDlg dlg(m_pTree, pFrame);
    dlg.m_pDoc = &m_doc;
    dlg.DoModal();
  } else if (what.find("csv") != std::string::npos) {
    COutputCsvDlg dlg(&m_doc, pFrame);
    dlg.DoModal();
  } else {
    CDataNewDlg dlg(win::ToWindowsPath(kFolder + "/doc_templates").c_str(), pFrame);
    dlg.DoModal();
  }
  // The dialogs borrowed this tree; they are modal and already out of scope here.
  delete m_pTree;
  // FALSE skips the message loop, so the program ends once the chosen dialog closes.
  return FALSE;
}

}  // namespace
int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
