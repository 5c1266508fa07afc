// A damaged local database file is named when it is opened and when a
// statement meets the damage, and nothing more is written into it.
#include <afxdb.h>

#include "dbms/dialect.h"
#include "run_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using dbms_testing::RunProgram;
using dbms_testing::RunProgramText;

namespace {

const char* const kSqlite = "/usr/bin/sqlite3";
const size_t kPage = 4096;

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Overwrite(const fs::path& p, size_t page, bool bumpCounter)
{
    std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp((std::streamoff)((page - 1) * kPage));
    std::string junk(kPage, '\0');
    for (size_t i = 0; i < kPage; ++i) junk[i] = (char)(i * 37 + page);
    f.write(junk.data(), (std::streamsize)junk.size());
    if (bumpCounter) {
        // A change counter that moved makes an open connection read afresh.
        f.seekp(24);
        f.write("\x7f\x01\x02\x03", 4);
    }
}

// The error text of what a call throws; empty when it throws nothing.
std::string ErrorOf(const std::function<void()>& call)
{
    try {
        call();
        return {};
    } catch (CDBException* e) {
        std::string text = (LPCTSTR)e->m_strError;
        e->Delete();
        return text;
    }
}

std::string OpenError(CDatabase& db, const fs::path& file)
{
    return ErrorOf([&] { db.OpenEx(dbms::SQLiteConnect(file.string()).c_str(), CDatabase::noOdbcDialog); });
}

std::string ExecError(CDatabase& db, const char* sql)
{
    return ErrorOf([&] { db.ExecuteSQL(sql); });
}

std::string QueryError(CDatabase& db, const char* sql)
{
    return ErrorOf([&] {
        CRecordset rs(&db);
        rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly);
        while (!rs.IsEOF()) rs.MoveNext();
    });
}

class DamagedDatabase : public testing::Test {
protected:
    void SetUp() override
    {
        if (access(kSqlite, X_OK) != 0) GTEST_SKIP() << "sqlite3 is not installed";
        dir = fs::temp_directory_path() / ("nxdamage_" + std::to_string(getpid()));
        fs::create_directories(dir);
        base = dir / "base.db";
        RunProgramText({kSqlite, base.string(),
                        "PRAGMA page_size=4096; CREATE TABLE PICTURE (PICNO INTEGER PRIMARY KEY, CABNO INTEGER, "
                        "NAME VARCHAR(100), MEMO TEXT); CREATE INDEX PIC_CAB ON PICTURE (CABNO, NAME);"
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
                        "INSERT INTO PICTURE SELECT i, i % 7, 'photo' || i || '.jpg', hex(randomblob(60)) FROM n;"});
        pages = std::stoul(RunProgram({kSqlite, base.string(), "PRAGMA page_count"}).at(0));
        ASSERT_GT(pages, 60u);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir, base;
    size_t pages = 0;
};

}  // namespace

// Every page overwritten in turn: each file the engine's own check refuses
// is refused at the open with a message that names the file and the
// restore, and the file is left as it was.
TEST_F(DamagedDatabase, OpenRefusesEveryFileTheEngineCheckRefuses)
{
    int refusedByEngine = 0;
    for (size_t page = 2; page <= pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const fs::path file = dir / ("photo" + std::to_string(page) + ".db");
        fs::copy_file(base, file);
        Overwrite(file, page, false);
        const std::string verdict = RunProgramText({kSqlite, file.string(), "PRAGMA integrity_check"});
        const std::string before = Read(file);
        CDatabase db;
        const std::string error = OpenError(db, file);
        if (verdict == "ok\n") {
            EXPECT_EQ(error, "");
        } else {
            ++refusedByEngine;
            EXPECT_NE(error.find("は壊れています"), std::string::npos) << error;
            EXPECT_NE(error.find(file.string()), std::string::npos) << error;
            EXPECT_NE(error.find("バックアップから復元してください"), std::string::npos) << error;
            EXPECT_FALSE(db.IsOpen());
        }
        db.Close();
        EXPECT_EQ(Read(file), before);
        fs::remove(file);
    }
    EXPECT_GT(refusedByEngine, (int)pages / 2);
}

// Damage that comes while a connection is open: the failing read names it,
// and the connection takes no further change.
TEST_F(DamagedDatabase, AStatementThatMeetsDamageStopsEveryChange)
{
    const fs::path file = dir / "photo.db";
    fs::copy_file(base, file);
    CDatabase db;
    ASSERT_EQ(OpenError(db, file), "");
    EXPECT_EQ(ExecError(db, "INSERT INTO PICTURE (PICNO, CABNO) VALUES (9001, 1)"), "");
    db.ExecuteSQL("PRAGMA wal_checkpoint");
    // The table's leaf pages lie after its root: overwrite one of the middle.
    Overwrite(file, pages / 2, true);
    const std::string before = Read(file);
    const std::string read = QueryError(db, "SELECT * FROM PICTURE WHERE MEMO LIKE '%ZZZ%'");
    EXPECT_NE(read.find("は壊れています"), std::string::npos) << read;
    EXPECT_NE(read.find(file.string()), std::string::npos) << read;
    const std::string write = ExecError(db, "INSERT INTO PICTURE (PICNO, CABNO) VALUES (9002, 1)");
    EXPECT_NE(write.find("は壊れています"), std::string::npos) << write;
    db.Close();
    EXPECT_EQ(Read(file), before);
}
