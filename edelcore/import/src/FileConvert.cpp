// Data version conversion of a construction's data tree, with the
// other-documents regrouping of the newer layout.
#include "FileConvert.h"

#include "DocUtil.h"
#include "ImportPaths.h"
#include "OutXml.h"

#include <NodeOb.h>
#include <VerUtils.h>
#include <WriteXml.h>
#include <afxwin.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <win/codepage.h>
#include <win/pathmap.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace dlvimport;

namespace {

// Raises a construction's data tree through the layout versions and regroups the other-documents
// binder on disk and in the tree. Convert compares the version stored in the tree with each step
// in turn; a step changes attributes and then stamps the next number, which is what lets the
// following step run. The regrouping is separate: no step here calls ConvertOthrs16_5To6, which
// first moves items under sub-folder nodes, then renumbers them, then moves their folders to
// match. The tree belongs to the caller and is changed in place.
const char kBinderList[] = "dlvdata\\完成図書データ";
const char kManageInfo[] = "dlvdata\\manage_info";
const char kOthrsBinder[] = "dlvdata\\完成図書データ\\その他資料";
const char kSubFolder[] = "サブフォルダ情報";
const char kSubName[] = "その他サブフォルダ名";
const char kSubJpName[] = "その他サブフォルダ日本語名";
const char kOthrsInfo[] = "その他資料情報";
const char kOrgFile[] = "オリジナルファイル情報";
const char kNoSubName[] = "フォルダ名未入力";

// An item without a sub-folder name falls under one common placeholder name, so all such items end
// up in the same group.
CString SubJpName(CNodeOb* pItem) {
  CString s = ChildText(pItem, kSubJpName);
  return s.IsEmpty() ? CString(kNoSubName) : s;
}

// Copies one plain file to a new name; false when it cannot be made whole.
bool CopyFileLinux(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  // O_EXCL refuses a target that already exists, so the unlink further down can only remove a file
  // this call made.
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (out < 0) {
    close(in);
    return false;
  }
  bool ok = CopyFileData(in, out);
  close(in);
  // A write error may show up only at close, so its result counts as part of the copy.
  if (close(out) != 0) ok = false;
  if (!ok) unlink(to.c_str());
  return ok;
}

// Copies the folder tree into a new folder. True only when every entry
// arrived: links and special files are not copied and make it false, so
// that the old folder is kept.
bool CopyTreeLinux(const std::string& from, const std::string& to) {
  if (mkdir(to.c_str(), 0777) != 0) return false;
  DIR* d = opendir(from.c_str());
  if (!d) return false;
  bool all = true;
  while (struct dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string a = from + "/" + name, b = to + "/" + name;
    struct stat st;
    if (lstat(a.c_str(), &st) != 0) {
      all = false;
    } else if (S_ISDIR(st.st_mode)) {
      // The copy stands before "&& all" so that it still runs after an earlier entry failed; the
      // other way round, the first failure would skip the rest.
      all = CopyTreeLinux(a, b) && all;
    } else if (S_ISREG(st.st_mode)) {
      all = CopyFileLinux(a, b) && all;
    } else {
      all = false;
    }
  }
  closedir(d);
  return all;
}

}  // namespace

CFileConvert::CFileConvert(CNodeOb* pTree, CString strModuleFile, CString strDataPath, int nConNum, CString strOutPath)
    : m_strModuleFile(strModuleFile),
      m_strDataPath(strDataPath),
      m_nConNum(nConNum),
      m_pTree(pTree),
      m_strOutPath(strOutPath) {}

CFileConvert::~CFileConvert() = default;

// A missing or empty version text gives 0, the number at which Convert starts with its first step.
int CFileConvert::GetDlvVersion() {
  if (!m_pTree) return 0;
  CString s;
  m_pTree->GetChildByPathText("dlvdata\\manage_info\\dlv_version", s);
  return atoi(s);
}

// Packs the four parts into one number: "6,5,0,4" gives 6000 + 500 + 0 + 4 = 6504. Parts that are
// missing count as 0.
int CFileConvert::GetDllVersion() {
  if (!m_pTree) return 0;
  CString s;
  m_pTree->GetChildByPathText("dlvdata\\manage_info\\dll_version", s);
  int a = 0, b = 0, c = 0, d = 0;
  sscanf(s, "%d,%d,%d,%d", &a, &b, &c, &d);
  return a * 1000 + b * 100 + c * 10 + d;
}

