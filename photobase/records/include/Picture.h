// The picture record: one PICTURE row, its file in the data folder, its
// thumbnail, its lock, its drawing links and its reserve rows.
#pragma once
#include <afxdb.h>
#include <afxtempl.h>

#include "DBRecord.h"
#include "RecordTypes.h"

class CCabinet;
class CDraft;
class CDraftLink;
class CReserve;
class CSize;

class PHOTOBASE_API CPicture : public CDBRecord {
public:
    CPicture(long id = 0, CCabinet* box = NULL, CDatabase* db = NULL, CRecset* rs = NULL, long conId = 0,
             const char* guid = NULL);
    ~CPicture() override;

    // Opening by number or by GUID; mode 1 reads every column, any other
    // mode every column but the thumbnail.
    void Init(int mode);
    void Init(const char* guid, int mode);
    using CDBRecord::Init;
    int OpenPicture(int mode);
    int IsInit() const { return m_nOpen; }

    int FieldCount() override;
    CString& FieldName(int index) override;
    int GetField(const char* name, CString& value) override;
    using CDBRecord::GetField;
    int SetField(const char* name, CString& value) override;
    int SetField(const char* name, int& value) override;
    using CDBRecord::SetField;
    long GetFieldSize(int index) override;
    long GetFieldSize(const char* name) override;
    int LoadDib(CDib& dib, int size) override;
    CString& Name() override { return m_strName; }
    void SetName(const char* name) override { m_strName = name; }

    long& ID() { return m_nID; }
    CCabinet* ItemCab() const { return m_pCabinet; }
    CCabinet* ItemOwnerCab();
    void GetTreePath(CString& path);
    int IsKeyPhoto();
    int IsAlbPhoto();
    void EmptyThumbNail();
    void SetSelectMode(int mode) { m_nSelectMode = mode; }
    void SetImageIndex(int index) { m_nImageIndex = index; }
    int GetViewTouch() const { return m_nTouch & 1; }
    int GetSectTouch() const { return (m_nTouch >> 1) & 1; }
    void ClrViewTouch() { m_nTouch &= ~3; }
    void SetTouch(int bits) { m_nTouch |= bits; }

    // Files.
    static int IsAvailableFile(const char* path);
    static int IsExistFile(const char* path);
    int AddPicture(const char* path);
    int AddPicture(const char* path, int type);
    // What registering a file changes of its name, for the list the user is
    // shown: "Cafeの写真.JPG（U+00E9→e）"; empty when the name is kept whole.
    static CString RenamedFileNote(const char* path);
    // The message that lists such names; empty for none.
    static CString RenamedFilesText(const CStringArray& notes);
    static int LarkspanFile(CString& dest, CString& src, long number, unsigned long& serial, unsigned int& driveType);
    CString GetPicFileName(int ask);
    CString GetPicJpnName();
    CString GetLarkspanFileName();
    int IsLarkspan();
    int DelPicFile();
    int SetThumbNail(CDib& dib);
    CDib* GetThumbNail();
    int CreatePictureFromBits(BITMAPINFO* bits, CSize* size);
    int SetImageInfo(const char* path, int type, const char* second);
    long DividePicture();
    int ReloadPicture();
    int ChangePicture(const char* path);
    int GetPhotoFileInfo(int, const char* path, CStringArray& names, CStringArray& values);
    int OpenNoImagePic(const char* filter, int forwardOnly);
    int GetIDNoImagePic(long& number);
    int MoveNoImagePic(long row);
    void CloseNoImagePic();

    // Lock.
    int IsLock(int check);
    int SetLock();
    int ClearLock();
    void ClearLockFlag() { m_nLockState = 0; }
    void GetOwnerName(CString& text);
    void GetOwnerID(CString& id);
    short GetFieldData(const char* name, CString& value);
    short SetFieldData(const char* name, CString& value);

    // Drawings of the construction and links of the picture.
    int EnumDra(CArray<DRAINFO, DRAINFO&>& list);
    CDraft* ItemDra(long number);
    CDraft* ItemDra(const char* guid);
    CDraft* CreateDra(const char* title);
    int CanDeleteDra(const char* guid);
    int CanDeleteDra(CDraft* drawing);
    int DeleteDra(const char* guid);
    int DeleteDra(CDraft* drawing);
    int GetItemDlk();
    int CountDlk() const { return (int)m_aryDlk.GetSize(); }
    CDraftLink* ItemDlk(int i) const { return i < 0 || i >= m_aryDlk.GetSize() ? NULL : m_aryDlk[i].pDlk; }
    CString& ItemGuidDlk(int i) { return m_aryDlk[i].strGuid; }
    int IsExistDra(int index) const { return index < m_aryDlk.GetSize() ? (int)m_aryDlk.GetSize() : 0; }
    CDraft* GetDraft(int index);
    CDraftLink* CreateDlk(CDraft* drawing, const char* title);
    CDraftLink* CreateDlk(const char* guid, const char* title, const char* path);
    int DeleteDlk(int index);
    int DeleteDlk(CDraftLink* link);
    int DeleteDlk(const char* guid);

    // Reserve rows.
    CReserve* CreateRsv(const char* text);
    int DeleteRsv(CReserve* reserve);
    CReserve* ItemRsv(int i) const { return m_aryRsv[i].pRsv; }

    CArray<DLKINFO, DLKINFO&> m_aryDlk;
    CArray<RSVINFO, RSVINFO&> m_aryRsv;
    CCabinet* m_pCabinet;
    long m_nID;
    CDib* m_pThumbNail;
    int m_nSelectMode;
    int m_nImageIndex;
    int m_nTouch;
    int m_nLockState;

    static CArray<CODBCFieldInfo, CODBCFieldInfo&> m_picfieldarray;

protected:
    void MakeDraftLinkInfo();
    int GetItemDlk(long conId, const char* guid);
    void DelItemDlk(int index);
    void DelAllItemDlk();
    int GetItemRsv();
    void DelItemRsv(int index);
    void DelAllItemRsv();
};

// The camera maker's memo reader; the memo format is not public, so the
// reader reports itself unavailable.
class PHOTOBASE_API CRicohDCMemo {
public:
    CRicohDCMemo();
    virtual ~CRicohDCMemo();
    int IsAvailable();
    int GetRDCMemo(const char* path, CStringArray* values, CStringArray* titles);
};
