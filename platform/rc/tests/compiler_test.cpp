// The resource compiler run on small scripts: broken scripts are refused
// with file:line, and script encodings are read correctly.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#include "test_paths.h"

using dbms_testing::TestPath;

// POSIX leaves the declaration of environ to the program. Compile hands it to posix_spawn so that
// the resource compiler runs with this process's environment.
extern char** environ;

namespace {

// A file that cannot be opened gives an empty string, so a missing output shows up in the caller's
// find check. Binary mode keeps CP932 and line-end bytes as written.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes it, so
// the file is complete before Compile starts the child.
void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// An empty string gives no parts and a trailing separator adds none: "a:b:" yields "a" and "b". An
// empty part in the middle is kept.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, sep)) out.push_back(part);
  return out;
}

// Gives each test its own temporary directory. The cases inside one test share it, so files of an
// earlier Compile are still there for the next.
class Nxrc : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/nxrc_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // rmdir removes only an empty directory, so a file name newly used by a test must be added
    // here. Names that were never created just make unlink fail, which is ignored.
    for (const char* f : {"/s.rc", "/out.cpp", "/fake.bmp", "/stderr.txt", "/h.h"}) unlink((dir_ + f).c_str());
    rmdir(dir_.c_str());
  }

  // Compiles the script; returns the exit status and fills the messages.
  int Compile(const std::string& script, std::string& messages) {
    const std::string rc = dir_ + "/s.rc", out = dir_ + "/out.cpp", err = dir_ + "/stderr.txt";
    WriteAll(rc, script);
    std::vector<std::string> args = {TestPath("NXRC_PATH"), "--module",         "broken",
                                     "--cpp",               NXRC_CPP,           "--script-include",
                                     TestPath("NXRC_SCRIPT_INCLUDE")};
    for (const std::string& inc : Split(TestPath("NXRC_INCLUDES"), ':')) {
      args.push_back("-I");
      args.push_back(inc);
    }
    args.insert(args.end(), {"-o", out, rc});
    std::vector<char*> argv;
    // The pointers refer into the strings of args, so args must not change between here and the
    // spawn. posix_spawn finds the end of the list by the null pointer.
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Only stderr is redirected. O_TRUNC drops the messages of the previous case, which could
    // otherwise satisfy a later search.
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    // posix_spawn does not search PATH, so NXRC_PATH must give a usable path. Failure comes back
    // as the return value.
    int rcSpawn = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rcSpawn != 0) return -1;
    int status = 0;
    // Waiting first ensures that the child has written all its messages before they are read.
    waitpid(pid, &status, 0);
    messages = ReadAll(err);
    // A child ended by a signal gives -1, so a crash is not mistaken for the status 1 of a refused
    // script.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir_;
};

TEST_F(Nxrc, BrokenScriptsFailWithFileAndLine) {
  struct Case {
    const char* script;
    int line;
    const char* message;
  } cases[] = {
      {"1 DIALOG 0,0,10,10\nBEGIN\n  PUSHBUTTON \"OK\", IDC_NOPE, 1,1,1,1\nEND\n", 3, "undefined symbol 'IDC_NOPE'"},
      {"1 MENU\nBEGIN\n  MENUITEM \"a\", 1\n", 1, "missing END of MENU"},
      {"1 DIALOG 0,0,10,10\nBEGIN\n\n  BUTTONX \"a\", 1, 1,1,1,1\nEND\n", 4, "unknown control statement 'BUTTONX'"},
      {"STRINGTABLE\nBEGIN\n  5 \"a\"\n  5 \"b\"\nEND\n", 4, "duplicate string id 5"},
      {"1 DIALOG 0,0,1,1\nBEGIN\nEND\n\n1 DIALOG 0,0,2,2\nBEGIN\nEND\n", 5, "duplicate resource"},
      {"\n1 BITMAP \"nothere.bmp\"\n", 2, "cannot open file \"nothere.bmp\""},
      {"1 BITMAP \"fake.bmp\"\n", 1, "is not a bitmap file"},
      {"1 ICON \"fake.bmp\"\n", 1, "is not an icon file"},
      {"STRINGTABLE\nBEGIN\n  12abc \"x\"\nEND\n", 3, "malformed number"},
      {"1 ACCELERATORS\nBEGIN\n  \"^1\", 100\nEND\n", 3, "invalid control character"},
      {"1 ACCELERATORS\nBEGIN\n  \"a\", 100, VIRTKEY, BOGUS\nEND\n", 3, "unknown accelerator option"},
      {"1 MENU\nBEGIN\n  MENUITEM \"a\", 1, DISABLEDX\nEND\n", 3, "unknown menu option"},
      {"STRINGTABLE\nBEGIN\n  1 \"\xF0\x9F\x98\x80\"\nEND\n", 3, "cannot be represented in code page 932"},
      {"1 DIALOG 0,0 10,10\nBEGIN\nEND\n", 1, "expected ','"},
      {"1 DIALOG 0,0,10,10\nBEGIN\n  EDITTEXT 1, 2,3,4,5, (0x800000\nEND\n", 4, "expected ')'"},
      {"STRINGTABLE\nBEGIN\n  1 \"a\" / 0\nEND\n", 3, "expected a number, found '/'"},
      {"\n}\n", 2, "expected a resource statement"},
      {"1 VERSIONINFO\nBEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n  BLOCK \"0411\"\n  BEGIN\n  END\n END\nEND\n", 5,
       "8 hex digits"},
      {"1 TOOLBAR 16, 15\nBEGIN\n  BUTTON 0\nEND\n", 3, "button id out of range"},
      {"\n#pragma code_page(1200)\n", 2, "UTF-16 scripts are not supported"},
      {"\n\n#pragma code_page(437)\n", 3, "unsupported code page 437"},
  };
  // Lies beside the script so that the BITMAP and ICON cases get past opening the file and fail on
  // its contents.
  WriteAll(dir_ + "/fake.bmp", "just text, not an image");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string messages;
    EXPECT_EQ(Compile(c.script, messages), 1);
    std::string where = dir_ + "/s.rc:" + std::to_string(c.line) + ": error: ";
    EXPECT_NE(messages.find(where), std::string::npos) << messages;
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    // The directory is shared by all cases, so an output left by one of them would make the later
    // ones fail here too.
    EXPECT_NE(access((dir_ + "/out.cpp").c_str(), F_OK), 0) << "no output on failure";
  }
}

