// Drawing, 仕様書 and other-document drawing items with their files.
#include "BaseDoc.h"
#include "DocUtil.h"
#include "ItemFiles.h"

#include <NodeOb.h>

#include <cstdlib>

namespace {

// Adds items with their files to the tree in three ways: creating an empty file, taking in one
// file, or copying in a list. Each way checks the owner's limit, finds the owner's folder, tests
// that the destination lies inside the construction, settles a name clash, writes the file and
// only then builds the node. A refused or failed file therefore leaves no node behind. The macros
// at the end bind the document's public methods to these shared functions, with the item kind as
// the only difference.
const char kDrawInfo[] = "図面情報";

// The order matters: IsDrawing takes every value up to kDrawingf03 as a drawing, so a new kind of
// another sort must come after it.
enum ItemKind { kDrawings02, kDrawingf02, kDrawings03, kDrawingf03, kSpec, kOthrsDraw };

bool IsDrawing(ItemKind k) { return k <= kDrawingf03; }
int Limit(ItemKind k) { return IsDrawing(k) ? 9999 : 359; }

// The number a drawing item gets: the digits of a standard drawing file name,
// else the next after the owner's highest.
void SetDrawNumber(CNodeOb* pItem, const CString& strNameForNumber, int nNext) {
  if (!pItem) return;
  int n = nNext;
  // For C0PL0123 the three digits from position 4 are "012", stored as 12. A standard name thus
  // overrides the running number, even if another drawing already has it.
  if (ChkeckDrawingFile(strNameForNumber)) n = atoi(GetFileNameNoExt(strNameForNumber).Mid(4, 3));
  if (n < 0) return;
  CString s;
  s.Format("%d", n);
  pItem->SetChildText("図面番号", s);
}

// The name parts come from the source file, while file_path comes from strOut, where the copy
// lies. The number is stored with its zeros, such as "012", because SetDrawNumber isn't run for
// this kind.
CNodeOb* BuildOthrsDraw(CBaseDoc* pDoc, CNodeOb* pOwner, const CString& strOut, const CString& strSrc) {
  CNodeOb* pItem = pOwner->AddChild(kDrawInfo);
  char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
  _splitpath(strSrc, drive, dir, name, ext);
  CString strFile = CString(name) + ext;
  if (ChkeckDrawingFile(strFile)) {
    strFile.MakeUpper();
    CNodeOb* p = items::AddText(pItem, "図面ファイル名", strFile);
    p->AddAtt(CString("ライフサイクル"), strFile.Mid(0, 1));
    p->AddAtt(CString("整理番号"), strFile.Mid(1, 1));
    p->AddAtt(CString("図面種類"), strFile.Mid(2, 2));
    p->AddAtt(CString("改定履歴"), strFile.Mid(7, 1));
    items::AddText(pItem, "図面番号", strFile.Mid(4, 3));
  } else {
    pItem->AddChild("図面ファイル名");
    pItem->AddChild("図面番号");
  }
  pItem->AddAtt(CString("item_type"), CString("file"));
  items::AddText(pItem, "file_path", pDoc->CreateDlvPathName(strOut, pOwner, 0));
  return pItem;
}

CNodeOb* BuildItem(CBaseDoc* pDoc, ItemKind kind, CNodeOb* pOwner, const CString& strOut, const CString& strSrc) {
  // The last argument follows each builder's own convention: CreateDrawNode tests the lowest bit,
  // so 1 and 2 differ, while CreateDraw16Node tests for nonzero, so drawingf needs 0.
  switch (kind) {
    case kDrawings02:
      return pDoc->CreateDrawNode(pOwner, strOut, "DRAWINGS", 1);
    case kDrawingf02:
      return pDoc->CreateDrawNode(pOwner, strOut, "DRAWINGF", 2);
    case kDrawings03:
      return pDoc->CreateDraw16Node(pOwner, strOut, "DRAWINGS", 1);
    case kDrawingf03:
      return pDoc->CreateDraw16Node(pOwner, strOut, "DRAWINGF", 0);
    case kOthrsDraw:
      return BuildOthrsDraw(pDoc, pOwner, strOut, strSrc);
    case kSpec:
    default: {
      CNodeOb* pItem = pOwner->AddChild(kDrawInfo);
      pItem->AddAtt(CString("item_type"), CString("file"));
      items::AddText(pItem, "file_path", pDoc->CreateDlvPathName(strOut, pOwner, 0));
      return pItem;
    }
  }
}

CString OwnerFolder(CBaseDoc* pDoc, CNodeOb* pOwner) {
  CString strFolder = pDoc->GetFileDirectory(pOwner, 0);
  if (strFolder.IsEmpty()) return strFolder;
  // The folder is tested through a made-up file name in it; no file "x" is created. Callers take
  // an empty result as a reason to stop.
  if (!items::InsideConstruction(pDoc, strFolder + "\\x", pOwner->GetXmlNodePath())) return CString();
  return strFolder;
}

void Finish(CBaseDoc* pDoc, ItemKind kind, CNodeOb* pOwner, CNodeOb* pSelect, int nNotify) {
  // Renumbering comes before the hints so that the views read the final numbers.
  pDoc->UpdateAttNo(kDrawInfo, pOwner);
  if (nNotify) pDoc->UpdateAllViews(nullptr, HINT_ITEMS_ADDED, pOwner);
  // Sent for drawings even when nNotify is 0. After a list in which nothing was added pSelect is
  // null.
  if (IsDrawing(kind)) pDoc->UpdateAllViews(nullptr, HINT_SELECT_NODE, pSelect);
}

void CreateItem(CBaseDoc* pDoc, ItemKind kind, CNodeOb* pOwner, const CString& strFileName, CString& strOut,
                int nNotify) {
  pDoc->DocModified(1);
  // Also the guard for a null owner, for which ChkAddFileCnt returns 0; OwnerFolder would use the
  // pointer unchecked. The count takes in every element child of the owner, not just the drawings.
  if (!CBaseDoc::ChkAddFileCnt(pOwner, Limit(kind), CString(), 1)) return;
  CString strFolder = OwnerFolder(pDoc, pOwner);
  if (strFolder.IsEmpty() || strFileName.IsEmpty()) return;
  int nHighest = IsDrawing(kind) ? pDoc->GetLastDrawNumber(pOwner) : 0;
  strOut.Format("%s\\%s", static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(strFileName));
  // Tested before ResolveClash and the file creation, so a name that leads out of the construction
  // touches no file; strOut is emptied to tell the caller.
  if (!items::InsideConstruction(pDoc, strOut, strFileName)) {
    strOut.Empty();
    return;
  }
  int nClash = items::ResolveClash(strOut);
  if (nClash == -1) {
    strOut.Empty();
    return;
  }
  if (!items::CreateEmptyFile(strOut)) {
    AfxMessageBox("ﾌｧｲﾙの作成に失敗しました。", MB_OK);
    return;
  }
  // On 1 the file has been written but no item is added, and neither renumbering nor hints follow.
  if (nClash == 1) return;
  CNodeOb* pItem = BuildItem(pDoc, kind, pOwner, strOut, strOut);
  if (IsDrawing(kind)) SetDrawNumber(pItem, strFileName, nHighest + 1);
  Finish(pDoc, kind, pOwner, pItem, nNotify);
}

CNodeOb* TakeInItem(CBaseDoc* pDoc, ItemKind kind, CNodeOb* pOwner, const CString& strNewName, const CString& strSrc,
                    CString& strOut, int nNotify) {
  pDoc->DocModified(1);
  // This runs before strOut is cleared, so when the limit is reached the caller's strOut keeps its
  // earlier value.
  if (!CBaseDoc::ChkAddFileCnt(pOwner, Limit(kind), CString(), 1)) return nullptr;
  strOut.Empty();
  CString strFolder = OwnerFolder(pDoc, pOwner);
  if (strFolder.IsEmpty() || strSrc.IsEmpty()) return nullptr;
  int nHighest = IsDrawing(kind) ? pDoc->GetLastDrawNumber(pOwner) : 0;
  strOut = pDoc->CreateDestPathName(strSrc, strFolder, strNewName);
  if (strOut.IsEmpty() || !items::InsideConstruction(pDoc, strOut, strNewName.IsEmpty() ? strSrc : strNewName)) {
    strOut.Empty();
    return nullptr;
  }
  int nClash = items::ResolveClash(strOut);
  if (nClash == -1) {
    strOut.Empty();
    return nullptr;
  }
  if (!items::CopyIn(strSrc, strOut)) {
    AfxMessageBox("ﾌｧｲﾙの取り込みに失敗しました。", MB_OK);
    return nullptr;
  }
  if (nClash == 1) return nullptr;
  CNodeOb* pItem = BuildItem(pDoc, kind, pOwner, strOut, strSrc);
  // The number is read from the source's name even if strNewName gave the copy another one;
  // otherwise it is the highest plus one.
  if (IsDrawing(kind)) SetDrawNumber(pItem, GetFileNameNoExt(strSrc), nHighest + 1);
  Finish(pDoc, kind, pOwner, pItem, nNotify);
  return pItem;
}

void AddItems(CBaseDoc* pDoc, ItemKind kind, CNodeOb* pOwner, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser,
              CNodeList* pOut, int nNotify) {
  pDoc->DocModified(1);
  if (!pOwner || !pPaths) return;
  int n = static_cast<int>(pPaths->GetSize());
  CString strFolder = OwnerFolder(pDoc, pOwner);
  if (strFolder.IsEmpty()) return;
  // Read once before the loop, because the numbers below are counted from this base.
  int nHighest = IsDrawing(kind) ? pDoc->GetLastDrawNumber(pOwner) : 0;
  CNodeOb* pFirst = nullptr;
  for (int i = 0; i < n; ++i) {
    // Checked again for each file since the count grows with every added item. Reaching the limit
    // ends the loop, but Finish still runs for those added.
    if (!CBaseDoc::ChkAddFileCnt(pOwner, Limit(kind), CString(), 1)) break;
    CString strSrc = pPaths->GetAt(i);
    CString strDest = pDoc->CreateDestPathName(strSrc, strFolder, "");
    if (strDest.IsEmpty() || !items::InsideConstruction(pDoc, strDest, strSrc)) continue;
    int nClash = items::ResolveClash(strDest);
    if (nClash == -1) continue;
    if (!items::CopyIn(strSrc, strDest)) {
      AfxMessageBox("ﾌｧｲﾙの取り込みに失敗しました。", MB_OK);
      return;  // what was added stays, without renumbering or hints
    }
    if (nClash == 1) continue;
    CNodeOb* pItem = BuildItem(pDoc, kind, pOwner, strDest, strSrc);
    if (pItem) {
      if (!pFirst) pFirst = pItem;
      if (pOut) pOut->AddTail(pItem);
      // The number follows the position in the list: with a highest of 5, the files at 0, 1 and 2
      // get 6, 7 and 8. If the second is skipped, the third still gets 8.
      if (IsDrawing(kind)) SetDrawNumber(pItem, GetFileNameNoExt(strSrc), nHighest + i + 1);
    }
    // Four files report 0, 25, 50 and 75, so 100 is never sent; skipped files report nothing.
    // Inside the loop n is at least 1, which rules out a division by zero.
    if (pProc) pProc(lUser, i * 100 / n);
  }
  Finish(pDoc, kind, pOwner, pFirst, nNotify);
}

}  // namespace

