// Two users of the network edition on the PostgreSQL test server, each a
// photo program process of its own (pd_netpeer) under a login of its own,
// made as the registration of a user makes it: a role that may log in, with
// the rights on the photo tables and no server rights. Such a login does not
// see the other login's sessions in full in the server's session list, so
// everything here rests on what any login can tell: whose client row and
// photo lock is live, who holds a photo, and the notices queued between
// users. What is stored is read with the engine's own client.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <DBSchema.h>
#include <win/codepage.h>
#include <win/pathmap.h>

#include "ExifJpeg.h"
#include "dbms_testdb.h"
#include "peer_process.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Login {
  std::string name, password;
};

// One user's program, driven through its command lines.
class User {
 public:
  User(const fs::path& home) : documents(home / "documents") {
    fs::create_directories(home / "config");
    // Each user has a home of their own; the data source list is the test's.
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    m_peer = std::make_unique<dbms_testing::Peer>(TestPath("NET_PEER"), std::vector<std::string>{});
  }
  // The answer lines of a command, without the closing "done"; a failed or
  // unanswered command fails the test.
  std::vector<std::string> Ask(const std::string& command, int seconds = 60) {
    std::vector<std::string> lines;
    EXPECT_TRUE(m_peer->Send(command)) << command;
    for (;;) {
      std::string line = m_peer->Line(seconds);
      if (line.rfind("shown ", 0) == 0) shown += line.substr(6) + "\n";
      if (line == "done") return lines;
      if (line.empty() || line.rfind("fail", 0) == 0) {
        std::string before;
        for (const std::string& l : lines) before += l + "\n";
        ADD_FAILURE() << command << ": " << (line.empty() ? "no answer" : line) << "\n" << before;
        return lines;
      }
      lines.push_back(line);
    }
  }
  // The value of the first answer line that starts with the word.
  std::string Value(const std::string& command, const std::string& word) {
    for (const std::string& line : Ask(command))
      if (line.rfind(word + " ", 0) == 0) return line.substr(word.size() + 1);
    ADD_FAILURE() << command << ": no " << word;
    return "";
  }
  // The messages the command showed the user.
  static std::string Shown(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines)
      if (l.rfind("shown ", 0) == 0) all += l.substr(6) + "\n";
    return all;
  }
  // Sends a command without waiting for its answer.
  void Send(const std::string& command) { EXPECT_TRUE(m_peer->Send(command)) << command; }
  // Reads the program's lines until it reports that its main window went
  // ("ended"); "" when it did not within the time.
  std::string WaitForEnd(int seconds) {
    auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      std::string line = m_peer->Line(1);
      if (line.rfind("shown ", 0) == 0) shown += line.substr(6) + "\n";
      if (line == "ended") return line;
    }
    return "";
  }
  // The program's exit status once it has ended by itself (-1: it still runs).
  int Exited(int seconds) { return m_peer->Wait(seconds); }
  // The program ends as when it is closed (its input ends)...
  int Close() { return m_peer->Close(); }
  // ...or is killed, leaving its rows behind.
  void Kill() {
    kill(m_peer->Pid(), SIGKILL);
    m_peer->Wait();
  }

  std::string id;
  // Every message the user was shown so far.
  std::string shown;
  // The user's documents folder.
  fs::path documents;

 private:
  std::unique_ptr<dbms_testing::Peer> m_peer;
};

class TwoUsersTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!dbms_testing::PgAvailable()) GTEST_SKIP() << "SUITE_PG_HOST is not set: no PostgreSQL test server";
    // A program that ended early fails its command, not the test process.
    signal(SIGPIPE, SIG_IGN);
    m_home = fs::temp_directory_path() / dbms_testing::UniqueName("nxnet");
    fs::create_directories(m_home / "data");
    fs::create_directories(m_home / "photos");
    m_db = std::make_unique<dbms_testing::TestDatabase>(dbms::Engine::PostgreSQL);
    {
      CDatabase admin;
      ASSERT_TRUE(admin.OpenEx(m_db->Connect().c_str(), CDatabase::noOdbcDialog));
      CDBSchema schema;
      ASSERT_EQ(schema.CreateTables(&admin), 1);
      // Two users registered as the login registration makes them.
      std::random_device random;
      for (Login* l : {&m_a, &m_b}) {
        l->name = dbms_testing::UniqueName(l == &m_a ? "suzuki" : "tanaka");
        l->password = "Pw_" + std::to_string(random()) + std::to_string(random());
        dbms::Dialect& d = admin.GetDialect();
        ASSERT_NO_THROW(d.CreateLogin(admin.m_hdbc, l->name, l->password));
        m_roles.push_back(l->name);
        ASSERT_NO_THROW(d.GrantUser(admin.m_hdbc, l->name));
      }
      admin.Close();
    }
    for (const Login* l : {&m_a, &m_b})
      ASSERT_EQ(Query("SELECT rolsuper OR rolcreaterole OR rolcreatedb FROM pg_roles WHERE rolname = '" + l->name + "'"),
                std::vector<std::string>{"f"});
    setenv("ODBCINI", (m_home / "odbc.ini").c_str(), 1);
    m_dsn = dbms_testing::UniqueName("NxNetUsers");
    ASSERT_TRUE(dbms::AddDataSource(m_dsn, "PostgreSQL ANSI",
                                    {std::string("Servername=") + dbms_testing::Env("SUITE_PG_HOST"),
                                     std::string("Port=") + (dbms_testing::Env("SUITE_PG_PORT") ? dbms_testing::Env("SUITE_PG_PORT") : "5432"),
                                     "Database=" + m_db->Name(), "ConnSettings=SET client_encoding TO 'UTF8'"}));
  }
  void TearDown() override {
    m_users.clear();
    m_db.reset();
    if (!m_roles.empty()) {
      dbms::Connection admin;
      try {
        admin.Open(dbms_testing::PgConnect(dbms_testing::Env("SUITE_PG_DB") ? dbms_testing::Env("SUITE_PG_DB") : "postgres"));
        for (const std::string& r : m_roles) dbms::Dialect::For(admin.Handle()).DropLogin(admin.Handle(), r);
      } catch (const dbms::Error& e) {
        ADD_FAILURE() << "roles left behind: " << e.what();
      }
    }
    std::error_code ec;
    if (!m_home.empty()) fs::remove_all(m_home, ec);
  }

  // A user's program started and logged in; its connection id.
  User& Start(const Login& login) {
    m_users.push_back(std::make_unique<User>(m_home / (login.name + "_" + std::to_string(m_users.size()))));
    User& u = *m_users.back();
    u.id = u.Value("login " + m_dsn + " " + login.name + " " + login.password + " " +
                       win::ToWindowsPath((m_home / "data").string()),
                   "id");
    return u;
  }

  std::vector<std::string> Query(const std::string& sql) {
    return dbms_testing::ClientQuery(*m_db, win::ToUtf8(sql.c_str()));
  }
  std::string Value(const std::string& sql) {
    auto rows = Query(sql);
    return rows.empty() ? "<none>" : win::FromUtf8(rows[0]);
  }
  // The client rows (one per running program).
  std::vector<std::string> ClientRows() {
    return Query("SELECT USER_ID FROM USERTABLE WHERE USER_SUBNO = 0 ORDER BY USER_ID");
  }
  bool HasRow(const User& u) {
    for (const std::string& r : ClientRows())
      if (r == u.id) return true;
    return false;
  }
  // Waits until the server has ended the sessions of the login's killed
  // programs (it notices a lost client a moment later).
  void WaitForSessionsToEnd(const Login& login, int live) {
    for (int i = 0; i < 200; i++) {
      if (Value("SELECT COUNT(*) FROM pg_stat_activity WHERE usename = '" + login.name + "'") == std::to_string(live))
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the server kept the session of a killed program";
  }
  // A folder of the test holding one photo file, its path.
  std::string PhotoFolder(const char* name, int seed) {
    fs::path dir = m_home / "photos" / name;
    fs::create_directories(dir);
    exifjpeg::Save((dir / "photo.jpg").string(),
                   exifjpeg::WithExif(exifjpeg::Encode(32, 24, seed), "2024:05:06 07:08:09"));
    return dir.string();
  }

  fs::path m_home;
  std::unique_ptr<dbms_testing::TestDatabase> m_db;
  std::vector<std::string> m_roles;
  Login m_a, m_b;
  std::string m_dsn;
  std::vector<std::unique_ptr<User>> m_users;
};

