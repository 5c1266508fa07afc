// bench_search: fills one construction with 100,000 photos (rows with a
// stored thumbnail) and runs two searches through the search window's
// "実行" until the count is shown and the first page of the result list is
// filled: a simple search (title contains a text) and a three-row detail
// search (a LIKE, a date BETWEEN, rows joined by OR). The same query (the
// columns the window's result holds of every photo found, and the first
// page of 100 rows) runs through the engine's command-line client, and the
// ratio is printed, with both sides' processor time. Then one field of 10,000
// found photos is updated at once (printed, no goal).
//
// Each measurement is the best of BENCH_RUNS (3 unless set). PostgreSQL is
// measured when SUITE_PG_HOST and the other SUITE_PG_* settings are set;
// BENCH_ENGINE=sqlite or postgresql measures one engine; BENCH_ROWS
// overrides the row count.
#include <afxtesthook.h>
#include <win/codepage.h>
#include <win/pathmap.h>

#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <Cabinet.h>
#include <ClientUser.h>
#include <Construction.h>
#include <DBSchema.h>
#include <DBSystem.h>
#include <Enterprise.h>
#include <PicPart.h>
#include <QueryCab.h>
#include <RegLayout.h>
#include <SiteFields.h>
#include <dbms/dialect.h>
#include <dbms/odbc.h>

#include "BenchSupport.h"
#include "CpuTime.h"
#include "DocCommands.h"
#include "PshQuery.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "SearchDlgs.h"
#include "SearchInstall.h"


CQvDBMainApp theApp;

namespace fs = std::filesystem;

namespace {

using bench::EnvInt;

const int kRows = EnvInt("BENCH_ROWS", 100000);
const int kRuns = EnvInt("BENCH_RUNS", 3);
const int kBoxes = 20;

#ifndef SUITE_BUILD_TYPE
#define SUITE_BUILD_TYPE "unknown"
#endif

using bench::Env;
using bench::Now;

double RunClient(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv)
{
    return bench::Time(args, extraEnv);
}

// The best of the runs; with the processor time of the best run too, which
// the run reports through cpu.
double Best(const std::function<double()>& f)
{
    double best = -1;
    for (int i = 0; i < kRuns; ++i) {
        double t = f();
        if (t < 0) return -1;
        if (best < 0 || t < best) best = t;
    }
    return best;
}

// The photos: titles "写真タイトル <n>", one shooting date per day of 2024,
// classes in turn, a stored thumbnail of 2,000 bytes each.
void Fill(CDatabase& db, dbms::Engine engine, long con, const std::vector<long>& boxes)
{
    const std::string caseBox = bench::BoxOfRow(boxes);
    const char* cols = "PIC_RECNO, CON_RECNO, CAB_RECNO, PIC_SORT, SYS_FLAG, [写真タイトル], [撮影年月日], [写真区分], "
                       "[写真-大分類], [写真GUID], PIC_IMAGE";
    CString sql;
    if (engine == dbms::Engine::SQLite)
        sql.Format("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %d) "
                   "INSERT INTO PICTURE (%s) SELECT i, %ld, %s, i, '000000000000000', '写真タイトル ' || i, "
                   "substr('          ' || strftime('%%Y%%m%%d', '2024-01-01', '+' || (i %% 366) || ' days'), -10), "
                   "CASE i %% 3 WHEN 0 THEN '着手前' WHEN 1 THEN '施工状況' ELSE '完成' END, '工事', 'g' || i, "
                   "zeroblob(2000) FROM n",
                   kRows, cols, con, caseBox.c_str());
    else
        sql.Format("INSERT INTO PICTURE (%s) SELECT i, %ld, %s, i, '000000000000000', '写真タイトル ' || i, "
                   "lpad(to_char(date '2024-01-01' + (i %% 366), 'YYYYMMDD'), 10, ' '), "
                   "CASE i %% 3 WHEN 0 THEN '着手前' WHEN 1 THEN '施工状況' ELSE '完成' END, '工事', 'g' || i, "
                   "decode(repeat('00', 2000), 'hex') FROM generate_series(1, %d) AS g(i)",
                   cols, con, caseBox.c_str(), kRows);
    db.ExecuteSQL(sql);
}

struct Engine {
    const char* name;
    dbms::Engine engine;
    std::string dsn;
    std::string connect;
    // Runs SQL (UTF-8) through the engine's own client.
    std::function<double(const std::string&)> client;
};

class Bench {
public:
    Bench(Engine& e) : m_e(e) {}

