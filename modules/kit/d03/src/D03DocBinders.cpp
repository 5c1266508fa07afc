// Binders of the family's data tree: file lists, delivered file places,
// repairs, export and import of chosen items, checks of imported data, the
// construction kinds of drawings and the deletion of meeting records.
#include <afxwin.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "D03Convert.h"
#include "D03Doc.h"
#include "D03Nodes.h"
#include "DataTreeChk.h"
#include "ExactTree.h"
#include "InXml.h"
#include "LeftViewBase.h"
#include "NoSortNode.h"
#include "NodeOb.h"
#include "OutXml.h"
#include "KitDoc.h"
#include "ApiKijyun.h"
#include "win/pathstat.h"
#include "xml/filestate.h"

namespace {

using d03::Att;
using d03::ChildText;
using d03::Elements;
using d03::IsElement;
using modkit::Report;

// Path from the root of m_pTreeData, with a backslash between element names, to the node whose
// children are the binders.
const char kBinderList[] = "dlvdata\\完成図書データ";
const char kOrgFile[] = "オリジナルファイル情報";

// Renames the named child of every original-file record of the binder's
// items, reporting each change.
void RenameInRecords(CNodeOb* pData, const CString& strOld, const CString& strNew, const CString& strKind,
                     DLVPROGRESSPROC pProc, long lUser) {
  // Walks three levels: the binder's items, their original-file records, and the matching children
  // of each record. Sub-folders are not entered, so for othrs the caller passes each sub-folder as
  // pData.
  for (CNodeOb* pItem : Elements(pData))
    for (CNodeOb* pEntry : Elements(pItem, kOrgFile))
      for (CNodeOb* pOld : Elements(pEntry, strOld)) {
        // Only the element name changes. Its text, such as a file name, stays and is quoted in the
        // message.
        pOld->SetEleName(strNew);
        CString strText, strMsg;
        pOld->GetChildText(&strText);
        strMsg.Format("%sの<%s>を<%s>に変更しました。\n", static_cast<LPCTSTR>(strText),
                      static_cast<LPCTSTR>(strOld), static_cast<LPCTSTR>(strNew));
        Report(pProc, lUser, strKind, strMsg);
      }
}


// The work-type table as last read by this thread, read again when the file
// changed: an import asks it for every drawing it reads.
CNodeOb* ConTypeTable(const CString& strPath, const struct stat& st) {
  struct Cached {
    CString path;
    pfxml::FileState state;
    std::unique_ptr<CNodeOb> table;
  };
  // Each thread has its own table, so no lock is needed. The cache owns the tree: callers must not
  // delete it, nor keep the pointer past a later call, which may replace it.
  thread_local Cached cache;
  if (!cache.table || cache.path != strPath || !cache.state.Same(st)) {
    // A failed read leaves a null table, and the test above then tries the file again on the next
    // call.
    cache.table.reset(LoadXmlFile(strPath));
    cache.path = strPath;
    // A table written just now is read again next time.
    pfxml::FileState state(st);
    cache.state = state.Settled() ? state : pfxml::FileState();
  }
  return cache.table.get();
}

// The work-type table's file, or empty (after the message) when it is
// missing.
CString ConTypeFile(CD03Doc& doc, struct stat& st) {
  // st is filled for the caller to hand on to ConTypeTable, and may be used only when the returned
  // path is not empty. A directory of that name counts as missing.
  CString strPath = doc.GetConfigPathName(d03::kConTypeFile);
  if (!win::StatPath(strPath, st) || S_ISDIR(st.st_mode)) {
    AfxMessageBox("図書設定ファイルが存在しません。アプリケーションの再インストールを行ってください。", MB_OK);
    return CString();
  }
  return strPath;
}

// A drawing's work-type summary, from its added work types or the table.
void FillConType(CD03Doc& doc, CNodeOb* pDraw, const CString& strCriterion, const CString& strPath,
                 const struct stat& st) {
  // The number is used in two forms: as an integer to choose the range, and as text to find the
  // table entry. A drawing with 05 is in the same range as one with 5, but does not match a table
  // entry written 5. A number in neither range leaves the drawing unchanged.
  CString strNumber = ChildText(pDraw, "対象工種-数値");
  int n = std::atoi(strNumber);
  if (d03::IsAddedWorkType(doc.Module(), n)) {
    CString strSummary;
    doc.GetAddConType(pDraw, n, strSummary);
    d03::SetAtt(pDraw, "対象工種-概要", strSummary);
  } else if (d03::IsStandardWorkType(doc.Module(), n)) {
    if (CNodeOb* pTypes = ConTypeTable(strPath, st)) {
      for (CNodeOb* pSection : Elements(pTypes)) {
        // The table has sections for several criteria, and the same number may stand in more than
        // one, so only the section of the wanted criterion is read.
        if (Att(pSection, "criterion") != strCriterion) continue;
        for (CNodeOb* pEntry : Elements(pSection))
          if (Att(pEntry, "入力数値") == strNumber) pDraw->AddChild(CString("対象工種-概要"), Att(pEntry, "対象工種"));
      }
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Tables

char** CD03Doc::GetDataName() { return d03::BinderDataNames(m_module); }
char** CD03Doc::GetDataNameJp() { return d03::BinderElements(m_module); }
// The result is the size of the tables given by GetDataName and GetDataNameJp, not the number of
// binders: with 8 rows it is 9. A loop must expect the empty last entry.
int CD03Doc::GetDataCnt() {
  int n = 0;
  d03::Binders(m_module, &n);
  return n + 1;  // with the table's empty end entry
}

// Adds up the children of each binder in the module's table, leaving out spec. The break counts
// only the first element of a name, so binders with 3 and 4 children give 7.
int CD03Doc::GetHyoudaiAllCnt() {
  if (!m_pTreeData) return 0;
  CNodeOb* pList = m_pTreeData->GetChildByPath(kBinderList);
  int n = 0, nRows = 0;
  const d03::BinderRow* rows = d03::Binders(m_module, &nRows);
  for (int i = 0; i < nRows; ++i) {
    if (CString(rows[i].dataName) == "spec") continue;
    for (CNodeOb* pBinder : Elements(pList, rows[i].element)) {
      n += pBinder->GetChildCnt();
      break;
    }
  }
  return n;
}

// ---------------------------------------------------------------------------
// File lists and delivered file places

int CD03Doc::GetDataFileNodeList(CString strDataName, CNodeOb* pData, CNodeList* pList) {
  // A missing argument gives -1, which keeps it apart from 0, a binder without files.
  if (strDataName.IsEmpty() || !pData || !pList) return -1;
  COutXml* pOwn = NewWriter(nullptr, m_strDataPath, m_nConNum, nullptr);
  modkit::CListWriter fallback;
  // The module's writer is preferred, with a local one standing in when none is made. Only pOwn is
  // deleted at the end, since fallback lives on the stack.
  COutXml* pWriter = pOwn ? pOwn : &fallback;
  const d03::BinderRow* pRow = d03::FindBinder(m_module, strDataName);
  if (strDataName == "drawings" || strDataName == "drawingf")
    pWriter->GetDrawingFileDataAry(pData, nullptr, nullptr, nullptr, "図面ファイル名", 0, pList);
  else if (strDataName == "othrs")
    pWriter->GetOthrsFileDataAry(pData, nullptr, nullptr, nullptr, pList);
  else if (pRow && pRow->orgName)
    pWriter->GetHyoudaiFileDataAry_16(pData, nullptr, nullptr, nullptr, pRow->orgName, pList);
  delete pOwn;
  return pList->GetCount();
}

CString CD03Doc::GetFilePathName(CString strFolder, CString strDataName, CNodeOb* pFile) {
  if (strDataName.IsEmpty() || strFolder.IsEmpty() || !pFile) return CString();
  CString strName;
  pFile->GetChildText(&strName);
  while (strFolder.Right(1) == "\\") strFolder.Delete(strFolder.GetLength() - 1);
  CString s;
  if (strDataName == "drawings" || strDataName == "drawingf" || strDataName == "spec") {
    s.Format("%s\\%s", static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(strName));
  } else if (strDataName == "othrs") {
    // The name lies in a record of an item of a sub-folder.
    CNodeOb* pSub = pFile->GetParentPtr() ? pFile->GetParentPtr()->GetParentPtr() : nullptr;
    // Third step up: the file name's parent is the record, then comes the item, then the
    // sub-folder. Each step allows for a node that has no parent.
    pSub = pSub ? pSub->GetParentPtr() : nullptr;
    s.Format("%s\\%s\\%s", static_cast<LPCTSTR>(strFolder),
             static_cast<LPCTSTR>(ChildText(pSub, "その他サブフォルダ名")), static_cast<LPCTSTR>(strName));
  } else {
    s.Format("%s\\ORG\\%s", static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(strName));
  }
  return s;
}

// ---------------------------------------------------------------------------
// Repairs

int CD03Doc::RepairBinder(CNodeOb* pBinder) {
  // Repairs in two steps: FillUp works on pBinder with the check tree, then the reader's repair
  // for that kind runs. The result is 1 for any non-null binder, even if its data_name is not in
  // the module's table and the second step is skipped.
  if (!pBinder) return 0;
  CString strData = Att(pBinder, "data_name");
  if (m_pXmlChkData) CExactTree(m_pXmlChkData).FillUp(strData, pBinder);
  const d03::BinderRow* pRow = d03::FindBinder(m_module, strData);
  CInXml* pReader = pRow ? NewReader(0, CString(), nullptr) : nullptr;
  if (pReader) {
    // The repair functions get the whole m_pTreeData and the data name, not pBinder, so the binder
    // is expected to belong to this document's tree.
    CString strItem = pRow->item;
    if (strData == "drawings")
      pReader->RepairDrawings(m_pTreeData, strData, strItem);
    else if (strData == "spec")
      pReader->RepairSpec(m_pTreeData, strData, strItem);
    else if (strData == "plan")
      pReader->RepairPlan(m_pTreeData, strData, strItem);
    else if (strData == "drawingf")
      pReader->RepairDrawingf(m_pTreeData, strData, strItem);
    else if (strData == "othrs")
      pReader->RepairOthrs16(m_pTreeData, strData, strItem);
    else
      RepairItems(pReader, strData, strItem);
    delete pReader;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Export

int CD03Doc::ExportXml(CString strDataName, CString strFolder, COutXml* pOut, CString& strFileName) {
  // strFileName works both ways: the module's name for the kind replaces it, and when the module
  // has none the caller's name is used. ExportDtd follows the same rule.
  CString strXml = d03::XmlOf(m_module, strDataName);
  if (!strXml.IsEmpty()) strFileName = strXml;
  return modkit::ExportKindXml(pOut, strFolder, strFileName);
}

int CD03Doc::ExportDtd(CString strDataName, CString strFolder, COutXml* pOut, CString& strFileName) {
  CString strDtd = d03::DtdOf(m_module, strDataName);
  if (!strDtd.IsEmpty()) strFileName = strDtd;
  return modkit::ExportKindDtd(pOut, strFolder, strFileName, strDataName);
}

// Exports from a separate copy of the chosen items, so the document's tree is not what the writer
// works on. It returns 0 only when the first writer cannot be made; 1 does not tell whether
// anything was written.
int CD03Doc::DataExport(CString strDataName, CString strFolder, CDWordArray& items, DLVPROGRESSPROC pProc,
                        long lUser) {
  // This writer serves only to load the check tree. The tree outlives it and belongs to this
  // function, which deletes it below.
  COutXml* pLoader = NewWriter(nullptr, m_strDataPath, m_nConNum, nullptr);
  if (!pLoader) return 0;
  CNodeOb* pChk = pLoader->LoadXmlChkTree();
  delete pLoader;
  CNodeOb* pCopy = GetSelectNewData(strDataName, items);
  COutXml* pWriter = NewExportWriter(strDataName, pCopy, pChk);
  if (pWriter) DataExportCom(strDataName, strFolder, pWriter, pProc, lUser);
  // The writer was built on pCopy and pChk, so it goes first and the two trees after it.
  delete pWriter;
  delete pChk;
  delete pCopy;
  return 1;
}

// ---------------------------------------------------------------------------
// Import

void CD03Doc::RenameOrgFileName(CString strDataName, CNodeOb* pData, DLVPROGRESSPROC pProc, long lUser) {
  if (strDataName == "meet")
    RenameInRecords(pData, "オリジナルファイル名", "打合せ簿オリジナルファイル名", strDataName, pProc, lUser);
  else if (strDataName == "plan")
    RenameInRecords(pData, "オリジナルファイル名", "施工計画書オリジナルファイル名", strDataName, pProc, lUser);
}

// For meet and plan the common name gets the binder's prefix, but for othrs the change runs the
// other way: その他資料 is taken off the front. The records of othrs lie one level deeper, hence the
// loop over sub-folders.
void CD03Doc::RenameOrgFileVersion(CString strDataName, CNodeOb* pData, DLVPROGRESSPROC pProc, long lUser) {
  const CString strCommon = "オリジナルファイル作成ソフトバージョン情報";
  if (strDataName == "meet")
    RenameInRecords(pData, strCommon, "打合せ簿" + strCommon, strDataName, pProc, lUser);
  else if (strDataName == "plan")
    RenameInRecords(pData, strCommon, "施工計画書" + strCommon, strDataName, pProc, lUser);
  else if (strDataName == "othrs")
    for (CNodeOb* pSub : Elements(pData, "サブフォルダ情報"))
      RenameInRecords(pSub, "その他資料" + strCommon, strCommon, strDataName, pProc, lUser);
}

// Brings imported data into the current form, then counts the tags that do not fit. Repairs and
// renames come before the check, since old names would otherwise be counted as wrong. Returns that
// count, or 0 without data.
int CD03Doc::ChkDataStructure(CString strDataName, CNodeOb* pData, DLVPROGRESSPROC pProc, long lUser, int n1,
                              int n2) {
  if (!pData) return 0;
  if (strDataName == "othrs") {
    if (ChkOldOthrsData(pData)) {
      RepairOldOthrsData(pData);
      Report(pProc, lUser, strDataName, "旧基準(H13)データです。\n");
    } else {
      RepairNewOthrsData(pData);
    }
  }
  RenameOrgFileName(strDataName, pData, pProc, lUser);
  RenameOrgFileVersion(strDataName, pData, pProc, lUser);
  if (strDataName == "drawings" || strDataName == "drawingf") AddDrawScaleNode16(pData);
  CNodeOb* pDef = m_pXmlChkData ? m_pXmlChkData->GetChild(static_cast<LPCTSTR>(strDataName)) : nullptr;
  CNodeList found(0);
  int nCount = CDataTreeChk(nullptr, nullptr).ChkUnNesNode(strDataName, pData, pDef, &found, pProc, lUser, n1, n2);
  if (nCount > 0) {
    CString strMsg;
    strMsg.Format("不正または適用する基準に不適切なタグが %d 個ありました\n", nCount);
    Report(pProc, lUser, strDataName, strMsg);
  }
  if (strDataName == "drawings" || strDataName == "drawingf") {
    // The table's file is looked for once for the binder, not once a drawing.
    const CString strCriterion = GetKijyunNameFromCriterion(m_module.criterion);
    struct stat st;
    CString strPath;
    for (CNodeOb* pDraw : Elements(pData, "図面情報")) {
      // strPath stays empty until the first drawing, so a binder without drawings never asks for
      // the file. If the file is missing the loop ends at once and the message appears one time,
      // not for each drawing.
      if (strPath.IsEmpty() && (strPath = ConTypeFile(*this, st)).IsEmpty()) break;
      FillConType(*this, pDraw, strCriterion, strPath, st);
    }
  }
  return nCount;
}

int CD03Doc::DataImport(CString strDataName, CString strFolder, CNodeList* pItems, DLVPROGRESSPROC pProc,
                        long lUser) {
  CInXml* pReader = NewReader(m_nConNum, m_strDataPath, m_pXmlChkData);
  if (!pReader) return 0;
  pReader->Init();
  int nResult = pReader->ImportPartData(strDataName, strFolder, m_pTreeData, pItems, pProc, lUser);
  // Reads what was left out from the reader itself, so it has to come before the delete.
  if (nResult > 0) modkit::ReportLeftOut(*pReader, pProc, lUser, strDataName);
  delete pReader;
  // With a left view, success is always returned as 1; without one the reader's own positive
  // result comes back. Callers should test for greater than 0, not for 1.
  if (nResult > 0 && GetLeftViewPtr()) {
    GetLeftViewPtr()->UpdateChildItem(nullptr);
    return 1;
  }
  return nResult;
}

// ---------------------------------------------------------------------------
// Unentered items and renumbering

int CD03Doc::NoInpChk(CNoInpList* pResult) {
  // The findings are handed back through pResult alone; the return value is 0 whatever was found.
  CNoInpChkD03 chk(m_pTreeData, m_pXmlChkData);
  chk.Start(pResult);
  AddConstructionFindings(GetConNum(), pResult);
  return 0;
}

// Checks only the chosen items, on a temporary copy. Returns 1 when the check ran, whether or not
// it found something, and 0 when the kind has no definition or no copy was made.
int CD03Doc::NoInpChk(CString strDataName, CDWordArray& items, CNoInpList* pResult) {
  CNodeOb* pDef = m_pXmlChkData ? m_pXmlChkData->GetChild(static_cast<LPCTSTR>(strDataName)) : nullptr;
  if (!pDef) return 0;
  CNodeOb* pCopy = GetSelectNewData(strDataName, items);
  int nResult = 0;
  if (pCopy) {
    // No trees are given to the constructor because CheckData receives both the data and its
    // definition directly.
    CNoInpChkD03 chk(nullptr, nullptr);
    chk.CheckData(pCopy, pDef, pResult);
    nResult = 1;
  }
  delete pCopy;
  return nResult;
}

// Numbers the items by their place in the list, so three items get no 1, 2 and 3 whatever they had
// before.
void CD03Doc::UpdateIndexData(CString, CNodeList* pItems) {
  if (!pItems) return;
  for (int i = 0; i < pItems->GetCount(); ++i) {
    CString no;
    no.Format("%d", i + 1);
    d03::SetAtt(pItems->GetObjectA(i), "no", no);
  }
  // The parent is taken from the last item alone, so all items of the list should be children of
  // one node. The numbers are set before the sort so that it works on the new ones.
  CNodeOb* pParent = pItems->GetTail() ? pItems->GetTail()->GetParentPtr() : nullptr;
  if (pParent) CNoSortNode().SortNode(pParent);
  UpdateAllViews(nullptr, 1229, pParent);
}

// ---------------------------------------------------------------------------
// Construction kinds of drawings

int CD03Doc::SetConType(CNodeOb* pDraw, CString strCriterion) {
  // The table file is required even for an added work type, which does not read it. A result of 1
  // means the file is there, not that a summary was found for the drawing.
  struct stat st;
  CString strPath = ConTypeFile(*this, st);
  if (strPath.IsEmpty()) return 0;
  if (pDraw) FillConType(*this, pDraw, strCriterion, strPath, st);
  return 1;
}

// ---------------------------------------------------------------------------
// Deleting items

void CD03Doc::DelUpLowMeetSerial(CNodeOb* pItem) {
  // Meeting records are linked by folder name through their serial nodes. If B has A above and C
  // below, deleting B removes the lower link of A and the upper link of C; A and C are not joined
  // to each other.
  CNodeOb* pSerial = pItem ? pItem->GetChild("シリアル番号") : nullptr;
  CNodeOb* pParent = pItem ? pItem->GetParentPtr() : nullptr;
  if (!pSerial || !pParent) return;
  CString strUpper = Att(pSerial, "上位打合せ簿シリアル番号");
  CString strLower = Att(pSerial, "下位打合せ簿シリアル番号");
  for (CNodeOb* pOther : Elements(pParent)) {
    CNodeOb* pOtherSerial = pOther->GetChild("シリアル番号");
    if (!pOtherSerial) continue;
    CString strFolder = Att(pOther, "folder_name");
    // The test for an empty link keeps a record without a folder_name from matching an item that
    // has no neighbour on that side.
    if (!strUpper.IsEmpty() && strFolder == strUpper) pOtherSerial->DelAtt(CString("下位打合せ簿シリアル番号"), 1);
    if (!strLower.IsEmpty() && strFolder == strLower) pOtherSerial->DelAtt(CString("上位打合せ簿シリアル番号"), 1);
  }
}

void CD03Doc::DelChildOrgFileNode(CNodeOb* pParent, CNodeList* pItems) {
  if (!pParent || !pItems) return;
  // Must run before the base class removes the items, because the links are read from each item
  // and its siblings are found through its parent. Items without a serial node are passed over.
  for (int i = 0; i < pItems->GetCount(); ++i) DelUpLowMeetSerial(pItems->GetObjectA(i));
  CBaseDoc::DelChildOrgFileNode(pParent, pItems);
}
