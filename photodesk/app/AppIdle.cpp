// The idle refresh of the box trees: captions with photo counts, the counts
// on the photo view's tabs and the marks of boxes other users work in.
#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>

#include <map>
#include <vector>

#include "ExtView.h"
#include "LeftView.h"
#include "MainOption.h"
#include "PhotoHolders.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"

namespace {

struct CaptionRefresh {
  CQvDBMainDoc* pDoc;
  CConstruction* pCon;
  CTreeCtrl* pTree;
  int nMode;           // TREEDSPMODE
  BOOL bOnlyModified;  // after another user's notice: marked boxes only
  CString strKey;      // classification of the own counts

  CString BoxName(CCabinet* pCab) {
    if (pCab->IsRootCab() && pCab->ItemCon()) return pCab->ItemCon()->Name();
    return pCab->Name();
  }
  BOOL NeedsCaption(CCabinet* pCab) {
    if (pCab->IsTrashBox()) return FALSE;
    if (pCab->GetModify()) return TRUE;
    return !bOnlyModified && pCab->ItemCon() && pCab->ItemCon()->IsNoFilling();
  }
  // Own counts of all photos read for the whole tree at once (see Read);
  // a box not in it is counted by itself.
  std::map<int, int> counted;

  // Whether the box's own count is of all its photos, not of one class.
  BOOL CountsAll(CCabinet* pCab) {
    return (pCab->ItemCon() && pCab->ItemCon()->IsNoFilling()) || strKey.IsEmpty();
  }
  int OwnCount(CCabinet* pCab) {
    if (!CountsAll(pCab)) return pCab->CountPartPic(strKey);
    auto it = counted.find((int)pCab->ID());
    return it != counted.end() ? it->second : pCab->CountPicture();
  }
  // The boxes below h whose own count of all photos the walk asks for.
  void Wanted(HTREEITEM h, std::vector<long>& boxes) {
    for (; h; h = pTree->GetNextSiblingItem(h)) {
      CCabinet* pCab = pCon->FindByID((int)pTree->GetItemData(h));
      if (pCab && CountsAll(pCab) && (nMode != 0 || NeedsCaption(pCab))) boxes.push_back(pCab->ID());
      Wanted(pTree->GetChildItem(h), boxes);
    }
  }
  // The own counts the walk needs, with one statement rather than one for
  // each box.
  void Read() {
    std::vector<long> boxes;
    Wanted(pTree->GetRootItem(), boxes);
    CPicCountMap read;
    if (boxes.size() < 2 || !pCon->CountBoxPictures(boxes, read)) return;
    counted.clear();
    for (long box : boxes) {
      int n = 0;
      counted[(int)box] = read.Lookup((int)box, n) ? n : 0;
    }
  }
  void Own(HTREEITEM h) {
    for (; h; h = pTree->GetNextSiblingItem(h)) {
      CCabinet* pCab = pCon->FindByID((int)pTree->GetItemData(h));
      if (pCab) {
        if (NeedsCaption(pCab)) {
          CString text;
          text.Format("%s (%d)", (LPCTSTR)BoxName(pCab), OwnCount(pCab));
          pTree->SetItemText(h, text);
        }
        pCab->SetModify(0);
      }
      Own(pTree->GetChildItem(h));
    }
  }
  // Returns whether the item or one below it was rewritten; sum is the
  // subtree count.
  BOOL Sum(HTREEITEM h, int& sum) {
    sum = 0;
    CCabinet* pCab = pCon->FindByID((int)pTree->GetItemData(h));
    BOOL childChanged = FALSE;
    int children = 0;
    for (HTREEITEM c = pTree->GetChildItem(h); c; c = pTree->GetNextSiblingItem(c)) {
      int s = 0;
      if (Sum(c, s)) childChanged = TRUE;
      children += s;
    }
    if (!pCab) {
      sum = children;
      return childChanged;
    }
    BOOL rewrite = (NeedsCaption(pCab) || childChanged) && !pCab->IsTrashBox();
    int own = OwnCount(pCab);
    if (pTree->GetItemText(h) != BoxName(pCab) && pDoc)
      sum = pDoc->CountPicturesByClass((int)pCab->ID(), strKey);
    else
      sum = children + own;
    if (rewrite) {
      CString text;
      if (nMode == 2)
        text.Format("%s [%d](%d)", (LPCTSTR)BoxName(pCab), sum, own);
      else
        text.Format("%s [%d]", (LPCTSTR)BoxName(pCab), sum);
      pTree->SetItemText(h, text);
    }
    pCab->SetModify(0);
    return rewrite;
  }
  void Run() {
    Read();
    for (HTREEITEM h = pTree->GetRootItem(); h; h = pTree->GetNextSiblingItem(h)) {
      if (nMode == 0) {
        Own(h);
        // Own() walks siblings itself.
        break;
      }
      int s = 0;
      Sum(h, s);
    }
    pCon->SetModify(0);
  }
};

CString CurrentKey(CQvDBMainDoc* pDoc) {
  if (!pDoc || pDoc->m_aryTabs.GetSize() == 0) return CString();
  return pDoc->m_strCurTabKey;
}

}  // namespace

void CQvDBMainApp::RefreshCabCaptions(CTreeCtrl* pTree, CConstruction* pCon) {
  if (!pTree || !pCon) return;
  CWaitCursor wait;
  CaptionRefresh r{GetMainDoc(), pCon, pTree, MainOption.m_nTreeDspMode, FALSE, CurrentKey(GetMainDoc())};
  r.Run();
}

