// Photo boxes and drawing boxes of a construction, business masters and
// the trees made from them, on both engines.
#include "records_env.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class BoxesTest : public RecordsTest {
protected:
    // A master item row under a parent (0 for a root), its number.
    long Item(CEntMaster& ems, const char* name, long parent, long root, int sort)
    {
        CMaster* m = ems.Create(name);
        EXPECT_NE(m, nullptr);
        if (!m) return 0;
        long id = m->ID();
        m->Init(0);
        int p = (int)parent, r = (int)(root ? root : id), s = sort;
        m->SetField("MST_PARENT", p);
        m->SetField("MST_ROOT", r);
        m->SetField("MST_SORT", s);
        m->Exit();
        delete m;
        return id;
    }
    static std::vector<std::string> Children(TREEITEM* node)
    {
        std::vector<std::string> names;
        for (TREEITEM* c = node ? node->pChild : nullptr; c; c = c->pNext) names.push_back(c->pszName);
        return names;
    }
};

TEST_P(BoxesTest, MasterTreesAndTheBoxesMadeFromThem)
{
    Exec("INSERT INTO ENTMASTER (EMS_RECNO, EMS_TYPE, EMS_NAME) VALUES (1, 0, '土木')");
    CEntMaster ems(1, &db);
    ems.Init();
    EXPECT_EQ(ems.Name(), "土木");
    long road = Item(ems, "道路改良", 0, 0, 0);
    long earth = Item(ems, "土工", road, road, 1);
    Item(ems, "舗装", road, road, 0);
    long dig = Item(ems, "掘削", earth, road, 0);
    Item(ems, "盛土", earth, road, 1);
    // A row whose parent is gone, read after all the others, is left out.
    Item(ems, "迷子", 9999, road, 0);
    ems.Exit();
    ems.Init();
    ASSERT_EQ(ems.Count(), 1);   // root items only
    EXPECT_EQ(ems.GetRootCount(road), 6);

    CMaster* top = ems.Item(0);
    top->Init(1);
    TREEITEM* tree = top->GetTreeItem();
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(tree->pszName, "道路改良");
    EXPECT_EQ(Children(tree), (std::vector<std::string>{"舗装", "土工"}));
    EXPECT_EQ(Children(tree->pChild->pNext), (std::vector<std::string>{"掘削", "盛土"}));
    top->Exit();

    // A deeper item keeps only the path down to it and its own subtree.
    CMaster leaf(dig, &db);
    leaf.Init(1);
    tree = leaf.GetTreeItem();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Children(tree), (std::vector<std::string>{"土工"}));
    EXPECT_EQ(Children(tree->pChild), (std::vector<std::string>{"掘削"}));
    leaf.Exit();
    EXPECT_EQ(leaf.GetTreeItem(), nullptr);

    // A construction made with the master gets its boxes from the tree.
    CConstruction* con = m_ent->CreateItem("国道改良工事", top, 1);
    ASSERT_NE(con, nullptr);
    con->Init(1, 1);
    EXPECT_EQ(con->Count(), 5);
    CCabinet* root = con->RootCab();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->CountCab(), 2);
    EXPECT_EQ(root->NameCab(0), "舗装");
    CCabinet* earthBox = root->FindByNameCab("土工");
    ASSERT_NE(earthBox, nullptr);
    ASSERT_EQ(earthBox->CountCab(), 2);
    CCabinet* digBox = earthBox->FindByNameCab("掘削");
    ASSERT_NE(digBox, nullptr);
    EXPECT_EQ(digBox->GetTreeLevel(), 3);
    CString path;
    digBox->GetTreePath(path, 0);
    EXPECT_EQ(path, "\\土工\\掘削");
    digBox->GetTreePath(path, 1);
    EXPECT_EQ(path, "国道改良工事\\土工\\掘削");
    CString sql;
    sql.Format("SELECT [工種] || '/' || [種別] FROM CABINET WHERE CAB_RECNO = %ld", digBox->ID());
    EXPECT_EQ(Raw(sql), "土工/掘削");
    EXPECT_TRUE(earthBox->IsChildCab(digBox->ID()));
    EXPECT_FALSE(digBox->IsChildCab(earthBox->ID()));
    con->Exit();
    ems.Exit();
}

