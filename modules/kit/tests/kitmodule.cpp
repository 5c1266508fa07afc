// A standard module of the tests built from the kit. The variant decides its
// code and which entries it leaves out:
//   KIT_CODE, KIT_PREFIX, KIT_FILE   standard code, file prefix, module file
//   KIT_ONLY_CRITERION               exports GetCriterion and nothing else
//   KIT_NO_STARTPROCESS              leaves out DLLStartProcess
//   KIT_NO_EMPTYTREE                 leaves out DLLGetEmptyDlvTree
// Its writer delivers the construction plans (PLAN.XML with the published
// DTD of the newer family); its importer reads them back.
#include <afxwin.h>
#include <afxcoll.h>

#include <win/pathmap.h>

#include <fstream>
#include <iterator>
#include <string>

#include "InXml.h"
#include "MainFrameBase.h"
#include "ModuleKit.h"
#include "NodeOb.h"
#include "NxSingleDocTemplate.h"
#include "OutXml.h"
#include "WriteXml.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace {

// Adds nothing to CDocument; the dynamic-creation macros let the framework make one from the
// runtime class that DocClass returns.
class CKitDoc : public CDocument {
  DECLARE_DYNCREATE(CKitDoc)
};
IMPLEMENT_DYNCREATE(CKitDoc, CDocument)

class CKitOutXml : public COutXml {
 public:
  // Sets the inherited members in the body, since a constructor's initializer list cannot name
  // members of a base class.
  CKitOutXml(CNodeOb* pTree, CString strFolder, int nConNum, CNodeOb* pChkTree) {
    m_pTreeData = pTree;
    m_strDataFolder = strFolder;
    m_nConNum = nConNum;
    m_pXmlChkTree = pChkTree;
  }
  // Each preparation leaves a line in the data folder's "prepared.log".
  int PrepareOutData() {
    // Append mode adds one line per call, so two preparations leave two lines. The stream is a
    // temporary, so the file is closed again when the statement ends.
    std::ofstream(win::ToLinuxPath(static_cast<LPCTSTR>(m_strDataFolder + "\\prepared.log")), std::ios::app) << "x\n";
    // Both trees are needed for success, but the log line above is written even when one is null.
    return m_pTreeData && m_pXmlChkTree ? 1 : 0;
  }

  CString GetDataFolder() override { return m_strDataFolder; }
  CString GetXmlChkFileName() override { return CString(KIT_PREFIX) + "_xmlchk.cfg"; }
  CStringArray* GetOthrsTypeNames() override { return nullptr; }
  CStringArray* GetOthrsFilePrefixes() override { return nullptr; }
  CStringArray* GetOthrsFolderNames() override { return nullptr; }
  // The Kind overrides deliver nothing. Output goes through GetNameAry to CreateDtd below, which
  // take the kind as an argument.
  int CreateKindXml(CFile*) override { return -1; }
  int CreateKindDtd(CFile*, CString) override { return 0; }
  int GetKindPathAry(CStringArray*) override { return 0; }
  int GetKindNameAry(CStringArray*) override { return 0; }

