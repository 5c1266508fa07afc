// Files: text-mode line ends, finding files, memory files and the file
// exceptions with their causes.
#include <afx.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks disk files, file searches, memory files and the exception macros against exact bytes and
// causes. The fixture gives each disk test a temporary directory of its own and removes it
// afterwards. Its ReadAll and WriteAll go through standard streams in binary mode, so line-end
// translation by the classes under test shows up in the bytes. FileCause runs a callable and turns
// a thrown file exception into its cause, which lets failures be compared as plain values. The
// memory file and exception tests need no directory and do without the fixture.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/mfccore-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    m_dir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  std::string Path(const char* name) const { return m_dir + "/" + name; }
  std::string ReadAll(const char* name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void WriteAll(const char* name, const std::string& data) const {
    std::ofstream out(Path(name), std::ios::binary);
    out << data;
  }

  std::string m_dir;
};

// The file exception's cause (and OS error), or -1 when nothing was thrown.
template <class F>
int FileCause(F fn, LONG* pOsError = nullptr, CString* pName = nullptr) {
  try {
    fn();
  } catch (CFileException* e) {
    // Everything is copied out before Delete ends the exception's life. When fn does not throw,
    // pOsError and pName stay untouched.
    int cause = e->m_cause;
    if (pOsError) *pOsError = e->m_lOsError;
    if (pName) *pName = e->m_strFileName;
    e->Delete();
    return cause;
  }
  return -1;
}

}  // namespace

