// Form views: a view that carries the controls of a dialog template.
#include "internal.h"
#include <afxext.h>

using namespace afxq;

IMPLEMENT_DYNAMIC(CFormView, CScrollView)

BEGIN_MESSAGE_MAP(CFormView, CScrollView)
  ON_WM_CREATE()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CFormView::CFormView(LPCTSTR lpszTemplateName)
    : m_lpszTemplateName(lpszTemplateName), m_nIDHelp(0), m_sizeTemplate(0, 0) {
  if (IS_INTRESOURCE(lpszTemplateName)) m_nIDHelp = (UINT)(ULONG_PTR)lpszTemplateName;
}

CFormView::CFormView(UINT nIDTemplate)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_nIDHelp(nIDTemplate), m_sizeTemplate(0, 0) {}

CFormView::~CFormView() {}

int CFormView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CScrollView::OnCreate(lpcs) == -1) return -1;
  HINSTANCE h = AfxFindResourceHandle(m_lpszTemplateName, MAKEINTRESOURCE(5));
  const rc::DialogTemplate* t = rc::FindDialog(h, m_lpszTemplateName);
  if (!t) t = rc::FindDialog(nullptr, m_lpszTemplateName);
  if (!t) return -1;
  m_sizeTemplate = CreateTemplateChildren(this, t);
  RunDlgInit(m_hWnd, h, m_lpszTemplateName);
  SetScrollSizes(MM_TEXT, m_sizeTemplate);
  return 0;
}

void CFormView::OnInitialUpdate() {
  UpdateData(FALSE);
  CScrollView::OnInitialUpdate();
}

BOOL CFormView::PreTranslateMessage(MSG* pMsg) {
  if (CScrollView::PreTranslateMessage(pMsg)) return TRUE;
  // Tab and the arrow keys move between the form's controls.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_TAB) && ::IsChild(m_hWnd, pMsg->hwnd))
    return IsDialogMessage(pMsg);
  return FALSE;
}

void CFormView::OnSetFocus(CWnd* pOldWnd) {
  // The focus goes on to the first control that takes it.
  HWND first = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE);
  if (first && ::IsWindowVisible(first))
    ::SetFocus(first);
  else
    CScrollView::OnSetFocus(pOldWnd);
}
