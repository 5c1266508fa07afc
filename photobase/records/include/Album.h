// The album record: one ALBUM row, its edit lock and the copy of an album
// file into the data folder.
#pragma once
#include <afxdb.h>

#include "DBRecord.h"

class PHOTOBASE_API CAlbum : public CDBRecord {
public:
    CAlbum(long id = 0, CDatabase* db = NULL);
    ~CAlbum() override;

    void Init() override;
    CString& Name() override { return m_strName; }

    long ID() const { return m_nAlbID; }
    int IsInit() const { return m_nOpen > 0; }

    // 0 free, 1 held by this client, 2 held by another connected client.
    int IsLock(int = 1);
    int SetLock();
    int ClearLock();
    short GetFieldData(const char* column, CString& value);
    short SetFieldData(const char* column, CString& value);
    static int CopyAlbFile(CString& target, const char* source, long number);

    long m_nAlbID;
    CString m_strSpare1;
    CString m_strSpare2;
};
