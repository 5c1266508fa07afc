/*
 * Checks what the platform layer answers about the system it presents, and how it converts
 * identifiers and error codes. Version, locale and code page are compared with fixed values, while
 * names and new UUIDs are checked by their form and lengths. The error test covers message
 * formatting, the per-thread last error and the mapping from errno and to HRESULT.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <set>

namespace {

TEST(WinSystem, VersionAnswersAsACurrentDesktop) {
  OSVERSIONINFOEX v = {};
  v.dwOSVersionInfoSize = sizeof v;
  ASSERT_TRUE(GetVersionEx(&v));
  EXPECT_EQ(v.dwPlatformId, (DWORD)VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(v.dwMajorVersion, 10u);
  EXPECT_EQ(v.wProductType, VER_NT_WORKSTATION);
  OSVERSIONINFO bad = {};
  // A size that fits neither version structure must make the call fail.
  bad.dwOSVersionInfoSize = 12;
  EXPECT_FALSE(GetVersionEx(&bad));
  EXPECT_EQ(GetUserDefaultLCID(), 0x0411u);
  EXPECT_EQ(GetACP(), 932u);
}

TEST(WinSystem, UserAndComputerNames) {
  char name[256];
  DWORD n = sizeof name;
  ASSERT_TRUE(GetUserName(name, &n));
  EXPECT_EQ(n, strlen(name) + 1);  // counts the NUL
  // One byte has no room for a name, so the call fails and stores the size it needs, which must
  // equal the n returned above.
  DWORD small = 1;
  EXPECT_FALSE(GetUserName(name, &small));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(small, n);

  n = sizeof name;
  ASSERT_TRUE(GetComputerName(name, &n));
  // Unlike GetUserName, a successful call here does not count the terminating NUL.
  EXPECT_EQ(n, strlen(name));
  EXPECT_LE(n, (DWORD)MAX_COMPUTERNAME_LENGTH);
  for (char* p = name; *p; ++p) EXPECT_FALSE(*p >= 'a' && *p <= 'z');
  small = 1;
  EXPECT_FALSE(GetComputerName(name, &small));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_BUFFER_OVERFLOW);
}

TEST(WinSystem, UuidsAreUniqueAndRoundTripAsText) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    UUID u;
    ASSERT_EQ(UuidCreate(&u), RPC_S_OK);
    RPC_CSTR text = nullptr;
    ASSERT_EQ(UuidToString(&u, &text), RPC_S_OK);
    // Copied because the text is released by RpcStringFree before the loop body ends, and the set
    // needs it afterwards.
    std::string s = reinterpret_cast<char*>(text);
    EXPECT_EQ(s.size(), 36u);
    UUID back;
    EXPECT_EQ(UuidFromString(text, &back), RPC_S_OK);
    EXPECT_TRUE(back == u);
    RpcStringFree(&text);
    seen.insert(s);
  }
  EXPECT_EQ(seen.size(), 100u);

  GUID g;
  ASSERT_TRUE(win::GuidFromString("{00112233-4455-6677-8899-AABBCCDDEEFF}", g));
  EXPECT_EQ(g.Data1, 0x00112233u);
  EXPECT_EQ(g.Data4[7], 0xFF);
  EXPECT_EQ(win::GuidToString(g), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
  // The text is 38 characters with its braces, plus the NUL. Room for 38 is therefore one too few
  // and gives 0.
  WCHAR w[39];
  EXPECT_EQ(StringFromGUID2(g, w, 39), 39);
  EXPECT_EQ(win::FromUtf16(w), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
  EXPECT_EQ(StringFromGUID2(g, w, 38), 0);
  EXPECT_FALSE(win::GuidFromString("{0011-2233}", g));
  EXPECT_EQ(CoCreateGuid(&g), S_OK);
}

TEST(WinErrors, SystemMessagesAndLastError) {
  char buf[256];
  DWORD n = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, buf, sizeof buf, nullptr);
  EXPECT_GT(n, 0u);
  EXPECT_STREQ(buf, "指定されたファイルが見つかりません。\r\n");
  EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x1234567, 0, buf, sizeof buf, nullptr), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_MR_MID_NOT_FOUND);

  char* allocated = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is the address of a pointer, hence the
  // cast. The caller owns the result and frees it with LocalFree.
  n = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, ERROR_SHARING_VIOLATION, 0,
                    reinterpret_cast<LPSTR>(&allocated), 0, nullptr);
  ASSERT_NE(allocated, nullptr);
  EXPECT_EQ(n, strlen(allocated));
  LocalFree(allocated);

  const char* inserts[] = {"A", "表"};
  // Inserts are numbered from 1, so %2 takes the second array entry and may come first; !s! gives
  // the insert's format and %n becomes a line break. The array flag makes the call read a plain
  // array where a va_list is declared.
  n = FormatMessage(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, "%2 と %1!s!%n", 0, 0, buf, sizeof buf,
                    reinterpret_cast<va_list*>(inserts));
  EXPECT_STREQ(buf, "表 と A\r\n");

  // Set to a non-zero value first, so that a last error shared between threads would show up as
  // 1234 in other.
  SetLastError(1234);
  DWORD other = 0;
  HANDLE t = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
    *static_cast<DWORD*>(p) = GetLastError();
    return 0;
  }, &other, 0, nullptr);
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  EXPECT_EQ(other, 0u);  // per thread
  EXPECT_EQ(win::ErrorFromErrno(ENOENT), (DWORD)ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(win::ErrorFromErrno(ENOSPC), (DWORD)ERROR_DISK_FULL);
  EXPECT_TRUE(FAILED(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)));
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), E_ACCESSDENIED);
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
}

}  // namespace
