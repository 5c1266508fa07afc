// Binders of the mechanical-works data tree: their checks and repairs, the
// search by data name, export and import of chosen items and the checks of
// imported data.
#include <afxwin.h>

#include <algorithm>
#include <cstring>

#include "DataImportDlg.h"
#include "MechNodes.h"
#include "DataTreeChk.h"
#include "ExactTree.h"
#include "InXml.h"
#include "LeftViewBase.h"
#include "MechConvert.h"
#include "MechDoc.h"
#include "NoSortNode.h"
#include "NodeOb.h"
#include "OutXml.h"
#include "KitDoc.h"

namespace {

using mech::Att;
using mech::ChildText;
using mech::IsElement;
using modkit::Report;

// Path from the tree's root to the element that holds the binders. ChkBinder, CorrectBinder,
// ChkLastBinder and GetDataNode start from it and give up when nothing is found there.
const char kBinderList[] = "dlvdata\\完成図書データ";
const char kOrgFile[] = "オリジナルファイル情報";

// Counts element children only, so nIndex is a position among elements, not a child index. With
// the children text, A, text, B, index 1 gives B. A null parent or an index past the last element
// gives nullptr.
CNodeOb* ElementAt(CNodeOb* p, int nIndex) {
  int n = 0;
  for (int i = 0; p && i < p->GetChildCnt(); ++i) {
    CNodeOb* c = p->GetChild(i);
    if (!IsElement(c)) continue;
    if (n++ == nIndex) return c;
  }
  return nullptr;
}

int ElementCount(CNodeOb* p) {
  int n = 0;
  for (int i = 0; p && i < p->GetChildCnt(); ++i)
    if (IsElement(p->GetChild(i))) ++n;
  return n;
}

// The new node is not yet in a tree; both callers hand it straight to AddChild. The data_name set
// here is what GetDataNode later searches by, and item_type "binder" is what it demands of a
// nested binder.
CNodeOb* NewBinder(const char* element, const char* dataName) {
  CNodeOb* p = new CNodeOb(CString(element), nullptr);
  p->AddAtt(CString("data_name"), CString(dataName));
  p->AddAtt(CString("item_type"), CString("binder"));
  return p;
}

// Inserts the missing binders of a table at their positions, trailing
// positions only.
void FillTable(CNodeOb* pParent, char** elements, char** dataNames) {
  // The tables end with an empty string. A position is missing only when there are fewer than i +
  // 1 elements, so the appended binder lands exactly at i: with one element and three rows, rows 1
  // and 2 are added. An element of another name at a position is left as it is.
  for (int i = 0; elements[i][0]; ++i)
    if (!ElementAt(pParent, i)) pParent->AddChild(NewBinder(elements[i], dataNames[i]));
}

// The folder of the ledger files beside the imported ledger XML.
CString FolderOf(const CString& strPath) {
  // ReverseFind gives -1 for a separator that is absent, so the larger result is the last
  // separator of either sort: "C:\a/b.xml" gives "C:\a". A bare file name gives an empty string.
  int n = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
  return n < 0 ? CString() : strPath.Left(n);
}

}  // namespace

// ---------------------------------------------------------------------------
// File lists and delivered file places

int CMechDoc::GetDataFileNodeList(CString strDataName, CNodeOb* pData, CNodeList* pList) {
  // Missing arguments give -1, which sets them apart from a list with nothing in it, 0.
  if (strDataName.IsEmpty() || !pData || !pList) return -1;
  COutXml* pOwn = NewWriter(nullptr, m_strDataPath, m_nConNum, nullptr);
  modkit::CListWriter fallback;
  // Without a writer of this document's own, a plain list writer collects the nodes. pWriter only
  // borrows; pOwn is the one to delete, and deleting it when null does nothing.
  COutXml* pWriter = pOwn ? pOwn : &fallback;
  if (strDataName == "drawings" || strDataName == "d_drawf") {
    pWriter->GetDrawingFileDataAry(pData, nullptr, nullptr, nullptr, "図面ファイル名", 0, pList);
  } else if (const mech::BinderRow* pRow = mech::FindBinder(strDataName)) {
    // For "spec", for a row without an item element and for an unknown name no writer is called,
    // so the returned count is whatever pList held on entry.
    if (pRow->item && strDataName != "spec")
      pWriter->GetHyoudaiFileDataAry(pData, nullptr, nullptr, nullptr, "オリジナルファイル名", pList, 1);
  }
  delete pOwn;
  return pList->GetCount();
}

