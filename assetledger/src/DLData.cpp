#include "DLData.h"

#include <afxwin.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <rc/resources.h>
#include <win/module.h>
#include <win/pathmap.h>
#include <win/pathstat.h>
#include <xml/dtdsearch.h>
#include <xml/filestate.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "DLCallScope.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "DLNodes.h"

using namespace dlnodes;

namespace {

// Leading decimal digits; anything else counts as 0.
int DecimalValue(const CString& strText) {
  const char* p = strText;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  long long n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (*p - '0');
    if (n > 1000000000) break;
  }
  return static_cast<int>(negative ? -n : n);
}

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

// ---------------------------------------------------------------------------
// Free helpers

void CopyTextBounded(char* pszBuffer, int nSize, const char* pszText) {
  if (!pszBuffer || nSize <= 0) return;
  if (!pszText) pszText = "";
  int n = 0;
  while (pszText[n]) {
    int step = (IsLeadByte(static_cast<unsigned char>(pszText[n])) && pszText[n + 1]) ? 2 : 1;
    if (n + step > nSize - 1) break;
    n += step;
  }
  memcpy(pszBuffer, pszText, n);
  pszBuffer[n] = '\0';
}

CString LedgerString(UINT nId) {
  // The strings live in this library's own resources, which stay where they
  // are while it is loaded: each is looked up once per thread.
  thread_local std::unordered_map<UINT, const char*> found;
  auto it = found.find(nId);
  if (it == found.end()) it = found.emplace(nId, rc::FindString(rc::ThisModule(), nId)).first;
  return it->second ? CString(it->second) : CString();
}

namespace {
int ReadVersionString(const char* pszFile, char* pszBuffer, int nSize, const char* pszKey);
// The strings of the library's own version block, read once: the block of
// the loaded library does not change while it is loaded.
std::mutex g_ownVersionMutex;
std::map<std::string, std::string> g_ownVersion;
}  // namespace

int GetVersionString(const char* pszFile, char* pszBuffer, int nSize, const char* pszKey) {
  if ((!pszFile || !*pszFile) && pszKey) {
    std::lock_guard<std::mutex> lock(g_ownVersionMutex);
    auto known = g_ownVersion.find(pszKey);
    if (known == g_ownVersion.end()) {
      char szValue[256] = {0};
      if (!ReadVersionString(nullptr, szValue, sizeof szValue, pszKey)) return 0;
      known = g_ownVersion.emplace(pszKey, szValue).first;
    }
    CopyTextBounded(pszBuffer, nSize, known->second.c_str());
    return 1;
  }
  return ReadVersionString(pszFile, pszBuffer, nSize, pszKey);
}

namespace {
int ReadVersionString(const char* pszFile, char* pszBuffer, int nSize, const char* pszKey) {
  char szPath[MAX_PATH] = {0};
  if (!::GetModuleFileName(rc::ThisModule(), szPath, MAX_PATH)) return 0;
  CString strPath = szPath;
  if (pszFile && *pszFile) {
    int nSlash = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
    strPath = strPath.Left(nSlash + 1) + pszFile;
  }
  DWORD dwHandle = 0;
  DWORD dwSize = ::GetFileVersionInfoSize(strPath, &dwHandle);
  if (!dwSize) return 0;
  std::vector<char> block(dwSize);
  if (!::GetFileVersionInfo(strPath, 0, dwSize, block.data())) return 0;
  WORD* pTranslation = nullptr;
  UINT nLen = 0;
  if (!::VerQueryValue(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&pTranslation), &nLen) ||
      nLen < 4)
    return 0;
  CString strQuery;
  strQuery.Format("\\StringFileInfo\\%04X%04X\\%s", pTranslation[0], pTranslation[1], pszKey);
  char* pszValue = nullptr;
  if (!::VerQueryValue(block.data(), strQuery, reinterpret_cast<LPVOID*>(&pszValue), &nLen) || !pszValue) return 0;
  CopyTextBounded(pszBuffer, nSize, pszValue);
  return 1;
}
}  // namespace

namespace {
// The string checker's binding is shared by every ledger of the process: a
// delivery's worker thread may check while an editor is open.
std::mutex g_chkMutex;
HMODULE g_hChk = nullptr;
typedef int (*PFN_ChkStringData)(CString* pText, int nType, int nMax, int bCorrect);
PFN_ChkStringData g_pfnChk = nullptr;
}  // namespace

