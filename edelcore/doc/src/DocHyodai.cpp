// Title nodes of meeting records, plans and other documents, in the two
// generations of the delivery standards.
#include "BaseDoc.h"
#include "DocUtil.h"
#include "ItemFiles.h"

#include <NodeOb.h>

#include <cstdlib>
#include <vector>

using items::AddText;

namespace {

const char kOrgFileInfo[] = "オリジナルファイル情報";

// The kind picks the element name, the title correction, the headings and the count limit. Those
// choices mostly end in a catch-all branch for kOthrs, so a new kind would silently be handled as
// kOthrs wherever it is not added.
enum Kind { kMeet, kPlan, kOthrs };

const char* TitleElement(Kind k) { return k == kMeet ? "打合せ簿情報" : k == kPlan ? "施工計画書情報" : "その他資料情報"; }

// Edits strTitle in place, so it must run before BuildTitle writes the text into the tree.
void CorrectTitle(CBaseDoc* pDoc, Kind k, CString& strTitle) {
  if (k == kMeet)
    pDoc->ChkMeetName(strTitle);
  else if (k == kPlan)
    pDoc->ChkPlanName(strTitle);
  else
    pDoc->ChkOthrsName(strTitle);
}

// The title element with its headings; strTitle is already corrected.
CNodeOb* BuildTitle(CBaseDoc* pDoc, Kind k, bool bDtd03, CNodeOb* pParent, const CString& strTitle, CString strType,
                    int& nFolderNum) {
  CNodeOb* pTitle = pParent->AddChild(TitleElement(k));
  if (!pTitle) return nullptr;
  // A bDtd03 title gets the same attribute later, from One or List, after its folder name is set.
  if (!bDtd03) pTitle->AddAtt(CString("item_type"), CString("hyoudai"));
  // nFolderNum is a reference all the way up to List, which reads it after the call to mark the
  // number as used.
  CBaseDoc::SetFolderName(pParent, pTitle, nFolderNum);
  bool bOptions = pDoc->GetMeetOpEnable() != 0;
  if (k == kMeet) {
    // The type is settled in three steps: the caller's, then the one from the options if they are
    // enabled, and last the one CheckMeetType derives from the title. An empty option value also
    // falls through to the last step.
    if (strType.IsEmpty() && bOptions) strType = pDoc->GetMeetType();
    if (strType.IsEmpty()) strType = pDoc->CheckMeetType(strTitle);
    // Taken once, so that the issue and receipt dates cannot differ.
    CString strToday = pDoc->GetCurTimeString();
    AddText(pTitle, "シリアル番号", "0");
    AddText(pTitle, "打合せ簿種類", strType);
    AddText(pTitle, "打合せ簿名称", strTitle);
    pTitle->AddChild("管理区分");
    // The generations part here: bDtd03 nests an empty drawing name and serial number under 関連資料,
    // the other has a single empty number element.
    if (bDtd03) {
      CNodeOb* pRel = pTitle->AddChild("関連資料");
      pRel->AddChild("図面ファイル名");
      pRel->AddChild("シリアル番号");
    } else {
      pTitle->AddChild("打合せ簿番号");
    }
    AddText(pTitle, "作成者", bOptions ? pDoc->GetMeetMaker() : CString());
    AddText(pTitle, "提出先", bOptions ? pDoc->GetMeetSubmit() : CString());
    AddText(pTitle, "発行日付", strToday);
    AddText(pTitle, "受理日付", strToday);
    pTitle->AddChild("完了日付");
  } else if (k == kPlan) {
    AddText(pTitle, "シリアル番号", "0");
    AddText(pTitle, "施工計画書名称", strTitle);
  } else if (!bDtd03) {
    // Unlike a meeting record, nothing is derived from the title here, so the type can stay empty.
    // The bDtd03 form below has no type element and ignores strType.
    if (strType.IsEmpty() && bOptions) strType = pDoc->GetOthrsType();
    AddText(pTitle, "シリアル番号", "0");
    AddText(pTitle, "資料名", strTitle);
    AddText(pTitle, "その他資料種類", strType);
    pTitle->AddChild("保管場所");
  } else {
    AddText(pTitle, "資料名", strTitle);
  }
  return pTitle;
}

CNodeOb* BuildFromPath(CBaseDoc* pDoc, Kind k, bool bDtd03, CNodeOb* pParent, const char* lpszPath, CString strType,
                       int& nFolderNum) {
  // An empty path adds nothing to the tree; List relies on the nullptr to skip such entries.
  if (!pParent || !lpszPath || !*lpszPath) return nullptr;
  CString strTitle = GetFileNameNoExt(lpszPath);
  CorrectTitle(pDoc, k, strTitle);
  return BuildTitle(pDoc, k, bDtd03, pParent, strTitle, strType, nFolderNum);
}

void AddOtherNode(CBaseDoc* pDoc, Kind k, bool bDtd03, CNodeOb* pTitle) {
  // Meeting records share one builder across both generations; for the other two kinds the
  // generation decides.
  if (k == kMeet) {
    pDoc->CreateMeetOtherNode(pTitle);
  } else if (bDtd03) {
    if (k == kPlan)
      pDoc->CreatePlanOtherNode(pTitle);
    else
      pDoc->CreateOthrs16OtherNode(pTitle);
  } else {
    CNodeOb* pOther = pTitle->AddChild("その他");
    pOther->AddChild("請負者説明文");
    pOther->AddChild("発注者説明文");
    // Three spare elements, told apart by their no attribute from 1 to 3.
    for (const char* no : {"1", "2", "3"}) pOther->AddChild("予備")->AddAtt(CString("no"), CString(no));
  }
}

int Limit(Kind k) { return k == kMeet ? 9999 : 359; }

// The element children ChkAddFileCnt counts: all, or those of one name.
int CountChildren(CNodeOb* pParent, const CString& strName) {
  int n = 0;
  for (int i = 0; i < pParent->GetChildCnt(); ++i) {
    CNodeOb* c = pParent->GetChild(i);
    // Nodes other than elements do not count towards the limit. An empty strName counts elements
    // of every name.
    if (c->GetNodeType() == CNodeOb::NODE_ELEMENT && (strName.IsEmpty() || c->EleName() == strName)) ++n;
  }
  return n;
}

}  // namespace

