// The album merge dialog with a given album list: the default name, adding,
// inserting, moving and removing entries, the refusals that keep the dialog
// open, and the placement kept between openings. The merge itself runs on
// both engines in the merge tests.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <string>

#include "AlbumMergeDlg.h"

namespace {

MergeEntry Album(int pos, const char* name, int version, int pages, int direction) {
  MergeEntry e;
  e.position = pos;
  e.name = name;
  e.version = version;
  e.pageCount = pages;
  e.direction = direction;
  e.path.Format("C:\\data\\%d.hlx", pos);
  return e;
}

std::vector<MergeEntry> Albums() {
  return {Album(1, "結合アルバム", 7, 3, 1), Album(2, "現場A", 7, 5, 1), Album(3, "古い", 1, 2, 1),
          Album(4, "結合アルバム (1)", 7, 2, 1), Album(5, "横", 7, 4, 0)};
}

void SelectAlbums(CDialog* d, std::initializer_list<int> items) {
  CListCtrl* list = (CListCtrl*)d->GetDlgItem(1234);
  for (int i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, 0, LVIS_SELECTED);
  for (int i : items) list->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
}

std::vector<std::string> Entries(CDialog* d) {
  CPageInfoListBox* box = (CPageInfoListBox*)d->GetDlgItem(1178);
  std::vector<std::string> out;
  for (int i = 0; i < box->GetCount(); ++i) {
    CString s;
    box->GetText(i, s);
    // Each entry owns the record of the album it names.
    const CAlbumInfoObject* r = box->GetRecord(i);
    EXPECT_NE(r, nullptr);
    if (r) {
      EXPECT_EQ(s, CPageInfoListBox::TextOf(*r));
      CString path;
      path.Format("C:\\data\\%d.hlx", r->m_index + 1);
      EXPECT_EQ(r->m_path, path);
    }
    out.push_back((LPCSTR)s);
  }
  return out;
}

struct MergeDialog : ::testing::Test {
  void SetUp() override {
    AfxWinInit();
    AfxGetApp()->SetRegistryKey("Zelk Arden Inc.\\NxOstrel");
  }
};

TEST_F(MergeDialog, ListOperationsAndRefusals) {
  AfxTestHook hook;
  CAlbumMergeDlg dlg;
  dlg.m_albums = Albums();
  dlg.m_albumsGiven = TRUE;
  std::vector<std::vector<std::string>> lists;
  std::string name;
  std::vector<std::string> messages;
  hook.AnswerDialog(304, [&](CDialog* d) {
    name = AfxTestHook::GetText(d, 1004);
    // An older album is not added.
    SelectAlbums(d, {2});
    hook.AnswerMessageBox(IDOK);
    AfxTestHook::Click(d, 1003);
    lists.push_back(Entries(d));
    // 現場A and 結合アルバム (1) appended, then 結合アルバム inserted first.
    SelectAlbums(d, {1, 3});
    AfxTestHook::Click(d, 1003);
    CListBox* box = (CListBox*)d->GetDlgItem(1178);
    box->SetSel(-1, FALSE);
    box->SetSel(0, TRUE);
    SelectAlbums(d, {0});
    AfxTestHook::Click(d, 1000);
    lists.push_back(Entries(d));
    // The first moved down, the last removed.
    box->SetSel(-1, FALSE);
    box->SetSel(0, TRUE);
    AfxTestHook::Click(d, 1002);
    box->SetSel(-1, FALSE);
    box->SetSel(2, TRUE);
    AfxTestHook::Click(d, 1206);
    lists.push_back(Entries(d));
    // A landscape album after portrait ones: refused on 実行, not on adding.
    SelectAlbums(d, {4});
    AfxTestHook::Click(d, 1003);
    hook.AnswerMessageBox(IDOK);
    AfxTestHook::Click(d, IDOK);
    box->SetSel(-1, FALSE);
    box->SetSel(2, TRUE);
    AfxTestHook::Click(d, 1206);
    // A name of 129 bytes.
    AfxTestHook::SetText(d, 1004, std::string(129, 'a').c_str());
    hook.AnswerMessageBox(IDOK);
    AfxTestHook::Click(d, IDOK);
    // The confirmation names the page total; No keeps the dialog open.
    AfxTestHook::SetText(d, 1004, "新しい");
    hook.AnswerMessageBox(IDNO);
    AfxTestHook::Click(d, IDOK);
    for (const AfxShownRecord& r : hook.Shown())
      if (r.type & 0xF0) messages.push_back(r.text);
    return AfxTestHook::Click(d, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(name, "結合アルバム (2)");
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_TRUE(lists[0].empty());
  EXPECT_EQ(lists[1], (std::vector<std::string>{"  1 結合アルバム", "  2 現場A", "  4 結合アルバム (1)"}));
  EXPECT_EQ(lists[2], (std::vector<std::string>{"  2 現場A", "  1 結合アルバム"}));
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_NE(messages[0].find("ファイルバージョンが古いため結合できません"), std::string::npos);
  EXPECT_EQ(messages[1], "用紙方向(横、縦)の異なるアルバムは結合できません。");
  EXPECT_EQ(messages[2], "アルバム名は半角１２８文字、全角６４文字までです。");
  EXPECT_NE(messages[3].find("結合後のページ数は 8 ページ"), std::string::npos);
  EXPECT_EQ(dlg.m_newRow, -1);
}

// The album list is the program's album list: its columns, and a click on
// a column's header sorts it; the album added is the one selected in the
// sorted list.
TEST_F(MergeDialog, AlbumListSortsAndAddsWhatIsSelected) {
  AfxTestHook hook;
  CAlbumMergeDlg dlg;
  dlg.m_albums = Albums();
  dlg.m_albumsGiven = TRUE;
  std::vector<std::string> headers, entries, shown;
  hook.AnswerDialog(304, [&](CDialog* d) {
    CListCtrl* list = (CListCtrl*)d->GetDlgItem(1234);
    for (int c : {0, 1, 5, 6}) {
      char text[64] = {0};
      LVCOLUMN col = {};
      col.mask = LVCF_TEXT;
      col.pszText = text;
      col.cchTextMax = sizeof text;
      list->GetColumn(c, &col);
      headers.push_back(text);
    }
    // Sorted by the page count: 現場A and 横 no longer stand where they were
    // loaded; a double click adds them once each, in the order shown.
    NMLISTVIEW nm = {};
    nm.hdr.hwndFrom = list->GetSafeHwnd();
    nm.hdr.idFrom = 1234;
    nm.iItem = -1;
    nm.iSubItem = 5;
    nm.hdr.code = LVN_COLUMNCLICK;
    d->SendMessage(WM_NOTIFY, 1234, (LPARAM)&nm);
    std::vector<int> picked;
    for (int i = 0; i < list->GetItemCount(); ++i) {
      CString name = list->GetItemText(i, 1);
      if (name == "現場A" || name == "横") {
        picked.push_back(i);
        shown.push_back(name == "現場A" ? "  2 現場A" : "  5 横");
      }
    }
    EXPECT_NE(picked, (std::vector<int>{1, 4}));
    SelectAlbums(d, {});
    for (int i : picked) list->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    nm.hdr.code = NM_DBLCLK;
    d->SendMessage(WM_NOTIFY, 1234, (LPARAM)&nm);
    entries = Entries(d);
    return AfxTestHook::Click(d, IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_EQ(headers, (std::vector<std::string>{"No.", "アルバム名", "ページ数", "編集方向"}));
  EXPECT_EQ(entries, shown);
  EXPECT_EQ(entries.size(), 2u);
}

TEST_F(MergeDialog, ReopensWhereItWasClosed) {
  CRect first;
  {
    AfxTestHook hook;
    CAlbumMergeDlg dlg;
    dlg.m_albumsGiven = TRUE;
    hook.AnswerDialog(304, [&](CDialog* d) {
      d->SetWindowPos(nullptr, 40, 30, 760, 640, SWP_NOZORDER);
      d->GetWindowRect(&first);
      return AfxTestHook::Click(d, IDCANCEL);
    });
    dlg.DoModal();
  }
  CRect again;
  AfxTestHook hook;
  CAlbumMergeDlg dlg;
  dlg.m_albumsGiven = TRUE;
  hook.AnswerDialog(304, [&](CDialog* d) {
    d->GetWindowRect(&again);
    return AfxTestHook::Click(d, IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_EQ(again, first);
}

}  // namespace
