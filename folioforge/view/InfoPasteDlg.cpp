/*
 * Runs the dialog in which the items and the look of a paste table are chosen, along with a
 * modeless preview window. Settings are loaded from the profile on opening; the format handlers
 * write to m_settings at once, while the list, gap and flags stay in the controls until TakeItems
 * collects them. When a change calls for it, the preview gets a copy of the settings and rebuilds
 * its table while painting. The preview deletes itself when its window goes, so the dialog's
 * pointer is cleared either before destroying it or by the message it sends. Closing the dialog
 * writes the settings back.
 */
#include "InfoPasteDlg.h"

#include <afxdlgs.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "AlbumState.h"
#include "ApiCursors.h"
#include "ChildRect.h"
#include "DrawTextLayout.h"
#include "PageImage.h"
#include "PhotoLock.h"

namespace {

const char* const kEnv = "Env";

// Without an application object reads give the default and writes do nothing.
CString Profile(const char* key, const char* def) {
  CWinApp* app = AfxGetApp();
  return app ? app->GetProfileString(kEnv, key, def) : CString(def);
}

void WriteProfile(const char* key, const CString& value) {
  if (CWinApp* app = AfxGetApp()) app->WriteProfileString(kEnv, key, value);
}

}  // namespace

// ------------------------------------------------------------ photo preview

CInchSize CPhotoPastePreview::MeasureColumn(const PasteSettings& s, BOOL bNames, PasteValueFn value) {
  // The layout keeps only a reference to its metrics, so this local must outlive it. The layout is
  // a temporary that ends within the return statement.
  CDCTextMetrics screen;
  return CInfoTableLayout(m_pMetrics ? *m_pMetrics : screen, std::move(value)).MeasureColumn(s, bNames);
}

int CPhotoPastePreview::LayoutColumn(CCardObject* pCard, const CPictureObject* pPhoto, const PasteSettings& s,
                                     const CInchRect& area, BOOL bNames, PasteValueFn value) {
  // The metrics are chosen as in MeasureColumn; with different ones the value column would not
  // start where the name column ends.
  CDCTextMetrics screen;
  return CInfoTableLayout(m_pMetrics ? *m_pMetrics : screen, std::move(value))
      .LayoutColumn(pCard, pPhoto, s, area, bNames);
}

void CPhotoPastePreview::SetCardBounds(CComDataObject* pObj, const CCardObject* pCard) const {
  pObj->m_bounds.SetRect(0, 0, pCard->GetSize().cx, pCard->GetSize().cy);
}

// A null pDC still builds the table and updates m_lastTexts, but draws nothing.
void CPhotoPastePreview::DrawPreview(CDC* pDC, const CPictureObject* pPhoto, const PasteSettings& s) {
  std::unique_ptr<CCardObject> card(new CCardObject(0, m_columns, m_rows));
  CInchRect area(0, 0, card->GetSize().cx, card->GetSize().cy);
  // Without a photo that opens the card stays empty.
  if (pPhoto && !pPhoto->m_photoKey.IsEmpty() && OpenPicSyncByGuid(pPhoto->m_photoKey)) {
    // These are the steps of CInfoTableLayout::LayoutTable, so the preview places its columns as
    // the paste does.
    if (s.itemNames) {
      LayoutColumn(card.get(), pPhoto, s, area, TRUE, PhotoValue);
      area.left += MeasureColumn(s, TRUE, PhotoValue).cx;
    }
    LayoutColumn(card.get(), pPhoto, s, area, FALSE, PhotoValue);
    // The texts already hold their values, so the photo need not stay open while drawing.
    ClosePicSync();
  }
  // Counted before the children are removed below.
  m_lastTexts = card->GetCount();
  if (pDC) DrawCard(pDC, card.get());
  card->Children().RemoveAll(TRUE);
}

