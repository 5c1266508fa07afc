// The drawing file name view, its sheet and its page.
#include "DrawFileNameView.h"

#include "AttrPageCycle.h"
#include "BaseDoc.h"
#include "DrawingKindDlg.h"
#include "NodeOb.h"

#include <algorithm>
#include <cstdio>
#include <widgets/SheetInPane.h>

namespace {

// The child node that holds the parts of the name, followed by its attributes. The drawing number
// has no attribute here; its edit is loaded from the file's node itself.
const char kNameNode[] = "図面ファイル名";
const char kAttLifeCycle[] = "ライフサイクル";
const char kAttSortNum[] = "整理番号";
const char kAttKind[] = "図面種類";
const char kAttHistory[] = "改定履歴";

// The sender must use the same numbers. The first carries the show flag in lParam, the second the
// node in wParam.
enum : UINT { WM_SHOWINPUTVIEW = 0x464, WM_SETDATAINPUTVIEW = 0x466 };

CString Text(CWnd& wnd)
{
    CString s;
    wnd.GetWindowText(s);
    return s;
}

CString SelectedEntry(CComboBox& box)
{
    int sel = box.GetCurSel();
    if (sel == CB_ERR) return CString();
    CString s;
    box.GetLBText(sel, s);
    return s;
}

// The first character of a text: one byte, or two for a double-byte one.
CString FirstChar(const CString& s)
{
    if (s.IsEmpty()) return s;
    // A lead byte at the very end of the text has no partner and is returned alone.
    return s.Left(IsDBCSLeadByte(static_cast<BYTE>(s[0])) && s.GetLength() > 1 ? 2 : 1);
}

// The value of the digits a text begins with (0 without any).
long LeadingNumber(const CString& s)
{
    long v = 0;
    // "12a3" gives 12. The cap at 999999 keeps a long run of digits from overflowing and bounds
    // the text that ComposeFileName formats.
    for (int i = 0; i < s.GetLength() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min(v * 10 + (s[i] - '0'), 999999L);
    return v;
}

// Selects the first entry beginning with the attribute's value; a missing
// or empty value selects nothing.
void SelectByAttribute(CComboBox& box, CNodeOb* node, const char* name)
{
    CString value;
    // Returns without touching the selection, so SetData clears the lists beforehand.
    if (!node->GetAttValue(CString(name), &value) || value.IsEmpty()) return;
    // Searching by beginning is what finds a life cycle entry again, as only its first character
    // is stored.
    int i = box.FindString(-1, value);
    if (i != CB_ERR) box.SetCurSel(i);
}

}  // namespace

// ---- CDrawFilePage -----------------------------------------------------------

IMPLEMENT_DYNCREATE(CDrawFilePage, CPropertyPage)

BEGIN_MESSAGE_MAP(CDrawFilePage, CPropertyPage)
    ON_BN_CLICKED(IDC_KIND_SELECT, OnKindSelect)
    ON_BN_CLICKED(IDC_LAST, OnLast)
    ON_NOTIFY(CLRN_UPDATE, IDC_NUMBER, OnNumberUpdate)
    ON_NOTIFY(CLRN_CHANGE, IDC_KIND, OnTextChanged)
    ON_NOTIFY(CLRN_CHANGE, IDC_NUMBER, OnTextChanged)
    ON_NOTIFY(CLRN_SELCHANGE, IDC_LIFECYCLE, OnLifeCycleChanged)
    ON_NOTIFY(CLRN_SELCHANGE, IDC_SORTNUM, OnSortNumChanged)
    ON_NOTIFY(CLRN_SELCHANGE, IDC_HISTORY, OnHistoryChanged)
END_MESSAGE_MAP()

CDrawFilePage::CDrawFilePage() : CPropertyPage(IDD) {}

CDrawFilePage::~CDrawFilePage() {}

void CDrawFilePage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FILENAME, m_edtFileName);
    DDX_Control(pDX, IDC_LIFECYCLE, m_cmbLifeCycle);
    DDX_Control(pDX, IDC_SORTNUM, m_cmbSortNum);
    DDX_Control(pDX, IDC_KIND, m_edtKind);
    DDX_Control(pDX, IDC_NUMBER, m_edtNumber);
    DDX_Control(pDX, IDC_HISTORY, m_cmbHistory);
}

