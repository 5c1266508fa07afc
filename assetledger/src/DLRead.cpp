// Reading a ledger file into the item trees.
#include <afxwin.h>

#include "DLCallScope.h"
#include "DLData.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "DLNodes.h"

#include <sys/stat.h>
#include <win/pathmap.h>
#include <xml/dtdsearch.h>

using namespace dlnodes;

// Returns 0 when the ledger was read, 1 when settings failed to load, and 2 when the ledger is
// missing or could not be read. The settings come first because ReadItem only fills items that
// already stand in the trees.
int CDLData::ReadLedgerFile(const char* pszPath) {
  LoadRelatedInfo(nullptr);
  CString strPath = pszPath ? CString(pszPath) : m_strPath;
  if (!LoadManageSetting()) {
    ShowMessage(Text("機器台帳情報の設定読み込みに失敗しました。", "施設台帳情報の設定読み込みに失敗しました。"));
    return 1;
  }
  LoadConstInfo();
  if (!CDLCallScope::FileExists(strPath)) {
    // Recorded, never shown: the editors start a new ledger.
    int nQuiet = m_nQuiet;
    m_nQuiet = 1;
    ShowMessage("ファイルが見つかりません。");
    m_nQuiet = nQuiet;
    return 2;
  }
  CReadXml reader;
  pfxml::DtdSearchScope dtds(LedgerDtdFolders(m_nCriterion));
  if (!CDLCallScope::Read(reader, strPath, !m_nQuiet)) {
    CString strMessage;
    strMessage.Format(Text("機器台帳ファイル\n%s\nの読み込みに失敗しました。", "施設台帳ファイル\n%s\nの読み込みに失敗しました。"),
                      static_cast<const char*>(strPath));
    ShowMessage(strMessage);
    return 2;
  }
  CNodeOb* pRoot = reader.GetObTree();
  if (!pRoot) return 2;
  if (!ReadManageData(pRoot)) {
    ShowMessage(Text("機器台帳情報の読み込みに失敗しました。", "施設台帳情報の読み込みに失敗しました。"));
    return 2;
  }
  // Without a number in this range there is no related part to read, and the manage data alone
  // counts as success.
  if (m_nRelatedNo < m_nMinRelatedNo || m_nRelatedNo > m_nMaxRelatedNo) return 0;
  // This load has to wait until here, since the test above needs the number that ReadManageData
  // took from the root element.
  if (!LoadRelatedSetting()) {
    ShowMessage(Text("機器個別種類の設定読み込みに失敗しました。", "工種別情報の設定読み込みに失敗しました。"));
    return 1;
  }
  if (ReadRelatedData(pRoot)) return 0;
  ShowMessage(Text("機器個別種類の読み込みに失敗しました。", "工種別情報の読み込みに失敗しました。"));
  return 2;
}

// Gives the id of the first entry named like the root element, 0 when there is none, and -1 after
// a message when the name fits but the required attribute differs. That mismatch ends the search,
// so later entries of the same name are not tried.
int CDLData::FindRelatedNo(CNodeOb* pRoot) {
  CString strName = pRoot->EleName();
  for (INT_PTR i = 0; i < m_relatedInfo.GetSize(); ++i) {
    const DL_RELATEDINFO& info = m_relatedInfo[i];
    // Entry 0 describes the main element. A root of that name finds no other entry and ends at 0
    // as well.
    if (info.nId == 0 || info.strName != strName) continue;
    if (!info.strPreAttr.IsEmpty() && Attribute(pRoot, info.strPreAttr) != info.strPreVal) {
      CString strMessage;
      strMessage.Format(LedgerString(1000), static_cast<const char*>(info.strName),
                        static_cast<const char*>(info.strPreAttr));
      ShowMessage(strMessage, MB_OK);
      return -1;
    }
    return info.nId;
  }
  return 0;
}

