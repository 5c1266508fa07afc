// The layer name dialog.
#include "LayerNameDlg.h"

#include "LayerNameScan.h"

#include "AttrPageCycle.h"
#include "BaseDoc.h"
#include "DataListViewBase.h"
#include "MainFrameBase.h"

#include <TokenEx.h>

#include <algorithm>
#include <cstring>

namespace {

const char kPlacementSection[] = "Placement";
const char kPlacementEntry[] = "LayerNameDlg_Placement";

// Works on a copy because MakeUpper changes the string in place; the callers compare the result
// with the original.
CString Upper(const CString& s)
{
    CString u = s;
    u.MakeUpper();
    return u;
}

}  // namespace

BEGIN_MESSAGE_MAP(CLayerNameDlg, CDialog)
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_MANUAL, OnManual)
    ON_BN_CLICKED(IDC_FROM_FILE, OnFromFile)
    ON_BN_CLICKED(IDC_READ, OnRead)
    ON_LBN_SELCHANGE(IDC_FILE_LIST, OnFileSelChange)
    ON_LBN_DBLCLK(IDC_FILE_LIST, OnFileDblClk)
    ON_NOTIFY(CLRN_SELCHANGE, IDC_RESPONSIBLE, OnResponsibleChange)
    ON_NOTIFY(CLRN_SELCHANGE, IDC_OBJECT, OnObjectSelChange)
    ON_NOTIFY(CLRN_EDITCHANGE, IDC_OBJECT, OnObjectEditChange)
    ON_NOTIFY(CLRN_EDITUPDATE, IDC_OBJECT, OnInputUpdate)
    ON_NOTIFY(CLRN_CHANGE, IDC_ELEMENT, OnElementChange)
    ON_NOTIFY(CLRN_UPDATE, IDC_ELEMENT, OnInputUpdate)
END_MESSAGE_MAP()

CLayerNameDlg::CLayerNameDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CLayerNameDlg::~CLayerNameDlg() {}

// Gives the first selected path of the data list on display, or an empty string if no list is
// shown or it yields no path.
CString CLayerNameDlg::GetSelectedFile()
{
    CDataListViewBase* view = attrpage::ShownDataList();
    CStringArray paths;
    if (!view || view->GetSelectedFileAry(&paths) <= 0 || paths.GetSize() == 0) return CString();
    return paths[0];
}

void CLayerNameDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LAYER_NAME, m_stcLayerName);
    DDX_Control(pDX, IDC_RESPONSIBLE, m_cmbResponsible);
    DDX_Control(pDX, IDC_OBJECT, m_cmbObject);
    DDX_Control(pDX, IDC_ELEMENT, m_edtElement);
    DDX_Control(pDX, IDC_LAYER_LABEL, m_stcLabel);
    DDX_Control(pDX, IDC_FILE_LIST, m_lstFileLayers);
}

BOOL CLayerNameDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    // The header's icon is the resource library's, whichever module is the
    // current resource module.
    HINSTANCE res = GetModuleHandle("EdelRes.dll");
    // Without EdelRes.dll in the process, the module that holds icon 25122 is searched for
    // instead.
    if (!res) res = AfxFindResourceHandle(MAKEINTRESOURCE(25122), RT_GROUP_ICON);
    m_header.SetHeaderData(::LoadIcon(res, MAKEINTRESOURCE(25122)), "レイヤ名",
                           "レイヤ名を作成します。責任主体、図面オブジェクト、作図要素を選択してください。");
    m_header.Init(this);
    m_header.SetHeaderHeight(70);
    m_header.MoveCtrls(this);

    // Typing into the drawing object's field reports an edit, not a choice.
    m_cmbResponsible.SetForInputView(0);
    m_cmbObject.SetForInputView(0);

    // The inputs' definitions and lists: the data kind "etc" of the
    // document's set-up trees.
    CMainFrameBase* frame = CMainFrameBase::GetThreadMainFrame();
    CBaseDoc* doc = frame ? frame->GetDoc() : nullptr;
    // Without a frame or document both trees are null, and the inputs are handed null pointers.
    CNodeOb* ctrl = doc ? doc->GetCtrlData(CString("etc")) : nullptr;
    CNodeOb* explain = doc ? doc->GetExplainData(CString("etc")) : nullptr;
    m_cmbResponsible.SetCtrlName("responsible");
    m_cmbObject.SetCtrlName("draw_ob");
    m_edtElement.SetCtrlName("draw_element");
    m_cmbResponsible.SetCtrlInfo(ctrl);
    m_cmbObject.SetCtrlInfo(ctrl);
    m_edtElement.SetCtrlInfo(ctrl);
    m_cmbResponsible.SetExplainData(explain);
    m_cmbObject.SetExplainData(explain);
    m_edtElement.SetExplainData(explain);
    m_edtElement.LimitText(4);

    if (CWinApp* app = AfxGetApp()) {
        LPBYTE data = nullptr;
        UINT size = 0;
        if (app->GetProfileBinary(kPlacementSection, kPlacementEntry, &data, &size) && data) {
            // Only a stored value of the right size with a non-empty rectangle moves the window.
            // The buffer comes from new[] inside GetProfileBinary and is freed in either case.
            if (size == sizeof(WINDOWPLACEMENT)) {
                WINDOWPLACEMENT wp;
                memcpy(&wp, data, sizeof wp);
                const RECT& r = wp.rcNormalPosition;
                if (r.right > r.left && r.bottom > r.top)
                    MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
            }
            delete[] data;
        }
    }

    SetInputMode(TRUE);
    // Comes after the inputs have received their lists, because it searches them for the parts of
    // the name.
    ApplyInitialLayerName();

    // The negative height asks for a character height of 20 units. The font is a member because
    // SetFont does not take ownership: it must live as long as the controls that use it.
    m_font.CreateFont(-20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "ＭＳ Ｐゴシック");
    m_stcLabel.SetFont(&m_font);
    m_stcLayerName.SetFont(&m_font);
    return TRUE;
}

