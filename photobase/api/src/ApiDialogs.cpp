// The date check options and the choice of a standard among several.
#include "ApiDialogs.h"

#include "ApiResources.h"
#include "DialogHeader.h"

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
    delete m_pHeader;
    m_pHeader = new CDialogHeader;
    m_pHeader->SetTitleText("適用区分の選択");
    m_pHeader->SetDescText("一覧より工事の適用区分を選択して「ＯＫ」ボタンを押してください");
    m_pHeader->SetHeaderHeight(80);
    m_pHeader->Init(this);
    m_pHeader->MoveCtrls(this);
    m_list.SubclassDlgItem(IDC_SELKIJYUN_LIST, this);
    for (int i = 0; i < m_names.GetSize(); ++i) m_list.AddString(m_names[i]);
    m_list.SetCurSel(m_nSelect);
    return TRUE;
}

void CDlgSelKijyun::OnOK()
{
    m_nSelect = m_list.GetCurSel();
    EndDialog(IDOK);
}

void CDlgSelKijyun::OnDblclkList() { OnOK(); }