// ---- Protected title builders ----------------------------------------------

CNodeOb* CBaseDoc::CreateMeetNode(CNodeOb* pParent, const char* lpszPath, CString strType, int& nFolderNum) {
  return BuildFromPath(this, kMeet, false, pParent, lpszPath, strType, nFolderNum);
}
CNodeOb* CBaseDoc::CreateMeet16Node(CNodeOb* pParent, const char* lpszPath, CString strType, int& nFolderNum) {
  return BuildFromPath(this, kMeet, true, pParent, lpszPath, strType, nFolderNum);
}
CNodeOb* CBaseDoc::CreatePlan16Node(CNodeOb* pParent, CString strPath, CString strType, int& nFolderNum) {
  return BuildFromPath(this, kPlan, true, pParent, strPath, strType, nFolderNum);
}
CNodeOb* CBaseDoc::CreateOthrs16Node(CNodeOb* pParent, CString strPath, CString strType, int& nFolderNum) {
  return BuildFromPath(this, kOthrs, true, pParent, strPath, strType, nFolderNum);
}

// ---- Create, take in, add a list -------------------------------------------

namespace {

// The common course of all the title commands. One makes a single title and List one per path; the
// caller's makeEntry adds the original-file entry, the only part that differs between commands. It
// is built as a temporary for one call and owns nothing.
struct Titles {
  CBaseDoc* doc;
  Kind kind;
  bool dtd03;
  unsigned uKind;


  // UpdateAttNo runs before the views are told, so they draw the finished attributes. nNotify
  // governs only the items-added hint; the selection hint is always sent, with a null node if no
  // title was made.
  void Finish(CNodeOb* pParent, CNodeOb* pSelect, int nNotify) {
    doc->UpdateAttNo(TitleElement(kind), pParent);
    if (nNotify) doc->UpdateAllViews(nullptr, HINT_ITEMS_ADDED, pParent);
    doc->UpdateAllViews(nullptr, HINT_SELECT_NODE, pSelect);
  }

