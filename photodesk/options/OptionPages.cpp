// The pages of the option sheet.
#include "OptionPages.h"

#include <Construction.h>
#include <DBSystem.h>
#include <Picture.h>
#include <SiteFields.h>
#include <Thumbnail.h>

#include <vector>

#include "MainOption.h"
#include "PshOption.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"

// Carries the option record through a property sheet: a page copies options into its members or
// controls in its constructor or OnInitDialog, edits only those copies, and writes them back in
// OnOK. MFC calls OnOK only for pages whose window was created, so a page that was never opened
// leaves its options alone. The display, behaviour and background pages also save the record to
// the registry there, and the behaviour and photo pages pass the new values on to the database
// system. The background page updates the open thumbnail list as well. AddSelectedItems and
// ListTexts are list box helpers with no state of their own.
const char* const kMainOptionsKey = "Software/Zelk Arden Inc./NxOstrel/MAIN/OPTIONS";

int (*g_pfnJpegDetail)(CWnd* parent, int* qualityIndex, int* progressive) = nullptr;

namespace {

// Puts a page's texts into the sheet's header band.
void SetHeader(CPropertyPage* page, const char* title, const char* desc) {
  // The band belongs to the sheet and is shared by the pages, so each OnSetActive has to write its
  // own texts again. Under a sheet of another type the cast gives null and nothing is written.
  if (CPshOption* sheet = dynamic_cast<CPshOption*>(page->GetSheet())) {
    sheet->m_header.SetTitleText(title);
    sheet->m_header.SetDescText(desc);
  }
}

// The order of the texts matters: the pages exchange the selected index, not the text, so moving
// an entry changes the meaning of values already stored. A control missing from the template is
// skipped.
void FillCombo(CWnd* page, UINT id, std::initializer_list<const char*> texts) {
  CComboBox* cb = static_cast<CComboBox*>(page->GetDlgItem(id));
  if (!cb) return;
  cb->ResetContent();
  for (const char* t : texts) cb->AddString(t);
}

}  // namespace

// ---- Display page --------------------------------------------------------------

IMPLEMENT_DYNCREATE(CPpgUsrinf, CPropertyPage)

BEGIN_MESSAGE_MAP(CPpgUsrinf, CPropertyPage)
  ON_BN_CLICKED(1091, OnColorStd)
  ON_BN_CLICKED(1092, OnColorExp)
  ON_BN_CLICKED(1093, OnColorAlb)
  ON_CBN_SELCHANGE(1067, OnViewModeChanged)
END_MESSAGE_MAP()

CPpgUsrinf::CPpgUsrinf() : CPropertyPage(IDD) {
  // These copies must be ready before the window exists, because the first exchange in
  // OnInitDialog loads the controls from them.
  const CMainOption& o = MainOption;
  m_btnStd.SetColor(o.m_clrStdThumb);
  m_btnExp.SetColor(o.m_clrExpThumb);
  m_btnAlb.SetColor(o.m_clrAlbThumb);
  m_nViewMode = o.m_nViewMode;
  m_bDefaultDsp = o.m_bDefaultDsp;
  m_nCabCnt = o.m_nCabCnt;
  m_nTreeOpen = o.m_nTreeOpen;
  m_bAlbFlagMsg = o.m_bAlbFlagMsg;
  m_bAutoAlbFlag = o.m_bAutoAlbFlag;
}

// Runs in both directions: it loads the controls when the page opens and reads them back for
// UpdateData(TRUE). The tree display radio buttons are not part of it; OnInitDialog and OnOK
// handle them directly.
void CPpgUsrinf::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, 1091, m_btnStd);
  DDX_Control(pDX, 1092, m_btnExp);
  DDX_Control(pDX, 1093, m_btnAlb);
  DDX_CBIndex(pDX, 1067, m_nViewMode);
  DDX_Check(pDX, 1262, m_bDefaultDsp);
  DDX_CBIndex(pDX, 1068, m_nCabCnt);
  DDX_CBIndex(pDX, 1357, m_nTreeOpen);
  DDX_Check(pDX, 1415, m_bAlbFlagMsg);
  DDX_Check(pDX, 1414, m_bAutoAlbFlag);
  // The question follows the automatic update only when the page exchanges
  // its data.
  if (CWnd* w = GetDlgItem(1415)) w->EnableWindow(m_bAutoAlbFlag != 0);
}