// Trees of damaged MASTER rows: linking stops at a row whose parent is
// missing, and a row naming itself (or a descendant) as parent is refused
// instead of looping. Rows are read by parent number, so the missing parent
// 2 is met before the rows under 3.
TEST_P(BoxesTest, MasterTreesOfDamagedRows)
{
    struct Case {
        const char* name;
        const char* rows;   // number,parent,sort,name; ...
        long item;          // the item whose tree is built
        const char* tree;   // the tree in pre-order, "(" and ")" around children
    };
    const Case cases[] = {
        {"missing parent", "1,0,0,R;3,1,0,B;4,2,0,C;5,3,0,D", 1, "R(B)"},
        {"missing parent, item below it", "1,0,0,R;3,1,0,B;4,2,0,C;5,3,0,D", 5, "R(B)"},
        {"own parent", "1,0,0,R;3,1,0,B;4,4,0,E", 4, "R(B)"},
        {"parent below itself", "1,0,0,R;3,1,0,B;6,7,0,F;7,6,0,G", 6, "R(B)"},
        {"sound", "1,0,0,R;3,1,1,B;4,1,0,A;5,3,0,D", 1, "R(A,B(D))"},
    };
    Exec("INSERT INTO ENTMASTER (EMS_RECNO, EMS_TYPE, EMS_NAME) VALUES (1, 0, 'E')");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("DELETE FROM MASTER");
        for (const char* at = c.rows; *at;) {
            long no = 0, parent = 0, sort = 0;
            char name[8] = "";
            int used = 0;
            ASSERT_EQ(sscanf(at, "%ld,%ld,%ld,%7[^;]%n", &no, &parent, &sort, name, &used), 4);
            CString sql;
            sql.Format("INSERT INTO MASTER (MST_RECNO, MST_PARENT, MST_SORT, MST_ROOT, EMS_RECNO, MST_NAME) VALUES "
                       "(%ld, %ld, %ld, 1, 1, '%s')",
                       no, parent, sort, name);
            Exec(sql);
            at += used;
            if (*at == ';') ++at;
        }
        CMaster item(c.item, &db);
        item.Init(1);
        TREEITEM* tree = item.GetTreeItem();
        ASSERT_NE(tree, nullptr);
        std::function<std::string(TREEITEM*)> show = [&](TREEITEM* n) {
            std::string text = n->pszName ? n->pszName : "?";
            if (!n->pChild) return text;
            text += "(";
            for (TREEITEM* k = n->pChild; k; k = k->pNext) text += show(k) + (k->pNext ? "," : "");
            return text + ")";
        };
        EXPECT_EQ(show(tree), c.tree);
        item.Exit();
    }
}

// Building the tree of a deep item frees the names of every subtree off its
// path, all siblings included (the nodes stay in their array).
TEST_P(BoxesTest, AnItemsTreeFreesTheSubtreesOffItsPath)
{
    Exec("INSERT INTO ENTMASTER (EMS_RECNO, EMS_TYPE, EMS_NAME) VALUES (1, 0, 'E')");
    Exec("INSERT INTO MASTER (MST_RECNO, MST_PARENT, MST_SORT, MST_ROOT, EMS_RECNO, MST_NAME) VALUES "
         "(1, 0, 0, 1, 1, 'R'), (2, 1, 0, 1, 1, 'A'), (3, 1, 1, 1, 1, 'B'), (4, 2, 0, 1, 1, 'A1'), "
         "(5, 2, 1, 1, 1, 'A2'), (6, 2, 2, 1, 1, 'A3')");
    CMaster b(3, &db);
    b.Init(1);
    TREEITEM* tree = b.GetTreeItem();
    ASSERT_NE(tree, nullptr);
    std::vector<std::string> named;
    for (int i = 0; i < 6; ++i)
        if (tree[i].pszName) named.push_back(tree[i].pszName);
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, (std::vector<std::string>{"B", "R"}));
    b.Exit();
}

