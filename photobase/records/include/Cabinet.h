// Photo boxes: CBCabinet holds the pictures of one box, CCabinet is the box
// itself (its CABINET row, name and child boxes), derived from it.
#pragma once
#include <afxdb.h>
#include <afxtempl.h>

#include <functional>

#include "DBRecord.h"
#include "RecordTypes.h"

class CConstruction;
class CPicture;
class CRecset;
class CSize;


// CCabinet::CreateCab: the new box's name fills the classification column
// of its tree level.
#define FILE_EDITCAB 1

class PHOTOBASE_API CBCabinet : public CDBRecord {
public:
    CBCabinet();
    ~CBCabinet() override;

    void Init() override;
    void Exit() override;
    void DelAllItem();

    // Lookups on the shown list (FromAll: on every picture of the box).
    CPicture* ItemPic(int i) const { return m_aryView[i].pPic; }
    long ItemIDPic(int i) const { return m_aryView[i].lNo; }
    CPicture* ItemPicFromAll(int i) const { return m_aryAll[i].pPic; }
    long ItemIDPicFromAll(int i) const { return m_aryAll[i].lNo; }
    int ItemIdxPic(int id);
    CPicture* FindByIDPic(int id);
    CString FindFnameByIDPic(int id);
    void SetFnameByIDPic(int id, const char* file);
    int CountPic() const { return (int)m_aryView.GetSize(); }
    CString& NamePic(int i) { return m_aryView[i].strTitle; }
    int CountPicAll() const { return (int)m_aryAll.GetSize(); }
    int CountOwnPic() const { return m_strPicPart.IsEmpty() ? m_nOwnCount : m_nOwnViewCount; }
    void SetPicPart(const char* part) { m_strPicPart = part; }
    void SetSortOrder(const char* column, int descending)
    {
        m_strSortOrder = column ? CString("[") + column + "]" : CString();
        if (descending) m_strSortOrder += " DESC";
    }
    int GetModify() const { return m_bModify; }
    void SetModify(int flag);
    CDatabase* GetDatabase() override { return m_pDatabase; }

    // Deleting and reordering.
    void DeletePic(CPicture* pic);
    void DeletePic(int index);
    void DeletePicFromAll(int index);
    void DeletePicFromAll(long id);
    int MovePicSameCab(int count, long* ids, int position);
    int SetSortAfterMove();

    // Locks and other sessions.
    short SetLock();
    short ClearLock();
    short SetConnect();
    short ClrConnect();
    int IsConnect();
    int IsLock();
    int CanMovePic();
    int CanMovePic(int id);
    int IsMovePic();
    int IsRegPic();
    void GetPicMoveUser(CString& user);
    int GetPicCount();

    // Adding, moving and copying photos.
    CPicture* CreatePic(const char* source);
    // The same; with keepRow the picture comes back open on its new row,
    // the row's first values still to be written with the caller's.
    CPicture* CreatePic(const char* source, bool keepRow);
    CPicture* AddPicture(const char* source);
    // The same, with `fill` writing more of the photo (its fields, links)
    // into its open row before the row is written back, once. A row the
    // database refuses is not kept: the photo is taken back whole (row,
    // links, file) and the database's error is thrown on.
    CPicture* AddPicture(const char* source, const std::function<void(CPicture*)>& fill);
    void CopyCabInfo(CCabinet* box, CRecset* rs, int flag);
    int MovePic(CCabinet* dest, CPicture* pic, CPicture* target, int after);
    CPicture* Larkspan(CCabinet* dest, CPicture* source, CPicture* target, int after, int copyAll);
    CPicture* EffectCopy(BITMAPINFO* image, CPicture* source, int nextToSource, CSize* size);
    void IfNoFillingCabThenPicInfoInit(CCabinet* from, CCabinet* to, CPicture* pic);

    CCabinet* m_pCabinet;
    CArray<PICTUREINFO, PICTUREINFO&> m_aryAll;
    CString m_strPicPart;
    CArray<PICTUREINFO, PICTUREINFO&> m_aryView;
    CDWordArray m_arySort;
    int m_nMaxSort;
    CMap<int, int, CPicture*, CPicture*> m_mapPicture;
    int m_bModify;
    CString m_strSortOrder;
    int m_nOwnCount;
    int m_nOwnViewCount;
    // Why the last move of a photo out of this box was refused (the
    // server's words); empty after a move that went through.
    CString m_strMoveError;

protected:
    int GetItemInfo(long box);
    int GetItemInfo_sibori(long box, CRecset& rs);
    void MakeCabTreeList(CArray<long, long&>& list, long box);
    CString MakeSQLWhere(CArray<long, long&>* list);
    void DelItemInfo(int index);
};

class PHOTOBASE_API CCabinet : public CBCabinet {
public:
    CCabinet(long id = 0, CConstruction* con = NULL, CDatabase* db = NULL);
    ~CCabinet() override;

    void Init(int loadContents);
    using CBCabinet::Init;
    void Exit() override;
    int SetField(const char* name, CString& value) override;
    using CBCabinet::SetField;
    CString& Name() override { return m_strName; }

    long ID() const { return m_nID; }
    CConstruction* ItemCon() const { return m_pConstruction; }
    int CountCab() const { return (int)m_aryChild.GetSize(); }
    CCabinet* ItemCab(int i) const { return m_aryChild[i].pCab; }
    long ItemIDCab(int i) const { return m_aryChild[i].lNo; }
    CString& NameCab(int i) { return m_aryChild[i].strName; }
    CCabinet* FindByIDCab(int id);
    CCabinet* FindByNameCab(const char* name);
    int IsRootCab();
    int IsTrashBox();
    int IsChildCab(long id);
    int GetTreeLevel();
    void GetTreePath(CString& path, int full);
    void MakeCabTreeList(CArray<long, long&>& list, long box);
    CString MakeSQLWhere(CArray<long, long&>* list);
    int IsInit() const { return m_nOpenRow > 0; }
    void SetNoFillingUser(const char* user) { m_strNoFillingUser = user; }
    CString& GetNoFillingUser() { return m_strNoFillingUser; }
    void UpdateCabinet();

    CCabinet* CreateCab(const char* name, int mode);
    int EditCabName(const char* name);
    int IsRightCabName(const char* name, CCabinet* target);
    int DeleteCab(int index);
    int DeleteCab(CCabinet* child);
    int DeleteCab(long id);
    int UpdateChild(const char* column, CString& value);

    int CountPicture();
    int CountPartPic(const char* part);
    int IncCount();
    int DecCount();
    int GetCount();
    int IsLock();
    int SetLock();
    int ClearLock();
    void GetOwnerID(CString& id);
    void GetOwnerName(CString& text);
    short GetFieldData(const char* name, CString& value);
    short SetFieldData(const char* name, CString& value);

    // Fills the column list and the name from a recordset on the box's row.
    int GetFieldInfo(CRecset* rs);
    // The classification of a new child row from this box's tree position.
    void GetTreeName(CRecset* rs, const char* name, int mode);
    int CabNameCheck(const char* name, int mode, CCabinet* skip);

    long m_nID;
    CConstruction* m_pConstruction;
    CArray<CABININFO, CABININFO&> m_aryChild;
    int m_bLoadPics;
    int m_nOpenRow;
    CString m_strNoFillingUser;

private:
    int ClearLockUnderCab(long id);
};
