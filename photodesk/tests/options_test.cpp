// The option record against the registry: what a load takes, what it keeps,
// and what a save writes.
#include <XRegKey.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "MainOption.h"
#include "win/registry.h"

namespace {

// Every test works on the one global MainOption, so the fixture resets it first and gives each
// test a registry key of its own.
class OptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The counter outlives the fixture object, so the first test gets Options1, the next Options2,
    // and values stored by one test do not reach another in the same run.
    static int n = 0;
    m_path.Format("Software/NxPdTest/Options%d/MAIN/OPTIONS", ++n);
    MainOption.SetDefaults();
    MainOption.m_bLoaded = 0;
  }
  CXRegKey& Key() {
    // The first call creates the key, so a test of a missing key must not call this before Load.
    if (!m_key.m_hKey) EXPECT_EQ(m_key.CreatePath(HKEY_CURRENT_USER, m_path), ERROR_SUCCESS);
    return m_key;
  }
  void Load() {
    m_key.Close();
    LoadMainOptions(HKEY_CURRENT_USER, m_path);
  }
  bool Exists(const char* name) {
    CXRegKey k;
    if (k.OpenPath(HKEY_CURRENT_USER, m_path) != ERROR_SUCCESS) return false;
    DWORD type = 0, size = 0;
    // With no data buffer only the type and size are asked for, so a value of any type counts as
    // present.
    return k.GetKeyValue(name, &type, nullptr, &size) == ERROR_SUCCESS;
  }
  CString m_path;
  CXRegKey m_key;
};

TEST_F(OptionsTest, MissingKeyKeepsDefaultsAndTheFirstSaveWritesEveryValue) {
  Load();
  EXPECT_EQ(MainOption.m_bLoaded, 1);
  EXPECT_EQ(MainOption.m_nViewMode, 1);
  EXPECT_EQ(MainOption.m_clrExpThumb, 0xBEFFFFu);
  EXPECT_EQ(MainOption.m_nReloadTime, 0);
  SaveMainOptions(HKEY_CURRENT_USER, m_path);
  for (const char* name : {"VIEWMODE", "REGIMGTYPES5", "LISTWIDTH34", "FILEWIDTH09", "SLIDESHOW", "AUTO_UPDATE_DATE",
                           "RUNPATHNAME", "THUMBTITLE", "DEFAULTDSP", "MAIN_WIN_PLACE4ALB"})
    EXPECT_TRUE(Exists(name)) << name;
  // Read-only values and an empty last folder are not written.
  EXPECT_FALSE(Exists("AUTO_UPDATE_CHECK"));
  EXPECT_FALSE(Exists("AUTO_UPDATE_INTVL"));
  EXPECT_FALSE(Exists("ADDPATH"));
}

TEST_F(OptionsTest, ValuesOfTheWrongShapeKeepOrResetTheirFields) {
  Key().SetKeyValue("FILE_COPY_MODE", (DWORD)0);
  Key().SetKeyValue("VIEWMODE", "3");  // text where a number belongs
  // Four bytes short of the 44 that a WINDOWPLACEMENT takes.
  BYTE place[40] = {1};
  Key().SetKeyValue("PICCMP_PLACE", REG_BINARY, place, sizeof place);
  // Preset to a non-zero length, so the 0 expected below shows that the load reset the field and
  // did not merely skip it.
  MainOption.m_wpPicCmp.length = 44;
  Load();
  EXPECT_EQ(MainOption.m_nFileCopyMode, 1);
  EXPECT_EQ(MainOption.m_nViewMode, 1);
  EXPECT_EQ(MainOption.m_wpPicCmp.length, 0u);
}

TEST_F(OptionsTest, LabelListsAreCompletedButCardListsStayAsStored) {
  CStringArray two;
  two.Add("写真名");
  two.Add("撮影日");
  Key().SetKeyValue("THUMBTITLE", two);
  CStringArray none;
  // A stored list with no entries differs from a missing one: this stays at 0, while the list
  // never written here comes back with 3.
  Key().SetKeyValue("CARDLIST", none);
  Load();
  ASSERT_EQ(MainOption.m_aryThumbTitle.GetSize(), 6);
  EXPECT_STREQ(MainOption.m_aryThumbTitle[0], "写真名");
  EXPECT_STREQ(MainOption.m_aryThumbTitle[1], "撮影日");
  EXPECT_EQ(MainOption.m_aryCardList.GetSize(), 0);
  // A missing card list gets its three defaults.
  EXPECT_EQ(MainOption.m_aryCardListE.GetSize(), 3);
}

