// The information paste dialogs: the construction's fields (dialog 1563)
// or the photo table's fields (dialog 1564) chosen and ordered with a line
// count each, the text format and the table options, and a live preview
// window (1565, 1566) that lays the table out as the paste would.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <functional>
#include <vector>

#include "DialogHeader.h"
#include "InfoPaste.h"
#include "PastePreview.h"
#include "TextPropSheet.h"
#include "ViewDialogs.h"
#include <widgets/ResizingDialog.h>

// The photo information table of one photo, built on a card of its own at
// every paint and drawn scaled into the control.
class CPhotoPastePreview : public CPaintedStatic {
 public:
  int m_columns = 1, m_rows = 3;
  // Column width and line height in inches (the gap's padding included).
  CInchSize MeasureColumn(const PasteSettings& s, BOOL bNames, PasteValueFn value);
  // Adds one column of texts for the photo in the area of the card.
  int LayoutColumn(CCardObject* pCard, const CPictureObject* pPhoto, const PasteSettings& s, const CInchRect& area,
                   BOOL bNames, PasteValueFn value);
  // Builds the card (empty without a photo that opens) and draws it.
  void DrawPreview(CDC* pDC, const CPictureObject* pPhoto, const PasteSettings& s);
  void DrawCard(CDC* pDC, CCardObject* pCard);
  void SetCardBounds(CComDataObject* pObj, const CCardObject* pCard) const;
  // Texts of the last preview.
  int m_lastTexts = 0;
  // The paint's text measuring; the control's screen measures by default.
  CTextMetrics* m_pMetrics = nullptr;
};

// The message the preview sends its owner when it goes.
const UINT WM_PASTE_PREVIEW_GONE = 0x8005;

class CInfoPastePreviewDlg : public CResizingDialog {
 public:
  CInfoPastePreviewDlg(BOOL bConstruction) : CResizingDialog(bConstruction ? 1565 : 1566), m_construction(bConstruction) {}
  BOOL Create(CWnd* pOwner);
  // What the dialog hands over before each repaint.
  void Refresh(const PasteSettings& s);
  PasteSettings m_settings;
  // The photo whose values are shown (photo preview).
  std::function<CPictureObject*()> m_photo;
  CPastePreview m_conPreview;
  CPhotoPastePreview m_picPreview;
  BOOL m_construction;
  int m_columns = 1, m_rows = 3;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override { DestroyWindow(); }
  void OnCancel() override { DestroyWindow(); }
  void PostNcDestroy() override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
  CWnd* m_pOwner = nullptr;
  const char* PlaceKey() const { return m_construction ? "ConstPreviewDlgRect" : "PicPreviewDlgRect"; }
};

class CInfoPasteDlg : public CDialog {
 public:
  enum { IDD_CONSTRUCTION = 1563, IDD_PHOTO = 1564 };
  CInfoPasteDlg(BOOL bConstruction, CWnd* pParent = nullptr);
  ~CInfoPasteDlg() override;

  // After IDOK: the chosen items in list order, the format, gap code and
  // flags.
  PasteSettings m_settings;
  // The available fields: the construction's are read on opening unless
  // given before; the photo table's are handed over.
  std::vector<CString> m_fields;
  // Columns and rows of the page shown, for the preview's card.
  int m_columns = 1, m_rows = 3;
  BOOL m_fieldsGiven = FALSE;
  int m_businessKind = 0;
  // The photo the preview shows (photo dialog).
  std::function<CPictureObject*()> m_photo;
  CInfoPastePreviewDlg* m_pPreview = nullptr;
  CItemListBox m_items;
  CListBox m_fieldList;
  BOOL IsConstruction() const { return m_construction; }

  void AddFields(BOOL bInsert);
  void MoveItem(int step);
  void RemoveItems();
  void UpdateControls();

 protected:
  BOOL OnInitDialog() override;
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
  afx_msg void OnStyle();
  afx_msg void OnFaceChange();
  afx_msg void OnSizeSelChange();
  afx_msg void OnSizeEditChange();
  afx_msg void OnTextColor();
  afx_msg void OnBackColor();
  afx_msg void OnOptionChange();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  void ReadFields();
  const char* Prefix() const { return m_construction ? "Const" : "Pic"; }
  int GapFromRadios() const;
  void TakeItems();
  void UpdatePreview();
  BOOL m_construction;
  CItemChoice m_choice{this, m_fieldList, m_items};
  CFontNameCombo m_faces;
  CFontSizeCombo m_sizes;
  CDialogHeader m_header;
  CToolTipCtrl m_tips;
  BOOL m_ready = FALSE;
};
