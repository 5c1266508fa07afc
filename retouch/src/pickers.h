// Drop-down picker buttons of the line page: colours, line styles and arrow
// heads. Each button opens a pop-up grid under itself; the choice goes back
// to the button and, as notices, to the dialog.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

// Notices: wParam the value, lParam the button's control id (0 from a pop-up).
enum {
  CPN_SELCHANGE = 2025, CPN_DROPDOWN, CPN_CLOSEUP, CPN_SELENDOK, CPN_SELENDCANCEL,
  APN_SELCHANGE = 2035, APN_DROPDOWN, APN_CLOSEUP, APN_SELENDOK, APN_SELENDCANCEL,
  LPN_SELCHANGE = 2040, LPN_DROPDOWN, LPN_CLOSEUP, LPN_SELENDOK, LPN_SELENDCANCEL,
};
#ifndef CLR_DEFAULT
#define CLR_DEFAULT 0xFF000000
#endif

// Index of the colour pop-up's boxes besides the 40 cells.
enum { kColourNone = -1, kColourCustom = -2, kColourDefault = -3 };

struct ColourEntry {
  COLORREF colour;
  const char* name;
};
extern const ColourEntry kColourTable[40];

// Keyboard moves of the pop-ups (VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN); the
// result is the entry hovered next.
int ArrowPopupMove(int hover, UINT key);
int LinePopupMove(int hover, UINT key);
int ColourPopupMove(int current, UINT key, BOOL hasDefault, BOOL hasCustom);
// The entry marked as chosen when a pop-up opens.
int ColourPopupInitial(COLORREF colour, BOOL hasDefault, BOOL hasCustom);
int ValuePopupInitial(int value, int count);

class CPickerPopup;

// The common drop-down button: owner-drawn, holds a value, opens a pop-up.
class CPickerButton : public CButton {
 public:
  CPickerButton(UINT firstNotice);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  // A picker made in code: owner-drawn and sized like a subclassed one.
  BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  void FitButtonSize();
  DWORD GetValue() const { return m_value; }
  void SetValue(DWORD value) { m_value = value; }
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  // Draws the value inside the button face.
  virtual void DrawValue(CDC* dc, const CRect& inside, BOOL enabled) = 0;
  virtual CPickerPopup* CreatePopup(const CPoint& at) = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  BOOL m_bPopupOpen;
  BOOL m_bTrackSelection;
  DWORD m_value;
  CRect m_rectArrow;
  UINT m_firstNotice;
  CPickerPopup* m_pPopup;
  void Open();

 protected:
  afx_msg void OnClicked();
  DECLARE_MESSAGE_MAP()
};

// The chosen colour is the text colour or the background colour of the
// button, by the selection mode.
#define CP_MODE_TEXT 1
#define CP_MODE_BK 2

class CColourPicker : public CPickerButton {
 public:
  CColourPicker();
  COLORREF GetPickedColour() const { return (COLORREF)m_value; }
  void SetPickedColour(COLORREF colour);
  COLORREF GetBkColour() const { return m_nSelectionMode == CP_MODE_TEXT ? m_crColourBk : (COLORREF)m_value; }
  COLORREF GetTextColour() const { return m_nSelectionMode == CP_MODE_TEXT ? (COLORREF)m_value : m_crColourText; }
  // Each setter redraws the button at once when it exists.
  void SetBkColour(COLORREF colour);
  void SetTextColour(COLORREF colour);
  void SetSelectionMode(int mode);
  int GetSelectionMode() const { return m_nSelectionMode; }
  void DrawValue(CDC* dc, const CRect& inside, BOOL enabled) override;
  CPickerPopup* CreatePopup(const CPoint& at) override;
  CString m_strDefault;
  CString m_strCustom;

 private:
  void Redraw();
  int m_nSelectionMode;
  COLORREF m_crColourBk;    // background colour while the text colour is picked
  COLORREF m_crColourText;  // text colour while the background colour is picked
};

class CLinePicker : public CPickerButton {
 public:
  CLinePicker() : CPickerButton(LPN_SELCHANGE) {}
  void DrawValue(CDC* dc, const CRect& inside, BOOL enabled) override;
  CPickerPopup* CreatePopup(const CPoint& at) override;
};

class CArrowPicker : public CPickerButton {
 public:
  CArrowPicker() : CPickerButton(APN_SELCHANGE) { m_value = (DWORD)-1; }
  void DrawValue(CDC* dc, const CRect& inside, BOOL enabled) override;
  CPickerPopup* CreatePopup(const CPoint& at) override;
};

// The pop-up grid shared by the three pickers.
class CPickerPopup : public CWnd {
 public:
  CPickerPopup(CPickerButton* owner, DWORD initial);
  BOOL CreatePopup(const CPoint& at, const CSize& size);
  // Entries: count, rectangle, the value an entry stands for, drawing.
  virtual int EntryCount() const = 0;
  virtual CRect EntryRect(int i) const = 0;
  virtual int HitTest(const CPoint& client) const = 0;
  virtual DWORD EntryValue(int i) const = 0;
  virtual int Move(int hover, UINT key) const = 0;
  virtual void DrawEntry(CDC* dc, int i, const CRect& r) = 0;
  virtual LPCTSTR EntryTip(int i) const = 0;
  // An entry that opens a dialog of its own: moving over it leaves the
  // current value as it is.
  virtual bool KeepsCurrent(int i) const { return false; }
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Every index that is painted (the cells, and the colour boxes).
  virtual void PaintAll(CDC* dc);
  // Ends the pop-up: OK sends the current value, cancel the initial one.
  virtual void EndSelection(BOOL ok);
  void Hover(int i);
  void PostNcDestroy() override;

  CPickerButton* m_pOwner;
  DWORD m_initial;
  DWORD m_current;
  int m_hover;
  int m_chosen;
  int m_margin;
  CRect m_rectWindow;
  CToolTipCtrl m_tip;

 protected:
  void DrawEntryFrame(CDC* dc, int i, const CRect& r);
  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnKillFocus(CWnd* newWnd);
  afx_msg LRESULT OnActivateAppMsg(WPARAM active, LPARAM thread);
  DECLARE_MESSAGE_MAP()
};

// Exchanges a picker's value with a member, as the dialog data exchange does.
class CDataExchange;
void ExchangePickerValue(CDataExchange* pDX, int nIDC, int& value);
void ExchangeColourPickerValue(CDataExchange* pDX, int nIDC, COLORREF& colour);
