// The building repair works module's delivery writer, CSV list and
// delivery reader.
#include "D02RepraIO.h"

#include <afxwin.h>

#include <KeyPath.h>
#include <PathFunc.h>
#include <StrChk.h>
#include <VerUtils.h>
#include <win/pathmap.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "DocUtil.h"
#include "ExactTree.h"
#include "ModuleKit.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "WriteXml.h"

namespace {

// Path from the tree root to the node that holds one binder per kind; BinderPath appends the
// kind's element name to it.
const char kBinderList[] = "dlvdata\\完成図書データ";

// Strips every trailing separator, not just one, so callers can append "\\" and a name: "D:\dlv\/"
// becomes "D:\dlv". An empty string stays empty.
CString NoTrailingDelimiter(CString s) {
  while (!s.IsEmpty() && (s.Right(1) == "\\" || s.Right(1) == "/")) s.Delete(s.GetLength() - 1);
  return s;
}

// False for a missing path as well as for a folder.
bool IsFile(const CString& strPath) {
  DWORD dw = GetFileAttributes(strPath);
  return dw != INVALID_FILE_ATTRIBUTES && !(dw & FILE_ATTRIBUTE_DIRECTORY);
}

CString Att(CNodeOb* pNode, const char* pszName) {
  CString s;
  if (pNode) pNode->GetAttValue(CString(pszName), &s);
  return s;
}

CString ChildText(CNodeOb* pNode, const char* pszName) {
  CString s;
  if (pNode) pNode->GetChildText(CString(pszName), &s);
  return s;
}

// Looks at direct children only and keeps their order; a null parent gives an empty list. The
// result is a snapshot of pointers still owned by the tree, so a caller may remove a child from
// the tree while looping over it.
std::vector<CNodeOb*> Named(CNodeOb* p, const char* pszName) {
  std::vector<CNodeOb*> out;
  for (int i = 0; p && i < p->GetChildCnt(); ++i)
    if (p->GetChild(i)->EleName() == pszName) out.push_back(p->GetChild(i));
  return out;
}

// The old value is removed first, so setting an attribute that already exists replaces it. The
// node must not be null.
void SetAtt(CNodeOb* p, const char* pszName, const CString& strValue) {
  p->DelAtt(CString(pszName), 1);
  p->AddAtt(CString(pszName), strValue);
}

CString BinderPath(const repra::RepraKind& k) { return CString(kBinderList) + "\\" + k.element; }

// The Linux path of a folder the user chose, when it is a real folder.
std::string RootDir(const CString& strFolder) {
  std::string dir = win::ToLinuxPath(static_cast<LPCTSTR>(strFolder));
  struct stat st;
  // stat follows symbolic links, so a link to a directory is accepted here. An empty result stands
  // for any folder that cannot be used.
  return !dir.empty() && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dir : std::string();
}

}  // namespace

// ---- Writer ---------------------------------------------------------------------------------

COutXmlRepra::COutXmlRepra(CNodeOb* pTree, CString strDataFolder, int nConNum, CNodeOb* pChkTree)
    : CKitOutXml(pTree, strDataFolder, nConNum, pChkTree) {}

COutXmlRepra::~COutXmlRepra() = default;

CString COutXmlRepra::GetDataFolder() {
  char buf[MAX_PATH * 2] = {0};
  if (!GetDBPath(buf, sizeof buf)) return CString();
  return NoTrailingDelimiter(CString(buf));
}

CString COutXmlRepra::GetXmlChkFileName() { return d02::XmlChkFile(repra::Module()); }

// The node returned is part of m_pTreeData and is not the caller's to delete. An unknown kind, a
// missing tree or an absent binder gives null.
CNodeOb* COutXmlRepra::KindNode(const CString& strKind) const {
  const repra::RepraKind* k = repra::FindKind(strKind);
  return k && m_pTreeData ? m_pTreeData->GetChildByPath(BinderPath(*k)) : nullptr;
}