// Builds the path of a delivered file from its kind. With folder "D:\out\" and name "a.doc",
// "meet" and "plan" give "D:\out\ORG\a.doc", "othrs" uses the file's own subfolder, and other
// kinds give "D:\out\a.doc". Trailing backslashes go first so that none is doubled.
CString CMechDoc::GetFilePathName(CString strFolder, CString strDataName, CNodeOb* pFile) {
  if (strDataName.IsEmpty() || strFolder.IsEmpty() || !pFile) return CString();
  CString strName;
  pFile->GetChildText(&strName);
  while (strFolder.Right(1) == "\\") strFolder.Delete(strFolder.GetLength() - 1);
  CString s;
  if (strDataName == "meet" || strDataName == "plan") {
    s.Format("%s\\ORG\\%s", static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(strName));
  } else if (strDataName == "othrs") {
    // The foldername attribute is used up here: it is removed once the path is built. A second
    // call for the same node would find none and fall back to ORG, so keep the first result.
    CString strSub = Att(pFile, "foldername");
    if (strSub.IsEmpty()) strSub = "ORG";
    s.Format("%s\\%s\\%s", static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(strSub),
             static_cast<LPCTSTR>(strName));
    pFile->DelAtt(CString("foldername"), 1);
  } else {
    s.Format("%s\\%s", static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(strName));
  }
  return s;
}

