// Round trip of a photo delivery file with 100,000 photo entries:
// generate it in Shift_JIS, read it into a node tree with each reader, write
// it back, and time xmllint on the same file.  Prints each time as a ratio
// to xmllint's and the memory the tree takes against the file's size.
//
//   xml_roundtrip_bench [entries] [work folder]
#include "EdelMarkup.h"

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// POSIX leaves the declaration of this variable to the program. TimeProgram passes it to
// posix_spawnp so that the child runs with the same environment as the benchmark.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Resident and peak resident set of the process, in bytes.
size_t StatusKb(const char* key) {
  // The key has to include its colon, as in "VmRSS:". The number is parsed from one character past
  // the key, and strtoul skips the padding that follows. The kernel gives the value in kB, so a
  // line with 5120 returns 5242880. A key that matches no line returns 0.
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, std::strlen(key), key) == 0) return std::strtoul(line.c_str() + std::strlen(key) + 1, nullptr, 10) * 1024;
  return 0;
}

// glibc counts blocks it maps separately in hblkhd and not in uordblks. Without the second term,
// large buffers would be missing from the tree's size.
size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t FileSize(const std::string& path) {
  // Opening at the end makes the first tellg() the length in bytes, with nothing read. Binary mode
  // keeps that equal to what ReadAll returns.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return static_cast<size_t>(in.tellg());
}

// Runs a program directly (no shell) with its output sent to a file.
double TimeProgram(const std::vector<std::string>& args, const std::string& output) {
  std::vector<char*> argv;
  // These pointers reach into the strings of args, which outlive the child's start. posix_spawn
  // takes char* without writing through it, hence the const_cast. The list needs at least one
  // entry, because argv[0] is the program to look up.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The clock starts before the spawn and stops after the wait, so process start-up and loading
  // count towards the program's time.
  Clock::time_point start = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  double t = Seconds(start);
  posix_spawn_file_actions_destroy(&actions);
  // A failed start, a signal and a non-zero exit code all give -1, which main recognises by
  // testing for a time of 0 or less.
  return (WIFEXITED(status) && WEXITSTATUS(status) == 0) ? t : -1;
}

// These are the names of the elements Generate writes, so an element added there needs its entry
// here to be declared in the DTD. The literals go out byte for byte, so the build's execution
// character set has to be the Shift_JIS that the XML declaration names.
const char* const kElements[] = {
    "photodata", "基礎情報", "写真フォルダ名", "参考図フォルダ名", "適用基準", "ソフトウェア情報", "ソフトウェア名",
    "写真情報", "写真ファイル情報", "シリアル番号", "写真ファイル名", "写真ファイル日本語名", "メディア番号",
    "写真MIME", "撮影工種区分", "写真-大分類", "写真区分", "工種", "種別", "細別", "写真タイトル", "撮影情報",
    "撮影箇所", "撮影年月日", "その他", "請負者説明文"};