void CQvDBMainApp::RefreshChangedCaptions(CTreeCtrl* pTree, CConstruction* pCon) {
  if (!pTree || !pCon) return;
  CaptionRefresh r{GetMainDoc(), pCon, pTree, MainOption.m_nTreeDspMode, TRUE, CurrentKey(GetMainDoc())};
  r.Run();
}

static BOOL InList(const CDWordArray& list, DWORD v) {
  for (INT_PTR i = 0; i < list.GetSize(); i++)
    if (list[i] == v) return TRUE;
  return FALSE;
}

void CQvDBMainApp::UpdateAccessMarks(CTreeCtrl* pTree, CConstruction* pCon, int bMainTree) {
  if (!pTree || !pCon || !g_pDBSystem) return;
  int base = bMainTree ? 0 : 5;
  int normal = bMainTree ? 0 : 9, selected = bMainTree ? 1 : 10;
  CDWordArray used, sources, targets;
  long con = bMainTree ? pCon->ID() : -1;
  g_pDBSystem->GetOtherUserAccessCab(con, used);
  g_pDBSystem->GetMoveCab(pCon->ID(), sources, targets);
  // Boxes holding a photo another user has open carry the same mark, so
  // that a deletion or move is seen to be refused before it is tried; they
  // do not make the box read-only for this user.
  CDWordArray held;
  if (bMainTree) held.Copy(HeldBoxes());
  BOOL editable = GetTreeBkColor(*pTree) != ::GetSysColor(COLOR_BTNFACE);
  CQvDBMainDoc* pDoc = GetMainDoc();
  BOOL currentUsed = FALSE;
  for (HTREEITEM h = pTree->GetFirstVisibleItem(); h; h = pTree->GetNextVisibleItem(h)) {
    DWORD nCab = (DWORD)pTree->GetItemData(h);
    CCabinet* pCab = pCon->FindByID((int)nCab);
    if (!pCab || pCab->IsTrashBox()) continue;
    int image = -1, sel = -1;
    pTree->GetItemImage(h, image, sel);
    int want = -1;
    if (InList(used, nCab) && editable) {
      want = base + 6;
      if (pDoc && (int)nCab == pDoc->m_nCurCab) currentUsed = TRUE;
    } else if (InList(held, nCab) && editable) {
      want = base + 6;
    } else if (InList(sources, nCab)) {
      want = base + 7;
    } else if (InList(targets, nCab)) {
      want = base + 8;
    }
    if (want >= 0) {
      if (image != want) pTree->SetItemImage(h, want, want);
    } else if (image == base + 6 || image == base + 7 || image == base + 8) {
      pTree->SetItemImage(h, normal, selected);
      CDBSystem::SetOtherAccessMode(0);
    }
  }
  if (currentUsed) CDBSystem::SetOtherAccessMode(1);
}

BOOL CQvDBMainApp::OnIdle(LONG lCount) {
  if (m_bStarted && lCount == 0) {
    try {
      CQvDBMainDoc* pDoc = GetMainDoc();
      if (pDoc) {
        CLeftView* pLeft = pDoc->GetLeftView();
        if (pLeft) pLeft->UpdateTrashImage();
        CConstruction* pCon = pDoc->m_pCon;
        if (pCon && pLeft) {
          if (pCon->GetModify())
            RefreshCabCaptions(&pLeft->GetTreeCtrl(), pCon);
          else
            UpdateAccessMarks(&pLeft->GetTreeCtrl(), pCon, 1);
        }
        CExtView* pExt = pDoc->GetExtView();
        if (pExt && pCon) {
          CConstruction* pNo = pCon->GetNoFilling();
          if (pNo) {
            if (pNo->GetModify())
              RefreshCabCaptions(&pExt->GetTreeCtrl(), pNo);
            else
              UpdateAccessMarks(&pExt->GetTreeCtrl(), pNo, 0);
          }
        }
        CQvDBMainView* pView = pDoc->GetMainView();
        CTabCtrl* pTab = pView ? pView->GetTabCtrl() : nullptr;
        for (int i = 0; pTab && i < pDoc->m_aryTabs.GetSize() && i < pTab->GetItemCount(); i++) {
          TABITEM* t = pDoc->m_aryTabs[i];
          if (t->strCaption.IsEmpty()) continue;
          // The tab of every class (empty key) counts all photos of the box.
          const char* key = t->strKey.IsEmpty() ? nullptr : (LPCTSTR)t->strKey;
          int count = pCon ? pCon->CountPicture(pDoc->m_nCurCab, key, nullptr) : 0;
          CString want;
          want.Format("%s(%d)", (LPCTSTR)t->strCaption, count);
          char buf[101] = {0};
          TCITEM item;
          memset(&item, 0, sizeof item);
          item.mask = TCIF_TEXT;
          item.pszText = buf;
          item.cchTextMax = 100;
          pTab->GetItem(i, &item);
          if (want != buf) {
            item.pszText = (LPSTR)(LPCTSTR)want;
            pTab->SetItem(i, &item);
          }
        }
      }
    } catch (CDBException* e) {
      e->Delete();
    }
  }
  return CWinApp::OnIdle(lCount);
}
