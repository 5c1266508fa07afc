// The world a delivery test runs in: a program folder of its own (the
// suite's libraries and data, and the test standard module), a photo
// database on the engine under test with one business, and helpers that
// add constructions, photo boxes, photos and drawings with real image files.
#pragma once
#include <afx.h>
#include <afxdb.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dbms_testdb.h"

class CConstruction;
class CEnterprise;
class CXmlExpJob;

namespace pet {

// Standard number -> the applied standard's name (CON_TEKIYO) and code.
const char* StandardName(int standard);
const char* StandardCode(int standard);

// A scratch folder (Linux path) removed with the object.
struct TempFolder {
    TempFolder(const char* stem);
    ~TempFolder();
    std::string path;
    std::string Win(const std::string& rel = "") const;  // Windows-style path of the folder or below it
};

// Small images written directly with libjpeg / libtiff.
void WriteJpeg(const std::string& path, int w, int h, int quality = 90);
void WriteTiffG4(const std::string& path, int w, int h);
void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);
std::string Utf8(const std::string& cp932);
std::string Cp932(const std::string& utf8);

// Removes everything below a folder (which stays).
void EmptyFolder(const std::string& path);

// xmllint --valid on a file: empty when valid, else its complaint.
std::string XmlLint(const std::string& linuxPath);
// The same over many files in one xmllint run: each file with its
// complaint, empty when valid. Only when the run complains is each file
// checked on its own, to tell which one it was.
std::map<std::string, std::string> XmlLintEach(const std::vector<std::string>& linuxPaths);
// Every *.XML below a folder (Linux paths).
std::vector<std::string> XmlFiles(const std::string& folder);
// Every file below a folder, relative, sorted ("PHOTO/PIC/P0000001.JPG").
std::vector<std::string> Tree(const std::string& folder);

// The test program folder: links to everything of the build's program
// folder plus the test standard module; SUITE_BIN_DIR points at it while it
// lives. The folder is one for the whole test program, laid out afresh for
// each test: libraries loaded from it stay loaded between tests and keep
// its path.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    // Adds (or replaces) a file of the folder with a copy of another.
    void Put(const std::string& name, const std::string& source);
    void Remove(const std::string& name);
    std::string path;
    std::string oldBin;
    std::string oldCwd;
};

// The manifest the test module reads: files and DTD per folder kind.
class ModuleManifest {
public:
    ModuleManifest();
    ~ModuleManifest();
    void SetCode(const char* code);
    // Forgets every file and DTD given so far and takes a new code.
    void Reset(const char* code);
    void Add(const char* kind, const std::string& source, const std::string& deliveryName);
    void Dtd(const char* kind, const char* dtd);
    void Sub(const char* name);
    // While a manifest lives, each new construction of a PhotoDb gets its
    // empty data tree, which the test module's output job reads.
    static bool InUse();
    TempFolder dir{"nxmod"};
};

struct PhotoSpec {
    std::map<std::string, std::string> fields;  // column (UTF-8) -> value (UTF-8)
    std::string file;                           // "jpg", "bmp", "tif" (G4) or "" for no file
    int width = 64, height = 48;
    std::string storedPath;                     // PIC_SAVEPATH when given (UTF-8), else a data folder key path
};

class PhotoDb {
public:
    explicit PhotoDb(dbms::Engine engine);
    ~PhotoDb();
    bool Ok() const { return m_ok; }
    CDatabase& Db() { return m_db; }

    long Business() const { return m_business; }
    long Construction(int standard, const char* name = u8"テスト工事");
    void SetConstructionField(long con, const char* column, const char* value);
    long Box(long con, long parent, const char* name);
    long RootBox(long con);
    long Photo(long con, long box, const PhotoSpec& spec);
    std::string PhotoGuid(long photo);
    long Drawing(long con, const char* title, const std::string& ext = "jpg", const char* jpName = "");
    void Link(long con, long photo, long drawing);
    // A facility (parent 0) or a building of one, and a water route; the
    // fields by column (UTF-8).
    long Facility(long con, long parent, const std::map<std::string, std::string>& fields);
    long Route(long con, const std::map<std::string, std::string>& fields);
    std::string PicFolder() const { return m_data.path; }
    // The construction as the programs open it (owned by the business).
    CConstruction* Open(long con);
    CEnterprise* Enterprise() { return m_ent.get(); }
    std::string Query(const char* sql);
    // Opens the database again with more connection settings ("KEY=value;...").
    bool Reconnect(const std::string& settings);
    void Exec(const char* sql);
    // What the engine's own client sees (UTF-8 lines).
    std::vector<std::string> ClientQuery(const std::string& sql) const { return dbms_testing::ClientQuery(*m_test, sql); }

private:
    long Next(const char* table, const char* column);
    std::unique_ptr<dbms_testing::TestDatabase> m_test;
    CDatabase m_db;
    TempFolder m_data{"nxpic"};
    std::unique_ptr<CEnterprise> m_ent;
    long m_business = 0;
    bool m_ok = false;
    int m_files = 0;
};

// A headless delivery job over a construction, set up like the wizard does
// (no conversion, no split, fixed drive) into the folder given.
std::unique_ptr<CXmlExpJob> MakeJob(CConstruction* con, int photoOnly, const std::string& outWin,
                                    CArray<long, long&>* ids);
// Makes the job's definitions give PHOTO.XML the older photo DTD (PHOTO02
// in place of what the standard declares, in the PHOTO entry and the
// document type line): a delivery under that DTD, whose layout carries the
// construction block.
void DeclareOlderPhotoDtd(CXmlExpJob& job);

// Gives the test module one document for every folder kind the standard
// gathers (or for one kind), under the DTD name the delivery writes for it.
// The documents lie in the construction's own folder of the data folder, as
// the document program keeps them (the delivery takes no file from
// elsewhere).
void DocumentsFor(ModuleManifest& manifest, CXmlExpJob& job, int onlyKind = -1);

}  // namespace pet

