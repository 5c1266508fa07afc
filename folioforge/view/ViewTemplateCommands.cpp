// The view's template windows and template commands: the template window
// and the template manager (shown and closed by their commands, following
// the page shown), a card saved as a named template, the photo position of
// template frames, and the automatic template of the default layout.
#include <memory>

#include "AlbumDoc.h"
#include "AlbumObjects.h"
#include "AlbumOps.h"
#include "AlbumState.h"
#include "AlbumView.h"
#include "CardWnd.h"
#include "MainStatusBar.h"
#include "PageList.h"
#include "TemplateFile.h"
#include "TemplateWindows.h"

const char* const kMsgPasteTemplateAsk = "カードをクリアしてテンプレートを読み込みます。\nよろしいですか？";
const char* const kMsgDefaultTemplateAsk =
    "選択したテンプレートを既定のテンプレートに設定します。\n\nアルバム内に存在するすべての%1 x %2カードを"
    "既定のテンプレートで差し替えますか？\n（指定のカードのみ差し替える場合には「いいえ」を選択してください。）";
const char* const kMsgAutoTemplateAsk =
    "自動作成したテンプレートを既定のテンプレートに設定します。\n\nアルバム内に存在するすべての%1 x %2カードを"
    "既定のテンプレートで差し替えますか？\n（指定のカードのみ差し替える場合には「いいえ」を選択してください。）";

namespace {

const UINT kTemplateCommands[] = {IDV_TEMPLATE_WINDOW, IDV_TEMPLATE_MANAGER, IDV_TEMPLATE_SAVE_AS,
                                  IDV_TEMPLATE_POSITION, IDV_AUTO_TEMPLATE};

// The view as the template windows see it.
class CViewTemplateHost : public CTemplateHost {
 public:
  explicit CViewTemplateHost(CQVView* pView) : m_pView(pView) {}
  const CPageListObject& HostPages() override { return m_pView->GetPageList(); }
  int HostPage() override { return m_pView->m_page; }
  int HostCard() override { return m_pView->GetCardWnd(m_pView->m_card) ? m_pView->m_card : -1; }
  int PasteTemplate(CTemplateChooser* pFrom) override { return m_pView->PasteTemplateToCard(pFrom); }
  int ApplyTemplate(BOOL bDefault) override { return m_pView->ApplyTemplateToCards(bDefault); }
  // The window is destroyed now; the view deletes the object the next time
  // it looks at its template windows (not while the window's own handler
  // runs).
  void CloseTemplateWindow(CDialog* pWnd) override {
    if (pWnd->GetSafeHwnd()) pWnd->DestroyWindow();
  }

 private:
  CQVView* m_pView;
};

// The question about the default templates with the layout put in.
int AskDefaultTemplate(const char* text, int columns, int rows) {
  CString msg = text, c, r;
  c.Format("%d", columns);
  r.Format("%d", rows);
  msg.Replace("%1", c);
  msg.Replace("%2", r);
  return AfxMessageBox(msg, MB_YESNOCANCEL | MB_ICONQUESTION);
}

void DeleteCard(CCardObject* card) {
  if (!card) return;
  card->Children().RemoveAll(TRUE);
  delete card;
}

void UpdateAutoLayoutPane() {
  if (CMainStatusBar* bar = CMainStatusBar::Find()) bar->UpdateAutoLayoutPane();
}

}  // namespace

BOOL CQVView::IsTemplateCommand(UINT id) {
  for (UINT c : kTemplateCommands)
    if (c == id) return TRUE;
  return FALSE;
}

void CQVView::ReapTemplateWindows() {
  // A window its user closed is gone; its object goes now.
  if (m_pTemplateWnd && !m_pTemplateWnd->GetSafeHwnd()) {
    delete m_pTemplateWnd;
    m_pTemplateWnd = nullptr;
  }
  if (m_pTemplateManager && !m_pTemplateManager->GetSafeHwnd()) {
    delete m_pTemplateManager;
    m_pTemplateManager = nullptr;
  }
}

void CQVView::CloseTemplateWindows() {
  if (m_pTemplateWnd && m_pTemplateWnd->GetSafeHwnd()) m_pTemplateWnd->DestroyWindow();
  if (m_pTemplateManager && m_pTemplateManager->GetSafeHwnd()) m_pTemplateManager->DestroyWindow();
  ReapTemplateWindows();
}

