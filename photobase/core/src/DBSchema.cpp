#include "DBSchema.h"

#include <string.h>

#include <set>
#include <string>

#include "LaneGuards.h"
#include "Recset.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "dbms/setup.h"

namespace {

// The tables of a local database in creation order.
const char* const kLocalTables[] = {"CONSTRUCTION", "INSTITUTION", "CABINET", "PICTURE", "ENTERPRISE", "ALBUM",
                                    "MASTER",       "ENTMASTER",   "DRAFTLINK", "DRAFT", "DRAFTCAB",  "RESERVE",
                                    "WATERROUTE",   "REGTABLE",    "COUNTTABLE", "USERTABLE", NULL};

const char* const kCountRows[] = {"PICTURE", "CABINET", "CONSTRUCTION", "ENTERPRISE",
                                  "ALBUM",   "ENTMASTER", "MASTER", "REGTABLE", NULL};

// Columns that came after the first layout of their table, oldest first.
// They stand at the end of their column table, so that the positions of
// the older columns stay what backups and exports of that layout hold.
struct AddedColumn {
    const char* table;
    const char* column;
};
const AddedColumn kAddedColumns[] = {
    {"PICTURE", "提出頻度写真"},
};

// Whether the table has the column (1) or not (0), read from the columns
// of an empty result; -1 when the table cannot be read.
int HasColumn(CDatabase* db, const char* table, const char* column)
{
    CRecset rs(db);
    CString sql;
    sql.Format("SELECT * FROM %s WHERE 1 = 0", table);
    try {
        if (!rs.Open(sql)) return -1;
    } catch (CDBException* e) {
        e->Delete();
        return -1;
    }
    bool found = false;
    for (short i = 0; i < rs.GetODBCFieldCount() && !found; ++i) {
        CODBCFieldInfo info;
        rs.GetODBCFieldInfo(i, info);
        found = info.m_strName.CompareNoCase(column) == 0;
    }
    rs.RClose();
    return found ? 1 : 0;
}

CFieldNameDef* FieldsOf(const char* table)
{
    for (const TABLEDEF* t = g_photoTables; t->name; ++t)
        if (strcmp(t->name, table) == 0) return t->fields;
    return NULL;
}

}  // namespace

CDBSchema::CDBSchema() : m_pdb(NULL), m_bGlobalIndexNames(FALSE)
{
    m_types.InitHashTable(17);
}

CDBSchema::~CDBSchema()
{
    if (m_db.IsOpen()) m_db.Close();
}

int CDBSchema::CreateDataSource(HWND hWnd, const char* dsn)
{
    return dbms::SQLCreateDataSource(hWnd, dsn) ? 1 : 0;
}

