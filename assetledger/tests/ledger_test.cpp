// The ledger library on a small settings set: settings trees, checks,
// reading, writing (checked with xmllint against DTDs that agree with the
// settings) and the exported functions.
#include <gtest/gtest.h>

#include <afxtesthook.h>
#include <afxwin.h>
#include <win/codepage.h>
#include <win/pathmap.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <ctime>
#include <atomic>
#include <thread>

#include "AssetLedgerApi.h"
#include "AssetLedgerApp.h"
#include "DLData.h"
#include "DLOut.h"
#include "ledgerfolder.h"
#include "test_paths.h"
#include "file_size_limit.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// A ledger file; the literals are Shift_JIS already.
void WriteLedger(const fs::path& p, const std::string& body) {
  WriteBytes(p, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n" + body);
}

// Each test in a program folder of its own.
class LedgerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.reset(new LedgerFolder);
    dir_ = folder_->dir_;
  }
  void TearDown() override { folder_.reset(); }
  std::string Path(const std::string& name) { return folder_->Path(name); }
  fs::path File(const std::string& name) { return folder_->File(name); }
  static CDLItem* Find(CDLItem* pGroup, const std::string& name, int nth = 0) {
    return LedgerFolder::Find(pGroup, name, nth);
  }
  static int Xmllint(const fs::path& file) { return LedgerFolder::Xmllint(file); }

  std::unique_ptr<LedgerFolder> folder_;
  fs::path dir_;
};

}  // namespace

namespace {

const char kFacilityMain[] =
    "<施設台帳 DTD_version=\"01\"><基礎情報><工事名称>ポンプ場更新</工事名称><工期終了日>2025-03-31</工期終了日>"
    "<工種番号>9</工種番号></基礎情報><備考情報><メモ>第一</メモ><備考>第二</備考></備考情報>"
    "<バージョン>9.9</バージョン></施設台帳>";

const char kFacilityPump[] =
    "<工種別情報_ポンプ DTD_version=\"01\"><施設台帳 DTD_version=\"01\"><基礎情報><工事名称>排水機場</工事名称>"
    "<工種番号>1</工種番号></基礎情報></施設台帳>"
    "<ポンプ設備情報><ポンプ型式>ABC-12</ポンプ型式><設置日>2020-04-01</設置日></ポンプ設備情報></工種別情報_ポンプ>";

}  // namespace

// ---------------------------------------------------------------------------
// Settings

TEST_F(LedgerTest, SettingsBuildTheItemTreesWithClonesAndRelatedInfo) {
  CDLIData data(0);
  EXPECT_EQ(3, data.LoadRelatedInfo(nullptr));
  EXPECT_EQ(3, data.m_nMaxRelatedNo);
  ASSERT_TRUE(data.LoadManageSetting());
  EXPECT_EQ(std::string("施設台帳管理項目"), std::string(data.m_pManage->m_strName));

  // The repeated item: three in a row, the clones with every field but the value.
  CDLItem* pNotes = Find(data.m_pManage, "備考情報");
  ASSERT_NE(nullptr, pNotes);
  ASSERT_EQ(3, pNotes->GetChildren()->GetSize());
  for (int i = 0; i < 3; ++i) {
    CDLItem* p = (*pNotes->GetChildren())[i];
    EXPECT_EQ(std::string("メモ"), std::string(p->m_strAlias));
    EXPECT_EQ(5, p->m_nLength);
  }
  EXPECT_EQ(3, pNotes->m_nRank);

  CDLItem* pName = Find(data.m_pManage, "工事名称");
  ASSERT_NE(nullptr, pName);
  EXPECT_EQ(1, pName->m_nRank);
  EXPECT_EQ(1, pName->m_nDisplay);
  EXPECT_TRUE(pName->m_strScale.IsEmpty()) << "the facility ledger has no units";
  EXPECT_EQ(std::string("工事の名称を記入します。"), std::string(pName->m_strExplanation));
  EXPECT_EQ(1, Find(data.m_pManage, "工期終了日")->m_nDisplay) << "display is compared without case";
  EXPECT_EQ(0, Find(data.m_pManage, "請負者名")->m_nDisplay) << "a format without display turns it off";
  CDLItem* pVersion = Find(data.m_pManage, "バージョン");
  EXPECT_EQ(1, pVersion->m_nDisplay);
  EXPECT_TRUE(pVersion->m_strType.IsEmpty());
  EXPECT_EQ(6, pVersion->m_nAddition);
  EXPECT_EQ(2, Find(data.m_pManage, "基礎情報")->m_nRank) << "a group without rank";
  EXPECT_EQ(std::string("DTD_version"), std::string(Find(data.m_pManage, "施設台帳")->m_strPreAttr));

  // A repeated group: its clone carries copies of the children.
  data.SetRelatedNo(1);
  ASSERT_NE(nullptr, data.m_pRelated);
  ASSERT_EQ(2, data.m_pRelated->GetChildren()->GetSize());
  EXPECT_EQ(2, (*data.m_pRelated->GetChildren())[1]->GetChildren()->GetSize());

  // A related file without the number's entry leaves no tree of another number.
  data.SetRelatedNo(2);
  EXPECT_EQ(2, data.m_nRelatedNo);
  EXPECT_EQ(nullptr, data.m_pRelated);
  data.SetRelatedNo(0);
  EXPECT_EQ(0, data.m_nRelatedNo);
}

