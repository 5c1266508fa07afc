// The business master dialogs on a test database of each engine: the
// selection dialog's choice, and the editor's adding, naming, moving,
// copying and deleting through the caller's transaction, read back with the
// engine's own client.
#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>

#include <afxcmn.h>

#include "DBSystem.h"
#include "MasterApi.h"
#include "RefCatalog.h"
#include "apitest.h"

namespace {

CTreeCtrl* Tree(CDialog* dlg, UINT id) { return static_cast<CTreeCtrl*>(dlg->GetDlgItem(id)); }

// The first item with the text, depth first from the item on.
HTREEITEM Find(CTreeCtrl* tree, HTREEITEM from, const char* text)
{
    for (HTREEITEM i = from; i; i = tree->GetNextSiblingItem(i)) {
        if (tree->GetItemText(i) == text) return i;
        if (HTREEITEM c = Find(tree, tree->GetChildItem(i), text)) return c;
    }
    return NULL;
}
HTREEITEM Find(CTreeCtrl* tree, const char* text) { return Find(tree, tree->GetRootItem(), text); }

std::vector<std::string> Children(CTreeCtrl* tree, HTREEITEM item)
{
    std::vector<std::string> names;
    for (HTREEITEM c = tree->GetChildItem(item); c; c = tree->GetNextSiblingItem(c))
        names.push_back((LPCTSTR)tree->GetItemText(c));
    return names;
}

void Key(HWND h, int key)
{
    auto* w = static_cast<QWidget*>(AfxGetQWidget(h));
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

// Ends the open label editor with Enter, after typing the text when given.
void EndEdit(CTreeCtrl* tree, const char* text = nullptr)
{
    CEdit* edit = tree->GetEditControl();
    ASSERT_NE(edit, nullptr);
    if (text) edit->SetWindowText(text);
    Key(edit->GetSafeHwnd(), Qt::Key_Return);
    AfxPumpPendingMessages();
}

// Drags a node of the tree onto another with the mouse, Ctrl held for a copy.
void Drag(CDialog* dlg, CTreeCtrl* tree, HTREEITEM src, HTREEITEM target, bool copy)
{
    NMTREEVIEW tv = {};
    tv.hdr.hwndFrom = tree->GetSafeHwnd();
    tv.hdr.idFrom = tree->GetDlgCtrlID();
    tv.hdr.code = TVN_BEGINDRAG;
    tv.itemNew.hItem = src;
    dlg->SendMessage(WM_NOTIFY, tv.hdr.idFrom, (LPARAM)&tv);
    if (copy) {
        MSG ctrl = {dlg->GetSafeHwnd(), WM_KEYDOWN, VK_CONTROL, 0};
        dlg->PreTranslateMessage(&ctrl);
    }
    CRect r;
    tree->GetItemRect(target, &r, TRUE);
    CPoint at = r.CenterPoint();
    tree->MapWindowPoints(dlg, &at, 1);
    dlg->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    dlg->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

}  // namespace

class RefCatalogTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!LocalAccountLogin()) GTEST_SKIP() << "no login for this account on the server";
        DB3Init();
        m_set = AddMasterName("国土交通省");
        DB3Exit();
        // One business category: two trees, 道路土工 (掘削工, 盛土工) and 舗装工 (表層).
        Exec("INSERT INTO ENTMASTER (EMS_RECNO, EMS_TYPE, EMS_NAME) VALUES (1, 0, '道路')");
        Node(1, 0, 1, 1, "道路土工");
        Node(2, 1, 1, 1, "掘削工");
        Node(3, 1, 2, 1, "盛土工");
        Node(4, 0, 2, 4, "舗装工");
        Node(5, 4, 1, 4, "表層");
    }
    void Node(long no, long parent, long sort, long root, const char* name)
    {
        CString sql;
        sql.Format("INSERT INTO MASTER (MST_RECNO, MST_PARENT, MST_SORT, MST_ROOT, EMS_RECNO, MST_NAME) "
                   "VALUES (%ld, %ld, %ld, %ld, 1, '%s')",
                   no, parent, sort, root, name);
        Exec(sql);
    }
    // "parent|sort|root" of the nodes of that name (root -1: the node's own
    // number), as the engine's client sees them.
    std::vector<std::string> Rows(const char* name)
    {
        return dbms_testing::ClientQuery(*m_test, "SELECT MST_PARENT, MST_SORT, CASE WHEN MST_ROOT = MST_RECNO THEN -1 "
                                                  "ELSE MST_ROOT END FROM MASTER WHERE MST_NAME = '" +
                                                      dbms::ToUtf8(name) + "' ORDER BY MST_RECNO");
    }
    std::string Count(const char* sql)
    {
        auto rows = dbms_testing::ClientQuery(*m_test, sql);
        return rows.empty() ? "" : rows[0];
    }
    int m_set = -1;
};

