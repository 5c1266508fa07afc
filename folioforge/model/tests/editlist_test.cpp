// In-place editing of a list's sub-items: the cell under the point, the
// edit over it, Escape dropping the text and Return or leaving the edit
// handing it to the owner, stored only when the owner agrees.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditListCtrl.h"

namespace {

// The owner: answers LVN_ENDLABELEDIT with its verdict and records it.
// A label edit asked for by the list goes to the cell the click hit.
class COwner : public CWnd {
 public:
  LRESULT m_answer = 1;
  std::vector<std::string> m_ended;
  std::vector<int> m_subItems;
  CEditListCtrl* m_list = nullptr;
  int m_begun = 0;

 protected:
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override {
    NMLVDISPINFO* di = (NMLVDISPINFO*)lParam;
    if (di->hdr.code == LVN_BEGINLABELEDIT && m_list) {
      ++m_begun;
      if (!m_list->HitTestLabelEdit(di)) {
        *pResult = 1;
        return TRUE;
      }
      m_list->BeginEdit(di, pResult);
      return TRUE;
    }
    if (di->hdr.code != LVN_ENDLABELEDIT) return FALSE;
    m_ended.push_back(di->item.pszText ? di->item.pszText : "<null>");
    m_subItems.push_back(di->item.iSubItem);
    *pResult = m_answer;
    return TRUE;
  }
};

class EditListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxWinInit();
    ASSERT_TRUE(owner_.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr,
                                nullptr));
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_EDITLABELS,
                             CRect(0, 0, 500, 300), &owner_, 1183));
    list_.InsertColumn(0, "名前", LVCFMT_LEFT, 120);
    list_.InsertColumn(1, "分類", LVCFMT_LEFT, 120);
    list_.InsertColumn(2, "作成者", LVCFMT_LEFT, 120);
    for (int i = 0; i < 3; ++i) {
      CString s;
      s.Format("album%d", i);
      list_.InsertItem(i, s);
      list_.SetItemText(i, 1, "cat");
      list_.SetItemText(i, 2, "me");
    }
    owner_.m_list = &list_;
  }
  void TearDown() override { owner_.DestroyWindow(); }
  // Begins the edit of a cell as the owner's LVN_BEGINLABELEDIT does.
  LRESULT Begin(int item, int sub) {
    CRect r;
    EXPECT_TRUE(list_.GetSubItemRect(item, sub, LVIR_LABEL, r));
    LV_DISPINFO di = {};
    di.item.iItem = item;
    LRESULT result = -1;
    EXPECT_TRUE(list_.HitTestLabelEditAt(&di, r.CenterPoint()));
    EXPECT_EQ(di.item.iSubItem, sub);
    list_.BeginEdit(&di, &result);
    return result;
  }
  COwner owner_;
  CEditListCtrl list_;
};

TEST_F(EditListTest, FirstColumnIsTheListsOwnOthersOpenAnEdit) {
  EXPECT_EQ(Begin(0, 0), 0);
  EXPECT_FALSE(list_.IsEditing());
  EXPECT_EQ(Begin(1, 2), 1);
  ASSERT_TRUE(list_.IsEditing());
  CEdit* e = list_.GetCellEdit();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetDlgCtrlID(), CEditListCtrl::IDC_CELL_EDIT);
  CString text;
  e->GetWindowText(text);
  EXPECT_EQ(text, "me");
  // The edit lies over the cell; single selection is off while editing.
  CRect cell, edit;
  list_.GetSubItemRect(1, 2, LVIR_LABEL, cell);
  e->GetWindowRect(&edit);
  list_.ScreenToClient(&edit);
  EXPECT_EQ(edit.left, cell.left);
  EXPECT_EQ(edit.top, cell.top - 1);
  EXPECT_EQ(edit.bottom, cell.bottom + 3);
  EXPECT_FALSE(list_.GetStyle() & LVS_SINGLESEL);
  EXPECT_TRUE(list_.EndEdit());
  EXPECT_TRUE(list_.GetStyle() & LVS_SINGLESEL);
  EXPECT_FALSE(list_.EndEdit());
  // A point of another row is no cell of this item.
  CRect other;
  list_.GetSubItemRect(2, 1, LVIR_LABEL, other);
  LV_DISPINFO di = {};
  di.item.iItem = 0;
  EXPECT_FALSE(list_.HitTestLabelEditAt(&di, other.CenterPoint()));
}

