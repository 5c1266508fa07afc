// Query boxes: the photos of a construction that a search, the date check
// or the input check finds, presented as a photo box.
#pragma once
#include <afxdb.h>
#include <afxtempl.h>

#include <vector>

#include "Cabinet.h"
#include "PicPart.h"

class CConstruction;
class CPicture;

class PHOTOBASE_API CQueryCab : public CBCabinet {
public:
    CQueryCab(CStringArray& items, CStringArray& values, int scope, CCabinet* box, CConstruction* con,
              CDatabase* db);
    ~CQueryCab() override;

    void Init() override;
    void Exit() override;
    int MakeQuery(CStringArray& items, CStringArray& values, CString& out);
    // Whether one cell reads as a condition on the column, as MakeQuery
    // reads it; nothing is queried and nothing is shown.
    static BOOL IsReadableCell(CDatabase* db, const char* item, const CString& cell);
    short ClearLock();
    // Marks the photos as each one's SetLock marks it, in one transaction
    // and a few statements for them all.
    static void SetLocks(CDatabase* db, const std::vector<CPicture*>& pics);

    CString m_strCondition;
    CCabinet* m_pScopeCab;
    CConstruction* m_pConstruction;
    int m_nScope;
    CRecset* m_pPicRecset;
    int m_nOpenQuery;

protected:
    // Runs the search into the photo lists.
    int GetItemInfo();
};

class PHOTOBASE_API CQueryExifDate : public CCabinet {
public:
    CQueryExifDate(CConstruction* con = NULL, CDatabase* db = NULL);
    ~CQueryExifDate() override;

    void Init() override;
    void Exit() override;
    void SetQueryCond(int cond) { m_nQueryCond = cond; }
    int GetStatus() const { return m_nStatus; }
    int ClearPictFlag();

    CRecset* m_pPicRecset;
    CConstruction* m_pQueryCon;
    int m_nOpenQuery;
    int m_nEnterKbn;
    int m_nStatus;
    int m_nQueryCond;

protected:
    // Runs the check over the photos selected for delivery.
    int GetItemInfo();
    // Lists the photo of the current row when its dates disagree as the
    // check selection asks; 1 when it was listed.
    int CheckExifDate(CRecset& rs);
};

class PHOTOBASE_API CQueryNoInput : public CCabinet {
public:
    CQueryNoInput(CConstruction* con = NULL, CDatabase* db = NULL);
    ~CQueryNoInput() override;

    void Init() override;
    void Exit() override;
    int GetStatus() const { return m_nStatus; }

    CRecset* m_pPicRecset;
    CConstruction* m_pQueryCon;
    int m_nOpenQuery;
    int m_nEnterKbn;
    int m_nStatus;
    // The construction information library's value check, while a check runs.
    int (*m_pfnConvValue)(int, const char*, CString*, int, int);

protected:
    // Runs the check over the photos selected for delivery.
    int GetItemInfo();
    // Lists the photo of the current row when the field is missing or
    // refused; 1 when it was listed.
    int CheckNoInput(CRecset& rs, const char* field, int rank);
    // The rank the photo category gives the work-kind field: 1 required,
    // 2 optional, 3 not wanted, 4 conditional, 0 for other fields.
    int CheckPicPart(const char* field, const char* category);

private:
    CPicPart* m_pParts;   // the classification parts, while a check runs
};