    int Run()
    {
        m_hook = std::make_unique<AfxTestHook>();
        CDatabase admin;
        admin.OpenEx(m_e.connect.c_str(), CDatabase::noOdbcDialog);
        CDBSchema schema;
        if (!schema.CreateTables(&admin)) {
            fprintf(stderr, "table creation failed\n");
            return 1;
        }
        CString dsn = m_e.dsn.c_str();
        RegSetCurDsn(dsn);
        m_sys = new CDBSystem(m_e.dsn.c_str(), nullptr, 1);
        g_pDBSystem = m_sys;
        m_sys->Init();
        long ent = 0;
        m_sys->CreateEnt("事業", &ent);
        CEnterprise* e = m_sys->FindByID((int)ent);
        e->Init(0);
        CConstruction* con = e->CreateItem("検索工事", nullptr, 1);
        con->Init(0, 1);
        con->SetTekiyoKijyun(0);
        const std::vector<long> boxes = bench::AddBoxes(con, kBoxes);
        double f0 = Now();
        Fill(admin, m_e.engine, con->ID(), boxes);
        fprintf(stderr, "%s: filled %d photos in %.1f s\n", m_e.name, kRows, Now() - f0);
        con->Exit();
        con->Init(1, 1);
        CSiteFieldsNameDef::InitFieldName(CSiteFieldsNameDef::GetDefFolder() + "landor.xml");

        CQvDBMainDoc* doc = new CQvDBMainDoc;
        doc->m_bAutoDelete = FALSE;
        doc->m_pCon = con;
        doc->m_pEnt = e;
        doc->m_nCon = (int)con->ID();
        doc->m_nCurCab = (int)boxes[0];
        g_toolDialogs.Search(doc);
        CPshQuery* sheet = doc->m_pQuery;
        if (!sheet) {
            fprintf(stderr, "no search window\n");
            return 1;
        }
        CString trash;
        trash.Format("CON_RECNO = %ld AND CAB_RECNO <> %ld", con->ID(), con->TrashBoxID());
        std::string scope = win::ToUtf8((LPCTSTR)trash);

        // Simple: the title contains a text (1,111 photos of 100,000).
        auto simple = [&] {
            CPpgQuery& p = sheet->m_pageQuery;
            Select(&p, IDC_PQ_FIELD, "写真タイトル");
            Select(&p, IDC_PQ_OPERATOR, "含む");
            p.SetDlgItemText(IDC_PQ_KEY1, "タイトル 12");
        };
        std::string simpleWhere = u8"\"写真タイトル\" LIKE '%タイトル 12%' ESCAPE '\\'";
        Report("simple search", sheet, simple, scope, simpleWhere);

        // Detail: three rows joined by OR.
        auto detail = [&] {
            CPpgQuery& p = sheet->m_pageQuery;
            p.CheckDlgButton(IDC_PQ_SIMPLE, BST_UNCHECKED);
            p.CheckDlgButton(IDC_PQ_DETAIL, BST_CHECKED);
            for (int r = 0; r <= CPpgQuery::ROWS; ++r)
                for (int c = 1; c <= CPpgQuery::COLS; ++c) p.m_grid.SetTextMatrix(r, c, "");
            p.m_grid.SetTextMatrix(0, 1, "写真タイトル");
            p.m_grid.SetTextMatrix(0, 2, "撮影年月日");
            p.m_grid.SetTextMatrix(0, 3, "写真区分");
            p.m_grid.SetTextMatrix(1, 1, "LIKE '%タイトル 3%'");
            p.m_grid.SetTextMatrix(2, 2, "BETWEEN '20240101' AND '20240131'");
            p.m_grid.SetTextMatrix(3, 3, "= '完成'");
            p.m_grid.SetTextMatrix(1, 3, "= '着手前'");
        };
        std::string detailWhere = u8"(\"写真タイトル\" LIKE '%タイトル 3%' ESCAPE '\\' AND \"写真区分\" = '着手前') OR "
                                  u8"\"撮影年月日\" BETWEEN '  20240101' AND '  20240131' OR \"写真区分\" = '完成'";
        Report("detail search", sheet, detail, scope, detailWhere);

        // Bulk update of one field over 10,000 found photos.
        CArray<long, long&> ids;
        for (long i = 1; i <= 10000 && i <= kRows; ++i) ids.Add(i);
        PICTUPDATE u[2];
        u[0].nKind = 1;
        u[0].strField = "撮影箇所";
        u[0].strValue = "一括更新 'A'";
        u[1].nKind = 0;
        double tu = Best([&] { double t0 = Now(); return con->UpdatePictures(3, &ids, u, 0) ? Now() - t0 : -1.0; });
        printf("%-10s  bulk update of one field over %d found photos: %.3f s\n", m_e.name, (int)ids.GetSize(), tu);

        g_toolDialogs.SearchReset(doc, 1);
        doc->m_pCon = nullptr;
        delete doc;
        con->Exit();
        e->Exit();
        return 0;
    }

private:
    static void Select(CWnd* page, UINT id, const char* text)
    {
        CComboBox* box = (CComboBox*)page->GetDlgItem(id);
        box->SetCurSel(box->FindStringExact(-1, text));
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)box->GetSafeHwnd());
    }

    // One search: through the window (count shown, first page of the
    // list filled) and through the client (count and first page).
    void Report(const char* what, CPshQuery* sheet, const std::function<void()>& set, const std::string& scope,
                const std::string& where)
    {
        int found = 0;
        // The steps of the best run: the search with the reading of the
        // photos found, and the list page filled with its first rows.
        double best = -1, bestSearch = 0, bestList = 0, oursCpu = -1;
        double ours = Best([&] {
            sheet->SetActivePage(0);
            set();
            m_hook->Clear();
            // Many hits: the window offers the first hundred.
            m_hook->AnswerDialog(CDlgQueryResult::IDD, [](CDialog* dlg) {
                dlg->CheckRadioButton(CDlgQueryResult::IDC_FIRST, CDlgQueryResult::IDC_ALL, CDlgQueryResult::IDC_FIRST);
                return AfxTestHook::Click(dlg, IDOK);
            });
            m_hook->AnswerMessageBox(IDOK);
            double t0 = Now(), c0 = bench::CpuSelf();
            sheet->m_pageQuery.OnExecute();
            double t1 = Now();
            sheet->SetActivePage(2);
            double t = Now() - t0, c = bench::CpuSelf() - c0;
            if (oursCpu < 0 || c < oursCpu) oursCpu = c;
            if (best < 0 || t < best) {
                best = t;
                bestSearch = t1 - t0;
                bestList = t0 + t - t1;
            }
            found = sheet->m_pResult ? sheet->m_pResult->CountPic() : -1;
            if (sheet->m_pageList.m_grid.GetRows() < 2) return -1.0;
            return t;
        });
        // The window reads, of every photo found, the columns its result
        // keeps (the result holds them all and counts them), then the first
        // page: so does the client.
        std::string sql = u8"SELECT PIC_RECNO, CAB_RECNO, \"写真タイトル\", \"写真ファイル日本語名\" FROM PICTURE WHERE " +
                          scope + " AND (" + where +
                          u8") ORDER BY PIC_RECNO; SELECT PIC_RECNO, CAB_RECNO, \"写真タイトル\", \"撮影年月日\", "
                          u8"\"写真区分\" FROM PICTURE WHERE " +
                          scope + " AND (" + where + ") ORDER BY PIC_RECNO LIMIT 100;";
        double theirsCpu = -1;
        double theirs = Best([&] {
            double t = 0;
            const double c = bench::CpuOf([&] { t = m_e.client(sql); }, true);
            if (theirsCpu < 0 || c < theirsCpu) theirsCpu = c;
            return t;
        });
        printf("%-10s  %-14s %6d found  window %7.3f s  command-line client %7.3f s  ratio %6.2f (goal <= 1.5)\n",
               m_e.name, what, found, ours, theirs, theirs > 0 && ours > 0 ? ours / theirs : 0.0);
        bench::CpuLine(what, oursCpu, "client", theirsCpu);
        printf("%-10s    steps of the best run: search and reading the photos found %.3f s, list page %.3f s\n", m_e.name,
               bestSearch, bestList);
        fflush(stdout);
    }

    Engine& m_e;
    std::unique_ptr<AfxTestHook> m_hook;
    CDBSystem* m_sys = nullptr;
};

}  // namespace

