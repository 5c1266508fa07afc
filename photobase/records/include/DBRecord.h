// The base of every record class of the photo database: an open recordset
// shared by nested users through an open count, a display name, the column
// information of the record's table, and one set of virtual operations for
// reading and writing columns by name, so that callers can treat any record
// alike.
#pragma once
#include <afxdb.h>
#include <afxtempl.h>

#include "FieldInfo.h"

class CRecset;
class CDib;

// One photo classification (a value of PICTURE.写真区分) with the ranks of
// the three work-kind columns under it.
class PHOTOBASE_API PICPART {
public:
    PICPART() : m_nKouRank(0), m_nSyuRank(0), m_nSaiRank(0) {}
    PICPART(const char* name, int kouRank, int syuRank, int saiRank)
        : m_strName(name), m_nKouRank(kouRank), m_nSyuRank(syuRank), m_nSaiRank(saiRank)
    {
    }
    PICPART(const PICPART& other) = default;
    PICPART& operator=(const PICPART& other) = default;

    CString Name() const { return m_strName; }
    // The stored ranks while the work-kind check is on, else 4.
    int KouRank() const;
    int SyuRank() const;
    int SaiRank() const;

    CString m_strName;
    int m_nKouRank;
    int m_nSyuRank;
    int m_nSaiRank;
};

class PHOTOBASE_API CDBRecord {
public:
    CDBRecord();
    virtual ~CDBRecord();

    // The slots below keep the order in which every record class lists them.
    virtual void Init() {}
    virtual void Exit();
    virtual int FieldCount();
    virtual CString& FieldName(int index);
    virtual int GetField(const char* name, CByteArray& value);
    virtual int GetField(const char* name, CString& value);
    virtual int GetField(const char* name, int& value);
    virtual int SetField(const char* name, CByteArray& value);
    virtual int SetField(const char* name, CString& value);
    virtual int SetField(const char* name, int& value);
    virtual int GetFieldIndex(const char* name);
    virtual int GetFieldType(int index);
    virtual int GetFieldType(const char* name);
    virtual long GetFieldSize(int index);
    virtual long GetFieldSize(const char* name);
    virtual int CopyFieldsByList(CRecset* source, const char** names);
    virtual CDatabase* GetDatabase() { return m_pDatabase; }
    virtual int LoadDib(CDib& dib, int size) { return 0; }
    virtual CString& Name() { return m_strName; }
    virtual CString DraName() { return m_strName; }
    virtual CString JPFName() { return m_strName; }
    virtual CString AddInfo() { return m_strName; }
    virtual void SetName(const char* name) {}

    CRecset* GetRecset() const { return m_pRecset; }
    int GetOpenCount() const { return m_nOpen; }

    CRecset* m_pRecset;   // open between the first Init and the last Exit
    CString m_strName;
    CArray<CODBCFieldInfo, CODBCFieldInfo&> m_aryFieldInfo;
    CDatabase* m_pDatabase;
    int m_nOpen;

protected:
    // Fills the column list from a recordset open on the record's table.
    void ReadFieldInfo(CRecset& rs);
    // Opens "SELECT * FROM table" with the filter on a temporary recordset,
    // fills the column list from it and leaves it open for the caller's
    // first reads; 0 when the statement cannot be opened.
    int ReadFieldInfo(CRecset& rs, const char* table, const char* filter);
};
