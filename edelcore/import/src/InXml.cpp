// The delivered XML importer: reading a whole delivery folder into binder
// nodes, the small operations the standard modules share, and taking back
// what an abandoned import left.
#include "InXml.h"

#include "DocUtil.h"
#include "ImportPaths.h"

#include <NodeOb.h>
#include <ReadXml.h>
#include <StrChk.h>
#include <afxwin.h>
#include <win/pathmap.h>
#include <win/pathinside.h>
#include <win/pathnames.h>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <win/codepage.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

using namespace dlvimport;

namespace {

const char kDeliveryData[] = "完成図書データ";
const char kOrgFile[] = "オリジナルファイル情報";
const char kDrawInfo[] = "図面情報";
const char kDrawFileName[] = "図面ファイル名";

CNodeOb* NewBinder(const char* pszJpName, const CString& strDataName) {
  CNodeOb* pBinder = new CNodeOb(CString(pszJpName), nullptr);
  pBinder->AddAtt(CString("data_name"), strDataName);
  pBinder->AddAtt(CString("item_type"), CString("binder"));
  return pBinder;
}

CString Upper(CString s) {
  s.MakeUpper();
  return s;
}

int Tell(DLVPROGRESSPROC pProc, long lParam, const CString& strTitle, const CString& strText, int nDone, int nTotal,
         int nResult) {
  return pProc ? pProc(lParam, strTitle, strText, nDone, nTotal, nResult) : 0;
}

// Copies an open plain file of the size its fstat gave: that many bytes in
// place by the kernel, without a further call to find the end. A file that
// tells no size (a kernel's generated file), a shorter copy than asked or a
// file system that cannot copy in place go through the whole-file loop for
// the rest.
bool CopySized(int in, int out, off_t size) {
  off_t left = size;
  while (left > 0) {
    ssize_t n = copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    left -= n;
  }
  return left == 0 && size > 0 ? true : CopyFileData(in, out);
}

// A file made for its contents, copied by the queue's threads.
struct PendingCopy {
  int in;
  int out;
  off_t size;
  std::string src;
  std::string dest;
};

// Copies the contents, closes both files and removes the target when the
// copy failed; whether it was whole.
bool CopyPending(const PendingCopy& c) {
  bool ok = CopySized(c.in, c.out, c.size);
  close(c.in);
  if (close(c.out) != 0) ok = false;
  if (!ok) unlink(c.dest.c_str());
  return ok;
}

}  // namespace

// A few threads copy the contents while the importer goes on making the
// next files. Two descriptors of each file stay open until it is copied, so
// the files waiting are bounded, and fewer under a low limit on open files.
// The importer hands its files over a batch at a time, and a thread is woken
// only when one waits for work (the importer only when it waits for room):
// a wake for each file cost a futex call and a switch of threads each time,
// more than many a file's copy.
class CInXml::CopyQueue {
 public:
  CopyQueue() {
    // Two threads keep up with the importer making the files; each further
    // one saved little time and cost processor time, the kernel's copies
    // contending for its page allocation.
    unsigned threads = std::max(1u, std::min(2u, std::thread::hardware_concurrency()));
    for (unsigned i = 0; i < threads; ++i) {
      try {
        m_workers.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;
      }
    }
    m_batch.reserve(Batch());
  }
  ~CopyQueue() {
    Hand();
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_work.notify_all();
    for (std::thread& t : m_workers) t.join();
  }
  CopyQueue(const CopyQueue&) = delete;
  CopyQueue& operator=(const CopyQueue&) = delete;

  // Takes a made file over; the batch goes to the threads once full. Without
  // a thread the file is copied here.
  void Push(PendingCopy c) {
    if (m_workers.empty()) {
      if (!CopyPending(c)) Failed(c);
      return;
    }
    m_batch.push_back(std::move(c));
    if (m_batch.size() >= Batch()) Hand();
  }

  // Waits until every file taken over is copied; the source of the first
  // that failed since the last call, empty when none did. The targets of
  // all that failed since then are added to *pTargets.
  std::string Finish(std::vector<std::string>* pTargets = nullptr) {
    Hand();
    std::unique_lock<std::mutex> lock(m_mutex);
    WaitDone(lock, [this] { return m_waiting.empty() && m_busy == 0; });
    std::string failed;
    failed.swap(m_failed);
    if (pTargets) pTargets->insert(pTargets->end(), m_failedTargets.begin(), m_failedTargets.end());
    m_failedTargets.clear();
    return failed;
  }

