// The share search window, the date check options, the choice of a
// standard among several, and the two file dialogs opened through the
// library.
#include "ApiDialogs.h"

#include "ApiResources.h"
#include "DialogHeader.h"
#include "ThumbFileDialog.h"

// ------------------------------------------------------- file dialogs

int SelBackImage(CWnd* parent)
{
    // Declared before the dialog, so the library's resource handle is current while the dialog is
    // built and runs, and the earlier handle returns only after the dialog is destroyed.
    COwnResources own;
    CDlgBackImage dlg(parent);
    return (int)dlg.DoModal();
}

int ThumbFileDialog(CString& path)
{
    COwnResources own;
    CThumbFileDialog dlg(TRUE, "*.bmp", path, 0x1806, "ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)|*.bmp||", NULL);
    int result = (int)dlg.DoModal();
    // The caller's path changes only on OK; after a cancel it still holds the name passed in.
    if (result == IDOK) path = dlg.GetPathName();
    return result;
}

// ------------------------------------------------------- share search

BEGIN_MESSAGE_MAP(CDlgShareSearch, CDlgCancel)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgShareSearch::CDlgShareSearch(CWnd* pParent) : CDlgCancel(NULL, 0), m_pParent(pParent)
{
    m_strMessage = "共有データベース検索中...";
}

CDlgShareSearch::~CDlgShareSearch() {}

BOOL CDlgShareSearch::Create()
{
    COwnResources own;
    if (!CDialog::Create(IDD_SHARESEARCH, m_pParent)) return FALSE;
    // The parent is noted only once the dialog exists, so a failed creation never leaves it
    // disabled. A non-null m_pDisable means that the parent still has to be enabled again.
    if (m_pParent && m_pParent->GetSafeHwnd()) m_pDisable = m_pParent;
    if (m_pDisable) m_pDisable->EnableWindow(FALSE);
    ShowWindow(SW_SHOW);
    return TRUE;
}

// Clears the pointer before enabling, so the parent is enabled once although both Destroy and
// OnDestroy come here. A parent whose window is already gone is left alone.
void CDlgShareSearch::EnableParent()
{
    if (!m_pDisable) return;
    CWnd* parent = m_pDisable;
    m_pDisable = NULL;
    if (parent->GetSafeHwnd()) parent->EnableWindow(TRUE);
}

void CDlgShareSearch::Destroy()
{
    // The parent must be enabled before the window goes; with it still disabled, Windows would
    // activate some other window instead.
    EnableParent();
    if (GetSafeHwnd()) DestroyWindow();
}

void CDlgShareSearch::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SHARESEARCH_BAR, m_progress);
    DDX_Text(pDX, IDC_SHARESEARCH_TEXT, m_strMessage);
}

BOOL CDlgShareSearch::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}

// Only raises the flag: the window stays up and the parent disabled until Destroy is called.
void CDlgShareSearch::OnCancel() { m_bCancel = 1; }

void CDlgShareSearch::OnDestroy()
{
    // Covers a window that is destroyed without a call of Destroy.
    EnableParent();
    CDialog::OnDestroy();
}

// ------------------------------------------------------- date check options

CDlgDateCheck::CDlgDateCheck(CWnd* pParent)
    : CDialog(IDD_DATECHECK, pParent), m_bNoExif(TRUE), m_bExifDate(TRUE), m_bFileDate(FALSE)
{
}

int CDlgDateCheck::DoModal()
{
    COwnResources own;
    return CDialog::DoModal();
}

void CDlgDateCheck::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_DATECHECK_NOEXIF, m_bNoExif);
    DDX_Check(pDX, IDC_DATECHECK_EXIFDATE, m_bExifDate);
    DDX_Check(pDX, IDC_DATECHECK_FILEDATE, m_bFileDate);
}

// ------------------------------------------------------- standard selection

BEGIN_MESSAGE_MAP(CDlgSelKijyun, CDialog)
ON_LBN_DBLCLK(IDC_SELKIJYUN_LIST, OnDblclkList)
END_MESSAGE_MAP()

CDlgSelKijyun::CDlgSelKijyun(CWnd* pParent, CStringArray& names)
    : CDialog(IDD_SELKIJYUN, pParent), m_nSelect(0), m_names(names), m_pHeader(NULL)
{
}

CDlgSelKijyun::~CDlgSelKijyun() { delete m_pHeader; }

int CDlgSelKijyun::DoModal()
{
    COwnResources own;
    return CDialog::DoModal();
}

BOOL CDlgSelKijyun::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Each DoModal runs this again, so the header of an earlier run is freed first.
    delete m_pHeader;
    m_pHeader = new CDialogHeader;
    m_pHeader->SetTitleText("適用区分の選択");
    m_pHeader->SetDescText("一覧より工事の適用区分を選択して「ＯＫ」ボタンを押してください");
    m_pHeader->SetHeaderHeight(80);
    m_pHeader->Init(this);
    m_pHeader->MoveCtrls(this);
    m_list.SubclassDlgItem(IDC_SELKIJYUN_LIST, this);
    for (int i = 0; i < m_names.GetSize(); ++i) m_list.AddString(m_names[i]);
    // m_nSelect is a position in the list box. It matches an index of m_names only while the list
    // box keeps the order in which the strings were added.
    m_list.SetCurSel(m_nSelect);
    return TRUE;
}

void CDlgSelKijyun::OnOK()
{
    // Read before the dialog ends, while the list box still exists. With nothing selected
    // GetCurSel gives -1; after a cancel the earlier m_nSelect stays.
    m_nSelect = m_list.GetCurSel();
    EndDialog(IDOK);
}

void CDlgSelKijyun::OnDblclkList() { OnOK(); }
