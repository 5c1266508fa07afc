// Database classes of the class library over unixODBC: CDatabase,
// CRecordset and CDBException. Text is code page 932 here and UTF-8 at the
// driver. A recordset reads its whole result when it opens (a snapshot that
// Requery refreshes), in blocks of rows into bound buffers where the
// driver allows it, and writes changes back with statements on the
// table's key, so every engine behaves alike.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include "dbms/odbc.h"
#include "dbms/sqlinc.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace dbms { class Dialect; }

#define AFX_DB_USE_DEFAULT_TYPE (0xFFFFFFFF)

class CDatabase;
class CRecordset;

// ---------------------------------------------------------------------------
class CDBException : public CException {
  DECLARE_DYNAMIC(CDBException)
 public:
  explicit CDBException(RETCODE nRetCode = SQL_SUCCESS);
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = NULL) override;

  RETCODE m_nRetCode;
  CString m_strError;               // the driver's message
  CString m_strStateNativeOrigin;   // "State:%s,Native:%d,Origin:[...]\n"
  CString m_strSqlState;            // the SQL state alone
  long m_nNativeError;

  // Fills the texts from the first diagnostic record of the statement, or
  // of the connection when there is no statement.
  void BuildErrorString(CDatabase* pdb, HSTMT hstmt);
};

// Raises a CDBException for the connection and statement.
[[noreturn]] void AFXAPI AfxThrowDBException(RETCODE nRetCode, CDatabase* pdb, HSTMT hstmt);

// ---------------------------------------------------------------------------
class CDatabase : public CObject {
  DECLARE_DYNAMIC(CDatabase)
 public:
  enum DbOpenOptions {
    openExclusive = 0x0001, openReadOnly = 0x0002, useCursorLib = 0x0004,
    noOdbcDialog = 0x0008, forceOdbcDialog = 0x0010
  };

  CDatabase();
  ~CDatabase() override;

  // Opens through a data source ("DSN=...") or a driver ("DRIVER={...};...").
  // The "APP=" attribute names the program in the server's session list.
  virtual BOOL OpenEx(LPCTSTR lpszConnectString, DWORD dwOptions = 0);
  virtual BOOL Open(LPCTSTR lpszDSN, BOOL bExclusive = FALSE, BOOL bReadonly = FALSE,
                    LPCTSTR lpszConnect = "ODBC;", BOOL bUseCursorLib = TRUE);
  virtual void Close();
  BOOL IsOpen() const { return m_hdbc != SQL_NULL_HDBC && m_bOpen; }

  CString GetDatabaseName() const;
  const CString& GetConnect() const { return m_strConnect; }
  BOOL CanUpdate() const { return !m_bReadOnly; }
  BOOL CanTransact() const { return TRUE; }

  void SetLoginTimeout(DWORD dwSeconds) { m_dwLoginTimeout = dwSeconds; }
  void SetQueryTimeout(DWORD dwSeconds) { m_dwQueryTimeout = dwSeconds; }

  // Runs a statement; raises CDBException on failure.
  void ExecuteSQL(LPCTSTR lpszSQL);

  // Transactions: BEGIN on the engine (which takes the write lock at once
  // where the engine locks the whole database), COMMIT, ROLLBACK.
  BOOL BeginTrans();
  BOOL CommitTrans();
  BOOL Rollback();

  // The engine behind the connection (valid while open).
  dbms::Dialect& GetDialect() const;
  // The statement text for this engine ("[name]" identifiers translated).
  CString TranslateSQL(LPCTSTR lpszSQL) const;

  HENV m_henv;
  HDBC m_hdbc;
  CString m_strConnect;
  CPtrList m_listRecordsets;   // the open recordsets; closed before the connection
  BOOL m_bUpdatable;
  BOOL m_bTransactions;

 protected:
  BOOL m_bOpen;
  BOOL m_bReadOnly;
  BOOL m_bInTrans;
  DWORD m_dwLoginTimeout;
  DWORD m_dwQueryTimeout;
  dbms::Dialect* m_pDialect;
  friend class CRecordset;
};

