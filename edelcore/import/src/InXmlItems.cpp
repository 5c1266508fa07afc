// The importer's second half: chosen items of another tree added to a
// binder of the open document, folder trees taken in as ORG folders, and the
// renumbering of a binder's items after an import.
#include "InXml.h"

#include "DocUtil.h"
#include "ImportPaths.h"

#include <NodeOb.h>
#include <StrChk.h>
#include <afxwin.h>
#include <win/codepage.h>
#include <win/pathmap.h>

#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <unordered_set>

using namespace dlvimport;

namespace {

// Three kinds of work share the binder tree here. The item importers clone or build records, copy
// their files into the open construction's folder, and write a file_path for each file copied. The
// ORG importer builds its nodes from folders found on disk instead of from records. The repair
// methods then walk a binder's elements in order and write "no" attributes counting from 1. In the
// importers the order matters: a folder name is settled before the destination path is built from
// it, and file_path is written only after the copy has succeeded.
const char kOrgFile[] = "オリジナルファイル情報";
const char kDrawInfo[] = "図面情報";
const char kSubFolder[] = "サブフォルダ情報";
const char kSubName[] = "その他サブフォルダ名";
const char kSubJpName[] = "その他サブフォルダ日本語名";
const char kOthrsInfo[] = "その他資料情報";

CString Upper(CString s) {
  s.MakeUpper();
  return s;
}

// Builds the form in which file_path is stored, relative and with the construction number padded
// to five digits: number 7 and tail SPEC\A.PDF give documents\Dlv00007\SPEC\A.PDF.
CString Rel(int nConNum, const CString& strTail) {
  CString s;
  s.Format("documents\\Dlv%05d\\%s", nConNum, static_cast<LPCTSTR>(strTail));
  return s;
}

// The nodes at a path below the item (the path begins with the item's own
// name), numbered 1, 2, ... in order.
void NumberPath(CNodeOb* pItem, const char* pszPath) {
  CNodeList list(0);
  pItem->GetChildNodesByPath(CString(pszPath), &list);
  for (int i = 0; i < list.GetSize(); ++i) SetAttNum(list.GetObjectA(i), "no", i + 1);
}

// The Linux path of a folder items are read from, when it is a folder.
std::string FolderDir(const CString& strFolder) {
  // An empty result means the folder could not be confirmed, and PlainFileIn then goes straight to
  // its slower check. stat follows links, so a link to a folder counts as a folder here.
  std::string dir = win::ToLinuxPath(strFolder);
  struct stat st;
  if (dir.empty() || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) dir.clear();
  return dir;
}

// Whether the folder (dir, its Linux path, or empty when unknown) holds a
// plain file of that name: as written, else in another case on disk, with
// no link at the end.
bool PlainFileIn(const std::string& dir, const CString& strFolder, const CString& strName) {
  if (!dir.empty()) {
    struct stat st;
    // lstat looks at the link itself, so a link by this exact name is refused here and never
    // reaches the search below. Only ENOENT goes on to that search; any other error refuses the
    // file.
    if (lstat((dir + "/" + win::ToUtf8(static_cast<LPCTSTR>(strName))).c_str(), &st) == 0) return S_ISREG(st.st_mode);
    if (errno != ENOENT) return false;
  }
  return InsideFolder(strFolder, strFolder + "\\" + strName);
}

// The room left in a binder while one import adds to it: its children are
// counted once, as CBaseDoc::ChkAddFileCnt counts them (elements, of the
// name when one is given), and each added one is counted on; the full count
// and its message come from ChkAddFileCnt once the limit is reached.
class AddRoom {
 public:
  AddRoom(CNodeOb* pBinder, int nLimit, const char* pszName = "")
      : m_pBinder(pBinder), m_nLimit(nLimit), m_strName(pszName) {
    // The starting count goes through Added, so existing children and later ones are counted by
    // one rule, and text or other non-element nodes take no room.
    for (int i = 0; i < pBinder->GetChildCnt(); ++i) Added(pBinder->GetChild(i));
  }
  bool Below() const { return m_nHeld < m_nLimit; }
  // The short circuit keeps the full recount out of the normal case: with a limit of 359,
  // ChkAddFileCnt is not called while 358 or fewer are held, and is asked on every call from 359
  // on.
  bool Left() const { return Below() || CBaseDoc::ChkAddFileCnt(m_pBinder, m_nLimit, m_strName, 1); }
  void Added(CNodeOb* p) {
    if (p->GetNodeType() == CNodeOb::NODE_ELEMENT && (m_strName.IsEmpty() || p->EleName() == m_strName)) ++m_nHeld;
  }
  // A record of that name taken out again.
  void Removed(const char* pszName) {
    if (m_strName.IsEmpty() || m_strName == pszName) --m_nHeld;
  }

