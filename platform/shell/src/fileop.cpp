// Shell file operations: copy, move, delete and rename of path lists with the
// shell's questions, progress and error boxes, and deletes into the trash.
#include "shellapi.h"
#include "shell/shell.h"

#include <win/codepage.h>
#include <win/pathmap.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QProgressDialog>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

shell::FileOpProgress g_progress;

struct Stop {};  // the user cancelled

// The paths of a list that ends with an empty string.
std::vector<std::string> SplitList(const char* list) {
  std::vector<std::string> out;
  if (!list) return out;
  for (const char* p = list; *p; p += strlen(p) + 1) out.emplace_back(p);
  return out;
}

std::string NameOf(const std::string& linuxPath) {
  size_t slash = linuxPath.find_last_of('/');
  return slash == std::string::npos ? linuxPath : linuxPath.substr(slash + 1);
}

std::string ParentOf(const std::string& linuxPath) {
  size_t slash = linuxPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : linuxPath.substr(0, slash);
}

std::string Cp(const std::string& utf8) { return win::FromUtf8(utf8.c_str()); }

bool Exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

bool IsDir(const std::string& p) {  // a link to a folder is not a folder here
  struct stat st;
  return lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether inner is outer or lies below it.
bool IsWithin(const std::string& inner, const std::string& outer) {
  return inner == outer || (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
                            (outer == "/" || inner[outer.size()] == '/'));
}

class Operation {
 public:
  explicit Operation(SHFILEOPSTRUCTA& op) : m_op(op) {}

  int Run();

 private:
  SHFILEOPSTRUCTA& m_op;
  std::unique_ptr<QProgressDialog> m_window;
  int m_done = 0, m_total = 0;
  int m_error = 0;

  bool Flag(FILEOP_FLAGS f) const { return (m_op.fFlags & f) != 0; }
  int Ask(const std::string& text, const char* caption, UINT type) { return ::MessageBox(m_op.hwnd, text.c_str(), caption, type); }
  void Fail(const char* verb, const std::string& item, int err);
  void Step(const std::string& item);
  bool Delete(const std::string& item);
  bool RemoveTree(const std::string& item);
  bool CopyTree(const std::string& from, const std::string& to);
  bool CopyFile(const std::string& from, const std::string& to, mode_t mode);
  bool Transfer(const std::string& from, std::string to, bool move);
  std::string FreeName(const std::string& target);
};

void Operation::Fail(const char* verb, const std::string& item, int err) {
  if (!m_error) m_error = err ? win::ErrorFromErrno(err) : ERROR_GEN_FAILURE;
  if (Flag(FOF_NOERRORUI)) return;
  char text[1024];
  snprintf(text, sizeof text, "'%s' を%sできません: %s", Cp(NameOf(item)).c_str(), verb,
           Cp(strerror(err ? err : EIO)).c_str());
  std::string caption = std::string("ファイルの") + verb + "中にエラーが発生しました";
  Ask(text, caption.c_str(), MB_OK | MB_ICONERROR);
}

// One item handled: the observer hears of it, the progress window moves.
void Operation::Step(const std::string& item) {
  ++m_done;
  if (g_progress) g_progress(m_done, m_total, Cp(item));
  if (m_window) {
    m_window->setValue(m_done);
    m_window->setLabelText(QString::fromUtf8(NameOf(item).c_str()));
    if (m_window->wasCanceled()) throw Stop();
  }
}

bool Operation::RemoveTree(const std::string& item) {
  struct stat st;
  if (lstat(item.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    if (DIR* d = opendir(item.c_str())) {
      while (dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        if (!RemoveTree(item + "/" + e->d_name)) {
          closedir(d);
          return false;
        }
      }
      closedir(d);
    }
    if (rmdir(item.c_str()) != 0) return Fail("削除", item, errno), false;
  } else if (unlink(item.c_str()) != 0) {
    return Fail("削除", item, errno), false;
  }
  return true;
}

bool Operation::Delete(const std::string& item) {
  if (!Exists(item)) return Fail("削除", item, ENOENT), false;
  if (Flag(FOF_ALLOWUNDO)) {
    std::string w = win::ToWindowsPath(item);
    if (shell::MoveToTrash(w.c_str())) return true;
    int err = errno;
    // Removing for good is the user's choice only.
    if (Flag(FOF_NOCONFIRMATION)) return Fail("削除", item, err ? err : EPERM), false;
    std::string text = "'" + Cp(NameOf(item)) + "' はごみ箱に移動できません。\n完全に削除しますか？";
    int answer = Ask(text, "ファイルの削除の確認", MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDCANCEL) throw Stop();
    if (answer != IDYES) return true;
  }
  return RemoveTree(item);
}

bool Operation::CopyFile(const std::string& from, const std::string& to, mode_t mode) {
  int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return Fail("コピー", from, errno), false;
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode & 0777);
  if (out < 0) {
    int err = errno;
    close(in);
    return Fail("コピー", from, err), false;
  }
  char buf[1 << 16];
  bool ok = true;
  int err = 0;
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false, err = errno;
      break;
    }
    for (ssize_t off = 0; off < n;) {
      ssize_t w = write(out, buf + off, (size_t)(n - off));
      if (w < 0) {
        if (errno == EINTR) continue;
        ok = false, err = errno;
        break;
      }
      off += w;
    }
    if (!ok) break;
  }
  struct stat st;
  if (ok && fstat(in, &st) == 0) {
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);  // a copy keeps its last-write time, as on Windows
  }
  close(in);
  if (close(out) != 0 && ok) ok = false, err = errno;
  if (!ok) {
    unlink(to.c_str());
    Fail("コピー", from, err);
  }
  return ok;
}

