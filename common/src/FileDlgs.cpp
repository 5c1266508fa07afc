// The mail size dialog and the overwrite question.
#include "FileDlgs.h"

#include <sys/stat.h>

#include <ctime>

#include "common_res.h"
#include "rc/resources.h"
#include "win/pathmap.h"

// ---- CDlgMailSize ------------------------------------------------------------------

const CDlgMailSize::SIZEENTRY CDlgMailSize::m_sizeTable[5] = {
    {IDC_MAIL_NOCONV, -1, -1}, {IDC_MAIL_320, 320, 240}, {IDC_MAIL_640, 640, 480}, {IDC_MAIL_800, 800, 600},
    {IDC_MAIL_1024, 1024, 768}};

// Two modal dialogs that leave their answers with the caller. The mail size dialog turns the
// checked radio button into an index into its size table, and KeepsSize then uses that index to
// decide whether a picture can stay as it is. The overwrite dialog describes the file at
// m_strPath, which must be set before it is shown, and returns the pressed button as its result.
// Both make this library the resource module while they run.
BEGIN_MESSAGE_MAP(CDlgMailSize, CDialog)
END_MESSAGE_MAP()

CDlgMailSize::CDlgMailSize(CWnd* pParent) : CDialog(IDD, pParent), m_nIndex(-1), m_bNoEnlarge(0), m_hIcon(NULL)
{
    m_hResource = rc::ThisModule();
    m_strTitle = "ｻｲｽﾞ変換の確認";
    m_strDesc = "指定された写真をメール送信します。\n送信される写真はサイズを変更することができます。\n"
                "(変換後の写真はすべてJPEG形式になります)\n";
}

// Call before DoModal, because OnInitDialog copies these values into the header. NULL keeps the
// current title or description, but a NULL icon selects the built-in one.
void CDlgMailSize::SetHeader(LPCTSTR title, LPCTSTR desc, HICON icon)
{
    if (title) m_strTitle = title;
    if (desc) m_strDesc = desc;
    m_hIcon = icon;
}

int CDlgMailSize::DoModal()
{
    // The scope must last through the whole modal call, since the template and the icon are loaded
    // inside it.
    rc::ModuleScope res(rc::ThisModule());
    return CDialog::DoModal();
}

void CDlgMailSize::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_MAIL_NOENLARGE, m_bNoEnlarge);
}

BOOL CDlgMailSize::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Preselects table entry 0, so confirming at once means no conversion.
    CheckDlgButton(IDC_MAIL_NOCONV, BST_CHECKED);
    m_header.SetTitleText(m_strTitle);
    m_header.SetDescText(m_strDesc);
    m_header.SetIconHandle(m_hIcon ? m_hIcon : ::LoadIcon(rc::ThisModule(), MAKEINTRESOURCE(IDI_MAILSIZE)));
    m_header.SetHeaderHeight(80);
    m_header.Init(this);
    m_header.MoveCtrls(this);
    return TRUE;
}

void CDlgMailSize::OnOK()
{
    // Entry 0 also stands when no button is checked. Only OK sets the index; after a cancel on a
    // new dialog it is still -1.
    m_nIndex = 0;
    for (int i = 0; i < 5; ++i)
        if (IsDlgButtonChecked(m_sizeTable[i].nID)) {
            m_nIndex = i;
            break;
        }
    CDialog::OnOK();
}

// TRUE means that the picture needs no resizing. That holds for no conversion or no choice, and
// for a picture that already fits when enlarging is ruled out.
BOOL CDlgMailSize::KeepsSize(long width, long height) const
{
    if (m_nIndex <= 0) return TRUE;
    if (!m_bNoEnlarge) return FALSE;
    // The table holds landscape sizes, so a portrait picture is turned first: 480 x 640 is
    // compared as 640 x 480 and fits that entry, while 1000 x 500 does not.
    if (height > width) std::swap(width, height);
    return m_sizeTable[m_nIndex].cx >= width && m_sizeTable[m_nIndex].cy >= height;
}

// ---- CDlgFileOverwrite ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgFileOverwrite, CDialog)
ON_BN_CLICKED(IDYES, OnYes)
ON_BN_CLICKED(IDNO, OnNo)
ON_BN_CLICKED(IDC_OVERWRITE_ALL, OnAll)
END_MESSAGE_MAP()

CDlgFileOverwrite::CDlgFileOverwrite(CWnd* pParent) : CDialog(IDD, pParent) { m_hResource = rc::ThisModule(); }

int CDlgFileOverwrite::DoModal()
{
    rc::ModuleScope res(rc::ThisModule());
    return CDialog::DoModal();
}

CString CDlgFileOverwrite::DescribeFile(LPCTSTR path)
{
    CString name = path;
    int slash = name.ReverseFind('\\');
    // The later of the two separators counts. With neither, slash is -1 and the whole path is the
    // name.
    if (name.ReverseFind('/') > slash) slash = name.ReverseFind('/');
    name = name.Mid(slash + 1);
    struct stat st;
    std::string linux;
    // A path that cannot be resolved or a file that cannot be read gives an empty description.
    if (!win::ResolvePath(path, linux) || stat(linux.c_str(), &st) != 0) return CString();
    static const char* const weekdays[] = {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"};
    struct tm t;
    localtime_r(&st.st_mtime, &t);
    // Hours 0 and 12 both show as 12, told apart by the morning or afternoon word; 13 shows as 1.
    int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    CString text;
    // The size is rounded up to whole KB: 1 byte shows 1, 1025 bytes show 2, and an empty file
    // shows 0.
    text.Format("ファイル: %s\r\nサイズ　: %lld KB\r\n更新日時: %d年 %d月 %s %02d日%s %02d:%02d", (LPCTSTR)name,
                ((long long)st.st_size + 1023) / 1024, t.tm_year + 1900, t.tm_mon + 1, weekdays[t.tm_wday], t.tm_mday,
                t.tm_hour < 12 ? "午前" : "午後", hour12, t.tm_min);
    return text;
}

BOOL CDlgFileOverwrite::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CStatic* icon = static_cast<CStatic*>(GetDlgItem(IDC_OVERWRITE_ICON)))
        icon->SetIcon(::LoadIcon(NULL, IDI_WARNING));
    SetDlgItemText(IDC_OVERWRITE_TEXT, DescribeFile(m_strPath));
    return TRUE;
}

void CDlgFileOverwrite::OnYes() { EndDialog(IDYES); }
void CDlgFileOverwrite::OnNo() { EndDialog(IDNO); }
// A result of its own lets the caller tell consent for all files from consent for this one.
void CDlgFileOverwrite::OnAll() { EndDialog(IDOVERWRITEALL); }