 private:
  CNodeOb* m_pBinder;
  int m_nLimit;
  CString m_strName;
  // Kept in step by hand: each AddChild to the binder needs an Added, and each record deleted
  // again needs a Removed, or Below answers from a stale count.
  int m_nHeld = 0;
};

// The heading of a title item for the progress line.
CString Heading(CNodeOb* pItem) {
  // The first of the three elements that exists decides, even if its text is empty; an item with
  // none of them gives an empty heading.
  for (const char* name : {"打合せ簿名称", "施工計画書名称", "資料名"})
    if (pItem->GetChild(name)) return ChildText(pItem, name);
  return CString();
}

}  // namespace

// ---- Import of chosen items ---------------------------------------------------

int CInXml::ImportHyoudai(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, CString strTag,
                          CString strDataName, int nLimit, bool bOthrs, DLVPROGRESSPROC pProc, long lParam) {
  // Shared body of ImportMeet, ImportPlan and ImportOthrs, which differ in limit and in where the
  // source files lie. A return of 0 part way, on a full binder, leaves the items added so far in
  // place.
  if (!pBinder || !pItems || strFolder.IsEmpty() || strTag.IsEmpty()) return 0;
  // The binder's data_name in capitals becomes a folder name under the construction, so it has to
  // pass as a single plain entry name before any path is built from it.
  CString strName = Upper(Att(pBinder, "data_name"));
  if (!IsPlainEntryName(strName)) return 0;
  // -1 means no number has been given yet, so SetFolderName picks the first one itself; from then
  // on NextFree moves the counter forward before each call.
  int nCounter = -1;
  int n = pItems->GetSize();
  AddRoom room(pBinder, nLimit);
  // After the first item, each takes the next number no item of the binder
  // has, not simply the one above: a number taken already would put two
  // items' files into one folder.
  CFreeFolderNumbers numbers(pBinder);
  for (int k = 0; k < n; ++k) {
    if (!room.Left()) return 0;
    CNodeOb* pClone = pItems->GetObjectA(k)->CreateClon();
    SetAtt(pClone, "item_type", "hyoudai");
    if (nCounter >= 0) nCounter = numbers.NextFree(nCounter);
    // The clone still carries the folder name it had in the other tree, which means nothing in
    // this binder; it goes before the new one is set.
    pClone->DelAtt(CString("folder_name"), 1);
    CBaseDoc::SetFolderName(pBinder, pClone, nCounter);
    // The number is marked as used by hand because the set was read from the binder before this
    // clone was in it.
    numbers.Use(nCounter);
    CString strItemFolder = Att(pClone, "folder_name");
    CString strOrgFolder = "ORG";
    // Files normally lie in the source's ORG folder. With bOthrs each item can name its own folder
    // in orgfolder_name, and ORG is the fallback when that is empty.
    if (bOthrs) {
      strOrgFolder = Att(pClone, "orgfolder_name");
      if (strOrgFolder.IsEmpty()) strOrgFolder = "ORG";
    }
    // Elements hands back a vector gathered beforehand, so deleting a child inside the loop does
    // not disturb the walk.
    for (CNodeOb* pOrg : Elements(pClone, kOrgFile)) {
      CString strFile = ChildText(pOrg, strTag);
      if (strFile.IsEmpty()) {
        pClone->DelChild(pOrg, 1);
        continue;
      }
      // The other construction's path never comes along.
      pOrg->DelChildren(CString("file_path"), 1);
      // From here on a file that is refused or not copied does not stop the import: its record
      // stays in the item, but without a file_path, since the old one has just been removed.
      if (!IsPlainEntryName(strFile) || !IsPlainEntryName(strOrgFolder)) continue;
      CString strSrc = strFolder + "\\" + strOrgFolder + "\\" + strFile;
      CString strDest = ConstructionFolder() + "\\" + strName + "\\" + strItemFolder + "\\" + strFile;
      if (!InsideFolder(strFolder, strSrc) || !FreeDestination(strDest)) continue;
      ChkOutFolder(strDest);
      // The path is built from strDest, the name the copy was written under, and not from strFile,
      // so record and file on disk agree.
      if (CopyInside(strFolder, strSrc, strDest))
        AddText(pOrg, "file_path", Rel(m_nConNum, strName + "\\" + strItemFolder + "\\" + FileNamePart(strDest)));
    }
    pBinder->AddChild(pClone);
    room.Added(pClone);
    // A zero lParam also silences the progress line here; ImportSpec, ImportDrawing and
    // ImportOthrs16 test only the callback.
    if (pProc && lParam) pProc(lParam, strDataName, Heading(pClone) + "\n", k + 1, n, 1);
  }
  return 1;
}