BOOL CPpgUsrinf::OnInitDialog() {
  // The combos get their texts before the base exchanges the indexes.
  FillCombo(this, 1067, {"サムネイル(大)", "サムネイル(中)", "サムネイル(小)", "一覧表示", "カード表示"});
  FillCombo(this, 1068, {"(写真箱内)の枚数", "[写真箱以下]の枚数", "[写真箱以下]と(写真箱内)の枚数"});
  FillCombo(this, 1357, {"すべて全開にする", "工種まで表示するように開く"});
  // The base call attaches the colour buttons and loads the combos, so the button and radio
  // settings below have to come after it.
  CPropertyPage::OnInitDialog();
  m_btnAlb.SetColor(MainOption.m_clrAlbThumb);
  m_btnExp.SetColor(MainOption.m_clrExpThumb);
  m_btnStd.SetColor(MainOption.m_clrStdThumb);
  m_btnAlb.Invalidate();
  m_btnExp.Invalidate();
  m_btnStd.Invalidate();
  // Mode 0 checks 1399 and any other value checks 1400; OnOK turns the choice back into 0 or 1.
  CheckRadioButton(1399, 1400, MainOption.m_nTreeDspMode == 0 ? 1399 : 1400);
  return TRUE;
}

// Changes only the button. The record receives the colour in OnOK, so cancelling the sheet drops
// the choice.
void CPpgUsrinf::ChooseColor(CColorButton& button, COLORREF stored) {
  CColorDialog dlg(stored, 0, nullptr);
  dlg.DoModal();
  // Cancel gives the starting colour back.
  button.SetColor(dlg.GetColor());
  button.Invalidate();
}

void CPpgUsrinf::OnColorStd() { ChooseColor(m_btnStd, MainOption.m_clrStdThumb); }
void CPpgUsrinf::OnColorExp() { ChooseColor(m_btnExp, MainOption.m_clrExpThumb); }
void CPpgUsrinf::OnColorAlb() { ChooseColor(m_btnAlb, MainOption.m_clrAlbThumb); }

// The combo sends this message for a choice by the user, not when the exchange sets the index, so
// loading the page does not raise the flag.
void CPpgUsrinf::OnViewModeChanged() {
  if (CPshOption* sheet = dynamic_cast<CPshOption*>(GetSheet())) sheet->m_bViewModeChanged = 1;
}

// Pulls the controls into the members first, then copies the members to the record, and saves only
// once the whole record is up to date.
void CPpgUsrinf::OnOK() {
  UpdateData(TRUE);
  CMainOption& o = MainOption;
  o.m_bAlbFlagMsg = m_bAlbFlagMsg;
  o.m_bAutoAlbFlag = m_bAutoAlbFlag;
  o.m_clrStdThumb = m_btnStd.GetColor();
  o.m_clrExpThumb = m_btnExp.GetColor();
  o.m_clrAlbThumb = m_btnAlb.GetColor();
  o.m_nViewMode = m_nViewMode;
  o.m_bDefaultDsp = m_bDefaultDsp;
  o.m_nCabCnt = m_nCabCnt;
  o.m_nTreeOpen = m_nTreeOpen;
  // Read straight from the button because the exchange does not cover it: 1400 checked gives 1,
  // otherwise 0.
  o.m_nTreeDspMode = IsDlgButtonChecked(1400) ? 1 : 0;
  SaveMainOptions(HKEY_CURRENT_USER, kMainOptionsKey);
  CPropertyPage::OnOK();
}

BOOL CPpgUsrinf::OnSetActive() {
  SetHeader(this, "表示の設定", "表示に関する項目を設定します。");
  return CPropertyPage::OnSetActive();
}

// ---- Behaviour page ------------------------------------------------------------

IMPLEMENT_DYNCREATE(CPpgUsrinf1, CPropertyPage)

BEGIN_MESSAGE_MAP(CPpgUsrinf1, CPropertyPage)
  ON_BN_CLICKED(1402, OnNoEditKosyu)
END_MESSAGE_MAP()

CPpgUsrinf1::CPpgUsrinf1() : CPropertyPage(IDD) {
  const CMainOption& o = MainOption;
  m_bUseDateName = o.m_bUseDateName;
  m_bNoEditKosyu = o.m_bNoEditKosyu;
  m_bCameraMemo = o.m_bCameraMemo;
  m_bMoveCheck = o.m_bMoveCheck;
  m_bTrashCheck = o.m_bTrashCheck;
  m_bExifTime = o.m_bExifTime;
  m_nTitleSep = o.m_nTitleSep;
  m_nAutoTitle = o.m_nAutoTitle;
  m_bWindowSnap = o.m_bWindowSnap;
  // One stored word holds two check boxes: bit 0 is m_bKeepTitle and bit 1 is m_bPreferJpnName. A
  // stored 2 therefore checks only the second, and 3 checks both.
  m_bPreferJpnName = (o.m_nTitleUpd & 2) ? 1 : 0;
  m_bKeepTitle = (o.m_nTitleUpd & 1) ? 1 : 0;
  m_bKousyuCheck = o.m_bKousyuCheck;
}