// Prepares the tree for writing in a fixed order: conversion, naming of the files, then fitting to
// the check tree. The tree is changed in place. Returns 0 when the tree, check tree or delivery
// path is missing, otherwise the result of the last fitting step.
int COutXmlRepra::PrepareOutData() {
  m_bWroteBack = m_bWriteFailed = false;
  if (!m_pTreeData || !m_pXmlChkTree || m_strDlvPath.IsEmpty()) return 0;
  {
    // The converted tree goes back to the file only while nobody else has the
    // construction open; otherwise this job works on its converted copy.
    modkit::JobLock lock(m_strDlvPath);
    CFileConvertRepra conv(m_pTreeData, m_strDataFolder, m_nConNum, lock.Held() ? m_strDlvPath : CString());
    conv.ConvertAndWrite();
    // True needs all three: the lock was held, the converter changed something, and the write did
    // not fail. The lock is released at the end of this block, before the naming and fitting,
    // which touch the tree in memory.
    m_bWroteBack = lock.Held() && conv.Converted() && !conv.WriteFailed();
    m_bWriteFailed = conv.WriteFailed();
  }
  // A failed save is reported but does not end the job; the steps below go on with the converted
  // tree in memory.
  if (m_bWriteFailed)
    AfxMessageBox("変換したデータファイルを保存できませんでした。工事のデータは元のままです。", MB_OK);
  CNamingFilesRepra(m_pTreeData).NamingAll();
  CExactTree fit(m_pTreeData, m_pXmlChkTree);
  fit.Exact();
  return fit.Eliminate();
}

// Lists the files of a binder, each item's main file first and then its originals. Each output
// pointer may be null if the caller does not want that list. The lists given are emptied before
// the binder is checked, so a null binder returns 0 with empty lists, not old entries.
int COutXmlRepra::GetFileDataAry(CNodeOb* pBinder, CStringArray* pPaths, CStringArray* pNames, CDWordArray* pSizes,
                                 bool bDrawing, CNodeList* pNodes) {
  if (pPaths) pPaths->RemoveAll();
  if (pNames) pNames->RemoveAll();
  if (pSizes) pSizes->RemoveAll();
  if (pNodes) pNodes->RemoveAll(0);
  if (!pBinder) return 0;
  // An explicit data folder wins over the one GetDataFolder finds; either way the trailing
  // separator is gone.
  CString strBase = m_strDataFolder.IsEmpty() ? GetDataFolder() : NoTrailingDelimiter(m_strDataFolder);
  // The shared list entry: a title's files are looked at by name in their
  // folder, looked up once.
  auto add = [&](CNodeOb* pOwner, const char* pszName, const CString& strPrefix) {
    // The name text is built only when names are asked for. Originals carry their subfolder, so an
    // original named A.DOC is listed as ORG\A.DOC.
    AddFileEntry(strBase, pOwner, pNames ? strPrefix + ChildText(pOwner, pszName) : CString(),
                 pNodes ? pOwner->GetChild(pszName) : nullptr, pPaths, pNames, pSizes, pNodes);
  };
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pItem = pBinder->GetChild(i);
    // The children can include nodes that are not elements, and those hold no file.
    if (pItem->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    add(pItem, repra::NameElement(bDrawing), CString());
    for (CNodeOb* pOrg : Named(pItem, repra::OrgElement(bDrawing)))
      add(pOrg, repra::OrgNameElement(bDrawing), CString("ORG\\"));
  }
  return 1;
}

// Writes a binder as a delivery XML file and returns the file's length, or -1 on bad arguments or
// a failed write. The work is done on a clone, because the attributes and file_path entries
// stripped for the delivery are still needed in the document's own tree.
int COutXmlRepra::WriteDataXml(CFile* pFile, CNodeOb* pBinder, CString strRoot, CString strDtd) {
  if (!pFile || !pBinder || strRoot.IsEmpty() || strDtd.IsEmpty()) return -1;
  CNodeOb* pClone = pBinder->CreateClon();
  if (!pClone) return -1;
  // This has to come before DTD_version is added below, or that attribute would be deleted with
  // the others.
  DeleteAllAtt(pClone);
  DeleteFilePath(pClone);
  pClone->SetEleName(strRoot);
  pClone->AddAtt(CString("DTD_version"), CString("01"));
  InsertSoftWareInfo(pClone);
  // A write that failed midway leaves a cut file: never a length then.
  const int nWritten = CWriteXml::WriteFile(pFile, pClone, strDtd, 0);
  delete pClone;
  // The length is that of the whole file, so pFile is expected to be empty when it is passed in.
  return nWritten ? static_cast<int>(pFile->GetLength()) : -1;
}

int COutXmlRepra::CreateXml(CFile* pFile, CString strKind) {
  const repra::RepraKind* k = repra::FindKind(strKind);
  if (!k) return -1;
  // A kind with no binder in the tree makes KindNode return null, which WriteDataXml turns into
  // -1.
  return WriteDataXml(pFile, KindNode(strKind), k->root, k->dtd);
}

