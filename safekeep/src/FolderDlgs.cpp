/*
 * Runs the folder dialogs for backup, export, restore and import on a common base that shows a
 * folder tree under a header. The constructors of the dialogs with options read the last stored
 * settings, data exchange moves them to and from the controls, and the base's OnOK takes the
 * selected folder and sets m_bOK. The destructors write the settings back and look at m_bOK to
 * choose between the new value and the one read at the start. Settings are therefore stored when
 * the dialog object is destroyed, not when OK is pressed.
 */
#include "FolderDlgs.h"

#include <rc/resources.h>

#include "StrExt.h"
#include "XRegKey.h"
#include "resource.h"

// The fallback is used only for a missing or blank value; text that isn't a number gives 0 through
// atoi.
int GetOption(const char* name, int fallback)
{
    CString v = GetRegData("XML", name);
    v.Trim();
    return v.IsEmpty() ? fallback : atoi(v);
}

void SetOption(const char* name, int value)
{
    CString v;
    v.Format("%d", value);
    SetRegData("XML", name, v);
}

// ------------------------------------------------------------ common part

BEGIN_MESSAGE_MAP(CDlgFolderBase, CDialog)
    ON_BN_CLICKED(IDC_MAKEFOLDER, OnMakeFolder)
END_MESSAGE_MAP()

CDlgFolderBase::CDlgFolderBase(UINT idd, const char* caption, const char* title, const char* desc, UINT icon,
                               CWnd* parent)
    : CDialog(idd, parent), m_strCaption(caption), m_strTitle(title), m_strDesc(desc), m_nIcon(icon)
{
    m_hResource = rc::ThisModule();
}

BOOL CDlgFolderBase::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption);
    // The tree control has to be attached before it can be filled, and filled before the starting
    // folder can be selected in it.
    m_tree.SubclassDlgItem(IDC_FOLDERTREE, this);
    m_tree.InitTree();
    m_tree.SelectPath(m_strFolder, TRUE);
    m_header.SetHeaderData(::LoadIcon(rc::ThisModule(), MAKEINTRESOURCE(m_nIcon)), m_strTitle, m_strDesc);
    if (m_header.Init(this)) m_header.MoveCtrls(this);
    return TRUE;
}

void CDlgFolderBase::OnOK()
{
    // When the data exchange fails the dialog stays open and m_bOK is left as it was.
    if (!UpdateData(TRUE)) return;
    m_strFolder = m_tree.GetSelectedPath();
    // The derived destructors read this flag after the window has gone, so it has to be set on
    // each path that accepts the dialog.
    m_bOK = true;
    EndDialog(IDOK);
}

void CDlgFolderBase::OnMakeFolder()
{
    // Makes this module the resource source for as long as the folder is being created.
    rc::ModuleScope res(rc::ThisModule());
    CreateSubFolder(this, &m_tree);
}

// ------------------------------------------------------------ 3104 backup

BEGIN_MESSAGE_MAP(CDlgBackUpDest, CDlgFolderBase)
    ON_BN_CLICKED(IDC_SPLIT, OnSplit)
END_MESSAGE_MAP()

CDlgBackUpDest::CDlgBackUpDest(CWnd* parent)
    : CDlgFolderBase(IDD, "バックアップ作成", "バックアップデータの作成",
                     "バックアップ先を指定してください。\nデータが大きい場合は、分割指定することにより指定サイズのフォルダ"
                     "（Disk1・Disk2～）に分割することができます。",
                     IDI_BACKUP, parent)
{
    m_bConFolder = m_bConFolderRead = GetOption("BackUp_ConFolder", 1);
    m_bSplit = GetOption("BackUp_CDImage", 0);
    m_strSize = m_strSizeRead = GetRegData("XML", "BackUp_ImageSize");
    // Both copies get the default, so cancelling the first use stores 650 and not an empty size.
    if (m_strSize.IsEmpty()) m_strSize = m_strSizeRead = "650";
}