// The unnamed CString parameter is accepted to fit the declared signature and isn't used; the same
// holds for the two macros below.
#define ITEM_CREATE(Name, K)                                                                          \
  void CBaseDoc::Name(CNodeOb* pOwner, CString strFileName, CString& strOut, CString, int nNotify) { \
    CreateItem(this, K, pOwner, strFileName, strOut, nNotify);                                        \
  }
ITEM_CREATE(CreateDrawings, kDrawings02)
ITEM_CREATE(CreateDrawingf, kDrawingf02)
ITEM_CREATE(CreateDrawings16, kDrawings03)
ITEM_CREATE(CreateDrawingf16, kDrawingf03)
ITEM_CREATE(CreateSpecFiles, kSpec)

#define ITEM_TEMP(Name, K)                                                                                     \
  CNodeOb* CBaseDoc::Name(CNodeOb* pOwner, CString strNewName, CString strSrc, CString& strOut, CString,        \
                          int nNotify) {                                                                       \
    return TakeInItem(this, K, pOwner, strNewName, strSrc, strOut, nNotify);                                   \
  }
ITEM_TEMP(TempDrawings, kDrawings02)
ITEM_TEMP(TempDrawingf, kDrawingf02)
ITEM_TEMP(TempDrawings16, kDrawings03)
ITEM_TEMP(TempDrawingf16, kDrawingf03)
ITEM_TEMP(TempSpecFiles, kSpec)

#define ITEM_ADD(Name, K)                                                                                     \
  void CBaseDoc::Name(CNodeOb* pOwner, CStringArray* pPaths, CString, FILEPROGRESSPROC pProc, long lUser,       \
                      CNodeList* pOut, int nNotify) {                                                         \
    AddItems(this, K, pOwner, pPaths, pProc, lUser, pOut, nNotify);                                           \
  }
ITEM_ADD(AddDrawings, kDrawings02)
ITEM_ADD(AddDrawingf, kDrawingf02)
ITEM_ADD(AddDrawings16, kDrawings03)
ITEM_ADD(AddDrawingf16, kDrawingf03)
ITEM_ADD(AddSpecFiles, kSpec)
ITEM_ADD(AddOthrsDrawFiles, kOthrsDraw)
