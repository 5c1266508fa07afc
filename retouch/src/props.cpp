/*
 * Runs the property dialogs of the drawing objects. The values of an object are copied into plain
 * members of the pages, the sheet runs modally, and the members are written back only after OK, so
 * Cancel leaves the object as it was. While the sheet is open, DoDataExchange moves values between
 * members and controls, and handlers that change a member save the controls first and reload them
 * afterwards. A negative index in a page member means "no choice" and is skipped when the values
 * are written back.
 */
#include "props.h"

#include <afxcmn.h>

#include "drawobj.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CLineProperty, CPropertyPage)
  ON_WM_HSCROLL()
  ON_MESSAGE(CPN_CLOSEUP, OnColourCloseUp)
END_MESSAGE_MAP()

namespace {
// Gives -1 both for a missing control and for a combo box without a selection; ApplyTextPage takes
// either as "leave the object's value alone".
int ComboIndex(CWnd* page, UINT id) {
  CComboBox* c = (CComboBox*)page->GetDlgItem(id);
  return c ? c->GetCurSel() : -1;
}
// The list is emptied first, so filling it again does not double the entries. A sel of -1 leaves
// the box without a selection.
void FillComboTexts(CWnd* page, UINT id, const char* const* texts, int count, int sel) {
  CComboBox* c = (CComboBox*)page->GetDlgItem(id);
  if (!c) return;
  c->ResetContent();
  for (int i = 0; i < count; ++i) c->AddString(texts[i]);
  c->SetCurSel(sel);
}
}  // namespace

CLineProperty::CLineProperty()
    : CPropertyPage(IDD_LINE_PAGE), m_bNoFill(FALSE), m_nWidth(0), m_nStartSize(0), m_nEndSize(0), m_bRoundPen(FALSE),
      m_nTransparency(0), m_nStartHead(0), m_nEndHead(0), m_nLineStyle(0), m_lineColour(0), m_fillColour(0),
      m_bArrows(FALSE) {}

BOOL CLineProperty::OnInitDialog() {
  // Without arrows the heads become -1, which ApplyLinePage skips. This comes before the base call
  // because that call runs DoDataExchange and loads the members into the controls.
  if (!m_bArrows) m_nStartHead = m_nEndHead = -1;
  CPropertyPage::OnInitDialog();
  for (UINT spin : {IDC_LINE_WIDTHSPIN, IDC_LINE_STARTSPIN, IDC_LINE_ENDSPIN})
    if (CSpinButtonCtrl* s = (CSpinButtonCtrl*)GetDlgItem(spin)) s->SetRange32(0, 100);
  for (UINT id : {IDC_LINE_STARTHEAD, IDC_LINE_ENDHEAD, IDC_LINE_STARTSIZE, IDC_LINE_ENDSIZE})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(m_bArrows);
  if (CSliderCtrl* s = (CSliderCtrl*)GetDlgItem(IDC_LINE_TRANSPARENCY)) {
    s->SetRange(0, 100);
    s->SetPos(m_nTransparency);
  }
  // Setting the slider from code sends no WM_HSCROLL, so the first label text has to be written
  // here.
  UpdateTransparencyLabel(m_nTransparency);
  return TRUE;
}

void CLineProperty::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  struct Bind {
    CPickerButton* button;
    UINT id;
  } binds[] = {{&m_stylePicker, IDC_LINE_STYLE},
               {&m_endPicker, IDC_LINE_ENDHEAD},
               {&m_startPicker, IDC_LINE_STARTHEAD},
               {&m_fillPicker, IDC_LINE_FILLCOLOUR},
               {&m_linePicker, IDC_LINE_LINECOLOUR}};
  // DoDataExchange runs on every UpdateData, but a control may be subclassed only once, hence the
  // handle check. It has to come before the picker exchanges at the end of this method.
  for (const Bind& b : binds)
    if (!b.button->GetSafeHwnd()) b.button->SubclassDlgItem(b.id, this);
  DDX_Check(pDX, IDC_LINE_NOFILL, m_bNoFill);
  DDX_Text(pDX, IDC_LINE_WIDTH, m_nWidth);
  DDX_Text(pDX, IDC_LINE_STARTSIZE, m_nStartSize);
  DDX_Text(pDX, IDC_LINE_ENDSIZE, m_nEndSize);
  DDX_Check(pDX, IDC_LINE_ROUNDPEN, m_bRoundPen);
  // The slider is exchanged by hand in both directions; if the control is missing, the member
  // keeps its value.
  if (CSliderCtrl* s = (CSliderCtrl*)GetDlgItem(IDC_LINE_TRANSPARENCY)) {
    if (pDX->m_bSaveAndValidate)
      m_nTransparency = s->GetPos();
    else
      s->SetPos(m_nTransparency);
  }
  ExchangePickerValue(pDX, IDC_LINE_ENDHEAD, m_nEndHead);
  ExchangePickerValue(pDX, IDC_LINE_STARTHEAD, m_nStartHead);
  ExchangeColourPickerValue(pDX, IDC_LINE_FILLCOLOUR, m_fillColour);
  ExchangeColourPickerValue(pDX, IDC_LINE_LINECOLOUR, m_lineColour);
  ExchangePickerValue(pDX, IDC_LINE_STYLE, m_nLineStyle);
}

