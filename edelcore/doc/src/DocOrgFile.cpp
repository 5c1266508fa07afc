// Original-file entries of meeting records, plans and other documents, in
// the two generations of the delivery standards.
#include "BaseDoc.h"
#include "DocUtil.h"
#include "ItemFiles.h"

#include <NodeOb.h>
#include <PathFunc.h>
#include <StrChk.h>
#include <win/codepage.h>

#include <string>

#include <vector>

using items::AddText;

namespace {

// Keeps the stored original files and their elements in the tree in step when files are created,
// copied in or deleted. The public adding members call DocModified, check the entry limit and then
// use a thin builder, which fixes the kind and shape and hands over to CreateEntry for an empty
// file or AddEntry for a copy. Both put the file in place first and call BuildEntry last, so a
// file that could not be made leaves no element behind. OrgFileOps or AddList then calls
// UpdateAttNo and tells the views. Deleting takes the file away first and the element after it.
const char kOrgFileInfo[] = "オリジナルファイル情報";
const int kOrgFileLimit = 359;

enum Kind { kMeet, kPlan, kOthrs };
// Decides which children BuildEntry writes. kDtd02 entries have no Japanese-name child, while both
// kDtd03 values have one. Those two differ for kOthrs alone: an added file starts with a シリアル番号
// child of "0", a created one has no such child.
enum Shape { kDtd02, kDtd03Created, kDtd03Added };

// kOthrs is the last branch here and in NewHint, so a further Kind value would send the hints of
// other documents until both functions get a branch for it.
LPARAM ReloadHint(Kind k) {
  return k == kMeet ? HINT_MEET_ORGFILE_RELOAD : k == kPlan ? HINT_PLAN_ORGFILE_RELOAD : HINT_OTHRS_ORGFILE_RELOAD;
}
LPARAM NewHint(Kind k) {
  return k == kMeet ? HINT_NEW_MEET_ORGFILE : k == kPlan ? HINT_NEW_PLAN_ORGFILE : HINT_NEW_OTHRS_ORGFILE;
}

// Appends the entry's children for the stored file at strOut.
CNodeOb* BuildEntry(CBaseDoc* pDoc, CNodeOb* pOwner, const CString& strOut, Kind kind, Shape shape, unsigned uKind) {
  // The element is added to the owner before its children are filled in, so the stored file must
  // already be in place when BuildEntry is called.
  CNodeOb* pEntry = pOwner->AddChild(kOrgFileInfo);
  if (!pEntry) return nullptr;
  CString strVersion;
  // The version text comes from the common options or from the shell's name for the file type, so
  // it goes through the same correction rule as the other texts before it enters the tree.
  pDoc->GetOrgFileVersion(strOut, strVersion);
  CStrChk::CorrectString(strVersion, items::kFileTextRule);
  CString strContent = GetFileNameNoExt(strOut);
  CStrChk::CorrectString(strContent, items::kFileTextRule);
  // strName goes into the tree uncorrected, because it has to match the file on disk. The
  // correction is applied to a copy, which becomes the Japanese name.
  CString strName = splitename(strOut);
  CString strJpName = strName;
  CStrChk::CorrectString(strJpName, items::kFileTextRule);
  // The tree holds the path in the form CreateDlvPathName gives it, not the full path. DelEntries
  // and DelOrgFile turn it back with TreeFilePath before they touch the file.
  CString strRel = pDoc->CreateDlvPathName(strOut, pOwner, 0);

  if (shape == kDtd02) {
    const char* nameLabel;
    const char* verLabel;
    // kOthrs is tested before uKind, so uKind 2 shortens the labels of meeting records and plans
    // but changes nothing for other documents. A plan with uKind 3 gets 施工計画書オリジナルファイル名, with
    // uKind 2 just オリジナルファイル名.
    if (kind == kOthrs) {
      nameLabel = "その他資料オリジナルファイル名";
      verLabel = "その他資料オリジナルファイル作成ソフトバージョン情報";
    } else if (uKind == 2) {
      nameLabel = "オリジナルファイル名";
      verLabel = "オリジナルファイル作成ソフトバージョン情報";
    } else if (kind == kMeet) {
      nameLabel = "打合せ簿オリジナルファイル名";
      verLabel = "打合せ簿オリジナルファイル作成ソフトバージョン情報";
    } else {
      nameLabel = "施工計画書オリジナルファイル名";
      verLabel = "施工計画書オリジナルファイル作成ソフトバージョン情報";
    }
    AddText(pEntry, nameLabel, strName);
    AddText(pEntry, verLabel, strVersion);
  } else if (kind != kOthrs) {
    CString strPrefix = kind == kMeet ? "打合せ簿" : "施工計画書";
    AddText(pEntry, strPrefix + "オリジナルファイル名", strName);
    AddText(pEntry, strPrefix + "オリジナルファイル日本語名", strJpName);
    AddText(pEntry, strPrefix + "オリジナルファイル作成ソフトバージョン情報", strVersion);
  } else {
    if (shape == kDtd03Added) AddText(pEntry, "シリアル番号", "0");
    AddText(pEntry, "オリジナルファイル名", strName);
    AddText(pEntry, "オリジナルファイル日本語名", strJpName);
    AddText(pEntry, "オリジナルファイル作成ソフトバージョン情報", strVersion);
  }
  AddText(pEntry, "オリジナルファイル内容", strContent);
  AddText(pEntry, "file_path", strRel);
  // Other documents in the newer shapes end with three empty 予備 elements whose no attribute runs
  // from 1 to 3. Meeting records and plans get none.
  if (shape != kDtd02 && kind == kOthrs)
    for (const char* no : {"1", "2", "3"}) pEntry->AddChild("予備")->AddAtt(CString("no"), CString(no));
  return pEntry;
}

// Where the file goes: 0 (free), 1 (上書き: the file in the way is in the
// trash) or -1 (outside the construction, or cancelled). A plain name in a
// folder made empty just now is free and inside, without asking the disk.
int PlaceFile(CBaseDoc* pDoc, const CString& strFolder, bool bFresh, CString& strPath, const CString& strItem) {
  if (bFresh && items::PlainNameIn(strFolder, strPath)) return 0;
  // This check has to come before ResolveClash, which can put the file in the way into the trash
  // and must not do that outside the construction.
  if (!items::InsideConstruction(pDoc, strPath, strItem)) return -1;
  return items::ResolveClash(strPath);
}

// Makes an empty file in the owner's folder and then its element. The result is nullptr for a
// missing owner or name, a refused place, a file that cannot be made, and also for a file that
// replaced an existing one. strOut is emptied when the place is refused, but keeps the path in the
// replacing case, so a caller can still find the file.
CNodeOb* CreateEntry(CBaseDoc* pDoc, CNodeOb* pOwner, const CString& strFileName, CString& strOut, Kind kind,
                     Shape shape, unsigned uKind) {
  if (!pOwner || strFileName.IsEmpty()) return nullptr;
  bool bFresh = false;
  CString strFolder = items::OwnerFolder(pDoc, pOwner, bFresh);
  if (strFolder.IsEmpty()) return nullptr;
  strOut.Format("%s\\%s", static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(strFileName));
  int nClash = PlaceFile(pDoc, strFolder, bFresh, strOut, strFileName);
  if (nClash == -1) {
    strOut.Empty();
    return nullptr;
  }
  // The file is made before the clash result is looked at, because after an overwrite the new
  // empty file is still wanted even though no second element is.
  if (!items::CreateEmptyFile(strOut)) return nullptr;
  if (nClash == 1) return nullptr;  // the entry that names this file stays as it is
  return BuildEntry(pDoc, pOwner, strOut, kind, shape, uKind);
}

// Copies strSrc into the owner's folder and then builds its element, with the same null results as
// CreateEntry. A null result together with a filled strOut can therefore mean that the copy worked
// and the older entry still describes it.
CNodeOb* AddEntry(CBaseDoc* pDoc, CNodeOb* pOwner, const CString& strSrc, CString& strOut, const CString& strNewName,
                  Kind kind, Shape shape, unsigned uKind) {
  if (!pOwner || strSrc.IsEmpty()) return nullptr;
  bool bFresh = false;
  std::string strReal;
  CString strFolder = items::OwnerFolder(pDoc, pOwner, bFresh, &strReal);
  if (strFolder.IsEmpty()) return nullptr;
  // An empty result means no destination could be formed. It is treated like a refused place
  // below, so PlaceFile is not called with an empty path.
  strOut = pDoc->CreateDestPathName(strSrc, strFolder, strNewName);
  // The name used for a report is the one the caller asked for, or the source path when no new
  // name was given.
  const CString& strItem = strNewName.IsEmpty() ? strSrc : strNewName;
  int nClash = strOut.IsEmpty() ? -1 : PlaceFile(pDoc, strFolder, bFresh, strOut, strItem);
  if (nClash == -1) {
    strOut.Empty();
    return nullptr;
  }
  std::string strNewReal;
  // For a plain name in a fresh folder the Linux path is put together from the folder's real path
  // instead of being mapped again. Mid skips the folder and one separator: with the folder
  // "C:\D\MEET" of length 9, Mid(10) of "C:\D\MEET\A.TXT" gives "A.TXT". In the other cases
  // strNewReal stays empty.
  if (bFresh && items::PlainNameIn(strFolder, strOut))
    strNewReal = strReal + "/" + win::ToUtf8(static_cast<LPCTSTR>(strOut.Mid(strFolder.GetLength() + 1)));
  if (!items::CopyIn(strSrc, strOut, strNewReal)) return nullptr;
  // After an overwrite the older element already names this file, and a second one would list it
  // twice.
  if (nClash == 1) return nullptr;
  return BuildEntry(pDoc, pOwner, strOut, kind, shape, uKind);
}

}  // namespace