 private:
  static size_t Limit() {
    static const size_t n = [] {
      struct rlimit rl;
      if (getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return size_t{128};
      rlim_t spare = rl.rlim_cur > 256 ? (rl.rlim_cur - 128) / 4 : 1;
      return static_cast<size_t>(std::clamp<rlim_t>(spare, 1, 128));
    }();
    return n;
  }
  // Files handed over at a time: the files open at once stay within the
  // limit and one batch.
  static size_t Batch() { return std::clamp<size_t>(Limit() / 8, 1, 16); }

  // Hands the batch over; waits while the queue has no room for it.
  void Hand() {
    if (m_batch.empty()) return;
    std::unique_lock<std::mutex> lock(m_mutex);
    const size_t n = m_batch.size();
    WaitDone(lock, [this, n] { return m_waiting.size() + m_busy + n <= std::max(Limit(), n); });
    for (PendingCopy& c : m_batch) m_waiting.push_back(std::move(c));
    m_batch.clear();
    const bool idle = m_idle > 0;
    lock.unlock();
    if (idle) {
      if (n > 1)
        m_work.notify_all();
      else
        m_work.notify_one();
    }
  }

  template <class Pred>
  void WaitDone(std::unique_lock<std::mutex>& lock, Pred pred) {
    while (!pred()) {
      m_waitingForDone = true;
      m_done.wait(lock);
    }
    m_waitingForDone = false;
  }

  void Work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      while (!m_stop && m_waiting.empty()) {
        ++m_idle;
        m_work.wait(lock);
        --m_idle;
      }
      if (m_waiting.empty()) return;
      PendingCopy c = std::move(m_waiting.front());
      m_waiting.pop_front();
      ++m_busy;
      lock.unlock();
      bool ok = CopyPending(c);
      lock.lock();
      --m_busy;
      if (!ok) Failed(c);
      if (m_waitingForDone) m_done.notify_all();
    }
  }

  void Failed(const PendingCopy& c) {
    if (m_failed.empty()) m_failed = c.src;
    m_failedTargets.push_back(c.dest);
  }

  std::mutex m_mutex;
  std::condition_variable m_work;  // a file waits, or the queue stops
  std::condition_variable m_done;  // a copy ended
  std::deque<PendingCopy> m_waiting;
  std::vector<PendingCopy> m_batch;  // the importer's, not yet handed over
  size_t m_busy = 0;
  size_t m_idle = 0;              // threads waiting for work
  bool m_waitingForDone = false;  // the importer waits for a copy to end
  bool m_stop = false;
  std::string m_failed;
  std::vector<std::string> m_failedTargets;
  std::vector<std::thread> m_workers;
};

namespace {

// The drawing-name attributes: life cycle, serial, kind and revision.
void AddDrawNameAtts(CNodeOb* pName, const CString& strName) {
  pName->AddAtt(CString("ライフサイクル"), strName.Mid(0, 1));
  pName->AddAtt(CString("整理番号"), strName.Mid(1, 1));
  pName->AddAtt(CString("図面種類"), strName.Mid(2, 2));
  pName->AddAtt(CString("改定履歴"), strName.Mid(7, 1));
}

}  // namespace

CInXml::CInXml(int nConNum, CString strCriterion, CString strDataPath)
    : m_pChkTree(nullptr),
      m_pNewTree(nullptr),
      m_nConNum(nConNum),
      m_strCriterion(strCriterion),
      m_strDataPath(strDataPath),
      m_nCancel(0),
      m_nOwnChkTree(1) {}

CInXml::~CInXml() {
  FinishCopies();
  delete m_pNewTree;
  if (m_nOwnChkTree) delete m_pChkTree;
}

bool CInXml::IsPlainEntryName(const CString& strName) { return IsPlainName(strName); }

CString CInXml::ConstructionFolder() const {
  CString s;
  s.Format("%s\\documents\\Dlv%05d", static_cast<LPCTSTR>(m_strDataPath), m_nConNum);
  return s;
}

std::string CInXml::ConLinux(const CString& strPath) const {
  CString strCon = ConstructionFolder();
  int n = strCon.GetLength();
  if (m_nConNum <= 0 || m_strDataPath.IsEmpty() || strPath.GetLength() <= n + 1 ||
      strncmp(strPath, strCon, static_cast<size_t>(n)) != 0 || (strPath[n] != '\\' && strPath[n] != '/'))
    return std::string();
  if (m_strConKey != strCon || m_conRoot.empty()) {
    m_conRoot = win::ToLinuxPath(strCon);
    m_strConKey = strCon;
    if (m_conRoot.empty()) return std::string();
  }
  // The rest, split at separators (a trail byte may be 0x5C), each name
  // converted on its own.
  std::string out = m_conRoot;
  if (!win::ForEachPathName(strPath, static_cast<size_t>(strPath.GetLength()), static_cast<size_t>(n) + 1,
                            [&](const std::string& name) {
                              if (name.empty()) return true;
                              if (name == "." || name == ".." || name.find(':') != std::string::npos) return false;
                              out += "/" + win::ToUtf8(name);
                              return true;
                            }))
    return std::string();
  return out.size() > m_conRoot.size() ? out : std::string();
}

