#include "ViewFrameLink.h"

#include <shell/shell.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "DataListViewBase.h"
#include "win/pathmap.h"

namespace edelview {
namespace {

// Every data list view below a window, in window order.
void ForEachList(CWnd* pWnd, const std::function<bool(CDataListViewBase*)>& fn, bool& stop) {
  for (CWnd* p = pWnd ? pWnd->GetWindow(GW_CHILD) : nullptr; p && !stop; p = p->GetWindow(GW_HWNDNEXT)) {
    if (auto* pList = DYNAMIC_DOWNCAST(CDataListViewBase, p)) {
      if (fn(pList)) {
        stop = true;
        return;
      }
    }
    ForEachList(p, fn, stop);
  }
}

CDataListViewBase* FindList(CFrameWnd* pFrame, const std::function<bool(CDataListViewBase*)>& pred) {
  CDataListViewBase* found = nullptr;
  bool stop = false;
  ForEachList(pFrame, [&](CDataListViewBase* p) { return pred(p) ? (found = p, true) : false; }, stop);
  return found;
}

const char kReading[] = "読み込み中";

void Missing(const CString& path) {
  CString msg;
  msg.Format("『%s』は\n存在しません。", (LPCTSTR)path);
  AfxMessageBox(msg, MB_OK);
}

FrameLink MakeDefault() {
  FrameLink l;
  l.saveViewHeight = [](CFrameWnd*, const CString&) {};
  l.dataListView = [](CFrameWnd* f, const CString& name) {
    return FindList(f, [&](CDataListViewBase* p) { return p->GetDataName() == name; });
  };
  l.showDataListView = [](CFrameWnd* f) -> CView* {
    return FindList(f, [](CDataListViewBase* p) { return p->IsWindowVisible() != FALSE; });
  };
  l.showInputView = [](CFrameWnd* f) -> CView* {
    auto* p = DYNAMIC_DOWNCAST(CDataListViewBase, Link().showDataListView(f));
    return p ? p->m_pInputView : nullptr;
  };
  l.assistText = [](CFrameWnd*, const CString&) {};
  l.clearExplain = [](CFrameWnd*) {};
  l.statusText = [](CFrameWnd* f, const CString& s) {
    if (f && f->GetSafeHwnd()) f->SetMessageText(s);
  };
  l.eraseStatus = [](CFrameWnd* f) {
    CWnd* bar = f && f->GetSafeHwnd() ? f->GetMessageBar() : nullptr;
    if (!bar) return;
    CString s;
    bar->GetWindowText(s);
    if (s.Left((int)strlen(kReading)) == kReading) f->SetMessageText("");
  };
  // A plain frame opens an existing file with its program; a missing one
  // with an extension is named. A file that would run as a program is not
  // opened.
  l.runApli = [](CFrameWnd* f, const CString& path) {
    if (path.IsEmpty()) return 0;
    std::string p = win::ToLinuxPath(path);
    struct stat st;
    if (p.empty() || stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      int slash = path.ReverseFind('\\');
      if (path.Find('.', slash + 1) >= 0) Missing(path);
      return 0;
    }
    if (RunsAsProgram(path)) {
      CString msg;
      msg.Format("プログラムとして実行されるファイルは開けません。\n%s", (LPCTSTR)path);
      AfxMessageBox(msg, MB_OK | MB_ICONEXCLAMATION);
      return 0;
    }
    return shell::Open(f ? f->GetSafeHwnd() : nullptr, "open", path) ? 1 : 0;
  };
  // The properties dialog is the frame's; a plain frame names a missing file.
  l.showFileProp = [](CFrameWnd*, const CString& path) {
    if (path.IsEmpty()) return 0;
    std::string p = win::ToLinuxPath(path);
    struct stat st;
    if (p.empty() || stat(p.c_str(), &st) != 0) Missing(path);
    return 0;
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

bool RunsAsProgram(const CString& path) {
  std::string p = win::ToLinuxPath(path);
  struct stat st;
  if (!p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)))
    return true;
  static const char* const kExt[] = {".exe", ".com", ".bat", ".cmd", ".scr", ".pif", ".msi", ".vbs", ".vbe", ".js",
                                     ".jse", ".wsf", ".wsh", ".ps1", ".lnk", ".desktop", ".sh", ".py", ".pl", ".jar",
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
