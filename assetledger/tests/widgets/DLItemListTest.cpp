// The equipment and facility item lists over a small hand-made item tree:
// labels and marks, red rows, keys, and the related number question.
#include <afxwin.h>
#include <afxcmn.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <string>

#include "DLCellEdit.h"
#include "DLData.h"
#include "DLItem.h"
#include "DLItemListCtrl.h"

namespace {

// Runs the item lists as live windows over a small item tree built in memory. A templated page
// creates host and list, hangs the tree on a data object and expands it; the tests then send Qt
// key events or window messages and read back rows, pixels and item values. Pending events are
// drained after input, so that results are judged only once the windows have reacted. Each test
// builds its own page, so no state passes from one to the next.
QWidget* W(CWnd* w) { return static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd())); }

void Key(QWidget* target, int key, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &release);
}

// Handling one event can post another, so several passes are made; the fixed count keeps a
// self-renewing event from hanging the test.
void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The new item is handed to the parent and not deleted here; callers keep the plain pointer only
// to look at the item later.
CDLValueItem* Value(CDLItem* parent, const char* name, int rank, const char* method = "", const char* value = "",
                    int repeat = 1) {
  auto* p = new CDLValueItem;
  p->m_strName = name;
  p->m_nRank = rank;
  p->m_strMethod = method;
  p->m_strValue = value;
  p->m_nRepeat = repeat;
  p->m_nLength = 20;
  parent->AddChild(p);
  return p;
}

// The data type varies with the list type because the facility list is run over CDLIData instead
// of the default CDLAData.
template <class List, class Data = CDLAData>
struct Page {
  CWnd host;
  List list;
  Data data{0};
  CDLGroupItem* group = nullptr;
  CDLValueItem *name = nullptr, *number = nullptr, *odd = nullptr;

  bool Make() {
    if (!host.CreateEx(0, nullptr, "機器台帳", WS_POPUP | WS_VISIBLE, 0, 0, 640, 360, nullptr, nullptr)) return false;
    if (!list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 620, 340), &host, 1001)) return false;
    // Keys and focus go to the active window: the cell editor ends when it
    // loses the focus.
    QApplication::setActiveWindow(W(&host));
    data.m_nQuiet = 1;
    // The first fields are 0 and 3 while the positions are 0 and 1, so a test can tell a position
    // from a number.
    data.m_relatedInfo.Add(DL_RELATEDINFO{0, "機器台帳", "", ""});
    data.m_relatedInfo.Add(DL_RELATEDINFO{3, "ポンプ設備", "", ""});
    data.m_pManage = new CDLGroupItem;
    data.m_pManage->m_strName = "管理";
    group = new CDLGroupItem;
    group->m_strName = "機器";
    data.m_pManage->AddChild(group);
    name = Value(group, "名称", 1);
    number = Value(group, "機器個別種類", 2, "individual_no", "0");
    Value(group, "設置日", 2, "date", "2024-03-05");
    // Rank 0 lies outside 1 to 3 on purpose; building the list has to correct it in the item
    // itself.
    odd = Value(group, "備考", 0);
    Value(group, "型式", 3);
    // Three items of one name with a repeat count of 3 show whether a list numbers repeated
    // labels.
    for (int i = 0; i < 3; ++i) Value(group, "部品", 3, "", "", 3);
    Value(group, "隠し", 3)->m_nDisplay = 0;
    list.m_pData = &data;
    // The tree must be complete by now, since the rows are made from it; expanding everything
    // matters because row counts cover only open rows.
    list.BuildRoot();
    list.AddItem(group, nullptr);
    list.ExpandAll();
    Settle();
    return true;
  }
  // This body runs before the members are destroyed, so the windows go while the data and items
  // they show still exist, the list before its host.
  ~Page() {
    if (list.m_hWnd) list.DestroyWindow();
    if (host.m_hWnd) host.DestroyWindow();
  }
  // Empty cells still get their bar, so "||◎" means that rows 0 and 1 are empty and row 2 has the
  // mark.
  std::string Col(int col) {
    std::string out;
    for (int i = 0; i < list.GetItemCount(); ++i)
      out += std::string(i ? "|" : "") + (LPCSTR)list.GetItemText(i, col);
    return out;
  }
  int RowOf(CDLValueItem* item) {
    for (int i = 0; i < list.GetItemCount(); ++i)
      if (list.GetRowItem(i) == item) return i;
    return -1;
  }
};

