// Option files of the document tools and the settings common to every
// standard.
#include "Option.h"

#include <NodeOb.h>
#include <ReadXml.h>
#include <WriteXml.h>

#include <algorithm>
#include <cstdlib>

COption::COption() : m_pOption(nullptr) {}

COption::~COption() { InitOptionNode(); }

// The option tree belongs to this object. Clearing the pointer lets the destructor and the next
// load or create call this again without a double delete.
void COption::InitOptionNode() {
  delete m_pOption;
  m_pOption = nullptr;
}

// Starts a new tree for the SaveOptionData_ calls; a tree still held from an earlier load is
// deleted first.
int COption::CreateOptionNode(CString strCriterion) {
  InitOptionNode();
  m_pOption = new CNodeOb(CString("option_data"), nullptr);
  // An empty code cannot be an attribute value; the root then goes without.
  if (!strCriterion.IsEmpty()) m_pOption->AddAtt(CString("criterion"), strCriterion);
  return 1;
}

// Drops the old tree before anything can fail, so after a 0 there is no tree and the
// LoadOptionData_ calls leave the caller's values as they are. Success needs an existing, parsable
// file whose root carries the same criterion.
int COption::LoadXmlOption(CString strPath, CString strCriterion) {
  InitOptionNode();
  if (strPath.IsEmpty() || GetFileAttributes(strPath) == INVALID_FILE_ATTRIBUTES) return 0;
  CXmlSax sax;
  if (!sax.LoadFile(strPath, false)) return 0;
  CNodeOb* pRoot = sax.GetEleOb();
  if (!pRoot) return 0;
  CString strFound;
  pRoot->GetAttValue(CString("criterion"), &strFound);
  if (strFound != strCriterion) return 0;
  // The parser is local and ends with this call, so the tree is taken from it; InitOptionNode
  // deletes it later.
  m_pOption = sax.DetachEleOb();
  return m_pOption ? 1 : 0;
}

// strValue is overwritten only by a non-empty text, so the value the caller put in beforehand
// serves as the default.
void COption::LoadOptionData_CString(CString strKey, CString& strValue) {
  if (!m_pOption) return;
  CString s;
  if (m_pOption->GetChildText(strKey, &s) && !s.IsEmpty()) strValue = s;
}

// A missing or empty entry keeps the default, but a text without a leading number sets 0.
void COption::LoadOptionData_int(CString strKey, int& nValue) {
  if (!m_pOption) return;
  CString s;
  if (m_pOption->GetChildText(strKey, &s) && !s.IsEmpty()) nValue = atoi(s);
}

void COption::LoadOptionData_BOOL(CString strKey, BOOL& bValue) {
  if (!m_pOption) return;
  // Only a missing key keeps the default. Once the element exists, anything but the exact text
  // "TRUE" gives FALSE, an empty element included.
  if (!m_pOption->GetChild(static_cast<LPCTSTR>(strKey))) return;
  CString s;
  m_pOption->GetChildText(strKey, &s);
  bValue = s == "TRUE" ? TRUE : FALSE;
}