TEST_F(Nxrc, PreprocessorErrorsStopTheCompile) {
  std::string messages;
  // Any nonzero status passes, even the -1 for a failed spawn, but then messages stays empty and
  // the two searches below fail.
  EXPECT_NE(Compile("#include \"missing_header.h\"\n", messages), 0);
  EXPECT_NE(messages.find("s.rc:1:"), std::string::npos) << messages;
  EXPECT_NE(messages.find("missing_header.h"), std::string::npos) << messages;
}

// Texts come out as the same CP932 bytes whatever the script's encoding.
TEST_F(Nxrc, ScriptEncodings) {
  // Octal \202\240 is 0x82 0xA0, and 2 is the length in bytes. The opening quote and the closing
  // brace keep a longer text from matching.
  const char kA[] = "\"\\202\\240\", 2}";  // "あ" as CP932 bytes in the generated table
  struct Case {
    const char* name;
    std::string script;
    const char* expected;
  } cases[] = {
      {"UTF-8", "STRINGTABLE\nBEGIN\n  1 \"\xE3\x81\x82\"\nEND\n", kA},
      {"UTF-8 with code page 65001", "#pragma code_page(65001)\nSTRINGTABLE\nBEGIN\n  1 \"\xE3\x81\x82\"\nEND\n", kA},
      {"UTF-8 marked 932", "#pragma code_page(932)\nSTRINGTABLE\nBEGIN\n  1 \"\xE3\x81\x82\"\nEND\n", kA},
      {"Shift-JIS", "STRINGTABLE\nBEGIN\n  1 \"\x82\xA0\"\nEND\n", kA},
      {"Shift-JIS marked 932", "#pragma code_page(932)\nSTRINGTABLE\nBEGIN\n  1 \"\x82\xA0\"\nEND\n", kA},
      {"octal escapes", "STRINGTABLE\nBEGIN\n  1 \"\\202\\240\"\nEND\n", kA},
      {"code page 1252", "#pragma code_page(1252)\nSTRINGTABLE\nBEGIN\n  1 \"\xD7\"\nEND\n", "\"\\201~\", 2}"},
      // Characters code page 932 has under another Unicode mapping.
      {"wave dash and minus", "STRINGTABLE\nBEGIN\n  1 \"\xE3\x80\x9C\xE2\x88\x92\"\nEND\n", "\"\\201`\\201|\", 4}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string messages;
    // Stops at the first failed compile, because out.cpp could still hold the table of the
    // previous case.
    ASSERT_EQ(Compile(c.script, messages), 0) << messages;
    std::string out = ReadAll(dir_ + "/out.cpp");
    // Printable trail bytes stand as themselves in the table: the multiplication sign is 0x81 0x7E
    // and so appears as \201~.
    EXPECT_NE(out.find(c.expected), std::string::npos) << out;
  }
}

}  // namespace