void CDBSchema::SetTypeMap(const char* dbmsName)
{
    CString name = dbmsName ? dbmsName : "";
    CString upper = name;
    upper.MakeUpper();
    m_types.RemoveAll();
    m_bGlobalIndexNames = FALSE;
    if (name.Find("ACCESS") >= 0) {
        m_types[SQL_VARCHAR] = "varchar";
        m_types[SQL_INTEGER] = "int";
        m_types[SQL_SMALLINT] = "smallint";
        m_types[SQL_LONGVARBINARY] = "longbinary";
        m_types[SQL_DOUBLE] = "float";
        m_types[SQL_BIT] = "bit";
        m_types[SQL_LONGVARCHAR] = "LONGTEXT";
    } else if (name.Find("Oracle") >= 0) {
        m_types[SQL_VARCHAR] = "varchar2";
        m_types[SQL_INTEGER] = "number(10,0)";
        m_types[SQL_SMALLINT] = "number(5,0)";
        m_types[SQL_LONGVARBINARY] = "long raw";
        m_types[SQL_DOUBLE] = "double precision";
        m_types[SQL_BIT] = "bit";
        m_types[SQL_LONGVARCHAR] = "clob";   // long texts keep their full size
    } else if (name.Find("Microsoft SQL Server") >= 0) {
        m_types[SQL_VARCHAR] = "varchar";
        m_types[SQL_INTEGER] = "int";
        m_types[SQL_SMALLINT] = "smallint";
        m_types[SQL_LONGVARBINARY] = "image";
        m_types[SQL_DOUBLE] = "float";
        m_types[SQL_BIT] = "bit";
        m_types[SQL_LONGVARCHAR] = "text";
    } else if (upper.Find("SQLITE") >= 0) {
        // The local database: what the Access map gives, in SQLite's words.
        m_types[SQL_VARCHAR] = "varchar";
        m_types[SQL_INTEGER] = "int";
        m_types[SQL_SMALLINT] = "smallint";
        m_types[SQL_LONGVARBINARY] = "blob";
        m_types[SQL_DOUBLE] = "float";
        m_types[SQL_BIT] = "bit";
        m_types[SQL_LONGVARCHAR] = "text";
        m_types[SQL_NUMERIC] = "numeric";
        m_bGlobalIndexNames = TRUE;
    } else if (upper.Find("POSTGRES") >= 0) {
        m_types[SQL_VARCHAR] = "varchar";
        m_types[SQL_INTEGER] = "integer";
        m_types[SQL_SMALLINT] = "smallint";
        m_types[SQL_LONGVARBINARY] = "bytea";
        m_types[SQL_DOUBLE] = "float8";
        m_types[SQL_BIT] = "boolean";
        m_types[SQL_LONGVARCHAR] = "text";
        m_types[SQL_NUMERIC] = "numeric";
        m_bGlobalIndexNames = TRUE;
    } else {
        m_types[SQL_VARCHAR] = "varchar";
        m_types[SQL_INTEGER] = "int";
        m_types[SQL_SMALLINT] = "smallint";
        m_types[SQL_LONGVARBINARY] = "long binary";
        m_types[SQL_DOUBLE] = "float";
        m_types[SQL_BIT] = "bit";
        m_types[SQL_LONGVARCHAR] = "text";
    }
}

CString CDBSchema::ColumnType(const FIELDINFO& f)
{
    CString type;
    m_types.Lookup(f.SQLTyp(), type);
    if (f.SQLLen() >= 0) type.AppendFormat("(%d)", f.SQLLen());
    return type;
}

void CDBSchema::TypeMapOf(CDatabase* db)
{
    char name[256] = {0};
    SQLSMALLINT len = 0;
    SQLGetInfo(db->m_hdbc, SQL_DBMS_NAME, name, sizeof name, &len);
    SetTypeMap(name);
}

CString CDBSchema::BuildCreateTable(const char* table, CFieldNameDef& fields, CStringArray& indexes)
{
    m_strKeys.Empty();
    m_aryIndex.RemoveAll();
    CString columns;
    for (int i = 0; i < fields.GetSize(); ++i) {
        FIELDINFO& f = fields[i];
        if (i > 0) columns += ",";
        columns += "[";
        columns += f.Name();
        columns += "] ";
        columns += ColumnType(f);
        if (f.SQLKey() == 1) {
            if (!m_strKeys.IsEmpty()) m_strKeys += ",";
            m_strKeys += f.Name();
        } else if (f.SQLKey() == 2) {
            m_aryIndex.Add(f.Name());
        }
    }
    CString sql = "CREATE TABLE ";
    sql += table;
    sql += " (" + columns;
    if (!m_strKeys.IsEmpty()) {
        CString keys;
        // Key columns in brackets, so that names with signs stay one name.
        int start = 0;
        CString k;
        while (!(k = m_strKeys.Tokenize(",", start)).IsEmpty() || start >= 0) {
            if (start < 0) break;
            if (!keys.IsEmpty()) keys += ",";
            keys += "[" + k + "]";
        }
        sql += ",CONSTRAINT ";
        sql += table;
        sql += "_PK PRIMARY KEY(" + keys + ")";
    }
    sql += ")";
    indexes.RemoveAll();
    for (int i = 0; i < m_aryIndex.GetSize(); ++i) {
        CString name = m_aryIndex[i] + "_IND";
        // Engines whose index names are shared by all tables get the table
        // name in front, so that CON_RECNO can be indexed in every table.
        if (m_bGlobalIndexNames) name = CString(table) + "_" + name;
        CString idx;
        idx.Format("CREATE INDEX [%s] ON %s([%s])", (LPCTSTR)name, table, (LPCTSTR)m_aryIndex[i]);
        indexes.Add(idx);
    }
    return sql;
}