void Generate(const std::string& folder, int entries) {
  std::ofstream dtd(folder + "/PHOTO02.DTD", std::ios::binary);
  dtd << "<!-- photo delivery -->\n";
  for (const char* e : kElements) dtd << "<!ELEMENT " << e << " ANY>\n";
  dtd << "<!ATTLIST photodata DTD_version CDATA #FIXED \"02\">\n";

  std::ofstream out(folder + "/PHOTO.XML", std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<!DOCTYPE photodata SYSTEM \"PHOTO02.DTD\">\r\n"
      << "<photodata DTD_version=\"02\">\r\n\t<基礎情報>\r\n\t\t<写真フォルダ名>PHOTO/PIC</写真フォルダ名>\r\n"
      << "\t\t<参考図フォルダ名>PHOTO/DRA</参考図フォルダ名>\r\n\t\t<適用基準>土木202303-01</適用基準>\r\n\t</基礎情報>\r\n"
      << "\t<ソフトウェア情報>\r\n\t\t<ソフトウェア名>写真管理</ソフトウェア名>\r\n\t</ソフトウェア情報>\r\n";
  char line[256];
  // A count of zero or less skips the loop and still leaves a complete document with the header
  // sections and no photo entries.
  for (int i = 1; i <= entries; ++i) {
    out << "\t<写真情報>\r\n\t\t<写真ファイル情報>\r\n";
    std::snprintf(line, sizeof line, "\t\t\t<シリアル番号>%d</シリアル番号>\r\n", i);
    out << line;
    // Seven digits with leading zeros keep the names equally long: entry 42 becomes P0000042.JPG.
    std::snprintf(line, sizeof line, "\t\t\t<写真ファイル名>P%07d.JPG</写真ファイル名>\r\n", i);
    out << line;
    std::snprintf(line, sizeof line, "\t\t\t<写真ファイル日本語名>掘削状況%d.JPG</写真ファイル日本語名>\r\n", i);
    out << line;
    out << "\t\t\t<メディア番号>1</メディア番号>\r\n\t\t\t<写真MIME>JPEG</写真MIME>\r\n\t\t</写真ファイル情報>\r\n"
        << "\t\t<撮影工種区分>\r\n\t\t\t<写真-大分類>工事</写真-大分類>\r\n\t\t\t<写真区分>施工状況写真</写真区分>\r\n"
        << "\t\t\t<工種>道路土工</工種>\r\n\t\t\t<種別>掘削工</種別>\r\n\t\t\t<細別>土砂掘削</細別>\r\n";
    // The entity makes the reader decode an ampersand and the writer escape it again. The
    // half-width katakana are single bytes in Shift_JIS, among the double-byte characters around
    // them.
    std::snprintf(line, sizeof line, "\t\t\t<写真タイトル>掘削状況 No.%d &amp; 確認 ｿﾌﾄ</写真タイトル>\r\n", i);
    out << line << "\t\t</撮影工種区分>\r\n\t\t<撮影情報>\r\n";
    // The number wraps every 500 entries, so entry 500 gives No.0 and entry 1234 gives No.234.
    std::snprintf(line, sizeof line, "\t\t\t<撮影箇所>No.%d+5.0 左岸</撮影箇所>\r\n", i % 500);
    out << line << "\t\t\t<撮影年月日>2006-02-07</撮影年月日>\r\n\t\t</撮影情報>\r\n"
        << "\t\t<その他>\r\n\t\t\t<請負者説明文>表示能力ソフト予定</請負者説明文>\r\n\t\t</その他>\r\n\t</写真情報>\r\n";
  }
  out << "</photodata>\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  int entries = argc > 1 ? std::atoi(argv[1]) : 100000;
  std::string folder = argc > 2 ? argv[2] : "/tmp/xml_roundtrip_bench";
  ::mkdir(folder.c_str(), 0755);
  // Both output streams close when Generate returns, so the size taken next covers the whole file.
  Generate(folder, entries);
  const std::string file = folder + "/PHOTO.XML";
  size_t fileSize = FileSize(file);
  std::printf("file: %s, %d entries, %.1f MB\n", file.c_str(), entries, fileSize / 1048576.0);

  double lintRead = TimeProgram({"xmllint", "--noout", file}, "/dev/null");
  double lintWrite = TimeProgram({"xmllint", "--encode", "Shift_JIS", file}, folder + "/lint_out.xml");
  std::printf("xmllint --noout:             %.3f s\n", lintRead);
  std::printf("xmllint --encode Shift_JIS:  %.3f s\n", lintWrite);
  if (lintRead <= 0 || lintWrite <= 0) std::printf("xmllint failed or is missing: ratios are not meaningful\n");

  // Standard output would carry the reader's diagnostic lines; keep them out
  // of the timing.
  std::fflush(stdout);
  // The copy of descriptor 1 keeps the real output reachable while stdout points at /dev/null.
  // loud() flushes first, so buffered diagnostic lines still go to /dev/null, and then puts the
  // copy back on descriptor 1.
  int saved = dup(1);
  auto quiet = [&] { std::fflush(stdout); std::freopen("/dev/null", "w", stdout); };
  auto loud = [&] { std::fflush(stdout); dup2(saved, 1); };

  // Both baselines are taken before the reader exists, so its own allocations are part of the
  // measured growth.
  size_t heapBefore = HeapInUse();
  size_t rssBefore = StatusKb("VmRSS:");
  CReadXml sax(1);
  quiet();
  Clock::time_point t0 = Clock::now();
  int ok = sax.ReadFileSax(file.c_str());
  double saxTime = Seconds(t0);
  loud();
  size_t treeBytes = HeapInUse() - heapBefore;
  // VmHWM is the highest value since the process began and does not fall again. It is read here,
  // before the writer and the DOM reader can raise it.
  size_t peakBytes = StatusKb("VmHWM:") - rssBefore;

  // The writer works on the tree obtained from sax, so sax has to stay alive until WriteFile
  // returns. Construction lies outside the timed part.
  CWriteXml writer(sax.GetObTree(), "PHOTO02.DTD");
  t0 = Clock::now();
  int wrote = writer.WriteFile((folder + "/OUT.XML").c_str(), 0);
  double writeTime = Seconds(t0);

  // The SAX tree is still in memory during this read, so only the time is taken for the DOM
  // reader.
  CReadXml dom(1);
  quiet();
  t0 = Clock::now();
  int okDom = dom.ReadFileDom(file.c_str());
  double domTime = Seconds(t0);
  loud();

  std::printf("SAX read:  %.3f s (%s)  ratio to xmllint --noout: %.2f\n", saxTime, ok ? "ok" : "FAILED",
              saxTime / lintRead);
  std::printf("DOM read:  %.3f s (%s)  ratio to xmllint --noout: %.2f\n", domTime, okDom ? "ok" : "FAILED",
              domTime / lintRead);
  std::printf("write:     %.3f s (%s)  ratio to xmllint --encode: %.2f\n", writeTime, wrote ? "ok" : "FAILED",
              writeTime / lintWrite);
  std::printf("tree memory: %.1f MB, %.2f times the file's size\n", treeBytes / 1048576.0,
              static_cast<double>(treeBytes) / static_cast<double>(fileSize));
  std::printf("peak while reading (SAX): %.1f MB, %.2f times the file's size\n", peakBytes / 1048576.0,
              static_cast<double>(peakBytes) / static_cast<double>(fileSize));
  // The comparison is only printed. The exit code depends on the two reads and the write, so a
  // differing file or a missing xmllint still ends with 0 when those succeed.
  bool same = ReadAll(folder + "/OUT.XML") == ReadAll(file);
  std::printf("written file %s the input byte for byte\n", same ? "repeats" : "differs from");
  return ok && okDom && wrote ? 0 : 1;
}
