/*
 * Builds an XML element tree from a ledger's item trees and writes it over the ledger file.
 * MakeRoot, MakeBody and Output have to run in that order on one object, because they share
 * m_pRoot and MakeBody also sets the DTD name that Output writes. Output reports success only once
 * the finished temporary file has taken the ledger's name.
 */
#include "DLOut.h"

#include <afxwin.h>
#include <win/savefile.h>

#include "DLData.h"
#include "NodeOb.h"

CDLOutXml::CDLOutXml() : m_writer(nullptr, CString()) {}

CDLOutXml::~CDLOutXml() { delete m_pRoot; }

BOOL CDLOutXml::MakeRoot() {
  if (m_strOutPath.IsEmpty() || !m_pData) return FALSE;
  const DL_RELATEDINFO* pInfo = m_pData->FindRelatedInfo(m_pData->m_nRelatedNo);
  if (!pInfo || pInfo->strName.IsEmpty()) return FALSE;
  // A repeated call frees the earlier tree before building a new one.
  delete m_pRoot;
  m_pRoot = new CNodeOb(pInfo->strName, nullptr);
  if (!pInfo->strPreAttr.IsEmpty() && !pInfo->strPreVal.IsEmpty()) m_pRoot->AddAtt(pInfo->strPreAttr, pInfo->strPreVal);
  return TRUE;
}

BOOL CDLOutXml::MakeBody() {
  if (!m_pRoot) return FALSE;
  // With a related number both parts go side by side under the root. With number 0 the root takes
  // the place of the first manage item, so only that item's children are added.
  if (m_pData->m_nRelatedNo != 0) {
    if (m_pData->m_pManage) {
      CDLItemArray* pItems = m_pData->m_pManage->GetChildren();
      for (INT_PTR i = 0; i < pItems->GetSize(); ++i) AddItemNode((*pItems)[i], m_pRoot);
    }
    if (m_pData->m_pRelated) {
      CDLItemArray* pItems = m_pData->m_pRelated->GetChildren();
      for (INT_PTR i = 0; i < pItems->GetSize(); ++i) AddItemNode((*pItems)[i], m_pRoot);
    }
  } else if (m_pData->m_pManage && m_pData->m_pManage->GetChildren()->GetSize() > 0) {
    CDLItem* pMain = (*m_pData->m_pManage->GetChildren())[0];
    if (CDLItemArray* pItems = pMain->GetChildren())
      for (INT_PTR i = 0; i < pItems->GetSize(); ++i) AddItemNode((*pItems)[i], m_pRoot);
  }
  m_writer.SetDtdFileName(m_pData->GetDtdName(m_pData->m_nRelatedNo));
  return TRUE;
}

// Returns TRUE when nothing was written for the item and FALSE when something was, the reverse of
// the other methods here.
BOOL CDLOutXml::AddItemNode(CDLItem* pItem, CNodeOb* pParent) {
  CDLItemArray* pChildren = pItem->GetChildren();
  if (!pChildren) {
    // An empty leaf is left out unless its rank is 1. A rank 1 leaf is written even without a
    // value, and so keeps the elements above it in the file too.
    if (pItem->m_nRank != 1 && pItem->m_strValue.IsEmpty()) return TRUE;
    pParent->AddChild(pItem->m_strName, pItem->m_strValue);
    return FALSE;
  }
  CNodeOb* pElement = pParent->AddChild(pItem->m_strName);
  if (!pItem->m_strPreAttr.IsEmpty() && !pItem->m_strPreVal.IsEmpty())
    pElement->AddAtt(pItem->m_strPreAttr, pItem->m_strPreVal);
  bool bWritten = false;
  for (INT_PTR i = 0; i < pChildren->GetSize(); ++i)
    if (!AddItemNode((*pChildren)[i], pElement)) bWritten = true;
  if (bWritten) return FALSE;
  // The element had to exist before its children could be tried. If none of them wrote anything it
  // is taken out again, even when it carries an attribute.
  pParent->DelChild(pElement, 1);
  return TRUE;
}

BOOL CDLOutXml::Output() {
  if (!m_pRoot) return FALSE;
  // A private temporary beside the ledger, renamed over it once it is whole
  // (copying a file of the shared temporary folder over the ledger could
  // leave it cut, and a fixed-pattern name there is open to others); it is
  // removed on every other path.
  win::SaveFile save(m_strOutPath);
  if (!save.Begin()) {
    m_pData->ShowMessage("テンポラリファイルが作成できません。");
    return FALSE;
  }
  m_writer.SetObTree(m_pRoot);
  BOOL bWritten = FALSE;
  try {
    CFile file;
    CFileException error;
    if (file.Open(save.TempPath(), CFile::modeWrite | CFile::modeCreate | CFile::shareExclusive, &error)) {
      bWritten = CWriteXml::WriteFile(&file, m_pRoot, m_writer.m_strDtdFileName, 0);
      // No sync here: the commit syncs the file (a failure leaves the
      // ledger as it was) before it takes the ledger's name.
      file.Close();
    }
  } catch (CException* e) {
    e->Delete();
    // Close can throw after WriteFile has succeeded, so the flag may already be TRUE here.
    bWritten = FALSE;
  }
  if (!bWritten) {
    save.Abandon();
    return FALSE;
  }
  if (!save.Commit()) {
    CString strText;
    strText.Format("%s に上書きできません。", static_cast<const char*>(m_strOutPath));
    ShowLastErrorMessage(strText, m_pData);
    return FALSE;
  }
  return TRUE;
}

void ShowLastErrorMessage(const char* pszText, CDLData* pData) {
  // Read first, because later calls in here could overwrite the thread's last error.
  DWORD dwError = ::GetLastError();
  CString strMessage = pszText;
  if (dwError != 0) {
    char* pszSystem = nullptr;
    DWORD n = ::FormatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                              nullptr, dwError, 0, reinterpret_cast<LPSTR>(&pszSystem), 0, nullptr);
    if (n && pszSystem)
      strMessage.Format("%s\n\n%s", pszText, pszSystem);
    else
      strMessage.Format("%s\n(%d)", pszText, static_cast<int>(dwError));
    // FormatMessage allocated this buffer itself, so it has to be freed with LocalFree.
    if (pszSystem) ::LocalFree(pszSystem);
  }
  if (pData)
    pData->ShowMessage(strMessage, MB_OK);
  else
    AfxMessageBox(strMessage, MB_OK);
}