TEST_P(BoxesTest, NewBoxesAreNumberedPlacedAndClassified)
{
    CConstruction* con = NewConstruction("工事A");
    ASSERT_NE(con, nullptr);
    CCabinet* root = con->RootCab();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->IsRootCab());
    ASSERT_NE(con->TrashBox(), nullptr);
    EXPECT_TRUE(con->TrashBox()->IsTrashBox());

    // Unnamed boxes: the default name, then numbered after the highest.
    CCabinet* a = root->CreateCab(NULL, 0);
    CCabinet* b = root->CreateCab(NULL, 0);
    CCabinet* c = root->CreateCab("", 0);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->Name(), "新規写真箱");
    EXPECT_EQ(b->Name(), "新規写真箱1");
    EXPECT_EQ(c->Name(), "新規写真箱2");
    // A name in use, and numbered names beside it.
    CCabinet* p = root->CreateCab("写真", 0);
    root->CreateCab("写真", 0);   // 写真1
    CCabinet* q7 = root->CreateCab("写真7", 0);
    CCabinet* q = root->CreateCab("写真", 0);
    ASSERT_TRUE(p && q7 && q);
    EXPECT_EQ(q->Name(), "写真8");
    // Full-width letters and digits are stored in their single-byte forms.
    CCabinet* w = root->CreateCab("ＡＢ１", 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Name(), "AB1");

    // Order among the siblings, as stored.
    CString sql;
    sql.Format("SELECT CAB_SORT FROM CABINET WHERE CAB_RECNO = %ld", a->ID());
    EXPECT_EQ(Raw(sql), "0");
    sql.Format("SELECT CAB_SORT FROM CABINET WHERE CAB_RECNO = %ld", p->ID());
    EXPECT_EQ(Raw(sql), "3");
    EXPECT_EQ(con->FindByPID(q->ID()), root);

    // Name checks.
    EXPECT_EQ(a->IsRightCabName("", NULL), 0);
    EXPECT_EQ(a->IsRightCabName("写真", NULL), 0);
    EXPECT_NE(a->IsRightCabName("新しい名前", NULL), 0);
    EXPECT_NE(root->IsRightCabName("何でも", NULL), 0);

    // With box names driving the classification, a level-3 box sets 種別
    // of itself, of the boxes below it and of all their photos.
    CDBSystem::m_EditCab = 1;
    CCabinet* kind = a->CreateCab("種別A", 1);
    ASSERT_NE(kind, nullptr);
    CCabinet* below = kind->CreateCab("細別A", 1);
    ASSERT_NE(below, nullptr);
    sql.Format("SELECT [工種] || '/' || [種別] || '/' || [細別] FROM CABINET WHERE CAB_RECNO = %ld", below->ID());
    EXPECT_EQ(Raw(sql), "新規写真箱/種別A/細別A");
    below->Init(1);
    ASSERT_NE(below->CreatePic("photo.jpg"), nullptr);
    below->Exit();
    kind->Init(0);
    CString renamed = "種別'B";   // a quote in the value
    EXPECT_EQ(kind->SetField("CAB_NAME", renamed), 1);
    kind->Exit();
    EXPECT_EQ(kind->Name(), "種別'B");
    EXPECT_EQ(a->FindByNameCab("種別'B"), kind);
    sql.Format("SELECT [種別] FROM CABINET WHERE CAB_RECNO = %ld", below->ID());
    EXPECT_EQ(Raw(sql), "種別'B");
    sql.Format("SELECT [種別] FROM PICTURE WHERE CAB_RECNO = %ld", below->ID());
    EXPECT_EQ(Raw(sql), "種別'B");
    // Renaming the root changes no classification.
    root->Init(0);
    CString rootName = "工事A改";
    root->SetField("CAB_NAME", rootName);
    root->Exit();
    sql.Format("SELECT COUNT(*) FROM CABINET WHERE [工種] = '工事A改'");
    EXPECT_EQ(Raw(sql), "0");

    // A child row is deleted from its parent; the others keep their order.
    EXPECT_EQ(root->DeleteCab(b), 1);
    EXPECT_EQ(root->FindByNameCab("新規写真箱1"), nullptr);
    EXPECT_EQ(root->NameCab(0), "新規写真箱");
    EXPECT_EQ(root->NameCab(1), "新規写真箱2");
    sql.Format("SELECT COUNT(*) FROM CABINET WHERE CAB_RECNO = %ld", b->ID());
    EXPECT_EQ(Raw(sql), "0");
    con->Exit();
}

