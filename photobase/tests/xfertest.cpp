/*
 * Runs backup, export, restore and import for the transfer tests and builds the data they work on.
 * The Driver methods call the engine's Start functions through OnWorker, while the engine calls
 * back into the static Driver functions, which record what they get and decide whether a folder is
 * full or the run stops. Of the fixture methods, SetUp must run first: it points the static state
 * of CDBSystem and the registry layout at the test database and its data folder, and TearDown
 * undoes this. Build then fills one construction through the record classes, whereas Table and
 * Head write data sets by hand. KillLoop runs a second process, kills it and compares files with
 * rows through LoneFiles.
 */
#include "xfertest.h"

#include <chrono>
#include <random>
#include <set>

#include <stdio.h>
#include <signal.h>

#include "CsvTableFile.h"
#include "FileFuncs.h"
#include "DBSchema.h"
#include "ExifJpeg.h"
#include "HlxFormat.h"
#include "Recset.h"


namespace {

// Message boxes and dialogs of the worker threads are shown by the GUI
// thread, which the tests run offscreen.
class GuiEnv : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The last argument 0 keeps a value already set in the environment, so another platform
        // can be chosen from outside.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ASSERT_TRUE(AfxWinInit());
    }
};
// Registered during static initialization, before the tests start. Google Test takes ownership of
// the object, so nothing here deletes it.
const ::testing::Environment* g_env = ::testing::AddGlobalTestEnvironment(new GuiEnv);

}  // namespace