void CPpgUsrinf1::DoDataExchange(CDataExchange* pDX) {
  // This page has no OnInitDialog, so the combos are filled here, on the way to the controls and
  // before the indexes are set. The count test limits this to the first load; later loads would
  // otherwise reset the lists each time.
  if (!pDX->m_bSaveAndValidate) {
    CComboBox* sep = static_cast<CComboBox*>(GetDlgItem(1407));
    if (sep && sep->GetCount() == 0) {
      FillCombo(this, 1407, {"空白", "：（コロン）", "-（ハイフン）", "/（スラッシュ）"});
      FillCombo(this, 1406, {"自動登録しない", "工種から", "工種、種別から", "工種、種別、細別から", "種別から", "細別から",
                             "写真箱名称から"});
    }
  }
  CPropertyPage::DoDataExchange(pDX);
  DDX_Check(pDX, 1374, m_bUseDateName);
  DDX_Check(pDX, 1402, m_bNoEditKosyu);
  DDX_Check(pDX, 1401, m_bCameraMemo);
  DDX_Check(pDX, 1096, m_bMoveCheck);
  DDX_Check(pDX, 1097, m_bTrashCheck);
  DDX_Check(pDX, 1403, m_bExifTime);
  DDX_CBIndex(pDX, 1407, m_nTitleSep);
  DDX_CBIndex(pDX, 1406, m_nAutoTitle);
  DDX_Check(pDX, 1409, m_bWindowSnap);
  DDX_Check(pDX, 1411, m_bPreferJpnName);
  DDX_Check(pDX, 1410, m_bKeepTitle);
  DDX_Check(pDX, 1404, m_bKousyuCheck);
  // The separator only matters when titles are made; owner kind 7 keeps the
  // template's state.
  CConstruction* con = CDBSystem::GetCurConstruction();
  if (con && con->GetEnterKbn() != 7) {
    // Index 0 of the automatic title combo means no titles are made, so the separator and its
    // label are disabled. As this sits in the exchange, it is brought up to date at each
    // UpdateData in either direction.
    if (CWnd* w = GetDlgItem(1408)) w->EnableWindow(m_nAutoTitle != 0);
    if (CWnd* w = GetDlgItem(1407)) w->EnableWindow(m_nAutoTitle != 0);
  }
}

// Runs at each activation, so the enabled states are worked out again whenever the user returns to
// the page.
BOOL CPpgUsrinf1::OnSetActive() {
  SetHeader(this, "動作の設定", "動作に関する項目を設定します。");
  // Looks at the record, not at the check box on the photo page, so a change made there counts
  // only after that page has written it back.
  if (CWnd* w = GetDlgItem(1403)) w->EnableWindow(MainOption.m_bExifDate != 0);
  {
    // The block limits the life of the memo object to the availability test; it is destroyed
    // before the base call.
    CRicohDCMemo memo;
    BOOL available = memo.IsAvailable() != 0;
    if (CWnd* w = GetDlgItem(1412)) w->EnableWindow(available);
    if (CWnd* w = GetDlgItem(1401)) w->EnableWindow(available);
  }
  return CPropertyPage::OnSetActive();
}

