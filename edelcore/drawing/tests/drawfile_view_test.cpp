// The drawing file name view in a document window: shown, hidden and fed
// as a data list does, typed into and chosen from, judged on what it paints
// and on the file's node.
#include "DataListViewBase.h"
#include "DrawFileNameView.h"
#include "frame_fixture.h"

#include <QtGui/QImage>

#include <vector>

using namespace drawtest;

namespace {

using P = CDrawFilePage;

class CFileListView : public CDataListViewBase {
public:
    using CDataListViewBase::OnInitialUpdate;
};

class DrawFileViewTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (HasFatalFailure()) return;
        // The data kind "drawfile": where name and number are stored, and the
        // life cycles; sort numbers and revisions keep the template's lists.
        CNodeOb* kind = doc_->Kind(0, "drawfile");
        auto def = [&](const char* name, const char* path) {
            CNodeOb* d = kind->AddChild("ctrl");
            d->AddAtt(CString("name"), CString(name));
            if (path) d->AddAtt(CString("data_path"), CString(path));
            return d;
        };
        def("draw_filename", "図面ファイル\\図面ファイル名");
        def("draw_num", "図面ファイル\\図面番号");
        CNodeOb* life = def("draw_lifecycle", nullptr)->AddChild("combo_data");
        for (const char* e : {"S:測量", "D:設計", "C:施工", "M:維持管理"}) life->AddChild("item", e);

        view_ = static_cast<CDrawFileView*>(RUNTIME_CLASS(CDrawFileView)->CreateObject());
        doc_->AddView(view_);
        ASSERT_TRUE(view_->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), frame_, 0xE902, nullptr));
        view_->OnInitialUpdate();
        page_ = &view_->m_sheet.m_page;
    }
    void TearDown() override
    {
        for (CNodeOb* n : nodes_) delete n;
        FrameTest::TearDown();
    }

    // A drawing file's node: its path, the stored name with the attributes
    // given, and the number.
    CNodeOb* FileNode(const char* path, const char* name, const char* number,
                      std::initializer_list<std::pair<const char*, const char*>> atts)
    {
        CNodeOb* n = new CNodeOb(CString("図面ファイル"), nullptr);
        nodes_.push_back(n);
        if (path) n->AddChild("file_path", path);
        CNodeOb* nm = n->AddChild("図面ファイル名");
        if (*name) nm->AddChild(name, UINT(CNodeOb::NODE_TEXT));
        for (auto& a : atts) nm->AddAtt(CString(a.first), CString(a.second));
        n->AddChild("図面番号", number);
        return n;
    }
    void Show(CNodeOb* node)
    {
        view_->SendMessage(1124, 0, 1);
        view_->SendMessage(1126, reinterpret_cast<WPARAM>(node), 0);
    }
    // Chooses a list entry as the user does.
    void Choose(UINT id, const char* entry)
    {
        CComboBox* box = static_cast<CComboBox*>(page_->GetDlgItem(id));
        int i = box->FindStringExact(-1, entry);
        ASSERT_GE(i, 0) << entry;
        box->SetCurSel(i);
        page_->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)box->GetSafeHwnd());
    }
    void TypeInto(UINT id, const char* text)
    {
        CWnd* edit = page_->GetDlgItem(id);
        edit->SetFocus();
        Type(edit, text);
    }
    std::string Get(UINT id) { return AfxTestHook::GetText(page_, id); }
    std::string Selected(UINT id)
    {
        CComboBox* box = static_cast<CComboBox*>(page_->GetDlgItem(id));
        CString t;
        if (box->GetCurSel() >= 0) box->GetLBText(box->GetCurSel(), t);
        return (LPCTSTR)t;
    }
    static std::string Att(CNodeOb* node, const char* name)
    {
        CString v;
        node->GetChild("図面ファイル名")->GetAttValue(CString(name), &v);
        return (LPCTSTR)v;
    }
    static std::string Stored(CNodeOb* node, const char* child)
    {
        CString v;
        node->GetChildText(CString(child), &v);
        return (LPCTSTR)v;
    }

    CDrawFileView* view_ = nullptr;
    CDrawFilePage* page_ = nullptr;
    std::vector<CNodeOb*> nodes_;
};

