// Photos added to a box with the construction information library of the
// program folder itself (not the small test standard of the other record
// tests): its standards and field rules reach every column a new photo row
// is given, on both engines.
#include "records_env.h"

class RealFieldsTest : public RecordsTest {};

TEST_P(RealFieldsTest, PhotosAreAddedUnderEachInstalledStandard)
{
    const char* const standards[] = {"", "国土交通省(一般土木)", "国土交通省(一般土木H16)", "国土交通省(営繕工事)",
                                     "国土交通省(電気通信設備H16)", "国土交通省(機械設備工事H16)", "農林水産省"};
    int n = 0;
    for (const char* standard : standards) {
        SCOPED_TRACE(standard);
        CString name;
        name.Format("工事%d", ++n);
        CConstruction* con = m_ent->CreateItem(name, NULL, 1);
        ASSERT_NE(con, nullptr);
        CString sql;
        sql.Format("UPDATE CONSTRUCTION SET CON_TEKIYO = '%s' WHERE CON_RECNO = %ld", standard, con->ID());
        Exec(sql);
        con->Init(1, 1);
        CCabinet* box = con->RootCab()->CreateCab("掘削", 0);
        ASSERT_NE(box, nullptr);
        box->Init(1);
        // Box fields that go on to its photos, one left empty.
        CString place = "左岸 No.3", empty;
        box->Init(0);
        box->SetField("撮影箇所", place);
        box->SetField("工種", empty);
        box->Exit();

        CPicture* first = box->AddPicture(Photo("IMG_0001.JPG").c_str());
        ASSERT_NE(first, nullptr) << "no photo row";
        CPicture* second = box->AddPicture(Photo("IMG_0002.JPG", nullptr, 80, 60, 2).c_str());
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(box->CountPicture(), 2);
        sql.Format("SELECT [撮影箇所] FROM PICTURE WHERE PIC_RECNO = %ld", first->ID());
        EXPECT_EQ(Raw(sql), "左岸 No.3");
        sql.Format("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = %ld", second->ID());
        EXPECT_EQ(Raw(sql), std::to_string(box->ID()));
        EXPECT_TRUE(fs::exists(Linux(first->GetPicFileName(0))));
        EXPECT_TRUE(fs::exists(Linux(second->GetPicFileName(0))));
        box->Exit();
        con->Exit();
    }
    // Nothing went wrong on the way: no message was shown.
    for (const auto& shown : m_hook->Shown()) ADD_FAILURE() << shown.text;
}

INSTANTIATE_ON_BOTH_ENGINES(RealFieldsTest);