int CInXml::ImportMeet(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, CString strTag, CString strDataName,
                       DLVPROGRESSPROC pProc, long lParam) {
  return ImportHyoudai(pBinder, pItems, strFolder, strTag, strDataName, 9999, false, pProc, lParam);
}

int CInXml::ImportPlan(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, CString strTag, CString strDataName,
                       DLVPROGRESSPROC pProc, long lParam) {
  return ImportHyoudai(pBinder, pItems, strFolder, strTag, strDataName, 359, false, pProc, lParam);
}

int CInXml::ImportOthrs(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, CString strTag, CString strDataName,
                        DLVPROGRESSPROC pProc, long lParam) {
  return ImportHyoudai(pBinder, pItems, strFolder, strTag, strDataName, 359, true, pProc, lParam);
}

// Each chosen node's own text is the file name, and a fresh record is built for it instead of a
// clone. The first file that cannot be copied ends the import with a message and 0; records added
// before it stay. The tag parameter is not used.
int CInXml::ImportSpec(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, CString, CString strDataName,
                       DLVPROGRESSPROC pProc, long lParam) {
  if (!pBinder || !pItems || strFolder.IsEmpty()) return 0;
  // Looked up once for the whole list, so that each file then normally costs one lstat instead of
  // a search of the folder.
  const std::string dir = FolderDir(strFolder);
  int n = pItems->GetSize();
  AddRoom room(pBinder, 359);
  for (int k = 0; k < n; ++k) {
    if (!room.Left()) return 0;
    CString strFile;
    pItems->GetObjectA(k)->GetChildText(&strFile);
    CString strSrc = strFolder + "\\" + strFile;
    CString strDest = ConstructionFolder() + "\\SPEC\\" + strFile;
    BOOL bCopied = FALSE;
    // The tests run from left to right: the name is checked before it is joined to a path, and a
    // destination is sought only for a source file that exists.
    if (IsPlainEntryName(strFile) && PlainFileIn(dir, strFolder, strFile) && FreeDestination(strDest)) {
      ChkOutFolder(strDest);
      bCopied = CopyDelivered(strFolder, strFolder, dir, strFile, strDest);
    }
    if (!bCopied) {
      AfxMessageBox("error : CInXml::ImportSpec", MB_OK);
      return 0;
    }
    CNodeOb* pItem = new CNodeOb(CString(kDrawInfo), nullptr);
    pItem->AddAtt(CString("item_type"), CString("file"));
    AddText(pItem, "file_path", Rel(m_nConNum, "SPEC\\" + FileNamePart(strDest)));
    pBinder->AddChild(pItem);
    room.Added(pItem);
    if (pProc) {
      CString strLine;
      strLine.Format("%s 取り込み成功\n", static_cast<LPCTSTR>(strSrc));
      pProc(lParam, strDataName, strLine, k + 1, n, 1);
    }
  }
  return 1;
}

