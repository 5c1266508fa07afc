// Registry key wrapper and settings readers, across two processes.
#include "XRegKey.h"
#include "child.h"
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

namespace {

// RegNameDir puts the same prefix before a section name, so the section "CommonTest" of the
// settings tests further down names this very key.
const char kTestPath[] = "Software/Zelk Arden Inc./NxOstrel/CommonTest";

// Writes one value of every type below the test key; run in a helper process.
int WriteEveryType(const char* sub) {
  // Each step that fails returns its own code, from 10 to 16. The code becomes the helper's exit
  // status, so a status other than 0 tells which write went wrong.
  CXRegKey key;
  if (key.CreatePath(HKEY_CURRENT_USER, CString(kTestPath) + "/" + sub) != 0) return 10;
  CStringArray list;
  list.Add("one");
  list.Add("");
  list.Add("二");
  BYTE bin[3] = {1, 0, 0xFF};
  DWORD big = 0x01020304;
  if (key.SetKeyValue("sz", "写真") != 0) return 11;
  if (key.SetKeyValue("expand", REG_EXPAND_SZ, "%HOME%\\x", 10) != 0) return 12;
  if (key.SetKeyValue("multi", list) != 0) return 13;
  // The top bit is set so that the reader can fetch one stored value both as 0xFFFFFFFE and,
  // through the int overload, as -2.
  if (key.SetKeyValue("dword", DWORD(0xFFFFFFFE)) != 0) return 14;
  if (key.SetKeyValue("big", REG_DWORD_BIG_ENDIAN, &big, 4) != 0) return 15;
  if (key.SetKeyValue("bin", REG_BINARY, bin, 3) != 0) return 16;
  return 0;
}

struct ChildRoles {
  // The constructor of the global g_roles runs before main. In the helper it does the writing and
  // leaves through _exit, so gtest never starts there and no static destructors run. In the test
  // process the role differs and nothing happens.
  ChildRoles() {
    if (ChildRole() == "regwrite") _exit(WriteEveryType("fromchild"));
  }
} g_roles;

}  // namespace

TEST(XRegKey, ValuesOfEveryTypeWrittenByAnotherProcess) {
  int pid = StartChild("regwrite", {});
  // Waiting puts the reads after the last write and after the end of the writer, so the values
  // have to outlive the process that stored them.
  ASSERT_EQ(0, WaitChild(pid));

  CXRegKey key;
  ASSERT_EQ(0, key.OpenPath(HKEY_CURRENT_USER, CString(kTestPath) + "/fromchild"));
  CString s;
  EXPECT_EQ(0, key.GetKeyValue("sz", s));
  EXPECT_STREQ("写真", s);
  // REG_EXPAND_SZ is accepted as a string, but %HOME% comes back unexpanded; a caller that wants
  // the path must expand it.
  EXPECT_EQ(0, key.GetKeyValue("expand", s));
  EXPECT_STREQ("%HOME%\\x", s);
  CStringArray list;
  EXPECT_EQ(0, key.GetKeyValue("multi", list));
  ASSERT_EQ(2, list.GetSize());  // the empty string was left out
  EXPECT_STREQ("one", list[0]);
  EXPECT_STREQ("二", list[1]);
  DWORD d = 0;
  EXPECT_EQ(0, key.GetKeyValue("dword", d));
  EXPECT_EQ(0xFFFFFFFEu, d);
  int i = 0;
  EXPECT_EQ(0, key.GetKeyValue("dword", i));
  EXPECT_EQ(-2, i);
  EXPECT_EQ(0, key.GetKeyValue("big", d));
  EXPECT_EQ(0x01020304u, d);  // as stored
  BYTE bin[8] = {0};
  // size goes in as the room in the buffer, 8 bytes, and comes back as the stored length, 3.
  DWORD type = 0, size = sizeof bin;
  EXPECT_EQ(0, key.GetKeyValue("bin", &type, bin, &size));
  EXPECT_EQ(DWORD(REG_BINARY), type);
  EXPECT_EQ(3u, size);
  EXPECT_EQ(0xFF, bin[2]);

  // Types that a reader does not accept give 1804 and leave the output alone.
  DWORD untouched = 77;
  EXPECT_EQ(1804, key.GetKeyValue("sz", untouched));
  EXPECT_EQ(77u, untouched);
  CString keep = "keep";
  EXPECT_EQ(1804, key.GetKeyValue("dword", keep));
  EXPECT_STREQ("keep", keep);
  // The list is the exception to keeping the output: it holds "one", "二" and "x" before the
  // refused read and is empty after it.
  list.Add("x");
  EXPECT_EQ(1804, key.GetKeyValue("sz", list));
  EXPECT_EQ(0, list.GetSize());
  // 2 is ERROR_FILE_NOT_FOUND, so a missing value can be told from one of the wrong type, 1804
  // (ERROR_INVALID_DATATYPE).
  EXPECT_EQ(2, key.GetKeyValue("missing", s));
}

