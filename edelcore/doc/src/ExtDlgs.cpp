// The extension dialogs of the common options.
#include "ExtDlgs.h"

#include "BaseDoc.h"
#include "MainFrameBase.h"
#include "NodeOb.h"

#include <cstring>

namespace {

// Two dialogs manage the pairs of file extension and software version: one registers a new pair,
// the other changes the version of an existing one. Both run under a resource scope that lets the
// template be found in the resource library. On opening they build a header and tie their controls
// to the "etc" definitions of the current document. OnOK hands the result back through m_strExt
// and m_strVer, and the end code tells the caller whether to use it.
const UINT kHeaderIcon = 25021;

// The data kind "etc" of the document's control definitions, or null.
CNodeOb* EtcDefinitions()
{
    // Without a frame, a document or control data, tree stays null, the loop does not run and the
    // result is null.
    CMainFrameBase* frame = CMainFrameBase::GetThreadMainFrame();
    CBaseDoc* doc = frame ? frame->GetDoc() : nullptr;
    CNodeOb* tree = doc ? doc->GetCtrlData() : nullptr;
    for (int i = 0; tree && i < tree->GetChildCnt(); ++i) {
        CNodeOb* kind = tree->GetChild(i);
        CString name;
        if (kind && kind->GetAttValue(CString("data_name"), &name) && name == "etc") return kind;
    }
    return nullptr;
}

void SetHeader(CDialogHeader& header, CDialog* dlg, const char* title, const char* desc)
{
    // When no module holds the icon, the header is still set up with its title and description,
    // just without a picture.
    HINSTANCE res = AfxFindResourceHandle(MAKEINTRESOURCE(kHeaderIcon), RT_GROUP_ICON);
    header.SetHeaderData(res ? ::LoadIcon(res, MAKEINTRESOURCE(kHeaderIcon)) : NULL, title, desc);
    header.Init(dlg);
    header.SetHeaderHeight(50);
    header.MoveCtrls(dlg);
}

// Makes the resource library that holds the templates the current resource
// module while a dialog runs, and restores the previous one.
class CResourceScope {
public:
    CResourceScope() : m_previous(AfxGetResourceHandle())
    {
        // GetModuleHandle finds only a module already loaded and takes no reference on it. If the
        // library is absent, the current resource module stays in use, and the destructor's
        // restore changes nothing.
        if (HMODULE res = GetModuleHandle("EdelRes.dll")) AfxSetResourceHandle(res);
    }
    ~CResourceScope() { AfxSetResourceHandle(m_previous); }

private:
    HINSTANCE m_previous;
};

// Slots left out of an initializer are null, so readers must test each pointer. A row has room for
// three extensions and two names.
struct Candidates {
    const char* exts[3];
    const char* names[2];
};
const Candidates kCandidates[] = {
    {{"PDF"}, {"Adobe Acrobat4.0", "Adobe Acrobat5.0"}},
    {{"JPG"}, {"JPEGイメージ"}},
    {{"BMP"}, {"BMPイメージ"}},
    {{"TIF"}, {"TIFFイメージ"}},
    {{"DOC"}, {"Microsoft Word 2000", "Microsoft Word 2002"}},
    {{"XLS"}, {"Microsoft Excel 2000", "Microsoft Excel 2002"}},
    {{"JBW"}, {"ジャストシステム 一太郎 Ver6.3"}},
    {{"JFW", "JST"}, {"ジャストシステム 一太郎 Ver7"}},
    {{"JTD"}, {"ジャストシステム 一太郎 Ver8"}},
    {{"SFC", "P21", "SXF"}, {"STEP AP202"}},
    {{"DXF", "DWF", "DWG"}, {"AutoDesk AutoCAD"}},
    {{"TXT"}, {"Microsoft Notepad"}},
};

}  // namespace

// ---- CExtAddDlg --------------------------------------------------------------

BEGIN_MESSAGE_MAP(CExtAddDlg, CDialog)
    ON_NOTIFY(CLRN_UPDATE, IDC_EXT, OnUpdateExt)
END_MESSAGE_MAP()

CExtAddDlg::CExtAddDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CExtAddDlg::~CExtAddDlg() {}

int CExtAddDlg::DoModal()
{
    // The scope must live through the whole modal loop: the template is loaded inside
    // CDialog::DoModal, and OnInitDialog runs there too.
    CResourceScope scope;
    return CDialog::DoModal();
}

void CExtAddDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VER, m_edtVer);
    DDX_Control(pDX, IDC_EXT, m_edtExt);
}

BOOL CExtAddDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the controls; the calls on m_edtExt and
    // m_edtVer below depend on it.
    CDialog::OnInitDialog();
    SetHeader(m_header, this, "新しい拡張子の登録", "拡張子は半角大文字（3文字）のみ登録できます。");
    m_edtExt.LimitText(3);
    CNodeOb* etc = EtcDefinitions();
    m_edtVer.SetCtrlName("ver");
    m_edtVer.SetCtrlInfo(etc);
    m_edtExt.SetCtrlName("ext");
    m_edtExt.SetCtrlInfo(etc);
    // No extension yet: nothing to give a version to.
    EnableVersion();
    return TRUE;
}

// The comparison is exact and respects case, so "pdf" does not match a registered "PDF".
BOOL CExtAddDlg::SearchExt(const CString& ext) const
{
    for (INT_PTR i = 0; i < m_aryExt.GetSize(); ++i)
        if (m_aryExt[i] == ext) return TRUE;
    return FALSE;
}

void CExtAddDlg::EnableVersion()
{
    CString ext;
    m_edtExt.GetWindowText(ext);
    m_edtVer.EnableWindow(!ext.IsEmpty() && !SearchExt(ext));
}

void CExtAddDlg::OnUpdateExt(NMHDR*, LRESULT* pResult)
{
    EnableVersion();
    if (pResult) *pResult = 0;
}

void CExtAddDlg::OnOK()
{
    CString ver, ext;
    m_edtVer.GetWindowText(ver);
    // An empty version, which is also what a disabled version field normally holds, closes the
    // dialog as cancelled and leaves the members untouched.
    if (ver.IsEmpty()) {
        EndDialog(IDCANCEL);
        return;
    }
    m_edtExt.GetWindowText(ext);
    // The members take the entry before the duplicate check, so only an IDOK result means that the
    // pair was accepted. After the message the dialog stays open.
    m_strVer = ver;
    m_strExt = ext;
    if (SearchExt(ext)) {
        AfxMessageBox("既に登録されています。");
        return;
    }
    EndDialog(IDOK);
}

// ---- CExtEditDlg -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CExtEditDlg, CDialog)
END_MESSAGE_MAP()

CExtEditDlg::CExtEditDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CExtEditDlg::~CExtEditDlg() {}

int CExtEditDlg::DoModal()
{
    CResourceScope scope;
    return CDialog::DoModal();
}

// Names are appended; the array is not emptied first. The first row with the extension wins: "JST"
// matches the second slot of its row and adds one name, while an unknown extension adds none.
void CExtEditDlg::GetCandidates(const CString& ext, CStringArray& candidates)
{
    for (const Candidates& c : kCandidates)
        for (const char* e : c.exts)
            if (e && ext == e) {
                for (const char* n : c.names)
                    if (n) candidates.Add(n);
                return;
            }
}

void CExtEditDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VER, m_cmbVer);
    DDX_Control(pDX, IDC_EXT, m_edtExt);
}

BOOL CExtEditDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetHeader(m_header, this, "登録された拡張子の変更", "作成ｿﾌﾄﾊﾞｰｼﾞｮﾝを変更できます。");
    m_edtExt.SetWindowText(m_strExt);
    m_cmbVer.SetCtrlName("ver");
    m_cmbVer.SetCtrlInfo(EtcDefinitions());
    // Emptied after SetCtrlInfo, so that the list holds just the candidates for this extension.
    // The current version is written last because ResetContent clears the edit text as well.
    m_cmbVer.ResetContent();
    CStringArray candidates;
    GetCandidates(m_strExt, candidates);
    for (INT_PTR i = 0; i < candidates.GetSize(); ++i) m_cmbVer.AddString(candidates[i]);
    m_cmbVer.SetWindowText(m_strVer);
    return TRUE;
}

void CExtEditDlg::OnOK()
{
    CString ext, ver;
    m_edtExt.GetWindowText(ext);
    m_cmbVer.GetWindowText(ver);
    // If either field is empty, the dialog ends as cancelled and the caller's earlier values stay
    // in the members.
    if (ext.IsEmpty() || ver.IsEmpty()) {
        EndDialog(IDCANCEL);
        return;
    }
    m_strExt = ext;
    m_strVer = ver;
    EndDialog(IDOK);
}