// Zero has a wording of its own; 30 gives "透明度30％". The percent sign in the format is the
// full-width character, so it needs no doubling.
void CLineProperty::UpdateTransparencyLabel(int value) {
  CString s;
  if (value == 0)
    s = "透明度なし";
  else
    s.Format("透明度%d％", value);
  SetDlgItemText(IDC_LINE_TRANSLABEL, s);
}

// Reads the position from the slider, because the scroll message carries one only for thumb moves.
// Only the label follows here; m_nTransparency is updated at the next saving exchange.
void CLineProperty::OnHScroll(UINT, UINT, CScrollBar*) {
  if (CSliderCtrl* s = (CSliderCtrl*)GetDlgItem(IDC_LINE_TRANSPARENCY)) UpdateTransparencyLabel(s->GetPos());
}

// A fill colour picked switches the fill on.
LRESULT CLineProperty::OnColourCloseUp(WPARAM colour, LPARAM id) {
  // The line colour picker can send the same notice, so the id is checked. The comparison must
  // precede UpdateData, which exchanges m_fillColour with the picker.
  if ((UINT)id == IDC_LINE_FILLCOLOUR && (COLORREF)colour != m_fillColour) {
    // Saves what the user has entered in the other controls; without it the reload below would put
    // the old values back.
    UpdateData(TRUE);
    m_bNoFill = FALSE;
    m_fillColour = (COLORREF)colour;
    UpdateData(FALSE);
  }
  return 0;
}

CTextProperty::CTextProperty()
    : CPropertyPage(IDD_TEXT_PAGE), m_nFrame(-1), m_nAlign(-1), m_bFontChanged(FALSE), m_textColour(0) {
  DefaultTextFont(m_logfont, 96);
}

// Turns the font height in pixels into points: an lfHeight of -16 at 96 dpi is shown as 12. It
// only sets the two strings, which reach the dialog at the next UpdateData(FALSE).
void CTextProperty::ShowFontLabels() {
  CWindowDC dc(nullptr);
  int dpi = dc.GetDeviceCaps(LOGPIXELSY);
  if (dpi <= 0) dpi = 96;
  m_fontName = m_logfont.lfFaceName;
  m_fontSize.Format("%dポイント", -MulDiv(m_logfont.lfHeight, 72, dpi));
}

BOOL CTextProperty::OnInitDialog() {
  static const char* const frames[] = {"四角", "角が丸い四角", "楕円", "なし"};
  static const char* const aligns[] = {"中央", "左端", "右端"};
  ShowFontLabels();
  // The labels must be ready by now, because the base call loads them into the controls. The combo
  // boxes are filled afterwards, since DoDataExchange never loads them.
  CPropertyPage::OnInitDialog();
  FillComboTexts(this, IDC_TEXT_FRAME, frames, 4, m_nFrame);
  FillComboTexts(this, IDC_TEXT_ALIGN, aligns, 3, m_nAlign);
  return TRUE;
}

void CTextProperty::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_TEXT_TEXT, m_text);
  DDX_Text(pDX, IDC_TEXT_FONTNAME, m_fontName);
  DDX_Text(pDX, IDC_TEXT_FONTSIZE, m_fontSize);
  // The combo boxes are only read here. Their selection is set once in OnInitDialog, so the reload
  // after a font choice leaves it untouched.
  if (pDX->m_bSaveAndValidate) {
    m_nFrame = ComboIndex(this, IDC_TEXT_FRAME);
    m_nAlign = ComboIndex(this, IDC_TEXT_ALIGN);
  }
}

