// Reference drawings: CDraft over one DRAFT row and its file, CDraftLink
// over one DRAFTLINK row joining a picture to a drawing.
#pragma once
#include <afxdb.h>
#include <afxtempl.h>

#include "DBRecord.h"
#include "RecordTypes.h"

// Gives a drawing and a picture's link to a drawing the same set of calls for names, image, fields
// and locking, so that code holding a CDBRecord pointer can show either. The drawing keeps its
// texts in members of its own, while the link declares only its number and the construction's
// number and offers GetDraft to reach the drawing.
class CPicture;

class PHOTOBASE_API CDraft : public CDBRecord {
public:
    CDraft(long id = 0, long conId = 0, CDatabase* db = NULL);
    ~CDraft() override;

    void Init() override;
    int SetField(const char* name, CString& value) override;
    using CDBRecord::SetField;
    int LoadDib(CDib& dib, int size) override;
    CString DraName() override { return m_strName; }
    // The base returns m_strName for this and for AddInfo; the overrides give each text its own
    // member, so the three names can differ.
    CString JPFName() override { return m_strJPFName; }
    CString AddInfo() override { return m_strAddInfo; }
    void SetName(const char* name) override;
    void SetJPFName(const char* name);
    void SetAddInfo(const char* text);

    long ID() const { return m_nID; }
    // Only resets the flag in memory; releasing the lock is the business of ClearLock.
    void ClearLockFlag() { m_bLockFlag = 0; }

    int AddDraft(const char* source);
    int AddDraft(const char* source, int type);
    int AddDraft(CDib& dib);
    int AddDraft(BITMAPINFO* bits);
    // Static, so it can run without a CDraft; serial and driveType are references that the
    // function can write back to.
    static int CopyDraFile(CString& dest, CString& source, long number, DWORD& serial, UINT& driveType);
    int DelDraFile();
    CString GetDraFileName();
    CString GetDraJpnName();
    int IsCopyDra();
    static int IsAvailableFile(const char* path);
    short GetFieldData(const char* name, CString& value);
    short SetFieldData(const char* name, CString& value);
    int IsLock(int = 1);
    int SetLock();
    int ClearLock();
    void GetOwnerID(CString& id);
    void GetOwnerName(CString& text);
    int GetLinkPicGuidArray(CStringArray& guids);
    CPicture* GetLinkPicture(const char* guid);

    long m_nID;
    long m_nConID;
    CString m_strJPFName;
    CString m_strAddInfo;
    int m_bLockFlag;
};

class PHOTOBASE_API CDraftLink : public CDBRecord {
public:
    CDraftLink(long id = 0, long conId = 0, CDatabase* db = NULL);
    ~CDraftLink() override;

    void Init() override;
    void Exit() override;
    int GetField(const char* name, CString& value) override;
    using CDBRecord::GetField;
    int SetField(const char* name, CString& value) override;
    using CDBRecord::SetField;
    int LoadDib(CDib& dib, int size) override;
    CString DraName() override;
    CString JPFName() override;
    CString AddInfo() override;
    void SetName(const char* name) override;
    void SetJPFName(const char* name);
    void SetAddInfo(const char* text);

    // Returns a reference, unlike CDraft::ID(), so a caller can assign the number, and it cannot
    // be called on a const link.
    long& ID() { return m_nID; }
    CDraft* GetDraft();
    CString GetDraFileName();
    CString GetDraJpnName();
    int IsLock(int check = 1);
    int SetLock();
    int ClearLock();
    void ClearLockFlag();
    short GetFieldData(const char* name, CString& value);
    short SetFieldData(const char* name, CString& value);
    void GetOwnerName(CString& text);
    void GetOwnerID(CString& id);
    // Forwards to CDraft, so links and drawings accept the same files.
    static int IsAvailableFile(const char* path) { return CDraft::IsAvailableFile(path); }

    long m_nID;
    long m_nConID;
};