  // The three list getters share Lists and pass only the array they want filled. CopyKindFiles
  // pairs the results by index, so entry i must mean the same file in all three.
  int GetNameAry(CStringArray* p, CString k) { return Lists(k, nullptr, p, nullptr); }
  int GetPathAry(CStringArray* p, CString k) { return Lists(k, p, nullptr, nullptr); }
  int GetSizeAry(CDWordArray* p, CString k) { return Lists(k, nullptr, nullptr, p); }
  int CreateXml(CFile* f, CString k) { return k == "plan" ? OutPlanXml_16(f) : 0; }
  int CreateDtd(CFile* f, CString k) {
    if (k != "plan") return 0;
    // Binary mode keeps the DTD's bytes and line ends as they are on disk.
    std::ifstream in(TestPath("KIT_DTD_DIR") + "/TERRAK/PLAN03.DTD", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A DTD that cannot be opened also ends up here as empty text, giving 0 with nothing written
    // to f.
    if (text.empty()) return 0;
    f->Write(text.data(), static_cast<UINT>(text.size()));
    return static_cast<int>(text.size());
  }

 private:
  int Lists(const CString& k, CStringArray* pPaths, CStringArray* pNames, CDWordArray* pSizes) {
    // Kinds other than "plan" never reach the tree; they count as 0 files, just like a plan binder
    // that is not found.
    CNodeOb* pBinder = k == "plan" ? GetDataNode(k) : nullptr;
    return pBinder ? GetHyoudaiFileDataAry(pBinder, pPaths, pNames, pSizes, "施工計画書オリジナルファイル名", nullptr, 1) : 0;
  }
};

// Declared ahead because ImportStart needs the description, while its definition needs the
// complete CKitInXml. Without extern this would be a const definition lacking its initializer.
extern const modkit::ModuleDesc g_desc;

// The steps run in the order ChkStructure, CreateDir, ImportStart. ImportStart ignores its folder
// argument, so the delivered folder is recorded only by ChkStructure, and the construction folder
// it writes to is made by CreateDir.
class CKitInXml : public CInXml {
 public:
  CKitInXml(int nConNum, CString strFolder) : CInXml(nConNum, KIT_CODE, strFolder) {}
  CNodeOb* GetManageInfo() override { return nullptr; }
  CNodeOb* GetDeliveryData(DLVPROGRESSPROC, long) override { return nullptr; }
  int Init() override { return 1; }
  int ChkStructure(CString strFolder) override {
    m_strInFolder = strFolder;
    DWORD dw = GetFileAttributes(strFolder + "\\PLAN\\PLAN.XML");
    // A directory that happens to be called PLAN.XML is refused, as is a missing file.
    return dw != INVALID_FILE_ATTRIBUTES && !(dw & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
  }
  int CreateDir() override { return MakeFolder(ConstructionFolder()) ? 1 : 0; }
  int ImportStart(CString, DLVPROGRESSPROC pProc, long lParam) override {
    // Without plan data the import ends with 0 before a tree is built or a file written.
    CNodeOb* pPlan = GetPlanData("plan", "施工計画書オリジナルファイル名", pProc, lParam);
    if (!pPlan) return 0;
    CNodeOb* pTree = modkit::EmptyDlvTree(g_desc);
    CNodeOb* pTarget = pTree->GetChildByPath("dlvdata\\完成図書データ\\施工計画書");
    // The target gets clones because pPlan is deleted right after the loop.
    for (int i = 0; pTarget && i < pPlan->GetChildCnt(); ++i) pTarget->AddChild(pPlan->GetChild(i)->CreateClon());
    delete pPlan;
    CString strDlv;
    // The number is padded to five digits: construction 27 is written to Dlv00027.dlv.
    strDlv.Format("%s\\Dlv%05d.dlv", static_cast<LPCTSTR>(ConstructionFolder()), m_nConNum);
    int ok = CWriteXml(pTree, CString()).WriteFile(strDlv, 0);
    // The previous import's tree is freed before the new one takes its place. The new tree is kept
    // even when WriteFile failed; only the result and RememberFile depend on ok.
    delete m_pNewTree;
    m_pNewTree = pTree;
    if (ok) RememberFile(strDlv);
    return ok;
  }
  int ImportPartData(CString, CString, CNodeOb*, CNodeList*, DLVPROGRESSPROC, long) override { return 0; }
};

// The third field is null or the first field of another row, as 特記仕様書 names 発注図面. ImportStart
// spells out 施工計画書 in its tree path and the writer tests for "plan", so a change to that row must
// be made there too.
const modkit::BinderDef kBinders[] = {
    {"発注図面", "drawings", nullptr}, {"打合せ簿", "meet", nullptr},   {"施工計画書", "plan", nullptr},
    {"特記仕様書", "spec", "発注図面"}, {"その他資料", "othrs", nullptr},
};

// Only the address is used, as the last entry of g_desc; the value is not read here.
int g_anchor;
[[maybe_unused]] modkit::ModuleJobs g_jobs;

// The description holds functions rather than class pointers, so the runtime classes are looked up
// when called and not while g_desc is being initialized.
CRuntimeClass* DocClass() { return RUNTIME_CLASS(CKitDoc); }
CRuntimeClass* FrameClass() { return RUNTIME_CLASS(CMainFrameBase); }

// The initializers go by position, so their order must follow ModuleDesc. The binder count is
// computed from the array, 5 for the rows above, and follows when a row is added.
const modkit::ModuleDesc g_desc = {
    KIT_CODE,
    KIT_PREFIX,
    KIT_FILE,
    "5",
    DocClass,
    FrameClass,
    nullptr,
    kBinders,
    static_cast<int>(sizeof kBinders / sizeof kBinders[0]),
    modkit::NewWriter<CKitOutXml>,
    modkit::LoadCheckTree<CKitOutXml>,
    modkit::NewImporter<CKitInXml>,
    &g_anchor,
};

}  // namespace

#ifdef KIT_ONLY_CRITERION
MODULE_ENTRY(GetCriterion, g_desc, g_jobs)
#else
MODULE_ENTRY(DLLDocTemplate, g_desc, g_jobs)
MODULE_ENTRY(GetCriterion, g_desc, g_jobs)
MODULE_ENTRY(GetXmlChkFName, g_desc, g_jobs)
MODULE_ENTRY(DLLCloseFrame, g_desc, g_jobs)
MODULE_ENTRY(DLLRestoreWindow, g_desc, g_jobs)
MODULE_ENTRY(DLLSetBC_MENU, g_desc, g_jobs)
#ifndef KIT_NO_STARTPROCESS
MODULE_ENTRY(DLLStartProcess, g_desc, g_jobs)
#endif
#ifndef KIT_NO_EMPTYTREE
MODULE_ENTRY(DLLGetEmptyDlvTree, g_desc, g_jobs)
#endif
MODULE_ENTRY(DLLInitOutXmlData, g_desc, g_jobs)
MODULE_ENTRY(DLLExitOutXmlData, g_desc, g_jobs)
MODULE_ENTRY(DLLGetNameAry, g_desc, g_jobs)
MODULE_ENTRY(DLLGetPathAry, g_desc, g_jobs)
MODULE_ENTRY(DLLGetSizeAry, g_desc, g_jobs)
MODULE_ENTRY(DLLCreateXML, g_desc, g_jobs)
MODULE_ENTRY(DLLCreateDTD, g_desc, g_jobs)
MODULE_ENTRY(DLLGetUnInpChkFlg, g_desc, g_jobs)
MODULE_ENTRY(DLLInitInXmlData, g_desc, g_jobs)
MODULE_ENTRY(DLLExitInXmlData, g_desc, g_jobs)
MODULE_ENTRY(DLLChkStructure, g_desc, g_jobs)
MODULE_ENTRY(DLLCreateDir, g_desc, g_jobs)
MODULE_ENTRY(DLLImportStart, g_desc, g_jobs)
MODULE_ENTRY(DLLDeleteData, g_desc, g_jobs)
MODULE_ENTRY(DLLSubFolderName, g_desc, g_jobs)

// The module's own setting template, for the tests.
MODULE_KIT_EXPORT int KitSettingFile(UINT id, CString* pText) { return modkit::SettingFile(g_desc, id, *pText) ? 1 : 0; }
#endif
