// Code lists of the public construction records system.
#include "CorinsMst.h"

#include <windows.h>

#include <string>
#include <vector>

#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "win/codepage.h"
#include "win/pathmap.h"

// Registering, opening and removing the data source all go by this one name.
const char* const CCorinsMst::s_szDsn = "HOLLOMASTER";

namespace {

// The master file of the program folder.
const char kMasterFile[] = "HolloMst.db";
const char kDriver[] = "SQLite3";

// One condition of a WHERE clause. Column and operator go into the SQL text as they are, so they
// must be fixed texts of the program; only the value is bound.
struct Cond {
    const char* column;
    const char* op;   // "=" or "<>"
    std::string value;
};

// Appends the code and name columns (positions from 0) of every row that
// meets the conditions, in the given order. Values are bound, never pasted.
int ReadList(CDatabase& db, const CString& table, const char* order, const std::vector<Cond>& conds, int codeCol,
             int nameCol, CStringArray& codes, CStringArray& names)
{
    // An empty table name is how Versioned reports an unusable version, so such a query ends here
    // with 0.
    if (!db.IsOpen() || table.IsEmpty()) return 0;
    CString sql = "SELECT * FROM " + table;
    dbms::Params params;
    for (size_t i = 0; i < conds.size(); ++i) {
        // Two conditions give " WHERE DaiCode = ? AND ChuCode = ?", with the parameters in the
        // same order.
        sql += i == 0 ? " WHERE " : " AND ";
        sql += CString(conds[i].column) + " " + conds[i].op + " ?";
        params.push_back(dbms::Param(conds[i].value));
    }
    if (order && *order) sql += CString(" ORDER BY ") + order;
    try {
        dbms::Stmt st(db.m_hdbc);
        st.Query((LPCTSTR)sql, params);
        // Positions count from 0 here but ODBC columns from 1, hence the + 1. Code and name are
        // added in pairs, so equal indexes belong together; the arrays are not emptied first, and
        // new rows follow what the caller already had.
        while (st.Fetch()) {
            // A column is read once, also when it is both code and name.
            CString code = st.Text(codeCol + 1).c_str();
            codes.Add(code);
            names.Add(codeCol == nameCol ? code : CString(st.Text(nameCol + 1).c_str()));
        }
    } catch (const dbms::Error&) {
        // Rows read before the error stay in the arrays, so the result has to be checked before
        // they are used.
        return 0;
    }
    return 1;
}

// Asks for the name column as both code and name and takes the first row. No row and a failed
// query look the same to the caller: an empty text.
CString ReadName(CDatabase& db, const CString& table, const std::vector<Cond>& conds, int nameCol)
{
    CStringArray codes, names;
    if (!ReadList(db, table, NULL, conds, nameCol, nameCol, codes, names) || names.GetSize() == 0) return CString();
    return names[0];
}

// Building a std::string from a null pointer is undefined, so null becomes an empty text, which is
// then compared like any other value.
std::string Text(const char* s) { return s ? s : ""; }

}  // namespace

// Only registers the data source; until Init has opened it, the lists return 0 and the names are
// empty.
CCorinsMst::CCorinsMst(const char* version)
{
    SetCorinsVer(version);
    RegisterDsn();
}

// The database is closed before its data source is removed.
CCorinsMst::~CCorinsMst()
{
    Exit();
    RemoveDsn();
}

// Table names are put together at each query, so a new version takes effect without opening the
// database again.
void CCorinsMst::SetCorinsVer(const char* version) { m_strVersion = version ? version : ""; }

