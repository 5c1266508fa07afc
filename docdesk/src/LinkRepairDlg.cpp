// The broken-link repair list and its file chooser.
#include "LinkRepairDlg.h"

#include <NodeOb.h>
#include <SmallDlgs.h>
#include <win/codepage.h>
#include <win/pathmap.h>

namespace {

// The message map below repeats 1005, 1006 and 25140 as literals, so changing one of these ids
// means changing it there as well.
const UINT kListId = 1005;
const UINT kDeleteId = 1006;
const UINT kChangeId = 25140;
const UINT kIconId = 25014;

}  // namespace

// ---- CNoLinkFileCngDlg ------------------------------------------------------------

IMPLEMENT_DYNAMIC(CNoLinkFileCngDlg, CFileDialog)

CNoLinkFileCngDlg::CNoLinkFileCngDlg(CWnd* pParent)
    : CFileDialog(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                  "すべてのファイル|*.*|Microsoft Excel(*.xls)|*.xls|Microsoft Word(*doc)|*.doc|Adobe PDF(*.pdf)|*.pdf|"
                  "AutoCAD Drawing(*.dwg)|*.dwg|AutoCAD Interchange File(*.dxf)|*.dxf|ﾃｷｽﾄﾌｧｲﾙ(*.txt)|*.txt|",
                  pParent) {
  // The base class is built with FALSE, as a save-type chooser, so the title and the button text
  // are replaced to present it as changing a link.
  m_ofn.lpstrTitle = "ﾌｧｲﾙのﾘﾝｸ先変更";
  SetControlText(IDOK, "変更");
}

// ---- CLinkRepairDlg -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLinkRepairDlg, edeldoc::CSizingDlg)
  ON_WM_SIZE()
  ON_WM_SIZING()
  ON_BN_CLICKED(25140, OnChange)
  ON_BN_CLICKED(1006, OnDelete)
  ON_NOTIFY(LVN_ITEMCHANGED, 1005, OnItemChanged)
  ON_NOTIFY(NM_DBLCLK, 1005, OnDblClk)
  ON_NOTIFY(NM_CUSTOMDRAW, 1005, OnCustomDraw)
END_MESSAGE_MAP()

CLinkRepairDlg::CLinkRepairDlg(docdesk::NoLinkList* pList, CWnd* pParent)
    : edeldoc::CSizingDlg(IDD, pParent), m_pList(pList), m_MinSize(0, 0) {}

// Nothing is cached: the file is looked up again for each cell painted and again in OnOK, so a row
// loses its red as soon as its entry leads to a file. A null entry counts as not broken.
bool CLinkRepairDlg::IsBroken(const docdesk::NoLinkEntry* pEntry) {
  if (!pEntry) return false;
  // A file the user chose is taken where it is; the archive's own paths
  // must lead to a regular file inside the data folder.
  if (pEntry->chosen) return CDocDeskApp::ChosenPathOf(pEntry->path).IsEmpty();
  CDocDeskApp* pApp = dynamic_cast<CDocDeskApp*>(AfxGetApp());
  return !pApp || pApp->SourcePathOf(pEntry->path).IsEmpty();
}

// The pointer is borrowed from the list behind m_pList, which must keep its entries alive while
// the dialog is open.
docdesk::NoLinkEntry* CLinkRepairDlg::EntryOf(int nRow) const {
  return reinterpret_cast<docdesk::NoLinkEntry*>(m_List.GetItemData(nRow));
}

