// Conversion of an older archive into a construction's data tree file: the
// files the archive refers to are copied into the construction folder, the
// references are rewritten to the copies, and broken references are shown
// for repair first.
#include <DocUtil.h>
#include <NodeOb.h>
#include <StrChk.h>
#include <WriteXml.h>

#include <BaseDoc.h>

#include <sys/stat.h>
#include <win/codepage.h>
#include <win/filecopy.h>
#include <win/pathmap.h>

#include "DocDeskApp.h"
#include "LinkRepairDlg.h"

namespace {

const char kDataPath[] = "dlvdata\\完成図書データ\\";
// The refused references a message names one by one.
const int kMaxNamed = 20;

bool FileExists(const CString& path) {
  if (path.IsEmpty()) return false;
  DWORD attrs = ::GetFileAttributes(path);
  return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const CString& path) {
  DWORD attrs = ::GetFileAttributes(path);
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
}

CString WithoutTrailingSlash(CString path) {
  while (!path.IsEmpty() && (path.Right(1) == "\\" || path.Right(1) == "/")) path = path.Left(path.GetLength() - 1);
  return path;
}

// A name taken from the archive that must stay one folder level.
bool IsPlainName(const CString& name) {
  return !name.IsEmpty() && name != "." && name != ".." && name.FindOneOf("\\/:") < 0;
}

// The last component of a path ("file name and extension").
CString FileNameOf(const CString& path) {
  const char* s = path;
  int last = -1;
  for (int i = 0; s[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      if (s[i + 1]) ++i;  // the trail byte of a double-byte character is never a separator
      continue;
    }
    if (c == '\\' || c == '/' || c == ':') last = i;
  }
  return path.Mid(last + 1);
}

// The binders the conversion handles, in the order their links are shown.
struct BinderInfo {
  const char* name;
  const char* fallback;  // a second name of the same binder
  const char* folder;
  bool orgFiles;         // items carry "オリジナルファイル情報" children
};
const BinderInfo kBinders[] = {
    {"発注図面", nullptr, "DRAWINGS", false}, {"特記仕様書", "特別仕様書", "SPEC", false},
    {"打合せ簿", nullptr, "MEET", true},      {"施工計画書", nullptr, "PLAN", true},
    {"完成図面", nullptr, "DRAWINGF", false}, {"その他資料", nullptr, "OTHRS", true},
};

// While the conversion's first pass goes through the archive's files, the
// data folder's look-ups are shared by all of them.
thread_local win::InsideResolver* t_firstPass = nullptr;

}  // namespace

win::InsideFault CDocDeskApp::ResolveSource(const CString& strText, std::string& linuxPath) const {
  // An archive names files relative to the data folder or by full paths;
  // either must lead to a regular file inside the data folder. A device, a
  // FIFO, a link out of the folder or a file of another place is never
  // copied into the construction.
  return t_firstPass ? t_firstPass->ResolveFile(strText, linuxPath, win::kMaxDataFileBytes)
                     : win::ResolveFileInside(m_strDataPath, strText, linuxPath, win::kMaxDataFileBytes);
}

CString CDocDeskApp::SourcePathOf(const CString& strText, win::InsideFault* pFault) const {
  std::string linux;
  win::InsideFault fault = ResolveSource(strText, linux);
  if (pFault) *pFault = fault;
  return fault == win::InsideFault::None ? CString(win::ToWindowsPath(linux).c_str()) : CString();
}

CString CDocDeskApp::ChosenPathOf(const CString& strText) {
  struct stat st;
  std::string linux;
  if (strText.IsEmpty() || !win::ToLinuxPath(strText, linux) || stat(linux.c_str(), &st) != 0 ||
      !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > win::kMaxDataFileBytes)
    return CString();
  return strText;
}

