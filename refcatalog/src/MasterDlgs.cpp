// The master selection dialog and the business master editor.
#include "MasterDlgs.h"

#include "Construction.h"
#include "DBSystem.h"
#include "Enterprise.h"
#include "PathFunc.h"
#include "RecordTypes.h"
#include "Recset.h"
#include "RegTable.h"
#include "StrExt.h"
#include "resource.h"

namespace {

// Posted by the two Store functions when a name is refused, and handled by OnRestartEdit. wParam
// is the tree's control id and lParam the item. Posting matters because the refusal usually arises
// inside TVN_ENDLABELEDIT, while the tree is still closing its edit box, so the new edit has to
// start after that handler has returned.
const UINT WM_RESTARTEDIT = WM_APP + 1;
// Upper limit for a typed label in both trees, and the length CopyItem cuts an item's text to.
const int kMaxName = 40;
const char kHighwayMaster[] = "日本道路公団";
const char kHighwayFile[] = "日本道路公団体系データ.CSV";

// The number kept in a tree item. A positive value is a database row, -1 marks an item added in
// the editor and not stored yet, and 0 stands for the root of the classification tree or for a
// NULL item. Callers rely on these three ranges to decide between creating, updating and doing
// nothing.
long Data(const CTreeCtrl& tree, HTREEITEM item) { return item ? (long)(LONG_PTR)tree.GetItemData(item) : 0; }

// A master node's row, opened for one read or write.
class NodeRow {
public:
    // Init here and Exit in the destructor tie the open row to the object's scope, so keep a
    // NodeRow in the smallest block that needs it. Opening can fail: check IsOpen before using the
    // arrow operator.
    NodeRow(long id, CDatabase* db) : m_node(id, db) { m_node.Init(0); }
    ~NodeRow() { m_node.Exit(); }
    CMaster* operator->() { return &m_node; }
    bool IsOpen() const { return m_node.GetRecset() != NULL; }

private:
    CMaster m_node;
};

}  // namespace

// Adds the node and then, by recursion, its whole chain of children, and returns the new item.
// Each item carries the node's number as its data, which is how the dialogs get back from a tree
// item to its row.
HTREEITEM InsertMasterTree(CTreeCtrl& tree, const TREEITEM* node, HTREEITEM parent, int image, int selImage)
{
    // A node without a name gets an empty label. TVI_LAST keeps siblings in the order of the pNext
    // chain.
    HTREEITEM item = tree.InsertItem(node->pszName ? node->pszName : "", image, selImage, parent, TVI_LAST);
    tree.SetItemData(item, (DWORD_PTR)node->lNo);
    for (const TREEITEM* c = node->pChild; c; c = c->pNext) InsertMasterTree(tree, c, item, image, selImage);
    return item;
}

// ================================================================ CDlgSelMaster

BEGIN_MESSAGE_MAP(CDlgSelMaster, CDialog)
ON_NOTIFY(TVN_SELCHANGED, IDC_SELEMSTTREE, OnSelChangedEmst)
ON_NOTIFY(TVN_SELCHANGED, IDC_MSTTREE, OnSelChangedMst)
ON_NOTIFY(NM_DBLCLK, IDC_MSTTREE, OnDblClkMst)
END_MESSAGE_MAP()

CDlgSelMaster::CDlgSelMaster(CDBSystem* system, CWnd* parent)
    : CDialog(IDD_SELMASTER, parent), m_nSelected(0), m_pSystem(system)
{
}

BOOL CDlgSelMaster::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_treeEmst.SubclassDlgItem(IDC_SELEMSTTREE, this);
    m_treeMst.SubclassDlgItem(IDC_MSTTREE, this);
    m_treeMst.SetIndent(20);
    m_treeMst.ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    m_images.Create(IDB_MASTERTREE, 16, 1, RGB(255, 255, 255));
    m_treeEmst.SetImageList(&m_images, TVSIL_NORMAL);
    m_treeMst.SetImageList(&m_images, TVSIL_NORMAL);
    // Without a system object both trees simply stay empty and nothing can be chosen.
    if (m_pSystem) {
        m_pSystem->GetEMstInfo(0);
        for (int i = 0; i < m_pSystem->GetEMstCount(); ++i) {
            HTREEITEM item = m_treeEmst.InsertItem(m_pSystem->m_aryEMst[i].strName, 0, 1, TVI_ROOT, TVI_LAST);
            // The item keeps the category's id, since the handler for a selection builds its
            // CEntMaster from that and not from the position in m_aryEMst.
            m_treeEmst.SetItemData(item, (DWORD_PTR)m_pSystem->ItemEMstID(i));
        }
    }
    return TRUE;
}

void CDlgSelMaster::OnSelChangedEmst(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    HTREEITEM item = m_treeEmst.GetSelectedItem();
    // The tree can report a change to no selection at all; the right tree is then left as it was.
    if (!item) return;
    CWaitCursor wait;
    // Reads through the connection of CDBSystem, unlike the editor, which uses the one its caller
    // passed in.
    CEntMaster emst(Data(m_treeEmst, item), CDBSystem::GetDatabase());
    emst.Init();
    m_treeMst.DeleteAllItems();
    for (int i = 0; i < emst.Count(); ++i) {
        CMaster* node = emst.Item(i);
        // Init(1) comes before GetTreeItem and Exit after the items have been inserted, because
        // InsertMasterTree walks the node's own TREEITEM chain. A node that yields no tree is
        // skipped.
        node->Init(1);
        if (node->GetTreeItem()) InsertMasterTree(m_treeMst, node->GetTreeItem(), TVI_ROOT, 0, 1);
        node->Exit();
    }
    emst.Exit();
}