int COutXmlRepra::CreateDtd(CFile* pFile, CString strKind) {
  const repra::RepraKind* k = repra::FindKind(strKind);
  if (!pFile || !k) return 0;
  CString strPath =
      NoTrailingDelimiter(GetHomeDir()) + "\\DtdFiles\\" + repra::Module().criterion + "\\" + k->dtd;
  // Failure is 0 here, unlike the -1 of CreateXml; a negative result from CopyDtd is raised to 0
  // as well.
  return std::max(0, CopyDtd(pFile, strPath));
}

// ---- Export ---------------------------------------------------------------------------------

COutXmlExportRepra::COutXmlExportRepra(CString strKind, CNodeOb* pDataNode, CNodeOb* pChkTree)
    : CKitOutXmlExport(strKind, pDataNode, nullptr, CString(), -1, pChkTree) {}

int COutXmlExportRepra::PrepareData() {
  CNamingFilesRepra naming(nullptr);
  return NameAndFit(naming);
}

int COutXmlExportRepra::CreateKindXml(CFile* pFile) {
  if (!m_pDataNode) return -1;
  // The kind comes from the binder's own data_name attribute, so a node without it, or with an
  // unknown value, gives -1. WriteDataXml strips attributes from its clone, so data_name survives
  // on m_pDataNode.
  const repra::RepraKind* k = repra::FindKind(Att(m_pDataNode, "data_name"));
  if (!k) return -1;
  return WriteDataXml(pFile, m_pDataNode, k->root, k->dtd);
}

// ---- CSV --------------------------------------------------------------------------------------

namespace {
const char kSubmit[] = "提出ﾌｧｲﾙ名";
const char kName[] = "ﾌｧｲﾙ名";
const char kSize[] = "ﾌｧｲﾙｻｲｽﾞ";
// These three columns hold one field for each original file instead of one per item. The
// comparison is exact, so the column names in the list definition must match the half-width
// spelling above.
bool IsExpanding(const CString& s) { return s == kSubmit || s == kName || s == kSize; }
CString Quoted(CString s) {
  QuoteCsvField(s);
  return s;
}
CString FileNamePart(const CString& strPath) {
  // ReverseFind gives -1 when a separator is absent. For "a.pdf" both are -1, so Mid(0) returns
  // the whole string; for "docs\a.pdf" the larger index is 4 and Mid(5) gives "a.pdf".
  int n = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
  return strPath.Mid(n + 1);
}
bool IsDrawingBinder(CNodeOb* pBinder) { return Att(pBinder, "data_name") == "drawingf"; }
}  // namespace

CString COutCsvRepra::GetLineDataName(CNodeOb* pBinder) {
  if (!pBinder) return CString();
  return pBinder->EleName() == "完成図" ? "図面情報" : "資料情報";
}

CString COutCsvRepra::GetOrgFileXmlPath(CNodeOb* pBinder) { return repra::OrgNameElement(IsDrawingBinder(pBinder)); }

// The largest number of originals any item in the binder has, which sets the width of the
// expanding columns: items with 2, 0 and 3 originals give 3. A null or empty binder gives -1, and
// the loop in Expand then does not run.
int COutCsvRepra::GetMaxOrgFileCnt(CNodeOb* pBinder) {
  if (!pBinder || pBinder->GetChildCnt() == 0) return -1;
  const char* pszOrg = repra::OrgElement(IsDrawingBinder(pBinder));
  int nMax = 0;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i)
    nMax = std::max(nMax, static_cast<int>(Named(pBinder->GetChild(i), pszOrg).size()));
  return nMax;
}

// The names the delivery gives the files (the caller passes a copy). The
// list shows what a delivery of the same data submits: the delivery's
// prefixes (SALVE for salvaged materials), its numbering in the binder's
// order and its names for items without a file, so no list names a file
// the delivery does not hold; and the document's own tree is not renamed
// by making a list.
int COutCsvRepra::CreateOrgFileName(CNodeOb* pBinder) {
  if (!pBinder) return 0;
  CNamingFilesRepra(nullptr).NamingData(Att(pBinder, "data_name"), pBinder);
  return 1;
}

