/*
 * Backs up and restores a PostgreSQL database together with its data folder, treating dump and
 * folder copy as one pair tied by a digest in the copy's inf file. A backup builds both under
 * ".new" names and swaps them in by renames, with ".prev" holding the old pair meanwhile; Recover
 * settles a swap that was interrupted. A restore loads a fresh database beside the old one,
 * exchanges their names, then exchanges the data folder in the same way. Running folder copies and
 * replaced databases wait in static containers, each under its own mutex.
 */
#include "ServerBackup.h"

#include "AdminLogin.h"
#include "Agent.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <future>
#include <mutex>
#include <thread>

#include "dblink.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"

namespace fs = std::filesystem;

namespace {

const char kPictureFolder[] = "BackupPicture";
const char kInfFile[] = "_backup.inf";

bool Exists(const std::string& p)
{
    // With an error code the call does not throw on a file system error; a path that cannot be
    // examined counts as absent.
    std::error_code ec;
    return fs::exists(p, ec);
}

void RemoveAll(const std::string& p)
{
    std::error_code ec;
    fs::remove_all(p, ec);
}

bool SyncPath(const std::string& p)
{
    // Opened for reading, which works for folders as well; syncing a folder makes the renames
    // inside it durable.
    int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

// A superseded folder is renamed out of the way at once and removed by a
// thread of its own, so that a job ends when its data are in place; what a
// process that ended left behind goes at the next recovery.
void RemoveLater(const std::string& p)
{
    if (!Exists(p)) return;
    static int counter = 0;
    // The process id lets RemoveLeftovers see whether the owner still runs, and the counter keeps
    // the removals of one process apart, as in "BackupPicture.deleting.4711.2".
    std::string gone = p + ".deleting." + std::to_string(getpid()) + "." + std::to_string(++counter);
    // If the rename fails, the folder is deleted in place: the caller waits longer, but the name
    // is free afterwards.
    if (rename(p.c_str(), gone.c_str()) != 0) {
        RemoveAll(p);
        return;
    }
    // The thread holds its own copy of the name, because it outlives this call.
    std::thread([gone] { RemoveAll(gone); }).detach();
}

void RemoveLeftovers(const std::string& p)
{
    fs::path path(p);
    std::string prefix = path.filename().string() + ".deleting.";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(path.parent_path().empty() ? "." : path.parent_path(), ec))
        if (e.path().filename().string().compare(0, prefix.size(), prefix) == 0) {
            std::string name = e.path().filename().string();
            // Only folders of processes that no longer run.
            long pid = atol(name.c_str() + prefix.size());
            // Signal 0 delivers nothing and just asks whether the process exists. The number
            // parsed above ends at the dot before the counter.
            if (pid > 0 && pid != getpid() && kill((pid_t)pid, 0) != 0) RemoveAll(e.path().string());
        }
}

std::string ParentOf(const std::string& p)
{
    std::string parent = fs::path(p).parent_path().string();
    // A bare file name has no parent part; "." gives SyncPath a folder it can open.
    return parent.empty() ? "." : parent;
}

// Value of the first line that starts with the key and "=". A missing file and a missing key both
// give an empty string, so callers must treat empty as unknown.
std::string ReadInf(const std::string& folder, const char* key)
{
    std::ifstream in(folder + "/" + kInfFile);
    std::string prefix = std::string(key) + "=";
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
    return std::string();
}

// A connection of the maintenance login to one database of the server.
bool Open(Cdblink& link, const ServerLogin& login, const std::string& database)
{
    return link.OpenConnect(ServerConnect(database.c_str(), login.user.c_str(), login.password.c_str())) == 0;
}

// Renaming or dropping a database needs a connection to a different one, which is why such
// statements go through this database.
std::string Maintenance() { return (LPCTSTR)GetServerSetting("maintenance", "postgres"); }

// Picture copies running beside a database restore, by data folder.
struct PictureCopy {
    // Compared in RestorePictures with the pair it found, so that a copy of another pair is not
    // taken over.
    std::string source;
    // A future made by std::async blocks in its destructor until its thread is done, so dropping
    // an entry waits for the copy.
    std::future<std::string> result;   // empty when the copy is whole
};
std::mutex& CopiesLock()
{
    static std::mutex lock;
    return lock;
}
std::map<std::string, PictureCopy>& Copies()
{
    // To be touched just while CopiesLock is held; the key is the data folder.
    static std::map<std::string, PictureCopy> copies;
    return copies;
}

// Databases a restore replaced, dropped once the restore has ended.
std::mutex& ReplacedLock()
{
    static std::mutex lock;
    return lock;
}
std::vector<std::string>& Replaced()
{
    // Filled by RestoreDatabase and emptied by DropReplacedDatabases, both under ReplacedLock.
    static std::vector<std::string> names;
    return names;
}

}  // namespace