  // Must follow makeEntry: UpdateAttNo works on the original-file elements, which have to exist by
  // then, and the closing node is added after them.
  void Complete(CNodeOb* pTitle) {
    doc->UpdateAttNo(kOrgFileInfo, pTitle);
    AddOtherNode(doc, kind, dtd03, pTitle);
  }

  template <class MakeEntry>
  CNodeOb* One(CNodeOb* pParent, const CString& strTitleSource, bool bTitleAsIs, const CString& strType, int nNotify,
               MakeEntry makeEntry) {
    doc->DocModified(1);
    // The empty name sets no element name for the count. A refusal returns before Finish, so the
    // views get no hint.
    if (!pParent || !CBaseDoc::ChkAddFileCnt(pParent, Limit(kind), CString(), 1)) return nullptr;
    int nFolder = -1;
    CNodeOb* pTitle = nullptr;
    // With bTitleAsIs the name is corrected whole, without GetFileNameNoExt, which is meant for
    // paths.
    if (bTitleAsIs) {
      CString strTitle = strTitleSource;
      CorrectTitle(doc, kind, strTitle);
      // Tests the source, not the corrected text, so an empty name makes no title, just as an
      // empty path makes none in BuildFromPath.
      if (!strTitleSource.IsEmpty()) pTitle = BuildTitle(doc, kind, dtd03, pParent, strTitle, strType, nFolder);
    } else {
      pTitle = BuildFromPath(doc, kind, dtd03, pParent, strTitleSource, strType, nFolder);
    }
    if (pTitle) {
      if (dtd03) pTitle->AddAtt(CString("item_type"), CString("hyoudai"));
      makeEntry(pTitle);
      Complete(pTitle);
    }
    Finish(pParent, pTitle, nNotify);
    return pTitle;
  }

  template <class MakeEntry>
  void List(CNodeOb* pParent, CStringArray* pPaths, const CString& strType, FILEPROGRESSPROC pProc, long lUser,
            CNodeList* pOut, int nNotify, MakeEntry makeEntry) {
    doc->DocModified(1);
    if (!pParent || !pPaths) return;
    // Only for other documents of the dtd03 generation does the limit apply to the title elements
    // alone; otherwise all element children of the parent count.
    CString strCounted = (kind == kOthrs && dtd03) ? CString(TitleElement(kind)) : CString();
    int n = static_cast<int>(pPaths->GetSize());
    int nFolder = -1;
    CNodeOb* pFirst = nullptr;
    CFreeFolderNumbers numbers(pParent);
    // Lives until List returns, so the final Finish still runs inside this scope.
    items::TitleFolderScope folders(pParent);
    // The children counted once; each title adds one.
    int nCount = CountChildren(pParent, strCounted);
    for (int i = 0; i < n; ++i) {
      // The running count avoids recounting the children for each file; ChkAddFileCnt is asked
      // only once the limit is reached. A plan parent with 357 children takes two files without
      // asking, and the third finds 359 and asks.
      if (nCount >= Limit(kind) && !CBaseDoc::ChkAddFileCnt(pParent, Limit(kind), strCounted, 1)) break;
      // The first title goes in with -1, as in One; later ones start from the number the previous
      // title got.
      if (i > 0) nFolder = numbers.NextFree(nFolder);
      CNodeOb* pTitle = BuildFromPath(doc, kind, dtd03, pParent, pPaths->GetAt(i), strType, nFolder);
      if (!pTitle) continue;
      ++nCount;
      numbers.Use(nFolder);
      // The first new title, not the last, is selected at the end.
      if (!pFirst) pFirst = pTitle;
      if (dtd03) pTitle->AddAtt(CString("item_type"), CString("hyoudai"));
      // A failed entry ends the whole list, not just this file. Titles made before it stay, and
      // Finish still runs for them.
      if (!makeEntry(pTitle, pPaths->GetAt(i))) {
        AfxMessageBox("ｵﾘｼﾞﾅﾙﾌｧｲﾙの取り込みに失敗しました。", MB_OK);
        break;
      }
      Complete(pTitle);
      if (pOut) pOut->AddTail(pTitle);
      // Integer percentage of the files before this one: four files report 0, 25, 50 and 75.
      if (pProc) pProc(lUser, i * 100 / n);
    }
    Finish(pParent, pFirst, nNotify);
  }
};

}  // namespace

