// The facility and machine code list dialogs.
#include "InstCodeListDlg.h"

#include "BaseDoc.h"
#include "DeviceCodeMakeDlg.h"
#include "InstCodeMakeDlg.h"
#include "MainFrameBase.h"
#include "NodeOb.h"

#include <cstring>

namespace {
// Section of the application profile that RestoreWindow and SaveWindow share; PlacementEntry()
// names the value inside it.
const char kPlacementSection[] = "Placement";
const char kFacilityElement[] = "施設コード";
const char kMachineElement[] = "機器コード";
}  // namespace

// Index i is the button of row i. The ids jump from 25167 to 25173 after the fifth row, so the
// message map needs two ranges, and both must cover exactly these ids.
const UINT CDrawCodeListDlg::s_nInputBtn[kRows] = {25163, 25164, 25165, 25166, 25167,
                                                   25173, 25174, 25175, 25176, 25177};
// Same row order as s_nInputBtn. These ids fill the gap between its two blocks: row 0 is 25168,
// row 5 is 25178.
const UINT CDrawInstcodeDlg::s_nSelectBtn[kRows] = {25168, 25169, 25170, 25171, 25172,
                                                    25178, 25179, 25180, 25181, 25182};

// ---- CDrawCodeListDlg ------------------------------------------------------

BEGIN_MESSAGE_MAP(CDrawCodeListDlg, CDialog)
    ON_WM_DESTROY()
    ON_CONTROL_RANGE(BN_CLICKED, 25163, 25167, OnInputBtn)
    ON_CONTROL_RANGE(BN_CLICKED, 25173, 25177, OnInputBtn)
END_MESSAGE_MAP()

CDrawCodeListDlg::CDrawCodeListDlg(UINT nIDTemplate, CNodeOb* pData, CNodeOb* pCtrlData, CNodeOb* pExplainData,
                                   CString strCtrlName, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_strCtrlName(strCtrlName), m_pData(pData), m_pCtrlData(pCtrlData),
      m_pExplainData(pExplainData)
{
}

CDrawCodeListDlg::~CDrawCodeListDlg() {}

void CDrawCodeListDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The rows' edit ids must be consecutive in the template, because row i is bound to
    // FirstRowId() + i.
    for (int i = 0; i < kRows; ++i) DDX_Control(pDX, int(FirstRowId()) + i, m_edtCode[i]);
}

// The base call comes first because it runs DoDataExchange, which attaches the row edits that the
// next two steps write to.
BOOL CDrawCodeListDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetEditCtrl();
    SetCodeData();
    RestoreWindow();
    return TRUE;
}

void CDrawCodeListDlg::SetEditCtrl()
{
    for (CClrEdit& edit : m_edtCode) {
        edit.SetCtrlName(m_strCtrlName);
        edit.SetCtrlInfo(m_pCtrlData);
        edit.SetExplainData(m_pExplainData);
    }
}

// Fills the rows from the direct children of m_pData that are elements named ElementName(), in
// their order in the tree. An element with empty text still takes up a row.
void CDrawCodeListDlg::SetCodeData()
{
    if (!m_pData) return;
    int row = 0, codes = 0;
    for (int i = 0; i < m_pData->GetChildCnt(); ++i) {
        CNodeOb* child = m_pData->GetChild(i);
        if (!child || child->GetNodeType() != CNodeOb::NODE_ELEMENT || child->EleName() != ElementName()) continue;
        ++codes;
        // Counting goes on after the rows are full, so that the message can give the total. With
        // 12 codes, ten are shown and the text says 12, 10 and 11.
        if (row >= kRows) continue;
        CString text;
        child->GetChildText(&text);
        m_edtCode[row++].SetWindowText(text);
    }
    // The rows show ten codes; the ones after them stay in the drawing.
    if (codes > kRows) {
        CString msg;
        // Format takes variable arguments, so kRows is cast to match %d.
        msg.Format("この図面には%sが%d件あります。\n表示されるのは最初の%d件です。%d件目以降はそのまま残ります。",
                   ElementName(), codes, int(kRows), int(kRows) + 1);
        AfxMessageBox(msg, MB_OK | MB_ICONINFORMATION);
    }
}

