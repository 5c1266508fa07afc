// Text and CSV files: the class library's text-file lines, the common
// library's record reader and CSV field splitter, and the import of a business
// master CSV file into a local database.
#include "harness.h"
#include "quiet_ui.h"

#include <DBSchema.h>
#include <DBSystem.h>
#include <StdFile.h>
#include <StrExt.h>
#include <afxdb.h>
#include <dbms/dialect.h>

#include <cstdlib>
#include <vector>

namespace {
CDBSystem* g_system = nullptr;
int g_imports = 0;

void ReadLines(const std::string& path) {
  CStdioFile file;
  if (!file.Open(path.c_str(), CFile::modeRead | CFile::typeText)) return;
  CString line;
  while (file.ReadString(line)) {
    std::vector<char> copy(line.GetLength() + 1);
    memcpy(copy.data(), (LPCTSTR)line, copy.size());
    for (char* field = csvtok(copy.data()); field; field = csvtok(nullptr)) {
    }
  }
}

void ReadRecords(const std::string& path) {
  CStdFile file;
  if (!file.Open(path.c_str(), CFile::modeRead | CFile::typeBinary)) return;
  CString record;
  while (file.ReadString(record)) GetData(record);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietUi();
  const std::string& dir = fuzz::ScratchDir();
  setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
  std::string db = dir + "/HolloMst.db";
  {
    CDatabase schemaDb;
    if (!schemaDb.OpenEx(dbms::SQLiteConnect(db).c_str(), CDatabase::noOdbcDialog)) fuzz::Fail("no database");
    CDBSchema schema;
    if (schema.CreateTables(&schemaDb) != 1) fuzz::Fail("no tables");
    schemaDb.Close();
  }
  if (!dbms::AddDataSource("FuzzCsv", "SQLite3", {"Database=" + db, "Timeout=30000", "SyncPragma=OFF"}))
    fuzz::Fail("no data source");
  g_system = new CDBSystem("FuzzCsv", nullptr, 1);
  if (!CDBSystem::m_pdb) fuzz::Fail("no connection");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietUi();
  std::string path = fuzz::WriteInput(data, size, "master.csv");
  ReadLines(path);
  ReadRecords(path);
  g_system->CreateFromCSV(path.c_str(), 0);
  // Keep the tables small so that every import costs the same.
  if (++g_imports % 64 == 0) {
    CDBSystem::m_pdb->ExecuteSQL("DELETE FROM MASTER");
    CDBSystem::m_pdb->ExecuteSQL("DELETE FROM ENTMASTER");
  }
  return 0;
}