int CDocDeskApp::ConvertLgcFile(long lConNumber) {
  CString lgcPath;
  lgcPath.Format("%s\\Lgc%05ld.lgc", (LPCTSTR)m_strDataPath, lConNumber);
  if (!FileExists(lgcPath)) return 0;
  CNodeOb* pTree = LoadLgcFile(lgcPath);
  if (!pTree) return 0;

  CString conFolder, dlvPath;
  conFolder.Format("%s\\documents\\Dlv%05ld", (LPCTSTR)m_strDataPath, lConNumber);
  dlvPath.Format("%s\\Dlv%05ld.dlv", (LPCTSTR)conFolder, lConNumber);
  // A folder that was there before is not ours to remove on failure.
  bool created = !FolderExists(conFolder);
  if (created) CreateFolder(conFolder);

  int result = 0;
  m_chosenNodes.clear();
  m_foundSources.clear();
  if (MoveOrgFiles(pTree, conFolder) == 1) {
    // The writer goes through a temporary file renamed into place.
    CWriteXml writer(pTree, CString());
    if (writer.WriteFile(dlvPath, 0)) {
      m_strDlvFilePath = dlvPath;
      result = 1;
    }
  }
  if (!result && created) DeleteFolder(conFolder);
  m_chosenNodes.clear();
  m_foundSources.clear();
  delete pTree;
  return result;
}