// A program folder whose name ends in a double-byte character with a
// second byte of 0x5C ("表") is a folder of its own: its settings are found
// below it, not beside it under a name run together with it.
TEST_F(LedgerTest, SettingsAreFoundInAFolderEndingInADoubleByteCharacter) {
  const fs::path named = dir_.string() + "\xE8\xA1\xA8";  // "表" in UTF-8, as folders are named
  fs::create_directory_symlink(dir_, named);
  setenv("SUITE_BIN_DIR", named.c_str(), 1);
  CDLIData data(0);
  data.m_nQuiet = 1;
  char szPath[MAX_PATH];
  ASSERT_TRUE(data.MakeSettingPath(szPath, "DLI\\li_manage.xml"));
  EXPECT_EQ(win::ToWindowsPath(named.string()) + "\\MastSet\\MLIT_DL\\DLI\\li_manage.xml", std::string(szPath));
  EXPECT_EQ(3, data.LoadRelatedInfo(nullptr));
  EXPECT_TRUE(data.m_strFirstMessage.IsEmpty()) << data.m_strFirstMessage.GetString();
  setenv("SUITE_BIN_DIR", dir_.c_str(), 1);
  fs::remove(named);
}

TEST_F(LedgerTest, EquipmentSettingsKeepUnitsAndNames) {
  CDLAData data(0);
  EXPECT_EQ(67, data.m_nMaxRelatedNo);
  EXPECT_EQ(1, data.LoadRelatedInfo(nullptr));
  EXPECT_EQ(5, data.m_nMaxRelatedNo);
  ASSERT_TRUE(data.LoadManageSetting());
  EXPECT_EQ(std::string("台"), std::string(Find(data.m_pManage, "機器名称")->m_strScale));
  EXPECT_EQ(std::string("なし"), std::string(data.GetRelatedName(0, FALSE)));
  EXPECT_EQ(std::string("機器台帳"), std::string(data.GetRelatedName(0, TRUE)));
  EXPECT_EQ(std::string("5 - 機器個別情報_発電機"), std::string(data.GetRelatedName(5, FALSE)));
  EXPECT_EQ(std::string("なし"), std::string(data.GetRelatedName(4, TRUE)));
}

