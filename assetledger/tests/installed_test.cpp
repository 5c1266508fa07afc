// The installed ledger settings and DTDs of both standards: every work type
// and individual kind makes a ledger that the library recognises, finds
// valid and that xmllint finds valid against the installed DTD.
#include <gtest/gtest.h>

#include <win/pathmap.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

// Detection and validation are separate calls on the same file, and the
// second may be lent the tree the first read. A ledger changed between
// them, or the DTD it is read against, is validated as it now is: the
// version attribute rewritten in place with the same size (its times set
// back as they were), or a DTD with another fixed version put beside a
// ledger that leaves the version to its DTD. Put back, it is valid again.
TEST(InstalledLedgerData, ChangesBetweenDetectionAndValidationAreSeen) {
  const fs::path bin = getenv("SUITE_BIN_DIR");
  const fs::path work = fs::temp_directory_path() / ("ledger-changed-" + std::to_string(getpid()));
  fs::create_directories(work);
  const fs::path file = work / "main.xml";
  const std::string path = win::ToWindowsPath(file.string());
  ASSERT_TRUE(fullledger::Make(DL_KIND_FACILITY, 0, 0, path));
  const std::string made = ReadAll(file);
  const std::string version = " DTD_version=\"01\"";
  std::string bare = made;
  for (size_t at; (at = bare.find(version)) != std::string::npos;) bare.erase(at, version.size());
  const std::string dtd = ReadAll(bin / fullledger::DtdFolder(DL_KIND_FACILITY, 0) / "DLI01.DTD");
  std::string otherDtd = dtd;
  const size_t fixed = otherDtd.find("#FIXED \"01\"");
  ASSERT_NE(fixed, std::string::npos);
  otherDtd.replace(fixed, 11, "#FIXED \"02\"");
  std::string otherVersion = made;
  otherVersion.replace(otherVersion.find(version), version.size(), " DTD_version=\"02\"");

  struct Case {
    const char* name;
    std::string ledger;  // as detected
    std::function<void()> change;
  } cases[] = {
      {"the ledger rewritten in place", made,
       [&] {
         struct stat st {};
         ASSERT_EQ(stat(file.c_str(), &st), 0);
         WriteAll(file, otherVersion);
         const timespec times[2] = {st.st_atim, st.st_mtim};
         ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
       }},
      {"another DTD beside the ledger", bare, [&] { WriteAll(work / "DLI01.DTD", otherDtd); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(work / "DLI01.DTD");
    WriteAll(file, c.ledger);
    auto check = [&](int detected, int valid) {
      DL_INFO info{};
      EXPECT_EQ(GetDLInformation(path.c_str(), &info, 0), detected);
      char message[DL_MESSAGE_SIZE] = {0};
      EXPECT_EQ(ValidateDLXML(path.c_str(), message, 0), valid) << message;
    };
    check(1, 1);
    DL_INFO info{};
    EXPECT_EQ(GetDLInformation(path.c_str(), &info, 0), 1);
    c.change();
    char message[DL_MESSAGE_SIZE] = {0};
    EXPECT_EQ(ValidateDLXML(path.c_str(), message, 0), 0);
    fs::remove(work / "DLI01.DTD");
    WriteAll(file, c.ledger);
    check(1, 1);
  }
  fs::remove_all(work);
}
