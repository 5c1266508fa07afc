// Helpers every benchmark program shares: clocks, settings from the
// environment, outside programs started by full path, the PostgreSQL test
// server's connection strings and throw-away databases.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class CDatabase;
class CConstruction;

namespace dbms {
enum class Engine;
}

namespace bench {

// Seconds on the monotonic clock.
double Now();

// An environment setting; null when it is unset or empty.
const char* Env(const char* name);

// A positive number from the environment, else the fallback.
int EnvInt(const char* name, int fallback);

// Starts a program by full path with an argument list (extra "NAME=value"
// settings added to the environment), its standard output to /dev/null when
// quiet; the process id, -1 when it could not start.
pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}, bool quiet = true);

// The same with its standard output written into a file, and its error
// output too when asked.
pid_t StartInto(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const std::string& out,
                bool withErrors = false);

// Waits for a started program; its exit code, -1 when it did not exit.
int Wait(pid_t pid);

// Runs a program to its end; its exit code, -1 when it failed to start or died.
int Run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {});

// Runs a program to its end; the seconds it took, -1 when it failed.
double Time(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {});

// Runs a program to its end, its standard output into a file; the seconds
// it took, -1 when it failed.
double TimeInto(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const std::string& out);

// The full path of a program in /usr/bin or /bin, empty when missing.
std::string Which(const char* name);

// One line of a comparison: ours, the reference's, their ratio and the goal.
void Ratio(const char* what, double ours, const char* reference, double theirs, double goal);

// True when the SUITE_PG_* settings name a PostgreSQL server.
bool HavePostgres();

// Its port (5432 unless set) and password (empty unless set).
std::string PgPort();
std::string PgPassword();

// The connection string of a database on that server.
std::string PgConnect(const std::string& database);

// The psql argument list for a database on that server (its password goes
// through the PGPASSWORD setting of PgPasswordEnv()).
std::vector<std::string> PsqlArgs(const std::string& database);
std::vector<std::string> PgPasswordEnv();

// Runs psql on a database of that server with the arguments after the
// database (client encoding SJIS when asked); the seconds, -1 on failure.
double TimePsql(const std::string& database, const std::vector<std::string>& args, bool sjis = false);

// Adds a data source of the driver manager for a database on that server.
void AddPgDataSource(const std::string& dsn, const std::string& database);

// One database of an engine: a SQLite file in the folder, or a database of
// its own on the PostgreSQL server (named after the tag and this process),
// dropped again at the end.
struct TempDatabase {
    dbms::Engine engine;
    std::string name, connect, file;
    TempDatabase(dbms::Engine e, const std::string& folder, const char* tag);
    ~TempDatabase();
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;
};

// The photo program's settings and a new SQLite database for a benchmark:
// the data source `dsn` with its photo folder, the file made with the
// tables and opened as the photo program's database with every right.
// False when the database cannot be made.
bool OpenPhotoDatabase(CDatabase& db, const char* dsn, const std::string& dataFolder, const std::string& dbFile);

// cp -r of a folder to `to`, timed; the copy is removed again and the dirty
// pages written out. The seconds, -1 when cp failed.
double TimeCopy(const std::string& from, const std::string& to);

// The JPEG files (.jpg, .jpeg in any case) below a folder, in a stable order.
std::vector<std::string> JpegFiles(const std::string& dir);

// What making thumbnails costs an outside program: djpeg -scale 1/8 of each
// file into a PPM file of its own in outDir (one djpeg per file, from a
// shell loop over a list of the files), timed; outDir is made, and removed
// with the list again. The seconds, -1 when a file was not decoded.
double TimeDjpegThumbnails(const std::vector<std::string>& files, const std::string& outDir);

// What reading and writing a data tree costs outside programs: xmllint
// --noout of the file, zip of it and xmllint --encode Shift_JIS of it into
// the scratch folder, timed together. The seconds, -1 when one failed or is
// missing.
double TimeTreeTools(const std::string& tree, const std::string& scratch);

// Opens the database as the photo program does, with every right and the
// program's default options for adding photos (thumbnails as asked).
bool ConnectAsPhotoProgram(CDatabase& db, const std::string& connect, bool createThumbnails);

// A new folder "nxbench_<name>_…" under TMPDIR (else /tmp) that also holds
// the program's settings (XDG_CONFIG_HOME, XDG_DATA_HOME); empty when it
// could not be made. The caller removes it.
std::string MakeScratchRoot(const char* name);

// Makes n boxes "箱01", "箱02"... under the construction's root box; their ids.
std::vector<long> AddBoxes(CConstruction* con, int n);

// An SQL expression giving, for the row number i of a generated series, the
// box of those ids in turn ("CASE WHEN i % 3 = 0 THEN 17 ... END").
std::string BoxOfRow(const std::vector<long>& boxes);

}  // namespace bench