// ---- Builders --------------------------------------------------------------

CNodeOb* CBaseDoc::CreateMeetOrgFile(CNodeOb* o, CString n, CString& out, unsigned int k) {
  // The builders do no limit check and no view update, and they do not call DocModified, so
  // callers have to do this themselves as the public members below do. They return the new element
  // or nullptr, and out receives the path of the stored file.
  return CreateEntry(this, o, n, out, kMeet, kDtd02, k);
}
CNodeOb* CBaseDoc::CreatePlanOrgFile(CNodeOb* o, CString n, CString& out, unsigned int k) {
  return CreateEntry(this, o, n, out, kPlan, kDtd02, k);
}
CNodeOb* CBaseDoc::CreateOthrsOrgFile(CNodeOb* o, CString n, CString& out, unsigned int k) {
  return CreateEntry(this, o, n, out, kOthrs, kDtd02, k);
}
// The Add builders take the source path in s and the wanted name in n. An empty n leaves the
// choice of the name to CreateDestPathName.
CNodeOb* CBaseDoc::AddMeetOrgFile(CNodeOb* o, CString s, CString& out, CString n, unsigned int k) {
  return AddEntry(this, o, s, out, n, kMeet, kDtd02, k);
}
CNodeOb* CBaseDoc::AddPlanOrgFile(CNodeOb* o, CString s, CString& out, CString n, unsigned int k) {
  return AddEntry(this, o, s, out, n, kPlan, kDtd02, k);
}
CNodeOb* CBaseDoc::AddOthrsOrgFile(CNodeOb* o, CString s, CString& out, CString n, unsigned int k) {
  return AddEntry(this, o, s, out, n, kOthrs, kDtd02, k);
}
// The builders with 16 in their names pass 0 for uKind, since BuildEntry looks at it for kDtd02
// alone.
CNodeOb* CBaseDoc::CreateMeet16OrgFile(CNodeOb* o, CString n, CString& out) {
  return CreateEntry(this, o, n, out, kMeet, kDtd03Created, 0);
}
CNodeOb* CBaseDoc::CreatePlan16OrgFile(CNodeOb* o, CString n, CString& out) {
  return CreateEntry(this, o, n, out, kPlan, kDtd03Created, 0);
}
CNodeOb* CBaseDoc::CreateOthrs16OrgFile(CNodeOb* o, CString n, CString& out) {
  return CreateEntry(this, o, n, out, kOthrs, kDtd03Created, 0);
}
CNodeOb* CBaseDoc::AddMeet16OrgFile(CNodeOb* o, CString s, CString& out, CString n) {
  return AddEntry(this, o, s, out, n, kMeet, kDtd03Added, 0);
}
CNodeOb* CBaseDoc::AddPlan16OrgFile(CNodeOb* o, CString s, CString& out, CString n) {
  return AddEntry(this, o, s, out, n, kPlan, kDtd03Added, 0);
}
CNodeOb* CBaseDoc::AddOthrs16OrgFile(CNodeOb* o, CString s, CString& out, CString n) {
  return AddEntry(this, o, s, out, n, kOthrs, kDtd03Added, 0);
}

