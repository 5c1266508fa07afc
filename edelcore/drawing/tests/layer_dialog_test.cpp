// The layer name dialog driven through its controls.
#include "LayerNameDlg.h"
#include "test_dir.h"

#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LayerNameDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxWinInit());
        // The dialog's template comes from the resource library, which the
        // document programs have loaded.
        ASSERT_NE(LoadLibrary("EdelRes.dll"), nullptr);
        for (const char* r : {"C:受注者", "S:発注者"}) responsible_.Add(r);
        for (const char* o : {"STR", "BMK", "TTL"}) objects_.Add(o);
        dlg_.SetComboEntries(responsible_, objects_);
    }

    std::string Shown(CDialog* d) { return AfxTestHook::GetText(d, CLayerNameDlg::IDC_LAYER_NAME); }

    CStringArray responsible_, objects_;
    CLayerNameDlg dlg_;
    TestDir dir_;
};

std::string Selected(CDialog* dlg, UINT id)
{
    CComboBox* box = static_cast<CComboBox*>(dlg->GetDlgItem(id));
    int sel = box->GetCurSel();
    if (sel < 0) return "";
    CString t;
    box->GetLBText(sel, t);
    return (LPCTSTR)t;
}

void Notify(CDialog* dlg, UINT id, UINT code)
{
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)dlg->GetDlgItem(id)->GetSafeHwnd());
}

std::vector<std::string> ListEntries(CDialog* dlg)
{
    CListBox* list = static_cast<CListBox*>(dlg->GetDlgItem(CLayerNameDlg::IDC_FILE_LIST));
    std::vector<std::string> v;
    for (int i = 0; i < list->GetCount(); ++i) {
        CString t;
        list->GetText(i, t);
        v.push_back((LPCTSTR)t);
    }
    return v;
}