BOOL CDrawFilePage::OnInitDialog()
{
    // The base call attaches the controls through DoDataExchange; the settings below need them
    // attached.
    CPropertyPage::OnInitDialog();
    m_pParentSheet = GetParent();
    m_edtFileName.SetCtrlName("draw_filename");
    m_cmbLifeCycle.SetCtrlName("draw_lifecycle");
    m_cmbSortNum.SetCtrlName("draw_sortnum");
    m_edtKind.SetCtrlName("draw_type");
    m_edtNumber.SetCtrlName("draw_num");
    m_cmbHistory.SetCtrlName("draw_history");
    auto* sheet = dynamic_cast<CDrawFileSheet*>(GetSheet());
    // An empty data name means that the sheet has not looked up its nodes yet. Without this call
    // the controls would get null nodes when the page's window comes first.
    if (sheet && sheet->m_strDataName.IsEmpty()) sheet->FindSetupNodes();
    CNodeOb* ctrl = sheet ? sheet->m_pCtrlData : nullptr;
    CNodeOb* explain = sheet ? sheet->m_pExplainData : nullptr;
    m_edtFileName.SetCtrlInfo(ctrl);
    m_cmbLifeCycle.SetCtrlInfo(ctrl);
    m_cmbSortNum.SetCtrlInfo(ctrl);
    m_edtKind.SetCtrlInfo(ctrl);
    m_edtNumber.SetCtrlInfo(ctrl);
    m_cmbHistory.SetCtrlInfo(ctrl);
    m_edtFileName.SetExplainData(explain);
    m_cmbLifeCycle.SetExplainData(explain);
    m_cmbSortNum.SetExplainData(explain);
    m_edtKind.SetExplainData(explain);
    m_edtNumber.SetExplainData(explain);
    m_cmbHistory.SetExplainData(explain);
    // The limits match the name's layout: life cycle 1, sort number 1, kind 2, number 3 and
    // revision 1 make eight characters.
    m_edtKind.LimitText(2);
    m_edtNumber.LimitText(3);
    return TRUE;
}

BOOL CDrawFilePage::OnSetActive()
{
    attrpage::HighlightTab(this, m_pParentSheet, TRUE);
    return CPropertyPage::OnSetActive();
}

BOOL CDrawFilePage::OnKillActive()
{
    attrpage::HighlightTab(this, m_pParentSheet, FALSE);
    return CPropertyPage::OnKillActive();
}

// Shows a node without changing its name. A null node is ignored and the former one stays in use.
// The result is 0 in every case.
int CDrawFilePage::SetData(CNodeOb* pNode)
{
    if (!pNode) return 0;
    // Must be null while the controls are being emptied: OnTextChanged writes the kind even during
    // loading, and with a name node set it would store the former or empty kind there.
    m_pNameNode = nullptr;
    m_pNode = pNode;
    // Makes OnDrawFileItemChanged and OnNumberUpdate return at once, so that filling the controls
    // does not recompose the stored file name from half-loaded parts.
    m_bLoading = 1;
    m_edtFileName.SetDataToCtrl(pNode);
    m_edtNumber.SetDataToCtrl(pNode);
    // A missing attribute selects nothing, so without this the former node's choice would remain
    // visible.
    m_cmbLifeCycle.SetCurSel(-1);
    m_cmbSortNum.SetCurSel(-1);
    m_cmbHistory.SetCurSel(-1);
    m_edtKind.SetWindowText("");
    m_pNameNode = pNode->GetChild(kNameNode);
    if (m_pNameNode) {
        SelectByAttribute(m_cmbLifeCycle, m_pNameNode, kAttLifeCycle);
        SelectByAttribute(m_cmbSortNum, m_pNameNode, kAttSortNum);
        CString kind;
        m_pNameNode->GetAttValue(CString(kAttKind), &kind);
        // The name node is set by now, so a change notice from this line writes back the same
        // kind, in upper case.
        m_edtKind.SetWindowText(kind);
        SelectByAttribute(m_cmbHistory, m_pNameNode, kAttHistory);
    }
    m_bLoading = 0;
    return 0;
}

// The kind must fill both its bytes, whereas a number of one digit is enough because it is padded
// later.
int CDrawFilePage::CanComposeFileName()
{
    return m_cmbLifeCycle.GetCurSel() != CB_ERR && m_cmbSortNum.GetCurSel() != CB_ERR &&
                   Text(m_edtKind).GetLength() == 2 && !Text(m_edtNumber).IsEmpty() &&
                   m_cmbHistory.GetCurSel() != CB_ERR
               ? 1
               : 0;
}

