// Businesses with their constructions, the database system object's lists
// of them, business master names, facilities with their buildings, water
// routes and reserve rows. Both engines.
#include "records_env.h"

class BusinessTest : public RecordsTest {};

TEST_P(BusinessTest, ConstructionsOfABusiness)
{
    // One box named like the construction, made with it.
    CConstruction* a = m_ent->CreateItem("工事A", NULL, 1);
    ASSERT_NE(a, nullptr);
    a->Init(1, 1);
    ASSERT_NE(a->RootCab(), nullptr);
    EXPECT_EQ(a->RootCab()->Name(), "工事A");
    a->Exit();
    // A name the business has already is refused; another business may use it.
    EXPECT_EQ(m_ent->CreateItem("工事A", NULL, 1), nullptr);
    Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (2, '別事業')");
    CEnterprise other(2, &db);
    other.Init(0);
    EXPECT_NE(other.CreateItem("工事A", NULL, 1), nullptr);
    other.Exit();

    // The list leaves out constructions marked 40 when asked to.
    CConstruction* b = m_ent->CreateItem("工事B", NULL, 1);
    ASSERT_NE(b, nullptr);
    CString sql;
    sql.Format("UPDATE CONSTRUCTION SET CON_USER = 40 WHERE CON_RECNO = %ld", b->ID());
    Exec(sql);
    CEnterprise fresh(1, &db);
    EXPECT_EQ(fresh.Name(), "事業");
    fresh.Init(1);
    EXPECT_EQ(fresh.Count(), 1);
    fresh.Exit();
    EXPECT_EQ(fresh.Count(), 0);
    fresh.Init(0);
    EXPECT_EQ(fresh.Count(), 2);
    EXPECT_EQ(fresh.FindArrayID("工事B"), 1);
    EXPECT_EQ(fresh.FindByName("工事C"), nullptr);

    // Another client renames a construction: the rebuilt list drops the old
    // object and makes a new one; the unchanged one keeps its object.
    CConstruction* keptA = fresh.FindByName("工事A");
    sql.Format("UPDATE CONSTRUCTION SET [工事名称] = '工事B改' WHERE CON_RECNO = %ld", b->ID());
    Exec(sql);
    EXPECT_EQ(fresh.ReBuildCon(NULL), 1);
    EXPECT_EQ(fresh.FindByName("工事A"), keptA);
    ASSERT_NE(fresh.FindByName("工事B改"), nullptr);
    EXPECT_EQ(fresh.FindByName("工事B"), nullptr);

    // Re-imported delivery data: kind -1 keeps the construction, 0 makes it
    // anew under a new number.
    EXPECT_EQ(fresh.CreateXmlCon("工事A", -1), keptA);
    const long oldNo = keptA->ID();
    CConstruction* renewed = fresh.CreateXmlCon("工事A", 0);
    ASSERT_NE(renewed, nullptr);
    EXPECT_NE(renewed->ID(), oldNo);
    sql.Format("SELECT COUNT(*) FROM CONSTRUCTION WHERE CON_RECNO = %ld", oldNo);
    EXPECT_EQ(Raw(sql), "0");
    CConstruction stranger(999, NULL, NULL, &db);
    EXPECT_EQ(fresh.DeleteItem(&stranger, 0), 1);
    fresh.Exit();
}

TEST_P(BusinessTest, ListsOfTheDatabaseSystemObjectHoldRecords)
{
    Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (2, '第二事業')");
    Exec("INSERT INTO ENTMASTER (EMS_RECNO, EMS_TYPE, EMS_NAME) VALUES (5, 0, '河川')");
    CDBSystem sys("RecordsTest", &db, 1, 0, 0);
    EXPECT_EQ(sys.IsInit(), 0);
    sys.Init();
    EXPECT_EQ(sys.IsInit(), 1);
    ASSERT_EQ(sys.GetItemCount(), 2);
    ASSERT_EQ(sys.Count(), 2);
    const int secondAt = sys.FindArrayID("第二事業");
    ASSERT_GE(secondAt, 0);
    EXPECT_EQ(sys.ItemName(secondAt), "第二事業");
    ASSERT_EQ(sys.CountEMst(), 1);
    EXPECT_EQ(sys.ItemEMstName(0), "河川");
    // The connect string is that of the connection the object was given
    // (none when the login step refused it).
    EXPECT_EQ(sys.GetConnect(), sys.m_nStatus == 1 ? db.GetConnect() : CString());
    CEnterprise* second = sys.FindByID(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Name(), "第二事業");
    CEntMaster* ems = sys.FindByEMstID(5);
    ASSERT_NE(ems, nullptr);
    EXPECT_EQ(ems->Name(), "河川");
    // A root item made in the category shows after the category reopens.
    ems->Init();
    CMaster* made = ems->Create("護岸");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ems->Count(), 0);
    made->Init(0);
    int zero = 0, root = (int)made->ID();
    made->SetField("MST_PARENT", zero);
    made->SetField("MST_ROOT", root);
    made->Exit();
    delete made;
    ems->Exit();
    ems->Init();
    ASSERT_EQ(ems->Count(), 1);
    EXPECT_EQ(ems->Item(0)->Name(), "護岸");
    ems->Item(0)->Init(0);
    ems->Delete(0);
    EXPECT_EQ(ems->Count(), 0);
    ems->Exit();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MASTER"), 0);
    sys.Exit();
    EXPECT_EQ(sys.IsInit(), 0);
}

