// The exported functions of the photo database library on a test database:
// the fixture registers the database as the current data source, so the
// functions' own connection reaches it, and leaves no reference behind.
#pragma once
#include <sys/stat.h>
#include <afxtesthook.h>

#include "ApiConnect.h"
#include "ApiCursors.h"
#include "PhotobaseApp.h"
#include "rectest.h"

#include <cstdio>
#include <fstream>

class ApiTest : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The login and rights functions use the administrator login, a
        // setting of the system folder: the test server's own login here.
        m_system = m_home / "system";
        std::filesystem::create_directories(m_system);
        if (GetParam() == dbms::Engine::PostgreSQL)
            std::ofstream(m_system / "loginadmin.ini")
                << "[admin]\nuser=" << dbms_testing::Env("SUITE_PG_USER") << "\npassword="
                << dbms_testing::Env("SUITE_PG_PASSWORD") << "\n[server]\nsocket="
                << (dbms_testing::Env("SUITE_PG_SOCKET") ? dbms_testing::Env("SUITE_PG_SOCKET") : "") << "\n";
        chmod((m_system / "loginadmin.ini").c_str(), 0600);  // a password: private
        setenv("NX_SYSTEM_CONFIG_DIR", m_system.c_str(), 1);
    }
    void TearDown() override
    {
        CPhotobaseApp* app = GetPhotobaseApp();
        while (app->m_nPicOpenCount > 0) ClosePic();
        if (app->m_pOpenPic) EndPic();
        while (app->m_aryOpenAlb.GetSize() > 0) CloseAlb(app->m_aryOpenAlb[0].nAlbNo);
        if (app->m_nApiRef < 0) app->m_nApiRef = 0;
        while (app->m_nApiRef > 0) DB3Exit();
        RecordsTest::TearDown();
    }

    // On PostgreSQL the temporary data source authenticates the account
    // that runs the program through the local socket: that account needs a
    // login of its own with the suite's rights.
    bool LocalAccountLogin()
    {
        if (GetParam() == dbms::Engine::SQLite) return true;
        char user[64] = {0};
        DWORD size = sizeof user;
        if (!GetUserName(user, &size)) return false;
        try {
            dbms::Dialect& d = db.GetDialect();
            if (!d.LoginExists(db.m_hdbc, user)) d.CreateLogin(db.m_hdbc, user, "");
            d.GrantUser(db.m_hdbc, user);
        } catch (const dbms::Error&) {
            return false;
        }
        return true;
    }

    // A construction with a root box and a trash box, under a standard.
    void AddConstruction(long no, const char* name, const char* standard, long root, long trash)
    {
        CString sql;
        sql.Format("INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, [工事名称], CON_TEKIYO, [工事番号]) "
                   "VALUES (%ld, 1, '%s', '%s', 'K-%ld')",
                   no, name, standard, no);
        Exec(sql);
        sql.Format("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, CAB_PARENT, CAB_SORT, CAB_NAME) VALUES (%ld, %ld, 0, 0, '%s')",
                   root, no, name);
        Exec(sql);
        sql.Format("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, CAB_PARENT, CAB_SORT, CAB_NAME) "
                   "VALUES (%ld, %ld, -1, 0, 'ごみ箱')",
                   trash, no);
        Exec(sql);
    }
    void AddPicture(long no, long con, long box, const char* title, const char* date = "20240102")
    {
        CString sql;
        sql.Format("INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, CAB_RECNO, PIC_SAVEPATH, [写真タイトル], [撮影年月日], "
                   "[写真GUID], PIC_FILESIZE, PIC_WIDTH, PIC_HEIGHT) "
                   "VALUES (%ld, %ld, %ld, '%%Pic%%picfld0000\\PIC%05ld.JPG', '%s', '%s', 'guid-%ld', %ld, 640, 480)",
                   no, con, box, no, title, date, no, no * 100);
        Exec(sql);
    }

    std::filesystem::path m_system;
};