int CDocDeskApp::MoveOrgFiles(CNodeOb* pTree, CString strConFolder) {
  if (!pTree || strConFolder.IsEmpty()) return 0;
  const int n = static_cast<int>(sizeof kBinders / sizeof kBinders[0]);
  CNodeOb* binders[n] = {};
  CString names[n];
  for (int i = 0; i < n; ++i) {
    names[i] = kBinders[i].name;
    binders[i] = pTree->GetChildByPath(CString(kDataPath) + kBinders[i].name);
    if (!binders[i] && kBinders[i].fallback) {
      names[i] = kBinders[i].fallback;
      binders[i] = pTree->GetChildByPath(CString(kDataPath) + kBinders[i].fallback);
    }
  }

  docdesk::NoLinkList broken;
  {
    win::InsideResolver resolver(m_strDataPath);
    struct FirstPass {
      explicit FirstPass(win::InsideResolver* r) { t_firstPass = r; }
      ~FirstPass() { t_firstPass = nullptr; }
    } pass(&resolver);
    for (int i = 0; i < n; ++i) {
      if (kBinders[i].orgFiles)
        FindNoLinkOrgFiles(names[i], binders[i], broken);
      else
        FindNoLinkFiles(names[i], binders[i], broken);
    }
  }
  if (!broken.empty()) {
    // References that lead out of the data folder or to no regular file
    // are named first: they are not copied unless the user points them to
    // a file or deletes them in the repair list.
    CString refused;
    int nRefused = 0;
    for (const auto& entry : broken) {
      win::InsideFault fault;
      SourcePathOf(entry->path, &fault);
      if (fault == win::InsideFault::Missing) continue;
      if (++nRefused <= kMaxNamed) {
        CString line;
        line.Format("\n%s: %s（%s）", (LPCTSTR)entry->binder, (LPCTSTR)entry->path, win::InsideFaultText(fault));
        refused += line;
      }
    }
    if (nRefused) {
      CString text;
      text.Format("次のﾌｧｲﾙはﾃﾞｰﾀﾌｫﾙﾀﾞの外を指しているか通常のﾌｧｲﾙではないため、取り込みません。"
                  "ﾘﾝｸ先を変更するか、削除してください。\n%s",
                  (LPCTSTR)refused);
      if (nRefused > kMaxNamed) {
        CString more;
        more.Format("\nほか %d 件", nRefused - kMaxNamed);
        text += more;
      }
      AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    CLinkRepairDlg dlg(&broken, nullptr);
    if (dlg.DoModal() == IDCANCEL) return 0;
    for (const auto& entry : broken)
      if (entry->chosen && entry->node) m_chosenNodes.insert(entry->node);
  }

  for (int i = 0; i < n; ++i) {
    int ok = kBinders[i].orgFiles ? CopyDataFolderFiles(kBinders[i].folder, strConFolder, binders[i])
                                  : CopyBinderFiles(kBinders[i].folder, strConFolder, binders[i]);
    if (!ok) {
      AfxMessageBox("ﾌｧｲﾙの移動に失敗しました。", MB_OK);
      return 0;
    }
  }
  return 1;
}

int CDocDeskApp::FindNoLinkFiles(CString strBinder, CNodeOb* pBinder, docdesk::NoLinkList& list) {
  if (!pBinder) return 0;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pItem = pBinder->GetChild(i);
    if (!pItem || pItem->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    CString text;
    if (!pItem->GetChild("file_path")) continue;
    pItem->GetChildText("file_path", &text);
    std::string source;
    if (ResolveSource(text, source) != win::InsideFault::None)
      list.push_back(std::unique_ptr<docdesk::NoLinkEntry>(new docdesk::NoLinkEntry{strBinder, text, pItem}));
    else
      m_foundSources[pItem] = std::move(source);
  }
  return 1;
}

int CDocDeskApp::FindNoLinkOrgFiles(CString strBinder, CNodeOb* pBinder, docdesk::NoLinkList& list) {
  if (!pBinder) return 0;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pItem = pBinder->GetChild(i);
    if (!pItem || pItem->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    for (int j = 0; j < pItem->GetChildCnt(); ++j) {
      CNodeOb* pOrg = pItem->GetChild(j);
      if (!pOrg || pOrg->GetNodeType() != CNodeOb::NODE_ELEMENT || pOrg->EleName() != "オリジナルファイル情報" || !pOrg->GetChild("file_path")) continue;
      CString text;
      pOrg->GetChildText("file_path", &text);
      std::string source;
      if (ResolveSource(text, source) != win::InsideFault::None)
        list.push_back(std::unique_ptr<docdesk::NoLinkEntry>(new docdesk::NoLinkEntry{strBinder, text, pOrg}));
      else
        m_foundSources[pOrg] = std::move(source);
    }
  }
  return 1;
}

int CDocDeskApp::CopyBinderFiles(CString strFolder, CString strConFolder, CNodeOb* pBinder) {
  if (!pBinder || strFolder.IsEmpty() || strConFolder.IsEmpty()) return 0;
  docdesk::CopyTarget target;
  target.path.Format("%s\\%s", (LPCTSTR)WithoutTrailingSlash(strConFolder), (LPCTSTR)strFolder);
  target.made = !FolderExists(target.path);
  CreateFolder(target.path);
  target.linuxPath = win::ToLinuxPath(target.path);
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pItem = pBinder->GetChild(i);
    if (!pItem || pItem->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    if (!CopyOrgFile(pItem->GetChild("file_path"), target)) {
      DeleteFolder(target.path);
      return 0;
    }
  }
  return 1;
}

int CDocDeskApp::CopyDataFolderFiles(CString strFolder, CString strConFolder, CNodeOb* pBinder) {
  if (!pBinder || strFolder.IsEmpty() || strConFolder.IsEmpty()) return 0;
  // Items without a folder of their own share the binder's.
  std::map<CString, docdesk::CopyTarget> targets;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pItem = pBinder->GetChild(i);
    if (!pItem || pItem->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    CString sub;
    pItem->GetAttValue("folder_name", &sub);
    CString target;
    if (sub.IsEmpty()) {
      target.Format("%s\\%s", (LPCTSTR)WithoutTrailingSlash(strConFolder), (LPCTSTR)strFolder);
    } else {
      if (!IsPlainName(sub)) return 0;
      target.Format("%s\\%s\\%s", (LPCTSTR)WithoutTrailingSlash(strConFolder), (LPCTSTR)strFolder, (LPCTSTR)sub);
    }
    auto known = targets.find(target);
    if (known == targets.end()) {
      known = targets.emplace(target, docdesk::CopyTarget()).first;
      known->second.path = target;
      known->second.made = !FolderExists(target);
      if (known->second.made) CreateFolder(target);
      known->second.linuxPath = win::ToLinuxPath(target);
    }
    for (int j = 0; j < pItem->GetChildCnt(); ++j) {
      CNodeOb* pOrg = pItem->GetChild(j);
      if (!pOrg || pOrg->GetNodeType() != CNodeOb::NODE_ELEMENT || pOrg->EleName() != "オリジナルファイル情報") continue;
      if (!CopyOrgFile(pOrg->GetChild("file_path"), known->second)) {
        DeleteFolder(target);
        return 0;
      }
    }
  }
  return 1;
}

int CDocDeskApp::CopyOrgFile(CNodeOb* pPath, CString strFolder) {
  docdesk::CopyTarget target;
  target.path = strFolder;
  return CopyOrgFile(pPath, target);
}

int CDocDeskApp::CopyOrgFile(CNodeOb* pPath, docdesk::CopyTarget& target) {
  if (!pPath || target.path.IsEmpty()) return 0;
  CString text;
  pPath->GetChildText(&text);
  // The source as the archive names it (as the first pass found it), or the
  // file the user chose for it.
  const CNodeOb* owner = pPath->GetParentPtr();
  const bool chosen = m_chosenNodes.count(owner) != 0;
  auto found = chosen ? m_foundSources.end() : m_foundSources.find(owner);
  CString dest;
  // Into a folder of its own making whose names it knows, the conversion
  // copies the file the first pass found under its own name without a look
  // at the folder: the exclusive create refuses whatever stands there.
  if (found != m_foundSources.end() && target.made && !target.linuxPath.empty()) {
    const std::string& source = found->second;
    const std::string base = source.substr(source.rfind('/') + 1);
    // A name the suite would write otherwise (a separator or a character
    // code page 932 lacks) takes the way below.
    CString name(win::FromUtf8(base).c_str());
    if (IsPlainName(name) && win::ToUtf8((LPCTSTR)name) == base && target.names.insert(win::FoldName(base)).second) {
      if (win::CopyPathToPath(source, target.linuxPath + "/" + base,
                              win::COPY_HANDLE_FAIL_IF_EXISTS | win::COPY_HANDLE_CREATE_FIRST | win::COPY_HANDLE_WRITABLE)) {
        dest.Format("%s\\%s", (LPCTSTR)WithoutTrailingSlash(target.path), (LPCTSTR)name);
      } else {
        DWORD err = ::GetLastError();
        if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) return 0;
      }
    }
  }
  if (dest.IsEmpty()) {
    CString source = chosen                            ? ChosenPathOf(text)
                     : found != m_foundSources.end() ? CString(win::ToWindowsPath(found->second).c_str())
                                                     : SourcePathOf(text);
    CString name = FileNameOf(source);
    if (source.IsEmpty() || !IsPlainName(name)) return 0;
    dest.Format("%s\\%s", (LPCTSTR)WithoutTrailingSlash(target.path), (LPCTSTR)name);
    // Copies never overwrite: a name already taken gets a free one (name_01…)
    // and the copy is tried again under it.
    if (!::CopyFile(source, dest, TRUE)) {
      DWORD err = ::GetLastError();
      if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) return 0;
      if (CStrChk::ChkSameFileName(dest, 0) != 0 || !::CopyFile(source, dest, TRUE)) return 0;
    }
    ::SetFileAttributes(dest, FILE_ATTRIBUTE_NORMAL);
    if (target.made) target.names.insert(win::FoldName(win::ToUtf8((LPCTSTR)FileNameOf(dest))));
  }
  // The data tree refers to files relative to the data folder.
  CString prefix = m_strDataPath + "\\";
  CString stored = dest;
  if (!m_strDataPath.IsEmpty() && dest.GetLength() > prefix.GetLength() &&
      dest.Left(prefix.GetLength()).CompareNoCase(prefix) == 0)
    stored = dest.Mid(prefix.GetLength());
  pPath->DelAllChild(1);
  pPath->AddChild(stored, static_cast<UINT>(CNodeOb::NODE_TEXT));
  return 1;
}