// ---- Public members --------------------------------------------------------

namespace {

// Holds what the follow-up steps need to pick their hints. It is built as a temporary inside the
// macros below and does not own the document.
struct OrgFileOps {
  CBaseDoc* doc;
  Kind kind;
  bool dtd03;

  // Runs after a single create. Without an entry it does nothing at all, so an overwrite or a
  // failure sends no hint to the views.
  void AfterCreate(CNodeOb* pOwner, CNodeOb* pEntry, int nNotify) {
    if (!pEntry) return;
    // The numbers are brought up to date before the first hint goes out, so that views reading the
    // tree in their handlers see the final state.
    doc->UpdateAttNo(kOrgFileInfo, pOwner);
    if (nNotify) doc->UpdateAllViews(nullptr, ReloadHint(kind), nullptr);
    doc->UpdateAllViews(nullptr, NewHint(kind), pEntry);
    // Selecting the new node is an extra step for meeting records of the older generation; the
    // other kinds get just the new-entry hint.
    if (!dtd03 && kind == kMeet) doc->UpdateAllViews(nullptr, HINT_SELECT_NODE, pEntry);
  }
  // Runs after a take-in and, unlike AfterCreate, goes on with a null entry. A view that handles
  // the new-entry hint must therefore accept a null object. The older Temp members reach their
  // builder with uKind 3, which gives the long labels.
  void AfterTakeIn(CNodeOb* pOwner, CNodeOb* pEntry, int nNotify) {
    doc->UpdateAttNo(kOrgFileInfo, pOwner);
    if (nNotify) doc->UpdateAllViews(nullptr, ReloadHint(kind), nullptr);
    doc->UpdateAllViews(nullptr, NewHint(kind), pEntry);
  }
};

// Asks whether one more entry may be added under this owner. The answer changes as entries are
// added, so AddList asks again for each file.
bool LimitPasses(CNodeOb* pOwner) {
  return CBaseDoc::ChkAddFileCnt(pOwner, kOrgFileLimit, kOrgFileInfo, 1) != 0;
}

}  // namespace