TEST_P(RefCatalogTest, SelectionDialogChoosesANode)
{
    CDBSystem::m_pdb = &db;
    CDBSystem system(NULL, &db, 1, 0, 0);
    EXPECT_EQ(IdMaster(), 0);
    EXPECT_EQ(StrMaster(), "");
    AfxTestHook hook;
    // Before a node is chosen OK gives none.
    hook.AnswerDialog(131, [](CDialog* dlg) {
        CTreeCtrl* cats = Tree(dlg, 1099);
        EXPECT_EQ(cats->GetCount(), 1u);
        cats->SelectItem(cats->GetRootItem());
        return AfxTestHook::Click(dlg, IDOK);
    });
    EXPECT_EQ(DlgMaster(NULL, &system), IDOK);
    EXPECT_EQ(IdMaster(), 0);

    hook.AnswerDialog(131, [](CDialog* dlg) {
        CTreeCtrl* cats = Tree(dlg, 1099);
        cats->SelectItem(cats->GetRootItem());
        CTreeCtrl* nodes = Tree(dlg, 1003);
        HTREEITEM top = nodes->GetRootItem();
        EXPECT_EQ(nodes->GetItemText(top), "道路土工");
        EXPECT_EQ(Children(nodes, top), (std::vector<std::string>{"掘削工", "盛土工"}));
        nodes->SelectItem(Find(nodes, "盛土工"));
        return AfxTestHook::Click(dlg, IDOK);
    });
    EXPECT_EQ(DlgMaster(NULL, &system), IDOK);
    EXPECT_EQ(IdMaster(), 3);
    EXPECT_EQ(StrMaster(), "盛土工");

    hook.AnswerDialog(131, IDCANCEL);
    EXPECT_EQ(DlgMaster(NULL, &system), IDCANCEL);
    EXPECT_EQ(IdMaster(), 3);
}