// Switches between typing a name and picking one from a file. The two sets of controls are enabled
// in opposition, and the name shown so far is left alone.
void CLayerNameDlg::SetInputMode(BOOL manual)
{
    const UINT ids[] = {IDC_MANUAL, IDC_FROM_FILE, IDC_RESPONSIBLE, IDC_OBJECT, IDC_ELEMENT, IDC_READ, IDC_FILE_LIST};
    // All controls are looked up before any is changed, so the mode is switched completely or not
    // at all.
    for (UINT id : ids)
        if (!GetDlgItem(id)) return;
    CheckDlgButton(IDC_MANUAL, manual ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_FROM_FILE, manual ? BST_UNCHECKED : BST_CHECKED);
    GetDlgItem(IDC_RESPONSIBLE)->EnableWindow(manual);
    GetDlgItem(IDC_OBJECT)->EnableWindow(manual);
    GetDlgItem(IDC_ELEMENT)->EnableWindow(manual);
    GetDlgItem(IDC_READ)->EnableWindow(!manual);
    GetDlgItem(IDC_FILE_LIST)->EnableWindow(!manual);
}

// Presets the inputs from m_strLayerName. "D-BGD-FRAM" is split into "D", "BGD" and "FRAM" for the
// three inputs. A name without a hyphen, an empty one or one over 11 characters is ignored, and
// the dialog starts blank.
void CLayerNameDlg::ApplyInitialLayerName()
{
    int len = m_strLayerName.GetLength();
    // Eleven is one character for the first part, four each for the other two, and two hyphens.
    if (len < 1 || len > 11) return;
    CStringArray parts;
    CTokenEx().Split(m_strLayerName, "-", parts);
    if (parts.GetSize() < 2) return;
    m_stcLayerName.SetWindowText(m_strLayerName);
    // FindString matches the beginning of an entry, so the bare letter finds the entry that starts
    // with it. If none does, the CB_ERR result clears the selection.
    m_cmbResponsible.SetCurSel(m_cmbResponsible.FindString(-1, parts[0]));
    // An exact match is needed here, or a short part would select a longer entry that merely
    // begins with it. A part that is not in the list is put into the field as free text.
    int object = m_cmbObject.FindStringExact(-1, parts[1]);
    if (object != CB_ERR)
        m_cmbObject.SetCurSel(object);
    else
        m_cmbObject.SetWindowText(parts[1]);
    // Only a name of exactly three parts fills the element; with two parts, or more than three, it
    // is not set.
    if (parts.GetSize() == 3) m_edtElement.SetWindowText(parts[2]);
}

void CLayerNameDlg::BuildLayerName()
{
    CString r, o, e;
    m_cmbResponsible.GetWindowText(r);
    m_cmbObject.GetWindowText(o);
    m_edtElement.GetWindowText(e);
    // The :: picks the free function; without it the name would resolve to this method.
    m_stcLayerName.SetWindowText(::BuildLayerName(r, o, e));
}

// Fills the list with the file's layer names that pass FilterLayerNames, which is given the
// entries of the responsible list to go by. The old list is cleared first, so it is empty after a
// failure. The result is the number of names, and 0 covers both an unreadable file and one with no
// usable name.
int CLayerNameDlg::ReadP21LayerNames(CString path)
{
    m_lstFileLayers.ResetContent();
    CStringArray names;
    if (!ReadP21LayerNameFile(path, names)) return 0;
    CStringArray responsible;
    for (int i = 0; i < m_cmbResponsible.GetCount(); ++i) {
        CString t;
        m_cmbResponsible.GetLBText(i, t);
        responsible.Add(t);
    }
    FilterLayerNames(names, responsible);
    for (INT_PTR i = 0; i < names.GetSize(); ++i) m_lstFileLayers.AddString(names[i]);
    return int(names.GetSize());
}

