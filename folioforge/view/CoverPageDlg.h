// The cover page dialog: title, the construction information items with
// their line counts, both fonts, underlines and spacing, and a preview
// window that lays the same cover out as the settings change.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <vector>

#include "AlbumHelpers.h"
#include "CoverPage.h"
#include "DialogHeader.h"
#include "ViewDialogs.h"
#include <widgets/ResizingDialog.h>

// Draws a cover card of the paper's size, scaled into the control.
class CCoverPreview : public CPaintedStatic {
 public:
  double m_spacing = 0.2;
  void SetLineSpacing(int index) { m_spacing = index <= 0 ? 0.1 : index >= 2 ? 0.3 : 0.2; }
  void DrawCover(CDC* pDC, const CoverSettings& s);
  // Whether the construction's values are laid out (the rows need it open).
  BOOL m_construction = TRUE;
};

// The modeless preview (dialog 1558), owned by the cover dialog.
// The photo management program's window snapping option (on unless stored
// as 0).
BOOL ReadWindowSnapOption();

class CCoverPreviewDlg : public CResizingDialog {
 public:
  enum { IDD = 1558 };
  CCoverPreviewDlg() : CResizingDialog(IDD) {}
  BOOL Create(CWnd* pOwner);
  CoverSettings m_settings;
  CCoverPreview m_preview;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override { OnOK(); }
  void PostNcDestroy() override;
  afx_msg void OnPaint();
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnWindowPosChanging(WINDOWPOS* pos);
  afx_msg void OnSizing(UINT side, LPRECT rect);
  DECLARE_MESSAGE_MAP()
  CWnd* m_pOwner = nullptr;
  edelcore::CWndSnap m_snap;
};

// The message the preview sends its owner when it goes.
const UINT WM_COVER_PREVIEW_GONE = 0x8005;

class CCoverPageDlg : public CDialog {
 public:
  enum { IDD = 1557 };
  explicit CCoverPageDlg(CWnd* pParent = nullptr);
  ~CCoverPageDlg() override;
  // The settings after IDOK, items in display order.
  const CoverSettings& GetCoverPageInfo() const { return m_settings; }

  CoverSettings m_settings;
  // The construction's field names; loaded on opening unless given before.
  std::vector<CString> m_fields;
  BOOL m_fieldsGiven = FALSE;
  BOOL m_fieldsLoaded = FALSE;
  int m_businessKind = 0;
  BOOL m_previewShown = FALSE;
  CCoverPreviewDlg* m_pPreview = nullptr;
  CItemListBox m_items;
  CListBox m_fieldList;

  // The commands, also for tests.
  void AddFields(BOOL bInsert);
  void MoveItem(int step);
  void RemoveItems();
  void UpdateControls();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnAdd() { AddFields(FALSE); }
  afx_msg void OnInsert() { AddFields(TRUE); }
  afx_msg void OnMoveUp() { MoveItem(-1); }
  afx_msg void OnMoveDown() { MoveItem(1); }
  afx_msg void OnRemove() { RemoveItems(); }
  afx_msg void OnClear();
  afx_msg void OnItemSelChange();
  afx_msg void OnLineCountChange();
  afx_msg void OnPreview();
  afx_msg void OnTitleStyle();
  afx_msg void OnItemStyle();
  afx_msg void OnTitleFaceChange();
  afx_msg void OnItemFaceChange();
  afx_msg void OnTitleSizeSelChange();
  afx_msg void OnItemSizeSelChange();
  afx_msg void OnTitleSizeEditChange();
  afx_msg void OnItemSizeEditChange();
  afx_msg void OnTitleColor();
  afx_msg void OnItemColor();
  afx_msg void OnSettingChange();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg void OnWindowPosChanging(WINDOWPOS* pos);
  DECLARE_MESSAGE_MAP()

  void ExchangeSettings(BOOL bLoad);
  void LoadConstructionFields();
  void InitFontControls(CAPTIONFORMAT& f, UINT face, UINT size, UINT bold, UINT italic, UINT underline);
  // The face and size lists of the title and of the items.
  CFontNameCombo m_titleFaces, m_itemFaces;
  CFontSizeCombo m_titleSizes, m_itemSizes;
  void SizeSelChange(UINT id, CAPTIONFORMAT& f);
  void SizeEditChange(UINT id, CAPTIONFORMAT& f);
  void FaceChange(UINT id, CAPTIONFORMAT& f);
  void UpdatePreview();
  CItemChoice m_choice{this, m_fieldList, m_items};
  CDialogHeader m_header;
  CToolTipCtrl m_tips;
  BOOL m_ready = FALSE;
  edelcore::CWndSnap m_snap;
};
