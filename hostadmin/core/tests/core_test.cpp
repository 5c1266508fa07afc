/*
 * Checks the host administration core without a database server: texts, files and folders are made
 * on the spot and the results compared with literal expectations. Text checks mostly run a table
 * of cases through one call and name the failing case. File checks build a folder under the
 * system's temporary directory with the process id in its name, so that processes running side by
 * side do not meet, and remove it at the end. The process checks fork children of their own and
 * watch them through signals and /proc. The backup checks share a fixture that holds the folder
 * and the paths of one backup pair.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>

#include "FieldInfo.h"
#include "LogOutput.h"
#include "MasterImport.h"
#include "ServerBackup.h"
#include "ServerSchema.h"
#include "ServerTools.h"

namespace fs = std::filesystem;

TEST(ServerSchema, ColumnsKeysAndIndexes)
{
    CServerSchemaScript script("PC01", "");
    // The entry with a NULL name ends the table. The expected text shows how the entries are read:
    // type 4 becomes integer and type 12 with length 16 becomes varchar(16); a third argument of 1
    // puts the column into the primary key, a 2 gives it an index of its own.
    static FIELDINFO twoKeys[] = {
        FIELDINFO(4, -1, 1, "CON_RECNO", 7, 0, 1, 0, 0, -1), FIELDINFO(4, -1, 1, "CAB_RECNO", 7, 0, 1, 0, 0, -1),
        FIELDINFO(12, 16, 2, "SYS_FLAG", 7, 0, 1, 0, 0, -1), FIELDINFO(0, -1, 0, NULL, 0, 0, 1, 0, 0, -1)};
    CString text = script.TableText("CABINET", CFieldNameDef(twoKeys, -1));
    EXPECT_EQ(text,
              "CREATE TABLE \"cabinet\" (\"con_recno\" integer,\"cab_recno\" integer,\"sys_flag\" varchar(16),"
              "CONSTRAINT \"cabinet_pk\" PRIMARY KEY(\"con_recno\",\"cab_recno\"));\n"
              "CREATE INDEX \"cabinet_sys_flag_ind\" ON \"cabinet\"(\"sys_flag\");\n");

    CString all = script.BuildText();
    // The log and password tables have neither key nor index; the log's
    // number is an integer column.
    int log = all.Find("CREATE TABLE \"logtable\"");
    // The position is used as the start of a slice below, so a missing table has to end the test
    // here.
    ASSERT_GE(log, 0);
    // This slice runs to the end of the script, so the two checks for -1 also cover whatever
    // follows the log table.
    CString logText = all.Mid(log);
    EXPECT_EQ(logText.Find("CONSTRAINT"), -1);
    EXPECT_EQ(logText.Find("CREATE INDEX"), -1);
    EXPECT_GE(logText.Find("(\"no\" integer,"), 0);
    int pass = all.Find("CREATE TABLE \"userpasstable\"");
    ASSERT_GE(pass, 0);
    // Looks only at the part between the two tables, which relies on the password table being
    // written before the log table.
    EXPECT_EQ(all.Mid(pass, log - pass).Find("CONSTRAINT"), -1);
    // Eight counter rows follow the counter table.
    int rows = 0;
    // The increment steps past the match just counted; without it Find would return the same
    // position for ever. The loop ends when Find gives -1.
    for (int at = 0; (at = all.Find("INSERT INTO \"counttable\"", at)) >= 0; ++at) ++rows;
    EXPECT_EQ(rows, 8);
    EXPECT_GT(all.Find("VALUES ('REGTABLE');"), all.Find("CREATE TABLE \"counttable\""));
}

namespace {

const char kHeader[] = "ＩＤ,事業区分(レベル0),工事区分(レベル1),工種(レベル2),種別(レベル3),細別(レベル4)";

}  // namespace

TEST(MasterImport, TreeRowsNumbersAndSortOrder)
{
    // lastEms and lastMst are the highest numbers already in use. An emst line holds number, type
    // and name; an mst line holds number, parent, sort position, the number of the level 1 row at
    // the top of its branch, the number of its level 0 group, and the name.
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        long lastEms, lastMst;
        const char* emst;
        const char* mst;
    } cases[] = {
        {"siblings at level 3 share their parent",
         {kHeader, "1,河川,築堤,盛土,路体,", "2,河川,築堤,盛土,路床,"},
         0, 0, "1\t5\t河川\t\n",
         "1\t0\t1\t1\t1\t築堤\t\n2\t1\t1\t1\t1\t盛土\t\n3\t2\t1\t1\t1\t路体\t\n4\t2\t2\t1\t1\t路床\t\n"},
        {"a new level 0 keeps comparing level 1 with the kept text",
         {kHeader, "1,河川,築堤,盛土,,", "2,道路,築堤,掘削,,"},
         10, 100, "11\t5\t河川\t\n12\t5\t道路\t\n",
         "101\t0\t1\t101\t11\t築堤\t\n102\t101\t1\t101\t11\t盛土\t\n103\t101\t2\t101\t12\t掘削\t\n"},
        {"an empty level 1 writes only the new group; short lines are skipped",
         {kHeader, "1,河川,,,,", "", "2", "3,河川,護岸"},
         0, 0, "1\t5\t河川\t\n", "1\t0\t1\t1\t1\t護岸\t\n"},
        {"the loader's signs in names are escaped, double-byte characters kept",
         {kHeader, "1,表\\示,a\tb,,,"},
         0, 0, "1\t5\t表\\\\示\t\n", "1\t0\t1\t1\t1\ta\\tb\t\n"},
        {"a shorter header passes", {"ＩＤ,事業区分(レベル0),工事区分(レベル1)", "1,港湾,浚渫"}, 0, 0,
         "1\t5\t港湾\t\n", "1\t0\t1\t1\t1\t浚渫\t\n"},
    };
    // The second case shows the numbering. After 10 and 100, 河川 gets 11, 築堤 101 and 盛土 102. 道路
    // then opens group 12, but 築堤 equals the level 1 text still kept, so no new row is written for
    // it; 掘削 becomes 103 under parent 101 with sort position 2, and carries group 12.
    for (const auto& c : cases) {
        CMasterImport import(c.lastEms, c.lastMst);
        std::string emst, mst;
        ASSERT_TRUE(import.Convert(c.lines, 5, emst, mst)) << c.name;
        EXPECT_EQ(emst, c.emst) << c.name;
        EXPECT_EQ(mst, c.mst) << c.name;
    }

    CMasterImport import(0, 0);
    std::string emst, mst;
    // This header differs from the accepted short one in two ways: its ID is in ASCII letters and
    // it has no level 1 column. An input without any line is refused as well.
    EXPECT_FALSE(import.Convert({"ID,事業区分(レベル0)", "1,a,b"}, 1, emst, mst));
    EXPECT_FALSE(import.Convert({}, 1, emst, mst));
    // Numbers go on across imports of one run.
    ASSERT_TRUE(import.Convert({kHeader, "1,河川,築堤"}, 1, emst, mst));
    // The same names are written again under new numbers, so the texts kept for comparison do not
    // outlive one Convert. The results hold the second import only, and its number 2 shows that
    // the two refused calls above used up none.
    ASSERT_TRUE(import.Convert({kHeader, "1,河川,築堤"}, 2, emst, mst));
    EXPECT_EQ(emst, "2\t2\t河川\t\n");
    EXPECT_EQ(mst, "2\t0\t1\t2\t2\t築堤\t\n");
}

TEST(LogOutput, ValuesAndPaths)
{
    // The cases sit on both ends of the range: 65000 passes and 65001 does not. A refused entry
    // gives 0 together with a message, while an accepted one leaves the message empty; grouping
    // commas are allowed.
    struct Case { const char* typed; long value; const char* message; } values[] = {
        {"1,000", 1000, ""},
        {"65000", 65000, ""},
        {"0", 0, "メッセージ出力値の範囲は 1～65,000です。"},
        {"65001", 0, "メッセージ出力値の範囲は 1～65,000です。"},
        {"", 0, "メッセージ出力値が入力されていません。"},
    };
    for (const auto& c : values) {
        CString message;
        EXPECT_EQ(ParseMaxLogCount(c.typed, message), c.value) << c.typed;
        EXPECT_EQ(message, c.message) << c.typed;
    }
    // The extension is compared without regard to case, and there must be a name before it: a bare
    // folder or ".csv" alone is no log file.
    struct PathCase { const char* path; BOOL ok; } paths[] = {
        {"/srv/log/Log20240101.csv", TRUE}, {"C:\\log\\LOG.CSV", TRUE}, {"/srv/log/Log.txt", FALSE},
        {"/srv/log/", FALSE},               {".csv", FALSE},
    };
    for (const auto& c : paths) EXPECT_EQ(IsLogFilePath(c.path), c.ok) << c.path;
    CString name = DefaultLogFileName("/x/");
    EXPECT_EQ(name.Left(6), "/x/Log");
    // Six characters of "/x/Log", eight digits of a date as in Log20240101.csv, and four of the
    // extension make 18. Only the length is compared, so the result does not depend on the day.
    EXPECT_EQ(name.GetLength(), 6 + 8 + 4);
}

// The pair swap of a backup, stopped at each of its steps: one whole pair
// is always found, and the recovery puts the folder back to one pair.
class BackupSwap : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("nxswap_" + std::to_string(getpid()));
        // A folder left by an earlier process that had the same id would otherwise add its files
        // to the pairs.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // The name holds a blank and Japanese characters on purpose, so the swap and the record
        // have to cope with both.
        m_paths.dumpFile = (m_dir / "PC バックアップ.bak").string();
        m_paths.pictureBackup = m_dir.string();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // A dump file and its picture folder whose record names it.
    void MakePair(const std::string& dumpSuffix, const std::string& picSuffix, const std::string& content)
    {
        std::string dump = m_paths.dumpFile + dumpSuffix;
        // The temporary stream closes at the end of the statement, so the dump is complete on disk
        // before DumpDigest reads it for the record below.
        std::ofstream(dump) << content;
        fs::path pics = m_dir / ("BackupPicture" + picSuffix);
        fs::create_directories(pics);
        std::ofstream(pics / "photo.jpg") << content;
        // The record names the dump by its final name whatever suffix the file has at the moment;
        // the digest is what ties the folder to one particular dump content.
        std::ofstream(pics / "_backup.inf") << "dump=PC バックアップ.bak\ndigest=" << DumpDigest(dump) << "\n";
    }
    // Tells which pair FindPair chooses by reading both halves back: their common content, "none"
    // when no pair is found, or "mixed" when dump and pictures come from different backups.
    std::string PairContent()
    {
        std::string dump, pics;
        CServerBackup backup({"postgres", "sa", ""}, "PC");
        if (!backup.FindPair(m_paths, dump, pics)) return "none";
        std::ifstream a(dump), b(pics + "/photo.jpg");
        std::string x, y;
        std::getline(a, x);
        std::getline(b, y);
        return x == y ? x : "mixed";
    }
    fs::path m_dir;
    BackupPaths m_paths;
};

TEST_F(BackupSwap, EveryStepLeavesOneWholePair)
{
    struct Step {
        const char* name;
        // The suffixes say where the halves of the old and the new pair lie when the swap stops:
        // "" is the final name, ".new" is written but not yet in place, ".prev" is moved aside.
        std::vector<std::pair<std::string, std::string>> oldAt, newAt;   // (dump suffix, picture suffix)
        const char* found;
        const char* afterRecovery;
    } steps[] = {
        {"new files written", {{"", ""}}, {{".new", ".new"}}, "old", "old"},
        {"old dump moved aside", {{".prev", ""}}, {{".new", ".new"}}, "old", "old"},
        {"old pictures moved aside", {{".prev", ".prev"}}, {{".new", ".new"}}, "old", "old"},
        {"new dump in place", {{".prev", ".prev"}}, {{"", ".new"}}, "old", "old"},
        {"new pictures in place", {{".prev", ".prev"}}, {{"", ""}}, "new", "new"},
    };
    for (const auto& s : steps) {
        // Each step starts from an empty folder, since files left by the step before would offer a
        // further pair.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        for (const auto& p : s.oldAt) MakePair(p.first, p.second, "old");
        // The new pair's record is written with the dump still under ".new".
        for (const auto& p : s.newAt) {
            std::string dump = m_paths.dumpFile + p.first;
            std::ofstream(dump) << "new";
            fs::path pics = m_dir / ("BackupPicture" + p.second);
            fs::create_directories(pics);
            std::ofstream(pics / "photo.jpg") << "new";
            std::ofstream(pics / "_backup.inf") << "dump=PC バックアップ.bak\ndigest=" << DumpDigest(dump) << "\n";
        }
        // The new pair counts only once both its halves have their final names. With the new dump
        // in place but its pictures still under ".new", the old pair under ".prev" is the one to
        // be found.
        EXPECT_EQ(PairContent(), s.found) << s.name;
        // Recovery has to settle on the same pair that was found before it, and leave it as the
        // only one: the old pair is moved back, or, after the last step, the old one is dropped.
        CServerBackup({"postgres", "sa", ""}, "PC").Recover(m_paths);
        EXPECT_EQ(PairContent(), s.afterRecovery) << s.name;
        // The suffixes begin with ".bak" themselves, so the last four characters of the dump path
        // are cut off before they are joined.
        for (const char* left : {".bak.new", ".bak.prev"})
            EXPECT_FALSE(fs::exists(m_paths.dumpFile.substr(0, m_paths.dumpFile.size() - 4) + left)) << s.name;
        EXPECT_FALSE(fs::exists(m_dir / "BackupPicture.prev")) << s.name;
        EXPECT_FALSE(fs::exists(m_dir / "BackupPicture.new")) << s.name;
    }
}

TEST_F(BackupSwap, APairThatDoesNotMatchIsRefused)
{
    MakePair("", "", "one");
    // The pictures' record still carries the digest of "one", so the overwritten dump no longer
    // belongs to it even though the file name matches.
    std::ofstream(m_paths.dumpFile) << "another dump";
    EXPECT_EQ(PairContent(), "none");
    CString message;
    EXPECT_EQ(CServerBackup({"postgres", "sa", ""}, "PC").Restore(m_paths, (m_dir / "data").string(), message), -1);
    EXPECT_FALSE(message.IsEmpty());
}

#include "JobSchedule.h"

namespace {

// Makes a moment from calendar values in the local time zone. LocalText goes back through the same
// zone, so the expected texts hold wherever the test runs.
time_t Local(int y, int mo, int d, int h, int mi, int s)
{
    struct tm tm = {};
    // struct tm counts years from 1900 and months from 0.
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // A negative value lets mktime find out itself whether daylight saving time applies on that
    // date.
    tm.tm_isdst = -1;
    return mktime(&tm);
}

std::string LocalText(time_t t)
{
    // A next run of 0 stands for no further run.
    if (t == 0) return "none";
    struct tm tm;
    localtime_r(&t, &tm);
    char buf[32];
    strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// Fills a schedule in one expression for the case table. Dates are numbers written as yyyymmdd and
// times as hhmmss without leading zeros: 130500 is 13:05:00 and 80000 is 08:00:00.
CJobSchedule Make(int type, int interval, int subType, int subInterval, int relative, int factor, int startDate,
                  int endDate, int startTime, int endTime)
{
    CJobSchedule s;
    s.freq_type = type;
    s.freq_interval = interval;
    s.freq_subday_type = subType;
    s.freq_subday_interval = subInterval;
    s.freq_relative_interval = relative;
    s.freq_recurrence_factor = factor;
    s.active_start_date = startDate;
    s.active_end_date = endDate;
    s.active_start_time = startTime;
    s.active_end_time = endTime;
    return s;
}

}  // namespace

TEST(JobSchedule, TextsAndNextRuns)
{
    // 2024-03-01 is a Friday.
    struct Case {
        const char* name;
        CJobSchedule s;
        const char* text;
        // The next run must lie strictly after this moment. With a run every 30 minutes until
        // 17:00, 16:45 leads to 17:00 the same day, since the end of the span is included; 17:00
        // itself leads to 08:00 three days later.
        time_t after;
        // Skipped periods count from the start date. For every second week from Friday 2024-03-01,
        // Monday the 4th falls in the week left out, so the run after that Friday's is Monday the
        // 11th. A day that a month lacks is passed over: from 31 March the 31st comes next in May.
        const char* next;
    } cases[] = {
        {"weekly Monday and Friday every 2 weeks", Make(8, 2 | 32, 1, 1, 1, 2, 20240301, 99991231, 130500, 235959),
         "2週ごと(月曜日,金曜日) 午後 01:05:00", Local(2024, 3, 1, 14, 0, 0), "2024-03-11 13:05:00"},
        {"every 3 days every 30 minutes in office hours", Make(4, 3, 4, 30, 1, 1, 20240301, 99991231, 80000, 170000),
         "3日ごと 30分間隔(午前 08:00:00と午後 05:00:00の間)", Local(2024, 3, 1, 16, 45, 0), "2024-03-01 17:00:00"},
        {"the last day of the span moves to the next third day",
         Make(4, 3, 4, 30, 1, 1, 20240301, 99991231, 80000, 170000), "3日ごと 30分間隔(午前 08:00:00と午後 05:00:00の間)",
         Local(2024, 3, 1, 17, 0, 0), "2024-03-04 08:00:00"},
        {"last weekday every month at midnight", Make(32, 9, 1, 1, 16, 1, 20240301, 99991231, 0, 235959),
         "1月ごとの最終平日 午前 12:00:00", Local(2024, 3, 1, 0, 0, 1), "2024-03-29 00:00:00"},
        {"second Sunday every 2 months", Make(32, 1, 1, 1, 2, 2, 20240301, 99991231, 20000, 235959),
         "2月ごとの第２日曜日 午前 02:00:00", Local(2024, 3, 20, 0, 0, 0), "2024-05-12 02:00:00"},
        {"the 31st skips short months", Make(16, 31, 1, 1, 1, 1, 20240101, 99991231, 120000, 235959),
         "1月ごとの31日 午後 12:00:00", Local(2024, 3, 31, 12, 0, 0), "2024-05-31 12:00:00"},
        {"every 2 hours", Make(4, 1, 8, 2, 1, 1, 20240301, 99991231, 10000, 50000),
         "1日ごと 2時間間隔(午前 01:00:00と午前 05:00:00の間)", Local(2024, 3, 1, 3, 0, 0), "2024-03-01 05:00:00"},
        {"once, still ahead", Make(1, 1, 1, 1, 1, 1, 20240207, 99991231, 0, 235959), "2024/02/07 午前 12:00:00",
         Local(2024, 2, 6, 23, 0, 0), "2024-02-07 00:00:00"},
        {"once, passed", Make(1, 1, 1, 1, 1, 1, 20240207, 99991231, 0, 235959), "2024/02/07 午前 12:00:00",
         Local(2024, 2, 7, 0, 0, 0), "none"},
        {"after the end date", Make(4, 1, 1, 1, 1, 1, 20240301, 20240305, 0, 235959), "1日ごと 午前 12:00:00",
         Local(2024, 3, 5, 1, 0, 0), "none"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.s.GetText(), c.text) << c.name;
        EXPECT_EQ(LocalText(c.s.NextRun(c.after, 20240301)), c.next) << c.name;
    }
    // A schedule with nothing set reads as weekly on Sunday at midnight. The texts use a
    // twelve-hour clock in which midnight is 午前 12:00:00 and noon is 午後 12:00:00.
    CJobSchedule defaults;
    EXPECT_EQ(defaults.GetText(), "1週ごと(日曜日) 午前 12:00:00");
    EXPECT_EQ(ScheduleTimeText(120000), "午後 12:00:00");
}

#include "StartChecks.h"

// Only the first word counts, after leading blanks and in either case, and it has to match whole:
// CREATEDBX is not CREATEDB and falls back to kModeAll, as an empty line does. Of these words only
// initdb sets the install flag.
TEST(StartChecks, ModeOfTheFirstWord)
{
    struct Case { const char* line; int mode; bool install; } cases[] = {
        {"createdb", kModeCreate, false}, {"  UserEdit extra", kModeUsers, false}, {"CONVDB", kModeConvert, false},
        {"initdb", kModeAll, true},       {"", kModeAll, false},                    {"CREATEDBX", kModeAll, false},
    };
    for (const auto& c : cases) {
        // Starts as true so that an expected false can only come from the function having written
        // it.
        bool install = true;
        EXPECT_EQ(ParseHostAdminMode(c.line, install), c.mode) << c.line;
        EXPECT_EQ(install, c.install) << c.line;
    }
}

TEST(StartChecks, DocumentLocks)
{
    fs::path data = fs::temp_directory_path() / ("nxlocks_" + std::to_string(getpid()));
    fs::remove_all(data);
    fs::create_directories(data / "documents" / "A" / "deep");
    fs::create_directories(data / "documents" / "B");
    // Stands in for the server's list of connected clients: the lock check passes in the host name
    // found between the brackets of a lock file.
    auto isClient = [](const CString& host) { return host == "PC-LIVE"; };
    CString user;
    EXPECT_EQ(CheckDocumentLocks(data.string(), isClient, user), 0);

    // A lock of a host that is gone is stale and goes.
    std::ofstream(data / "documents" / "A" / "deep" / "x.LCK") << "[PC-GONE]佐藤\r\n";
    // The lock lies two folders down and ends in upper-case ".LCK", so the search has to go into
    // subfolders and ignore the case of the extension.
    EXPECT_EQ(CheckDocumentLocks(data.string(), isClient, user), 0);
    EXPECT_FALSE(fs::exists(data / "documents" / "A" / "deep" / "x.LCK"));

    // A lock of a connected client is in use, with its user.
    std::ofstream(data / "documents" / "B" / "y.lck") << "[PC-LIVE]田中\r\n";
    ASSERT_EQ(CheckDocumentLocks(data.string(), isClient, user), 1);
    // Only the name is reported, without the host in brackets before it and the line break after
    // it.
    EXPECT_EQ(user, "田中");

    // A lock without its host counts as in use.
    fs::remove(data / "documents" / "B" / "y.lck");
    std::ofstream(data / "documents" / "A" / "z.lck") << "broken]";
    EXPECT_EQ(CheckDocumentLocks(data.string(), isClient, user), 1);
    // With no host to separate, the whole text of the lock is given as its user.
    EXPECT_EQ(user, "broken]");
    EXPECT_EQ(CheckDocumentLocks("", isClient, user), 0);
    fs::remove_all(data);
}

// What a user can put in the documents folder: a FIFO or a link to a device
// in a lock's place, folder links that lead back up. Each start check
// answers at once: a crafted lock counts as in use by nobody known.
TEST(StartChecks, CraftedLocksAndFolderLoopsAnswerPromptly)
{
    fs::path data = fs::temp_directory_path() / ("nxlocks_crafted_" + std::to_string(getpid()));
    // Any host counts as connected here, so no lock can be cleared away as stale.
    auto isClient = [](const CString&) { return true; };
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        int inUse;
    };
    const Case cases[] = {
        {"FIFO", [](const fs::path& d) { mkfifo((d / "x.lck").c_str(), 0666); }, 1},
        {"link to /dev/zero", [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "x.lck"); }, 1},
        {"folder links back up",
         [](const fs::path& d) {
             // Both links lead to the documents folder, which holds this folder again. A search
             // that followed them would find twice as many paths at each round.
             fs::create_directory_symlink("..", d / "a");
             fs::create_directory_symlink("..", d / "b");
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        fs::create_directories(data / "documents" / "Dlv00001");
        c.make(data / "documents" / "Dlv00001");
        // The preset value shows that the check empties the name itself when it cannot read one.
        CString user = "none";
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(CheckDocumentLocks(data.string(), isClient, user), c.inUse);
        // Opening a FIFO for reading waits until somebody writes to it, and /dev/zero never
        // reaches an end, so a plain open and read of the lock would not come back.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
        if (c.inUse) EXPECT_STREQ((LPCTSTR)user, "");
    }
    fs::remove_all(data);
}

// A tool does not outlive the program that runs it: a process killed while
// it waits for a long tool takes the tool with it.
TEST(ServerTools, AToolEndsWithTheProgramThatRunsIt)
{
    const std::string mark = testing::TempDir() + "/tool_pid_" + std::to_string(getpid());
    pid_t runner = fork();
    if (runner == 0) {
        // The shell writes its own process id and then exec puts sleep in its place under the same
        // id, so the number in the file is that of the long-running tool itself.
        RunTool("/bin/sh", {"-c", "echo $$ > " + mark + "; exec sleep 30"});
        // _exit keeps the forked copy from running on into the remaining tests and the framework's
        // exit handlers.
        _exit(0);
    }
    pid_t tool = 0;
    for (int i = 0; i < 500 && tool == 0; ++i) {
        std::ifstream in(mark);
        // The file may not exist yet or still be empty; the number then stays 0 and the loop tries
        // again, for about five seconds at most.
        if (!(in >> tool)) tool = 0;
        if (tool == 0) usleep(10000);
    }
    // The test must stop here without an id, because kill with process id 0 would signal the
    // test's own process group.
    ASSERT_GT(tool, 0) << "the tool never started";
    kill(runner, SIGKILL);
    waitpid(runner, nullptr, 0);
    // Gone, or a zombie waiting for whoever adopted it.
    auto ended = [tool] {
        // Signal 0 delivers nothing and only asks whether the process exists. A zombie still
        // answers, hence the look at its state below.
        if (kill(tool, 0) != 0) return true;
        std::ifstream stat("/proc/" + std::to_string(tool) + "/stat");
        std::string pid, name, state;
        // The state is the third field of the stat line. Splitting at blanks works because the
        // name field of sleep contains none.
        stat >> pid >> name >> state;
        return state == "Z";
    };
    bool gone = false;
    // Both waits together last about ten seconds, well below the 30 of the sleep, so a tool that
    // ends by itself cannot pass for one that was taken along.
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = ended();
        if (!gone) usleep(10000);
    }
    if (!gone) kill(tool, SIGKILL);
    std::filesystem::remove(mark);
    EXPECT_TRUE(gone) << "the tool ran on after its program was killed";
}

TEST(ServerTools, StaleWorkFoldersOfDeadProcessesGo)
{
    fs::path tmp = fs::temp_directory_path() / ("nxstale_" + std::to_string(getpid()));
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    // A process that has ended: its pid is free once it was reaped.
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    // Until it is reaped the child remains as a zombie and its process id still counts as in use.
    waitpid(dead, nullptr, 0);
    auto make = [&](const std::string& name) {
        fs::create_directories(tmp / name);
        std::ofstream(tmp / name / "pgpass") << "*:*:*:sa:pw\n";
        chmod((tmp / name / "pgpass").c_str(), 0600);
        return tmp / name;
    };
    // The second part of the name is the id of the owning process. The folder of the ended child
    // is stale, while the one with this test's own id belongs to a living process and has to stay.
    fs::path killed = make("nxhost." + std::to_string(dead) + ".Ab12Cd");
    fs::path running = make("nxhost." + std::to_string(getpid()) + ".Xy34Zw");
    fs::path oldForm = make("nxhost.Qw12Er");
    // Without a process id in the name, age decides. The time is set after the password file was
    // written, because creating an entry renews the folder's own time.
    fs::last_write_time(oldForm, fs::file_time_type::clock::now() - std::chrono::hours(3));
    fs::path freshOldForm = make("nxhost.Ty56Ui");
    // Shares the first letters but not the dot after "nxhost", so it is no work folder although
    // its number is that of a dead process.
    fs::path other = make("nxhostile." + std::to_string(dead));

    EXPECT_EQ(RemoveStaleWorkFolders(tmp.string()), 2);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_FALSE(fs::exists(oldForm));
    EXPECT_TRUE(fs::exists(running / "pgpass"));
    EXPECT_TRUE(fs::exists(freshOldForm));
    EXPECT_TRUE(fs::exists(other));
    fs::remove_all(tmp);
}

#include <sys/sysmacros.h>

#include "ServerCreate.h"

// Emptying the data folder before a new database: what lies inside goes,
// links go without what they point to, and a folder that is a link is left.
TEST(ServerCreate, ClearFolderDeletesInsideOnlyAndFollowsNoLink)
{
    fs::path root = fs::temp_directory_path() / ("nxclear_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::path data = root / "data", outside = root / "outside";
    fs::create_directories(data / "sub" / "deeper");
    fs::create_directories(outside);
    std::ofstream(data / "a.jpg") << "a";
    std::ofstream(data / "sub" / "deeper" / "b.jpg") << "b";
    std::ofstream(outside / "keep.jpg") << "k";
    // Links to a folder lie both at the top and further down, beside one to a single file, so that
    // the deletion meets them at different depths.
    fs::create_directory_symlink(outside, data / "link");
    fs::create_directory_symlink(outside, data / "sub" / "link2");
    fs::create_symlink(outside / "keep.jpg", data / "file.lnk");

    // The roundabout path names the same real folder; only a folder that is itself a link is
    // refused further down.
    EXPECT_EQ(ClearFolder((data / "..").string() + "/data"), 0);
    EXPECT_TRUE(fs::exists(data));
    EXPECT_TRUE(fs::is_empty(data));
    EXPECT_TRUE(fs::exists(outside / "keep.jpg"));

    fs::create_directory_symlink(outside, root / "datalink");
    // Refusal gives -1 and leaves the link's target as it was; a folder that does not exist gets
    // the same answer.
    EXPECT_EQ(ClearFolder((root / "datalink").string()), -1);
    EXPECT_TRUE(fs::exists(outside / "keep.jpg"));
    EXPECT_EQ(ClearFolder((root / "none").string()), -1);
    fs::remove_all(root);
}

// The kernel's word decides whether a folder lies on a removable disk: a
// sysfs stand-in gives the folder's device (a partition) a disk that is, or
// is not, removable.
TEST(ServerCreate, RemovableDisksAreThoseTheKernelSaysAre)
{
    fs::path root = fs::temp_directory_path() / ("nxsys_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::path folder = root / "data";
    fs::create_directories(folder);
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // The layout follows sysfs: dev/block holds a link named major:minor that leads to the
    // partition's folder, and the "removable" file lies one level up, in the folder of the disk.
    // The answer is found only by following the link and then going to its parent.
    fs::path disk = root / "sys" / "devices" / "usb1" / "block" / "sdz";
    fs::create_directories(disk / "sdz1");
    fs::create_directories(root / "sys" / "dev" / "block");
    fs::create_directory_symlink(disk / "sdz1", root / "sys" / "dev" / "block" /
                                                    (std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev))));
    std::string sys = (root / "sys").string();
    std::ofstream(disk / "removable") << "1\n";
    EXPECT_TRUE(OnRemovableDisk(folder.string(), sys));
    // A folder still to be made is judged by the nearest one that exists.
    EXPECT_TRUE(OnRemovableDisk((folder / "new" / "deeper").string(), sys));
    // Opening the stream empties the file first, so the same disk now reads as fixed and nothing
    // else has changed.
    std::ofstream(disk / "removable") << "0\n";
    EXPECT_FALSE(OnRemovableDisk(folder.string(), sys));
    // No word from the kernel: not removable.
    EXPECT_FALSE(OnRemovableDisk(folder.string(), (root / "nosys").string()));
    fs::remove_all(root);
}