std::string DumpDigest(const std::string& file)
{
    // A dump read once in this process is not read again while its size
    // and time stay (a restore checks the pair in each of its steps).
    struct stat st;
    // The result has the form size:hash and depends on the content alone, so it stays the same
    // when the dump is renamed. It is empty when the file cannot be examined or opened.
    if (stat(file.c_str(), &st) != 0) return std::string();
    static std::mutex lock;
    static std::map<std::string, std::pair<std::string, std::string>> known;
    // The inode is part of the key, so another file renamed to this path is noticed even if size
    // and time agree. The cache goes by path: a dump renamed from its ".new" name is read once
    // more.
    std::string key = std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                      std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ino);
    {
        // The lock covers the lookup and not the long read; two threads may then read the same
        // file at once and store the same result.
        std::lock_guard<std::mutex> hold(lock);
        auto it = known.find(file);
        if (it != known.end() && it->second.first == key) return it->second.second;
    }
    FILE* f = fopen(file.c_str(), "rb");
    if (!f) return std::string();
    unsigned long long h = 0xcbf29ce484222325ULL, size = 0;
    // The size must stay a multiple of 8: then just the last block can leave single bytes over.
    // Another size would group the bytes differently and change the digest of dumps already backed
    // up.
    std::vector<unsigned char> buf(1 << 20);
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), f)) > 0) {
        size += n;
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            unsigned long long w;
            // Copies the bytes because a cast pointer would break the aliasing rules; the word
            // takes the byte order of the machine.
            memcpy(&w, &buf[i], 8);
            h = (h ^ w) * 0x100000001b3ULL;
            h ^= h >> 29;
        }
        // The rest goes in byte by byte: a file of 20 bytes is hashed as two words and four single
        // bytes.
        for (; i < n; ++i) h = (h ^ buf[i]) * 0x100000001b3ULL;
    }
    fclose(f);
    char text[64];
    snprintf(text, sizeof text, "%llu:%016llx", size, h);
    std::lock_guard<std::mutex> hold(lock);
    known[file] = {key, text};
    return text;
}

ToolResult DumpDatabase(const ServerLogin& login, const std::string& file)
{
    // Has to live until the tool has ended, as the tool runs with the environment it supplies.
    PassFile pass(login);
    std::vector<std::string> args = ConnectionArgs(login);
    // -w keeps pg_dump from waiting for a password at a prompt, and -Fc selects the archive format
    // that pg_restore reads.
    args.insert(args.end(), {"-w", "-Fc", "-f", file});
    ToolResult r = RunTool(ServerToolDir() + "/pg_dump", args, pass.Environment());
    // The dump counts as made once it is on disk, because the swap later discards the previous one
    // on the strength of it.
    if (r.Ok() && !SyncPath(file)) {
        r.exitCode = 1;
        r.errors = "cannot write " + file;
    }
    return r;
}

bool CopyFolder(const std::string& from, const std::string& to, std::string* error)
{
    std::error_code ec;
    // A target inside the folder copied would be listed and copied again
    // without end.
    auto real = [](const std::string& p) {
        std::error_code e;
        std::string t = fs::weakly_canonical(fs::absolute(p, e), e).string();
        while (t.size() > 1 && t.back() == '/') t.pop_back();
        return t;
    };
    // Links and relative parts are resolved first, so that two spellings of one folder compare
    // equal. The slash added for the prefix test keeps /data/pictures from counting as inside
    // /data/pic.
    std::string realFrom = real(from), realTo = real(to);
    if (Exists(from) && (realTo == realFrom || realFrom == "/" || realTo.rfind(realFrom + "/", 0) == 0)) {
        if (error) *error = "コピー先がコピー元のフォルダの中にあります。";
        return false;
    }
    fs::create_directories(to, ec);
    if (ec) {
        if (error) *error = ec.message();
        return false;
    }
    // A missing source is a successful copy of nothing; the target exists by now, empty if it was
    // new.
    if (!Exists(from)) return true;
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // The path below the source is kept: x/1.jpg under the source becomes x/1.jpg under the
        // target. Entries that are neither folders nor regular files are passed over.
        fs::path target = fs::path(to) / fs::relative(it->path(), from);
        if (it->is_directory()) {
            fs::create_directories(target, ec);
        } else if (it->is_regular_file()) {
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
        }
        // Must leave before the loop advances, as increment would overwrite the error with its own
        // result.
        if (ec) break;
    }
    if (ec) {
        if (error) *error = ec.message();
        return false;
    }
    return true;
}