// Both signs are needed for 1: a その他資料情報 child and DTD_version "01". A binder without such a child
// gives 0 whatever its version says.
int CMechDoc::ChkOldOthrsData(CNodeOb* pBinder) {
  if (!pBinder || !pBinder->GetChild("その他資料情報")) return 0;
  return Att(pBinder, "DTD_version") == "01" ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Repairs and binder checks

int CMechDoc::RepairBinder(CNodeOb* pBinder) {
  // Returns 0 only for a null binder. A binder whose kind has no table row or no item element
  // still gives 1, after the general fill-up alone.
  if (!pBinder) return 0;
  CString strData = Att(pBinder, "data_name");
  // The general fill-up from the check tree comes before the repair by kind, which therefore works
  // on the completed binder. Without a check tree this step is left out.
  if (m_pXmlChkData) CExactTree(m_pXmlChkData).FillUp(strData, pBinder);
  const mech::BinderRow* pRow = mech::FindBinder(strData);
  // The reader is made just for its repair methods, hence the zero number and the empty path.
  // Those methods get the whole document tree and the data name, not pBinder, so the binder must
  // belong to m_pTreeData.
  CInXml* pReader = pRow && pRow->item ? NewReader(0, CString(), m_pXmlChkData) : nullptr;
  if (pReader) {
    CString strItem = pRow->item;
    if (strData == "drawings")
      pReader->RepairDrawings(m_pTreeData, strData, strItem);
    else if (strData == "spec")
      pReader->RepairSpec(m_pTreeData, strData, strItem);
    else if (strData == "meet")
      pReader->RepairMeet(m_pTreeData, strData, strItem);
    else if (strData == "plan")
      pReader->RepairPlan(m_pTreeData, strData, strItem);
    else if (strData == "othrs")
      pReader->RepairOthrs(m_pTreeData, strData, strItem);
    else
      RepairItems(pReader, m_pTreeData, strData, strItem);
    delete pReader;
  }
  return 1;
}

char** CMechDoc::GetDataName() { return mech::BinderDataNames(); }
char** CMechDoc::GetDataNameJp() { return mech::BinderElements(); }

// Returns 1 only if each table row finds its element at the same position with the same name.
// Elements after the last row are not looked at. CorrectBinder, in contrast, adds what is missing
// but renames nothing.
int CMechDoc::ChkBinder() {
  CNodeOb* pList = m_pTreeData ? m_pTreeData->GetChildByPath(kBinderList) : nullptr;
  if (!pList) return 0;
  char** jp = mech::BinderElements();
  for (int i = 0; jp[i][0]; ++i) {
    CNodeOb* p = ElementAt(pList, i);
    if (!p || p->EleName() != jp[i]) return 0;
  }
  CNodeList specs(0);
  // The first binder must hold exactly one 特記仕様書; none or two fail the check. The loop above has
  // already shown that position 0 is filled.
  ElementAt(pList, 0)->GetChildNodes("特記仕様書", &specs);
  if (specs.GetCount() != 1) return 0;
  // Pairs the position of a binder in the list, counted from 0, with the names of its nested
  // binders. The positions 3 and 4 depend on the row order of BinderElements and must change with
  // it.
  struct Sub {
    int index;
    char** names;
  } subs[] = {{3, mech::BookElements()}, {4, mech::DrawElements()}};
  for (const Sub& s : subs) {
    CNodeOb* pBinder = ElementAt(pList, s.index);
    for (int j = 0; s.names[j][0]; ++j) {
      CNodeOb* p = ElementAt(pBinder, j);
      if (!p || p->EleName() != s.names[j]) return 0;
    }
  }
  return 1;
}

void CMechDoc::CorrectBinder() {
  CNodeOb* pList = m_pTreeData ? m_pTreeData->GetChildByPath(kBinderList) : nullptr;
  if (!pList) return;
  char** jp = mech::BinderElements();
  char** data = mech::BinderDataNames();
  for (int i = 0; jp[i][0]; ++i) {
    // Each pass leaves at least i + 1 elements, so a binder appended at i lands at position i and
    // the following lookup finds it.
    if (!ElementAt(pList, i)) pList->AddChild(NewBinder(jp[i], data[i]));
    CNodeOb* pBinder = ElementAt(pList, i);
    // The two binders with nested ones are recognised by name here, not by position as in
    // ChkBinder. They are filled in the same pass, so a binder created just now gets its nested
    // binders too.
    if (pBinder->EleName() == "完成図書") FillTable(pBinder, mech::BookElements(), mech::BookDataNames());
    if (pBinder->EleName() == "施工図") FillTable(pBinder, mech::DrawElements(), mech::DrawDataNames());
  }
  // The left tree is rebuilt from the corrected data before the other views are told. There may be
  // no left view, in which case only the hint is sent.
  if (CLeftViewBase* pLeft = GetLeftViewPtr()) {
    pLeft->CreateTree();
    pLeft->SelectRootItem();
  }
  UpdateAllViews(nullptr, HINT_BINDER_CORRECTED);
}

// Repairs the last binder only. If that is 完成図書 or 施工図, its last nested element is taken instead.
// With no list, or nothing nested inside, RepairBinder receives nullptr and the result is 0.
int CMechDoc::ChkLastBinder() {
  CNodeOb* pList = m_pTreeData ? m_pTreeData->GetChildByPath(kBinderList) : nullptr;
  int n = ElementCount(pList);
  CNodeOb* pLast = n ? ElementAt(pList, n - 1) : nullptr;
  if (pLast && (pLast->EleName() == "完成図書" || pLast->EleName() == "施工図")) {
    int k = ElementCount(pLast);
    pLast = k ? ElementAt(pLast, k - 1) : nullptr;
  }
  return RepairBinder(pLast);
}

// Searches in tree order: each binder itself, then its nested binders before the next binder, and
// the first match wins. It works on the tree passed in, so it also serves trees other than the
// document's own.
CNodeOb* CMechDoc::GetDataNode(CNodeOb* pTree, CString strDataName) {
  CNodeOb* pList = pTree ? pTree->GetChildByPath(kBinderList) : nullptr;
  if (!pList) return nullptr;
  for (int i = 0; i < pList->GetChildCnt(); ++i) {
    CNodeOb* pBinder = pList->GetChild(i);
    if (!IsElement(pBinder)) continue;
    if (Att(pBinder, "data_name") == strDataName) return pBinder;
    CString strData = Att(pBinder, "data_name");
    if (strData != "drawings" && strData != "k_book" && strData != "k_draw") continue;
    for (int k = 0; k < pBinder->GetChildCnt(); ++k) {
      CNodeOb* pSub = pBinder->GetChild(k);
      // The nested level can hold items as well as binders; drawings, for instance, carry
      // item_type "file". The test on item_type keeps such items from being returned as a binder.
      if (IsElement(pSub) && Att(pSub, "item_type") == "binder" && Att(pSub, "data_name") == strDataName) return pSub;
    }
  }
  return nullptr;
}

// Adds up the items of the kinds that have an item element, leaving out "spec". Binders absent
// from the tree add nothing: three items in one binder and two in another give 5.
int CMechDoc::GetHyoudaiAllCnt() {
  if (!m_pTreeData) return 0;
  int n = 0;
  int nRows = 0;
  const mech::BinderRow* rows = mech::Binders(&nRows);
  for (int i = 0; i < nRows; ++i) {
    if (!rows[i].item || CString(rows[i].dataName) == "spec") continue;
    CNodeOb* pBinder = GetDataNode(m_pTreeData, rows[i].dataName);
    if (!pBinder) continue;
    CNodeList items(0);
    // A negative result of GetChildNodes counts as no items.
    n += pBinder->GetChildNodes(rows[i].item, &items) >= 0 ? items.GetCount() : 0;
  }
  return n;
}

// ---------------------------------------------------------------------------
// Export

int CMechDoc::ExportXml(CString strDataName, CString strFolder, COutXml* pOut, CString& strFileName) {
  // strFileName works both ways: a name in the binder table replaces the caller's, otherwise the
  // caller's name is used. The caller can read the name in use from it afterwards.
  if (const mech::BinderRow* pRow = mech::FindBinder(strDataName))
    if (pRow->xml) strFileName = pRow->xml;
  return modkit::ExportKindXml(pOut, strFolder, strFileName);
}

int CMechDoc::ExportDtd(CString strDataName, CString strFolder, COutXml* pOut, CString& strFileName) {
  // The DTD name is chosen in the same way as in ExportXml: the table's name if there is one, else
  // the name passed in.
  if (const mech::BinderRow* pRow = mech::FindBinder(strDataName))
    if (pRow->dtd) strFileName = pRow->dtd;
  return modkit::ExportKindDtd(pOut, strFolder, strFileName, strDataName);
}

int CMechDoc::DataExport(CString strDataName, CString strFolder, CDWordArray& items, DLVPROGRESSPROC pProc,
                         long lUser) {
  // This first writer serves only to load the check tree. It is deleted at once, while the tree
  // stays in use and is released at the end of the method.
  COutXml* pLoader = NewWriter(nullptr, m_strDataPath, m_nConNum, nullptr);
  CNodeOb* pChk = pLoader ? pLoader->LoadXmlChkTree() : nullptr;
  delete pLoader;
  // The export works on a copy of the chosen items, which this method owns, so the document's tree
  // is not what gets written.
  CNodeOb* pCopy = GetSelectNewData(strDataName, items);
  COutXml* pWriter = NewExportWriter(strDataName, pCopy, pChk);
  if (pWriter) DataExportCom(strDataName, strFolder, pWriter, pProc, lUser);
  // The writer was given both the copy and the check tree, so it is deleted before them.
  delete pWriter;
  delete pChk;
  delete pCopy;
  return 1;
}

// ---------------------------------------------------------------------------
// Import

int CMechDoc::ChkDataStructure(CString strDataName, CNodeOb* pData, DLVPROGRESSPROC pProc, long lUser, int n1,
                               int n2) {
  // Brings imported data into the document's form first and checks it against the definition last;
  // otherwise old but convertible tags would be reported as wrong. The result is the count from
  // that final check.
  if (!pData) return 0;
  // This conversion comes first so that the renaming below sees the converted tree.
  if (strDataName == "othrs" && ChkNewOthrsData(pData)) ChangeOthrsDataNewToOld(pData);
  if (strDataName == "meet" || strDataName == "plan" || strDataName == "othrs") {
    CString strOld = strDataName == "meet" ? "打合せ簿" : strDataName == "plan" ? "施工計画書" : "その他資料";
    const char* const kNew[] = {"オリジナルファイル名", "オリジナルファイル作成ソフトバージョン情報"};
    for (const char* newName : kNew) {
      // The old tags carried the kind as a prefix: for "meet", 打合せ簿オリジナルファイル名 becomes オリジナルファイル名.
      // The rename happens in place, so the text stays and no child index shifts during the loops.
      CString strOldName = strOld + newName;
      for (int i = 0; i < pData->GetChildCnt(); ++i) {
        CNodeOb* pItem = pData->GetChild(i);
        if (!IsElement(pItem)) continue;
        for (int k = 0; k < pItem->GetChildCnt(); ++k) {
          CNodeOb* pEntry = pItem->GetChild(k);
          if (!IsElement(pEntry) || pEntry->EleName() != kOrgFile) continue;
          for (int c = 0; c < pEntry->GetChildCnt(); ++c) {
            CNodeOb* pOld = pEntry->GetChild(c);
            if (!IsElement(pOld) || pOld->EleName() != strOldName) continue;
            pOld->SetEleName(newName);
            CString strText, strMsg;
            pOld->GetChildText(&strText);
            strMsg.Format("%sの<%s>を<%s>に変更しました。\n", static_cast<LPCTSTR>(strText),
                          static_cast<LPCTSTR>(strOldName), newName);
            Report(pProc, lUser, strDataName, strMsg);
          }
        }
      }
    }
  }
  if (strDataName == "drawings") AddDrawScaleNode(pData);
  if (strDataName == "d_ldr") {
    // The data import dialog passes itself as the user value; its chosen
    // file is the ledger XML, beside which the ledger files lie. Asked of
    // the dialog by its address, not of the active window: the checks run
    // on the dialog's worker while the user may be in another window.
    CString strXml = m_strImportFile;
    CDataImportDlg::ChosenFileOf(lUser, strXml);
    ChkLedgerImport(m_module, pData, strXml, pProc, lUser);
    // Runs after ChkLedgerImport because it takes the first record of a title as the measure. A
    // file that is no ledger must be gone by then, or it would set the kind for the rest.
    ChkLedgerImportKind(m_module, pData, strXml, pProc, lUser);
  }
  // pDef stays null when there is no check tree or no entry for this kind, and is passed on as
  // such.
  CNodeOb* pDef = m_pXmlChkData ? m_pXmlChkData->GetChild(static_cast<LPCTSTR>(strDataName)) : nullptr;
  CNodeList found(0);
  int nCount = CDataTreeChk(nullptr, nullptr).ChkUnNesNode(strDataName, pData, pDef, &found, pProc, lUser, n1, n2);
  if (nCount > 0) {
    CString strMsg;
    strMsg.Format("不正または適用する基準に不適切なタグが %d 個ありました\n", nCount);
    Report(pProc, lUser, strDataName, strMsg);
  }
  return nCount;
}

// Ledger files the library does not know as ledgers cannot be imported.
// Without the ledger library no file is known either way: the records stay.
int CMechDoc::ChkLedgerImport(const mech::MechModule& module, CNodeOb* pNode, CString strXmlPath,
                              DLVPROGRESSPROC pProc, long lUser) {
  if (!pNode) return 0;
  CString strFolder = FolderOf(strXmlPath);
  for (int i = 0; i < pNode->GetChildCnt(); ++i) {
    CNodeOb* pItem = pNode->GetChild(i);
    if (!IsElement(pItem) || pItem->EleName() != "台帳情報") continue;
    // The index moves on only past a child that stays. After DelChild the next child slides into
    // place k: with entries 0, 1, 2, removing 1 puts the old 2 at index 1, which the next pass
    // must still examine.
    for (int k = 0; k < pItem->GetChildCnt();) {
      CNodeOb* pEntry = pItem->GetChild(k);
      if (!IsElement(pEntry) || pEntry->EleName() != kOrgFile) {
        ++k;
        continue;
      }
      CString strName = ChildText(pEntry, "オリジナルファイル名");
      if (mech::LedgerKind(module, strFolder + "\\" + strName) == 0) {
        CString strMsg;
        strMsg.Format("%sは機器台帳でも施設台帳でもないので取込めません。\n", static_cast<LPCTSTR>(strName));
        Report(pProc, lUser, "d_ldr", strMsg);
        pItem->DelChild(pEntry, 1);
      } else {
        ++k;
      }
    }
  }
  return 1;
}

int CMechDoc::ChkLedgerImportKind(const mech::MechModule& module, CNodeOb* pNode, CString strXmlPath,
                                  DLVPROGRESSPROC pProc, long lUser) {
  // All ledger files of one title must be of one kind, and the first record decides it. With the
  // kinds 1, 2, 1 the second record is reported and removed, and the third stays.
  if (!pNode) return 0;
  CString strFolder = FolderOf(strXmlPath);
  for (int i = 0; i < pNode->GetChildCnt(); ++i) {
    CNodeOb* pItem = pNode->GetChild(i);
    if (!IsElement(pItem) || pItem->EleName() != "台帳情報") continue;
    CNodeList entries(0);
    // The records are gathered in a separate list, so removing one from pItem does not shift the
    // positions this loop goes by.
    pItem->GetChildNodes(kOrgFile, &entries);
    if (entries.GetCount() < 2) continue;
    int nKind = mech::LedgerKind(module, strFolder + "\\" + ChildText(entries.GetObjectA(0), "オリジナルファイル名"));
    for (int m = 1; m < entries.GetCount(); ++m) {
      CNodeOb* pEntry = entries.GetObjectA(m);
      CString strName = ChildText(pEntry, "オリジナルファイル名");
      if (mech::LedgerKind(module, strFolder + "\\" + strName) == nKind) continue;
      CString strMsg;
      strMsg.Format("%sはﾌｧｲﾙの種類が違うので取込めません。\n", static_cast<LPCTSTR>(strName));
      Report(pProc, lUser, "d_ldr", strMsg);
      pItem->DelChild(pEntry, 1);
    }
  }
  return 1;
}

int CMechDoc::DataImport(CString strDataName, CString strFolder, CNodeList* pItems, DLVPROGRESSPROC pProc,
                         long lUser) {
  CInXml* pReader = NewReader(m_nConNum, m_strDataPath, m_pXmlChkData);
  if (!pReader) return 0;
  pReader->Init();
  int nResult = ImportPartData(pReader, strDataName, strFolder, m_pTreeData, pItems, pProc, lUser);
  // The reader knows what it left out, so the report must come before it is deleted.
  if (nResult > 0) modkit::ReportLeftOut(*pReader, pProc, lUser, strDataName);
  delete pReader;
  // With a left view a successful import refreshes it and gives 1. Without one the positive result
  // of ImportPartData is returned unchanged, so test for above zero, not for 1.
  if (nResult > 0 && GetLeftViewPtr()) {
    GetLeftViewPtr()->UpdateChildItem(nullptr);
    return 1;
  }
  return nResult;
}

// ---------------------------------------------------------------------------
// Unentered items and renumbering

int CMechDoc::NoInpChk(CNoInpList* pResult) {
  // The findings go to pResult and the return value is 0 in every case. The tree's findings are
  // gathered first and those on the construction are added after them.
  CNoInpChkMech chk(m_pTreeData, m_pXmlChkData);
  chk.Start(pResult);
  AddConstructionFindings(GetConNum(), pResult);
  return 0;
}

// Checks only the chosen items, on a copy that is deleted here. Returns 1 if the check ran, 0 if
// the kind has no definition or no copy was made; pDef belongs to the check tree and is not
// released.
int CMechDoc::NoInpChk(CString strDataName, CDWordArray& items, CNoInpList* pResult) {
  CNodeOb* pDef = m_pXmlChkData ? m_pXmlChkData->GetChild(static_cast<LPCTSTR>(strDataName)) : nullptr;
  if (!pDef) return 0;
  CNodeOb* pCopy = GetSelectNewData(strDataName, items);
  int nResult = 0;
  if (pCopy) {
    // This checker needs no trees of its own, since CheckData is handed the copy and its
    // definition directly.
    CNoInpChkMech chk(nullptr, nullptr);
    chk.CheckData(pCopy, pDef, pResult);
    nResult = 1;
  }
  delete pCopy;
  return nResult;
}

// Numbers the items 1, 2, 3 in list order, then sorts their parent. Only the last item's parent is
// sorted, so the list should hold children of one parent.
void CMechDoc::UpdateIndexData(CString, CNodeList* pItems) {
  if (!pItems) return;
  for (int i = 0; i < pItems->GetCount(); ++i) {
    CNodeOb* p = pItems->GetObjectA(i);
    CString no;
    no.Format("%d", i + 1);
    // The old number is removed before the new one is added, so that an item does not end up with
    // two.
    p->DelAtt(CString("no"), 1);
    p->AddAtt(CString("no"), no);
  }
  CNodeOb* pParent = nullptr;
  if (CNodeOb* pLast = pItems->GetTail()) {
    pParent = pLast->GetParentPtr();
    if (pParent) CNoSortNode().SortNode(pParent);
  }
  UpdateAllViews(nullptr, 1229, pParent);
}
