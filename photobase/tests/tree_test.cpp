// The photo box tree of a construction on both engines: new constructions,
// boxes from a business master, lookups, moving and deleting boxes, the
// rename of a construction, tree paths, picture counts and automatic
// titles.
#include "Cabinet.h"
#include "Construction.h"
#include "DBSystem.h"
#include "Enterprise.h"
#include "PicPart.h"
#include "Picture.h"
#include "SiteFieldsExports.h"
#include "rectest.h"

// Each test starts with enterprise 1 and construction 5 in the table. The helpers write plain SQL
// past the CConstruction objects, so boxes have to be inserted before Init for a construction to
// know them.
class TreeTest : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        // A return in the base SetUp leaves only that function, so a skip or failure there has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // These settings are static members shared by the whole process. They are cleared here and
        // again in TearDown, so a value set by one test does not reach the next.
        CDBSystem::m_EditCab = 0;
        CDBSystem::m_AutoTitle = 0;
        Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
        Exec("INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, [工事名称]) VALUES (5, 1, '工事')");
    }
    void TearDown() override
    {
        CDBSystem::m_EditCab = 0;
        CDBSystem::m_AutoTitle = 0;
        RecordsTest::TearDown();
    }
    // Parent 0 makes a root box and parent -1 a trash box. A non-empty cls is raw SQL that starts
    // with a comma and holds three values, such as ", 'A', 'B', 'C'"; the three classification
    // columns are named only then, so that columns and values match. The name goes in unescaped
    // and must not hold a quote.
    void Box(long id, long parent, int sort, const char* name, const char* cls = "")
    {
        CString sql;
        sql.Format("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, CAB_PARENT, CAB_SORT, CAB_NAME%s) VALUES (%ld, 5, %ld, %d, "
                   "'%s'%s)",
                   *cls ? ", [工種], [種別], [細別]" : "", id, parent, sort, name, cls);
        Exec(sql);
    }
    void Pic(long id, long box, const char* part = nullptr)
    {
        CString sql;
        // Without a part the column becomes a real NULL, not an empty text. The temporary CString
        // lives until the end of this statement, so its pointer is valid during Format.
        sql.Format("INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, CAB_RECNO, [写真区分]) VALUES (%ld, 5, %ld, %s)", id, box,
                   part ? (LPCTSTR)("'" + CString(part) + "'") : "NULL");
        Exec(sql);
    }
    // The column is put in brackets because some names, such as 写真-大分類, hold a hyphen that SQL
    // would read as a minus.
    std::string Col(const char* column, const char* table, const char* key, long id)
    {
        return Raw((std::string("SELECT [") + column + "] FROM " + table + " WHERE " + key + " = " + std::to_string(id))
                       .c_str());
    }
    // root 50 > P 52 > A 54; root > Q 53 > A 55, A1 56; trash 51.
    void Tree()
    {
        // The names are chosen for clashes: P and Q both hold an A, and Q also holds an A1, so the
        // A of P can keep neither its name nor take the first number when it moves to Q.
        Box(50, 0, 0, "工事");
        Box(51, -1, 0, "ごみ箱");
        Box(52, 50, 0, "P");
        Box(53, 50, 1, "Q");
        Box(54, 52, 0, "A");
        Box(55, 53, 0, "A");
        Box(56, 53, 1, "A1");
    }
};

