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

    // Fills the type map for a database product name (SQL_DBMS_NAME).
    void SetTypeMap(const char* dbmsName);
    // The CREATE TABLE text of a table and its CREATE INDEX texts, with
    // the current type map.
    CString BuildCreateTable(const char* table, CFieldNameDef& fields, CStringArray& indexes);

private:
    int BuildTable(const char* table, CFieldNameDef& fields);
    int Execute(const char* sql, BOOL report);

    CMap<short, short, CString, const CString&> m_types;
    CDatabase m_db;
    CDatabase* m_pdb;
    CString m_strKeys;
    CStringArray m_aryIndex;
    BOOL m_bGlobalIndexNames;   // index names are shared by all tables
};