bool CInXml::InsideConstruction(const CString& strPath) const {
  std::string path = ConLinux(strPath);
  if (path.empty()) return false;
  // No step below the construction's folder may be a link; a folder already
  // known to have none is not looked at again.
  size_t from = m_conRoot.size() + 1;
  size_t slash = path.rfind('/');
  if (slash > m_conRoot.size() && m_okDirs.count(path.substr(0, slash))) from = slash + 1;
  for (size_t i = from; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    struct stat st;
    if (lstat(path.substr(0, i).c_str(), &st) != 0) break;
    if (S_ISLNK(st.st_mode)) return false;
  }
  return true;
}

bool CInXml::FreeDestination(CString& strDest) {
  std::string path = ConLinux(strDest);
  if (path.empty()) return false;
  size_t slash = path.rfind('/');
  if (slash > m_conRoot.size() && m_okDirs.count(path.substr(0, slash))) {
    // A name the folder's kept listing does not hold in any case is free
    // (most are, in a folder being filled).
    if (win::NameSurelyFree(path.substr(0, slash), path.substr(slash + 1))) return true;
    // The file layer's search tries the name as written first, then every
    // other case: not found, there is no link at the end either.
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(strDest, &fd);
    if (h == INVALID_HANDLE_VALUE) return true;
    FindClose(h);
  }
  if (!InsideConstruction(strDest)) return false;
  CStrChk::ChkSameFileName(strDest, 0);
  return true;
}

BOOL CInXml::MakeFolder(const CString& strPath) {
  if (strPath.IsEmpty()) return FALSE;
  std::string linux = ConLinux(strPath);
  if (!linux.empty()) {
    // Below the construction's folder: level by level in Linux names, each
    // level made here remembered under its own name.
    if (m_okDirs.count(linux)) return TRUE;
    struct stat st;
    std::string parent = linux.substr(0, linux.find_last_of('/'));
    if (m_okDirs.count(parent) && mkdir(linux.c_str(), 0777) == 0) {
      m_made.push_back(strPath);
      m_okDirs.insert(linux);
      return TRUE;
    }
    if (lstat(linux.c_str(), &st) == 0) return S_ISDIR(st.st_mode) && VerifiedDir(linux);
    if (!InsideConstruction(strPath)) return FALSE;
    std::vector<std::pair<std::string, CString>> missing;
    std::string l = linux;
    CString w = strPath;
    while (l.size() > m_conRoot.size() && lstat(l.c_str(), &st) != 0) {
      missing.emplace_back(l, w);
      l.resize(l.find_last_of('/'));
      int i = std::max(w.ReverseFind('\\'), w.ReverseFind('/'));
      w = w.Left(i);
    }
    if (l.size() <= m_conRoot.size() && lstat(m_conRoot.c_str(), &st) != 0) {
      if (!MakeFolderWin(ConstructionFolder())) return FALSE;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      if (mkdir(it->first.c_str(), 0777) != 0) return FALSE;
      m_made.push_back(it->second);
      m_okDirs.insert(it->first);
    }
    return TRUE;
  }
  return MakeFolderWin(strPath);
}

BOOL CInXml::MakeFolderWin(const CString& strPath) {
  // Each missing level is made by itself so that it can be recorded.
  std::vector<CString> missing;
  CString s = strPath;
  while (!s.IsEmpty() && PathKind(s) == Kind::None) {
    missing.push_back(s);
    int i = std::max(s.ReverseFind('\\'), s.ReverseFind('/'));
    if (i <= 0) break;
    s = s.Left(i);
  }
  BOOL bOk = TRUE;
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (!CreateDirectory(*it, nullptr)) {
      bOk = FALSE;
      break;
    }
    m_made.push_back(*it);
  }
  return bOk && PathKind(strPath) == Kind::Folder;
}

bool CInXml::VerifiedDir(const std::string& dir) {
  if (m_okDirs.count(dir)) return true;
  if (dir.size() <= m_conRoot.size() || dir.compare(0, m_conRoot.size(), m_conRoot) != 0 || dir[m_conRoot.size()] != '/')
    return false;
  for (size_t i = m_conRoot.size() + 1; i <= dir.size(); ++i) {
    if (i < dir.size() && dir[i] != '/') continue;
    struct stat st;
    if (lstat(dir.substr(0, i).c_str(), &st) != 0 || S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) return false;
  }
  m_okDirs.insert(dir);
  return true;
}