// Builds the fields of an expanding column, always as many as the widest item in the binder needs.
// With a maximum of 3, an item with one original gives its field followed by two blank ones, which
// keeps the later columns aligned.
CString COutCsvRepra::Expand(const CString& strColumn, CNodeOb* pItem) {
  CNodeOb* pBinder = pItem ? pItem->GetParentPtr() : nullptr;
  int n = GetMaxOrgFileCnt(pBinder);
  std::vector<CNodeOb*> files = Named(pItem, repra::OrgElement(IsDrawingBinder(pBinder)));
  CString strNameNode = GetOrgFileXmlPath(pBinder);
  CString strOut;
  for (int i = 0; i < n; ++i) {
    CString s;
    if (i < static_cast<int>(files.size())) {
      CString strPath = ChildText(files[i], "file_path");
      // The size is read from the file on disk through its stored path, while the submitted name
      // comes from the name element, which CreateOrgFileName has already updated on the copy.
      if (strColumn == kSize)
        s = strPath.IsEmpty() ? CString() : GetFileSizeText(DataFolder() + "\\" + strPath);
      else if (strColumn == kName)
        s = FileNamePart(strPath);
      else
        s = ChildText(files[i], strNameNode);
    }
    if (i) strOut += ",";
    strOut += Quoted(s);
  }
  return strOut;
}

void COutCsvRepra::CheckItem(CString strColumn, CString& strText, CNodeOb* pNode) {
  // pNode is a child of the item, so its parent is the item Expand wants. A null node ends as an
  // empty text.
  if (IsExpanding(strColumn))
    strText = Expand(strColumn, pNode ? pNode->GetParentPtr() : nullptr);
  else
    COutCsv::CheckItem(strColumn, strText, pNode);
}

int COutCsvRepra::OutPutData(CString strFile, CNodeOb* pBinder, CNodeList* pItems) {
  if (!pBinder || !pItems) return 0;
  // The names are worked out on a copy: the document's tree stays as it is.
  std::unique_ptr<CNodeOb> pCopy(pBinder->CreateClon());
  if (!pCopy) return 0;
  // Naming comes before the header and the lines, since both are built from this copy.
  CreateOrgFileName(pCopy.get());
  CStringArray lines;
  CreateHeader(lines, pCopy.get(), pItems);
  CString strItem = GetLineDataName(pCopy.get());
  for (int r = 0; r < pCopy->GetChildCnt(); ++r) {
    CNodeOb* pItem = pCopy->GetChild(r);
    // Children with another element name are not list lines.
    if (pItem->EleName() != strItem) continue;
    CString strLine;
    for (int i = 0; i < pItems->GetSize(); ++i) {
      CNodeOb* pCol = pItems->GetObjectA(i);
      CString strName = Att(pCol, "name"), strPath = Att(pCol, "data_path"), strField;
      // The column name is tested before the data path, so an expanding column is filled whether
      // or not it has a path.
      if (IsExpanding(strName)) {
        // Every line gives as many fields as the header has.
        strField = Expand(strName, pItem);
      } else if (CNodeOb* pFound = strPath.IsEmpty() ? nullptr : pItem->GetChildByPath(strPath)) {
        pFound->GetChildText(&strField);
        CheckItem(strName, strField, pFound);
      }
      // The separator is added even when no node was found, so an empty field still takes up its
      // column.
      if (i) strLine += ",";
      strLine += strField;
    }
    lines.Add(strLine);
  }
  return OutPutCSVFile(strFile, lines);
}

// ---- Reader -----------------------------------------------------------------------------------

CInXmlTreeRepra::CInXmlTreeRepra(int nConNum, CString strDataPath)
    : CInXml(nConNum, repra::Module().criterion, strDataPath) {}

CInXmlTreeRepra::CInXmlTreeRepra(int nConNum, CString strDataPath, CNodeOb* pChkTree)
    : CInXml(nConNum, repra::Module().criterion, strDataPath) {
  // A check tree passed in is marked as not owned, and Init then loads none of its own. If it is
  // null, Init falls back to the installed file.
  m_pChkTree = pChkTree;
  m_nOwnChkTree = 0;
  m_nCancel = 0;
}

// Records an entry that could not be imported and reports it. The callback's return value is
// ignored here, because the caller ends the import straight afterwards.
void CInXmlTreeRepra::Leave(const CString& strBinder, const CString& strName, DLVPROGRESSPROC pProc, long lParam) {
  m_leftOut.Add(strBinder + "\\" + strName);
  if (pProc) pProc(lParam, strBinder, strName, 0, 0, 0);
}

int CInXmlTreeRepra::Init() {
  if (m_nConNum <= 0 || m_strDataPath.IsEmpty()) return 0;
  if (!m_pChkTree) {
    CString strPath = NoTrailingDelimiter(GetHomeDir()) + "\\MastSet\\" + d02::XmlChkFile(repra::Module());
    if (!IsFile(strPath)) {
      AfxMessageBox("XMLﾂﾘｰ構成ﾁｪｯｸ用ﾌｧｲﾙが存在しません。\nｱﾌﾟﾘｹｰｼｮﾝの再ｲﾝｽﾄｰﾙを行ってください。", MB_OK);
    } else {
      m_pChkTree = LoadXmlFile(strPath);
      // Marks the check tree as loaded here and not handed in by the caller.
      m_nOwnChkTree = 1;
    }
  }
  return m_pChkTree ? 1 : 0;
}

