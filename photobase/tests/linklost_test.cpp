// A program whose main window does not answer the recordset's lost-link
// message (one window per construction, or the album window) keeps what
// was typed through the library's hook: the first recordset that meets the
// lost server link tells it once, naming the file that holds the input.
#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>
#include <win/codepage.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <DBSystem.h>
#include <Recset.h>
#include <UnsavedInput.h>

#include "dbms/odbc.h"
#include "dbms_testdb.h"

namespace fs = std::filesystem;

TEST(LostLinkHook, TypedInputIsKeptAndToldOnce)
{
    if (!dbms_testing::PgAvailable()) GTEST_SKIP() << "SUITE_PG_HOST is not set: no PostgreSQL test server";
    dbms_testing::TestDatabase test(dbms::Engine::PostgreSQL);
    {
        CDatabase admin;
        ASSERT_TRUE(admin.OpenEx(test.Connect().c_str(), CDatabase::noOdbcDialog));
        admin.ExecuteSQL("CREATE TABLE PICTURE (PIC_RECNO int)");
    }
    const fs::path documents = fs::temp_directory_path() / dbms_testing::UniqueName("nxlost");
    fs::create_directories(documents);
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);

    // A window with a label and the text a person typed after it.
    CWnd dlg;
    ASSERT_TRUE(dlg.CreateEx(0, "Host", "工事情報", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 100, nullptr, nullptr,
                             nullptr));
    CStatic label;
    CEdit name;
    label.Create("工事名称", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &dlg, 1000);
    name.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(90, 0, 390, 20), &dlg, 1001);
    QWidget* w = static_cast<QWidget*>(AfxGetQWidget(name.GetSafeHwnd()));
    ASSERT_NE(w, nullptr);
    for (QChar c : QString::fromUtf8(win::ToUtf8("護岸改修工事").c_str())) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
    }

    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    hook.AnswerMessageBox(IDOK);
    CDBSystem::s_pfnLinkLost = [] { unsaved::TellLostLink("通信リンクが失敗しました。"); };
    CDatabase db;
    ASSERT_TRUE(db.OpenEx(test.Connect().c_str(), CDatabase::noOdbcDialog));
    // The server ends the session (as a restart does); two recordsets meet it.
    dbms::Stmt(db.m_hdbc).TryExec("SELECT pg_terminate_backend(pg_backend_pid())");
    for (int i = 0; i < 2; ++i) {
        CRecset rs(&db);
        try {
            rs.Open("SELECT * FROM PICTURE");
            ADD_FAILURE() << "a recordset opened on an ended session";
        } catch (CDBException* e) {
            e->Delete();
        }
    }
    CDBSystem::s_pfnLinkLost = nullptr;
    int told = 0;
    std::string text;
    for (const AfxShownRecord& r : hook.Shown())
        if (r.kind == AfxShownRecord::MessageBox) {
            ++told;
            text = r.text;
        }
    EXPECT_EQ(told, 1) << "told once, however many calls met the lost link";
    EXPECT_NE(text.find("通信リンクが失敗しました。"), std::string::npos) << text;
    EXPECT_NE(text.find("保存されていない入力を次のファイルに書き残しました。"), std::string::npos) << text;
    EXPECT_NE(text.find("・工事情報 - 工事名称：護岸改修工事"), std::string::npos) << text;
    std::string kept;
    for (const auto& e : fs::directory_iterator(documents)) {
        std::ifstream in(e.path());
        kept.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(kept.find(win::ToUtf8("工事情報 - 工事名称\n護岸改修工事\n")), std::string::npos) << kept;
    dlg.DestroyWindow();
    std::error_code ec;
    fs::remove_all(documents, ec);
}

// A plain statement, its fetch or a try form that meets the lost link calls
// the program's hook as a failing recordset open does: whichever call the
// program makes first, what was typed is kept.
TEST(LostLinkHook, PlainStatementsReachTheHook)
{
    if (!dbms_testing::PgAvailable()) GTEST_SKIP() << "SUITE_PG_HOST is not set: no PostgreSQL test server";
    dbms_testing::TestDatabase test(dbms::Engine::PostgreSQL);
    static int calls;
    CDBSystem::s_pfnLinkLost = [] { ++calls; };
    const struct {
        const char* what;
        void (*run)(CDatabase& db);
    } cases[] = {
        {"ExecuteSQL", [](CDatabase& db) { db.ExecuteSQL("UPDATE PICTURE SET PIC_RECNO = 1"); }},
        {"Exec", [](CDatabase& db) { dbms::Stmt(db.m_hdbc).Exec("SELECT 1"); }},
        {"TryExec", [](CDatabase& db) { dbms::Stmt(db.m_hdbc).TryExec("SELECT 1"); }},
        {"QueryValue", [](CDatabase& db) { dbms::QueryValue(db.m_hdbc, "SELECT ?", {1}); }},
    };
    for (const auto& c : cases) {
        CDatabase db;
        ASSERT_TRUE(db.OpenEx(test.Connect().c_str(), CDatabase::noOdbcDialog));
        // A statement that fails on a live link is no lost link.
        calls = 0;
        dbms::Stmt(db.m_hdbc).TryExec("SELECT * FROM NO_SUCH_TABLE");
        EXPECT_EQ(calls, 0) << c.what;
        dbms::Stmt(db.m_hdbc).TryExec("SELECT pg_terminate_backend(pg_backend_pid())");
        try {
            c.run(db);
        } catch (CDBException* e) {
            e->Delete();
        } catch (const dbms::Error&) {
        }
        EXPECT_GE(calls, 1) << c.what << " on an ended session did not reach the hook";
    }
    CDBSystem::s_pfnLinkLost = nullptr;
}