std::string CInXml::SourceDir(const CString& strRoot, const CString& strFolder) {
  if (!InsideFolder(strRoot, strFolder) || PathKind(strFolder) != Kind::Folder) return std::string();
  return win::ToLinuxPath(strFolder);
}

const std::string& CInXml::DeliveredFolder(const CString& strRoot, const CString& strFolder) {
  if (m_strSourceRoot != strRoot) {
    m_sourceDirs.clear();
    m_strSourceRoot = strRoot;
  }
  std::string key(static_cast<LPCTSTR>(strFolder));
  auto it = m_sourceDirs.find(key);
  if (it != m_sourceDirs.end()) return it->second;
  std::string real;
  if (strFolder == strRoot) {
    std::string root = win::ToLinuxPath(strRoot);
    char buf[PATH_MAX];
    if (!root.empty() && realpath(root.c_str(), buf)) real = buf;
  } else if (!InsideFolder(strRoot, strFolder) ||
             win::ResolveFolderInside(strRoot, strFolder, real) != win::InsideFault::None) {
    real.clear();
  }
  return m_sourceDirs.emplace(std::move(key), std::move(real)).first->second;
}

BOOL CInXml::CopyDelivered(const CString& strRoot, const CString& strFolder, const std::string& dir,
                           const CString& strName, const CString& strDest) {
  if (!IsPlainEntryName(strName)) return FALSE;
  // The folder's Linux path only tells that it was found; the file is
  // resolved by its name from the root, as every delivered path is. A
  // folder of many files is resolved once: below the root with no link on
  // the way, its real path and a plain name give the file's real path, and
  // the file itself is looked at without following a link. A name not found
  // as written (another spelling of its case) is resolved from the root.
  // (A DEL in the name, which the plain-name test lets by, is left to the
  // whole resolution, which refuses it.)
  (void)dir;
  if (strchr(strName, 0x7F)) return CopyInside(strRoot, strFolder + "\\" + strName, strDest);
  const std::string& real = DeliveredFolder(strRoot, strFolder);
  if (real.empty()) return FALSE;
  std::string src = real + "/" + win::ToUtf8(static_cast<LPCTSTR>(strName));
  struct stat st;
  if (lstat(src.c_str(), &st) != 0) {
    if (errno != ENOENT) return FALSE;
    return CopyInside(strRoot, strFolder + "\\" + strName, strDest);
  }
  if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > win::kMaxDataFileBytes) return FALSE;
  return CopyInLinux(src, strDest, nullptr);
}

BOOL CInXml::CopyInside(const CString& strRoot, const CString& strSrc, const CString& strDest) {
  // Only a regular file below the root, reached through no link: a FIFO or
  // a device is looked at, never opened.
  std::string src;
  if (!InsideFolder(strRoot, strSrc)) return FALSE;
  if (!m_pResolver || m_strResolverRoot != strRoot) {
    m_pResolver = std::make_unique<win::InsideResolver>(strRoot);
    m_strResolverRoot = strRoot;
  }
  if (m_pResolver->ResolveFile(strSrc, src, win::kMaxDataFileBytes) != win::InsideFault::None) return FALSE;
  return CopyInLinux(src, strDest, nullptr);
}

BOOL CInXml::CopyIn(const CString& strSrc, const CString& strDest) {
  std::string src = win::ToLinuxPath(strSrc);
  return !src.empty() && CopyInLinux(src, strDest, nullptr);
}

BOOL CInXml::CopyInLinux(const std::string& src, const CString& strDest, bool* pMissing) {
  std::string dest = ConLinux(strDest);
  if (dest.empty()) return FALSE;
  std::string destDir = dest.substr(0, dest.find_last_of('/'));
  if (!VerifiedDir(destDir) && !InsideConstruction(strDest)) return FALSE;
  // Opened without waiting: a FIFO put in the file's place after it was
  // looked at would otherwise hold the open until a writer came.
  int in = open(src.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) {
    if (pMissing) *pMissing = errno == ENOENT;
    return FALSE;
  }
  // Only a plain file is read; a link in its place was refused by the open.
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(in, F_SETFL, 0) != 0) {
    close(in);
    return FALSE;
  }
  // A new file only: an existing one (or a link in its place) is never
  // written through. Created writable, the normal attributes.
  int out = open(dest.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (out < 0) {
    close(in);
    return FALSE;
  }
  PendingCopy copy{in, out, st.st_size, src, dest};
  if (m_bRuns) {
    m_copied.push_back(strDest);
    if (!m_queue) m_queue = std::make_unique<CopyQueue>();
    m_queue->Push(std::move(copy));
    return TRUE;
  }
  if (!CopyPending(copy)) return FALSE;
  m_copied.push_back(strDest);
  return TRUE;
}