namespace xfertest {

std::string Jpeg(int w, int h, int seed)
{
    return exifjpeg::Encode(w, h, seed);
}

// Creates missing parent folders and replaces an existing file. Binary mode keeps CR LF and image
// bytes as given.
void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// A file that can't be opened gives an empty string, the same result as an empty file.
std::string ReadFile(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Starts a thread for fn and pumps messages until it has finished. A message box raised in fn
// needs this thread to show it, so a plain join here would leave both threads waiting for each
// other. Since the call returns only after the join, callers may capture their locals by reference
// in fn.
int OnWorker(const std::function<int()>& fn)
{
    std::atomic<bool> done(false);
    int result = 0;
    std::thread worker([&] {
        // The result is stored before the flag is raised, and it is read only after the join, so a
        // plain int is enough.
        result = fn();
        done = true;
    });
    while (!done) {
        AfxPumpPendingMessages();
        usleep(500);
    }
    worker.join();
    // Handles messages that arrived after the last pass of the loop.
    AfxPumpPendingMessages();
    return result;
}

// Refuses a request that would take the folder over its budget and leaves the counters as they
// were, so a refused item is not counted. Reaching the budget exactly is allowed: with budget 1000
// and used 900, row 20 plus file 80 is accepted, file 81 is refused. The writers reset used for
// each folder but never total.
int Driver::Space(void* ctx, long long row, long long file, long long, long long)
{
    Driver* d = static_cast<Driver*>(ctx);
    if (d->budget > 0 && d->used + row + file > d->budget) return 0;
    d->used += row + file;
    d->total += row + file;
    return 1;
}

// Counts first, then compares: with stopAt 3 the first two calls answer 1, the third 0, and a
// fourth would answer 1 again. The count starts at 1, so stopAt 0 never matches. It carries on
// over several runs of the same Driver.
int Driver::Continue(void* ctx)
{
    Driver* d = static_cast<Driver*>(ctx);
    return ++d->continues == d->stopAt ? 0 : 1;
}

// These lists have no lock. The Start calls run on the worker, so read the lists after OnWorker
// has returned.
void Driver::Progress(void* ctx, int percent) { static_cast<Driver*>(ctx)->progress.push_back(percent); }
void Driver::Status(void* ctx, const char* text) { static_cast<Driver*>(ctx)->status.push_back(text); }
void Driver::Pause(void* ctx, int run) { static_cast<Driver*>(ctx)->pauses.push_back(run); }

namespace {

// The index file of a writer folder: number, serial and result, then the
// backup's switches, then the version.
void WriteIndex(const fs::path& folder, const char* name, int number, unsigned serial, int result, bool backup)
{
    CString text;
    // The serial is written as eight hex digits: folder 1 with the default serial and result 0
    // gives "1,5EED1234,0".
    text.Format("%d,%08X,%d\n", number, serial, result);
    if (backup) text += "1,0,1,0\n";
    text += "Ver7.5\n";
    CStdioFile f;
    // Text mode turns each \n into CR LF. A failed assertion leaves only this function; the writer
    // loop that called it goes on.
    ASSERT_TRUE(f.Open(Win(folder / name).c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText));
    f.WriteString(text);
    f.Close();
}

}  // namespace

// One InitRestore and one ExitRestore enclose all folders. Any result other than 1 ends the loop,
// so the returned list can be shorter than the list of folders, and its last entry tells why.
std::vector<int> Driver::Restore(CDBSystem* sys, const std::vector<fs::path>& from)
{
    std::vector<int> results;
    InitRestore(sys, 0);
    for (size_t i = 0; i < from.size(); ++i) {
        std::string win = Win(from[i]);
        // Only the final folder carries the flag. Passing a part of a set therefore marks the last
        // folder given as the last one.
        int last = i + 1 == from.size();
        int r = OnWorker([&] { return StartRestore(this, win.c_str(), Continue, Progress, Status, Pause, last); });
        results.push_back(r);
        if (r != 1) break;
    }
    ent = con = 0;
    // Asked before ExitRestore, which ends the restore these numbers belong to.
    GetEntConID(ent, con);
    ExitRestore();
    return results;
}

// Result 0 means the folder is full and the next one is wanted, 1 means the backup is done, and
// anything else ends it. If the last allowed folder still answers 0, the list ends with 0.
std::vector<int> Driver::Backup(CCabinet* box, const fs::path& root, int maxFolders)
{
    std::vector<int> results;
    folders.clear();
    // The same four values stand in the second line that WriteIndex adds for a backup; change both
    // together.
    InitBackUp(box, 1, 0, 1, 0);
    for (int n = 1; n <= maxFolders; ++n) {
        // Looking with count first keeps operator[] from adding empty entries to roots.
        fs::path folder = (roots.count(n) ? roots[n] : root) / ("Disk" + std::to_string(n));
        fs::create_directories(folder);
        folders.push_back(folder);
        used = 0;
        std::string win = Win(folder);
        int r = OnWorker([&] { return StartBackUp(this, win.c_str(), Space, Continue, Progress, Status, Pause); });
        results.push_back(r);
        // Written after Start because it holds the result: 1 and 0 are kept, every other value
        // becomes -1.
        WriteIndex(folder, "BACKUP.INF", n, serial, r == 1 ? 1 : r == 0 ? 0 : -1, true);
        if (r != 0) break;
    }
    ExitBackUp();
    return results;
}

// Follows the same folder loop as Backup, but places all folders below root and ignores roots.
std::vector<int> Driver::Export(CCabinet* box, const fs::path& root, int treeOnly, int maxFolders)
{
    std::vector<int> results;
    folders.clear();
    InitExport(box, treeOnly);
    for (int n = 1; n <= maxFolders; ++n) {
        fs::path folder = root / ("Export" + std::to_string(n));
        fs::create_directories(folder);
        folders.push_back(folder);
        used = 0;
        std::string win = Win(folder);
        int r = OnWorker([&] { return StartExport(this, win.c_str(), Space, Continue, Progress, Status, Pause); });
        results.push_back(r);
        WriteIndex(folder, "Export.INF", n, serial, r == 1 ? 1 : r == 0 ? 0 : -1, false);
        if (r != 0) break;
    }
    ExitExport();
    return results;
}

std::vector<std::string> Rows(const dbms_testing::TestDatabase& db, const std::string& sql)
{
    return dbms_testing::ClientQuery(db, sql);
}

// A statement that fails to open gives an empty list, just like one without rows, so a test that
// expects no rows can't tell the two apart.
std::vector<std::string> Select(CDatabase& db, const char* sql)
{
    std::vector<std::string> out;
    CRecset rs(&db);
    if (!rs.Open(sql)) return out;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        std::string line;
        for (short i = 0; i < rs.GetFieldCount(); ++i) {
            CString v;
            if (rs.IsFieldNull(i) != 1) rs.GetField(i, v);
            // The separator depends on the column number and not on the text, so NULL columns keep
            // their place: 1, NULL, 3 gives "1||3".
            if (i) line += "|";
            line += (LPCTSTR)v;
        }
        out.push_back(line);
    }
    return out;
}

// A final line end adds no empty line: "a\r\nb\r\n" and "a\r\nb" both give two lines. An empty
// line in the middle is kept, and a lone LF stays inside its line.
std::vector<std::string> Lines(const fs::path& path)
{
    std::string bytes = ReadFile(path);
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            if (start < bytes.size()) out.push_back(bytes.substr(start));
            return out;
        }
        out.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
}

}  // namespace xfertest

