// The automatic layout dialog: a live preview of the card built from the
// chosen photo information items, text format and photo size, above a sheet
// of three pages (items, format, photo). Its choices are kept per layout in
// LAYOUT.INI; the card only and automatic checks in the profile.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <functional>

#include "AlbumHelpers.h"
#include "DialogHeader.h"
#include "LayoutSettings.h"
#include "ResizingSheet.h"
#include "TemplateFile.h"
#include "widgets/ResizingDialog.h"

enum { WM_AUTOLAYOUT_CHANGED = WM_APP + 6 };

// Shows the card built from the choices. It paints itself: the source
// fills the choices and whether the card is mirrored, and answers false
// while there is no card to show.
class CAutoCardPreview : public CStatic {
 public:
  int m_columns = 1, m_rows = 3;
  std::function<bool(AUTOCARDINFO& info, BOOL& mirror)> m_source;
  // The card into a device context of the control's client size.
  void Draw(CDC* dc, const AUTOCARDINFO& info, BOOL bMirror);

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

class CDBItemPage : public CResizingPropertyPage {
 public:
  enum { IDD = 130 };
  CDBItemPage() : CResizingPropertyPage(IDD) {}
  const CStringArray* m_pNames = nullptr;
  std::vector<int> m_items, m_lines;
  CToolTipCtrl& Tips() { return m_tips; }
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnAdd();
  afx_msg void OnInsert();
  afx_msg void OnDelete();
  afx_msg void OnClear();
  afx_msg void OnUp() { Move(-1); }
  afx_msg void OnDown() { Move(1); }
  afx_msg void OnRowsChange();
  afx_msg void OnSelChange();
  DECLARE_MESSAGE_MAP()

 public:
  // The list's entries back into the members.
  void Collect();
  void Changed();

 protected:
  void Fill();
  void Move(int step);
  void SetRows1();
  void UpdateStates();
  CString EntryText(int item, int rows) const;
  BOOL m_filling = FALSE;
  CToolTipCtrl m_tips;
};

class CFormatPage : public CResizingPropertyPage {
 public:
  enum { IDD = 108 };
  CFormatPage() : CResizingPropertyPage(IDD) {}
  CAPTIONFORMAT m_format;
  int m_space = 1, m_frame = 1, m_fill = 1, m_lineSpace = 1, m_group = 1, m_itemNames = 1;
  void Collect();
  CToolTipCtrl& Tips() { return m_tips; }
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnChange();
  afx_msg void OnGroup();
  afx_msg void OnFrame();
  afx_msg void OnUnderline();
  afx_msg void OnTextColour();
  afx_msg void OnBackColour();
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 protected:
  void UpdateStates();
  BOOL PickColour(COLORREF& colour, UINT swatch);
  BOOL m_ready = FALSE;
  CToolTipCtrl m_tips;
  CFontNameCombo m_faces;
  CFontSizeCombo m_sizes;
};

class CPicturePage : public CResizingPropertyPage {
 public:
  enum { IDD = 131 };
  CPicturePage() : CResizingPropertyPage(IDD) {}
  int m_pictureSize = 7;
  int m_position = 0;
  BOOL m_positionSelectable = TRUE;
  void Collect();
  CToolTipCtrl& Tips() { return m_tips; }
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnRadio();
  DECLARE_MESSAGE_MAP()
  CToolTipCtrl m_tips;
};

class CAutoLayoutDlg : public CResizingDialog {
 public:
  enum { IDD = 129 };
  CAutoLayoutDlg(CWnd* pParent, int columns, int rows);
  ~CAutoLayoutDlg() override;
  int m_mode = 0;
  int m_columns, m_rows;
  // The photo information items by index (the album's photo fields).
  CStringArray m_itemNames;
  // The card whose shape decides whether the photo position can be chosen:
  // the caller's reference card (the current card, or the first card of
  // this division). Empty: a part of the paper by columns and rows.
  CInchSize m_referenceCard;

  // Results after OK.
  AutoLayoutSettings m_settings;
  int m_position = 0;
  int m_group = 1;
  BOOL m_cardOnly = FALSE;
  BOOL m_automatic = FALSE;
  // The card record of the current choices (its format points into this
  // dialog's settings).
  void FillInfo(AUTOCARDINFO& info) const;
  CDBItemPage& ItemPage() { return m_itemPage; }
  CFormatPage& FormatPage() { return m_formatPage; }
  CPicturePage& PicturePage() { return m_picturePage; }
  CPropertySheet* Sheet() { return m_pSheet; }
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg LRESULT OnPagesChanged(WPARAM, LPARAM);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 protected:
  void Load();
  void Collect();
  void BuildPreview();
  BOOL AutoLayoutElsewhere() const;

  CDBItemPage m_itemPage;
  CFormatPage m_formatPage;
  CPicturePage m_picturePage;
  CResizingPropertySheet* m_pSheet = nullptr;
  CAutoCardPreview m_preview;
  BOOL m_previewReady = FALSE;
  CDialogHeader m_header;
  CToolTipCtrl m_tips;
};