// Clones each drawing record and keeps it only if its file arrives. Unlike ImportSpec, a failed
// copy drops that one record and the loop goes on. A copy may still be running when its record is
// added, so success is final only after settle.
int CInXml::ImportDrawing(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, CString, CString strDataName,
                          DLVPROGRESSPROC pProc, long lParam) {
  if (!pBinder || !pItems || strFolder.IsEmpty()) return 0;
  CString strName = Upper(Att(pBinder, "data_name"));
  if (!IsPlainEntryName(strName)) return 0;
  const std::string dir = FolderDir(strFolder);
  int n = pItems->GetSize();
  // Only drawing records count towards the limit; other elements in the binder take no room.
  AddRoom room(pBinder, 9999, kDrawInfo);
  // The files are made here one after another, their contents copied by the
  // copy threads meanwhile (a binder of thousands of drawings comes in far
  // sooner). A record whose contents then fail to copy goes, as one whose
  // file could not be copied at once does; the records' order and the
  // progress lines stay those of a copy made in turn.
  struct Runs {
    CInXml& in;
    // True only when this call switched run mode on. If the caller already had it on, it is left
    // on for the caller to end.
    bool own;
    // Covers the early return on a full binder, so run mode does not stay on after this call.
    ~Runs() {
      if (own) in.CopyInRuns(false);
    }
  } runs{*this, !m_bRuns};
  if (runs.own) CopyInRuns(true);
  std::vector<std::pair<std::string, CNodeOb*>> pending;  // a record's file, its contents still copied
  // Waits for the outstanding copies and takes out the records whose files are among the failed
  // targets. The list is cleared at the end because some of its pointers now refer to deleted
  // nodes.
  auto settle = [&] {
    std::vector<std::string> targets;
    FinishCopies(nullptr, &targets);
    // Matching is by exact string, so the key stored in pending must be the same Linux form of the
    // destination that FinishCopies reports.
    const std::unordered_set<std::string> failed(targets.begin(), targets.end());
    for (const auto& p : pending)
      if (failed.count(p.first)) {
        pBinder->DelChild(p.second, 1);
        room.Removed(kDrawInfo);
      }
    pending.clear();
  };
  for (int k = 0; k < n; ++k) {
    // A full binder may still lose records whose copies fail.
    if (!room.Below()) settle();
    if (!room.Left()) return 0;
    CNodeOb* pClone = pItems->GetObjectA(k)->CreateClon();
    SetAtt(pClone, "item_type", "file");
    SetConType(pClone);
    SetDrawFileAttribute(pClone);
    // The path copied from the other tree goes in every case; a new one is written only once the
    // copy call has succeeded.
    pClone->DelChildren(CString("file_path"), 1);
    CString strFile = ChildText(pClone, "図面ファイル名");
    CString strSrc = strFolder + "\\" + strFile;
    CString strDest = ConstructionFolder() + "\\" + strName + "\\" + strFile;
    BOOL bCopied = FALSE;
    if (IsPlainEntryName(strFile) && PlainFileIn(dir, strFolder, strFile) && FreeDestination(strDest)) {
      ChkOutFolder(strDest);
      bCopied = CopyDelivered(strFolder, strFolder, dir, strFile, strDest);
    }
    if (bCopied) {
      AddText(pClone, "file_path", Rel(m_nConNum, strName + "\\" + FileNamePart(strDest)));
      pBinder->AddChild(pClone);
      room.Added(pClone);
      // Outside run mode the result of the copy was already known above, so there is nothing to
      // look at again later.
      if (m_bRuns) pending.emplace_back(ConLinux(strDest), pClone);
    } else {
      // The clone was not added to the binder, so no tree owns it and it has to be deleted here.
      delete pClone;
    }
    if (pProc) {
      CString strLine;
      strLine.Format("%s 取り込み成功\n", static_cast<LPCTSTR>(strSrc));
      pProc(lParam, strDataName, strLine, k + 1, n, 1);
    }
  }
  // Must come before success is returned and before run mode ends, so that records of failed
  // copies are gone by then.
  settle();
  if (runs.own) {
    // Cleared first, so the destructor does not switch run mode off a second time. When this call
    // owns it, the mode is off before ImportDrawingfOthrs starts.
    runs.own = false;
    CopyInRuns(false);
  }
  if (strDataName == "drawingf" || strDataName == "d_drawf") ImportDrawingfOthrs(pBinder, strFolder, pProc, lParam);
  return 1;
}

