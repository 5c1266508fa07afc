// Businesses, business master categories and master items.
#pragma once
#include <afxdb.h>
#include <afxtempl.h>

#include "DBRecord.h"
#include "RecordTypes.h"

// Forms the upper levels above a construction: a business lists its constructions, and a master
// category lists its masters, each of which can carry a tree of TREEITEM nodes. A master can then
// be handed to CreateItem when a construction is made. The lists are read by position and searched
// by number.
class CConstruction;
class CMaster;

class PHOTOBASE_API CEnterprise : public CDBRecord {
public:
    CEnterprise(long id = 0, CDatabase* db = NULL);
    ~CEnterprise() override;

    // Init() without the flag also compiles, through the using declaration, but runs the empty
    // base body and opens nothing. CMaster has the same pair.
    void Init(int flag);
    using CDBRecord::Init;
    void Exit() override;
    // Returns the open count itself, so two nested opens give 2; test it for non-zero and do not
    // compare it with 1.
    int IsInit() const { return m_nOpen; }

    int ID() const { return (int)m_nID; }
    int Count() const { return (int)m_aryCon.GetSize(); }
    CConstruction* Item(int i) const { return m_aryCon[i].pCon; }
    long ItemID(int i) const { return m_aryCon[i].lNo; }
    CString& ItemName(int i) { return m_aryCon[i].strName; }
    CConstruction* FindByID(int id);
    CConstruction* FindByName(const char* name);
    int FindArrayID(const char* name);
    CConstruction* CreateItem(const char* name, CMaster* master, int flag);
    int IsExistCon(CRecset* rs, const char* name);
    int DeleteItem(int index);
    int DeleteItem(CConstruction* con, int kind);
    CConstruction* CreateXmlCon(const char* name, int kind);
    int ReBuildCon(CMaster* master);

    long m_nID;
    CArray<CONINFO, CONINFO&> m_aryCon;

private:
    int GetFieldInfo();
    int GetItemInfo(long id, int flag);
    void DelItemInfo(int i);
    void DelAllItem();
};

class PHOTOBASE_API CEntMaster : public CDBRecord {
public:
    CEntMaster(long id = 0, CDatabase* db = NULL);
    ~CEntMaster() override;

    void Init() override;
    void Exit() override;

    long ID() const { return m_nID; }
    int Count() const { return (int)m_aryMst.GetSize(); }
    CMaster* Item(int i) const { return m_aryMst[i].pMst; }
    long ItemID(int i) const { return m_aryMst[i].lNo; }
    CMaster* FindByID(long id);
    CMaster* Create(const char* name);
    // Takes a list position; a literal 0 selects this overload and means the first master, not a
    // null pointer.
    void Delete(int index);
    void Delete(CMaster* master);
    int GetRootCount(long root);

    long m_nID;
    CArray<MSTINFO, MSTINFO&> m_aryMst;

private:
    int GetFieldInfo();
    int GetItemInfo(long id);
    void DelItemInfo(int i);
    void DelAllItem();
};

class PHOTOBASE_API CMaster : public CDBRecord {
public:
    CMaster(long id = 0, CDatabase* db = NULL);
    ~CMaster() override;

    void Init(int buildTree);
    using CDBRecord::Init;
    void Exit() override;
    int FieldCount() override;
    CString& FieldName(int index) override;
    void SetName(const char* name) override { m_strName = name; }

    long ID() const { return m_nID; }
    // Hands out the node pointer, not a copy; FreeTree is private, so freeing stays with this
    // class.
    TREEITEM* GetTreeItem() const { return m_pTree; }

    long m_nID;
    TREEITEM* m_pTree;

    // Static and so shared by all masters, whereas the inherited m_aryFieldInfo belongs to one
    // object.
    static CArray<CODBCFieldInfo, CODBCFieldInfo&> m_mstfieldarray;

private:
    TREEITEM* CreateTree();
    int CountRecord(int root);
    int MakeTreeLink(TREEITEM* nodes, int count, CMap<DWORD, DWORD, TREEITEM*, TREEITEM*>& map);
    void AdjustTreeLink(TREEITEM* node, CMap<DWORD, DWORD, TREEITEM*, TREEITEM*>& map);
    void FreeTree(TREEITEM* node);
    int GetFieldInfo();
    int m_nNodes;
};
