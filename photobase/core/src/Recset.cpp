/*
 * Wraps CRecordset so that callers can read and write fields by name or index without managing
 * edits themselves. Opening a query caches its column names, types and number widths, and the
 * field methods look them up there. Setting a field starts an edit if none is running and marks
 * the row as modified; Dispose then writes it before the recordset moves, is read again or closes.
 * New numbered rows are made under a table lock inside a transaction. Many methods turn database
 * errors into return codes, but Open, RClose and Dispose pass them on.
 */
#include "Recset.h"

#include <afxwin.h>

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "DBSystem.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "Normalise.h"

IMPLEMENT_DYNAMIC(CRecset, CRecordset)

namespace {

// ODBC type codes. NUMERIC (2), DECIMAL (3) and BIGINT (-5) count as text because GetFieldValue
// and SetFieldValue carry them in a CString; the others are the character types.
bool IsTextType(short t) { return t == 1 || t == 2 || t == 3 || t == 12 || t == -5 || t == -1; }
// INTEGER and SMALLINT only. BIT and TINYINT belong to none of the three groups, so the typed
// GetField overloads return 0 for them.
bool IsIntType(short t) { return t == 4 || t == 5; }
bool IsBinType(short t) { return t == -2 || t == -3 || t == -4; }

// User text is normalised before it is stored.
void NormaliseText(CString& s)
{
    // Works in place. If the common library or its function was not found, the text stays as it
    // was.
    PbConvStdString(s);
}

// A pair of column names, the one in the older layout and the one that replaces it.
struct RENAME {
    const char* oldName;
    const char* newName;
};
// The NULL pair ends the search. Some pairs differ only in a full-width or half-width digit, which
// strcmp treats as different names.
const RENAME s_renames[] = {
    {"河川路線名等", "路線水系名等"},     {"工事箇所", "住所1"},
    {"発注者大分類", "発注者-大分類"},   {"発注者中分類", "発注者-中分類"},
    {"発注者小分類", "発注者-小分類"},   {"請負者備考", "予備1"},
    {"写真ファイル名", "写真ファイル日本語名"}, {"写真大分類", "写真-大分類"},
    {"工種区分予備１", "工種区分予備1"}, {"工種区分予備２", "工種区分予備2"},
    {"工種区分予備３", "工種区分予備3"}, {"撮影情報予備", "撮影情報予備1"},
    {"施工管理値予備", "施工管理値予備1"}, {"写真情報予備１", "写真情報予備1"},
    {"写真情報予備２", "写真情報予備2"}, {"写真情報予備３", "写真情報予備3"},
    {NULL, NULL}};

// Tables whose rows get their SYS_FLAG reset when a field is set. The list ends with NULL, and
// names must match exactly, including case.
const char* const s_markedTables[] = {"CONSTRUCTION", "CABINET", "PICTURE", "ENTERPRISE",
                                      "ALBUM",        "DRAFT",   "ENTMASTER", "MASTER", NULL};

}  // namespace

// Resetting the backup flag is on from the start; m_bClearBackup turns it off.
CRecset::CRecset(CDatabase* pDatabase)
    : CRecordset(pDatabase), m_bBound(0), m_bClearBackup(1), m_nDefOptions(0), m_nFieldGetType(0),
      m_bModified(0), m_bEditing(0), m_bLockingMode(0), m_bInTrans(0), m_bOwnTrans(FALSE)
{
    m_nDefaultType = dynaset;
    m_nFields = 0;
}

// A pending edit is still written here. No exception may leave a destructor, so a failure is
// dropped.
CRecset::~CRecset()
{
    try {
        RClose();
    } catch (CException* e) {
        e->Delete();
    }
    // Runs after the close, so a row written just above is also undone if its transaction was
    // started by this recordset and not committed.
    if (m_bInTrans) RollbackTrans();
}

// Without a statement handle of its own, the error is read from the recordset's handle.
void CRecset::ThrowDBException(RETCODE nRetCode, HSTMT hstmt)
{
    AfxThrowDBException(nRetCode, m_pDatabase, hstmt != SQL_NULL_HSTMT ? hstmt : m_hstmt);
}

BOOL CRecset::IsBackupMarkedTable(const char* table)
{
    if (!table) return FALSE;
    for (const char* const* p = s_markedTables; *p; ++p)
        if (strcmp(*p, table) == 0) return TRUE;
    return FALSE;
}

void CRecset::ChangeSelectPrase(CString& sql)
{
    // A SELECT of one of the lock tables inside this recordset's
    // transaction takes the table's exclusive lock until the transaction
    // ends. The engine's dialect takes the lock; the text stays as it is.
    if (!m_bInTrans || sql.Left(6) != "SELECT") return;
    // The names are searched anywhere in the text, so a join of two of these tables locks both. If
    // a lock fails, the SELECT still runs.
    static const char* const kTables[] = {"COUNTTABLE", "ENTERPRISE", "CONSTRUCTION"};
    for (const char* t : kTables) {
        if (sql.Find(t) >= 0) {
            try {
                m_pDatabase->GetDialect().LockTable(m_pDatabase->m_hdbc, t);
            } catch (const dbms::Error&) {
            }
        }
    }
}