void CInXml::CopyInRuns(bool bOn) {
  FinishCopies();
  // A new import starts with no failure of an earlier one, and looks at its
  // folders afresh.
  if (bOn) m_strCopyFailed.Empty();
  m_sourceDirs.clear();
  m_bRuns = bOn;
}

bool CInXml::FinishCopies(CString* pFailed, std::vector<std::string>* pFailedTargets) {
  if (m_queue) {
    std::string failed = m_queue->Finish(pFailedTargets);
    if (!failed.empty() && m_strCopyFailed.IsEmpty()) m_strCopyFailed = win::ToWindowsPath(failed).c_str();
  }
  if (pFailed) *pFailed = m_strCopyFailed;
  return m_strCopyFailed.IsEmpty();
}

// ---- Virtual operations of the base ---------------------------------------

CNodeOb* CInXml::_GetDataNode(CNodeOb* pTree, CString strDataName) { return GetDataNode(pTree, strDataName); }

CNodeOb* CInXml::GetDataNode(CNodeOb* pTree, CString strDataName) {
  if (!pTree) return nullptr;
  CNodeOb* pList = pTree->GetChild(kDeliveryData);
  for (CNodeOb* c : Elements(pList))
    if (Att(c, "data_name") == strDataName) return c;
  return nullptr;
}

int CInXml::ReadDelivered(CReadXml& reader, const CString& strXml) {
  if (reader.ReadFileSax(strXml, false) && reader.GetObTree()) return 1;
  // Named as the delivery holds it: the path below the delivered folder.
  CString strShown = strXml;
  CString strRoot = m_strInFolder;
  if (!strRoot.IsEmpty() && strShown.GetLength() > strRoot.GetLength() + 1 &&
      strShown.Left(strRoot.GetLength()).CompareNoCase(strRoot) == 0)
    strShown = strShown.Mid(strRoot.GetLength() + 1);
  m_unreadable.Add(reader.FailureText(strXml, strShown));
  return 0;
}

CNodeOb* CInXml::ReadFileBinder(const char* pszBinder, const char* pszXml, CString strDataName,
                                DLVPROGRESSPROC pProc, long lParam) {
  CNodeOb* pBinder = NewBinder(pszBinder, strDataName);
  CString strName = Upper(strDataName);
  CString strSrcFolder = m_strInFolder + "\\" + strName;
  CString strXml = strSrcFolder + "\\" + pszXml;
  CReadXml reader;
  int nRead = InsideFolder(m_strInFolder, strXml) && PathKind(strXml) == Kind::File ? ReadDelivered(reader, strXml) : 0;
  if (Tell(pProc, lParam, pszBinder, CString(), 0, 0, nRead) < 0) {
    m_nCancel = 1;
    delete pBinder;
    return nullptr;
  }
  if (!nRead || !reader.GetObTree()) return pBinder;
  std::vector<CNodeOb*> items = Elements(reader.GetObTree(), kDrawInfo);
  int n = static_cast<int>(items.size());
  std::string dir = SourceDir(m_strInFolder, strSrcFolder);
  for (int i = 0; i < n; ++i) {
    CNodeOb* pItem = items[static_cast<size_t>(i)]->CreateClon();
    SetAtt(pItem, "item_type", "file");
    SetDrawFileAttribute(pItem);
    pItem->DelChildren(CString("file_path"), 1);
    CString strFile = ChildText(pItem, kDrawFileName);
    CString strDest = ConstructionFolder() + "\\" + strName + "\\" + strFile;
    BOOL bCopied = CopyDelivered(m_strInFolder, strSrcFolder, dir, strFile, strDest);
    if (Tell(pProc, lParam, pszBinder, strFile, i + 1, n, bCopied) < 0) {
      m_nCancel = 1;
      delete pItem;
      delete pBinder;
      return nullptr;
    }
    if (!bCopied) {
      delete pItem;
      continue;
    }
    CString strRel;
    strRel.Format("documents\\Dlv%05d\\%s\\%s", m_nConNum, static_cast<LPCTSTR>(strName),
                  static_cast<LPCTSTR>(strFile));
    AddText(pItem, "file_path", strRel);
    pBinder->AddChild(pItem);
  }
  if (strcmp(pszXml, "DRAWINGF.XML") == 0) ImportDrawingfOthrs(pBinder, strSrcFolder, pProc, lParam);
  return pBinder;
}

CNodeOb* CInXml::GetDrawingsData(CString strDataName, DLVPROGRESSPROC pProc, long lParam) {
  return ReadFileBinder("発注図面", "DRAWINGS.XML", strDataName, pProc, lParam);
}

CNodeOb* CInXml::GetDrawingfData(CString strDataName, DLVPROGRESSPROC pProc, long lParam) {
  return ReadFileBinder("完成図面", "DRAWINGF.XML", strDataName, pProc, lParam);
}

