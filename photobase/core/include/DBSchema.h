// Creation of the tables of a local photo database, and the table texts
// for the other database products.
#pragma once
#include <afxdb.h>
#include <afxtempl.h>

#include "FieldInfo.h"

class PHOTOBASE_API CDBSchema {
public:
    CDBSchema();
    ~CDBSchema();

    // The ODBC installer's set-up of a new data source for that window.
    int CreateDataSource(HWND hWnd, const char* dsn);
    int AddDataSource(HWND hWnd, const char* dsn) { return CreateDataSource(hWnd, dsn); }
    // Creates every table of a local database through the data source:
    // 1 when all were created, else 0.
    int CreateDatabase(const char* dsn);
    // The same on a connection that is already open.
    int CreateTables(CDatabase* db);

    // Brings the tables of an existing database to the current layout: adds
    // the columns that came after a table's first layout to the tables that
    // lack them. The number of columns added, or -1 when one could not be.
    int UpgradeTables(CDatabase* db);
    // UpgradeTables once per connection of the process.
    static void UpgradeOnce(CDatabase* db);

    // Fills the type map for a database product name (SQL_DBMS_NAME).
    void SetTypeMap(const char* dbmsName);
    // The CREATE TABLE text of a table and its CREATE INDEX texts, with
    // the current type map.
    CString BuildCreateTable(const char* table, CFieldNameDef& fields, CStringArray& indexes);

private:
    int BuildTable(const char* table, CFieldNameDef& fields);
    CString ColumnType(const FIELDINFO& f);
    void TypeMapOf(CDatabase* db);
    int Execute(const char* sql, BOOL report);

    CMap<short, short, CString, const CString&> m_types;
    CDatabase m_db;
    CDatabase* m_pdb;
    CString m_strKeys;
    CStringArray m_aryIndex;
    BOOL m_bGlobalIndexNames;   // index names are shared by all tables
};
