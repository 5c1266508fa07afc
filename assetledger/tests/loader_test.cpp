// The ledger library as the document library's binding loads it from the
// program folder: its answers come through unchanged, with the criterion.
#include <gtest/gtest.h>

#include <afxtesthook.h>

#include <fstream>

#include "AssetLedger.h"
#include "ledgerfolder.h"

TEST(LedgerLoader, TheBindingPassesTheAnswersThrough) {
  LedgerFolder folder;
  folder.Link("libAssetLedger.so");
  std::ofstream(folder.File("empty.xml"), std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n"
         "<施設台帳 DTD_version=\"01\"><基礎情報><工事名称/><工種番号/></基礎情報></施設台帳>";
  AfxTestHook hook;
  CAssetLedger ledger;
  ASSERT_TRUE(ledger.IsLoaded());
  ledger.SetDLCriterion(0);

  DL_INFO info{};
  EXPECT_EQ(1, ledger.GetDLInformation(folder.Path("empty.xml").c_str(), &info));
  EXPECT_EQ(DL_KIND_FACILITY, info.nKind);
  EXPECT_STREQ("DLI01.DTD", info.szDtdName);
  char szMessage[DL_MESSAGE_SIZE] = "";
  EXPECT_EQ(0, ledger.ValidateDLXML(folder.Path("empty.xml").c_str(), szMessage));
  EXPECT_STREQ("「工事名称」が入力されていません。", szMessage);
  EXPECT_EQ(1, ledger.ImportDLXML(folder.Path("empty.xml").c_str(), folder.Path("copy.xml").c_str()));
  EXPECT_TRUE(std::filesystem::exists(folder.File("copy.xml")));
  EXPECT_EQ(-1, ledger.DLEdit(0, folder.Path("none.xml").c_str(), 3));

  // The criterion reaches the library: there are no MAFF settings here.
  ledger.SetDLCriterion(1);
  EXPECT_EQ(0, ledger.GetDLInformation(folder.Path("empty.xml").c_str(), &info));
  EXPECT_EQ(DL_KIND_NONE, info.nKind);
  for (const AfxShownRecord& r : hook.Shown())
    EXPECT_NE(std::string::npos, r.text.find("MAFF_DL")) << r.text;  // only the settings messages
  EXPECT_FALSE(hook.Shown().empty());
}