// The member and the builder share a name and are told apart by their arguments: the inner call
// has no nNotify and so picks the builder that returns a node. Changing either parameter list can
// make the member call itself. DocModified runs first, so it also takes place when the limit
// refuses the file.
#define ORG_CREATE_02(Name, K)                                                                              \
  void CBaseDoc::Name(CNodeOb* pOwner, CString strFileName, CString& strOut, int nNotify, unsigned int uKind) { \
    DocModified(1);                                                                                         \
    if (!LimitPasses(pOwner)) return;                                                                       \
    OrgFileOps{this, K, false}.AfterCreate(pOwner, Name(pOwner, strFileName, strOut, uKind), nNotify);      \
  }
ORG_CREATE_02(CreateMeetOrgFile, kMeet)
ORG_CREATE_02(CreatePlanOrgFile, kPlan)
ORG_CREATE_02(CreateOthrsOrgFile, kOthrs)

#define ORG_CREATE_03(Name, K)                                                               \
  void CBaseDoc::Name(CNodeOb* pOwner, CString strFileName, CString& strOut, int nNotify) { \
    DocModified(1);                                                                          \
    if (!LimitPasses(pOwner)) return;                                                        \
    OrgFileOps{this, K, true}.AfterCreate(pOwner, Name(pOwner, strFileName, strOut), nNotify); \
  }
ORG_CREATE_03(CreateMeet16OrgFile, kMeet)
ORG_CREATE_03(CreatePlan16OrgFile, kPlan)
ORG_CREATE_03(CreateOthrs16OrgFile, kOthrs)

// A take-in tells the views in every case, also after the limit refused it
// (then with no entry).
#define ORG_TEMP(Name, Builder, K, Dtd03, ...)                                                                \
  void CBaseDoc::Name(CNodeOb* pOwner, CString strNewName, CString strSrc, CString& strOut, int nNotify) {     \
    DocModified(1);                                                                                           \
    CNodeOb* pEntry = LimitPasses(pOwner) ? Builder(pOwner, strSrc, strOut, strNewName __VA_ARGS__) : nullptr; \
    OrgFileOps{this, K, Dtd03}.AfterTakeIn(pOwner, pEntry, nNotify);                                          \
  }
