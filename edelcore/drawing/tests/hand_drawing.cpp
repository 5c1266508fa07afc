// The drawing dialogs and the drawing file name view in a document window,
// for trying them by hand:
//
//   edeldrawing_hand [--facility] [--machine] [--builder] [--layer] [--extadd] [--extedit]
//
// The window shows the drawing file name view of one drawing file; each
// option opens its dialog over it, one after another, and prints what the
// dialog gave.
#include <afxwin.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "BaseDoc.h"
#include "DrawFileNameView.h"
#include "ExtDlgs.h"
#include "InstCodeListDlg.h"
#include "InstCodeMakeDlg.h"
#include "LayerNameDlg.h"
#include "MainFrameBase.h"
#include "NodeOb.h"

namespace {

// Builds a document in memory, shows the file name view on one file node and then runs the dialogs
// named on the command line, in the order given. All of them run inside InitInstance, each modal,
// so the message loop that keeps the window alive starts after the last one has closed. The
// application owns the document and the file node and frees them when it exits. Dialogs that edit
// codes work on one shared drawing node, so a code accepted in one is there if the same option is
// given again.
CNodeOb* Def(CNodeOb* kind, const char* name, const char* path = nullptr)
{
    CNodeOb* d = kind->AddChild("ctrl");
    d->AddAtt(CString("name"), CString(name));
    if (path) d->AddAtt(CString("data_path"), CString(path));
    return d;
}

void List(CNodeOb* def, std::initializer_list<const char*> entries)
{
    CNodeOb* data = def->AddChild("combo_data");
    for (const char* e : entries) data->AddChild("item", e);
}

// A document with the definitions the dialogs and the view take.
class CHandDoc : public CBaseDoc {
public:
    // The definitions are found by data kind and name: "etc" holds the lists for the layer parts,
    // "drawfile" those for the file name view.
    CHandDoc()
    {
        m_nConNum = 1;
        m_pCtrlData = new CNodeOb(CString("ctrl_list"), nullptr);
        m_pExplainData = new CNodeOb(CString("explain_list"), nullptr);
        CNodeOb* etc = m_pCtrlData->AddChild("ctrl_data");
        etc->AddAtt(CString("data_name"), CString("etc"));
        List(Def(etc, "responsible"), {"A:建築", "C:土木", "E:電気", "M:機械"});
        List(Def(etc, "draw_ob"), {"BMK", "STR", "TTL", "DIM"});
        CNodeOb* file = m_pCtrlData->AddChild("ctrl_data");
        file->AddAtt(CString("data_name"), CString("drawfile"));
        // A path of element names from the file node down to the place of the value; it has to
        // match the node built in InitInstance.
        Def(file, "draw_filename", "図面ファイル\\図面ファイル名");
        Def(file, "draw_num", "図面ファイル\\図面番号");
        List(Def(file, "draw_lifecycle"), {"S:測量", "D:設計", "C:施工", "M:維持管理"});
    }
    ~CHandDoc() override
    {
        delete m_pCtrlData;
        delete m_pExplainData;
        // Cleared so that the base class destructor finds no pointer to a deleted tree.
        m_pCtrlData = m_pExplainData = nullptr;
    }
};

class CHandApp : public CWinApp {
public:
    CHandApp() : CWinApp("EdelDrawingHand") {}
    BOOL InitInstance() override;
    // Both pointers start as null, so this also works when InitInstance gave up before creating
    // them.
    int ExitInstance() override
    {
        delete m_pNode;
        delete m_pDoc;
        return CWinApp::ExitInstance();
    }
    CHandDoc* m_pDoc = nullptr;
    CNodeOb* m_pNode = nullptr;
};
// The application object has to exist before main calls AfxWinMain, hence a global.
CHandApp theApp;

BOOL CHandApp::InitInstance()
{
    auto* frame = new CMainFrameBase;
    if (!frame->Create(nullptr, "図面ファイル", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 420))) return FALSE;
    m_pMainWnd = frame;
    m_pDoc = new CHandDoc;
    m_pDoc->m_bAutoDelete = FALSE;
    auto* view = static_cast<CDrawFileView*>(RUNTIME_CLASS(CDrawFileView)->CreateObject());
    m_pDoc->AddView(view);
    // The empty rectangle is enough: the pane id lets RecalcLayout fit the view to the frame
    // below.
    if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame, AFX_IDW_PANE_FIRST, nullptr))
        return FALSE;
    frame->SetActiveView(view);
    view->OnInitialUpdate();
    frame->RecalcLayout();
    frame->ShowWindow(SW_SHOW);

    m_pNode = new CNodeOb(CString("図面ファイル"), nullptr);
    m_pNode->AddChild("file_path", "drawings\\plan.p21");
    // Only attributes and no text, so the view starts with two parts chosen and no stored name.
    CNodeOb* name = m_pNode->AddChild("図面ファイル名");
    name->AddAtt(CString("ライフサイクル"), CString("D"));
    name->AddAtt(CString("整理番号"), CString("0"));
    m_pNode->AddChild("図面番号", "1");
    // Message 1124 with 1 as its last argument shows the sheet, and 1126 then hands it the node.
    // The view writes edits straight into that node, so the node must live as long as the view is
    // in use.
    view->SendMessage(1124, 0, 1);
    view->SendMessage(1126, reinterpret_cast<WPARAM>(m_pNode), 0);
    frame->UpdateWindow();

    CNodeOb drawing(CString("図面情報"), nullptr);
    drawing.AddChild("施設コード", "AB12CD3420123P045");
    drawing.AddChild("機器コード", "GD0205TB02MG03");
    // Options are split at white space; words that match no option are passed over.
    std::istringstream args(m_lpCmdLine ? m_lpCmdLine : "");
    for (std::string a; args >> a;) {
        if (a == "--facility") {
            CDrawInstcodeDlg dlg(&drawing, nullptr, nullptr, "draw_instcode");
            printf("facility list: %d\n", dlg.DoModal());
        } else if (a == "--machine") {
            CDrawDevicecodeDlg dlg(&drawing, nullptr, nullptr, "draw_appcode");
            printf("machine list: %d\n", dlg.DoModal());
        } else if (a == "--builder") {
            // 17 characters and the terminator. The builder writes its result back into this
            // buffer, in capitals, and leaves it alone on cancel.
            char code[18] = "ab12cd3420123p045";
            int r = GetInstCode(frame, code);
            printf("facility code: %d %s\n", r, code);
        } else if (a == "--layer") {
            CLayerNameDlg dlg;
            dlg.SetLayerName("C-STR-MAIN");
            int r = dlg.DoModal();
            printf("layer: %d %s\n", r, (LPCTSTR)dlg.GetLayerName());
        } else if (a == "--extadd") {
            CExtAddDlg dlg(frame);
            CStringArray exts;
            // With "PDF" registered, typing it shows the version input being disabled.
            exts.Add("PDF");
            dlg.SetExtArray(exts);
            int r = dlg.DoModal();
            printf("extension: %d %s %s\n", r, (LPCTSTR)dlg.Ext(), (LPCTSTR)dlg.Ver());
        } else if (a == "--extedit") {
            CExtEditDlg dlg(frame);
            dlg.SetExt("PDF");
            dlg.SetVer("Adobe Acrobat4.0");
            int r = dlg.DoModal();
            printf("extension: %d %s %s\n", r, (LPCTSTR)dlg.Ext(), (LPCTSTR)dlg.Ver());
        }
        // Brings each result out before the next dialog blocks, also when the output goes to a
        // pipe.
        fflush(stdout);
    }
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