void CFileConvert::SetDllDlvVersion(const char* pszModuleFile, const char* pszVersion) {
  if (!m_pTree || !pszModuleFile || !*pszModuleFile || !pszVersion || !*pszVersion) return;
  CNodeOb* pInfo = m_pTree->GetChildByPath(kManageInfo);
  if (!pInfo) return;
  // Zeroed because the version lookup leaves its output untouched when it fails; dll_version is
  // then stamped empty, while dlv_version still gets its number.
  char szVersion[129] = {0};
  verutils::GetResourceVersionInfo(pszModuleFile, szVersion, "FileVersion");
  StampVersionElement(pInfo, "dll_version", CString(szVersion));
  StampVersionElement(pInfo, "dlv_version", CString(pszVersion));
}

int CFileConvert::Convert() {
  if (!m_pTree) return 0;
  bool bRan = false;
  void (CFileConvert::*steps[])() = {&CFileConvert::Convert0to1, &CFileConvert::Convert1to2,
                                     &CFileConvert::Convert2to3, &CFileConvert::Convert3to4,
                                     &CFileConvert::Convert4to5, &CFileConvert::Convert5to6};
  for (int v = 0; v < 6; ++v) {
    // The version is read again on every turn. A tree at 3 runs steps 3, 4 and 5; a step that
    // returns without stamping leaves the number behind v, so no later step runs.
    if (GetDlvVersion() != v) continue;
    (this->*steps[v])();
    bRan = true;
  }
  if (GetDlvVersion() == 6) {
    int n = GetDllVersion();
    // A tree already at 6 but stamped by file version 6,5,0,4 or 6,5,0,5 goes through the last
    // step once more. The step is virtual, so a derived class's version of it is the one repeated.
    if (n == 6504 || n == 6505) {
      Convert5to6();
      bRan = true;
    }
  }
  // Written once after all steps, so the output never holds a tree between two versions; an empty
  // output path keeps the result in memory only.
  if (bRan && !m_strOutPath.IsEmpty()) CWriteXml(m_pTree, CString()).WriteFile(m_strOutPath, 0);
  return 1;
}

void CFileConvert::Convert0to1() { SetDllDlvVersion(m_strModuleFile, "1"); }

void CFileConvert::Convert1to2() {
  CNodeOb* pList = m_pTree ? m_pTree->GetChildByPath(kBinderList) : nullptr;
  // Returning before the stamp leaves the version at 1, so the steps after this one are skipped
  // too.
  if (!pList) return;
  for (CNodeOb* pBinder : Elements(pList)) SetAtt(pBinder, "item_type", "tree");
  SetDllDlvVersion(m_strModuleFile, "2");
}

void CFileConvert::Convert2to3() {
  CNodeOb* pList = m_pTree ? m_pTree->GetChildByPath(kBinderList) : nullptr;
  // The version node is checked before anything is changed, since without it the stamp could not
  // be written and the items would be marked in a tree still at version 2.
  if (!pList || !m_pTree->GetChildByPath(kManageInfo)) return;
  for (CNodeOb* pBinder : Elements(pList))
    for (CNodeOb* pItem : Elements(pBinder)) SetAtt(pItem, "item_type", "data");
  SetDllDlvVersion(m_strModuleFile, "3");
}

// Replaces the general "tree" and "data" marks of the two earlier steps with marks by kind;
// binders and items outside the table keep the earlier ones.
void CFileConvert::Convert3to4() {
  CNodeOb* pList = m_pTree ? m_pTree->GetChildByPath(kBinderList) : nullptr;
  if (!pList) return;
  struct Typed {
    const char* binder;
    const char* item;
  };
  static const Typed kinds[] = {{"発注図面", "図面情報"},         {"特記仕様書", "図面情報"},
                               {"打合せ簿", "打合せ簿情報"},     {"施工計画書", "施工計画書情報"},
                               {"完成図面", "図面情報"},         {"その他資料", "その他資料情報"}};
  for (const Typed& k : kinds) {
    std::vector<CNodeOb*> binders = Elements(pList, k.binder);
    // The 特記仕様書 binder may sit inside the drawings binder.
    if (binders.empty())
      for (CNodeOb* pDraw : Elements(pList, "発注図面"))
        for (CNodeOb* p : Elements(pDraw, k.binder)) binders.push_back(p);
    // Drawing items are files themselves; the other kinds are records whose original files are
    // child nodes and get a mark of their own.
    bool bFile = strcmp(k.item, "図面情報") == 0;
    for (CNodeOb* pBinder : binders) {
      SetAtt(pBinder, "item_type", "binder");
      for (CNodeOb* pItem : Elements(pBinder, k.item)) {
        SetAtt(pItem, "item_type", bFile ? "file" : "hyoudai");
        if (!bFile)
          for (CNodeOb* pOrg : Elements(pItem, kOrgFile)) SetAtt(pOrg, "item_type", "orgfile");
      }
    }
  }
  SetDllDlvVersion(m_strModuleFile, "4");
}

