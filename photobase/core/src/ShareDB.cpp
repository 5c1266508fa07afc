/*
 * Shares the photo folder of the local database and registers the databases that other computers
 * share. A remote database goes by the base name, an underscore and the computer's name, and this
 * one string serves both as ODBC data source and as level of the settings key. CreateShareDBDsn
 * clears old registrations, searches the network and calls CreateShareReg for each computer it
 * found. That call settles the folder first and the data source second, since the file path is
 * derived from the folder.
 */
#include "ShareDB.h"

#include <afxwin.h>
#ifdef PHOTOBASE_WITH_COMMON
#include "ApiDialogs.h"
#endif

#include <windows.h>

#include "NetShare.h"
#include "RegLayout.h"
#include "dbms/dialect.h"
#include "net/net.h"

namespace {

// Lets the notice about sharing appear once per program run.
bool s_infoShown = false;

CString DsnOf(const char* computer)
{
    return CString(CShareDB::Base()) + "_" + (computer ? computer : "");
}

}  // namespace

int CShareDB::AddDBShare()
{
    if (!s_infoShown) {
        s_infoShown = true;
        AfxReportErrorText("データベースの共有化を行うと、他のユーザがこのデータベースを使用することが可能になります。\n"
                           "(※機種(2000, Xp)によってはアクセスするユーザ(アカウント)の登録が必要になります。）\n"
                           "データベースを複数ユーザで同時アクセスする場合、定期的にバックアップおよび最適化を実行してください。\n"
                           "また、他のユーザがデータベースを使用中にシステムをシャットダウンしないようにしてください。\n"
                           "万一、データベースのアクセス中に電源の切断が行なわれますと、データベースの破損の原因になりますので十分に注意してください。",
                           0x40);
    }
    CString folder = "Pic";
    RegGetDir(folder);
    int rc = AddShare(Base(), folder);
    // Only this result gets a message of its own; other codes are just returned.
    if (rc == 123)
        AfxReportErrorText("写真管理フォルダをルートドライブ、またはネットワーク上に設定している場合、共有設定はできません。", 0x10);
    return rc;
}

int CShareDB::DelDBShare() { return DelShare(Base()); }

int CShareDB::IsDBShared()
{
    CString base = Base();
    for (const auto& s : net::EnumShares(""))
        if (base.CompareNoCase(s.c_str()) == 0) return 1;
    return 0;
}

int CShareDB::SetCurDBShare(const char* computer)
{
    // Without a computer the plain base name is used; DsnOf(NULL) would end in an underscore and
    // name a different entry.
    CString dsn = computer ? DsnOf(computer) : CString(Base());
    return (int)RegSetCurDsn(dsn);
}

int CShareDB::IsCurDBLocal()
{
    CString dsn;
    RegGetCurDsn(dsn);
    return dsn == Base() ? 1 : 0;
}

// The empty name is this computer's own database: it exists once its data
// source has been made.
int CShareDB::IsCurDBExist()
{
    CString dsn;
    if (RegGetCurDsn(dsn) != ERROR_SUCCESS) return 0;
    // A name that is set counts as existing without a look at its data source.
    if (!dsn.IsEmpty()) return 1;
    return dbms::DataSourceAttribute("", "Driver").empty() ? 0 : 1;
}

// A local database is a SQLite file; its data source names the file.
int CShareDB::CreateDBDsn(const char* computer, const char* path)
{
    if (!path || GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) return 0;
    std::string err;
    // The path is stored under both attribute names that RegGetDsnMdbPath looks for.
    return dbms::AddDataSource((LPCTSTR)DsnOf(computer), "SQLite3",
                               {std::string("Database=") + path, std::string("DBQ=") + path, "Timeout=30000"}, &err)
               ? 1
               : 0;
}

int CShareDB::RemoveDBDsn(const char* dsn)
{
    return dsn && dbms::RemoveDataSource(dsn) ? 1 : 0;
}

