// The delivery wizard and its pages.
#include "Wizard.h"

#include <rc/resources.h>

#include <algorithm>
#include <memory>

#include "Cabinet.h"
#include "Construction.h"
#include "Enterprise.h"
#include "KeyPath.h"
#include "PathFunc.h"
#include "PeResource.h"
#include "PeStrings.h"
#include "Settings.h"
#include "StrExt.h"
#include "XRegKey.h"
#include "XmlExpJob.h"

namespace {

const char* const kNoData = "提出データがありません。";
const char* const kMediaOrder = "メディア番号はメディア総枚数以下の数値を指定してください。";

// A control that the page's template lacks is skipped, so callers can pass whole groups of ids
// without testing each one.
void Show(CWnd* page, UINT id, bool show)
{
    if (CWnd* w = page->GetDlgItem(id)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void Enable(CWnd* page, UINT id, bool enable)
{
    if (CWnd* w = page->GetDlgItem(id)) w->EnableWindow(enable);
}

// These settings are stored as text. Only an empty value gives the fallback; text that does not
// begin with a number gives 0 from atoi.
int RegNumber(const char* name, int fallback)
{
    CString v = GetXmlRegData(name);
    return v.IsEmpty() ? fallback : atoi(v);
}

void SetRegNumber(const char* name, int value)
{
    CString v;
    v.Format("%d", value);
    SetXmlRegData(name, v);
}

void SpinRange(CWnd* page, UINT id, int high)
{
    // The 32-bit call is needed because the pages pass 99999999 as the upper limit, far beyond
    // what the 16-bit SetRange can hold.
    if (CSpinButtonCtrl* s = (CSpinButtonCtrl*)page->GetDlgItem(id)) s->SetRange32(1, high);
}

// An image list of icons of this library.
void IconList(CImageList& list, std::initializer_list<UINT> icons)
{
    // A list that already has a handle is left alone, so its icons are not added twice. Image
    // indexes follow the order of the ids: the first one given becomes image 0.
    if (list.GetSafeHandle()) return;
    list.Create(16, 16, ILC_COLOR24 | ILC_MASK, (int)icons.size(), 1);
    for (UINT id : icons) list.Add(::LoadIcon(rc::ThisModule(), MAKEINTRESOURCE(id)));
}

}  // namespace

// ---- the sheet ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CXmlExpWizard, CPropertySheet)
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CXmlExpWizard::CXmlExpWizard(CXmlExpJob* job, CConstruction* con, LPCTSTR caption, CWnd* parent, UINT first)
    : CPropertySheet(caption, parent, first), m_pJob(job), m_pCon(con), m_nStandard(0)
{
    // This must be set before the standard is chosen below, because the choice between the two
    // sources of the standard depends on it.
    m_set.photoOnly = job ? job->photoOnly : 0;
    // A photo delivery follows the construction's standard; the completion
    // documents follow the layout their module delivers in.
    if (con) m_nStandard = m_set.photoOnly ? con->GetEnterKbn() : pe::DocumentsStandard(con);
    if (con) {
        m_strConName = con->Name();
        if (con->ItemEnt()) m_strBusiness = con->ItemEnt()->Name();
    }
    // The order here is just the default one. The pages' OnWizardNext and OnWizardBack return
    // dialog ids, which lets them pass over a page that does not apply to the delivery.
    AddPage(&m_page1);
    AddPage(&m_page2);
    AddPage(&m_page3);
    AddPage(&m_page4);
    SetWizardMode();
    // The business and construction names form the registry key of the start numbers, so this call
    // has to stay after the block that reads them.
    LoadStartNumbers();
}

CXmlExpWizard::~CXmlExpWizard() {}

int CXmlExpWizard::Standard() const { return m_nStandard; }

BOOL CXmlExpWizard::OnInitDialog()
{
    // The base call comes first because it creates the sheet's controls; the header is then set up
    // on the finished window, and controls are moved only if that worked.
    BOOL r = CPropertySheet::OnInitDialog();
    m_header.SetIconHandle(::LoadIcon(rc::ThisModule(), MAKEINTRESOURCE(IDI_WIZARD)));
    if (m_header.Init(this)) m_header.MoveCtrls(this);
    return r;
}

// The empty body ends the message here, so no default handling runs for it.
void CXmlExpWizard::OnContextMenu(CWnd*, CPoint) {}

void CXmlExpWizard::SetHeader(const char* title, const char* desc)
{
    m_header.SetTitleText(title);
    m_header.SetDescText(desc);
}

void CXmlExpWizard::LoadStartNumbers() { pe::LoadStartNumbers(m_set, m_strBusiness, m_strConName); }

void CXmlExpWizard::SaveStartNumbers() { pe::SaveStartNumbers(m_set, m_strBusiness, m_strConName); }

// Passes the answers to the job and plans the disks. The result steers
// CXmlPreviewPage::OnSetActive: below 0 closes the wizard, 0 refuses the preview, 1 or more shows
// it. A missing job gives -1.
int CXmlExpWizard::HandOver()
{
    if (!m_pJob) return -1;
    // The boxes as ticked now, for answers kept after this planning.
    if (m_page3.GetSafeHwnd()) m_keptBoxes = m_page3.TickedBoxes();
    m_pJob->SetUp(m_set, m_pCon);
    m_pJob->LoadDefinitions();
    int r = m_pJob->PlanDisks();
    // Set again on each planning, so a later success clears an earlier stop. EndAnswers keeps the
    // answers only while this is true.
    m_bStoppedForCorrection = r == 0 && m_pJob->planNeedsCorrection;
    // A plan that did not succeed is dropped at once, so nothing later can read disks from it.
    if (r < 1) m_pJob->ClearPlan();
    return r;
}

namespace {
// The answers kept from the last wizard that stopped for a correction.
struct KeptAnswers {
    long construction = 0;
    int photoOnly = 0;
    CString business, name;
    CXmlExpAnswers answers;
    std::vector<long> boxes;
};
// Holds one set at most and lives as long as the process, not the wizard; that is how a newly
// opened wizard can find the answers of the last one.
std::unique_ptr<KeptAnswers> g_kept;
}  // namespace

// Returns 1 only if the construction id, the delivery kind and both names match the kept set;
// otherwise 0 with nothing changed. It must run before the pages are created, since their
// OnInitDialog reads m_bRestored and the answers.
int CXmlExpWizard::RestoreAnswers()
{
    if (!g_kept || !m_pCon || g_kept->construction != m_pCon->ID() || g_kept->photoOnly != m_set.photoOnly ||
        g_kept->business != m_strBusiness || g_kept->name != m_strConName)
        return 0;
    // The cast assigns only the CXmlExpAnswers part of m_set. What CXmlExpSettings adds to it,
    // keeps its present values.
    static_cast<CXmlExpAnswers&>(m_set) = g_kept->answers;
    m_keptBoxes = g_kept->boxes;
    m_bRestored = true;
    return 1;
}

// Answers survive only when the wizard ends unfinished after a planning that asked for a
// correction. Finishing, or leaving without such a stop, drops the older set too, so stale answers
// do not come back later.
void CXmlExpWizard::EndAnswers(bool finished)
{
    if (finished || !m_bStoppedForCorrection || !m_pCon) {
        g_kept.reset();
        return;
    }
    auto kept = std::make_unique<KeptAnswers>();
    kept->construction = m_pCon->ID();
    kept->photoOnly = m_set.photoOnly;
    kept->business = m_strBusiness;
    kept->name = m_strConName;
    kept->answers = m_set;
    kept->boxes = m_keptBoxes;
    g_kept = std::move(kept);
}

void CXmlExpWizard::TakeFinishNumbers() { pe::TakeFinishNumbers(m_set, *m_pJob, Standard()); }

// ---- start numbers ------------------------------------------------------------------

namespace pe {

// Works out the numbers for the next delivery from the finished plan. For a document delivery with
// first number 3 and two disks, the last disk is 4: a media total of 3 is raised to 4, and with
// start numbers in use the next start is 5. A total that is already high enough is not lowered.
void TakeFinishNumbers(CXmlExpSettings& s, CXmlExpJob& job, int standard)
{
    int d = (int)job.disks.GetSize();
    int f = job.firstMediaNumber;
    if ((!s.photoOnly || standard == 4) && s.mediaTotal < f + d - 1) {
        job.mediaTotal = f + d - 1;
        s.mediaTotal = f + d - 1;
    }
    s.startMedia = s.useStartNumbers ? f + d : 1;
    // A photo delivery records its last disk number. A document delivery records the media total,
    // or the number of disks when the job has no total.
    if (s.photoOnly)
        s.totalDisk = f + d - 1;
    else
        s.totalDisk = job.mediaTotal ? job.mediaTotal : d;
    s.startSerial = s.useStartNumbers ? job.firstPhotoSerial : 1;
}

// Loading and saving both take their path from here, so the numbers are found again only under the
// same pair of names. The names are converted one by one because the slashes between them must
// remain separators.
CString StartNumberKey(const CString& business, const CString& construction)
{
    // A "/" in a name stays inside its own key.
    return RegNameDir("XML/開始番号/" + SafeRegKeyPart(business) + "/" + SafeRegKeyPart(construction));
}

// Returns 0 with the settings untouched if the key cannot be opened. Once it is open, a value that
// is absent or has another type leaves its field as it was, so earlier defaults stay in force.
int LoadStartNumbers(CXmlExpSettings& s, const CString& business, const CString& construction)
{
    CXRegKey key;
    if (key.OpenPath(HKEY_CURRENT_USER, StartNumberKey(business, construction)) != ERROR_SUCCESS) return 0;
    struct Number {
        const char* name;
        int* value;
    } numbers[] = {{"START_MEDIA", &s.startMedia}, {"START_SERIAL", &s.startSerial}, {"START", &s.useStartNumbers},
                   {"MEDIA_NO", &s.mediaNumber},   {"MEDIA_TOTAL", &s.mediaTotal},   {"MEDIA", &s.useMediaNumbers}};
    for (const Number& n : numbers) {
        // GetKeyValue reports the length through size, so both variables are set afresh for each
        // name instead of carrying over the last answer.
        DWORD type = 0, value = 0, size = sizeof value;
        if (key.GetKeyValue(n.name, &type, &value, &size) == ERROR_SUCCESS && type == REG_DWORD && size == 4)
            *n.value = (int)value;
    }
    char text[1024];
    // One byte is held back because a registry string need not end in a null. The terminator is
    // then written after the bytes received: a 5-byte answer puts it at text[5], which still lies
    // inside the buffer at full length.
    DWORD type = 0, size = sizeof text - 1;
    if (key.GetKeyValue("MEDIA_RSV", &type, text, &size) == ERROR_SUCCESS && type == REG_SZ) {
        text[size < sizeof text ? size : sizeof text - 1] = 0;
        s.mediaReserve = text;
    }
    return 1;
}

int SaveStartNumbers(const CXmlExpSettings& s, const CString& business, const CString& construction)
{
    CXRegKey key;
    if (key.CreatePath(HKEY_CURRENT_USER, StartNumberKey(business, construction)) != ERROR_SUCCESS) return 0;
    key.SetKeyValue("START_MEDIA", (DWORD)s.startMedia);
    key.SetKeyValue("START_SERIAL", (DWORD)s.startSerial);
    key.SetKeyValue("START", (DWORD)s.useStartNumbers);
    key.SetKeyValue("MEDIA_NO", (DWORD)s.mediaNumber);
    key.SetKeyValue("MEDIA_TOTAL", (DWORD)s.mediaTotal);
    key.SetKeyValue("MEDIA", (DWORD)s.useMediaNumbers);
    key.SetKeyValue("TOTAL_DISK", (DWORD)s.totalDisk);
    // The length of a REG_SZ value includes its terminating null, hence the one added to
    // GetLength.
    key.SetKeyValue("MEDIA_RSV", REG_SZ, (LPCTSTR)s.mediaReserve, (DWORD)s.mediaReserve.GetLength() + 1);
    return 1;
}

}  // namespace pe

// ---- step 1: output folder ----------------------------------------------------------

BEGIN_MESSAGE_MAP(CFldSelectPage, CPropertyPage)
    ON_BN_CLICKED(IDC_MAKEFOLDER, OnMakeFolder)
    ON_BN_CLICKED(IDC_SPLIT, OnRefresh)
    ON_BN_CLICKED(IDC_PHOTOVIEWER, OnRefresh)
    ON_BN_CLICKED(IDC_DOCVIEWER, OnRefresh)
    ON_BN_CLICKED(IDC_REDUCE, OnReduce)
    ON_BN_CLICKED(IDC_CLASSORDER, OnClassOrder)
END_MESSAGE_MAP()

CFldSelectPage::CFldSelectPage() : CPropertyPage(IDD_FLDSELECT), m_strSplitSize("640")
{
    m_hResource = rc::ThisModule();
}

CXmlExpWizard* CFldSelectPage::Wizard() const { return static_cast<CXmlExpWizard*>(GetSheet()); }

void CFldSelectPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_PHOTOVIEWER, m_bPhotoViewer);
    DDX_Check(pDX, IDC_DOCVIEWER, m_bDocViewer);
    DDX_Check(pDX, IDC_AUTORUN, m_bAutorun);
    DDX_Check(pDX, IDC_SPLIT, m_bSplit);
    DDX_CBString(pDX, IDC_SPLITSIZE, m_strSplitSize);
    DDX_Check(pDX, IDC_CLASSORDER, m_bClassOrder);
    DDX_Check(pDX, IDC_REDUCE, m_bReduce);
    DDX_CBIndex(pDX, IDC_REDUCESIZE, m_nReduceIndex);
    DDX_Check(pDX, IDC_OLDFORMAT, m_bOldFormat);
}