TEST(XRegKey, PathWalkKeepsOldKeyOnFailure) {
  CXRegKey key;
  ASSERT_EQ(0, key.CreatePath(HKEY_CURRENT_USER, CString(kTestPath) + "/walk/a/b"));
  ASSERT_EQ(0, key.SetKeyValue("v", DWORD(5)));
  // This is a bare copy of the handle for comparison; key still owns it and closes it.
  HKEY held = key;
  // The walk breaks off at "nothere". The wrapper must not give up its old handle before the whole
  // path is open, or the read of "v" below would fail.
  EXPECT_EQ(2, key.OpenPath(HKEY_CURRENT_USER, CString(kTestPath) + "/walk/nothere/b"));
  EXPECT_EQ(held, (HKEY)key);
  DWORD v = 0;
  EXPECT_EQ(0, key.GetKeyValue("v", v));
  EXPECT_EQ(5u, v);
  EXPECT_EQ(0, key.OpenPath(HKEY_CURRENT_USER, ""));  // nothing to walk
  EXPECT_EQ(held, (HKEY)key);

  // Enumeration and deletion; a key with subkeys cannot be deleted.
  CXRegKey walk;
  // Enumeration and deletion work relative to the key held, so the parent needs a wrapper of its
  // own.
  ASSERT_EQ(0, walk.OpenPath(HKEY_CURRENT_USER, CString(kTestPath) + "/walk"));
  CString name;
  EXPECT_EQ(0, walk.EnumKeyKey(0, name));
  EXPECT_STREQ("a", name);
  // Index 1 is past the single subkey "a" and gives 259, ERROR_NO_MORE_ITEMS, the value that ends
  // an enumeration loop.
  EXPECT_EQ(259, walk.EnumKeyKey(1, name));
  EXPECT_NE(0, walk.DelRegKey("a"));
  DWORD type = 0;
  EXPECT_EQ(0, key.EnumKeyValue(0, name, type));
  EXPECT_STREQ("v", name);
  EXPECT_EQ(DWORD(REG_DWORD), type);
  // "v" is a DWORD, so the string form refuses it by type just as GetKeyValue does.
  EXPECT_EQ(1804, key.GetEnumValue(0, name, name));
  EXPECT_EQ(0, key.RegDeleteValueA("v"));
  EXPECT_EQ(259, key.EnumKeyValue(0, name, type));
  EXPECT_EQ(0, key.Close());
  EXPECT_EQ(0, key.Close());  // nothing held
  CXRegKey a;
  ASSERT_EQ(0, a.OpenPath(HKEY_CURRENT_USER, CString(kTestPath) + "/walk/a"));
  // Deletion goes from the bottom up: "a" can be removed through walk only once "b" is gone.
  EXPECT_EQ(0, a.DelRegKey("b"));
  EXPECT_EQ(0, walk.DelRegKey("a"));
}

