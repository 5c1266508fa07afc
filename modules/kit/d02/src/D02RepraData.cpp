// The building repair works module's binder table, options, version
// conversion and delivery names.
#include <afxwin.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <string>

#include "D02RepraDoc.h"
#include "D02RepraIO.h"
#include "ModuleKit.h"
#include "NoSortNode.h"
#include "NodeOb.h"
#include "WriteXml.h"

namespace repra {

namespace {
// The order of the rows matters: FolderOf and SmallGroupOf use a row's position as the index into
// their own member arrays. A kind that is added, removed or moved here needs the same change in
// both.
const RepraKind kKinds[] = {
    {"plan", "施工計画書", "PLAN", "PLAN.XML", "PLAN_B01.DTD", "plandata", "PLAN", "PL", false, 1337, 1227, "施工計画書"},
    {"schedule", "工程表", "SCHEDULE", "SCHEDULE.XML", "SCHD_B01.DTD", "scheduledata", "SCHED", "SC", false, 3246, 3256,
     "工程表"},
    {"meet", "打合せ簿", "MEET", "MEET.XML", "MEET_B01.DTD", "meetdata", "MEET", "ME", false, 1336, 1226, "打合せ簿"},
    {"material", "機材関係資料", "MATERIAL", "MATERIAL.XML", "MTRL_B01.DTD", "materialdata", "MATER", "MR", false, 3248,
     3258, "機材関係資料"},
    {"process", "施工関係資料", "PROCESS", "PROCESS.XML", "PROC_B01.DTD", "processdata", "PROCE", "PR", false, 3249, 3259,
     "施工関係資料"},
    {"inspect", "検査関係資料", "INSPECT", "INSPECT.XML", "INSP_B01.DTD", "inspectdata", "INSPE", "IN", false, 3250, 3260,
     "検査関係資料"},
    {"salvage", "発生材関係資料", "SALVAGE", "SALVAGE.XML", "SLVG_B01.DTD", "salvagedata", "SALVE", "SA", false, 3251,
     3261, "発生材関係資料"},
    {"drawingf", "完成図", "DRAWINGF", "DRAWINGF.XML", "DRAW_B01.DTD", "drawingdata", "DRAWF", "DF", true, 3252, 3262,
     nullptr},
    {"maint", "保全に関する資料", "MAINT", "MAINT.XML", "MNT_B01.DTD", "maintdata", "MAINT", "MA", false, 3253, 3263,
     "保全に関する資料"},
    {"othrs", "その他資料", "OTHRS", "OTHRS.XML", "OTHR_B01.DTD", "othrsdata", "OTHRS", "OT", false, 1338, 1228, nullptr},
};
}  // namespace

// The count is optional. The table is static, so the pointer stays valid and must not be freed.
const RepraKind* Kinds(int* pCount) {
  if (pCount) *pCount = static_cast<int>(sizeof kKinds / sizeof kKinds[0]);
  return kKinds;
}

// The match is exact, case included. An unknown name gives null, which callers have to check.
const RepraKind* FindKind(const CString& strDataName) {
  for (const RepraKind& k : kKinds)
    if (strDataName == k.dataName) return &k;
  return nullptr;
}

const RepraKind* FindKindByElement(const CString& strElement) {
  for (const RepraKind& k : kKinds)
    if (strElement == k.element) return &k;
  return nullptr;
}

// These five take the drawing flag of a kind and return the drawing or the document form of the
// element name. Conversion and naming compare tree elements with them, so a changed string would
// make both pass over existing data.
const char* ItemElement(bool b) { return b ? "図面情報" : "資料情報"; }
const char* OrgElement(bool b) { return b ? "図面オリジナルファイル情報" : "資料オリジナルファイル情報"; }
const char* NameElement(bool b) { return b ? "図面ファイル名" : "資料ファイル名"; }
const char* OrgNameElement(bool b) { return b ? "図面オリジナルファイル名" : "資料オリジナルファイル名"; }
const char* OrgSoftElement(bool b) {
  return b ? "図面オリジナルファイル作成ソフトウェア名" : "資料オリジナルファイル作成ソフトウェア名";
}

const d02::D02Module& Module() { return d02::Module(d02::kRepra); }

// Sets item_type to "tree" on every binder of a fresh tree. The old attribute is deleted before
// the new one is added, so only one remains. A null tree from EmptyDlvTree is passed on as null.
CNodeOb* EmptyTree(const modkit::ModuleDesc& desc) {
  CNodeOb* pRoot = modkit::EmptyDlvTree(desc);
  CNodeOb* pList = pRoot ? pRoot->GetChild("完成図書データ") : nullptr;
  for (int i = 0; pList && i < pList->GetChildCnt(); ++i) {
    CNodeOb* pBinder = pList->GetChild(i);
    pBinder->DelAtt(CString("item_type"), 1);
    pBinder->AddAtt(CString("item_type"), CString("tree"));
  }
  return pRoot;
}

// Created on the first call and kept until the program ends. All callers share the one object, so
// a change made through the reference is seen everywhere.
COptionRepra& Options() {
  static std::unique_ptr<COptionRepra> s_options;
  if (!s_options) s_options.reset(new COptionRepra);
  return *s_options;
}

}  // namespace repra