// Tests only the three lists; OnDrawFileItemChanged checks the kind and number first through
// CanComposeFileName. For example, entries beginning with D, 0 and Z, kind PL and number 1 give
// "D0PL001Z". Returns 0 when a list has no selection.
int CDrawFilePage::ComposeFileName()
{
    if (m_cmbLifeCycle.GetCurSel() == CB_ERR || m_cmbSortNum.GetCurSel() == CB_ERR ||
        m_cmbHistory.GetCurSel() == CB_ERR)
        return 0;
    char number[16];
    // Pads to three digits, so 7 becomes "007". The Left(3) below keeps the part at three
    // characters should the number ever be longer.
    snprintf(number, sizeof number, "%03ld", LeadingNumber(Text(m_edtNumber)));
    CString name = SelectedEntry(m_cmbLifeCycle).Left(1) + SelectedEntry(m_cmbSortNum).Left(1) +
                   Text(m_edtKind).Left(2) + CString(number).Left(3) + SelectedEntry(m_cmbHistory).Left(1);
    if (m_pNode) {
        CString path;
        m_pNode->GetChildText(CString("file_path"), &path);
        int dot = path.ReverseFind('.');
        int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
        // The dot must come after the last separator, or it belongs to a folder. "c:\w\a.p21" adds
        // ".P21", while "c:\w.1\a" adds nothing.
        if (dot > slash) {
            CString ext = path.Mid(dot);
            ext.MakeUpper();
            name += ext;
        }
        // This only changes the edit; OnDrawFileItemChanged stores the name afterwards through
        // SetCtrlToData.
        m_edtFileName.SetWindowText(name);
        WriteAttribute(kAttLifeCycle);
        WriteAttribute(kAttSortNum);
        WriteAttribute(kAttKind);
        WriteAttribute(kAttHistory);
    }
    return 1;
}

void CDrawFilePage::WriteAttribute(const char* pszName)
{
    if (!m_pNameNode) return;
    const CString name(pszName);
    // The old attribute goes first, so the AddAtt below always writes the new value in its place.
    m_pNameNode->DelAtt(name, 1);
    CString value;
    if (name == kAttKind) {
        m_pNameNode->AddAtt(name, Text(m_edtKind));
        return;
    }
    CClrComboBox& box = name == kAttLifeCycle ? m_cmbLifeCycle : name == kAttSortNum ? m_cmbSortNum : m_cmbHistory;
    // The attribute is already deleted here, so a list without a selection leaves none behind. The
    // kind, in contrast, is written even when empty.
    if (box.GetCurSel() == CB_ERR) return;
    value = SelectedEntry(box);
    // Only the life cycle is cut to its first character; the sort number and revision keep the
    // whole entry.
    m_pNameNode->AddAtt(name, name == kAttLifeCycle ? FirstChar(value) : value);
}

// Common end of every input change. An incomplete set of parts empties the name, and that empty
// text is stored as well, so the node never keeps a name that no longer fits its parts.
void CDrawFilePage::OnDrawFileItemChanged()
{
    if (m_bLoading) return;
    if (CanComposeFileName())
        ComposeFileName();
    else
        m_edtFileName.SetWindowText("");
    m_edtFileName.SetCtrlToData();
}

void CDrawFilePage::OnKindSelect()
{
    CDrawTypeSelDlg dlg(NULL);
    // A cancelled dialog changes neither the kind nor the node.
    if (dlg.DoModal() != IDOK) return;
    m_edtKind.SetWindowText(dlg.GetDrawValue());
    OnDrawFileItemChanged();
    // ComposeFileName writes the attributes only when all parts are present; this stores the kind
    // in the other case too.
    WriteAttribute(kAttKind);
}

void CDrawFilePage::OnLast()
{
    // Only an entry that is exactly "Z" counts; a list without one keeps its selection.
    int last = m_cmbHistory.FindStringExact(-1, "Z");
    if (last != CB_ERR) m_cmbHistory.SetCurSel(last);
    OnDrawFileItemChanged();
}

// The number edit never shows leading zeros: the name gets them.
void CDrawFilePage::OnNumberUpdate(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    if (m_bLoading) return;  // showing a node changes nothing in it
    CString text = Text(m_edtNumber);
    CString result;
    // "007" becomes "7", "12a" becomes "12" and a lone letter becomes "0", while an empty box
    // stays empty.
    if (!text.IsEmpty()) result.Format("%ld", LeadingNumber(text.GetLength() <= 2 ? text : text.Left(3)));
    CString upper = text;
    upper.MakeUpper();
    // Rewriting only on a difference ends the repetition, because SetWindowText raises another
    // update: "007" is replaced by "7", and the second round finds nothing to change.
    if (result != upper) {
        m_edtNumber.SetWindowText(result);
        // SetWindowText puts the caret at the start, so it is moved behind the last digit for
        // further typing.
        m_edtNumber.SetSel(result.GetLength(), result.GetLength());
    }
}