CNodeOb* CInXml::GetSpecData(CString, DLVPROGRESSPROC pProc, long lParam) {
  const char* pszBinder = "特記仕様書";
  CNodeOb* pBinder = NewBinder(pszBinder, "spec");
  CString strFolder = m_strInFolder + "\\DRAWINGS\\SPEC";
  int nTotal = static_cast<int>(CountSpecFiles(strFolder));
  if (Tell(pProc, lParam, pszBinder, CString(), 0, 0, 0) < 0) {
    m_nCancel = 1;
    delete pBinder;
    return nullptr;
  }
  if (!InsideFolder(m_strInFolder, strFolder)) return pBinder;
  int nCount = 0;
  for (const FolderEntry& e : ListEntries(strFolder)) {
    CString strStem = GetFileNameNoExt(e.name);
    if (strStem.GetLength() != 6 || strStem.Find("SPEC") < 0) continue;
    ++nCount;
    CString strDest = ConstructionFolder() + "\\SPEC\\" + e.name;
    BOOL bCopied = e.kind == Kind::File && IsPlainEntryName(e.name) &&
                   CopyInside(strFolder, strFolder + "\\" + e.name, strDest);
    if (Tell(pProc, lParam, pszBinder, e.name, nCount, nTotal, bCopied) < 0) {
      m_nCancel = 1;
      delete pBinder;
      return nullptr;
    }
    if (!bCopied) continue;
    CNodeOb* pItem = pBinder->AddChild(kDrawInfo);
    CString strRel;
    strRel.Format("documents\\Dlv%05d\\SPEC\\%s", m_nConNum, static_cast<LPCTSTR>(e.name));
    AddText(pItem, "file_path", strRel);
    pItem->AddAtt(CString("item_type"), CString("file"));
  }
  return pBinder;
}

CNodeOb* CInXml::ReadHyoudai(const char* pszBinder, const char* pszXml, const char* pszItem, CString strDataName,
                             CString strTag, bool bPlanOrg, DLVPROGRESSPROC pProc, long lParam) {
  CNodeOb* pBinder = NewBinder(pszBinder, strDataName);
  CString strName = Upper(strDataName);
  CString strXml = m_strInFolder + "\\" + strName + "\\" + pszXml;
  CReadXml reader;
  int nRead = InsideFolder(m_strInFolder, strXml) && PathKind(strXml) == Kind::File ? ReadDelivered(reader, strXml) : 0;
  if (Tell(pProc, lParam, pszBinder, CString(), 0, 0, nRead) < 0) {
    m_nCancel = 1;
    delete pBinder;
    return nullptr;
  }
  if (!nRead || !reader.GetObTree()) return pBinder;
  CNodeOb* pRoot = reader.GetObTree();
  int nTotal = GetFileAllCnt(pRoot), nCount = 0;
  CString strOrg = m_strInFolder + (bPlanOrg ? CString("\\PLAN\\ORG") : "\\" + strName + "\\ORG");
  std::vector<CNodeOb*> items = Elements(pRoot, pszItem);
  std::string dir = SourceDir(m_strInFolder, strOrg);
  for (size_t i = 0; i < items.size(); ++i) {
    CNodeOb* pItem = items[i]->CreateClon();
    CString strFolder = Num5(static_cast<int>(i));
    SetAtt(pItem, "folder_name", strFolder);
    SetAtt(pItem, "item_type", "hyoudai");
    CString strDestFolder = ConstructionFolder() + "\\" + strName + "\\" + strFolder;
    for (CNodeOb* pOrg : Elements(pItem, kOrgFile)) {
      pOrg->DelChildren(CString("file_path"), 1);
      CString strFile = ChildText(pOrg, strTag);
      MakeFolder(strDestFolder);
      BOOL bCopied = CopyDelivered(m_strInFolder, strOrg, dir, strFile, strDestFolder + "\\" + strFile);
      ++nCount;
      if (Tell(pProc, lParam, pszBinder, strFile, nCount, nTotal, bCopied) < 0) {
        m_nCancel = 1;
        delete pItem;
        delete pBinder;
        return nullptr;
      }
      if (bCopied) {
        CString strRel;
        strRel.Format("documents\\Dlv%05d\\%s\\%s\\%s", m_nConNum, static_cast<LPCTSTR>(strName),
                      static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(strFile));
        AddText(pOrg, "file_path", strRel);
      }
    }
    pBinder->AddChild(pItem);
  }
  return pBinder;
}

CNodeOb* CInXml::GetMeetData(CString strDataName, CString strTag, DLVPROGRESSPROC pProc, long lParam) {
  return ReadHyoudai("打合せ簿", "MEET.XML", "打合せ簿情報", strDataName, strTag, false, pProc, lParam);
}

