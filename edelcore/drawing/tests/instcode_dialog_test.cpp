// The facility code builder, its export, and the two code list dialogs of a
// drawing, driven through their controls and keys.
#include "DeviceCodeMakeDlg.h"
#include "InstCodeListDlg.h"
#include "InstCodeMakeDlg.h"
#include "frame_fixture.h"

#include <QtGui/QImage>

#include <cstring>
#include <vector>

using namespace drawtest;

namespace {

// Dialogs are run modally against scripts held by an AfxTestHook: a script drives the controls
// while DoModal or GetInstCode waits, and what it returns ends the dialog. The free functions here
// are the hands and eyes of those scripts, choosing, typing and reading back. The builder tests
// look at the caller's buffer afterwards, the list tests at the code elements of the drawing's
// node. Scripts must be registered before the dialog opens, and a dialog opened by a click inside
// a script is finished when that click returns.
std::string Selected(CDialog* dlg, UINT id)
{
    CComboBox* box = static_cast<CComboBox*>(dlg->GetDlgItem(id));
    int sel = box->GetCurSel();
    if (sel < 0) return "";
    CString t;
    box->GetLBText(sel, t);
    return (LPCTSTR)t;
}

// SetCurSel sends no notification of its own, so the message a user's choice would cause is sent
// by hand; without it the dialog would not rebuild the code.
void Choose(CDialog* dlg, UINT id, int index)
{
    CComboBox* box = static_cast<CComboBox*>(dlg->GetDlgItem(id));
    box->SetCurSel(index);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), (LPARAM)box->GetSafeHwnd());
}

// Types into an input and leaves it for the next one, as a person does.
void TypeAndLeave(CDialog* dlg, UINT id, const char* text, UINT next)
{
    // Keys go through the edit's own filter, and moving the focus away is what makes the dialog
    // pad a short number and rebuild the code.
    CWnd* edit = dlg->GetDlgItem(id);
    edit->SetFocus();
    Type(edit, text);
    dlg->GetDlgItem(next)->SetFocus();
}

// Collects the texts of the direct child elements with this name, in node order. An element
// without text counts as an empty string, so a single empty element and no element at all give
// different results.
std::vector<std::string> Codes(CNodeOb* node, const char* element)
{
    std::vector<std::string> v;
    for (int i = 0; i < node->GetChildCnt(); ++i) {
        CNodeOb* c = node->GetChild(i);
        if (c->GetNodeType() != CNodeOb::NODE_ELEMENT || c->EleName() != element) continue;
        CString s;
        c->GetChildText(&s);
        v.push_back((LPCTSTR)s);
    }
    return v;
}

using V = std::vector<std::string>;
using M = CInstCodeMakeDlg;

class InstCodeTest : public FrameTest {};

