// A document window for the drawing dialogs: a main frame, a view and the
// document of a construction with its control and explanation trees, and a
// program folder of the test's own with the resource library and the
// stand-ins of the libraries the dialogs load by name.
#pragma once
#include "BaseDoc.h"
#include "MainFrameBase.h"
#include "NodeOb.h"
#include "test_dir.h"

#include <afxtesthook.h>
#include <afxwin.h>

#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>
#include "test_paths.h"

namespace drawtest {

// The document of construction 7 with the set-up trees the test gives it.
class SetupDoc : public CBaseDoc {
public:
    SetupDoc()
    {
        m_nConNum = 7;
        m_pCtrlData = new CNodeOb(CString("ctrl_list"), nullptr);
        m_pExplainData = new CNodeOb(CString("explain_list"), nullptr);
    }
    ~SetupDoc() override
    {
        delete m_pCtrlData;
        delete m_pExplainData;
        delete m_pListData;
        m_pCtrlData = m_pExplainData = m_pListData = nullptr;
    }
    void SetListData(CNodeOb* p)
    {
        delete m_pListData;
        m_pListData = p;
    }
    void SetDataPath(const char* path) { m_strDataPath = path; }
    // The data kind of both trees.
    CNodeOb* Kind(int explain, const char* name)
    {
        CNodeOb* tree = explain ? m_pExplainData : m_pCtrlData;
        for (int i = 0; i < tree->GetChildCnt(); ++i) {
            CString s;
            if (tree->GetChild(i)->GetAttValue(CString("data_name"), &s) && s == name) return tree->GetChild(i);
        }
        CNodeOb* kind = tree->AddChild("ctrl_data");
        kind->AddAtt(CString("data_name"), CString(name));
        return kind;
    }
};

class PlainView : public CView {
public:
    void OnDraw(CDC*) override {}
};

inline QWidget* W(CWnd* w) { return static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd())); }

inline void Key(CWnd* w, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(W(w), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(W(w), &release);
}

// Typed as characters, one key each.
inline void Type(CWnd* w, const char* utf8)
{
    for (QChar c : QString::fromUtf8(utf8)) Key(w, Qt::Key_unknown, QString(c));
}

class FrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxWinInit());
        const char* bin = getenv("SUITE_BIN_DIR");
        installed_ = bin ? bin : "";
        bin_ = dir_.Path() + "/bin";
        std::filesystem::create_directories(bin_ + "/MastSet");
        std::filesystem::create_symlink(installed_ + "/libEdelRes.so", bin_ + "/libEdelRes.so");
        setenv("SUITE_BIN_DIR", bin_.c_str(), 1);
        unsetenv("STANDIN_FACILITY_CODE");
        unsetenv("STANDIN_ORDERER_CODE");
        unsetenv("STANDIN_CONSTINFO_ASKED");
        unsetenv("STANDIN_ORDERER_ASKED");
        ASSERT_NE(LoadLibrary("EdelRes.dll"), nullptr);

        frame_ = new CMainFrameBase;
        ASSERT_TRUE(frame_->Create(nullptr, "工事完成図書", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480)));
        AfxGetApp()->m_pMainWnd = frame_;
        doc_ = new SetupDoc;
        doc_->m_bAutoDelete = FALSE;
        view_ = new PlainView;
        doc_->AddView(view_);
        ASSERT_TRUE(view_->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), frame_,
                                  AFX_IDW_PANE_FIRST, nullptr));
        frame_->SetActiveView(view_);
    }
    void TearDown() override
    {
        AfxGetApp()->m_pMainWnd = nullptr;
        if (frame_) frame_->DestroyWindow();
        delete doc_;
        if (!installed_.empty()) setenv("SUITE_BIN_DIR", installed_.c_str(), 1);
    }

    // Puts a stand-in library into the program folder.
    void Install(const char* name)
    {
        std::filesystem::create_symlink(dbms_testing::TestPath("STANDIN_DIR") + "/lib" + name + ".so",
                                        bin_ + "/lib" + name + ".so");
    }

    TestDir dir_;
    std::string installed_, bin_;
    CMainFrameBase* frame_ = nullptr;
    SetupDoc* doc_ = nullptr;
    PlainView* view_ = nullptr;
};

}  // namespace drawtest
