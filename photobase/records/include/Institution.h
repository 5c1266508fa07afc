// Facilities with their buildings, and water routes.
#pragma once
#include <afxdb.h>
#include <afxtempl.h>

#include "DBRecord.h"
#include "RecordTypes.h"

// Two records that hang below a construction: a facility, which also keeps a list of its
// buildings, and a water route. A building is itself a CInstitution reached through its list
// entry, so one class serves both levels. Both classes open and close through Init and Exit and
// keep their own change mark in m_bModify.
class CConstruction;

class PHOTOBASE_API CInstitution : public CDBRecord {
public:
    CInstitution(long id = 0, CConstruction* con = NULL, CDatabase* db = NULL);
    ~CInstitution() override;

    void Init() override;
    void Exit() override;

    long ID() const { return m_nID; }
    int Count() const { return (int)m_aryIns.GetSize(); }
    // The accessors by position do not check i; the caller keeps it from 0 to Count() - 1.
    INSTITUTIONINFO* Info(int i) const { return m_aryIns[i]; }
    CInstitution* Item(int i) const { return m_aryIns[i]->pIns; }
    // The name is the second text of the entry. This overload would hide the inherited Name, hence
    // the using line after it.
    CString Name(int i) const { return m_aryIns[i]->pAryText->GetAt(1); }
    using CDBRecord::Name;
    INSTITUTIONINFO* FindInfo(long id);
    CInstitution* Create(const char* name);
    int Delete(int index);
    int Delete(CInstitution* building);
    int DeleteIns(long id);
    int GetModify() const { return m_bModify; }
    CDatabase* GetDatabase() override { return m_pDatabase; }

    CConstruction* m_pConstruction;
    long m_nID;
    CArray<INSTITUTIONINFO*, INSTITUTIONINFO*> m_aryIns;
    int m_bModify;

    int GetItemInfo();
    void DelItemInfo(int i);
    void DelAllItem();
};

class PHOTOBASE_API CWaterRoute : public CDBRecord {
public:
    CWaterRoute(long id = 0, CConstruction* con = NULL, CDatabase* db = NULL);
    ~CWaterRoute() override;

    void Init() override;
    void Exit() override;
    int GetField(int index, int& value);
    int GetField(int index, CString& value);
    int SetField(int index, int& value);
    int SetField(int index, CString& value);
    using CDBRecord::GetField;
    using CDBRecord::SetField;
    int Delete(long id);

    long ID() const { return m_nID; }
    int GetModify() const { return m_bModify; }
    CDatabase* GetDatabase() override { return m_pDatabase; }

    CConstruction* m_pConstruction;
    long m_nID;
    int m_bModify;
};