CServerBackup::CServerBackup(const ServerLogin& sa, const CString& database) : m_sa(sa), m_database(database) {}

void CServerBackup::Recover(const BackupPaths& paths)
{
    std::string dump = paths.dumpFile, pics = paths.pictureBackup + "/" + kPictureFolder;
    // Anything named ".new" belongs to an unfinished backup and is discarded. Recover must
    // therefore not run between DumpPhase and CopyPhase, which hand the dump over under that name.
    RemoveAll(dump + ".new");
    RemoveAll(pics + ".new");
    RemoveLeftovers(pics);
    bool dumpPrev = Exists(dump + ".prev"), picsPrev = Exists(pics + ".prev");
    // Without a ".prev" no swap was under way, and the current pair stays untouched.
    if (!dumpPrev && !picsPrev) return;
    std::string d, p;
    // The swap was complete if the copy in place names the digest of the dump in place; then just
    // the old pair is left to remove.
    bool swapped = Exists(dump) && Exists(pics) && ReadInf(pics, "digest") == DumpDigest(dump);
    if (!swapped) {
        // The swap stopped half way: the previous pair goes back.
        if (dumpPrev) rename((dump + ".prev").c_str(), dump.c_str());
        // If the run stopped after moving the dump alone, there is no previous folder here: the
        // old pictures are still in place and must stay.
        if (picsPrev) {
            // A folder cannot be renamed onto one that has content, so the newer copy goes first.
            RemoveAll(pics);
            rename((pics + ".prev").c_str(), pics.c_str());
        }
    }
    RemoveAll(dump + ".prev");
    RemoveAll(pics + ".prev");
}

bool CServerBackup::SetReadOnly(bool on)
{
    std::string database = (LPCTSTR)ServerDatabaseName(m_database);
    Cdblink link;
    if (!Open(link, m_sa, Maintenance())) return false;
    // A database name cannot be a bound parameter, so it is quoted into the statement.
    std::string name = dbms::Dialect::Get(dbms::Engine::PostgreSQL).QuoteIdent(database);
    // This is a default stored with the database: sessions that start afterwards take it over, and
    // RESET removes it again.
    return link.ExecSQL(("ALTER DATABASE " + name +
                         (on ? " SET default_transaction_read_only = on" : " RESET default_transaction_read_only"))
                            .c_str()) == 0;
}

bool CServerBackup::SetMaintenance(bool on)
{
    std::string database = (LPCTSTR)ServerDatabaseName(m_database);
    try {
        dbms::Connection c;
        c.Open(ServerConnect(database.c_str(), m_sa.user.c_str(), m_sa.password.c_str()));
        // The signal is written also while the database is read-only.
        dbms::Stmt(c.Handle()).Exec("SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE");
        dbms::Dialect::For(c.Handle()).SetMaintenance(c.Handle(), on);
    } catch (const dbms::Error&) {
        // Database errors end here as false. Backup's guard reaches this from a destructor, where
        // an exception that escaped would end the process.
        return false;
    }
    return true;
}

int CServerBackup::DumpPhase(const BackupPaths& paths, CString& message)
{
    Recover(paths);
    // A copy of the login pointed at the database itself, since the tool dumps the one it connects
    // to.
    ServerLogin login = m_sa;
    login.database = (LPCTSTR)ServerDatabaseName(m_database);
    std::string dumpNew = paths.dumpFile + ".new";
    ToolResult r = DumpDatabase(login, dumpNew);
    if (!r.Ok()) {
        // A tool that failed may leave part of a file, which CopyPhase would take for a finished
        // dump by its mere presence.
        RemoveAll(dumpNew);
        message = ("データベースをバックアップ中にエラーが発生しました\n" + r.errors).c_str();
        return -1;
    }
    return 1;
}