TEST(LedgerNames, DtdNamesAndCodes) {
  CDLAData equipment(0);
  CDLIData facility(1);
  struct {
    CDLData* data;
    int number;
    const char* name;
  } cases[] = {{&equipment, 0, "DLA01.DTD"}, {&equipment, 7, "A007_01.DTD"}, {&equipment, 67, "A067_01.DTD"},
               {&equipment, 70, "DLA01.DTD"}, {&facility, 26, "I026_01.DTD"}, {&facility, 27, "DLI01.DTD"}};
  for (auto& c : cases) EXPECT_EQ(c.name, std::string(c.data->GetDtdName(c.number))) << c.number;
  facility.m_nRelatedNo = 3;
  EXPECT_EQ("I003_01.DTD", std::string(facility.GetDtdName(-1)));

  EXPECT_EQ(5, GetCharTypeCode(std::string("半角数字-(HYPHEN-MINUS)").c_str()));
  EXPECT_EQ(-1, GetCharTypeCode(""));
  EXPECT_EQ(20, GetCharByteLimit(0, 10));
  EXPECT_EQ(10, GetCharByteLimit(4, 10));
  EXPECT_EQ(4, CDLData::GetAdditionType("breauname"));
  EXPECT_EQ(0, CDLData::GetAdditionType("softtag6"));
}

// ---------------------------------------------------------------------------
// Checks

TEST_F(LedgerTest, ChecksGiveTheirResultsAndMessages) {
  CDLIData data(0);
  struct {
    const char* type;
    int length;
    int rank;
    const char* value;
    int result;
  } cases[] = {
      {"全角文字半角英数字", 10, 1, "", DLCHK_EMPTY},
      {"全角文字半角英数字", 10, 2, "", DLCHK_OK},
      {"全角文字半角英数字", 10, 3, "", DLCHK_OK},
      {"全角文字半角英数字", 10, 1, "あいうえおかきくけこ", DLCHK_OK},  // 20 bytes
      {"半角数字", 10, 1, "0123456789", DLCHK_OK},
      {"半角数字", 10, 1, "012345678901", DLCHK_LENGTH},
      {"半角数字", 10, 1, "0123a567", DLCHK_CHAR},
      {"", 0, 1, "", DLCHK_OK},
  };
  for (auto& c : cases) {
    CDLValueItem item;
    item.m_strName = std::string("項目").c_str();
    item.m_strType = std::string(c.type).c_str();
    item.m_nLength = c.length;
    item.m_nRank = c.rank;
    item.m_strValue = std::string(c.value).c_str();
    EXPECT_EQ(c.result, data.CheckItem(&item)) << c.type << " " << c.value;
  }

  CDLGroupItem group;
  CDLValueItem* pFirst = new CDLValueItem;
  pFirst->m_strName = std::string("型式").c_str();
  pFirst->m_strType = std::string("半角数字").c_str();
  pFirst->m_nLength = 2;
  pFirst->m_nRank = 3;
  pFirst->m_strValue = "123";
  group.AddChild(pFirst);
  char szMessage[kDLCheckMessageSize] = "";
  EXPECT_FALSE(data.CheckItems(&group, szMessage));
  EXPECT_EQ(std::string("「型式」の文字数が制限値を超えています。"), std::string(szMessage));
  EXPECT_TRUE(data.CheckItems(nullptr, szMessage));
  group.DeleteChildren();
}

TEST_F(LedgerTest, MissingCheckerFailsTheChecks) {
  fs::remove(dir_ / "libEdelVerify.so");
  FreeChkStringData();
  CDLIData data(0);
  CDLValueItem item;
  item.m_strType = std::string("半角数字").c_str();
  item.m_nLength = 2;
  item.m_nRank = 1;
  item.m_strValue = "12";
  AfxTestHook hook;
  EXPECT_EQ(DLCHK_NOCHECKER, data.CheckItem(&item));
  ASSERT_EQ(1u, hook.Shown().size());
  EXPECT_EQ("EdelVerify.dll内にChkStringData関数が見つかりません。", hook.Shown()[0].text);

  WriteLedger(File("a.xml"), kFacilityMain);
  char szMessage[DL_MESSAGE_SIZE] = "";
  EXPECT_EQ(0, ValidateDLXML(Path("a.xml").c_str(), szMessage, 0));
  EXPECT_EQ("EdelVerify.dll" + std::string("内にChkStringData関数が見つかりません。"), std::string(szMessage));
  EXPECT_EQ(1u, hook.Shown().size()) << "validation shows no box";
}