TEST_F(DrawFileViewTest, TheNameIsBuiltAsThePartsAreChosen)
{
    CNodeOb* file = FileNode("drawings\\plan.p21", "OLDNAME.P21", "", {});
    Show(file);
    EXPECT_EQ(Get(P::IDC_FILENAME), "OLDNAME.P21") << "the stored name until a part is edited";

    Choose(P::IDC_LIFECYCLE, "D:設計");
    Choose(P::IDC_SORTNUM, "0");
    EXPECT_EQ(Get(P::IDC_FILENAME), "");
    TypeInto(P::IDC_KIND, "pl");
    EXPECT_EQ(Get(P::IDC_KIND), "PL");
    TypeInto(P::IDC_NUMBER, "007");
    EXPECT_EQ(Get(P::IDC_NUMBER), "7") << "no leading zeros in the edit";
    AfxTestHook::Click(page_, P::IDC_LAST);
    EXPECT_EQ(Selected(P::IDC_HISTORY), "Z");
    EXPECT_EQ(Get(P::IDC_FILENAME), "D0PL007Z.P21");

    // Everything went into the node at once.
    EXPECT_EQ(Stored(file, "図面ファイル名"), "D0PL007Z.P21");
    EXPECT_EQ(Stored(file, "図面番号"), "7");
    EXPECT_EQ(Att(file, "ライフサイクル"), "D");
    EXPECT_EQ(Att(file, "整理番号"), "0");
    EXPECT_EQ(Att(file, "図面種類"), "PL");
    EXPECT_EQ(Att(file, "改定履歴"), "Z");

    // A kind of one character leaves no name, in the edit and in the node.
    AfxTestHook::SetText(page_, P::IDC_KIND, "P");
    EXPECT_EQ(Get(P::IDC_FILENAME), "");
    EXPECT_EQ(Stored(file, "図面ファイル名"), "");
    EXPECT_EQ(Att(file, "図面種類"), "P");

    // The drawing kind chosen from its dialog.
    dir_.Write("bin/DRAW.CSV", "土木設計製図基準,道路設計,平面図,SK\r\n");
    AfxTestHook hook;
    hook.AnswerDialog(25039, [](CDialog* d) {
        AfxTestHook::SetText(d, 1183, "SK");
        return AfxTestHook::Click(d, IDOK);
    });
    AfxTestHook::Click(page_, P::IDC_KIND_SELECT);
    EXPECT_EQ(Get(P::IDC_FILENAME), "D0SK007Z.P21");
    EXPECT_EQ(Att(file, "図面種類"), "SK");
}