// Replaces the matching elements of m_pData by the contents of the rows. All old elements leave
// the tree before any new one is added, so the walk never meets its own additions. Without m_pData
// nothing is stored, and OnOK still ends with IDOK.
void CDrawCodeListDlg::GetCodeData()
{
    if (!m_pData) return;
    // The codes past the tenth were not shown: they are taken out and put
    // back after the rows.
    CPtrArray kept;
    int codes = 0;
    for (int i = 0; i < m_pData->GetChildCnt();) {
        CNodeOb* child = m_pData->GetChild(i);
        if (child && child->GetNodeType() == CNodeOb::NODE_ELEMENT && child->EleName() == ElementName()) {
            if (++codes > kRows) kept.Add(child);
            // The second argument is 1 for the ten codes that were shown and 0 for the later ones,
            // whose nodes are still needed: the pointers in kept are added again below. With 12
            // codes, the nodes of the 11th and 12th are kept.
            m_pData->DelChild(child, codes > kRows ? 0 : 1);
            // The index stays put, because removing the child moves the next one to position i.
            continue;
        }
        ++i;
    }
    int added = 0;
    for (CClrEdit& edit : m_edtCode) {
        CString text;
        edit.GetWindowText(text);
        // Blank rows are not stored, so gaps close: codes in rows 1 and 3 become two elements and
        // show up in rows 1 and 2 next time.
        if (text.IsEmpty()) continue;
        m_pData->AddChild(CString(ElementName()), text);
        ++added;
    }
    for (INT_PTR i = 0; i < kept.GetSize(); ++i) m_pData->AddChild(static_cast<CNodeOb*>(kept[i]));
    // With no code left at all, one element without text is added, so the tree still has an
    // element of this name.
    if (added == 0 && kept.GetSize() == 0) m_pData->AddChild(CString(ElementName()));
}

// The tree is changed here only; leaving with Cancel does not touch it.
void CDrawCodeListDlg::OnOK()
{
    GetCodeData();
    EndDialog(IDOK);
}

// One handler serves the input buttons of all rows. The id is looked up in s_nInputBtn, and the
// row's present text goes to the derived class's BuildRowCode as the preset. If that returns
// false, the row keeps its text.
void CDrawCodeListDlg::OnInputBtn(UINT nID)
{
    for (int row = 0; row < kRows; ++row) {
        if (s_nInputBtn[row] != nID) continue;
        CString preset, code;
        m_edtCode[row].GetWindowText(preset);
        if (BuildRowCode(preset, code)) m_edtCode[row].SetWindowText(code);
        return;
    }
}