// The 17 characters are cut as 8, 1, 4, 1 and 3: "AB12CD3420123P045" gives orderer AB12CD34, class
// 2, number 0123, letter P and number 045. Input in small letters is raised to capitals. In the
// third row digit 5 becomes 3 and letter Q becomes X, so confirming that preset unchanged gives
// back a different code.
TEST_F(InstCodeTest, PresetIsSplitIntoTheParts)
{
    const struct {
        const char* preset;
        const char* orderer;
        const char* major;
        const char* number4;
        const char* minor;
        const char* number3;
        const char* code;
    } cases[] = {
        {"ab12cd3420123p045", "AB12CD34", "2-道路系", "0123", "P-揚排水ポンプ施設", "045", "AB12CD3420123P045"},
        {"AB12CD3410001D001", "AB12CD34", "1-河川系", "0001", "D-ダム用水門施設", "001", "AB12CD3410001D001"},
        // Any other major digit is the third class, any other letter the last.
        {"AB12CD3450123Q045", "AB12CD34", "3-その他", "0123", "X-その他", "045", "AB12CD3430123X045"},
        {"AB12CD342012P045", "", "", "", "", "", ""},  // 16 characters: nothing
        {"", "", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        AfxTestHook hook;
        hook.AnswerDialog(M::IDD, [&](CDialog* d) {
            EXPECT_EQ(AfxTestHook::GetText(d, M::IDC_ORDERER), c.orderer);
            EXPECT_EQ(Selected(d, M::IDC_MAJOR), c.major);
            EXPECT_EQ(AfxTestHook::GetText(d, M::IDC_NUMBER4), c.number4);
            EXPECT_EQ(Selected(d, M::IDC_MINOR), c.minor);
            EXPECT_EQ(AfxTestHook::GetText(d, M::IDC_NUMBER3), c.number3);
            EXPECT_EQ(AfxTestHook::GetText(d, M::IDC_CODE), c.code);
            // With parts missing, OK is refused and the click gives -1. The script then returns
            // IDCANCEL, or the dialog would have no way to end.
            int r = AfxTestHook::Click(d, IDOK);
            return r == -1 ? IDCANCEL : r;  // refused: the user cancels
        });
        // The caller's buffer of 18 bytes; what lies past it stays.
        char buf[24];
        // The filler makes a write past the 18 bytes visible: buf[18] must still be '#' after the
        // call.
        memset(buf, '#', sizeof buf);
        memcpy(buf, c.preset, strlen(c.preset) + 1);
        int result = GetInstCode(nullptr, buf);
        if (*c.code) {
            EXPECT_EQ(result, 1);
            EXPECT_STREQ(buf, c.code);
        } else {
            // A cancelled builder leaves the caller's text as it was, even one it could not split.
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_STREQ(buf, c.preset);
        }
        EXPECT_EQ(buf[18], '#');
    }
}

TEST_F(InstCodeTest, PresetLongerThanTheBufferOpensEmpty)
{
    AfxTestHook hook;
    std::string shown = "?";
    hook.AnswerDialog(M::IDD, [&](CDialog* d) {
        shown = AfxTestHook::GetText(d, M::IDC_ORDERER);
        return AfxTestHook::Click(d, IDCANCEL);
    });
    // 18 bytes without a terminator: a longer text, not a code.
    char buf[19];
    // The text fills all 18 bytes, so its terminator sits at index 18, just outside what the
    // builder takes as the buffer.
    memcpy(buf, "AB12CD3420123P0451", 18);
    buf[18] = 0;
    EXPECT_EQ(GetInstCode(nullptr, buf), IDCANCEL);
    EXPECT_EQ(shown, "");
    // A null buffer gives -1, which a caller can tell from 1 for OK and IDCANCEL.
    EXPECT_EQ(GetInstCode(nullptr, nullptr), -1);
}

TEST_F(InstCodeTest, CodeIsBuiltFromTheOrdererAndTypedNumbers)
{
    Install("SiteFields");
    AfxTestHook hook;
    hook.AnswerDialog(M::IDD, [&](CDialog* d) {
        // An orderer code of another length is not taken.
        setenv("STANDIN_ORDERER_CODE", "1234567", 1);
        AfxTestHook::Click(d, M::IDC_ORDERER_INPUT);
        EXPECT_EQ(AfxTestHook::GetText(d, M::IDC_ORDERER), "");
        EXPECT_STREQ(getenv("STANDIN_ORDERER_ASKED"), "12 1") << "an empty buffer of 12 bytes";
        setenv("STANDIN_ORDERER_CODE", "80123456", 1);
        AfxTestHook::Click(d, M::IDC_ORDERER_INPUT);
        EXPECT_EQ(AfxTestHook::GetText(d, M::IDC_ORDERER), "80123456");

        // Entry 0 is the class with digit 1 and entry 3 the kind with letter T. With the typed
        // numbers the code becomes 80123456, 1, 0007, T, 123 joined together.
        Choose(d, M::IDC_MAJOR, 0);
        Choose(d, M::IDC_MINOR, 3);
        // Letters cannot be typed; a short number is padded when left.
        TypeAndLeave(d, M::IDC_NUMBER4, "a7", M::IDC_NUMBER3);
        EXPECT_EQ(AfxTestHook::GetText(d, M::IDC_NUMBER4), "0007");
        EXPECT_EQ(AfxTestHook::GetText(d, M::IDC_CODE), "") << "the three-digit number is missing";
        // Refused with the message checked below; the dialog stays open and keeps what was entered
        // so far.
        EXPECT_EQ(AfxTestHook::Click(d, IDOK), -1);
        // Only the first three digits are taken. Leaving this input completes the last part, and
        // the code appears.
        TypeAndLeave(d, M::IDC_NUMBER3, "12345", M::IDC_NUMBER4);
        EXPECT_EQ(AfxTestHook::GetText(d, M::IDC_NUMBER3), "123");
        EXPECT_EQ(AfxTestHook::GetText(d, M::IDC_CODE), "8012345610007T123");
        return AfxTestHook::Click(d, IDOK);
    });
    char buf[18] = "";
    EXPECT_EQ(GetInstCode(nullptr, buf), 1);
    EXPECT_STREQ(buf, "8012345610007T123");
    ASSERT_EQ(hook.Shown().size(), 2u);
    const AfxShownRecord& box = hook.Shown()[1];
    EXPECT_EQ(box.kind, AfxShownRecord::MessageBox);
    EXPECT_EQ(box.text, "すべての項目に入力してください。");
    EXPECT_EQ(box.caption, "施設コード作成");
    EXPECT_EQ(box.icon, (UINT)MB_ICONINFORMATION);
}

// No library is installed in this test's program folder, so the orderer button shows an error and
// the orderer from the preset stays in place.
TEST_F(InstCodeTest, WithoutTheConstructionLibraryTheOrdererStays)
{
    AfxTestHook hook;
    hook.AnswerDialog(M::IDD, [&](CDialog* d) {
        AfxTestHook::Click(d, M::IDC_ORDERER_INPUT);
        EXPECT_EQ(AfxTestHook::GetText(d, M::IDC_ORDERER), "AB12CD34");
        return AfxTestHook::Click(d, IDCANCEL);
    });
    char buf[18] = "AB12CD3420123P045";
    EXPECT_EQ(GetInstCode(nullptr, buf), IDCANCEL);
    ASSERT_EQ(hook.Shown().size(), 2u);
    EXPECT_EQ(hook.Shown()[1].text, "error : SiteFields.dllが見つかりません");
}

TEST_F(InstCodeTest, AnotherProgramFindsTheBuilderInTheCoreLibrary)
{
    // The core library in the test's program folder, as the construction
    // information library finds it.
    for (const char* lib : {"libEdelCore.so"})
        std::filesystem::create_symlink(installed_ + "/" + lib, bin_ + "/" + lib);
    // The calling program is looked for beside the running test binary, whatever the current
    // directory is.
    std::string caller = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "edeldrawing_code_caller";
    // The child inherits SUITE_BIN_DIR, which the fixture has pointed at the test's folder, so the
    // library linked there is the one it finds. The quotes keep a path with spaces in one piece
    // for the shell.
    FILE* p = popen(("'" + caller + "' EdelCore.dll GetInstCode 25157 ab12cd3420123p045").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256] = "";
    // One byte is held back for the terminator set on the next line.
    size_t n = fread(buf, 1, sizeof buf - 1, p);
    buf[n] = 0;
    // The caller must also have ended with exit status 0, not just have printed the right text.
    EXPECT_EQ(pclose(p), 0);
    EXPECT_STREQ(buf, "1 AB12CD3420123P045\n");
}

// ---- the code lists ---------------------------------------------------------

class CodeListTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // After a failed base SetUp there may be no document to take the definitions; drawing_ is
        // then still null, which TearDown can delete.
        if (HasFatalFailure()) return;
        drawing_ = new CNodeOb(CString("図面情報"), nullptr);
        drawing_->AddChild("図面名", "配置図");
        // The rows' definition: capital letters and digits, 17 at most,
        // drawn on white, or on red when the text breaks the rule.
        ctrl_ = doc_->Kind(0, "drawing");
        // Only the facility rows are defined here. The machine list asks for "draw_appcode", which
        // has no definition in this tree.
        CNodeOb* def = ctrl_->AddChild("ctrl");
        def->AddAtt(CString("name"), CString("draw_instcode"));
        CNodeOb* limit = def->AddChild("input_limit");
        limit->AddAtt(CString("type"), CString("HAN_ALPHA|HAN_NUMBER"));
        limit->AddAtt(CString("size"), CString("17"));
        CNodeOb* back = def->AddChild("background_color");
        back->AddAtt(CString("on"), CString("enable"));
        back->AddAtt(CString("default"), CString("RGB(255,255,255)"));
        back->AddAtt(CString("error"), CString("RGB(255,0,0)"));
        explain_ = doc_->Kind(1, "drawing");
    }
    void TearDown() override
    {
        delete drawing_;
        FrameTest::TearDown();
    }
    void AddCodes(const char* element, int n)
    {
        for (int i = 1; i <= n; ++i) {
            CString code;
            // Two digits keep the names the same length: CODE01 up to CODE12 for n = 12.
            code.Format("CODE%02d", i);
            drawing_->AddChild(CString(element), code);
        }
    }
    CNodeOb* drawing_ = nullptr;
    CNodeOb* ctrl_ = nullptr;
    CNodeOb* explain_ = nullptr;
};