void CLayerNameDlg::OnManual() { SetInputMode(TRUE); }

void CLayerNameDlg::OnFromFile() { SetInputMode(FALSE); }

// Takes the file selected in the data list, not one chosen in this dialog. With nothing selected
// the path is empty, has no extension and ends in the same message as a wrong file type.
void CLayerNameDlg::OnRead()
{
    CWaitCursor wait;
    CString path = GetSelectedFile();
    // A selected row whose file was left out (outside the construction's
    // folder, not a file, not there) has been named by the list already.
    CDataListViewBase* view = attrpage::ShownDataList();
    if (path.IsEmpty() && view && view->GetSelectedItemCnt() > 0) return;
    int dot = path.ReverseFind('.');
    int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    // The dot counts only after the last separator. In "C:\a.b\plan" the dot is at 4 and the
    // separator at 6, so there is no extension.
    CString ext = dot > slash ? path.Mid(dot) : CString();
    if (ext.CompareNoCase(".p21") != 0) {
        AfxMessageBox("SXF(P21)以外は取得できません。");
        // With no file to read from, the dialog goes back to manual input.
        SetInputMode(TRUE);
        return;
    }
    if (ReadP21LayerNames(path) == 0) AfxMessageBox("使用可能なレイヤ名がありません。");
}

// Shows the selected name only; m_strLayerName takes it over in OnOK.
void CLayerNameDlg::OnFileSelChange()
{
    int sel = m_lstFileLayers.GetCurSel();
    if (sel == LB_ERR) return;
    CString text;
    m_lstFileLayers.GetText(sel, text);
    m_stcLayerName.SetWindowText(text);
}

// A double click selects and confirms at once. It does not pass through OnOK, so m_strLayerName is
// set here.
void CLayerNameDlg::OnFileDblClk()
{
    int sel = m_lstFileLayers.GetCurSel();
    if (sel == LB_ERR) return;
    CString text;
    m_lstFileLayers.GetText(sel, text);
    m_stcLayerName.SetWindowText(text);
    m_strLayerName = text;
    EndDialog(IDOK);
}

void CLayerNameDlg::OnResponsibleChange(NMHDR*, LRESULT* pResult)
{
    BuildLayerName();
    *pResult = 0;
}

void CLayerNameDlg::OnObjectSelChange(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    int sel = m_cmbObject.GetCurSel();
    CString text;
    if (sel != CB_ERR) m_cmbObject.GetLBText(sel, text);
    // BuildLayerName reads the field's text, which may still be the old one while a selection
    // change is being reported. The chosen entry is therefore written into the field first.
    m_cmbObject.SetWindowText(text);
    BuildLayerName();
}

// Turns typed text into upper case and cuts it to four characters as it does so: "abcde" becomes
// "ABCD".
void CLayerNameDlg::OnObjectEditChange(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    CString text;
    m_cmbObject.GetWindowText(text);
    CString upper = Upper(text);
    // Acts only on a difference, so if the rewrite reports another edit, the text is already upper
    // case and the handler stops there.
    if (upper != text) {
        upper = upper.Left(4);
        m_cmbObject.SetWindowText(upper);
        // Replacing the text moves the caret, so it is set to the end and typing can go on.
        m_cmbObject.SetEditSel(upper.GetLength(), upper.GetLength());
        BuildLayerName();
    }
}

// Upper-cases the element like the object field. No cut is needed for typed text, since
// LimitText(4) already holds it to four characters.
void CLayerNameDlg::OnElementChange(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    CString text;
    m_edtElement.GetWindowText(text);
    CString upper = Upper(text);
    if (upper != text) {
        m_edtElement.SetWindowText(upper);
        m_edtElement.SetSel(upper.GetLength(), upper.GetLength());
        BuildLayerName();
    }
}

void CLayerNameDlg::OnInputUpdate(NMHDR*, LRESULT* pResult)
{
    BuildLayerName();
    *pResult = 0;
}

// The result is read from the name on display, which both input modes write to, so OnOK need not
// know the mode. A blank display gives an empty name, still with IDOK.
void CLayerNameDlg::OnOK()
{
    m_stcLayerName.GetWindowText(m_strLayerName);
    EndDialog(IDOK);
}

// The placement is saved before the base call, while the window can still be queried; OnInitDialog
// reads it back.
void CLayerNameDlg::OnDestroy()
{
    if (CWinApp* app = AfxGetApp()) {
        WINDOWPLACEMENT wp;
        memset(&wp, 0, sizeof wp);
        wp.length = sizeof wp;
        if (GetWindowPlacement(&wp))
            app->WriteProfileBinary(kPlacementSection, kPlacementEntry, reinterpret_cast<LPBYTE>(&wp), sizeof wp);
    }
    CDialog::OnDestroy();
}