void CQVView::NotifyTemplateWindows() {
  ReapTemplateWindows();
  if (m_pTemplateWnd) m_pTemplateWnd->SendMessage(WM_TEMPLATE_REFRESH);
  if (m_pTemplateManager) m_pTemplateManager->SendMessage(WM_TEMPLATE_REFRESH);
}

BOOL CQVView::IsTemplateCommandEnabled(UINT id, int* pCheck) {
  ReapTemplateWindows();
  CQVDoc* doc = GetDocument();
  CCardWnd* w = GetCardWnd(m_card);
  switch (id) {
    case IDV_TEMPLATE_WINDOW:
    case IDV_TEMPLATE_MANAGER: {
      // A document opened for reference takes no templates: the windows close.
      if (doc->m_referenceMode) {
        CloseTemplateWindows();
        if (pCheck) *pCheck = 0;
        return FALSE;
      }
      CDialog* d = id == IDV_TEMPLATE_WINDOW ? (CDialog*)m_pTemplateWnd : (CDialog*)m_pTemplateManager;
      if (pCheck) *pCheck = d && d->IsWindowVisible() ? 1 : 0;
      return TRUE;
    }
    case IDV_TEMPLATE_SAVE_AS: return w && w->m_pCard && w->m_pCard->GetCount() > 0;
    case IDV_TEMPLATE_POSITION: return !doc->m_referenceMode;
    case IDV_AUTO_TEMPLATE: return w != nullptr && !GetAlbumState().editLocked;
  }
  return FALSE;
}

BOOL CQVView::RunTemplateCommand(UINT id) {
  ReapTemplateWindows();
  switch (id) {
    case IDV_TEMPLATE_WINDOW:
      if (m_pTemplateWnd) {
        m_pTemplateWnd->DestroyWindow();
        ReapTemplateWindows();
        return TRUE;
      }
      m_pTemplateWnd = new CTemplateWnd;
      m_pTemplateWnd->SetHost(std::make_unique<CViewTemplateHost>(this));
      if (!m_pTemplateWnd->Create(this)) ReapTemplateWindows();
      return TRUE;
    case IDV_TEMPLATE_MANAGER: {
      if (m_pTemplateManager) {
        m_pTemplateManager->DestroyWindow();
        ReapTemplateWindows();
        return TRUE;
      }
      const AlbumAutoLayout& al = GetAlbumState().autoLayout;
      m_pTemplateManager = new CTemplateManageDlg;
      m_pTemplateManager->m_default = al.mode != 0 && al.columns == m_defColumns && al.rows == m_defRows;
      m_pTemplateManager->SetHost(std::make_unique<CViewTemplateHost>(this));
      if (!m_pTemplateManager->Create(this)) ReapTemplateWindows();
      return TRUE;
    }
    case IDV_TEMPLATE_SAVE_AS: SaveCardAsTemplateCommand(); return TRUE;
    case IDV_TEMPLATE_POSITION: {
      AlbumState& st = GetAlbumState();
      CTemplatePosDlg dlg(this);
      dlg.m_tempPosMode = st.tempPosMode;
      if (dlg.DoModal() != IDOK) return TRUE;
      st.tempPosMode = dlg.m_tempPosMode;
      if (CWinApp* app = AfxGetApp()) app->WriteProfileInt("Env", "TempPosMode", st.tempPosMode);
      return TRUE;
    }
    case IDV_AUTO_TEMPLATE: AutoTemplateCommand(); return TRUE;
  }
  return FALSE;
}

void CQVView::SaveCardAsTemplateCommand() {
  if (!GetCardWnd(m_card)) return;
  // A save the user declined (an existing name not overwritten) or that
  // failed brings the prompt back with the name typed.
  CString proposal;
  for (;;) {
    CTemplateSaveDlg dlg(this, GetPageList(), m_page, m_card);
    dlg.m_proposal = proposal;
    if (dlg.DoModal() != IDOK || dlg.GetTemplateName().IsEmpty()) return;
    BOOL saved;
    if (m_pTemplateManager) {
      saved = m_pTemplateManager->SaveCardAsTemplate(dlg.GetTemplateName());
    } else {
      // A manager of its own, hidden, for this one save.
      CTemplateManageDlg manager;
      manager.SetHost(std::make_unique<CViewTemplateHost>(this));
      if (!manager.Create(this, FALSE)) return;
      saved = manager.SaveCardAsTemplate(dlg.GetTemplateName());
      manager.DestroyWindow();
    }
    if (saved) {
      // The template window lists the new template too.
      NotifyTemplateWindows();
      return;
    }
    proposal = dlg.GetTemplateName();
  }
}

