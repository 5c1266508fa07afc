// The album file dialog on both engines, driven as the user would through
// the test hook: the suggested name, saving over free and held albums,
// deleting (file first, only the program's own files), in-place renames,
// the album information form, sorting and the progress of long lists.
#include <afxtesthook.h>

#include "Album.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AlbumDoc.h"
#include "AlbumFile.h"
#include "AlbumFileDlg.h"
#include "AlbumState.h"
#include "ApiCursors.h"
#include "ApiFuncs.h"
#include "PageList.h"
#include "albumdbtest.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp("アルバムファイルテスト") {}
};
TestApp theApp;

// A name of n bytes: full-width characters with one half-width letter in
// front when n is odd.
std::string Bytes(int n) {
  std::string s = n % 2 ? "a" : "";
  while ((int)s.size() < n) s += "あ";
  return s;
}

}  // namespace

// Cutting never splits a double-byte character.
TEST(AlbumFileDialogText, CutToBytesKeepsCharactersWhole) {
  struct Case {
    std::string in;
    int expect;
  } cases[] = {{Bytes(128), 128}, {Bytes(129), 127}, {Bytes(128) + "a", 128}, {std::string(130, 'x'), 128},
               {"", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(CAlbumFileDlg::CutToBytes(c.in.c_str(), 128).GetLength(), c.expect) << c.in.size();
  EXPECT_EQ(std::string(AlbumPreviewPath("D:\\data\\ALB00001.HLX")), "D:\\data\\ALB00001.jpg");
}

class AlbumFileDlgTest : public AlbumDbFixture {
 protected:
  void SetUp() override {
    AlbumDbFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* k : {"AlbFileRect", "AlbPreview", "AlbSpliterPos"}) theApp.WriteProfileString("Env", k, nullptr);
  }
  void TearDown() override {
    GetAlbumFileServices() = AlbumFileServices();
    AlbumListProgressFactory() = nullptr;
    AlbumDbFixture::TearDown();
  }
  // An album row with a file of count pages.
  long Album(const char* name, const char* group = "", const char* user = "作成者", int count = 1) {
    std::string path;
    long row = NewAlbumRow(name, &path, group, user);
    CPageListObject list;
    for (int i = 0; i < count; ++i) list.AppendPage(1, 1);
    EXPECT_TRUE(WriteAlbumPages(path.c_str(), list, 0, count, 0, 1, 0));
    paths_[row] = path;
    return row;
  }
  std::string Linux(long row) { return win::ToLinuxPath(paths_[row].c_str()); }
  CString Value(long row, const char* column) {
    char buf[512] = {0};
    EXPECT_EQ(OpenAlb(row), 1);
    GetValueAlb(column, buf, sizeof buf);
    CloseAlb(row);
    return buf;
  }
  // Runs the dialog with a script; returns its result.
  int Run(int mode, AfxTestHook& hook, AfxTestHook::DialogScript script, CAlbumFileDlg** out = nullptr) {
    hook.AnswerDialog(1554, script);
    dlg_ = std::make_unique<CAlbumFileDlg>(nullptr, mode == 0 ? "アルバムを開く" : mode == 1 ? "アルバムを保存" : "アルバムを削除",
                                           "", 5L, mode, "説明");
    if (out) *out = dlg_.get();
    return (int)dlg_->DoModal();
  }
  static int ItemOf(CAlbumFileDlg* d, const char* name) {
    for (int i = 0; i < d->List().GetItemCount(); ++i)
      if (d->List().GetItemEntry(i)->m_name == name) return i;
    return -1;
  }
  static void Select(CAlbumFileDlg* d, const char* name) {
    d->List().SetItemState(-1, 0, LVIS_SELECTED);
    d->List().SetItemState(ItemOf(d, name), LVIS_SELECTED, LVIS_SELECTED);
  }
  Client& OtherHolds(long row) {
    CDatabase* api = CDBSystem::m_pdb;
    CString id = CDBSystem::m_connect_id, cname = CDBSystem::m_connect_name;
    Client& other = Connect();
    Use(other);
    {
      CAlbum album(row, other.pdb);
      EXPECT_EQ(album.SetLock(), 1);
    }
    CDBSystem::m_pdb = api;
    CDBSystem::m_connect_id = id;
    CDBSystem::m_connect_name = cname;
    return other;
  }
  void Release(Client& other, long row) {
    CDatabase* api = CDBSystem::m_pdb;
    CString id = CDBSystem::m_connect_id, cname = CDBSystem::m_connect_name;
    Use(other);
    {
      CAlbum album(row, other.pdb);
      album.ClearLock();
    }
    CDBSystem::m_pdb = api;
    CDBSystem::m_connect_id = id;
    CDBSystem::m_connect_name = cname;
  }
  static std::vector<std::string> Texts(const AfxTestHook& hook) {
    std::vector<std::string> out;
    for (const auto& r : hook.Shown())
      if (r.kind == AfxShownRecord::MessageBox) out.push_back(r.text);
    return out;
  }
  std::map<long, std::string> paths_;
  std::unique_ptr<CAlbumFileDlg> dlg_;
};

TEST_P(AlbumFileDlgTest, SavingSuggestsAFreeNameAndMakesANewRow) {
  Album("新規アルバム");
  Album("新規アルバム (1)");
  Album("新規アルバム (3)");
  AfxTestHook hook;
  CAlbumFileDlg* d = nullptr;
  int r = Run(1, hook, [&](CDialog* dlg) {
    EXPECT_EQ(AfxTestHook::GetText(dlg, 1241), "新規アルバム (2)");
    EXPECT_EQ(AfxTestHook::GetText(dlg, IDOK), "保存");
    EXPECT_TRUE(dlg->GetDlgItem(1241)->IsWindowEnabled());
    EXPECT_EQ(((CAlbumFileDlg*)dlg)->List().GetItemCount(), 3);
    AfxTestHook::SetText(dlg, 1238, "  分類  ");
    AfxTestHook::SetText(dlg, 1240, "山田");
    return AfxTestHook::Click(dlg, IDOK);
  }, &d);
  ASSERT_EQ(r, IDOK);
  EXPECT_TRUE(Texts(hook).empty());
  ASSERT_GT(d->m_resultRow, 0);
  EXPECT_FALSE(d->m_resultPath.IsEmpty());
  EXPECT_EQ(std::string(d->m_resultGroup), "分類");
  EXPECT_EQ(std::string(Value(d->m_resultRow, "ALB_NAME")), "新規アルバム (2)");
  EXPECT_EQ(std::string(Value(d->m_resultRow, "ALB_GROUP")), "分類");
  EXPECT_EQ(CountAlb(5), 4);
  EXPECT_EQ(GetPhotobaseApp()->m_aryOpenAlb.GetSize(), 0);
}

// Too long or empty texts keep the dialog open with their message; nothing
// is made.
TEST_P(AlbumFileDlgTest, SavingRefusesTooLongAndEmptyTexts) {
  struct Case {
    std::string name, group, user, message;
  } cases[] = {
      {Bytes(129), "", "", "アルバム名は半角１２８文字、全角６４文字までです。"},
      {"a", Bytes(129), "", "カテゴリーは半角１２８文字、全角６４文字までです。"},
      {"a", "", Bytes(130), "作成者は半角１２８文字、全角６４文字までです。"},
      {"   ", "", "", "アルバム名が指定されていません。"},
  };
  for (const Case& c : cases) {
    AfxTestHook hook;
    int r = Run(1, hook, [&](CDialog* dlg) {
      AfxTestHook::SetText(dlg, 1241, c.name.c_str());
      AfxTestHook::SetText(dlg, 1238, c.group.c_str());
      AfxTestHook::SetText(dlg, 1240, c.user.c_str());
      EXPECT_EQ(AfxTestHook::Click(dlg, IDOK), -1) << c.message;
      return AfxTestHook::Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_EQ(Texts(hook), std::vector<std::string>{c.message});
  }
  // 64 full-width characters are 128 bytes: accepted.
  AfxTestHook hook;
  int r = Run(1, hook, [&](CDialog* dlg) {
    AfxTestHook::SetText(dlg, 1241, Bytes(128).c_str());
    return AfxTestHook::Click(dlg, IDOK);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(CountAlb(5), 1);
}

TEST_P(AlbumFileDlgTest, SavingOverAnAlbumAsksOrRefusesWhenHeld) {
  long free = Album("竣工", "A", "山田");
  long held = Album("中間", "A", "山田");
  Client& other = OtherHolds(held);
  // Held by another user: the in-use message and no question.
  {
    AfxTestHook hook;
    hook.AnswerMessageBox(IDYES);
    int r = Run(1, hook, [&](CDialog* dlg) {
      AfxTestHook::SetText(dlg, 1241, "中間");
      AfxTestHook::SetText(dlg, 1238, "A");
      AfxTestHook::SetText(dlg, 1240, "山田");
      AfxTestHook::Click(dlg, IDOK);
      return AfxTestHook::Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_EQ(Texts(hook), std::vector<std::string>{"現在「" + std::string((LPCSTR)other.name) +
                                                    "」さんが使用中のため、保存できません。\n"
                                                    "アルバム名、カテゴリー、作成者を変えて保存してください。"});
  }
  // Free: No keeps the dialog, Yes takes the album's row and file.
  AfxTestHook hook;
  hook.AnswerMessageBox(IDNO);
  hook.AnswerMessageBox(IDYES);
  CAlbumFileDlg* d = nullptr;
  int r = Run(1, hook, [&](CDialog* dlg) {
    AfxTestHook::SetText(dlg, 1241, "竣工");
    AfxTestHook::SetText(dlg, 1238, "A");
    AfxTestHook::SetText(dlg, 1240, "山田");
    EXPECT_EQ(AfxTestHook::Click(dlg, IDOK), -1);
    return AfxTestHook::Click(dlg, IDOK);
  }, &d);
  ASSERT_EQ(r, IDOK);
  EXPECT_EQ(Texts(hook), (std::vector<std::string>{"同名アルバムが存在します。\n上書きしますか？",
                                                   "同名アルバムが存在します。\n上書きしますか？"}));
  EXPECT_EQ(d->m_resultRow, free);
  EXPECT_EQ(std::string(d->m_resultPath), paths_[free]);
  EXPECT_EQ(CountAlb(5), 2);
  Release(other, held);
}

TEST_P(AlbumFileDlgTest, OpeningReturnsThePreselectedAlbum) {
  Album("一");
  long two = Album("二", "", "作成者", 4);
  AfxTestHook hook;
  CAlbumFileDlg* d = nullptr;
  hook.AnswerDialog(1554, [&](CDialog* dlg) {
    CAlbumFileDlg* f = (CAlbumFileDlg*)dlg;
    EXPECT_EQ(AfxTestHook::GetText(dlg, IDOK), "開く");
    EXPECT_FALSE(dlg->GetDlgItem(1241)->IsWindowEnabled());
    EXPECT_EQ(f->List().GetSelectedCount(), 1u);
    EXPECT_EQ(AfxTestHook::GetText(dlg, 1241), "二");
    int item = ItemOf(f, "二");
    EXPECT_EQ(std::string(f->List().GetItemText(item, 5)), "4");
    EXPECT_EQ(std::string(f->List().GetItemText(item, 6)), "縦");
    EXPECT_EQ(std::string(f->List().GetItemText(item, 0)), "2");
    return AfxTestHook::Click(dlg, IDOK);
  });
  CAlbumFileDlg dlg(nullptr, "アルバムを開く", "", 5, 0, "");
  dlg.m_preselect = TRUE;
  CString upper = paths_[two].c_str();
  upper.MakeLower();
  dlg.m_preselectPath = upper;
  d = &dlg;
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(d->m_resultRow, two);
  EXPECT_EQ(std::string(d->m_resultName), "二");
  // The page count read from the file went into the row.
  ASSERT_EQ(OpenAlb(two), 1);
  EXPECT_EQ(GetPageCountAlb(), 4);
  CloseAlb(two);
}

// Delete: the held album is refused by name, the free one loses file,
// preview and row; a row pointing outside the data folder loses only its
// row, never the foreign file.
TEST_P(AlbumFileDlgTest, DeletingRemovesFilesThenRowsAndSparesHeldAndForeignFiles) {
  long gone = Album("消す");
  long held = Album("使用中");
  long foreign = Album("外部");
  std::string preview = win::ToLinuxPath(AlbumPreviewPath(paths_[gone].c_str()));
  { std::ofstream(preview) << "jpeg"; }
  fs::path outside = fs::path(m_home) / "elsewhere.hlx";
  { std::ofstream(outside) << "keep"; }
  ASSERT_EQ(OpenAlb(foreign), 1);
  ASSERT_GT(SetValueAlb("ALB_FILENAME", win::ToWindowsPath(outside.string()).c_str()), 0);
  CloseAlb(foreign);
  Client& other = OtherHolds(held);
  AfxTestHook hook;
  hook.AnswerMessageBox(IDYES);
  int r = Run(2, hook, [&](CDialog* dlg) {
    CAlbumFileDlg* f = (CAlbumFileDlg*)dlg;
    EXPECT_EQ(AfxTestHook::GetText(dlg, IDCANCEL), "閉じる");
    EXPECT_EQ(f->List().GetItemCount(), 3);
    for (const char* n : {"消す", "使用中", "外部"}) f->List().SetItemState(ItemOf(f, n), LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(f->List().GetSelectedCount(), 3u);
    EXPECT_EQ(AfxTestHook::Click(dlg, IDOK), -1);
    // The list is read again: the held album stays.
    EXPECT_EQ(f->List().GetItemCount(), 1);
    EXPECT_EQ(AfxTestHook::GetText(dlg, 1241), "");
    return AfxTestHook::Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(r, IDCANCEL);
  std::vector<std::string> texts = Texts(hook);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "選択されたアルバムを削除してもよろしいですか？");
  EXPECT_EQ(texts[1], "アルバム「使用中」は「" + std::string((LPCSTR)other.name) + "」さんが使用中のため、削除できません。");
  for (const auto& rec : hook.Shown())
    if (rec.kind == AfxShownRecord::MessageBox && rec.text == texts[0])
      EXPECT_EQ(rec.type & MB_DEFMASK, (UINT)MB_DEFBUTTON2);
  EXPECT_FALSE(fs::exists(Linux(gone)));
  EXPECT_FALSE(fs::exists(preview));
  EXPECT_TRUE(fs::exists(Linux(held)));
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_EQ(CountAlb(5), 1);
  EXPECT_EQ(RecordNoAlb(0), held);
  Release(other, held);
}

// A file that cannot be removed keeps its row, with a message.
TEST_P(AlbumFileDlgTest, AnAlbumWhoseFileCannotGoKeepsItsRow) {
  long a = Album("残る");
  fs::remove(Linux(a));
  fs::create_directory(Linux(a));
  { std::ofstream(fs::path(Linux(a)) / "inner") << "x"; }
  AfxTestHook hook;
  hook.AnswerMessageBox(IDYES);
  Run(2, hook, [&](CDialog* dlg) {
    Select((CAlbumFileDlg*)dlg, "残る");
    AfxTestHook::Click(dlg, IDOK);
    return AfxTestHook::Click(dlg, IDCANCEL);
  });
  std::vector<std::string> texts = Texts(hook);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1], "アルバム「残る」のファイルを削除できませんでした。");
  EXPECT_EQ(CountAlb(5), 1);
  fs::remove_all(Linux(a));
}

TEST_P(AlbumFileDlgTest, EditingCellsInPlace) {
  long a = Album("一", "分類", "山田");
  Album("二", "分類", "山田");
  long held = Album("三", "分類", "山田");
  Client& other = OtherHolds(held);
  AfxTestHook hook;
  Run(0, hook, [&](CDialog* dlg) {
    CAlbumFileDlg* f = (CAlbumFileDlg*)dlg;
    int one = ItemOf(f, "一");
    // Same texts as another album: refused without a message.
    EXPECT_FALSE(f->EndCellEdit(one, 1, "二"));
    // Cancelled, or an empty name: nothing.
    EXPECT_FALSE(f->EndCellEdit(one, 1, nullptr));
    EXPECT_FALSE(f->EndCellEdit(one, 1, "  "));
    EXPECT_TRUE(Texts(hook).empty());
    // Held by another user.
    EXPECT_FALSE(f->EndCellEdit(ItemOf(f, "三"), 2, "別"));
    // A 129-byte category is cut to 127 bytes after the warning.
    std::string longName = Bytes(129);
    EXPECT_TRUE(f->EndCellEdit(one, 2, longName.c_str()));
    EXPECT_EQ(f->List().GetItemText(one, 2).GetLength(), 127);
    EXPECT_TRUE(f->EndCellEdit(one, 1, " 一番 "));
    EXPECT_EQ(std::string(f->List().GetItemEntry(one)->m_name), "一番");
    // Through the list as the user edits: a second click on a cell of the
    // selected album opens an edit over that cell (not over the number),
    // Escape drops the text, Return stores it trimmed in the row and cell.
    CAlbumListCtrl& list = f->List();
    Select(f, "一番");
    auto clickCell = [&](int sub) {
      CRect r;
      list.GetSubItemRect(one, sub, LVIR_LABEL, r);
      LPARAM at = MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y);
      list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
      list.SendMessage(WM_LBUTTONUP, 0, at);
      DWORD end = ::GetTickCount() + ::GetDoubleClickTime() + 400;
      MSG m;
      while (::GetTickCount() < end) {
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&m);
        ::Sleep(10);
      }
      return list.IsEditing();
    };
    EXPECT_FALSE(clickCell(0));
    for (UINT key : {VK_ESCAPE, VK_RETURN}) {
      if (!clickCell(3)) {
        ADD_FAILURE() << "no edit over the creator";
        break;
      }
      EXPECT_EQ(list.m_editSubItem, 3);
      list.GetCellEdit()->SetWindowText(" 田中 ");
      list.GetCellEdit()->SendMessage(WM_KEYDOWN, key, 1);
      EXPECT_FALSE(list.IsEditing());
      EXPECT_EQ(std::string(list.GetItemText(one, 3)), key == VK_ESCAPE ? "山田" : "田中");
    }
    return IDCANCEL;
  });
  std::vector<std::string> texts = Texts(hook);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "現在「" + std::string((LPCSTR)other.name) + "」さんが使用中のため、カテゴリーを変更できません。");
  EXPECT_EQ(texts[1], "カテゴリーは半角１２８文字、全角６４文字までです。\n超えた部分は自動的に切りつめられます。");
  EXPECT_EQ(std::string(Value(a, "ALB_NAME")), "一番");
  EXPECT_EQ(Value(a, "ALB_GROUP").GetLength(), 127);
  EXPECT_EQ(std::string(Value(a, "ALB_USER")), "田中");
  Release(other, held);
  EXPECT_EQ(std::string(Value(held, "ALB_GROUP")), "分類");
}

// The information form: an unchanged OK writes nothing, a duplicate and a
// too long name reopen the form, a good change is written and shown.
TEST_P(AlbumFileDlgTest, AlbumInformationForm) {
  long a = Album("一", "分類", "山田");
  Album("二", "分類", "山田");
  AfxTestHook hook;
  int forms = 0;
  auto form = [&](std::string name) {
    hook.AnswerDialog(325, [&forms, name](CDialog* d) {
      ++forms;
      AfxTestHook::SetText(d, 1243, name.c_str());
      return AfxTestHook::Click(d, IDOK);
    });
  };
  Run(0, hook, [&](CDialog* dlg) {
    CAlbumFileDlg* f = (CAlbumFileDlg*)dlg;
    Select(f, "一");
    EXPECT_TRUE(dlg->GetDlgItem(1242)->IsWindowEnabled());
    form("一");
    AfxTestHook::Click(dlg, 1242);
    EXPECT_EQ(forms, 1);
    form(" 二 ");
    form(Bytes(130));
    form("壱");
    AfxTestHook::Click(dlg, 1242);
    EXPECT_EQ(forms, 4);
    EXPECT_EQ(std::string(f->List().GetItemText(ItemOf(f, "壱"), 1)), "壱");
    return IDCANCEL;
  });
  std::vector<std::string> texts = Texts(hook);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "同名アルバムが存在するため、変更できません。\nアルバム名、カテゴリー、作成者を確認してください。");
  EXPECT_EQ(texts[1], "アルバム名は半角１２８文字、全角６４文字までです。");
  EXPECT_EQ(std::string(Value(a, "ALB_NAME")), "壱");
}

TEST_P(AlbumFileDlgTest, HeaderClicksSortBothWaysAndLongListsShowProgress) {
  int steps = 0;
  std::vector<int> made;
  struct Progress : CAlbumLoadProgress {
    int* steps;
    CString last;
    void SetText(const CString& t) override { last = t; }
    void Step() override { ++*steps; }
  };
  AlbumListProgressFactory() = [&](CWnd*, int count) {
    made.push_back(count);
    auto p = std::make_unique<Progress>();
    p->steps = &steps;
    return std::unique_ptr<CAlbumLoadProgress>(std::move(p));
  };
  const char* names[] = {"い", "あ", "う", "え", "お", "か", "き", "く", "け"};
  for (const char* n : names) Album(n);
  AfxTestHook hook;
  Run(0, hook, [&](CDialog* dlg) {
    CAlbumFileDlg* f = (CAlbumFileDlg*)dlg;
    auto first = [&] { return std::string(f->List().GetItemText(0, 1)); };
    // The heading's format and image: the sorted one shows its arrow right
    // of the text, the others none, each keeping its alignment.
    CHeaderCtrl* header = f->List().GetHeaderCtrl();
    EXPECT_NE(header, nullptr);
    if (!header) return IDCANCEL;
    auto heading = [&](int c) {
      HDITEM item = {};
      item.mask = HDI_FORMAT | HDI_IMAGE;
      EXPECT_TRUE(header->GetItem(c, &item));
      const int arrow = HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
      return std::make_pair((item.fmt & arrow) == arrow ? item.iImage : -1, item.fmt & HDF_RIGHT);
    };
    f->List().SortByColumn(1);
    EXPECT_EQ(first(), "あ");
    CImageList* arrows = header->GetImageList();
    EXPECT_TRUE(arrows && arrows->GetImageCount() == 2);
    EXPECT_EQ(heading(1), std::make_pair(0, 0));
    f->List().SortByColumn(1);
    EXPECT_EQ(first(), "け");
    EXPECT_EQ(heading(1), std::make_pair(1, 0));
    f->List().SortByColumn(0);
    EXPECT_EQ(first(), "い");
    EXPECT_EQ(heading(0), std::make_pair(0, (int)HDF_RIGHT));
    EXPECT_EQ(heading(1), std::make_pair(-1, 0));
    return IDCANCEL;
  });
  EXPECT_TRUE(made.empty());  // nine rows: no progress
  Album("こ");
  Run(0, hook, [&](CDialog*) { return IDCANCEL; });
  EXPECT_EQ(made, std::vector<int>{10});
  EXPECT_EQ(steps, 10);
}

// The bar between the list and the preview is dragged: the list and the
// preview follow it, it stops 70 pixels from the left, the preview can be
// hidden, and its place is kept for the next time.
TEST_P(AlbumFileDlgTest, SplitterMovesTheListAndThePreview) {
  Album("一");
  theApp.WriteProfileInt("Env", "AlbPreview", 1);
  AfxTestHook hook;
  int kept = -1;
  auto rectOf = [](CDialog* dlg, UINT id) {
    CRect r;
    dlg->GetDlgItem(id)->GetWindowRect(&r);
    dlg->ScreenToClient(&r);
    return r;
  };
  Run(0, hook, [&](CDialog* dlg) {
    CWnd* bar = dlg->GetDlgItem(1224);
    EXPECT_TRUE(bar && bar->IsWindowVisible());
    if (!bar) return IDCANCEL;
    const CRect list = rectOf(dlg, 1183), preview = rectOf(dlg, 1190), group = rectOf(dlg, 1223),
                at = rectOf(dlg, 1224);
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 20));
    bar->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2 - 40, 20));
    bar->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2 - 40, 20));
    EXPECT_EQ(rectOf(dlg, 1224).left, at.left - 40);
    EXPECT_EQ(rectOf(dlg, 1183).right, list.right - 40);
    EXPECT_EQ(rectOf(dlg, 1190).left, preview.left - 40);
    EXPECT_EQ(rectOf(dlg, 1190).right, preview.right);
    EXPECT_EQ(rectOf(dlg, 1223).left, group.left - 40);
    // Far to the left: held at 70.
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 20));
    bar->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-2000, 20));
    bar->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(-2000, 20));
    EXPECT_NEAR(rectOf(dlg, 1224).CenterPoint().x, 70, 1);
    kept = rectOf(dlg, 1224).left;
    // Hidden, the list reaches the group box's right edge.
    dlg->CheckDlgButton(1216, BST_UNCHECKED);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(1216, BN_CLICKED), (LPARAM)dlg->GetDlgItem(1216)->GetSafeHwnd());
    EXPECT_FALSE(bar->IsWindowVisible());
    EXPECT_FALSE(dlg->GetDlgItem(1190)->IsWindowVisible());
    EXPECT_EQ(rectOf(dlg, 1183).right, group.right);
    return IDCANCEL;
  });
  EXPECT_EQ((int)theApp.GetProfileInt("Env", "AlbSpliterPos", -1), kept);
  EXPECT_EQ((int)theApp.GetProfileInt("Env", "AlbPreview", -1), 0);
}