TEST_F(LedgerTest, QuietModeKeepsTheFirstMessage) {
  CDLIData data(0);
  data.m_nQuiet = 1;
  EXPECT_EQ(1, data.ShowMessage("first"));
  data.ShowMessage("second");
  EXPECT_EQ("first", std::string(data.m_strFirstMessage));
}

// ---------------------------------------------------------------------------
// Reading

TEST_F(LedgerTest, ReadingFillsTheTrees) {
  WriteLedger(File("main.xml"),
              "<施設台帳 DTD_version=\"01\"><基礎情報><工事名称>ポンプ場ｺｳｼﾝ工事のための長い名称です</工事名称>"
              "<工種番号>9</工種番号><工期終了日>2025-03-31</工期終了日></基礎情報>"
              "<備考情報><メモ>第一</メモ><備考></備考></備考情報></施設台帳>");
  CDLIData data(0);
  data.m_nQuiet = 1;
  ASSERT_EQ(0, data.ReadLedgerFile(Path("main.xml").c_str()));
  EXPECT_EQ(0, data.m_nRelatedNo);
  // Corrected to the class and cut to its 20 bytes.
  EXPECT_EQ(std::string("ポンプ場コウシン工事"), std::string(Find(data.m_pManage, "工事名称")->m_strValue));
  // The related number, not the file's text.
  EXPECT_EQ("0", std::string(Find(data.m_pManage, "工種番号")->m_strValue));
  // Out of order: the later element ends the matching of this group.
  EXPECT_TRUE(Find(data.m_pManage, "工期終了日")->m_strValue.IsEmpty());
  EXPECT_EQ(std::string("第一"), std::string(Find(data.m_pManage, "備考", 0)->m_strValue));
  EXPECT_TRUE(Find(data.m_pManage, "備考", 1)->m_strValue.IsEmpty());
}

TEST_F(LedgerTest, ReadingRelatedLedgers) {
  struct {
    const char* body;
    int result;
    int related;
    const char* message;
  } cases[] = {
      {kFacilityPump, 0, 1, ""},
      // The related element is missing: the related items stay empty.
      {"<工種別情報_ポンプ DTD_version=\"01\"><施設台帳 DTD_version=\"01\"><基礎情報><工事名称>排水機場</工事名称>"
       "</基礎情報></施設台帳></工種別情報_ポンプ>",
       0, 1, ""},
      {"<工種別情報_ポンプ DTD_version=\"02\"><施設台帳 DTD_version=\"01\"/></工種別情報_ポンプ>", 2, 0,
       "工種別情報_ポンプのDTD_versionが異なるため読み込めません。"},
      {"<工種別情報_ポンプ DTD_version=\"01\"><施設台帳/></工種別情報_ポンプ>", 2, 1,
       "施設台帳のDTD_versionが異なるため読み込めません。"},
      {"<工種別情報_水門><基礎情報/></工種別情報_水門>", 2, 2, "XML要素「施設台帳」が見つかりません。"},
      {"<施設台帳 DTD_version=\"01\"><基礎情報><工事名称>x</工事名称></基礎情報>", 2, 0,
       "施設台帳ファイル\n%s\nの読み込みに失敗しました。"},
  };
  for (auto& c : cases) {
    WriteLedger(File("r.xml"), c.body);
    CDLIData data(0);
    data.m_nQuiet = 1;
    EXPECT_EQ(c.result, data.ReadLedgerFile(Path("r.xml").c_str())) << c.body;
    EXPECT_EQ(c.related, data.m_nRelatedNo) << c.body;
    std::string expected = std::string(c.message);
    if (expected.find("%s") != std::string::npos) expected.replace(expected.find("%s"), 2, Path("r.xml"));
    EXPECT_EQ(expected, std::string(data.m_strFirstMessage)) << c.body;
    if (c.result == 0 && std::string(c.body) == kFacilityPump) {
      EXPECT_EQ("ABC-12", std::string(Find(data.m_pRelated, "ポンプ型式")->m_strValue));
      EXPECT_EQ("1", std::string(Find(data.m_pManage, "工種番号")->m_strValue));
    }
  }
  CDLIData missing(0);
  missing.m_nQuiet = 0;  // never a box for a missing ledger
  EXPECT_EQ(2, missing.ReadLedgerFile(Path("none.xml").c_str()));
  EXPECT_EQ(std::string("ファイルが見つかりません。"), std::string(missing.m_strFirstMessage));
}

