// The construction dialogs on a photo database of the engine under test.
// The tests run from a program folder of their own: the suite's libraries,
// stand-ins for the libraries the dialogs bind by name, and a code master
// with orderer, work and harbour rows added to the installed one. "A:" is a
// folder of the test marked removable in the drive table.
#pragma once
#include <afxcmn.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Construction.h"
#include "Enterprise.h"
#include "SiteFields.h"
#include "SiteFieldsDlgs.h"
#include "peer_process.h"
#include "rectest.h"

namespace sftest {

// The test program folder and the removable drive's folder.
std::filesystem::path ProgramFolder();
std::filesystem::path FloppyFolder();
// A file of the removable drive's folder, removed at the end of the test
// that made it: the folder is shared by all tests of the program, and a
// record file left there changes what the drive offers to the next test.
struct FloppyFile {
    std::filesystem::path path;
    explicit FloppyFile(const char* name) : path(FloppyFolder() / name) {}
    ~FloppyFile()
    {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};
// Lines the stand-in libraries logged since the last Clear.
std::vector<std::string> StandinLog();
void ClearStandinLog();
// A stand-in library of the program folder taken away and put back.
class MissingLibrary {
public:
    explicit MissingLibrary(const char* name);
    ~MissingLibrary();

private:
    std::filesystem::path m_path, m_aside;
};
// Index of the first standard of the family in the standards list.
int StandardOf(int family);
// The records' peer program playing another program of the workstation.
std::string PeerProgram();
// The second test process that calls the library's plain functions.
std::string ClientProgram();

}  // namespace sftest

class SiteDbTest : public RecordsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A business (made when missing) and a construction of the standard of
    // the family, made through the records; its number.
    long Business(const char* name);
    long NewConstruction(long ent, const char* name, int family);
    // A business of the database system's list (not opened).
    CEnterprise* Ent(long ent);
    // The construction opened with its business as the dialogs open them,
    // and closed again.
    CConstruction* Con(long ent, long con);
    void Close(CConstruction* con);
    // What is stored, seen with the engine's own client.
    std::vector<std::string> Sql(const std::string& sql) { return dbms_testing::ClientQuery(*m_test, sql); }
    std::string Value(const std::string& sql)
    {
        auto rows = Sql(sql);
        return rows.empty() ? "" : rows[0];
    }
    // Messages the hook recorded, texts only.
    std::vector<std::string> Messages() const;
    bool Shown(const std::string& part) const;
    // Everything shown so far, for failure messages.
    std::string ShownText() const;

    Client* m_a = nullptr;
    std::unique_ptr<AfxTestHook> m_hook;
};

// Helpers for dialog scripts.
namespace sftest {
// Sends a grid notification to the dialog as the grid would.
LRESULT GridNotify(CWnd* dlg, int code, int row, int col, const char* text = "", short key = 0, short button = 1);
// The grid of a dialog, and the row of a field's view name.
CExGridCtrl* Grid(CWnd* dlg);
int Row(CWnd* dlg, const char* view);
// Selects the tree item of the text under the control (depth first).
bool SelectTreeItem(CWnd* dlg, UINT id, const char* text);
}  // namespace sftest
