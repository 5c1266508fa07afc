/*
 * Builds the surroundings a delivery test needs and tears them down again: scratch folders, a
 * program folder of links, a manifest for the test module, and a database with one business. Much
 * of this state is process-wide, namely environment variables, the current folder and
 * CDBSystem::m_pdb, so the constructors set it and the destructors put it back or clear it. A test
 * usually makes the program folder, manifest and PhotoDb first, inserts rows and image files, then
 * calls Open to get the construction and MakeJob to prepare the export. Texts arrive as UTF-8 and
 * are turned into code page 932 before they reach the database or the manifest.
 */
#include "fixture.h"

#include <afxtempl.h>
#include <dbms/odbc.h>
#include <win/codepage.h>
#include <win/pathmap.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#define XMD_H
extern "C" {
#include <jpeglib.h>
}
#include <tiffio.h>

#include "Construction.h"
#include "DBSchema.h"
#include "DBSystem.h"
#include "Enterprise.h"
#include "FolderTables.h"
#include "KeyPath.h"
#include "RegLayout.h"
#include "XmlExpJob.h"
#include "../../photobase/tests/phototables.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;

namespace pet {

namespace {
// Indexed by standard number, so the order of the rows is part of the contract: 0 is the general
// civil works standard and 12 the last row. Codes are not unique; rows 0, 4, 5 and 12 all give
// LANDOR, so a code cannot be turned back into a number.
const struct {
    const char* name;
    const char* code;
} kStandards[13] = {
    {u8"国土交通省(一般土木)", "LANDOR"},        {u8"国土交通省港湾局", "HARBO"},
    {u8"農林水産省", "AGRIN"},                   {u8"水資源機構", "AQUOR"},
    {u8"日本道路公団", "LANDOR"},                {u8"東京都下水道局", "LANDOR"},
    {u8"国土交通省(電気通信設備)", "VOLTRA"},    {u8"国土交通省(営繕工事)", "REPRA"},
    {u8"国土交通省(一般土木H16)", "TERRAK"},     {u8"国土交通省(電気通信設備H16)", "VOLTRA16"},
    {u8"国土交通省(機械設備工事H16)", "MEKAN16"}, {u8"農林水産省(電気通信設備H16)", "AGRINVOLTRA17"},
    {u8"地方自治体", "LANDOR"},
};
// Shared by all TempFolder objects whatever their stem, which keeps two folders of one process
// apart; the process id in the path keeps parallel processes apart.
int g_counter = 0;

// The tests of these programs run side by side: each process keeps the
// settings of the current user in a folder of its own, made before anything
// reads them.
struct PrivateSettings {
    std::string dir = (fs::temp_directory_path() / ("nxsettings_" + std::to_string(getpid()))).string();
    PrivateSettings()
    {
        fs::create_directories(dir);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    ~PrivateSettings()
    {
        // The error_code form keeps a failed removal from throwing out of a destructor, which
        // would end the program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
} g_privateSettings;
}  // namespace

// The number is used as an index without a check, so callers must pass 0 to 12. The text is UTF-8
// and lives as long as the program.
const char* StandardName(int standard) { return kStandards[standard].name; }
const char* StandardCode(int standard) { return kStandards[standard].code; }

std::string Utf8(const std::string& cp932) { return win::ToUtf8(cp932); }
std::string Cp932(const std::string& utf8) { return win::FromUtf8(utf8); }

// The path is stem, process id and counter: the third folder of process 4321 with stem nxpic ends
// in nxpic_4321_3.
TempFolder::TempFolder(const char* stem)
{
    path = (fs::temp_directory_path() /
            (std::string(stem) + "_" + std::to_string(getpid()) + "_" + std::to_string(++g_counter)))
               .string();
    // Process ids come round again, so a folder left by a process that ended early may bear this
    // name; its files must not show up in this test.
    fs::remove_all(path);
    fs::create_directories(path);
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    fs::remove_all(path, ec);
}

// With an empty rel the result is the folder itself without a closing separator, so callers that
// need one add the backslash themselves.
std::string TempFolder::Win(const std::string& rel) const
{
    return win::ToWindowsPath(rel.empty() ? path : path + "/" + rel);
}

// Deletes the folder itself and makes it anew under the same path, so it also serves for a folder
// that does not exist yet.
void EmptyFolder(const std::string& path)
{
    fs::remove_all(path);
    fs::create_directories(path);
}

// Makes the parent folders first and replaces an existing file. Binary mode writes the bytes as
// given, which matters for code page 932 text, CRLF line ends and the BMP data from Photo.
void WriteText(const std::string& p, const std::string& text)
{
    fs::create_directories(fs::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, the same as an empty file. The import
// tests use this to show that no module log was written.
std::string ReadText(const std::string& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The picture depends on nothing but width, height and quality, so equal arguments give equal
// pixels. The import tests expect a thumbnail of exactly 2860 bytes from a 64 by 48 photo, and a
// change to the pattern or the default quality can alter that number.
void WriteJpeg(const std::string& p, int w, int h, int quality)
{
    fs::create_directories(fs::path(p).parent_path());
    FILE* f = fopen(p.c_str(), "wb");
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error manager must be in place before jpeg_create_compress, which already reports
    // through it. The standard one ends the process on a fatal error.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Needs in_color_space to be set already, and resets the quality tables, so the quality has to
    // be set after it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(w * 3);
    unsigned seed = (unsigned)(w * 7 + h * 13 + quality);
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < w * 3; ++x) {
            // Noise keeps the file large, as real photos are.
            seed = seed * 1103515245u + 12345u;
            // A slope over x and y plus noise of 0 to 63, the top six bits of the seed; the cast
            // lets the sum wrap at 256.
            row[x] = (JSAMPLE)((x * 3 + c.next_scanline * 5) + (seed >> 26));
        }
        JSAMPROW r = row.data();
        // Advances c.next_scanline by the line written, which is what ends the loop.
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    fclose(f);
}

// Writes a black and white image with one bit per pixel and CCITT Group 4 compression, all rows in
// a single strip.
void WriteTiffG4(const std::string& p, int w, int h)
{
    fs::create_directories(fs::path(p).parent_path());
    TIFF* t = TIFFOpen(p.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    // Rounds up to whole bytes: 32 pixels take 4 bytes, 33 take 5. The width must be at least 1,
    // as the loop writes row[0].
    std::vector<uint8_t> row((w + 7) / 8, 0);
    for (int y = 0; y < h; ++y) {
        // Under MINISWHITE a set bit is black, so even rows have pixels 4 to 7 black and odd rows
        // pixels 0 to 3. The rest stays white.
        row[0] = (uint8_t)(y & 1 ? 0xF0 : 0x0F);
        TIFFWriteScanline(t, row.data(), y, 0);
    }
    TIFFClose(t);
}

// Gives an empty string when xmllint exits with 0 and prints nothing; a warning with exit code 0
// still counts as a complaint. The path stands in single quotes in a shell command, so it must not
// contain one itself.
std::string XmlLint(const std::string& file)
{
    std::string cmd = "/usr/bin/xmllint --valid --noout '" + file + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "xmllint did not start";
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int rc = pclose(p);
    if (WIFEXITED(rc) && WEXITSTATUS(rc) == 0 && out.empty()) return "";
    return out.empty() ? "xmllint failed" : out;
}

std::map<std::string, std::string> XmlLintEach(const std::vector<std::string>& files)
{
    std::map<std::string, std::string> out;
    if (files.empty()) return out;
    std::string cmd = "/usr/bin/xmllint --valid --noout";
    for (const std::string& f : files) cmd += " '" + f + "'";
    cmd += " 2>&1";
    std::string said;
    // Stays -1 when popen fails. WIFEXITED is false for -1, so the run then counts as not valid
    // and each file is checked singly.
    int rc = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) said.append(buf, n);
        rc = pclose(p);
    }
    const bool allValid = WIFEXITED(rc) && WEXITSTATUS(rc) == 0 && said.empty();
    // Ten valid files cost one xmllint run, while one bad file among them costs eleven. A path
    // listed twice has one entry in the map.
    for (const std::string& f : files) out[f] = allValid ? "" : XmlLint(f);
    return out;
}

// The extension is compared with its case, so a file ending in .xml is passed over. The folder
// must exist, or the iterator throws.
std::vector<std::string> XmlFiles(const std::string& folder)
{
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && e.path().extension() == ".XML") out.push_back(e.path().string());
    // Directory order is unspecified; sorting gives the tests a stable list.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> Tree(const std::string& folder)
{
    std::vector<std::string> out;
    // A missing folder gives an empty list here, unlike in XmlFiles.
    if (!fs::exists(folder)) return out;
    for (auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out.push_back(fs::relative(e.path(), folder).string());
    std::sort(out.begin(), out.end());
    return out;
}

// ---- program folder ---------------------------------------------------------------------

ProgramFolder::ProgramFolder()
{
    // Static, so the path stays the same for the whole process and the folder goes at its end. As
    // each ProgramFolder empties and refills it, no two may live at once.
    static TempFolder shared("nxprog");
    path = shared.path;
    // create_symlink fails on a name that exists, so the entries of the previous test go first.
    // Removing a link leaves the file it points to in place.
    for (auto& e : fs::directory_iterator(path)) fs::remove_all(e.path());
    const char* bin = getenv("SUITE_BIN_DIR");
    // SUITE_BIN_DIR has to be set before the first ProgramFolder: unset, it becomes an empty path,
    // and listing that throws.
    oldBin = bin ? bin : "";
    // The test module stands in for the general civil works module (it
    // reports the same code); a test that needs the real one puts it back.
    for (auto& e : fs::directory_iterator(oldBin))
        if (e.path().filename() != "libLandor.so")
            fs::create_symlink(e.path(), fs::path(path) / e.path().filename());
    fs::create_symlink(TestPath("PET_MODULE_PATH"), fs::path(path) / "libNxTestModule.so");
    setenv("SUITE_BIN_DIR", path.c_str(), 1);
    oldCwd = fs::current_path().string();
}

// The entries make the program folder current; it goes with the test.
ProgramFolder::~ProgramFolder()
{
    // Later code, including the next ProgramFolder, must find the build's folder here and not the
    // folder of links.
    setenv("SUITE_BIN_DIR", oldBin.c_str(), 1);
    std::error_code ec;
    fs::current_path(oldCwd, ec);
}

void ProgramFolder::Put(const std::string& name, const std::string& source)
{
    // The name is normally a link into the build's folder. It has to go first because fs::copy,
    // given no overwrite option, fails on an existing target.
    Remove(name);
    fs::create_directories((fs::path(path) / name).parent_path());
    fs::copy(source, fs::path(path) / name, fs::copy_options::recursive);
}

// Takes away the link or copy, never the linked file, and passes quietly over a name that is not
// there.
void ProgramFolder::Remove(const std::string& name)
{
    std::error_code ec;
    fs::remove_all(fs::path(path) / name, ec);
}

// ---- module manifest --------------------------------------------------------------------

namespace {
// Number of living manifests. PhotoDb::Construction asks for it through InUse to decide whether to
// write the data tree.
int g_manifests = 0;
}

bool ModuleManifest::InUse() { return g_manifests > 0; }

ModuleManifest::ModuleManifest()
{
    ++g_manifests;
    // The member dir is already made when the constructor body runs, so its path is valid here. It
    // is removed after the destructor body, when the variable no longer names it.
    setenv("NXTEST_MODULE_DIR", dir.path.c_str(), 1);
    // Keeps a check setting of an earlier test from reaching this one.
    unsetenv("NXTEST_MODULE_CHECK");
}

ModuleManifest::~ModuleManifest()
{
    --g_manifests;
    unsetenv("NXTEST_MODULE_DIR");
}

void ModuleManifest::SetCode(const char* code) { setenv("NXTEST_MODULE_CODE", code, 1); }

// The folder keeps its path, so NXTEST_MODULE_DIR stays right. This lets one test go through
// several standards with the same manifest.
void ModuleManifest::Reset(const char* code)
{
    EmptyFolder(dir.path);
    SetCode(code);
}

// Appends a line to the kind's .lst file: the source as a Windows path, a bar, then the delivery
// name in code page 932. The stream closes at the end of the statement, so the line is in the file
// on return.
void ModuleManifest::Add(const char* kind, const std::string& source, const std::string& deliveryName)
{
    std::ofstream(dir.path + "/" + kind + ".lst", std::ios::app)
        << win::ToWindowsPath(source) << "|" << Cp932(deliveryName) << "\n";
}

// Goes into the same .lst file as the kind's documents, marked by DTD= in place of a path.
void ModuleManifest::Dtd(const char* kind, const char* dtd)
{
    std::ofstream(dir.path + "/" + kind + ".lst", std::ios::app) << "DTD=" << dtd << "\n";
}

void ModuleManifest::Sub(const char* name) { std::ofstream(dir.path + "/othrs.lst", std::ios::app) << "SUB=" << Cp932(name) << "\n"; }

// ---- photo database ---------------------------------------------------------------------

PhotoDb::PhotoDb(dbms::Engine engine)
{
    m_test = std::make_unique<dbms_testing::TestDatabase>(engine, PhotoTablesTemplate());
    // An early return here or below leaves m_ok false, so a test must ask Ok() before using the
    // object.
    if (!m_db.OpenEx(m_test->Connect().c_str(), CDatabase::noOdbcDialog)) return;
    CDBSchema schema;
    // A database made from the template has its tables already; otherwise the schema creates them.
    if (!m_test->FromTemplate() && schema.CreateTables(&m_db) != 1) return;
    CDBSystem::m_pdb = &m_db;
    CString dsn = "NxTest", role = "Picture", key = "Pic", folder = win::ToWindowsPath(m_data.path).c_str();
    // Stored paths have no separator after their key, as in %Pic%picfld0000\PIC1.jpg, so the
    // folder has to bring the closing backslash.
    folder += "\\";
    RegSetCurDsn(dsn);
    RegSetKeys(role, key);
    RegSetDir(key, folder);
    m_business = Next("ENTERPRISE", "ENT_RECNO");
    Exec(("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (" + std::to_string(m_business) + ", '" +
          std::string(u8"テスト事業") + "')")
             .c_str());  // Exec takes UTF-8
    // Made after the ENTERPRISE row is inserted, as it is built for that record number.
    m_ent = std::make_unique<CEnterprise>(m_business, &m_db);
    m_ok = true;
}

bool PhotoDb::Reconnect(const std::string& settings)
{
    // The same CDatabase object is opened again, so the pointers held by m_ent and CDBSystem stay
    // valid. Statements read m_hdbc afresh on each call and thus use the new connection.
    m_db.Close();
    return m_db.OpenEx((m_test->Connect() + ";" + settings).c_str(), CDatabase::noOdbcDialog) != FALSE;
}

PhotoDb::~PhotoDb()
{
    // The business was given a pointer to m_db, so it goes before the connection closes.
    // Afterwards the members go in reverse order, m_test last, once nothing is connected to its
    // database.
    m_ent.reset();
    // Cleared only while it still points here; another PhotoDb may have put its own connection
    // there.
    if (CDBSystem::m_pdb == &m_db) CDBSystem::m_pdb = NULL;
    if (m_db.IsOpen()) m_db.Close();
}

void PhotoDb::Exec(const char* sqlUtf8)
{
    dbms::Stmt st(m_db.m_hdbc);
    st.Exec((LPCTSTR)m_db.TranslateSQL(Cp932(sqlUtf8).c_str()));
}

// A query without a value returns the text <null>, which Next and the tests compare against; other
// results come back as UTF-8.
std::string PhotoDb::Query(const char* sqlUtf8)
{
    auto v = dbms::QueryValue(m_db.m_hdbc, (LPCTSTR)m_db.TranslateSQL(Cp932(sqlUtf8).c_str()));
    return v ? Utf8(*v) : std::string("<null>");
}

// Largest number plus one: 1 for an empty table, 8 when the largest is 7. Nothing is reserved, so
// the row must be inserted before the next call for the same table.
long PhotoDb::Next(const char* table, const char* column)
{
    std::string v = Query((std::string("SELECT MAX(") + column + ") FROM " + table).c_str());
    return v == "<null>" || v.empty() ? 1 : atol(v.c_str()) + 1;
}

// Inserts the construction with its two first boxes, the root and the trash, and returns its
// record number. The start and end dates are fixed; the index file test looks for 20240401 and
// 20250331 after an import.
long PhotoDb::Construction(int standard, const char* name)
{
    long con = Next("CONSTRUCTION", "CON_RECNO");
    // Taken before either insert, because the CONSTRUCTION row names its root box, whose own row
    // follows.
    long root = Next("CABINET", "CAB_RECNO");
    dbms::Stmt st(m_db.m_hdbc);
    // Plain literals are already in code page 932, so the column names go in as they stand; the u8
    // texts have to pass through Cp932.
    st.Exec((LPCTSTR)m_db.TranslateSQL(("INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, CAB_RECNO, CON_ACCESS, "
                                              "CON_TEKIYO, [工事名称], [発注年度], [工事番号], [住所1], [工期開始日], "
                                              "[工期終了日], [発注者-大分類], [発注者コード], [請負者名]) "
                                              "VALUES (?, ?, ?, 0, ?, ?, '2024', '20240001', ?, '20240401', "
                                              "'20250331', ?, '12345678', ?)")),
            {con, m_business, root, Cp932(StandardName(standard)), Cp932(name), Cp932(u8"東京都千代田区"),
             Cp932(u8"国土交通省"), Cp932(u8"テスト建設株式会社")});
    dbms::Stmt box(m_db.m_hdbc);
    box.Exec((LPCTSTR)m_db.TranslateSQL("INSERT INTO CABINET (CAB_RECNO, CAB_PARENT, CAB_SORT, CON_RECNO, CAB_NAME) "
                                        "VALUES (?, 0, 1, ?, ?)"),
             {root, con, Cp932(name)});
    dbms::Stmt trash(m_db.m_hdbc);
    // The trash box has parent -1 where the root has 0, and takes the number after the root. In an
    // empty database the root is 1, the trash 2 and the first call of Box gives 3.
    trash.Exec((LPCTSTR)m_db.TranslateSQL("INSERT INTO CABINET (CAB_RECNO, CAB_PARENT, CAB_SORT, CON_RECNO, CAB_NAME) "
                                          "VALUES (?, -1, 1, ?, ?)"),
               {root + 1, con, Cp932(u8"ごみ箱")});
    // Drops what the business has loaded, so that the next Open reads a list with the new
    // construction in it.
    m_ent->Exit();
    if (ModuleManifest::InUse()) {
        // Its document data for the test module: the empty data tree the
        // document program starts a construction with (a module's output
        // job needs one). Tests of the real modules plant their own.
        char tree[64];
        // Construction 7 gives /documents/Dlv00007/Dlv00007.dlv. DocumentsFor builds the same
        // folder name, so the two formats must change together.
        snprintf(tree, sizeof tree, "/documents/Dlv%05ld/Dlv%05ld.dlv", con, con);
        WriteText(m_data.path + tree,
                  "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<dlvdata><manage_info><check_flg>0</check_flg>"
                  "</manage_info></dlvdata>\r\n");
    }
    return con;
}

void PhotoDb::SetConstructionField(long con, const char* column, const char* value)
{
    dbms::Stmt st(m_db.m_hdbc);
    // A column name cannot be bound, so it becomes part of the statement in brackets, while the
    // value is bound.
    st.Exec((LPCTSTR)m_db.TranslateSQL(("UPDATE CONSTRUCTION SET [" + Cp932(column) + "] = ? WHERE CON_RECNO = ?").c_str()),
            {dbms::Param::TextOrNull(Cp932(value)), con});
}

long PhotoDb::RootBox(long con)
{
    // An unknown construction gives <null>, which atol turns into 0, the parent number of a root
    // box.
    return atol(Query(("SELECT CAB_RECNO FROM CONSTRUCTION WHERE CON_RECNO = " + std::to_string(con)).c_str()).c_str());
}

long PhotoDb::Box(long con, long parent, const char* name)
{
    long id = Next("CABINET", "CAB_RECNO");
    dbms::Stmt st(m_db.m_hdbc);
    // The record number serves as the sort value too, so boxes sort in the order they were made.
    st.Exec((LPCTSTR)m_db.TranslateSQL("INSERT INTO CABINET (CAB_RECNO, CAB_PARENT, CAB_SORT, CON_RECNO, CAB_NAME) "
                                       "VALUES (?, ?, ?, ?, ?)"),
            {id, parent, id, con, Cp932(name)});
    return id;
}

// Writes the image file if one is asked for, then the PICTURE row, and returns its number. A given
// storedPath wins: no file is written then, even if spec.file is set.
long PhotoDb::Photo(long con, long box, const PhotoSpec& spec)
{
    long id = Next("PICTURE", "PIC_RECNO");
    std::string stored = spec.storedPath;
    if (stored.empty() && !spec.file.empty()) {
        // Counts the files written by this object, not the records, so PIC2.jpg need not belong to
        // photo 2.
        std::string name = "PIC" + std::to_string(++m_files) + "." + spec.file;
        std::string linux = m_data.path + "/picfld0000/" + name;
        if (spec.file == "tif")
            WriteTiffG4(linux, spec.width, spec.height);
        else if (spec.file == "bmp") {
            fs::create_directories(m_data.path + "/picfld0000");
            // A 24-bit BMP of the given size, all grey.
            int stride = (spec.width * 3 + 3) & ~3;
            // Header of 54 bytes plus rows padded to multiples of 4: 64 by 48 gives a stride of
            // 192, 9216 image bytes and 9270 in all. The fill value is the grey, so every header
            // field must be written below, the zero ones too, or it would read as 0x80 bytes.
            std::string bmp(54 + stride * spec.height, '\x80');
            uint32_t fileSize = (uint32_t)bmp.size(), off = 54, hdr = 40, imgSize = stride * spec.height;
            memcpy(&bmp[0], "BM", 2);
            memcpy(&bmp[2], &fileSize, 4);
            memset(&bmp[6], 0, 4);
            memcpy(&bmp[10], &off, 4);
            memcpy(&bmp[14], &hdr, 4);
            int32_t w = spec.width, h = spec.height;
            uint16_t planes = 1, bits = 24;
            memcpy(&bmp[18], &w, 4);
            memcpy(&bmp[22], &h, 4);
            memcpy(&bmp[26], &planes, 2);
            memcpy(&bmp[28], &bits, 2);
            memset(&bmp[30], 0, 4);
            memcpy(&bmp[34], &imgSize, 4);
            memset(&bmp[38], 0, 16);
            WriteText(linux, bmp);
        } else {
            // Any kind other than tif and bmp gets JPEG content, under the extension given.
            WriteJpeg(linux, spec.width, spec.height);
        }
        stored = "%Pic%picfld0000\\" + name;
    }
    // Column names, marks and parameters are three parallel lists: seven fixed entries first, then
    // one per field. Their order must stay the same in all three.
    std::string cols = "PIC_RECNO, CAB_RECNO, PIC_SORT, CON_RECNO, PIC_SAVEPATH, [写真整理フラグ], [写真GUID]";  // code page 932
    std::string marks = "?, ?, ?, ?, ?, ?, ?";
    std::string flag = "0";
    dbms::Params params{id, box, id, con, dbms::Param::TextOrNull(Cp932(stored))};
    std::vector<std::pair<std::string, std::string>> fields;
    for (auto& f : spec.fields) {
        if (f.first == u8"写真整理フラグ") {
            // This column is already among the fixed ones. Its value replaces the default 0, since
            // naming the column twice would make the INSERT fail; for the same reason the fields
            // must not name another fixed column.
            flag = f.second;
            continue;
        }
        fields.push_back(f);
    }
    params.push_back(dbms::Param::TextOrNull(flag));
    params.push_back(std::string("{PHOTO-") + std::to_string(id) + "}");
    for (auto& f : fields) {
        cols += ", [" + Cp932(f.first) + "]";
        marks += ", ?";
        params.push_back(dbms::Param::TextOrNull(Cp932(f.second)));
    }
    dbms::Stmt st(m_db.m_hdbc);
    st.Exec((LPCTSTR)m_db.TranslateSQL(("INSERT INTO PICTURE (" + cols + ") VALUES (" + marks + ")").c_str()), params);
    return id;
}

// Must give the same text that Photo stores, {PHOTO-12} for photo 12, because Link ties photo and
// drawing by these texts and not by record numbers.
std::string PhotoDb::PhotoGuid(long photo) { return "{PHOTO-" + std::to_string(photo) + "}"; }

long PhotoDb::Drawing(long con, const char* title, const std::string& ext, const char* jpName)
{
    long id = Next("DRAFT", "DRA_RECNO");
    // Named after the record, unlike photo files: drawing 3 with ext tif is DRA3.tif. Any other
    // extension gets a JPEG.
    std::string name = "DRA" + std::to_string(id) + "." + ext;
    std::string linux = m_data.path + "/drafld0000/" + name;
    if (ext == "tif")
        WriteTiffG4(linux, 32, 32);
    else
        WriteJpeg(linux, 40, 30);
    dbms::Stmt st(m_db.m_hdbc);
    st.Exec((LPCTSTR)m_db.TranslateSQL(("INSERT INTO DRAFT (DRA_RECNO, CON_RECNO, DCB_RECNO, DRA_SORT, DRA_SAVEPATH, "
                                             "[参考図タイトル], [参考図ファイル日本語名], [参考図GUID]) "
                                             "VALUES (?, ?, 0, ?, ?, ?, ?, ?)")),
            {id, con, id, "%Pic%drafld0000\\" + name, Cp932(title), dbms::Param::TextOrNull(Cp932(jpName)),
             std::string("{DRAW-") + std::to_string(id) + "}"});
    return id;
}

// Adds one row per call, so a drawing shared by two photos takes two calls. The GUIDs are built
// from the numbers without looking up either record.
void PhotoDb::Link(long con, long photo, long drawing)
{
    long id = Next("DRAFTLINK", "DLK_RECNO");
    dbms::Stmt st(m_db.m_hdbc);
    st.Exec((LPCTSTR)m_db.TranslateSQL(("INSERT INTO DRAFTLINK (DLK_RECNO, CON_RECNO, DLK_SORT, [写真GUID], [参考図GUID]) "
                                             "VALUES (?, ?, ?, ?, ?)")),
            {id, con, id, PhotoGuid(photo), std::string("{DRAW-") + std::to_string(drawing) + "}"});
}

namespace {
// An INSERT of a row with its number columns and the given text columns.
void InsertRow(CDatabase& db, const std::string& table, const std::vector<std::pair<std::string, long>>& numbers,
               const std::map<std::string, std::string>& fields)
{
    // At least one number column is needed, because the text columns that follow always start with
    // a comma.
    std::string cols, marks;
    dbms::Params params;
    for (auto& n : numbers) {
        cols += (cols.empty() ? "" : ", ") + n.first;
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(n.second);
    }
    for (auto& f : fields) {
        cols += ", [" + Cp932(f.first) + "]";
        marks += ", ?";
        params.push_back(Cp932(f.second));
    }
    dbms::Stmt st(db.m_hdbc);
    st.Exec((LPCTSTR)db.TranslateSQL(("INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")").c_str()), params);
}
}  // namespace

// A parent of 0 makes a facility; for a building, pass the number this method returned for its
// facility.
long PhotoDb::Facility(long con, long parent, const std::map<std::string, std::string>& fields)
{
    long id = Next("INSTITUTION", "INS_RECNO");
    InsertRow(m_db, "INSTITUTION",
              {{"INS_RECNO", id}, {"CON_RECNO", con}, {"ENT_RECNO", m_business}, {"INS_PARENT", parent}, {"INS_SORT", id}},
              fields);
    return id;
}

long PhotoDb::Route(long con, const std::map<std::string, std::string>& fields)
{
    long id = Next("WATERROUTE", "ROU_RECNO");
    InsertRow(m_db, "WATERROUTE", {{"ROU_RECNO", id}, {"CON_RECNO", con}, {"ENT_RECNO", m_business}, {"ROU_SORT", id}},
              fields);
    return id;
}

CConstruction* PhotoDb::Open(long con)
{
    // Exit and Init make the business read its constructions again, so rows inserted since are
    // found. The business owns the result, which is null for an unknown number; do not keep an
    // earlier pointer across another Open or Construction, as both call Exit.
    m_ent->Exit();
    m_ent->Init(0);
    CConstruction* c = m_ent->FindByID((int)con);
    if (c) c->Init(1, 1);
    return c;
}

// ---- job ----------------------------------------------------------------------------------

std::unique_ptr<CXmlExpJob> MakeJob(CConstruction* con, int photoOnly, const std::string& outWin,
                                    CArray<long, long&>* ids)
{
    auto job = std::make_unique<CXmlExpJob>(photoOnly);
    // The construction must not be null, and it and the id list are handed over by pointer, so
    // both must outlive the job.
    job->construction = con;
    // As the wizard hands it over: the documents in their module's layout.
    job->criterion = photoOnly ? con->GetEnterKbn() : pe::DocumentsStandard(con);
    job->jpegQuality = 80;
    job->photoIds = ids;
    // Comes after the construction and criterion are set, so that the definitions are loaded for
    // this standard.
    job->LoadDefinitions();
    // Copied without a length check, so the path has to fit the job's fixed buffers. Disk root and
    // output root are the same folder here.
    strcpy(job->diskRoot, outWin.c_str());
    strcpy(job->outputRoot, outWin.c_str());
    return job;
}

void DeclareOlderPhotoDtd(CXmlExpJob& job)
{
    // Read before the entries change, as the header lines below still carry the old name:
    // PHOTO04.DTD in quotes becomes PHOTO02.DTD.
    CString declared = job.DtdNameFor("PHOTO");
    for (int i = 0; i < job.indexXmlDefs.GetSize(); ++i)
        if (strcmp(job.indexXmlDefs[i].szXmlFile, "PHOTO") == 0) strcpy(job.indexXmlDefs[i].szDtdName, "PHOTO02");
    CStringArray head;
    // The lines are copied out first because RemoveAll empties the list that is then rebuilt, in
    // the same order.
    head.Copy(job.headerLines.lines);
    job.headerLines.RemoveAll();
    for (int i = 0; i < head.GetSize(); ++i) {
        CString line = head[i];
        line.Replace("\"" + declared + ".DTD\"", "\"PHOTO02.DTD\"");
        job.headerLines.Add(line);
    }
}

// Gives the test module one document for every folder kind the standard
// gathers, under the DTD name the delivery writes for that kind.
void DocumentsFor(ModuleManifest& manifest, CXmlExpJob& job, int onlyKind)
{
    char data[MAX_PATH * 2] = "";
    EXPECT_TRUE(GetDBPath(data, sizeof data));
    char con[32];
    snprintf(con, sizeof con, "/documents/Dlv%05ld/", job.construction ? job.construction->ID() : 0L);
    const std::string folder = win::ToLinuxPath(data) + con;
    int std = (int)job.criterion;
    int kinds[pe::kMaxKinds];
    int n = pe::GatherKinds(std, kinds);
    // Runs one step past the gathered kinds: with three kinds, i = 3 stands for the specification
    // kind, which is added by hand.
    for (int i = 0; i <= n; ++i) {
        int k = i < n ? kinds[i] : pe::kKindSpec;
        // Standard 7 gets a document for the photo kind and none for the specification; for the
        // other standards it is the reverse.
        if (k == pe::kKindPhoto && std != 7) continue;
        if (k == pe::kKindSpec && std == 7) continue;
        if (onlyKind >= 0 && k != onlyKind) continue;
        // The names depend on the module's criterion, so SetCriterion must have been called on the
        // job's module. A kind without a name there is left out.
        CString name = pe::KindName(job.module.m_strCriterion, k);
        if (name.IsEmpty()) continue;
        const pe::FolderRow& row = pe::Row(std, k);
        CString dtd = job.DtdNameFor(row.xml);
        // The job's own definitions come first; the folder table's DTD is used when they name
        // none.
        if (dtd.IsEmpty()) dtd = row.dtd;
        if (*row.xml) manifest.Dtd(name, dtd);
        CString upper = name;
        upper.MakeUpper();
        // The folder is in capitals and the file keeps the name's own case: a kind named Plan lies
        // in PLAN/Plan.pdf.
        fs::create_directories(folder + (LPCTSTR)upper);
        std::string file = folder + (LPCTSTR)upper + "/" + (LPCTSTR)name + ".pdf";
        WriteText(file, "%PDF-1.4 " + std::string((LPCTSTR)name));
        // Delivery names are relative to the kind's folder.
        CString under = *row.sub ? CString(row.sub) + "\\" : CString();
        // Add expects UTF-8 and converts to code page 932 itself, so the name is turned into UTF-8
        // here. A kind Plan with subfolder X is delivered as X\Plan0001.PDF.
        manifest.Add(name, file, Utf8((LPCTSTR)(under + name + "0001.PDF")));
    }
}

}  // namespace pet