// Create: a title from the file name and a new empty original file.
void CBaseDoc::CreateMeetHyodai(CNodeOb* p, CString f, CString& out, CString t, int nNotify, unsigned int k) {
  // The lambda may capture by reference because One calls it before returning. It runs only if a
  // title was built, so otherwise out keeps the caller's value.
  Titles{this, kMeet, false, k}.One(p, f, false, t, nNotify, [&](CNodeOb* h) { CreateMeetOrgFile(h, f, out, k); });
}
void CBaseDoc::CreatePlanHyodai(CNodeOb* p, CString f, CString& out, CString t, int nNotify, unsigned int k) {
  Titles{this, kPlan, false, k}.One(p, f, false, t, nNotify, [&](CNodeOb* h) { CreatePlanOrgFile(h, f, out, k); });
}
void CBaseDoc::CreateOthrsHyodai(CNodeOb* p, CString f, CString& out, CString t, int nNotify, unsigned int k) {
  Titles{this, kOthrs, false, k}.One(p, f, false, t, nNotify, [&](CNodeOb* h) {
    // Kind 2 keeps this generation's title but takes its entry from the Mekan16 function.
    // AddOthrsHyodai makes the same switch, so the two must change together.
    if (k == 2)
      CreateMekan16OrgFile(h, f, out, 1);
    else
      CreateOthrsOrgFile(h, f, out, k);
  });
}
void CBaseDoc::CreateMeet16Hyodai(CNodeOb* p, CString f, CString& out, CString t, int nNotify) {
  // The entry functions of this generation take no kind number, hence the fixed 0.
  Titles{this, kMeet, true, 0}.One(p, f, false, t, nNotify, [&](CNodeOb* h) { CreateMeet16OrgFile(h, f, out); });
}
void CBaseDoc::CreatePlan16Hyodai(CNodeOb* p, CString f, CString& out, CString t, int nNotify) {
  Titles{this, kPlan, true, 0}.One(p, f, false, t, nNotify, [&](CNodeOb* h) { CreatePlan16OrgFile(h, f, out); });
}
void CBaseDoc::CreateOthrs16Hyodai(CNodeOb* p, CString f, CString& out, CString t, int nNotify) {
  Titles{this, kOthrs, true, 0}.One(p, f, false, t, nNotify, [&](CNodeOb* h) { CreateOthrs16OrgFile(h, f, out); });
}

// Take in: a title from the new name and the chosen file stored under it.
CNodeOb* CBaseDoc::TempMeetHyodai(CNodeOb* p, CString n, CString s, CString& out, CString t, int nNotify,
                                  unsigned int k) {
  // n serves twice, as source of the title and as the name handed on for the stored file; s is the
  // chosen file.
  return Titles{this, kMeet, false, k}.One(p, n, false, t, nNotify,
                                           [&](CNodeOb* h) { AddMeetOrgFile(h, s, out, n, k); });
}
CNodeOb* CBaseDoc::TempPlanHyodai(CNodeOb* p, CString n, CString s, CString& out, CString t, int nNotify,
                                  unsigned int k) {
  // Here and in TempOthrsHyodai the name is used as it stands (true); the other Temp functions
  // pass it through GetFileNameNoExt.
  return Titles{this, kPlan, false, k}.One(p, n, true, t, nNotify,
                                           [&](CNodeOb* h) { AddPlanOrgFile(h, s, out, n, k); });
}
CNodeOb* CBaseDoc::TempOthrsHyodai(CNodeOb* p, CString n, CString s, CString& out, CString t, int nNotify,
                                   unsigned int) {
  // The caller's kind number is ignored: this command works with kind 3 throughout.
  return Titles{this, kOthrs, false, 3}.One(p, n, true, t, nNotify,
                                            [&](CNodeOb* h) { AddOthrsOrgFile(h, s, out, n, 3); });
}
CNodeOb* CBaseDoc::TempMeet16Hyodai(CNodeOb* p, CString n, CString s, CString& out, CString t, int nNotify) {
  return Titles{this, kMeet, true, 0}.One(p, n, false, t, nNotify,
                                          [&](CNodeOb* h) { AddMeet16OrgFile(h, s, out, n); });
}
CNodeOb* CBaseDoc::TempPlan16Hyodai(CNodeOb* p, CString n, CString s, CString& out, CString t, int nNotify) {
  return Titles{this, kPlan, true, 0}.One(p, n, false, t, nNotify,
                                          [&](CNodeOb* h) { AddPlan16OrgFile(h, s, out, n); });
}
CNodeOb* CBaseDoc::TempOthrs16Hyodai(CNodeOb* p, CString n, CString s, CString& out, CString t, int nNotify) {
  return Titles{this, kOthrs, true, 0}.One(p, n, false, t, nNotify,
                                           [&](CNodeOb* h) { AddOthrs16OrgFile(h, s, out, n); });
}

