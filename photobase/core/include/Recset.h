// The recordset of the photo database: binds every result column by its
// SQL type at open time, so one class serves every table and every query.
// Columns are read and written by index or name as int, CString or bytes.
#pragma once
#include <afxdb.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "FieldInfo.h"

class PHOTOBASE_API CRecset : public CRecordset {
    DECLARE_DYNAMIC(CRecset)
public:
    explicit CRecset(CDatabase* pDatabase);
    ~CRecset() override;

    void SetDefaultConnect(const char* text) { m_strDefConnect = text; }
    void SetDefaultSQL(const char* text) { m_strDefSQL = text; }
    void SetDefaultType(UINT type) { m_nDefaultType = type; }
    void SetDefaultOption(UINT options) { m_nDefOptions = options; }
    void SetFieldGetType(UINT type) { m_nFieldGetType = type; }

    virtual int GetFieldValue(short index, void* value);
    virtual int Open(const char* sql);
    // Opens on one row of another recordset's result as if sql had been run
    // and had read that row (CRecordset::OpenOnRow); no statement runs.
    int OpenOnRow(const CRecset& source, long row, const char* sql);
    int OpenNoImagePic();
    virtual int ReOpen();
    virtual void RClose();
    virtual long GetRecordCount();
    virtual int GetFieldCount();
    virtual int MoveFirst();
    virtual int MoveLast();
    virtual int MoveNext();
    virtual int MovePrev();
    virtual short GetFieldType(const char* name);
    virtual short GetFieldType(short index);
    virtual int GetFieldDisplaySize(short index, long* size, long* scale, long* extra);
    virtual int GetFieldName(short index, char* buffer, int length);
    virtual int GetFieldOwnerTableName(short index, char* buffer, int length);
    virtual int GetFieldNullability(short index);
    virtual int IsFieldNull(short index);
    virtual int GetFieldIndex(const char* name);
    virtual int GetField(short index, CByteArray& value);
    virtual int GetField(short index, CString& value);
    virtual int GetField(short index, int& value);
    virtual int GetField(const char* name, CByteArray& value);
    virtual int GetField(const char* name, CString& value);
    virtual int GetField(const char* name, int& value);
    virtual int SetField(short index, CByteArray& value);
    virtual int SetField(short index, CString& value);
    virtual int SetField(short index, int& value);
    virtual int SetField(const char* name, CByteArray& value);
    virtual int SetField(const char* name, CString& value);
    virtual int SetField(const char* name, int& value);
    virtual int SetFieldValue(short index, void* value);
    // Sets a column of the current row to NULL (edit mode as SetFieldValue).
    int SetFieldNull(short index);
    virtual int CopyFieldsByList(CRecset* source, const char** names);
    virtual int CopyFieldsByList2(CRecset* destination, const char** names);
    virtual int Erase();
    virtual int Append();

    // Writes the current row back when it was changed; raises the database
    // error after a failed write-back (the row is then abandoned).
    int Dispose();
    // New row numbered one past the largest number of the column.
    int AppendAutoNum(const char* column);
    int AppendAutoNum(const char* table, const char* column);
    int GetIdentity(const char* table, const char* column);
    int SetIdentity(const char* table, int value);
    void SetOption(const char* text);
    void SetLockingMode(UINT mode);
    void ChangeSelectPrase(CString& sql);
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    BOOL InTransaction() const { return m_bInTrans; }

    CString GetDefaultConnect() override { return m_strDefConnect; }
    CString GetDefaultSQL() override { return m_strDefSQL; }
    void ThrowDBException(RETCODE nRetCode, HSTMT hstmt = SQL_NULL_HSTMT) override;

    // Tables whose rows carry the changed-since-backup mark.
    static BOOL IsBackupMarkedTable(const char* table);
    // The field that took the place of a column name of older layouts, or
    // the name itself.
    static const char* CurrentColumnName(const char* name);

protected:
    CString GetStrNum(short index, const CString& value);
    CString SetStrNum(short index, const CString& value);
    void ConverDBName(CString& name);
    void ClearBackupFlag(short index);

    int m_bBound;
    int m_bClearBackup;
    UINT m_nDefOptions;
    UINT m_nFieldGetType;
    int m_bModified;
    int m_bEditing;
    CString m_strDefConnect;
    CString m_strDefSQL;
    int m_bLockingMode;
    int m_bInTrans;

private:
    BOOL IsRowCurrent() const;
    BOOL MoveToNumber(const char* column, int n);
    void CacheColumns();

    // Column names, types and number-column widths of the open result,
    // kept at open time so that lookups by name stay cheap. A recordset
    // opened on a row of another's result of the same table shares them.
    struct Columns {
        std::vector<short> types;
        std::vector<int> widths;
        std::vector<std::string> names;
        std::unordered_map<std::string_view, int> index;   // views into names
        std::vector<char> first;   // the column is the first of its name
        int sysFlag = -1;
    };
    std::shared_ptr<const Columns> m_cols;
    int m_nLastIndex = -1;          // the column found by the last look-up by name
    BOOL m_bOwnTrans;   // this recordset began the connection's transaction
};

// Asked for every value read: inline.
inline BOOL CRecset::IsRowCurrent() const
{
    return IsOpen() && !IsBOF() && !IsEOF() && !IsDeleted();
}
