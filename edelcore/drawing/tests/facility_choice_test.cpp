// The facility code list takes a facility registered for the construction
// in the photo database: the photo database library's own facility choice,
// loaded by name from the program folder, on both engines.
#include "InstCodeListDlg.h"

#include "BaseDoc.h"
#include "DlgSelInstitution.h"
#include "MainFrameBase.h"
#include "NodeOb.h"
#include "apitest.h"

#include <afxcmn.h>

namespace {

// The tests here fill a database with two constructions, each with one facility, and open a window
// on the document of construction 5. The facility list is then run with two nested scripts: the
// outer one clicks a row's select button, which opens the facility choice, and the inner one picks
// an entry there before that click returns. The code travels from the database through the chosen
// row into the drawing's node, where it is read back after OK.
class PlainView : public CView {
public:
    void OnDraw(CDC*) override {}
};

// Construction 5 of the photo database, opened as a document.
class ConDoc : public CBaseDoc {
public:
    ConDoc() { m_nConNum = 5; }
};

class FacilityChoiceTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp returns from that function alone, so it has
        // to be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業一')");
        AddConstruction(5, "工事五", "国土交通省(一般土木)", 50, 51);
        AddConstruction(6, "工事六", "国土交通省(一般土木)", 60, 61);
        Exec("INSERT INTO INSTITUTION (INS_RECNO, CON_RECNO, INS_PARENT, [施設名称], [施設識別コード]) "
             "VALUES (1, 5, 0, '排水機場', 'AB12CD3420123P045')");
        // The counterpart that must not be listed: it belongs to construction 6, while the
        // document is of construction 5.
        Exec("INSERT INTO INSTITUTION (INS_RECNO, CON_RECNO, INS_PARENT, [施設名称], [施設識別コード]) "
             "VALUES (2, 6, 0, '他工事の施設', 'ZZ99XX0010001D001')");
        frame_ = new CMainFrameBase;
        ASSERT_TRUE(frame_->Create(nullptr, "工事完成図書", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480)));
        AfxGetApp()->m_pMainWnd = frame_;
        doc_ = new ConDoc;
        // The document would otherwise delete itself when its last view goes; TearDown deletes it
        // instead.
        doc_->m_bAutoDelete = FALSE;
        view_ = new PlainView;
        doc_->AddView(view_);
        ASSERT_TRUE(view_->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), frame_,
                                  AFX_IDW_PANE_FIRST, nullptr));
        // Makes doc_ the frame's active document, so code that starts from the main window can
        // reach it.
        frame_->SetActiveView(view_);
    }
    void TearDown() override
    {
        if (AfxGetApp()) AfxGetApp()->m_pMainWnd = nullptr;
        // The window goes before the document, because the view destroyed with it still takes
        // itself off the document's list.
        if (frame_) frame_->DestroyWindow();
        delete doc_;
        ApiTest::TearDown();
    }
    CMainFrameBase* frame_ = nullptr;
    ConDoc* doc_ = nullptr;
    CView* view_ = nullptr;
};

TEST_P(FacilityChoiceTest, ARowTakesTheCodeOfTheConstructionsFacility)
{
    CNodeOb drawing(CString("図面情報"), nullptr);
    AfxTestHook hook;
    std::vector<std::string> listed;
    hook.AnswerDialog(CDrawInstcodeDlg::IDD, [&](CDialog* d) {
        // The third row's button; the rows above it stay empty, and the code still ends up as the
        // node's first facility code.
        AfxTestHook::Click(d, CDrawInstcodeDlg::s_nSelectBtn[2]);
        return AfxTestHook::Click(d, IDOK);
    });
    hook.AnswerDialog(IDD_SELINSTITUTION, [&](CDialog* d) {
        CListCtrl* list = static_cast<CListCtrl*>(d->GetDlgItem(IDC_SELINS_LIST));
        for (int i = 0; i < list->GetItemCount(); ++i) listed.push_back((LPCTSTR)list->GetItemText(i, 0));
        list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        return AfxTestHook::Click(d, IDOK);
    });
    CDrawInstcodeDlg dlg(&drawing, nullptr, nullptr, "draw_instcode");
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Only the document's construction's facilities are offered.
    EXPECT_EQ(listed, std::vector<std::string>{"排水機場"});
    CString code;
    // Stops the test here if OK wrote no code element, since the next line uses the pointer.
    ASSERT_TRUE(drawing.GetChild("施設コード"));
    drawing.GetChild("施設コード")->GetChildText(&code);
    EXPECT_STREQ(code, "AB12CD3420123P045");
    for (const AfxShownRecord& r : hook.Shown()) EXPECT_NE(r.kind, AfxShownRecord::MessageBox) << r.text;
}

INSTANTIATE_ON_BOTH_ENGINES(FacilityChoiceTest);

}  // namespace