int CDBSchema::Execute(const char* sql, BOOL report)
{
    try {
        m_pdb->ExecuteSQL(sql);
        return 1;
    } catch (CDBException* e) {
        if (report) AfxReportErrorText(e->m_strError, 0 /* MB_OK */);
        e->Delete();
        return 0;
    }
}

int CDBSchema::BuildTable(const char* table, CFieldNameDef& fields)
{
    CStringArray indexes;
    CString create = BuildCreateTable(table, fields, indexes);
    CString drop = "DROP TABLE ";
    drop += table;
    Execute(drop, FALSE);
    int ok = Execute(create, TRUE);
    // A table that could not be created fails even when its indexes follow.
    if (!ok) return 0;
    for (int i = 0; i < indexes.GetSize(); ++i)
        if (!Execute(indexes[i], TRUE)) return 0;
    return 1;
}

int CDBSchema::CreateTables(CDatabase* db)
{
    if (!db || !db->IsOpen()) return 0;
    m_pdb = db;
    TypeMapOf(db);
    for (const char* const* t = kLocalTables; *t; ++t) {
        CFieldNameDef* fields = FieldsOf(*t);
        if (!fields || !BuildTable(*t, *fields)) return 0;
        if (strcmp(*t, "COUNTTABLE") == 0) {
            try {
                dbms::Stmt st(db->m_hdbc);
                for (const char* const* r = kCountRows; *r; ++r)
                    st.Exec("INSERT INTO COUNTTABLE (TABLE_NAME) VALUES (?)", {*r});
            } catch (const dbms::Error&) {
                return 0;
            }
        }
    }
    // On a server, what a user's login may write outside the programs is
    // held to what the programs let that user write (nothing on a file).
    return InstallLaneGuards(db);
}

int CDBSchema::CreateDatabase(const char* dsn)
{
    std::string why;
    if (!dsn || !dbms::CheckDataSourceName(dsn, &why)) {
        if (dsn) AfxReportErrorText(why.c_str(), 0x10 /* MB_ICONSTOP */);
        return 0;
    }
    CString connect;
    connect.Format("DSN=%s", dsn);
    if (!m_db.OpenEx(connect, CDatabase::noOdbcDialog)) return 0;
    int ok = CreateTables(&m_db);
    m_db.Close();
    return ok;
}

int CDBSchema::UpgradeTables(CDatabase* db)
{
    if (!db || !db->IsOpen()) return -1;
    m_pdb = db;
    TypeMapOf(db);
    int added = 0;
    for (const AddedColumn& a : kAddedColumns) {
        CFieldNameDef* fields = FieldsOf(a.table);
        int i = fields ? fields->FindIndex(a.column) : -1;
        if (i < 0) continue;
        // A table that has the column already, or that cannot be read, stays.
        if (HasColumn(db, a.table, a.column) != 0) continue;
        CString alter;
        alter.Format("ALTER TABLE %s ADD [%s] %s", a.table, a.column, (LPCTSTR)ColumnType((*fields)[i]));
        if (!Execute(alter, FALSE)) return -1;
        ++added;
    }
    return added;
}

void CDBSchema::UpgradeOnce(CDatabase* db)
{
    if (!db || !db->IsOpen()) return;
    // A connection is known by its object, its handle and its connect text,
    // so that a later connection in the same place is still checked.
    static std::set<std::string> done;
    CString key;
    key.Format("%p|%p|", (const void*)db, (const void*)db->m_hdbc);
    key += db->GetConnect();
    if (!done.insert((LPCTSTR)key).second) return;
    CDBSchema schema;
    schema.UpgradeTables(db);
}