// Sorts items into sub-folders by the Japanese sub-folder name on each item's parent, creating a
// sub-folder when the binder has none of that name. The file name tag is fixed here and the
// parameter ignored. A missing name, a full sub-folder or a failed copy stops with 0, and items
// added earlier stay.
int CInXml::ImportOthrs16(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, CString, CString strDataName,
                          DLVPROGRESSPROC pProc, long lParam) {
  if (!pBinder || !pItems || strFolder.IsEmpty()) return 0;
  const CString strTag = "オリジナルファイル名";
  int nCounter = -1;
  int n = pItems->GetSize();
  // The numbers each sub-folder's items use, read when an item first goes
  // there: the counter runs on over all items, and a number an item of the
  // sub-folder has already is passed over.
  std::map<CNodeOb*, CFreeFolderNumbers> numbers;
  for (int k = 0; k < n; ++k) {
    CNodeOb* pItem = pItems->GetObjectA(k);
    CString strJpName = GetSubFolderJpName(pItem);
    if (strJpName.IsEmpty()) return 0;
    CNodeOb* pSub = GetSubFolder(pBinder, strJpName);
    if (pSub) {
      // The limit of 999 applies to each sub-folder, not to the binder; a sub-folder made just now
      // is empty and needs no check.
      if (!CBaseDoc::ChkAddFileCnt(pSub, 999, kOthrsInfo, 1)) return 0;
    } else {
      pSub = CreateSubFolder(pBinder, strJpName, pItem);
      if (!pSub) return 0;
    }
    CString strSubFolder = Att(pSub, "folder_name");
    CNodeOb* pClone = pItem->CreateClon();
    SetAtt(pClone, "item_type", "hyoudai");
    auto found = numbers.find(pSub);
    // Keyed by node, so each sub-folder is read once. References into a std::map stay valid when
    // others are inserted, so used can be held while the item is handled.
    if (found == numbers.end()) found = numbers.emplace(pSub, CFreeFolderNumbers(pSub)).first;
    CFreeFolderNumbers& used = found->second;
    // Example: after an item took 4 in one sub-folder, the next item looks for its number from 4
    // onwards even if it goes into another sub-folder that is still empty.
    if (nCounter >= 0) nCounter = used.NextFree(nCounter);
    pClone->DelAtt(CString("folder_name"), 1);
    CBaseDoc::SetFolderName(pSub, pClone, nCounter);
    used.Use(nCounter);
    CString strItemFolder = Att(pClone, "folder_name");
    for (CNodeOb* pOrg : Elements(pClone, kOrgFile)) {
      // This attribute tells which folder below strFolder holds the file. It is read for the
      // source path and then removed, so it does not enter this tree.
      CString strSrcSub = Att(pOrg, "subfolder_name");
      pOrg->DelAtt(CString("subfolder_name"), 1);
      CString strFile = ChildText(pOrg, strTag);
      if (strFile.IsEmpty()) {
        pClone->DelChild(pOrg, 1);
        continue;
      }
      pOrg->DelChildren(CString("file_path"), 1);
      CString strSrc = strFolder + "\\" + strSrcSub + "\\" + strFile;
      CString strDest = ConstructionFolder() + "\\OTHRS\\" + strSubFolder + "\\" + strItemFolder + "\\" + strFile;
      BOOL bCopied = FALSE;
      if (IsPlainEntryName(strSrcSub) && IsPlainEntryName(strFile) && InsideFolder(strFolder, strSrc) &&
          FreeDestination(strDest)) {
        ChkOutFolder(strDest);
        bCopied = CopyInside(strFolder, strSrc, strDest);
      }
      if (!bCopied) {
        AfxMessageBox("error : CInXml::ImportOthrs16", MB_OK);
        // The clone joins the sub-folder only after all its files are copied, so it is still owned
        // here and the tree never shows a half-imported item.
        delete pClone;
        return 0;
      }
      AddText(pOrg, "file_path",
              Rel(m_nConNum, "OTHRS\\" + strSubFolder + "\\" + strItemFolder + "\\" + FileNamePart(strDest)));
      if (pProc) {
        CString strLine;
        strLine.Format("%s 取り込み成功\n", static_cast<LPCTSTR>(strSrc));
        pProc(lParam, strDataName, strLine, k + 1, n, 1);
      }
    }
    pSub->AddChild(pClone);
  }
  return 1;
}

// ---- Sub-folders and ORG folders ------------------------------------------------

