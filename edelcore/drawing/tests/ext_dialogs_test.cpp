// The extension dialogs of the common options, typed into as a person does,
// with the document's definitions of the "etc" inputs.
#include "ExtDlgs.h"
#include "frame_fixture.h"

#include <QtGui/QImage>

#include <vector>

using namespace drawtest;

namespace {

// Each test registers a script with an AfxTestHook, then runs the dialog with DoModal; the script
// gets the open dialog, types into its controls and clicks, and what it returns is the result
// expected from DoModal. Checks on the controls therefore stand inside the script, and checks on
// Ext(), Ver() and the shown records come after the dialog has closed. A script has to be
// registered before the DoModal it answers. The fixture puts the definition of the extension input
// into the document before a dialog opens.
class ExtDialogsTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so without this return the
        // next line could use a null doc_.
        if (HasFatalFailure()) return;
        // Extensions: letters only, painted red otherwise.
        CNodeOb* etc = doc_->Kind(0, "etc");
        CNodeOb* ext = etc->AddChild("ctrl");
        ext->AddAtt(CString("name"), CString("ext"));
        // The size stops a fourth character from being entered, while the type does not keep a
        // digit out: it stays in the edit and is shown by the error colour.
        CNodeOb* limit = ext->AddChild("input_limit");
        limit->AddAtt(CString("type"), CString("HAN_ALPHA"));
        limit->AddAtt(CString("size"), CString("3"));
        CNodeOb* back = ext->AddChild("background_color");
        back->AddAtt(CString("on"), CString("enable"));
        back->AddAtt(CString("default"), CString("RGB(255,255,255)"));
        back->AddAtt(CString("error"), CString("RGB(255,0,0)"));
    }
};

QRgb Background(CWnd* edit)
{
    // The sampled pixel lies 5 in from the right edge at half height, so the answer is the
    // background only for texts too short to reach it, like the ones typed here.
    edit->UpdateWindow();
    QImage img = W(edit)->grab().toImage();
    return img.pixel(img.width() - 5, img.height() / 2);  // right of the text and the caret
}