// Serves both the kind and the number edit, and in either case puts the kind into upper case and
// stores it.
void CDrawFilePage::OnTextChanged(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    CString kind = Text(m_edtKind);
    CString upper = kind;
    upper.MakeUpper();
    // The test stops the handler from calling itself without end: "pl" is replaced by "PL", whose
    // own notice finds no difference.
    if (upper != kind) m_edtKind.SetWindowText(upper);
    OnDrawFileItemChanged();
    int n = upper.GetLength();
    m_edtKind.SetSel(n, n);
    m_edtKind.SendMessage(EM_SCROLLCARET);
    WriteAttribute(kAttKind);
}

void CDrawFilePage::OnLifeCycleChanged(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    OnDrawFileItemChanged();
    // Stores the choice even while the name is still incomplete, when ComposeFileName is not
    // called. The two handlers below do this for the same reason.
    WriteAttribute(kAttLifeCycle);
}

void CDrawFilePage::OnSortNumChanged(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    OnDrawFileItemChanged();
    WriteAttribute(kAttSortNum);
}

void CDrawFilePage::OnHistoryChanged(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    OnDrawFileItemChanged();
    WriteAttribute(kAttHistory);
}

// ---- CDrawFileSheet ----------------------------------------------------------

IMPLEMENT_DYNAMIC(CDrawFileSheet, CPropertySheet)