TEST_P(BusinessTest, MasterNamesAndRegistrationRows)
{
    CMasterNameTable names(&db);
    EXPECT_EQ(names.GetLastNumber(), -1);
    EXPECT_EQ(names.AddName("標準"), 0);
    EXPECT_EQ(names.AddName("県版"), 1);
    EXPECT_EQ(names.AddName("標準"), 2);
    CStringArray list;
    CDWordArray numbers;
    EXPECT_EQ(names.GetNameList(list, numbers), 1);
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list[1], "県版");
    EXPECT_EQ(numbers[2], 2u);
    // A name held twice: the first in number order goes.
    EXPECT_EQ(names.DeleteName("標準"), 1);
    numbers.RemoveAll();
    names.GetNameList(list, numbers);
    ASSERT_EQ(numbers.GetSize(), 2);
    EXPECT_EQ(numbers[0], 1u);
    EXPECT_EQ(numbers[1], 2u);
    EXPECT_EQ(names.DeleteName("ない"), 0);

    CRegTable reg(0, 1, &db);
    EXPECT_EQ(reg.Create(3, 12, NULL), 1);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM REGTABLE WHERE REG_ID = 3 AND CON_RECNO = 12 AND REG_DATA IS NULL"), "1");
    // The pair is the key: a second row of it is refused by the database.
    bool refused = false;
    try {
        refused = reg.Create(3, 12, NULL) == 0;
    } catch (CDBException* e) {
        e->Delete();
        refused = true;
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM REGTABLE WHERE REG_ID = 3"), "1");
}

TEST_P(BusinessTest, FacilitiesBuildingsWaterRoutesAndReserveRows)
{
    CConstruction* con = NewConstruction("施設工事");
    ASSERT_NE(con, nullptr);
    Exec("INSERT INTO INSTITUTION (INS_RECNO, CON_RECNO, INS_PARENT, [施設名称]) VALUES (10, 0, 0, '浄水場')");
    CString sql;
    sql.Format("UPDATE INSTITUTION SET CON_RECNO = %ld", con->ID());
    Exec(sql);
    CInstitution facility(10, con, &db);
    facility.Init();
    EXPECT_EQ(facility.Count(), 0);
    CInstitution* first = facility.Create("管理棟");
    CInstitution* second = facility.Create("ポンプ棟");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(facility.Count(), 2);
    EXPECT_EQ(facility.Name(1), "ポンプ棟");
    EXPECT_EQ(facility.Info(0)->pAryText->GetAt(0), "");
    CInstitution stranger(99, con, &db);
    EXPECT_EQ(facility.Delete(&stranger), 1);
    EXPECT_EQ(facility.Count(), 2);
    facility.Exit();
    facility.Init();
    ASSERT_EQ(facility.Count(), 2);
    EXPECT_EQ(facility.Name(0), "管理棟");
    EXPECT_EQ(facility.Delete(facility.Item(0)), 1);
    facility.Exit();
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM INSTITUTION WHERE INS_PARENT = 10"), "1");

    Exec("INSERT INTO WATERROUTE (ROU_RECNO, CON_RECNO, [対象水系路線名]) VALUES (3, 1, '一級河川')");
    CWaterRoute route(3, con, &db);
    route.Init();
    CString name;
    EXPECT_GT(route.GetField(7, name), 0);
    EXPECT_EQ(name, "一級河川");
    route.Exit();
    EXPECT_EQ(route.Delete(3), 1);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM WATERROUTE"), "0");

    Exec("INSERT INTO RESERVE (RSV_RECNO, CON_RECNO, [予備]) VALUES (3, 13, '別工事')");
    Exec("INSERT INTO RESERVE (RSV_RECNO, CON_RECNO, [予備]) VALUES (4, 12, '対象')");
    CReserve elsewhere(3, 12, &db);
    elsewhere.Init();
    ASSERT_NE(elsewhere.m_pRecset, nullptr);
    EXPECT_EQ(elsewhere.m_pRecset->GetRecordCount(), 0);
    elsewhere.Exit();
    CReserve rsv(4, 12, &db);
    rsv.Init();
    ASSERT_NE(rsv.m_pRecset, nullptr);
    EXPECT_EQ(rsv.m_pRecset->GetRecordCount(), 1);
    CString text;
    rsv.GetField("予備", text);
    EXPECT_EQ(text, "対象");
    rsv.Exit();
    con->Exit();
}

INSTANTIATE_ON_BOTH_ENGINES(BusinessTest);
