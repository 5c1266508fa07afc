#include "MainFrameBase.h"

#include <win/registry.h>

#include "BaseDoc.h"
#include "LeftViewBase.h"

IMPLEMENT_DYNCREATE(CMainFrameBase, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrameBase, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_CLOSE()
  ON_MESSAGE(CMainFrameBase::WM_EDIT_MODIFIED, OnDocModified)
  ON_MESSAGE(CMainFrameBase::WM_COMBO_MODIFIED, OnDocModified)
  ON_MESSAGE(CMainFrameBase::WM_DATE_MODIFIED, OnDocModified)
END_MESSAGE_MAP()

namespace {
// A second instance of the document program finds the running one's frame
// by this window property.
const char kFrameProp[] = "DocDesk";
}  // namespace

CMainFrameBase::CMainFrameBase() : m_pLeftViewBase(nullptr) {}

CMainFrameBase::~CMainFrameBase() = default;

CMainFrameBase* CMainFrameBase::GetThreadMainFrame() {
  CWinThread* pThread = AfxGetThread();
  CWnd* pMain = pThread ? pThread->GetMainWnd() : AfxGetMainWnd();
  return DYNAMIC_DOWNCAST(CMainFrameBase, pMain);
}

int CMainFrameBase::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  SetProp(kFrameProp, reinterpret_cast<HANDLE>(1));
  m_nSnapFlg = GetWindowSnapFlg();
  return 0;
}

void CMainFrameBase::OnDestroy() {
  RemoveProp(kFrameProp);
  m_pLeftViewBase = nullptr;
  CFrameWnd::OnDestroy();
}

int CMainFrameBase::GetWindowSnapFlg() {
  HKEY hKey = nullptr;
  if (::RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS", 0, KEY_READ, &hKey) !=
      ERROR_SUCCESS)
    return 1;
  DWORD dwValue = 1, dwType = 0, dwSize = sizeof dwValue;
  LONG lResult = ::RegQueryValueEx(hKey, "WINDOWSNAP", nullptr, &dwType, reinterpret_cast<LPBYTE>(&dwValue), &dwSize);
  ::RegCloseKey(hKey);
  if (lResult != ERROR_SUCCESS || dwType != REG_DWORD || dwSize != sizeof dwValue) return 1;
  return dwValue != 0 ? 1 : 0;
}

CRect CMainFrameBase::DefaultWindowRect() {
  int cx = ::GetSystemMetrics(SM_CXMAXIMIZED) - 2 * ::GetSystemMetrics(SM_CXFRAME);
  int cy = ::GetSystemMetrics(SM_CYMAXIMIZED) - 2 * ::GetSystemMetrics(SM_CYFRAME);
  int left = 0, top = 0;
  if (cx > 1024) {
    left = (cx - 1024) / 2;
    cx = 1024;
  }
  if (cy > 738) {
    top = (cy - 738) / 2;
    cy = 738;
  }
  return CRect(left, top, left + cx, top + cy);
}

int CMainFrameBase::RestoreWindow() {
  CBaseDoc* pDoc = GetDoc();
  if (!(pDoc && pDoc->GetStartWinSizeFlg())) {
    LPBYTE pData = nullptr;
    UINT nBytes = 0;
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->GetProfileBinary("Placement", "Placement", &pData, &nBytes)) {
      WINDOWPLACEMENT wp = {};
      bool bValid = nBytes == sizeof wp;
      if (bValid) memcpy(&wp, pData, sizeof wp);
      delete[] pData;
      if (bValid) {
        CRect rc(wp.rcNormalPosition);
        // A stored rectangle without area would leave the frame unreachable.
        if (rc.Width() > 0 && rc.Height() > 0) {
          MoveWindow(rc, FALSE);
          return wp.showCmd == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
        }
      }
    }
  }
  MoveWindow(DefaultWindowRect(), FALSE);
  return SW_SHOWNORMAL;
}

void CMainFrameBase::SaveWindowSize() {
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof wp;
  if (!GetWindowPlacement(&wp)) return;
  if (CWinApp* pApp = AfxGetApp())
    pApp->WriteProfileBinary("Placement", "Placement", reinterpret_cast<LPBYTE>(&wp), sizeof wp);
}

void CMainFrameBase::OnClose() {
  SaveWindowSize();
  CFrameWnd::OnClose();
}

CLeftViewBase* CMainFrameBase::GetLeftViewBase() { return m_pLeftViewBase; }

CBaseDoc* CMainFrameBase::GetDoc() {
  CDocument* pDoc = GetActiveDocument();
  if (!pDoc && m_pLeftViewBase) pDoc = m_pLeftViewBase->CView::GetDocument();
  return DYNAMIC_DOWNCAST(CBaseDoc, pDoc);
}

int CMainFrameBase::EnableDrawFileCheck() { return 1; }

long CMainFrameBase::GetServerName(CString&) { return 0; }

CWnd* CMainFrameBase::SwitchView(CString, CNodeOb*) { return nullptr; }

// An input control wrote the user's text into the data tree.
LRESULT CMainFrameBase::OnDocModified(WPARAM, LPARAM) {
  CDocument* pDoc = GetActiveDocument();
  if (!pDoc) pDoc = GetDoc();
  if (pDoc) pDoc->SetModifiedFlag(TRUE);
  return 0;
}