CNodeOb* CInXml::CreateSubFolder(CNodeOb* pBinder, CString strJpName, CNodeOb* pItem) {
  // The new node is attached to the binder first and then filled in. Its other name comes from the
  // parent of pItem, the sub-folder in the source tree, while the Japanese name is the one
  // GetSubFolder will later search for.
  if (!pBinder || !pItem || strJpName.IsEmpty()) return nullptr;
  CNodeOb* pSub = pBinder->AddChild(kSubFolder);
  AddText(pSub, kSubName, ChildText(pItem->GetParentPtr(), kSubName));
  AddText(pSub, kSubJpName, strJpName);
  pSub->AddAtt(CString("data_name"), CString("sub_folder"));
  pSub->AddAtt(CString("item_type"), CString("folder"));
  int nNum = -1;
  CBaseDoc::SetFolderName(pBinder, pSub, nNum);
  CString strFolder = ConstructionFolder() + "\\OTHRS\\" + Att(pSub, "folder_name");
  // Made at once, because the name was only just assigned; a path that would fall outside the
  // construction is not created.
  if (InsideConstruction(strFolder)) MakeFolder(strFolder);
  CString strFirst;
  // The first original file's name supplies a three-character prefix, so ABC01.PDF gives ABC.
  // Without such a name the attribute is left off.
  pItem->GetChildByPathText("その他資料情報\\オリジナルファイル情報\\オリジナルファイル名", strFirst);
  CString strPrefix = FirstChars(strFirst, 3);
  if (!strPrefix.IsEmpty()) pSub->AddAtt(CString("othrs_fname"), strPrefix);
  return pSub;
}

CNodeOb* CInXml::GetSubFolder(CNodeOb* pBinder, CString strJpName) {
  if (!pBinder || strJpName.IsEmpty()) return nullptr;
  // Exact comparison, and the first match wins if two sub-folders share a name.
  for (CNodeOb* pSub : Elements(pBinder, kSubFolder))
    if (ChildText(pSub, kSubJpName) == strJpName) return pSub;
  return nullptr;
}

CString CInXml::GetSubFolderJpName(CNodeOb* pItem) {
  if (!pItem) return CString();
  return ChildText(pItem->GetParentPtr(), kSubJpName);
}

CNodeOb* CInXml::GetOrgNode(CNodeOb* pParent, CString strName) {
  for (CNodeOb* pOrg : Elements(pParent, "ORG"))
    if (ChildText(pOrg, "org_name") == strName) return pOrg;
  return nullptr;
}

void CInXml::ImportOrg(CNodeOb* pParent, CString strFolder, int nDepth) {
  // Limits the recursion: started with 0, it takes in six levels of folders, and the call for a
  // seventh returns at once.
  if (!pParent || nDepth >= 6) return;
  ++nDepth;
  for (const FolderEntry& e : ListEntries(strFolder)) {
    // Linked folders are not followed.
    if (e.kind != Kind::Folder || !IsPlainEntryName(e.name)) continue;
    // A folder already known by this org_name is reused, so a second import adds its files to the
    // same node instead of making a twin.
    CNodeOb* pOrg = GetOrgNode(pParent, e.name);
    if (!pOrg) {
      pOrg = pParent->AddChild("ORG");
      pOrg->AddAtt(CString("data_name"), CString("org_folder"));
      pOrg->AddAtt(CString("item_type"), CString("folder"));
      AddText(pOrg, "org_name", e.name);
      int nNum = -1;
      // The folder name must be set before ImportOrgFile runs, since that method builds its
      // destination from the folder_name of this node and its parents.
      CBaseDoc::SetFolderName(pParent, pOrg, nNum);
      AddText(pOrg, "org_jpname", e.name);
    }
    CString strSub = strFolder + "\\" + e.name;
    ImportOrgFile(pOrg, strSub);
    ImportOrg(pOrg, strSub, nDepth);
  }
}