int CQVView::PasteTemplateToCard(CTemplateChooser* pFrom) {
  if (!pFrom) return 0;
  int columns = 0, rows = 0;
  CCardObject* tpl = pFrom->GetSelectedTemplate(columns, rows);
  if (!tpl) return 0;
  CCardWnd* w = GetCardWnd(m_card);
  if (!w || !w->m_pCard) {
    AfxMessageBox(kMsgNoCardForTemplate, MB_ICONINFORMATION);
    DeleteCard(tpl);
    return 0;
  }
  CCardObject* card = w->m_pCard;
  if (card->GetCount() > 0 &&
      AfxMessageBox(kMsgPasteTemplateAsk, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    DeleteCard(tpl);
    return 0;
  }
  CWaitCursor wait;
  GetDocument()->SaveUndo(TRUE, TRUE);
  card->Children().RemoveAll(TRUE);
  w->m_pActive = nullptr;
  card->SetColor(tpl->GetColor());
  // The construction's texts take their values when it opens; without it
  // the template's objects still come over with the texts they hold.
  CAlbumOps ops(GetDocument());
  BOOL con = ops.OpenConstruction();
  for (int i = 0; i < tpl->GetCount(); ++i) {
    CComDataObject* o = tpl->GetObject(i);
    if (!o) continue;
    CComDataObject* copy = o->Clone();
    if (!copy) continue;
    CCaptionObject* text = DYNAMIC_DOWNCAST(CCaptionObject, copy);
    if (con && text && text->IsBound() && text->m_photoKey.IsEmpty()) text->GetDisplayText(nullptr);
    card->AddObject(copy);
  }
  if (con) ops.CloseConstruction();
  GetDocument()->SetModifiedFlag(TRUE);
  w->Redraw(TRUE);
  DeleteCard(tpl);
  return 1;
}

int CQVView::ApplyTemplateToCards(BOOL bDefault) {
  ReapTemplateWindows();
  if (!m_pTemplateManager) return 0;
  if (!GetCardWnd(m_card)) {
    AfxMessageBox(kMsgNoCardForTemplate, MB_ICONINFORMATION);
    return 0;
  }
  int columns = 0, rows = 0;
  CCardObject* tpl = m_pTemplateManager->GetSelectedTemplate(columns, rows);
  if (!tpl) return 0;
  BOOL all = FALSE;
  if (bDefault) {
    int answer = AskDefaultTemplate(kMsgDefaultTemplateAsk, columns, rows);
    if (answer == IDCANCEL) {
      DeleteCard(tpl);
      return 0;
    }
    all = answer == IDYES;
  }
  CAlbumOps ops(GetDocument());
  BOOL con = ops.OpenConstruction();
  BOOL done = ops.ApplyLayoutCards(tpl, tpl, 0, columns, rows, 2, bDefault, all, m_card);
  if (con) ops.CloseConstruction();
  DeleteCard(tpl);
  if (done) {
    if (all) {
      AfterLayoutChange();
    } else if (CCardWnd* w = GetCardWnd(m_card)) {
      w->Redraw(TRUE);
    }
  }
  UpdateAutoLayoutPane();
  return done ? 1 : 0;
}

void CQVView::AutoTemplateCommand() {
  int columns = m_defColumns, rows = m_defRows;
  // The card is made for the cards it goes onto: the shown page's layout,
  // which is the default layout whenever a page is shown.
  GetPageList().GetPageLayout(m_page, &columns, &rows);
  const AlbumAutoLayout& al = GetAlbumState().autoLayout;
  BOOL bDefault = al.mode != 0 && al.columns == columns && al.rows == rows;
  CAutoTemplateDlg dlg(this, columns, rows);
  if (s_pPhotoItemNames) dlg.m_itemNames.Copy(*s_pPhotoItemNames);
  if (dlg.DoModal() != IDOK) return;
  BOOL all = FALSE;
  if (bDefault) {
    int answer = AskDefaultTemplate(kMsgAutoTemplateAsk, columns, rows);
    if (answer == IDCANCEL) {
      UpdateAutoLayoutPane();
      return;
    }
    all = answer == IDYES;
  }
  AUTOCARDINFO info;
  dlg.FillInfo(info);
  if (CAlbumOps(GetDocument()).ApplyAutoLayout(info, dlg.m_arrangement, columns, rows, bDefault, all, m_card)) {
    if (all) {
      AfterLayoutChange();
    } else if (CCardWnd* w = GetCardWnd(m_card)) {
      w->Redraw(TRUE);
    }
  }
  UpdateAutoLayoutPane();
}