TEST_F(EditListTest, EscapeDropsReturnHandsTheTextToTheOwner) {
  struct Case {
    UINT key;
    LRESULT answer;
    const char* stored;
    size_t notices;
  } cases[] = {
      {VK_ESCAPE, 1, "cat", 0},  // dropped without a notice
      {VK_RETURN, 0, "cat", 1},  // the owner refuses
      {VK_RETURN, 1, "現場", 1},  // taken
  };
  for (const Case& c : cases) {
    owner_.m_ended.clear();
    owner_.m_answer = c.answer;
    list_.SetItemText(1, 1, "cat");
    ASSERT_EQ(Begin(1, 1), 1);
    list_.GetCellEdit()->SetWindowText("現場");
    // The key reaches the edit, which hands it to the list.
    list_.GetCellEdit()->SendMessage(WM_KEYDOWN, c.key, 1);
    EXPECT_FALSE(list_.IsEditing());
    EXPECT_EQ(std::string(list_.GetItemText(1, 1)), c.stored);
    ASSERT_EQ(owner_.m_ended.size(), c.notices);
    if (c.notices) {
      EXPECT_EQ(owner_.m_ended[0], "現場");
      EXPECT_EQ(owner_.m_subItems[0], 1);
    }
    EXPECT_TRUE(list_.GetItemState(1, LVIS_SELECTED | LVIS_FOCUSED) == (LVIS_SELECTED | LVIS_FOCUSED));
  }
  // Leaving the edit commits it as Return does.
  owner_.m_ended.clear();
  owner_.m_answer = 1;
  ASSERT_EQ(Begin(2, 2), 1);
  list_.GetCellEdit()->SetWindowText("you");
  list_.SendMessage(WM_COMMAND, MAKEWPARAM(CEditListCtrl::IDC_CELL_EDIT, EN_KILLFOCUS),
                    (LPARAM)list_.GetCellEdit()->GetSafeHwnd());
  EXPECT_FALSE(list_.IsEditing());
  EXPECT_EQ(std::string(list_.GetItemText(2, 2)), "you");
  EXPECT_EQ(owner_.m_ended.size(), 1u);
}

// Scrolling keeps the edit over its cell, in both directions: moving the
// list's scroll bars is enough, their messages come from the list itself.
TEST_F(EditListTest, TheEditFollowsItsCellWhenTheListScrolls) {
  for (int i = 3; i < 60; ++i) {
    CString s;
    s.Format("album%d", i);
    list_.InsertItem(i, s);
    list_.SetItemText(i, 1, "cat");
  }
  list_.SetColumnWidth(2, 700);  // wider than the list
  ASSERT_EQ(Begin(5, 1), 1);
  CRect row;
  list_.GetSubItemRect(0, 0, LVIR_BOUNDS, row);
  struct Step {
    UINT message;
    CSize by;
  } steps[] = {{WM_VSCROLL, CSize(0, 3 * row.Height())}, {WM_HSCROLL, CSize(60, 0)}};
  for (const Step& s : steps) {
    CRect before;
    list_.GetSubItemRect(5, 1, LVIR_LABEL, before);
    list_.Scroll(s.by);
    CRect cell, edit;
    list_.GetSubItemRect(5, 1, LVIR_LABEL, cell);
    EXPECT_NE(cell.TopLeft(), before.TopLeft()) << s.message;
    list_.GetCellEdit()->GetWindowRect(&edit);
    list_.ScreenToClient(&edit);
    EXPECT_EQ(edit.TopLeft(), CPoint(cell.left, cell.top - 1)) << s.message;
    EXPECT_EQ(edit.bottom, cell.bottom + 3) << s.message;
  }
  EXPECT_TRUE(list_.IsEditing());
}

// Lets the click's timer run out (the double-click time and a margin).
void Settle() {
  DWORD end = ::GetTickCount() + ::GetDoubleClickTime() + 400;
  MSG m;
  while (::GetTickCount() < end) {
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&m);
    ::Sleep(10);
  }
}

TEST_F(EditListTest, ASecondClickOnTheSelectedItemEditsTheClickedCell) {
  auto point = [&](int item, int sub) {
    CRect r;
    list_.GetSubItemRect(item, sub, LVIR_LABEL, r);
    return MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y);
  };
  auto click = [&](LPARAM at, UINT flags = 0) {
    list_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | flags, at);
    list_.SendMessage(WM_LBUTTONUP, flags, at);
  };
  list_.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // A click on an item that is not the selected one, a click with Shift, a
  // double click, and a list without label editing start nothing.
  click(point(2, 1));
  click(point(1, 1), MK_SHIFT);
  click(point(1, 1));
  list_.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, point(1, 1));
  list_.SendMessage(WM_LBUTTONUP, 0, point(1, 1));
  list_.ModifyStyle(LVS_EDITLABELS, 0);
  click(point(1, 1));
  Settle();
  EXPECT_EQ(owner_.m_begun, 0);
  EXPECT_FALSE(list_.IsEditing());
  list_.ModifyStyle(0, LVS_EDITLABELS);
  // The same click alone: the owner is asked and the cell under it opens.
  click(point(1, 2));
  Settle();
  EXPECT_EQ(owner_.m_begun, 1);
  ASSERT_TRUE(list_.IsEditing());
  EXPECT_EQ(list_.m_editItem, 1);
  EXPECT_EQ(list_.m_editSubItem, 2);
  list_.GetCellEdit()->SetWindowText("you");
  list_.GetCellEdit()->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_EQ(std::string(list_.GetItemText(1, 2)), "you");
}

}  // namespace
