#include "ViewFrameLink.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "DataListViewBase.h"
#include "MainFrameBase.h"
#include "UtilityView.h"
#include "win/pathmap.h"

namespace edelview {
namespace {

CMainFrameBase* Frame(CFrameWnd* pFrame) { return DYNAMIC_DOWNCAST(CMainFrameBase, pFrame); }

// The document frame's own operations.
FrameLink MakeDefault() {
  FrameLink l;
  l.saveViewHeight = [](CFrameWnd* f, const CString& name) {
    if (CMainFrameBase* m = Frame(f)) m->SaveViewHeight(name);
  };
  l.dataListView = [](CFrameWnd* f, const CString& name) -> CDataListViewBase* {
    CMainFrameBase* m = Frame(f);
    return m ? m->GetDataListView(name) : nullptr;
  };
  l.showDataListView = [](CFrameWnd* f) -> CView* {
    CMainFrameBase* m = Frame(f);
    return m ? m->GetShowDataListView() : nullptr;
  };
  l.showInputView = [](CFrameWnd* f) -> CView* {
    CMainFrameBase* m = Frame(f);
    return m ? m->GetShowInputView() : nullptr;
  };
  l.assistText = [](CFrameWnd* f, const CString& text) {
    CMainFrameBase* m = Frame(f);
    if (CAssistView* pAssist = m ? m->GetAssistView() : nullptr) pAssist->SetText(text);
  };
  l.clearExplain = [](CFrameWnd* f) {
    CMainFrameBase* m = Frame(f);
    if (CAssistView* pAssist = m ? m->GetAssistView() : nullptr) pAssist->ClearExplain();
  };
  l.statusText = [](CFrameWnd* f, const CString& s) {
    if (CMainFrameBase* m = Frame(f)) m->StatusBarMessage(s);
  };
  l.eraseStatus = [](CFrameWnd* f) {
    if (CMainFrameBase* m = Frame(f)) m->EraseStatusMessage();
  };
  l.runApli = [](CFrameWnd* f, const CString& path) {
    CMainFrameBase* m = Frame(f);
    if (!m || path.IsEmpty()) return 0;
    m->RunApli(path);
    return 1;
  };
  l.showFileProp = [](CFrameWnd* f, const CString& path) {
    CMainFrameBase* m = Frame(f);
    if (!m || path.IsEmpty()) return 0;
    m->ShowFileProp(path);
    return 1;
  };
  l.subFolderEdit = [](CNodeOb*, CWnd*) { return 0; };
  l.colouredEdit = [](CWnd*, UINT, const char*, CNodeOb*, CNodeOb*) -> CWnd* { return nullptr; };
  return l;
}

}  // namespace

FrameLink& Link() {
  static FrameLink link = MakeDefault();
  return link;
}

// Files of a delivery come from outside: one that the desktop would run as a
// program (executable bit, a program or script extension, a "#!" first line)
// is never handed to the shell to open.
bool RunsAsProgram(const CString& path) {
  std::string p = win::ToLinuxPath(path);
  struct stat st;
  if (!p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)))
    return true;
  static const char* const kExt[] = {".exe", ".com", ".bat", ".cmd", ".scr", ".pif", ".msi", ".vbs", ".vbe", ".js",
                                     ".jse", ".wsf", ".wsh", ".ps1", ".lnk", ".desktop", ".sh", ".py", ".pl", ".rb", ".jar",
                                     ".appimage", ".run", ".bin"};
  CString lower = path;
  lower.MakeLower();
  for (const char* e : kExt) {
    int n = (int)strlen(e);
    if (lower.GetLength() >= n && lower.Right(n) == e) return true;
  }
  // A script by its first line, whatever its name.
  if (FILE* fp = !p.empty() ? fopen(p.c_str(), "rb") : nullptr) {
    char head[2] = {0, 0};
    size_t n = fread(head, 1, 2, fp);
    fclose(fp);
    if (n == 2 && head[0] == '#' && head[1] == '!') return true;
  }
  return false;
}

}  // namespace edelview
