// Drawings that share a drawing file name within one binder.
#include "DrawFallOnChk.h"

#include "NodeOb.h"

namespace {
const char kDrawing[] = "図面情報";
const char kDrawFileName[] = "図面ファイル名";

CString DrawFileName(CNodeOb* pDrawing) {
  CString s;
  pDrawing->GetChildText(CString(kDrawFileName), &s);
  return s;
}
}  // namespace

// ---------------------------------------------------------------------------
// CDrawFallOnList

CDrawFallOnList::CDrawFallOnList() : CPtrList(10) {}

CDrawFallOnList::~CDrawFallOnList() { RemoveAll(1); }

void CDrawFallOnList::AddTail(CNodeList* pGroup) {
  if (pGroup) CPtrList::AddTail(pGroup);
}

CNodeList* CDrawFallOnList::GetObjectA(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetSize()) return nullptr;
  return static_cast<CNodeList*>(GetAt(FindIndex(nIndex)));
}

void CDrawFallOnList::RemoveAll(int nDelete) {
  if (nDelete == 1)
    for (POSITION pos = GetHeadPosition(); pos;) delete static_cast<CNodeList*>(GetNext(pos));
  CPtrList::RemoveAll();
}

void CDrawFallOnList::RemoveAt(int nIndex, int nDelete) {
  if (nIndex < 0 || nIndex >= GetSize()) return;
  RemoveAt(FindIndex(nIndex), nDelete);
}

void CDrawFallOnList::RemoveAt(POSITION pos, int nDelete) {
  if (!pos) return;
  if (nDelete == 1) delete static_cast<CNodeList*>(GetAt(pos));
  CPtrList::RemoveAt(pos);
}

// ---------------------------------------------------------------------------
// CDrawFallOnChk

CDrawFallOnChk::CDrawFallOnChk() = default;
CDrawFallOnChk::~CDrawFallOnChk() = default;

int CDrawFallOnChk::CheckStart(CNodeOb* pBinder, CDrawFallOnList* pGroups) {
  if (!pGroups) return 0;
  // The groups of an earlier run are the list's own; their drawings are not.
  pGroups->RemoveAll(1);
  if (!pBinder) return 0;
  CNodeList drawings(0);
  pBinder->GetChildNodes(kDrawing, &drawings);
  SearchDrawOb(&drawings, pGroups);
  return 0;
}

void CDrawFallOnChk::SearchDrawOb(CNodeList* pDrawings, CDrawFallOnList* pGroups) {
  // Each pass takes the first drawing left and pulls every later drawing of
  // the same name out of the working list with it.
  while (pDrawings->GetSize() > 1) {
    CNodeOb* pHead = pDrawings->GetObjectA(0);
    CString strName = DrawFileName(pHead);
    CNodeList* pGroup = nullptr;
    for (int i = 1; i < pDrawings->GetSize();) {
      CNodeOb* pOther = pDrawings->GetObjectA(i);
      if (DrawFileName(pOther) == strName) {
        if (!pGroup) pGroup = new CNodeList(0);
        pGroup->AddTail(pOther);
        pDrawings->RemoveAt(i, 0);
      } else {
        ++i;
      }
    }
    pDrawings->RemoveAt(0, 0);
    if (pGroup) {
      pGroup->AddHead(pHead);
      pGroups->AddTail(pGroup);
    }
  }
}