// Rows count from 0 and their control ids follow one another.
UINT Row(int k) { return CDrawInstcodeDlg::IDC_FIRST_ROW + k; }

TEST_F(CodeListTest, RowsAreWrittenInOrderOnOKOnly)
{
    AddCodes("施設コード", 2);
    drawing_->AddChild("図面番号", "1");
    // Cancel comes first so that the second round starts from the same two codes. On OK the
    // emptied first row drops out and the fifth row closes up, which leaves CODE02 and FIVE with
    // no gap between them.
    for (int ok : {0, 1}) {
        SCOPED_TRACE(ok);
        AfxTestHook hook;
        hook.AnswerDialog(CDrawInstcodeDlg::IDD, [&](CDialog* d) {
            EXPECT_EQ(AfxTestHook::GetText(d, Row(0)), "CODE01");
            EXPECT_EQ(AfxTestHook::GetText(d, Row(1)), "CODE02");
            EXPECT_EQ(AfxTestHook::GetText(d, Row(2)), "");
            AfxTestHook::SetText(d, Row(0), "");
            AfxTestHook::SetText(d, Row(4), "FIVE");
            return AfxTestHook::Click(d, ok ? IDOK : IDCANCEL);
        });
        CDrawInstcodeDlg dlg(drawing_, ctrl_, explain_, "draw_instcode");
        EXPECT_EQ(dlg.DoModal(), ok ? IDOK : IDCANCEL);
        EXPECT_EQ(Codes(drawing_, "施設コード"), ok ? (V{"CODE02", "FIVE"}) : (V{"CODE01", "CODE02"}));
        // Other children of the drawing must come through the rewriting of the codes untouched.
        CString other;
        drawing_->GetChildText(CString("図面番号"), &other);
        EXPECT_STREQ(other, "1");
    }

    // All rows emptied: one code element without text stays.
    AfxTestHook hook;
    hook.AnswerDialog(CDrawDevicecodeDlg::IDD, [&](CDialog* d) { return AfxTestHook::Click(d, IDOK); });
    CDrawDevicecodeDlg dlg(drawing_, ctrl_, explain_, "draw_appcode");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(Codes(drawing_, "機器コード"), V{""});
}

