// Command line, single instance, options and the exit code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "editcore.h"
#include "imagefile.h"

// The path is the text between the quotes, running to the end of the line if the closing quote is
// missing. The switch counts in either case and after other switches, but only as a word of its
// own: "-DX" and a bare "D" do not set it.
TEST(CommandLine, PathOnlyInQuotesAndTheSaveSwitch) {
  struct Case {
    const char* line;
    const char* path;
    BOOL save;
  } cases[] = {
      {"\"C:\\photo dir\\a b.jpg\" -D", "C:\\photo dir\\a b.jpg", TRUE},
      {"\"/tmp/x.bmp\" -d", "/tmp/x.bmp", TRUE},
      {"\"/tmp/x.bmp\"  -X -d", "/tmp/x.bmp", TRUE},
      {"\"/tmp/x.bmp\" -DX", "/tmp/x.bmp", FALSE},
      {"\"/tmp/x.bmp\" D", "/tmp/x.bmp", FALSE},
      {"/tmp/x.bmp -D", "", TRUE},  // unquoted: no image, the switch still counts
      {"/tmp/x.bmp", "", FALSE},
      {"", "", FALSE},
      {"\"/tmp/open", "/tmp/open", FALSE},
  };
  for (const Case& c : cases) {
    CString path;
    // Neither TRUE nor FALSE, so a parser that left the flag unset would fail every row.
    BOOL save = 2;
    ParseEditorCommandLine(c.line, path, save);
    EXPECT_EQ(path, CString(c.path)) << c.line;
    EXPECT_EQ(save, c.save) << c.line;
  }
}

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstReleases) {
  // Both holders live in one process, so the guard has to tell objects apart, not just processes.
  CEditorInstance first, second;
  ASSERT_TRUE(first.Acquire("retouch-test-guard"));
  EXPECT_FALSE(second.Acquire("retouch-test-guard"));
  first.Release();
  EXPECT_TRUE(second.Acquire("retouch-test-guard"));
}

TEST(Options, ReadFromTheSlashPathWithTypeCheck) {
  EditorOptions defaults;
  // Relies on the key being absent, which the deletion at the end of this test restores for the
  // next run.
  ReadEditorOptions(defaults);  // no key: defaults stay
  EXPECT_EQ(defaults.copyQuality, 80);
  EXPECT_EQ(defaults.pcdQuality, 0);

  HKEY key = nullptr;
  DWORD disp = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NorvixPRO OSTREL\\MAIN\\OPTIONS", 0,
                           nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disp),
            ERROR_SUCCESS);
  DWORD q = 55;
  RegSetValueEx(key, "FILE_COPY_QUALITY", 0, REG_DWORD, (const BYTE*)&q, sizeof(q));
  // The size of 2 covers the digit and its terminating null. Stored as text, the value is ignored
  // and the default 0 stays.
  RegSetValueEx(key, "FILE_PCD_QUALITY", 0, REG_SZ, (const BYTE*)"2", 2);
  RegCloseKey(key);
  EditorOptions o;
  ReadEditorOptions(o);
  EXPECT_EQ(o.copyQuality, 55);
  EXPECT_EQ(o.pcdQuality, 0);  // not a DWORD
  RegDeleteTree(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NorvixPRO OSTREL");
}

// The code is 0 before any save, 1 after a save to the original path and 2 after a save to the
// JPEG beside it.
TEST(ExitCode, FollowsTheLastGoodSave) {
  CExitCodeTracker bmp;
  bmp.SetOriginalPath("C:\\p\\a.bmp");
  EXPECT_EQ(bmp.Code(), 0);
  bmp.SavedTo(JpegSiblingPath("C:\\p\\a.bmp"));
  EXPECT_EQ(bmp.Code(), 2);
  bmp.SavedTo("C:\\p\\a.jpg");  // a later save to the same ".jpg" still means 2
  EXPECT_EQ(bmp.Code(), 2);

  CExitCodeTracker jpeg;
  // The longer extension in capitals still counts as a JPEG, so saving to it is a save in place.
  jpeg.SetOriginalPath("C:\\p\\a.JPEG");
  jpeg.SavedTo("C:\\p\\a.JPEG");
  EXPECT_EQ(jpeg.Code(), 1);
}

TEST(ExitCode, RenamedSaveDoesNotSilentlyReplaceAnotherPhoto) {
  const char* base = getenv("XDG_RUNTIME_DIR");
  CString dir = CString(base ? base : "/tmp") + "/retouch-exit";
  // The result is ignored because the folder may remain from an earlier run.
  CreateDirectory(dir, nullptr);
  CString tif = dir + "/p.tif", jpg = dir + "/p.jpg";
  // A p.jpg left by an earlier run would make the first check below fail.
  DeleteFile(jpg);
  CExitCodeTracker t;
  t.SetOriginalPath(tif);
  EXPECT_FALSE(t.RenamedSaveWouldOverwrite());
  // An empty file is enough, as only its existence matters here.
  FILE* f = fopen(jpg, "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_TRUE(t.RenamedSaveWouldOverwrite());  // someone else's p.jpg
  t.SavedTo(jpg);
  EXPECT_EQ(t.Code(), 2);
  EXPECT_FALSE(t.RenamedSaveWouldOverwrite());  // written by this run
  // The file exists on disk here too, but it is this tracker's own original.
  CExitCodeTracker j;
  j.SetOriginalPath(jpg);
  EXPECT_FALSE(j.RenamedSaveWouldOverwrite());  // a JPEG is saved in place
}
