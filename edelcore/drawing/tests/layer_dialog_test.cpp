// The layer name dialog driven through its controls, in a document window
// whose data list shows the drawing files.
#include "LayerNameDlg.h"
#include "DataListViewBase.h"
#include "frame_fixture.h"

#include <QtGui/QImage>

#include <string>
#include <vector>

using namespace drawtest;

namespace {

// A data list of drawing files: one row per record with a file.
class CFileListView : public CDataListViewBase {
public:
    using CDataListViewBase::OnInitialUpdate;
};

// Builds the column setup that ShowFiles gives the document. The "drawings" here is the same data
// name that ShowFiles puts on the binder and on the view, so a rename has to touch all three.
CNodeOb* ListSetting()
{
    auto* lists = new CNodeOb(CString("list_data"), nullptr);
    CNodeOb* l = lists->AddChild("list");
    l->AddAtt("data_name", "drawings");
    CNodeOb* c = l->AddChild("column")->AddChild("c");
    c->AddAtt("no", "0");
    c->AddAtt("name", "ファイル");
    // The path mirrors the records built in ShowFiles: a "rec" node with a "file_path" child.
    c->AddAtt("data_path", "rec\\file_path");
    c->AddAtt("data_name", "file_path");
    c->AddAtt("width", "120");
    return lists;
}

class LayerNameDialogTest : public FrameTest {
protected:
    void SetUp() override
    {
        // The base goes first because the lines below use doc_ and dir_. A fatal failure in the
        // base SetUp only returns from that function, so it has to be checked here before doc_ is
        // touched.
        FrameTest::SetUp();
        if (HasFatalFailure()) return;
        // The inputs' definitions of the data kind "etc": the two lists.
        CNodeOb* etc = doc_->Kind(0, "etc");
        // Each call adds one "ctrl" node whose "combo_data" holds an "item" per entry. The entry
        // order matters, since the tests select by index: 0 is "C:受注者" and 1 in the object list is
        // "BMK".
        auto list = [&](const char* name, std::initializer_list<const char*> entries) {
            CNodeOb* def = etc->AddChild("ctrl");
            def->AddAtt(CString("name"), CString(name));
            CNodeOb* data = def->AddChild("combo_data");
            for (const char* e : entries) data->AddChild("item", e);
        };
        list("responsible", {"C:受注者", "S:発注者"});
        list("draw_ob", {"STR", "BMK", "TTL"});
        dataDir_ = dir_.Path() + "/data";
        std::filesystem::create_directories(dataDir_);
        doc_->SetDataPath(dataDir_.c_str());
    }
    void TearDown() override
    {
        // The fixture owns the binder. In tests that never call ShowFiles it is still null, and
        // deleting a null pointer does nothing.
        delete binder_;
        FrameTest::TearDown();
    }