ORG_TEMP(TempMeetOrgFile, AddMeetOrgFile, kMeet, false, , 3)
ORG_TEMP(TempPlanOrgFile, AddPlanOrgFile, kPlan, false, , 3)
ORG_TEMP(TempOthrsOrgFile, AddOthrsOrgFile, kOthrs, false, , 3)
ORG_TEMP(TempMeet16OrgFile, AddMeet16OrgFile, kMeet, true)
ORG_TEMP(TempPlan16OrgFile, AddPlan16OrgFile, kPlan, true)
ORG_TEMP(TempOthrs16OrgFile, AddOthrs16OrgFile, kOthrs, true)

namespace {
template <class Build>
void AddList(CBaseDoc* pDoc, CNodeOb* pOwner, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser,
             CNodeList* pOut, int nNotify, Kind kind, bool dtd03, Build build) {
  // DocModified comes before the null checks, so it runs even when there is no owner or no list.
  // In that case no view is told.
  pDoc->DocModified(1);
  if (!pOwner || !pPaths) return;
  int n = static_cast<int>(pPaths->GetSize());
  CNodeOb* pFirst = nullptr;
  for (int i = 0; i < n; ++i) {
    // Reaching the limit ends the loop but keeps the files taken in so far, and the steps after
    // the loop still run for them.
    if (!LimitPasses(pOwner)) break;
    CString strOut;
    CNodeOb* pEntry = build(pPaths->GetAt(i), strOut);
    // A file that failed or that replaced an existing one has no new entry. It is left out of pOut
    // and reports no progress.
    if (!pEntry) continue;
    if (!pFirst) pFirst = pEntry;
    if (pOut) pOut->AddTail(pEntry);
    // The percentage is that of the files before this one: four files report 0, 25, 50 and 75, and
    // 100 is not reached. With an empty list the loop body does not run, so n is not 0 here.
    if (pProc) pProc(lUser, i * 100 / n);
  }
  pDoc->UpdateAttNo(kOrgFileInfo, pOwner);
  if (nNotify) pDoc->UpdateAllViews(nullptr, ReloadHint(kind), nullptr);
  // One hint is sent for the whole list and carries the first new entry, or null when nothing was
  // added. Meeting records of the older generation get the selection hint in place of the
  // new-entry hint, not in addition to it.
  if (!dtd03 && kind == kMeet)
    pDoc->UpdateAllViews(nullptr, HINT_SELECT_NODE, pFirst);
  else
    pDoc->UpdateAllViews(nullptr, NewHint(kind), pFirst);
}
}  // namespace

// The lambda captures by reference, which is fine because AddList calls it before it returns. The
// empty CString means that no new name is asked for.
void CBaseDoc::AddMeetOrgFiles(CNodeOb* pOwner, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser,
                               CNodeList* pOut, int nNotify, unsigned int uKind) {
  AddList(this, pOwner, pPaths, pProc, lUser, pOut, nNotify, kMeet, false,
          [&](const CString& s, CString& out) { return AddMeetOrgFile(pOwner, s, out, CString(), uKind); });
}
void CBaseDoc::AddPlanOrgFiles(CNodeOb* pOwner, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser,
                               CNodeList* pOut, int nNotify, unsigned int uKind) {
  AddList(this, pOwner, pPaths, pProc, lUser, pOut, nNotify, kPlan, false,
          [&](const CString& s, CString& out) { return AddPlanOrgFile(pOwner, s, out, CString(), uKind); });
}
void CBaseDoc::AddOthrsOrgFiles(CNodeOb* pOwner, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser,
                                CNodeList* pOut, int nNotify, unsigned int uKind) {
  AddList(this, pOwner, pPaths, pProc, lUser, pOut, nNotify, kOthrs, false, [&](const CString& s, CString& out) {
    // The mechanical-works modules build their own entries.
    return uKind == 2 ? AddMekan16OrgFile(pOwner, s, out, CString(), 1)
                      : AddOthrsOrgFile(pOwner, s, out, CString(), uKind);
  });
}
void CBaseDoc::AddMeet16OrgFiles(CNodeOb* pOwner, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser,
                                 CNodeList* pOut, int nNotify) {
  AddList(this, pOwner, pPaths, pProc, lUser, pOut, nNotify, kMeet, true,
          [&](const CString& s, CString& out) { return AddMeet16OrgFile(pOwner, s, out, CString()); });
}
void CBaseDoc::AddPlan16OrgFiles(CNodeOb* pOwner, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser,
                                 CNodeList* pOut, int nNotify) {
  AddList(this, pOwner, pPaths, pProc, lUser, pOut, nNotify, kPlan, true,
          [&](const CString& s, CString& out) { return AddPlan16OrgFile(pOwner, s, out, CString()); });
}
void CBaseDoc::AddOthrs16OrgFiles(CNodeOb* pOwner, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser,
                                  CNodeList* pOut, int nNotify) {
  AddList(this, pOwner, pPaths, pProc, lUser, pOut, nNotify, kOthrs, true,
          [&](const CString& s, CString& out) { return AddOthrs16OrgFile(pOwner, s, out, CString()); });
}