// Checks for the index file and its DTD directly in the folder. It also stores the folder in
// m_strInFolder, which ImportStart requires, so this has to be called first; the folder is stored
// even when the check fails.
int CInXmlTreeRepra::ChkStructure(CString strFolder) {
  strFolder = NoTrailingDelimiter(strFolder);
  m_strInFolder = strFolder;
  std::string dir = RootDir(strFolder);
  auto plain = [&](const char* name) {
    if (dir.empty()) return false;
    std::string path = dir + "/" + name;
    struct stat st;
    // lstat does not follow symbolic links, so a link with the right name does not count as a
    // file.
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  };
  return plain("INDEX_C.XML") && plain(repra::Module().indexDtd) ? 1 : 0;
}

int CInXmlTreeRepra::CreateDir() {
  // The folder is the importer's own (the input job gives it a fresh one):
  // nothing is deleted here.
  CString strCon = ConstructionFolder();
  MakeFolder(strCon);
  int n = 0;
  const repra::RepraKind* kinds = repra::Kinds(&n);
  for (int i = 0; i < n; ++i) MakeFolder(strCon + "\\" + kinds[i].folder);
  MakeFolder(strCon + "\\日常管理フォルダ");
  return 1;
}

// The caller takes ownership of the node; ImportStart hands it to the new tree.
CNodeOb* CInXmlTreeRepra::GetManageInfo() {
  CNodeOb* pManage = new CNodeOb(CString("manage_info"), nullptr);
  pManage->AddChild("check_flg", "0");
  pManage->AddChild(CString("criterion"), CString(repra::Module().criterion));
  char buf[128] = {0};
  verutils::GetResourceVersionInfo(repra::Module().moduleFile, buf, "FileVersion");
  // Forces a terminator, so a version text that fills the buffer still ends inside it.
  buf[sizeof buf - 1] = 0;
  pManage->AddChild(CString("dll_version"), CString(buf));
  pManage->AddChild("dlv_version", d02::kImportDlvVersion);
  return pManage;
}