BOOL CTextProperty::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_TEXT_FONT && HIWORD(wParam) == BN_CLICKED) {
    // Keeps the text typed so far, which the UpdateData(FALSE) after a font choice would otherwise
    // overwrite.
    UpdateData(TRUE);
    // The dialog works on a copy, so m_logfont stays as it was after Cancel.
    LOGFONT lf = m_logfont;
    CFontDialog dlg(&lf, CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT, nullptr, this);
    dlg.m_cf.rgbColors = m_textColour;
    if (dlg.DoModal() == IDOK) {
      m_bFontChanged = FALSE;
      CFont font;
      dlg.GetCurrentFont(&lf);
      // The font is created only as a test that the description is usable; font, colour and labels
      // are taken over together or not at all.
      if (font.CreateFontIndirect(&lf)) {
        m_bFontChanged = TRUE;
        m_logfont = lf;
        m_textColour = dlg.GetColor();
        ShowFontLabels();
        UpdateData(FALSE);
      }
    }
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

CDrawProperty::CDrawProperty() : CPropertySheet("プロパティ", nullptr, 0) {
  // Hides the Apply button: the pages are written to the object only once, after the sheet has
  // closed with OK.
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  m_psh.dwFlags &= ~PSH_HASHELP;
}

namespace {
// A width of 0 on the page stands for "no pen"; ApplyLinePage translates it back the same way.
void FillLinePage(CLineProperty& page, CDrawObj* obj) {
  page.m_bNoFill = !obj->m_bBrush;
  page.m_nWidth = obj->m_bPen ? obj->m_logpen.lopnWidth.x : 0;
  page.m_fillColour = obj->m_logbrush.lbColor;
  page.m_lineColour = obj->m_logpen.lopnColor;
  page.m_nLineStyle = obj->m_nLineStyle;
  page.m_bRoundPen = obj->m_bRoundPen;
  page.m_nTransparency = obj->m_nTransparency;
  page.m_bArrows = FALSE;
  CDrawRect* rect = dynamic_cast<CDrawRect*>(obj);
  // Only an arrow shape has heads to edit. For other objects m_bArrows stays FALSE, which disables
  // the controls and keeps ApplyLinePage away from the head fields.
  if (rect && obj->IsKindOf(RUNTIME_CLASS(CDrawRect)) && rect->m_nShape == shapeArrow) {
    page.m_bArrows = TRUE;
    page.m_nStartSize = rect->m_nStartHeadSize;
    page.m_nEndSize = rect->m_nEndHeadSize;
    page.m_nStartHead = (int)rect->m_nStartHead;
    page.m_nEndHead = (int)rect->m_nEndHead;
  }
}

void ApplyLinePage(const CLineProperty& page, CDrawObj* obj) {
  obj->m_bBrush = !page.m_bNoFill;
  obj->m_bPen = page.m_nWidth != 0;
  // With width 0 only m_bPen is switched off and the old width stays in the pen. Both coordinates
  // otherwise get the same value.
  if (page.m_nWidth != 0) obj->m_logpen.lopnWidth.x = obj->m_logpen.lopnWidth.y = (LONG)page.m_nWidth;
  obj->m_logbrush.lbColor = page.m_fillColour;
  obj->m_logpen.lopnColor = page.m_lineColour;
  if (page.m_nLineStyle >= 0) obj->m_nLineStyle = page.m_nLineStyle;
  obj->m_bRoundPen = page.m_bRoundPen;
  obj->m_nTransparency = page.m_nTransparency;
  CDrawRect* rect = dynamic_cast<CDrawRect*>(obj);
  if (page.m_bArrows && rect) {
    rect->m_nStartHeadSize = page.m_nStartSize;
    rect->m_nEndHeadSize = page.m_nEndSize;
    if (page.m_nStartHead >= 0) rect->m_nStartHead = (UINT)page.m_nStartHead;
    if (page.m_nEndHead >= 0) rect->m_nEndHead = (UINT)page.m_nEndHead;
  }
}

void ApplyTextPage(const CTextProperty& page, CDrawText* text) {
  if (page.m_bFontChanged) text->m_logfont = page.m_logfont;
  text->m_textColour = page.m_textColour;
  // One index serves as frame and as shape, so the order of the frame texts in OnInitDialog must
  // match the shape values.
  if (page.m_nFrame >= 0) text->m_nShape = (UINT)(text->m_nFrame = page.m_nFrame);
  if (page.m_nAlign >= 0) text->m_nAlign = page.m_nAlign;
  text->m_text = page.m_text;
}
}  // namespace

BOOL EditDrawObjectProperties(CDrawObj* obj, CDrawObjView* view) {
  CDrawProperty sheet;
  CLineProperty line;
  CTextProperty textPage;
  CDrawText* text = dynamic_cast<CDrawText*>(obj);
  FillLinePage(line, obj);
  if (text) {
    textPage.m_text = text->m_text;
    textPage.m_nFrame = text->m_nFrame;
    textPage.m_nAlign = text->m_nAlign;
    textPage.m_logfont = text->m_logfont;
    textPage.m_textColour = text->m_textColour;
    // Text objects get the text page as the first tab, in front of the line page; other objects
    // show the line page alone.
    sheet.AddPage(&textPage);
  }
  sheet.AddPage(&line);
  if (sheet.DoModal() != IDOK) return FALSE;
  ApplyLinePage(line, obj);
  if (text) {
    ApplyTextPage(textPage, text);
    // Comes last, when the new font, text and frame are already in the object.
    text->FitToText(view);
  }
  return TRUE;
}

BOOL EditNewTextBoxProperties(CDrawText* obj, CDrawObjView* view) {
  CDrawProperty sheet;
  CTextProperty textPage;
  CLineProperty line;
  FillLinePage(line, obj);
  // Index 3 is "なし" in the frame list and index 0 is "中央" in the alignment list. The text member
  // is left empty as constructed.
  textPage.m_nFrame = 3;
  textPage.m_nAlign = 0;
  textPage.m_logfont = obj->m_logfont;
  textPage.m_textColour = obj->m_textColour;
  sheet.AddPage(&textPage);
  sheet.AddPage(&line);
  if (sheet.DoModal() != IDOK) return FALSE;
  ApplyLinePage(line, obj);
  ApplyTextPage(textPage, obj);
  (void)view;
  return TRUE;
}