// Each start clears the client rows of programs that have ended: the other
// login's running program keeps its row, a killed one loses it.
TEST_F(TwoUsersTest, ClientRowsOfRunningProgramsSurviveEachOthersStart) {
  User& a = Start(m_a);
  ASSERT_TRUE(HasRow(a));
  User& b = Start(m_b);
  EXPECT_TRUE(HasRow(a)) << "the second login's start removed the first login's row";
  EXPECT_TRUE(HasRow(b));
  User& a2 = Start(m_a);
  EXPECT_TRUE(HasRow(b)) << "the first login's start removed the second login's row";
  EXPECT_TRUE(HasRow(a));
  EXPECT_TRUE(HasRow(a2));

  b.Kill();
  WaitForSessionsToEnd(m_b, 0);
  ASSERT_TRUE(HasRow(b)) << "nothing removed the row yet";
  User& a3 = Start(m_a);
  EXPECT_FALSE(HasRow(b)) << "the row of an ended program stays";
  for (User* u : {&a, &a2, &a3}) EXPECT_TRUE(HasRow(*u));
}

// A photo one user has open in the information sheet is held against the
// other: the other's box tree marks the box that holds it (within the
// once-a-second poll, until it is closed), the other's sheet shows it read
// only and names the holder, and the box holding it cannot be deleted,
// nothing going to the trash box.
TEST_F(TwoUsersTest, APhotoOpenForOneUserIsHeldAgainstTheOther) {
  User& a = Start(m_a);
  std::string con = a.Value("newcon 国道改良工事", "con");
  ASSERT_FALSE(con.empty());
  // The other user starts with the construction there, as it is listed at start.
  User& b = Start(m_b);
  a.Ask("open " + con);
  std::string box = a.Value("newbox 橋台", "box");
  std::string spare = a.Value("newbox 予備", "box");
  a.Ask("import " + box + " " + PhotoFolder("p1", 1));
  std::string photo = Value("SELECT MIN(PIC_RECNO) FROM PICTURE WHERE CAB_RECNO = " + box);
  ASSERT_NE(photo, "<none>");
  b.Ask("open " + con);
  // The image of the box and whether its painted icon differs from the
  // unmarked box's, once the tree shows what is wanted or time is up.
  auto markUntil = [&](const std::string& wanted) {
    auto from = Clock::now();
    std::string mark;
    while ((mark = b.Value("mark " + box + " " + spare, "mark")) != wanted &&
           Clock::now() - from < std::chrono::seconds(10))
      b.Ask("wait 100");
    return mark;
  };
  EXPECT_EQ(markUntil("0 0"), "0 0") << "a box nobody holds is marked";

  EXPECT_EQ(a.Value("sheet " + box + " " + photo, "sheet"), "1") << "the first user takes the photo";
  EXPECT_EQ(Value("SELECT DB_CONNECT FROM PICTURE WHERE PIC_RECNO = " + photo), a.id);
  auto held = Clock::now();
  EXPECT_EQ(markUntil("6 1"), "6 1") << "the other user's tree does not mark the box holding the open photo";
  EXPECT_LE(Clock::now() - held, std::chrono::seconds(5));
  EXPECT_EQ(b.Value("mark " + spare + " " + box, "mark"), "0 1") << "the box beside it is marked too";

  std::vector<std::string> seen = b.Ask("sheet " + box + " " + photo);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0], "sheet 2") << "the second user's sheet is not read only";
  EXPECT_NE(User::Shown(seen).find("選択の写真はユーザ『" + m_a.name + "』さんが編集中のため、参照以外の編集操作はできません。"),
            std::string::npos)
      << User::Shown(seen);
  b.Ask("close");
  EXPECT_EQ(Value("SELECT DB_CONNECT FROM PICTURE WHERE PIC_RECNO = " + photo), a.id) << "the lock was taken over";

  std::vector<std::string> deletion = b.Ask("delete " + box);
  EXPECT_NE(User::Shown(deletion).find("ユーザ『" + m_a.name + "』さんが写真編集中ため移動できません。"), std::string::npos)
      << User::Shown(deletion);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM CABINET WHERE CAB_RECNO = " + box), "1");
  EXPECT_EQ(Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = " + photo), box);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM PICTURE p JOIN CABINET c ON c.CAB_RECNO = p.CAB_RECNO WHERE c.CAB_NAME <> '橋台'"),
            "0")
      << "photos went to the trash box";

  a.Ask("close");
  EXPECT_EQ(markUntil("0 0"), "0 0") << "the mark stays after the photo was closed";
  // Closed, the photo is free for the other user.
  EXPECT_EQ(b.Value("sheet " + box + " " + photo, "sheet"), "1");
  b.Ask("close");
}

