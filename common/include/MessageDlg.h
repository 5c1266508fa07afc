// The system's message box (dialog 1000) and the thin message-box wrappers.
#pragma once
#include <afxwin.h>

class CMessageDlg : public CDialog {
public:
  enum { IDD = 1000 };

  CMessageDlg(CWnd* pParent, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nFlags, int* pCheck,
              const char* const* ppButtonNames, LPCTSTR lpszCheckText);
  ~CMessageDlg() override;

  // Member controls, bound by DoDataExchange.
  CButton m_chkCheck;
  CStatic m_ctlIcon;
  CStatic m_ctlText;
  CButton m_btn3;
  CButton m_btn2;
  CButton m_btn1;

  CString m_strText;
  CString m_strCaption;
  UINT m_nFlags;
  int m_nButtons;
  LPCTSTR m_lpszDefIcon;
  int m_cx;
  int m_cy;
  int* m_pCheck;
  const char* const* m_ppButtonNames;
  CString m_strCheckText;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnInitDialog() override;

  afx_msg void OnButton1();
  afx_msg void OnButton2();
  afx_msg void OnButton3();
  afx_msg void OnCheck();
  void Layout();
  int ResultOf(int button) const;
  DECLARE_MESSAGE_MAP()
};

int MessageDlg(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nFlags, int* pCheck = NULL,
               const char* const* ppButtonNames = NULL);
int MessageDlg2(CWnd* pOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nFlags,
                const char* const* ppButtonNames = NULL);
int MessageDlg3(CWnd* pOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nFlags, int* pCheck,
                LPCTSTR lpszCheckText);

int ComMessageBox(UINT nIDString, UINT nType);
int ComMessageBox(LPCTSTR lpszText, UINT nType);
// The system's message box with the caller's button texts (up to three, in
// the order of the style's buttons), owned by the given window.
int ComMessageBox(LPCTSTR lpszText, UINT nType, const char* const* ppButtonNames, CWnd* pOwner = NULL);

int GSysErrorMsgBox(DWORD dwError);
int GSysErrorMsgBox(CException* e);
