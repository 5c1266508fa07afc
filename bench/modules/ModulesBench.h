// The steps every construction of modules_bench goes through, whatever its
// module: the photo database with the construction, the documents' files,
// the delivery through the photo delivery library and its import, each
// timed beside its reference.
#pragma once

#include <afxwin.h>

#include <filesystem>
#include <string>

class AfxTestHook;
class CDatabase;

namespace modbench {

namespace fs = std::filesystem;

// The size of every original file the benchmark makes.
constexpr size_t kFileSize = 100 * 1024;
// Files added by the one add-titles command of a construction.
constexpr int kAddedTitles = 900;
// The cp references are the best of this many runs.
constexpr int kReferenceRuns = 3;
// Runs of the add-titles command, the best one counted.
constexpr int kAddRuns = kReferenceRuns;
// Imports of each delivery, the best one counted.
constexpr int kImportRuns = kReferenceRuns;

void Exec(CDatabase& db, const std::string& sql);

// Writes a file of the block's size, the block marked by the seed.
void WriteFile(const std::string& path, std::string& block, int seed);

size_t FileCount(const fs::path& dir);

// One line: ours, the reference's, their ratio and the goal.
void Report(const char* what, double took, const char* reference, double ref, double goal);

// Processor time (user and system) of this process, and of the child
// processes waited for so far. On a loaded machine a step's wall time
// mostly tells how long it waited for a processor; the processor time it
// used beside that of its reference does not depend on the load.
double OwnProcessorTime();
double ChildProcessorTime();
void ReportProcessor(const char* what, double ours, const char* reference, double ref);

// With MODULES_BENCH_PERF_CTL naming the control fifo of a perf record
// started disabled, turns the recording on or off around a timed step.
void Profile(bool on, char step);

// The photo database of a benchmark with its construction 1 of the applied
// standard (the name the database stores) and its cabinets. False when it
// cannot be made.
bool MakePhotoDatabase(CDatabase& db, const char* dsn, const fs::path& data, const fs::path& file,
                       const char* standard, const char* name);

// Writes `count` files DOCnnn.pdf into `src` and the paths into `paths`;
// then times mkdir of `count` folders in `copy` and cp of the files into
// it, as the add-titles command makes a folder for each title and copies
// its file. The seconds of mkdir and cp (best of the reference runs);
// `cpu`, when given, the least processor time of a run.
double MakeAddedFiles(const fs::path& src, const fs::path& copy, int count, CStringArray& paths,
                      double* cpu = nullptr);

// cp -r of `from` into `to`.0, `to`.1, ... (kept until RemoveCopies): the
// best of the reference runs; `cpu`, when given, the least processor time
// of a run.
double BestCopy(const fs::path& from, const fs::path& to, double* cpu = nullptr);
void RemoveCopies(const fs::path& to);

// (c) A completion-documents delivery of construction 1 through the photo
// delivery library into `out`, beside cp -r of the data's documents folder
// into `ref`. False when it failed or delivered fewer than `files` files.
bool Deliver(CDatabase& db, const fs::path& data, const fs::path& out, const fs::path& ref, int files);

// (d) The delivery in `out` read into a new construction through the
// library's import, beside cp -r of the delivery into `ref`. A new
// construction that asks for its standard takes the first entry whose text
// holds `standardText` (the first entry when null). False when it failed or
// read fewer than `files` files.
bool Import(CDatabase& db, AfxTestHook& hook, const fs::path& data, const fs::path& out, const fs::path& ref,
            int files, const char* standardText);

// The rows of the modules of the 2004-2005 and DTD 02 families named in
// `rows` (all when empty), each a construction of `titles` titles with
// `perTitle` files below `root`. False when one failed.
bool RunFamilyRows(const std::string& rows, int titles, int perTitle, const fs::path& root);

}  // namespace modbench