TEST_P(TreeTest, NewConstructionGetsRootAndTrashBox)
{
    CConstruction con(5, nullptr, nullptr, &db);
    con.Init(0, 0);
    EXPECT_EQ(con.Count(), 0);
    EXPECT_EQ(con.ItemCab(0), nullptr);
    EXPECT_EQ(con.FindByID(1), nullptr);
    // The name is normalised and cut to the box name's size, never inside
    // a character.
    std::string name = "ＡＢＣ" + std::string(250, 'x') + "漢字";
    // The three wide letters shrink to ABC, which with 250 x makes 253 bytes. The next character
    // would begin at byte 254 and not fit as a whole, so the name ends at 253.
    CCabinet* root = con.CreateCab(name.c_str());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name().Left(4), "ABCx");
    EXPECT_EQ(root->Name().GetLength(), 253);
    ASSERT_NE(con.TrashBox(), nullptr);
    EXPECT_STREQ(con.TrashBox()->Name(), "ごみ箱");
    con.Exit();
    con.Init(0, 0);
    // The count leaves out the trash box: two rows are stored, but only the root is counted.
    ASSERT_EQ(con.Count(), 1);
    EXPECT_EQ(con.RootCab()->Name().GetLength(), 253);
    EXPECT_EQ(Col("CAB_PARENT", "CABINET", "CAB_RECNO", con.TrashBoxID()), "-1");
    EXPECT_EQ(Col("写真-大分類", "CABINET", "CAB_RECNO", con.RootID()), "工事");
    // FindByPID takes the number of a box and returns its parent, so it has nothing to return for
    // the root and the trash box.
    EXPECT_EQ(con.FindByPID((int)con.RootID()), nullptr);
    EXPECT_EQ(con.FindByPID((int)con.TrashBoxID()), nullptr);
    con.Exit();
}

TEST_P(TreeTest, BoxesFromABusinessMasterMergeWithBoxesOfTheSameName)
{
    // 道路改良 > 土工 > 掘削工; 道路改良 > 舗装工 > 表層 > 上層 > 最上層.
    const char* items[] = {"(1, 0, 0, 1, '道路改良')", "(2, 1, 0, 1, '土工')", "(3, 2, 0, 1, '掘削工')",
                           "(4, 1, 1, 1, '舗装工')",   "(5, 4, 0, 1, '表層')", "(6, 5, 0, 1, '上層')",
                           "(7, 6, 0, 1, '最上層')"};
    // The values are number, parent, sort, root and name. Parents come before their children, and
    // parent 0 marks the top node.
    for (const char* i : items)
        Exec((std::string("INSERT INTO MASTER (MST_RECNO, MST_PARENT, MST_SORT, MST_ROOT, MST_NAME) VALUES ") + i).c_str());
    Exec("INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, [工事名称]) VALUES (6, 1, '新工事')");
    CMaster master(1, &db);
    CConstruction con(6, nullptr, &master, &db);
    // The count is read before Init, so the constructor itself has already written the boxes. The
    // top node of the master becomes the root box and takes the construction's name, which leaves
    // six of the seven nodes.
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM CABINET WHERE CON_RECNO = 6"), "8");   // root, trash and six
    con.Init(0, 0);
    ASSERT_NE(con.RootCab(), nullptr);
    EXPECT_STREQ(con.RootCab()->Name(), "新工事");
    CCabinet* top = con.FindByTree("新工事\\舗装工\\表層\\上層");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(con.FindByTree("x\\舗装工\\表層\\上層"), top);   // the first element is not compared
    EXPECT_EQ(con.FindByTree("ごみ箱"), con.TrashBox());
    EXPECT_EQ(con.FindByTree("新工事\\舗装工\\なし"), nullptr);
    // The three levels below the root fill 工種, 種別 and 細別 in turn, and a level not reached stays
    // NULL. A fourth level has no column of its own: 最上層 carries the same three values as its
    // parent 上層.
    struct Case {
        const char* path;
        const char* kou;
        const char* syu;
        const char* sai;
    } cases[] = {
        {"r\\土工", "土工", "<null>", "<null>"},
        {"r\\土工\\掘削工", "土工", "掘削工", "<null>"},
        {"r\\舗装工\\表層\\上層", "舗装工", "表層", "上層"},
        {"r\\舗装工\\表層\\上層\\最上層", "舗装工", "表層", "上層"},
    };
    for (const Case& c : cases) {
        CCabinet* box = con.FindByTree(c.path);
        ASSERT_NE(box, nullptr) << c.path;
        EXPECT_EQ(Col("工種", "CABINET", "CAB_RECNO", box->ID()), c.kou) << c.path;
        EXPECT_EQ(Col("種別", "CABINET", "CAB_RECNO", box->ID()), c.syu) << c.path;
        EXPECT_EQ(Col("細別", "CABINET", "CAB_RECNO", box->ID()), c.sai) << c.path;
    }
    // Again below the root: every node meets a box of its name.
    EXPECT_NE(con.CreateTree(&master, con.RootCab()), nullptr);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM CABINET WHERE CON_RECNO = 6"), "8");
    // Not below the trash box.
    EXPECT_EQ(con.CreateTree(&master, con.TrashBox()), nullptr);
    // Box paths on demand.
    const char* path[] = {"舗装工", "基層", NULL};
    // 舗装工 exists but has no 基層, so the first call makes just that box and the second finds it
    // again. The list has to end with NULL because no length is passed, and an empty list means
    // the root.
    CCabinet* made = con.CreateXmlCab(path);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->Name(), "基層");
    EXPECT_EQ(con.CreateXmlCab(path), made);
    const char* none[] = {NULL};
    EXPECT_EQ(con.CreateXmlCab(none), con.RootCab());
    con.Exit();
}

