// The machine code master: works kinds, facility classes, machines and
// details of the mechanical equipment works, read from "DeviceCodeMst.db"
// in "MastSet" of the program folder through the user data source
// "DEVICECODE_MASTER", which exists as long as this object does.
#pragma once
#include <afx.h>
#include <afxcoll.h>
#include <afxdb.h>

class CDeviceCodeMst {
public:
    CDeviceCodeMst();
    virtual ~CDeviceCodeMst();

    // Opens the master (a message when the file is missing); Exit closes it.
    void Init();
    void Exit();

    // Each list is appended to, in row order, a row repeating the name of
    // the row before it skipped. 0 when the master is not open or a query
    // fails, else 1 (also when nothing was found).
    int GetSetubiList(CStringArray& kinds);
    int GetShisetuDai(CString kind, CStringArray& names, CStringArray& symbols);
    int GetSetubiShouList(CString kind, CStringArray& names, CStringArray& symbols);
    int GetDeviceName(CString kind, CString major, CStringArray& names, CStringArray& symbols);
    int GetSyousai(CString kind, CString major, CString machine, CStringArray& names, CStringArray& symbols);
    // The works kind and the major class entry ("symbol-name") whose major
    // symbol begins the code; both empty when no works kind has it.
    int GetSetubishuruiSetubidai(CString code, CString& kind, CString& major);

    static const char* const s_szDsn;

protected:
    CDatabase m_db;
};