// Asks only when the check is being removed. The button has already toggled when this runs, so any
// answer but Yes has to restore both the member and the control, and No is the default button.
void CPpgUsrinf1::OnNoEditKosyu() {
  UpdateData(TRUE);
  if (m_bNoEditKosyu) return;
  int answer = AfxMessageBox(
      "この設定を無効にすると工種、種別などが編集できるようになりますが、工種、種別など写真箱と連動している項目を編集すると、"
      "提出データを作成したときに写真箱の構成が変わる可能性があります。このまま設定を無効にしてもよろしいですか？",
      MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
  if (answer != IDYES) {
    m_bNoEditKosyu = 1;
    CheckDlgButton(1402, BST_CHECKED);
  }
}

void CPpgUsrinf1::OnOK() {
  UpdateData(TRUE);
  CMainOption& o = MainOption;
  o.m_bNoEditKosyu = m_bNoEditKosyu;
  o.m_bCameraMemo = m_bCameraMemo;
  o.m_bUseDateName = m_bUseDateName;
  o.m_bMoveCheck = m_bMoveCheck;
  // Turning the move check on also turns this message flag on. Turning it off leaves the flag as
  // it was.
  if (o.m_bMoveCheck == 1) o.m_bTitleUpdMsg = 1;
  o.m_bTrashCheck = m_bTrashCheck;
  o.m_bExifTime = m_bExifTime;
  o.m_nAutoTitle = m_nAutoTitle;
  o.m_nTitleSep = m_nTitleSep;
  o.m_bWindowSnap = m_bWindowSnap;
  // Rebuilds the word that the constructor split: keep alone gives 1, prefer alone gives 2, both
  // give 3, neither gives 0.
  o.m_nTitleUpd = (m_bKeepTitle ? 1 : 0) + (m_bPreferJpnName ? 2 : 0);
  o.m_bKousyuCheck = m_bKousyuCheck;
  SaveMainOptions(HKEY_CURRENT_USER, kMainOptionsKey);
  // The database system works from its own settings, so it is handed the new values after the
  // save. The step is skipped when no such object exists.
  if (g_pDBSystem) {
    g_pDBSystem->SetActionOption(o.m_bNoEditKosyu, o.m_bCameraMemo, o.m_bExifTime, o.m_bKousyuCheck);
    g_pDBSystem->SetAutoTitle(o.m_nAutoTitle, o.m_nTitleSep, o.m_nTitleUpd);
  }
  CPropertyPage::OnOK();
}

// ---- Photo handling page -------------------------------------------------------

IMPLEMENT_DYNCREATE(CDlgPicInf, CPropertyPage)

BEGIN_MESSAGE_MAP(CDlgPicInf, CPropertyPage)
  ON_BN_CLICKED(1254, OnNoReload)
  ON_BN_CLICKED(1286, OnJpegDetail)
END_MESSAGE_MAP()

CDlgPicInf::CDlgPicInf() : CPropertyPage(IDD) {
  const CMainOption& o = MainOption;
  // The record counts the modes from 1 and the radio group from 0: a stored 2 selects the second
  // button. OnOK adds the 1 back.
  m_nCopyMode = o.m_nFileCopyMode - 1;
  m_nPcdQuality = o.m_nPcdQuality;
  m_bExifDate = o.m_bExifDate;
  m_bEditCab = o.m_bEditCab;
  m_bCopyMove = o.m_bCopyMove;
  m_nQuality = o.m_nFileCopyQuality;
  m_bProgressive = o.m_bProgressiveJpeg;
  // The sign of the reload time is an on/off switch and its size is the interval. A stored -30
  // shows 30 in the field with reloading off, so the number survives being switched off.
  m_nInterval = o.m_nReloadTime < 0 ? -o.m_nReloadTime : o.m_nReloadTime;
}

// A quality other than 70, 90 or 100 is shown as the 80% standard; QualityIndex must keep the same
// fallback so that text and dialog agree.
CString CDlgPicInf::QualityText(int quality) {
  switch (quality) {
    case 70: return "低画質（70%）";
    case 90: return "高画質（90%）";
    case 100: return "最高画質（100%）";
    default: return "標準（80%）";
  }
}

// The results are positions in kQualities of OnJpegDetail, so the two must change together. A
// stored 75, for example, gives index 1, and confirming the dialog unchanged then makes it 80.
int CDlgPicInf::QualityIndex(int quality) {
  switch (quality) {
    case 70: return 0;
    case 90: return 2;
    case 100: return 3;
    default: return 1;
  }
}

void CDlgPicInf::DoDataExchange(CDataExchange* pDX) {
  // The text is rebuilt from the number before each exchange. m_nQuality is what gets stored; text
  // read back from the control never changes it.
  m_strQuality = QualityText(m_nQuality);
  CPropertyPage::DoDataExchange(pDX);
  DDX_Radio(pDX, 1176, m_nCopyMode);
  DDX_CBIndex(pDX, 1205, m_nPcdQuality);
  DDX_Check(pDX, 1243, m_bExifDate);
  DDX_Check(pDX, 1248, m_bEditCab);
  DDX_Check(pDX, 1247, m_bCopyMove);
  DDX_Text(pDX, 1063, m_strQuality);
  DDX_Control(pDX, 1252, m_spin);
  DDX_Control(pDX, 1254, m_btnNoReload);
  DDX_Text(pDX, 1253, m_nInterval);
  // The range is checked only when reading from the page. A value outside 1 to 9999 makes
  // UpdateData(TRUE) return FALSE after telling the user.
  DDV_MinMaxInt(pDX, m_nInterval, 1, 9999);
}

BOOL CDlgPicInf::OnInitDialog() {
  FillCombo(this, 1205, {"BASE (512x768)", "BASE *4(1024x1536)", "BASE *16(2048x3072)"});
  CPropertyPage::OnInitDialog();
  return TRUE;
}

BOOL CDlgPicInf::OnSetActive() {
  SetHeader(this, "写真の設定", "写真に関する項目を設定します。");
  // The check is derived from the stored interval, not from the page.
  BOOL off = MainOption.m_nReloadTime <= 0;
  UpdateData(FALSE);
  if (CWnd* w = GetDlgItem(1253)) w->EnableWindow(!off);
  m_spin.EnableWindow(!off);
  m_btnNoReload.SetCheck(off ? BST_CHECKED : BST_UNCHECKED);
  m_spin.SetRange32(1, 9999);
  return CPropertyPage::OnSetActive();
}

// Only the enabled state changes here; the interval keeps its number, and OnOK applies the sign.
void CDlgPicInf::OnNoReload() {
  BOOL on = m_btnNoReload.GetCheck() != BST_CHECKED;
  if (CWnd* w = GetDlgItem(1253)) w->EnableWindow(on);
  m_spin.EnableWindow(on);
}

void CDlgPicInf::OnJpegDetail() {
  // Stores the pending edits first, because the UpdateData(FALSE) at the end would overwrite them
  // with old member values. Failed validation stops before the dialog opens.
  if (!UpdateData(TRUE)) return;
  int index = QualityIndex(m_nQuality);
  int progressive = m_bProgressive;
  if (!g_pfnJpegDetail || g_pfnJpegDetail(this, &index, &progressive) != IDOK) return;
  static const int kQualities[4] = {70, 80, 90, 100};
  m_bProgressive = progressive;
  // An index outside 0 to 3 leaves the quality as it was, while the progressive flag is taken on
  // any confirmed result.
  if (index >= 0 && index < 4) m_nQuality = kQualities[index];
  UpdateData(FALSE);
}

void CDlgPicInf::OnOK() {
  UpdateData(TRUE);
  CMainOption& o = MainOption;
  // Puts the switch back into the sign: 30 with the check set is stored as -30, without it as 30.
  o.m_nReloadTime = m_btnNoReload.GetCheck() == BST_CHECKED ? -m_nInterval : m_nInterval;
  o.m_nFileCopyMode = m_nCopyMode + 1;
  o.m_nFileCopyQuality = m_nQuality;
  o.m_nPcdQuality = m_nPcdQuality;
  o.m_bExifDate = m_bExifDate;
  o.m_bEditCab = m_bEditCab;
  o.m_bCopyMove = m_bCopyMove;
  o.m_bProgressiveJpeg = m_bProgressive;
  if (g_pDBSystem) {
    g_pDBSystem->SetCopyOption(o.m_nFileCopyMode, o.m_nFileCopyQuality, o.m_bProgressiveJpeg, o.m_bExifDate);
    g_pDBSystem->SetPCDOption(o.m_nPcdQuality);
    g_pDBSystem->SetCabOption(o.m_bEditCab, o.m_bCopyMove);
  }
  CPropertyPage::OnOK();
}

// ---- Thumbnail background page ---------------------------------------------------

IMPLEMENT_DYNCREATE(CPpgBkPtn, CPropertyPage)

BEGIN_MESSAGE_MAP(CPpgBkPtn, CPropertyPage)
  ON_BN_CLICKED(1332, OnBackColor)
  ON_BN_CLICKED(1336, OnForeColor)
  ON_BN_CLICKED(1005, OnUse)
  ON_BN_CLICKED(1006, OnNoUse)
  ON_CBN_SELCHANGE(1333, OnPatternChanged)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CPpgBkPtn::CPpgBkPtn() : CPropertyPage(IDD), m_nPattern(0), m_clrFore(0), m_clrBack(0) {}

void CPpgBkPtn::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, 1334, m_sample);
  DDX_Control(pDX, 1333, m_combo);
  DDX_Control(pDX, 1336, m_btnFore);
  DDX_Control(pDX, 1332, m_btnBack);
}

