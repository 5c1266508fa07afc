// The cover page dialog: building the item list, corrected line counts
// and sizes, the confirmation, and the settings kept per business kind.
#include <afxtesthook.h>
#include <afxwin.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CoverPageDlg.h"

namespace {

const std::vector<CString> kFields = {"工事名", "工事場所", "工期", "発注者"};

void SelectFields(CCoverPageDlg* d, std::vector<int> rows) {
  d->m_fieldList.SelItemRange(FALSE, 0, d->m_fieldList.GetCount() - 1);
  for (int r : rows) d->m_fieldList.SetSel(r, TRUE);
  d->SendMessage(WM_COMMAND, MAKEWPARAM(1169, LBN_SELCHANGE), (LPARAM)d->m_fieldList.GetSafeHwnd());
}

void SelectItems(CCoverPageDlg* d, std::vector<int> rows) {
  if (d->m_items.GetCount()) d->m_items.SelItemRange(FALSE, 0, d->m_items.GetCount() - 1);
  for (int r : rows) d->m_items.SetSel(r, TRUE);
  d->SendMessage(WM_COMMAND, MAKEWPARAM(1178, LBN_SELCHANGE), (LPARAM)d->m_items.GetSafeHwnd());
}

std::vector<std::string> Texts(CListBox& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString s;
    list.GetText(i, s);
    out.push_back((LPCSTR)s);
  }
  return out;
}

// Runs the dialog for a business kind with the fields; the script returns
// the button that ends it.
int RunCover(int kind, const std::function<int(CCoverPageDlg*)>& script, CoverSettings* pOut = nullptr) {
  AfxTestHook hook;
  hook.AnswerDialog(CCoverPageDlg::IDD, [&](CDialog* dlg) {
    int r = script((CCoverPageDlg*)dlg);
    return r == -1 ? AfxTestHook::Click(dlg, IDCANCEL) : r;
  });
  CCoverPageDlg dlg(nullptr);
  dlg.m_fields = kFields;
  dlg.m_fieldsGiven = TRUE;
  dlg.m_businessKind = kind;
  int r = (int)dlg.DoModal();
  if (pOut) *pOut = dlg.GetCoverPageInfo();
  return r;
}

TEST(CoverDialog, ItemsAddedInsertedMovedAndRemoved) {
  AfxGetApp()->WriteProfileString("Env", "AC_ListCount41", "0");
  std::vector<std::string> afterAdd, afterInsert, afterMove, afterRemove;
  bool okEmpty = true, okFilled = false;
  CoverSettings out;
  int r = RunCover(41, [&](CCoverPageDlg* d) {
    AfxTestHook::Click(d, 1207);  // nothing to clear: disabled
    d->UpdateControls();
    okEmpty = d->GetDlgItem(IDOK)->IsWindowEnabled();
    SelectFields(d, {0, 2});
    AfxTestHook::Click(d, 1003);
    SelectFields(d, {0});
    AfxTestHook::Click(d, 1003);  // the same field again
    afterAdd = Texts(d->m_items);
    SelectItems(d, {1});
    SelectFields(d, {1, 3});
    AfxTestHook::Click(d, 1000);
    afterInsert = Texts(d->m_items);
    SelectItems(d, {0});
    AfxTestHook::Click(d, 1002);  // down
    SelectItems(d, {4});
    AfxTestHook::Click(d, 1002);  // the last stays
    afterMove = Texts(d->m_items);
    SelectItems(d, {2, 4});
    AfxTestHook::Click(d, 1206);
    afterRemove = Texts(d->m_items);
    okFilled = d->GetDlgItem(IDOK)->IsWindowEnabled();
    AfxTestHook hook;
    hook.AnswerMessageBox(IDYES);
    return AfxTestHook::Click(d, IDOK);
  }, &out);
  EXPECT_FALSE(okEmpty);
  EXPECT_TRUE(okFilled);
  EXPECT_EQ(afterAdd, (std::vector<std::string>{"工事名 (1)", "工期 (1)", "工事名 (1)"}));
  EXPECT_EQ(afterInsert, (std::vector<std::string>{"工事名 (1)", "工事場所 (1)", "発注者 (1)", "工期 (1)", "工事名 (1)"}));
  EXPECT_EQ(afterMove, (std::vector<std::string>{"工事場所 (1)", "工事名 (1)", "発注者 (1)", "工期 (1)", "工事名 (1)"}));
  EXPECT_EQ(afterRemove, (std::vector<std::string>{"工事場所 (1)", "工事名 (1)", "工期 (1)"}));
  ASSERT_EQ(r, IDOK);
  ASSERT_EQ(out.items.size(), 3u);
  EXPECT_EQ(out.items[2].name, "工期");
}