// Sends key messages directly to the focused control, past the dialog's own keyboard handling.
// Keys for which KeepsKey is true, and keys pressed while OK or Cancel has the focus, take the
// normal route, so Enter still works on those buttons.
BOOL CDrawCodeListDlg::PreTranslateMessage(MSG* pMsg)
{
    const bool key = pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR;
    if (key && !KeepsKey(pMsg->wParam)) {
        CWnd* focus = GetFocus();
        const int id = focus ? focus->GetDlgCtrlID() : 0;
        if (id != IDOK && id != IDCANCEL) {
            // Straight to the focused control: Enter in a row does not end
            // the dialog.
            ::TranslateMessage(pMsg);
            ::DispatchMessage(pMsg);
            // TRUE marks the message as handled; it has been dispatched already and must not be
            // dispatched twice.
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// Puts the dialog back where SaveWindow left it. Only the normal rectangle is used, so a minimized
// or maximized state is not restored.
void CDrawCodeListDlg::RestoreWindow()
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    LPBYTE data = nullptr;
    UINT size = 0;
    if (app->GetProfileBinary(kPlacementSection, PlacementEntry(), &data, &size) && data) {
        // A stored value of another size is not a WINDOWPLACEMENT and is ignored, as is a
        // rectangle without width or height. The template's position then stands.
        if (size == sizeof(WINDOWPLACEMENT)) {
            WINDOWPLACEMENT wp;
            memcpy(&wp, data, sizeof wp);
            const RECT& r = wp.rcNormalPosition;
            if (r.right > r.left && r.bottom > r.top) MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
        }
        // GetProfileBinary allocates the buffer with new[] and leaves it to the caller, so it is
        // freed whether or not the size matched.
        delete[] data;
    }
}

void CDrawCodeListDlg::SaveWindow()
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    WINDOWPLACEMENT wp;
    memset(&wp, 0, sizeof wp);
    wp.length = sizeof wp;
    if (GetWindowPlacement(&wp))
        app->WriteProfileBinary(kPlacementSection, PlacementEntry(), reinterpret_cast<LPBYTE>(&wp), sizeof wp);
}

void CDrawCodeListDlg::OnDestroy()
{
    // Must come before the base call, while the window still exists and can report its placement.
    SaveWindow();
    CDialog::OnDestroy();
}

// ---- CDrawInstcodeDlg ------------------------------------------------------

BEGIN_MESSAGE_MAP(CDrawInstcodeDlg, CDrawCodeListDlg)
    ON_WM_DESTROY()
    ON_CONTROL_RANGE(BN_CLICKED, 25168, 25172, OnSelectBtn)
    ON_CONTROL_RANGE(BN_CLICKED, 25178, 25182, OnSelectBtn)
END_MESSAGE_MAP()

CDrawInstcodeDlg::CDrawInstcodeDlg(CNodeOb* pData, CNodeOb* pCtrlData, CNodeOb* pExplainData, CString strCtrlName,
                                   CWnd* pParent)
    : CDrawCodeListDlg(IDD, pData, pCtrlData, pExplainData, strCtrlName, pParent)
{
}

// Frees the library if OnDestroy has not done so. OnDestroy clears the handle, so it is not freed
// twice.
CDrawInstcodeDlg::~CDrawInstcodeDlg()
{
    if (m_hPhotobase) FreeLibrary(m_hPhotobase);
}

const char* CDrawInstcodeDlg::ElementName() const { return kFacilityElement; }

BOOL CDrawInstcodeDlg::OnInitDialog()
{
    CDrawCodeListDlg::OnInitDialog();
    CMainFrameBase* frame = CMainFrameBase::GetThreadMainFrame();
    CBaseDoc* doc = frame ? frame->GetDoc() : nullptr;
    // The construction number is passed to GetConstInfo later; without a frame or document it is
    // 0.
    m_nConNum = doc ? doc->GetConNum() : 0;
    m_hPhotobase = LoadLibrary("photobase.dll");
    if (!m_hPhotobase) {
        AfxMessageBox("error : photobase.dllが見つかりません");
    } else {
        // If the library lacks the export, the pointer is null and OnSelectBtn does nothing. The
        // cast must agree with the library's own declaration, since the compiler cannot check it.
        m_pfnGetConstInfo =
            reinterpret_cast<int (*)(int, const char*, char*, char*)>(GetProcAddress(m_hPhotobase, "GetConstInfo"));
    }
    return TRUE;
}

// Fetches a code from photobase.dll for the row whose button was pressed. A zero result leaves the
// row as it is.
void CDrawInstcodeDlg::OnSelectBtn(UINT nID)
{
    if (!m_pfnGetConstInfo) return;
    for (int row = 0; row < kRows; ++row) {
        if (s_nSelectBtn[row] != nID) continue;
        char name[256], code[256];
        memset(name, 0, sizeof name);
        memset(code, 0, sizeof code);
        if (m_pfnGetConstInfo(m_nConNum, "施設名称", name, code))
            m_edtCode[row].SetWindowText(CString(code, int(strnlen(code, sizeof code))));
        return;
    }
}

void CDrawInstcodeDlg::OnDestroy()
{
    CDrawCodeListDlg::OnDestroy();
    // The function pointer leads into the library, so it is cleared before the library is
    // unloaded.
    m_pfnGetConstInfo = nullptr;
    if (m_hPhotobase) FreeLibrary(m_hPhotobase);
    m_hPhotobase = NULL;
}

// Runs the facility code builder on the row's text. code is set only after OK; on false the caller
// ignores it.
bool CDrawInstcodeDlg::BuildRowCode(const CString& preset, CString& code)
{
    CInstCodeMakeDlg dlg(preset, NULL);
    if (dlg.DoModal() != IDOK) return false;
    code = dlg.GetCode();
    return true;
}

// ---- CDrawDevicecodeDlg ----------------------------------------------------

CDrawDevicecodeDlg::CDrawDevicecodeDlg(CNodeOb* pData, CNodeOb* pCtrlData, CNodeOb* pExplainData,
                                       CString strCtrlName, CWnd* pParent)
    : CDrawCodeListDlg(IDD, pData, pCtrlData, pExplainData, strCtrlName, pParent)
{
}

CDrawDevicecodeDlg::~CDrawDevicecodeDlg() {}

const char* CDrawDevicecodeDlg::ElementName() const { return kMachineElement; }

// The machine code counterpart: same contract as in CDrawInstcodeDlg, with CDeviceCodeMakeDlg as
// the builder.
bool CDrawDevicecodeDlg::BuildRowCode(const CString& preset, CString& code)
{
    CDeviceCodeMakeDlg dlg(preset, NULL);
    if (dlg.DoModal() != IDOK) return false;
    code = dlg.GetCode();
    return true;
}
