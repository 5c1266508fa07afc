// Drawing boxes: CDraBCab holds the drawings of one box, CDraCab is the box
// itself (its DRAFTCAB row, name and child boxes), derived from it.
#pragma once
#include <afxdb.h>
#include <afxtempl.h>

#include "DBRecord.h"
#include "RecordTypes.h"

// Splits a drawing box into two layers: the base keeps the list of drawings, and the derived class
// adds the box's own row and its child boxes. Each layer keeps its own array, so drawing positions
// and child positions are unrelated. Callers reach drawings and children by position, or look them
// up by number when the lists may have changed.
class CConstruction;
class CDraft;

class PHOTOBASE_API CDraBCab : public CDBRecord {
public:
    CDraBCab();
    ~CDraBCab() override;

    void Init() override;
    void Exit() override;
    void DelAllItem();

    CDraft* ItemDra(int i) const { return m_aryDraft[i].pDra; }
    long ItemIDDra(int i) const { return m_aryDraft[i].lNo; }
    CString& NameDra(int i) { return m_aryDraft[i].strTitle; }
    int CountDra() const { return (int)m_aryDraft.GetSize(); }
    CDraft* FindByIDDra(int id);
    CDraft* CreateDra(const char* title);
    CDraft* AddDraft(const char* source);
    void DeleteDra(CDraft* drawing);
    void DeleteDra(int index);
    int MoveDra(CDraCab* dest, CDraft* drawing, CDraft* target, int after);
    CDraft* CopyDra(CDraCab* dest, CDraft* source, CDraft* target, int after, int copyAll);
    int SetSortAfterMove();
    // Only stores the text; a list already loaded keeps its order. "sort" with descending set
    // gives "[sort] DESC", and a NULL column without descending gives an empty string. The
    // brackets enclose the whole argument, so "a, b" would become one column name and not two.
    void SetSortOrder(const char* column, int descending)
    {
        m_strSortOrder = column ? CString("[") + column + "]" : CString();
        if (descending) m_strSortOrder += " DESC";
    }
    void SetModify(int flag);
    int GetModify() const { return m_bModify; }
    CDatabase* GetDatabase() override { return m_pDatabase; }
    int IsMovePic();
    int IsRegPic();
    int GetDraCount();

    CDraCab* m_pDraCab;
    CArray<DRAFTINFO, DRAFTINFO&> m_aryDraft;
    int m_bModify;
    CString m_strSortOrder;

protected:
    int GetItemInfo(long box);
    void DelItemInfo(int index);
};

class PHOTOBASE_API CDraCab : public CDraBCab {
public:
    CDraCab(long id = 0, CConstruction* con = NULL, CDatabase* db = NULL);
    ~CDraCab() override;

    // Init() without an argument is a different function: it runs the CDraBCab version, which the
    // using declaration keeps visible.
    void Init(int loadDrafts);
    using CDraBCab::Init;
    void Exit() override;
    int SetField(const char* name, CString& value) override;
    using CDraBCab::SetField;
    CString& Name() override { return m_strName; }
    // Changes the name in memory only; the box's row is not written here.
    void SetName(const char* name) override { m_strName = name; }

    long ID() const { return m_nID; }
    CConstruction* ItemCon() const { return m_pConstruction; }
    // Tests m_nOpenRow and not the inherited m_nOpen, so GetOpenCount() does not answer the same
    // question.
    int IsInit() const { return m_nOpenRow > 0; }
    void UpdateCabinet();
    int GetFieldInfo(CRecset* rs);
    CDraCab* ItemCab(int i) const { return m_aryChild[i].pCab; }
    long ItemIDCab(int i) const { return m_aryChild[i].lNo; }
    CString& NameCab(int i) { return m_aryChild[i].strName; }
    int CountCab() const { return (int)m_aryChild.GetSize(); }
    CDraCab* FindByIDCab(int id);
    CDraCab* FindByNameCab(const char* name);
    int IsRootCab();
    CDraCab* CreateCab(const char* name, int = 0);
    int EditCabName(const char* name);
    int IsRightCabName(const char* name, CDraCab* parent);
    // The argument's type selects the meaning: a long is a row number, an int a position in
    // m_aryChild. DeleteCab(ItemIDCab(2)) passes a long and goes by number, while DeleteCab(2)
    // means the third child.
    int DeleteCab(long id);
    int DeleteCab(CDraCab* child);
    int DeleteCab(int index);
    void GetTreePath(CString& path, int includeRoot);
    void MakeCabTreeList(CArray<long, long&>& list, long id);
    CString MakeSQLWhere(CArray<long, long&>* list);
    void SetNoFillingUser(const char* user) { m_strNoFillingUser = user; }
    CString& GetNoFillingUser() { return m_strNoFillingUser; }

    long m_nID;
    CConstruction* m_pConstruction;
    CArray<DRACABININFO, DRACABININFO&> m_aryChild;
    int m_bLoadDrafts;
    int m_nOpenRow;
    CString m_strNoFillingUser;

private:
    int CabNameCheck(const char* name, int mode, CDraCab* skip);
};