TEST_F(FileTest, StdioTextModeTranslatesLineEnds) {
  {
    // The inner scope closes the file, so its text is on disk before ReadAll looks.
    CStdioFile f(Path("t.txt").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
    f.WriteString("一行目\n");
    f.WriteString("two\nthree");
  }
  EXPECT_EQ("一行目\r\ntwo\r\nthree", ReadAll("t.txt"));

  WriteAll("mixed.txt", "a\r\nb\nc\r\n\r\nlast");
  CStdioFile f;
  ASSERT_TRUE(f.Open(Path("mixed.txt").c_str(), CFile::modeRead | CFile::typeText));
  std::string lines;
  CString line;
  while (f.ReadString(line)) lines += "[" + std::string(line) + "]";
  // Both CR LF and a lone LF end a line and are stripped; an empty line still counts, and so does
  // a last line without an end.
  EXPECT_EQ("[a][b][c][][last]", lines);
  f.Close();

  CStdioFile bin(Path("mixed.txt").c_str(), CFile::modeRead | CFile::typeBinary);
  ASSERT_TRUE(bin.ReadString(line));
  EXPECT_STREQ("a\r", line);  // binary mode keeps the CR
  char buf[16];
  ASSERT_NE(nullptr, bin.ReadString(buf, sizeof buf));
  EXPECT_STREQ("b\n", buf);  // the buffer form keeps the line end
  // Three bytes for a, CR, LF and two for b, LF. The position must follow what was consumed, not
  // what may have been buffered ahead.
  EXPECT_EQ(5, bin.GetPosition());
}

TEST_F(FileTest, StdioMixesReadsSeeksAndWrites) {
  WriteAll("rw.txt", "0123456789");
  CStdioFile f(Path("rw.txt").c_str(), CFile::modeReadWrite | CFile::typeBinary);
  char c;
  f.Read(&c, 1);
  // One byte read plus two skipped puts the write on the digit 3.
  f.Seek(2, CFile::current);
  f.Write("X", 1);  // at position 3
  f.SeekToEnd();
  f.WriteString("\n");
  f.Close();
  EXPECT_EQ("012X456789\n", ReadAll("rw.txt"));
}

TEST_F(FileTest, FindNextFileIsFalseOnTheLastMatch) {
  WriteAll("a.txt", "1");
  WriteAll("B.TXT", "22");
  WriteAll("c.dat", "");
  ASSERT_EQ(0, mkdir(Path("sub.txt").c_str(), 0755));

  CFileFind ff;
  std::set<std::string> names;
  int nDirs = 0;
  // The match ignores case, so B.TXT is found, and directories such as sub.txt are included.
  BOOL bWorking = ff.FindFile((m_dir + "/*.txt").c_str());
  ASSERT_TRUE(bWorking);
  while (bWorking) {
    // Loads a match and returns whether another follows: TRUE, TRUE, FALSE for the three here. The
    // body must therefore still run after FALSE, or the last match would be lost.
    bWorking = ff.FindNextFile();
    names.insert((LPCTSTR)ff.GetFileName());  // the last match still counts
    if (ff.IsDirectory()) nDirs++;
    EXPECT_FALSE(ff.IsDots());
    EXPECT_STREQ(ff.GetRoot() + "\\" + ff.GetFileName(), ff.GetFilePath());
    if (ff.GetFileName() == "B.TXT") {
      EXPECT_EQ(2u, ff.GetLength());
      EXPECT_STREQ("B", ff.GetFileTitle());
      CTime t;
      EXPECT_TRUE(ff.GetLastWriteTime(t));
      // A ten-minute margin, since the file's time and the current time are taken at different
      // moments.
      EXPECT_LT(std::abs((long)(CTime::GetCurrentTime() - t).GetTotalSeconds()), 600);
    }
  }
  EXPECT_EQ((std::set<std::string>{"a.txt", "B.TXT", "sub.txt"}), names);
  EXPECT_EQ(1, nDirs);

  // Reusing the object starts a new search; once that finds nothing, FindNextFile has nothing to
  // step to.
  EXPECT_FALSE(ff.FindFile((m_dir + "/*.none").c_str()));
  EXPECT_FALSE(ff.FindNextFile());
}

TEST_F(FileTest, OpenFailuresCarryTheirCause) {
  CFileException fe;
  CFile f;
  // Open reports failure through its result and fills fe, whereas the constructor used further
  // down throws.
  EXPECT_FALSE(f.Open(Path("missing.bin").c_str(), CFile::modeRead, &fe));
  EXPECT_EQ(CFileException::fileNotFound, fe.m_cause);
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, fe.m_lOsError);
  char msg[256];
  ASSERT_TRUE(fe.GetErrorMessage(msg, sizeof msg));
  EXPECT_NE(nullptr, strstr(msg, "missing.bin"));

  LONG lOsError = 0;
  CString strName;
  EXPECT_EQ(CFileException::fileNotFound,
            FileCause([&] { CFile g(Path("missing.bin").c_str(), CFile::modeRead); }, &lOsError, &strName));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, lOsError);
  EXPECT_NE(-1, strName.Find("missing.bin"));
  // A missing directory on the way gives badPath; a missing last component gives fileNotFound.
  EXPECT_EQ(CFileException::badPath, FileCause([&] { CFile g(Path("no/dir/x").c_str(), CFile::modeRead); }));
  EXPECT_EQ(CFileException::fileNotFound, FileCause([&] { CFile::Remove(Path("missing.bin").c_str()); }));
  EXPECT_EQ(CFileException::fileNotFound,
            FileCause([&] { CFile::Rename(Path("missing.bin").c_str(), Path("other").c_str()); }));

  // An exclusive open keeps others out; a deny-write open lets readers in.
  WriteAll("locked.bin", "x");
  {
    CFile holder(Path("locked.bin").c_str(), CFile::modeReadWrite | CFile::shareExclusive);
    // The second open denies nothing itself, so the refusal comes from the holder's share mode.
    // The holder must stay open during the check.
    EXPECT_EQ(CFileException::sharingViolation,
              FileCause([&] { CFile g(Path("locked.bin").c_str(), CFile::modeRead | CFile::shareDenyNone); }));
  }
  {
    CFile holder(Path("locked.bin").c_str(), CFile::modeReadWrite | CFile::shareDenyWrite);
    EXPECT_EQ(-1, FileCause([&] { CFile g(Path("locked.bin").c_str(), CFile::modeRead | CFile::shareDenyNone); }));
    // Same holder, but this open asks for write access, which is what it denies.
    EXPECT_EQ(CFileException::sharingViolation,
              FileCause([&] { CFile g(Path("locked.bin").c_str(), CFile::modeWrite | CFile::shareDenyNone); }));
  }

  struct Case {
    LONG os;
    int cause;
  } cases[] = {
      {ERROR_ACCESS_DENIED, CFileException::accessDenied}, {ERROR_DISK_FULL, CFileException::diskFull},
      {ERROR_LOCK_VIOLATION, CFileException::lockViolation}, {ERROR_HANDLE_EOF, CFileException::endOfFile},
      {9999, CFileException::genericException},
  };
  // 9999 stands for a code without a mapping of its own, which falls back to genericException.
  for (const Case& c : cases) EXPECT_EQ(c.cause, CFileException::OsErrorToException(c.os)) << c.os;
  EXPECT_EQ(CFileException::fileNotFound, CFileException::ErrnoToException(ENOENT));
}