using namespace xfertest;

const char* XferTest::ClientApp() const { return PB_APP_NAME; }

void XferTest::SetUp()
{
    m_hook = std::make_unique<AfxTestHook>();
    PhotoDbTest::SetUp();
    // The base class may skip the test or fail; then there is no database to set up, and the
    // members below stay empty for TearDown.
    if (IsSkipped() || HasFatalFailure()) return;
    Become(db);
    // Sets the low four bits of all three permission masks. These statics outlive a test, so this
    // and the options below are set afresh each time.
    CDBSystem::m_con_perm = CDBSystem::m_cab_perm = CDBSystem::m_pic_perm = 0xF;
    CDBSystem::m_copyMode = 0;
    CDBSystem::m_jpegQuality = 80;
    CDBSystem::m_progJpeg = 0;
    CDBSystem::m_ExifDate = 0;
    CDBSystem::m_CreateThumb = 0;
    CDBSystem::m_AutoTitle = 0;
    CDBSystem::m_TitleUpd = 0;
    CDBSystem::m_TitleSep = 1;
    CDBSystem::m_EditCab = 0;
    CDBSystem::m_CopyMove = 0;
    CDBSystem::m_KouCheck = 0;

    m_root = fs::temp_directory_path() / dbms_testing::UniqueName("nxxfer");
    m_data = m_root / "data";
    m_src = m_root / "src";
    m_out = m_root / "out";
    fs::create_directories(m_data);
    fs::create_directories(m_src);
    fs::create_directories(m_out);
    m_dsn = dbms_testing::UniqueName("XferTest").c_str();
    CString role = "Picture", key = "Pic", folder = Win(m_data).c_str();
    // The two calls below name no DSN, so the current one has to be set before them.
    RegSetCurDsn(m_dsn);
    RegSetKeys(role, key);
    RegSetDir(key, folder);

    Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業一')");
    // Opens business 1, so the row inserted above has to be there first.
    m_ent = std::make_unique<CEnterprise>(1, &db);
    m_ent->Init(0);
}

