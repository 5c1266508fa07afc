// The viewer started inside a test, offscreen, on a delivery.
#pragma once
#include <afxtesthook.h>
#include <afxwin.h>
#include <gtest/gtest.h>

#include <ExGridCtrl.h>
#include <PhotoCtrls.h>
#include <Thumbnail.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "App.h"
#include "DeliveryFixture.h"
#include "Db3XmlDoc.h"
#include "Db3XmlView.h"
#include "LeftView.h"
#include "MainFrm.h"
#include "resource.h"

struct Viewer {
  std::unique_ptr<CDb3XmlApp> app;
  BOOL started = FALSE;
  std::vector<std::string> args;
  std::vector<char*> argv;

  explicit Viewer(const std::vector<std::string>& arguments) {
    // Settings of this test process only: tests running side by side do not
    // see each other's display modes and options.
    static const std::string config = fixture::NewFolder("config-" + std::to_string(getpid()));
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    app.reset(new CDb3XmlApp());
    args.push_back("PhotoScope");
    for (const std::string& a : arguments) args.push_back(a);
    for (std::string& a : args) argv.push_back(&a[0]);
    AfxWinInit((int)argv.size(), argv.data());
    CThumbnail::RegisterWindowClass();
    CExGridCtrl::RegisterWindowClass();
    CRecMoveCtrl::RegisterClass();
    started = app->InitInstance();
  }
  ~Viewer() {
    if (app && app->m_pMainWnd) Close();
  }
  CScopeFrame* Frame() const { return dynamic_cast<CScopeFrame*>(app->m_pMainWnd); }
  CDb3XmlView* View() const { return Frame()->GetThumbView(); }
  CScopeTabView* Left() const { return Frame()->GetLeftView(); }
  CDb3XmlDoc* Doc() const { return View()->GetDocument(); }
  CTreeCtrl& Tree() const { return Left()->m_tree; }
  void Command(UINT id) { Frame()->SendMessage(WM_COMMAND, id, 0); }
  // The tree's node at a path of bare names below the root.
  HTREEITEM Node(const std::vector<CString>& names) const {
    CString path = Doc()->BareName(Tree().GetRootItem());
    for (const CString& n : names) path += "\\" + n;
    return Left()->FindBoxPath(path);
  }
  void Select(HTREEITEM node) { Left()->SelectBox(node); }
  // The root selected, listing the photos of every box below it.
  void ShowAllFromRoot() {
    Doc()->m_nTreeDspMode = 1;
    Select(Tree().GetRootItem());
  }
  CString Pane(int i) const { return Frame()->m_wndStatusBar.GetPaneText(i); }
  int Close() {
    int code = 0;
    if (CWnd* f = app->m_pMainWnd) f->SendMessage(WM_CLOSE, 0, 0);
    code = app->ExitInstance();
    app->m_pMainWnd = nullptr;
    return code;
  }
};