TEST_P(RefCatalogTest, EditorNamesMovesCopiesAndDeletesNodesInTheCallersTransaction)
{
    AfxTestHook hook;
    hook.AnswerDialog(169, [this](CDialog* dlg) {
        auto* sets = static_cast<CComboBox*>(dlg->GetDlgItem(4000));
        CString set;
        sets->GetLBText(sets->GetCurSel(), set);
        EXPECT_EQ(set, "国土交通省");
        EXPECT_FALSE(dlg->GetDlgItem(IDOK)->IsWindowEnabled());
        CTreeCtrl* cats = Tree(dlg, 1097);
        CTreeCtrl* t = Tree(dlg, 1003);
        cats->SelectItem(Find(cats, "道路"));
        HTREEITEM root = t->GetRootItem();
        EXPECT_EQ(t->GetItemText(root), "道路");

        // Two new categories under the root keep their proposed names.
        for (int i = 0; i < 2; ++i) {
            t->SelectItem(root);
            AfxTestHook::Click(dlg, 1077);
            EndEdit(t);
        }
        EXPECT_EQ(Children(t, root), (std::vector<std::string>{"道路土工", "舗装工", "新規工事区分", "新規工事区分1"}));

        // A sibling's name is refused, and so is an empty one; editing goes on.
        t->SelectItem(Find(t, "掘削工"));
        AfxTestHook::Click(dlg, 1078);
        EndEdit(t, "盛土工");
        EndEdit(t, "  ");
        EndEdit(t, "土砂掘削工");
        EXPECT_TRUE(Find(t, "土砂掘削工"));

        // Moves: onto another tree, onto the node's own descendant (refused).
        Drag(dlg, t, Find(t, "盛土工"), Find(t, "舗装工"), false);
        EXPECT_EQ(Children(t, Find(t, "舗装工")), (std::vector<std::string>{"表層", "盛土工"}));
        Drag(dlg, t, Find(t, "道路土工"), Find(t, "土砂掘削工"), false);
        EXPECT_EQ(Children(t, Find(t, "道路土工")), (std::vector<std::string>{"土砂掘削工"}));
        // A copy with Ctrl: new rows, the source stays.
        Drag(dlg, t, Find(t, "舗装工"), Find(t, "新規工事区分"), true);
        EXPECT_EQ(Children(t, Find(t, "新規工事区分")), (std::vector<std::string>{"舗装工"}));
        EXPECT_EQ(Children(t, root).size(), 4u);

        // Deleting a node renumbers the siblings left.
        t->SelectItem(Find(t, "道路土工"));
        AfxTestHook::Click(dlg, 1079);
        EXPECT_EQ(Children(t, root), (std::vector<std::string>{"舗装工", "新規工事区分", "新規工事区分1"}));
        EXPECT_TRUE(dlg->GetDlgItem(IDOK)->IsWindowEnabled());
        return AfxTestHook::Click(dlg, IDOK);
    });
    db.BeginTrans();
    EXPECT_EQ(EditMaster(NULL, &db, 0, 0, 0), IDOK);
    db.CommitTrans();

    // The refusals named the level of the node.
    std::vector<std::string> boxes;
    for (auto& r : hook.Shown())
        if (r.kind == AfxShownRecord::MessageBox) boxes.push_back(r.text);
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "名称を変更できません。既に同じ工種名が存在します。別な名称を入力してください。",
                         "名称を変更できません。工種名が空白です。空白以外の名称を入力してください。"}));
    // What is stored, seen from outside: parent, sort and root of each node.
    // New rows take the next numbers: 6 and 7 the new categories, 8 to 10
    // the copy of 舗装工 with 表層 and 盛土工.
    using Rowset = std::vector<std::string>;
    EXPECT_EQ(Rows("新規工事区分"), (Rowset{"0|2|-1"}));
    EXPECT_EQ(Rows("新規工事区分1"), (Rowset{"0|3|-1"}));
    EXPECT_EQ(Rows("舗装工"), (Rowset{"0|1|-1", "6|1|6"}));
    EXPECT_EQ(Rows("表層"), (Rowset{"4|1|4", "8|1|6"}));
    EXPECT_EQ(Rows("盛土工"), (Rowset{"4|2|4", "8|2|6"}));
    EXPECT_EQ(Rows("道路土工"), Rowset{});
    EXPECT_EQ(Rows("土砂掘削工"), Rowset{});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MASTER"), "8");
}

TEST_P(RefCatalogTest, CancelledEditorLeavesNothingOnRollback)
{
    AfxTestHook hook;
    hook.AnswerMessageBox(IDNO);
    hook.AnswerMessageBox(IDYES);
    hook.AnswerDialog(169, [](CDialog* dlg) {
        CTreeCtrl* cats = Tree(dlg, 1097);
        // A new business category, then the old one deleted after a "No".
        AfxTestHook::Click(dlg, 1069);
        EndEdit(cats);
        EXPECT_EQ(cats->GetItemText(cats->GetSelectedItem()), "新規事業区分");
        cats->SelectItem(Find(cats, "道路"));
        AfxTestHook::Click(dlg, 1076);
        EXPECT_TRUE(Find(cats, "道路"));
        AfxTestHook::Click(dlg, 1076);
        EXPECT_FALSE(Find(cats, "道路"));
        EXPECT_EQ(Tree(dlg, 1003)->GetCount(), 0u);
        return AfxTestHook::Click(dlg, IDCANCEL);
    });
    db.BeginTrans();
    EXPECT_EQ(EditMaster(NULL, &db, 0, 0, 0), IDCANCEL);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM MASTER"), "0");
    EXPECT_EQ(Raw("SELECT EMS_NAME FROM ENTMASTER"), "新規事業区分");
    db.Rollback();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MASTER"), "5");
    EXPECT_EQ(Count("SELECT EMS_NAME FROM ENTMASTER"), dbms::ToUtf8("道路"));
    std::vector<std::string> boxes;
    for (auto& r : hook.Shown())
        if (r.kind == AfxShownRecord::MessageBox) boxes.push_back(r.text);
    EXPECT_EQ(boxes, std::vector<std::string>(2, "この項目に関連する工事区分も削除されます。よろしいですか？"));
}