// Leaves db open and m_ent bound to it; only the current database and the registry settings move
// to the second one. LoneFiles goes on reading db and m_data.
void XferTest::UseFreshDatabase()
{
    m_test2 = std::make_unique<dbms_testing::TestDatabase>(GetParam(), PhotoTablesTemplate());
    std::string connect = m_test2->Connect() + ";APP=" + PB_APP_NAME;
    ASSERT_TRUE(db2.OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
    // Tables are created only when the database did not come from a template that already holds
    // them.
    if (!m_test2->FromTemplate()) {
        CDBSchema schema;
        ASSERT_EQ(schema.CreateTables(&db2), 1);
    }
    Become(db2);
    m_data2 = m_root / "data2";
    fs::create_directories(m_data2);
    CString dsn = (m_dsn + "_2"), role = "Picture", key = "Pic", folder = Win(m_data2).c_str();
    RegSetCurDsn(dsn);
    RegSetKeys(role, key);
    RegSetDir(key, folder);
}

void XferTest::SetDrives(const std::string& table)
{
    setenv("NX_DRIVES", ("auto=0;" + table).c_str(), 1);
    setenv("NX_DRIVES_FILE", "/nonexistent", 1);
    // The environment alone isn't enough: the table is read again here, and once more in TearDown
    // after the variables are gone.
    win::ReloadDriveTable();
    m_drives = true;
}

// Also runs after a skipped or failed SetUp, so each step has to cope with members that were never
// filled. The connection closes before its test database is released, and m_ent, which holds a
// pointer to db, goes before the base class tears down.
void XferTest::TearDown()
{
    if (m_drives) {
        unsetenv("NX_DRIVES");
        unsetenv("NX_DRIVES_FILE");
        win::ReloadDriveTable();
    }
    if (db2.IsOpen()) db2.Close();
    m_test2.reset();
    m_ent.reset();
    m_hook.reset();
    CDBSystem::m_pdb = nullptr;
    CDBSystem::m_pCurConst = nullptr;
    PhotoDbTest::TearDown();
    // With an error code, remove_all reports a failure instead of throwing, so leftover files
    // don't fail the test.
    std::error_code ec;
    fs::remove_all(m_root, ec);
}

// Points the shared CDBSystem state at c and fetches session id and login name again, since both
// belong to a connection. Needed after every switch; c must outlive its use as m_pdb.
void XferTest::Become(CDatabase& c)
{
    CDBSystem::m_pdb = &c;
    CDBSystem::m_connect_id.Empty();
    GetOwnSessionId(&c, CDBSystem::m_connect_id);
    CDBSystem::m_connect_name.Empty();
    GetSessionLoginName(&c, NULL, CDBSystem::m_connect_name);
}

CConstruction* XferTest::NewConstruction(const char* name)
{
    CConstruction* con = m_ent->CreateItem(name, NULL, 1);
    if (con) con->Init(1, 1);
    return con;
}

std::string XferTest::Photo(const char* name, int seed, int w, int h)
{
    fs::path p = m_src / win::ToUtf8(name);
    WriteFile(p, Jpeg(w, h, seed));
    return Win(p);
}

// Takes the size from m_photoW and m_photoH, so a test that wants larger photos sets them before
// calling Build.
CPicture* XferTest::AddPhoto(CCabinet* box, const char* name, int seed)
{
    return box->AddPicture(Photo(name, seed, m_photoW, m_photoH).c_str());
}

namespace {

void PutDouble(std::string& out, double v)
{
    unsigned char b[8];
    memcpy(b, &v, 8);
    out.append((const char*)b, 8);
}

}  // namespace

namespace xfertest {

std::string AlbumBytes(const std::vector<CString>& guids)
{
    std::string out(hlx::kMagic, 4);
    hlx::PutU16(out, hlx::kMajor);
    hlx::PutU16(out, hlx::kMinor);
    hlx::PutU32(out, 3);   // classification
    hlx::PutU32(out, 1);   // portrait
    hlx::PutU32(out, 0);
    hlx::PutU32(out, 1);   // one page
    out += "PAGE";
    hlx::PutU16(out, 1);
    hlx::PutU16(out, 1);
    hlx::PutU16(out, 1);
    hlx::PutU32(out, 0);
    out += "CARD";
    hlx::PutU32(out, 0xFFFFFF);
    // Two objects per photo: two GUIDs give four, in the order photo, text, photo, text.
    hlx::PutU32(out, (uint32_t)guids.size() * 2);
    for (size_t i = 0; i < guids.size(); ++i) {
        out += "OBJ1";
        hlx::PutU32(out, hlx::kPhoto);
        hlx::PutU32(out, 0);
        for (int k = 0; k < 4; ++k) PutDouble(out, 0.5 * (k + 1));
        for (int k = 0; k < 4; ++k) PutDouble(out, 0);
        hlx::PutU32(out, 0);
        hlx::PutU32(out, 0);
        out += hlx::EncodeString((LPCTSTR)guids[i]);
        out += hlx::EncodeString("photo.jpg");
        out += hlx::EncodeString("C:\\photo.jpg");
        // The text object below gets the same number and the same GUID, which binds it to this
        // photo.
        hlx::PutU32(out, (uint32_t)i + 1);   // link number
        hlx::PutU32(out, 0);
        hlx::PutU32(out, 48);
        hlx::PutU32(out, 32);
        out += hlx::EncodeString("");
        hlx::PutU32(out, (uint32_t)-1);
        out += hlx::EncodeString("");
        hlx::PutU32(out, 3);
        out += "OBJ1";
        hlx::PutU32(out, hlx::kText);
        hlx::PutU32(out, 0);
        for (int k = 0; k < 4; ++k) PutDouble(out, 1.0 * k);
        out += hlx::EncodeString("撮影箇所");
        out += std::string(hlx::kCaptionFormatSize, '\x01');
        out += hlx::EncodeString((LPCTSTR)guids[i]);
        out += hlx::EncodeString("撮影箇所");
        hlx::PutU32(out, (uint32_t)i + 1);
        hlx::PutU32(out, 1);
        hlx::PutU32(out, 0);
        hlx::PutU32(out, 0);
    }
    return out;
}

// Returns one key per object, not per photo: a file AlbumBytes made for two GUIDs gives four keys,
// each GUID twice in a row. Data too short for header, page and card gives an empty list.
std::vector<std::string> AlbumKeys(const std::string& bytes)
{
    std::vector<std::string> out;
    const unsigned char* data = (const unsigned char*)bytes.data();
    hlx::Reader r(data, bytes.size());
    if (!r.Skip(hlx::kHeaderSize + hlx::kPageSize) || r.Left() < hlx::kCardSize) return out;
    uint32_t objects = hlx::GetU32(data + r.Pos() + hlx::kCardObjects);
    r.Skip(hlx::kCardSize);
    std::string s;
    // The count comes from the file, so the remaining length is checked as well; a cut file ends
    // the walk early.
    for (uint32_t i = 0; i < objects && r.Left() >= hlx::kObjectSize; ++i) {
        uint32_t type = hlx::GetU32(data + r.Pos() + hlx::kObjectType);
        r.Skip(hlx::kObjectSize);
        bool ok = true;
        if (type == hlx::kPhoto) {
            ok = r.Skip(hlx::kPhotoFrame) && r.String(s);
            // The key is the first string after the frame. It is recorded before the rest of the
            // object is read, so a good key stays in the list even if its object is cut off later.
            out.push_back(ok ? s : "<bad>");
            ok = ok && r.String(s) && r.String(s) && r.Skip(hlx::kPhotoImage) && r.String(s) && r.Skip(4) &&
                 r.String(s) && r.Skip(4);
        } else {
            // Here the key is the second string: the first read puts the caption into s, and the
            // second overwrites it with the key.
            ok = r.String(s) && r.Skip(hlx::kCaptionFormatSize) && r.String(s);
            out.push_back(ok ? s : "<bad>");
            ok = ok && r.String(s) && r.Skip(hlx::kTextTail);
        }
        if (!ok) break;
    }
    return out;
}

}  // namespace xfertest

long XferTest::AddAlbum(CConstruction* con, const char* name, const std::vector<CString>& photoGuids)
{
    // One above the highest number in use, or 1 in an empty table.
    long no = atol(Raw("SELECT COALESCE(MAX(ALB_RECNO), 0) + 1 FROM ALBUM").c_str());
    CString path, folder;
    char ext[] = ".HLX";
    if (!MakeAlbFileName(path, folder, ext, (int)no)) return 0;
    WriteFile(Lin(path), AlbumBytes(photoGuids));
    // Collapses a copy, because the row stores the path with its key while the file is written
    // under the full path.
    CString stored = path;
    CollapseKeyPath(stored);
    CString sql;
    sql.Format("INSERT INTO ALBUM (ALB_RECNO, CON_RECNO, ALB_NAME, ALB_FILENAME) VALUES (%ld, %ld, '%s', '%s')", no,
               con->ID(), name, (LPCTSTR)stored);
    Exec(sql);
    return no;
}

std::vector<std::string> XferTest::AlbumGuids(const CString& storedPath)
{
    CString path = storedPath;
    ExpandKeyPath(path, NULL);
    return AlbumKeys(ReadFile(Lin(path)));
}

// Each column spec serves twice: "ENT_NAME CHAR" as second column becomes "Col2=ENT_NAME CHAR" in
// the schema and "ENT_NAME" in the header line. Values go in by position, so each row must follow
// the order of cols.
void XferTest::Table(const fs::path& folder, const char* table, const std::vector<std::string>& cols,
                     const std::vector<std::vector<std::string>>& rows)
{
    std::string section = std::string("[") + table + "]\r\nColNameHeader=True\r\nCharacterSet=OEM\r\n"
                                                    "Format=CSVDelimited\r\n";
    std::string header;
    for (size_t i = 0; i < cols.size(); ++i) {
        section += "Col" + std::to_string(i + 1) + "=" + cols[i] + "\r\n";
        header += std::string(i ? "," : "") + "\"" + cols[i].substr(0, cols[i].find(' ')) + "\"";
    }
    // Appends, because all tables of a folder share one schema.ini. Call this once per table and
    // folder, or the section appears twice.
    std::ofstream(folder / "schema.ini", std::ios::binary | std::ios::app) << section;
    // The header line has to be in place before CCsvTableFile opens the file to add rows.
    WriteFile(folder / table, header + "\r\n");
    CCsvTableFile f;
    ASSERT_EQ(f.Open(Win(folder / table).c_str()), 1);
    for (const auto& row : rows) {
        f.AddNew();
        for (size_t i = 0; i < row.size(); ++i) {
            CString v = row[i].c_str();
            f.SetField((short)i, v);
        }
    }
    f.Close();
}

// The rows refer to each other by number: construction 12 belongs to business 9, box 100 is the
// root of construction 12, and box 101 lies below box 100. Tables a test adds should use these
// numbers.
void XferTest::Head(const fs::path& folder, const char* con, bool index)
{
    fs::create_directories(folder);
    if (index) WriteFile(folder / "BACKUP.INF", "1,00000001,1\r\n1,0,1,0\r\nVer7.5\r\n");
    Table(folder, "ENTERPRISE", {"ENT_RECNO INTEGER", "ENT_NAME CHAR"}, {{"9", "旧事業"}});
    Table(folder, "CONSTRUCTION",
          {"CON_RECNO INTEGER", "ENT_RECNO INTEGER", "工事名称 CHAR", "CON_USER INTEGER", "工事箇所 CHAR"},
          {{"12", "9", con, "63", "旧箇所"}});
    Table(folder, "CABINET",
          {"CAB_RECNO INTEGER", "CAB_PARENT INTEGER", "CON_RECNO INTEGER", "CAB_NAME CHAR", "BKRS_LEVEL INTEGER"},
          {{"100", "0", "12", con, "0"}, {"101", "100", "12", "箱", "1"}});
}

// Returns early when a step fails, with the fields filled so far; ok turns true only at the very
// end, so check it before using the rest.
XferTest::Fixture XferTest::Build(const char* name)
{
    Fixture f;
    f.con = NewConstruction(name);
    if (!f.con) return f;
    CCabinet* root = f.con->RootCab();
    f.a = root->CreateCab("箱A", 0);
    f.b = root->CreateCab("箱B", 0);
    f.a1 = f.a ? f.a->CreateCab("箱A1", 0) : nullptr;
    if (!f.a || !f.b || !f.a1) return f;
    // Photos are added through their open boxes, which own the objects.
    for (CCabinet* box : {f.a, f.a1, f.b}) box->Init(1);
    std::vector<CPicture*> pics;
    int seed = 1;
    // This order fixes the indexes: photos 0 and 1 lie in A, 2 in A1 and 3 in B. The guids list
    // runs parallel to it.
    for (CCabinet* box : {f.a, f.a, f.a1, f.b}) {
        CString n;
        n.Format("写真%d.JPG", seed);
        CPicture* pic = AddPhoto(box, n, seed);
        if (pic) {
            pics.push_back(pic);
            f.photos.push_back(pic->ID());
            CString sql;
            sql.Format("SELECT [写真GUID] FROM PICTURE WHERE PIC_RECNO = %ld", pic->ID());
            f.guids.push_back(Q(sql).c_str());
        }
        ++seed;
    }
    if (pics.size() == 4) {
        CDraCab* dbox = f.con->RootDraCab() ? f.con->RootDraCab()->CreateCab("図面箱") : nullptr;
        CDraft* drawing = pics[0]->CreateDra("平面図");
        CDraft* other = pics[3]->CreateDra("外の図");
        if (drawing && other) {
            f.drawing = drawing->ID();
            f.other = other->ID();
            for (CDraft* dra : {drawing, other}) {
                dra->Init();
                // Seeds 99 and 98 keep the drawing images apart from the photos, which use 1 to 4.
                dra->AddDraft(Photo(dra == drawing ? "plan.jpg" : "other.jpg", dra == drawing ? 99 : 98).c_str());
                dra->Exit();
            }
            // Photo 2, the one in A1, stays without a drawing.
            for (int i : {0, 1, 3}) {
                pics[i]->Init(1);
                pics[i]->CreateDlk(i == 3 ? other : drawing, NULL);
                pics[i]->Exit();
            }
            if (dbox) {
                CString sql;
                sql.Format("UPDATE DRAFT SET DCB_RECNO = %ld WHERE DRA_RECNO = %ld", dbox->ID(), f.drawing);
                Exec(sql);
            }
        }
    }
    // The boxes own the photo objects, so pics must not be used from here on; the ids and GUIDs
    // were copied for that reason.
    for (CCabinet* box : {f.a, f.a1, f.b}) box->Exit();
    if (f.photos.size() != 4 || !f.drawing) return f;
    f.album = AddAlbum(f.con, "アルバム1", {f.guids[0], f.guids[2]});

    // The document folder with its data tree file.
    CString docs;
    // The doubled percent signs come out single: construction 7 gives "%pic%documents\dlv00007",
    // which ExpandKeyPath then turns into a real path.
    docs.Format("%%pic%%documents\\dlv%05ld", f.con->ID());
    ExpandKeyPath(docs, NULL);
    fs::path d = Lin(docs);
    CString tree;
    tree.Format("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<tree>\r\n\t<con_number>%ld</con_number>\r\n"
                "\t<file>documents\\Dlv%05ld\\sub\\a.pdf</file>\r\n</tree>\r\n",
                f.con->ID(), f.con->ID());
    CString treeName;
    treeName.Format("Dlv%05ld.dlv", f.con->ID());
    WriteFile(d / (LPCTSTR)treeName, (LPCTSTR)tree);
    WriteFile(d / "sub" / "a.pdf", std::string(3000, 'p'));
    // Lies in the folder but is not named in the data tree, unlike a.pdf.
    WriteFile(d / "b.txt", "document b");
    f.ok = f.album > 0;
    return f;
}

CString XferTest::PhotoFile(long photo)
{
    CString sql;
    sql.Format("SELECT PIC_SAVEPATH FROM PICTURE WHERE PIC_RECNO = %ld", photo);
    CString path = Q(sql).c_str();
    ExpandKeyPath(path, NULL);
    return path;
}

// Builds the set of paths the rows name and the set of files on disk, and counts what is missing
// on either side. Every regular file below m_data counts, so album and document files show up as
// files without a photo row. Rows that share a path count once.
int XferTest::LoneFiles(int& rowsWithoutFile)
{
    std::set<std::string> named;
    for (const std::string& p : Select(db, "SELECT PIC_SAVEPATH FROM PICTURE WHERE PIC_SAVEPATH IS NOT NULL")) {
        CString path = p.c_str();
        ExpandKeyPath(path, NULL);
        // Both sides are brought to the same normal form, because they are compared as plain text.
        named.insert(Lin(path).lexically_normal().string());
    }
    int files = 0;
    std::set<std::string> seen;
    for (auto& e : fs::recursive_directory_iterator(m_data)) {
        if (!e.is_regular_file()) continue;
        const std::string path = e.path().lexically_normal().string();
        seen.insert(path);
        files += named.count(path) == 0;
    }
    rowsWithoutFile = 0;
    for (const std::string& n : named) rowsWithoutFile += seen.count(n) == 0;
    return files;
}

bool XferTest::KillLoop(const std::function<std::vector<std::string>(int run)>& argsOf, KillCounts& counts)
{
    const char* env = getenv("SUITE_KILLS");
    counts = KillCounts();
    // A SUITE_KILLS that is unset, not a number or not positive gives 20.
    counts.kills = env && atoi(env) > 0 ? atoi(env) : 20;
    // One whole run sets the span the kills fall into.
    const auto start = std::chrono::steady_clock::now();
    if (pbtest::Wait(pbtest::Spawn(argsOf(0))) != 0) return false;
    const long span = (long)std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start).count();
    // A fixed seed per engine repeats the same random sequence, though the delays still scale with
    // the measured span.
    std::mt19937 random((unsigned)GetParam() * 31 + 11);
    for (int k = 1; k <= counts.kills; ++k) {
        pid_t pid = pbtest::Spawn(argsOf(k));
        if (pid <= 0) return false;
        // Waits between a twentieth of the span and all of it: for a run of 2 seconds, 0.1 to 2
        // seconds. A run may thus end before its kill; it stays unreaped until the Wait below, so
        // its pid can't have passed to another process.
        usleep(std::uniform_int_distribution<long>(span / 20, span)(random));
        kill(pid, SIGKILL);
        pbtest::Wait(pid);
        int lost = 0;
        // Adds 1 for the run, however many files were left.
        counts.loneAfterKill += LoneFiles(lost) > 0;
        // With 20 kills, argsOf is asked for runs 0 to 21: 0 is the measuring run, 1 to 20 are
        // killed, and 21 is the whole run that has to settle the last kill.
        if (k < counts.kills) {
            ClearPhotoLeftovers(&db, 0);
        } else if (pbtest::Wait(pbtest::Spawn(argsOf(k + 1))) != 0) {
            return false;
        }
        counts.loneAfterNext += LoneFiles(lost) > 0;
        // Uses the value from the second LoneFiles call, so a row counts as missing its file only
        // if that still holds after the leftovers were settled.
        counts.missing += lost > 0;
    }
    return true;
}