// Reads one kind's XML, copies its files into the construction folder and returns a new binder
// owned by the caller. Null means that the progress callback cancelled. A kind whose XML is
// missing or cannot be read gives an empty binder instead, so it does not stop the import.
CNodeOb* CInXmlTreeRepra::ReadKind(const repra::RepraKind& kind, DLVPROGRESSPROC pProc, long lParam) {
  const bool d = kind.drawing;
  auto pBinder = std::make_unique<CNodeOb>(CString(kind.element), nullptr);
  pBinder->AddAtt(CString("data_name"), CString(kind.dataName));
  pBinder->AddAtt(CString("item_type"), CString("binder"));
  CString strFolder = m_strInFolder + "\\" + kind.folder;
  std::string dir = SourceDir(m_strInFolder, strFolder);
  std::string orgDir = SourceDir(m_strInFolder, strFolder + "\\ORG");
  CReadXml reader;
  int nRead = 0;
  if (!dir.empty()) {
    std::string xml = dir + "/" + kind.xml;
    struct stat st;
    if (lstat(xml.c_str(), &st) == 0 && S_ISREG(st.st_mode)) nRead = ReadDelivered(reader, strFolder + "\\" + kind.xml);
  }
  // A negative return from the callback cancels. The call is made even when nothing was read, with
  // 0 as the last argument.
  if (pProc && pProc(lParam, CString(kind.element), CString(), 0, 0, nRead) < 0) {
    m_nCancel = 1;
    return nullptr;
  }
  CNodeOb* pRoot = nRead ? reader.GetObTree() : nullptr;
  if (!pRoot) return pBinder.release();
  std::vector<CNodeOb*> items = Named(pRoot, repra::ItemElement(d));
  int nTotal = static_cast<int>(items.size()), nDone = 0;
  // Progress counts main files and originals together: two items with 1 and 3 originals give a
  // total of 6.
  for (CNodeOb* p : items) nTotal += static_cast<int>(Named(p, repra::OrgElement(d)).size());
  CString strKindDir = ConstructionFolder() + "\\" + kind.folder;
  for (size_t k = 0; k < items.size(); ++k) {
    std::unique_ptr<CNodeOb> pItem(items[k]->CreateClon());
    CString strName = ChildText(pItem.get(), repra::NameElement(d));
    MakeFolder(strKindDir);
    // The name comes from the delivered XML, so it has to be a plain entry name before it is
    // joined to a path; the && chain keeps CopyDelivered from seeing any other.
    BOOL bCopied = !strName.IsEmpty() && IsPlainEntryName(strName) &&
                   CopyDelivered(m_strInFolder, strFolder, dir, strName, strKindDir + "\\" + strName);
    ++nDone;
    if (pProc && pProc(lParam, CString(kind.element), strName, nDone, nTotal, bCopied ? 1 : 0) < 0) {
      m_nCancel = 1;
      return nullptr;
    }
    if (!bCopied) {
      // Left out with its originals, and named.
      m_leftOut.Add(CString(kind.element) + "\\" + strName);
      continue;
    }
    CString strItemFolder;
    // The number is the item's position in the delivered XML, not a count of the items kept. If
    // the second of three items fails to copy, the others get 00000 and 00002.
    strItemFolder.Format("%05d", static_cast<int>(k));
    SetAtt(pItem.get(), "folder_name", strItemFolder);
    SetAtt(pItem.get(), "item_type", CString("hyoudai"));
    CString strRel;
    // The stored path is relative: construction 12 gives documents\Dlv00012, then the kind's
    // folder and the file name.
    strRel.Format("documents\\Dlv%05d\\%s\\%s", m_nConNum, kind.folder, static_cast<LPCTSTR>(strName));
    pItem->AddChild(CString("file_path"), strRel);
    std::vector<CNodeOb*> orgs = Named(pItem.get(), repra::OrgElement(d));
    for (CNodeOb* pOrg : orgs) {
      CString strOrg = ChildText(pOrg, repra::OrgNameElement(d));
      CString strOrgDir = strKindDir + "\\" + strItemFolder;
      MakeFolder(strOrgDir);
      BOOL bOrg = !strOrg.IsEmpty() && IsPlainEntryName(strOrg) &&
                  CopyDelivered(m_strInFolder, strFolder + "\\ORG", orgDir, strOrg, strOrgDir + "\\" + strOrg);
      ++nDone;
      if (pProc && pProc(lParam, CString(kind.element), strOrg, nDone, nTotal, bOrg ? 1 : 0) < 0) {
        m_nCancel = 1;
        return nullptr;
      }
      if (!bOrg) {
        // An original that did not come is left out of the item, and named.
        m_leftOut.Add(CString(kind.element) + "\\" + strOrg);
        // Removing the child inside the loop is possible because orgs is a separate list of
        // pointers.
        pItem->DelChild(pOrg, 1);
        continue;
      }
      CString strOrgRel;
      strOrgRel.Format("documents\\Dlv%05d\\%s\\%s\\%s", m_nConNum, kind.folder, static_cast<LPCTSTR>(strItemFolder),
                       static_cast<LPCTSTR>(strOrg));
      pOrg->AddChild(CString("file_path"), strOrgRel);
    }
    // From here the binder owns the item. On the earlier exits the unique_ptr frees it.
    pBinder->AddChild(pItem.release());
  }
  return pBinder.release();
}

CNodeOb* CInXmlTreeRepra::GetDeliveryData(DLVPROGRESSPROC pProc, long lParam) {
  CNodeOb* pList = new CNodeOb(CString("完成図書データ"), nullptr);
  int n = 0;
  const repra::RepraKind* kinds = repra::Kinds(&n);
  for (int i = 0; i < n; ++i) {
    CNodeOb* p = ReadKind(kinds[i], pProc, lParam);
    if (!p) {
      // On a cancel the partial list is still returned, so the caller has a node to attach to its
      // tree; ImportStart sees m_nCancel afterwards and stops.
      if (m_nCancel) return pList;
      continue;
    }
    pList->AddChild(p);
  }
  return pList;
}

// Numbers a binder's items from 1 and restarts at 1 for the reserve entries and the originals of
// each item. Existing numbers are replaced. Returns 0 when the binder is not found.
int CInXmlTreeRepra::RenumberItems(CNodeOb* pTree, CString strBinderPath, bool bDrawing) {
  CNodeOb* pBinder = pTree && !strBinderPath.IsEmpty() ? pTree->GetChildByPath(strBinderPath) : nullptr;
  if (!pBinder) return 0;
  int i = 0;
  for (CNodeOb* pItem : Named(pBinder, repra::ItemElement(bDrawing))) {
    CString no;
    no.Format("%d", ++i);
    SetAtt(pItem, "no", no);
    int r = 0;
    // An item without this child gives a null parent, for which Named returns an empty list.
    for (CNodeOb* pReserve : Named(pItem->GetChild("その他"), "予備")) {
      no.Format("%d", ++r);
      SetAtt(pReserve, "no", no);
    }
    int o = 0;
    for (CNodeOb* pOrg : Named(pItem, repra::OrgElement(bDrawing))) {
      no.Format("%d", ++o);
      SetAtt(pOrg, "no", no);
    }
  }
  return 1;
}