CNodeOb* CInXml::GetPlanData(CString strDataName, CString strTag, DLVPROGRESSPROC pProc, long lParam) {
  return ReadHyoudai("施工計画書", "PLAN.XML", "施工計画書情報", strDataName, strTag, true, pProc, lParam);
}

CNodeOb* CInXml::GetOthrsData(CString strDataName, CString strTag, DLVPROGRESSPROC pProc, long lParam) {
  return ReadHyoudai("その他資料", "OTHRS.XML", "その他資料情報", strDataName, strTag, false, pProc, lParam);
}

int CInXml::GetOthrsData16(CNodeOb* pBinder, CNodeOb* pRoot, CString strFolder, CString, CString strTag,
                           DLVPROGRESSPROC pProc, long lParam) {
  if (!pBinder || !pRoot || strFolder.IsEmpty()) return 1;
  int nTotal = GetFileAllCntOthrs16(pRoot), nCount = 0;
  std::vector<CNodeOb*> subs = Elements(pRoot, "サブフォルダ情報");
  for (size_t s = 0; s < subs.size(); ++s) {
    CNodeOb* pSub = subs[s]->CreateClon();
    SetAtt(pSub, "data_name", "sub_folder");
    SetAtt(pSub, "item_type", "folder");
    SetAtt(pSub, "folder_name", Num5(static_cast<int>(s)));
    CString strSubName = ChildText(pSub, "その他サブフォルダ名");
    CString strSubFolder = strFolder + "\\OTHRS\\" + strSubName;
    std::string subDir = IsPlainEntryName(strSubName) ? SourceDir(strFolder, strSubFolder) : std::string();
    CString strPrefix;
    std::vector<CNodeOb*> items = Elements(pSub, "その他資料情報");
    for (size_t j = 0; j < items.size(); ++j) {
      CNodeOb* pItem = items[j];
      SetAtt(pItem, "folder_name", Num5(static_cast<int>(j)));
      SetAtt(pItem, "item_type", "hyoudai");
      SetAttNum(pItem, "no", static_cast<int>(j) + 1);
      std::vector<CNodeOb*> orgs = Elements(pItem, kOrgFile);
      for (size_t m = 0; m < orgs.size(); ++m) {
        CNodeOb* pOrg = orgs[m];
        SetAttNum(pOrg, "no", static_cast<int>(m) + 1);
        pOrg->DelChildren(CString("file_path"), 1);
        CString strFile = ChildText(pOrg, strTag);
        CString strDestFolder = ConstructionFolder() + "\\OTHRS\\" + Num5(static_cast<int>(s)) + "\\" +
                                Num5(static_cast<int>(j));
        MakeFolder(strDestFolder);
        if (strPrefix.IsEmpty()) strPrefix = FirstChars(strFile, 3);
        ++nCount;
        BOOL bCopied = IsPlainEntryName(strSubName) &&
                       CopyDelivered(strFolder, strSubFolder, subDir, strFile, strDestFolder + "\\" + strFile);
        if (pProc && pProc(lParam, "その他資料", strFile, nCount, nTotal, bCopied) < 0) {
          m_nCancel = 1;
          delete pSub;
          delete pBinder;
          return 0;
        }
        if (bCopied) {
          CString strRel;
          strRel.Format("documents\\Dlv%05d\\OTHRS\\%05d\\%05d\\%s", m_nConNum, static_cast<int>(s),
                        static_cast<int>(j), static_cast<LPCTSTR>(strFile));
          AddText(pOrg, "file_path", strRel);
        }
      }
    }
    if (!strPrefix.IsEmpty()) SetAtt(pSub, "othrs_fname", strPrefix);
    pBinder->AddChild(pSub);
  }
  return 1;
}