BOOL CLinkRepairDlg::OnInitDialog() {
  edeldoc::CSizingDlg::OnInitDialog();
  CRect rc;
  GetWindowRect(&rc);
  // The size the dialog opens with becomes the smallest one OnSizing allows.
  m_MinSize = rc.Size();

  // The icon is the document tools' resource library's.
  HMODULE hRes = ::GetModuleHandle("EdelRes.dll");
  HICON hIcon = hRes ? ::LoadIcon(hRes, MAKEINTRESOURCE(kIconId)) : nullptr;
  // GetModuleHandle only finds a library already loaded in the process; otherwise the program's
  // own icon of the same number is used.
  if (!hIcon) hIcon = AfxGetApp()->LoadIcon(kIconId);
  SetIcon(hIcon, FALSE);
  m_Header.SetHeaderData(hIcon, "ﾘﾝｸ切れﾌｧｲﾙの修復", "ﾘﾝｸ切れﾌｧｲﾙを検出しました。ﾘﾝｸ先を変更してください。");
  m_Header.SetHeaderHeight(40);
  m_Header.Init(this);

  m_List.SubclassDlgItem(kListId, this);
  m_btnChange.SubclassDlgItem(kChangeId, this);
  // The old view-type bits are cleared first, because the columns added below show only in report
  // view.
  m_List.ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SHOWSELALWAYS);
  m_List.SetExtendedStyle(0x230);  // full-row select, header drag and drop, regional
  m_List.InsertColumn(0, "ﾃﾞｰﾀ名", LVCFMT_LEFT, 150);
  m_List.InsertColumn(1, "ﾌｧｲﾙの場所", LVCFMT_LEFT, 500);
  if (m_pList) {
    int row = 0;
    for (auto& entry : *m_pList) {
      m_List.InsertItem(row, entry->binder);
      m_List.SetItemText(row, 1, entry->path);
      // Each row carries its entry's address, so rows still lead to the right entries after
      // OnDelete has shifted their indexes.
      m_List.SetItemData(row, reinterpret_cast<DWORD_PTR>(entry.get()));
      ++row;
    }
  }
  Layout();
  m_btnChange.EnableWindow(FALSE);
  return TRUE;
}

void CLinkRepairDlg::Layout() {
  // Size messages can arrive before OnInitDialog has attached the list; until then there is
  // nothing to place.
  if (!m_List.GetSafeHwnd()) return;
  m_Header.MoveHeader(this);
  CRect client;
  GetClientRect(&client);
  const int W = client.Width(), H = client.Height();
  CWnd* pOK = GetDlgItem(IDOK);
  CWnd* pCancel = GetDlgItem(IDCANCEL);
  CWnd* pDelete = GetDlgItem(kDeleteId);
  if (!pOK || !pCancel || !pDelete) return;
  CRect rcOK;
  pOK->GetWindowRect(&rcOK);
  const int w = rcOK.Width(), h = rcOK.Height();
  // With a 600 x 400 client area and 80 x 24 buttons, the list is 580 x 296 and ends at y 346. The
  // buttons stand at y 356, with OK at x 330, Delete at 420 and Cancel at 510.
  m_List.MoveWindow(10, 50, W - 20, H - h - 80);
  const int y = H - h - 20;
  pCancel->MoveWindow(W - w - 10, y, w, h);
  pDelete->MoveWindow(W - 2 * w - 20, y, w, h);
  pOK->MoveWindow(W - 3 * w - 30, y, w, h);
  m_btnChange.MoveWindow(10, y, w, h);
  Invalidate();
}

void CLinkRepairDlg::OnSize(UINT nType, int cx, int cy) {
  edeldoc::CSizingDlg::OnSize(nType, cx, cy);
  Layout();
}

void CLinkRepairDlg::OnSizing(UINT nSide, LPRECT lpRect) {
  edeldoc::CSizingDlg::OnSizing(nSide, lpRect);
  MinimumSizing(nSide, lpRect, m_MinSize.cx, m_MinSize.cy);
}

void CLinkRepairDlg::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
  NMLVCUSTOMDRAW* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  *pResult = CDRF_DODEFAULT;
  // The control sends the per-cell stage only if the two stages before it ask for it, so each
  // answer here leads to the next.
  if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
    *pResult = CDRF_NOTIFYITEMDRAW;
  } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
    *pResult = CDRF_NOTIFYSUBITEMDRAW;
  } else if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
    bool broken = IsBroken(reinterpret_cast<docdesk::NoLinkEntry*>(cd->nmcd.lItemlParam));
    cd->clrText = broken ? RGB(255, 255, 255) : RGB(0, 0, 0);
    cd->clrTextBk = broken ? RGB(255, 0, 0) : RGB(255, 255, 255);
  }
}

