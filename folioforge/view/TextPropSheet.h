// The property sheet of a card's text object: the text, face, size, style,
// colours and writing direction; shadow or outline; wrapping, alignment,
// spacing and the gap between frame and text. The sheet works on its own
// copy of the format and the text; the caller copies them back after OK.
#pragma once
#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxwin.h>

#include "AlbumHelpers.h"
#include "AlbumObjects.h"
#include "DialogHeader.h"

class CCaptionProperty;

// What the pages share: the header band follows the active page, and every
// page and panel relays its messages through a tooltip control.
class CCaptionPageBase : public CPropertyPage {
 public:
  explicit CCaptionPageBase(UINT id) : CPropertyPage(id) {}
  CCaptionProperty* m_pSheet = nullptr;
  CAPTIONFORMAT* m_pFormat = nullptr;
  CDialogHeader* m_pHeader = nullptr;

 protected:
  virtual CString Description() const = 0;
  BOOL OnSetActive() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  CToolTipCtrl m_tips;
};

// Page 1546: the text and its font.
class CCaptionInput : public CCaptionPageBase {
 public:
  enum { IDD = 1546 };
  CCaptionInput();
  ~CCaptionInput() override;
  CString* m_pText = nullptr;
  // The face combo entries: the installed outline faces of every
  // character set, each once.
  static void FillFaceNames(CFontNameCombo& combo);
  // The sizes of a face for a device, the size in use selected (or typed
  // into the edit field when the list lacks it).
  static void FillFaceSizes(CFontSizeCombo& combo, CDC* dc, const char* face, int size);

 protected:
  CString Description() const override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnKillActive() override;
  afx_msg void OnTextChange();
  afx_msg void OnClear();
  afx_msg void OnFaceChange();
  afx_msg void OnSizeSelChange();
  afx_msg void OnSizeEditChange();
  afx_msg void OnStyle();
  afx_msg void OnHorizontal();
  afx_msg void OnVertical();
  afx_msg void OnBackground();
  afx_msg void OnTextColor();
  afx_msg void OnBackColor();
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
  void ApplyOkRule();
  void ReadChecks();
  void SetDirection(BOOL bHorizontal);
  void RedrawSample();
  CFontNameCombo m_faces;
  CFontSizeCombo m_sizes;
  // A screen DC held for the size lists while the page lives.
  CDC* m_pScreen = nullptr;
};

// Dialog 136 inside the shadow page: angle, distance and colour.
class CShadowSettingDlg : public CDialog {
 public:
  enum { IDD = 136 };
  CShadowSettingDlg() {}
  CAPTIONFORMAT* m_pFormat = nullptr;
  CWnd* m_pSamplePage = nullptr;
  // The angle the pointer at a point of the angle control gives, in -179..180.
  static int AngleFromPoint(CPoint pt, CSize control);

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnAngleChange();
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnColor();
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint pt);
  afx_msg void OnMouseMove(UINT flags, CPoint pt);
  afx_msg void OnLButtonUp(UINT flags, CPoint pt);
  DECLARE_MESSAGE_MAP()
  void DrawAngle(CDC* pDC);
  void TrackAngle(CPoint pt);
  CRect ControlRect(UINT id);
  CSliderCtrl m_distance;
  CSpinButtonCtrl m_spin;
  CToolTipCtrl m_tips;
  BOOL m_ready = FALSE;
  BOOL m_dragging = FALSE;
};

// Dialog 1544 inside the shadow page: outline width and colour.
class CEdgeSettingDlg : public CDialog {
 public:
  enum { IDD = 1544 };
  CEdgeSettingDlg() {}
  CAPTIONFORMAT* m_pFormat = nullptr;
  CWnd* m_pSamplePage = nullptr;

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnColor();
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
  CSliderCtrl m_width;
  CToolTipCtrl m_tips;
};

// Page 1545: none, shadow or outline, with the matching panel.
class CCaptionShadow : public CCaptionPageBase {
 public:
  enum { IDD = 1545 };
  CCaptionShadow() : CCaptionPageBase(IDD) {}
  CShadowSettingDlg m_shadow;
  CEdgeSettingDlg m_edge;
  void RedrawSample();

 protected:
  CString Description() const override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  afx_msg void OnNone();
  afx_msg void OnShadow();
  afx_msg void OnEdge();
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
  void ShowPanel(int decoration);
};

// Page 137: wrapping, alignment, spacing and the gap.
class CCaptionFormat : public CCaptionPageBase {
 public:
  enum { IDD = 137 };
  CCaptionFormat() : CCaptionPageBase(IDD) {}

 protected:
  CString Description() const override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  afx_msg void OnWrap(UINT id);
  afx_msg void OnAlign(UINT id);
  afx_msg void OnGap(UINT id);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
  void RedrawSample();
  CSliderCtrl m_charSpacing, m_lineSpacing;
};

class CCaptionProperty : public CPropertySheet {
 public:
  CCaptionProperty(const char* caption, CWnd* pParent = nullptr, UINT firstPage = 0);
  void SetFormat(const CAPTIONFORMAT* pFormat);
  void GetFormat(CAPTIONFORMAT* pFormat) const;
  void SetText(const char* text);
  // At most 8192 bytes and the terminator (the buffer holds 8193).
  void GetText(char* buffer) const;

  // Set by the caller before the run and read after it.
  BOOL m_frame = FALSE;     // a line along the object's frame
  int m_gap = 1;            // 0 narrow, 1 normal, 2 wide
  BOOL m_readOnly = FALSE;  // the text cannot be changed

  CCaptionInput m_input;
  CCaptionShadow m_shadow;
  CCaptionFormat m_formatPage;
  CDialogHeader m_header;
  CAPTIONFORMAT m_format;
  CString m_text;

 protected:
  BOOL OnInitDialog() override;
};

enum { kCaptionTextMax = 8192 };