// ---------------------------------------------------------------------------
struct CODBCFieldInfo {
  CString m_strName;
  SWORD m_nSQLType;
  UDWORD m_nPrecision;
  SWORD m_nScale;
  SWORD m_nNullability;
};

// The one field-exchange record of the framework; recordsets of this
// library bind columns dynamically and do not use it.
class CFieldExchange;

class CRecordset : public CObject {
  DECLARE_DYNAMIC(CRecordset)
 public:
  enum OpenType { dynaset = 0, snapshot = 1, forwardOnly = 2, dynamic = 3 };
  enum OpenOptions {
    none = 0x0, readOnly = 0x0004, appendOnly = 0x0008, skipDeletedRecords = 0x0010,
    noDirtyFieldCheck = 0x0020, useBookmarks = 0x0100, useMultiRowFetch = 0x0200,
    executeDirect = 0x2000
  };
  enum EditMode { noMode = 0, edit = 1, addnew = 2 };

  explicit CRecordset(CDatabase* pDatabase = NULL);
  ~CRecordset() override;

  virtual BOOL Open(UINT nOpenType = AFX_DB_USE_DEFAULT_TYPE, LPCTSTR lpszSQL = NULL, DWORD dwOptions = none);
  // Opens on row nRow of another open recordset's result, as if this one
  // had run lpszSQL (with its filter and sort) and read that row alone: no
  // statement runs. The caller vouches that the statement gives the same
  // columns and only that row; Requery runs the statement.
  BOOL OpenOnRow(const CRecordset& source, long nRow, LPCTSTR lpszSQL, UINT nOpenType = AFX_DB_USE_DEFAULT_TYPE,
                 DWORD dwOptions = none);
  virtual void Close();
  BOOL IsOpen() const { return m_bOpen; }
  virtual BOOL Requery();

  BOOL IsBOF() const { return m_bBOF; }
  BOOL IsEOF() const { return m_bEOF; }
  BOOL IsDeleted() const { return m_bDeleted; }
  BOOL CanUpdate() const;
  BOOL CanAppend() const;
  BOOL CanScroll() const { return TRUE; }
  BOOL CanTransact() const { return TRUE; }

  virtual void Move(long nRows, WORD wFetchType = SQL_FETCH_RELATIVE);
  void MoveNext() { Move(1, SQL_FETCH_NEXT); }
  void MovePrev() { Move(-1, SQL_FETCH_PRIOR); }
  void MoveFirst() { Move(0, SQL_FETCH_FIRST); }
  void MoveLast() { Move(0, SQL_FETCH_LAST); }
  void SetAbsolutePosition(long nRows) { Move(nRows, SQL_FETCH_ABSOLUTE); }
  long GetRecordCount() const { return (long)m_rows.size(); }

  virtual void AddNew();
  virtual void Edit();
  virtual BOOL Update();
  virtual void Delete();
  void CancelUpdate();
  int GetEditMode() const { return m_nEditMode; }

  // Rows added are held back and written up to nRows at a time by one
  // INSERT of many rows, every value bound (1, the default: each row is
  // written when Update is called). A held row is part of the result at
  // once. FlushAdds writes the rows held; when the database refuses a
  // statement, none of its rows is written, every row still held is
  // dropped and CDBException is raised (the caller rolls back). Edit,
  // Delete and Requery write the held rows first; DropAdds forgets them,
  // and so does Close: whoever holds rows writes them before committing.
  void SetAddBatch(int nRows) { m_nAddBatch = nRows > 1 ? nRows : 1; }
  void FlushAdds();
  void DropAdds() { m_held.clear(); }
  int GetHeldAdds() const { return (int)m_held.size(); }

