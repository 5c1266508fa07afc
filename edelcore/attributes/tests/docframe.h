// A document frame of the current thread with a document of a chosen
// standard code and "etc" set-up nodes, and a private program folder for
// the files the dialogs read ("DRAW.CSV", "MastSet\...").
#pragma once

#include <afxwin.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BaseDoc.h"
#include "MainFrameBase.h"
#include "NodeOb.h"
#include "fixture.h"

namespace attrtest {

class StdDoc : public CBaseDoc {
 public:
  CString code;
  StdDoc() {
    m_bAutoDelete = FALSE;
    m_pCtrlData = El(nullptr, "ctrl_list");
    m_pExplainData = El(nullptr, "explain_list");
    m_pHistoryData = El(nullptr, "history_list");
    El(m_pCtrlData, "ctrl_data", {{"data_name", "etc"}});
    El(m_pExplainData, "explain_data", {{"data_name", "etc"}});
  }
  // The control definitions (owned), in place of the empty ones.
  void SetCtrlData(CNodeOb* p) {
    delete m_pCtrlData;
    m_pCtrlData = p;
  }
  // The data lists' settings (owned).
  void SetListData(CNodeOb* p) {
    delete m_pListData;
    m_pListData = p;
  }
  ~StdDoc() override {
    delete m_pListData;
    m_pListData = nullptr;
    delete m_pCtrlData;
    delete m_pExplainData;
    delete m_pHistoryData;
    m_pCtrlData = m_pExplainData = m_pHistoryData = nullptr;
  }
  CString Criterion() override { return code; }

  // The default value options, by their getters' names without "Get".
  CMapStringToString options;
  int enable = 1;
  CString Opt(const char* key) {
    CString s;
    options.Lookup(key, s);
    return s;
  }
  int GetMeetOpEnable() override { return enable; }
  void SetMeetOpEnable(int n) override { enable = n; }
#define ATTRTEST_OPTION(name, setter)                   \
  CString Get##name() override { return Opt(#name); }   \
  void setter(CString s) override { options[#name] = s; }
  ATTRTEST_OPTION(MeetMaker, SetMeetMaker)
  ATTRTEST_OPTION(MeetSubmit, SetMeetSubmit)
  ATTRTEST_OPTION(MeetType, SetMeetType)
  ATTRTEST_OPTION(OthrsType, SetOthrsType)
  ATTRTEST_OPTION(DrawsDrawer, SetDrawsDrawer)
  ATTRTEST_OPTION(DrawsScale, SetDrawsScale)
  ATTRTEST_OPTION(DrawfDrawer, SetDrawfDrawer)
  ATTRTEST_OPTION(DrawfScale, SetDrawfScale)
  ATTRTEST_OPTION(DrawsConKindNum, SetDrawsConKindNum)
  ATTRTEST_OPTION(DrawsConKind, SetDrarsConKind)
  ATTRTEST_OPTION(DrawfConKindNum, SetDrawfConKindNum)
  ATTRTEST_OPTION(DrawfConKind, SetDrawfConKind)
#undef ATTRTEST_OPTION
};

class PlainView : public CView {
 public:
  void OnDraw(CDC*) override {}
};

// The frame is the thread's main window while it lives.
class DocFrame {
 public:
  CMainFrameBase* frame = nullptr;
  CView* view = nullptr;
  StdDoc doc;
  explicit DocFrame(const char* pszCode = "") {
    doc.code = pszCode;
    frame = new CMainFrameBase;
    frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 700));
    view = new PlainView;
    view->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), frame, AFX_IDW_PANE_FIRST);
    doc.AddView(view);
    frame->SetActiveView(view);
    m_pOld = AfxGetThread()->m_pMainWnd;
    AfxGetThread()->m_pMainWnd = frame;
  }
  ~DocFrame() {
    AfxGetThread()->m_pMainWnd = m_pOld;
    frame->DestroyWindow();  // deletes itself and its view
  }
  CNodeOb* Etc() { return doc.GetCtrlData(CString("etc")); }

 private:
  CWnd* m_pOld = nullptr;
};

// The program folder is a private folder while this lives.
class ProgramDir {
 public:
  std::string path;
  ProgramDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "attrprogXXXXXX").string();
    if (mkdtemp(&tmpl[0])) path = tmpl;
    mkdir((path + "/MastSet").c_str(), 0755);
    const char* old = getenv("SUITE_BIN_DIR");
    if (old) m_strOld = old, m_bHadOld = true;
    setenv("SUITE_BIN_DIR", path.c_str(), 1);
  }
  ~ProgramDir() {
    if (m_bHadOld) setenv("SUITE_BIN_DIR", m_strOld.c_str(), 1);
    else unsetenv("SUITE_BIN_DIR");
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  // Writes the bytes (narrow literals are already Shift-JIS) to a file of
  // the folder.
  void Write(const std::string& name, const std::string& bytes) const {
    if (FILE* f = fopen((path + "/" + name).c_str(), "wb")) {
      fwrite(bytes.data(), 1, bytes.size(), f);
      fclose(f);
    }
  }

 private:
  std::string m_strOld;
  bool m_bHadOld = false;
};

}  // namespace attrtest