// A read-only sheet open while the holder's change reloads the box: the
// change notice comes, the sheet lets go of the photos the reload deletes,
// and OK on it afterwards reads none of them. The title typed by the
// holder is stored, no lock is left, and both programs keep running.
TEST_F(TwoUsersTest, ChangeNoticeUnderAReadOnlySheetThenOk) {
  User& b = Start(m_b);
  std::string con = b.Value("newcon 河川改修工事", "con");
  User& a = Start(m_a);
  b.Ask("open " + con);
  std::string box = b.Value("newbox 護岸", "box");
  b.Ask("import " + box + " " + PhotoFolder("n1", 21));
  b.Ask("select " + box);
  std::string photo = Value("SELECT MIN(PIC_RECNO) FROM PICTURE WHERE CAB_RECNO = " + box);
  a.Ask("open " + con);
  a.Ask("select " + box);
  ASSERT_EQ(b.Value("sheet " + box + " " + photo, "sheet"), "1");
  ASSERT_EQ(a.Value("sheet " + box + " " + photo, "sheet"), "2") << "the other user's sheet is not read only";
  b.Ask("type 写真タイトル 護岸完了");
  EXPECT_EQ(b.Value("ok", "ok"), "1");
  b.Ask("close");
  EXPECT_EQ(Value("SELECT \"写真タイトル\" FROM PICTURE WHERE PIC_RECNO = " + photo), "護岸完了");
  const std::string notice = "『" + m_b.name + "』さんによって写真箱の内容が変更されました。";
  for (int i = 0; i < 30 && a.shown.find(notice) == std::string::npos; i++) a.Ask("wait 500");
  ASSERT_NE(a.shown.find(notice), std::string::npos) << a.shown;
  // The reload deleted the photo records: the sheet holds none when OK is
  // pressed (reading one crashed the program).
  EXPECT_EQ(a.Value("ok", "ok"), "0") << "the sheet still holds a photo the reload deleted";
  a.Ask("close");
  EXPECT_EQ(a.Value("view", "view"), box + " 1") << "the reader's program does not run on";
  EXPECT_EQ(b.Value("view", "view"), box + " 1");
  EXPECT_EQ(Value("SELECT COALESCE(DB_CONNECT, '-') FROM PICTURE WHERE PIC_RECNO = " + photo), "-");
}

// A box another user shows is held against deletion, also after that user
// moved its photos to the trash box; a user whose program was killed holds
// no box: the other deletes it at once, without waiting for a start that
// clears the killed program's row.
TEST_F(TwoUsersTest, TrashedPhotosKeepTheBoxHeldAndAKilledUserHoldsNone) {
  User& a = Start(m_a);
  std::string con = a.Value("newcon 県道改良工事", "con");
  User& b = Start(m_b);
  a.Ask("open " + con);
  std::string box = a.Value("newbox 擁壁", "box");
  std::string spare = a.Value("newbox 予備", "box");
  a.Ask("import " + box + " " + PhotoFolder("p3", 3));
  b.Ask("open " + con);
  b.Ask("select " + box);
  ASSERT_EQ(b.Value("view", "view"), box + " 1");
  ASSERT_EQ(b.Value("trash", "trashed"), "0");
  EXPECT_EQ(Value("SELECT CAB_RECNO FROM USERTABLE WHERE USER_SUBNO = 0 AND USER_ID = '" + b.id + "'"), box)
      << "moving photos to the trash left the box the user shows";
  std::string deleted;
  // The other user's tree marks the box within its once-a-second poll; the
  // deletion is refused while it shows.
  a.Ask("wait 2500");
  EXPECT_EQ(a.Value("mark " + box + " " + spare, "mark"), "6 1");
  EXPECT_EQ(a.Value("delcmd " + box, "deleted"), "0") << "the box was deleted under the other user's eyes";
  EXPECT_EQ(Value("SELECT COUNT(*) FROM CABINET WHERE CAB_RECNO = " + box), "1");

  b.Kill();
  WaitForSessionsToEnd(m_b, 0);
  ASSERT_EQ(Value("SELECT COUNT(*) FROM USERTABLE WHERE USER_SUBNO = 0 AND USER_ID = '" + b.id + "'"), "1");
  auto killed = Clock::now();
  while ((deleted = a.Value("delcmd " + box, "deleted")) != "1" && Clock::now() - killed < std::chrono::seconds(10))
    a.Ask("wait 200");
  EXPECT_EQ(deleted, "1") << "the killed user's program still holds the box";
  EXPECT_LE(Clock::now() - killed, std::chrono::seconds(5));
}