BOOL CPpgBkPtn::PreTranslateMessage(MSG* pMsg) { return CPropertyPage::PreTranslateMessage(pMsg); }

// The foreground colour is used only by the hatches, patterns 0 to 5. Pattern 6 is plain, so its
// button is disabled and painted in the button face colour, while m_clrFore keeps the chosen
// colour for later.
void CPpgBkPtn::ShowPatternColor() {
  BOOL on = m_nPattern != 6;
  if (CWnd* w = GetDlgItem(1337)) w->EnableWindow(on);
  m_btnFore.EnableWindow(on);
  m_btnFore.SetColor(on ? m_clrFore : (0x80000000 | COLOR_BTNFACE));
  m_btnFore.Invalidate();
}

// Switches the whole group for the use and no-use buttons. The colours and the pattern stay in
// their members, so switching back on restores them.
void CPpgBkPtn::EnableSettings(BOOL on) {
  static const UINT kLabels[] = {1021, 1337, 1338, 1339, 1340};
  if (GetDlgItem(1021))
    for (UINT id : kLabels) GetDlgItem(id)->EnableWindow(on);
  // The controls have a window only after the first exchange has attached them.
  if (m_combo.GetSafeHwnd()) {
    // The desktop's image combo has no style that hides the swatch of the
    // selection field, and its list keeps the desktop's own height: a
    // disabled combo shows its swatch greyed instead.
    m_combo.EnableWindow(on);
    m_btnFore.EnableWindow(on);
    m_btnBack.EnableWindow(on);
    // The high bit marks the low part as a system colour index rather than an RGB value, so the
    // disabled button takes the current button face colour.
    m_btnFore.SetColor(on ? m_clrFore : (0x80000000 | COLOR_BTNFACE));
    m_btnBack.SetColor(on ? m_clrBack : (0x80000000 | COLOR_BTNFACE));
    m_btnFore.Invalidate();
    m_btnBack.Invalidate();
    m_sample.EnableWindow(on);
    InvalidateRect(nullptr);
  }
  // Must come last: the lines above enable the foreground button without looking at the pattern,
  // and this disables it again for the plain one.
  if (on) ShowPatternColor();
}

