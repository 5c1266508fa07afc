// The machine code builder driven through its controls, and its export
// found by name.
#include "DeviceCodeMakeDlg.h"
#include "device_master.h"
#include "test_dir.h"

#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class DeviceCodeDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxWinInit());
        const char* bin = getenv("SUITE_BIN_DIR");
        installed_ = bin ? bin : "";
        std::filesystem::create_directories(dir_.Path() + "/bin/MastSet");
        // The program folder of the test: the master, and the resource
        // library from the build's program folder.
        std::filesystem::create_symlink(installed_ + "/libEdelRes.so", dir_.Path() + "/bin/libEdelRes.so");
        setenv("SUITE_BIN_DIR", (dir_.Path() + "/bin").c_str(), 1);
        setenv("ODBCINI", (dir_.Path() + "/odbc.ini").c_str(), 1);
        dir_.Write("master.sql", kDeviceMasterSql);
        std::string cmd = "sqlite3 '" + dir_.Path() + "/bin/MastSet/DeviceCodeMst.db' < '" + dir_.Path() + "/master.sql'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    void TearDown() override
    {
        if (!installed_.empty()) setenv("SUITE_BIN_DIR", installed_.c_str(), 1);
    }

    TestDir dir_;
    std::string installed_;
};

std::vector<std::string> Entries(CDialog* dlg, UINT id)
{
    CComboBox* box = static_cast<CComboBox*>(dlg->GetDlgItem(id));
    std::vector<std::string> v;
    for (int i = 0; i < box->GetCount(); ++i) {
        CString t;
        box->GetLBText(i, t);
        v.push_back((LPCTSTR)t);
    }
    return v;
}

std::string Selected(CDialog* dlg, UINT id)
{
    CComboBox* box = static_cast<CComboBox*>(dlg->GetDlgItem(id));
    int sel = box->GetCurSel();
    if (sel < 0) return "";
    CString t;
    box->GetLBText(sel, t);
    return (LPCTSTR)t;
}

// Chooses an entry as the user does: the selection, then the notification
// the list sends when the choice is made.
void Choose(CDialog* dlg, UINT id, const char* text)
{
    CComboBox* box = static_cast<CComboBox*>(dlg->GetDlgItem(id));
    int i = box->FindStringExact(-1, text);
    ASSERT_GE(i, 0) << text;
    box->SetCurSel(i);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), (LPARAM)box->GetSafeHwnd());
}

void LeaveEdit(CDialog* dlg, UINT id)
{
    CWnd* edit = dlg->GetDlgItem(id);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), (LPARAM)edit->GetSafeHwnd());
}

using V = std::vector<std::string>;

TEST_F(DeviceCodeDialogTest, PresetCodeIsSplitIntoTheLists)
{
    AfxTestHook hook;
    hook.AnswerDialog(CDeviceCodeMakeDlg::IDD, [](CDialog* dlg) {
        EXPECT_EQ(Selected(dlg, 25268), "ゲート設備");
        EXPECT_EQ(Selected(dlg, 25269), "GD-ダム用ゲート");
        EXPECT_EQ(Selected(dlg, 25234), "02-特殊");
        EXPECT_EQ(AfxTestHook::GetText(dlg, 25270), "05");
        EXPECT_EQ(Selected(dlg, 25271), "TB-扉体");
        EXPECT_EQ(AfxTestHook::GetText(dlg, 25272), "02");
        EXPECT_EQ(Selected(dlg, 25273), "MG-主桁");
        EXPECT_EQ(AfxTestHook::GetText(dlg, 25274), "03");
        EXPECT_EQ(AfxTestHook::GetText(dlg, 25160), "GD0205TB02MG03");
        return AfxTestHook::Click(dlg, IDOK);
    });
    char code[16];
    memset(code, '#', sizeof code);
    memcpy(code, "GD0205TB02MG03", 15);
    EXPECT_EQ(GetDeviceCode(nullptr, code), IDOK);
    EXPECT_STREQ(code, "GD0205TB02MG03");
    EXPECT_EQ(code[15], '#');
}