BOOL CFldSelectPage::OnInitDialog()
{
    CXmlExpWizard* w = Wizard();
    int std = w->Standard();
    // These members must be set before the base OnInitDialog below, which copies them to the
    // controls through DoDataExchange. Reduction starts ticked for standard 4 only.
    m_bReduce = std == 4;
    m_nReduceIndex = 4;
    const CXmlExpSettings& s = w->m_set;
    if (w->m_bRestored) {
        // A negative index is how OnWizardNext stores reduction switched off. In that case the
        // list stays at index 4, ready if the user ticks the box.
        m_bReduce = s.reduceSizeIndex >= 0;
        if (m_bReduce) m_nReduceIndex = s.reduceSizeIndex;
        m_bClassOrder = s.orderByClass;
        m_bOldFormat = s.oldFormat;
    }
    CPropertyPage::OnInitDialog();
    // Kept answers win over the stored ExPath. If the path chosen here does not exist, a folder
    // below the database path is used instead; CreateDirectory failing because that folder is
    // already there does no harm.
    CString start = w->m_bRestored && !s.outputFolder.IsEmpty() ? s.outputFolder : GetXmlDirsRegData("ExPath");
    if (!IsPathExist(start, 1)) {
        char data[MAX_PATH] = "";
        GetDBPath(data, sizeof data);
        start = data;
        path::AddPathDelimiter(start);
        start += "提出";
        CreateDirectory(start, NULL);
    }
    // The control must be attached before the tree calls, and the tree set up before the start
    // folder can be selected in it.
    m_tree.SubclassDlgItem(IDC_FOLDERTREE, this);
    m_tree.InitTree();
    m_tree.SelectPath(start, TRUE);
    Show(this, IDC_OLDFORMAT, false);
    Show(this, IDC_OLDFORMATGROUP, false);
    if (pe::Gen2004(std) || (std == 7 && !w->m_set.photoOnly))
        for (UINT id : {IDC_REDUCEGROUP, IDC_REDUCELABEL, IDC_REDUCE, IDC_REDUCESIZE}) Show(this, id, false);
    EnableControls();
    return TRUE;
}