int CServerBackup::CopyPhase(const BackupPaths& paths, const std::string& dataFolder, CString& message)
{
    std::string dump = paths.dumpFile, pics = paths.pictureBackup + "/" + kPictureFolder;
    std::string dumpNew = dump + ".new", picsNew = pics + ".new";
    std::string error;
    // CopyPhase depends on the dump that DumpPhase left under this name.
    if (!Exists(dumpNew)) {
        message = "データフォルダのバックアップ中にエラーが発生しました";
        return -1;
    }
    RemoveAll(picsNew);
    if (!CopyFolder(dataFolder, picsNew, &error)) {
        RemoveAll(dumpNew);
        RemoveAll(picsNew);
        message = ("データフォルダのバックアップ中にエラーが発生しました\n" + error).c_str();
        return -1;
    }
    {
        // Written after the folder copy has succeeded, so a copy that was cut short has no inf
        // file of this backup. It records the dump's final name, while the digest is taken from
        // the file still called ".new".
        std::string inf = picsNew + "/" + kInfFile;
        std::ofstream out(inf, std::ios::binary | std::ios::trunc);
        out << "dump=" << fs::path(dump).filename().string() << "\n"
            << "digest=" << DumpDigest(dumpNew) << "\n"
            << "database=" << (LPCTSTR)ServerDatabaseName(m_database) << "\n";
        out.close();
        // The stream is tested after close, because the last buffered bytes are written there.
        if (!out || !SyncPath(inf) || !SyncPath(picsNew)) {
            RemoveAll(dumpNew);
            RemoveAll(picsNew);
            message = "データフォルダのバックアップ中にエラーが発生しました";
            return -1;
        }
    }
    // The swap: at every moment one whole pair can be found (FindPair).
    if (Exists(dump)) rename(dump.c_str(), (dump + ".prev").c_str());
    // After this line the old pair stands complete as ".prev". Before it the old pair is dump.prev
    // with the current folder, which FindPair also recognises by digest.
    if (Exists(pics)) rename(pics.c_str(), (pics + ".prev").c_str());
    // If the dump cannot be moved, the folder is not tried; Recover then restores the old names.
    bool ok = rename(dumpNew.c_str(), dump.c_str()) == 0 && rename(picsNew.c_str(), pics.c_str()) == 0;
    // Renames are entries in the parent folders, so those are synced before the previous pair is
    // deleted.
    SyncPath(ParentOf(dump));
    SyncPath(paths.pictureBackup);
    if (!ok) {
        Recover(paths);
        message = "バックアップ中にエラーが発生しました。";
        return -1;
    }
    RemoveAll(dump + ".prev");
    RemoveLater(pics + ".prev");
    return 1;
}

int CServerBackup::Backup(const BackupPaths& paths, const std::string& dataFolder, CString& message)
{
    // Read-only while the dump and the copy run; the signal is cleared on
    // every way out (and by the agent's start after a killed run).
    struct Guard {
        CServerBackup* self;
        // Declared before the first signal is set, so the destructor also covers a failure in
        // setting it. It runs after the return value has been computed, when both phases are over.
        ~Guard() { self->ClearSignals(); }
    } guard{this};
    if (!SetReadOnly(true)) {
        message = "データベースに接続できません。";
        return -1;
    }
    if (DumpPhase(paths, message) != 1) return -1;
    // The copy must follow the dump, as it stores the dump's digest and performs the swap for
    // both.
    return CopyPhase(paths, dataFolder, message);
}

bool CServerBackup::FindPair(const BackupPaths& paths, std::string& dump, std::string& pictures) const
{
    std::string name = fs::path(paths.dumpFile).filename().string();
    std::string pics = paths.pictureBackup + "/" + kPictureFolder;
    // Tries the current and the previous dump with the current and the previous folder, four
    // combinations, current ones first. Mixed pairs are needed because a swap can stop between two
    // renames.
    for (const char* ds : {"", ".prev"})
        for (const char* ps : {"", ".prev"}) {
            std::string d = paths.dumpFile + ds, p = pics + ps;
            if (!Exists(d) || !Exists(p + "/" + kInfFile)) continue;
            // The recorded name is the one without suffix, so a folder made for another dump file
            // is passed over even before any dump is read.
            if (ReadInf(p, "dump") != name) continue;
            std::string digest = ReadInf(p, "digest");
            // An unreadable dump and a missing entry both give an empty digest; without this test
            // two unknowns would count as a match.
            if (!digest.empty() && digest == DumpDigest(d)) {
                dump = d;
                pictures = p;
                return true;
            }
        }
    return false;
}