// Add a list: one title per chosen file.
void CBaseDoc::AddMeetHyodai(CNodeOb* p, CStringArray* a, CString t, FILEPROGRESSPROC f, long u, CNodeList* o,
                             int nNotify, unsigned int k) {
  // A null entry becomes false, which stops List. The resulting path is dropped, and the empty
  // CString means that no new name is given.
  Titles{this, kMeet, false, k}.List(p, a, t, f, u, o, nNotify, [&](CNodeOb* h, const CString& s) {
    CString out;
    return AddMeetOrgFile(h, s, out, CString(), k) != nullptr;
  });
}
void CBaseDoc::AddPlanHyodai(CNodeOb* p, CStringArray* a, CString t, FILEPROGRESSPROC f, long u, CNodeList* o,
                             int nNotify, unsigned int k) {
  Titles{this, kPlan, false, k}.List(p, a, t, f, u, o, nNotify, [&](CNodeOb* h, const CString& s) {
    CString out;
    return AddPlanOrgFile(h, s, out, CString(), k) != nullptr;
  });
}
void CBaseDoc::AddOthrsHyodai(CNodeOb* p, CStringArray* a, CString t, FILEPROGRESSPROC f, long u, CNodeList* o,
                              int nNotify, unsigned int k) {
  Titles{this, kOthrs, false, k}.List(p, a, t, f, u, o, nNotify, [&](CNodeOb* h, const CString& s) {
    CString out;
    // The same switch on kind 2 as in CreateOthrsHyodai.
    return (k == 2 ? AddMekan16OrgFile(h, s, out, CString(), 1) : AddOthrsOrgFile(h, s, out, CString(), k)) != nullptr;
  });
}
void CBaseDoc::AddMeet16Hyodai(CNodeOb* p, CStringArray* a, CString t, FILEPROGRESSPROC f, long u, CNodeList* o,
                               int nNotify) {
  Titles{this, kMeet, true, 0}.List(p, a, t, f, u, o, nNotify, [&](CNodeOb* h, const CString& s) {
    CString out;
    return AddMeet16OrgFile(h, s, out, CString()) != nullptr;
  });
}
void CBaseDoc::AddPlan16Hyodai(CNodeOb* p, CStringArray* a, CString t, FILEPROGRESSPROC f, long u, CNodeList* o,
                               int nNotify) {
  Titles{this, kPlan, true, 0}.List(p, a, t, f, u, o, nNotify, [&](CNodeOb* h, const CString& s) {
    CString out;
    return AddPlan16OrgFile(h, s, out, CString()) != nullptr;
  });
}
void CBaseDoc::AddOthrs16Hyodai(CNodeOb* p, CStringArray* a, CString t, FILEPROGRESSPROC f, long u, CNodeList* o,
                                int nNotify) {
  // The one combination in which List counts only その他資料情報 children, so other elements under the
  // parent do not use up the 359.
  Titles{this, kOthrs, true, 0}.List(p, a, t, f, u, o, nNotify, [&](CNodeOb* h, const CString& s) {
    CString out;
    return AddOthrs16OrgFile(h, s, out, CString()) != nullptr;
  });
}