// Runs on each activation, so coming back to the page shows what SaveOptions stored on the way
// out. The tests on the standard and on photoOnly mirror those in SaveOptions and must be changed
// together with them.
void CFldSelectPage::LoadOptions()
{
    CXmlExpWizard* w = Wizard();
    if (w->Standard() != 7) {
        m_bPhotoViewer = RegNumber("ExeCopy", 0);
        m_bAutorun = RegNumber("AtInf", 0);
    }
    if (!w->m_set.photoOnly) m_bDocViewer = RegNumber("BKLNOut", 0);
    m_bSplit = RegNumber("CDImage", 0);
    m_strSplitSize = GetXmlRegData("ImageSize");
    if (m_strSplitSize.IsEmpty()) m_strSplitSize = "640";
    UpdateData(FALSE);
}

void CFldSelectPage::SaveOptions()
{
    CXmlExpWizard* w = Wizard();
    CXmlExpSettings& s = w->m_set;
    int std = w->Standard();
    UpdateData(TRUE);
    s.splitBySize = m_bSplit;
    SetRegNumber("CDImage", m_bSplit);
    // The converted text is both parsed and stored. Text that does not start with a number gives 0
    // from atof, which OnWizardNext treats as no split.
    CString size = CStrExt::StrMbcToMbbAlnum(m_strSplitSize);
    s.splitSizeMB = atof(size);
    SetXmlRegData("ImageSize", size);
    if (std != 7) {
        s.attachPhotoViewer = m_bPhotoViewer;
        s.attachAutorun = m_bAutorun;
        SetRegNumber("ExeCopy", m_bPhotoViewer);
        SetRegNumber("AtInf", m_bAutorun);
    }
    s.attachDocViewer = m_bDocViewer;
    if (!s.photoOnly) SetRegNumber("BKLNOut", m_bDocViewer);
    // Written only for photo deliveries whose standard is not 2, 4 or 7 to 11. In the other cases
    // the field keeps its earlier value.
    if (std != 2 && std != 4 && (std < 7 || std > 11) && s.photoOnly) s.oldFormat = m_bOldFormat;
    s.orderByClass = m_bClassOrder;
}

// Reads the check boxes and not the members, because it also runs on clicks, when the members
// still hold the state of the last UpdateData. Autorun needs at least one ticked viewer that the
// delivery can take.
void CFldSelectPage::EnableControls()
{
    CXmlExpWizard* w = Wizard();
    bool std7 = w->Standard() == 7;
    bool photo = IsDlgButtonChecked(IDC_PHOTOVIEWER) && !std7;
    bool docs = IsDlgButtonChecked(IDC_DOCVIEWER) && !w->m_set.photoOnly;
    Enable(this, IDC_PHOTOVIEWER, !std7);
    Enable(this, IDC_DOCVIEWER, !w->m_set.photoOnly);
    Enable(this, IDC_AUTORUN, (photo || docs) && !std7);
    bool split = IsDlgButtonChecked(IDC_SPLIT) != 0;
    Enable(this, IDC_SPLITSIZE, split);
    Enable(this, IDC_SPLITUNIT, split);
    Enable(this, IDC_REDUCESIZE, IsDlgButtonChecked(IDC_REDUCE) != 0);
}

BOOL CFldSelectPage::OnSetActive()
{
    CXmlExpWizard* w = Wizard();
    w->SetWizardButtons(PSWIZB_NEXT);
    // LoadOptions has to come before EnableControls, which decides by the ticks that LoadOptions
    // has just put in the boxes.
    LoadOptions();
    Show(this, IDC_CLASSORDER, w->Standard() != 7);
    EnableControls();
    w->SetHeader("出力先、出力条件の設定", "提出用標準データの出力先、および出力条件を設定します。");
    return TRUE;
}

void CFldSelectPage::OnRefresh() { EnableControls(); }

void CFldSelectPage::OnReduce()
{
    // The box has already changed when the click arrives, so an empty box means the user has just
    // switched reduction off. Answering No ticks it again; CheckDlgButton sends no click, so the
    // question is not repeated. EnableControls comes last to see the final state.
    if (Wizard()->Standard() == 4 && !IsDlgButtonChecked(IDC_REDUCE) &&
        AfxMessageBox("日本道路公団の「電子媒体チェックシステム」ではJPEG画像画素数の上限が横1280Pixel×縦1024Pixel、"
                      "ファイルサイズの上限が400KBとなっています。\nこの設定を無効にすると「電子媒体チェックシステム」で"
                      "「画素数エラー」または「ファイルサイズエラー」になる可能性があります。\n"
                      "このまま設定を無効にしてもよろしいですか？",
                      MB_YESNO | MB_DEFBUTTON2) == IDNO)
        CheckDlgButton(IDC_REDUCE, 1);
    EnableControls();
}

void CFldSelectPage::OnClassOrder()
{
    // Asked only when the option is being switched on, with No as the default button; No takes the
    // tick away again.
    if (IsDlgButtonChecked(IDC_CLASSORDER) &&
        AfxMessageBox("この設定を有効にすると、提出データの写真箱の構成がvazuvedの写真箱の構成と異なる可能性があります。\n"
                      "他社のビューアーで提出データを閲覧する場合などを除き、この設定は無効にすることを推奨します。\n"
                      "設定を有効にしてもよろしいですか？",
                      MB_YESNO | MB_DEFBUTTON2) == IDNO)
        CheckDlgButton(IDC_CLASSORDER, 0);
}

void CFldSelectPage::OnMakeFolder()
{
    if (m_tree.GetSafeHwnd()) CreateSubFolder(this, &m_tree);
}

// Returns -1 to stay on the page, or the dialog id of the page to open: the documents page for a
// document delivery, the photo boxes for a photo delivery.
LRESULT CFldSelectPage::OnWizardNext()
{
    CXmlExpWizard* w = Wizard();
    CXmlExpSettings& s = w->m_set;
    CXmlExpJob* job = w->m_pJob;
    SaveOptions();
    s.outputFolder = m_tree.GetSelectedPath();
    if (s.outputFolder == pe::InstallFolder()) {
        AfxMessageBox(pe::kMsgInstallFolder, MB_OK);
        return -1;
    }
    strncpy(job->diskRoot, s.outputFolder, MAX_PATH - 1);
    strncpy(job->outputRoot, s.outputFolder, MAX_PATH - 1);
    if (!job->CheckDrive()) return -1;
    // The first GetCapacity runs without a split, and clusterBytes is read after it to turn
    // megabytes into clusters. The second call below runs with the split in force, so the order of
    // these steps matters.
    job->splitClusters = 0;
    if (!job->GetCapacity()) return -1;
    double mb = s.splitBySize ? s.splitSizeMB : 0;
    // 640 MB on a drive with 2048-byte clusters gives 640 * 1048576 / 2048 = 327680 clusters. The
    // arithmetic stays in double until the range test has passed, since converting a double that
    // does not fit to int is undefined.
    double clusters = job->clusterBytes ? mb * 1048576.0 / job->clusterBytes : 0;
    // A size beyond any disk is no split the drive could honour.
    job->splitClusters = clusters > 0 && clusters < 2147483647.0 ? (int)clusters : 0;
    if (job->driveType == DRIVE_REMOVABLE && job->splitClusters != 0) {
        AfxMessageBox("外部メディアにCDイメージを作成することはできません。", MB_OK | MB_ICONSTOP);
        return -1;
    }
    if (!job->GetCapacity()) return -1;
    UpdateData(TRUE);
    s.reduceSizeIndex = m_bReduce ? m_nReduceIndex : -1;
    if (!s.photoOnly) return IDD_LIBSELECT;
    // Document deliveries have left by now. The checking tool named in the message rejects folders
    // other than PHOTO, so the user is asked before a viewer folder is added; No keeps the page
    // open.
    if (w->Standard() == 4 && m_bPhotoViewer &&
        AfxMessageBox("道路公団の「電子媒体チェックシステム」では提出データに「PHOTO」以外のフォルダがあるとエラーとなります。\n"
                      "フォトXMLビューアを添付する場合は「電子媒体チェックシステム」でチェックをすべて完了してから出力してください。\n"
                      "（チェックが完了していない場合は、「写真ﾌｫﾙﾀﾞ出力時にﾌｫﾄXMLﾋﾞｭｰｱを添付する」をオフにしてください）\n"
                      "このまま処理を継続しますか？",
                      MB_YESNO) == IDNO)
        return -1;
    return IDD_CABSELECT;
}