BOOL CPpgBkPtn::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  const CMainOption& o = MainOption;
  m_clrFore = o.m_clrFore;
  m_clrBack = o.m_clrBack;
  m_btnFore.SetColor(m_clrFore);
  m_btnBack.SetColor(m_clrBack);
  // A negative mode means no background. The pattern then stays at the constructor's 0, so that
  // entry is preselected if the user switches the background on.
  if (o.m_nBackMode < 0) {
    CheckRadioButton(1005, 1006, 1006);
  } else {
    CheckRadioButton(1005, 1006, 1005);
    m_nPattern = o.m_nBackMode;
  }
  // Swatches: the six hatches in black on white, and a plain white one.
  m_images.Create(24, 24, ILC_COLOR32 | ILC_MASK, 7, 0);
  for (int p = 0; p <= 6; p++) {
    CClientDC screen(this);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&screen, 32, 32);
    CBitmap* old = dc.SelectObject(&bmp);
    // FillSolidRect also sets the background colour of the DC to white, which is what the hatch
    // brush paints between its lines.
    dc.FillSolidRect(0, 0, 32, 32, RGB(255, 255, 255));
    CBrush brush;
    if (p < 6)
      brush.CreateHatchBrush(p, RGB(0, 0, 0));
    else
      brush.CreateSolidBrush(RGB(255, 255, 255));
    CRect r(0, 0, 32, 32);
    dc.FillRect(&r, &brush);
    // The bitmap must leave the DC before it is added, since an image list cannot take a bitmap
    // that is still selected.
    dc.SelectObject(old);
    m_images.Add(&bmp, RGB(0, 0, 0));
  }
  // The combo only refers to the image list and does not own it, so m_images has to be a member
  // that lives as long as the control.
  m_combo.SetImageList(&m_images);
  for (int p = 0; p <= 6; p++) {
    CString text;
    if (p == 6)
      text = "な  し";
    else
      text.Format("ﾊﾟﾀｰﾝ %d", p + 1);
    COMBOBOXEXITEM item = {};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    // Position, image and pattern number are the same for each entry, which lets the selected
    // index serve directly as the pattern.
    item.iItem = p;
    item.pszText = const_cast<LPSTR>((LPCTSTR)text);
    item.iImage = item.iSelectedImage = p;
    m_combo.InsertItem(&item);
  }
  m_combo.SetCurSel(m_nPattern);
  // Comes after the combo is filled and selected, since it sets the enabled states and colours
  // from the final m_nPattern.
  EnableSettings(o.m_nBackMode >= 0);
  return TRUE;
}

void CPpgBkPtn::OnUse() { EnableSettings(TRUE); }
void CPpgBkPtn::OnNoUse() { EnableSettings(FALSE); }

// The whole page is invalidated because the sample is drawn by the page's own OnPaint.
void CPpgBkPtn::OnPatternChanged() {
  m_nPattern = m_combo.GetCurSel();
  ShowPatternColor();
  InvalidateRect(nullptr);
}

void CPpgBkPtn::OnForeColor() {
  // Starts at the colour now chosen on the page, and on Cancel GetColor returns that same colour,
  // so the result needs no check.
  CColorDialog dlg(m_clrFore, 0, nullptr);
  dlg.DoModal();
  m_clrFore = dlg.GetColor();
  m_btnFore.SetColor(m_clrFore);
  m_btnFore.Invalidate();
  InvalidateRect(nullptr);
}

void CPpgBkPtn::OnBackColor() {
  CColorDialog dlg(m_clrBack, 0, nullptr);
  dlg.DoModal();
  m_clrBack = dlg.GetColor();
  m_btnBack.SetColor(m_clrBack);
  m_btnBack.Invalidate();
  InvalidateRect(nullptr);
}

// Disabled gives a plain button face. Otherwise patterns 0 to 5 are hatches in the foreground
// colour, and any other number fills with the background colour alone.
void CPpgBkPtn::DrawSample(CDC* pDC, const CRect& rect, BOOL enabled) {
  if (!enabled) {
    pDC->FillRect(&rect, CBrush::FromHandle(::GetSysColorBrush(COLOR_BTNFACE)));
    return;
  }
  CBrush brush;
  if (m_nPattern >= 0 && m_nPattern < 6)
    brush.CreateHatchBrush(m_nPattern, m_clrFore);
  else
    brush.CreateSolidBrush(m_clrBack);
  // A hatch brush fills the gaps between its lines with the DC's background colour, so this has to
  // be set before the fill.
  pDC->SetBkColor(m_clrBack);
  pDC->FillRect(&rect, &brush);
}

void CPpgBkPtn::OnPaint() {
  CPaintDC dc(this);
  if (!m_sample.GetSafeHwnd()) return;
  CRect r;
  // The page paints into the area of the sample control: its screen rectangle is converted to page
  // coordinates and shrunk by one pixel on each side to spare the border. The control's enabled
  // state, set by EnableSettings, decides whether the pattern shows.
  m_sample.GetWindowRect(&r);
  ScreenToClient(&r);
  r.DeflateRect(1, 1);
  DrawSample(&dc, r, m_sample.IsWindowEnabled());
}

