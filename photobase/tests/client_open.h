// The connection of a second client of the tests (the records adder, the
// transfer runner): the photo program's, with every right.
#pragma once
#include <stdio.h>

#include "DBSystem.h"
#include "Records.h"

inline bool OpenAsPhotoProgram(CDatabase& db, const char* connectText)
{
    CString connect = connectText;
    connect += ";APP=" PB_APP_NAME;
    try {
        if (!db.OpenEx(connect, CDatabase::noOdbcDialog)) return false;
    } catch (CDBException* e) {
        fprintf(stderr, "%s\n", (LPCTSTR)e->m_strError);
        e->Delete();
        return false;
    }
    CDBSystem::m_pdb = &db;
    GetOwnSessionId(&db, CDBSystem::m_connect_id);
    GetSessionLoginName(&db, NULL, CDBSystem::m_connect_name);
    CDBSystem::m_con_perm = CDBSystem::m_cab_perm = CDBSystem::m_pic_perm = 0xF;
    return true;
}