// ---- step 2: completion documents ---------------------------------------------------

namespace {

// The slot is the index into documentFlags that takes the row's tick. Its meaning depends on the
// table: slot 2 is MEET in the general table but SCHEDULE in the repair table.
struct DocItem {
    const char* text;
    int slot;
};
// FACILITY must stay last: OnInitDialog shows the first six rows by default and the seventh only
// for standards 6 and 9.
const DocItem kDocsGeneral[] = {{"発注図面(DRAWINGS)", 1}, {"打合せ簿(MEET)", 2}, {"施工計画書(PLAN)", 3},
                                {"完成図面(DRAWINGF)", 4}, {"写真(PHOTO)", 5},    {"その他(OTHRS)", 6},
                                {"設備図書(FACILITY)", 8}};
const DocItem kDocsRepair[] = {{"施工計画(PLAN)", 1},         {"工程表(SCHEDULE)", 2},     {"打合せ簿(MEET)", 3},
                               {"機材関係資料(MATERIAL)", 4}, {"施工関係資料(PROCESS)", 5}, {"検査関係資料(INSPECT)", 6},
                               {"発生材料資料(SALVAGE)", 7},  {"完成図(DRAWINGF)", 8},     {"保全関係資料(MAINT)", 9},
                               {"その他資料(OTHRS)", 10}};
// Rows are in display order, not slot order, so PHOTO and OTHRS stand last although their slots
// are 5 and 6.
const DocItem kDocsMechanical[] = {
    {"発注図面(DRAWINGS)", 1}, {"打合せ簿(MEET)", 2},         {"施工計画書(PLAN)", 3},    {"B実施仕様書(B_SPC)", 9},
    {"B計画書(B_CHECK)", 10},  {"B施工図面(B_INST)", 11},      {"B機器図(B_DEVICE)", 12},  {"B施工管理記録書(B_EXAM)", 13},
    {"B取扱説明書(B_MANUAL)", 14}, {"D台帳(D_LDR)", 15},        {"D実施仕様書(D_SPC)", 16}, {"D計画書(D_CHECK)", 17},
    {"D施工図面(D_DRAWF)", 18}, {"D機器図(D_DEVICE)", 19},     {"D施工管理記録書(D_EXAM)", 20},
    {"D取扱説明書(D_MANUAL)", 21}, {"写真(PHOTO)", 5},          {"その他(OTHRS)", 6}};

}  // namespace

BEGIN_MESSAGE_MAP(CLibSelectPage, CPropertyPage)
    ON_BN_CLICKED(IDC_CHECKALL, OnCheckAll)
    ON_BN_CLICKED(IDC_CLEARALL, OnClearAll)
    ON_BN_CLICKED(IDC_LAYERSBROWSE, OnBrowseS)
    ON_BN_CLICKED(IDC_LAYEROBROWSE, OnBrowseO)
    ON_BN_CLICKED(IDC_USEMEDIA, OnRefresh)
    ON_BN_CLICKED(IDC_LAYERUSE, OnRefresh)
END_MESSAGE_MAP()

CLibSelectPage::CLibSelectPage() : CPropertyPage(IDD_LIBSELECT) { m_hResource = rc::ThisModule(); }

CXmlExpWizard* CLibSelectPage::Wizard() const { return static_cast<CXmlExpWizard*>(GetSheet()); }

void CLibSelectPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_USEMEDIA, m_bUseMedia);
    DDX_Text(pDX, IDC_MEDIANO, m_nMediaNo);
    // Each range check must directly follow the exchange of its own field, because a failure puts
    // the focus on the control exchanged last. It also makes UpdateData(TRUE) return FALSE, which
    // keeps OnWizardNext on the page.
    DDV_MinMaxInt(pDX, m_nMediaNo, 1, 99999999);
    DDX_Text(pDX, IDC_MEDIATOTAL, m_nMediaTotal);
    DDV_MinMaxInt(pDX, m_nMediaTotal, 1, 99999999);
    DDX_Check(pDX, IDC_LAYERUSE, m_bLayer);
    DDX_Text(pDX, IDC_LAYERS, m_strLayerS);
    DDX_Text(pDX, IDC_LAYERO, m_strLayerO);
}

BOOL CLibSelectPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_tree.SubclassDlgItem(IDC_LIBTREE, this);
    IconList(m_images, {IDI_FOLDER});
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    int std = Wizard()->Standard();
    const DocItem* items = kDocsGeneral;
    int count = 6;
    if (std == 6 || std == 9) {
        count = 7;
    } else if (std == 7) {
        items = kDocsRepair;
        count = (int)(sizeof kDocsRepair / sizeof *kDocsRepair);
    } else if (std == 10) {
        items = kDocsMechanical;
        count = (int)(sizeof kDocsMechanical / sizeof *kDocsMechanical);
    }
    const CXmlExpWizard* w = Wizard();
    if (w->m_bRestored) {
        // The tick itself is not among the restored values. OnWizardNext empties both lists when
        // the box is off, so text in either one shows that it was on.
        m_bLayer = !w->m_set.layerListS.IsEmpty() || !w->m_set.layerListO.IsEmpty();
        m_strLayerS = w->m_set.layerListS;
        m_strLayerO = w->m_set.layerListO;
        UpdateData(FALSE);
    }
    // m_items and m_slots grow in step, and OnWizardNext pairs them by index; a row added to one
    // needs its partner in the other. A first run ticks every document, a restored one follows the
    // kept flags.
    for (int i = 0; i < count; ++i) {
        HTREEITEM item = m_tree.InsertItem(items[i].text, 0, 0);
        m_tree.SetCheck(item, w->m_bRestored ? w->m_set.documentFlags[items[i].slot] != 0 : TRUE);
        m_items.push_back(item);
        m_slots.push_back(items[i].slot);
    }
    SpinRange(this, IDC_MEDIASPIN, 99999999);
    SpinRange(this, IDC_TOTALSPIN, 99999999);
    return TRUE;
}

void CLibSelectPage::EnableControls()
{
    bool media = IsDlgButtonChecked(IDC_USEMEDIA) != 0;
    for (UINT id : {IDC_MEDIALABEL, IDC_MEDIANO, IDC_MEDIASPIN, IDC_TOTALLABEL, IDC_MEDIATOTAL, IDC_TOTALSPIN})
        Enable(this, id, media);
    bool layer = IsDlgButtonChecked(IDC_LAYERUSE) != 0;
    for (UINT id : {IDC_LAYERSLABEL, IDC_LAYERS, IDC_LAYERSBROWSE, IDC_LAYEROLABEL, IDC_LAYERO, IDC_LAYEROBROWSE})
        Enable(this, id, layer);
}