// ---- Deleting --------------------------------------------------------------

namespace {
// Removes the files first and collects their elements in gone, so that all elements leave the tree
// in a single DelChildNode call after the loop.
void DelEntries(CBaseDoc* pDoc, CNodeOb* pOwner, CNodeList* pItems, Kind kind) {
  pDoc->DocModified(1);
  if (!pOwner || !pItems) return;
  CNodeList gone(0);
  for (int i = 0; i < pItems->GetSize(); ++i) {
    CNodeOb* pEntry = pItems->GetObjectA(i);
    if (!pEntry) continue;
    if (CNodeOb* pPath = pEntry->GetChild("file_path")) {
      CString strRel;
      pPath->GetChildText(&strRel);
      // An entry without a path has no file to remove, but its element is still deleted.
      if (!strRel.IsEmpty()) {
        CString strFull = items::TreeFilePath(pDoc, strRel, pEntry->GetXmlNodePath() + " file_path=" + strRel);
        if (strFull.IsEmpty()) continue;  // an entry that leads outside stays
        items::RemoveFile(strFull);
      }
      // The path text goes once the file has been dealt with, so the element no longer points to
      // it.
      pPath->DelAllChild(1);
    }
    gone.AddTail(pEntry);
  }
  pDoc->DelChildNode(pOwner, &gone);
  // The reload hint is sent without an nNotify switch, even when no entry was removed.
  pDoc->UpdateAllViews(nullptr, ReloadHint(kind), nullptr);
}
}  // namespace

void CBaseDoc::DelMeetOrgFile(CNodeOb* pOwner, CNodeList* pItems) { DelEntries(this, pOwner, pItems, kMeet); }
void CBaseDoc::DelPlanOrgFile(CNodeOb* pOwner, CNodeList* pItems) { DelEntries(this, pOwner, pItems, kPlan); }
void CBaseDoc::DelOthrsOrgFile(CNodeOb* pOwner, CNodeList* pItems) { DelEntries(this, pOwner, pItems, kOthrs); }

// Deletes one entry and returns 1, or 0 when it stays. It is stricter than DelEntries: if the file
// cannot be removed, the element is kept and the user is told. No view is updated here, so that is
// left to the caller.
int CBaseDoc::DelOrgFile(CNodeOb* pEntry) {
  DocModified(1);
  if (!pEntry) return 0;
  CString strRel = items::ChildText(pEntry, "file_path");
  if (!strRel.IsEmpty()) {
    CString strFull = items::TreeFilePath(this, strRel, pEntry->GetXmlNodePath() + " file_path=" + strRel);
    if (strFull.IsEmpty()) return 0;
    // A file that is already gone does not count as a failure, so an entry whose file is missing
    // can still be deleted.
    if (GetFileAttributes(strFull) != INVALID_FILE_ATTRIBUTES && !items::RemoveFile(strFull)) {
      AfxMessageBox("オリジナルファイルの削除に失敗しました。", MB_OK);
      return 0;
    }
  }
  // pEntry must not be used by the caller after this.
  pEntry->DeleteOwn();
  return 1;
}
