// The source manager starts SANE only when a source is asked for: programs
// open the manager at start, and SANE's backends set up network libraries
// (files outside the user's home) when they start.
#include <gtest/gtest.h>
#include <twain.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Whether SANE read its configuration since the file's access time was put
// back (relatime updates an access time older than the modification time).
struct ConfigProbe {
  std::filesystem::path dir, conf;
  ConfigProbe() {
    dir = std::filesystem::temp_directory_path() / ("nxsane" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    conf = dir / "dll.conf";
    std::ofstream(conf) << "test\n";
    setenv("SANE_CONFIG_DIR", dir.c_str(), 1);
    timeval t[2] = {{1000000000, 0}, {2000000000, 0}};  // accessed long before it was written
    utimes(conf.c_str(), t);
  }
  ~ConfigProbe() { std::filesystem::remove_all(dir); }
  bool Read() const {
    struct stat st {};
    stat(conf.c_str(), &st);
    return st.st_atime > 1000000000;
  }
};

}  // namespace

TEST(SourceManager, OpeningItLeavesSaneUntilASourceIsAskedFor) {
  ConfigProbe probe;
  TW_IDENTITY app{};
  HWND parent = nullptr;
  ASSERT_EQ(DSM_Entry(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent), TWRC_SUCCESS);
  EXPECT_FALSE(probe.Read());
  TW_IDENTITY src{};
  TW_UINT16 rc = DSM_Entry(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &src);
  EXPECT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_ENDOFLIST) << rc;
  EXPECT_TRUE(probe.Read());
  EXPECT_EQ(DSM_Entry(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent), TWRC_SUCCESS);
}