BOOL CLibSelectPage::OnSetActive()
{
    CXmlExpWizard* w = Wizard();
    w->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    // Taken from the settings on each activation, since the photo page also writes the media total
    // when it moves on. UpdateData must then run before EnableControls, which looks at the box
    // itself.
    m_nMediaNo = w->m_set.mediaNumber;
    m_nMediaTotal = w->m_set.mediaTotal;
    m_bUseMedia = w->m_set.useMediaNumbers;
    UpdateData(FALSE);
    w->SetHeader("提出対象完成図書の選択",
                 "出力対象となる工事完成図書を選択します。\nまた必要であれば、INDEX_C.XMLに記述するメディア番号/"
                 "メディア総枚数の設定も行います。");
    bool std7 = w->Standard() == 7;
    for (UINT id : {IDC_LAYERGROUP, IDC_LAYERUSE, IDC_LAYERSLABEL, IDC_LAYERS, IDC_LAYERSBROWSE, IDC_LAYEROLABEL,
                    IDC_LAYERO, IDC_LAYEROBROWSE})
        Show(this, id, std7);
    EnableControls();
    return TRUE;
}

void CLibSelectPage::OnRefresh() { EnableControls(); }

void CLibSelectPage::TickAll(BOOL tick)
{
    // The walk by visible items passes over children of collapsed items, but the rows here are all
    // root items, so it reaches each of them, including those scrolled out of view.
    for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextVisibleItem(item)) m_tree.SetCheck(item, tick);
}

void CLibSelectPage::OnCheckAll() { TickAll(TRUE); }
void CLibSelectPage::OnClearAll() { TickAll(FALSE); }

void CLibSelectPage::Browse(UINT edit)
{
    CFileDialog dlg(TRUE, ".pdf", NULL, OFN_HIDEREADONLY | OFN_EXPLORER,
                    "PDFﾌｧｲﾙ(*.pdf)|*.pdf|全てのﾌｧｲﾙ(*.*)|*.*|", this);
    // Cancelling the dialog leaves the present text of the field as it was.
    if (dlg.DoModal() == IDOK) SetDlgItemText(edit, dlg.GetPathName());
}

void CLibSelectPage::OnBrowseS() { Browse(IDC_LAYERS); }
void CLibSelectPage::OnBrowseO() { Browse(IDC_LAYERO); }

LRESULT CLibSelectPage::OnWizardNext()
{
    CXmlExpWizard* w = Wizard();
    CXmlExpSettings& s = w->m_set;
    if (!UpdateData(TRUE)) return -1;
    // Equal numbers pass: medium 3 of 3 is accepted, 4 of 3 is not.
    if (m_nMediaNo > m_nMediaTotal) {
        AfxMessageBox(kMediaOrder, MB_OK);
        GetDlgItem(IDC_MEDIANO)->SetFocus();
        return -1;
    }
    for (size_t i = 0; i < m_items.size(); ++i) s.documentFlags[m_slots[i]] = m_tree.GetCheck(m_items[i]) ? 1 : 0;
    int std = w->Standard();
    if (std == 7) {
        s.layerListS = m_bLayer ? m_strLayerS : CString();
        s.layerListO = m_bLayer ? m_strLayerO : CString();
    }
    s.mediaNumber = m_nMediaNo;
    s.mediaTotal = m_nMediaTotal;
    s.useMediaNumbers = m_bUseMedia;
    // The photo boxes are skipped when no photos are delivered. Standard 7 skips them in any case:
    // its document table has no PHOTO row, so the flag in that slot belongs to another document
    // there.
    return std == 7 || !s.documentFlags[pe::kKindPhoto] ? IDD_XMLPREVIEW : IDD_CABSELECT;
}

// ---- step 3: photo boxes ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCabSelectPage, CPropertyPage)
    ON_BN_CLICKED(IDC_CHECKALL, OnCheckBelow)
    ON_BN_CLICKED(IDC_CLEARALL, OnClearBelow)
    ON_BN_CLICKED(IDC_EXIFDATE, OnExifDate)
    ON_BN_CLICKED(IDC_NODATE, OnRefresh)
    ON_BN_CLICKED(IDC_USESTART, OnRefresh)
    ON_BN_CLICKED(IDC_USERESERVE, OnRefresh)
    ON_COMMAND(ID_CHECK_BELOW, OnMenuCheck)
    ON_COMMAND(ID_CLEAR_BELOW, OnMenuClear)
    ON_NOTIFY(NM_RCLICK, IDC_CABTREE, OnTreeRClick)
END_MESSAGE_MAP()

CCabSelectPage::CCabSelectPage() : CPropertyPage(IDD_CABSELECT) { m_hResource = rc::ThisModule(); }

CXmlExpWizard* CCabSelectPage::Wizard() const { return static_cast<CXmlExpWizard*>(GetSheet()); }

void CCabSelectPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_JPEGCONV, m_bJpeg);
    DDX_Check(pDX, IDC_NODATE, m_bNoDate);
    DDX_Check(pDX, IDC_NOJPNAME, m_bNoJapanese);
    DDX_Check(pDX, IDC_EXIFDATE, m_bExifDate);
    DDX_Check(pDX, IDC_USESTART, m_bUseStart);
    DDX_Text(pDX, IDC_STARTMEDIA, m_nStartMedia);
    DDV_MinMaxInt(pDX, m_nStartMedia, 1, 99999999);
    DDX_Text(pDX, IDC_SERIAL, m_nSerial);
    DDV_MinMaxInt(pDX, m_nSerial, 1, 99999999);
    DDX_Text(pDX, IDC_CABTOTAL, m_nTotal);
    DDV_MinMaxInt(pDX, m_nTotal, 1, 99999999);
    DDX_Check(pDX, IDC_USERESERVE, m_bUseReserve);
    DDX_Text(pDX, IDC_RESERVE, m_strReserve);
}

// The tree is attached and filled before any tick is set, as ticks belong to its items. On a
// restored run the kept boxes then replace the ticks set for all.
BOOL CCabSelectPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (HMENU menu = ::LoadMenu(rc::ThisModule(), MAKEINTRESOURCE(IDR_CABMENU))) m_menu.Attach(menu);
    m_tree.SubclassDlgItem(IDC_CABTREE, this);
    m_tree.SetIndent(20);
    if (!m_images.GetSafeHandle()) {
        // The list takes its height from the bitmap, or 16 if the bitmap did not load, with white
        // as the transparent colour. The list keeps its own copy of the image, so the bitmap may
        // go at the end of this block.
        CBitmap bitmap;
        bitmap.Attach(::LoadBitmap(rc::ThisModule(), MAKEINTRESOURCE(IDB_CABINET)));
        BITMAP info = {};
        if (bitmap.GetSafeHandle()) bitmap.GetBitmap(&info);
        m_images.Create(20, info.bmHeight ? info.bmHeight : 16, ILC_COLOR24 | ILC_MASK, 1, 1);
        if (bitmap.GetSafeHandle()) m_images.Add(&bitmap, RGB(255, 255, 255));
    }
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    FillTree();
    CXmlExpWizard* w = Wizard();
    if (HTREEITEM root = m_tree.GetRootItem()) TickBelow(root, TRUE);
    if (w->m_bRestored) {
        m_bExifDate = w->m_set.exifDate;
        // Kept boxes are applied only if the photos had been chosen box by box; otherwise the full
        // tick above already stands for the selection.
        if (w->m_set.photosReselected) TickBoxes(m_tree.GetRootItem(), w->m_keptBoxes);
    }
    // LoadOptions switches both options off for these standards, so the disabled boxes show the
    // values that will be used.
    if (pe::Gen2004(Wizard()->Standard())) {
        Enable(this, IDC_JPEGCONV, false);
        Enable(this, IDC_NODATE, false);
    }
    SpinRange(this, IDC_STARTMEDIASPIN, 99999999);
    SpinRange(this, IDC_SERIALSPIN, 99999999);
    SpinRange(this, IDC_CABTOTALSPIN, 99999999);
    return TRUE;
}