void CFileConvert::Convert4to5() { SetDllDlvVersion(m_strModuleFile, "5"); }

void CFileConvert::Convert5to6() { SetDllDlvVersion(m_strModuleFile, "6"); }

CString CFileConvert::GetOthrsFName(CString strJpName) {
  if (strJpName == "工事履行報告書") return "PRG";
  if (strJpName == "段階確認書") return "CHK";
  return "OTH";
}

// Returns the first number whose name is free in the folder: with 0 and 1 taken, it is Num5(2). An
// entry of any kind counts as taken. Without bCreate nothing reserves the number, so a second call
// gives the same one; the result is empty when all 100000 are in use.
CString CFileConvert::GetHyoudaiFolderName(CString strFolder, int bCreate) {
  for (int n = 0; n <= 99999; ++n) {
    CString strPath = strFolder + "\\" + Num5(n);
    if (PathKind(strPath) != Kind::None) continue;
    if (bCreate) CreateFolder(strPath);
    return Num5(n);
  }
  return CString();
}

void CFileConvert::ConvertOthrs16_5To6() {
  CNodeOb* pBinder = m_pTree ? m_pTree->GetChildByPath(kOthrsBinder) : nullptr;
  if (!pBinder) return;
  CString strOthrs;
  strOthrs.Format("%s\\documents\\Dlv%05d\\OTHRS", static_cast<LPCTSTR>(m_strDataPath), m_nConNum);
  // Only the flat items are regrouped; sub-folders already there stay, so a
  // tree converted before comes through unchanged. The names are the binder
  // writer's: those of existing sub-folders (or of other children) that no
  // flat item carries make no new sub-folder below.
  std::vector<CNodeOb*> items = Elements(pBinder, kOthrsInfo);
  CStringArray jpNames;
  COutXml::GetSubFolderAry(pBinder, jpNames);
  std::vector<CString> names;
  for (INT_PTR i = 0; i < jpNames.GetSize(); ++i)
    for (CNodeOb* pItem : items)
      if (SubJpName(pItem) == jpNames[i]) {
        names.push_back(jpNames[i]);
        break;
      }
  // Detached before regrouping and attached again below, so the nodes must outlive this call; the
  // items vector is the only hold on them in between.
  for (CNodeOb* pItem : items) pBinder->DelChild(pItem, 0);
  for (const CString& strName : names) {
    CNodeOb* pSub = nullptr;
    for (CNodeOb* p : Elements(pBinder, kSubFolder))
      if (!pSub && ChildText(p, kSubJpName) == strName) pSub = p;
    // A sub-folder of the same name that is already in the binder is reused with its number, and
    // only a new name gets a node and a folder.
    if (!pSub) {
      pSub = pBinder->AddChild(kSubFolder);
      pSub->AddChild(kSubName);
      AddText(pSub, kSubJpName, strName);
      pSub->AddAtt(CString("data_name"), CString("sub_folder"));
      pSub->AddAtt(CString("item_type"), CString("folder"));
      pSub->AddAtt(CString("othrs_fname"), GetOthrsFName(strName));
      // Created on disk at once so that the next new sub-folder gets another number. The items'
      // old folders lie in the same place, so their numbers are passed over as well.
      pSub->AddAtt(CString("folder_name"), GetHyoudaiFolderName(strOthrs, 1));
    }
    for (CNodeOb*& pItem : items) {
      if (!pItem || SubJpName(pItem) != strName) continue;
      // The name now belongs to the sub-folder node. It may be removed only after the comparison
      // above, which reads it from the item.
      pItem->DelChildren(CString(kSubName), 1);
      pItem->DelChildren(CString(kSubJpName), 1);
      pSub->AddChild(pItem);
      // Marks the item as placed, so the turns for later names pass over it.
      pItem = nullptr;
    }
  }
  // Both calls walk from sub-folder to item, so they work only once the items hang below their
  // sub-folders.
  SetOthrsInfoOrgFileNo(pBinder);
  MoveOrgFile(pBinder);
}