TEST(CoverDialog, LineCountsAndSizesAreCorrectedInTheirFields) {
  struct Case {
    const char* typed;
    const char* shown;
    int lines;
  } lineCases[] = {{"0", "1", 1}, {"25", "20", 20}, {"3", "3", 3}};
  struct SizeCase {
    const char* typed;
    const char* shown;
    int size;
  } sizeCases[] = {{"0", "1", 1}, {"70000", "65535", 65535}, {"40", "40", 40}};
  for (size_t i = 0; i < 3; ++i) {
    std::string lineShown, itemText, sizeShown;
    CoverSettings out;
    // A business kind of its own for each case, with nothing stored.
    CString key;
    key.Format("AC_ListCount%02d", 50 + (int)i);
    AfxGetApp()->WriteProfileString("Env", key, "0");
    RunCover(50 + (int)i, [&](CCoverPageDlg* d) {
      SelectFields(d, {1});
      AfxTestHook::Click(d, 1003);
      AfxTestHook::SetText(d, 1006, lineCases[i].typed);
      d->SendMessage(WM_COMMAND, MAKEWPARAM(1006, EN_CHANGE), (LPARAM)d->GetDlgItem(1006)->GetSafeHwnd());
      lineShown = AfxTestHook::GetText(d, 1006);
      itemText = Texts(d->m_items)[0];
      AfxTestHook::SetText(d, 1209, sizeCases[i].typed);
      d->SendMessage(WM_COMMAND, MAKEWPARAM(1209, CBN_EDITCHANGE), (LPARAM)d->GetDlgItem(1209)->GetSafeHwnd());
      sizeShown = AfxTestHook::GetText(d, 1209);
      AfxTestHook hook;
      hook.AnswerMessageBox(IDYES);
      return AfxTestHook::Click(d, IDOK);
    }, &out);
    EXPECT_EQ(lineShown, lineCases[i].shown);
    EXPECT_EQ(itemText, std::string("工事場所 (") + lineCases[i].shown + ")");
    ASSERT_EQ(out.items.size(), 1u);
    EXPECT_EQ(out.items[0].lines, lineCases[i].lines);
    EXPECT_EQ(sizeShown, sizeCases[i].shown);
    EXPECT_EQ(out.titleFormat.size, sizeCases[i].size);
  }
}

TEST(CoverDialog, ConfirmationColoursAndSettingsPerBusinessKind) {
  for (int kind : {43, 44}) {
    CString key;
    key.Format("AC_ListCount%02d", kind);
    AfxGetApp()->WriteProfileString("Env", key, "0");
  }
  // Declining the confirmation keeps the dialog open; clearing asks first.
  int shownAfterNo = 0;
  std::vector<std::string> afterClearNo, afterClearYes;
  int r = RunCover(43, [&](CCoverPageDlg* d) {
    SelectFields(d, {0, 1});
    AfxTestHook::Click(d, 1003);
    AfxTestHook::SetText(d, 1217, "現場写真");
    AfxTestHook hook;
    hook.AnswerColorDialog(TRUE, RGB(10, 20, 30));
    AfxTestHook::Click(d, 1013);
    hook.AnswerMessageBox(IDNO);
    shownAfterNo = AfxTestHook::Click(d, IDOK);
    hook.AnswerMessageBox(IDNO);
    AfxTestHook::Click(d, 1207);
    afterClearNo = Texts(d->m_items);
    return IDCANCEL == AfxTestHook::Click(d, IDCANCEL) ? IDCANCEL : -1;
  });
  EXPECT_EQ(shownAfterNo, -1);
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(afterClearNo.size(), 2u);
  // Cancel stored the settings too; another business kind has its own list.
  std::vector<std::string> kind43, kind44;
  std::string title;
  RunCover(43, [&](CCoverPageDlg* d) {
    kind43 = Texts(d->m_items);
    title = AfxTestHook::GetText(d, 1217);
    AfxTestHook hook;
    hook.AnswerMessageBox(IDYES);
    AfxTestHook::Click(d, 1207);
    afterClearYes = Texts(d->m_items);
    return AfxTestHook::Click(d, IDCANCEL);
  });
  RunCover(44, [&](CCoverPageDlg* d) {
    kind44 = Texts(d->m_items);
    return AfxTestHook::Click(d, IDCANCEL);
  });
  EXPECT_EQ(kind43, (std::vector<std::string>{"工事名 (1)", "工事場所 (1)"}));
  EXPECT_EQ(title, "現場写真");
  EXPECT_TRUE(afterClearYes.empty());
  EXPECT_TRUE(kind44.empty());
  CoverSettings stored;
  stored.Load([](const char* k, const char* def) { return AfxGetApp()->GetProfileString("Env", k, def); }, 43,
              kFields);
  EXPECT_EQ(stored.titleFormat.textColor, (DWORD)RGB(10, 20, 30));
}

TEST(CoverDialog, PreviewOpensClosesAndReportsItsEnd) {
  bool open = false, closedByCheck = true, closedByItself = true;
  int snapped = 0, ownerRight = -1;
  RunCover(45, [&](CCoverPageDlg* d) {
    SelectFields(d, {0});
    AfxTestHook::Click(d, 1003);
    AfxTestHook::Click(d, 1216);
    open = d->m_pPreview && ::IsWindow(d->m_pPreview->GetSafeHwnd());
    if (open) {
      // Moved next to the dialog, the preview attaches to its edge.
      d->SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      CRect owner;
      d->GetWindowRect(&owner);
      WINDOWPOS pos = {d->m_pPreview->GetSafeHwnd(), nullptr, owner.right + 6, owner.top + 20, 200, 200, SWP_NOZORDER};
      d->m_pPreview->SendMessage(WM_WINDOWPOSCHANGING, 0, (LPARAM)&pos);
      snapped = pos.x;
      ownerRight = owner.right;
    }
    AfxTestHook::Click(d, 1216);
    closedByCheck = d->m_pPreview == nullptr;
    AfxTestHook::Click(d, 1216);
    // The preview's own close button tells its owner, and the check clears.
    if (d->m_pPreview) AfxTestHook::Click(d->m_pPreview, IDOK);
    closedByItself = d->m_pPreview == nullptr && !d->IsDlgButtonChecked(1216);
    return AfxTestHook::Click(d, IDCANCEL);
  });
  EXPECT_TRUE(open);
  EXPECT_EQ(snapped, ownerRight);
  EXPECT_TRUE(closedByCheck);
  EXPECT_TRUE(closedByItself);
}

}  // namespace