  // Column information of the result.
  short GetODBCFieldCount() const { return (short)m_fields.size(); }
  void GetODBCFieldInfo(short nIndex, CODBCFieldInfo& fieldinfo) const;
  // Table and owner of a column, as the driver describes them.
  CString GetFieldTableName(short nIndex) const;
  CString GetFieldOwnerName(short nIndex) const;

  // Values of the current row (valid between BOF and EOF).
  BOOL IsFieldNull(short nIndex) const;
  void GetFieldValue(short nIndex, CString& strValue) const
  {
    // Into the caller's buffer: a string reused for every value allocates
    // only when a value is longer than any before.
    Value v = CurrentValue(nIndex);
    if (v.size == 0) {
      if (!strValue.IsEmpty()) strValue.GetBufferSetLength(0);
      return;
    }
    memcpy(strValue.GetBufferSetLength((int)v.size), v.data, v.size);
  }
  void GetFieldValue(short nIndex, CByteArray& value) const;
  long GetFieldLong(short nIndex) const;
  double GetFieldDouble(short nIndex) const;

  // Writing a column of the row in edit or add mode.
  void SetFieldValue(short nIndex, LPCTSTR lpszValue);   // text; NULL pointer sets NULL
  void SetFieldValue(short nIndex, long nValue);
  void SetFieldValue(short nIndex, double dValue);
  void SetFieldValue(short nIndex, const CByteArray& value);
  void SetFieldNull(short nIndex);

  const CString& GetSQL() const { return m_strSQL; }
  const CString& GetTableName() const { return m_strTableName; }
  virtual CString GetDefaultConnect();
  virtual CString GetDefaultSQL();
  virtual void DoFieldExchange(CFieldExchange*) {}
  virtual void OnSetOptions(HSTMT hstmt);
  virtual void ThrowDBException(RETCODE nRetCode, HSTMT hstmt = SQL_NULL_HSTMT);

  CString m_strFilter;
  CString m_strSort;
  // Values bound to the "?" markers of the statement and filter, in order
  // (text in code page 932); kept for Requery.
  dbms::Params m_params;
  CDatabase* m_pDatabase;
  HSTMT m_hstmt;
  UINT m_nFields;
  UINT m_nParams;
  UINT m_nDefaultType;
  BOOL m_bCheckCacheForDirtyFields;

 protected:
  // A value of the row being edited or added.
  struct Cell {
    bool null = true;
    std::string data;   // text in code page 932, numbers as text, bytes as they are
  };
  struct Field {
    CODBCFieldInfo info;
    CString table;
    CString owner;
    bool binary = false;
  };
  using Row = std::vector<Cell>;
  // The columns of the result. Recordsets opened on a row of another's
  // result share the other's list (a result of a wide table describes
  // many columns); a change makes a list of this recordset's own.
  class FieldList {
   public:
    size_t size() const { return m_p ? m_p->size() : 0; }
    bool empty() const { return size() == 0; }
    const Field& operator[](size_t i) const { return (*m_p)[i]; }
    Field& Edit(size_t i) { return Own()[i]; }
    void clear() { m_p.reset(); }
    void resize(size_t n) { Own().resize(n); }

   private:
    std::vector<Field>& Own()
    {
      if (!m_p)
        m_p = std::make_shared<std::vector<Field>>();
      else if (m_p.use_count() > 1)
        m_p = std::make_shared<std::vector<Field>>(*m_p);
      return *m_p;
    }
    std::shared_ptr<std::vector<Field>> m_p;
  };

  // A value of the current row; the bytes are followed by a zero byte.
  struct Value {
    const char* data;
    size_t size;
    bool null;
  };