int main()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto home = fs::temp_directory_path() / ("nxbench_search_" + std::to_string(getpid()));
    fs::create_directories(home / "data");
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    setenv("ODBCINI", (home / "odbc.ini").c_str(), 1);
    if (!AfxWinInit()) return 1;
    InstallSearchDialogs();
    printf("build type %s, %d photos, best of %d runs\n", SUITE_BUILD_TYPE, kRows, kRuns);
    const char* only = Env("BENCH_ENGINE");
    auto wanted = [&](const char* engine) { return !only || strcasecmp(only, engine) == 0; };
    int rc = 0;
    try {
        if (wanted("sqlite")) {
            std::string file = (home / "HolloMst.db").string();
            Engine e{"SQLite", dbms::Engine::SQLite, "BenchSearchLite", dbms::SQLiteConnect(file), nullptr};
            dbms::AddDataSource(e.dsn, "SQLite3", {"Database=" + file, "Timeout=30000"});
            CString dsn = e.dsn.c_str(), data = win::ToWindowsPath((home / "data").string()).c_str();
            RegSetDataFolder(dsn, data);
            e.client = [&](const std::string& sql) { return RunClient({"/usr/bin/sqlite3", file, sql}, {}); };
            Bench b(e);
            rc |= b.Run();
        }
        if (wanted("postgresql")) {
            if (!Env("SUITE_PG_HOST") || !Env("SUITE_PG_USER")) {
                printf("PostgreSQL  skipped: SUITE_PG_HOST is not set\n");
            } else {
                bench::TempDatabase pg(dbms::Engine::PostgreSQL, "", "search");
                const std::string& name = pg.name;
                std::string pw = bench::PgPassword();
                Engine e{"PostgreSQL", dbms::Engine::PostgreSQL, "BenchSearchPg", pg.connect, nullptr};
                bench::AddPgDataSource(e.dsn, name);
                CClientUserDlg::s_strUser = Env("SUITE_PG_USER");
                CClientUserDlg::s_strPasswd = pw.c_str();
                CString dsn = e.dsn.c_str(), data = win::ToWindowsPath((home / "data").string()).c_str();
                RegSetDataFolder(dsn, data);
                e.client = [&](const std::string& sql) {
                    return bench::TimePsql(name, {"-A", "-t", "-c", sql});
                };
                {
                    Bench b(e);
                    rc |= b.Run();
                }
                if (g_pDBSystem) {
                    delete g_pDBSystem;
                    g_pDBSystem = nullptr;
                }
            }
        }
    } catch (CDBException* ex) {
        fprintf(stderr, "database error: %s\n", (LPCTSTR)ex->m_strError);
        ex->Delete();
        rc = 1;
    } catch (const dbms::Error& ex) {
        fprintf(stderr, "database error: %s\n", ex.what());
        rc = 1;
    }
    std::error_code ec;
    fs::remove_all(home, ec);
    return rc;
}