    // The data list, shown with a row per file and the given row selected.
    void ShowFiles(std::vector<std::string> files, int selected)
    {
        doc_->SetListData(ListSetting());
        binder_ = new CNodeOb(CString("発注図面"), nullptr);
        binder_->AddAtt("data_name", "drawings");
        for (size_t i = 0; i < files.size(); ++i) {
            CNodeOb* r = binder_->AddChild("rec");
            r->AddAtt("item_type", "file");
            // Record numbers start at 1 while list rows start at 0, so the file in row 0 has "no"
            // 1.
            r->AddAtt("no", std::to_string(i + 1).c_str());
            // The record stores the path with backslashes and relative to the data folder. With
            // construction number 7, "plan.P21" becomes documents\Dlv00007\plan.P21, the same
            // place WriteFile reaches with forward slashes.
            r->AddChild("file_path", (ConFolder("\\") + files[i]).c_str());
        }
        list_ = new CFileListView;
        list_->SetDataName("drawings");
        doc_->AddView(list_);
        // ASSERT_TRUE needs a function returning void, which is why ShowFiles reports nothing
        // back.
        ASSERT_TRUE(list_->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), frame_, 0xE901, nullptr));
        list_->OnInitialUpdate();
        list_->InitViewListData(binder_);
        frame_->SetActiveView(list_);
        // A negative index leaves every row unselected. The mask limits the change to the
        // selection bit.
        if (selected >= 0) list_->GetListCtrl()->SetItemState(selected, LVIS_SELECTED, LVIS_SELECTED);
    }

    std::string Shown(CDialog* d) { return AfxTestHook::GetText(d, CLayerNameDlg::IDC_LAYER_NAME); }
    // The construction's own folder below the data folder, where the
    // program files the records' files.
    std::string ConFolder(const char* sep)
    {
        // With a one-character separator the text takes 19 characters for a number of up to five
        // digits, and at most 25 for any 32-bit number, so it fits with its terminator.
        char folder[32];
        snprintf(folder, sizeof folder, "documents%sDlv%05d%s", sep, doc_->GetConNum(), sep);
        return folder;
    }
    void WriteFile(const char* name, const char* bytes)
    {
        // The folder must exist before the file is written. Creating it again for a second file is
        // harmless. Write gets a path relative to dir_, so "data/" there has to match the folder
        // set up as dataDir_.
        std::filesystem::create_directories(dataDir_ + "/" + ConFolder("/"));
        dir_.Write("data/" + ConFolder("/") + name, bytes);
    }

    std::string dataDir_;
    CNodeOb* binder_ = nullptr;
    CFileListView* list_ = nullptr;
    CLayerNameDlg dlg_;
};

// Gives the text of the chosen list entry, not of the edit field. Text that was typed and matches
// no entry therefore yields an empty string here, while GetText on the same control still returns
// it.
std::string Selected(CDialog* dlg, UINT id)
{
    CComboBox* box = static_cast<CComboBox*>(dlg->GetDlgItem(id));
    int sel = box->GetCurSel();
    if (sel < 0) return "";
    CString t;
    box->GetLBText(sel, t);
    return (LPCTSTR)t;
}

// Changing a selection from code sends the parent no notification, so the tests send the
// WM_COMMAND that a user's action would cause: control id in the low word, notification code in
// the high word, control handle in lParam.
void Notify(CDialog* dlg, UINT id, UINT code)
{
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)dlg->GetDlgItem(id)->GetSafeHwnd());
}

// Returns the entries in the order the list box holds them, which need not be the order in the
// file.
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

// Each preset is split into the inputs and then accepted with OK, so a case checks both the fields
// while the dialog is open and the name it returns. A preset of eleven characters is still taken,
// one of twelve leaves everything empty, as does one without a dash.
TEST_F(LayerNameDialogTest, PresetFillsTheInputs)
{
    const struct {
        const char* preset;
        const char* shown;
        const char* responsible;
        // The selected entry and the field's text are checked apart: "ST" is not in the list, so
        // nothing is selected although the field shows it.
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
        // A fresh hook and dialog per case keep the recorded dialogs and the inputs of one preset
        // out of the next.
        AfxTestHook hook;
        CLayerNameDlg dlg;
        dlg.SetLayerName(c.preset);
        // The handler must be registered before DoModal, which does not return until the dialog
        // has been closed. The checks on controls belong inside it, as the windows are gone
        // afterwards.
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
        // Fatal, because the next line indexes the first entry.
        ASSERT_FALSE(hook.Shown().empty());
        EXPECT_EQ(hook.Shown()[0].caption, "レイヤ名作成");
    }
}

// Dark pixels in the corner of the header band where its icon is drawn.
int IconInk(CWnd* header)
{
    // Pending painting is done before the picture is taken. A pixel counts as dark when its grey
    // value is below 80 of 255, and the loops stop at the image's edge if the header is smaller
    // than 48 by 48.
    header->UpdateWindow();
    QImage img = W(header)->grab().toImage();
    int n = 0;
    for (int y = 0; y < 48 && y < img.height(); ++y)
        for (int x = 0; x < 48 && x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 80) ++n;
    return n;
}