TEST_F(LedgerTest, ConstructionValuesComeFromThePhotoDatabase) {
  folder_->Link("libphotobase.so", TestPath("FAKE_PHOTOBASE_DIR"));
  WriteLedger(File("c.xml"), "<施設台帳 DTD_version=\"01\"><基礎情報><工事名称>x</工事名称></基礎情報></施設台帳>");
  CDLIData data(0);
  data.m_nQuiet = 1;
  data.m_nConstInfo = 1;
  data.m_nConstNo = 7;
  ASSERT_EQ(0, data.ReadLedgerFile(Path("c.xml").c_str()));
  EXPECT_EQ("2026-03-31", std::string(Find(data.m_pManage, "工期終了日")->m_strValue));
  // A value that does not fit the buffer is refused, not cut.
  EXPECT_TRUE(Find(data.m_pManage, "請負者名")->m_strValue.IsEmpty());

  // Without the library the items stay empty.
  fs::remove(dir_ / "libphotobase.so");
  CDLIData none(0);
  none.m_nQuiet = 1;
  none.m_nConstInfo = 1;
  none.m_nConstNo = 7;
  ASSERT_EQ(0, none.ReadLedgerFile(Path("c.xml").c_str()));
  EXPECT_TRUE(Find(none.m_pManage, "工期終了日")->m_strValue.IsEmpty());
}

// ---------------------------------------------------------------------------
// Writing and the exported functions

TEST_F(LedgerTest, WrittenLedgersAreValidAndLeaveOutEmptyOptionalItems) {
  WriteLedger(File("main.xml"), kFacilityMain);
  WriteLedger(File("pump.xml"), kFacilityPump);
  ASSERT_EQ(1, ImportDLXML(Path("main.xml").c_str(), Path("out.xml").c_str(), 0));
  std::string text = ReadBytes(File("out.xml"));
  EXPECT_NE(std::string::npos, text.find("<!DOCTYPE 施設台帳 SYSTEM \"DLI01.DTD\">")) << text;
  EXPECT_EQ(std::string::npos, text.find("請負者名")) << "an empty optional item is left out";
  EXPECT_NE(std::string::npos, text.find("<バージョン>1.0.0.1</バージョン>")) << "the library's version, not the file's";
  EXPECT_EQ(0, Xmllint(File("out.xml"))) << text;

  // In place, on a related ledger; a second import gives the same file.
  ASSERT_EQ(1, ImportDLXML(Path("pump.xml").c_str(), Path("pump.xml").c_str(), 0));
  text = ReadBytes(File("pump.xml"));
  EXPECT_NE(std::string::npos, text.find("<!DOCTYPE 工種別情報_ポンプ SYSTEM \"I001_01.DTD\">")) << text;
  EXPECT_EQ(std::string::npos, text.find("備考情報")) << "a group with nothing written is left out";
  EXPECT_EQ(0, Xmllint(File("pump.xml"))) << text;
  std::string first = ReadBytes(File("pump.xml"));
  ASSERT_EQ(1, ImportDLXML(Path("pump.xml").c_str(), Path("pump.xml").c_str(), 0));
  EXPECT_EQ(first, ReadBytes(File("pump.xml")));
  for (auto& e : fs::directory_iterator(dir_ / "work"))
    EXPECT_EQ(std::string::npos, e.path().filename().string().find(".tmp")) << e.path();
}

TEST_F(LedgerTest, FailedWriteKeepsTheOldLedger) {
  WriteLedger(File("main.xml"), kFacilityMain);
  std::string old = ReadBytes(File("main.xml"));
  // Every write beyond a few bytes fails (also for the superuser).
  dbms_testing::FileSizeLimit limit(64);
  ASSERT_TRUE(limit.Set());
  int result = ImportDLXML(Path("main.xml").c_str(), Path("main.xml").c_str(), 0);
  limit.Lift();
  EXPECT_EQ(0, result);
  EXPECT_EQ(old, ReadBytes(File("main.xml")));
  int files = 0;
  for (auto& e : fs::directory_iterator(dir_ / "work")) (void)e, ++files;
  EXPECT_EQ(1, files) << "the temporary file is removed";
}