std::vector<std::string> CServerBackup::OtherSessions(const std::string& database) const
{
    std::vector<std::string> out;
    Cdblink link;
    // A failed connection or query gives the same empty list as no users. RestoreDatabase can
    // still go on, since PostgreSQL refuses to rename a database in use.
    if (!Open(link, m_sa, Maintenance())) return out;
    // Client sessions only: the server's own workers (autovacuum) also show
    // the database while they run, and end by themselves.
    if (link.SelectSQL("SELECT usename, application_name FROM pg_stat_activity "
                       "WHERE datname = ? AND pid <> pg_backend_pid() AND backend_type = 'client backend' "
                       "ORDER BY 1",
                       {dbms::Param(database)}) != 0)
        return out;
    while (link.NextRec() == 0) {
        CString who = link.GetValue(1);
        CString program = link.GetValue(2);
        // Reads like "clerk (psql)", or just the login when the program gave no name.
        if (!program.IsEmpty()) who += " (" + program + ")";
        out.push_back((LPCTSTR)who);
    }
    return out;
}

int CServerBackup::Restore(const BackupPaths& paths, const std::string& dataFolder, CString& message)
{
    // Returns 1 when both parts succeed and -1 otherwise. The replaced databases are dropped in
    // either case, after the pictures, so that the drop does not delay them.
    int result = RestoreDatabase(paths, message) == 1 ? RestorePictures(paths, dataFolder, message) : -1;
    DropReplacedDatabases(m_sa);
    return result;
}

int CServerBackup::RestoreDatabase(const BackupPaths& paths, CString& message)
{
    Recover(paths);
    std::string dump, pics;
    if (!FindPair(paths, dump, pics)) {
        message = "バックアップデータとデータフォルダのバックアップが一致しません。";
        return -1;
    }
    std::string database = (LPCTSTR)ServerDatabaseName(m_database);
    auto refuseUsers = [&](const std::vector<std::string>& users) {
        CString text = "データベースを使用しているユーザーがいるため復元できません。\n";
        for (const auto& u : users) text += ("\n" + u).c_str();
        message = text;
        return -1;
    };
    // Asked before the long load, so that a restore bound to be refused fails early; the rename
    // further down is the check that decides.
    std::vector<std::string> users = OtherSessions(database);
    if (!users.empty()) return refuseUsers(users);

    Cdblink admin;
    if (!Open(admin, m_sa, Maintenance())) {
        message = "データベースに接続できません。";
        return -1;
    }
    dbms::Dialect& pg = dbms::Dialect::Get(dbms::Engine::PostgreSQL);
    // The process id keeps the working names of two processes apart.
    std::string fresh = database + "_restore_" + std::to_string(getpid());
    std::string old = database + "_old_" + std::to_string(getpid());
    // Run before the creation, in case an earlier process with the same id left this name, and
    // again on the failure paths below.
    auto dropFresh = [&] { admin.ExecSQL(("DROP DATABASE IF EXISTS " + pg.QuoteIdent(fresh) + " WITH (FORCE)").c_str()); };
    dropFresh();
    // template0 allows an encoding other than that of the server's usual template and adds no
    // local objects that could collide with the dump.
    if (admin.ExecSQL(("CREATE DATABASE " + pg.QuoteIdent(fresh) + " ENCODING 'UTF8' TEMPLATE template0").c_str()) != 0) {
        message = "データベースを復元中にエラーが発生しました。\n" + admin.GetLastError();
        return -1;
    }
    // The dump fills the new database without its rights. Only the
    // administrator login gets its rights again; the names a backup lists
    // are never granted anything (its users register again).
    ServerLogin login = m_sa;
    login.database = fresh;
    {
        PassFile pass(login);
        std::vector<std::string> args = ConnectionArgs(login);
        // Without --exit-on-error pg_restore carries on after a failed statement; here a partly
        // filled database has to be recognised and dropped.
        args.insert(args.end(), {"-w", "--no-owner", "--no-privileges", "--exit-on-error", dump});
        ToolResult r = RunTool(ServerToolDir() + "/pg_restore", args, pass.Environment());
        if (!r.Ok()) {
            dropFresh();
            message = ("データベースを復元中にエラーが発生しました。\n" + r.errors).c_str();
            return -1;
        }
    }
    {
        CString adminLogin = GetLoginSetting("admin", "user");
        try {
            dbms::Connection c;
            c.Open(ServerConnect(fresh.c_str(), m_sa.user.c_str(), m_sa.password.c_str()));
            dbms::Dialect& d = dbms::Dialect::For(c.Handle());
            // A failed grant does not fail the restore: the error is swallowed below and the
            // exchange of names goes on.
            if (!adminLogin.IsEmpty() && d.LoginExists(c.Handle(), (LPCTSTR)adminLogin))
                d.GrantUser(c.Handle(), (LPCTSTR)adminLogin);
        } catch (const dbms::Error&) {
        }
    }
    // The new database takes the old one's place only now; a client that
    // came meanwhile makes the rename fail and the old database stays.
    bool hadOld = admin.SelectSQL("SELECT 1 FROM pg_database WHERE datname = ?", {dbms::Param(database)}) == 0 &&
                  admin.NextRec() == 0;
    // When no database of this name exists, this step is skipped and the new one simply takes the
    // name.
    if (hadOld && admin.ExecSQL(("ALTER DATABASE " + pg.QuoteIdent(database) + " RENAME TO " + pg.QuoteIdent(old)).c_str()) != 0) {
        // Read before dropFresh, which runs another statement on the same connection.
        CString why = admin.GetLastError();
        dropFresh();
        users = OtherSessions(database);
        if (!users.empty()) return refuseUsers(users);
        message = "データベースを復元中にエラーが発生しました。\n" + why;
        return -1;
    }
    if (admin.ExecSQL(("ALTER DATABASE " + pg.QuoteIdent(fresh) + " RENAME TO " + pg.QuoteIdent(database)).c_str()) != 0) {
        CString why = admin.GetLastError();
        // The old database gets its name back, so that clients find what they had before.
        if (hadOld)
            admin.ExecSQL(("ALTER DATABASE " + pg.QuoteIdent(old) + " RENAME TO " + pg.QuoteIdent(database)).c_str());
        dropFresh();
        message = "データベースを復元中にエラーが発生しました。\n" + why;
        return -1;
    }
    if (hadOld) {
        // Kept in the agent's database too, so that an agent that dies
        // before the drop has it dropped at its next start.
        Cdblink agent;
        // If the agent's database cannot be reached the restore still counts; the name is then
        // held in memory alone.
        if (agent.OpenConnect(ServerConnect(AgentDatabaseName(), m_sa.user.c_str(), m_sa.password.c_str())) == 0)
            agent.ExecSQL("INSERT INTO replaced (name, pid) VALUES (?, ?) ON CONFLICT (name) DO UPDATE SET pid = ?",
                          {old, (long)getpid(), (long)getpid()});
        std::lock_guard<std::mutex> hold(ReplacedLock());
        Replaced().push_back(old);
    }
    return 1;
}