  // The rows read, in large blocks, so that a row costs no allocation of
  // its own. A row starts with a table of offsets from its start (4 bytes
  // each): where its first value begins, then for every column where its
  // value ends, past the zero byte that follows each value; a NULL value
  // takes no bytes and has kNullEnd set in its offset. Blocks stay until
  // Clear, so a row once stored stays where it is.
  class RowStore {
   public:
    void Clear();
    // Starts a row of nCols values.
    void BeginRow(size_t nCols);
    // Room for n more bytes of the row being built; a row that does not
    // fit in the current block moves to a new one.
    char* Room(size_t n) { return (size_t)(m_end - m_pos) >= n ? m_pos : Grow(n); }
    void Add(size_t n) { m_pos += n; }
    // Ends column nIndex of the row being built with the bytes added so far.
    void EndValue(size_t nIndex, bool bNull)
    {
      size_t end = (size_t)(m_pos - m_row);
      if (end >= kNullEnd) TooLarge();
      uint32_t v = (uint32_t)end | (bNull ? kNullEnd : 0);
      memcpy(m_row + (nIndex + 1) * sizeof v, &v, sizeof v);
    }
    const char* RowStart() const { return m_row; }

   private:
    char* Grow(size_t n);
    [[noreturn]] static void TooLarge();
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_row = nullptr;
    char* m_pos = nullptr;
    char* m_end = nullptr;
  };
  static constexpr uint32_t kNullEnd = 0x80000000u;
  static uint32_t RowOffset(const char* row, size_t i)
  {
    uint32_t v;
    memcpy(&v, row + i * sizeof v, sizeof v);
    return v;
  }

  void ReadResult();
  void FetchRows(short nCols);
  void ClearRows();
  const char* StoreRow(const Row& row);
  Value StoredValue(long nRow, short nIndex) const
  {
    const char* row = m_rows[(size_t)nRow];
    uint32_t start = RowOffset(row, (size_t)nIndex) & ~kNullEnd;
    uint32_t end = RowOffset(row, (size_t)nIndex + 1);
    if (end & kNullEnd) return Value{row + start, 0, true};
    return Value{row + start, end - start - 1, false};
  }
  // The value of a column of the current row, or of the edit buffer in
  // edit or add mode; raises an exception when there is no such value.
  Value CurrentValue(short nIndex) const
  {
    if (m_nEditMode == noMode && m_bOpen && !m_bBOF && !m_bEOF && !m_bDeleted && nIndex >= 0 &&
        (size_t)nIndex < m_fields.size() && m_nCurrent >= 0 && (size_t)m_nCurrent < m_rows.size())
      return StoredValue(m_nCurrent, nIndex);
    return EditValue(nIndex);
  }
  Value EditValue(short nIndex) const;
  void CheckRow(short nIndex) const;
  Cell& EditCell(short nIndex);
  void LoadKeys();
  // The settings Open and OpenOnRow share: type, options and statement.
  void TakeOpenOptions(UINT nOpenType, LPCTSTR lpszSQL, DWORD dwOptions);
  // The statement that writes changes back, kept while the recordset is
  // open so that a change like the last one is not prepared again.
  void ExecWrite(const std::string& sql, const dbms::Params& params, bool bMustMatch);

  BOOL m_bOpen;
  BOOL m_bBOF;
  BOOL m_bEOF;
  BOOL m_bDeleted;
  BOOL m_bReadOnly;
  BOOL m_bAppendOnly;
  int m_nEditMode;
  UINT m_nOpenType;
  DWORD m_dwOptions;
  CString m_strSQL;          // the statement as run (filter and sort added)
  CString m_strBaseSQL;      // the statement as given
  CString m_strTableName;    // single table of the SELECT, else empty
  FieldList m_fields;
  RowStore m_store;
  std::vector<const char*> m_rows;   // in result order; deleted rows are taken out
  long m_nCurrent;
  Row m_editRow;
  std::vector<bool> m_dirty;
  std::vector<short> m_keys;   // key columns of the table in the result
  bool m_bKeysLoaded = false;  // m_keys is read when first needed
  // A row added and not yet written: its columns set and their values.
  struct HeldRow {
    std::vector<short> cols;
    dbms::Params params;
  };
  std::vector<HeldRow> m_held;
  int m_nAddBatch = 1;
  std::unique_ptr<dbms::Stmt> m_pWrite;
};

