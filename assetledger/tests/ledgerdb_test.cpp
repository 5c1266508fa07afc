// Construction values of a new ledger from the photo database, on both
// engines, through the photo database library bound from the program folder.
#include <fstream>
#include <memory>
#include <sstream>

#include "DLData.h"
#include "DLOut.h"
#include "apitest.h"
#include "ledgerfolder.h"

namespace {

class LedgerDbTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業一')");
    AddConstruction(5, "排水機場更新工事", "国土交通省(一般土木)", 50, 51);
    Exec("UPDATE CONSTRUCTION SET [請負者名] = '台場建設株式会社', [発注者-中分類] = '関東地方整備局', "
         "[発注者-小分類] = '利根川上流河川事務所' WHERE CON_RECNO = 5");
    Connect();
  }
};

TEST_P(LedgerDbTest, ANewLedgerTakesTheConstructionValues) {
  LedgerFolder folder;
  folder.Link("libphotobase.so");
  // What the database answers, straight from the library, for comparison.
  char szSupplier[64] = "", szLocal[64] = "", szBureau[64] = "";
  ASSERT_EQ(1, GetConstInfo(5, "請負者名", szSupplier, nullptr));
  ASSERT_EQ(1, GetConstInfo(5, "発注者-中分類", szLocal, nullptr));
  ASSERT_EQ(1, GetConstInfo(5, "発注者-小分類", szBureau, nullptr));
  EXPECT_STREQ("台場建設株式会社", szSupplier);

  CDLIData data(0);
  data.m_nQuiet = 1;
  data.m_nConstInfo = 1;
  data.m_nConstNo = 5;
  ASSERT_EQ(2, data.ReadLedgerFile(folder.Path("new.xml").c_str())) << "a new ledger";
  EXPECT_EQ(std::string(szSupplier), std::string(LedgerFolder::Find(data.m_pManage, "請負者名")->m_strValue));
  EXPECT_EQ(std::string("関東地方整備局"), std::string(LedgerFolder::Find(data.m_pManage, "発注機関")->m_strValue));
  EXPECT_EQ(std::string("利根川上流河川事務所"), std::string(LedgerFolder::Find(data.m_pManage, "事務所")->m_strValue));

  // Written, the values stand in the ledger and it is valid.
  LedgerFolder::Find(data.m_pManage, "工事名称")->m_strValue = "排水機場";
  data.SetSoftTagValues();
  CDLOutXml out;
  out.m_pData = &data;
  out.m_strOutPath = folder.Path("new.xml").c_str();
  ASSERT_TRUE(CDLOutProc(&out).Run());
  std::ifstream in(folder.File("new.xml"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(std::string::npos, text.str().find("<請負者名>台場建設株式会社</請負者名>")) << text.str();
  EXPECT_EQ(0, LedgerFolder::Xmllint(folder.File("new.xml"))) << text.str();

  // Another construction's number, or none: the items stay empty.
  for (int nConstNo : {6, 0}) {
    CDLIData other(0);
    other.m_nQuiet = 1;
    other.m_nConstInfo = 1;
    other.m_nConstNo = nConstNo;
    other.ReadLedgerFile(folder.Path("none.xml").c_str());
    EXPECT_TRUE(LedgerFolder::Find(other.m_pManage, "請負者名")->m_strValue.IsEmpty()) << nConstNo;
  }
}

INSTANTIATE_ON_BOTH_ENGINES(LedgerDbTest);

}  // namespace