// Numbers start again at 1 in every parent: sub-folders with two items and one item give 1, 2 and
// 1, and the original files are counted afresh within each item.
void CFileConvert::SetOthrsInfoOrgFileNo(CNodeOb* pBinder) {
  for (CNodeOb* pSub : Elements(pBinder, kSubFolder)) {
    std::vector<CNodeOb*> items = Elements(pSub, kOthrsInfo);
    for (size_t j = 0; j < items.size(); ++j) {
      SetAttNum(items[j], "no", static_cast<int>(j) + 1);
      std::vector<CNodeOb*> orgs = Elements(items[j], kOrgFile);
      for (size_t k = 0; k < orgs.size(); ++k) SetAttNum(orgs[k], "no", static_cast<int>(k) + 1);
    }
  }
}

int CFileConvert::MoveOrgFile(CNodeOb* pBinder) {
  if (!pBinder) return 0;
  CString strOthrs;
  strOthrs.Format("%s\\documents\\Dlv%05d\\OTHRS", static_cast<LPCTSTR>(m_strDataPath), m_nConNum);
  std::vector<CNodeOb*> subs = Elements(pBinder, kSubFolder);
  auto isSubFolder = [&](const CString& f) {
    for (CNodeOb* s : subs)
      if (Att(s, "folder_name") == f) return true;
    return false;
  };
  int nAll = 1;
  CString strClashes;
  // Folder numbers and file names are plain names: the Linux paths are made
  // by name below the other-documents folder.
  std::string root = win::ToLinuxPath(strOthrs);
  // With an empty second name this gives the path of a folder directly below OTHRS, otherwise that
  // of an entry inside it.
  auto lin = [&](const CString& a, const CString& b) {
    std::string p = root + "/" + win::ToUtf8(static_cast<LPCTSTR>(a));
    return b.IsEmpty() ? p : p + "/" + win::ToUtf8(static_cast<LPCTSTR>(b));
  };
  // lstat looks at the entry itself, so a link is reported as a link and not as the folder or file
  // it points to.
  auto kind = [](const std::string& p) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0) return Kind::None;
    return S_ISLNK(st.st_mode) ? Kind::Link : S_ISDIR(st.st_mode) ? Kind::Folder : S_ISREG(st.st_mode) ? Kind::File : Kind::Other;
  };
  // An unmapped root would turn the joined names into paths from the top of the file system.
  if (root.empty()) return 0;
  for (CNodeOb* pSub : subs) {
    CString strS = Att(pSub, "folder_name");
    if (!IsPlainName(strS) || kind(lin(strS, "")) == Kind::Link) continue;
    for (CNodeOb* pItem : Elements(pSub, kOthrsInfo)) {
      CString strF = Att(pItem, "folder_name");
      if (!IsPlainName(strF)) {
        nAll = 0;
        continue;
      }
      std::string strOld = lin(strF, ""), strNew = lin(strS, strF);
      // A folder of that number that is a sub-folder never held this item's
      // files: there is nothing to move.
      if (!isSubFolder(strF) && kind(strOld) == Kind::Folder) {
        // Checked before the rename because rename silently replaces an existing empty folder.
        if (kind(strNew) != Kind::None) {
          strClashes += "\n" + strOthrs + "\\" + strS + "\\" + strF;
          nAll = 0;
        } else if (rename(strOld.c_str(), strNew.c_str()) == 0) {
          // Moved whole in one step on the same file system.
        } else if (errno == EXDEV && CopyTreeLinux(strOld, strNew)) {
          DeleteFolder(strOthrs + "\\" + strF);
        } else {
          nAll = 0;
        }
      }
      // Runs whether or not the folder was moved just now, so paths are also put right for files
      // that already lie in the new place. A file not found there keeps its old path.
      for (CNodeOb* pOrg : Elements(pItem, kOrgFile)) {
        CString strName = FileNamePart(ChildText(pOrg, "file_path"));
        if (!IsPlainName(strName) || kind(strNew + "/" + win::ToUtf8(static_cast<LPCTSTR>(strName))) != Kind::File)
          continue;
        CString strRel;
        // For construction 1, sub-folder 00002 and item folder 00000, a file A.PDF gets
        // documents\Dlv00001\OTHRS\00002\00000\A.PDF, relative to the data folder.
        strRel.Format("documents\\Dlv%05d\\OTHRS\\%s\\%s\\%s", m_nConNum, static_cast<LPCTSTR>(strS),
                      static_cast<LPCTSTR>(strF), static_cast<LPCTSTR>(strName));
        SetChildText(pOrg, "file_path", strRel);
      }
    }
  }
  // Clashes are gathered over all sub-folders and shown in one message, one path on each line.
  if (!strClashes.IsEmpty())
    AfxMessageBox("次のフォルダは既に存在するため、その他資料のファイルを移動しませんでした。" + strClashes,
                  MB_OK | MB_ICONEXCLAMATION);
  return nAll;
}