TEST_F(OptionsTest, EmptyLabelLinesAreDroppedWhenSaved) {
  MainOption.m_aryThumbTitle.RemoveAll();
  MainOption.m_aryThumbTitle.Add("写真名");
  MainOption.m_aryThumbTitle.Add("");
  MainOption.m_aryThumbTitle.Add("撮影日");
  SaveMainOptions(HKEY_CURRENT_USER, m_path);
  CStringArray back;
  // Read straight from the registry, because a load would complete the list to six entries and
  // hide that only two were stored.
  ASSERT_EQ(Key().GetKeyValue("THUMBTITLE", back), ERROR_SUCCESS);
  ASSERT_EQ(back.GetSize(), 2);
  EXPECT_STREQ(back[1], "撮影日");
}

TEST_F(OptionsTest, DefaultLayoutLeavesStoredPlacementsAndWidthsAlone) {
  Key().SetKeyValue("DEFAULTDSP", (DWORD)1);
  Key().SetKeyValue("TREEWIDTH", (DWORD)333);
  Load();
  EXPECT_EQ(MainOption.m_nTreeWidth, -1);
  // 50 differs from both the loaded -1 and the stored 333, so a save that wrote the width would
  // show.
  MainOption.m_nTreeWidth = 50;
  SaveMainOptions(HKEY_CURRENT_USER, m_path);
  DWORD stored = 0;
  ASSERT_EQ(Key().GetKeyValue("TREEWIDTH", stored), ERROR_SUCCESS);
  EXPECT_EQ(stored, 333u);
}

TEST_F(OptionsTest, RoundTripKeepsTextsAndBinaryValues) {
  MainOption.m_strAddPath = "C:\\写真\\取込";
  MainOption.m_aSlideShow[2] = 45;
  MainOption.m_dwAutoUpdateDate = 1234567;
  SaveMainOptions(HKEY_CURRENT_USER, m_path);
  // Wiping the record between save and load means the values checked below can only come from the
  // registry.
  MainOption.SetDefaults();
  MainOption.m_dwAutoUpdateDate = 0;
  Load();
  EXPECT_STREQ(MainOption.m_strAddPath, "C:\\写真\\取込");
  EXPECT_EQ(MainOption.m_aSlideShow[2], 45);
  EXPECT_EQ(MainOption.m_dwAutoUpdateDate, 1234567u);
}

// An options save is one set: a save killed at any moment leaves every value
// of the old set or every value of the new one.
TEST_F(OptionsTest, AKilledSaveLeavesTheOldOrTheNewSet) {
  // Widths are not saved while the default layout is on, and this test needs them written.
  MainOption.m_bDefaultDsp = 0;
  // A uniform starting set: a child killed before its first save completes must still leave 35
  // equal values.
  for (int& w : MainOption.m_aListWidth) w = 0;
  SaveMainOptions(HKEY_CURRENT_USER, m_path);
  win::ResetRegistryStore();
  std::srand(46);
  int mixed = 0;
  for (int k = 0; k < 15; ++k) {
    pid_t pid = fork();
    if (pid == 0) {
      // The child saves without end until killed, giving every width the same number g, so a torn
      // save shows up as two different numbers.
      for (int g = 1;; ++g) {
        for (int& w : MainOption.m_aListWidth) w = g;
        for (int& w : MainOption.m_aFileWidth) w = g;
        SaveMainOptions(HKEY_CURRENT_USER, m_path);
      }
    }
    // Waits 3000 to 32999 microseconds, so the kills land at varying points of a save.
    usleep(3000 + std::rand() % 30000);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::set<DWORD> seen;
    CXRegKey key;
    ASSERT_EQ(key.OpenPath(HKEY_CURRENT_USER, m_path), ERROR_SUCCESS);
    CString name;
    for (int i = 0; i < 35; ++i) {
      // A value that cannot be read counts as 0, so a width missing among sevens gives {0, 7} and
      // the round counts as mixed.
      DWORD v = 0;
      name.Format("LISTWIDTH%02d", i);
      key.GetKeyValue(name, v);
      seen.insert(v);
    }
    key.Close();
    win::ResetRegistryStore();
    if (seen.size() != 1) ++mixed;
  }
  EXPECT_EQ(mixed, 0);
}

}  // namespace
