// The editor's main frame: tool bar, status panes, minimum size, and the
// windows of the photo program that started the editor.
#pragma once
#include <afxwin.h>
#include <afxext.h>

#include <widgets/ToolBar24.h>

class CRetouchFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CRetouchFrame)
 public:
  CRetouchFrame();
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // The caption never carries the document's name.
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;
  void SetZoomText(LPCTSTR text);
  void SetSizeText(LPCTSTR text);
  // Height that the visible bars add to the frame.
  int BarsHeight() const;
  void FindPhotoWindows();
  // Whether the bar state saved under the profile name names only bars of
  // this frame (a state from another layout is not applied).
  BOOL SavedBarStateFits(LPCTSTR profile) const;
  // Sets the tool bar's labels again and applies the current size.
  void ApplyToolBarSize();

  CStatusBar m_wndStatusBar;
  CToolBarWT m_wndToolBar;
  CString m_strZoom;
  CString m_strSize;
  BOOL m_bLargeToolBar;
  HWND m_hPhotoMain;
  HWND m_hPhotoDialog;
  HWND m_hReferenceDialog;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnClose();
  afx_msg void OnSizing(UINT side, LPRECT rect);
  afx_msg void OnDropFiles(HDROP drop);
  afx_msg void OnSettingChange(UINT flags, LPCTSTR section);
  afx_msg void OnToolBar();
  afx_msg void OnUpdateToolBar(CCmdUI* ui);
  afx_msg void OnLargeToolBar();
  afx_msg void OnUpdateLargeToolBar(CCmdUI* ui);
  afx_msg void OnUpdateZoomPane(CCmdUI* ui);
  afx_msg void OnUpdateSizePane(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()
};