// The box shown deleted: the tree moves on to the next box and the view
// shows that box's photos, not the deleted box's.
TEST_F(TwoUsersTest, DeletingTheBoxShownShowsTheNextBox) {
  User& a = Start(m_a);
  std::string con = a.Value("newcon 町道改良工事", "con");
  a.Ask("open " + con);
  std::string gone = a.Value("newbox 仮設", "box");
  std::string next = a.Value("newbox 本体", "box");
  a.Ask("import " + gone + " " + PhotoFolder("p4", 4));
  a.Ask("import " + next + " " + PhotoFolder("p5", 5));
  a.Ask("import " + next + " " + PhotoFolder("p6", 6));
  a.Ask("select " + gone);
  ASSERT_EQ(a.Value("view", "view"), gone + " 1");
  ASSERT_EQ(a.Value("delcmd " + gone, "deleted"), "1");
  a.Ask("wait 200");
  EXPECT_EQ(a.Value("current", "current"), next);
  EXPECT_EQ(a.Value("view", "view"), next + " 2") << "the view does not show the next box";
}

// The delete right withdrawn while the program runs: the program still holds
// the rights it read at its start, so it asks; the server refuses the move
// into the trash box, and the photos stay in their box and in the view, the
// user is told why, and no deletion is logged. Before the withdrawal the
// same keys move a photo and log it.
TEST_F(TwoUsersTest, DeleteKeyRefusedByTheServerKeepsThePhotosAndSaysWhy) {
  User& a = Start(m_a);
  std::string con = a.Value("newcon 市道舗装工事", "con");
  a.Ask("open " + con);
  std::string first = a.Value("newbox 路盤", "box");
  std::string second = a.Value("newbox 表層", "box");
  a.Ask("import " + first + " " + PhotoFolder("r1", 11));
  a.Ask("import " + second + " " + PhotoFolder("r2", 12));
  a.Ask("import " + second + " " + PhotoFolder("r3", 13));
  // The operation log of a server database, open to both logins.
  Query("CREATE TABLE logtable (\"no\" integer, user_name varchar(127), command varchar(255), \"予備\" varchar(255), "
        "\"date\" varchar(127)); GRANT SELECT, INSERT ON logtable TO \"" + m_a.name + "\", \"" + m_b.name + "\"");
  const std::string deletions = "SELECT COUNT(*) FROM LOGTABLE WHERE COMMAND LIKE '%写真を削除しました%'";
  const std::string before = Value(deletions);

  User& b = Start(m_b);
  b.Ask("open " + con);
  b.Ask("select " + first);
  b.Ask("key ctrl+a");
  b.Ask("key delete");
  ASSERT_EQ(b.Value("view", "view"), first + " 0") << b.shown;
  ASSERT_EQ(Value("SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = " + first), "0");
  ASSERT_EQ(Value(deletions), std::to_string(std::stoi(before) + 1)) << "the deletion was not logged";

  Query("REVOKE DELETE ON PICTURE FROM \"" + m_b.name + "\"");
  b.Ask("select " + second);
  ASSERT_EQ(b.Value("view", "view"), second + " 2");
  // The Delete key, and a cut (which moves the photos to the trash box too).
  for (const char* keys : {"key delete", "key ctrl+x"}) {
    SCOPED_TRACE(keys);
    b.Ask("key ctrl+a");
    std::vector<std::string> refused = b.Ask(keys);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = " + second), "2") << "photos left the box";
    EXPECT_EQ(b.Value("view", "view"), second + " 2") << "the view dropped photos that stayed in the box";
    const std::string told = User::Shown(refused);
    EXPECT_NE(told.find("2枚の写真をごみ箱に移動できませんでした。"), std::string::npos) << told;
    EXPECT_NE(told.find("delete right"), std::string::npos) << "the server's reason is not given: " << told;
    EXPECT_EQ(Value(deletions), std::to_string(std::stoi(before) + 1)) << "a deletion that did not happen was logged";
    EXPECT_EQ(told.find("クリップボードはクリアされます。") != std::string::npos, std::string(keys) == "key ctrl+x") << told;
  }
  // The refused cut left nothing to paste: the other box stays empty.
  b.Ask("select " + first);
  b.Ask("key ctrl+v");
  EXPECT_EQ(b.Value("view", "view"), first + " 0") << "photos the cut refused were pasted";
  EXPECT_EQ(Value("SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = " + first), "0");
  // The box reloaded from the database still holds them.
  b.Ask("select " + first);
  b.Ask("select " + second);
  EXPECT_EQ(b.Value("view", "view"), second + " 2");
}