TEST_F(DeviceCodeDialogTest, CodeIsBuiltFromTheCascadingLists)
{
    AfxTestHook hook;
    hook.AnswerDialog(CDeviceCodeMakeDlg::IDD, [&](CDialog* dlg) {
        EXPECT_EQ(Entries(dlg, 25268), (V{"ゲート設備", "ポンプ設備", "水門設備", "表のない設備"}));
        EXPECT_EQ(Entries(dlg, 25269), V{});
        Choose(dlg, 25268, "ゲート設備");
        EXPECT_EQ(Entries(dlg, 25269), (V{"GA-河川用ゲート", "GD-ダム用ゲート", "GQ-A'B"}));
        EXPECT_EQ(Entries(dlg, 25234), (V{"01-一般", "02-特殊"}));
        Choose(dlg, 25269, "GA-河川用ゲート");
        EXPECT_EQ(Entries(dlg, 25271), (V{"TB-扉体", "KH-開閉装置"}));
        Choose(dlg, 25271, "TB-扉体");
        EXPECT_EQ(Entries(dlg, 25273), (V{"MG-主桁", "SP-スキンプレート"}));
        Choose(dlg, 25273, "SP-スキンプレート");
        Choose(dlg, 25234, "01-一般");

        // Number inputs: a letter empties the input, a single digit gets its
        // leading zero when the input is left.
        AfxTestHook::SetText(dlg, 25270, "a");
        EXPECT_EQ(AfxTestHook::GetText(dlg, 25270), "");
        AfxTestHook::SetText(dlg, 25270, "5");
        LeaveEdit(dlg, 25270);
        EXPECT_EQ(AfxTestHook::GetText(dlg, 25270), "05");
        AfxTestHook::SetText(dlg, 25272, "12");

        // Not every part given: OK is refused with a message.
        EXPECT_EQ(AfxTestHook::Click(dlg, IDOK), -1);
        AfxTestHook::SetText(dlg, 25274, "7");
        LeaveEdit(dlg, 25274);
        EXPECT_EQ(AfxTestHook::GetText(dlg, 25160), "GA0105TB12SP07");

        // Another works kind empties the dependent lists; the display keeps
        // its text until the next change.
        Choose(dlg, 25268, "ポンプ設備");
        EXPECT_EQ(Entries(dlg, 25269), V{"GA-排水ポンプ"});
        EXPECT_EQ(Entries(dlg, 25271), V{});
        EXPECT_EQ(Entries(dlg, 25273), V{});
        EXPECT_EQ(AfxTestHook::GetText(dlg, 25160), "GA0105TB12SP07");
        return AfxTestHook::Click(dlg, IDCANCEL);
    });
    char code[15] = "keep";
    EXPECT_EQ(GetDeviceCode(nullptr, code), IDCANCEL);
    EXPECT_STREQ(code, "keep");
    ASSERT_EQ(hook.Shown().size(), 2u);
    EXPECT_EQ(hook.Shown()[0].kind, AfxShownRecord::Dialog);
    const AfxShownRecord& box = hook.Shown()[1];
    EXPECT_EQ(box.kind, AfxShownRecord::MessageBox);
    EXPECT_EQ(box.text, "すべての項目に入力してください。");
    EXPECT_EQ(box.caption, "機器コード");
    EXPECT_EQ(box.icon, (UINT)MB_ICONINFORMATION);
}

TEST_F(DeviceCodeDialogTest, ExportFoundByNameAndNullBuffer)
{
    AfxTestHook hook;
    HMODULE module = GetModuleHandle("EdelCore.dll");
    ASSERT_NE(module, nullptr);
    auto fn = reinterpret_cast<int (*)(CWnd*, char*)>(GetProcAddress(module, "GetDeviceCode"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(nullptr, nullptr), -1);
    EXPECT_TRUE(hook.Shown().empty());

    // A preset that is not 14 characters opens the builder empty.
    hook.AnswerDialog(CDeviceCodeMakeDlg::IDD, [](CDialog* dlg) {
        EXPECT_EQ(Selected(dlg, 25268), "");
        EXPECT_EQ(AfxTestHook::GetText(dlg, 25160), "");
        EXPECT_EQ(AfxTestHook::GetText(dlg, 25270), "");
        return AfxTestHook::Click(dlg, IDCANCEL);
    });
    char code[15] = "GA01";
    EXPECT_EQ(fn(nullptr, code), IDCANCEL);
    EXPECT_STREQ(code, "GA01");

    // Nor does a longer text whose first 14 characters would make a code:
    // its terminator lies past the 15 bytes a code needs.
    hook.AnswerDialog(CDeviceCodeMakeDlg::IDD, [](CDialog* dlg) {
        EXPECT_EQ(AfxTestHook::GetText(dlg, 25160), "");
        return AfxTestHook::Click(dlg, IDCANCEL);
    });
    char longer[16] = "GD0205TB02MG03X";
    EXPECT_EQ(fn(nullptr, longer), IDCANCEL);
    EXPECT_STREQ(longer, "GD0205TB02MG03X");
}

TEST_F(DeviceCodeDialogTest, AnotherProgramBuildsACodeByName)
{
    // The core library in the test's program folder, where the ledger
    // library looks the builder up.
    std::filesystem::create_symlink(installed_ + "/libEdelCore.so", dir_.Path() + "/bin/libEdelCore.so");
    std::string caller = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "edeldrawing_code_caller";
    FILE* p = popen(("'" + caller + "' EdelCore.dll GetDeviceCode 25158 GD0205TB02MG03").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256] = "";
    size_t n = fread(buf, 1, sizeof buf - 1, p);
    buf[n] = 0;
    EXPECT_EQ(pclose(p), 0);
    EXPECT_STREQ(buf, "1 GD0205TB02MG03\n");
}

}  // namespace