// Copies a file, a link (as a link) or a folder with what it holds.
bool Operation::CopyTree(const std::string& from, const std::string& to) {
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return Fail("コピー", from, errno), false;
  if (S_ISLNK(st.st_mode)) {
    char target[4096];
    ssize_t n = readlink(from.c_str(), target, sizeof target - 1);
    if (n < 0) return Fail("コピー", from, errno), false;
    target[n] = 0;
    if (symlink(target, to.c_str()) != 0) return Fail("コピー", from, errno), false;
    return true;
  }
  if (!S_ISDIR(st.st_mode)) {
    if (!S_ISREG(st.st_mode)) return Fail("コピー", from, EPERM), false;
    return CopyFile(from, to, st.st_mode);
  }
  if (mkdir(to.c_str(), (st.st_mode & 0777) | 0700) != 0 && !(errno == EEXIST && IsDir(to)))
    return Fail("コピー", from, errno), false;
  DIR* d = opendir(from.c_str());
  if (!d) return Fail("コピー", from, errno), false;
  std::vector<std::string> names;
  while (dirent* e = readdir(d))
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  closedir(d);
  bool ok = true;
  for (const std::string& n : names) ok = CopyTree(from + "/" + n, to + "/" + n) && ok;
  return ok;
}

// "name - コピー.ext", then "name - コピー (2).ext" and so on: the first
// that is free.
std::string Operation::FreeName(const std::string& target) {
  std::string folder = ParentOf(target), name = NameOf(target), ext;
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0 && !IsDir(target)) ext = name.substr(dot), name = name.substr(0, dot);
  for (int n = 1;; ++n) {
    std::string candidate = folder + "/" + name + u8" - コピー" + (n == 1 ? std::string() : " (" + std::to_string(n) + ")") + ext;
    if (!Exists(candidate)) return candidate;
  }
}