TEST_P(TreeTest, MovingBoxesRefusesLoopsAndNumbersClashingNames)
{
    Tree();
    CConstruction con(5, nullptr, nullptr, &db);
    con.Init(0, 0);
    CCabinet *root = con.FindByID(50), *p = con.FindByID(52), *q = con.FindByID(53), *a = con.FindByID(54);
    ASSERT_TRUE(root && p && q && a);
    // The destination comes first. Refused are a box into itself, the root, the trash box, a box
    // into the parent it already has, and P into A, which lies inside P. Moving A from P to Q is
    // allowed.
    struct Case {
        CCabinet* dest;
        CCabinet* moved;
        int ok;
    } cases[] = {{p, p, 0}, {q, root, 0}, {q, con.TrashBox(), 0}, {p, a, 0}, {a, p, 0}, {q, a, 1}};
    for (const Case& c : cases) EXPECT_EQ(con.MoveCabCheck(c.dest, c.moved), c.ok);

    CDBSystem::m_EditCab = 1;
    // The photo is added after Init, so the construction has not loaded it. The classification
    // checked below must therefore have been written to the table by the move.
    Pic(1, 54);
    // Q already holds A and A1, so the moved box becomes A2. It goes to the end, at index 2, when
    // no sibling is given.
    ASSERT_EQ(con.MoveCab(q, a, nullptr), 1);
    EXPECT_STREQ(a->Name(), "A2");
    EXPECT_EQ(Col("CAB_NAME", "CABINET", "CAB_RECNO", 54), "A2");
    EXPECT_EQ(Col("CAB_PARENT", "CABINET", "CAB_RECNO", 54), "53");
    EXPECT_EQ(p->CountCab(), 0);
    ASSERT_EQ(q->CountCab(), 3);
    EXPECT_EQ(q->ItemCab(2), a);
    EXPECT_EQ(con.FindByPID(54), q);
    // The classification follows the new place, down to the pictures.
    EXPECT_EQ(Col("工種", "CABINET", "CAB_RECNO", 54), "Q");
    EXPECT_EQ(Col("種別", "CABINET", "CAB_RECNO", 54), "A2");
    EXPECT_EQ(Col("工種", "PICTURE", "PIC_RECNO", 1), "Q");
    EXPECT_EQ(Col("種別", "PICTURE", "PIC_RECNO", 1), "A2");
    // Before a given sibling.
    ASSERT_EQ(con.MoveCab(p, con.FindByID(56), nullptr), 1);
    // P is empty after A has left, so box 56 comes first. Naming 56 as the sibling then puts 55 in
    // front of it, at index 0.
    ASSERT_EQ(con.MoveCab(p, con.FindByID(55), con.FindByID(56)), 1);
    EXPECT_EQ(p->ItemIDCab(0), 55);
    con.Exit();

    // The same tree after a reload.
    con.Init(0, 0);
    EXPECT_EQ(con.FindByPID(54)->ID(), 53);
    EXPECT_EQ(con.FindByTree("r\\Q\\A2"), con.FindByID(54));
    con.Exit();
}