CString ProgramFolderPath(const char* pszFile) {
  std::string folder = win::ProgramFolder();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return CString(win::ToWindowsPath(folder + pszFile).c_str());
}

std::vector<std::string> LedgerDtdFolders(int nCriterion) {
  const std::string dtds = win::ProgramFolder() + (nCriterion == 1 ? "/DTDFiles/AGRINMEKAN17/" : "/DTDFiles/MEKAN16/");
  return {dtds + "DLI", dtds + "DLA"};
}

int CallChkStringData(CString& strText, int nCode, int nLimit, int bCorrect, BOOL bWarn) {
  std::lock_guard<std::mutex> lock(g_chkMutex);
  if (!g_pfnChk) {
    if (!g_hChk) g_hChk = ::LoadLibrary(ProgramFolderPath("libEdelVerify.so"));
    if (!g_hChk) {
      if (bWarn) AfxMessageBox("EdelVerify.dll内にChkStringData関数が見つかりません。", MB_OK | MB_ICONEXCLAMATION);
      return -1;
    }
    g_pfnChk = reinterpret_cast<PFN_ChkStringData>(::GetProcAddress(g_hChk, "ChkStringData"));
    if (!g_pfnChk) return -1;
  }
  return g_pfnChk(&strText, nCode, nLimit, bCorrect) ? 1 : 0;
}

void FreeChkStringData() {
  std::lock_guard<std::mutex> lock(g_chkMutex);
  if (g_hChk) ::FreeLibrary(g_hChk);
  g_hChk = nullptr;
  g_pfnChk = nullptr;
}

// ---------------------------------------------------------------------------
// Files read within one call

