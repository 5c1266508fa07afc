// Date picker, media name dialog, bitmap button and window functions.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

class CDateCtrlDialog : public CDialog {
public:
  enum { IDD = 129 };
  explicit CDateCtrlDialog(CWnd* pParent = NULL);
  ~CDateCtrlDialog() override;

  void SetPos(int x, int y) {
    m_x = x;
    m_y = y;
  }
  void SetDate(LPCTSTR date) { m_strDate = date; }
  CString GetDate() const { return m_strDate; }

  CMonthCalCtrl m_calendar;
  CString m_strDate;
  int m_x;
  int m_y;
  int m_bPicked;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnSelect(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  DECLARE_MESSAGE_MAP()
};

class CMediaDlg : public CDialog {
public:
  enum { IDD = 437 };
  explicit CMediaDlg(CWnd* pParent = NULL);
  ~CMediaDlg() override;
  CString GetMediaName() const { return m_strMediaName; }

  CEdit m_edit;
  CStatic m_icon;
  CString m_strMediaName;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  DECLARE_MESSAGE_MAP()
};

class CBmpButton : public CButton {
public:
  CBmpButton();
  ~CBmpButton() override;

  COLORREF GetBackColor() const { return m_clrBack; }
  COLORREF GetTextColor() const { return m_clrText; }
  COLORREF SetBackColor(COLORREF clr);
  COLORREF SetTextColor(COLORREF clr);
  BOOL LoadBitmapA(WORD nIDBitmap);
  BOOL LoadBitmap(WORD nIDBitmap) { return LoadBitmapA(nIDBitmap); }
  // A colour value with the top bit set names a system colour.
  static COLORREF ResolveColor(COLORREF clr);

  COLORREF m_clrBack;
  COLORREF m_clrText;
  CImageList* m_pImageList;
  int m_cxBitmap;
  int m_cyBitmap;
  int m_bPressed;

protected:
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

int GetDlgOption(CWnd* pDlg, const UINT* ids);
void SetDlgOption(CWnd* pDlg, const UINT* ids, int index);
RECT* MinimumSizing(UINT nSide, RECT* pRect, int minWidth, int minHeight);

class KeyState {
public:
  static WORD Get();
};