TEST_P(TreeTest, DeletingBoxesRespectsUseCounters)
{
    Tree();
    CConstruction con(5, nullptr, nullptr, &db);
    con.Init(0, 0);
    CCabinet* q = con.FindByID(53);
    CCabinet* child = con.FindByID(56);
    // A box in use also protects the boxes above it: the counter is raised on child 56, yet it is
    // Q that cannot be deleted until the counter is back at 0.
    EXPECT_EQ(child->IncCount(), 1);
    EXPECT_EQ(con.DeleteCabCheck(q), 0);
    EXPECT_EQ(child->DecCount(), 0);
    EXPECT_EQ(con.DeleteCabCheck(q), 1);
    // The sub-boxes go with Q, in the table and in memory, so q and child must not be used after
    // this call.
    EXPECT_EQ(con.DeleteCab(q), 1);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM CABINET WHERE CAB_RECNO IN (53, 55, 56)"), "0");
    EXPECT_EQ(con.FindByID(53), nullptr);
    EXPECT_EQ(con.FindByID(55), nullptr);
    // Of seven boxes three are deleted, and the trash box is not counted: root, P and its A
    // remain.
    EXPECT_EQ(con.Count(), 3);
    EXPECT_EQ(con.RootCab()->CountCab(), 1);
    con.Exit();
}

TEST_P(TreeTest, RenamingTheConstructionRenamesItsRootBox)
{
    Box(50, 0, 0, "工事");
    Box(51, -1, 0, "ごみ箱");
    CEnterprise ent(1, &db);
    ent.Init(0);
    // The construction belongs to the enterprise, so it is not deleted here, and it is closed
    // before ent.Exit.
    CConstruction* con = ent.FindByID(5);
    ASSERT_NE(con, nullptr);
    con->Init(0, 0);
    std::string name = std::string(253, 'x') + "表" + "end";   // byte 254 would be a lead byte
    CString value = name.c_str();
    EXPECT_EQ(con->SetField("工事名称", value), 1);
    EXPECT_STREQ(con->Name(), name.c_str());
    EXPECT_STREQ(ent.ItemName(0), name.c_str());
    // The construction keeps its full name while the box gets the shortened one: 253 x fit, and
    // the two-byte character after them is dropped rather than split.
    EXPECT_EQ(Col("CAB_NAME", "CABINET", "CAB_RECNO", 50), std::string(253, 'x'));
    CString other = "路線";
    // A change of another field must leave the name of the root box alone.
    EXPECT_EQ(con->SetField("路線水系名等", other), 1);
    EXPECT_EQ(Col("CAB_NAME", "CABINET", "CAB_RECNO", 50), std::string(253, 'x'));
    con->Exit();
    // The construction's own row is read after Exit, while the box name above was already in the
    // table before it.
    EXPECT_EQ(Col("工事名称", "CONSTRUCTION", "CON_RECNO", 5), name);
    ent.Exit();
}

TEST_P(TreeTest, TreePathsOfPictures)
{
    Tree();
    Pic(1, 54);
    Pic(2, 50);
    CConstruction con(5, nullptr, nullptr, &db);
    con.Init(0, 0);
    CPicture p1(1, nullptr, &db), p2(2, nullptr, &db), p3(3, nullptr, &db);
    // With 0 the root's name is left out but its backslash stays; with 1 the name is written. A
    // photo directly in the root gives the root's name even with 0, and photo 3, which has no row,
    // gives an empty path.
    EXPECT_STREQ(con.GetTreePath(&p1, 0), "\\P\\A");
    EXPECT_STREQ(con.GetTreePath(&p1, 1), "工事\\P\\A");
    EXPECT_STREQ(con.GetTreePath(&p2, 0), "工事");
    EXPECT_STREQ(con.GetTreePath(&p3, 0), "");
    Exec("UPDATE PICTURE SET [写真タイトル] = NULL, [写真ファイル日本語名] = 'P1.JPG' WHERE PIC_RECNO = 1");
    // A photo without a title is named by its file name in brackets. The caller owns the returned
    // object and deletes it.
    CPicture* named = con.GetByIDPic(1, 1);
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->Name(), "(P1.JPG)");
    EXPECT_EQ(con.FindIDByPic(1), 54);
    delete named;
    con.Exit();
}