void CInXml::ImportOrgFile(CNodeOb* pOrg, CString strFolder) {
  if (!pOrg) return;
  // The disk path uses the assigned folder names, not the original ones; the original name lives
  // on only in org_name and org_jpname.
  CString strPath = GetNumFolderPath(pOrg);
  for (const FolderEntry& e : ListEntries(strFolder)) {
    if (e.kind != Kind::File || !IsPlainEntryName(e.name)) continue;
    CString strDest = ConstructionFolder() + "\\" + strPath + "\\" + e.name;
    if (!InsideConstruction(strDest)) continue;
    ChkOutFolder(strDest);
    CStrChk::ChkSameFileName(strDest, 0);
    // The record is created after the copy, so a file that fails is skipped without leaving an
    // entry, and the rest of the folder still comes in.
    if (!CopyInside(strFolder, strFolder + "\\" + e.name, strDest)) continue;
    CNodeOb* pItem = pOrg->AddChild(kDrawInfo);
    AddText(pItem, "file_path", Rel(m_nConNum, strPath + "\\" + FileNamePart(strDest)));
    pItem->AddAtt(CString("item_type"), CString("file"));
  }
}

// Climbs from the node, putting each folder_name in front, and stops at the first node without
// one, whose data_name in capitals heads the path. Example: folder B inside folder A inside a
// binder with data_name othrs gives OTHRS\A\B.
CString CInXml::GetNumFolderPath(CNodeOb* pNode) {
  CString strPath;
  while (pNode) {
    CString strFolder = Att(pNode, "folder_name");
    if (strFolder.IsEmpty()) break;
    strPath = "\\" + strFolder + strPath;
    pNode = pNode->GetParentPtr();
  }
  return Upper(Att(pNode, "data_name")) + strPath;
}

// ---- Renumbering ---------------------------------------------------------------------

namespace {

// Common frame of the repair methods: finds the binder by data name and calls f on each element of
// the given name with an index from 0. It returns 0 when the tree, name or binder is missing, and
// 1 even when there are no elements. The callbacks turn the index into a number from 1.
template <typename F>
int RepairEach(CInXml* pIn, CNodeOb* pTree, const CString& strDataName, const CString& strEleName, F f) {
  if (!pTree || strDataName.IsEmpty()) return 0;
  CNodeOb* pBinder = pIn->_GetDataNode(pTree, strDataName);
  if (!pBinder) return 0;
  std::vector<CNodeOb*> items = Elements(pBinder, strEleName);
  for (size_t i = 0; i < items.size(); ++i) f(items[i], static_cast<int>(i));
  return 1;
}

}  // namespace

int CInXml::RepairDrawings(CNodeOb* pTree, CString strDataName, CString strEleName) {
  return RepairEach(this, pTree, strDataName, strEleName, [this](CNodeOb* p, int i) { RepairDrawingData(p, i); });
}

int CInXml::RepairSpec(CNodeOb* pTree, CString strDataName, CString strEleName) {
  return RepairEach(this, pTree, strDataName, strEleName, [this](CNodeOb* p, int i) { RepairSpecData(p, i); });
}

int CInXml::RepairMeet(CNodeOb* pTree, CString strDataName, CString strEleName) {
  return RepairEach(this, pTree, strDataName, strEleName, [this](CNodeOb* p, int i) { RepairMeetData(p, i); });
}

int CInXml::RepairPlan(CNodeOb* pTree, CString strDataName, CString strEleName) {
  return RepairEach(this, pTree, strDataName, strEleName, [this](CNodeOb* p, int i) { RepairPlanData(p, i); });
}

int CInXml::RepairOthrs(CNodeOb* pTree, CString strDataName, CString strEleName) {
  return RepairEach(this, pTree, strDataName, strEleName, [this](CNodeOb* p, int i) { RepairOthrsData(p, i); });
}

int CInXml::RepairDrawingf(CNodeOb* pTree, CString strDataName, CString strEleName) {
  int n = RepairEach(this, pTree, strDataName, strEleName, [this](CNodeOb* p, int i) { RepairDrawingData(p, i); });
  if (!n) return 0;
  if (m_strCriterion == "VOLTRA16" || m_strCriterion == "TERRAK" || m_strCriterion == "AGRIN") {
    // The binder is not tested again: RepairEach returned nonzero, which means the same lookup
    // found it.
    CNodeOb* pOthrs = _GetDataNode(pTree, strDataName)->GetChild("OTHRS");
    std::vector<CNodeOb*> items = Elements(pOthrs, kDrawInfo);
    // These records get their own numbering from 1, and go through RepairSpecData, which also
    // strips the drawing-only fields.
    for (size_t i = 0; i < items.size(); ++i) RepairSpecData(items[i], static_cast<int>(i));
  }
  return 1;
}