void CPpgBkPtn::OnOK() {
  CMainOption& o = MainOption;
  o.m_clrFore = m_clrFore;
  o.m_clrBack = m_clrBack;
  // With the background in use the mode is the combo index, 0 to 6; without it the mode is -1,
  // which OnInitDialog reads back as off.
  o.m_nBackMode = IsDlgButtonChecked(1005) ? m_combo.GetCurSel() : -1;
  // The open thumbnail list takes the background at once.
  if (CQvDBMainApp* app = QvApp())
    if (CQvDBMainDoc* doc = app->GetMainDoc())
      if (CQvDBMainView* view = doc->GetMainView())
        if (view->m_thumbs.GetSafeHwnd())
          view->m_thumbs.SetBackGroundPattern((long)o.m_clrFore, (long)o.m_clrBack, (short)o.m_nBackMode);
  SaveMainOptions(HKEY_CURRENT_USER, kMainOptionsKey);
  CPropertyPage::OnOK();
}

BOOL CPpgBkPtn::OnSetActive() {
  SetHeader(this, "サムネイル背景の設定", "サムネイル背景に関する項目（色、パターン）を設定します。");
  return CPropertyPage::OnSetActive();
}

// ---- Thumbnail label page ------------------------------------------------------

IMPLEMENT_DYNCREATE(CPpgLabel, CPropertyPage)

BEGIN_MESSAGE_MAP(CPpgLabel, CPropertyPage)
END_MESSAGE_MAP()

CPpgLabel::CPpgLabel() : CPropertyPage(IDD) {}

void CPpgLabel::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  for (int i = 0; i < 4; i++) DDX_Control(pDX, 1325 + i, m_combo[i]);
}

BOOL CPpgLabel::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Combo positions used when the stored title list is missing, too short or has an empty entry at
  // that place.
  static const int kDefaultField[4] = {0, 4, 12, 0};
  CStringArray* list = MainOption.m_pThumbTitle;
  for (int i = 0; i < 4; i++) {
    for (int f = 0; f < sitefields::fldPicture.GetSize(); f++) m_combo[i].AddString(sitefields::fldPicture[f].View());
    CString entry = (list && i < list->GetSize()) ? list->GetAt(i) : CString();
    if (!entry.IsEmpty())
      m_combo[i].SelectString(-1, entry);
    else
      m_combo[i].SetCurSel(kDefaultField[i]);
  }
  return TRUE;
}

void CPpgLabel::OnOK() {
  UpdateData(TRUE);
  // Writes through the pointer, so only the title list it currently points to changes. The list is
  // first extended to four entries because SetAt needs an existing index.
  if (CStringArray* list = MainOption.m_pThumbTitle) {
    while (list->GetSize() < 4) list->Add(CString());
    for (int i = 0; i < 4; i++) {
      CString text;
      // A combo without a selection stores an empty text, which OnInitDialog answers with the
      // default field.
      if (m_combo[i].GetCurSel() >= 0) m_combo[i].GetLBText(m_combo[i].GetCurSel(), text);
      list->SetAt(i, text);
    }
  }
  CPropertyPage::OnOK();
}

BOOL CPpgLabel::OnSetActive() {
  SetHeader(this, "サムネイル表示項目の設定", "サムネイル（大、中、小）表示のときに表示する項目を設定します。");
  return CPropertyPage::OnSetActive();
}

// ---- Card item page ------------------------------------------------------------

void AddSelectedItems(CListBox& from, CListBox& to, int position, bool skipPresent) {
  // At least one element is allocated so that data() is a valid buffer even for an empty source
  // list.
  std::vector<int> picked(from.GetCount() > 0 ? from.GetCount() : 1);
  int n = from.GetSelItems((int)picked.size(), picked.data());
  // Clears the old selection so that only the copied entries end up selected. A caller that needs
  // the target's selection must read it before the call.
  to.SetSel(-1, FALSE);
  for (int k = 0; k < n; k++) {
    CString text;
    from.GetText(picked[k], text);
    // The list box's prefix search, over the whole list, ignoring case.
    if (skipPresent && to.FindString(-1, text) != LB_ERR) continue;
    int at = position < 0 ? to.AddString(text) : to.InsertString(position, text);
    if (at < 0) continue;
    to.SetSel(at, TRUE);
    // Moving on by one keeps the source order: three entries inserted at 2 land at 2, 3 and 4.
    // Skipped entries do not move the position.
    if (position >= 0) position++;
  }
}

// The old contents of the array are dropped first, so the array must not be the source of the list
// box while it is being read.
void ListTexts(CListBox& list, CStringArray& texts) {
  texts.RemoveAll();
  for (int i = 0; i < list.GetCount(); i++) {
    CString text;
    list.GetText(i, text);
    if (!text.IsEmpty()) texts.Add(text);
  }
}

IMPLEMENT_DYNCREATE(CPpgCardList, CPropertyPage)