// Draws the card into a memory bitmap at a resolution that makes it fit the control, then copies
// the finished picture centred, so the card is not seen being built up.
void CPhotoPastePreview::DrawCard(CDC* pDC, CCardObject* pCard) {
  if (!GetSafeHwnd()) return;
  CRect target;
  GetClientRect(&target);
  target.left += 2;
  target.top += 2;
  target.right -= 1;
  target.bottom -= 1;
  if (target.Width() <= 0 || target.Height() <= 0) return;
  const AlbumState& st = GetAlbumState();
  const int columns = std::max(1, m_columns), rows = std::max(1, m_rows);
  // Size of one card at 300 dpi. Paper of 21 by 29.7 cm with 1 column and 3 rows gives about 2480
  // by 1169 dots.
  const double dotsW = st.paperWidthCm / 2.54 * 300 / columns, dotsH = st.paperHeightCm / 2.54 * 300 / rows;
  // A paper size of zero would lead to a division by zero below.
  if (dotsW <= 0 || dotsH <= 0) return;
  // Fitted by the longer side, then by whichever side still overflows.
  double dpi = dotsW > dotsH ? 300 / (dotsW / target.Width()) : 300 / (dotsH / target.Height());
  // With that card and a target of 248 by 200 the width gives about 30 dpi and a height of about
  // 116, which fits. With a target height of 100 it does not, so the resolution drops to about
  // 25.7 and the width to about 212.
  if ((int)(dotsH * dpi / 300) > target.Height()) dpi = 300 / (dotsH / target.Height());
  if ((int)(dotsW * dpi / 300) > target.Width()) dpi = 300 / (dotsW / target.Width());
  const int w = std::max(1, (int)(dotsW * dpi / 300)), h = std::max(1, (int)(dotsH * dpi / 300));
  CDC mem;
  CBitmap bmp;
  if (!mem.CreateCompatibleDC(pDC) || !bmp.CreateCompatibleBitmap(pDC, w, h)) return;
  CBitmap* old = mem.SelectObject(&bmp);
  DrawCardContents(pCard, &mem, CRect(0, 0, w, h), dpi, TRUE);
  pDC->BitBlt(target.left + (target.Width() - w) / 2 + 1, target.top + (target.Height() - h) / 2 + 1, w, h, &mem, 0,
              0, SRCCOPY);
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back before the locals are destroyed.
  mem.SelectObject(old);
}

// ----------------------------------------------------------- preview window

