/*
 * Exercises file mappings in three ways: writes through views checked against the file on disk,
 * refused requests checked by the error each one leaves, and named memory reached through several
 * handles. Files are written and read back through testutil with the Linux path, while OpenRW
 * converts the same path for CreateFile, so the disk content is checked without going through a
 * view. In each test the handles depend on each other in order: file, mapping, view, with the
 * views unmapped before the handles are closed.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>

#include "testutil.h"

namespace {

std::string Win(const std::string& linuxPath) { return win::ToWindowsPath(linuxPath); }

// The file must exist already, because OPEN_EXISTING creates nothing. Failure comes back as
// INVALID_HANDLE_VALUE, not null, so callers compare with that. The caller closes the handle.
HANDLE OpenRW(const std::string& linuxPath) {
  return CreateFile(Win(linuxPath).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                    nullptr);
}

}  // namespace

TEST(WinFileMapping, WritableViewChangesTheFileAndGrowsIt) {
  std::string path = testutil::NewDir("map_rw") + "/data.bin";
  testutil::WriteText(path, "abcdef");
  HANDLE f = OpenRW(path);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  // Size 0 takes the file's current length, here 6 bytes.
  HANDLE m = CreateFileMapping(f, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  ASSERT_NE(m, nullptr);
  char* v = static_cast<char*>(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(std::string(v, 6), "abcdef");
  v[0] = 'X';
  // The address lies inside the view rather than at its start, and length 0 means up to the view's
  // end.
  EXPECT_TRUE(FlushViewOfFile(v + 1, 0));
  EXPECT_TRUE(UnmapViewOfFile(v));
  // Read while the file and mapping handles are still open, so the change must arrive without
  // waiting for them to close.
  EXPECT_EQ(testutil::ReadText(path), "Xbcdef");
  // A larger size grows a file mapped for writing.
  HANDLE big = CreateFileMapping(f, nullptr, PAGE_READWRITE, 0, 100000, nullptr);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(GetFileSize(f, nullptr), 100000u);
  // A view from the second 64 KB block.
  char* tail = static_cast<char*>(MapViewOfFile(big, FILE_MAP_ALL_ACCESS, 0, 65536, 0));
  ASSERT_NE(tail, nullptr);
  // The view starts at byte 65536 and runs to the end, so it holds 100000 - 65536 = 34464 bytes.
  // Index 34463 is the file's last byte, which back() reads below.
  tail[100000 - 65536 - 1] = 'Z';
  EXPECT_TRUE(UnmapViewOfFile(tail));
  EXPECT_EQ(testutil::ReadText(path).back(), 'Z');
  CloseHandle(big);
  CloseHandle(m);
  CloseHandle(f);
}

TEST(WinFileMapping, RefusalsSetTheWindowsErrors) {
  std::string dir = testutil::NewDir("map_err");
  testutil::WriteText(dir + "/six.bin", "123456");
  testutil::WriteText(dir + "/empty.bin", "");
  HANDLE f = OpenRW(dir + "/six.bin");
  HANDLE e = OpenRW(dir + "/empty.bin");
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  ASSERT_NE(e, INVALID_HANDLE_VALUE);

  HANDLE ro = CreateFileMapping(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(ro, nullptr);
  const char* r = static_cast<const char*>(MapViewOfFile(ro, FILE_MAP_READ, 0, 0, 6));
  ASSERT_NE(r, nullptr);
  // The file has no terminating zero, so the length is given explicitly.
  EXPECT_EQ(std::string(r, 6), "123456");

  // Each refusal returns null (or FALSE) and sets its own error.
  int local = 0;
  // The lambdas capture by reference and run only in the loop below, so ro, e, f and local must
  // stay valid until it ends. Each one negates its call's result, turning a null handle, null
  // pointer or FALSE into true.
  struct Case {
    const char* what;
    std::function<bool()> fails;
    DWORD error;
  } cases[] = {
      {"write view of a read-only mapping", [&] { return !MapViewOfFile(ro, FILE_MAP_WRITE, 0, 0, 0); },
       ERROR_ACCESS_DENIED},
      {"offset off the 64 KB grid", [&] { return !MapViewOfFile(ro, FILE_MAP_READ, 0, 4096, 1); },
       ERROR_MAPPED_ALIGNMENT},
      {"view past the end", [&] { return !MapViewOfFile(ro, FILE_MAP_READ, 0, 0, 7); }, ERROR_ACCESS_DENIED},
      {"read-only larger than the file", [&] { return !CreateFileMapping(f, nullptr, PAGE_READONLY, 0, 10, nullptr); },
       ERROR_NOT_ENOUGH_MEMORY},
      {"empty file, no size", [&] { return !CreateFileMapping(e, nullptr, PAGE_READWRITE, 0, 0, nullptr); },
       ERROR_FILE_INVALID},
      {"shared memory without a size",
       [&] { return !CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"unknown view", [&] { return !UnmapViewOfFile(&local); }, ERROR_INVALID_ADDRESS},
      {"no such name", [&] { return !OpenFileMapping(FILE_MAP_READ, FALSE, "Local\\no-such-mapping-here"); },
       ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Clears the code left by the previous case, so a call that fails without setting an error
    // cannot pass on a stale value.
    SetLastError(0);
    EXPECT_TRUE(c.fails()) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  EXPECT_TRUE(UnmapViewOfFile(r));
  CloseHandle(ro);
  CloseHandle(e);
  CloseHandle(f);
}

TEST(WinFileMapping, NamedSharedMemoryIsFoundByNameUntilTheLastHandleCloses) {
  const char* name = "Local\\suite-map-test";
  HANDLE a = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name);
  ASSERT_NE(a, nullptr);
  // Creating a name and finding it taken both return a valid handle; only the last error tells
  // them apart, success here and ERROR_ALREADY_EXISTS for b.
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
  char* va = static_cast<char*>(MapViewOfFile(a, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(va, nullptr);
  strcpy(va, "shared");
  HANDLE b = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  HANDLE c = OpenFileMapping(FILE_MAP_READ, FALSE, name);
  ASSERT_NE(c, nullptr);
  const char* vc = static_cast<const char*>(MapViewOfFile(c, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(vc, nullptr);
  EXPECT_STREQ(vc, "shared");
  // vc was mapped before this write, so seeing the new letter proves shared memory and not a copy
  // made at mapping time.
  va[0] = 'S';
  EXPECT_EQ(vc[0], 'S') << "both views show the same memory";
  EXPECT_TRUE(UnmapViewOfFile(va));
  EXPECT_TRUE(UnmapViewOfFile(vc));
  // b was never mapped but still counts as a handle to the object, so all three must close before
  // the name can disappear.
  CloseHandle(a);
  CloseHandle(b);
  CloseHandle(c);
  EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, name), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}