// ---------------------------------------------------------------------------
// Options

namespace {

// Empty when the shell cannot name the folder. Trailing separators go, so a desktop placed at a
// drive's root gives "D:" rather than "D:\".
CString DesktopFolder() {
  char buf[MAX_PATH * 2] = {0};
  if (!SHGetSpecialFolderPath(nullptr, buf, CSIDL_DESKTOPDIRECTORY, FALSE)) return CString();
  CString s(buf);
  while (!s.IsEmpty() && (s.Right(1) == "\\" || s.Right(1) == "/")) s.Delete(s.GetLength() - 1);
  return s;
}

// A file that cannot be opened and an empty file both give an empty string. SaveOption never
// compares with an empty text, so either case leads to a write.
std::string FileBytes(const CString& strPath) {
  CFile f;
  if (!f.Open(strPath, CFile::modeRead | CFile::shareDenyNone)) return std::string();
  std::string s(static_cast<size_t>(f.GetLength()), '\0');
  if (!s.empty()) f.Read(&s[0], static_cast<UINT>(s.size()));
  f.Close();
  return s;
}

}  // namespace

// Each row sets exactly one of the two member pointers; the code that walks the table tells a flag
// from a text by which one is not null.
#define REPRA_FLAG(k, m) {k, &COptionRepra::m, nullptr}
#define REPRA_TEXT(k, m) {k, nullptr, &COptionRepra::m}
// One table drives clearing, loading and saving. Fill writes the keys in this order, so moving a
// row changes the text that SaveOption compares with the file.
const COptionRepra::Key COptionRepra::kKeys[] = {
    REPRA_FLAG("enable_path", m_bEnablePath),
    REPRA_TEXT("add_path", m_strAddPath),
    REPRA_TEXT("plan_path", m_strPlanPath),
    REPRA_TEXT("schedule_path", m_strSchedulePath),
    REPRA_TEXT("meet_path", m_strMeetPath),
    REPRA_TEXT("material_path", m_strMaterialPath),
    REPRA_TEXT("process_path", m_strProcessPath),
    REPRA_TEXT("inspect_path", m_strInspectPath),
    REPRA_TEXT("salvage_path", m_strSalvagePath),
    REPRA_TEXT("drawf_path", m_strDrawfPath),
    REPRA_TEXT("maint_path", m_strMaintPath),
    REPRA_TEXT("othrs_path", m_strOthrsPath),
    REPRA_TEXT("filepage_path", m_strFilePagePath),
    REPRA_FLAG("show_wnd", m_bShowWnd),
    REPRA_FLAG("fileadd_preview", m_bFileAddPreview),
    REPRA_FLAG("enable_def_data", m_bEnableDefData),
    REPRA_TEXT("othrs_biggroup", m_strOthrsBigGroup),
    REPRA_TEXT("plan_smallgroup", m_strPlanSmall),
    REPRA_TEXT("schedule_smallgroup", m_strScheduleSmall),
    REPRA_TEXT("meet_smallgroup", m_strMeetSmall),
    REPRA_TEXT("material_smallgroup", m_strMaterialSmall),
    REPRA_TEXT("process_smallgroup", m_strProcessSmall),
    REPRA_TEXT("inspect_smallgroup", m_strInspectSmall),
    REPRA_TEXT("salvage_smallgroup", m_strSalvageSmall),
    REPRA_TEXT("maint_smallgroup", m_strMaintSmall),
    REPRA_TEXT("othrs_smallgroup", m_strOthrsSmall),
    REPRA_FLAG("enable_def_drawf", m_bEnableDefDrawf),
    REPRA_TEXT("drawf_type", m_strDrawfType),
    REPRA_TEXT("drawf_floor", m_strDrawfFloor),
    REPRA_TEXT("drawf_all", m_strDrawfAll),
    REPRA_TEXT("drawf_scale", m_strDrawfScale),
    REPRA_TEXT("drawf_instcode", m_strDrawfInstCode),
    REPRA_TEXT("drawf_buildcode", m_strDrawfBuildCode),
    REPRA_TEXT("drawf_kind", m_strDrawfKind),
};
#undef REPRA_FLAG
#undef REPRA_TEXT

