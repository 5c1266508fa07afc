// The code lists of the public construction records system, read from the
// code master database in the program folder through the data source
// "HOLLOMASTER".
#pragma once
#include <afxdb.h>

#include "FieldInfo.h"

class PHOTOBASE_API CCorinsMst {
public:
    explicit CCorinsMst(const char* version = NULL);
    virtual ~CCorinsMst();

    void SetCorinsVer(const char* version);
    void Init();
    void Exit();

    int GetCatList(CStringArray& codes, CStringArray& names);
    int GetDaiList(const char* dai, CStringArray& codes, CStringArray& names);
    int GetCyuList(const char* dai, const char* chu, CStringArray& codes, CStringArray& names);
    int GetShoList(const char* dai, const char* chu, const char* syo, CStringArray& codes, CStringArray& names);
    CString GetDaiName(const char* dai, const char* chu);
    CString GetCyuName(const char* dai, const char* chu, const char* syo);
    CString GetShoName(const char* dai, const char* chu, const char* syo, const char* sai);
    CString GetCatName(const char*) { return CString(); }
    CString GetCatCode(const char*) { return CString(); }
    CString GetDaiCode(const char*, const char*) { return CString(); }
    CString GetCyuCode(const char*, const char*, const char*) { return CString(); }
    CString GetShoCode(const char*, const char*, const char*, const char*) { return CString(); }
    int GetKouList(CStringArray& codes, CStringArray& names);
    CString GetKouName(const char* kou);
    int GetKeiList(const char* kou, CStringArray& codes, CStringArray& names);
    CString GetKeiName(const char* kou, const char* kei);
    CString GetKouNameFromKeiCode(const char* kei);
    int GetKenList(CStringArray& codes, CStringArray& names);
    int GetSikList(const char* ken, CStringArray& codes, CStringArray& names);
    int GetKwKenList(CStringArray& codes, CStringArray& names);
    int GetKwRivList(const char* ken, CStringArray& codes, CStringArray& names);
    int GetGyoList(CStringArray& codes, CStringArray& names);
    CString GetGyoName(const char* code);
    int GetBunList(CStringArray& codes, CStringArray& names);
    CString GetBunName(const char* code);

    // The data source name the master is reached through.
    static const char* const s_szDsn;

    CDatabase m_db;
    CString m_strVersion;

private:
    // The table name with the version suffix (empty when the suffix is not
    // a plain name).
    CString Versioned(const char* table) const;
    void RegisterDsn();
    static void RemoveDsn();
};