TEST_P(TreeTest, PictureCountsPerBoxAndPart)
{
    Tree();
    // The number 40000 is too large for a signed 16-bit value, so counts kept under such a number
    // would miss this box.
    Box(40000, 50, 2, "大きな番号");
    Pic(1, 52, "施工状況写真");
    Pic(2, 52);
    Pic(3, 52, "未定義の区分");
    Pic(4, 54, "施工状況写真");
    Pic(5, 40000, "その他");
    // Two photos of an unsorted box: they count in every part's list.
    Exec("INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, CAB_RECNO, [写真区分]) VALUES (6, -1, 90, 'その他')");
    Exec("INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, CAB_RECNO) VALUES (7, -1, 90)");
    // The photo classifications come from the standard the program has
    // loaded in the construction information library.
    HMODULE lib = LoadLibrary("sitefields.dll");
    if (!lib) GTEST_SKIP() << "the construction information library is not built";
    auto nameDef = (PFN_GetSiteFieldsNameDef)GetProcAddress(lib, "GetSiteFieldsNameDef");
    ASSERT_NE(nameDef, nullptr);
    CStringArray shown, names;
    nameDef(0, 2, &shown, &names);
    CPicPart parts;
    // Two parts are needed at least, because the counts below rely on the last part being another
    // one than 施工状況写真.
    ASSERT_GE(parts.GetSize(), 2);
    CString last = parts[parts.GetSize() - 1].m_strName;
    // A photo of the last part by its name: the last part takes it with the
    // photos of no named part.
    Pic(8, 52, last);

    CConstruction con(5, nullptr, nullptr, &db);
    con.Init(1, 0);
    // Photos 1, 2, 3 and 8 lie in box 52. By part they split into photo 1 alone and the other
    // three under the last part.
    EXPECT_EQ(con.CountPicture(52), 4);
    EXPECT_EQ(con.CountPicture(40000), 1);
    EXPECT_EQ(con.CountPicture(53), 0);
    EXPECT_EQ(con.CountPicture(52, "施工状況写真", &parts), 1);
    EXPECT_EQ(con.CountPicture(52, last, &parts), 3);          // NULL, unknown and its own name
    // Asking for an unknown part finds nothing, although photos with an unknown part count under
    // the last one.
    EXPECT_EQ(con.CountPicture(52, "no such part", &parts), 0);
    EXPECT_EQ(con.CountPicture(52, NULL, &parts), 4);
    // An empty string stands for a NULL part here, which asks for all photos without regard to
    // part.
    for (const CString& part : {CString(), CString("施工状況写真"), last})
        EXPECT_EQ(con.CountPicture(90, part.IsEmpty() ? NULL : (const char*)part, &parts), 2) << (LPCTSTR)part;
    // Mode 0x10 adds the sub-boxes. Box 52 gains photo 4 from box 54, giving two for this part,
    // and the root collects four, one and one, which is six.
    con.SetTreeDspMode(0x10);
    EXPECT_EQ(con.CountPicture(52, "施工状況写真", &parts), 2);   // with the sub-box
    EXPECT_EQ(con.CountPicture(50, NULL, &parts), 6);
    // An emptied box is recounted as 0.
    Exec("DELETE FROM PICTURE WHERE CAB_RECNO = 52");
    // The rows were deleted past the loaded construction, so the recount comes before the single
    // counts are read. Its result of 1 is photo 4 in the sub-box.
    EXPECT_EQ(con.CountPictureAll(52), 1);
    EXPECT_EQ(con.CountPicture(52), 0);
    EXPECT_EQ(con.CountPicture(52, "施工状況写真", &parts), 1);   // the sub-box's
    con.Exit();
    FreeLibrary(lib);
}