BEGIN_MESSAGE_MAP(CPpgCardList, CPropertyPage)
  ON_LBN_SELCHANGE(1375, OnSelChange)
  ON_LBN_SELCHANGE(1376, OnSelChange)
  ON_BN_CLICKED(1371, OnAdd)
  ON_LBN_DBLCLK(1375, OnAdd)
  ON_BN_CLICKED(1372, OnInsert)
  ON_BN_CLICKED(1378, OnDelete)
  ON_LBN_DBLCLK(1376, OnDelete)
  ON_BN_CLICKED(1353, OnClear)
END_MESSAGE_MAP()

CPpgCardList::CPpgCardList() : CPropertyPage(IDD), m_nCardView(-1), m_bCardDraMode(MainOption.m_bCardDraMode) {}

void CPpgCardList::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, 1375, m_all);
  DDX_Control(pDX, 1376, m_shown);
  DDX_CBIndex(pDX, 1067, m_nCardView);
  DDX_Check(pDX, 1400, m_bCardDraMode);
}

BOOL CPpgCardList::OnInitDialog() {
  FillCombo(this, 1067, {"サムネイル(大)", "サムネイル(中)", "サムネイル(小)"});
  CPropertyPage::OnInitDialog();
  for (int f = 0; f < sitefields::fldPicture.GetSize(); f++) m_all.AddString(sitefields::fldPicture[f].View());
  m_all.SetSel(0, TRUE);
  if (CStringArray* list = MainOption.m_pCardList)
    for (INT_PTR i = 0; i < list->GetSize(); i++) m_shown.AddString(list->GetAt(i));
  // Has to reach the combo before UpdateButtons, whose UpdateData(TRUE) would otherwise replace
  // the member with the combo's still empty selection, -1.
  m_nCardView = MainOption.m_nCardView;
  UpdateData(FALSE);
  UpdateButtons();
  return TRUE;
}

// Insert and delete work on selected entries of the shown list, and clear needs at least one
// entry. Called after each change, because changes made by code send no selection message.
void CPpgCardList::UpdateButtons() {
  UpdateData(TRUE);
  BOOL selected = m_shown.GetSelCount() > 0;
  GetDlgItem(1372)->EnableWindow(selected);
  GetDlgItem(1378)->EnableWindow(selected);
  GetDlgItem(1353)->EnableWindow(m_shown.GetCount() > 0);
}

void CPpgCardList::OnSelChange() { UpdateButtons(); }

void CPpgCardList::OnAdd() {
  AddSelectedItems(m_all, m_shown, -1, true);
  UpdateButtons();
}

void CPpgCardList::OnInsert() {
  int first = -1;
  std::vector<int> sel(m_shown.GetCount() > 0 ? m_shown.GetCount() : 1);
  // Takes the topmost selected entry as the insert position: with 2 and 5 selected, new entries go
  // in from 2 on and push the old ones down. It is read before AddSelectedItems clears the
  // selection.
  if (m_shown.GetSelItems((int)sel.size(), sel.data()) > 0) first = sel[0];
  if (first < 0) return;
  AddSelectedItems(m_all, m_shown, first, true);
  UpdateButtons();
}

void CPpgCardList::OnDelete() {
  // Goes from the end to the start because a deletion shifts the later entries up; going forward
  // would skip the entry after each deleted one.
  for (int i = m_shown.GetCount() - 1; i >= 0; i--)
    if (m_shown.GetSel(i) > 0) m_shown.DeleteString(i);
  UpdateButtons();
}

void CPpgCardList::OnClear() {
  if (MessageBox("出力項目を全て削除します。\nよろしいですか？", "ﾘｽﾄｸﾘｱ", MB_YESNO | MB_ICONQUESTION) == IDYES)
    m_shown.ResetContent();
  UpdateButtons();
}

// Shared by OnKillActive and OnApply, where FALSE keeps the user on the page until at least one
// item is shown.
BOOL CPpgCardList::CheckNotEmpty() {
  if (m_shown.GetCount() > 0) return TRUE;
  AfxMessageBox("カード表示の項目を１つ以上指定してください。", MB_OK);
  return FALSE;
}

BOOL CPpgCardList::OnKillActive() {
  if (!CheckNotEmpty()) return FALSE;
  return CPropertyPage::OnKillActive();
}

// An empty list keeps the sheet open.
BOOL CPpgCardList::OnApply() {
  if (!CheckNotEmpty()) return FALSE;
  return CPropertyPage::OnApply();
}

void CPpgCardList::OnOK() {
  // An empty list is never written to the record, so the last stored card items stay.
  if (m_shown.GetCount() == 0) return;
  UpdateData(TRUE);
  // Replaces the contents of the list the pointer currently selects, in the order shown on the
  // page.
  if (CStringArray* list = MainOption.m_pCardList) ListTexts(m_shown, *list);
  MainOption.m_nCardView = m_nCardView;
  MainOption.m_bCardDraMode = m_bCardDraMode;
  CPropertyPage::OnOK();
}

BOOL CPpgCardList::OnSetActive() {
  SetHeader(this, "カード表示項目の設定", "カード表示のときに表示する項目を設定します。");
  return CPropertyPage::OnSetActive();
}