void CCabSelectPage::InsertBox(HTREEITEM parent, CCabinet* box, const void* countMap)
{
    // The cast is unchecked: a caller has to pass the address of a CPicCountMap. A box without an
    // entry is shown with a count of 0.
    const CPicCountMap& counts = *static_cast<const CPicCountMap*>(countMap);
    int n = 0;
    if (!counts.Lookup((int)box->ID(), n)) n = 0;
    // The top box appears under the construction's name, the boxes below it under their own.
    CString name = parent ? box->Name() : Wizard()->m_pCon->Name();
    CString text;
    text.Format("%s (%d)", (LPCTSTR)name, n);
    HTREEITEM item = m_tree.InsertItem(text, 0, 0, parent ? parent : TVI_ROOT);
    // The box id is the link from a tree item back to its box; Ticked and TickBoxes rely on
    // finding it here.
    m_tree.SetItemData(item, (DWORD_PTR)box->ID());
    for (int i = 0; i < box->CountCab(); ++i)
        if (CCabinet* child = box->ItemCab(i)) InsertBox(item, child, countMap);
}

void CCabSelectPage::FillTree()
{
    m_tree.DeleteAllItems();
    CConstruction* con = Wizard()->m_pCon;
    CCabinet* top = con ? con->ItemCab(0) : NULL;
    // With no construction or no top box the tree stays empty. Its root is then NULL, which the
    // tick methods take as nothing to do.
    if (!top) return;
    CPicCountMap counts;
    // The counts are collected once for the whole construction and handed down the recursion, so
    // InsertBox only looks them up.
    con->CountPictureAll(counts, NULL);
    InsertBox(NULL, top, &counts);
    HTREEITEM root = m_tree.GetRootItem();
    m_tree.Expand(root, TVE_EXPAND);
    m_tree.SelectItem(root);
}

// Sets each item one way or the other, so it fully replaces earlier ticks, including the initial
// tick on everything. Ids that have no item in the tree are ignored.
void CCabSelectPage::TickBoxes(HTREEITEM item, const std::vector<long>& boxes)
{
    for (; item; item = m_tree.GetNextSiblingItem(item)) {
        long id = (long)m_tree.GetItemData(item);
        m_tree.SetCheck(item, std::find(boxes.begin(), boxes.end(), id) != boxes.end());
        TickBoxes(m_tree.GetChildItem(item), boxes);
    }
}

std::vector<long> CCabSelectPage::TickedBoxes()
{
    std::vector<long> boxes;
    // The page may not have been opened yet; then there is no tree to ask and the list is empty.
    if (!m_tree.GetSafeHwnd()) return boxes;
    CArray<long, long&> ticked;
    int n = 0, all = 0;
    Ticked(m_tree.GetRootItem(), ticked, n, all);
    for (int i = 0; i < ticked.GetSize(); ++i) boxes.push_back(ticked[i]);
    return boxes;
}

// Covers the item itself and its whole subtree. A NULL item does nothing, which serves the buttons
// when no item is selected.
void CCabSelectPage::TickBelow(HTREEITEM item, BOOL tick)
{
    if (!item) return;
    m_tree.SetCheck(item, tick);
    for (HTREEITEM c = m_tree.GetChildItem(item); c; c = m_tree.GetNextSiblingItem(c)) TickBelow(c, tick);
}

void CCabSelectPage::OnCheckBelow() { TickBelow(m_tree.GetSelectedItem(), TRUE); }
void CCabSelectPage::OnClearBelow() { TickBelow(m_tree.GetSelectedItem(), FALSE); }
// The menu commands act on the item that was right-clicked, not on the selected one, because a
// right click does not move the selection in a tree control.
void CCabSelectPage::OnMenuCheck() { TickBelow(m_hMenuItem, TRUE); }
void CCabSelectPage::OnMenuClear() { TickBelow(m_hMenuItem, FALSE); }

void CCabSelectPage::OnTreeRClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 1;
    CPoint screen;
    GetCursorPos(&screen);
    CPoint client = screen;
    // The hit test needs coordinates relative to the tree, while the popup menu further down needs
    // screen coordinates, so both points are kept.
    m_tree.ScreenToClient(&client);
    UINT flags = 0;
    HTREEITEM item = m_tree.HitTest(client, &flags);
    // A click on empty space or on the indent beside an item opens no menu and leaves the
    // remembered item unchanged.
    if (!item || !(flags & TVHT_ONITEM)) return;
    // Must be stored before the menu opens, as OnMenuCheck and OnMenuClear read it when a command
    // arrives.
    m_hMenuItem = item;
    if (CMenu* popup = m_menu.GetSafeHmenu() ? m_menu.GetSubMenu(0) : NULL)
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void CCabSelectPage::OnExifDate()
{
    if (IsDlgButtonChecked(IDC_EXIFDATE))
        AfxMessageBox("このオプションはカメラの撮影日付情報が正しく設定されていない写真の撮影日付を正しいものに補正するための機能です。\n"
                      "撮影した日付と違う内容を設定すると写真の改ざんになる場合がありますので扱いには十分ご注意ください。",
                      MB_OK);
}

void CCabSelectPage::OnRefresh() { EnableControls(); }

// Sets members only. OnSetActive fills in the remaining ones and then moves them all to the
// controls with a single UpdateData.
void CCabSelectPage::LoadOptions()
{
    int std = Wizard()->Standard();
    if (pe::Gen2004(std)) {
        m_bJpeg = FALSE;
        m_bNoDate = FALSE;
    } else {
        m_bJpeg = RegNumber("JpegConvFlg", 1);
        m_bNoDate = RegNumber("SelItem", 0);
    }
    m_bNoJapanese = RegNumber("SelJapan", 0);
}

void CCabSelectPage::SaveOptions()
{
    CXmlExpSettings& s = Wizard()->m_set;
    s.convertToJpeg = m_bJpeg;
    s.omitShootingDate = m_bNoDate;
    // For these standards both options were forced off by LoadOptions. Skipping the write keeps
    // that forced value from replacing the user's stored choice for the other standards.
    if (!pe::Gen2004(Wizard()->Standard())) {
        SetRegNumber("JpegConvFlg", m_bJpeg);
        SetRegNumber("SelItem", m_bNoDate);
    }
    s.omitJapaneseNames = m_bNoJapanese;
    SetRegNumber("SelJapan", m_bNoJapanese);
    s.exifDate = m_bExifDate;
}

void CCabSelectPage::EnableControls()
{
    bool reserve = IsDlgButtonChecked(IDC_USERESERVE) != 0;
    Enable(this, IDC_RESERVE, reserve);
    bool start = IsDlgButtonChecked(IDC_USESTART) != 0;
    for (UINT id : {IDC_MEDIALABEL, IDC_STARTMEDIA, IDC_STARTMEDIASPIN, IDC_SERIALLABEL, IDC_SERIAL, IDC_SERIALSPIN,
                    IDC_CABTOTALLABEL, IDC_CABTOTAL, IDC_CABTOTALSPIN})
        Enable(this, id, start);
}