COptionRepra::COptionRepra() { SetDefaults(); }
COptionRepra::~COptionRepra() {}

void COptionRepra::SetDefaults() {
  // Only the texts are cleared through the table. Flags get their values by name below, so a new
  // flag needs its own line here or it starts uninitialised.
  for (const Key& k : kKeys)
    if (k.text) (this->*k.text).Empty();
  m_bEnablePath = FALSE;
  m_strAddPath = DesktopFolder();
  m_bShowWnd = TRUE;
  m_bFileAddPreview = FALSE;
  m_bEnableDefData = TRUE;
  m_strOthrsBigGroup = "契約関係書類";
  m_strPlanSmall = "総合施工計画書";
  m_strScheduleSmall = "実施工程表";
  m_strMeetSmall = "工事打合せ記録";
  m_strMaterialSmall = "試験計画書(機材検査に伴うもの)";
  m_strProcessSmall = "試験計画書(施工検査に伴うもの)";
  m_strInspectSmall = "社内最終検査記録";
  m_strSalvageSmall = "発生材調書";
  m_strMaintSmall = "主要材料機器一覧表";
  m_bEnableDefDrawf = TRUE;
}

// Returns a pointer into the options, so the caller can change the folder through it; null for an
// unknown kind. The members stand in the order of kKinds.
CString* COptionRepra::FolderOf(const CString& strDataName) {
  CString* const members[] = {&m_strPlanPath,    &m_strSchedulePath, &m_strMeetPath,  &m_strMaterialPath,
                              &m_strProcessPath, &m_strInspectPath,  &m_strSalvagePath, &m_strDrawfPath,
                              &m_strMaintPath,   &m_strOthrsPath};
  int n = 0;
  const repra::RepraKind* kinds = repra::Kinds(&n);
  for (int i = 0; i < n; ++i)
    if (strDataName == kinds[i].dataName) return members[i];
  return nullptr;
}

// The null holds the place of drawingf, which has no small group. Without it maint, at index 8,
// would get the text of othrs. Callers therefore see null for the drawings as well as for an
// unknown name.
CString* COptionRepra::SmallGroupOf(const CString& strDataName) {
  CString* const members[] = {&m_strPlanSmall,    &m_strScheduleSmall, &m_strMeetSmall,  &m_strMaterialSmall,
                              &m_strProcessSmall, &m_strInspectSmall,  &m_strSalvageSmall, nullptr,
                              &m_strMaintSmall,   &m_strOthrsSmall};
  int n = 0;
  const repra::RepraKind* kinds = repra::Kinds(&n);
  for (int i = 0; i < n; ++i)
    if (strDataName == kinds[i].dataName) return members[i];
  return nullptr;
}

int COptionRepra::LoadOption(CString strPath) {
  // When the file cannot be loaded the members keep their present values, which are the defaults
  // on a new object.
  if (!LoadXmlOption(strPath, repra::Module().criterion)) return 0;
  for (const Key& k : kKeys) {
    if (k.flag) {
      LoadOptionData_BOOL(k.name, this->*k.flag);
    } else if (m_pOption->GetChild(k.name)) {
      // A key that is there takes its text, an empty one too: a value the
      // user emptied stays empty.
      CString s;
      m_pOption->GetChildText(CString(k.name), &s);
      this->*k.text = s;
    }
  }
  // Comes after the loop because the loop reads from m_pOption; by now every value has been copied
  // into a member.
  InitOptionNode();
  return 1;
}