// A photo one user adds reaches the other user's view of the box, and a box
// one user deletes leaves the other user's box tree: the notice is queued
// for the other user at once and taken by that program's once-a-second
// poll; the view reloads after the shortest reload wait (one second).
TEST_F(TwoUsersTest, AnImportAndADeletionReachTheOtherUser) {
  User& a = Start(m_a);
  std::string con = a.Value("newcon 市道改良工事", "con");
  User& b = Start(m_b);
  a.Ask("open " + con);
  std::string box = a.Value("newbox 床版", "box");
  std::string spare = a.Value("newbox 予備", "box");
  b.Ask("open " + con);
  b.Ask("select " + box);
  a.Ask("select " + box);
  ASSERT_EQ(b.Value("view", "view"), box + " 0");
  ASSERT_EQ(b.Value("tree " + spare, "tree"), "1");

  a.Ask("import " + box + " " + PhotoFolder("p2", 2));
  auto imported = Clock::now();
  ASSERT_EQ(Value("SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = " + box), "1");
  // Taken by the other user's poll within a second.
  auto queued = "SELECT COUNT(*) FROM USERTABLE WHERE USER_ID = '" + b.id + "' AND USER_SUBNO > 0";
  while (Value(queued) != "0" && Clock::now() - imported < std::chrono::seconds(10)) b.Ask("wait 50");
  // The poll runs once a second; the bound leaves room for a test machine
  // busy with other tests (timers then fire late).
  EXPECT_LE(Clock::now() - imported, std::chrono::seconds(5)) << "the notice was not taken within a second";
  std::string view;
  while ((view = b.Value("view", "view")) != box + " 1" && Clock::now() - imported < std::chrono::seconds(15))
    b.Ask("wait 100");
  EXPECT_EQ(view, box + " 1") << "the other user's view does not show the added photo";
  EXPECT_NE(b.shown.find("『" + m_a.name + "』さんによって写真箱の内容が変更されました。"), std::string::npos) << b.shown;

  ASSERT_EQ(a.Value("delete " + spare, "deleted"), "1");
  auto deleted = Clock::now();
  std::string tree;
  while ((tree = b.Value("tree " + spare, "tree")) != "0" && Clock::now() - deleted < std::chrono::seconds(15))
    b.Ask("wait 100");
  EXPECT_EQ(tree, "0") << "the deleted box stays in the other user's box tree";
  EXPECT_EQ(b.Value("view", "view"), box + " 1");
}