TEST(RegSettings, ProductKeyReadersAndWriters) {
  EXPECT_STREQ("Software/Zelk Arden Inc./NxOstrel/MAIN", RegNameDir("MAIN"));
  EXPECT_EQ(0, SetRegData("CommonTest/settings", "Name", "値"));
  EXPECT_STREQ("値", GetRegData("CommonTest/settings", "Name"));
  // The string form gives the same empty text for a missing value and for a missing key; a caller
  // that must tell them apart needs the form with a result code.
  EXPECT_STREQ("", GetRegData("CommonTest/settings", "Missing"));
  EXPECT_STREQ("", GetRegData("CommonTest/nokey", "Name"));

  DWORD n = 42;
  EXPECT_EQ(0, SetRegData("CommonTest/settings", "Count", REG_DWORD, &n, sizeof n));
  DWORD out = 0;
  EXPECT_EQ(0, GetRegData("CommonTest/settings", "Count", REG_DWORD, &out, sizeof out));
  EXPECT_EQ(42u, out);
  // A different size or type reads as zeros; a missing key leaves the buffer.
  WORD small = 9;
  // Four bytes are stored and two are offered. The read fails and the 9 is overwritten with 0, so
  // a default placed in the buffer beforehand is lost here.
  EXPECT_NE(0, GetRegData("CommonTest/settings", "Count", REG_DWORD, &small, sizeof small));
  EXPECT_EQ(0, small);
  out = 7;
  EXPECT_NE(0, GetRegData("CommonTest/nokey", "Count", REG_DWORD, &out, sizeof out));
  EXPECT_EQ(7u, out);
}

TEST(RegSettings, LocalMachineValueIsCutToTheBuffer) {
  CXRegKey key;
  ASSERT_EQ(0, key.CreatePath(HKEY_LOCAL_MACHINE, "Software/Zelk Arden Inc./NxOstrel/CommonTest"));
  ASSERT_EQ(0, key.SetKeyValue("Long", "abcdef"));
  ASSERT_EQ(0, key.SetKeyValue("Num", DWORD(1)));
  char buf[4] = "xx";
  // The path is given with backslashes, while the key was created with slashes; both spellings
  // reach the same key. Of "abcdef", three characters and the terminator fit into four bytes, and
  // the result is still 0, so the cut is not reported.
  EXPECT_EQ(0, GetLMRegValue("Software\\Zelk Arden Inc.\\NxOstrel\\CommonTest", "Long", buf, sizeof buf));
  EXPECT_STREQ("abc", buf);
  EXPECT_EQ(1804, GetLMRegValue("Software\\Zelk Arden Inc.\\NxOstrel\\CommonTest", "Num", buf, sizeof buf));
  EXPECT_STREQ("abcdef", GetRegDataLocal("CommonTest", "Long"));
}

TEST(RegSettings, StretchModeIsReadOnce) {
  HKEY key = nullptr;
  ASSERT_EQ(0, RegCreateKey(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS", &key));
  // The value has to be absent at the first call. This works only while nothing earlier in the
  // process has called GetRegStretchBltMode, because the first answer stays for good.
  RegDeleteValue(key, "StretchHalfTone");
  EXPECT_EQ(1u, GetRegStretchBltMode());  // absent: half-tone
  DWORD zero = 0;
  RegSetValueEx(key, "StretchHalfTone", 0, REG_DWORD, reinterpret_cast<BYTE*>(&zero), sizeof zero);
  EXPECT_EQ(1u, GetRegStretchBltMode());  // the first answer is kept
  RegDeleteValue(key, "StretchHalfTone");
  RegCloseKey(key);
}

TEST(RegSettings, HotmailClient) {
  CXRegKey key;
  ASSERT_EQ(0, key.CreatePath(HKEY_LOCAL_MACHINE, "SOFTWARE/Clients/Mail"));
  ASSERT_EQ(0, key.SetKeyValue("", "Windows Live Hotmail"));
  EXPECT_EQ(1, IsSetToHotmail());
  // Unlike the stretch mode, the mail client is looked up anew: rewriting the same value turns the
  // answer from 1 to 0 within one process.
  ASSERT_EQ(0, key.SetKeyValue("", "Thunderbird"));
  EXPECT_EQ(0, IsSetToHotmail());
}
