// A delivery written by the photo delivery job, viewer folder included: the
// viewer reads it, and the viewer's copy on it starts from its upper-cased
// files.
#include <afxtesthook.h>
#include <afxwin.h>
#include <win/pathmap.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Construction.h"
#include "DeliveryData.h"
#include "XmlExpJob.h"
#include "fixture.h"
#include "resource.h"

namespace fs = std::filesystem;
using namespace pet;

extern char** environ;

namespace {

PhotoSpec Spec(const char* title, const char* kind) {
  PhotoSpec s;
  s.file = "jpg";
  s.fields = {{u8"写真-大分類", u8"工事"}, {u8"写真区分", u8"施工状況写真"}, {u8"工種", u8"道路土工"},
              {u8"種別", kind},              {u8"写真タイトル", title},         {u8"撮影年月日", "20240615"}};
  return s;
}

// A top-level window whose title holds the text, waited for.
bool WindowTitled(const std::string& part, int seconds, HWND* found) {
  for (int i = 0; i < seconds * 10; ++i) {
    std::pair<const std::string*, HWND> s(&part, nullptr);
    ::EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
          auto* s = reinterpret_cast<std::pair<const std::string*, HWND>*>(lp);
          char title[512] = {0};
          ::GetWindowText(h, title, sizeof title);
          if (strstr(title, s->first->c_str())) {
            s->second = h;
            return FALSE;
          }
          return TRUE;
        },
        (LPARAM)&s);
    if (s.second) {
      *found = s.second;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

}  // namespace

// A delivery of a standard whose photo DTD is the 2008 edition (PHOTO05):
// no construction block in PHOTO.XML, the title inside 撮影工種区分, the date
// inside 撮影情報, the key-photo and frequency marks at the photo's own
// level. The viewer reads every photo with them. A photo-only delivery of
// this standard carries no index, so the viewer names no construction and
// says so once.
TEST(ExportedDelivery, ViewerReadsThe2008EditionLayout) {
  ASSERT_TRUE(AfxWinInit());
  ProgramFolder program;
  PhotoDb db(dbms::Engine::SQLite);
  ASSERT_TRUE(db.Ok());
  TempFolder out("nxview05");
  AfxTestHook hook;
  long con = db.Construction(0, u8"写真基準確認工事");
  long road = db.Box(con, db.RootBox(con), u8"道路土工");
  PhotoSpec key = Spec(u8"掘削状況", u8"掘削工");
  key.fields[u8"代表写真"] = "1";
  key.fields[u8"撮影箇所"] = "No.3";
  PhotoSpec frequent = Spec(u8"盛土状況", u8"路体盛土工");
  frequent.fields[u8"提出頻度写真"] = "1";
  frequent.fields[u8"撮影年月日"] = "  20240616";
  long p1 = db.Photo(con, road, key);
  long p2 = db.Photo(con, road, frequent);
  CConstruction* c = db.Open(con);
  ASSERT_NE(c, nullptr);
  CArray<long, long&> ids;
  ids.Add(p1);
  ids.Add(p2);
  auto job = MakeJob(c, 1, out.Win(), &ids);
  int flags[22] = {};
  job->SetFolderOn(flags);
  ASSERT_TRUE(job->CheckDrive() && job->GetCapacity());
  ASSERT_EQ(1, job->PlanDisks());
  ASSERT_EQ(1, job->WriteDisks());
  std::string photoXml = out.path + "/PHOTO/PHOTO.XML";
  ASSERT_TRUE(fs::exists(out.path + "/PHOTO/PHOTO05.DTD"));

  size_t before = hook.Shown().size();
  CDeliveryData data;
  ASSERT_EQ(ReadDeliverySet(data, photoXml.c_str(), nullptr), 2);
  ASSERT_EQ(hook.Shown().size(), before + 1);
  EXPECT_NE(hook.Shown().back().text.find("INDEX_C.XML"), std::string::npos) << hook.Shown().back().text;
  struct Expect {
    const char* title;
    const char* kind;
    const char* date;
    const char* location;
    bool key;
    const char* frequency;
  } expect[] = {{u8"掘削状況", u8"掘削工", "2024-06-15", "No.3", true, "0"},
                {u8"盛土状況", u8"路体盛土工", "2024-06-16", "", false, "1"}};
  for (int i = 0; i < 2; ++i) {
    const Expect& e = expect[i];
    EXPECT_EQ(Utf8((LPCTSTR)data.GetPhotoTitle(i)), e.title) << i;
    EXPECT_EQ(Utf8((LPCTSTR)data.GetPhotoValueByName(i, Cp932(u8"種別").c_str())), e.kind) << i;
    EXPECT_EQ(std::string(data.GetPhotoValueByName(i, Cp932(u8"撮影年月日").c_str())), e.date) << i;
    EXPECT_EQ(std::string(data.GetPhotoValueByName(i, Cp932(u8"撮影箇所").c_str())), e.location) << i;
    EXPECT_EQ(data.IsRepresentative(i) != 0, e.key) << i;
    EXPECT_EQ(std::string(data.GetPhotoValueByName(i, Cp932(u8"提出頻度写真").c_str())), e.frequency) << i;
    EXPECT_TRUE(fs::exists(win::ToLinuxPath(data.GetPhotoPath(i, IDS_PHOTO_FILE)))) << i;
  }
  // The key-photo tab is offered, the key-photo marks of the photo list are
  // set and the items get the marks of the current field tables, though the
  // set has neither a software block nor an index.
  EXPECT_EQ(Utf8((LPCTSTR)Model().representativeLabel), u8"代表写真");
  EXPECT_TRUE(UsesCurrentFields());
  EXPECT_EQ(Utf8((LPCTSTR)PhotoFieldTable().MarkOf(Cp932(u8"提出頻度写真").c_str())), u8"◎");
  EXPECT_EQ(Utf8((LPCTSTR)PhotoFieldTable().MarkOf(Cp932(u8"写真ファイル日本語名").c_str())), u8"△");
}

TEST(ExportedDelivery, ViewerReadsItAndItsCopyStartsFromTheDisk) {
  ASSERT_TRUE(AfxWinInit());
  ProgramFolder program;
  PhotoDb db(dbms::Engine::SQLite);
  ASSERT_TRUE(db.Ok());
  TempFolder out("nxview");
  AfxTestHook hook;
  // A standard whose PHOTO.XML names its construction (the viewer's title):
  // the electrical works' standard under the older photo DTD, whose layout
  // carries the construction block.
  long con = db.Construction(6, u8"閲覧確認工事");
  long road = db.Box(con, db.RootBox(con), u8"道路土工");
  long p1 = db.Photo(con, road, Spec(u8"掘削状況", u8"掘削工"));
  long p2 = db.Photo(con, road, Spec(u8"盛土状況", u8"路体盛土工"));
  long d = db.Drawing(con, u8"位置図", "jpg", u8"位置図.jpg");
  db.Link(con, p1, d);
  CConstruction* c = db.Open(con);
  ASSERT_NE(c, nullptr);
  CArray<long, long&> ids;
  ids.Add(p1);
  ids.Add(p2);
  auto job = MakeJob(c, 1, out.Win(), &ids);
  DeclareOlderPhotoDtd(*job);
  job->attachPhotoViewer = 1;
  int flags[22] = {};
  job->SetFolderOn(flags);
  ASSERT_TRUE(job->CheckDrive() && job->GetCapacity());
  ASSERT_EQ(1, job->PlanDisks());
  ASSERT_EQ(1, job->WriteDisks());
  std::string photoXml = out.path + "/PHOTO/PHOTO.XML";

  // The viewer's reading: the construction, each photo's kind, the files.
  CDeliveryData data;
  ASSERT_EQ(ReadDeliverySet(data, photoXml.c_str(), nullptr), 2);
  EXPECT_EQ(Utf8((LPCTSTR)data.m_strTitle), u8"閲覧確認工事");
  int kind = Model().photoItems.Find(Cp932(u8"種別").c_str());
  ASSERT_GE(kind, 0);
  EXPECT_EQ(Utf8((LPCTSTR)data.GetPhotoTitle(0)), u8"掘削状況");
  EXPECT_EQ(Utf8((LPCTSTR)GetPhotoRecord(0)->GetValues().TextAt(kind)), u8"掘削工");
  EXPECT_EQ(Utf8((LPCTSTR)GetPhotoRecord(1)->GetValues().TextAt(kind)), u8"路体盛土工");
  CString title;
  CString drawing = data.GetDrawing(0, 0, title);
  EXPECT_TRUE(fs::exists(win::ToLinuxPath(drawing))) << (LPCTSTR)drawing;
  EXPECT_TRUE(fs::exists(win::ToLinuxPath(data.GetPhotoPath(1, IDS_PHOTO_FILE))));

  // The copy on the disk, every name in capitals, started through sh as from
  // a disk that keeps no execute bits, and nothing of the build helping.
  std::string launcher = out.path + "/PHOTOSCOPE/PHOTOSCOPE";
  ASSERT_TRUE(fs::exists(launcher));
  std::string tmp = out.path + "/tmp";
  fs::create_directories(tmp);
  std::vector<std::string> args = {"/bin/sh", launcher, photoXml};
  std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + tmp, "SUITE_BIN_DIR=", "LD_LIBRARY_PATH="};
  for (char** e = environ; *e; ++e) {
    std::string s = *e;
    if (s.rfind("QT_QPA_PLATFORM=", 0) && s.rfind("TMPDIR=", 0) && s.rfind("SUITE_BIN_DIR=", 0) &&
        s.rfind("LD_LIBRARY_PATH=", 0))
      env.push_back(s);
  }
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(&a[0]);
  for (std::string& e : env) envp.push_back(&e[0]);
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), envp.data()), 0);
  HWND frame = nullptr;
  bool shown = WindowTitled(Cp932(u8"閲覧確認工事"), 30, &frame);
  if (shown) ::PostMessage(frame, WM_CLOSE, 0, 0);
  int status = -1;
  for (int i = 0; i < 300 && waitpid(pid, &status, WNOHANG) != pid; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  EXPECT_TRUE(shown) << "the viewer on the disk did not show its window";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