// A PostgreSQL server of the test's own, which it may restart: the shared
// test server serves tests running beside this one. Made with the server's
// own programs (run as the postgres account when the test runs as root);
// its connection values replace the shared server's while it runs.
class PrivateServer {
 public:
  ~PrivateServer() { Stop(); }
  // Empty when the server runs, else why it does not: missing programs
  // skip the test, a server that fails with them fails it.
  bool failed = false;
  std::string Start() {
    std::string bin = dbms_testing::Env("SUITE_PG_BINDIR") ? dbms_testing::Env("SUITE_PG_BINDIR") : "";
    if (bin.empty()) {
      std::error_code ec;
      for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (fs::exists(e.path() / "bin" / "pg_ctl") && e.path().string() + "/bin" > bin) bin = e.path().string() + "/bin";
    }
    if (bin.empty() || !fs::exists(fs::path(bin) / "initdb") || !fs::exists(fs::path(bin) / "pg_ctl"))
      return "the PostgreSQL server programs (initdb, pg_ctl) are not installed";
    m_bin = bin;
    if (geteuid() == 0) {
      // The server refuses to run as root: it runs as the postgres account,
      // its files in that account's home (the test's temporary folder may
      // be closed to it).
      const passwd* pg = getpwnam("postgres");
      if (!pg) return "running as root and there is no postgres account to run the server";
      m_dir = fs::path(pg->pw_dir) / "suite-own" / dbms_testing::UniqueName("nxpgown");
      fs::create_directories(m_dir / "socket");
      for (const fs::path& p : {m_dir, m_dir / "socket"})
        if (chown(p.c_str(), pg->pw_uid, pg->pw_gid) != 0) return Failed("cannot hand " + p.string() + " to postgres");
      m_as = {"/usr/sbin/runuser", "-u", "postgres", "--"};
    } else {
      m_dir = fs::temp_directory_path() / dbms_testing::UniqueName("nxpgown");
      fs::create_directories(m_dir / "socket");
    }
    if (Run({"initdb", "-D", Data(), "-U", "suite_admin", "--auth-local=trust", "--auth-host=scram-sha-256", "-E",
             "UTF8", "--locale=C.UTF-8", "-N"}) != 0)
      return Failed("initdb failed: " + Log());
    for (int attempt = 0; attempt < 5 && !m_running; attempt++) {
      m_port = FreePort();
      m_running = Run({"pg_ctl", "-D", Data(), "-l", (m_dir / "server.log").string(), "-w", "-t", "60", "start", "-o",
                       "-p " + std::to_string(m_port) + " -k " + (m_dir / "socket").string() +
                           " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=40"}) == 0;
    }
    if (!m_running) return Failed("the server did not start: " + Log());
    std::string made = Psql("CREATE ROLE suite_test LOGIN CREATEDB CREATEROLE PASSWORD 'own_server_pw'");
    if (made.empty()) made = Psql("CREATE DATABASE suite_test OWNER suite_test");
    if (!made.empty()) return Failed(made);
    for (const char* name : {"SUITE_PG_HOST", "SUITE_PG_PORT", "SUITE_PG_USER", "SUITE_PG_PASSWORD", "SUITE_PG_DB",
                             "SUITE_PG_SOCKET"})
      if (const char* v = getenv(name)) m_saved[name] = v;
    setenv("SUITE_PG_HOST", "127.0.0.1", 1);
    setenv("SUITE_PG_PORT", std::to_string(m_port).c_str(), 1);
    setenv("SUITE_PG_USER", "suite_test", 1);
    setenv("SUITE_PG_PASSWORD", "own_server_pw", 1);
    setenv("SUITE_PG_DB", "suite_test", 1);
    setenv("SUITE_PG_SOCKET", (m_dir / "socket").c_str(), 1);
    m_switched = true;
    dbms_testing::PgAdmin::Reset();
    return "";
  }
  // Restarts the server as an administrator does: its sessions end.
  bool Restart() {
    return Run({"pg_ctl", "-D", Data(), "-l", (m_dir / "server.log").string(), "-m", "fast", "-w", "-t", "60",
                "restart"}) == 0;
  }
  void Stop() {
    if (m_switched) {
      dbms_testing::PgAdmin::Reset();
      for (const char* name : {"SUITE_PG_HOST", "SUITE_PG_PORT", "SUITE_PG_USER", "SUITE_PG_PASSWORD", "SUITE_PG_DB",
                               "SUITE_PG_SOCKET"})
        if (m_saved.count(name))
          setenv(name, m_saved[name].c_str(), 1);
        else
          unsetenv(name);
      m_switched = false;
    }
    if (m_running) Run({"pg_ctl", "-D", Data(), "-m", "immediate", "-w", "stop"});
    m_running = false;
    std::error_code ec;
    if (!m_dir.empty()) {
      fs::remove_all(m_dir, ec);
      // The folder of such servers goes with its last one.
      if (!m_as.empty()) fs::remove(m_dir.parent_path(), ec);
    }
    m_dir.clear();
  }
  std::string Log() const {
    std::ifstream in(m_dir / "run.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string Data() const { return (m_dir / "data").string(); }
  std::string Failed(const std::string& why) {
    failed = true;
    return why;
  }
  // A server program run with its output in the log; its exit status.
  int Run(std::vector<std::string> args) {
    args[0] = m_bin + "/" + args[0];
    args.insert(args.begin(), m_as.begin(), m_as.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const std::string log = (m_dir / "run.log").string();
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    posix_spawn_file_actions_addchdir_np(&fa, "/");
    pid_t pid = -1;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&fa);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Psql(const std::string& sql) {
    if (Run({"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", (m_dir / "socket").string(), "-p",
             std::to_string(m_port), "-U", "suite_admin", "-d", "postgres", "-c", sql}) != 0)
      return sql + " failed: " + Log();
    return "";
  }
  static int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, (sockaddr*)&a, sizeof a) == 0 && getsockname(fd, (sockaddr*)&a, &len) == 0) port = ntohs(a.sin_port);
    close(fd);
    return port;
  }

