/*
 * Exercises the Win32 registry calls against a store kept in one SQLite file per hive, both inside
 * one process and between several. The fixture resets the store before a test and removes the
 * common test subtree after it, so tests can reuse key names. Values cross the process boundary in
 * both directions through a helper program whose exit status carries the verdict, while local
 * reads often go through one function that returns raw bytes. Further tests look at the hive files
 * themselves, and the last ones check that grouped writes land together, even when the writer is
 * killed.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>
#include <cstdlib>
#include <set>
#include <win/regtxn.h>
#include "testutil.h"

namespace {

class WinRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    testutil::TempRoot();
    win::ResetRegistryStore();
  }
  // Both hives are cleared whichever one the test used. The results are ignored because the
  // subtree may well be absent from one of them.
  void TearDown() override {
    RegDeleteTree(HKEY_CURRENT_USER, "Software\\NxTest");
    RegDeleteTree(HKEY_LOCAL_MACHINE, "Software\\NxTest");
  }
};

// Returns the value's raw bytes, including any stored terminating NUL, by asking for the size
// first and then for the data. Any failure of the size query gives "<missing>", so a deleted key
// and an absent value look the same to the caller.
std::string Query(HKEY k, const char* name, DWORD* type) {
  DWORD cb = 0;
  if (RegQueryValueEx(k, name, nullptr, type, nullptr, &cb) != ERROR_SUCCESS) return "<missing>";
  std::string data(cb, '\0');
  // cb goes in as the buffer size found by the first call. For a value without data it is 0 and
  // &data[0] points at the string's own terminator, so nothing is written.
  EXPECT_EQ(RegQueryValueEx(k, name, nullptr, type, (LPBYTE)&data[0], &cb), ERROR_SUCCESS);
  return data;
}

TEST_F(WinRegistry, EveryValueTypeWrittenByAnotherProcess) {
  for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    SCOPED_TRACE(hive == HKEY_CURRENT_USER ? "HKCU" : "HKLM");
    // An ASSERT, because the reads below mean nothing unless the helper has written its values
    // into this hive.
    ASSERT_EQ(testutil::RunHelper({"reg-write", hive == HKEY_CURRENT_USER ? "HKCU" : "HKLM"}), 0);
    HKEY k;
    // The spelling differs in case from the one TearDown deletes, so the open and the clean-up
    // both work only if key names match regardless of case.
    ASSERT_EQ(RegOpenKeyEx(hive, "software\\NXTEST\\roundtrip", 0, KEY_READ, &k), ERROR_SUCCESS);
    struct Expect {
      const char* name;
      DWORD type;
      std::string data;
    };
    // Lengths are given explicitly because the data holds NUL bytes that would cut a plain C
    // string short. sizeof counts the literal's own terminator: the Multi entry ends with its
    // written \0 plus that one, which makes the double NUL that closes a REG_MULTI_SZ list. Dword
    // is 0x12345678 in little-endian order, BigEndian the same number with its high byte first.
    // The empty name is the key's default value.
    const Expect expected[] = {
        {"Sz", REG_SZ, std::string("写真管理\\データ", sizeof("写真管理\\データ"))},
        {"Expand", REG_EXPAND_SZ, std::string("%HOME%\\写真", sizeof("%HOME%\\写真"))},
        {"Multi", REG_MULTI_SZ, std::string("一\0two\0三\0", sizeof("一\0two\0三\0"))},
        {"Dword", REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
        {"BigEndian", REG_DWORD_BIG_ENDIAN, std::string("\x12\x34\x56\x78", 4)},
        {"Binary", REG_BINARY, std::string("\x00\x01\xFF\x5C\x00", 5)},
        {"None", REG_NONE, std::string()},
        {"", REG_SZ, std::string("default", 8)},
    };
    for (const Expect& e : expected) {
      SCOPED_TRACE(e.name);
      // 99 is none of the expected types, so a query that leaves the type unset fails the check.
      // Starting from 0 would hide that for REG_NONE, which is 0.
      DWORD type = 99;
      EXPECT_EQ(Query(k, e.name, &type), e.data);
      EXPECT_EQ(type, e.type);
    }
    // Enumeration gives the values in the order they were written.
    char name[64];
    // cch is the buffer's capacity on the way in and the name's length without its NUL on the way
    // out, hence 2 for "Sz".
    DWORD cch = sizeof name, type = 0;
    ASSERT_EQ(RegEnumValue(k, 0, name, &cch, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Sz");
    EXPECT_EQ(cch, 2u);
    // The call above left 2 here, so the capacity has to be set again before the next one.
    cch = sizeof name;
    // The table has eight values at indexes 0 to 7, so index 8 is the first past the end. This
    // also fails if the helper wrote extra ones.
    EXPECT_EQ(RegEnumValue(k, 8, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(k);
  }
  // And the other way: a value written here is read by the other program.
  HKEY k;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\NxTest\\Back", &k), ERROR_SUCCESS);
  DWORD v = 0xCAFE;
  ASSERT_EQ(RegSetValueEx(k, "Answer", 0, REG_DWORD, (const BYTE*)&v, sizeof v), ERROR_SUCCESS);
  RegCloseKey(k);
  // The name is asked for as "answer" though it was set as "Answer", so value names must match
  // regardless of case too.
  EXPECT_EQ(testutil::RunHelper({"reg-read-dword", "Software\\NxTest\\Back", "answer", "0xCAFE"}), 0);
  // For an absent value the helper's exit status is the Win32 error code itself.
  EXPECT_EQ(testutil::RunHelper({"reg-read-dword", "Software\\NxTest\\Back", "nothing", "0"}), ERROR_FILE_NOT_FOUND);
}

TEST_F(WinRegistry, SeveralProcessesWriteAtOnce) {
  std::vector<int> pids;
  // All three helpers are started before any is waited for, so that their writes can overlap. The
  // tag keeps their value names apart, as in a_1 and b_0.
  for (const char* tag : {"a", "b", "c"}) pids.push_back(testutil::StartHelper({"reg-many", tag, "60"}));
  for (int pid : pids) {
    int st = 0;
    waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  HKEY k;
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\NxTest\\Busy", &k), ERROR_SUCCESS);
  DWORD values = 0;
  EXPECT_EQ(RegQueryInfoKey(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                            nullptr, nullptr),
            ERROR_SUCCESS);
  // 3 helpers times 60 values each. A smaller count means that one process's write was lost under
  // another's.
  EXPECT_EQ(values, 180u);
  RegCloseKey(k);
}

TEST_F(WinRegistry, ReadsFollowWhatAnotherProcessWritesAfterThem) {
  // Missing key, then missing value, each read here before the other
  // program writes it: the later reads see the writes.
  HKEY k;
  EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\NxTest\\Busy", &k), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(testutil::RunHelper({"reg-many", "a", "2"}), 0);
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\NxTest\\Busy", &k), ERROR_SUCCESS);
  DWORD type = 0;
  EXPECT_EQ(Query(k, "a_1", &type), std::string("\x01\0\0\0", 4));
  // This miss matters for the next step: if it were remembered, the read after the helper's write
  // would still say "<missing>".
  EXPECT_EQ(Query(k, "b_0", &type), "<missing>");
  ASSERT_EQ(testutil::RunHelper({"reg-many", "b", "1"}), 0);
  EXPECT_EQ(Query(k, "b_0", &type), std::string("\0\0\0\0", 4));
  // The other program deletes the key: this handle's reads fail.
  ASSERT_EQ(testutil::RunHelper({"reg-delete", "Software\\NxTest\\Busy"}), 0);
  EXPECT_EQ(Query(k, "a_1", &type), "<missing>");
  RegCloseKey(k);
}

TEST_F(WinRegistry, CreatingAKeyFollowsWhatAnotherProcessDeletesAfterIt) {
  // A key created, then opened again by creating it (served from what this
  // program has read while the store stands still), then deleted by the
  // other program: creating it once more makes a new key, and a value
  // written through it is in the store.
  HKEY k;
  DWORD disp = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\NxTest\\Again", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                           &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, (DWORD)REG_CREATED_NEW_KEY);
  RegCloseKey(k);
  // Opened twice in another letter case, so the second round can be answered from what the first
  // one read. Both must report an existing key, not a new one.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "software\\nxtest\\AGAIN", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                             &disp),
              ERROR_SUCCESS);
    EXPECT_EQ(disp, (DWORD)REG_OPENED_EXISTING_KEY);
    RegCloseKey(k);
  }
  // The deletion happens outside this process, so whatever it remembers about the key is now
  // stale. The create that follows must notice that.
  ASSERT_EQ(testutil::RunHelper({"reg-delete", "Software\\NxTest\\Again"}), 0);
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\NxTest\\Again", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                           &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, (DWORD)REG_CREATED_NEW_KEY);
  DWORD v = 7;
  EXPECT_EQ(RegSetValueEx(k, "Seven", 0, REG_DWORD, (const BYTE*)&v, sizeof v), ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_EQ(testutil::RunHelper({"reg-read-dword", "Software\\NxTest\\Again", "seven", "7"}), 0);
  // The same through a handle of this program's own: a subkey deleted by
  // the other program is created again below the open parent.
  HKEY parent, sub;
  // The parent handle is opened before the second deletion and stays open across it, so the subkey
  // is looked up relative to a handle older than the change.
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\NxTest", &parent), ERROR_SUCCESS);
  ASSERT_EQ(RegCreateKeyEx(parent, "Again", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, &disp), ERROR_SUCCESS);
  // The key made again by full path above still exists, so this first create below the parent only
  // opens it.
  EXPECT_EQ(disp, (DWORD)REG_OPENED_EXISTING_KEY);
  RegCloseKey(sub);
  ASSERT_EQ(testutil::RunHelper({"reg-delete", "Software\\NxTest\\Again"}), 0);
  ASSERT_EQ(RegCreateKeyEx(parent, "Again", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, &disp), ERROR_SUCCESS);
  EXPECT_EQ(disp, (DWORD)REG_CREATED_NEW_KEY);
  EXPECT_EQ(RegSetValueEx(sub, "Seven", 0, REG_DWORD, (const BYTE*)&v, sizeof v), ERROR_SUCCESS);
  RegCloseKey(sub);
  RegCloseKey(parent);
  EXPECT_EQ(testutil::RunHelper({"reg-read-dword", "Software\\NxTest\\Again", "seven", "7"}), 0);
}

TEST_F(WinRegistry, ErrorCodesAreTheWin32Ones) {
  HKEY k;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\NxTest\\Missing", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  DWORD disp = 0;
  // Creates the missing parent E along with Child. E then has a subkey, which the enumeration and
  // deletion checks below depend on.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\NxTest\\E\\Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           &k, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, (DWORD)REG_CREATED_NEW_KEY);
  RegCloseKey(k);
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\nxtest\\e", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, (DWORD)REG_OPENED_EXISTING_KEY);

  const char text[] = "0123456789";
  ASSERT_EQ(RegSetValueEx(k, "Text", 0, REG_SZ, (const BYTE*)text, sizeof text), ERROR_SUCCESS);
  char small[4];
  DWORD cb = sizeof small, type = 0;
  // The text takes 11 bytes with its NUL and the buffer has 4. The call fails but still sets cb to
  // 11, the size a caller needs for a second try.
  EXPECT_EQ(RegQueryValueEx(k, "Text", nullptr, &type, (LPBYTE)small, &cb), ERROR_MORE_DATA);
  EXPECT_EQ(cb, sizeof text);
  EXPECT_EQ(RegQueryValueEx(k, "Nope", nullptr, &type, nullptr, &cb), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValue(k, "Nope"), ERROR_FILE_NOT_FOUND);

  char name[16];
  DWORD cch = sizeof name;
  char data[64];
  // Here the name fits and only the data buffer is too small, at 2 bytes for 11. The required size
  // comes back in cbData.
  DWORD cbData = 2;
  EXPECT_EQ(RegEnumValue(k, 0, name, &cch, nullptr, nullptr, (LPBYTE)data, &cbData), ERROR_MORE_DATA);
  EXPECT_EQ(cbData, sizeof text);
  cch = 2;  // "Text" does not fit
  EXPECT_EQ(RegEnumValue(k, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  char keyName[8];
  // RegEnumKey takes the size by value, so nothing needs resetting between calls. "Child" needs 6
  // bytes with its NUL: 8 is enough, and the 3 passed further down is not.
  EXPECT_EQ(RegEnumKey(k, 0, keyName, sizeof keyName), ERROR_SUCCESS);
  EXPECT_STREQ(keyName, "Child");
  EXPECT_EQ(RegEnumKey(k, 1, keyName, sizeof keyName), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegEnumKey(k, 0, keyName, 3), ERROR_MORE_DATA);

  DWORD subKeys = 0, values = 0, maxName = 0, maxData = 0;
  EXPECT_EQ(RegQueryInfoKey(k, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, &maxName, &maxData,
                            nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 1u);
  EXPECT_EQ(values, 1u);
  // The longest name is counted without its NUL, 4 for "Text", while the longest data is counted
  // in stored bytes and so includes it, 11.
  EXPECT_EQ(maxName, 4u);
  EXPECT_EQ(maxData, sizeof text);

  // A key with subkeys is not deleted.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\NxTest\\E"), ERROR_ACCESS_DENIED);
  // The subkey has to go first, since E cannot be deleted while it has one. Deleting it a second
  // time shows that it is really gone.
  EXPECT_EQ(RegDeleteKey(k, "child"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(k, "child"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\NxTest\\E"), ERROR_SUCCESS);
  // The handle now names a deleted key.
  EXPECT_EQ(RegSetValueEx(k, "Text", 0, REG_SZ, (const BYTE*)text, sizeof text), ERROR_KEY_DELETED);
  EXPECT_EQ(RegQueryValueEx(k, "Text", nullptr, &type, nullptr, &cb), ERROR_KEY_DELETED);
  // Not even when a key of the same name is created again.
  HKEY again;
  // The new key has the same path but is a different key, so the old handle must be tied to the
  // key it opened and not to its name.
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\NxTest\\E", &again), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueEx(k, "Text", nullptr, &type, nullptr, &cb), ERROR_KEY_DELETED);
  RegCloseKey(again);
  EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  // Once closed, the handle is reported as invalid instead of as naming a deleted key, so closing
  // must forget that state.
  EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueEx(k, "Text", nullptr, &type, nullptr, &cb), ERROR_INVALID_HANDLE);
}

TEST_F(WinRegistry, WindowsThreeOneFormsUseTheDefaultValue) {
  // The length argument is 0, yet the whole string is stored, as the size read back below shows.
  // No value name is given, because this form writes the key's default value.
  ASSERT_EQ(RegSetValue(HKEY_CURRENT_USER, "Software\\NxTest\\Old", REG_SZ, "既定値", 0), ERROR_SUCCESS);
  char buf[32];
  LONG cb = sizeof buf;
  ASSERT_EQ(RegQueryValue(HKEY_CURRENT_USER, "Software\\NxTest\\Old", buf, &cb), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "既定値");
  EXPECT_EQ(cb, (LONG)sizeof("既定値"));
  // This older form takes only REG_SZ and refuses other types before looking at the data's
  // meaning.
  EXPECT_EQ(RegSetValue(HKEY_CURRENT_USER, "Software\\NxTest\\Old", REG_DWORD, "x", 0), ERROR_INVALID_PARAMETER);
}

TEST_F(WinRegistry, UserHiveIsPrivate) {
  HKEY k;
  // Creating a key makes sure that the hive file exists before stat looks at it.
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\NxTest", &k), ERROR_SUCCESS);
  RegCloseKey(k);
  std::string path = win::RegistryHivePath(HKEY_CURRENT_USER);
  EXPECT_EQ(path, testutil::TempRoot() + "/config/nxsuite/registry/HKCU.db");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Cutting the path at its last slash gives the folder, which must be closed to other users as
  // well as the file.
  ASSERT_EQ(stat(path.substr(0, path.rfind('/')).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(win::RegistryHivePath(HKEY_LOCAL_MACHINE), testutil::TempRoot() + "/system/registry/HKLM.db");
}

// The machine's store is readable by every user: it takes no secret, and
// sqlite3 (reading the file from outside) finds none after a refused write.
TEST_F(WinRegistry, MachineHiveIsReadableAndKeepsNoSecrets) {
  HKEY k;
  ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "Software\\NxTest", &k), ERROR_SUCCESS);
  // Names that look like passwords are refused in any letter case. For Parm1enc the value counts
  // too: with text it is refused, while an empty string is accepted.
  struct Case { const char* name; const char* value; LONG rc; } cases[] = {
      {"picpath", "/srv/photo/", ERROR_SUCCESS},     {"PASSWD", "s3cret-x", ERROR_ACCESS_DENIED},
      {"sa_password", "s3cret-x", ERROR_ACCESS_DENIED}, {"Pwd", "s3cret-x", ERROR_ACCESS_DENIED},
      {"Parm1enc", "s3cret-x", ERROR_ACCESS_DENIED}, {"Parm1enc", "", ERROR_SUCCESS},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RegSetValueEx(k, c.name, 0, REG_SZ, (const BYTE*)c.value, (DWORD)strlen(c.value) + 1), c.rc) << c.name;
  RegCloseKey(k);
  // The user's own store still keeps a password the user asked to keep.
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\NxTest", &k), ERROR_SUCCESS);
  // 5 is the four letters of "mine" plus the NUL. The same name was refused in the machine hive
  // above.
  EXPECT_EQ(RegSetValueEx(k, "PASSWD", 0, REG_SZ, (const BYTE*)"mine", 5), ERROR_SUCCESS);
  RegCloseKey(k);
  std::string path = win::RegistryHivePath(HKEY_LOCAL_MACHINE);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  win::ResetRegistryStore();
  // The bytes of every value as sqlite3 prints them.
  std::string out = testutil::NewDir("hkdump") + "/dump.txt";
  // The child points its stdout at the dump file and becomes sqlite3. If that cannot be started it
  // exits with 127, so the status check below fails instead of an empty dump being searched.
  pid_t pid = fork();
  if (pid == 0) {
    FILE* f = freopen(out.c_str(), "w", stdout);
    (void)f;
    execl("/usr/bin/sqlite3", "sqlite3", path.c_str(), "SELECT CAST(data AS TEXT) FROM vals;", (char*)nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string dump = testutil::ReadText(out);
  // The accepted value must be in the dump. Without this check, the search for the refused text
  // would also pass on output that held no values.
  EXPECT_NE(dump.find("/srv/photo/"), std::string::npos);
  EXPECT_EQ(dump.find("s3cret-x"), std::string::npos);
}

TEST_F(WinRegistry, DamagedStoreReportsCorruption) {
  // The store is reset before the folder is switched and again after it is switched back, so that
  // neither hive is served from state belonging to the other.
  win::ResetRegistryStore();
  // XDG_CONFIG_HOME must already be set here, since a std::string cannot be made from a null
  // pointer.
  std::string saved = getenv("XDG_CONFIG_HOME");
  std::string other = testutil::NewDir("badhive");
  mkdir((other + "/nxsuite").c_str(), 0700);
  mkdir((other + "/nxsuite/registry").c_str(), 0700);
  // 4096 bytes of 'z' lack the header that an SQLite file starts with, so the hive exists but
  // cannot be read as a database.
  testutil::WriteText(other + "/nxsuite/registry/HKCU.db", std::string(4096, 'z'));
  setenv("XDG_CONFIG_HOME", other.c_str(), 1);
  HKEY k;
  // An EXPECT, not an ASSERT, so that the environment is restored even when the check fails.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &k), ERROR_REGISTRY_CORRUPT);
  setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  win::ResetRegistryStore();
}

// A group of writes reaches the store at once: another process sees none of
// it before the holding key is closed or flushed, a rollback or a kill takes
// all of it back, and the group's own reads see its writes.
TEST_F(WinRegistry, AGroupOfWritesTakesEffectTogether) {
  // True only when the helper exits with 0. A false result can mean that the value is absent or
  // that it holds another number.
  auto otherSees = [](const char* value, const char* expected) {
    return testutil::RunHelper({"reg-read-dword", "Software\\NxTest\\Group", value, expected}) == 0;
  };
  HKEY k;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\NxTest\\Group", &k), ERROR_SUCCESS);
  ASSERT_EQ(win::RegBeginTransaction(k), ERROR_SUCCESS);
  // Groups do not nest: a second begin on the same key is refused while the first is open.
  EXPECT_EQ(win::RegBeginTransaction(k), ERROR_BUSY);
  DWORD one = 1, two = 2;
  ASSERT_EQ(RegSetValueEx(k, "A", 0, REG_DWORD, (const BYTE*)&one, 4), ERROR_SUCCESS);
  // A second handle of the same process writes into the group as well.
  HKEY sub;
  ASSERT_EQ(RegCreateKey(k, "Sub", &sub), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(sub, "B", 0, REG_DWORD, (const BYTE*)&two, 4), ERROR_SUCCESS);
  // Closing the subkey does not end the group, because k began it. The other process still does
  // not see A after this.
  RegCloseKey(sub);
  DWORD type = 0;
  EXPECT_EQ(Query(k, "A", &type), std::string("\x01\0\0\0", 4));
  EXPECT_FALSE(otherSees("A", "1"));
  // Flushing commits the group and also ends it, which is why the begin that follows succeeds
  // instead of returning ERROR_BUSY.
  ASSERT_EQ(RegFlushKey(k), ERROR_SUCCESS);
  EXPECT_TRUE(otherSees("A", "1"));

  ASSERT_EQ(win::RegBeginTransaction(k), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(k, "A", 0, REG_DWORD, (const BYTE*)&two, 4), ERROR_SUCCESS);
  ASSERT_EQ(win::RegRollbackTransaction(k), ERROR_SUCCESS);
  // The rollback undoes the 2 just written, so the value committed by the flush is read again.
  EXPECT_EQ(Query(k, "A", &type), std::string("\x01\0\0\0", 4));
  ASSERT_EQ(win::RegBeginTransaction(k), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(k, "A", 0, REG_DWORD, (const BYTE*)&two, 4), ERROR_SUCCESS);
  // No flush here: closing the key that holds the group is enough to commit it.
  ASSERT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  EXPECT_TRUE(otherSees("A", "2"));
  // Without a group every call is committed at once, as before.
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\NxTest\\Group", &k), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(k, "A", 0, REG_DWORD, (const BYTE*)&one, 4), ERROR_SUCCESS);
  EXPECT_TRUE(otherSees("A", "1"));
  RegCloseKey(k);
}

// A process killed while it writes a set of values in one group leaves the
// whole old set or the whole new one.
TEST_F(WinRegistry, AKilledGroupLeavesTheOldOrTheNewSet) {
  const int kValues = 60;
  // Writes one generation number into all the values of the set inside a single group, which
  // RegCloseKey commits. Values from two generations can then only stand side by side if a group
  // was split.
  auto writeSet = [&](DWORD generation) {
    HKEY k;
    if (RegCreateKey(HKEY_CURRENT_USER, "Software\\NxTest\\Set", &k) != ERROR_SUCCESS) return;
    win::RegBeginTransaction(k);
    for (int i = 0; i < kValues; ++i) {
      std::string name = "V" + std::to_string(i);
      RegSetValueEx(k, name.c_str(), 0, REG_DWORD, (const BYTE*)&generation, 4);
    }
    RegCloseKey(k);
  };
  // Generation 0 is committed before the first kill, so a child killed before its own first commit
  // still leaves a full set to read.
  writeSet(0);
  // An SQLite connection must not be carried across a fork, so the store is reset before each one:
  // here for the first round and at the end of the loop for the later ones.
  win::ResetRegistryStore();
  // A fixed seed repeats the same sequence of delays, though where each kill lands still depends
  // on scheduling.
  std::srand(46);
  int mixed = 0;
  for (int kill = 0; kill < 20; ++kill) {
    pid_t pid = fork();
    if (pid == 0) {
      // The loop has no exit, so the child never returns into the test framework. It ends only by
      // the SIGKILL.
      for (DWORD g = 1;; ++g) writeSet(g);
    }
    // Waits between 3 ms and just under 33 ms, so that the kills fall at different points of the
    // child's writing.
    usleep(3000 + std::rand() % 30000);
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    HKEY k;
    ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\NxTest\\Set", &k), ERROR_SUCCESS);
    std::set<std::string> seen;
    for (int i = 0; i < kValues; ++i) {
      DWORD type;
      // The set keeps distinct contents only. Sixty values of one generation give one entry;
      // thirty at 4 and thirty at 5 would give two, and a single absent value among present ones
      // adds "<missing>".
      seen.insert(Query(k, ("V" + std::to_string(i)).c_str(), &type));
    }
    RegCloseKey(k);
    if (seen.size() != 1) ++mixed;
    win::ResetRegistryStore();
  }
  EXPECT_EQ(mixed, 0);
}

}  // namespace
