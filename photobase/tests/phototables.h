// Every local table of a photo database, made once per test run on each
// engine and copied for every test that starts from empty tables. The
// tests of the table creation itself build the tables in place.
#pragma once
#include "DBSchema.h"
#include "dbms_testdb.h"

#include <string>

inline dbms_testing::Template PhotoTablesTemplate()
{
    // What the tables come out as: the table definitions and the schema
    // writer (this library), the statements' translation (the database
    // classes) and the engine layer.
    return {"photo",
            dbms_testing::BuildStamp({g_photoTables, RUNTIME_CLASS(CDatabase), dbms_testing::CodeAddress(&dbms::SQLiteConnect)}),
            [](const std::string& connect) {
                CDatabase db;
                if (!db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog)) return false;
                CDBSchema schema;
                bool ok = schema.CreateTables(&db) == 1;
                db.Close();
                return ok;
            }};
}