CDrawFileSheet::CDrawFileSheet(CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet("図面ファイル設定", pParentWnd, iSelectPage)
{
    // The page is a member, so it lives as long as the sheet that refers to it.
    AddPage(&m_page);
}

CDrawFileSheet::~CDrawFileSheet() {}

CBaseDoc* CDrawFileSheet::GetDocument()
{
    CView* view = DYNAMIC_DOWNCAST(CView, GetParent());
    return view ? DYNAMIC_DOWNCAST(CBaseDoc, view->GetDocument()) : nullptr;
}

CNodeOb* CDrawFileSheet::FindDataKind(CNodeOb* pTree)
{
    // A null tree ends the loop at once and gives null. The data name must be set before the call,
    // or nothing meaningful is compared.
    for (int i = 0; pTree && i < pTree->GetChildCnt(); ++i) {
        CNodeOb* child = pTree->GetChild(i);
        CString name;
        if (child && child->GetAttValue(CString("data_name"), &name) && name == m_strDataName) return child;
    }
    return nullptr;
}

void CDrawFileSheet::FindSetupNodes()
{
    // Set first, because FindDataKind compares against it and the page takes a non-empty name as
    // the sign that the lookup was done.
    m_strDataName = "drawfile";
    CBaseDoc* doc = GetDocument();
    m_pExplainData = doc ? FindDataKind(doc->GetExplainData()) : nullptr;
    m_pCtrlData = doc ? FindDataKind(doc->GetCtrlData()) : nullptr;
}

BOOL CDrawFileSheet::OnInitDialog()
{
    // Done before the base call, so that pages initialised from there find the nodes ready.
    FindSetupNodes();
    BOOL result = CPropertySheet::OnInitDialog();
    // The page's size becomes the view's scroll range and the sheet's smallest size. Without a
    // page window both stay 0.
    if (m_page.GetSafeHwnd()) {
        CRect rc;
        m_page.GetWindowRect(&rc);
        m_nPageWidth = rc.Width();
        m_nPageHeight = rc.Height();
    }
    if (CTabCtrl* tab = GetTabControl()) tab->SetItemSize(CSize(100, 22));
    // Inside a view the sheet has no buttons of its own: every change is
    // written at once.
    if (GetStyle() & WS_CHILD) HideSheetButtons(*this);
    return result;
}

int CDrawFileSheet::SetData(CNodeOb* pNode)
{
    if (pNode) m_page.SetData(pNode);
    return 0;
}

// ---- CDrawFileView -----------------------------------------------------------

IMPLEMENT_DYNCREATE(CDrawFileView, CScrollView)

BEGIN_MESSAGE_MAP(CDrawFileView, CScrollView)
    ON_WM_SIZE()
    ON_MESSAGE(WM_SHOWINPUTVIEW, OnShowInfputView)
    ON_MESSAGE(WM_SETDATAINPUTVIEW, OnSetDataInfputView)
END_MESSAGE_MAP()

CDrawFileView::CDrawFileView() : m_sheet(nullptr, 0), m_crBack(GetSysColor(COLOR_BTNFACE))
{
    m_brBack.CreateSolidBrush(m_crBack);
}

CDrawFileView::~CDrawFileView() {}

void CDrawFileView::OnInitialUpdate()
{
    CScrollView::OnInitialUpdate();
    // The framework can call this again for the same view; the sheet is created only once.
    if (m_sheet.GetSafeHwnd()) return;
    // The flags are read when the sheet is created, so they must be changed before Create.
    m_sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    m_sheet.m_psh.dwFlags &= ~PSH_HASHELP;
    if (!m_sheet.Create(this, WS_CHILD | WS_VISIBLE)) return;
    m_sheet.ModifyStyle(0, WS_TABSTOP | 2);
    // Lets the Tab key move into the sheet's own controls instead of stopping at the sheet.
    m_sheet.ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    m_sheet.SetWindowPos(NULL, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_sheet.ShowWindow(SW_SHOW);
    // Every page once, so that each has its window; then the one before.
    int active = m_sheet.GetActiveIndex();
    // A page gets its window and controls only on its first activation, and SetData needs them for
    // pages never shown.
    for (int i = 0; i < m_sheet.GetPageCount(); ++i) m_sheet.SetActivePage(i);
    m_sheet.SetActivePage(active);
    SetScrollSizes(MM_TEXT, CSize(m_sheet.m_nPageWidth, m_sheet.m_nPageHeight));
    // The view starts hidden and disabled until the show message arrives.
    ShowView(0);
}

void CDrawFileView::OnDraw(CDC* pDC)
{
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The system colour can change while the view is open, so it is compared on every paint. The
    // old brush must be deleted before the object can take a new one.
    if (face != m_crBack) {
        m_crBack = face;
        m_brBack.DeleteObject();
        m_brBack.CreateSolidBrush(m_crBack);
    }
    CRect rc;
    GetClientRect(&rc);
    pDC->FillRect(&rc, &m_brBack);
}

void CDrawFileView::OnSize(UINT nType, int cx, int cy)
{
    CScrollView::OnSize(nType, cx, cy);
    // Runs after the base call, which may shift the scroll position. Sizes that arrive before the
    // sheet exists are ignored in ReSizeCtrl.
    ReSizeCtrl();
}

void CDrawFileView::ReSizeCtrl()
{
    if (!m_sheet.GetSafeHwnd()) return;
    CRect rc;
    GetClientRect(&rc);
    CPoint pos = GetScrollPosition();
    // The sheet is moved against the scroll position and never gets smaller than the page. With a
    // client area of 300 x 200, a page of 400 x 150 and a scroll position of 50, 0, it lies at
    // -50, 0 with 400 x 200.
    m_sheet.MoveWindow(-pos.x, -pos.y, std::max(int(rc.Width()), m_sheet.m_nPageWidth),
                       std::max(int(rc.Height()), m_sheet.m_nPageHeight));
}

void CDrawFileView::ShowView(int bShow)
{
    if (!m_sheet.GetSafeHwnd()) return;
    // View and sheet are disabled together, so that a hidden view takes no input.
    EnableWindow(bShow ? TRUE : FALSE);
    m_sheet.EnableWindow(bShow ? TRUE : FALSE);
    m_sheet.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    // A range of 0 x 0 removes the scroll bars while nothing is shown.
    SetScrollSizes(MM_TEXT, bShow ? CSize(m_sheet.m_nPageWidth, m_sheet.m_nPageHeight) : CSize(0, 0));
}

int CDrawFileView::SetData() { return m_sheet.SetData(m_pNode); }

LRESULT CDrawFileView::OnShowInfputView(WPARAM, LPARAM lParam)
{
    ShowView(int(lParam));
    return 0;
}

LRESULT CDrawFileView::OnSetDataInfputView(WPARAM wParam, LPARAM)
{
    // A null node is passed over, so the former one stays shown and keeps receiving changes.
    if (CNodeOb* node = reinterpret_cast<CNodeOb*>(wParam)) {
        // Only the pointer is kept, here and in the page, and later input is written through it.
        // The node must therefore stay alive until another one is set.
        m_pNode = node;
        SetData();
    }
    return 0;
}