void CServerBackup::StartPictureCopy(const BackupPaths& paths, const std::string& dataFolder)
{
    Recover(paths);
    std::string dump, pics;
    // Without a matching pair nothing is started and nothing reported; RestorePictures looks again
    // and gives the message.
    if (!FindPair(paths, dump, pics)) return;
    std::string restored = dataFolder + ".restore";
    std::lock_guard<std::mutex> hold(CopiesLock());
    // One copy per data folder: a second would write into the same ".restore" folder.
    if (Copies().count(dataFolder)) return;
    RemoveAll(restored);
    PictureCopy copy;
    copy.source = pics;
    // The async policy demands a thread of its own; the default may put the copy off until its
    // result is asked for. Paths are captured by value because this call returns first.
    copy.result = std::async(std::launch::async, [pics, restored] {
        std::string error;
        // An empty string means success to the reader, so a failure without text gets one.
        if (!CopyFolder(pics, restored, &error)) return error.empty() ? std::string("copy failed") : error;
        return std::string();
    });
    Copies().emplace(dataFolder, std::move(copy));
}

void CServerBackup::FinishPictureCopies()
{
    std::map<std::string, PictureCopy> left;
    {
        std::lock_guard<std::mutex> hold(CopiesLock());
        // Taken out under the lock and waited for without it, so that other callers are not held
        // up by a long copy.
        left.swap(Copies());
    }
    for (auto& c : left) {
        // The copy must have ended before its folder is removed, or it would go on writing there.
        c.second.result.wait();
        RemoveAll(c.first + ".restore");
    }
}