TEST_P(BoxesTest, UseCountersAndPhotoCounts)
{
    CConstruction* con = NewConstruction("工事B");
    ASSERT_NE(con, nullptr);
    CCabinet* box = con->RootCab()->CreateCab("箱", 0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetCount(), 0);
    EXPECT_EQ(box->IncCount(), 1);
    EXPECT_EQ(box->IncCount(), 2);
    EXPECT_EQ(box->DecCount(), 1);

    box->Init(1);
    box->SetPicPart("施工状況写真");
    box->CreatePic("a.jpg");
    box->CreatePic("b.jpg");
    box->SetPicPart("その他");
    box->CreatePic("c.jpg");
    box->SetPicPart("");
    box->CreatePic("d.jpg");
    box->Exit();
    EXPECT_EQ(box->CountPicture(), 4);
    EXPECT_EQ(box->CountPartPic("施工状況写真"), 2);
    EXPECT_EQ(box->CountPartPic(""), 4);
    // The last category stands for every photo of no other category.
    EXPECT_EQ(box->CountPartPic("その他"), 2);
    EXPECT_EQ(box->CountPartPic("どれでもない"), 2);
    con->Exit();
}

TEST_P(BoxesTest, BoxLockAcrossConnectionsAndAfterTheHolderEnds)
{
    CConstruction* con = NewConstruction("工事C");
    ASSERT_NE(con, nullptr);
    CCabinet* box = con->RootCab()->CreateCab("箱", 0);
    ASSERT_NE(box, nullptr);
    box->Init(1);
    CPicture* pic = box->CreatePic("a.jpg");
    box->Exit();
    ASSERT_NE(pic, nullptr);
    CString free;
    box->GetOwnerName(free);
    EXPECT_EQ(free, "他のネットワークユーザ");
    EXPECT_EQ(box->IsLock(), 0);
    EXPECT_EQ(box->SetLock(), 1);
    EXPECT_EQ(box->IsLock(), 1);

    // A second client sees the box held by a live connection.
    auto other = std::make_unique<CDatabase>();
    OpenClient(*other, PB_APP_NAME);
    Become(*other);
    CString otherId = CDBSystem::m_connect_id;
    CCabinet theirs(box->ID(), con, other.get());
    EXPECT_EQ(theirs.IsLock(), 2);
    EXPECT_EQ(theirs.SetLock(), 0);
    // Marks on the photos: the other client marks them, this one may then
    // not move photos of the box until that client has gone.
    EXPECT_TRUE(SQL_SUCCEEDED(theirs.CBCabinet::SetLock()));

    Become(db);
    EXPECT_EQ(box->CanMovePic(), 0);
    EXPECT_EQ(box->CBCabinet::IsLock(), 1);
    // A user without the right to change photos counts as holding it.
    CDBSystem::m_pic_perm = 1;
    EXPECT_EQ(box->IsLock(), 3);
    CDBSystem::m_pic_perm = 0xF;

    // The holder's connection ends: its marks no longer count.
    Drop(other, otherId);
    EXPECT_EQ(box->CanMovePic(), 1);
    EXPECT_EQ(box->CBCabinet::IsLock(), 0);
    EXPECT_EQ(box->ClearLock(), 1);
    EXPECT_EQ(box->IsLock(), 0);

    auto third = std::make_unique<CDatabase>();
    OpenClient(*third, PB_APP_NAME);
    Become(*third);
    CString thirdId = CDBSystem::m_connect_id;
    {
        CCabinet again(box->ID(), con, third.get());
        EXPECT_EQ(again.SetLock(), 1);
    }
    Become(db);
    EXPECT_EQ(box->IsLock(), 2);
    Drop(third, thirdId);
    // Its holder gone, the lock is free and taken over.
    EXPECT_EQ(box->IsLock(), 0);
    EXPECT_EQ(box->SetLock(), 1);
    EXPECT_EQ(box->IsConnect(), 1);
    con->Exit();
}