// The list has ten rows for twelve codes. Clearing the first row leaves nine from the rows, and
// CODE11 and CODE12, which no row shows, must follow them in the node.
TEST_F(CodeListTest, CodesPastTheTenthAreKept)
{
    AddCodes("機器コード", 12);
    AfxTestHook hook;
    hook.AnswerDialog(CDrawDevicecodeDlg::IDD, [&](CDialog* d) {
        EXPECT_EQ(AfxTestHook::GetText(d, CDrawDevicecodeDlg::IDC_FIRST_ROW + 9), "CODE10");
        AfxTestHook::SetText(d, CDrawDevicecodeDlg::IDC_FIRST_ROW, "");
        return AfxTestHook::Click(d, IDOK);
    });
    CDrawDevicecodeDlg dlg(drawing_, ctrl_, explain_, "draw_appcode");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(Codes(drawing_, "機器コード"), (V{"CODE02", "CODE03", "CODE04", "CODE05", "CODE06", "CODE07", "CODE08",
                                               "CODE09", "CODE10", "CODE11", "CODE12"}));
    // The dialog said so when it opened.
    ASSERT_GE(hook.Shown().size(), 1u);
    // This message is recorded ahead of the list itself, and its text has to name the count of 12.
    EXPECT_EQ(hook.Shown()[0].kind, AfxShownRecord::MessageBox);
    EXPECT_NE(hook.Shown()[0].text.find("12"), std::string::npos) << hook.Shown()[0].text;
}