bool DropDatabaseWhenFree(Cdblink& link, const ServerLogin& login, const std::string& name, int patienceSeconds,
                          CString* reason)
{
    // Quoted as it is, not folded: the conversion's database has capitals.
    const CString drop = ("DROP DATABASE IF EXISTS " + dbms::Dialect::QuoteExact(name) + " WITH (FORCE)").c_str();
    // The steady clock is not moved by changes of the system time. The limit is tested after a
    // try, so a patience of 0 still makes one.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(patienceSeconds);
    for (;;) {
        // Uses the caller's link if it is open and otherwise connects with the login, whose
        // database must not be the one to drop.
        if ((link.IsOpen() || Open(link, login, login.database)) && link.ExecSQL(drop) == 0) return true;
        // The next try is made on a new connection: this one may be lost.
        const CString why = link.GetLastError();
        link.CloseDB();
        if (std::chrono::steady_clock::now() >= until) {
            if (reason) *reason = why;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

void CServerBackup::DropReplacedDatabases(const ServerLogin& sa)
{
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> hold(ReplacedLock());
        // The names leave the list whatever happens next; from here on, the agent's table is the
        // one record of those not yet dropped.
        names.swap(Replaced());
    }
    if (names.empty()) return;
    Cdblink admin;
    if (!Open(admin, sa, Maintenance())) return;
    Cdblink agent;
    bool recorded = agent.OpenConnect(ServerConnect(AgentDatabaseName(), sa.user.c_str(), sa.password.c_str())) == 0;
    // A drop that still fails stays recorded for the agent's next start.
    ServerLogin maintenance = sa;
    maintenance.database = Maintenance();
    for (const auto& name : names) {
        bool dropped = DropDatabaseWhenFree(admin, maintenance, name, 15);
        // The record goes after the drop has succeeded, never before, so that a failure in between
        // leaves it to be found.
        if (dropped && recorded) agent.ExecSQL("DELETE FROM replaced WHERE name = ?", {name});
    }
}

int CServerBackup::RestorePictures(const BackupPaths& paths, const std::string& dataFolder, CString& message)
{
    std::string dump, pics;
    if (!FindPair(paths, dump, pics)) {
        message = "バックアップデータとデータフォルダのバックアップが一致しません。";
        return -1;
    }
    std::string restored = dataFolder + ".restore", previous = dataFolder + ".old";
    std::string error;
    bool copied = false;
    {
        // A copy started beside the database restore, of this same pair.
        std::unique_lock<std::mutex> hold(CopiesLock());
        auto it = Copies().find(dataFolder);
        if (it != Copies().end()) {
            // Moved out and erased under the lock, which is released before the wait, so the long
            // copy does not block the list.
            PictureCopy copy = std::move(it->second);
            Copies().erase(it);
            hold.unlock();
            // Waits for the copy to end, also when it was made from another pair, because the same
            // ".restore" folder is cleared and filled again below.
            error = copy.result.get();
            if (copy.source == pics && error.empty()) copied = true;
            else if (copy.source == pics) {
                RemoveAll(restored);
                message = ("データフォルダを復元中にエラーが発生しました。\n" + error).c_str();
                return -1;
            }
            // The outcome of a copy from another pair does not matter here; it is redone from the
            // right one.
            error.clear();
        }
    }
    if (!copied) RemoveAll(restored);
    if (!copied && !CopyFolder(pics, restored, &error)) {
        RemoveAll(restored);
        message = ("データフォルダを復元中にエラーが発生しました。\n" + error).c_str();
        return -1;
    }
    // The inf file describes the backup and is no part of the data.
    remove((restored + "/" + kInfFile).c_str());
    // An ".old" folder from an earlier run has to be out of the way, as the rename below fails on
    // a folder with content.
    RemoveLater(previous);
    RemoveLeftovers(dataFolder);
    if (Exists(dataFolder)) rename(dataFolder.c_str(), previous.c_str());
    if (rename(restored.c_str(), dataFolder.c_str()) != 0) {
        // Puts the former data folder back under its name, so that a failed exchange leaves the
        // data as they were.
        rename(previous.c_str(), dataFolder.c_str());
        RemoveAll(restored);
        message = "データフォルダを復元中にエラーが発生しました。";
        return -1;
    }
    RemoveLater(previous);
    return 1;
}

void CServerBackup::ClearSignals()
{
    // Both are tried whatever the first one returns, so one signal that cannot be cleared does not
    // keep the other set.
    SetReadOnly(false);
    SetMaintenance(false);
}
