#include "LayoutDialogs.h"

#include <cstdio>
#include <memory>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "PageImage.h"
#include "PageList.h"

// ---- the template preview ----------------------------------------------------------------

void CTemplatePreview::Clear() {
  if (!GetSafeHwnd()) return;
  CClientDC dc(this);
  CRect r;
  GetClientRect(&r);
  r.DeflateRect(1, 1);
  dc.FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
}

void CTemplatePreview::ShowTemplate(const char* path) {
  int columns = 0, rows = 0;
  std::unique_ptr<CCardObject> card(m_file.ReadTemplateFile(path, &columns, &rows, 1));
  if (!card) return;
  DrawTemplateCard(card.get(), columns, rows);
  card->Children().RemoveAll(TRUE);
}

void CTemplatePreview::DrawTemplateCard(CCardObject* pCard, int columns, int rows) {
  if (!GetSafeHwnd() || !pCard || columns < 1 || rows < 1) return;
  CRect client;
  GetClientRect(&client);
  int W = client.Width() - 3, H = client.Height() - 3;
  if (W < 1 || H < 1) return;
  const AlbumState& st = GetAlbumState();
  double cw = st.paperWidthCm / 2.54 / columns, ch = st.paperHeightCm / 2.54 / rows;
  // The card's proportions kept, as large as the control allows.
  double dpi = W / cw;
  if (ch * dpi > H) dpi = H / ch;
  int w = (int)(cw * dpi), h = (int)(ch * dpi);
  if (w < 1 || h < 1) return;
  CClientDC dc(this);
  CDC mem;
  CBitmap bmp;
  if (!mem.CreateCompatibleDC(&dc) || !bmp.CreateCompatibleBitmap(&dc, w, h)) return;
  CBitmap* old = mem.SelectObject(&bmp);
  DrawCardContents(pCard, &mem, CRect(0, 0, w, h), dpi, TRUE);
  dc.BitBlt(W / 2 - w / 2 + 1, H / 2 - h / 2 + 1, w, h, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
}

// ---- the division of the selected pages --------------------------------------------------

BEGIN_MESSAGE_MAP(CLayoutPageSelDlg, CDialog)
  ON_LBN_DBLCLK(1254, OnDblClk)
END_MESSAGE_MAP()

std::vector<std::pair<int, int>> CLayoutPageSelDlg::CollectDivisions(const std::list<int>& pages,
                                                                     const CPageListObject& list) {
  std::vector<std::pair<int, int>> out;
  for (int n : pages) {
    int c = 0, r = 0;
    if (!list.GetPage(n - 1)) continue;
    list.GetPageLayout(n - 1, &c, &r);
    std::pair<int, int> d(c, r);
    BOOL known = FALSE;
    for (auto& e : out) known = known || e == d;
    if (!known && out.size() < 25) out.push_back(d);
  }
  return out;
}

BOOL CLayoutPageSelDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString caption;
  GetWindowText(caption);
  m_header.SetHeaderData(AfxGetApp() ? AfxGetApp()->LoadIcon(346) : nullptr, caption,
                         "レイアウトの変更を行うページの分割数を選択してください。");
  m_header.SetHeaderHeight(60);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  if (m_pPageNumbers && m_pPages) m_divisions = CollectDivisions(*m_pPageNumbers, *m_pPages);
  if (m_divisions.size() == 1) {
    m_columns = m_divisions[0].first;
    m_rows = m_divisions[0].second;
    EndDialog(IDOK);
    return TRUE;
  }
  CListBox* list = (CListBox*)GetDlgItem(1254);
  if (list) {
    for (size_t i = 0; i < m_divisions.size(); ++i) {
      CString text;
      text.Format("横 %d x 縦 %d", m_divisions[i].first, m_divisions[i].second);
      int item = list->AddString(text);
      list->SetItemData(item, (DWORD_PTR)i);
    }
    if (!m_divisions.empty()) list->SetCurSel(0);
  }
  return TRUE;
}

void CLayoutPageSelDlg::OnOK() {
  CListBox* list = (CListBox*)GetDlgItem(1254);
  int sel = list ? list->GetCurSel() : LB_ERR;
  if (sel == LB_ERR) {
    AfxMessageBox("レイアウトが選択されていません。", MB_OK);
    return;
  }
  size_t i = (size_t)list->GetItemData(sel);
  if (i >= m_divisions.size()) return;
  m_columns = m_divisions[i].first;
  m_rows = m_divisions[i].second;
  EndDialog(IDOK);
}

// ---- the release of the automatic layout -----------------------------------------------

BEGIN_MESSAGE_MAP(CLayoutReleaseDlg, CResizingDialog)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CLayoutReleaseDlg::OnInitDialog() {
  CResizingDialog::OnInitDialog();
  const AlbumAutoLayout& a = GetAlbumState().autoLayout;
  CString text;
  text.Format("ページ分割数%d x %dのカードに対して以下のレイアウトが自動設定されています。\n"
              "レイアウトの自動設定を解除しますか？",
              a.columns, a.rows);
  SetDlgItemText(1261, text);
  m_path.Format("%s\\%s", (LPCSTR)CTemplateFile::GetDefTempFolder(), a.arrangement == 2 ? "Odd.tpl" : "Even.tpl");
  m_preview.SubclassDlgItem(1190, this);
  CString caption;
  GetWindowText(caption);
  m_header.SetHeaderData(AfxGetApp() ? AfxGetApp()->LoadIcon(128) : nullptr, caption, "自動レイアウト設定を解除します。");
  m_header.SetHeaderHeight(60);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  AddResizeCtrl(IDOK, 3);
  AddResizeCtrl(IDCANCEL, 3);
  AddResizeCtrl(1261, 4);
  AddResizeCtrl(1190, 12);
  if (CWinApp* app = AfxGetApp()) {
    CString rect = app->GetProfileString("Env", "RelDefRect");
    int l, t, r, b;
    if (!rect.IsEmpty() && sscanf(rect, "%d,%d,%d,%d", &l, &t, &r, &b) == 4 && r > l && b > t)
      SetWindowPos(nullptr, l, t, r - l, b - t, SWP_NOZORDER);
  }
  return TRUE;
}

void CLayoutReleaseDlg::OnPaint() {
  CResizingDialog::OnPaint();
  m_preview.ShowTemplate(m_path);
}

void CLayoutReleaseDlg::OnSize(UINT nType, int cx, int cy) {
  CResizingDialog::OnSize(nType, cx, cy);
  if (m_header.GetSafeHwnd()) m_header.MoveHeader(this);
}

void CLayoutReleaseDlg::OnDestroy() {
  if (CWinApp* app = AfxGetApp())
    if (!IsIconic() && !IsZoomed()) {
      CRect r;
      GetWindowRect(&r);
      CString s;
      s.Format("%d,%d,%d,%d", (int)r.left, (int)r.top, (int)r.right, (int)r.bottom);
      app->WriteProfileString("Env", "RelDefRect", s);
    }
  if (m_preview.GetSafeHwnd()) m_preview.UnsubclassWindow();
  CResizingDialog::OnDestroy();
}