// Returns 1 when open and 0 when refused; a database error is thrown, and the caller must Delete
// it.
int CRecset::Open(const char* sql)
{
    if (IsOpen()) return 0;   // nothing runs on an open recordset
    CString text = sql ? sql : "";
    // The lock has to be taken before the query runs, so that the rows are read under it.
    ChangeSelectPrase(text);
    m_bBound = 0;
    try {
        if (!CRecordset::Open(m_nDefaultType, text, m_nDefOptions)) return 0;
    } catch (CDBException* e) {
        // A lost server connection: the program's main window is told, so
        // that it can react, and the error still goes to the caller.
        if (dbms::IsLinkFailure((LPCTSTR)e->m_strSqlState)) {
            CWnd* main = AfxGetMainWnd();
            // SendMessage returns only after the window has handled the message, so the program
            // has reacted before the caller sees the error.
            if (main && main->GetSafeHwnd()) main->SendMessage(WM_USER + 4, 0, 0);
            if (CDBSystem::s_pfnLinkLost) CDBSystem::s_pfnLinkLost();
        }
        // Closing here leaves the object ready for another Open after the error.
        CRecordset::Close();
        m_nFields = 0;
        throw;
    }
    m_bBound = 1;
    m_bModified = m_bEditing = 0;
    // Needs the open result, as the number of columns and their descriptions come from it.
    CacheColumns();
    return 1;
}

int CRecset::OpenOnRow(const CRecset& source, long row, const char* sql)
{
    if (IsOpen()) return 0;
    CString text = sql ? sql : "";
    ChangeSelectPrase(text);
    m_bBound = 0;
    if (!CRecordset::OpenOnRow(source, row, text, m_nDefaultType, m_nDefOptions)) return 0;
    m_bBound = 1;
    m_bModified = m_bEditing = 0;
    // The same columns as the source's (CRecordset::OpenOnRow copies them);
    // the number-column widths also depend on the table.
    m_nLastIndex = -1;
    // The cached columns are shared, not copied. That works because nothing changes them once
    // CacheColumns has built them; the search position m_nLastIndex is kept per recordset.
    if (source.m_cols && source.GetTableName() == GetTableName())
        m_cols = source.m_cols;
    else
        CacheColumns();
    return 1;
}

// Builds a fresh object and hands it over at the end, so recordsets that share the old one keep it
// unchanged.
void CRecset::CacheColumns()
{
    auto c = std::make_shared<Columns>();
    c->types.assign(m_nFields, 0);
    c->widths.assign(m_nFields, 0);
    c->names.assign(m_nFields, std::string());
    for (short i = 0; i < (short)m_nFields; ++i) {
        CODBCFieldInfo info;
        GetODBCFieldInfo(i, info);
        c->types[i] = info.m_nSQLType;
        c->names[i] = (LPCTSTR)info.m_strName;
    }
    // The index keys are views into the names vector, so each name must be in place before this
    // point; changing one later would leave its key dangling. For columns A, B, A the marks become
    // 1, 1, 0.
    c->first.assign(m_nFields, 0);
    m_nLastIndex = -1;
    for (short i = 0; i < (short)m_nFields; ++i)   // the first of equal names wins
        c->first[i] = c->index.emplace(std::string_view(c->names[i]), i).second ? 1 : 0;
    auto flag = c->index.find("SYS_FLAG");
    if (flag != c->index.end()) c->sysFlag = flag->second;
    // Number columns kept as text have a fixed width. The list may be NULL for a table without
    // such columns, and columns that this query did not select are skipped.
    const STRNUMINFO* p = FindStrNumTable(GetTableName());
    for (; p && p->column; ++p) {
        auto it = c->index.find(p->column);
        if (it != c->index.end()) c->widths[it->second] = p->width;
    }
    m_cols = std::move(c);
}

// Selects the picture columns by name to leave out PIC_IMAGE. Column positions therefore differ
// from those of SELECT *, so fields should be addressed by name.
int CRecset::OpenNoImagePic()
{
    CString sql = "SELECT ";
    bool first = true;
    for (int i = 0; i < tblPicture.GetSize(); ++i) {
        if (strcmp(tblPicture[i].Name(), "PIC_IMAGE") == 0) continue;
        if (!first) sql += ",";
        sql += "[";
        sql += tblPicture[i].Name();
        sql += "]";
        first = false;
    }
    sql += " FROM PICTURE";
    return Open(sql);
}