TEST_F(LayerNameDialogTest, PresetFillsTheInputs)
{
    const struct {
        const char* preset;
        const char* shown;
        const char* responsible;
        const char* objectSel;
        const char* objectText;
        const char* element;
    } cases[] = {
        {"C-STR-MAIN", "C-STR-MAIN", "C:受注者", "STR", "STR", "MAIN"},
        {"s-XYZ", "s-XYZ", "S:発注者", "", "XYZ", ""},
        {"C-ST-MA-X", "C-ST-MA-X", "C:受注者", "", "ST", ""},  // four parts: no element
        // A longer element is put in whole; the name built from it takes four.
        {"C-STR-MAINX", "C-STR-MAIN", "C:受注者", "STR", "STR", "MAINX"},
        {"C-STR-MAIN12", "", "", "", "", ""},                              // twelve characters
        {"CSTR", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        AfxTestHook hook;
        CLayerNameDlg dlg;
        dlg.SetComboEntries(responsible_, objects_);
        dlg.SetLayerName(c.preset);
        hook.AnswerDialog(CLayerNameDlg::IDD, [&](CDialog* d) {
            EXPECT_EQ(Shown(d), c.shown);
            EXPECT_EQ(Selected(d, CLayerNameDlg::IDC_RESPONSIBLE), c.responsible);
            EXPECT_EQ(Selected(d, CLayerNameDlg::IDC_OBJECT), c.objectSel);
            EXPECT_EQ(AfxTestHook::GetText(d, CLayerNameDlg::IDC_OBJECT), c.objectText);
            EXPECT_EQ(AfxTestHook::GetText(d, CLayerNameDlg::IDC_ELEMENT), c.element);
            // Manual input is on; the file side is off.
            EXPECT_TRUE(d->IsDlgButtonChecked(CLayerNameDlg::IDC_MANUAL));
            EXPECT_FALSE(d->GetDlgItem(CLayerNameDlg::IDC_READ)->IsWindowEnabled());
            return AfxTestHook::Click(d, IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_STREQ(dlg.GetLayerName(), c.shown);
        ASSERT_FALSE(hook.Shown().empty());
        EXPECT_EQ(hook.Shown()[0].caption, "レイヤ名作成");
    }
}

TEST_F(LayerNameDialogTest, NameFollowsTheInputs)
{
    AfxTestHook hook;
    hook.AnswerDialog(CLayerNameDlg::IDD, [&](CDialog* d) {
        CComboBox* r = static_cast<CComboBox*>(d->GetDlgItem(CLayerNameDlg::IDC_RESPONSIBLE));
        r->SetCurSel(0);
        Notify(d, CLayerNameDlg::IDC_RESPONSIBLE, CBN_SELCHANGE);
        AfxTestHook::SetText(d, CLayerNameDlg::IDC_ELEMENT, "main");
        EXPECT_EQ(AfxTestHook::GetText(d, CLayerNameDlg::IDC_ELEMENT), "MAIN");
        EXPECT_EQ(Shown(d), "");  // no drawing object yet

        CComboBox* o = static_cast<CComboBox*>(d->GetDlgItem(CLayerNameDlg::IDC_OBJECT));
        o->SetCurSel(1);
        Notify(d, CLayerNameDlg::IDC_OBJECT, CBN_SELCHANGE);
        EXPECT_EQ(Shown(d), "C-BMK-MAIN");

        // Typed into the object's field: upper-cased and cut to four.
        AfxTestHook::SetText(d, CLayerNameDlg::IDC_OBJECT, "struct");
        Notify(d, CLayerNameDlg::IDC_OBJECT, CBN_EDITCHANGE);
        EXPECT_EQ(AfxTestHook::GetText(d, CLayerNameDlg::IDC_OBJECT), "STRU");
        EXPECT_EQ(Shown(d), "C-STRU-MAIN");

        AfxTestHook::SetText(d, CLayerNameDlg::IDC_ELEMENT, "");
        EXPECT_EQ(Shown(d), "C-STRU");
        return AfxTestHook::Click(d, IDOK);
    });
    ASSERT_EQ(dlg_.DoModal(), IDOK);
    EXPECT_STREQ(dlg_.GetLayerName(), "C-STRU");
}

TEST_F(LayerNameDialogTest, NamesFromADrawingFile)
{
    std::string p21 = dir_.Write("plan.P21",
                                 "DATA;\n#1=PRESENTATION_LAYER_ASSIGNMENT('C-STR','',());\n"
                                 "#2=PRESENTATION_LAYER_ASSIGNMENT('X-ABC','',());\n"
                                 "#3=PRESENTATION_LAYER_ASSIGNMENT('CSTR','',());\n"
                                 "#4=PRESENTATION_LAYER_ASSIGNMENT('C-BGD-VERYLONGNAME','',());\n");
    dlg_.SetSelectedFile(p21.c_str());
    AfxTestHook hook;
    hook.AnswerDialog(CLayerNameDlg::IDD, [&](CDialog* d) {
        AfxTestHook::Click(d, CLayerNameDlg::IDC_FROM_FILE);
        EXPECT_TRUE(d->GetDlgItem(CLayerNameDlg::IDC_READ)->IsWindowEnabled());
        EXPECT_FALSE(d->GetDlgItem(CLayerNameDlg::IDC_ELEMENT)->IsWindowEnabled());
        AfxTestHook::Click(d, CLayerNameDlg::IDC_READ);
        EXPECT_EQ(ListEntries(d), (std::vector<std::string>{"C-BGD-VERYLONGNAME", "C-STR"}));
        CListBox* list = static_cast<CListBox*>(d->GetDlgItem(CLayerNameDlg::IDC_FILE_LIST));
        list->SetCurSel(1);
        Notify(d, CLayerNameDlg::IDC_FILE_LIST, LBN_SELCHANGE);
        EXPECT_EQ(Shown(d), "C-STR");
        list->SetCurSel(0);
        Notify(d, CLayerNameDlg::IDC_FILE_LIST, LBN_DBLCLK);
        return IDOK;
    });
    ASSERT_EQ(dlg_.DoModal(), IDOK);
    EXPECT_STREQ(dlg_.GetLayerName(), "C-BGD-VERYLONGNAME");
    EXPECT_TRUE(hook.Shown().size() == 1);  // no message
}

TEST_F(LayerNameDialogTest, FilesWithoutUsableNames)
{
    const struct {
        std::string file;
        const char* message;
    } cases[] = {
        {dir_.Write("plan.dxf", "PRESENTATION_LAYER_ASSIGNMENT('C-STR')"), "SXF(P21)以外は取得できません。"},
        {"", "SXF(P21)以外は取得できません。"},
        {dir_.Write("none.p21", "PRESENTATION_LAYER_ASSIGNMENT('X-ABC')"), "使用可能なレイヤ名がありません。"},
        {dir_.Path() + "/missing.p21", "使用可能なレイヤ名がありません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        AfxTestHook hook;
        CLayerNameDlg dlg;
        dlg.SetComboEntries(responsible_, objects_);
        dlg.SetSelectedFile(c.file.c_str());
        bool manualAfter = false;
        hook.AnswerDialog(CLayerNameDlg::IDD, [&](CDialog* d) {
            AfxTestHook::Click(d, CLayerNameDlg::IDC_FROM_FILE);
            AfxTestHook::Click(d, CLayerNameDlg::IDC_READ);
            EXPECT_TRUE(ListEntries(d).empty());
            manualAfter = d->IsDlgButtonChecked(CLayerNameDlg::IDC_MANUAL);
            return AfxTestHook::Click(d, IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        ASSERT_EQ(hook.Shown().size(), 2u);
        EXPECT_EQ(hook.Shown()[1].text, c.message);
        // A file of another kind switches back to manual input.
        EXPECT_EQ(manualAfter, std::string(c.message) == "SXF(P21)以外は取得できません。");
    }
}

}  // namespace

#include <formwalk.h>
#include <rc/resources.h>

namespace {

TEST(DrawingForms, TextsFitAndPaint)
{
    ASSERT_TRUE(AfxWinInit());
    HMODULE res = LoadLibrary("EdelRes.dll");
    ASSERT_NE(res, nullptr);
    for (UINT id : {25121u, 25158u}) {
        const rc::DialogTemplate* t = rc::FindDialog(res, MAKEINTRESOURCE(id));
        ASSERT_NE(t, nullptr) << id;
        std::vector<std::string> faults = formwalk::WalkTemplate(t, "dialog " + std::to_string(id));
        EXPECT_TRUE(faults.empty()) << formwalk::Report(faults);
    }
}

}  // namespace