int CInXml::ImportDrawingfOthrs(CNodeOb* pBinder, CString strFolder, DLVPROGRESSPROC, long) {
  if (m_strCriterion != "VOLTRA16" && m_strCriterion != "TERRAK" && m_strCriterion != "AGRIN" &&
      m_strCriterion != "MEKAN16")
    return 0;
  CString strSrcFolder = strFolder + "\\OTHRS";
  if (!pBinder || PathKind(strSrcFolder) != Kind::Folder) return 0;
  CNodeOb* pOthrs = pBinder->GetChild("OTHRS");
  if (!pOthrs) {
    pOthrs = pBinder->AddChild("OTHRS");
    pOthrs->AddAtt(CString("data_name"), CString("othrs_folder"));
    pOthrs->AddAtt(CString("item_type"), CString("folder"));
    pOthrs->AddAtt(CString("folder_name"), CString("OTHRS"));
    AddText(pOthrs, "othrs_jpname", "オリジナルフォルダ");
  }
  for (const FolderEntry& e : ListEntries(strSrcFolder)) {
    if (e.kind != Kind::File || !IsPlainEntryName(e.name)) continue;
    CString strDest = ConstructionFolder() + "\\DRAWINGF\\OTHRS\\" + e.name;
    if (!InsideConstruction(strDest)) continue;
    ChkOutFolder(strDest);
    CStrChk::ChkSameFileName(strDest, 0);
    if (!CopyInside(strSrcFolder, strSrcFolder + "\\" + e.name, strDest)) continue;
    CNodeOb* pItem = pOthrs->AddChild(kDrawInfo);
    CString strRel;
    strRel.Format("documents\\Dlv%05d\\DRAWINGF\\OTHRS\\%s", m_nConNum, static_cast<LPCTSTR>(FileNamePart(strDest)));
    AddText(pItem, "file_path", strRel);
    pItem->AddAtt(CString("item_type"), CString("file"));
    if (ChkeckDrawingFile(e.name)) {
      CString strUpper = Upper(e.name);
      CNodeOb* pName = AddText(pItem, kDrawFileName, strUpper);
      AddDrawNameAtts(pName, strUpper);
      AddText(pItem, "図面番号", strUpper.Mid(4, 3));
    } else {
      pItem->AddChild(kDrawFileName);
      pItem->AddChild("図面番号");
    }
  }
  return 1;
}

// ---- Small operations ------------------------------------------------------

int CInXml::DeleteData() {
  // Only what this importer made goes: its files, then its folders when they
  // are empty, deepest first. What lay there before stays.
  FinishCopies();
  int nOk = 1;
  for (auto it = m_copied.rbegin(); it != m_copied.rend(); ++it) {
    if (PathKind(*it) == Kind::None) continue;
    SetFileAttributes(*it, FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFile(*it)) nOk = 0;
  }
  m_copied.clear();
  for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) {
    if (PathKind(*it) != Kind::Folder) continue;
    if (!RemoveDirectory(*it)) nOk = 0;
  }
  m_made.clear();
  return nOk;
}

void CInXml::SetDrawFileAttribute(CNodeOb* pItem) {
  if (!pItem) return;
  CNodeOb* pName = pItem->GetChild(kDrawFileName);
  CString strName = ChildText(pItem, kDrawFileName);
  if (!pName || !ChkeckDrawingFile(strName)) return;
  AddDrawNameAtts(pName, strName);
}

void CInXml::SetConType(CNodeOb* pItem) {
  if (!pItem) return;
  CString strValue = Att(pItem, "対象工種-概要");
  if (strValue.IsEmpty()) return;
  pItem->DelAtt(CString("対象工種-概要"), 1);
  AddText(pItem, "対象工種-概要", strValue);
}

unsigned long CInXml::CountSpecFiles(CString strFolder) {
  unsigned long n = 0;
  for (const FolderEntry& e : ListEntries(strFolder)) {
    if (e.kind == Kind::Folder) {
      n += CountSpecFiles(strFolder + "\\" + e.name);
    } else if (e.kind == Kind::File) {
      CString strStem = GetFileNameNoExt(e.name);
      if (strStem.GetLength() == 6 && strStem.Find("SPEC") >= 0) ++n;
    }
  }
  return n;
}

int CInXml::GetFileAllCnt(CNodeOb* pRoot) {
  int n = 0;
  for (CNodeOb* c : Elements(pRoot)) n += static_cast<int>(Elements(c, kOrgFile).size());
  return n;
}

int CInXml::GetFileAllCntOthrs16(CNodeOb* pRoot) {
  int n = 0;
  for (CNodeOb* s : Elements(pRoot, "サブフォルダ情報"))
    for (CNodeOb* c : Elements(s, "その他資料情報")) n += static_cast<int>(Elements(c, kOrgFile).size());
  return n;
}

int CInXml::GetOrgFileCnt(CNodeList* pItems) {
  int n = 0;
  if (!pItems) return 0;
  for (int i = 0; i < pItems->GetSize(); ++i) n += static_cast<int>(Elements(pItems->GetObjectA(i), kOrgFile).size());
  return n;
}

void CInXml::ChkOutFolder(CString strPath) {
  if (strPath.IsEmpty()) return;
  CString strFolder = GetFolderPart(strPath);
  while (strFolder.GetLength() > 1 && (strFolder.Right(1) == "\\" || strFolder.Right(1) == "/"))
    strFolder = strFolder.Left(strFolder.GetLength() - 1);
  if (strFolder.IsEmpty()) return;
  std::string linux = ConLinux(strFolder);
  if (!linux.empty() && m_okDirs.count(linux)) return;  // made or checked before
  if (PathKind(strFolder) != Kind::Folder) MakeFolder(strFolder);
}