TEST_F(DrawFileViewTest, ShowingANodeSelectsItsStoredParts)
{
    const struct {
        const char* path;  // null: no file_path
        std::initializer_list<std::pair<const char*, const char*>> atts;
        const char* life;
        const char* sort;
        const char* kind;
        const char* history;
        const char* composed;  // after "最終"
    } cases[] = {
        {"a\\b.p21", {{"ライフサイクル", "C"}, {"整理番号", "3"}, {"図面種類", "BR"}, {"改定履歴", "A"}},
         "C:施工", "3", "BR", "A", "C3BR012Z.P21"},
        // No revision stored: unselected until "最終"; no path, no extension.
        {nullptr, {{"ライフサイクル", "m"}, {"整理番号", "B"}, {"図面種類", "XX"}}, "M:維持管理", "B", "XX", "", "MBXX012Z"},
        {"a.dwg", {{"ライフサイクル", "Q"}}, "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.life);
        CNodeOb* file = FileNode(c.path, "STORED.P21", "12", c.atts);
        Show(file);
        EXPECT_EQ(Get(P::IDC_FILENAME), "STORED.P21");
        EXPECT_EQ(Get(P::IDC_NUMBER), "12");
        EXPECT_EQ(Selected(P::IDC_LIFECYCLE), c.life);
        EXPECT_EQ(Selected(P::IDC_SORTNUM), c.sort);
        EXPECT_EQ(Get(P::IDC_KIND), c.kind);
        EXPECT_EQ(Selected(P::IDC_HISTORY), c.history);
        EXPECT_EQ(Stored(file, "図面ファイル名"), "STORED.P21") << "showing writes nothing";
        AfxTestHook::Click(page_, P::IDC_LAST);
        EXPECT_EQ(Get(P::IDC_FILENAME), c.composed);
    }
    // Revisions without "Z": "最終" changes no selection but builds the name.
    CComboBox* history = static_cast<CComboBox*>(page_->GetDlgItem(P::IDC_HISTORY));
    history->DeleteString(history->FindStringExact(-1, "Z"));
    CNodeOb* file = FileNode("x.p21", "", "5", {{"ライフサイクル", "S"}, {"整理番号", "1"}, {"図面種類", "AB"}, {"改定履歴", "4"}});
    Show(file);
    AfxTestHook::Click(page_, P::IDC_LAST);
    EXPECT_EQ(Selected(P::IDC_HISTORY), "4");
    EXPECT_EQ(Get(P::IDC_FILENAME), "S1AB0054.P21");
}

// Pixels of the view that are not the button face: what the sheet paints.
int PaintedPixels(CWnd* view)
{
    view->UpdateWindow();
    // What the screen shows is what the loop paints next: within a frame's
    // time of the last paint UpdateWindow leaves it to the loop, and windows
    // hidden meanwhile go from the screen then.
    QCoreApplication::processEvents();
    QImage img = W(view)->grab().toImage();
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    QRgb bg = qRgb(GetRValue(face), GetGValue(face), GetBValue(face));
    int n = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            if (img.pixel(x, y) != bg) ++n;
    return n;
}

TEST_F(DrawFileViewTest, TheListShowsAndHidesTheSheet)
{
    // Until a single file is selected the sheet is hidden and nothing scrolls.
    EXPECT_FALSE(view_->m_sheet.IsWindowVisible());
    EXPECT_EQ(view_->GetTotalSize(), CSize(0, 0));
    EXPECT_EQ(PaintedPixels(view_), 0);

    Show(FileNode("a.p21", "D0PL001Z.P21", "1", {}));
    EXPECT_TRUE(view_->m_sheet.IsWindowVisible());
    EXPECT_TRUE(view_->IsWindowEnabled());
    EXPECT_GT(view_->m_sheet.m_nPageWidth, 0);
    EXPECT_EQ(view_->GetTotalSize(), CSize(view_->m_sheet.m_nPageWidth, view_->m_sheet.m_nPageHeight));
    EXPECT_GT(PaintedPixels(view_), 200);
    CTabCtrl* tab = view_->m_sheet.GetTabControl();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetItemCount(), 1);

    // Two files selected: hidden again, the scroll range gone.
    view_->SendMessage(1124, 0, 0);
    EXPECT_FALSE(view_->m_sheet.IsWindowVisible());
    EXPECT_FALSE(view_->IsWindowEnabled());
    EXPECT_EQ(view_->GetTotalSize(), CSize(0, 0));
    EXPECT_EQ(PaintedPixels(view_), 0);
    // A null node changes nothing.
    view_->SendMessage(1126, 0, 0);
    EXPECT_EQ(Get(P::IDC_FILENAME), "D0PL001Z.P21");
}

TEST_F(DrawFileViewTest, TheDataListFeedsTheViewItsSelectedFile)
{
    // A data list of drawing files whose input view is the drawing file view.
    auto* lists = new CNodeOb(CString("list_data"), nullptr);
    CNodeOb* l = lists->AddChild("list");
    l->AddAtt("data_name", "othrs_folder");
    CNodeOb* c = l->AddChild("column")->AddChild("c");
    c->AddAtt("no", "0");
    c->AddAtt("name", "ファイル");
    c->AddAtt("data_path", "図面ファイル\\file_path");
    c->AddAtt("data_name", "file_path");
    c->AddAtt("width", "120");
    doc_->SetListData(lists);
    CNodeOb* binder = new CNodeOb(CString("図面フォルダ"), nullptr);
    nodes_.push_back(binder);
    for (const char* name : {"D0PL001Z.P21", "D0PL002Z.P21"}) {
        CNodeOb* file = binder->AddChild("図面ファイル");
        file->AddAtt("item_type", "file");
        file->AddChild("file_path", name);
        file->AddChild("図面ファイル名")->AddChild(name, UINT(CNodeOb::NODE_TEXT));
        file->AddChild("図面番号", "1");
    }
    auto* list = new CFileListView;
    list->SetDataName("othrs_folder");
    list->SetInputView(view_);
    doc_->AddView(list);
    ASSERT_TRUE(list->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), frame_, 0xE903, nullptr));
    list->OnInitialUpdate();
    list->InitViewListData(binder);
    CListCtrl* rows = list->GetListCtrl();
    ASSERT_EQ(rows->GetItemCount(), 2);

    rows->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(view_->m_sheet.IsWindowVisible());
    EXPECT_EQ(Get(P::IDC_FILENAME), "D0PL002Z.P21");
    rows->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_FALSE(view_->m_sheet.IsWindowVisible()) << "two files selected";
    rows->SetItemState(1, 0, LVIS_SELECTED);
    EXPECT_TRUE(view_->m_sheet.IsWindowVisible());
    EXPECT_EQ(Get(P::IDC_FILENAME), "D0PL001Z.P21");
}

}  // namespace
