// Merging saved albums into a new album on both engines: the new row and
// file, the order of the pages, and the refusals that must leave neither a
// row nor a file behind, among them an album a second client holds.
#include <afxtesthook.h>

#include "Album.h"

#include <algorithm>
#include <map>
#include <filesystem>
#include <string>
#include <vector>

#include "AlbumDoc.h"
#include "AlbumFile.h"
#include "AlbumMerge.h"
#include "AlbumMergeDlg.h"
#include "AlbumPropertyDlg.h"
#include "AlbumState.h"
#include "ApiCursors.h"
#include "ApiFuncs.h"
#include "PageList.h"
#include "albumdbtest.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

// Albums are told apart by what their pages look like: Album writes a row and a file with marked
// pages, Entry looks the row up as the merge sees it, and Marks reads the marks back from a
// finished file, so a test can state the expected page order as a plain list of numbers.
// RowsAndFiles is taken before and after a refused merge and compared.
class AlbumMergeTest : public AlbumDbFixture {
 protected:
  // An album row with a file of count pages; page i is marked first + i, told
  // by its division (a page holds at most 5 x 5 cards).
  long Album(const char* name, int count, int first, int direction = 1) {
    std::string path;
    long row = NewAlbumRow(name, &path);
    CPageListObject list;
    // Columns come first, then rows. Mark 14 gives 1 + 13 % 5 = 4 columns and 1 + 13 / 5 = 3 rows,
    // which Marks turns back into (3 - 1) * 5 + 4 = 14. Only marks 1 to 25 fit the 5 x 5 limit, so
    // first + count - 1 must not pass 25.
    for (int i = 0; i < count; ++i) list.AppendPage(1 + (first + i - 1) % 5, 1 + (first + i - 1) / 5);
    EXPECT_TRUE(WriteAlbumPages(path.c_str(), list, 0, count, 0, direction, 0));
    return row;
  }
  MergeEntry Entry(long row) {
    // The list is loaded anew on each call, so an entry shows the row and file as they are now,
    // also after a test has rewritten the file.
    for (const MergeEntry& e : LoadMergeEntries(5))
      if (e.row == row) return e;
    // This marks the test failed but does not stop it; the caller goes on with a default entry.
    ADD_FAILURE() << "no album row " << row;
    return MergeEntry();
  }
  std::vector<int> Marks(const CString& path) {
    CQVDoc doc;
    std::vector<int> out;
    // An unreadable file gives an empty list, which then differs from the marks a test expects.
    if (!ReadAlbumFile(&doc, path, TRUE)) return out;
    for (int i = 0; i < doc.Pages().GetCount(); ++i)
      out.push_back((doc.Pages().GetPage(i)->GetRows() - 1) * 5 + doc.Pages().GetPage(i)->GetColumns());
    return out;
  }
  // Rows and files of the data folder, to see that a failed merge leaves
  // nothing behind.
  std::pair<long, size_t> RowsAndFiles(const MergeEntry& any) {
    size_t files = 0;
    std::string path = win::ToLinuxPath(any.path);
    // Only the folder holding the given album's file is searched. Both spellings of the extension
    // count, since the comparison is case-sensitive.
    for (auto& e : fs::directory_iterator(fs::path(path).parent_path()))
      if (e.path().extension() == ".HLX" || e.path().extension() == ".hlx") ++files;
    return {CountAlb(5), files};
  }
};