TEST_P(RefCatalogTest, AddToBoxNeedsAConstructionAndReadOnlyChangesNothing)
{
    AfxTestHook hook;
    hook.AnswerDialog(169, [](CDialog* dlg) {
        CTreeCtrl* cats = Tree(dlg, 1097);
        CTreeCtrl* t = Tree(dlg, 1003);
        cats->SelectItem(Find(cats, "道路"));
        // A childless node below the root makes no box; a node with children does.
        t->SelectItem(t->GetRootItem());
        AfxTestHook::Click(dlg, 1077);
        EndEdit(t);
        EXPECT_FALSE(dlg->GetDlgItem(3)->IsWindowEnabled());
        t->SelectItem(Find(t, "道路土工"));
        EXPECT_TRUE(dlg->GetDlgItem(3)->IsWindowEnabled());
        return AfxTestHook::Click(dlg, 3);
    });
    EXPECT_EQ(EditMaster(NULL, &db, 7, 0, 0), 10);
    EXPECT_EQ(IdMaster(), 1);

    hook.AnswerDialog(169, [](CDialog* dlg) {
        CTreeCtrl* cats = Tree(dlg, 1097);
        CTreeCtrl* t = Tree(dlg, 1003);
        cats->SelectItem(Find(cats, "道路"));
        t->SelectItem(Find(t, "掘削工"));
        for (UINT id : {1069u, 1075u, 1076u, 1077u, 1078u, 1079u, 3u})
            EXPECT_FALSE(dlg->GetDlgItem(id)->IsWindowEnabled()) << id;
        EXPECT_EQ(t->EditLabel(Find(t, "掘削工")), nullptr);
        Drag(dlg, t, Find(t, "掘削工"), Find(t, "舗装工"), false);
        EXPECT_EQ(Children(t, Find(t, "舗装工")), (std::vector<std::string>{"表層"}));
        return AfxTestHook::Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(EditMaster(NULL, &db, 7, 0, 1), IDCANCEL);
}

TEST_P(RefCatalogTest, HighwayMasterIsReadOnRequest)
{
    // A construction under the highway owner's standard, whose master set
    // is not there yet.
    AddConstruction(7, "高速道路", "日本道路公団", 70, 71);
    AfxTestHook hook;
    hook.AnswerMessageBox(IDYES, "日本道路公団用の体系データが読み込まれていません。");
    hook.AnswerDialog(169, [](CDialog* dlg) {
        auto* sets = static_cast<CComboBox*>(dlg->GetDlgItem(4000));
        CString set;
        sets->GetLBText(sets->GetCurSel(), set);
        EXPECT_EQ(set, "日本道路公団");
        CTreeCtrl* cats = Tree(dlg, 1097);
        std::vector<std::string> names;
        for (HTREEITEM i = cats->GetRootItem(); i; i = cats->GetNextSiblingItem(i))
            names.push_back((LPCTSTR)cats->GetItemText(i));
        EXPECT_EQ(names, (std::vector<std::string>{"道路建設", "道路維持"}));
        cats->SelectItem(cats->GetRootItem());
        CTreeCtrl* t = Tree(dlg, 1003);
        EXPECT_EQ(Children(t, Find(t, "アスファルト舗装工")),
                  (std::vector<std::string>{"下層路盤", "上層路盤", "基層", "表層"}));
        return AfxTestHook::Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(EditMaster(NULL, &db, 7, 4, 0), IDCANCEL);
    EXPECT_EQ(hook.PendingAnswers(), 0u);
}

INSTANTIATE_ON_BOTH_ENGINES(RefCatalogTest);