int CShareDB::CreateShareReg(const char* computer)
{
    CString dsn = DsnOf(computer);
    CString cur;
    RegGetCurDsn(cur);
    CString folder;
    CString key = CString(PB_DB_KEY) + dsn;
    // The photo folder of that computer: \\computer\base\ .
    CString pic = "Pic";
    {
        CString saved = cur;
        // RegGetDir works on the current data source, so the current name is switched for the
        // lookup and put back afterwards. A return in between would leave the user on the other
        // database.
        RegSetCurDsn(dsn);
        if (RegGetDir(pic) != ERROR_SUCCESS || pic.IsEmpty()) {
            folder.Format("\\\\%s\\%s\\", computer, Base());
            RegSetDataFolder(dsn, folder);
        } else {
            folder = pic;
        }
        RegSetCurDsn(saved);
    }
    CString file = folder;
    file.TrimRight('\\');
    file += ".db";
    CString local = net::MapUncPath((LPCTSTR)file).c_str();
    if (CreateDBDsn(computer, local.IsEmpty() ? (LPCTSTR)file : (LPCTSTR)local)) return 1;
    // Without a usable database file the folder settings go too, even those that were there before
    // this call.
    RegSetDataFolder(dsn, NULL);
    return 0;
}

int CShareDB::RemoveShareReg(const char* dsn)
{
    CString name = dsn ? dsn : "";
    // Neither result is checked, so this also works for computers that were never registered, as
    // CreateShareDBDsn needs.
    RegSetDataFolder(name, NULL);
    RemoveDBDsn(dsn);
    return 1;
}

int CShareDB::EnumDBShareReg(CStringArray& names)
{
    CString base = Base();
    for (const auto& d : dbms::UserDataSources()) {
        CString n = d.c_str();
        // The comparison minds case and does not ask for the underscore, so the base name itself
        // is listed as well.
        if (n.GetLength() <= 32 && n.Left(base.GetLength()) == base) names.Add(n);
    }
    return 1;
}

// Only the data sources that this search registers (base + "_" +
// computer) are removed before it registers the ones it finds.
int CShareDB::CreateShareDBDsn(HWND parent, CStringArray& computers)
{
    computers.RemoveAll();
#ifdef PHOTOBASE_WITH_COMMON
    // The progress of the search, with its cancel button.
    CDlgShareSearch progress(CWnd::FromHandle(parent));
    progress.Create();
    auto cancelled = [&]() { return progress.GetSafeHwnd() && progress.IsCancel(); };
    CDlgCancel* cancel = progress.GetSafeHwnd() ? &progress : NULL;
#else
    auto cancelled = []() { return false; };
    CDlgCancel* cancel = NULL;
#endif
    CStringArray all;
    CString self;
    if (!cancelled()) {
        self = net::ComputerName().c_str();
        EnumNetworkComputers(all, cancel);
#ifdef PHOTOBASE_WITH_COMMON
        if (!cancelled() && progress.m_progress.GetSafeHwnd()) {
            progress.m_progress.SetRange32(0, (int)all.GetSize());
            progress.m_progress.SetPos(0);
        }
#endif
    }
    // This happens before the shares are read, so after a cancel the computers not yet reached
    // stay unregistered.
    for (int i = 0; i < all.GetSize(); ++i) RemoveShareReg(DsnOf(all[i]));
    for (int i = 0; i < all.GetSize(); ++i) {
        if (all[i].CompareNoCase(self) == 0) continue;
        CStringArray shares;
        EnumShares(all[i], shares, cancel);
        // Tested before the shares are looked at, since a cancelled listing may be incomplete.
        // Computers found up to here are still registered below.
        if (cancelled()) break;
        for (int j = 0; j < shares.GetSize(); ++j)
            if (shares[j].CompareNoCase(Base()) == 0) {
                computers.Add(all[i]);
                break;
            }
#ifdef PHOTOBASE_WITH_COMMON
        if (progress.m_progress.GetSafeHwnd()) progress.m_progress.OffsetPos(1);
#endif
    }
    CString failed;
    // Runs backwards because RemoveAt moves the later entries down.
    for (int i = (int)computers.GetSize() - 1; i >= 0; --i) {
        if (!CreateShareReg(computers[i])) {
            if (!failed.IsEmpty()) failed += ",";
            failed += computers[i];
            computers.RemoveAt(i);
        }
    }
    if (!failed.IsEmpty())
        AfxReportErrorText(failed + "のＤＢは共有設定されていますが、アクセスすることができません。\n"
                                    "(上記のマシンがWindows 2000またはXPの場合は、そのマシンに自分のアカウントを作成してください)",
                           0);
#ifdef PHOTOBASE_WITH_COMMON
    progress.Destroy();
#endif
    return 1;
}
