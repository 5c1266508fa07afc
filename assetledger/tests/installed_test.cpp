// The installed ledger settings and DTDs of both standards: every work type
// and individual kind makes a ledger that the library recognises, finds
// valid and that xmllint finds valid against the installed DTD.
#include <gtest/gtest.h>

#include <win/pathmap.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fullledger.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace

TEST(InstalledLedgerData, EveryKindIsRecognisedAndValid) {
  const fs::path bin = getenv("SUITE_BIN_DIR");
  const fs::path work = fs::temp_directory_path() / ("ledger-installed-" + std::to_string(getpid()));
  fs::create_directories(work);
  for (int criterion : {0, DL_CRITERION_MAFF}) {
    for (int kind : {DL_KIND_FACILITY, DL_KIND_EQUIPMENT}) {
      const std::vector<int> ids = fullledger::Ids(kind, criterion);
      ASSERT_GT(ids.size(), 1u) << "settings of kind " << kind << ", criterion " << criterion;
      const fs::path dtds = bin / fullledger::DtdFolder(kind, criterion);
      // xmllint's --path is a list split at spaces: the folder is named
      // through a link of the test's own folder.
      const fs::path dtdLink = work / ("dtd" + std::to_string(criterion) + std::to_string(kind));
      fs::create_directory_symlink(dtds, dtdLink);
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
        const std::string cmd = "xmllint --valid --noout --path '" + dtdLink.string() + "' '" + file.string() + "'";
        EXPECT_EQ(system(cmd.c_str()), 0) << cmd;

        // The version attributes left to the DTD, whose #FIXED default gives
        // them: still valid, and read as such although the ledger's folder
        // holds no DTD (the installed one of this standard is found).
        std::string text = ReadAll(file);
        const std::string version = " DTD_version=\"01\"";
        for (size_t at; (at = text.find(version)) != std::string::npos;) text.erase(at, version.size());
        const fs::path bare = work / ("bare" + file.filename().string());
        WriteAll(bare, text);
        const std::string bareCmd = "xmllint --valid --noout --path '" + dtdLink.string() + "' '" + bare.string() + "'";
        EXPECT_EQ(system(bareCmd.c_str()), 0) << bareCmd;
        char bareMessage[DL_MESSAGE_SIZE] = {0};
        EXPECT_EQ(ValidateDLXML(win::ToWindowsPath(bare.string()).c_str(), bareMessage, criterion), 1) << bareMessage;
      }
    }
  }
  fs::remove_all(work);
}