TEST_F(LedgerTest, KindDetectionAndValidation) {
  WriteLedger(File("main.xml"), kFacilityMain);
  WriteLedger(File("pump.xml"), kFacilityPump);
  WriteLedger(File("gen.xml"), "<機器個別情報_発電機><機器台帳 DTD_version=\"01\"><機器名称>発電機</機器名称>"
                               "<機器個別種類番号>5</機器個別種類番号></機器台帳><発電機情報><定格出力>120</定格出力></発電機情報></機器個別情報_発電機>");
  WriteLedger(File("other.xml"), "<台帳/>");
  WriteLedger(File("empty.xml"), "<施設台帳 DTD_version=\"01\"><基礎情報><工事名称/><工種番号/></基礎情報></施設台帳>");
  // A character that reading cannot correct into the item's class.
  std::string bad = kFacilityPump;
  bad.replace(bad.find("2020-04-01"), 10, "2020/04/01");
  WriteLedger(File("bad.xml"), bad);
  WriteLedger(File("long.xml"), "<機器台帳 DTD_version=\"01\"><機器名称>発電機</機器名称>"
                                "<機器個別種類番号/></機器台帳>");
  WriteBytes(File("notxml.xml"), "<施設台帳><");
  struct {
    const char* file;
    int info;
    int kind;
    const char* dtd;
    int valid;
    const char* message;
  } cases[] = {
      {"main.xml", 1, 1, "DLI01.DTD", 1, ""},
      {"pump.xml", 1, 1, "I001_01.DTD", 1, ""},
      {"gen.xml", 1, 2, "A005_01.DTD", 1, ""},
      {"long.xml", 1, 2, "DLA01.DTD", 1, ""},
      {"other.xml", 0, 0, "", 0, "不正な台帳ファイルです。"},
      {"none.xml", 0, 0, "", 0, "ファイルが見つかりません。"},
      {"notxml.xml", 0, 0, "", 0, "不正な台帳ファイルです。"},
      {"empty.xml", 1, 1, "DLI01.DTD", 0, "「工事名称」が入力されていません。"},
      {"bad.xml", 1, 1, "I001_01.DTD", 0, "「設置日」に使用できない文字が含まれています。"},
  };
  AfxTestHook hook;  // answers the XML reader's box for the file that is not XML
  for (auto& c : cases) {
    DL_INFO info;
    memset(&info, 'x', sizeof info);
    EXPECT_EQ(c.info, GetDLInformation(Path(c.file).c_str(), &info, 0)) << c.file;
    EXPECT_EQ(c.kind, info.nKind) << c.file;
    EXPECT_STREQ(c.dtd, info.szDtdName) << c.file;
    char szMessage[DL_MESSAGE_SIZE] = "";
    EXPECT_EQ(c.valid, ValidateDLXML(Path(c.file).c_str(), szMessage, 0)) << c.file;
    EXPECT_EQ(std::string(c.message), std::string(szMessage)) << c.file;
    EXPECT_EQ(c.valid, ValidateDLXML(Path(c.file).c_str(), nullptr, 0)) << c.file;
  }
  EXPECT_EQ(-1, DLEdit(0, Path("none.xml").c_str(), 3, 0));
  // The MAFF settings are not there: the ledger cannot be told.
  EXPECT_EQ(0, GetDLInformation(Path("main.xml").c_str(), nullptr, 1));
}