// A missing key keeps the present entries, while a key without child elements empties the array.
void COption::LoadOptionData_CStringArray(CString strKey, CStringArray& values) {
  if (!m_pOption) return;
  CNodeOb* pKey = m_pOption->GetChild(static_cast<LPCTSTR>(strKey));
  if (!pKey) return;
  values.RemoveAll();
  for (int i = 0; i < pKey->GetChildCnt(); ++i) {
    CNodeOb* c = pKey->GetChild(i);
    if (c->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    CString s;
    c->GetChildText(&s);
    // Empty texts are added too, since dropping one would shift later entries against a parallel
    // array.
    values.Add(s);
  }
}

// An empty value is written as an element without text, which LoadOptionData_CString later treats
// as not set.
void COption::SaveOptionData_CString(CString strKey, CString strValue) {
  if (!m_pOption) return;
  if (strValue.IsEmpty())
    m_pOption->AddChild(strKey);
  else
    m_pOption->AddChild(strKey, strValue);
}

void COption::SaveOptionData_int(CString strKey, int nValue) {
  CString s;
  s.Format("%d", nValue);
  SaveOptionData_CString(strKey, s);
}

void COption::SaveOptionData_BOOL(CString strKey, BOOL bValue) {
  SaveOptionData_CString(strKey, bValue == 1 ? CString("TRUE") : CString("FALSE"));
}

void COption::SaveOptionData_CStringArray(CString strKey, const CStringArray& values) {
  if (!m_pOption) return;
  CNodeOb* pKey = m_pOption->AddChild(strKey);
  for (INT_PTR i = 0; i < values.GetSize(); ++i) {
    // An empty entry still gets its "data" element, so the array comes back with the same length
    // and positions.
    if (values[i].IsEmpty())
      pKey->AddChild(CString("data"));
    else
      pKey->AddChild(CString("data"), values[i]);
  }
}

int COption::WriteOptionFile(CString strPath) {
  if (!m_pOption) return 0;
  CWriteXml writer(m_pOption, CString());
  return writer.WriteFile(strPath, 0);
}

// ---------------------------------------------------------------------------

namespace {
struct ExtVersion {
  const char* ext;
  const char* version;
};
// Defaults until an option file is loaded; a list found there replaces its array as a whole and is
// not merged.
const ExtVersion kDefaultVersions[] = {
    {"PDF", "Adobe Acrobat5.0"},
    {"JPG", "JPEGイメージ"},
    {"BMP", "BMPイメージ"},
    {"TIF", "TIFFイメージ"},
    {"DOC", "Microsoft Word 2002"},
    {"XLS", "Microsoft Excel 2002"},
    {"JBW", "ジャストシステム 一太郎 Ver6.3"},
    {"JFW", "ジャストシステム 一太郎 Ver7"},
    {"JST", "ジャストシステム 一太郎 Ver7"},
    {"JTD", "ジャストシステム 一太郎 Ver8"},
    {"SFC", "STEP AP202"},
    {"P21", "STEP AP202"},
    {"SXF", "STEP AP202"},
    {"DXF", "Autodesk AutoCAD"},
    {"DWF", "Autodesk AutoCAD"},
    {"DWG", "Autodesk AutoCAD"},
    {"TXT", "Microsoft Notepad"},
};
}  // namespace

// Splits the table into two parallel arrays: entry i of m_aryFileVersion belongs to entry i of
// m_aryFileExt. The map is not filled here but in MakeExtVerMap.
CComOption::CComOption() : m_bEnableFileVer(FALSE), m_mapExtVer(10), m_bStartWinSize(FALSE) {
  for (const ExtVersion& e : kDefaultVersions) {
    m_aryFileExt.Add(e.ext);
    m_aryFileVersion.Add(e.version);
  }
}

CComOption::~CComOption() {}

// The tree exists only during the save: it is built, written and freed whether or not the write
// succeeded, and the write's result is returned.
int CComOption::SaveOption(CString strPath) {
  if (!CreateOptionNode("共通")) return 0;
  SaveOptionData_BOOL("enable_filever", m_bEnableFileVer);
  SaveOptionData_CStringArray("file_version", m_aryFileVersion);
  SaveOptionData_CStringArray("file_ext", m_aryFileExt);
  SaveOptionData_BOOL("start_win_size", m_bStartWinSize);
  int nResult = WriteOptionFile(strPath);
  InitOptionNode();
  return nResult;
}

// When the file is missing or has another criterion, all settings stay as they were. The map is
// not rebuilt here, so MakeExtVerMap has to follow before it reflects the loaded lists.
void CComOption::LoadOption(CString strPath) {
  if (!LoadXmlOption(strPath, "共通")) return;
  LoadOptionData_BOOL("enable_filever", m_bEnableFileVer);
  LoadOptionData_CStringArray("file_version", m_aryFileVersion);
  LoadOptionData_CStringArray("file_ext", m_aryFileExt);
  LoadOptionData_BOOL("start_win_size", m_bStartWinSize);
  InitOptionNode();
}

void CComOption::MakeExtVerMap() {
  m_mapExtVer.RemoveAll();
  // The two lists are loaded separately and may differ in length; with 17 extensions and 15
  // versions only the first 15 pairs are mapped. For a repeated extension the later pair wins.
  INT_PTR n = std::min(m_aryFileExt.GetSize(), m_aryFileVersion.GetSize());
  for (INT_PTR i = 0; i < n; ++i) m_mapExtVer.SetAt(m_aryFileExt[i], m_aryFileVersion[i]);
}

CComOption ComOption;