CDlgBackUpDest::~CDlgBackUpDest()
{
    SetOption("BackUp_ConFolder", m_bOK ? m_bConFolder : m_bConFolderRead);
    // There is no copy of the value read for this one: OnSplit changes m_bSplit at each click, and
    // the last state is stored after Cancel as well.
    SetOption("BackUp_CDImage", m_bSplit);
    SetRegData("XML", "BackUp_ImageSize", m_bOK ? m_strSize : m_strSizeRead);
}

BOOL CDlgBackUpDest::OnInitDialog()
{
    CDlgFolderBase::OnInitDialog();
    if (CComboBox* box = static_cast<CComboBox*>(GetDlgItem(IDC_SPLITSIZE)))
        for (const char* item : {"230", "640", "650", "700"}) box->AddString(item);
    // The base has already exchanged data once, but with an empty size list. This second pass sets
    // the size now that the list has its items.
    UpdateData(FALSE);
    EnableSize();
    return TRUE;
}

void CDlgBackUpDest::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_NAMEFOLDER, m_bConFolder);
    DDX_Check(pDX, IDC_SPLIT, m_bSplit);
    DDX_CBString(pDX, IDC_SPLITSIZE, m_strSize);
    // atoi stops at the first character that isn't a digit, so "650MB" becomes 650 and an empty
    // field becomes 0.
    if (pDX->m_bSaveAndValidate) {
        // Full-width digits count as well; the field shows the number read.
        m_strSize.Format("%d", atoi(CStrExt::StrMbcToMbbAlnum(m_strSize)));
        SetDlgItemText(IDC_SPLITSIZE, m_strSize);
    }
}

void CDlgBackUpDest::OnSplit()
{
    // Reads just the check box. A full UpdateData(TRUE) would also rewrite a size the user is
    // still typing.
    m_bSplit = IsDlgButtonChecked(IDC_SPLIT) ? 1 : 0;
    EnableSize();
}

void CDlgBackUpDest::EnableSize()
{
    for (UINT id : {IDC_SPLITSIZE, IDC_SPLITUNIT})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(m_bSplit);
}

// ------------------------------------------------------------ 3109 export

CDlgExportDest::CDlgExportDest(CWnd* parent)
    : CDlgFolderBase(IDD, "エクスポート", "写真箱のエクスポート",
                     "写真箱データの保存先を指定してください。\n（指定された場所にExport1というフォルダを作成して写真箱データを"
                     "保存します）",
                     IDI_EXPORT, parent)
{
    m_bCabFolder = m_bCabFolderRead = GetOption("Export_CabFolder", 1);
}

// After Cancel the value read by the constructor is written back, so a changed check box has no
// lasting effect.
CDlgExportDest::~CDlgExportDest() { SetOption("Export_CabFolder", m_bOK ? m_bCabFolder : m_bCabFolderRead); }

void CDlgExportDest::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Unlike the folder option below, this choice is neither read from the stored settings nor
    // written to them.
    DDX_Check(pDX, IDC_TREEONLY, m_bTreeOnly);
    DDX_Check(pDX, IDC_NAMEFOLDER, m_bCabFolder);
}

// ------------------------------------------------------------ 3108 restore

CDlgRestoreSrc::CDlgRestoreSrc(CWnd* parent)
    : CDlgFolderBase(IDD, "バックアップ回復", "バックアップデータの回復",
                     "バックアップデータが保存されているフォルダ（Disk1～）を指定してください。", IDI_RESTORE, parent)
{
    // Two copies are kept so that the destructor can store the old value when the dialog is not
    // accepted.
    m_bOverwrite = m_bOverwriteRead = GetOption("Restore_DataOver", 1);
}

CDlgRestoreSrc::~CDlgRestoreSrc() { SetOption("Restore_DataOver", m_bOK ? m_bOverwrite : m_bOverwriteRead); }

void CDlgRestoreSrc::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_OVERWRITE, m_bOverwrite);
}

// ------------------------------------------------------------ 3110 import

CDlgImportSrc::CDlgImportSrc(CWnd* parent)
    : CDlgFolderBase(IDD, "インポート", "写真箱のインポート",
                     "写真箱データが保存されているフォルダ（Export1）を指定してください。\n", IDI_IMPORT, parent)
{
}