namespace {
// What the call found at a ledger's path: whether a regular file was there,
// and if so the file the path led to and its stat(2).
struct PathLook {
  bool bExists = false;
  std::string local;
  struct stat st {};
};

struct CallFiles {
  int nDepth = 0;
  std::map<std::string, std::shared_ptr<CReadXml>> files;
  // Settings files looked at in this call, lending their shared trees.
  std::unordered_map<std::string, CReadXml> settings;
  // Ledger files as the call first looked at them.
  std::unordered_map<std::string, PathLook> exists;
};
thread_local CallFiles t_call;

// Looks at the path (within a scope, once per call).
const PathLook& LookAtPath(const char* pszPath, PathLook& own) {
  if (t_call.nDepth > 0) {
    auto found = t_call.exists.find(pszPath);
    if (found != t_call.exists.end()) return found->second;
  }
  // The look the path's mapping takes answers, without a second stat(2).
  own.bExists = win::StatPath(pszPath, own.st, &own.local) && S_ISREG(own.st.st_mode);
  if (!own.bExists) own.local.clear();
  if (t_call.nDepth == 0) return own;
  return t_call.exists.emplace(pszPath, std::move(own)).first->second;
}

// What a ledger file held when it was looked at: the file the path led to,
// its state and its bytes.
struct LedgerLook {
  std::string local;
  pfxml::FileState state;
  std::string bytes;
  bool operator==(const LedgerLook& o) const { return local == o.local && state.Same(o.state) && bytes == o.bytes; }
};

// Looks at the ledger file at the path; false when it cannot be looked at
// plainly (then it is read every time). The file is found as the call
// first found it: one that was changed or replaced since then shows in
// its state when it is opened, and is not looked at.
bool LookAtLedger(const char* pszPath, LedgerLook& look) {
  PathLook own;
  const PathLook& path = LookAtPath(pszPath, own);
  if (!path.bExists || path.st.st_size > (16 << 20)) return false;
  look.local = path.local;
  const int fd = open(look.local.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened;
  bool ok = fstat(fd, &opened) == 0 && pfxml::FileState(path.st).Same(opened);
  if (ok) {
    look.state = pfxml::FileState(opened);
    // One byte more than the file's size is asked for: a read that comes
    // short of what was asked has reached the end of a regular file, so the
    // whole of it is known read without asking again.
    const size_t size = static_cast<size_t>(opened.st_size);
    look.bytes.resize(size + 1);
    size_t got = 0;
    while (got <= size) {
      const size_t asked = look.bytes.size() - got;
      const ssize_t n = read(fd, &look.bytes[got], asked);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
      if (static_cast<size_t>(n) < asked) break;
    }
    ok = got == size;
    look.bytes.resize(size);
  }
  close(fd);
  return ok;
}

// The ledger tree read last on this thread, with what its file held and
// what its DTD was found by: kind detection and validation are separate
// calls on the same file, and the second one is lent the tree while the
// file holds the very same text (compared byte for byte, so a file
// rewritten within one tick of the file system's clock is still read
// again) and the same DTD would be read, unchanged.
struct KeptLedger {
  std::string path;
  LedgerLook look;
  std::string dtd;
  std::shared_ptr<CReadXml> reader;
};
thread_local KeptLedger t_lastLedger;
}  // namespace

CDLCallScope::CDLCallScope() { ++t_call.nDepth; }

CDLCallScope::~CDLCallScope() {
  if (--t_call.nDepth == 0) {
    t_call.files.clear();
    t_call.settings.clear();
    t_call.exists.clear();
  }
}

BOOL CDLCallScope::FileExists(const char* pszPath) {
  if (!pszPath) return FALSE;
  PathLook own;
  return LookAtPath(pszPath, own).bExists;
}

BOOL CDLCallScope::ReadSetting(CReadXml& reader, const char* pszPath, bool bReport) {
  if (!pszPath) return FALSE;
  if (t_call.nDepth > 0) {
    auto found = t_call.settings.find(pszPath);
    if (found != t_call.settings.end()) {
      reader = found->second;
      return TRUE;
    }
  }
  if (!reader.ReadFileSaxShared(pszPath, bReport) || !reader.GetObTree()) return FALSE;
  // Only a shared tree outlives the reader; one it owns is read again.
  if (t_call.nDepth > 0 && reader.GetSharedTree()) t_call.settings.emplace(pszPath, reader);
  return TRUE;
}

BOOL CDLCallScope::Read(CReadXml& reader, const char* pszPath, bool bReport) {
  if (!pszPath) return FALSE;
  if (t_call.nDepth == 0) return reader.ReadFileSax(pszPath, bReport) && reader.GetObTree();
  auto found = t_call.files.find(pszPath);
  if (found == t_call.files.end()) {
    LedgerLook before;
    const bool bLooked = LookAtLedger(pszPath, before);
    std::shared_ptr<CReadXml> owned;
    if (bLooked && t_lastLedger.reader && t_lastLedger.path == pszPath && t_lastLedger.look == before &&
        pfxml::DtdStampHolds(t_lastLedger.dtd)) {
      owned = t_lastLedger.reader;
    } else {
      t_lastLedger = KeptLedger();
      owned = std::make_shared<CReadXml>();
      // The tree is made of the very bytes that were looked at: what is
      // kept below is then the tree of the kept bytes, whatever the file
      // did meanwhile, and the file is not opened and read a second time.
      const int nRead = bLooked ? owned->ReadBytesSax(pszPath, before.local, before.bytes, bReport)
                                : owned->ReadFileSax(pszPath, bReport);
      if (!nRead || !owned->GetObTree()) {
        reader = *owned;  // its error
        return FALSE;
      }
      std::string dtd = bLooked ? pfxml::LastDtdStamp(before.local) : std::string();
      if (!dtd.empty()) t_lastLedger = KeptLedger{pszPath, std::move(before), std::move(dtd), owned};
    }
    found = t_call.files.emplace(pszPath, std::move(owned)).first;
  }
  // The reader borrows the tree; the scope frees it.
  reader = *found->second;
  return TRUE;
}

// ---------------------------------------------------------------------------
// CDLData: construction and settings

CDLData::CDLData(int nCriterion) : m_nCriterion(nCriterion) { m_relatedInfo.SetSize(0, 10); }

CDLData::~CDLData() {
  DeleteItemTree(m_pManage);
  DeleteItemTree(m_pRelated);
  if (m_hPhotobase) ::FreeLibrary(m_hPhotobase);
  m_relatedInfo.RemoveAll();
}

CDLAData::CDLAData(int nCriterion) : CDLData(nCriterion) { m_nMaxRelatedNo = 67; }

CDLIData::CDLIData(int nCriterion) : CDLData(nCriterion) { m_nMaxRelatedNo = 26; }

namespace {
// The folder of a standard's settings as a Windows path, ending in "\":
// every settings file a call reads is named from it, so the ones made are
// kept, per thread, for as long as the program folder stays the same.
const std::string& SettingFolderPath(const std::string& folder, bool bMaff) {
  thread_local std::string linuxFolder;
  thread_local std::string made[2];
  if (folder != linuxFolder || made[0].empty()) {
    std::string windowsFolder = win::ToWindowsPath(folder);
    // Ends in a separator only when its last character is one, not the
    // second byte of a double-byte character ("表" ends in 0x5C).
    bool bSeparator = false;
    for (size_t i = 0; i < windowsFolder.size(); ++i) {
      bSeparator = windowsFolder[i] == '\\';
      if (IsLeadByte(static_cast<unsigned char>(windowsFolder[i])) && i + 1 < windowsFolder.size()) ++i;
    }
    if (!bSeparator) windowsFolder += '\\';
    made[0] = windowsFolder + "MastSet\\MLIT_DL\\";
    made[1] = windowsFolder + "MastSet\\MAFF_DL\\";
    linuxFolder = folder;
  }
  return made[bMaff ? 1 : 0];
}
}  // namespace

BOOL CDLData::MakeSettingPath(char* pszBuffer, const char* pszRelative) const {
  if (!pszBuffer) return FALSE;
  const std::string folder = win::ProgramFolder();
  if (folder.empty()) return FALSE;
  const std::string& prefix = SettingFolderPath(folder, m_nCriterion == 1);
  const size_t nRelative = std::strlen(pszRelative);
  if (prefix.size() + nRelative >= MAX_PATH) return FALSE;
  std::memcpy(pszBuffer, prefix.data(), prefix.size());
  std::memcpy(pszBuffer + prefix.size(), pszRelative, nRelative + 1);
  return TRUE;
}

BOOL CDLData::ReadSettingFile(const char* pszRelative, CReadXml& reader, CString* pstrPath) {
  char szPath[MAX_PATH];
  if (!MakeSettingPath(szPath, pszRelative)) return FALSE;
  if (pstrPath) *pstrPath = szPath;
  // Looked at on every call (once within it); an unchanged file answers
  // from the tree parsed last time (see CReadXml::ReadFileSaxShared).
  if (CDLCallScope::ReadSetting(reader, szPath, !m_nQuiet)) return TRUE;
  CString strMessage;
  strMessage.Format("設定ファイル\n%s\n読み込みに失敗しました。", szPath);
  ShowMessage(strMessage, MB_OK | MB_ICONEXCLAMATION);
  return FALSE;
}

namespace {
// What was made of a settings file's tree (the list of known roots, an item
// tree), kept beside the tree it was made from. While ReadFileSaxShared lends
// the same tree, the file is unchanged and so is what it gives: a copy of
// what was made is taken instead of walking the tree again. Per thread, as
// the lent trees are; bounded like them.
template <class Made>
struct MadeFrom {
  std::shared_ptr<const CNodeOb> tree;
  Made made;
};
constexpr size_t kMaxMade = 256;

template <class Made>
Made* KeptFor(std::unordered_map<std::string, MadeFrom<Made>>& kept, const std::string& key, const CReadXml& reader) {
  std::shared_ptr<const CNodeOb> tree = reader.GetSharedTree();
  if (!tree) return nullptr;
  auto found = kept.find(key);
  return found != kept.end() && found->second.tree == tree ? &found->second.made : nullptr;
}

template <class Made>
Made& Keep(std::unordered_map<std::string, MadeFrom<Made>>& kept, const std::string& key, const CReadXml& reader) {
  if (kept.size() >= kMaxMade) kept.clear();
  MadeFrom<Made>& entry = kept[key];
  entry.tree = reader.GetSharedTree();
  entry.made = Made();
  return entry.made;
}

// An exact copy of an item tree, every field kept (CDLItem::Clone leaves a
// group's alias and rank at their defaults, as repeated items want).
CDLItem* CopyItemTree(CDLItem* pItem) {
  CDLItem* pCopy;
  if (CDLItemArray* pChildren = pItem->GetChildren()) {
    pCopy = new CDLGroupItem;
    for (INT_PTR i = 0; i < pChildren->GetSize(); ++i) pCopy->AddChild(CopyItemTree((*pChildren)[i]));
  } else {
    pCopy = new CDLValueItem;
  }
  pCopy->m_strName = pItem->m_strName;
  pCopy->m_strAlias = pItem->m_strAlias;
  pCopy->m_strExplanation = pItem->m_strExplanation;
  pCopy->m_strType = pItem->m_strType;
  pCopy->m_strMethod = pItem->m_strMethod;
  pCopy->m_strScale = pItem->m_strScale;
  pCopy->m_strValue = pItem->m_strValue;
  pCopy->m_nLength = pItem->m_nLength;
  pCopy->m_nRank = pItem->m_nRank;
  pCopy->m_nDisplay = pItem->m_nDisplay;
  pCopy->m_nRepeat = pItem->m_nRepeat;
  pCopy->m_nAddition = pItem->m_nAddition;
  pCopy->m_strPreAttr = pItem->m_strPreAttr;
  pCopy->m_strPreVal = pItem->m_strPreVal;
  return pCopy;
}

// An item tree made from a settings tree (the group and its items).
struct ItemTree {
  std::shared_ptr<CDLGroupItem> group;
};
std::shared_ptr<CDLGroupItem> OwnedTree(CDLGroupItem* p) {
  return std::shared_ptr<CDLGroupItem>(p, [](CDLGroupItem* q) { DeleteItemTree(q); });
}
thread_local std::unordered_map<std::string, MadeFrom<ItemTree>> t_itemTrees;

// The related entries of a name file, and its highest id.
struct RelatedEntries {
  std::shared_ptr<const std::vector<DL_RELATEDINFO>> entries;
  int nMax = 1;
};
thread_local std::unordered_map<std::string, MadeFrom<RelatedEntries>> t_relatedEntries;
}  // namespace

BOOL CDLData::LoadManageSetting() {
  CString strRelative;
  strRelative.Format("%s\\%s_manage.xml", SettingFolder(), SettingPrefix());
  char szPath[MAX_PATH];
  if (!MakeSettingPath(szPath, strRelative)) return FALSE;
  CReadXml reader;
  if (!ReadSettingFile(strRelative, reader)) return FALSE;
  DeleteItemTree(m_pManage);
  const std::string key = std::string(szPath) + "|" + static_cast<const char*>(GetTitle());
  if (ItemTree* kept = KeptFor(t_itemTrees, key, reader)) {
    m_pManage = static_cast<CDLGroupItem*>(CopyItemTree(kept->group.get()));
    return TRUE;
  }
  m_pManage = new CDLGroupItem;
  m_pManage->m_strName = GetTitle();
  if (!LoadItemList(reader.GetObTree(), m_pManage)) return FALSE;
  if (reader.GetSharedTree())
    Keep(t_itemTrees, key, reader).group = OwnedTree(static_cast<CDLGroupItem*>(CopyItemTree(m_pManage)));
  return TRUE;
}

void CDLData::DropRelatedTree() {
  DeleteItemTree(m_pRelated);
  m_pRelated = nullptr;
}

BOOL CDLData::LoadRelatedSetting() {
  if (m_nRelatedNo < m_nMinRelatedNo || m_nRelatedNo > m_nMaxRelatedNo) return TRUE;
  CString strRelative;
  strRelative.Format("%s\\%s_%03d.xml", SettingFolder(), SettingPrefix(), m_nRelatedNo);
  char szPath[MAX_PATH];
  if (!MakeSettingPath(szPath, strRelative)) return FALSE;
  CReadXml reader;
  if (!ReadSettingFile(strRelative, reader)) return FALSE;
  // The items of another number never stay: a file without this number's
  // entry leaves no related tree.
  DropRelatedTree();
  char szNumber[16];
  snprintf(szNumber, sizeof szNumber, "|%d|", m_nRelatedNo);
  const std::string key = std::string(szPath) + szNumber + static_cast<const char*>(GetTitle());
  if (ItemTree* kept = KeptFor(t_itemTrees, key, reader)) {
    if (kept->group) m_pRelated = static_cast<CDLGroupItem*>(CopyItemTree(kept->group.get()));
    return TRUE;
  }
  std::vector<CNodeOb*> children;
  ChildElements(reader.GetObTree(), children);
  bool bQuietItems = true;  // no message shown: what was made may be kept
  for (CNodeOb* p : children) {
    if (p->EleName() != "relatedinfo" || DecimalValue(Attribute(p, "id")) != m_nRelatedNo) continue;
    m_pRelated = new CDLGroupItem;
    m_pRelated->m_strName = GetTitle();
    bQuietItems = LoadItemList(p, m_pRelated);
    break;
  }
  if (bQuietItems && reader.GetSharedTree())
    Keep(t_itemTrees, key, reader).group =
        m_pRelated ? OwnedTree(static_cast<CDLGroupItem*>(CopyItemTree(m_pRelated))) : nullptr;
  return TRUE;
}

BOOL CDLData::LoadItemList(CNodeOb* pElement, CDLItem* pGroup) {
  CNodeList items(0);
  if (pElement) pElement->GetChildNodes("item", &items);
  if (items.GetCount() > 0) return ParseItems(&items, pGroup);
  ShowMessage("項目が見つかりません。", MB_OK | MB_ICONEXCLAMATION);
  return FALSE;
}

BOOL CDLData::ParseItems(CNodeList* pItems, CDLItem* pGroup) {
  for (int i = 0; i < pItems->GetCount(); ++i) {
    CNodeOb* pElement = pItems->GetObjectA(i);
    CNodeList children(0);
    pElement->GetChildNodes("item", &children);
    CString strRepeat = Attribute(pElement, "repeat");
    int nRepeat = strRepeat.IsEmpty() ? 1 : DecimalValue(strRepeat);
    CDLItem* pItem;
    if (children.GetCount() == 0) {
      pItem = new CDLValueItem;
      pItem->m_strExplanation = ElementText(pElement->GetChild("explanation"));
      if (IsEquipment()) pItem->m_strScale = ElementText(pElement->GetChild("scale"));
      if (CNodeOb* pFormat = pElement->GetChild("format")) {
        pItem->m_strType = Attribute(pFormat, "type");
        pItem->m_nLength = DecimalValue(Attribute(pFormat, "length"));
        pItem->m_nRank = DecimalValue(Attribute(pFormat, "rank"));
        pItem->m_nDisplay = Attribute(pFormat, "display").CompareNoCase("yes") == 0 ? 1 : 0;
        pItem->m_strMethod = Attribute(pFormat, "method");
      }
    } else {
      pItem = new CDLGroupItem;
      CString strRank = Attribute(pElement, "rank");
      pItem->m_nRank = strRank.IsEmpty() ? 2 : DecimalValue(strRank);
    }
    pItem->m_strName = Attribute(pElement, "name");
    pItem->m_strAlias = Attribute(pElement, "alias");
    pItem->m_strPreAttr = Attribute(pElement, "preattr");
    pItem->m_strPreVal = Attribute(pElement, "preval");
    pItem->m_nAddition = GetAdditionType(Attribute(pElement, "addition"));
    if (pItem->IsGroup()) ParseItems(&children, pItem);
    pItem->m_nRepeat = nRepeat;
    pGroup->AddChild(pItem);
    for (int n = 1; n < nRepeat; ++n) pGroup->AddChild(pItem->Clone());
  }
  return TRUE;
}

int CDLData::LoadRelatedInfo(CDLRelatedInfoList* pList) {
  if (!pList) pList = &m_relatedInfo;
  DLRelatedView view;
  const int nRead = ReadRelatedInfo(view);
  if (!view.bMain) return 0;
  pList->RemoveAll();
  pList->Add(view.main);
  if (!view.entries) return 0;
  pList->SetSize(1 + static_cast<INT_PTR>(view.entries->size()), -1);
  for (size_t i = 0; i < view.entries->size(); ++i) (*pList)[static_cast<INT_PTR>(i) + 1] = (*view.entries)[i];
  return nRead;
}

int CDLData::ReadRelatedInfo(DLRelatedView& view) {
  view = DLRelatedView();
  CString strManage, strNames;
  strManage.Format("%s\\%s_manage.xml", SettingFolder(), SettingPrefix());
  strNames.Format("%s\\%s_indname.xml", SettingFolder(), SettingPrefix());
  CReadXml manage;
  if (!ReadSettingFile(strManage, manage)) return 0;
  CNodeOb* pFirst = manage.GetObTree()->GetChild("item");
  view.main.nId = 0;
  view.main.strName = Attribute(pFirst, "name");
  view.main.strPreAttr = Attribute(pFirst, "preattr");
  view.main.strPreVal = Attribute(pFirst, "preval");
  view.bMain = TRUE;
  CReadXml names;
  CString strNamesPath;
  if (!ReadSettingFile(strNames, names, &strNamesPath)) return 0;
  const std::string key = static_cast<const char*>(strNamesPath);
  RelatedEntries* pKept = KeptFor(t_relatedEntries, key, names);
  RelatedEntries made;
  if (!pKept) {
    auto entries = std::make_shared<std::vector<DL_RELATEDINFO>>();
    CNodeList related(0);
    names.GetObTree()->GetChildNodes("relatedinfo", &related);
    for (int i = 0; i < related.GetCount(); ++i) {
      CNodeOb* p = related.GetObjectA(i);
      DL_RELATEDINFO info;
      info.nId = DecimalValue(Attribute(p, "id"));
      info.strName = Attribute(p, "name");
      info.strPreAttr = Attribute(p, "preattr");
      info.strPreVal = Attribute(p, "preval");
      made.nMax = std::max(made.nMax, info.nId);
      entries->push_back(std::move(info));
    }
    made.entries = std::move(entries);
    pKept = &made;
    if (names.GetSharedTree()) pKept = &(Keep(t_relatedEntries, key, names) = std::move(made));
  }
  if (pKept->entries->empty()) return 0;
  view.entries = pKept->entries;
  m_nMaxRelatedNo = pKept->nMax;
  return static_cast<int>(pKept->entries->size());
}

const DL_RELATEDINFO* DLRelatedView::Find(const CString& strName) const {
  if (!bMain) return nullptr;
  if (main.strName == strName) return &main;
  if (entries)
    for (const DL_RELATEDINFO& info : *entries)
      if (info.strName == strName) return &info;
  return nullptr;
}

CString CDLData::GetDtdName(int nNumber) const {
  if (nNumber < 0) nNumber = m_nRelatedNo;
  CString strName;
  if (nNumber < m_nMinRelatedNo || nNumber > m_nMaxRelatedNo)
    strName = IsEquipment() ? "DLA01.DTD" : "DLI01.DTD";
  else
    strName.Format(IsEquipment() ? "A0%02d_01.DTD" : "I0%02d_01.DTD", nNumber);
  return strName;
}

CString CDLData::GetRelatedName(int nId, BOOL bNameOnly) const {
  if (!bNameOnly && nId == 0) return "なし";
  const DL_RELATEDINFO* p = FindRelatedInfo(nId);
  if (!p) return "なし";
  if (bNameOnly) return p->strName;
  CString strText;
  strText.Format("%d - %s", nId, static_cast<const char*>(p->strName));
  return strText;
}

const DL_RELATEDINFO* CDLData::FindRelatedInfo(int nId) const {
  for (INT_PTR i = 0; i < m_relatedInfo.GetSize(); ++i)
    if (m_relatedInfo[i].nId == nId) return &m_relatedInfo[i];
  return nullptr;
}

int CDLData::GetAdditionType(const CString& strKeyword) {
  static const char* const kKeywords[] = {"constdate", "supplier", "localname", "breauname", "softtag1",
                                          "softtag2",  "softtag3", "softtag4",  "softtag5"};
  for (int i = 0; i < 9; ++i)
    if (strKeyword == kKeywords[i]) return i + 1;
  return 0;
}

void CDLData::SetRelatedNo(int nNumber) {
  if (nNumber > 0) {
    m_nRelatedNo = nNumber;
    if (LoadRelatedSetting()) return;
  }
  m_nRelatedNo = 0;
  DropRelatedTree();
}

// ---------------------------------------------------------------------------
// Messages, filled-in values and checks

int CDLData::ShowMessage(const char* pszText, UINT nType, UINT nHelp) {
  if (!m_nQuiet) return AfxMessageBox(pszText, nType, nHelp);
  if (m_strFirstMessage.IsEmpty()) m_strFirstMessage = pszText;
  return 1;
}

namespace {
void SetSoftTags(CDLItem* pItem) {
  if (CDLItemArray* pChildren = pItem->GetChildren()) {
    for (INT_PTR i = 0; i < pChildren->GetSize(); ++i) SetSoftTags((*pChildren)[i]);
    return;
  }
  char szBuffer[128] = {0};
  switch (pItem->m_nAddition) {
    case 5:
    case 6:
      pItem->m_strValue = GetVersionString(nullptr, szBuffer, sizeof szBuffer,
                                           pItem->m_nAddition == 5 ? "ProductName" : "FileVersion")
                              ? szBuffer
                              : "";
      break;
    case 7:
    case 8:
    case 9:
      pItem->m_strValue = LedgerString(1001 + pItem->m_nAddition - 7);
      break;
    default:
      break;
  }
}
}  // namespace

void CDLData::SetSoftTagValues() {
  if (m_pManage) SetSoftTags(m_pManage);
}

void CDLData::LoadConstInfo() {
  if (!m_nConstInfo) return;
  if (!m_hPhotobase) {
    m_hPhotobase = ::LoadLibrary(ProgramFolderPath("libphotobase.so"));
    if (m_hPhotobase) {
      m_pfnGetConstInfo = reinterpret_cast<PFN_GetConstInfo>(::GetProcAddress(m_hPhotobase, "GetConstInfo"));
      if (!m_pfnGetConstInfo) {
        ::FreeLibrary(m_hPhotobase);
        m_hPhotobase = nullptr;
      }
    }
  }
  if (m_pManage) SetConstInfoValues(m_pManage);
}

void CDLData::SetConstInfoValues(CDLItem* pItem) {
  if (CDLItemArray* pChildren = pItem->GetChildren()) {
    for (INT_PTR i = 0; i < pChildren->GetSize(); ++i) SetConstInfoValues((*pChildren)[i]);
    return;
  }
  static const char* const kFields[] = {"工期終了日", "請負者名", "発注者-中分類", "発注者-小分類"};
  if (pItem->m_nAddition < 1 || pItem->m_nAddition > 4) return;
  pItem->m_strValue.Empty();
  if (!m_pfnGetConstInfo || m_nConstNo <= 0) return;
  // Both buffers one byte longer than the size the function is given, so a
  // value that fills them is seen and refused rather than taken cut.
  char szValue[65] = {0};
  char szSecond[65] = {0};
  if (m_pfnGetConstInfo(m_nConstNo, kFields[pItem->m_nAddition - 1], szValue, szSecond) && strnlen(szValue, 65) < 64)
    pItem->m_strValue = szValue;
}

int CDLData::CheckItem(CDLItem* pItem) {
  if (pItem->m_strType.IsEmpty()) return DLCHK_OK;
  int nCode = GetCharTypeCode(pItem->m_strType);
  int nLimit = GetCharByteLimit(nCode, pItem->m_nLength);
  if (pItem->m_strValue.IsEmpty()) return pItem->m_nRank == 1 ? DLCHK_EMPTY : DLCHK_OK;
  CString strValue = pItem->m_strValue;
  int nResult = CallChkStringData(strValue, nCode, nLimit, 0);
  if (nResult < 0) {
    // Without the checker nothing passes: counting an unchecked value as valid
    // would let ValidateDLXML report a ledger as sound that was never checked.
    // The warning is shown (or recorded in quiet mode) and the item fails.
    ShowMessage("EdelVerify.dll内にChkStringData関数が見つかりません。", MB_OK | MB_ICONEXCLAMATION);
    return DLCHK_NOCHECKER;
  }
  if (nResult) return DLCHK_OK;
  return pItem->m_strValue.GetLength() > nLimit ? DLCHK_LENGTH : DLCHK_CHAR;
}

BOOL CDLData::CheckItems(CDLItem* pItem, char* pszMessage) {
  if (!pItem) return TRUE;
  if (CDLItemArray* pChildren = pItem->GetChildren()) {
    for (INT_PTR i = 0; i < pChildren->GetSize(); ++i)
      if (!CheckItems((*pChildren)[i], pszMessage)) return FALSE;
    return TRUE;
  }
  int nResult = CheckItem(pItem);
  if (nResult == DLCHK_OK) return TRUE;
  if (pszMessage) {
    static const char* const kMessages[] = {"", "「%s」が入力されていません。", "「%s」に使用できない文字が含まれています。",
                                            "「%s」の文字数が制限値を超えています。"};
    CString strMessage;
    if (nResult == DLCHK_NOCHECKER)
      strMessage = "EdelVerify.dll内にChkStringData関数が見つかりません。";
    else
      strMessage.Format(kMessages[nResult], static_cast<const char*>(pItem->m_strName));
    CopyTextBounded(pszMessage, kDLCheckMessageSize, strMessage);
  }
  return FALSE;
}