TEST_F(FileTest, CreateModesStatusAndRename) {
  WriteAll("keep.txt", "abc");
  {
    CFile f(Path("keep.txt").c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
    EXPECT_EQ(3u, f.GetLength());
    // The existing three bytes were kept and the position starts at 0, so without this seek the d
    // would overwrite the a.
    f.SeekToEnd();
    f.Write("d", 1);
    EXPECT_STREQ("keep.txt", f.GetFileName());
    EXPECT_STREQ("keep", f.GetFileTitle());
  }
  EXPECT_EQ("abcd", ReadAll("keep.txt"));
  {
    CFile f(Path("keep.txt").c_str(), CFile::modeCreate | CFile::modeWrite);  // truncates
    EXPECT_EQ(0u, f.GetLength());
    f.Write("12345", 5);
    // Cuts 12345 back to 12, the content expected after the rename.
    f.SetLength(2);
  }
  CFileStatus st;
  ASSERT_TRUE(CFile::GetStatus(Path("keep.txt").c_str(), st));
  EXPECT_EQ(2, st.m_size);
  EXPECT_FALSE(st.m_attribute & CFile::directory);
  EXPECT_FALSE(CFile::GetStatus(Path("gone.txt").c_str(), st));
  CFile::Rename(Path("keep.txt").c_str(), Path("moved.txt").c_str());
  EXPECT_EQ("12", ReadAll("moved.txt"));
  CFile::Remove(Path("moved.txt").c_str());
  EXPECT_FALSE(CFile::GetStatus(Path("moved.txt").c_str(), st));
}

TEST(MemFile, GrowsAttachesAndDetaches) {
  // Grows in steps of 4 bytes, so the five-byte write already needs more than one step.
  CMemFile mf(4);
  mf.Write("hello", 5);
  mf.Seek(7, CFile::begin);
  mf.Write("!", 1);  // the gap reads as zeros
  EXPECT_EQ(8u, mf.GetLength());
  char buf[8];
  mf.SeekToBegin();
  EXPECT_EQ(8u, mf.Read(buf, sizeof buf));
  EXPECT_EQ(0, memcmp("hello\0\0!", buf, 8));
  // Reading at the end returns 0 bytes instead of throwing.
  EXPECT_EQ(0u, mf.Read(buf, 1));
  // The block now belongs to the test, which has to free it.
  BYTE* p = mf.Detach();
  EXPECT_EQ(0, memcmp("hello", p, 5));
  free(p);

  BYTE fixed[4] = {1, 2, 3, 4};
  CMemFile ro(fixed, sizeof fixed);
  EXPECT_EQ(4u, ro.GetLength());
  ro.SeekToEnd();
  bool bThrown = false;
  try {
    ro.Write("x", 1);  // a fixed block cannot grow
  } catch (CMemoryException* e) {
    bThrown = true;
    e->Delete();
  }
  EXPECT_TRUE(bThrown);
}

TEST(Exceptions, MacrosDeleteUnlessRethrown) {
  // Ends at 4: one for the disk error, two for the user exception caught, rethrown and caught
  // again, one for the handler that deletes its exception.
  int nCaught = 0;
  TRY {
    AfxThrowFileException(CFileException::diskFull, -1, "x");
  }
  CATCH(CFileException, e) {
    EXPECT_EQ(CFileException::diskFull, e->m_cause);
    nCaught++;
  }
  END_CATCH

  // Rethrown exceptions survive their first handler.
  try {
    TRY {
      AfxThrowUserException();
    }
    CATCH_ALL(e) {
      nCaught++;
      THROW_LAST();
    }
    END_CATCH_ALL
  } catch (CUserException* e) {
    nCaught++;
    // A plain catch gets no clean-up from the macros, so it deletes the exception itself.
    e->Delete();
  }

  // A handler that deletes the exception itself is not deleted twice.
  TRY {
    AfxThrowNotSupportedException();
  }
  CATCH(CException, e) {
    nCaught++;
    e->Delete();
  }
  END_CATCH
  EXPECT_EQ(4, nCaught);

  // Static because the hook is a plain function pointer, so the lambda cannot capture a local.
  static CString s_shown;
  AFX_REPORT_ERROR_HOOK pfnOld = AfxSetReportErrorHook([](LPCTSTR text, UINT) {
    s_shown = text;
    return 2;
  });
  CFileException fe(CFileException::accessDenied, ERROR_ACCESS_DENIED, "C:\\data\\表.txt");
  // The hook's return value comes back as the result of ReportError.
  EXPECT_EQ(2, fe.ReportError());
  EXPECT_NE(-1, s_shown.Find("C:\\data\\表.txt"));
  // The hook is global, so the old one goes back for whatever runs next.
  AfxSetReportErrorHook(pfnOld);
}
