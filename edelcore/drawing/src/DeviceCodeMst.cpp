// The machine code master.
#include "DeviceCodeMst.h"

#include <PathFunc.h>
#include <TokenEx.h>
#include <afxwin.h>

#include <string>
#include <vector>

#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "win/codepage.h"
#include "win/pathmap.h"

// All objects of the class use this one name: the constructor replaces the registration and the
// destructor removes it.
const char* const CDeviceCodeMst::s_szDsn = "DEVICECODE_MASTER";

namespace {

const char kDriver[] = "SQLite3";
const char kWaterGate[] = "水門設備";
const char kKindTable[] = "設備工事種類";
const char kMajorPrefix[] = "設備大分類_";

CString MasterPath()
{
    CString home = GetHomeDir();
    CutBackslash(home);
    return home + "\\MastSet\\DeviceCodeMst.db";
}

bool MasterExists() { return ExistPath(MasterPath(), 0) == 1; }

// One "column = ?" condition of ReadPairs; several are joined with AND.
struct Filter {
    const char* column;
    CString value;
};

// Reads the name and symbol columns (1-based; symbolCol 0: none) of every
// row that meets the filters, skipping a row whose name repeats the name
// last added. The table name is quoted; values are bound.
int ReadPairs(CDatabase& db, const CString& table, const std::vector<Filter>& filters, int nameCol, int symbolCol,
              CStringArray& names, CStringArray* symbols)
{
    // Returning 0 for a closed database lets callers go without a check of their own.
    if (!db.IsOpen()) return 0;
    try {
        const dbms::Dialect& dialect = db.GetDialect();
        std::string sql = "SELECT * FROM " + dialect.QuoteIdent((LPCTSTR)table);
        dbms::Params params;
        // Filters on a and b give "WHERE a = ? AND b = ?". The values are pushed in the same pass,
        // so their order matches the question marks.
        for (size_t i = 0; i < filters.size(); ++i) {
            sql += i == 0 ? " WHERE " : " AND ";
            sql += dialect.QuoteIdent(filters[i].column) + " = ?";
            params.push_back(dbms::Param(std::string((LPCTSTR)filters[i].value)));
        }
        dbms::Stmt st(db.m_hdbc);
        st.Query(sql, params);
        CString last;
        bool any = false;
        while (st.Fetch()) {
            CString name = st.Text(nameCol).c_str();
            // Only neighbouring repeats are dropped: A, A, B, A gives A, B, A. The flag keeps a
            // first row whose name is empty, which would otherwise equal the initial value of
            // last.
            if (any && name == last) continue;
            names.Add(name);
            // An empty symbol is added when there is no symbol column, so that both arrays keep
            // the same indexes.
            if (symbols) symbols->Add(symbolCol > 0 ? CString(st.Text(symbolCol).c_str()) : CString());
            last = name;
            any = true;
        }
    } catch (const dbms::Error&) {
        // Rows read before the failure stay in the arrays, so callers must go by the result and
        // not by the array size.
        return 0;
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
    return 1;
}

// The major class name of an entry "symbol-name" after its last "-" (empty
// without a "-" after the first character), for the shared classes of the
// water gate works.
CString SharedMajor(const CString& major)
{
    // "A-電源設備" gives "電源設備", while "電源設備" alone gives an empty text. An empty result sends the
    // callers to the tables of the water gate works.
    int dash = major.ReverseFind('-');
    if (dash < 1) return CString();
    CString t = major.Mid(dash + 1);
    if (t == "遠隔監視操作制御設備" || t == "電源設備" || t == "除塵設備") return t;
    return CString();
}

}  // namespace

CDeviceCodeMst::CDeviceCodeMst()
{
    // Clears a registration left under this name before the new one is made. Without the master
    // file none is made, and Init reports the missing file.
    dbms::RemoveDataSource(s_szDsn);
    if (MasterExists()) {
        std::string path;
        win::ResolvePath(MasterPath(), path);
        // Attributes are texts of the suite (code page 932); the file
        // system's name is UTF-8.
        dbms::AddDataSource(s_szDsn, kDriver, {"Database=" + win::FromUtf8(path)});
    }
}

CDeviceCodeMst::~CDeviceCodeMst()
{
    // The connection is closed before its data source is removed.
    Exit();
    dbms::RemoveDataSource(s_szDsn);
}

// A second call on an open database does nothing. A missing file is reported to the user, but a
// failed open is silent and shows only in m_db staying closed and the getters returning 0.
void CDeviceCodeMst::Init()
{
    if (m_db.IsOpen()) return;
    if (!MasterExists()) {
        AfxMessageBox("DeviceCodeMst.dbが存在しません。");
        return;
    }
    try {
        m_db.Open(s_szDsn, FALSE, FALSE, "ODBC;", FALSE);
    } catch (CException* e) {
        e->Delete();
    }
}

void CDeviceCodeMst::Exit()
{
    if (m_db.IsOpen()) m_db.Close();
}

int CDeviceCodeMst::GetSetubiList(CStringArray& kinds)
{
    return ReadPairs(m_db, kKindTable, {}, 1, 0, kinds, nullptr);
}

// A works kind becomes part of a table name only when the master lists it.
static bool KnownKind(CDeviceCodeMst& mst, const CString& kind)
{
    CStringArray kinds;
    if (kind.IsEmpty() || !mst.GetSetubiList(kinds)) return false;
    for (INT_PTR i = 0; i < kinds.GetSize(); ++i)
        if (kinds[i] == kind) return true;
    return false;
}

int CDeviceCodeMst::GetShisetuDai(CString kind, CStringArray& names, CStringArray& symbols)
{
    if (!m_db.IsOpen() || !KnownKind(*this, kind)) return 0;
    // A works kind's table holds major class, machine and detail in one row, as column pairs 1-2,
    // 3-4 and 5-6. The major class therefore repeats over neighbouring rows, which ReadPairs folds
    // into one entry.
    return ReadPairs(m_db, kMajorPrefix + kind, {}, 1, 2, names, &symbols);
}

int CDeviceCodeMst::GetSetubiShouList(CString kind, CStringArray& names, CStringArray& symbols)
{
    // The kind is only compared and never put into the table name, so it needs no lookup. An empty
    // or unknown kind gets the general list.
    CString table = kind == kWaterGate ? "設備小分類_水門設備" : "設備小分類";
    return ReadPairs(m_db, table, {}, 1, 2, names, &symbols);
}

int CDeviceCodeMst::GetDeviceName(CString kind, CString major, CStringArray& names, CStringArray& symbols)
{
    // Water gate works keep their machines in one table that is not divided by major class. Their
    // three shared classes are read from the common table instead, filtered by class.
    if (kind == kWaterGate) {
        CString shared = SharedMajor(major);
        if (shared.IsEmpty()) return ReadPairs(m_db, "機器名_水門設備", {}, 1, 2, names, &symbols);
        return ReadPairs(m_db, "共通施設", {{"設備大分類", shared}}, 3, 4, names, &symbols);
    }
    if (!m_db.IsOpen() || !KnownKind(*this, kind)) return 0;
    return ReadPairs(m_db, kMajorPrefix + kind, {{"設備大分類", major}}, 3, 4, names, &symbols);
}

int CDeviceCodeMst::GetSyousai(CString kind, CString major, CString machine, CStringArray& names,
                               CStringArray& symbols)
{
    // Makes the same choice of table as GetDeviceName, with the machine as a further filter. The
    // water gate detail table has its name and symbol in columns 2 and 3, not 5 and 6.
    if (kind == kWaterGate) {
        CString shared = SharedMajor(major);
        if (shared.IsEmpty()) return ReadPairs(m_db, "詳細名_水門設備", {{"機器名", machine}}, 2, 3, names, &symbols);
        return ReadPairs(m_db, "共通施設", {{"設備大分類", shared}, {"機器名", machine}}, 5, 6, names, &symbols);
    }
    if (!m_db.IsOpen() || !KnownKind(*this, kind)) return 0;
    return ReadPairs(m_db, kMajorPrefix + kind, {{"設備大分類", major}, {"機器名", machine}}, 5, 6, names, &symbols);
}

// Tries the works kinds in list order and takes the first whose table has the code's first two
// bytes as a major class symbol. Returns 0 only when the kinds cannot be read; without a match it
// returns 1 and leaves kind and major untouched, so callers must test kind.
int CDeviceCodeMst::GetSetubishuruiSetubidai(CString code, CString& kind, CString& major)
{
    CStringArray kinds;
    if (!GetSetubiList(kinds)) return 0;
    CString symbol = code.Left(2);
    for (INT_PTR i = 0; i < kinds.GetSize(); ++i) {
        // Fresh arrays for each kind, so that index 0 below belongs to the kind being tried.
        CStringArray names, symbols;
        // A works kind without its table is passed over.
        if (!ReadPairs(m_db, kMajorPrefix + kinds[i], {{"記号(設備大分類)", symbol}}, 1, 2, names, &symbols)) continue;
        if (names.GetSize() > 0) {
            kind = kinds[i];
            major = symbols[0] + "-" + names[0];
            return 1;
        }
    }
    return 1;
}