// The document's use: opening names the holder of a held album and leaves
// no row open; saving under another album makes that row the document's.
TEST_P(AlbumFileDlgTest, TheDocumentChoosesThroughTheDialog) {
  GetAlbumState().constructionNo = 5;
  long mine = Album("自分");
  long held = Album("他人");
  Client& other = OtherHolds(held);
  CQVDoc doc;
  AfxTestHook hook;
  hook.AnswerDialog(1554, [&](CDialog* dlg) {
    Select((CAlbumFileDlg*)dlg, "他人");
    return AfxTestHook::Click(dlg, IDOK);
  });
  CString path;
  long row = 0;
  ASSERT_TRUE(doc.RunAlbumDialog(path, "アルバムを開く", 0, "", 128, &row));
  EXPECT_EQ(row, held);
  EXPECT_EQ(std::string(path), paths_[held]);
  EXPECT_EQ(doc.m_locked, 1);
  EXPECT_EQ(doc.m_lockHolder, other.name);
  EXPECT_EQ(GetPhotobaseApp()->m_aryOpenAlb.GetSize(), 0);
  hook.AnswerDialog(1554, [&](CDialog* dlg) {
    AfxTestHook::SetText(dlg, 1241, "自分");
    AfxTestHook::SetText(dlg, 1240, "作成者");
    return AfxTestHook::Click(dlg, IDOK);
  });
  hook.AnswerMessageBox(IDYES);
  ASSERT_TRUE(doc.RunAlbumDialog(path, "アルバムを保存", 1, "", 128, &row));
  EXPECT_EQ(row, mine);
  EXPECT_EQ(doc.GetAlbumRow(), mine);
  hook.AnswerDialog(1554, IDCANCEL);
  EXPECT_FALSE(doc.RunAlbumDialog(path, "アルバムを開く", 0, "", 128, &row));
  Release(other, held);
}