void CLinkRepairDlg::OnItemChanged(NMHDR*, LRESULT* pResult) {
  m_btnChange.EnableWindow(m_List.GetSelectedCount() == 1);
  *pResult = 0;
}

void CLinkRepairDlg::OnDblClk(NMHDR*, LRESULT* pResult) {
  OnChange();
  *pResult = 0;
}

void CLinkRepairDlg::OnChange() {
  // A double-click gets here without the button, even on empty space, so the selection is checked
  // again.
  if (m_List.GetSelectedCount() != 1) return;
  int row = m_List.GetNextItem(-1, LVNI_SELECTED);
  docdesk::NoLinkEntry* pEntry = EntryOf(row);
  if (!pEntry) return;
  CNoLinkFileCngDlg dlg(this);
  if (dlg.DoModal() != IDOK) return;
  CString chosen = dlg.GetPathName();
  // The chooser may answer in the host's own path form; the data keeps the
  // suite's form, so that one file is always written the same way.
  if (!chosen.IsEmpty() && chosen[0] == '/') chosen = win::ToWindowsPath(win::ToUtf8((LPCTSTR)chosen)).c_str();
  // Two items of one binder may not point to one file.
  CNodeOb* pParent = pEntry->node ? pEntry->node->GetParentPtr() : nullptr;
  if (pParent) {
    for (int i = 0; i < pParent->GetChildCnt(); ++i) {
      CNodeOb* pSibling = pParent->GetChild(i);
      // The entry's own node is skipped, so choosing its present file again is accepted. A match
      // returns before anything has been changed.
      if (!pSibling || pSibling == pEntry->node || !pSibling->GetChild("file_path")) continue;
      CString text;
      pSibling->GetChildText("file_path", &text);
      if (text == chosen) {
        AfxMessageBox("同じﾌｧｲﾙが既に存在します。別のﾌｧｲﾙを選択してください。", MB_OK);
        return;
      }
    }
  }
  // Entry, row and tree node must change together. Setting chosen also makes IsBroken test the
  // path as a user's choice instead of looking in the data folder.
  pEntry->path = chosen;
  pEntry->chosen = true;
  m_List.SetItemText(row, 1, chosen);
  if (pEntry->node) pEntry->node->SetChildText("file_path", chosen);
  m_List.Invalidate();
}

void CLinkRepairDlg::OnDelete() {
  if (m_List.GetSelectedCount() == 0) {
    AfxMessageBox("削除したいﾌｧｲﾙを選択してください。", MB_OK);
    return;
  }
  if (AfxMessageBox("選択されたﾌｧｲﾙを削除します。よろしいですか？", MB_OKCANCEL) != IDOK) return;
  // Going from the bottom up keeps the remaining indexes valid: with rows 1 and 3 selected,
  // removing 3 first leaves 1 where it was.
  for (int row = m_List.GetItemCount() - 1; row >= 0; --row) {
    if (!(m_List.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)) continue;
    docdesk::NoLinkEntry* pEntry = EntryOf(row);
    m_List.DeleteItem(row);
    // The entry stays in the list object; only its data leaves the tree.
    if (pEntry && pEntry->node) {
      pEntry->node->DeleteOwn();
      // The entry outlives its node, so the pointer is cleared to keep later code from reaching a
      // deleted node.
      pEntry->node = nullptr;
    }
  }
  m_btnChange.EnableWindow(m_List.GetSelectedCount() == 1);
}

void CLinkRepairDlg::OnOK() {
  // Only the remaining rows are checked, so deleted entries do not hold up OK and an empty list
  // passes. The tree was already updated by OnChange and OnDelete.
  for (int row = 0; row < m_List.GetItemCount(); ++row) {
    if (IsBroken(EntryOf(row))) {
      AfxMessageBox("ﾘﾝｸ切れのﾌｧｲﾙはﾘﾝｸ先を変更するか、削除してください。", MB_OK);
      return;
    }
  }
  edeldoc::CSizingDlg::OnOK();
}