// Numbering starts again at 1 in every sub-folder, and the ORG folders below each one are handled
// in the same pass. The element name parameter is not used, because the structure is fixed here.
int CInXml::RepairOthrs16(CNodeOb* pTree, CString strDataName, CString) {
  if (!pTree || strDataName.IsEmpty()) return 0;
  CNodeOb* pBinder = _GetDataNode(pTree, strDataName);
  if (!pBinder) return 0;
  for (CNodeOb* pSub : Elements(pBinder, kSubFolder)) {
    std::vector<CNodeOb*> items = Elements(pSub, kOthrsInfo);
    for (size_t i = 0; i < items.size(); ++i) {
      RepairOthrsData16(items[i], static_cast<int>(i));
      items[i]->DelChildren(CString("シリアル番号"), 1);
    }
    RepairOrgData(pSub);
  }
  return 1;
}

int CInXml::RepairDrawingData(CNodeOb* pItem, int nIndex) {
  if (!pItem) return 0;
  SetAttNum(pItem, "no", nIndex + 1);
  NumberPath(pItem, "図面情報\\その他\\予備");
  return 1;
}

int CInXml::RepairSpecData(CNodeOb* pItem, int nIndex) {
  if (!pItem) return 0;
  // Records treated this way keep no drawing details. ORG files and the drawing records under
  // OTHRS pass through here as well as the SPEC binder's.
  for (const char* name : {"図面名", "作成者名", "図面ファイル作成ソフトウェア名", "図面尺度", "場所情報", "基準点情報",
                           "その他", "出力ファイル名の設定"})
    pItem->DelChildren(CString(name), 1);
  SetAttNum(pItem, "no", nIndex + 1);
  return 1;
}

int CInXml::RepairMeetData(CNodeOb* pItem, int nIndex) {
  if (!pItem) return 0;
  SetAttNum(pItem, "no", nIndex + 1);
  NumberPath(pItem, "打合せ簿情報\\その他\\予備");
  NumberPath(pItem, "打合せ簿情報\\オリジナルファイル情報");
  return 1;
}

int CInXml::RepairPlanData(CNodeOb* pItem, int nIndex) {
  if (!pItem) return 0;
  SetAttNum(pItem, "no", nIndex + 1);
  NumberPath(pItem, "施工計画書情報\\その他\\予備");
  NumberPath(pItem, "施工計画書情報\\オリジナルファイル情報");
  return 1;
}

int CInXml::RepairOthrsData(CNodeOb* pItem, int nIndex) {
  if (!pItem) return 0;
  SetAttNum(pItem, "no", nIndex + 1);
  NumberPath(pItem, "その他資料情報\\その他\\予備");
  NumberPath(pItem, "その他資料情報\\オリジナルファイル情報");
  return 1;
}

// Here spare fields are numbered within each original file, not across the item: two files with
// two and one of them get 1, 2 and then 1 again.
int CInXml::RepairOthrsData16(CNodeOb* pItem, int nIndex) {
  if (!pItem) return 0;
  SetAttNum(pItem, "no", nIndex + 1);
  std::vector<CNodeOb*> orgs = Elements(pItem, kOrgFile);
  for (size_t k = 0; k < orgs.size(); ++k) {
    SetAttNum(orgs[k], "no", static_cast<int>(k) + 1);
    std::vector<CNodeOb*> spares = Elements(orgs[k], "予備");
    for (size_t m = 0; m < spares.size(); ++m) SetAttNum(spares[m], "no", static_cast<int>(m) + 1);
  }
  return 1;
}

// Each ORG folder numbers its own files from 1 before its nested ORG folders are visited; the
// recursion ends at a folder that holds no further ones.
int CInXml::RepairOrgData(CNodeOb* pNode) {
  for (CNodeOb* pOrg : Elements(pNode, "ORG")) {
    std::vector<CNodeOb*> items = Elements(pOrg, kDrawInfo);
    for (size_t i = 0; i < items.size(); ++i) RepairSpecData(items[i], static_cast<int>(i));
    RepairOrgData(pOrg);
  }
  return 1;
}