// The list order differs from the order of creation and names A twice, so the test shows that the
// given order decides and that a source may be repeated: 2 + 3 + 5 + 3 = 13 pages.
TEST_P(AlbumMergeTest, ThreeAlbumsBecomeANewAlbumInListOrder) {
  long a = Album("A", 3, 1), b = Album("B", 5, 10), c = Album("C", 2, 20);
  std::vector<MergeEntry> albums = LoadMergeEntries(5);
  ASSERT_EQ(albums.size(), 3u);
  EXPECT_EQ(albums[1].version, 7);
  EXPECT_EQ(albums[1].pageCount, 5);
  std::vector<MergeEntry> list = {Entry(c), Entry(a), Entry(b), Entry(a)};
  AfxTestHook hook;
  ASSERT_TRUE(ValidateMergeList(list));
  EXPECT_EQ(GetTotalPageCount(list), 13);
  CAlbumMerger merger;
  // The merger gets both the chosen entries and the full album list. No album has the default name
  // yet, so it comes without a number; once this merge has taken it, the check at the end of the
  // test gets "(1)".
  long row = merger.MergeAlbums(list, albums, MakeDefaultMergeName(albums), "", "作成者", 5);
  ASSERT_GT(row, 0);
  EXPECT_TRUE(hook.Shown().empty());
  EXPECT_EQ(Marks(merger.m_newPath), (std::vector<int>{20, 21, 1, 2, 3, 10, 11, 12, 13, 14, 1, 2, 3}));
  ASSERT_EQ(OpenAlb(row), 1);
  EXPECT_EQ(GetPageCountAlb(), 13);
  EXPECT_EQ(GetDirectionAlb(), 1);
  char name[256] = {0};
  GetValueAlb("ALB_NAME", name, sizeof name);
  EXPECT_STREQ(name, "結合アルバム");
  // The row opened for these checks has to be closed here, or the check for open rows below would
  // count the test's own.
  CloseAlb(row);
  // The sources are untouched and no row is left open.
  EXPECT_EQ(Marks(Entry(a).path), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(GetPhotobaseApp()->m_aryOpenAlb.GetSize(), 0);
  EXPECT_EQ(MakeDefaultMergeName(LoadMergeEntries(5)), "結合アルバム (1)");
}

TEST_P(AlbumMergeTest, AnAlbumAnotherUserHoldsIsRefusedWithTheHoldersName) {
  long a = Album("A", 1, 1), b = Album("B", 1, 2);
  std::vector<MergeEntry> albums = LoadMergeEntries(5);
  auto before = RowsAndFiles(albums[0]);
  // The current connection is held in static members shared by the whole process. They are saved
  // before the second client connects and put back after each switch, so that the merge runs as
  // the first client and meets the other's lock.
  CDatabase* api = CDBSystem::m_pdb;
  CString id = CDBSystem::m_connect_id, cname = CDBSystem::m_connect_name;
  Client& other = Connect();
  CDBSystem::m_pdb = api;
  CDBSystem::m_connect_id = id;
  CDBSystem::m_connect_name = cname;
  Use(other);
  {
    // The lock outlives this object: the merge below still meets it, and a new CAlbum on the same
    // connection releases it at the end.
    CAlbum album(b, other.pdb);
    ASSERT_EQ(album.SetLock(), 1);
  }
  CDBSystem::m_pdb = api;
  CDBSystem::m_connect_id = id;
  CDBSystem::m_connect_name = cname;
  AfxTestHook hook;
  CAlbumMerger merger;
  // A is free and only the second source is held, yet the whole merge is refused: first the reason
  // with the holder's name, then the general failure.
  EXPECT_EQ(merger.MergeAlbums({Entry(a), Entry(b)}, albums, "新", "", "", 5), -1);
  ASSERT_EQ(hook.Shown().size(), 2u);
  EXPECT_EQ(hook.Shown()[0].text,
            "アルバム「B」は、現在「" + std::string((LPCSTR)other.name) + "」さんが使用中のため結合できません。");
  EXPECT_EQ(hook.Shown()[1].text, "アルバムの結合に失敗しました。");
  EXPECT_EQ(RowsAndFiles(albums[0]), before);
  EXPECT_EQ(GetPhotobaseApp()->m_aryOpenAlb.GetSize(), 0);
  Use(other);
  {
    CAlbum album(b, other.pdb);
    album.ClearLock();
  }
  CDBSystem::m_pdb = api;
  CDBSystem::m_connect_id = id;
  CDBSystem::m_connect_name = cname;
}

TEST_P(AlbumMergeTest, RefusedListsAndFailedAppendsLeaveNoRowOrFile) {
  long a = Album("A", 2, 1), land = Album("L", 2, 1, 0), old = Album("O", 1, 1);
  // An album of the older file layout.
  MergeEntry oldEntry = Entry(old);
  {
    // Creating the file anew drops the pages Album wrote. The block closes it before the list is
    // loaded again, and the version is then read as 1 instead of 7.
    CFile f(oldEntry.path, CFile::modeCreate | CFile::modeWrite);
    f.Write("\x0dNorvixVer2.01 and more", 23);
  }
  std::vector<MergeEntry> albums = LoadMergeEntries(5);
  auto before = RowsAndFiles(albums[0]);
  EXPECT_EQ(Entry(old).version, 1);
  struct Case {
    std::vector<MergeEntry> list;
    const char* message;
  } cases[] = {
      {{Entry(a)}, "アルバムが２つ以上選択されていません。"},
      {{Entry(a), Entry(land)}, "用紙方向(横、縦)の異なるアルバムは結合できません。"},
      {{Entry(a), Entry(old)},
       "アルバム「O」のファイルバージョンが古いため結合できません。\nアルバムを一度読み込んでから保存しなおしてください。"},
  };
  for (const Case& c : cases) {
    // A new hook for each case keeps the messages apart, so exactly one message per refusal can be
    // checked.
    AfxTestHook hook;
    EXPECT_FALSE(ValidateMergeList(c.list));
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(hook.Shown()[0].text, c.message);
  }
  {
    AfxTestHook hook;
    EXPECT_FALSE(CheckSelectedVersions({Entry(a), Entry(old)}));
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_NE(hook.Shown()[0].text.find("ファイルバージョンが古いため結合できません。\n\n"), std::string::npos);
  }
  // A source that changed after it was listed: the append fails, and the
  // row and file made so far go again.
  MergeEntry second = Entry(a);
  // The entry keeps the row, version and page count listed for A; only its path leads to the older
  // layout. MergeAlbums is called without ValidateMergeList, so the trouble is met during the
  // merge itself.
  second.path = oldEntry.path;
  {
    AfxTestHook hook;
    CAlbumMerger merger;
    EXPECT_EQ(merger.MergeAlbums({Entry(a), second}, albums, "新", "", "", 5), -1);
    ASSERT_FALSE(hook.Shown().empty());
    EXPECT_EQ(hook.Shown().back().text, "アルバムの結合に失敗しました。");
  }
  EXPECT_EQ(RowsAndFiles(albums[0]), before);
  // The same name, category and author as an existing album: the reason,
  // then the failed merge.
  {
    AfxTestHook hook;
    CAlbumMerger merger;
    // Name, empty category and author must all equal those of the existing row to bring about this
    // refusal; the merges above use another name and so get past it.
    EXPECT_EQ(merger.MergeAlbums({Entry(a), Entry(a)}, albums, "A", "", "作成者", 5), -1);
    ASSERT_EQ(hook.Shown().size(), 2u);
    EXPECT_EQ(hook.Shown()[0].text, "アルバム「A」は、すでに存在しています。\nアルバム名を変更してください。");
    EXPECT_EQ(hook.Shown()[1].text, "アルバムの結合に失敗しました。");
  }
  EXPECT_EQ(RowsAndFiles(albums[0]), before);
}

TEST_P(AlbumMergeTest, TheDialogMergesInTheOrderTheListWasArranged) {
  Album("A", 3, 1);
  Album("B", 2, 10);
  Album("C", 1, 20);
  AfxTestHook hook;
  CAlbumMergeDlg dlg(nullptr, 5);
  std::string question;
  std::vector<std::vector<std::string>> orders;
  // The handler runs while DoModal is under way and works the controls. What it collects goes into
  // variables outside it, to be checked after the dialog has closed.
  hook.AnswerDialog(304, [&](CDialog* d) {
    CListCtrl* list = (CListCtrl*)d->GetDlgItem(1234);
    CListBox* box = (CListBox*)d->GetDlgItem(1178);
    auto names = [&] {
      std::vector<std::string> out;
      for (int i = 0; i < box->GetCount(); ++i) {
        CString s;
        box->GetText(i, s);
        // An entry starts with the album's number in three places and a space, as in "  1 A";
        // dropping four characters leaves the name.
        out.push_back((LPCSTR)s.Mid(4));
      }
      return out;
    };
    // A click on an entry: it alone is selected and the dialog hears of it.
    auto current = [&](int i) {
      box->SetSel(-1, FALSE);
      box->SetSel(i, TRUE);
      // A selection set by program sends no notification to the parent, so the message a real
      // click would cause is sent by hand.
      d->SendMessage(WM_COMMAND, MAKEWPARAM(1178, LBN_SELCHANGE), (LPARAM)box->GetSafeHwnd());
    };
    for (int i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    AfxTestHook::Click(d, 1003);
    orders.push_back(names());
    // C up to the middle, then A down past it; the first cannot go up and
    // the last cannot go down.
    current(2);
    AfxTestHook::Click(d, 1001);
    orders.push_back(names());
    // The moved entry stays selected at its new place, so that it can be moved again without
    // another click.
    EXPECT_EQ(box->GetSel(1), 1);
    // From A, C, B the first entry goes down, giving C, A, B. The next two clicks try to move C up
    // from the top and B down from the end, and must change nothing.
    current(0);
    AfxTestHook::Click(d, 1002);
    current(0);
    AfxTestHook::Click(d, 1001);
    current(2);
    AfxTestHook::Click(d, 1002);
    orders.push_back(names());
    EXPECT_TRUE(d->GetDlgItem(IDOK)->IsWindowEnabled()) << AfxTestHook::GetText(d, 1004);
    // Answers are queued before the click because the boxes open while IDOK is being handled: Yes
    // goes to the page total question, OK to a box after it.
    hook.AnswerMessageBox(IDYES);
    hook.AnswerMessageBox(IDOK);
    int r = AfxTestHook::Click(d, IDOK);
    for (const AfxShownRecord& rec : hook.Shown())
      if (rec.text.find("結合後のページ数") != std::string::npos) question = rec.text;
    return r;
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  using Names = std::vector<std::string>;
  ASSERT_EQ(orders.size(), 3u);
  EXPECT_EQ(orders[0], (Names{"A", "B", "C"}));
  EXPECT_EQ(orders[1], (Names{"A", "C", "B"}));
  EXPECT_EQ(orders[2], (Names{"C", "A", "B"}));
  // C, A and B bring 1 + 3 + 2 = 6 pages.
  EXPECT_NE(question.find("結合後のページ数は 6 ページ"), std::string::npos) << question;
  ASSERT_GT(dlg.m_newRow, 0);
  MergeEntry merged = Entry(dlg.m_newRow);
  EXPECT_EQ(merged.name, "結合アルバム");
  EXPECT_EQ(Marks(merged.path), (std::vector<int>{20, 1, 2, 3, 10, 11}));
}

TEST_P(AlbumMergeTest, PropertyDialogShowsTheRowAndFile) {
  long a = Album("現場写真", 2, 1);
  MergeEntry e = Entry(a);
  GetAlbumState().constructionNo = 5;
  for (int shift : {0, 1}) {
    AfxTestHook hook;
    CAlbumPropertyDlg dlg(nullptr, a);
    // The key state is set on the dialog before it opens, so the test needs no real keyboard; the
    // support button may be visible and enabled only in the second round.
    dlg.m_shiftDown = shift;
    std::map<int, std::string> shown;
    bool supportVisible = false;
    hook.AnswerDialog(243, [&](CDialog* d) {
      for (int id : {1112, 1144, 1145, 1146, 1005, 1007, 1015}) shown[id] = AfxTestHook::GetText(d, id);
      supportVisible = d->GetDlgItem(1305)->IsWindowVisible() && d->GetDlgItem(1305)->IsWindowEnabled();
      return AfxTestHook::Click(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(supportVisible, shift == 1);
    EXPECT_EQ(shown[1112], "橋梁工事");
    EXPECT_EQ(shown[1144], "現場写真");
    EXPECT_EQ(shown[1146], "作成者");
    std::string file = (LPCSTR)e.path;
    // The dialog shows the file name alone, without its folder, so everything up to the last
    // backslash is cut off here.
    EXPECT_EQ(shown[1005], file.substr(file.find_last_of('\\') + 1));
    CString size;
    size.Format("%llu", (unsigned long long)fs::file_size(win::ToLinuxPath(e.path)));
    EXPECT_NE(shown[1007].find(" バイト"), std::string::npos);
    EXPECT_EQ(shown[1015].size(), 19u);  // "yyyy/mm/dd hh:mm:ss"
  }
  // A row another user holds shows its facts too and is not left open.
  CDatabase* api = CDBSystem::m_pdb;
  CString id = CDBSystem::m_connect_id, cname = CDBSystem::m_connect_name;
  auto back = [&] {
    CDBSystem::m_pdb = api;
    CDBSystem::m_connect_id = id;
    CDBSystem::m_connect_name = cname;
  };
  Client& other = Connect();
  back();
  Use(other);
  {
    CAlbum album(a, other.pdb);
    ASSERT_EQ(album.SetLock(), 1);
  }
  back();
  {
    AfxTestHook hook;
    CAlbumPropertyDlg held(nullptr, a);
    std::string name;
    hook.AnswerDialog(243, [&](CDialog* d) {
      name = AfxTestHook::GetText(d, 1144);
      return AfxTestHook::Click(d, IDOK);
    });
    // The first client opens the dialog while the second still holds the lock; reading the facts
    // must neither fail nor leave the row open.
    held.DoModal();
    EXPECT_EQ(name, "現場写真");
    EXPECT_EQ(GetPhotobaseApp()->m_aryOpenAlb.GetSize(), 0);
  }
  Use(other);
  {
    // The lock is released through the connection that took it, before the globals go back to the
    // first client.
    CAlbum album(a, other.pdb);
    album.ClearLock();
  }
  back();
  // A row that does not exist: the name shown as a new album, nothing else.
  AfxTestHook hook;
  CAlbumPropertyDlg none(nullptr, -1);
  std::string name, size;
  hook.AnswerDialog(243, [&](CDialog* d) {
    name = AfxTestHook::GetText(d, 1144);
    size = AfxTestHook::GetText(d, 1007);
    return AfxTestHook::Click(d, IDOK);
  });
  none.DoModal();
  EXPECT_EQ(name, "新規アルバム");
  EXPECT_EQ(size, "");
}

// This needs no database, since only the names of the entries matter. The plain name and "(1)" are
// taken, so the first free number, 2, is used even though "(3)" exists; an empty list gives the
// plain name.
TEST(MergeNames, DefaultNameSkipsTheTakenOnes) {
  std::vector<MergeEntry> albums(3);
  albums[0].name = "結合アルバム";
  albums[1].name = "結合アルバム (1)";
  albums[2].name = "結合アルバム (3)";
  EXPECT_EQ(MakeDefaultMergeName(albums), "結合アルバム (2)");
  EXPECT_EQ(MakeDefaultMergeName({}), "結合アルバム");
}

// A TEST_P body runs only once its suite is instantiated; without this line none of the
// AlbumMergeTest cases would run.
INSTANTIATE_ON_BOTH_ENGINES(AlbumMergeTest);