void CDlgSelMaster::OnSelChangedMst(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    HTREEITEM item = m_treeMst.GetSelectedItem();
    // With nothing selected, Data gives 0 and the name becomes empty, so the pair never keeps a
    // node that is no longer selected.
    m_nSelected = Data(m_treeMst, item);
    m_strSelected = item ? m_treeMst.GetItemText(item) : CString();
}

void CDlgSelMaster::OnDblClkMst(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // A double click counts as OK provided a node is selected; on an empty tree it does nothing.
    if (m_treeMst.GetSelectedItem()) OnOK();
}

// ================================================================ CDlgEditMaster

BEGIN_MESSAGE_MAP(CDlgEditMaster, CDialog)
ON_WM_DESTROY()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_CBN_SELCHANGE(IDC_MASTERSET, OnSelChangeMasterSet)
ON_NOTIFY(TVN_SELCHANGED, IDC_EMSTTREE, OnSelChangedEmst)
ON_NOTIFY(TVN_SELCHANGED, IDC_MSTTREE, OnSelChangedMst)
ON_NOTIFY(TVN_BEGINLABELEDIT, IDC_EMSTTREE, OnBeginLabelEditEmst)
ON_NOTIFY(TVN_ENDLABELEDIT, IDC_EMSTTREE, OnEndLabelEditEmst)
ON_NOTIFY(TVN_BEGINLABELEDIT, IDC_MSTTREE, OnBeginLabelEditMst)
ON_NOTIFY(TVN_ENDLABELEDIT, IDC_MSTTREE, OnEndLabelEditMst)
ON_NOTIFY(TVN_BEGINDRAG, IDC_MSTTREE, OnBeginDragMst)
ON_BN_CLICKED(IDC_EMST_ADD, OnEmstAdd)
ON_BN_CLICKED(IDC_EMST_EDIT, OnEmstEdit)
ON_BN_CLICKED(IDC_EMST_DEL, OnEmstDel)
ON_BN_CLICKED(IDC_MST_ADD, OnMstAdd)
ON_BN_CLICKED(IDC_MST_EDIT, OnMstEdit)
ON_BN_CLICKED(IDC_MST_DEL, OnMstDel)
ON_BN_CLICKED(IDC_ADDTOBOX, OnAddToBox)
ON_MESSAGE(WM_RESTARTEDIT, OnRestartEdit)
END_MESSAGE_MAP()

CDlgEditMaster::CDlgEditMaster(CWnd* parent, CDatabase* database, int construction, int category, int readOnly)
    : CDialog(IDD_EDITMASTER, parent), m_nChosen(0), m_pDatabase(database), m_pSystem(NULL),
      m_nConstruction(construction), m_nCategory(category), m_bReadOnly(readOnly), m_nMasterSet(0),
      m_nEntMaster(0), m_bNewItem(0), m_bEditByButton(0), m_bCopy(0), m_hDragItem(NULL), m_hDropItem(NULL),
      m_bDragging(0), m_bDropAllowed(0), m_pDragImage(NULL), m_hCopyCursor(NULL)
{
}

// OnDestroy normally has deleted m_pSystem and set it to NULL already; the delete here covers a
// dialog whose window was never destroyed that way. The drag image of the last drag is kept until
// now.
CDlgEditMaster::~CDlgEditMaster()
{
    delete m_pDragImage;
    delete m_pSystem;
}

// CDialog::OnInitDialog triggers this exchange, which attaches the three control members to their
// windows. They cannot be used before that base call.
void CDlgEditMaster::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MASTERSET, m_comboSet);
    DDX_Control(pDX, IDC_EMSTTREE, m_treeEmst);
    DDX_Control(pDX, IDC_MSTTREE, m_treeMst);
}

// Title for the message boxes: the main window's text, or the application name when there is no
// main window or its title is empty.
CString CDlgEditMaster::Caption()
{
    CString caption;
    if (CWnd* main = AfxGetMainWnd()) main->GetWindowText(caption);
    if (caption.IsEmpty() && AfxGetApp()) caption = AfxGetApp()->m_pszAppName;
    return caption;
}

// Shows a string resource. A non-empty level is inserted into the text as its first FormatMessage
// argument, so such a resource needs a %1 placeholder; with an empty level the string is shown as
// it stands.
void CDlgEditMaster::Message(UINT id, const CString& level, UINT type)
{
    CString text;
    if (level.IsEmpty())
        text.LoadString(id);
    else
        text.FormatMessage(id, (LPCTSTR)level);
    ::MessageBox(m_hWnd, text, Caption(), type);
}

// The highway owner's master set from its file in the program folder; its
// number, or -1 when it could not be made.
int CDlgEditMaster::ImportHighwayMaster(CMasterNameTable& table)
{
    CWaitCursor wait;
    // The set's name is registered first because the reader needs the resulting number to file its
    // rows under.
    int number = table.AddName(kHighwayMaster);
    if (number <= 0) return -1;
    CString path = GetHomeDir();
    path::AddPathDelimiter(path);
    path += kHighwayFile;
    // The master file reader writes through the process's connection.
    CDatabase* saved = CDBSystem::m_pdb;
    CDBSystem::m_pdb = m_pDatabase;
    int read = 0;
    try {
        CDBSystem reader(NULL, m_pDatabase, 1, 0, 0);
        // A zero result and a caught exception end alike: read stays 0 and the caller gets -1.
        read = reader.CreateFromCSV(path, number);
    } catch (CException* e) {
        e->Delete();
    }
    // Reached after success and after a caught CException alike, so later users of the shared
    // pointer find the earlier connection again.
    CDBSystem::m_pdb = saved;
    return read ? number : -1;
}