// A related file that cannot be read: the ledger is not checked and not
// imported, and the output stays as it was.
TEST_F(LedgerTest, UnreadableSettingsStopValidationAndImport) {
  WriteLedger(File("pump.xml"), kFacilityPump);
  WriteBytes(File("out.xml"), "old");
  fs::remove(dir_ / "MastSet" / "MLIT_DL" / "DLI" / "li_001.xml");
  char szMessage[DL_MESSAGE_SIZE] = "";
  EXPECT_EQ(0, ValidateDLXML(Path("pump.xml").c_str(), szMessage, 0));
  std::string expected = "設定ファイル\n" + win::ToWindowsPath((dir_ / "MastSet" / "MLIT_DL" / "DLI").string()) +
                         "\\li_001.xml\n読み込みに失敗しました。";
  EXPECT_EQ(expected, std::string(szMessage));
  EXPECT_EQ(0, ImportDLXML(Path("pump.xml").c_str(), Path("out.xml").c_str(), 0));
  EXPECT_EQ("old", ReadBytes(File("out.xml")));
}

// Every call reads the settings as they are when it runs: a work type
// removed from the names list, or its related file, between two calls is
// missed by the next one, and back in place it is found again.
TEST_F(LedgerTest, EachCallReadsTheSettingsAgain) {
  WriteLedger(File("pump.xml"), kFacilityPump);
  const fs::path dli = dir_ / "MastSet" / "MLIT_DL" / "DLI";
  const std::string names = ReadBytes(dli / "li_indname.xml"), related = ReadBytes(dli / "li_001.xml");
  auto detect = [&]() {
    DL_INFO info{};
    return GetDLInformation(Path("pump.xml").c_str(), &info, 0) == 1 ? std::string(info.szDtdName) : std::string();
  };
  auto valid = [&]() { return ValidateDLXML(Path("pump.xml").c_str(), nullptr, 0); };
  AfxTestHook hook;  // answers the settings messages
  EXPECT_EQ("I001_01.DTD", detect());
  EXPECT_EQ(1, valid());
  fs::remove(dli / "li_indname.xml");
  EXPECT_EQ("", detect());
  WriteBytes(dli / "li_indname.xml", names);
  EXPECT_EQ("I001_01.DTD", detect());
  fs::remove(dli / "li_001.xml");
  EXPECT_EQ(0, valid());
  WriteBytes(dli / "li_001.xml", related);
  EXPECT_EQ(1, valid());
}

// An unchanged settings file may be answered from the tree an earlier call
// parsed. A file rewritten between two calls with its size kept and its
// time in the same second is read again: written in place with other
// nanoseconds, replaced by another file with the very same time, or
// written in the same tick of the file system's clock as the version read
// before (so that its time did not change at all).
TEST_F(LedgerTest, SettingsChangedBetweenCallsTakeEffect) {
  WriteLedger(File("pump.xml"), kFacilityPump);
  const fs::path dli = dir_ / "MastSet" / "MLIT_DL" / "DLI";
  auto modified = [](const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(0, stat(p.c_str(), &st));
    return st.st_mtim;
  };
  auto setModified = [](const fs::path& p, timespec t) {
    const timespec times[2] = {t, t};
    ASSERT_EQ(0, utimensat(AT_FDCWD, p.c_str(), times, 0));
  };
  auto detect = [&]() {
    DL_INFO info{};
    return GetDLInformation(Path("pump.xml").c_str(), &info, 0) == 1 ? std::string(info.szDtdName) : std::string();
  };
  auto validate = [&]() {
    char szMessage[DL_MESSAGE_SIZE] = "";
    return ValidateDLXML(Path("pump.xml").c_str(), szMessage, 0) == 1 ? std::string("valid") : std::string(szMessage);
  };
  // What a call makes of a settings file changes with it: the list of known
  // roots (the pump ledger's root named as work type 4 instead of 1), and
  // the item tree (the contractor's name, left empty, made required).
  struct Setting {
    fs::path file;
    const char* from;
    const char* to;
    std::function<std::string()> probe;
    std::string before, after;
  } settings[] = {
      {dli / "li_indname.xml", "id=\"1\"", "id=\"4\"", detect, "I001_01.DTD", "I004_01.DTD"},
      {dli / "li_manage.xml", "length=\"20\" rank=\"3\"", "length=\"20\" rank=\"1\"", validate, "valid",
       "「請負者名」が入力されていません。"},
  };
  const timespec yesterday = {std::time(nullptr) - 86400, 100000000};
  struct Case {
    const char* name;
    bool settled;  // last written long ago
    bool replaced;
    long nanoseconds;  // of the second version, when settled
  } cases[] = {
      {"written in place, other nanoseconds", true, false, 200000000},
      {"replaced by another file, same time", true, true, 100000000},
      {"written again within the same clock tick", false, false, 0},
  };
  AfxTestHook hook;
  for (const Setting& setting : settings) {
    SCOPED_TRACE(setting.file.filename().string());
    const std::string before = ReadBytes(setting.file);
    std::string after = before;
    const size_t at = after.find(setting.from);
    ASSERT_NE(std::string::npos, at);
    after.replace(at, strlen(setting.from), setting.to);
    ASSERT_EQ(before.size(), after.size());
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      WriteBytes(setting.file, before);
      const timespec first = c.settled ? yesterday : modified(setting.file);
      setModified(setting.file, first);
      EXPECT_EQ(setting.before, setting.probe());
      EXPECT_EQ(setting.before, setting.probe());
      if (c.replaced) {
        WriteBytes(dir_ / "settings.new", after);
        fs::rename(dir_ / "settings.new", setting.file);
      } else {
        WriteBytes(setting.file, after);
      }
      timespec second = first;
      if (c.settled) second.tv_nsec = c.nanoseconds;
      setModified(setting.file, second);
      EXPECT_EQ(setting.after, setting.probe());
    }
    WriteBytes(setting.file, before);
  }
}