BOOL CCabSelectPage::OnSetActive()
{
    CXmlExpWizard* w = Wizard();
    CXmlExpSettings& s = w->m_set;
    w->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    LoadOptions();
    m_nStartMedia = s.startMedia;
    m_nSerial = s.startSerial;
    m_bUseStart = s.useStartNumbers;
    // The total shown is at least the start number: start 5 with a stored total of 3 shows 5.
    m_nTotal = s.mediaTotal < s.startMedia ? s.startMedia : s.mediaTotal;
    int std = w->Standard();
    bool startShown = s.photoOnly != 0;
    bool note = false;
    if (std == 7) {
        startShown = false;
        note = s.photoOnly != 0;
        Enable(this, IDC_NOJPNAME, false);
        SetDlgItemText(IDC_CABNOTE, "※写真にリンクされた参考図はすべて写真と同名のBMPファイルに変換されて出力されます。");
    }
    bool reserveShown = std != 7 && !pe::Gen2004(std);
    for (UINT id : {IDC_RESERVEGROUP, IDC_USERESERVE, IDC_RESERVE}) Show(this, id, reserveShown);
    Show(this, IDC_CABNOTE, note);
    for (UINT id : {IDC_STARTGROUP, IDC_USESTART, IDC_STARTMEDIA, IDC_STARTMEDIASPIN, IDC_SERIAL, IDC_SERIALSPIN,
                    IDC_MEDIALABEL, IDC_SERIALLABEL})
        Show(this, id, startShown);
    // The total is a separate choice from the start numbers. Hidden fields still take part in
    // DoDataExchange and its range checks, so their members need valid values even when the user
    // cannot see them.
    bool totals = s.photoOnly && (std == 4 || pe::Gen2004(std));
    for (UINT id : {IDC_CABTOTALLABEL, IDC_CABTOTAL, IDC_CABTOTALSPIN}) Show(this, id, totals);
    w->SetHeader("写真管理の写真箱選択",
                 startShown ? "提出用標準データの作成対象となる写真箱を選択します。\nまた必要であれば、媒体情報予備、"
                              "開始番号の設定も行います。"
                            : "提出用標準データの作成対象となる写真箱を選択します。\nまた必要であれば、媒体情報予備の設定も"
                              "行います。");
    m_strReserve = s.mediaReserve;
    CStrExt::ConvStdString(m_strReserve);
    // A stored text ticks the box; an empty one leaves the tick as it was. This has to precede
    // UpdateData, or the control would not show it.
    if (!m_strReserve.IsEmpty()) m_bUseReserve = TRUE;
    UpdateData(FALSE);
    EnableControls();
    return TRUE;
}

// The default step back would open the documents page, which a photo delivery does not pass
// through.
LRESULT CCabSelectPage::OnWizardBack() { return Wizard()->m_set.photoOnly ? IDD_FLDSELECT : IDD_LIBSELECT; }

// Visits the item, its following siblings and all their children, with a parent ahead of its
// children. Children of an unticked box are visited too, since each tick counts for itself. Both
// counters add up through the recursion, so the caller must start them at 0.
void CCabSelectPage::Ticked(HTREEITEM item, CArray<long, long&>& boxes, int& ticked, int& all)
{
    for (; item; item = m_tree.GetNextSiblingItem(item)) {
        ++all;
        if (m_tree.GetCheck(item)) {
            ++ticked;
            long id = (long)m_tree.GetItemData(item);
            boxes.Add(id);
        }
        Ticked(m_tree.GetChildItem(item), boxes, ticked, all);
    }
}

LRESULT CCabSelectPage::OnWizardNext()
{
    CXmlExpWizard* w = Wizard();
    CXmlExpSettings& s = w->m_set;
    if (!UpdateData(TRUE)) return -1;
    if (m_nStartMedia < 1 || m_nStartMedia > 99999999 || m_nSerial < 1 || m_nSerial > 9999999 || m_nTotal < 1 ||
        m_nTotal > 9999999)
        return -1;
    if (s.photoOnly && w->Standard() == 4 && m_nTotal < m_nStartMedia) {
        AfxMessageBox(kMediaOrder, MB_OK);
        GetDlgItem(IDC_STARTMEDIA)->SetFocus();
        return -1;
    }
    CArray<long, long&> boxes;
    int ticked = 0, all = 0;
    Ticked(m_tree.GetRootItem(), boxes, ticked, all);
    if (s.photoOnly && ticked == 0) {
        AfxMessageBox(kNoData, MB_OK);
        return -1;
    }
    // With every box ticked from the start the photo list is left as it is. After one narrower
    // choice it must be rebuilt each time: with 4 of 10 boxes ticked first and all 10 after going
    // back, the list would otherwise still hold the photos of the 4.
    if (ticked > 0 && (ticked < all || s.photosReselected)) {
        s.photosReselected = 1;
        s.photoIds.RemoveAll();
        w->m_pCon->GetXmlPic(s.photoIds, &boxes);
    }
    // Ticked boxes may contain no photos, so a photo delivery checks the resulting list as well as
    // the number of ticks.
    if (s.photoOnly && s.photoIds.GetSize() == 0) {
        AfxMessageBox(kNoData, MB_OK);
        return -1;
    }
    CString reserve = m_strReserve;
    CStrExt::ConvStdString(reserve);
    // An unticked box stores an empty text, so a reserve entry from an earlier visit does not stay
    // in the settings.
    s.mediaReserve = m_bUseReserve ? reserve : CString();
    s.startMedia = m_nStartMedia;
    s.startSerial = m_nSerial;
    s.useStartNumbers = m_bUseStart;
    s.mediaTotal = m_nTotal;
    // Comes after the last check that can stop the page, so options are written to the registry
    // only when the wizard really moves on.
    SaveOptions();
    return IDD_XMLPREVIEW;
}

// ---- step 4: preview ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CXmlPreviewPage, CPropertyPage)
    ON_NOTIFY(NM_RCLICK, IDC_PREVIEWTREE, OnTreeRClick)
END_MESSAGE_MAP()

CXmlPreviewPage::CXmlPreviewPage() : CPropertyPage(IDD_XMLPREVIEW) { m_hResource = rc::ThisModule(); }

CXmlExpWizard* CXmlPreviewPage::Wizard() const { return static_cast<CXmlExpWizard*>(GetSheet()); }

BOOL CXmlPreviewPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_tree.SubclassDlgItem(IDC_PREVIEWTREE, this);
    IconList(m_images, {IDI_FOLDER, IDI_FOLDEROPEN});
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    return TRUE;
}

// The nonzero result ends the right click here, without default handling or a menu.
void CXmlPreviewPage::OnTreeRClick(NMHDR*, LRESULT* pResult) { *pResult = 1; }

// Plans anew on each entry, so answers changed on an earlier page take effect. The tree and the
// summary read the job's plan and must therefore follow HandOver.
BOOL CXmlPreviewPage::OnSetActive()
{
    CXmlExpWizard* w = Wizard();
    int r = w->HandOver();
    // A negative result closes the wizard as if cancelled. A result of 0 only refuses this page,
    // and HandOver has then already cleared the plan.
    if (r < 0) {
        AfxMessageBox(pe::Str(IDS_ABORTED), MB_OK);
        w->EndDialog(IDCANCEL);
        return FALSE;
    }
    if (r < 1) return FALSE;
    w->m_pJob->BuildPreviewTree(m_tree);
    ShowSummary(w->m_pJob);
    w->SetHeader("提出用標準データ出力内容の確認",
                 "階層プレビュー、および出力内容の詳細を確認してください。\n\n結果が正しければ完了をクリックしてください。"
                 "提出データの作成を開始します。");
    w->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    return CPropertyPage::OnSetActive();
}