void COptionRepra::Fill() {
  for (const Key& k : kKeys) {
    if (k.flag)
      SaveOptionData_BOOL(k.name, this->*k.flag);
    else
      SaveOptionData_CString(k.name, this->*k.text);
  }
}

// Renders the options as XML in memory, so SaveOption can compare them with the file before
// touching it. An empty result means that the option node could not be created.
CString COptionRepra::OptionText() {
  if (!CreateOptionNode(repra::Module().criterion)) return CString();
  Fill();
  CMemFile f;
  CWriteXml::WriteFile(&f, m_pOption, CString(), 0);
  InitOptionNode();
  // The length is read before Detach, which hands over the buffer and leaves the memory file
  // empty. The buffer is the caller's from then on and comes from the C heap, hence free and not
  // delete.
  ULONGLONG n = f.GetLength();
  BYTE* p = f.Detach();
  CString s(reinterpret_cast<const char*>(p), static_cast<int>(n));
  free(p);
  return s;
}

// Returns 1 when the file holds the current options afterwards, whether it was written or already
// matched, and 0 for an empty path, an empty text or a failed write.
int COptionRepra::SaveOption(CString strPath) {
  if (strPath.IsEmpty()) return 0;
  CString strText = OptionText();
  if (strText.IsEmpty()) return 0;
  std::string now(static_cast<LPCTSTR>(strText), static_cast<size_t>(strText.GetLength()));
  if (FileBytes(strPath) == now) return 1;  // unchanged: the file stays as it is
  // Written beside the old file and renamed over it.
  return CWriteXml::WriteFileImage(strPath, now.data(), now.size()) == CFileException::none ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Version conversion

CFileConvertRepra::CFileConvertRepra(CNodeOb* pTree, CString strDataPath, int nConNum, CString strOutPath)
    : CFileConvert(pTree, repra::Module().moduleFile, strDataPath, nConNum, strOutPath) {}

// Marks three levels with their item_type: the binder, its items and their original files. At each
// level the old attribute is deleted before the new one is added, so running it on marked data
// leaves a single attribute.
void CFileConvertRepra::Convert3to4() {
  CNodeOb* pList = m_pTree ? m_pTree->GetChildByPath("dlvdata\\完成図書データ") : nullptr;
  for (int i = 0; pList && i < pList->GetChildCnt(); ++i) {
    CNodeOb* pBinder = pList->GetChild(i);
    if (!pBinder || pBinder->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    pBinder->DelAtt(CString("item_type"), 1);
    pBinder->AddAtt(CString("item_type"), CString("binder"));
    // Decides which element names count below this binder: the drawing names under 完成図, the
    // document names elsewhere. Children with other names are passed over.
    bool bDrawing = pBinder->EleName() == "完成図";
    for (int j = 0; j < pBinder->GetChildCnt(); ++j) {
      CNodeOb* pItem = pBinder->GetChild(j);
      if (pItem->EleName() != repra::ItemElement(bDrawing)) continue;
      pItem->DelAtt(CString("item_type"), 1);
      pItem->AddAtt(CString("item_type"), CString("hyoudai"));
      for (int k = 0; k < pItem->GetChildCnt(); ++k) {
        CNodeOb* pOrg = pItem->GetChild(k);
        if (pOrg->EleName() != repra::OrgElement(bDrawing)) continue;
        pOrg->DelAtt(CString("item_type"), 1);
        pOrg->AddAtt(CString("item_type"), CString("orgfile"));
      }
    }
  }
  // A tree without the binder list has nothing to convert: only its version
  // moves on.
  SetDllDlvVersion(m_strModuleFile, "4");
}

// Converts the tree in memory and writes it once, if there was something to convert and a path to
// write to. It returns 0 without a tree or when the write failed; a tree that needed nothing
// returns 1 with m_bRan false.
int CFileConvertRepra::ConvertAndWrite() {
  m_bRan = false;
  m_bWriteFailed = false;
  if (!m_pTree) return 0;
  int v = GetDlvVersion();
  int dll = GetDllVersion();
  // Has to be worked out before Convert, which moves the version on. Versions 0 to 5 count, and 6
  // only with DLL version 6504 or 6505; a negative version does not.
  m_bRan = (v >= 0 && v < 6) || (v == 6 && (dll == 6504 || dll == 6505));
  CString strOut = m_strOutPath;
  // The path is empty while Convert runs and is put back afterwards, so the write below, whose
  // result is kept, is the one that uses it.
  m_strOutPath.Empty();
  Convert();
  m_strOutPath = strOut;
  if (!m_bRan || strOut.IsEmpty()) return 1;
  m_bWriteFailed = !CWriteXml(m_pTree, CString()).WriteFile(strOut, 0);
  return m_bWriteFailed ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Delivery names

namespace {

// The extension with its dot, in capitals: "x\plan.pdf" gives ".PDF". A dot before the last
// separator belongs to a folder, so "a.b\plan" gives an empty string, as does a path with no dot
// at all.
CString UpperExt(const CString& strPath) {
  int nSlash = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
  int nDot = strPath.ReverseFind('.');
  if (nDot <= nSlash) return CString();
  CString s = strPath.Mid(nDot);
  s.MakeUpper();
  return s;
}

// Afterwards the element exists in every case. Existing children are removed first, so the new
// text replaces the old one, and an empty text leaves an element without a text node.
void SetText(CNodeOb* pParent, const char* pszName, const CString& strText) {
  if (CNodeOb* p = pParent->GetChild(pszName)) {
    p->DelAllChild(1);
    if (!strText.IsEmpty()) p->AddChild(strText, static_cast<UINT>(CNodeOb::NODE_TEXT));
  } else if (strText.IsEmpty()) {
    pParent->AddChild(pszName);
  } else {
    pParent->AddChild(CString(pszName), strText);
  }
}

CString FilePath(CNodeOb* p) {
  CString s;
  p->GetChildText(CString("file_path"), &s);
  return s;
}

}  // namespace

CNamingFilesRepra::~CNamingFilesRepra() {}

// Writes the delivery names of the items and of their original files into the tree. The third
// child with file a.pdf gets the main prefix and "003.PDF"; its second original b.dwg gets the
// other prefix and "003_02.DWG".
void CNamingFilesRepra::NameBinder(CNodeOb* pBinder, const repra::RepraKind& kind) {
  if (!pBinder) return;
  const bool d = kind.drawing;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pItem = pBinder->GetChild(i);
    // Skipped nodes still use up a number, because the name is built from the child's position and
    // not from a count of items.
    if (pItem->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    // Sorted before the loop below, because the originals are numbered by the order in which they
    // stand.
    CNoSortNode().SortNode(pItem);
    CString strName;
    strName.Format("%s%03d%s", kind.mainPrefix, i + 1, static_cast<LPCTSTR>(UpperExt(FilePath(pItem))));
    SetText(pItem, repra::NameElement(d), strName);
    int j = 0;
    for (int k = 0; k < pItem->GetChildCnt(); ++k) {
      CNodeOb* pOrg = pItem->GetChild(k);
      if (pOrg->EleName() != repra::OrgElement(d)) continue;
      // Counts only the originals, while k runs over all children, so other elements between them
      // leave no gap in the numbers.
      ++j;
      CString strOrg;
      strOrg.Format("%s%03d_%02d%s", kind.orgPrefix, i + 1, j, static_cast<LPCTSTR>(UpperExt(FilePath(pOrg))));
      SetText(pOrg, repra::OrgNameElement(d), strOrg);
    }
  }
}

// Returns 1 in every case: without a tree the loop does not start, and a binder the tree lacks is
// passed over by the null check in NameBinder.
int CNamingFilesRepra::NamingAll() {
  int n = 0;
  const repra::RepraKind* kinds = repra::Kinds(&n);
  for (int i = 0; i < n && m_pTree; ++i)
    NameBinder(m_pTree->GetChildByPath(CString("dlvdata\\完成図書データ\\") + kinds[i].element), kinds[i]);
  return 1;
}

// Names a single binder without using m_pTree. An unknown kind leaves the binder as it is and
// still returns 1.
int CNamingFilesRepra::NamingData(CString strKind, CNodeOb* pBinder) {
  if (const repra::RepraKind* k = repra::FindKind(strKind)) NameBinder(pBinder, *k);
  return 1;
}