// The menu's open, save and save-as commands reach the document and go
// through the album dialog; a viewed album is never written.
TEST_P(AlbumFileDlgTest, FileCommandsGoThroughTheDialog) {
  GetAlbumState().constructionNo = 5;
  auto command = [](CQVDoc& d, UINT id) { return d.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); };
  auto enabled = [](CQVDoc& d, UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    EXPECT_TRUE(d.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr));
    return ui.m_bEnabled;
  };
  auto pages = [](const std::string& winPath) {
    std::ifstream f(win::ToLinuxPath(winPath.c_str()), std::ios::binary);
    char h[24] = {0};
    f.read(h, 24);
    return f ? (int)(unsigned char)h[20] : -1;
  };
  CQVDoc doc;
  for (int i = 0; i < 2; ++i) doc.Pages().AppendPage(1, 1);
  doc.SetModifiedFlag(TRUE);
  AfxTestHook hook;
  // A new album has no file yet: Save asks for a name.
  hook.AnswerDialog(1554, [](CDialog* dlg) {
    EXPECT_EQ(AfxTestHook::GetText(dlg, 1241), "新規アルバム");
    AfxTestHook::SetText(dlg, 1240, "山田");
    return AfxTestHook::Click(dlg, IDOK);
  });
  EXPECT_TRUE(command(doc, CQVDoc::ID_ALBUM_SAVE));
  ASSERT_EQ(hook.Shown().size(), 1u);
  const std::string path = (LPCSTR)doc.GetAlbumPath();
  EXPECT_EQ(pages(path), 2);
  EXPECT_GT(doc.GetAlbumRow(), 0);
  EXPECT_FALSE(doc.IsModified());
  // Saved again without a question.
  doc.Pages().AppendPage(1, 1);
  EXPECT_TRUE(command(doc, CQVDoc::ID_ALBUM_SAVE));
  EXPECT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(pages(path), 3);

  // Another document opens it through the dialog.
  CQVDoc reader;
  hook.AnswerDialog(1554, [&](CDialog* dlg) {
    Select((CAlbumFileDlg*)dlg, "新規アルバム");
    return AfxTestHook::Click(dlg, IDOK);
  });
  EXPECT_TRUE(command(reader, CQVDoc::ID_ALBUM_OPEN));
  EXPECT_EQ(reader.Pages().GetCount(), 3);
  EXPECT_EQ(std::string((LPCSTR)reader.GetAlbumPath()), path);

  // Viewed for reference: open stays, save and save-as are off and write
  // nothing (the framework's own save would leave an empty file).
  reader.m_referenceMode = 1;
  EXPECT_TRUE(enabled(reader, CQVDoc::ID_ALBUM_OPEN));
  EXPECT_FALSE(enabled(reader, CQVDoc::ID_ALBUM_SAVE));
  EXPECT_FALSE(enabled(reader, CQVDoc::ID_ALBUM_SAVE_AS));
  size_t shown = hook.Shown().size();
  EXPECT_TRUE(command(reader, CQVDoc::ID_ALBUM_SAVE));
  EXPECT_TRUE(command(reader, CQVDoc::ID_ALBUM_SAVE_AS));
  EXPECT_EQ(hook.Shown().size(), shown);
  EXPECT_EQ(pages(path), 3);

  // Yes to "save the changes?" with the name then cancelled: what was to
  // follow does not happen.
  CQVDoc fresh;
  fresh.Pages().AppendPage(1, 1);
  fresh.SetModifiedFlag(TRUE);
  hook.AnswerMessageBox(IDYES);
  hook.AnswerDialog(1554, IDCANCEL);
  EXPECT_FALSE(fresh.ConfirmSave());
  EXPECT_TRUE(fresh.IsModified());
}

INSTANTIATE_ON_BOTH_ENGINES(AlbumFileDlgTest);