// Imports a whole delivery into a new tree and saves it. Returns 1 on success, 0 when no input
// folder is set or the file cannot be saved, and -1 when the user cancels.
int CInXmlTreeRepra::ImportStart(CString, DLVPROGRESSPROC pProc, long lParam) {
  if (m_strInFolder.IsEmpty()) return 0;
  m_leftOut.RemoveAll();
  // A tree left by an earlier run is freed before the new one replaces it.
  delete m_pNewTree;
  m_pNewTree = new CNodeOb(CString("dlvdata"), nullptr);
  m_pNewTree->AddChild(GetManageInfo());
  m_pNewTree->AddChild(GetDeliveryData(pProc, lParam));
  // Tested before the fitting and the write, so a cancelled import saves no data file.
  if (m_nCancel) return -1;
  CExactTree fit(m_pNewTree, m_pChkTree);
  fit.Eliminate();
  fit.FillUp();
  int n = 0;
  const repra::RepraKind* kinds = repra::Kinds(&n);
  // Numbering follows the fitting, so the numbers are set on the tree in the form in which it is
  // saved.
  for (int i = 0; i < n; ++i) RenumberItems(m_pNewTree, BinderPath(kinds[i]), kinds[i].drawing);
  CString strDlv;
  strDlv.Format("%s\\Dlv%05d.dlv", static_cast<LPCTSTR>(ConstructionFolder()), m_nConNum);
  if (!CWriteXml(m_pNewTree, CString()).WriteFile(strDlv, 0)) {
    AfxMessageBox("取り込んだデータファイルを保存できませんでした。", MB_OK);
    return 0;
  }
  RememberFile(strDlv);
  return 1;
}

