// The installed ledger settings and DTDs of both standards: every work type
// and individual kind makes a ledger that the library recognises, finds
// valid and that xmllint finds valid against the installed DTD.
#include <gtest/gtest.h>

#include <win/pathmap.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fullledger.h"

namespace fs = std::filesystem;

TEST(InstalledLedgerData, EveryKindIsRecognisedAndValid) {
  const fs::path bin = getenv("SUITE_BIN_DIR");
  const fs::path work = fs::temp_directory_path() / ("ledger-installed-" + std::to_string(getpid()));
  fs::create_directories(work);
  for (int criterion : {0, DL_CRITERION_MAFF}) {
    for (int kind : {DL_KIND_FACILITY, DL_KIND_EQUIPMENT}) {
      const std::vector<int> ids = fullledger::Ids(kind, criterion);
      ASSERT_GT(ids.size(), 1u) << "settings of kind " << kind << ", criterion " << criterion;
      const fs::path dtds = bin / fullledger::DtdFolder(kind, criterion);
      for (int id : ids) {
        SCOPED_TRACE("criterion " + std::to_string(criterion) + " kind " + std::to_string(kind) + " id " +
                     std::to_string(id));
        const fs::path file = work / ("l" + std::to_string(criterion) + std::to_string(kind) + "_" + std::to_string(id) + ".xml");
        const std::string path = win::ToWindowsPath(file.string());
        ASSERT_TRUE(fullledger::Make(kind, criterion, id, path));
        DL_INFO info{};
        EXPECT_EQ(GetDLInformation(path.c_str(), &info, criterion), 1);
        EXPECT_EQ(info.nKind, kind);
        char want[DL_DTDNAME_SIZE];
        if (id == 0) snprintf(want, sizeof want, "%s01.DTD", kind == DL_KIND_FACILITY ? "DLI" : "DLA");
        else snprintf(want, sizeof want, "%c0%02d_01.DTD", kind == DL_KIND_FACILITY ? 'I' : 'A', id);
        EXPECT_STREQ(info.szDtdName, want);
        EXPECT_TRUE(fs::exists(dtds / want)) << (dtds / want);
        char message[DL_MESSAGE_SIZE] = {0};
        EXPECT_EQ(ValidateDLXML(path.c_str(), message, criterion), 1) << message;
        const std::string cmd = "xmllint --valid --noout --path '" + dtds.string() + "' '" + file.string() + "'";
        EXPECT_EQ(system(cmd.c_str()), 0) << cmd;
      }
    }
  }
  fs::remove_all(work);
}
