// Transfer tests: a photo database of the engine under test with a data
// folder under the key "Pic", constructions made through the record
// classes, and a driver that plays the backup library: it runs each Start
// on a worker thread while the GUI thread answers the engine's questions,
// gives each call a numbered folder, writes the index files and counts the
// bytes of each folder against a budget.
#pragma once
#include <afxtesthook.h>
#include <afxwin.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DBSystem.h"
#include "KeyPath.h"
#include "Records.h"
#include "RegLayout.h"
#include "Transfer.h"
#include "pbtest.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace xfertest {

// A baseline JPEG of w x h pixels whose pattern follows the seed.
std::string Jpeg(int w, int h, int seed);
void WriteFile(const fs::path& path, const std::string& bytes);
std::string ReadFile(const fs::path& path);
// The suite path of a Linux path, and back.
inline std::string Win(const fs::path& p) { return win::ToWindowsPath(p.string()); }
inline fs::path Lin(const CString& p) { return fs::path(win::ToLinuxPath(p)); }

// An album file of one page with one card holding, per photo, a photo
// object and a text bound to it, as the album program writes them.
std::string AlbumBytes(const std::vector<CString>& guids);
// The photo keys of such a file's objects, in file order.
std::vector<std::string> AlbumKeys(const std::string& bytes);

// Runs fn on a worker thread while this (the GUI) thread pumps its events,
// as the backup library runs the engines.
int OnWorker(const std::function<int()>& fn);

// The callbacks of a transfer, recording what the engine reports.
struct Driver {
    long budget = 0;        // bytes a folder takes (0: no limit)
    long used = 0;          // bytes of the current folder
    int stopAt = 0;         // the continue call that answers 0 (0: never)
    int continues = 0;
    std::vector<std::string> status;
    std::vector<int> progress;
    std::vector<int> pauses;
    long total = 0;         // bytes asked for over the whole run

    static int Space(void* ctx, long long row, long long file, long long, long long);
    static int Continue(void* ctx);
    static void Progress(void* ctx, int percent);
    static void Status(void* ctx, const char* text);
    static void Pause(void* ctx, int run);

    // A writer run into root\Disk1, root\Disk2 ... (export: Export1 ...):
    // Start per folder while it answers 0, with the folder's index file
    // written after each call. The results of the calls.
    std::vector<int> Backup(CCabinet* box, const fs::path& root, int maxFolders = 8);
    std::vector<int> Export(CCabinet* box, const fs::path& root, int treeOnly = 0, int maxFolders = 8);
    // A restore of the folders in order, the last with its last-disk flag;
    // the results of the calls. The business and construction restored are
    // in ent and con.
    std::vector<int> Restore(CDBSystem* sys, const std::vector<fs::path>& from);
    long ent = 0, con = 0;

    // The folders the last writer run used; folder n lies under roots[n]
    // when one is given (another drive).
    std::vector<fs::path> folders;
    std::map<int, fs::path> roots;
    unsigned serial = 0x5EED1234;
};

// Table rows seen from outside the suite, as "a|b|c" lines (UTF-8 SQL).
std::vector<std::string> Rows(const dbms_testing::TestDatabase& db, const std::string& sql);
// The rows of a statement through the suite's own connection, as "a|b|c"
// lines (NULL as an empty value), in the order of the statement.
std::vector<std::string> Select(CDatabase& db, const char* sql);

// A data set file's lines (CR LF line ends kept apart: each line without).
std::vector<std::string> Lines(const fs::path& path);

}  // namespace xfertest