// Adds the chosen items of another delivery folder to an existing binder and copies their files.
// Unlike ReadKind it gives up at the first file that cannot be copied. Items added before that
// point stay in the binder, so the caller has to undo them, as ImportPartData does.
int CInXmlTreeRepra::ImportShiryouData(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, bool bDrawing,
                                       CString strKindFolder, DLVPROGRESSPROC pProc, long lParam) {
  if (!pBinder || !pItems || strFolder.IsEmpty()) return 0;
  strFolder = NoTrailingDelimiter(strFolder);
  std::string dir = RootDir(strFolder);
  std::string orgDir = SourceDir(strFolder, strFolder + "\\ORG");
  int nTotal = pItems->GetCount(), nDone = 0;
  for (int i = 0; i < pItems->GetCount(); ++i)
    if (CNodeOb* p = pItems->GetObjectA(i)) nTotal += static_cast<int>(Named(p, repra::OrgElement(bDrawing)).size());
  CString strKindDir = ConstructionFolder() + "\\" + strKindFolder;
  int nFolder = -1;
  for (int i = 0; i < pItems->GetCount(); ++i) {
    // Checked again for each item, because every pass adds one to the binder.
    if (!CBaseDoc::ChkAddFileCnt(pBinder, repra::kOneLimit, CString(), 1)) return 0;
    CNodeOb* pSrc = pItems->GetObjectA(i);
    if (!pSrc) continue;
    std::unique_ptr<CNodeOb> pItem(pSrc->CreateClon());
    // The source's attributes and stored paths belong to the other folder; item_type, folder_name
    // and file_path are set anew below.
    DeleteAllAtt(pItem.get());
    DeleteFilePath(pItem.get());
    CString strName = ChildText(pItem.get(), repra::NameElement(bDrawing));
    CString strDest = strKindDir + "\\" + strName;
    MakeFolder(strKindDir);
    if (!strName.IsEmpty() && IsPlainEntryName(strName)) CStrChk::ChkSameFileName(strDest, 0);
    BOOL bCopied = !strName.IsEmpty() && IsPlainEntryName(strName) &&
                   CopyDelivered(strFolder, strFolder, dir, strName, strDest);
    SetAtt(pItem.get(), "item_type", CString("hyoudai"));
    CBaseDoc::SetFolderName(pBinder, pItem.get(), nFolder);
    ++nFolder;
    if (!bCopied) {
      Leave(pBinder->EleName(), strName, pProc, lParam);
      AfxMessageBox("error : CInXmlTreeRepra::ImportShiryouData", MB_OK);
      return 0;
    }
    // The name is taken from strDest as it stands after the same-name check, not from strName, so
    // the stored path matches the file that was written.
    CString strCopied = strDest.Mid(std::max(strDest.ReverseFind('\\'), strDest.ReverseFind('/')) + 1);
    ++nDone;
    CString strMsg;
    strMsg.Format("%s 取り込み成功\n", static_cast<LPCTSTR>(strCopied));
    if (pProc) pProc(lParam, CString(repra::ItemElement(bDrawing)), strMsg, nDone, nTotal, i);
    CString strRel;
    strRel.Format("documents\\Dlv%05d\\%s\\%s", m_nConNum, static_cast<LPCTSTR>(strKindFolder),
                  static_cast<LPCTSTR>(strCopied));
    pItem->AddChild(CString("file_path"), strRel);
    // Read back from the attribute, so SetFolderName must already have run for this item.
    CString strItemFolder = Att(pItem.get(), "folder_name");
    CString strOrgDir = strKindDir + "\\" + strItemFolder;
    for (CNodeOb* pOrg : Named(pItem.get(), repra::OrgElement(bDrawing))) {
      CString strOrg = ChildText(pOrg, repra::OrgNameElement(bDrawing));
      CString strOrgDest = strOrgDir + "\\" + strOrg;
      MakeFolder(strOrgDir);
      if (!strOrg.IsEmpty() && IsPlainEntryName(strOrg)) CStrChk::ChkSameFileName(strOrgDest, 0);
      BOOL bOrg = !strOrg.IsEmpty() && IsPlainEntryName(strOrg) &&
                  CopyDelivered(strFolder, strFolder + "\\ORG", orgDir, strOrg, strOrgDest);
      // The item is not yet in the binder here, so returning frees the clone and leaves the binder
      // without it.
      if (!bOrg) {
        Leave(pBinder->EleName(), strOrg, pProc, lParam);
        AfxMessageBox("error : CInXmlApart::ImportShiryouData", MB_OK);
        return 0;
      }
      ++nDone;
      CString strOrgCopied = strOrgDest.Mid(std::max(strOrgDest.ReverseFind('\\'), strOrgDest.ReverseFind('/')) + 1);
      strMsg.Format("%s 取り込み成功\n", static_cast<LPCTSTR>(strOrgCopied));
      if (pProc) pProc(lParam, CString(repra::ItemElement(bDrawing)), strMsg, nDone, nTotal, i);
      CString strOrgRel;
      strOrgRel.Format("documents\\Dlv%05d\\%s\\%s\\%s", m_nConNum, static_cast<LPCTSTR>(strKindFolder),
                       static_cast<LPCTSTR>(strItemFolder), static_cast<LPCTSTR>(strOrgCopied));
      pOrg->AddChild(CString("file_path"), strOrgRel);
    }
    pBinder->AddChild(pItem.release());
  }
  return 1;
}

// Imports selected items into one kind's binder of an open tree. It returns 1 when every item came
// in and the binder was renumbered, otherwise 0.
int CInXmlTreeRepra::ImportPartData(CString strKind, CString strFolder, CNodeOb* pTree, CNodeList* pItems,
                                    DLVPROGRESSPROC pProc, long lParam) {
  const repra::RepraKind* k = repra::FindKind(strKind);
  if (!k || strFolder.IsEmpty() || !pTree) return 0;
  CNodeOb* pBinder = pTree->GetChildByPath(BinderPath(*k));
  if (!pBinder) return 0;
  // What the binder held before: an import that stops early leaves it so,
  // and takes back the files it copied.
  std::unique_ptr<CNodeOb> pBefore(pBinder->CreateClon());
  m_leftOut.RemoveAll();
  if (ImportShiryouData(pBinder, pItems, strFolder, k->drawing, k->folder, pProc, lParam) != 1) {
    DeleteData();
    pBinder->DelAllChild(1);
    // The restored children are fresh clones, so node pointers taken from this binder before the
    // call no longer belong to it.
    for (int i = 0; i < pBefore->GetChildCnt(); ++i) pBinder->AddChild(pBefore->GetChild(i)->CreateClon());
    return 0;
  }
  // Without a check tree the fitting is skipped, but the items are still numbered.
  if (m_pChkTree) {
    CExactTree(m_pChkTree).Eliminate(strKind, pBinder);
    CExactTree(m_pChkTree).FillUp(strKind, pBinder);
  }
  // Numbers the whole binder, not just the new items: with three items already there, two added
  // ones become 4 and 5.
  RenumberItems(pTree, BinderPath(*k), k->drawing);
  return 1;
}