// The version input follows the extension after each key: it is off while the extension is empty,
// on for "P" and "PD", and off again once "PDF" matches a registered entry. That gives the four
// values FALSE, TRUE, TRUE, FALSE.
TEST_F(ExtDialogsTest, AddEnablesTheVersionOnlyForANewExtension)
{
    AfxTestHook hook;
    CExtAddDlg dlg;
    CStringArray registered;
    registered.Add("PDF");
    registered.Add("DOC");
    dlg.SetExtArray(registered);
    std::vector<BOOL> enabled;
    hook.AnswerDialog(CExtAddDlg::IDD, [&](CDialog* d) {
        CWnd* ext = d->GetDlgItem(CExtAddDlg::IDC_EXT);
        CWnd* ver = d->GetDlgItem(CExtAddDlg::IDC_VER);
        enabled.push_back(ver->IsWindowEnabled());
        ext->SetFocus();
        // One key at a time, because the state after each partial extension is what counts.
        for (const char* ch : {"P", "D", "F"}) {
            Type(ext, ch);
            enabled.push_back(ver->IsWindowEnabled());
        }
        Type(ext, "X");  // three characters at most
        EXPECT_EQ(AfxTestHook::GetText(d, CExtAddDlg::IDC_EXT), "PDF");

        // A version typed for a new extension that is then changed to a
        // registered one: OK is refused with the message.
        AfxTestHook::SetText(d, CExtAddDlg::IDC_EXT, "JPG");
        AfxTestHook::SetText(d, CExtAddDlg::IDC_VER, "JPEGイメージ");
        // Going back to a registered extension disables the version input but keeps its text,
        // which is why Ver() still gives "JPEGイメージ" at the end.
        AfxTestHook::SetText(d, CExtAddDlg::IDC_EXT, "DOC");
        EXPECT_FALSE(ver->IsWindowEnabled());
        // A click gives -1 when the dialog stays open, so the script can go on using it.
        EXPECT_EQ(AfxTestHook::Click(d, IDOK), -1);

        // The definition of "ext" paints a digit in its error colour.
        AfxTestHook::SetText(d, CExtAddDlg::IDC_EXT, "");
        Type(ext, "T1");
        EXPECT_EQ(Background(ext), qRgb(255, 0, 0));
        // "TXT" is not registered and the earlier version text is still there, so this time OK
        // closes the dialog.
        AfxTestHook::SetText(d, CExtAddDlg::IDC_EXT, "TXT");
        EXPECT_EQ(Background(ext), qRgb(255, 255, 255));
        return AfxTestHook::Click(d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(enabled, (std::vector<BOOL>{FALSE, TRUE, TRUE, FALSE}));
    EXPECT_STREQ(dlg.Ext(), "TXT");
    EXPECT_STREQ(dlg.Ver(), "JPEGイメージ");
    // The dialog itself is the first record and the refusal message the second.
    ASSERT_EQ(hook.Shown().size(), 2u);
    EXPECT_EQ(hook.Shown()[0].caption, "新しい拡張子の登録");
    EXPECT_EQ(hook.Shown()[1].text, "既に登録されています。");
}

// OK with an extension but an empty version ends the dialog as IDCANCEL, and the typed "ABC" does
// not reach Ext().
TEST_F(ExtDialogsTest, AddWithoutAVersionIsACancel)
{
    AfxTestHook hook;
    int iconInk = 0;
    hook.AnswerDialog(CExtAddDlg::IDD, [&](CDialog* d) {
        // The header band draws the resource library's icon in its corner.
        CWnd* header = &static_cast<CExtAddDlg*>(d)->m_header;
        header->UpdateWindow();
        QImage img = W(header)->grab().toImage();
        // Counts the dark pixels, grey below 80, in the top left 48 by 48 square; the image bounds
        // are tested too, so a lower or narrower band is not read past its edge.
        for (int y = 0; y < 48 && y < img.height(); ++y)
            for (int x = 0; x < 48 && x < img.width(); ++x) iconInk += qGray(img.pixel(x, y)) < 80;
        AfxTestHook::SetText(d, CExtAddDlg::IDC_EXT, "ABC");
        return AfxTestHook::Click(d, IDOK);
    });
    CExtAddDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_GT(iconInk, 20);
    EXPECT_EQ(hook.Shown().size(), 1u) << "no message";
    EXPECT_STREQ(dlg.Ext(), "");
}

// Reads the list in its own order, so comparing the result also checks the order of the entries.
std::vector<std::string> Entries(CDialog* d)
{
    CComboBox* box = static_cast<CComboBox*>(d->GetDlgItem(CExtEditDlg::IDC_VER));
    std::vector<std::string> v;
    for (int i = 0; i < box->GetCount(); ++i) {
        CString t;
        box->GetLBText(i, t);
        v.push_back((LPCTSTR)t);
    }
    return v;
}

// Each row opens the dialog with an extension and the same current version, which is in none of
// the offered lists and must still be shown and given back. Emptying the version, as the "TXT" row
// does, turns OK into IDCANCEL.
TEST_F(ExtDialogsTest, EditOffersTheSoftwareOfTheExtension)
{
    using V = std::vector<std::string>;
    const struct {
        const char* ext;
        V offered;
        const char* typed;  // null: keep the shown version
        int result;
        const char* ver;
    } cases[] = {
        {"PDF", {"Adobe Acrobat4.0", "Adobe Acrobat5.0"}, nullptr, IDOK, "現在の版"},
        {"P21", {"STEP AP202"}, nullptr, IDOK, "現在の版"},
        {"DWG", {"AutoDesk AutoCAD"}, nullptr, IDOK, "現在の版"},
        {"pdf", {}, nullptr, IDOK, "現在の版"},  // exact, upper case only
        {"ABC", {}, "自作ツール", IDOK, "自作ツール"},
        {"TXT", {"Microsoft Notepad"}, "", IDCANCEL, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        AfxTestHook hook;
        hook.AnswerDialog(CExtEditDlg::IDD, [&](CDialog* d) {
            EXPECT_EQ(AfxTestHook::GetText(d, CExtEditDlg::IDC_EXT), c.ext);
            EXPECT_EQ(AfxTestHook::GetText(d, CExtEditDlg::IDC_VER), "現在の版");
            EXPECT_EQ(Entries(d), c.offered);
            if (c.typed) AfxTestHook::SetText(d, CExtEditDlg::IDC_VER, c.typed);
            return AfxTestHook::Click(d, IDOK);
        });
        CExtEditDlg dlg;
        dlg.SetExt(c.ext);
        dlg.SetVer("現在の版");
        EXPECT_EQ(dlg.DoModal(), c.result);
        // Ext() and Ver() are compared only after an accepted OK.
        if (c.result == IDOK) {
            EXPECT_STREQ(dlg.Ext(), c.ext);
            EXPECT_STREQ(dlg.Ver(), c.ver);
        }
        ASSERT_FALSE(hook.Shown().empty());
        EXPECT_EQ(hook.Shown()[0].caption, "登録された拡張子の変更");
    }
}

}  // namespace