// Writes a pending edit first, since the new read would drop it. The column cache is kept, as the
// query is the same.
int CRecset::ReOpen()
{
    if (!IsOpen() || !CanAppend()) return 0;
    try {
        Dispose();
        Requery();
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    m_bModified = m_bEditing = 0;
    return 1;
}

// Writes a pending edit before closing. If that fails, the recordset is closed all the same and
// the error goes on to the caller.
void CRecset::RClose()
{
    if (!IsOpen()) return;
    try {
        Dispose();
    } catch (CDBException*) {
        CRecordset::Close();
        m_bBound = 0;
        m_nFields = 0;
        m_bModified = m_bEditing = 0;
        throw;
    }
    CRecordset::Close();
    m_bBound = 0;
    m_nFields = 0;
    m_bModified = m_bEditing = 0;
    m_cols.reset();
    m_nLastIndex = -1;
}

// The -1 tells a closed recordset from an empty one.
long CRecset::GetRecordCount()
{
    if (!IsOpen()) return -1;
    return CRecordset::GetRecordCount();
}

int CRecset::GetFieldCount()
{
    return IsOpen() ? (int)m_nFields : 0;
}

int CRecset::MoveFirst()
{
    if (!IsOpen() || (IsBOF() && IsEOF())) return 0;
    try {
        // A pending edit belongs to the current row, so it must be written before the position
        // changes. The other moves do the same.
        Dispose();
        CRecordset::MoveFirst();
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    return 1;
}

int CRecset::MoveLast()
{
    if (!IsOpen() || (IsBOF() && IsEOF())) return 0;
    try {
        Dispose();
        CRecordset::MoveLast();
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    return 1;
}

// Returns 1 also when the step leads past the last row, so a loop has to test IsEOF. Only a call
// made when already at the end, or a failure, gives -1.
int CRecset::MoveNext()
{
    if (!IsOpen() || (IsEOF() && !IsDeleted())) return -1;
    try {
        Dispose();
        CRecordset::MoveNext();
    } catch (CDBException* e) {
        e->Delete();
        return -1;
    }
    return 1;
}

int CRecset::MovePrev()
{
    if (!IsOpen() || IsBOF()) return -1;
    try {
        Dispose();
        CRecordset::MovePrev();
        // A step before the first row is taken back: from row 1 the call returns 0 and the
        // position is row 1 again.
        if (IsBOF()) {
            CRecordset::MoveFirst();
            return 0;
        }
    } catch (CDBException* e) {
        e->Delete();
        return -1;
    }
    return 1;
}

short CRecset::GetFieldType(short index)
{
    if (!IsOpen() || !m_cols || index < 0 || index >= (short)m_cols->types.size()) return 0;
    return m_cols->types[index];
}

// Narrower than the overload by index: FLOAT, REAL, DOUBLE, BIT and TINYINT give 0 here. The copy
// methods below rely on this overload and so skip such columns.
short CRecset::GetFieldType(const char* name)
{
    int i = GetFieldIndex(name);
    if (i < 0) return 0;
    short t = GetFieldType((short)i);
    if ((t >= 1 && t <= 5) || t == 12 || (t >= -5 && t <= -1)) return t;
    return 0;
}

// size is the width needed to show a value, and extra is the part added to the precision. The
// outputs are written only when 1 is returned.
int CRecset::GetFieldDisplaySize(short index, long* size, long* scale, long* extra)
{
    if (!IsOpen() || !size || !scale || !extra || index < 0 || index >= (short)m_nFields) return 0;
    CODBCFieldInfo info;
    GetODBCFieldInfo(index, info);
    short t = info.m_nSQLType;
    if (t < -7 || t > 12 || t == 0) return 0;
    *size = (long)info.m_nPrecision;
    *scale = info.m_nScale;
    long add = 0;
    switch (t) {
    // Room for sign and decimal point: NUMERIC(10,2) gives 12. Integers need only the sign, and
    // floating types also need room for an exponent.
    case SQL_NUMERIC: case SQL_DECIMAL: add = 2; break;
    case SQL_INTEGER: case SQL_SMALLINT: case SQL_TINYINT: case SQL_BIGINT: add = 1; break;
    case SQL_REAL: add = 6; break;
    case SQL_FLOAT: case SQL_DOUBLE: add = 7; break;
    default: break;
    }
    *size += add;
    *extra = add;
    return 1;
}

// length counts the closing zero. A name of 12 bytes put into a buffer of 8 is cut to 7, and 7 is
// returned.
int CRecset::GetFieldName(short index, char* buffer, int length)
{
    if (!IsOpen() || !buffer || length == 0 || index < 0 || index >= (short)m_nFields) return 0;
    CODBCFieldInfo info;
    GetODBCFieldInfo(index, info);
    int n = info.m_strName.GetLength();
    if (n > length - 1) n = length - 1;
    memcpy(buffer, (LPCTSTR)info.m_strName, n);
    buffer[n] = 0;
    return n;
}

int CRecset::GetFieldOwnerTableName(short index, char* buffer, int length)
{
    if (!IsOpen() || !buffer || length == 0 || index < 0 || index >= (short)m_nFields) return 0;
    CString owner = GetFieldOwnerName(index);
    CString table = GetFieldTableName(index);
    // Gives "owner.table", or the table alone when the driver reports no owner.
    CString text = owner.IsEmpty() ? table : owner + "." + table;
    int n = text.GetLength();
    if (n > length - 1) n = length - 1;
    memcpy(buffer, (LPCTSTR)text, n);
    buffer[n] = 0;
    return n;
}

int CRecset::GetFieldNullability(short index)
{
    if (!IsOpen() || index < 0 || index >= (short)m_nFields) return -1;
    CODBCFieldInfo info;
    GetODBCFieldInfo(index, info);
    return info.m_nNullability;
}

int CRecset::IsFieldNull(short index)
{
    if (!IsOpen() || index < 0 || index >= (short)m_nFields) return -1;
    // Without an edit a current row is required. During an append the new row is not a current
    // one, so the test applies only outside an edit.
    if (m_nEditMode == noMode && !IsRowCurrent()) return 0;
    return CRecordset::IsFieldNull(index) ? 1 : 0;
}

int CRecset::GetFieldIndex(const char* name)
{
    if (!name || !IsOpen() || !m_cols) return -1;
    const Columns& c = *m_cols;
    // Rows are mostly read column after column: the one after the last
    // found is compared first, which is cheaper than hashing the name.
    size_t next = m_nLastIndex + 1 < (int)c.names.size() ? (size_t)(m_nLastIndex + 1) : 0;
    // The mark guards against equal names. With columns A, B, A, a search for A after B would
    // compare column 2; its mark is 0, so the map below gives column 0 instead.
    if (next < c.names.size() && c.first[next] && strcmp(c.names[next].c_str(), name) == 0) {
        m_nLastIndex = (int)next;
        return m_nLastIndex;
    }
    auto it = c.index.find(std::string_view(name));
    if (it == c.index.end()) return -1;
    m_nLastIndex = it->second;
    return m_nLastIndex;
}

// The column's type decides what value must point to: CByteArray for binary, int for INTEGER,
// SMALLINT and BIT, float for REAL, double for FLOAT and DOUBLE, unsigned char for TINYINT,
// otherwise CString. Nothing checks this. Returns 1 when read, 0 without a current row and -1 for
// a bad argument or type.
int CRecset::GetFieldValue(short index, void* value)
{
    if (!value || !IsOpen() || index < 0 || index >= (short)m_nFields) return -1;
    if (m_nEditMode == noMode && !IsRowCurrent()) return 0;
    short t = GetFieldType(index);
    if (IsBinType(t)) {
        CRecordset::GetFieldValue(index, *static_cast<CByteArray*>(value));
    } else if (t == SQL_INTEGER || t == SQL_SMALLINT || t == SQL_BIT) {
        *static_cast<int*>(value) = (int)GetFieldLong(index);
    } else if (t == SQL_REAL) {
        *static_cast<float*>(value) = (float)GetFieldDouble(index);
    } else if (t == SQL_FLOAT || t == SQL_DOUBLE) {
        *static_cast<double*>(value) = GetFieldDouble(index);
    } else if (t == SQL_TINYINT) {
        *static_cast<unsigned char*>(value) = (unsigned char)GetFieldLong(index);
    } else if (t >= -7 && t <= 12 && t != 0) {
        // Straight into the caller's string; number columns lose their blanks.
        CString& out = *static_cast<CString*>(value);
        CRecordset::GetFieldValue(index, out);
        // Undoes the padding of SetStrNum: "   12" in a column of width 5 is read as "12".
        if (m_cols && index < (short)m_cols->widths.size() && m_cols->widths[index]) out.TrimLeft(' ');
    } else {
        return -1;
    }
    return 1;
}

int CRecset::GetField(short index, int& value)
{
    short t = GetFieldType(index);
    // DECIMAL travels as text, so it is read as a string and cut to a whole number: "12.7" gives
    // 12. The caller's value changes only when the result is 1.
    if (t == SQL_DECIMAL) {
        CString s;
        int r = GetFieldValue(index, &s);
        if (r == 1) value = atoi(s);
        return r;
    }
    if (IsIntType(t)) return GetFieldValue(index, &value);
    return 0;
}

int CRecset::GetField(short index, CString& value)
{
    short t = GetFieldType(index);
    if (IsTextType(t)) return GetFieldValue(index, &value);
    // Integer columns are also readable as text, so 7 gives "7".
    if (IsIntType(t)) {
        int n = 0;
        int r = GetFieldValue(index, &n);
        if (r == 1) value.Format("%d", n);
        return r;
    }
    return 0;
}

int CRecset::GetField(short index, CByteArray& value)
{
    // A text column gives its bytes: copies between tables whose column
    // types differ (older layouts) must not read text as binary data.
    short t = GetFieldType(index);
    if (IsTextType(t)) {
        CString text;
        int r = GetFieldValue(index, &text);
        if (r == 1) {
            // The array holds the text without a closing zero, and an empty text gives an empty
            // array.
            value.SetSize(text.GetLength());
            if (text.GetLength()) memcpy(value.GetData(), (LPCTSTR)text, text.GetLength());
        }
        return r;
    }
    if (!IsBinType(t)) return 0;
    return GetFieldValue(index, &value);
}

// The overloads by name return 0 for an unknown column, the same as for a column of an unsuitable
// type.
int CRecset::GetField(const char* name, CByteArray& value)
{
    int i = GetFieldIndex(name);
    return i < 0 ? 0 : GetField((short)i, value);
}

int CRecset::GetField(const char* name, CString& value)
{
    int i = GetFieldIndex(name);
    return i < 0 ? 0 : GetField((short)i, value);
}

int CRecset::GetField(const char* name, int& value)
{
    int i = GetFieldIndex(name);
    return i < 0 ? 0 : GetField((short)i, value);
}

int CRecset::SetField(short index, int& value)
{
    short t = GetFieldType(index);
    if (t == SQL_DECIMAL) {
        CString s;
        s.Format("%d", value);
        return SetFieldValue(index, &s);
    }
    if (IsIntType(t)) return SetFieldValue(index, &value);
    return 0;
}

int CRecset::SetField(short index, CString& value)
{
    short t = GetFieldType(index);
    if (IsTextType(t)) return SetFieldValue(index, &value);
    // Text for an integer column goes through atoi, so an empty or non-numeric string is stored as
    // 0. In a text column an empty string becomes NULL.
    if (IsIntType(t)) {
        int n = atoi(value);
        return SetFieldValue(index, &n);
    }
    return 0;
}

int CRecset::SetField(short index, CByteArray& value)
{
    // The column must be binary, because SetFieldValue interprets the pointer by the column's
    // type.
    return SetFieldValue(index, &value);
}

int CRecset::SetField(const char* name, CByteArray& value)
{
    int i = GetFieldIndex(name);
    return i < 0 ? 0 : SetField((short)i, value);
}

int CRecset::SetField(const char* name, CString& value)
{
    int i = GetFieldIndex(name);
    return i < 0 ? 0 : SetField((short)i, value);
}

int CRecset::SetField(const char* name, int& value)
{
    int i = GetFieldIndex(name);
    return i < 0 ? 0 : SetField((short)i, value);
}

// The pointer must match the column's type just as in GetFieldValue. The value goes into the edit
// only; the table changes when Dispose runs.
int CRecset::SetFieldValue(short index, void* value)
{
    if (!value || !IsOpen() || index < 0 || index >= (short)m_nFields) return -1;
    // The first field set on a row starts the edit. After Append an edit is already running, and
    // the value joins the new row.
    if (m_nEditMode == noMode) {
        try {
            Edit();
        } catch (CDBException* e) {
            e->Delete();
            return -1;
        }
        m_bEditing = 1;
    }
    short t = GetFieldType(index);
    if (IsBinType(t)) {
        CRecordset::SetFieldValue(index, *static_cast<CByteArray*>(value));
    } else if (t == SQL_INTEGER || t == SQL_SMALLINT || t == SQL_BIT) {
        CRecordset::SetFieldValue(index, (long)*static_cast<int*>(value));
    } else if (t == SQL_REAL) {
        CRecordset::SetFieldValue(index, (double)*static_cast<float*>(value));
    } else if (t == SQL_FLOAT || t == SQL_DOUBLE) {
        CRecordset::SetFieldValue(index, *static_cast<double*>(value));
    } else if (t == SQL_TINYINT) {
        CRecordset::SetFieldValue(index, (long)*static_cast<unsigned char*>(value));
    } else {
        const CString& s = *static_cast<CString*>(value);
        // An empty string is stored as NULL; other text is first padded if the column holds
        // numbers as text.
        if (s.IsEmpty())
            CRecordset::SetFieldNull(index);
        else
            CRecordset::SetFieldValue(index, (LPCTSTR)SetStrNum(index, s));
    }
    m_bModified = 1;
    // Setting a field also marks the row as changed since the last backup, through its SYS_FLAG.
    if (m_bClearBackup) ClearBackupFlag(index);
    return 1;
}

int CRecset::SetFieldNull(short index)
{
    if (!IsOpen() || index < 0 || index >= (short)m_nFields) return -1;
    if (m_nEditMode == noMode) {
        try {
            Edit();
        } catch (CDBException* e) {
            e->Delete();
            return -1;
        }
        m_bEditing = 1;
    }
    CRecordset::SetFieldNull(index);
    m_bModified = 1;
    if (m_bClearBackup) ClearBackupFlag(index);
    return 1;
}

// Sets the first character of SYS_FLAG to 0 and keeps the rest: "1010" becomes "0010". A caller
// that wants its own flag value must set it after the other fields, or turn m_bClearBackup off.
void CRecset::ClearBackupFlag(short index)
{
    int flag = m_cols ? m_cols->sysFlag : -1;
    // SetFieldValue calls back into this method for the flag column itself. The comparison with
    // index ends that recursion and leaves a flag set by the caller alone.
    if (flag < 0 || flag == index) return;
    if (!IsBackupMarkedTable(GetTableName())) return;
    CString value;
    CRecordset::GetFieldValue((short)flag, value);
    if (value.IsEmpty()) value = "000000000000000";
    value.SetAt(0, '0');
    SetFieldValue((short)flag, &value);
}

CString CRecset::GetStrNum(short index, const CString& value)
{
    if (!m_cols || index < 0 || index >= (short)m_cols->widths.size() || m_cols->widths[index] == 0) return value;
    CString s = value;
    s.TrimLeft(' ');
    return s;
}

// Right-aligns the number so that text order equals numeric order: with width 5, "12" becomes "
// 12". Longer text is cut to its first 5 characters.
CString CRecset::SetStrNum(short index, const CString& value)
{
    if (!m_cols || index < 0 || index >= (short)m_cols->widths.size() || m_cols->widths[index] == 0) return value;
    int width = m_cols->widths[index];
    CString s;
    s.Format("%*.*s", width, width, (LPCTSTR)value);
    return s;
}

// A name without a replacement comes back as the same pointer, NULL included, so the result may
// live only as long as the argument.
const char* CRecset::CurrentColumnName(const char* name)
{
    for (const RENAME* r = s_renames; name && r->oldName; ++r)
        if (strcmp(name, r->oldName) == 0) return r->newName;
    return name;
}

void CRecset::ConverDBName(CString& name)
{
    name = CurrentColumnName(name);
}

// Ends the running edit: a modified row is written, an unmodified one is cancelled. It has to run
// before anything that leaves the current row.
int CRecset::Dispose()
{
    if (!m_bModified || m_nEditMode == noMode) {
        m_bModified = m_bEditing = 0;
        if (m_nEditMode != noMode) CancelUpdate();
        return 1;
    }
    try {
        CRecordset::Update();
    } catch (CDBException* e) {
        // Out of memory in the driver: the user is told how to get out of
        // it. The failed edit is abandoned and the error goes to the caller.
        if (e->m_strSqlState == "S1001" || e->m_strSqlState == "HY001") {
            CString text;
            text.Format("【データベースエラー】\n%s\n\n【対処方法】\nアプリケーション終了後、下記のいずれかの処理を実行してください。\n\n"
                        "・データベースユーティリティの「ODBCデーターソースの起動」よりデータベースの最適化を実行してください。\n"
                        "・データベースユーティリティの「写真の扱い」－「写真追加の時、データベースにサムネイルイメージを作成する（推奨）」を無効にしてください。\n\n",
                        (LPCTSTR)e->m_strError);
            AfxMessageBox(text, MB_ICONSTOP);
        }
        // The flags are cleared and the edit is cancelled before rethrowing, so the next move does
        // not try the same write again.
        m_bModified = m_bEditing = 0;
        CancelUpdate();
        throw;
    }
    m_bModified = m_bEditing = 0;
    return 1;
}

int CRecset::Append()
{
    if (!IsOpen() || !CanAppend()) return 0;
    try {
        Dispose();
        AddNew();
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    // Marked as modified at once, so Dispose inserts the row even if no field is set.
    m_bEditing = m_bModified = 1;
    return 1;
}

int CRecset::Erase()
{
    if (!IsOpen() || IsBOF() || IsEOF() || !CanUpdate()) return 0;
    try {
        Dispose();
        Delete();
        // After the delete the next row becomes current, or the last one if the deleted row was at
        // the end. With no rows left the position stays at the end.
        CRecordset::MoveNext();
        if (IsEOF() && GetRecordCount() > 0) CRecordset::MoveLast();
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    return 1;
}

// Calls do not nest: a second one does nothing. m_bOwnTrans records whether the database started a
// transaction for this call; if not, commit and rollback here leave the database's transaction
// alone.
void CRecset::BeginTrans()
{
    if (m_bInTrans) return;
    m_bInTrans = 1;
    m_bOwnTrans = m_pDatabase->BeginTrans();
}

// Does not write a pending edit, so RClose or another call that runs Dispose has to come first.
void CRecset::CommitTrans()
{
    if (!m_bInTrans) return;
    m_bInTrans = 0;
    if (m_bOwnTrans) m_pDatabase->CommitTrans();
    m_bOwnTrans = FALSE;
}

void CRecset::RollbackTrans()
{
    if (!m_bInTrans) return;
    m_bInTrans = 0;
    if (m_bOwnTrans) m_pDatabase->Rollback();
    m_bOwnTrans = FALSE;
}

void CRecset::SetLockingMode(UINT mode)
{
    if (mode == 1 && !m_bLockingMode) m_bLockingMode = 1;
}

void CRecset::SetOption(const char* text)
{
    // Session options of the server ("SET ..."); engines that do not know
    // an option ignore it.
    CString sql;
    sql.Format("SET %s", text ? text : "");
    try {
        dbms::Stmt st(m_pDatabase->m_hdbc);
        st.TryExec((LPCTSTR)m_pDatabase->TranslateSQL(sql));
    } catch (const dbms::Error&) {
    }
}

// Gives the highest value now in the column. An empty table and a failed query both give 0. To be
// sure the number is one's own, the table must be locked, as in AppendAutoNum.
int CRecset::GetIdentity(const char* table, const char* column)
{
    CString sql;
    sql.Format("SELECT MAX(%s) FROM %s", column, table);
    try {
        auto v = dbms::QueryValue(m_pDatabase->m_hdbc, (LPCTSTR)m_pDatabase->TranslateSQL(sql));
        return v && !v->empty() ? atoi(v->c_str()) : 0;
    } catch (const dbms::Error&) {
        return 0;
    }
}

int CRecset::SetIdentity(const char* table, int value)
{
    try {
        dbms::Stmt st(m_pDatabase->m_hdbc);
        st.TryExec("UPDATE COUNTTABLE SET AUTO_COUNT = ? WHERE TABLE_NAME = ?", {value, table ? table : ""});
    } catch (const dbms::Error&) {
    }
    // The result is 0 in each case and does not tell whether a row was updated.
    return 0;
}

// Moves to the row whose number column holds n: the last row when the
// recordset is sorted by that column, else the row found from the end.
BOOL CRecset::MoveToNumber(const char* column, int n)
{
    // A new number is normally the highest, so searching backwards from the last row finds it
    // soonest.
    CRecordset::MoveLast();
    int index = GetFieldIndex(column);
    // If the query does not contain the column, the last row is accepted as long as there is one.
    if (index < 0) return !IsEOF();
    for (; !IsBOF(); CRecordset::MovePrev()) {
        int value = 0;
        if (GetField((short)index, value) == 1 && value == n) return TRUE;
    }
    return FALSE;
}

// A new number is taken, its row inserted, the recordset re-read and put
// on that row all in one transaction that holds the table's exclusive
// lock: until the commit no other client can add a row, so the row this
// client goes on to fill is the one it inserted.
int CRecset::AppendAutoNum(const char* column)
{
    if (!IsOpen() || !CanAppend()) return -1;
    try {
        // The earlier edit is written before the transaction begins, so a rollback of a
        // transaction started here does not undo it.
        Dispose();
    } catch (CDBException* e) {
        e->Delete();
        return -1;
    }
    CString table = GetTableName();
    BOOL own = m_pDatabase->BeginTrans();
    try {
        dbms::Dialect& d = m_pDatabase->GetDialect();
        d.LockTable(m_pDatabase->m_hdbc, (LPCTSTR)table);
        CString sql, value;
        // The recordset may be stale; the table itself decides.
        int count = GetIdentity(table, column);
        // A count of 0 is ambiguous, so a second query tests for rows. An empty table gets 1,
        // because MAX+1 over no rows would be NULL; with a highest number of 7 the new row gets 8.
        if (count == 0 && !dbms::QueryValue(m_pDatabase->m_hdbc,
                                            (LPCTSTR)m_pDatabase->TranslateSQL("SELECT 1 FROM " + table)))
            value = "VALUES (1)";
        else
            value.Format("SELECT MAX(%s)+1 FROM %s", column, (LPCTSTR)table);
        sql.Format("INSERT INTO %s(%s) %s", (LPCTSTR)table, column, (LPCTSTR)value);
        m_pDatabase->ExecuteSQL(sql);
        // Still under the lock, so the highest number is the one just inserted.
        int n = GetIdentity(table, column);
        Requery();
        // Thrown only to reach the handler below, which leads to the rollback and the result -1.
        if (!MoveToNumber(column, n)) AfxThrowDBException(SQL_NO_DATA, m_pDatabase, SQL_NULL_HSTMT);
        Edit();
        if (own) m_pDatabase->CommitTrans();
        own = FALSE;
        m_bLockingMode = 0;
        // The new row is left in edit, so the caller's SetField calls fill it and the next Dispose
        // writes it.
        m_bEditing = m_bModified = 1;
        return n;
    } catch (CDBException* e) {
        e->Delete();
    } catch (const dbms::Error&) {
    }
    // A transaction that was already running is left to whoever started it.
    if (own) m_pDatabase->Rollback();
    m_bLockingMode = 0;
    return -1;
}

namespace {

// The first column of the first row that one of a statement's results
// holds; 0 when none holds a row.
long long FirstNumberOfResults(dbms::Stmt& st)
{
    SQLHSTMT h = st.Handle();
    // The lock statement returns no columns, so its result is passed over until the one from
    // RETURNING is reached. Only the first result with columns is read.
    do {
        SQLSMALLINT cols = 0;
        if (SQL_SUCCEEDED(SQLNumResultCols(h, &cols)) && cols > 0) {
            SQLBIGINT value = 0;
            SQLLEN ind = 0;
            if (SQL_SUCCEEDED(SQLFetch(h)) && SQL_SUCCEEDED(SQLGetData(h, 1, SQL_C_SBIGINT, &value, 0, &ind)) &&
                ind != SQL_NULL_DATA)
                return value;
            return 0;
        }
    } while (SQL_SUCCEEDED(SQLMoreResults(h)));
    return 0;
}

}  // namespace

// Leaves this recordset editing the new row and returns its number, or -1 on failure. It also
// works on a closed recordset, which is then opened on that row alone.
int CRecset::AppendAutoNum(const char* table, const char* column)
{
    BOOL own = m_pDatabase->BeginTrans();
    try {
        dbms::Dialect& d = m_pDatabase->GetDialect();
        CString sql;
        int n = 0;
        // GREATEST and COALESCE make the numbers start at 1: an empty table, or one that holds
        // only row -1, gives 1, and a highest number of 7 gives 8.
        if (d.GetEngine() == dbms::Engine::PostgreSQL) {
            // On a server each statement is a round trip: the table is
            // locked, the number taken and its row inserted in one.
            sql.Format("%s; INSERT INTO %s (%s) SELECT GREATEST(COALESCE(MAX(%s), 0), 0) + 1 FROM %s RETURNING %s",
                       d.LockTableText(table).c_str(), table, column, column, table, column);
            dbms::Stmt st(m_pDatabase->m_hdbc);
            st.Exec((LPCTSTR)m_pDatabase->TranslateSQL(sql));
            n = (int)FirstNumberOfResults(st);
            if (n <= 0) AfxThrowDBException(SQL_ERROR, m_pDatabase, SQL_NULL_HSTMT);
        } else {
            d.LockTable(m_pDatabase->m_hdbc, table);
            // The row is inserted with 0 as a placeholder and renumbered below. With it the
            // highest number is at least 0, so a table that held only row -1 also gives 1.
            sql.Format("INSERT INTO %s (%s) VALUES (0)", table, column);
            m_pDatabase->ExecuteSQL(sql);
            n = GetIdentity(table, column) + 1;
            if (n <= 0) n += 1;
            // Finds the placeholder by its 0, so the table must not use 0 as a real number: such a
            // row would be renumbered as well.
            sql.Format("UPDATE %s SET %s = %d WHERE %s = 0", table, column, n, column);
            m_pDatabase->ExecuteSQL(sql);
        }
        if (IsOpen()) {
            Requery();
            if (!MoveToNumber(column, n)) AfxThrowDBException(SQL_NO_DATA, m_pDatabase, SQL_NULL_HSTMT);
        } else {
            sql.Format("SELECT * FROM %s WHERE %s = %d", table, column, n);
            if (!Open(sql)) AfxThrowDBException(SQL_ERROR, m_pDatabase, SQL_NULL_HSTMT);
        }
        Edit();
        if (own) m_pDatabase->CommitTrans();
        own = FALSE;
        m_bLockingMode = 0;
        m_bEditing = m_bModified = 1;
        return n;
    } catch (CDBException* e) {
        e->Delete();
    } catch (const dbms::Error&) {
    }
    if (own) m_pDatabase->Rollback();
    m_bLockingMode = 0;
    return -1;
}

// Copies the named columns from source into this recordset's current row. The list ends with NULL,
// and columns missing on either side are skipped. The result is that of the last field set, not a
// total, and is 0 when none was set.
int CRecset::CopyFieldsByList(CRecset* source, const char** names)
{
    int result = 0;
    if (!source || !names) return 0;
    for (const char** p = names; *p; ++p) {
        short type = source->GetFieldType(*p);
        int from = source->GetFieldIndex(*p);
        int to = GetFieldIndex(*p);
        if (from < 0 || to < 0) continue;
        // The source's type chooses the route; the SetField overload then fits text or numbers to
        // the column here.
        if (IsTextType(type)) {
            CString s;
            if (source->GetField((short)from, s) == 1) {
                NormaliseText(s);
                result = SetField((short)to, s);
            }
        } else if (IsIntType(type)) {
            int n = 0;
            if (source->GetField((short)from, n) == 1) result = SetField((short)to, n);
        } else if (IsBinType(type)) {
            CByteArray b;
            if (source->GetField((short)from, b) == 1) result = SetField((short)to, b);
        }
    }
    return result;
}

// Runs the other way: from this recordset into destination. The names are those of the older
// layout and are translated for the destination, so "請負者備考" here is written to "予備1" there.
int CRecset::CopyFieldsByList2(CRecset* destination, const char** names)
{
    int result = 0;
    if (!destination || !names) return 0;
    for (const char** p = names; *p; ++p) {
        CString destName = *p;
        ConverDBName(destName);
        // The type comes from the destination, so GetField has to convert from whatever type the
        // column has here.
        short type = destination->GetFieldType(destName);
        int from = GetFieldIndex(*p);
        int to = destination->GetFieldIndex(destName);
        if (from < 0 || to < 0) continue;
        if (IsTextType(type)) {
            CString s;
            if (GetField((short)from, s) == 1) {
                NormaliseText(s);
                result = destination->SetField((short)to, s);
            }
        } else if (IsIntType(type)) {
            int n = 0;
            if (GetField((short)from, n) == 1) result = destination->SetField((short)to, n);
        } else if (type == SQL_LONGVARBINARY || IsBinType(type)) {
            // When the column here is text, GetField hands over its bytes for the binary
            // destination.
            CByteArray b;
            if (GetField((short)from, b) == 1) result = destination->SetField((short)to, b);
        }
    }
    return result;
}