// An empty version gives the plain table name and "_2" gives "Sekou_2" for "Sekou", while a
// version such as "1-2" gives an empty name.
CString CCorinsMst::Versioned(const char* table) const
{
    // The suffix becomes part of a table name: only letters, digits and "_".
    for (int i = 0; i < m_strVersion.GetLength(); ++i) {
        char c = m_strVersion[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')) return CString();
    }
    return CString(table) + m_strVersion;
}

void CCorinsMst::RemoveDsn() { dbms::RemoveDataSource(s_szDsn); }

// The old entry is removed first, so a path from an earlier registration does not remain. If the
// master file is missing, no entry is left at all.
void CCorinsMst::RegisterDsn()
{
    RemoveDsn();
    std::string path = win::ProgramFolder() + "/" + kMasterFile;
    if (GetFileAttributes(win::ToWindowsPath(path).c_str()) == INVALID_FILE_ATTRIBUTES) return;
    // Attributes are texts of the suite (code page 932); the file system's
    // name is UTF-8.
    dbms::AddDataSource(s_szDsn, kDriver, {"Database=" + win::FromUtf8(path)});
}

// A failed opening is not reported; the database simply stays closed, and the queries then return
// 0 or an empty text. Repeated calls do nothing while it is open.
void CCorinsMst::Init()
{
    if (m_db.IsOpen()) return;
    try {
        m_db.Open(s_szDsn, FALSE, FALSE, "ODBC;", FALSE);
    } catch (CDBException* e) {
        e->Delete();
    }
}

void CCorinsMst::Exit()
{
    if (m_db.IsOpen()) m_db.Close();
}

// The first of four nested levels. Each lower table carries the codes of the levels above in front
// of its own, so the code position moves from 0 to 3 through the four lists, with the name right
// behind it.
int CCorinsMst::GetCatList(CStringArray& codes, CStringArray& names)
{
    return ReadList(m_db, Versioned("DaiBunrui"), "DaiCode", {}, 0, 1, codes, names);
}

// Lists the entries below the given code, not the entry itself; GetCyuList and GetShoList go one
// level deeper each in the same way.
int CCorinsMst::GetDaiList(const char* dai, CStringArray& codes, CStringArray& names)
{
    return ReadList(m_db, Versioned("ChuBunrui"), "DaiCode, ChuCode", {{"DaiCode", "=", Text(dai)}}, 1, 2, codes,
                    names);
}

int CCorinsMst::GetCyuList(const char* dai, const char* chu, CStringArray& codes, CStringArray& names)
{
    return ReadList(m_db, Versioned("SyoBunrui"), "DaiCode, ChuCode, SyoCode",
                    {{"DaiCode", "=", Text(dai)}, {"ChuCode", "=", Text(chu)}}, 2, 3, codes, names);
}

int CCorinsMst::GetShoList(const char* dai, const char* chu, const char* syo, CStringArray& codes,
                           CStringArray& names)
{
    return ReadList(m_db, Versioned("SaiBunrui"), "DaiCode, ChuCode, SyoCode, SaiCode",
                    {{"DaiCode", "=", Text(dai)}, {"ChuCode", "=", Text(chu)}, {"SyoCode", "=", Text(syo)}}, 3, 4,
                    codes, names);
}

// Needs both codes, because the name comes from the second-level table, the same column GetDaiList
// returns. The two methods below follow this with one more code each.
CString CCorinsMst::GetDaiName(const char* dai, const char* chu)
{
    return ReadName(m_db, Versioned("ChuBunrui"), {{"DaiCode", "=", Text(dai)}, {"ChuCode", "=", Text(chu)}}, 2);
}

CString CCorinsMst::GetCyuName(const char* dai, const char* chu, const char* syo)
{
    return ReadName(m_db, Versioned("SyoBunrui"),
                    {{"DaiCode", "=", Text(dai)}, {"ChuCode", "=", Text(chu)}, {"SyoCode", "=", Text(syo)}}, 3);
}

CString CCorinsMst::GetShoName(const char* dai, const char* chu, const char* syo, const char* sai)
{
    return ReadName(m_db, Versioned("SaiBunrui"),
                    {{"DaiCode", "=", Text(dai)},
                     {"ChuCode", "=", Text(chu)},
                     {"SyoCode", "=", Text(syo)},
                     {"SaiCode", "=", Text(sai)}},
                    4);
}

// From here to GetKouNameFromKeiCode the tables carry no version suffix, so these queries work
// even when the version is unusable.
int CCorinsMst::GetKouList(CStringArray& codes, CStringArray& names)
{
    return ReadList(m_db, "Kousyu", "KouCode", {}, 0, 1, codes, names);
}

CString CCorinsMst::GetKouName(const char* kou) { return ReadName(m_db, "Kousyu", {{"KouCode", "=", Text(kou)}}, 1); }

int CCorinsMst::GetKeiList(const char* kou, CStringArray& codes, CStringArray& names)
{
    return ReadList(m_db, "KohoKeishiki", "KouCode, KeiCode", {{"KouCode", "=", Text(kou)}}, 1, 2, codes, names);
}

CString CCorinsMst::GetKeiName(const char* kou, const char* kei)
{
    std::vector<Cond> conds;
    // A null code drops the condition, and the first row with the given KeiCode in any group is
    // taken. An empty text is still a condition.
    if (kou) conds.push_back({"KouCode", "=", kou});
    conds.push_back({"KeiCode", "=", Text(kei)});
    return ReadName(m_db, "KohoKeishiki", conds, 2);
}

// Works in two steps: the KouCode is read from column 0 of the row with this KeiCode, then looked
// up in Kousyu. Without the test in between, an unknown code would be searched as an empty
// KouCode.
CString CCorinsMst::GetKouNameFromKeiCode(const char* kei)
{
    CString kou = ReadName(m_db, "KohoKeishiki", {{"KeiCode", "=", Text(kei)}}, 0);
    if (kou.IsEmpty()) return CString();
    return ReadName(m_db, "Kousyu", {{"KouCode", "=", (LPCTSTR)kou}}, 1);
}

// Both levels share one table: rows with CityCode "000" form the upper list, and the remaining
// rows are left to GetSikList.
int CCorinsMst::GetKenList(CStringArray& codes, CStringArray& names)
{
    return ReadList(m_db, Versioned("Sekou"), "KenCode", {{"CityCode", "=", "000"}}, 0, 2, codes, names);
}

// Leaves out the "000" row, which would otherwise appear among its own subentries.
int CCorinsMst::GetSikList(const char* ken, CStringArray& codes, CStringArray& names)
{
    return ReadList(m_db, Versioned("Sekou"), "KenCode, CityCode",
                    {{"KenCode", "=", Text(ken)}, {"CityCode", "<>", "000"}}, 1, 2, codes, names);
}

// Built like GetKenList, but here the upper rows are marked by RivCode "0". The comparison is with
// text, so "000" would not match.
int CCorinsMst::GetKwKenList(CStringArray& codes, CStringArray& names)
{
    return ReadList(m_db, "Harbo", "KenCode", {{"RivCode", "=", "0"}}, 0, 2, codes, names);
}

// The counterpart of GetKwKenList: the rows of one KenCode without its "0" row.
int CCorinsMst::GetKwRivList(const char* ken, CStringArray& codes, CStringArray& names)
{
    return ReadList(m_db, "Harbo", "KenCode, RivCode", {{"KenCode", "=", Text(ken)}, {"RivCode", "<>", "0"}}, 1, 2,
                    codes, names);
}

// A flat list without levels or version; GetBunList reads its own table in the same way.
int CCorinsMst::GetGyoList(CStringArray& codes, CStringArray& names)
{
    return ReadList(m_db, "KojiSyurui", "Code", {}, 0, 1, codes, names);
}

CString CCorinsMst::GetGyoName(const char* code) { return ReadName(m_db, "KojiSyurui", {{"Code", "=", Text(code)}}, 1); }

int CCorinsMst::GetBunList(CStringArray& codes, CStringArray& names)
{
    return ReadList(m_db, "KojiBunya", "Code", {}, 0, 1, codes, names);
}

CString CCorinsMst::GetBunName(const char* code) { return ReadName(m_db, "KojiBunya", {{"Code", "=", Text(code)}}, 1); }