LRESULT CXmlPreviewPage::OnWizardBack()
{
    CXmlExpWizard* w = Wizard();
    // The plan is dropped because the answers it rests on may now change; the next entry makes a
    // new one.
    w->m_pJob->ClearPlan();
    int std = w->Standard();
    // These tests retrace the choices of the forward path, so Back opens the page that led here. A
    // change to the OnWizardNext routes has to be repeated in this method.
    if (std == 7 && !w->m_set.photoOnly) return IDD_LIBSELECT;
    if (w->m_set.photoOnly || w->m_set.documentFlags[pe::kKindPhoto]) return IDD_CABSELECT;
    return IDD_LIBSELECT;
}

BOOL CXmlPreviewPage::OnWizardFinish()
{
    // The numbers are advanced only on Finish, so going back or cancelling does not use any up.
    // The plan must still be in place, since the number of its disks enters the result.
    Wizard()->TakeFinishNumbers();
    return TRUE;
}

void CXmlPreviewPage::ShowSummary(CXmlExpJob* job) { SetDlgItemText(IDC_SUMMARY, SummaryText(job)); }

CString CXmlPreviewPage::SummaryText(const CXmlExpJob* job)
{
    int std = (int)job->criterion;
    int n = (int)job->disks.GetSize();
    CString text;
    // A removable drive or a split gets one block per disk. Otherwise the first plan alone is
    // described, without a disk number.
    if (job->driveType == DRIVE_REMOVABLE || job->splitClusters != 0) {
        int f = job->firstMediaNumber;
        CString range;
        // Three disks starting at number 2 read "DISK 2 - DISK 4". A single disk leaves the range
        // text empty and shows just its own number.
        if (n > 1) range.Format("DISK %d - ", f);
        text.Format("  ﾒﾃﾞｨｱ の総数は %d です。\r\n  （%sDISK %d）\r\n\r\n", n, (LPCTSTR)range, f + n - 1);
        for (int i = 0; i < n; ++i) {
            const CDiskPlan* p = static_cast<const CDiskPlan*>(job->disks[i]);
            CString block;
            block.Format("◆DISK %d の内容\r\n%s\r\n\t容  量:  %s\r\n\r\n", f + i,
                         (LPCTSTR)FolderSummary(p, std, job->photoOnly), (LPCTSTR)job->SizeText(job->DiskKilobytes(p)));
            text += block;
        }
    } else if (n > 0) {
        const CDiskPlan* p = static_cast<const CDiskPlan*>(job->disks[0]);
        text.Format("◆提出データの内容\r\n%s\r\n\t容  量:  %s\r\n", (LPCTSTR)FolderSummary(p, std, job->photoOnly),
                    (LPCTSTR)job->SizeText(job->DiskKilobytes(p)));
    }
    return text;
}

CString CXmlPreviewPage::FolderSummary(const CDiskPlan* p, int std, int photoOnly)
{
    // The kind is an index into kindEntries, and its meaning changes with the standard, which is
    // why each group has its own table: kind 3 is PLAN in the general table but MEET in the repair
    // table.
    struct Row {
        int kind;
        const char* folder;
        const char* name;
    };
    static const Row general[] = {{2, "MEET", "打合せ簿"}, {3, "PLAN", "施工計画書"}, {4, "DRAWINGF", "完成図面"},
                                  {6, "OTHRS", "その他"}};
    static const Row facility[] = {{2, "MEET", "打合せ簿"},   {3, "PLAN", "施工計画書"}, {4, "DRAWINGF", "完成図面"},
                                   {6, "OTHRS", "その他"},    {8, "FACILITY", "設備図書"}};
    static const Row repair[] = {{1, "PLAN", "施工計画"},          {2, "SCHEDULE", "工程表"},
                                 {3, "MEET", "打合せ簿"},          {4, "MATERIAL", "機材関係資料"},
                                 {5, "PROCESS", "施工関係資料"},   {6, "INSPECT", "検査関係資料"},
                                 {7, "SALVAGE", "発生材料資料"},   {8, "DRAWINGF", "完成図"},
                                 {9, "MAINT", "保全関係資料"},     {10, "OTHRS", "その他資料"}};
    static const Row mechanical[] = {
        {2, "MEET", "打合せ簿"},        {3, "PLAN", "施工計画書"},       {6, "OTHRS", "その他"},
        {9, "B_SPC", "B実施仕様書"},    {10, "B_CHECK", "B計画書"},      {11, "B_INST", "B施工図面"},
        {12, "B_DEVICE", "B機器図"},    {13, "B_EXAM", "B施工管理記録書"}, {14, "B_MANUAL", "B取扱説明書"},
        {15, "D_LDR", "D台帳"},         {16, "D_SPC", "D実施仕様書"},    {17, "D_CHECK", "D計画書"},
        {18, "D_DRAWF", "D施工図面"},   {19, "D_DEVICE", "D機器図"},     {20, "D_EXAM", "D施工管理記録書"},
        {21, "D_MANUAL", "D取扱説明書"}};
    CString out, block;
    // This delivery consists of photos and reference drawings alone, so it gets one fixed block
    // and no table is consulted.
    if (std == 7 && photoOnly) {
        out.Format("  ○工事写真の撮り方\r\n\t写   真:\t%d 枚\r\n\t参考図:\t%d 枚\r\n", p->kindEntries[pe::kKindPhoto],
                   p->drawingCount);
        return out;
    }
    // The counts are written by hand and must equal the number of rows in the chosen table, as the
    // loop below indexes by them.
    const Row* rows = general;
    int count = 4;
    if (std == 6 || std == 9) {
        rows = facility;
        count = 5;
    } else if (std == 7) {
        rows = repair;
        count = 10;
    } else if (std == 10) {
        rows = mechanical;
        count = 16;
    }
    // For standard 7 the same indexes stand for other folders, so the DRAWINGS and PHOTO blocks
    // would report the wrong files there.
    bool special = std != 7;
    if (special && (p->kindEntries[pe::kKindDrawings] > 0 || p->kindEntries[pe::kKindSpec] > 0)) {
        out += "  ○DRAWINGS\r\n";
        if (p->kindEntries[pe::kKindDrawings] > 0) {
            block.Format("\t発注図面:\t%d ﾌｧｲﾙ\r\n", p->kindEntries[pe::kKindDrawings]);
            out += block;
        }
        if (p->kindEntries[pe::kKindSpec] > 0) {
            block.Format(std == 2 || std == 11 ? "\t特別仕様書:\t%d ﾌｧｲﾙ\r\n" : "\t特記仕様書:\t%d ﾌｧｲﾙ\r\n",
                         p->kindEntries[pe::kKindSpec]);
            out += block;
        }
    }
    // In the general table the photo block falls between DRAWINGF and OTHRS. Testing the row
    // before as well prints it just once, and it precedes the skip of empty rows, so an empty
    // OTHRS does not hide the photos. A table that needs the block must have a row after the photo
    // kind.
    for (int i = 0; i < count; ++i) {
        // The PHOTO block sits in row order, after the rows before it.
        if (special && rows[i].kind > pe::kKindPhoto && (i == 0 || rows[i - 1].kind < pe::kKindPhoto) &&
            p->kindEntries[pe::kKindPhoto] > 0) {
            block.Format("  ○PHOTO\r\n\t写   真:\t%d 枚\r\n\t参考図:\t%d 枚\r\n", p->kindEntries[pe::kKindPhoto],
                         p->drawingCount);
            out += block;
        }
        int files = p->kindEntries[rows[i].kind];
        if (files <= 0) continue;
        block.Format("  ○%s\r\n\t%s:\t%d ﾌｧｲﾙ\r\n", rows[i].folder, rows[i].name, files);
        out += block;
    }
    return out;
}