TEST_F(LayerNameDialogTest, TheHeaderShowsItsIcon)
{
    AfxTestHook hook;
    // The start value of -1 makes the final check fail if the handler never ran.
    int ink = -1;
    hook.AnswerDialog(CLayerNameDlg::IDD, [&](CDialog* d) {
        ink = IconInk(&static_cast<CLayerNameDlg*>(d)->m_header);
        return IDCANCEL;
    });
    dlg_.DoModal();
    EXPECT_GT(ink, 20);
}

// Walks one dialog through a series of edits, each building on the state left by the one before,
// so the steps cannot be reordered. The name stays empty until both the responsible subject and
// the object are given.
TEST_F(LayerNameDialogTest, NameFollowsTheInputs)
{
    AfxTestHook hook;
    hook.AnswerDialog(CLayerNameDlg::IDD, [&](CDialog* d) {
        CComboBox* r = static_cast<CComboBox*>(d->GetDlgItem(CLayerNameDlg::IDC_RESPONSIBLE));
        r->SetCurSel(0);
        Notify(d, CLayerNameDlg::IDC_RESPONSIBLE, CBN_SELCHANGE);
        // No Notify follows here, unlike for the combo boxes: setting the element's text is enough
        // for the dialog to react.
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

        // Without an element its dash goes too, leaving "C-STRU" rather than "C-STRU-".
        AfxTestHook::SetText(d, CLayerNameDlg::IDC_ELEMENT, "");
        EXPECT_EQ(Shown(d), "C-STRU");
        return AfxTestHook::Click(d, IDOK);
    });
    ASSERT_EQ(dlg_.DoModal(), IDOK);
    EXPECT_STREQ(dlg_.GetLayerName(), "C-STRU");
}

TEST_F(LayerNameDialogTest, NamesFromTheFileSelectedInTheDataList)
{
    // Two of the four names must be dropped: X is no known responsible subject, and "CSTR" has no
    // dash.
    WriteFile("plan.P21", "DATA;\n#1=PRESENTATION_LAYER_ASSIGNMENT('C-STR','',());\n"
                          "#2=PRESENTATION_LAYER_ASSIGNMENT('X-ABC','',());\n"
                          "#3=PRESENTATION_LAYER_ASSIGNMENT('CSTR','',());\n"
                          "#4=PRESENTATION_LAYER_ASSIGNMENT('C-BGD-VERYLONGNAME','',());\n");
    WriteFile("other.p21", "#1=PRESENTATION_LAYER_ASSIGNMENT('S-TTL','',());\n");
    // Row 1 is selected, so "S-TTL" from the file in row 0 must not turn up in the list.
    ShowFiles({"other.p21", "plan.P21"}, 1);
    AfxTestHook hook;
    hook.AnswerDialog(CLayerNameDlg::IDD, [&](CDialog* d) {
        AfxTestHook::Click(d, CLayerNameDlg::IDC_FROM_FILE);
        EXPECT_TRUE(d->GetDlgItem(CLayerNameDlg::IDC_READ)->IsWindowEnabled());
        EXPECT_FALSE(d->GetDlgItem(CLayerNameDlg::IDC_ELEMENT)->IsWindowEnabled());
        AfxTestHook::Click(d, CLayerNameDlg::IDC_READ);
        // The order differs from the file, where "C-STR" comes first. The indexes used below
        // depend on it: 1 is "C-STR", 0 the long name.
        EXPECT_EQ(ListEntries(d), (std::vector<std::string>{"C-BGD-VERYLONGNAME", "C-STR"}));
        CListBox* list = static_cast<CListBox*>(d->GetDlgItem(CLayerNameDlg::IDC_FILE_LIST));
        list->SetCurSel(1);
        Notify(d, CLayerNameDlg::IDC_FILE_LIST, LBN_SELCHANGE);
        EXPECT_EQ(Shown(d), "C-STR");
        list->SetCurSel(0);
        // A double click takes the name over as it stands. Its 18 characters are not cut to four
        // per part as they are for manual input.
        Notify(d, CLayerNameDlg::IDC_FILE_LIST, LBN_DBLCLK);
        return IDOK;
    });
    ASSERT_EQ(dlg_.DoModal(), IDOK);
    EXPECT_STREQ(dlg_.GetLayerName(), "C-BGD-VERYLONGNAME");
    EXPECT_TRUE(hook.Shown().size() == 1);  // no message
}

