// The options dialog of the document tools: a tree of page titles on the
// left and, on the right, a caption band over the page of the selected
// title. A module adds its pages (made from their run-time classes) before
// the dialog opens and runs it modally; with a notify window the dialog
// stays open after OK and Cancel and tells that window (message 0x405).
#pragma once
#include <afxcmn.h>
#include <afxcoll.h>
#include <afxwin.h>

struct CCreateContext;

// The caption band: a gradient with an engraved logo text at its right end,
// the page caption in bold at the top left and the explanation below it.
class CPrefsStatic : public CStatic {
 public:
  CPrefsStatic();
  ~CPrefsStatic() override;
  void SetConstantText(const char* text);
  void SetInfoText(const CString& text);
  const CString& GetInfoText() const { return m_strInfo; }
  const CString& GetConstantText() const { return m_strConstant; }

  // Set by the owner before the control paints.
  CString m_strFontName;
  int m_nFontSize = 12;
  int m_nFontWeight = 400;
  COLORREF m_clrGradientStart;
  COLORREF m_clrGradientEnd;
  COLORREF m_clrText;

 protected:
  void MakeCaptionBitmap();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CString m_strConstant;
  CString m_strInfo;
  CFont m_fontCaption;
  CFont m_fontLogo;
  CFont m_fontInfo;
  CBitmap m_bmpCaption;
  CSize m_sizeBitmap = CSize(0, 0);
};

// One added page; owned by the dialog.
struct _PageInfo {
  BOOL bViewClass = FALSE;  // FALSE for a CDialog page, TRUE for any other window
  UINT nID = 0;             // the page's dialog template
  CWnd* pWnd = nullptr;     // may be null: a title without a page
  CWnd* pWndParent = nullptr;
  CString csCaption;
  CString csParentCaption;
  CString csInfoText;
};

class CSettingsDialog : public CDialog {
 public:
  enum { IDD = 25010, IDC_PAGE_TREE = 12039, IDC_CAPTION_BAR = 12040, IDC_PAGE_FRAME = 12041 };
  // Reported to the notify window with wParam 1 (OK) or 2 (Cancel).
  enum { WM_SETTINGS_CLOSE = WM_USER + 5 };
  explicit CSettingsDialog(CWnd* pParent = nullptr);
  ~CSettingsDialog() override;

  void SetTitle(const CString& title) { m_csTitle = title; }
  void SetLogoText(const CString& text) { m_csLogoText = text; }
  CWnd* AddPage(CRuntimeClass* pWndClass, const char* pCaption, UINT nID, CWnd* pDlgParent = nullptr,
                const char* pInfo = nullptr);
  CWnd* AddPage(CRuntimeClass* pWndClass, const char* pCaption, UINT nID, const char* pParentCaption);
  BOOL Create();  // modeless, without a parent
  BOOL GetClickedOkFlg() const { return m_bClickedOk; }

  HTREEITEM FindItem(CWnd* pWnd);
  HTREEITEM FindItem(const CString& caption);
  HTREEITEM GetNextItemCOrS(HTREEITEM hItem);
  void ShowPage(const _PageInfo* pInfo, UINT nShow = SW_SHOW);
  void CreatePage(const _PageInfo* pInfo);
  BOOL DestroyPages();
  void ExpandTree();
  virtual BOOL CreateWnd(CWnd* pWnd, CCreateContext* pContext = nullptr);

  // The window that receives OK and Cancel; null ends the dialog itself.
  CWnd* m_pNotifyWnd;
  CTreeCtrl m_TreeCtrl;
  CPrefsStatic m_CaptionBarCtrl;
  CStatic m_PageFrame;
  CRect m_FrameRect;
  int GetPageCount() const { return (int)m_pInfo.GetSize(); }
  const _PageInfo* GetPage(int i) const { return (const _PageInfo*)m_pInfo.GetAt(i); }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void InitTreeCtrl();
  void ExpandBranch(HTREEITEM hItem);
  const _PageInfo* SelectedPage() const;
  afx_msg void OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnPreferenceHelp();
  DECLARE_MESSAGE_MAP()

  CPtrArray m_pInfo;
  CString m_csTitle;
  CString m_csLogoText;
  CMapPtrToPtr m_wndMap;
  BOOL m_bClickedOk = FALSE;
};