TEST_F(CodeListTest, RowsTakeCodesFromTheBuilderAndTheFacilityChoice)
{
    Install("photobase");
    setenv("STANDIN_FACILITY_CODE", "ZZ99XX0010001D001", 1);
    AfxTestHook hook;
    hook.AnswerDialog(CDrawInstcodeDlg::IDD, [&](CDialog* d) {
        AfxTestHook::Click(d, CDrawInstcodeDlg::s_nSelectBtn[7]);
        EXPECT_EQ(AfxTestHook::GetText(d, Row(7)), "ZZ99XX0010001D001");
        EXPECT_STREQ(getenv("STANDIN_CONSTINFO_ASKED"), "7 施設名称") << "the document's construction";
        // The builder opens on the row's text; its code replaces it.
        AfxTestHook::SetText(d, Row(9), "ab12cd3420123p045");
        // Opens the first of the two builder scripts below and returns when that one has pressed
        // OK.
        AfxTestHook::Click(d, CDrawCodeListDlg::s_nInputBtn[9]);
        EXPECT_EQ(AfxTestHook::GetText(d, Row(9)), "AB12CD3420123P045");
        AfxTestHook::Click(d, CDrawCodeListDlg::s_nInputBtn[8]);  // cancelled: nothing
        EXPECT_EQ(AfxTestHook::GetText(d, Row(8)), "");
        return AfxTestHook::Click(d, IDOK);
    });
    // Scripts for the same dialog are used up in the order they were registered: this one serves
    // row 9, and the IDCANCEL after it serves row 8.
    hook.AnswerDialog(M::IDD, [&](CDialog* d) {
        EXPECT_EQ(Selected(d, M::IDC_MAJOR), "2-道路系");
        return AfxTestHook::Click(d, IDOK);
    });
    hook.AnswerDialog(M::IDD, IDCANCEL);
    CDrawInstcodeDlg dlg(drawing_, ctrl_, explain_, "draw_instcode");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The order is that of the rows, 7 before 9, and the empty rows leave nothing behind.
    EXPECT_EQ(Codes(drawing_, "施設コード"), (V{"ZZ99XX0010001D001", "AB12CD3420123P045"}));
    for (const AfxShownRecord& r : hook.Shown()) EXPECT_NE(r.kind, AfxShownRecord::MessageBox) << r.text;
}