BEGIN_MESSAGE_MAP(CInfoPastePreviewDlg, CResizingDialog)
  ON_WM_PAINT()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CInfoPastePreviewDlg::Create(CWnd* pOwner) {
  m_pOwner = pOwner;
  if (!CResizingDialog::Create(m_construction ? 1565 : 1566, pOwner)) return FALSE;
  ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CInfoPastePreviewDlg::OnInitDialog() {
  CResizingDialog::OnInitDialog();
  // The preview control paints the card itself, so that its own painting
  // never covers it.
  if (m_construction) {
    m_conPreview.SubclassDlgItem(1190, this);
    // The callback reads m_settings at paint time, so Refresh only has to replace them and ask for
    // a repaint.
    m_conPreview.m_paint = [this](CDC* dc) { m_conPreview.ShowPreview(m_settings, TRUE, dc); };
  } else {
    m_picPreview.SubclassDlgItem(1190, this);
    // The photo is asked for at each paint rather than kept, so the preview follows whatever
    // m_photo returns then. Without the function the card is drawn empty.
    m_picPreview.m_paint = [this](CDC* dc) { m_picPreview.DrawPreview(dc, m_photo ? m_photo() : nullptr, m_settings); };
  }
  AddResizeCtrl(1190, kStretchWidth | kStretchHeight);
  AddResizeCtrl(IDOK, kMoveRight | kMoveDown);
  AddResizeCtrl(IDCANCEL, kMoveRight | kMoveDown);
  // The card of the page shown.
  m_conPreview.m_columns = m_picPreview.m_columns = std::max(1, m_columns);
  m_conPreview.m_rows = m_picPreview.m_rows = std::max(1, m_rows);
  CString s = Profile(PlaceKey(), "");
  CRect r;
  // The window is moved only when all four numbers are read. They are screen coordinates, as
  // OnDestroy took them from GetWindowRect.
  if (!s.IsEmpty() && sscanf(s, "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) == 4) MoveWindow(&r);
  return TRUE;
}

// The repaint goes a long way round: invalidating this window leads to OnPaint, which invalidates
// the preview control, whose painting calls m_paint. Before the window exists only the settings
// are copied.
void CInfoPastePreviewDlg::Refresh(const PasteSettings& s) {
  m_settings = s;
  if (GetSafeHwnd()) Invalidate();
}

void CInfoPastePreviewDlg::OnPaint() {
  // Needed though nothing is drawn with it: it validates the window, and without it WM_PAINT would
  // keep coming.
  CPaintDC dc(this);
  // The card is the preview control's own painting.
  if (CWnd* preview = GetDlgItem(1190)) preview->Invalidate(FALSE);
}

void CInfoPastePreviewDlg::OnDestroy() {
  // A minimized window reports a position that is not its normal place, so the last stored one is
  // kept.
  if (!IsIconic()) {
    CRect r;
    GetWindowRect(&r);
    CString s;
    s.Format("%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
    WriteProfile(PlaceKey(), s);
  }
  CResizingDialog::OnDestroy();
}

void CInfoPastePreviewDlg::PostNcDestroy() {
  // The message is sent, not posted, so the owner has dropped its pointer before the object is
  // deleted. The owner's window is checked first because it may already be gone.
  if (m_pOwner && ::IsWindow(m_pOwner->GetSafeHwnd())) m_pOwner->SendMessage(WM_PASTE_PREVIEW_GONE, 0, 0);
  // The object must therefore come from new, and nobody may touch it once DestroyWindow has been
  // called.
  delete this;
}

// --------------------------------------------------------------- the dialog

BEGIN_MESSAGE_MAP(CInfoPasteDlg, CDialog)
  ON_BN_CLICKED(1003, OnAdd)
  ON_LBN_DBLCLK(1169, OnAdd)
  ON_BN_CLICKED(1000, OnInsert)
  ON_BN_CLICKED(1001, OnMoveUp)
  ON_BN_CLICKED(1002, OnMoveDown)
  ON_BN_CLICKED(1206, OnRemove)
  ON_LBN_DBLCLK(1178, OnRemove)
  ON_BN_CLICKED(1207, OnClear)
  ON_LBN_SELCHANGE(1178, OnItemSelChange)
  ON_LBN_SELCHANGE(1169, UpdateControls)
  ON_EN_CHANGE(1006, OnLineCountChange)
  ON_BN_CLICKED(1216, OnPreview)
  ON_BN_CLICKED(1202, OnStyle)
  ON_BN_CLICKED(1203, OnStyle)
  ON_BN_CLICKED(1204, OnStyle)
  ON_BN_CLICKED(1205, OnStyle)
  ON_BN_CLICKED(1016, OnStyle)
  ON_CBN_SELCHANGE(1200, OnFaceChange)
  ON_CBN_SELCHANGE(1201, OnSizeSelChange)
  ON_CBN_EDITCHANGE(1201, OnSizeEditChange)
  ON_BN_CLICKED(1012, OnTextColor)
  ON_BN_CLICKED(1014, OnBackColor)
  ON_BN_CLICKED(1170, OnOptionChange)
  ON_BN_CLICKED(1171, OnOptionChange)
  ON_BN_CLICKED(1172, OnOptionChange)
  ON_BN_CLICKED(1185, OnOptionChange)
  ON_BN_CLICKED(1240, OnOptionChange)
  ON_BN_CLICKED(1209, OnOptionChange)
  ON_WM_PAINT()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CInfoPasteDlg::CInfoPasteDlg(BOOL bConstruction, CWnd* pParent)
    : CDialog(bConstruction ? IDD_CONSTRUCTION : IDD_PHOTO, pParent), m_construction(bConstruction) {}

CInfoPasteDlg::~CInfoPasteDlg() {
  // DestroyWindow also deletes the preview through PostNcDestroy, so there is no delete here.
  // After OnDestroy the pointer is null and nothing is left to do.
  if (m_pPreview && m_pPreview->GetSafeHwnd()) m_pPreview->DestroyWindow();
}

// Called on opening, to turn stored indexes into names, and again on closing, so that the indexes
// saved match the list as it is then. If the construction cannot be opened on closing, the list is
// empty and Save leaves the stored items alone.
void CInfoPasteDlg::ReadFields() {
  // The photo table's fields are the program's list, handed over.
  if (m_fieldsGiven || !m_construction) return;
  m_fields.clear();
  if (m_construction) {
    // Without the construction the list stays empty.
    long no = GetAlbumState().constructionNo;
    if (no > 0 && OpenCon(no) == 1) {
      int n = FieldCountCon();
      for (int i = 0; i < n; ++i) {
        char name[256] = {0};
        // A field whose name cannot be read is left out, so positions in m_fields may differ from
        // the record's own field numbers.
        if (FieldNameCon(i, name, sizeof name)) m_fields.push_back(name);
      }
      CloseCon();
    }
  }
}

BOOL CInfoPasteDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_items.SubclassDlgItem(1178, this);
  m_fieldList.SubclassDlgItem(1169, this);
  m_faces.SubclassDlgItem(1200, this);
  m_sizes.SubclassDlgItem(1201, this);
  ReadFields();
  // The fields must have been read by now, since the stored items are positions in them. Items
  // with an empty name are skipped only for the photo dialog.
  m_settings.Load([](const char* k, const char* d) { return Profile(k, d); }, Prefix(), m_businessKind, m_fields,
                  !m_construction);
  for (const PasteItem& it : m_settings.items) m_items.AddItem(it.field, it.lines);

  CAPTIONFORMAT& f = m_settings.format;
  CCaptionInput::FillFaceNames(m_faces);
  int at = m_faces.FindStringExact(-1, f.faceName);
  // A stored face that is not in the list is added, so the dialog can show it as the current
  // choice.
  if (at == CB_ERR && f.faceName[0]) at = m_faces.AddString(f.faceName);
  m_faces.SetCurSel(at);
  {
    CClientDC dc(this);
    CCaptionInput::FillFaceSizes(m_sizes, &dc, f.faceName, f.size);
  }
  // Any weight but 400 shows as bold, while OnStyle writes only 400 or 700: a stored 600 appears
  // ticked and becomes 700 at the next style click.
  CheckDlgButton(1202, f.weight != 400);
  CheckDlgButton(1203, f.italic != 0);
  CheckDlgButton(1204, f.strikeOut != 0);
  CheckDlgButton(1205, f.underline != 0);
  CheckDlgButton(1016, f.background != 0);

  CString title;
  GetWindowText(title);
  m_header.SetTitleText(title);
  if (m_construction) m_header.SetDescText("貼り付ける工事情報の選択とフォントの設定を行います。");
  m_header.SetIconHandle(AfxGetApp() ? AfxGetApp()->LoadIcon(m_construction ? 315 : 317) : nullptr);
  m_header.SetHeaderHeight(60);
  m_header.Init(this);
  m_header.MoveCtrls(this);

  // The same range of 1 to 20 lines that loading and saving enforce.
  if (CSpinButtonCtrl* spin = (CSpinButtonCtrl*)GetDlgItem(1007)) spin->SetRange32(1, 20);
  // The button numbers do not follow the gap codes: code 0 is 1171, code 1 is 1170 and code 2 is
  // 1172. An unknown code ticks none of them, and GapFromRadios then returns it unchanged.
  const UINT gapRadio = m_settings.gap == 0 ? 1171 : m_settings.gap == 1 ? 1170 : m_settings.gap == 2 ? 1172 : 0;
  for (UINT id : {1170u, 1171u, 1172u}) CheckDlgButton(id, id == gapRadio);
  CheckDlgButton(1185, m_settings.frame != 0);
  CheckDlgButton(1240, m_settings.itemNames);
  CheckDlgButton(1209, m_settings.group);
  for (const CString& name : m_fields) m_fieldList.AddString(name);
  m_choice.ShowLines(1);
  // From here on edits of the line count are taken and closing stores the settings. Set earlier, a
  // half-filled dialog could overwrite what is stored.
  m_ready = TRUE;
  if (m_settings.preview) {
    CheckDlgButton(1216, 1);
    // OnPreview goes by the button's state, so the tick is set first; CheckDlgButton itself sends
    // no click. The list, gap and flags must already be in the controls, because OnPreview
    // collects them.
    OnPreview();
  }

  static const struct {
    UINT id;
    const char* construction;
    const char* photo;
  } kTips[] = {
      {1178, "貼り付ける工事情報の一覧", "貼り付ける写真情報の一覧"},
      {1169, "貼り付け可能な工事情報一覧", "貼り付け可能な写真情報一覧"},
      {1016, "工事情報に背景色をつけます", "写真情報に背景色をつけます"},
      {1206, "選択項目リストから選択項目を削除します", nullptr},
      {1207, "選択項目リストの項目をすべて削除します", nullptr},
      {1001, "選択項目の表示順を１つ前にします", nullptr},
      {1002, "選択項目の表示順を１つ後にします", nullptr},
      {1003, "選択項目を選択項目リストの最後に追加します", nullptr},
      {1000, "選択項目を選択項目リストの選択位置に挿入します", nullptr},
      {1216, "プレビューウインドウの表示/非表示", nullptr},
      {1012, "文字の色を指定します", nullptr},
      {1014, "文字の背景色を指定します", nullptr},
      {1006, "選択項目の高さ(行数)を指定します", nullptr},
      {1185, "文字に枠を付加して表にします", nullptr},
      {1240, "項目名を付加します", nullptr},
      {1209, "貼り付けられる文字オブジェクトをグループ化します", nullptr},
      {1170, "文字と枠の間隔を狭くします", nullptr},
      {1171, "文字と枠の間隔を通常の間隔にします", nullptr},
      {1172, "文字と枠の間隔を広くします", nullptr},
      {1200, "フォントの種類を指定します", nullptr},
      {1201, "フォントの大きさを指定します", nullptr},
      {1202, "文字を太くします", nullptr},
      {1204, "文字に取り消し線を引きます", nullptr},
      {1203, "文字を斜体にします", nullptr},
      {1205, "文字に下線を引きます", nullptr},
  };
  m_tips.Create(this);
  // Setting a maximum width also lets a tip run over several lines.
  m_tips.SetMaxTipWidth(600);
  m_tips.SetDelayTime(10000);  // shown for ten seconds
  for (const auto& t : kTips) {
    // A null photo text means that both dialogs share the first wording.
    const char* text = t.photo && !m_construction ? t.photo : t.construction;
    if (CWnd* c = GetDlgItem(t.id)) m_tips.AddTool(c, text);
  }
  m_tips.Activate(TRUE);
  UpdateControls();
  return TRUE;
}

BOOL CInfoPasteDlg::PreTranslateMessage(MSG* pMsg) {
  // The tips must see mouse messages before the base class, which may consume them as dialog
  // input. The check covers messages that arrive before the tips are created.
  if (m_tips.GetSafeHwnd()) m_tips.RelayEvent(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CInfoPasteDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Arrives while the preview is being destroyed, whether the user or this dialog closed it.
  // Unticking the button sends no click, so OnPreview does not run again.
  if (message == WM_PASTE_PREVIEW_GONE) {
    m_pPreview = nullptr;
    if (GetDlgItem(1216)) CheckDlgButton(1216, 0);
    return 0;
  }
  return CDialog::DefWindowProc(message, wParam, lParam);
}

void CInfoPasteDlg::UpdateControls() {
  m_choice.EnableButtons();
  // The background colour can be chosen only while the background is switched on.
  if (CWnd* w = GetDlgItem(1014)) w->EnableWindow(IsDlgButtonChecked(1016));
}

void CInfoPasteDlg::AddFields(BOOL bInsert) {
  // When nothing was added, the controls and the preview need no update.
  if (!m_choice.AddFields(bInsert)) return;
  UpdateControls();
  UpdatePreview();
}

void CInfoPasteDlg::MoveItem(int step) {
  if (!m_choice.MoveItem(step)) return;
  UpdateControls();
  UpdatePreview();
}

void CInfoPasteDlg::RemoveItems() {
  m_choice.RemoveItems();
  UpdateControls();
  UpdatePreview();
}

void CInfoPasteDlg::OnClear() {
  const char* question = m_construction ? "選択した工事情報をすべて削除します。\nよろしいですか？"
                                        : "選択した写真情報をすべて削除します。\nよろしいですか？";
  if (MessageBox(question, "リストクリア", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // Only the list box is emptied here; m_settings.items follows at the next TakeItems.
  m_items.DeleteAllItems();
  UpdateControls();
  UpdatePreview();
}

void CInfoPasteDlg::OnItemSelChange() {
  m_choice.ShowSelectedLines();
  UpdateControls();
}

void CInfoPasteDlg::OnLineCountChange() {
  // EN_CHANGE also comes when the program sets the edit's text, so m_ready keeps out changes made
  // while the dialog is being filled.
  if (m_ready && m_choice.TakeLineCount()) UpdatePreview();
}

void CInfoPasteDlg::OnPreview() {
  // The button's state is compared with the pointer, so a call that finds both in agreement does
  // nothing.
  const BOOL want = IsDlgButtonChecked(1216) != 0;
  if (want && !m_pPreview) {
    m_pPreview = new CInfoPastePreviewDlg(m_construction);
    m_pPreview->m_photo = m_photo;
    m_pPreview->m_columns = m_columns;
    m_pPreview->m_rows = m_rows;
    // The settings must be current before the window is created, since it may paint as soon as it
    // is shown.
    TakeItems();
    m_pPreview->m_settings = m_settings;
    if (!m_pPreview->Create(this)) {
      delete m_pPreview;
      m_pPreview = nullptr;
      CheckDlgButton(1216, 0);
    }
  } else if (!want && m_pPreview) {
    CInfoPastePreviewDlg* p = m_pPreview;
    // Cleared first, because the preview sends its message and deletes itself during
    // DestroyWindow.
    m_pPreview = nullptr;
    p->DestroyWindow();
  }
}

int CInfoPasteDlg::GapFromRadios() const {
  if (IsDlgButtonChecked(1170)) return PASTE_GAP_NARROW;
  if (IsDlgButtonChecked(1172)) return PASTE_GAP_WIDE;
  if (IsDlgButtonChecked(1171)) return PASTE_GAP_NORMAL;
  // With no button ticked the loaded code is kept, so a gap unknown to this dialog survives a
  // save.
  return m_settings.gap;
}

// The list, the gap and the flags into the settings.
void CInfoPasteDlg::TakeItems() {
  m_settings.items.clear();
  for (int i = 0; i < m_items.GetCount(); ++i)
    if (CItemListBox::Item* item = m_items.GetItem(i)) m_settings.items.push_back({item->name, item->number});
  m_settings.gap = GapFromRadios();
  m_settings.frame = IsDlgButtonChecked(1185) ? 1 : 0;
  m_settings.itemNames = IsDlgButtonChecked(1240) ? TRUE : FALSE;
  m_settings.group = IsDlgButtonChecked(1209) ? TRUE : FALSE;
}

void CInfoPasteDlg::UpdatePreview() {
  // Without a preview the choices simply stay in the controls; OnOK and OnDestroy collect them
  // later.
  if (!m_pPreview || !m_ready) return;
  TakeItems();
  m_pPreview->Refresh(m_settings);
}

void CInfoPasteDlg::OnStyle() {
  // One handler serves all five boxes: every flag is read again, whichever was clicked.
  CAPTIONFORMAT& f = m_settings.format;
  f.weight = IsDlgButtonChecked(1202) ? 700 : 400;
  f.italic = IsDlgButtonChecked(1203) ? 1 : 0;
  f.strikeOut = IsDlgButtonChecked(1204) ? 1 : 0;
  f.underline = IsDlgButtonChecked(1205) ? 1 : 0;
  f.background = IsDlgButtonChecked(1016) ? 1 : 0;
  UpdateControls();
  UpdatePreview();
}

void CInfoPasteDlg::OnFaceChange() {
  int i = m_faces.GetCurSel();
  if (i == CB_ERR) return;
  CString face;
  m_faces.GetLBText(i, face);
  CAPTIONFORMAT& f = m_settings.format;
  // The structure is saved byte for byte, so the whole name is cleared to leave no remains of a
  // longer one. Copying one byte less than its size keeps the closing zero.
  memset(f.faceName, 0, sizeof f.faceName);
  strncpy(f.faceName, face, sizeof f.faceName - 1);
  CClientDC dc(this);
  // The sizes on offer depend on the face, so the list is filled again with the current size
  // passed along.
  CCaptionInput::FillFaceSizes(m_sizes, &dc, f.faceName, f.size);
  UpdatePreview();
}

void CInfoPasteDlg::OnSizeSelChange() {
  int i = m_sizes.GetCurSel();
  if (i == CB_ERR) return;
  CString s;
  m_sizes.GetLBText(i, s);
  int size = atoi(s);
  if (size >= 1 && size <= 65535) m_settings.format.size = (WORD)size;
  UpdatePreview();
}

void CInfoPasteDlg::OnSizeEditChange() {
  // A typed size: below 1 shows "1", above 65535 shows "65535".
  CString s;
  m_sizes.GetWindowText(s);
  // Parsing stops at the first character that is not a digit: "12pt" gives 12, while an empty text
  // gives 0 and so becomes 1. The upper limit is the largest value a WORD holds.
  long size = strtol(s, nullptr, 10);
  if (size < 1) {
    size = 1;
    m_sizes.SetWindowText("1");
  } else if (size > 65535) {
    size = 65535;
    m_sizes.SetWindowText("65535");
  }
  m_settings.format.size = (WORD)size;
  UpdatePreview();
}

void CInfoPasteDlg::OnTextColor() {
  CColorDialog dlg(m_settings.format.textColor, CC_RGBINIT, this);
  // The custom colours live in the album state, so colours mixed here are offered again the next
  // time and for the background too.
  dlg.m_cc.lpCustColors = GetAlbumState().customColors;
  if (dlg.DoModal() != IDOK) return;
  m_settings.format.textColor = dlg.GetColor();
  // Repaints the dialog so that OnPaint fills the swatch with the new colour.
  Invalidate();
  UpdatePreview();
}

void CInfoPasteDlg::OnBackColor() {
  CColorDialog dlg(m_settings.format.backColor, CC_RGBINIT, this);
  dlg.m_cc.lpCustColors = GetAlbumState().customColors;
  if (dlg.DoModal() != IDOK) return;
  m_settings.format.backColor = dlg.GetColor();
  Invalidate();
  UpdatePreview();
}

// The buttons need not be read here, because UpdatePreview collects them through TakeItems.
void CInfoPasteDlg::OnOptionChange() { UpdatePreview(); }

void CInfoPasteDlg::OnPaint() {
  CPaintDC dc(this);
  for (const auto& swatch : {std::make_pair(1020u, m_settings.format.textColor),
                             std::make_pair(1024u, m_settings.format.backColor)}) {
    CRect r = ChildRect(this, swatch.first);
    // Shrinking by one pixel leaves the control's edge visible around the colour.
    r.DeflateRect(1, 1);
    if (!r.IsRectEmpty()) dc.FillSolidRect(r, swatch.second);
  }
}

void CInfoPasteDlg::OnOK() {
  // The caller reads m_settings after DoModal returns, when the controls no longer exist, so they
  // are collected before the dialog ends.
  TakeItems();
  CDialog::OnOK();
}

void CInfoPasteDlg::OnDestroy() {
  // The settings are stored after OK and after Cancel alike; the field
  // indexes refer to the fields as they are now.
  if (m_ready) {
    // Cleared first, so that nothing triggered while closing updates the preview or stores the
    // settings again.
    m_ready = FALSE;
    // The child controls still exist while their parent handles WM_DESTROY, so the list and
    // buttons can be read one last time.
    TakeItems();
    m_settings.preview = m_pPreview != nullptr;
    ReadFields();
    m_settings.Save([](const char* k, const CString& v) { WriteProfile(k, v); }, Prefix(), m_businessKind, m_fields);
  }
  if (m_pPreview) {
    CInfoPastePreviewDlg* p = m_pPreview;
    m_pPreview = nullptr;
    p->DestroyWindow();
  }
  m_items.DeleteAllItems();
  CDialog::OnDestroy();
}
