#include "KitWindowTest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace kittest {

void Pump() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  AfxPumpPendingMessages();
}

bool Shown(CWnd* pWnd) { return pWnd && pWnd->GetSafeHwnd() && pWnd->IsWindowVisible(); }

void ClickItem(CTreeCtrl& t, HTREEITEM h) {
  auto* qt = static_cast<QAbstractItemView*>(AfxGetQWidget(t.GetSafeHwnd()));
  t.EnsureVisible(h);
  Pump();
  CRect rc;
  ASSERT_TRUE(t.GetItemRect(h, &rc, TRUE));
  QTest::mouseClick(qt->viewport(), Qt::LeftButton, Qt::NoModifier,
                    qt->viewport()->mapFrom(qt, QPoint(rc.CenterPoint().x, rc.CenterPoint().y)));
  Pump();
}

void SendCommand(CWnd* pFrame, UINT nID) {
  pFrame->SendMessage(WM_COMMAND, nID);
  Pump();
}

bool Enabled(CCmdTarget* pFrame, UINT nID) {
  struct Probe : CCmdUI {
    bool on = false;
    void Enable(BOOL b) override { on = b != FALSE; }
    void SetCheck(int) override {}
    void SetText(LPCTSTR) override {}
  } probe;
  probe.m_nID = nID;
  probe.m_nIndexMax = 1;
  probe.DoUpdate(pFrame, FALSE);
  return probe.on;
}

std::string Messages(const AfxTestHook& hook) {
  std::string all;
  for (const AfxShownRecord& r : hook.Shown()) all += "\n[" + r.text + "]";
  return all;
}

int MessagesWith(const AfxTestHook& hook, const std::string& text) {
  int n = 0;
  for (const AfxShownRecord& r : hook.Shown())
    if (r.text.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace kittest