TEST_F(CodeListTest, TheBuilderReturnsToTheListItWasOpenedFrom)
{
    // The builder has no parent: the list, not the main window, owns it, and
    // is the active window again when it closes.
    HWND builderOwner = nullptr, activeAfter = nullptr, list = nullptr;
    // Starts as TRUE so that the check for FALSE below also fails if the script never ran.
    BOOL frameEnabled = TRUE;
    AfxTestHook hook;
    hook.AnswerDialog(CDrawDevicecodeDlg::IDD, [&](CDialog* d) {
        list = d->GetSafeHwnd();
        AfxTestHook::Click(d, CDrawCodeListDlg::s_nInputBtn[0]);
        // Read right after the click, when the builder has closed and the list is still open.
        activeAfter = ::GetActiveWindow();
        frameEnabled = frame_->IsWindowEnabled();
        return AfxTestHook::Click(d, IDCANCEL);
    });
    hook.AnswerDialog(CDeviceCodeMakeDlg::IDD, [&](CDialog* d) {
        builderOwner = ::GetWindow(d->GetSafeHwnd(), GW_OWNER);
        return IDCANCEL;
    });
    CDrawDevicecodeDlg dlg(drawing_, ctrl_, explain_, "draw_appcode");
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(builderOwner, list);
    EXPECT_EQ(activeAfter, list);
    EXPECT_FALSE(frameEnabled) << "the list is still modal over the main window";
    // Once the list has closed too, the main window must take input again.
    EXPECT_TRUE(frame_->IsWindowEnabled());
}

// The node is null here, so the list has to open with empty rows and be cancelled without one.
TEST_F(CodeListTest, WithoutThePhotoLibraryTheChoiceDoesNothing)
{
    AfxTestHook hook;
    hook.AnswerDialog(CDrawInstcodeDlg::IDD, [&](CDialog* d) {
        AfxTestHook::Click(d, CDrawInstcodeDlg::s_nSelectBtn[0]);
        EXPECT_EQ(AfxTestHook::GetText(d, Row(0)), "");
        return AfxTestHook::Click(d, IDCANCEL);
    });
    CDrawInstcodeDlg dlg(nullptr, ctrl_, explain_, "draw_instcode");
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(hook.Shown().size(), 2u);
    // The error stands before the list's own record, so it comes while the list is opening and not
    // from the click.
    EXPECT_EQ(hook.Shown()[0].text, "error : photobase.dllが見つかりません");
}

// The background painted in the middle of a row's left edge.
QRgb RowBackground(CWnd* edit)
{
    edit->UpdateWindow();
    QImage img = W(edit)->grab().toImage();
    return img.pixel(img.width() - 5, img.height() / 2);  // right of the text and the caret
}

TEST_F(CodeListTest, RowsFollowTheirDefinitionAndKeepEnterToThemselves)
{
    // Counted in the script and checked after the dialog, so the test cannot pass without the
    // colours having been looked at.
    int painted = 0;
    AfxTestHook hook;
    hook.AnswerDialog(CDrawInstcodeDlg::IDD, [&](CDialog* d) {
        CWnd* row = d->GetDlgItem(Row(0));
        row->SetFocus();
        Type(row, "AB1");
        EXPECT_EQ(RowBackground(row), qRgb(255, 255, 255));
        // The character is kept in the row rather than swallowed; the red background is how the
        // broken rule shows.
        Type(row, u8"あ");
        EXPECT_EQ(RowBackground(row), qRgb(255, 0, 0)) << "a character the definition refuses";
        ++painted;
        // Enter in a row goes to the row, not to the dialog's OK.
        Key(row, Qt::Key_Return, "\r");
        // A value that neither OK nor Cancel gives. If Enter had reached the dialog's OK, DoModal
        // would return IDOK instead.
        return 77;
    });
    CDrawInstcodeDlg dlg(drawing_, ctrl_, explain_, "draw_instcode");
    EXPECT_EQ(dlg.DoModal(), 77);
    EXPECT_EQ(painted, 1);
    // The list was not left by OK, so the typed text must not be in the node.
    EXPECT_TRUE(Codes(drawing_, "施設コード").empty());
}