BOOL CDLData::ReadManageData(CNodeOb* pRoot) {
  if (!m_pManage) {
    m_nRelatedNo = 0;
    return FALSE;
  }
  int n = FindRelatedNo(pRoot);
  m_nRelatedNo = n;
  if (n < 0) {
    m_nRelatedNo = 0;
    return FALSE;
  }
  CNodeOb* pMain = pRoot;
  // Above 0, the main element is a child of the root and is found by the name in entry 0. At 0,
  // the root itself is the main element.
  if (n > 0) {
    const DL_RELATEDINFO* pMainInfo = FindRelatedInfo(0);
    CString strMain = pMainInfo ? pMainInfo->strName : CString();
    pMain = nullptr;
    std::vector<CNodeOb*> children;
    ChildElements(pRoot, children);
    for (CNodeOb* p : children)
      if (p->EleName() == strMain) {
        pMain = p;
        break;
      }
    CString strMessage;
    if (!pMain) {
      strMessage.Format(LedgerString(1013), static_cast<const char*>(strMain));
      ShowMessage(strMessage, MB_OK);
      return FALSE;
    }
    if (!pMainInfo->strPreAttr.IsEmpty() && Attribute(pMain, pMainInfo->strPreAttr) != pMainInfo->strPreVal) {
      strMessage.Format(LedgerString(1000), static_cast<const char*>(strMain),
                        static_cast<const char*>(pMainInfo->strPreAttr));
      ShowMessage(strMessage, MB_OK);
      return FALSE;
    }
  }
  CDLItemArray* pItems = m_pManage->GetChildren();
  for (INT_PTR i = 0; i < pItems->GetSize(); ++i) {
    // An equipment ledger tolerates a failed item; otherwise the failure ends the reading and
    // resets the number.
    if (!ReadItem((*pItems)[i], pMain) && !IsEquipment()) {
      m_nRelatedNo = 0;
      return FALSE;
    }
  }
  return TRUE;
}

BOOL CDLData::ReadRelatedData(CNodeOb* pRoot) {
  if (!m_pRelated || m_pRelated->GetChildren()->GetSize() == 0) {
    m_nRelatedNo = 0;
    return FALSE;
  }
  CDLItemArray* pItems = m_pRelated->GetChildren();
  CNodeOb* pRelated = nullptr;
  std::vector<CNodeOb*> children;
  ChildElements(pRoot, children);
  for (CNodeOb* p : children)
    if (p->EleName() == (*pItems)[0]->m_strName) {
      pRelated = p;
      break;
    }
  // A ledger that lacks the related element is accepted as it is.
  if (!pRelated) return TRUE;
  // The top items are all offered the same element. ReadItem empties those of another name and
  // still returns TRUE, so only a wrong attribute counts as a failure.
  for (INT_PTR i = 0; i < pItems->GetSize(); ++i) {
    if (!ReadItem((*pItems)[i], pRelated) && !IsEquipment()) {
      m_nRelatedNo = 0;
      return FALSE;
    }
  }
  return TRUE;
}

BOOL CDLData::ReadItem(CDLItem* pItem, CNodeOb* pElement) {
  const CString& strName = pElement->EleName();
  if (strName != pItem->m_strName && (pItem->m_strAlias.IsEmpty() || strName != pItem->m_strAlias)) {
    pItem->m_strValue.Empty();
    return TRUE;
  }
  if (!pItem->m_strPreAttr.IsEmpty() && Attribute(pElement, pItem->m_strPreAttr) != pItem->m_strPreVal) {
    CString strMessage;
    strMessage.Format(LedgerString(1000), static_cast<const char*>(strName),
                      static_cast<const char*>(pItem->m_strPreAttr));
    ShowMessage(strMessage, MB_OK);
    return FALSE;
  }
  if (CDLItemArray* pChildren = pItem->GetChildren()) {
    std::vector<CNodeOb*> elements;
    ChildElements(pElement, elements);
    size_t nNext = 0;
    CNodeOb* pCurrent = nullptr;
    bool bAdvance = true;
    // Items and elements are walked in step, and an element is kept until an item matches it. With
    // items A, B, C and elements A, C, item A takes the first element, B is compared with C and
    // passed over, and C then takes it. This relies on the elements standing in the order of the
    // items.
    for (INT_PTR i = 0; i < pChildren->GetSize(); ++i) {
      CDLItem* pChild = (*pChildren)[i];
      if (bAdvance) {
        if (nNext >= elements.size()) break;
        pCurrent = elements[nNext++];
      }
      if (pCurrent->EleName() == pChild->m_strName ||
          (!pChild->m_strAlias.IsEmpty() && pCurrent->EleName() == pChild->m_strAlias)) {
        ReadItem(pChild, pCurrent);
        bAdvance = true;
      } else {
        bAdvance = false;
      }
    }
    return TRUE;
  }
  CString strValue = ElementText(pElement);
  // This item's value comes from the number found for the root element, whatever text the file
  // holds.
  if (pItem->m_strMethod == "individual_no") strValue.Format("%d", m_nRelatedNo);
  int nCode = GetCharTypeCode(pItem->m_strType);
  // An item without a character class has no limit to correct to.
  if (!strValue.IsEmpty() && nCode >= 0)
    CallChkStringData(strValue, nCode, GetCharByteLimit(nCode, pItem->m_nLength), 1, FALSE);
  pItem->m_strValue = strValue;
  return TRUE;
}
