// The record classes on a photo database of the engine under test: this
// client connected as the photo program, a data folder registered for the
// key "Pic", a business with constructions made through the records
// themselves, and photos made on the fly.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <afxtesthook.h>

#include "DBSystem.h"
#include "ExifJpeg.h"
#include "RegLayout.h"
#include "Records.h"
#include "pbtest.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

class RecordsTest : public PhotoDbTest {
protected:
    void SetUp() override
    {
        // Messages are recorded, never waited for.
        m_hook = std::make_unique<AfxTestHook>();
        PhotoDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Become(db);
        CDBSystem::m_con_perm = CDBSystem::m_cab_perm = CDBSystem::m_pic_perm = 0xF;
        CDBSystem::m_copyMode = 0;
        CDBSystem::m_jpegQuality = 80;
        CDBSystem::m_progJpeg = 0;
        CDBSystem::m_ExifDate = 1;
        CDBSystem::m_ExifTime = 0;
        CDBSystem::m_CreateThumb = 1;
        CDBSystem::m_AutoTitle = 0;
        CDBSystem::m_TitleUpd = 0;
        CDBSystem::m_TitleSep = 1;
        CDBSystem::m_EditCab = 0;
        CDBSystem::m_CopyMove = 0;
        CDBSystem::m_KouCheck = 0;
        CDBSystem::m_RicohDCMemo = 1;
        CDBSystem::m_DCMemoEnable = 1;
        CConstruction::m_XmlExpFilter.Empty();

        m_root = fs::temp_directory_path() / dbms_testing::UniqueName("nxrec");
        m_data = m_root / "data";
        m_src = m_root / "src";
        fs::create_directories(m_data);
        fs::create_directories(m_src);
        CString dsn = "RecordsTest", role = "Picture", key = "Pic", folder = win::ToWindowsPath(m_data.string()).c_str();
        RegSetCurDsn(dsn);
        RegSetKeys(role, key);
        RegSetDir(key, folder);

        Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
        m_ent = std::make_unique<CEnterprise>(1, &db);
        m_ent->Init(0);
    }
    // The client connects as the photo program from the start: one server
    // session, not one opened and closed again.
    const char* ClientApp() const override { return PB_APP_NAME; }

    void TearDown() override
    {
        m_ent.reset();
        m_hook.reset();
        CDBSystem::m_pdb = nullptr;
        PhotoDbTest::TearDown();
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    // Makes the connection the client's own: the library keeps one per
    // process in its static members.
    static void Become(CDatabase& c)
    {
        CDBSystem::m_pdb = &c;
        CDBSystem::m_connect_id.Empty();
        GetOwnSessionId(&c, CDBSystem::m_connect_id);
        CDBSystem::m_connect_name.Empty();
        GetSessionLoginName(&c, NULL, CDBSystem::m_connect_name);
    }

    // A construction of the business with its root box and trash box,
    // opened with its tree.
    CConstruction* NewConstruction(const char* name)
    {
        CConstruction* con = m_ent->CreateItem(name, NULL, 1);
        if (con) con->Init(1, 1);
        return con;
    }

    // A JPEG of the given size with an Exif shooting date, in the source
    // folder; its suite path.
    std::string Photo(const char* name, const char* dateTime = "2024:05:06 07:08:09", int w = 64, int h = 48,
                      int seed = 1)
    {
        std::string bytes = exifjpeg::Encode(w, h, seed);
        if (dateTime) bytes = exifjpeg::WithExif(bytes, dateTime);
        fs::path p = m_src / dbms::ToUtf8(name);
        exifjpeg::Save(p.string(), bytes);
        return win::ToWindowsPath(p.string());
    }

    // Closes a client's connection and waits until the server no longer
    // lists its session (a server ends a session a moment after its client).
    void Drop(std::unique_ptr<CDatabase>& c, const CString& id)
    {
        c->Close();
        c.reset();
        for (int i = 0; i < 200; ++i) {
            CStringArray live;
            EnumAppSessions(&db, live);
            bool found = false;
            for (int k = 0; k < live.GetSize(); ++k) found = found || live[k] == id;
            if (!found) return;
            usleep(25000);
        }
        ADD_FAILURE() << "the session of a closed connection stays listed";
    }

    std::string Linux(const CString& suitePath) { return win::ToLinuxPath(suitePath); }
    size_t DataFiles()
    {
        size_t n = 0;
        for (auto& e : fs::recursive_directory_iterator(m_data))
            if (e.is_regular_file()) ++n;
        return n;
    }
    long Count(const char* sql) { return atol(Raw(sql).c_str()); }

    fs::path m_root, m_data, m_src;
    std::unique_ptr<CEnterprise> m_ent;
    std::unique_ptr<AfxTestHook> m_hook;
};