  std::string m_bin;
  fs::path m_dir;
  std::vector<std::string> m_as;
  int m_port = 0;
  bool m_running = false, m_switched = false;
  std::map<std::string, std::string> m_saved;
};

// The two users on a server of the test's own.
class ServerRestartTest : public TwoUsersTest {
 protected:
  void SetUp() override {
    std::string why = m_server.Start();
    if (m_server.failed) FAIL() << why;
    if (!why.empty()) GTEST_SKIP() << why;
    TwoUsersTest::SetUp();
  }
  void TearDown() override {
    TwoUsersTest::TearDown();
    m_server.Stop();
  }
  PrivateServer m_server;
};

// The server restarted while both users' programs are open, one of them
// with a photo title typed into the information sheet's cell editor and
// not stored: each program notices the lost link within seconds, tells its
// user in words and ends by itself, leaving no process and no session
// behind. The typed title is not lost without a word: the message names it
// and the file of the user's documents folder that keeps it. A new start
// of each user works, and the photo the ended program had open is free.
TEST_F(ServerRestartTest, BothProgramsEndInWordsAndKeepWhatWasTyped) {
  User& a = Start(m_a);
  std::string con = a.Value("newcon 河川改修工事", "con");
  User& b = Start(m_b);
  a.Ask("open " + con);
  std::string box = a.Value("newbox 護岸", "box");
  a.Ask("import " + box + " " + PhotoFolder("p7", 7));
  std::string photo = Value("SELECT MIN(PIC_RECNO) FROM PICTURE WHERE CAB_RECNO = " + box);
  ASSERT_NE(photo, "<none>");
  b.Ask("open " + con);
  ASSERT_EQ(a.Value("sheet " + box + " " + photo, "sheet"), "1");
  const std::string typed = "護岸の基礎を確認";
  ASSERT_EQ(a.Value("type 写真タイトル " + typed, "typed"), typed);

  // Both programs run their loops while the server restarts.
  a.Send("wait 60000");
  b.Send("wait 60000");
  auto restarted = Clock::now();
  ASSERT_TRUE(m_server.Restart()) << m_server.Log();
  for (User* u : {&a, &b}) {
    EXPECT_EQ(u->WaitForEnd(30), "ended") << "the program went on after the restart";
    EXPECT_LE(Clock::now() - restarted, std::chrono::seconds(10)) << "the lost link was noticed late";
    EXPECT_EQ(u->Exited(20), 0) << "the program did not end by itself";
    EXPECT_NE(u->shown.find("通信リンクが失敗しました。"), std::string::npos) << u->shown;
  }
  EXPECT_EQ(Value("SELECT COUNT(*) FROM pg_stat_activity WHERE usename IN ('" + m_a.name + "', '" + m_b.name + "')"),
            "0")
      << "an ended program left a session";

  // The typed title: named in the message, kept in a file, not stored.
  EXPECT_NE(a.shown.find("保存されていない入力を次のファイルに書き残しました。"), std::string::npos) << a.shown;
  EXPECT_NE(a.shown.find("写真タイトル：" + typed), std::string::npos) << a.shown;
  EXPECT_EQ(b.shown.find("保存されていない入力"), std::string::npos) << "the other user typed nothing: " << b.shown;
  std::vector<fs::path> kept;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(a.documents, ec)) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u) << "no file (or more than one) keeps the typed text";
  EXPECT_NE(a.shown.find(win::FromUtf8(kept[0].string().c_str())), std::string::npos)
      << "the message does not name the file " << kept[0] << ": " << a.shown;
  std::ifstream in(kept[0]);
  const std::string file((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(file.find(win::ToUtf8("写真タイトル\n" + typed)), std::string::npos) << file;
  EXPECT_NE(Value("SELECT COALESCE(写真タイトル, '') FROM PICTURE WHERE PIC_RECNO = " + photo), typed);

  // A new start of each user works and finds the photo free.
  User& a2 = Start(m_a);
  ASSERT_FALSE(a2.id.empty());
  User& b2 = Start(m_b);
  ASSERT_FALSE(b2.id.empty());
  EXPECT_EQ(ClientRows().size(), 2u) << "the ended programs' rows stay";
  a2.Ask("open " + con);
  EXPECT_EQ(a2.Value("sheet " + box + " " + photo, "sheet"), "1") << "the photo stays held by the ended program";
  a2.Ask("close");
}

}  // namespace