// A delivery's worker thread validates while the user's thread does too:
// no result of one call leaks into another.
TEST_F(LedgerTest, CallsFromSeveralThreadsKeepTheirOwnResults) {
  WriteLedger(File("main.xml"), kFacilityMain);
  WriteLedger(File("empty.xml"), "<施設台帳 DTD_version=\"01\"><基礎情報><工事名称/><工種番号/></基礎情報></施設台帳>");
  WriteLedger(File("gen.xml"), "<機器個別情報_発電機><機器台帳 DTD_version=\"01\"><機器名称>発電機</機器名称>"
                               "<機器個別種類番号>5</機器個別種類番号></機器台帳>"
                               "<発電機情報><定格出力>120</定格出力></発電機情報></機器個別情報_発電機>");
  std::atomic<int> faults{0};
  auto run = [&](const char* file, int valid, const char* dtd) {
    for (int i = 0; i < 15; ++i) {
      DL_INFO info{};
      char szMessage[DL_MESSAGE_SIZE] = "";
      if (GetDLInformation(Path(file).c_str(), &info, 0) != 1 || std::string(info.szDtdName) != dtd) ++faults;
      if (ValidateDLXML(Path(file).c_str(), szMessage, 0) != valid) ++faults;
      if (valid != (szMessage[0] == '\0')) ++faults;
    }
  };
  std::thread a(run, "main.xml", 1, "DLI01.DTD");
  std::thread b(run, "empty.xml", 0, "DLI01.DTD");
  run("gen.xml", 1, "A005_01.DTD");
  a.join();
  b.join();
  EXPECT_EQ(0, faults.load());
}

TEST(LedgerApp, TheRegistryKeyIsSetOnce) {
  AssetLedgerApp().SetRegistryKeyOnce("First Key");
  AssetLedgerApp().SetRegistryKeyOnce("Other");
  EXPECT_TRUE(AssetLedgerApp().IsRegistryKeySet());
  EXPECT_EQ("First Key", std::string(AssetLedgerApp().GetRegistryKey()));
}

TEST(LedgerText, BoundedCopyCutsOnCharacterBoundaries) {
  std::string text = std::string("あいう");  // 6 bytes
  char buffer[8];
  memset(buffer, 'x', sizeof buffer);
  CopyTextBounded(buffer, 6, text.c_str());
  EXPECT_EQ(std::string("あい"), std::string(buffer));
  CopyTextBounded(buffer, 7, text.c_str());
  EXPECT_EQ(text, std::string(buffer));
  CopyTextBounded(buffer, 1, text.c_str());
  EXPECT_EQ("", std::string(buffer));
}