TEST_P(BoxesTest, DrawingBoxTree)
{
    CConstruction* con = NewConstruction("工事D");
    ASSERT_NE(con, nullptr);
    // The first load makes the root drawing box, the second finds it.
    EXPECT_EQ(con->GetItemInfoDra(con->ID()), 1);
    ASSERT_NE(con->RootDraCab(), nullptr);
    EXPECT_EQ(con->RootDraCab()->Name(), "参考図箱");
    CString sql;
    sql.Format("SELECT COUNT(*) || '/' || MIN(DCB_PARENT) || '/' || MIN(DCB_SORT) FROM DRAFTCAB WHERE CON_RECNO = %ld",
               con->ID());
    EXPECT_EQ(Raw(sql), "1/-1/0");
    EXPECT_EQ(con->GetItemInfoDra(con->ID()), 1);
    EXPECT_EQ(Raw(sql), "1/-1/0");

    CDraCab* root = con->RootDraCab();
    EXPECT_EQ(con->FindByPIDDra(root->ID()), nullptr);
    CDraCab* a = root->CreateCab(NULL);
    CDraCab* a3 = root->CreateCab("新規参考図箱3");
    CDraCab* a4 = root->CreateCab("");
    CDraCab* x = root->CreateCab("平面図");
    CDraCab* x1 = root->CreateCab("平面図");
    ASSERT_TRUE(a && a3 && a4 && x && x1);
    EXPECT_EQ(a4->Name(), "新規参考図箱4");
    EXPECT_EQ(x1->Name(), "平面図1");
    CDraCab* deep = x->CreateCab("詳細");
    CDraCab* deeper = deep->CreateCab("部分");
    ASSERT_TRUE(deep && deeper);
    CString path;
    deep->GetTreePath(path, 0);
    EXPECT_EQ(path, "\\平面図\\詳細");

    // Reloading links the tree again from the rows.
    EXPECT_EQ(con->GetItemInfoDra(con->ID()), 1);
    CDraCab* plan = con->RootDraCab()->FindByNameCab("平面図");
    ASSERT_NE(plan, nullptr);
    ASSERT_EQ(plan->CountCab(), 1);
    EXPECT_EQ(plan->ItemCab(0)->NameCab(0), "部分");
    // Deleting a box takes the boxes below it, rows and entries.
    const int before = con->m_aryDraCab.GetSize();
    EXPECT_EQ(con->DeleteDraCab(plan), 1);
    EXPECT_EQ(con->m_aryDraCab.GetSize(), before - 3);
    EXPECT_EQ(con->RootDraCab()->FindByNameCab("平面図"), nullptr);
    sql.Format("SELECT COUNT(*) FROM DRAFTCAB WHERE DCB_NAME IN ('平面図', '詳細', '部分')");
    EXPECT_EQ(Raw(sql), "0");
    EXPECT_EQ(con->DeleteDraCabCheck(con->RootDraCab()), 1);
    con->Exit();
}

// A deep chain of boxes: each box's level, and the classification a new box
// takes from its ancestors at levels 2 to 7, also after a box of the chain
// moved up to the root with everything below it.
TEST_P(BoxesTest, DeepChainsKeepLevelsAndClassesThroughMoves)
{
    CConstruction* con = NewConstruction("深い工事");
    ASSERT_NE(con, nullptr);
    std::vector<CCabinet*> chain;
    CCabinet* parent = con->RootCab();
    for (int i = 0; i < 12; ++i) {
        CString name;
        name.Format("段%d", i);
        parent = parent->CreateCab(name, 1);
        ASSERT_NE(parent, nullptr);
        chain.push_back(parent);
    }
    for (int i = 0; i < 12; ++i) EXPECT_EQ(chain[i]->GetTreeLevel(), i + 2) << i;
    auto classes = [&](CCabinet* box) {
        CString sql;
        sql.Format("SELECT [工種] || '/' || [種別] || '/' || [細別] FROM CABINET WHERE CAB_RECNO = %ld", box->ID());
        return Raw(sql);
    };
    CCabinet* leaf = chain[11]->CreateCab("葉", 1);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(classes(leaf), "段0/段1/段2");
    ASSERT_EQ(con->MoveCab(con->RootCab(), chain[3], NULL), 1);
    EXPECT_EQ(chain[3]->GetTreeLevel(), 2);
    EXPECT_EQ(chain[11]->GetTreeLevel(), 10);
    EXPECT_EQ(chain[2]->GetTreeLevel(), 4);
    CCabinet* leaf2 = chain[11]->CreateCab("葉2", 1);
    ASSERT_NE(leaf2, nullptr);
    EXPECT_EQ(leaf2->GetTreeLevel(), 11);
    EXPECT_EQ(classes(leaf2), "段3/段4/段5");
    con->Exit();
}

INSTANTIATE_ON_BOTH_ENGINES(BoxesTest);
