// Registration rows (REGTABLE), reserve rows (RESERVE) and the business
// master names kept among the registration rows.
#pragma once
#include <afxdb.h>
#include <afxtempl.h>

#include "DBRecord.h"

// Rows addressed by a kind and a construction number, with a name list built on the same class;
// reserve rows go by their own number instead. Each class overrides Init, while closing is left to
// the base record.
class PHOTOBASE_API CRegTable : public CDBRecord {
public:
    CRegTable(long kind = 0, long conId = 0, CDatabase* db = NULL);
    ~CRegTable() override;

    void Init() override;
    int Create(long kind, long conId, CByteArray* data);
    int Delete();

    long m_nKind;
    long m_nConID;

private:
    int GetFieldInfo();
};

class PHOTOBASE_API CMasterNameTable : public CRegTable {
public:
    explicit CMasterNameTable(CDatabase* db = NULL);
    ~CMasterNameTable() override;

    // Names and numbers come back in two separate arrays that the caller supplies.
    int GetNameList(CStringArray& names, CDWordArray& numbers);
    int AddName(const char* name);
    int DeleteName(const char* name);
    int GetLastNumber();
};

class PHOTOBASE_API CReserve : public CDBRecord {
public:
    CReserve(long id = 0, long conId = 0, CDatabase* db = NULL);
    ~CReserve() override;

    void Init() override;

    long m_nID;
    long m_nConID;

private:
    int GetFieldInfo();
};