class XferTest : public PhotoDbTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The client connects as the photo program from the start.
    const char* ClientApp() const override;

    static void Become(CDatabase& c);

    // A construction of business 1, opened with its tree.
    CConstruction* NewConstruction(const char* name);
    // A photo file in the source folder; its suite path.
    std::string Photo(const char* name, int seed = 1, int w = 48, int h = 32);
    // A photo added to a box through the record classes.
    CPicture* AddPhoto(CCabinet* box, const char* name, int seed = 1);
    // An album row of the construction with an album file in the data
    // folder that shows the given photos.
    long AddAlbum(CConstruction* con, const char* name, const std::vector<CString>& photoGuids);
    // The photo GUIDs that an album file refers to, in file order.
    std::vector<std::string> AlbumGuids(const CString& storedPath);

    // Everything of one kind a backup covers: boxes A (with A1 below it)
    // and B, photos in each (two in A, one in A1, one in B), a drawing in a
    // drawing box linked to the two photos of A, a second drawing linked to
    // the photo of B, an album showing the first and third photo, and a
    // document folder with a data tree file.
    struct Fixture {
        CConstruction* con = nullptr;
        CCabinet *a = nullptr, *a1 = nullptr, *b = nullptr;
        std::vector<long> photos;
        std::vector<CString> guids;
        long drawing = 0, other = 0;
        long album = 0;
        bool ok = false;
    };
    Fixture Build(const char* name);
    // The file a photo's stored path names.
    CString PhotoFile(long photo);

    // A table of a hand-made data set: its schema section ("NAME WORD"
    // column specs) and its rows, written as the writers write them.
    void Table(const fs::path& folder, const char* table, const std::vector<std::string>& cols,
               const std::vector<std::vector<std::string>>& rows);
    // A hand-made backup folder with the business, construction and root box
    // rows every backup starts with (and its index file unless index is off).
    void Head(const fs::path& folder, const char* con = "旧工事", bool index = true);

    // A second, empty photo database of the same engine with a data folder
    // of its own, made the current one.
    void UseFreshDatabase();
    // Drive letters for folders that stand in for media: "R=/path;R.type=..."
    void SetDrives(const std::string& table);

    // The last message or dialog shown whose text holds the words (UTF-8
    // or CP932 as the test writes them), or null.
    const AfxShownRecord* Shown(const char* words) const
    {
        const AfxShownRecord* found = nullptr;
        for (const AfxShownRecord& r : m_hook->Shown())
            if (r.text.find(words) != std::string::npos) found = &r;
        return found;
    }

    std::string Q(const char* sql) { return Raw(sql); }
    void Exec2(const char* sql) { db2.ExecuteSQL(sql); }
    long N(const char* sql) { return atol(Raw(sql).c_str()); }
    // The data folder key that photos are stored under now.
    static std::string PictureKey()
    {
        CString role = "Picture";
        return RegGetKeys(role) == ERROR_SUCCESS ? std::string(role) : std::string("(none)");
    }

    // Transfers of a second client (the transfer runner with the
    // arguments argsOf gives run k) killed at random moments. After each
    // kill the files of the data folder are held against the photo rows;
    // then what the kill left is settled as the next run starts it
    // (ClearPhotoLeftovers), except after the last kill, where a whole run
    // must settle it itself. SUITE_KILLS sets the number of kills (20 by
    // default; the kill bench runs 100). Counts the kills that left a file
    // no row names, before and after the next run, and those after which a
    // row's file was missing; false when a run that was not killed failed.
    struct KillCounts {
        int kills = 0, loneAfterKill = 0, loneAfterNext = 0, missing = 0;
    };
    bool KillLoop(const std::function<std::vector<std::string>(int run)>& argsOf, KillCounts& counts);
    // Files of the data folder no photo row names; rowsWithoutFile gets
    // the rows whose file is not there.
    int LoneFiles(int& rowsWithoutFile);

    int m_photoW = 48, m_photoH = 32;   // size of the photos Build adds
    fs::path m_root, m_data, m_src, m_out;
    std::unique_ptr<CEnterprise> m_ent;
    std::unique_ptr<AfxTestHook> m_hook;
    CString m_dsn;
    std::unique_ptr<dbms_testing::TestDatabase> m_test2;
    CDatabase db2;
    fs::path m_data2;
    bool m_drives = false;
};
