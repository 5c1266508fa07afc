// A workstation's local database offered to the other workstations of the
// office, and the shared databases of other computers.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include "FieldInfo.h"

class PHOTOBASE_API CShareDB {
public:
    virtual ~CShareDB() {}
    static int AddDBShare();
    static int DelDBShare();
    static int IsDBShared();
    static int SetCurDBShare(const char* computer);
    static int IsCurDBLocal();
    static int IsCurDBExist();
    static int CreateDBDsn(const char* computer, const char* path);
    static int RemoveDBDsn(const char* dsn);
    static int CreateShareReg(const char* computer);
    static int RemoveShareReg(const char* dsn);
    static int EnumDBShareReg(CStringArray& names);
    static int CreateShareDBDsn(HWND parent, CStringArray& computers);
    // The base of every name: the shared-database name.
    static const char* Base() { return ""; }
};