TEST_P(TreeTest, AutomaticTitlesFromTheBoxes)
{
    Box(50, 0, 0, "工事");
    Box(51, -1, 0, "ごみ箱");
    Box(52, 50, 0, "X", ", 'A', 'B', 'C'");
    Box(53, 50, 1, "Y", ", NULL, 'B', NULL");
    for (long id : {1, 2, 3, 4}) Pic(id, id == 3 ? 53 : 52);
    CConstruction con(5, nullptr, nullptr, &db);
    con.Init(0, 0);
    CArray<long, long&> boxes;
    // The array's Add takes a reference to a long, so the number needs a variable and cannot be
    // passed as a literal.
    long x = 52;
    boxes.Add(x);
    // Setting 3 joins all three classification values, 1, 4 and 5 take one of them, and 6 takes
    // the box name. Separator 2 is a hyphen and 1 a space.
    struct Case {
        int autoTitle, sep, kbn;
        const char* title;
    } cases[] = {
        {3, 2, 0, "A-B-C"}, {3, 1, 7, "A B C"}, {1, 0, 0, "A"}, {4, 0, 0, "B"}, {5, 0, 0, "C"}, {6, 0, 0, "X"},
    };
    for (const Case& c : cases) {
        CDBSystem::m_AutoTitle = c.autoTitle;
        CDBSystem::m_TitleSep = c.sep;
        con.m_nEnterKbn = c.kbn;
        // With 1 the list holds box numbers; the later call with 2 passes photo numbers, and 0
        // with no list means the whole construction.
        EXPECT_EQ(con.UpdateAutoTitle(1, &boxes), 1);
        EXPECT_EQ(Col("写真タイトル", "PICTURE", "PIC_RECNO", 1), c.title) << c.autoTitle << " " << c.sep;
    }
    // Photos of boxes X, X, Y, X each get their own box's title.
    con.m_nEnterKbn = 0;
    CDBSystem::m_AutoTitle = 2;
    CDBSystem::m_TitleSep = 2;
    CArray<long, long&> pics;
    for (long id : {1, 2, 3, 4}) pics.Add(id);
    EXPECT_EQ(con.UpdateAutoTitle(2, &pics), 1);
    EXPECT_EQ(Col("写真タイトル", "PICTURE", "PIC_RECNO", 2), "A-B");
    // Box Y has no 工種, but the separator is still written, so the title starts with a hyphen.
    EXPECT_EQ(Col("写真タイトル", "PICTURE", "PIC_RECNO", 3), "-B");
    EXPECT_EQ(Col("写真タイトル", "PICTURE", "PIC_RECNO", 4), "A-B");
    // Switched off: nothing is written, also not for the whole construction.
    CDBSystem::m_AutoTitle = 0;
    Exec("UPDATE PICTURE SET [写真タイトル] = 'keep'");
    // The result is 1 even when nothing is written, so only the kept titles show that the setting
    // was obeyed.
    EXPECT_EQ(con.UpdateAutoTitle(0, NULL), 1);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM PICTURE WHERE [写真タイトル] = 'keep'"), "4");
    con.Exit();
}

TEST_P(TreeTest, TheUnsortedConstructionIsNamedByItsRootBox)
{
    // The helpers write to construction 5, so these rows are inserted directly.
    Exec("INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, [工事名称]) VALUES (-1, -1, '未整理')");
    Exec("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, CAB_PARENT, CAB_NAME) VALUES (90, -1, 0, '未整理')");
    CConstruction nf(-1, nullptr, nullptr, &db);
    nf.Init(0, 0);
    EXPECT_STREQ(nf.Name(), "未整理");
    nf.RootCab()->Init(0);
    CString name = "私の箱";
    nf.RootCab()->SetField("CAB_NAME", name);
    nf.RootCab()->Exit();
    // Both rows began with the same name, so only this change shows that the name comes from the
    // root box and not from the construction's row.
    EXPECT_STREQ(nf.Name(), "私の箱");
    nf.Exit();
}

INSTANTIATE_ON_BOTH_ENGINES(TreeTest);
