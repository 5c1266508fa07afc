// Many clients adding pictures at once, each in its own process, the way
// the picture registration does it: an open recordset over PICTURE sorted
// by its number, locking mode on, a new number, the row's fields, the
// write-back. Afterwards no number was handed out twice and every row a
// client wrote back holds what that client wrote.
#include "pbtest.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {

const int kClients = 8;

// Rows each client appends; NX_STRESS_SECONDS=N runs every client for N
// seconds instead (a longer soak by hand).
const int kRowsPerClient = 40;

int StressSeconds()
{
    const char* s = getenv("NX_STRESS_SECONDS");
    return s && atoi(s) > 0 ? atoi(s) : 0;
}

// One client: returns the process exit code. Every row written back is
// recorded as "number guid" in the client's result file. Once connected the
// client says so on `ready` and starts appending when `start` closes.
int RunClient(const std::string& connect, int client, const std::string& results, int seconds, int ready, int start)
{
    FILE* out = fopen(results.c_str(), "w");
    if (!out) return 2;
    int failures = 0;
    try {
        CDatabase db;
        if (!db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog)) return 3;
        CRecset rs(&db);
        rs.m_strSort = "PIC_RECNO";
        if (!rs.Open("SELECT * FROM PICTURE")) return 4;
        char go = 1;
        if (write(ready, &go, 1) != 1) return 7;
        close(ready);
        if (read(start, &go, 1) != 0) return 7;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        auto more = [&](int k) { return seconds ? std::chrono::steady_clock::now() < end : k < kRowsPerClient; };
        for (int k = 0; more(k); ++k) {
            rs.SetLockingMode(1);
            int n = rs.AppendAutoNum("PIC_RECNO");
            if (n < 0) {
                ++failures;
                // A session the server ended (a restart) takes nothing more:
                // the client ends in words instead of trying again at once.
                if (!SQL_SUCCEEDED(dbms::Stmt(db.m_hdbc).TryExec("SELECT 1"))) {
                    fprintf(stderr, "client %d: the connection to the server was lost; ending\n", client);
                    break;
                }
                continue;
            }
            CString guid, cab;
            guid.Format("c%d-%d", client, k);
            int box = client;
            rs.SetField("写真GUID", guid);
            rs.SetField("CAB_RECNO", box);
            try {
                rs.Dispose();
            } catch (CDBException* e) {
                e->Delete();
                ++failures;
                continue;
            }
            fprintf(out, "%d %s\n", n, (LPCTSTR)guid);
            fflush(out);
        }
        rs.RClose();
        db.Close();
    } catch (CDBException* e) {
        fprintf(stderr, "client %d: %s\n", client, (LPCTSTR)e->m_strError);
        e->Delete();
        fclose(out);
        return 5;
    }
    fclose(out);
    return failures == 0 ? 0 : 6;
}

}  // namespace

class AppendStressTest : public PhotoDbTest {};

TEST_P(AppendStressTest, ConcurrentClientsGetTheirOwnNumbersAndRows)
{
    // The processes share nothing but the database.
    db.Close();
    auto dir = std::filesystem::temp_directory_path() / dbms_testing::UniqueName("nxstress");
    std::filesystem::create_directories(dir);
    const int seconds = StressSeconds();
    // The clients connect, then start appending together.
    int ready[2], start[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> pids;
    for (int i = 0; i < kClients; ++i) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            close(start[1]);
            _exit(RunClient(m_test->Connect(), i, (dir / std::to_string(i)).string(), seconds, ready[1], start[0]));
        }
        pids.push_back(pid);
    }
    close(ready[1]);
    close(start[0]);
    char c;
    for (int n = 0; n < kClients && read(ready[0], &c, 1) == 1; ++n) {
    }
    close(ready[0]);
    close(start[1]);
    for (size_t i = 0; i < pids.size(); ++i) {
        int status = 0;
        waitpid(pids[i], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "client " << i << " status " << status;
    }

    std::map<int, std::string> written;   // number -> the client's row
    int duplicates = 0;
    for (int i = 0; i < kClients; ++i) {
        std::ifstream f(dir / std::to_string(i));
        int n;
        std::string guid;
        while (f >> n >> guid)
            if (!written.emplace(n, guid).second) ++duplicates;
    }
    EXPECT_EQ(duplicates, 0);
    if (!seconds) {
        EXPECT_EQ(written.size(), (size_t)(kClients * kRowsPerClient));
    }
    EXPECT_GT(written.size(), (size_t)kClients);

    // The stored rows, read with the engine's own client.
    std::map<int, std::string> stored;
    for (const auto& line : dbms_testing::ClientQuery(
             *m_test, dbms::ToUtf8("SELECT PIC_RECNO || ' ' || COALESCE(写真GUID, '-') FROM PICTURE"))) {
        std::istringstream in(line);
        int n;
        std::string guid;
        if (in >> n >> guid) stored[n] = guid;
    }
    int lost = 0, wrong = 0;
    for (const auto& w : written) {
        auto it = stored.find(w.first);
        if (it == stored.end())
            ++lost;
        else if (it->second != w.second)
            ++wrong;
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(wrong, 0);
    // No row without its client's fields.
    EXPECT_EQ(stored.size(), written.size());
    std::filesystem::remove_all(dir);
    OpenClient(db);
}

INSTANTIATE_ON_BOTH_ENGINES(AppendStressTest);
