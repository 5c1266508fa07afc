// Helpers shared by the record classes: literals through the engine's
// quoting, column names checked against the column tables, statements with
// bound values, direct one-column reads and writes, row locks, Shift-JIS
// cuts and the construction information library bound by name.
#pragma once
#include <afxdb.h>
#include <afxtempl.h>

#include <string>
#include <vector>

#include "FieldInfo.h"
#include "dbms/odbc.h"
#include "win/module.h"
#include "SiteFieldsExports.h"

class CRecset;
class CDlgCancel;

namespace rec {

// A text as an SQL literal of the connection's engine.
CString Lit(CDatabase* db, const char* text);
// A LIKE operand matching the text literally (with "%" around as asked),
// followed by its escape clause.
CString LikeLit(CDatabase* db, const char* text, bool prefix, bool suffix);
// The column as the table's column table spells it, or empty when the table
// has no such column (compared without regard to case).
CString CheckColumn(CFieldNameDef& table, const char* name);
// "[name]" for a column the table has; empty otherwise.
CString BracketColumn(CFieldNameDef& table, const char* name);
// The column table of a table name (NULL when unknown).
CFieldNameDef* TableDef(const char* table);

// Runs a statement with bound values ("[name]" identifiers translated).
// Exec raises the class library's database exception on failure; TryExec
// answers the ODBC return code.
void Exec(CDatabase* db, const CString& sql, const dbms::Params& params = {});
SQLRETURN TryExec(CDatabase* db, const CString& sql, const dbms::Params& params = {});
// A statement that ran, also one that changed no row.
inline bool Ran(SQLRETURN rc) { return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA; }
// The first column of the first row as a number; fallback when the
// statement fails, finds no row or the value is NULL.
long long QueryNumber(CDatabase* db, const CString& sql, const dbms::Params& params, long long fallback);
// The same as text; false when no row came or the statement failed.
bool QueryText(CDatabase* db, const CString& sql, const dbms::Params& params, CString& out);
// Numbers as the list of an IN condition: "1,2,3".
CString NumberList(const std::vector<long>& ids);
// Raises a dbms::Error as the class library's database exception.
[[noreturn]] void Throw(const dbms::Error& e);

// One column of one row, read or written directly: the column is checked
// against the table; text is cut to at most maxBytes bytes on a character
// boundary; an empty text is written as NULL. The results are the ODBC
// return codes (SQL_NO_DATA when no row came; SQL_ERROR for a column the
// table does not have).
short GetColumn(CDatabase* db, const char* table, const char* key, long id, const char* column, CString& value,
                int maxBytes = 254);
short SetColumn(CDatabase* db, const char* table, const char* key, long id, const char* column,
                const CString& value);
short GetColumn(CDatabase* db, const char* table, const char* key, long id, const char* column, int& value);
short SetColumn(CDatabase* db, const char* table, const char* key, long id, const char* column, int value);

// State of a DB_CONNECT lock value: 0 free (also when its session has
// ended), 1 this connection's, 2 another live session's.
int LockHolderState(CDatabase* db, const CString& holder);
// A transaction holding COUNTTABLE exclusively, which serialises the
// lock and registration changes of all clients; false (and no transaction)
// when the table cannot be opened. Unlock closes and commits.
bool LockCountTable(CRecset& rs);
void UnlockCountTable(CRecset& rs);
// The lock of one row, set inside a transaction that holds COUNTTABLE
// exclusively: 0 refused, 1 held by this connection afterwards. rightless
// is the state 3 answer (no update right): the lock then counts as held
// without being written.
int TakeRowLock(CDatabase* db, const char* table, const char* key, long id, bool rightless);
// The locks of several rows in one such transaction, each taken as
// TakeRowLock takes it, with one read of the holders, one write and one
// read back for the free ones: the answers in the order of ids.
std::vector<int> TakeRowLocks(CDatabase* db, const char* table, const char* key, const std::vector<long>& ids,
                              bool rightless);
// "ユーザ『%s』さん" for the holder's login, or "他のネットワークユーザ".
void OwnerPhrase(CDatabase* db, const CString& holder, CString& text);

// Shift-JIS.
inline bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// The text cut to at most bytes bytes, never splitting a character.
CString CutMbs(const CString& text, int bytes);
// True when the text holds a double-byte character.
bool HasDoubleByte(const CString& text);

// A new identifier: the 36-character lower-case text of a random UUID.
CString NewGuid();

// The file a stored path names when it begins with a data-folder key whose
// folder is registered and the rest stays inside that folder; false for
// anything else (no key, unknown key, "..", absolute or drive paths).
bool DataFolderFile(const CString& stored, CString& path);
// Deletes a stored file only when it lies in a data folder.
bool DeleteDataFile(const CString& stored);

// While one lives on this thread, a photo added from a file keeps its image
// information in its open row instead of writing the row back at once: the
// caller writes the row, with more of the photo, in one statement.
struct HoldImageWrite {
    HoldImageWrite();
    ~HoldImageWrite();
    HoldImageWrite(const HoldImageWrite&) = delete;
    HoldImageWrite& operator=(const HoldImageWrite&) = delete;
    static bool Held();
};

// Entries of a folder (without "." and ".."); symbolic links count as files
// and are never followed.
struct DirEntry {
    CString name;
    bool folder;
};
bool ListFolder(const CString& folder, CArray<DirEntry, DirEntry&>& entries);
bool FolderExists(const CString& folder);
bool FileExists(const CString& path);

// The construction information library, loaded by name for the lifetime of
// the object.
class SiteFields {
public:
    SiteFields();
    ~SiteFields();
    SiteFields(const SiteFields&) = delete;
    SiteFields& operator=(const SiteFields&) = delete;
    bool IsLoaded() const { return m_h != NULL; }
    FARPROC Proc(const char* name) const;
    template <class F>
    F Get(const char* name) const
    {
        return reinterpret_cast<F>(Proc(name));
    }

private:
    HMODULE m_h;
};


// The standard-string normalisation of user text.
void ConvStd(CString& text);

// The progress dialog of a long operation, shown at the program's main
// window (which it disables meanwhile) with the range 0 to total; NULL
// when there is no main window or the dialog cannot be made.
CDlgCancel* OpenProgress(long total, const char* text, int hideCancel);
// Ends and deletes a dialog of OpenProgress (nothing for NULL).
void CloseProgress(CDlgCancel* progress);

}  // namespace rec