// With both trees null a row has no rule to follow; its text must survive losing the focus and be
// written on OK.
TEST_F(CodeListTest, RowsWithoutADefinitionKeepWhatIsTyped)
{
    AfxTestHook hook;
    hook.AnswerDialog(CDrawDevicecodeDlg::IDD, [&](CDialog* d) {
        CWnd* row = d->GetDlgItem(CDrawDevicecodeDlg::IDC_FIRST_ROW);
        row->SetFocus();
        Type(row, "GD0205TB02MG03");
        d->GetDlgItem(CDrawDevicecodeDlg::IDC_FIRST_ROW + 1)->SetFocus();
        EXPECT_EQ(AfxTestHook::GetText(d, CDrawDevicecodeDlg::IDC_FIRST_ROW), "GD0205TB02MG03");
        return AfxTestHook::Click(d, IDOK);
    });
    CDrawDevicecodeDlg dlg(drawing_, nullptr, nullptr, "draw_appcode");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(Codes(drawing_, "機器コード"), V{"GD0205TB02MG03"});
}

// Both lists are opened twice, as new objects each time, so the place has to be remembered outside
// the object and for each list apart. The first scripts move the windows and the second ones read
// where they open.
TEST_F(CodeListTest, EachListReopensWhereItWasLeft)
{
    AfxTestHook hook;
    CRect facility, machine;
    hook.AnswerDialog(CDrawInstcodeDlg::IDD, [&](CDialog* d) {
        d->MoveWindow(33, 44, 500, 420);
        return IDCANCEL;
    });
    hook.AnswerDialog(CDrawDevicecodeDlg::IDD, [&](CDialog* d) {
        d->MoveWindow(55, 66, 400, 420);
        return IDCANCEL;
    });
    hook.AnswerDialog(CDrawInstcodeDlg::IDD, [&](CDialog* d) {
        d->GetWindowRect(&facility);
        return IDCANCEL;
    });
    hook.AnswerDialog(CDrawDevicecodeDlg::IDD, [&](CDialog* d) {
        d->GetWindowRect(&machine);
        return IDCANCEL;
    });
    for (int round = 0; round < 2; ++round) {
        CDrawInstcodeDlg f(drawing_, ctrl_, explain_, "draw_instcode");
        f.DoModal();
        CDrawDevicecodeDlg m(drawing_, ctrl_, explain_, "draw_appcode");
        m.DoModal();
    }
    // Left and top are kept and the size is added: 33 + 500 = 533 and 44 + 420 = 464. The machine
    // list likewise ends at 55 + 400 = 455 and 66 + 420 = 486.
    EXPECT_EQ(facility, CRect(33, 44, 533, 464));
    EXPECT_EQ(machine, CRect(55, 66, 455, 486));
}

TEST_F(CodeListTest, EscapeOnAButtonCancelsOnlyTheFacilityList)
{
    AfxTestHook hook;
    // One script for both lists. Its 77 becomes the result only if Escape has not already closed
    // the dialog, so IDCANCEL means the key was taken as Cancel and 77 that it was ignored.
    auto script = [&](CDialog* d) {
        CWnd* button = d->GetDlgItem(CDrawCodeListDlg::s_nInputBtn[0]);
        button->SetFocus();
        Key(button, Qt::Key_Escape);
        return 77;
    };
    hook.AnswerDialog(CDrawInstcodeDlg::IDD, script);
    hook.AnswerDialog(CDrawDevicecodeDlg::IDD, script);
    CDrawInstcodeDlg facility(drawing_, ctrl_, explain_, "draw_instcode");
    EXPECT_EQ(facility.DoModal(), IDCANCEL);
    CDrawDevicecodeDlg machine(drawing_, ctrl_, explain_, "draw_appcode");
    EXPECT_EQ(machine.DoModal(), 77);
}

}  // namespace