TEST(DLItemList, RowsShowNamesMarksAndValuesByLedgerKind) {
  Page<CDLAItemListCtrl> a;
  ASSERT_TRUE(a.Make()) << "the list (with its image strip) is created";
  // Ten rows: the root, the group and eight values. The item with display 0 is missing.
  EXPECT_EQ(a.Col(0), "機器台帳管理項目|機器|名称|機器個別種類|設置日|備考|型式|部品 (1)|部品 (2)|部品 (3)");
  EXPECT_EQ(a.Col(1), "||◎|○|○|△|△|△|△|△");
  // The stored "0" of the number item is shown as "なし"; the cell text is not the raw value.
  EXPECT_EQ(a.Col(2), "|||なし|2024-03-05|||||");
  EXPECT_EQ(a.odd->m_nRank, 3) << "a rank outside 1 to 3 becomes 3";

  Page<CDLIItemListCtrl, CDLIData> i;
  ASSERT_TRUE(i.Make());
  EXPECT_EQ(i.Col(0), "施設台帳管理項目|機器|名称|機器個別種類|設置日|備考|型式|部品|部品|部品");
}

TEST(DLItemList, RequiredEmptyValueIsDrawnRed) {
  Page<CDLAItemListCtrl> p;
  ASSERT_TRUE(p.Make());
  QImage img = W(&p.list)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Looks for one strongly red pixel in the first 240 pixels of the row; the thresholds leave room
  // for smoothed glyph edges.
  auto redIn = [&](int row) {
    CRect r;
    p.list.GetItemRect(row, r, LVIR_BOUNDS);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.left + 240; ++x) {
        QRgb c = img.pixel(x, y);
        if (qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90) return true;
      }
    return false;
  };
  EXPECT_TRUE(redIn(p.RowOf(p.name)));
  EXPECT_FALSE(redIn(p.RowOf(p.odd))) << "an optional empty value is not faulty";
}

TEST(DLItemList, EnterTogglesGroupsAndEditsTheValueColumn) {
  Page<CDLAItemListCtrl> p;
  ASSERT_TRUE(p.Make());
  p.list.SetFocus();
  p.list.SelectRow(1);
  Key(W(&p.list), Qt::Key_Return, "\r");
  Settle();
  // Row 1 is the group, so only the root and the group itself remain.
  EXPECT_EQ(p.list.GetItemCount(), 2) << "Enter on a group collapses it";
  Key(W(&p.list), Qt::Key_Return, "\r");
  Settle();
  EXPECT_EQ(p.list.GetItemCount(), 10);

  p.list.SelectRow(p.RowOf(p.name));
  // Starts on the label column to show that F2 moves the focus to column 2 before it edits.
  p.list.SetFocusColumn(0);
  Key(W(&p.list), Qt::Key_F2);
  Settle();
  EXPECT_EQ(p.list.GetFocusColumn(), 2);
  CWnd* edit = p.list.GetDlgItem(IDC_DL_CELLEDIT);
  ASSERT_NE(edit, nullptr) << "the value column is edited";
  Key(W(edit), Qt::Key_unknown, "P");
  Key(W(edit), Qt::Key_Return, "\r");
  Settle();
  EXPECT_EQ(p.name->m_strValue, "P");
  EXPECT_EQ(p.list.m_nModified, 1);
}

TEST(DLItemList, RelatedNumberAsksAndChangesOnlyOnYes) {
  Page<CDLAItemListCtrl> p;
  ASSERT_TRUE(p.Make());
  p.list.SelectRow(p.RowOf(p.number));
  AfxTestHook hook;
  hook.AnswerMessageBox(IDNO);
  // The last argument is a position in the related list: 1 is accepted although no entry carries
  // that number.
  EXPECT_EQ(p.list.SendMessage(WM_DL_RELATEDCHANGE, 0, 1), 0);
  EXPECT_EQ(p.data.m_nRelatedNo, 0);
  EXPECT_EQ(p.number->m_strValue, "0");
  EXPECT_EQ(p.list.m_nModified, 0);
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_NE(hook.Shown()[0].text.find((LPCSTR)CString("機器個別種類の番号を変更")), std::string::npos);
  EXPECT_EQ(hook.Shown()[0].caption, (LPCSTR)CString("機器台帳"));
  // With the second button as default, a careless Enter answers No.
  EXPECT_EQ(hook.Shown()[0].type & (MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
            (UINT)(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));

  // The entry already set asks nothing.
  EXPECT_EQ(p.list.SendMessage(WM_DL_RELATEDCHANGE, 0, 0), 0);
  EXPECT_EQ(p.list.SendMessage(WM_DL_RELATEDCHANGE, 0, 7), 0) << "no such entry";
  // Still one message in total, so neither of the two calls above asked.
  EXPECT_EQ(hook.Shown().size(), 1u);

  hook.AnswerMessageBox(IDYES);
  EXPECT_EQ(p.list.SendMessage(WM_DL_RELATEDCHANGE, 0, 1), 1);
  EXPECT_EQ(p.list.m_nModified, 1);
  // The expected text follows the number now held by the data: empty for 0, otherwise its decimal
  // form.
  CString want;
  if (p.data.m_nRelatedNo) want.Format("%d", p.data.m_nRelatedNo);
  EXPECT_EQ(p.number->m_strValue, want);
}

}  // namespace