TEST_F(LayerNameDialogTest, FilesWithoutUsableNames)
{
    // This file holds a usable name, so the refusal can come only from its kind. The next one is
    // of the right kind, but its name has an unknown subject. The third is listed and never
    // written.
    WriteFile("plan.dxf", "PRESENTATION_LAYER_ASSIGNMENT('C-STR')");
    WriteFile("none.p21", "PRESENTATION_LAYER_ASSIGNMENT('X-ABC')");
    ShowFiles({"plan.dxf", "none.p21", "missing.p21"}, -1);
    const struct {
        int row;  // -1: nothing selected
        const char* message;
    } cases[] = {
        {0, "SXF(P21)以外は取得できません。"},
        {-1, "SXF(P21)以外は取得できません。"},
        {1, "使用可能なレイヤ名がありません。"},
        // Not there: the list names it as left out, nothing more.
        {2, "missing.p21"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        CListCtrl* rows = list_->GetListCtrl();
        // Sets or clears each row, which removes the selection of the previous case. For -1 no row
        // matches, so all are cleared.
        for (int i = 0; i < rows->GetItemCount(); ++i) rows->SetItemState(i, i == c.row ? LVIS_SELECTED : 0, LVIS_SELECTED);
        AfxTestHook hook;
        CLayerNameDlg dlg;
        // Captured in the handler and compared after the dialog has closed. It is expected to be
        // true for rows 0 and -1, which share a message, and false for the other two.
        bool manualAfter = false;
        hook.AnswerDialog(CLayerNameDlg::IDD, [&](CDialog* d) {
            AfxTestHook::Click(d, CLayerNameDlg::IDC_FROM_FILE);
            AfxTestHook::Click(d, CLayerNameDlg::IDC_READ);
            EXPECT_TRUE(ListEntries(d).empty());
            manualAfter = d->IsDlgButtonChecked(CLayerNameDlg::IDC_MANUAL);
            return AfxTestHook::Click(d, IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // Entry 0 is the dialog itself and entry 1 the message box. The check is fatal because
        // entry 1 is read next.
        ASSERT_EQ(hook.Shown().size(), 2u);
        // The message for a missing file has more text around the name, so it is searched rather
        // than compared whole.
        if (c.row == 2)
            EXPECT_NE(hook.Shown()[1].text.find(c.message), std::string::npos) << hook.Shown()[1].text;
        else
            EXPECT_EQ(hook.Shown()[1].text, c.message);
        // A file of another kind switches back to manual input.
        EXPECT_EQ(manualAfter, std::string(c.message) == "SXF(P21)以外は取得できません。");
    }
}

}  // namespace

#include <formwalk.h>
#include <rc/resources.h>

namespace {

// Needs no document window, just the resource library. A missing template ends the test at once,
// whereas layout faults are reported and the remaining dialogs are still walked.
TEST(DrawingForms, TextsFitAndPaint)
{
    ASSERT_TRUE(AfxWinInit());
    HMODULE res = LoadLibrary("EdelRes.dll");
    ASSERT_NE(res, nullptr);
    for (UINT id : {25121u, 25158u, 25155u, 25156u, 25157u, 25160u, 25040u, 25041u}) {
        const rc::DialogTemplate* t = rc::FindDialog(res, MAKEINTRESOURCE(id));
        ASSERT_NE(t, nullptr) << id;
        std::vector<std::string> faults = formwalk::WalkTemplate(t, "dialog " + std::to_string(id));
        EXPECT_TRUE(faults.empty()) << formwalk::Report(faults);
    }
}

}  // namespace