bool Operation::Transfer(const std::string& from, std::string to, bool move) {
  const char* verb = move ? "移動" : "コピー";
  if (!Exists(from)) return Fail(verb, from, ENOENT), false;
  if (IsDir(from) && IsWithin(to, from) && to != from) {
    if (!Flag(FOF_NOERRORUI)) {
      std::string text = "'" + Cp(NameOf(from)) + "' を" + verb +
                         "できません: 受け側のフォルダは、送り側のフォルダのサブフォルダです。";
      Ask(text, (std::string("ファイルの") + verb + "中にエラーが発生しました").c_str(), MB_OK | MB_ICONERROR);
    }
    if (!m_error) m_error = ERROR_INVALID_PARAMETER;
    return false;
  }
  if (to == from) {
    if (move) return true;  // moving an item onto itself changes nothing
    to = FreeName(to);
  } else if (Exists(to)) {
    if (Flag(FOF_RENAMEONCOLLISION)) {
      to = FreeName(to);
    } else if (!Flag(FOF_NOCONFIRMATION)) {
      std::string text = "このフォルダには既に '" + Cp(NameOf(to)) + "' が存在します。\n置き換えますか？";
      int answer = Ask(text, IsDir(to) ? "フォルダの置き換えの確認" : "ファイルの置き換えの確認",
                       MB_YESNOCANCEL | MB_ICONWARNING);
      if (answer == IDCANCEL) throw Stop();
      if (answer != IDYES) return true;  // skipped at the user's word
    }
    if (Exists(to) && !(IsDir(to) && IsDir(from)) && !RemoveTree(to)) return false;
  }
  if (move) {
    if (IsDir(to) && IsDir(from)) {
      // Merging into an existing folder: item by item.
      if (!CopyTree(from, to)) return false;
      return RemoveTree(from);
    }
    if (rename(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EXDEV) return Fail(verb, from, errno), false;
    if (!CopyTree(from, to)) return false;
    return RemoveTree(from);
  }
  return CopyTree(from, to);
}

int Operation::Run() {
  m_op.fAnyOperationsAborted = FALSE;
  std::vector<std::string> from;
  for (const std::string& w : SplitList(m_op.pFrom)) {
    std::string l;
    if (!win::ToLinuxPath(w.c_str(), l)) return ERROR_PATH_NOT_FOUND;
    while (l.size() > 1 && l.back() == '/') l.pop_back();
    from.push_back(l);
  }
  if (from.empty()) return ERROR_INVALID_PARAMETER;
  UINT func = m_op.wFunc;
  if (func != FO_COPY && func != FO_MOVE && func != FO_DELETE && func != FO_RENAME) return ERROR_INVALID_FUNCTION;
  std::vector<std::string> to;
  if (func != FO_DELETE) {
    for (const std::string& w : SplitList(m_op.pTo)) {
      std::string l;
      if (!win::ToLinuxPath(w.c_str(), l)) return ERROR_PATH_NOT_FOUND;
      while (l.size() > 1 && l.back() == '/') l.pop_back();
      to.push_back(l);
    }
    if (to.empty()) return ERROR_INVALID_PARAMETER;
  }
  m_total = (int)from.size();
  try {
    if (func == FO_DELETE && !Flag(FOF_NOCONFIRMATION)) {
      // The question names every item it takes.
      std::string text = Flag(FOF_ALLOWUNDO) ? "次の項目をごみ箱に移しますか？" : "次の項目を完全に削除しますか？";
      for (const std::string& f : from) text += "\n" + Cp(NameOf(f));
      const char* caption = from.size() == 1 ? (IsDir(from[0]) ? "フォルダの削除の確認" : "ファイルの削除の確認")
                                             : "複数ファイルの削除の確認";
      if (Ask(text, caption, MB_YESNO | MB_ICONQUESTION) != IDYES) throw Stop();
    }
    if (!Flag(FOF_SILENT) && qobject_cast<QApplication*>(QCoreApplication::instance())) {
      const char* title = func == FO_DELETE ? u8"削除しています..." : func == FO_MOVE ? u8"移動しています..." : u8"コピーしています...";
      m_window.reset(new QProgressDialog(QString::fromUtf8(title), QString::fromUtf8(u8"キャンセル"), 0, m_total));
      m_window->setWindowModality(Qt::ApplicationModal);
      m_window->setMinimumDuration(500);
      m_window->setAutoClose(true);
    }
    // Into a folder: an existing one, or one made for several items.
    bool intoFolder = false;
    if (func == FO_COPY || func == FO_MOVE) {
      if (!Flag(FOF_MULTIDESTFILES)) {
        intoFolder = IsDir(to[0]) || from.size() > 1;
        if (intoFolder && !IsDir(to[0])) {
          if (Flag(FOF_NOCONFIRMMKDIR) || Flag(FOF_NOCONFIRMATION) ||
              Ask("フォルダ '" + Cp(NameOf(to[0])) + "' は存在しません。作成しますか？", "フォルダの作成の確認",
                  MB_YESNO | MB_ICONQUESTION) == IDYES) {
            std::string cur;
            for (size_t i = 1; i <= to[0].size(); ++i)
              if (i == to[0].size() || to[0][i] == '/') mkdir(to[0].substr(0, i).c_str(), 0777);
          }
          if (!IsDir(to[0])) throw Stop();
        }
      } else if (to.size() != from.size()) {
        return ERROR_INVALID_PARAMETER;
      }
    }
    for (size_t i = 0; i < from.size(); ++i) {
      const std::string& f = from[i];
      switch (func) {
        case FO_DELETE: Delete(f); break;
        case FO_RENAME: {
          std::string t = to[Flag(FOF_MULTIDESTFILES) ? i : 0];
          if (Exists(t) && t != f) Fail("名前を変更", f, EEXIST);
          else if (rename(f.c_str(), t.c_str()) != 0) Fail("名前を変更", f, errno);
          break;
        }
        default: {
          std::string t = Flag(FOF_MULTIDESTFILES) ? to[i] : intoFolder ? to[0] + "/" + NameOf(f) : to[0];
          Transfer(f, t, func == FO_MOVE);
          break;
        }
      }
      Step(f);
    }
  } catch (const Stop&) {
    m_op.fAnyOperationsAborted = TRUE;
    m_window.reset();
    return ERROR_CANCELLED;
  }
  m_window.reset();
  return m_error;
}

}  // namespace

int SHFileOperation(LPSHFILEOPSTRUCTA lpFileOp) {
  if (!lpFileOp) return ERROR_INVALID_PARAMETER;
  try {
    Operation op(*lpFileOp);
    return op.Run();
  } catch (...) {
    return ERROR_GEN_FAILURE;
  }
}

namespace shell {
void SetFileOperationProgress(FileOpProgress observer) { g_progress = std::move(observer); }
}  // namespace shell