BOOL CDlgEditMaster::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_hCopyCursor = AfxGetApp() ? AfxGetApp()->LoadCursor(IDC_COPYCURSOR) : NULL;
    if (!m_hCopyCursor) m_hCopyCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(IDC_COPYCURSOR));

    // The master sets. They are read and added on the caller's connection:
    // on the local engine no second connection opens while the caller holds
    // its transaction, and so a cancelled editor takes them back too.
    if (m_nConstruction) {
        // A construction can name its own default master set. Without a construction, or when that
        // name is empty, the default from the resources is used for the preselection below.
        CConstruction con(m_nConstruction, NULL, NULL, m_pDatabase);
        con.Init(0, 0);
        m_strDefName = con.GetDefMasterName();
        con.Exit();
    }
    if (m_strDefName.IsEmpty()) m_strDefName.LoadString(IDS_DEFMASTER);
    CMasterNameTable table(m_pDatabase);
    CStringArray names;
    CDWordArray numbers;
    table.GetNameList(names, numbers);
    // An empty table gets one default set, so that the combo box has an entry to work with.
    // AddString returns the position actually taken, which is why the number is attached through
    // it and not through the loop index.
    if (names.GetSize() > 0) {
        for (int i = 0; i < names.GetSize(); ++i) {
            int at = m_comboSet.AddString(names[i]);
            m_comboSet.SetItemData(at, numbers[i]);
        }
    } else {
        CString name;
        name.LoadString(IDS_DEFMASTER);
        int number = table.AddName(name);
        int at = m_comboSet.AddString(name);
        m_comboSet.SetItemData(at, (DWORD_PTR)number);
    }
    // Chooses the initial set in three steps: the default name if it is listed, then, for category
    // 4 and after a Yes, the freshly imported highway set, and finally the first entry. For
    // example, a failed import returns -1, sel stays -1, and the next check turns it into 0.
    int sel = m_comboSet.FindStringExact(-1, m_strDefName);
    if (sel < 0 && m_nCategory == 4 &&
        ::MessageBox(m_hWnd,
                     "日本道路公団用の体系データが読み込まれていません。\n"
                     "日本道路公団用の体系データを読み込んでもよろしいですか？",
                     Caption(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        int number = ImportHighwayMaster(table);
        if (number >= 0) {
            sel = m_comboSet.AddString(kHighwayMaster);
            m_comboSet.SetItemData(sel, (DWORD_PTR)number);
        }
    }
    if (sel < 0 && m_comboSet.GetCount() > 0) sel = 0;
    m_comboSet.SetCurSel(sel);
    // From here on m_nMasterSet is the number of the set shown; new business categories are
    // created in it. It is 0 if the combo box has no entry.
    m_nMasterSet = sel >= 0 ? (long)m_comboSet.GetItemData(sel) : 0;

    m_treeMst.SetIndent(20);
    m_treeMst.ModifyStyle(TVS_LINESATROOT, TVS_HASBUTTONS | TVS_HASLINES | TVS_EDITLABELS);
    m_images.Create(IDB_MASTERTREE, 16, 1, RGB(255, 255, 255));
    m_treeEmst.SetImageList(&m_images, TVSIL_NORMAL);
    m_treeMst.SetImageList(&m_images, TVSIL_NORMAL);

    // The system object works on the caller's connection too, so category changes belong to the
    // same transaction as the node changes.
    m_pSystem = new CDBSystem(NULL, m_pDatabase, 1, 0, 0);
    m_pSystem->Init();
    m_pSystem->GetEMstInfo(m_nMasterSet);

    GetDlgItem(IDC_EMST_ADD)->EnableWindow(!m_bReadOnly);
    EnableEmstButtons(m_pSystem->GetEMstCount() > 0);
    // These start disabled. OK becomes available once a change has been made, while the node
    // buttons follow the selection through EnableMstButtons.
    static const UINT off[] = {IDC_MST_ADD, IDC_MST_EDIT, IDC_MST_DEL, IDC_ADDTOBOX, IDOK};
    for (UINT id : off) GetDlgItem(id)->EnableWindow(FALSE);
    FillEmstTree();

    if (m_nConstruction) {
        m_header.SetTitleText("事業マスターの取込・編集");
        m_header.SetDescText("「写真箱へ追加」をクリックすると、工事区分で現在選択されている階層以下（親の階層も含む）"
                             "のデータが工事の写真箱に追加されます。\nまた必要であれば、事業区分、工事区分を編集"
                             "（追加・更新・削除）することができます。");
    } else {
        m_header.SetTitleText("事業マスターの編集");
        m_header.SetDescText("事業区分、工事区分を編集（追加・更新・削除）することができます。");
    }
    m_header.SetIconHandle(AfxGetApp() ? AfxGetApp()->LoadIcon(IDI_MASTER)
                                       : ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_MASTER)));
    m_header.SetHeaderHeight(90);
    m_header.Init(this);
    m_header.MoveCtrls(this);
    return TRUE;
}

void CDlgEditMaster::OnDestroy()
{
    if (m_pSystem) {
        // Exit pairs with the Init in OnInitDialog. Clearing the pointer afterwards keeps the
        // destructor from deleting the object twice.
        m_pSystem->Exit();
        delete m_pSystem;
        m_pSystem = NULL;
    }
    CDialog::OnDestroy();
}

BOOL CDlgEditMaster::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) {
        // Ctrl switches between moving and copying while a node is dragged.
        if (m_bDragging && pMsg->wParam == VK_CONTROL) {
            // The flag follows the key while the mouse is still, and UpdateDragCursor judges the
            // drop again because moving and copying have different rules. The key is swallowed so
            // that no control reacts to it.
            m_bCopy = pMsg->message == WM_KEYDOWN;
            UpdateDragCursor();
            return TRUE;
        }
        // Enter and Esc end a label edit rather than the dialog.
        if (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE) {
            CEdit* edit = m_treeEmst.GetEditControl();
            if (!edit) edit = m_treeMst.GetEditControl();
            // The key must belong to the label's edit box itself. Pressed anywhere else, Enter and
            // Esc go on to the dialog and act as its default and cancel buttons.
            if (edit && edit->GetSafeHwnd() == pMsg->hwnd) {
                ::TranslateMessage(pMsg);
                ::DispatchMessage(pMsg);
                return TRUE;
            }
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// Nothing is gathered or saved here: each edit has already been written on the caller's
// connection, and the result code tells the caller whether to keep it.
void CDlgEditMaster::OnOK() { EndDialog(IDOK); }
void CDlgEditMaster::OnCancel() { EndDialog(IDCANCEL); }

// ---- Master sets and business categories ---------------------------------------------

void CDlgEditMaster::FillEmstTree()
{
    m_treeEmst.DeleteAllItems();
    for (int i = 0; i < m_pSystem->GetEMstCount(); ++i) {
        HTREEITEM item = m_treeEmst.InsertItem(m_pSystem->m_aryEMst[i].strName, 0, 1, TVI_ROOT, TVI_LAST);
        m_treeEmst.SetItemData(item, (DWORD_PTR)m_pSystem->ItemEMstID(i));
    }
}

void CDlgEditMaster::EnableEmstButtons(BOOL any)
{
    GetDlgItem(IDC_EMST_EDIT)->EnableWindow(!m_bReadOnly && any);
    GetDlgItem(IDC_EMST_DEL)->EnableWindow(!m_bReadOnly && any);
}

void CDlgEditMaster::OnSelChangeMasterSet()
{
    int sel = m_comboSet.GetCurSel();
    if (sel < 0) return;
    m_nMasterSet = (long)m_comboSet.GetItemData(sel);
    m_pSystem->GetEMstInfo(m_nMasterSet);
    // Set to 0 so that the next category selected is loaded and not mistaken for the one already
    // shown.
    m_nEntMaster = 0;
    m_treeMst.DeleteAllItems();
    m_treeEmst.DeleteAllItems();
    GetDlgItem(IDC_EMST_ADD)->EnableWindow(!m_bReadOnly);
    EnableEmstButtons(m_pSystem->GetEMstCount() > 0);
    FillEmstTree();
}

void CDlgEditMaster::OnSelChangedEmst(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    HTREEITEM item = m_treeEmst.GetSelectedItem();
    if (!item) {
        EnableEmstButtons(FALSE);
        return;
    }
    if (!m_bReadOnly) {
        EnableEmstButtons(TRUE);
        // Adding stays off until ShowEmst selects the root of the new tree, which runs
        // EnableMstButtons and turns it on again.
        GetDlgItem(IDC_MST_ADD)->EnableWindow(FALSE);
    }
    long id = Data(m_treeEmst, item);
    // The category already shown is not read again.
    if (id == m_nEntMaster) return;
    ShowEmst(id, m_treeEmst.GetItemText(item));
}

// Rebuilds the right tree for one category. Its name becomes a root item with data 0, which has no
// MASTER row, and the nodes hang below it. With id -1, a category not stored yet, the tree is that
// bare root.
void CDlgEditMaster::ShowEmst(long id, const CString& name)
{
    CWaitCursor wait;
    m_treeMst.DeleteAllItems();
    HTREEITEM root = m_treeMst.InsertItem(name, 1, 1, TVI_ROOT, TVI_LAST);
    m_treeMst.SetItemData(root, 0);
    if (id > 0) {
        CEntMaster emst(id, m_pDatabase);
        emst.Init();
        for (int i = 0; i < emst.Count(); ++i) {
            CMaster* node = emst.Item(i);
            node->Init(1);
            if (node->GetTreeItem()) InsertMasterTree(m_treeMst, node->GetTreeItem(), root, 0, 1);
            node->Exit();
        }
        emst.Exit();
    }
    // Recorded because CreateNode adds new nodes to the category in m_nEntMaster.
    m_nEntMaster = id;
    m_treeMst.Expand(root, TVE_EXPAND);
    m_treeMst.SelectItem(root);
}

// Compares the name with first and all siblings after it. skip is the item being renamed, which
// must not clash with itself; NULL excludes nothing.
BOOL CDlgEditMaster::IsNameUsed(CTreeCtrl& tree, HTREEITEM first, HTREEITEM skip, const CString& name)
{
    for (HTREEITEM i = first; i; i = tree.GetNextSiblingItem(i))
        if (i != skip && tree.GetItemText(i) == name) return TRUE;
    return FALSE;
}

void CDlgEditMaster::OnEmstAdd()
{
    CString base = "新規事業区分", name = base;
    // Tries the plain name, then appends 1, 2 and so on. If the plain name and the one ending in 1
    // exist, the result ends in 2.
    for (int n = 1; IsNameUsed(m_treeEmst, m_treeEmst.GetRootItem(), NULL, name); ++n) name.Format("%s%d", (LPCTSTR)base, n);
    HTREEITEM item = m_treeEmst.InsertItem(name, 0, 1, TVI_ROOT, TVI_LAST);
    // Only the tree knows the item so far. The -1 makes StoreEmstName create the category when the
    // label edit ends.
    m_treeEmst.SetItemData(item, (DWORD_PTR)-1);
    m_treeEmst.SelectItem(item);
    // Lets OnEndLabelEditEmst store the proposed name even if the user leaves the edit with Esc.
    m_bNewItem = 1;
    m_treeEmst.SetFocus();
    m_treeEmst.EditLabel(item);
}

void CDlgEditMaster::OnEmstEdit()
{
    HTREEITEM item = m_treeEmst.GetSelectedItem();
    if (!item) return;
    m_bEditByButton = 1;
    m_treeEmst.SetFocus();
    m_treeEmst.EditLabel(item);
}

void CDlgEditMaster::OnBeginLabelEditEmst(NMHDR*, LRESULT* pResult)
{
    *pResult = m_bReadOnly ? TRUE : FALSE;
    if (!m_bReadOnly)
        if (CEdit* edit = m_treeEmst.GetEditControl()) edit->LimitText(kMaxName);
}

// Stores a business category's name; 0 when it was refused (and editing
// starts again).
int CDlgEditMaster::StoreEmstName(HTREEITEM item, CString name)
{
    name.TrimLeft();
    name.TrimRight();
    if (name.IsEmpty()) {
        Message(IDS_EMPTYNAME, "事業区分", MB_OK | MB_ICONSTOP);
        PostMessage(WM_RESTARTEDIT, IDC_EMSTTREE, (LPARAM)item);
        return 0;
    }
    // Converted before the comparison, so that duplicates are looked for in the form that will be
    // stored.
    CStrExt::ConvStdString(name);
    if (IsNameUsed(m_treeEmst, m_treeEmst.GetRootItem(), item, name)) {
        Message(IDS_SAMENAME, "事業区分", MB_OK | MB_ICONSTOP);
        PostMessage(WM_RESTARTEDIT, IDC_EMSTTREE, (LPARAM)item);
        return 0;
    }
    m_bNewItem = 0;
    long id = Data(m_treeEmst, item);
    if (id == -1) {
        CEntMaster* emst = m_pSystem->CreateEMst(name, (int)m_nMasterSet);
        if (!emst) return 0;
        // Replacing -1 with the real id turns later edits of this item into updates. m_nEntMaster
        // takes the same id, so nodes added next go to the new category.
        m_treeEmst.SetItemData(item, (DWORD_PTR)emst->ID());
        m_nEntMaster = emst->ID();
    } else if (CEntMaster* emst = m_pSystem->FindByEMstID((int)id)) {
        emst->Init();
        emst->SetField("EMS_NAME", name);
        emst->Exit();
    }
    m_treeEmst.SetItemText(item, name);
    // The root of the right tree repeats the category's name and has to follow the renaming.
    if (HTREEITEM root = m_treeMst.GetRootItem()) m_treeMst.SetItemText(root, name);
    GetDlgItem(IDOK)->EnableWindow(TRUE);
    EnableEmstButtons(TRUE);
    return 1;
}

void CDlgEditMaster::OnEndLabelEditEmst(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* di = reinterpret_cast<NMTVDISPINFO*>(pNMHDR);
    *pResult = FALSE;
    HTREEITEM item = di->item.hItem;
    BOOL byButton = m_bEditByButton;
    m_bEditByButton = 0;
    // pszText is NULL when the edit was cancelled. For an existing item nothing changes then; a
    // new one goes on with the label it already has. The FALSE result keeps the tree from applying
    // the raw text, because StoreEmstName sets the trimmed and converted name itself.
    if (!m_bNewItem && !di->item.pszText) return;
    CString name = di->item.pszText ? CString(di->item.pszText) : m_treeEmst.GetItemText(item);
    if (!StoreEmstName(item, name)) m_bEditByButton = byButton;
}

void CDlgEditMaster::OnEmstDel()
{
    HTREEITEM item = m_treeEmst.GetSelectedItem();
    long id = Data(m_treeEmst, item);
    if (!item || id == 0) return;
    CEntMaster* emst = m_pSystem->FindByEMstID((int)id);
    if (!emst) return;
    emst->Init();
    int nodes = emst->Count();
    emst->Exit();
    // Confirmation is asked for when the category has nodes, with No as the default button. An
    // empty category is deleted at once.
    if (nodes > 0) {
        CString text;
        text.LoadString(IDS_DELETEEMST);
        if (::MessageBox(m_hWnd, text, Caption(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
    }
    // The category's nodes go with it: its tree is shown to be emptied.
    if (m_nEntMaster != id) ShowEmst(id, m_treeEmst.GetItemText(item));
    m_pSystem->DeleteEMst(emst);
    // The root's data is 0, so this erases the rows of the nodes below it and no row for the root
    // itself.
    if (HTREEITEM root = m_treeMst.GetRootItem()) DeleteNodeRows(root);
    m_treeMst.DeleteAllItems();
    // Cleared before the item is deleted, because deleting it can move the selection to a
    // neighbour, which must then be loaded.
    m_nEntMaster = 0;
    GetDlgItem(IDOK)->EnableWindow(TRUE);
    m_treeEmst.DeleteItem(item);
}

// ---- Construction categories --------------------------------------------------------

int CDlgEditMaster::Depth(HTREEITEM item)
{
    int depth = 0;
    for (; item; item = m_treeMst.GetParentItem(item)) ++depth;
    return depth;
}

CString CDlgEditMaster::LevelNameAt(int depth)
{
    // The depth is clamped to 1 to 6 before it becomes an index. Depth 2 gives index 1, 工事区分;
    // depth 8 is held at 6 and gives 写真箱, like every deeper level.
    static const char* const names[] = {"事業区分", "工事区分", "工種", "種別", "細別", "写真箱"};
    return names[std::max(1, std::min(depth, 6)) - 1];
}

CString CDlgEditMaster::LevelName(HTREEITEM item) { return LevelNameAt(Depth(item)); }

void CDlgEditMaster::EnableMstButtons()
{
    if (m_bReadOnly) return;
    HTREEITEM item = m_treeMst.GetSelectedItem();
    // The root has no parent, and that alone separates it from the nodes: it can receive children
    // but cannot be renamed or deleted here.
    HTREEITEM parent = item ? m_treeMst.GetParentItem(item) : NULL;
    GetDlgItem(IDC_MST_ADD)->EnableWindow(item != NULL);
    GetDlgItem(IDC_MST_EDIT)->EnableWindow(parent != NULL);
    GetDlgItem(IDC_MST_DEL)->EnableWindow(parent != NULL);
    // A category directly below the root without anything under it makes no
    // photo box.
    BOOL lone = parent && !m_treeMst.GetParentItem(parent) && !m_treeMst.ItemHasChildren(item);
    // Adding to the photo boxes further needs a construction. A childless node at depth 2 is
    // refused, while a childless node at depth 3 is accepted.
    GetDlgItem(IDC_ADDTOBOX)->EnableWindow(m_nConstruction && parent && !lone);
}

void CDlgEditMaster::OnSelChangedMst(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    EnableMstButtons();
}

void CDlgEditMaster::OnMstAdd()
{
    HTREEITEM parent = m_treeMst.GetSelectedItem();
    if (!parent) return;
    // The proposed name uses the level the new node will have, one below the selected parent.
    // Under the root, depth 1, it is 新規 followed by 工事区分.
    CString base = "新規" + LevelNameAt(Depth(parent) + 1), name = base;
    for (int n = 1; IsNameUsed(m_treeMst, m_treeMst.GetChildItem(parent), NULL, name); ++n)
        name.Format("%s%d", (LPCTSTR)base, n);
    HTREEITEM item = m_treeMst.InsertItem(name, 0, 1, parent, TVI_LAST);
    m_treeMst.SetItemData(item, (DWORD_PTR)-1);
    m_treeMst.Expand(parent, TVE_EXPAND);
    m_treeMst.SelectItem(item);
    m_bNewItem = 1;
    m_treeMst.SetFocus();
    m_treeMst.EditLabel(item);
}

void CDlgEditMaster::OnMstEdit()
{
    HTREEITEM item = m_treeMst.GetSelectedItem();
    if (!item) return;
    m_treeMst.SetFocus();
    m_treeMst.EditLabel(item);
}

void CDlgEditMaster::OnBeginLabelEditMst(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* di = reinterpret_cast<NMTVDISPINFO*>(pNMHDR);
    // TRUE forbids the edit. The root shows the category's name, which is changed in the left
    // tree.
    if (m_bReadOnly || !m_treeMst.GetParentItem(di->item.hItem)) {
        *pResult = TRUE;
        return;
    }
    *pResult = FALSE;
    if (CEdit* edit = m_treeMst.GetEditControl()) edit->LimitText(kMaxName);
    if (m_bEditByButton) GetDlgItem(IDC_ADDTOBOX)->EnableWindow(FALSE);
}

void CDlgEditMaster::SetNode(long id, const char* field, int value)
{
    NodeRow row(id, m_pDatabase);
    if (row.IsOpen()) row->SetField(field, value);
}

// The MST_ROOT that nodes under the item get: the item's own root, or 0 for
// the root item (a node directly below it is the root of its own tree).
long CDlgEditMaster::RootOf(HTREEITEM item)
{
    long id = Data(m_treeMst, item);
    // The root item and items not stored yet have no row to ask.
    if (id <= 0) return 0;
    NodeRow row(id, m_pDatabase);
    int root = 0;
    if (row.IsOpen()) row->GetField("MST_ROOT", root);
    return root;
}

// A new MASTER row for a node that is the last child of parent; its number,
// or 0 when the row cannot be made.
long CDlgEditMaster::CreateNode(const CString& name, HTREEITEM parent)
{
    CEntMaster emst(m_nEntMaster, m_pDatabase);
    CMaster* node = emst.Create(name);
    if (!node) return 0;
    long id = node->ID();
    // The object returned by Create belongs to this function. Just its id is needed, and the row
    // is opened again below to fill in its place in the tree.
    delete node;
    int children = 0;
    // The new item is already in the tree when this runs, so the count includes it and is its
    // position, starting at 1. With two older siblings the result is 3. Callers must insert the
    // item first.
    for (HTREEITEM c = m_treeMst.GetChildItem(parent); c; c = m_treeMst.GetNextSiblingItem(c)) ++children;
    // A node directly below the root item starts its own tree: with id 15 its MST_ROOT is 15.
    // Under a node whose MST_ROOT is 12 it takes 12.
    long root = m_treeMst.GetParentItem(parent) ? RootOf(parent) : id;
    NodeRow row(id, m_pDatabase);
    if (!row.IsOpen()) return 0;
    int parentId = (int)Data(m_treeMst, parent), sort = children, rootId = (int)root;
    row->SetField("MST_PARENT", parentId);
    row->SetField("MST_SORT", sort);
    row->SetField("MST_ROOT", rootId);
    return id;
}

int CDlgEditMaster::StoreMstName(HTREEITEM item, CString name)
{
    HTREEITEM parent = m_treeMst.GetParentItem(item);
    name.TrimLeft();
    name.TrimRight();
    if (name.IsEmpty()) {
        Message(IDS_EMPTYNAME, LevelName(item), MB_OK | MB_ICONSTOP);
        PostMessage(WM_RESTARTEDIT, IDC_MSTTREE, (LPARAM)item);
        return 0;
    }
    CStrExt::ConvStdString(name);
    // Names have to be unique among the children of one parent; the same name may occur elsewhere
    // in the tree.
    if (parent && IsNameUsed(m_treeMst, m_treeMst.GetChildItem(parent), item, name)) {
        Message(IDS_SAMENAME, LevelName(item), MB_OK | MB_ICONSTOP);
        PostMessage(WM_RESTARTEDIT, IDC_MSTTREE, (LPARAM)item);
        return 0;
    }
    m_bNewItem = 0;
    long id = Data(m_treeMst, item);
    // An item still at -1 gets its row now, and its data then holds the row number. A stored one
    // has its name updated.
    if (id == -1) {
        id = CreateNode(name, parent);
        if (!id) return 0;
        m_treeMst.SetItemData(item, (DWORD_PTR)id);
    } else if (id > 0) {
        NodeRow row(id, m_pDatabase);
        if (row.IsOpen()) row->SetField("MST_NAME", name);
    }
    m_treeMst.SetItemText(item, name);
    GetDlgItem(IDOK)->EnableWindow(TRUE);
    EnableMstButtons();
    return 1;
}

void CDlgEditMaster::OnEndLabelEditMst(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* di = reinterpret_cast<NMTVDISPINFO*>(pNMHDR);
    *pResult = FALSE;
    // As in the left tree, a cancelled edit is ignored unless the item is new, in which case its
    // proposed name is stored.
    if (!m_bNewItem && !di->item.pszText) return;
    HTREEITEM item = di->item.hItem;
    StoreMstName(item, di->item.pszText ? CString(di->item.pszText) : m_treeMst.GetItemText(item));
}

LRESULT CDlgEditMaster::OnRestartEdit(WPARAM wParam, LPARAM lParam)
{
    CTreeCtrl& tree = wParam == IDC_EMSTTREE ? m_treeEmst : m_treeMst;
    tree.SetFocus();
    tree.EditLabel((HTREEITEM)lParam);
    return 0;
}

// Deletes the rows of the item's node and of every node below it, and their
// items; the item itself stays.
void CDlgEditMaster::DeleteNodeRows(HTREEITEM item)
{
    for (HTREEITEM c = m_treeMst.GetChildItem(item); c;) {
        // The next sibling is fetched first, because c is no longer a valid handle once its item
        // has been deleted.
        HTREEITEM next = m_treeMst.GetNextSiblingItem(c);
        DeleteNodeRows(c);
        m_treeMst.DeleteItem(c);
        c = next;
    }
    // The item's own row goes last, after the recursion has removed all rows below it. Items with
    // 0 or -1 have none.
    long id = Data(m_treeMst, item);
    if (id > 0) {
        NodeRow row(id, m_pDatabase);
        if (row.IsOpen()) row->GetRecset()->Erase();
    }
}

void CDlgEditMaster::Renumber(HTREEITEM parent)
{
    int sort = 1;
    // Positions start at 1. An item without a row is passed over but still uses up a number: with
    // ids 7, -1 and 9, node 7 gets 1 and node 9 gets 3.
    for (HTREEITEM c = m_treeMst.GetChildItem(parent); c; c = m_treeMst.GetNextSiblingItem(c), ++sort)
        if (Data(m_treeMst, c) > 0) SetNode(Data(m_treeMst, c), "MST_SORT", sort);
}

void CDlgEditMaster::OnMstDel()
{
    HTREEITEM item = m_treeMst.GetSelectedItem();
    if (!item) return;
    CWaitCursor wait;
    DeleteNodeRows(item);
    GetDlgItem(IDOK)->EnableWindow(TRUE);
    // The parent is looked up before the item disappears, and renumbering closes the gap: after
    // the second of three nodes is deleted, the third moves from 3 to 2.
    if (HTREEITEM parent = m_treeMst.GetParentItem(item)) {
        m_treeMst.DeleteItem(item);
        Renumber(parent);
    }
}

void CDlgEditMaster::OnAddToBox()
{
    HTREEITEM item = m_treeMst.GetSelectedItem();
    if (!item) return;
    // A new node must have its row before its number can be handed out. If the name is refused,
    // the dialog stays open.
    if (m_bNewItem && !StoreMstName(item, m_treeMst.GetItemText(item))) return;
    m_nChosen = Data(m_treeMst, item);
    EndDialog(IDADDTOBOX);
}

// ---- Drag and drop --------------------------------------------------------------------

void CDlgEditMaster::OnBeginDragMst(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    auto* tv = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    HTREEITEM item = tv->itemNew.hItem;
    // The root and items without a row cannot be dragged, as a move has to update an existing row.
    if (m_bReadOnly || Data(m_treeMst, item) <= 0) return;
    m_treeMst.SetFocus();
    delete m_pDragImage;
    // CreateDragImage returns a new image list that the caller owns, which is why the previous one
    // is deleted first.
    m_pDragImage = m_treeMst.CreateDragImage(item);
    m_hDragItem = item;
    m_hDropItem = NULL;
    m_bDragging = 1;
    // Stays 0 until a mouse move has found a valid target, so releasing the button on the spot
    // changes nothing.
    m_bDropAllowed = 0;
    // Ctrl may be down already when the drag begins; a negative key state means pressed. Later
    // changes arrive through PreTranslateMessage.
    m_bCopy = ::GetKeyState(VK_CONTROL) < 0;
    SetCapture();
}

BOOL CDlgEditMaster::CanDrop(HTREEITEM target)
{
    if (!target || target == m_hDragItem) return FALSE;
    // Moving a node onto its present parent is allowed and puts it last among its siblings. This
    // has to come before the name check, which would find the node itself there. With Ctrl held
    // the check does apply, so a copy beside the original is refused.
    if (!m_bCopy && target == m_treeMst.GetParentItem(m_hDragItem)) return TRUE;
    // Walks from the target up to the root. Meeting the dragged node means the target lies inside
    // its own subtree, where neither a move nor a copy can end.
    for (HTREEITEM p = target; p; p = m_treeMst.GetParentItem(p))
        if (p == m_hDragItem) return FALSE;
    return !IsNameUsed(m_treeMst, m_treeMst.GetChildItem(target), NULL, m_treeMst.GetItemText(m_hDragItem));
}

void CDlgEditMaster::UpdateDragCursor()
{
    m_bDropAllowed = CanDrop(m_hDropItem);
    HCURSOR cursor;
    if (!m_bDropAllowed)
        cursor = ::LoadCursor(NULL, IDC_NO);
    else if (m_bCopy && m_hCopyCursor)
        cursor = m_hCopyCursor;
    else
        cursor = ::LoadCursor(NULL, IDC_ARROW);
    ::SetCursor(cursor);
}

void CDlgEditMaster::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bDragging) {
        CDialog::OnMouseMove(nFlags, point);
        return;
    }
    CPoint pt = point;
    // The dialog holds the capture, so the point arrives in its coordinates, while the hit test
    // needs those of the tree.
    MapWindowPoints(&m_treeMst, &pt, 1);
    CRect client;
    m_treeMst.GetClientRect(&client);
    // A band of 20 pixels at the top and bottom edges scrolls one line per mouse move. In a tree
    // 300 pixels high, y from 280 to 299 scrolls down and 0 to 19 scrolls up.
    if (pt.y >= client.bottom - 20 && pt.y < client.bottom)
        m_treeMst.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    else if (pt.y < client.top + 20 && pt.y >= client.top)
        m_treeMst.SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    HTREEITEM target = m_treeMst.HitTest(pt);
    if (target) {
        // Just left of the label, where the expand button sits, a node opens.
        CRect label;
        m_treeMst.GetItemRect(target, &label, TRUE);
        int gap = label.left - pt.x;
        if (gap > 26 && gap < 28) m_treeMst.Expand(target, TVE_EXPAND);
    }
    m_treeMst.SelectDropTarget(target);
    m_hDropItem = target;
    UpdateDragCursor();
}

// Releases the capture and removes the target highlight. The drag and drop items are left set,
// because OnLButtonUp reads them afterwards.
void CDlgEditMaster::EndDrag()
{
    m_bDragging = 0;
    ReleaseCapture();
    m_treeMst.SelectDropTarget(NULL);
}

void CDlgEditMaster::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_bDragging) {
        CDialog::OnLButtonUp(nFlags, point);
        return;
    }
    EndDrag();
    HTREEITEM src = m_hDragItem, target = m_hDropItem;
    if (!m_bDropAllowed || target == src) return;
    CWaitCursor wait;
    if (m_bCopy) {
        CopyNode(src, target);
    } else {
        // Dropped on the root item, the node becomes the root of its own tree and its own number
        // is used; anywhere else it joins the target's tree.
        long root = m_treeMst.GetParentItem(target) ? RootOf(target) : Data(m_treeMst, src);
        MoveNode(src, target, root, TRUE);
    }
    GetDlgItem(IDOK)->EnableWindow(TRUE);
}

HTREEITEM CDlgEditMaster::CopyItem(HTREEITEM src, HTREEITEM target)
{
    int image = 0, selImage = 0;
    m_treeMst.GetItemImage(src, image, selImage);
    // The number is not copied: the caller sets the item data, to the old row for a move or to the
    // new one for a copy.
    return m_treeMst.InsertItem(m_treeMst.GetItemText(src).Left(kMaxName), image, selImage, target, TVI_LAST);
}

// Moves a node with everything below it under the target: its row names the
// new parent and the root of its new tree, which every node below takes too.
void CDlgEditMaster::MoveNode(HTREEITEM src, HTREEITEM target, long root, BOOL top)
{
    HTREEITEM moved = CopyItem(src, target);
    long id = Data(m_treeMst, src);
    m_treeMst.SetItemData(moved, (DWORD_PTR)id);
    {
        // The enclosing block closes this row before the nodes below are handled. MST_SORT is left
        // to Renumber.
        NodeRow row(id, m_pDatabase);
        if (row.IsOpen()) {
            int parent = (int)Data(m_treeMst, target), rootId = (int)root;
            row->SetField("MST_PARENT", parent);
            row->SetField("MST_ROOT", rootId);
        }
    }
    for (HTREEITEM c = m_treeMst.GetChildItem(src); c; c = m_treeMst.GetNextSiblingItem(c))
        MoveNode(c, moved, root, FALSE);
    if (m_treeMst.GetSelectedItem() == src) m_treeMst.SelectItem(moved);
    m_treeMst.DeleteItem(src);
    // The outermost call alone renumbers the target's children, giving the moved node the last
    // position.
    if (top) Renumber(target);
}

// Copies a node with everything below it under the target as new rows.
void CDlgEditMaster::CopyNode(HTREEITEM src, HTREEITEM target)
{
    // The item is inserted before CreateNode runs, since that function counts the target's
    // children to find the position.
    HTREEITEM copy = CopyItem(src, target);
    long id = CreateNode(m_treeMst.GetItemText(src), target);
    // Without a row the new item is taken out again, and nothing below this node is copied.
    if (!id) {
        m_treeMst.DeleteItem(copy);
        return;
    }
    m_treeMst.SetItemData(copy, (DWORD_PTR)id);
    // Each child is created under the copy and reads its MST_ROOT from the row just written. This
    // relies on CanDrop having refused targets inside src; otherwise the copies would be added to
    // the very subtree being walked.
    for (HTREEITEM c = m_treeMst.GetChildItem(src); c; c = m_treeMst.GetNextSiblingItem(c)) CopyNode(c, copy);
}
