// The office tools on a photo database of the engine under test: the
// construction and photo information lists, the output of photos to a
// folder and the entry of a business name.
#include "records_env.h"

#include <Construction.h>
#include <FileDlgs.h>
#include <SiteFields.h>

#include <fstream>
#include <sstream>

#include "CsvOut.h"
#include "MainOption.h"
#include "NetUser.h"
#include "PicOut.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"

#define fldConstruction sitefields::fldConstruction
#define fldPicture sitefields::fldPicture
#define fldConstruction2 sitefields::fldConstruction2

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ToolsDbTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_con = NewConstruction("写真工事");
    ASSERT_NE(m_con, nullptr);
    m_box = m_con->RootCab()->CreateCab("箱A", 0);
    ASSERT_NE(m_box, nullptr);
  }
  void TearDown() override {
    if (m_con) m_con->Exit();
    RecordsTest::TearDown();
  }
  // The view name of a photo field, or empty when the table lacks it.
  static CString PicView(const char* name) {
    for (int i = 0; i < fldPicture.GetSize(); i++)
      if (fldPicture[i].Name() == name) return fldPicture[i].View();
    return CString();
  }
  void Row(long id, const char* kou, const char* cls) {
    CString sql;
    sql.Format("INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, CAB_RECNO, PIC_SORT, [工種], [写真区分], [写真GUID], SYS_FLAG) "
               "VALUES (%ld, %ld, %ld, %ld, ?, ?, 'g%ld', '100000000000000')",
               id, m_con->ID(), m_box->ID(), id, id);
    dbms::Stmt st(db.m_hdbc);
    st.Exec((LPCTSTR)db.TranslateSQL(sql), {dbms::Param::TextOrNull(kou), dbms::Param::TextOrNull(cls)});
  }

  CConstruction* m_con = nullptr;
  CCabinet* m_box = nullptr;
};

}  // namespace

TEST_P(ToolsDbTest, PhotoInformationListHasAHeaderAndOneLinePerPhoto) {
  CString kou = PicView("工種"), cls = PicView("写真区分");
  if (kou.IsEmpty() || cls.IsEmpty()) GTEST_SKIP() << "the photo field table has no work kind or photo class";
  Row(1, "舗装\"A\"", "=着手前");
  Row(2, "-3", "");
  CStringArray items;
  items.Add(kou);
  items.Add("ない項目");
  items.Add(cls);
  items.Add(kou);  // twice: two equal columns
  fs::path out = m_root / "photos.csv";
  CFile file;
  ASSERT_TRUE(file.Open(win::ToWindowsPath(out.string()).c_str(), CFile::modeCreate | CFile::modeWrite));
  EXPECT_EQ(1, csvout::WritePictures(file, m_con, {2, 1}, items, nullptr));
  file.Close();
  // An item the table does not know has no column, in the header either.
  std::string expected = "\"" + std::string((LPCTSTR)kou) + "\",\"" + std::string((LPCTSTR)cls) + "\",\"" +
                         std::string((LPCTSTR)kou) + "\"\r\n" +
                         "\"-3\",\"\",\"-3\"\r\n"
                         "\"舗装\"\"A\"\"\",\"'=着手前\",\"舗装\"\"A\"\"\"\r\n";
  EXPECT_EQ(expected, ReadAll(out));

  // A field computed from the photo file that cannot be read stops the
  // list after its header.
  CString exif = PicView("Exif撮影日付");
  if (exif.IsEmpty()) return;
  CStringArray fileItems;
  fileItems.Add(kou);
  fileItems.Add(exif);
  CFile again;
  ASSERT_TRUE(again.Open(win::ToWindowsPath(out.string()).c_str(), CFile::modeCreate | CFile::modeWrite));
  EXPECT_EQ(0, csvout::WritePictures(again, m_con, {1, 2}, fileItems, nullptr));
  again.Close();
  EXPECT_EQ("\"" + std::string((LPCTSTR)kou) + "\",\"" + std::string((LPCTSTR)exif) + "\"\r\n", ReadAll(out));
}

// A list longer than the writer's pieces of output comes out whole, a line
// for each photo in the order asked, each line after the one before.
TEST_P(ToolsDbTest, ALongPhotoListIsWrittenWholeInTheOrderAsked) {
  CString kou = PicView("工種");
  if (kou.IsEmpty()) GTEST_SKIP() << "the photo field table has no work kind";
  const long n = 3000;
  const std::string pad(100, 'x');   // about 330 KB of lines in all
  db.BeginTrans();
  for (long id = 1; id <= n; id++) Row(id, ("工種" + std::to_string(id) + pad).c_str(), "");
  db.CommitTrans();
  std::vector<long> ids;
  for (long id = n; id >= 1; id--) ids.push_back(id);
  CStringArray items;
  items.Add(kou);
  fs::path out = m_root / "long.csv";
  CFile file;
  ASSERT_TRUE(file.Open(win::ToWindowsPath(out.string()).c_str(), CFile::modeCreate | CFile::modeWrite));
  EXPECT_EQ(1, csvout::WritePictures(file, m_con, ids, items, nullptr));
  file.Close();
  std::string expected = "\"" + std::string((LPCTSTR)kou) + "\"\r\n";
  for (long id : ids) expected += "\"工種" + std::to_string(id) + pad + "\"\r\n";
  EXPECT_EQ(expected, ReadAll(out));
}

TEST_P(ToolsDbTest, ConstructionListWritesItemAndValue) {
  int name = fldConstruction.FindIndex("工事名称");
  if (name < 0) GTEST_SKIP() << "the construction table has no construction name";
  CString field = fldConstruction[name].Name(), view = fldConstruction[name].View();
  CString value = "道路\"改良\"工事";
  ASSERT_GT(m_con->SetField(field, value), 0);
  CStringArray items;
  items.Add(view);
  items.Add("ない項目");
  CString text = csvout::ConstructionText(m_con, fldConstruction, items);
  EXPECT_EQ("\"" + std::string((LPCTSTR)view) + "\",\"道路\"\"改良\"\"工事\"\r\n", std::string((LPCTSTR)text));
}

TEST_P(ToolsDbTest, OutputToAFolderNamesMissingFilesAndAsksBeforeOverwriting) {
  CPicture* a = m_box->AddPicture(Photo("IMG_0001.JPG").c_str());
  CPicture* b = m_box->AddPicture(Photo("IMG_0002.JPG", "2024:05:07 07:08:09", 64, 48, 2).c_str());
  CPicture* c = m_box->AddPicture(Photo("IMG_0003.JPG", "2024:05:08 07:08:09", 64, 48, 3).c_str());
  ASSERT_TRUE(a && b && c);
  // The third photo's file is gone.
  c->Init(0);
  fs::remove(Linux(c->GetPicFileName(0)));
  c->Exit();
  fs::path target = m_root / "out";
  fs::create_directories(target);

  CDlgPicOut dlg(nullptr);
  dlg.m_nMode = 0;
  dlg.m_pCon = m_con;
  dlg.m_aryIds.Add((DWORD)a->ID());
  dlg.m_aryIds.Add((DWORD)c->ID());
  dlg.m_aryIds.Add((DWORD)b->ID());
  dlg.m_aryIds.Add((DWORD)a->ID());  // the same output name again
  dlg.BuildSources();
  EXPECT_EQ(1, dlg.m_aryMissing.GetSize());
  ASSERT_EQ(3, dlg.m_arySrc.GetSize());
  dlg.m_strOutDir = CString(win::ToWindowsPath(target.string()).c_str()) + "\\";
  dlg.m_bJpnName = 0;
  dlg.m_bOverwriteAll = 0;
  m_hook->AnswerDialog(CDlgFileOverwrite::IDD, CDlgFileOverwrite::IDOVERWRITEALL);
  int r = 1, ticks = 0;
  while (r > 0 && ticks++ < 10) r = dlg.Step();
  EXPECT_EQ(0, r);
  EXPECT_EQ(1, dlg.m_bOverwriteAll);
  size_t files = 0;
  for (auto& e : fs::directory_iterator(target)) files += e.is_regular_file();
  EXPECT_EQ(2u, files);
  bool asked = false;
  for (const AfxShownRecord& s : m_hook->Shown()) asked = asked || s.dialogId == CDlgFileOverwrite::IDD;
  EXPECT_TRUE(asked);
}

TEST_P(ToolsDbTest, BusinessNameInUseIsRefused) {
  CDBSystem system;
  g_pDBSystem = &system;
  m_hook->AnswerDialog(CDlgEnterpriseName::IDD, [](CDialog* d) {
    // Full-width blanks alone keep OK disabled.
    AfxTestHook::SetText(d, 1009, "　　");
    EXPECT_FALSE(d->GetDlgItem(IDOK)->IsWindowEnabled());
    // The existing name with a trailing blank is the existing name.
    AfxTestHook::SetText(d, 1009, "事業 ");
    EXPECT_TRUE(d->GetDlgItem(IDOK)->IsWindowEnabled());
    EXPECT_EQ(-1, AfxTestHook::Click(d, IDOK));
    AfxTestHook::SetText(d, 1009, "　新しい事業");
    return AfxTestHook::Click(d, IDOK);
  });
  CDlgEnterpriseName dlg(nullptr);
  int result = dlg.CreateEnterprise();
  g_pDBSystem = nullptr;
  EXPECT_EQ(IDOK, result);
  // The leading full-width blank stays: only half-width blanks are trimmed.
  EXPECT_STREQ("　新しい事業", dlg.m_strName);
  EXPECT_GT(dlg.m_nEntRecNo, 1);
  EXPECT_EQ(1, Count("SELECT COUNT(*) FROM ENTERPRISE WHERE ENT_NAME = '事業'"));
  bool refused = false;
  for (const AfxShownRecord& s : m_hook->Shown()) refused = refused || s.text == "すでに同じ事業名称があります";
  EXPECT_TRUE(refused);
}

TEST_P(ToolsDbTest, NetworkUsersListOthersAndQueueTheTextAsItIs) {
  if (GetParam() == dbms::Engine::SQLite)
    GTEST_SKIP() << "network users belong to the network edition: local connections carry no login name";
  Become(db);
  CString own = CDBSystem::m_connect_id;
  ASSERT_TRUE(SQL_SUCCEEDED(CDBSystem::InsertUser(own)));
  auto other = std::make_unique<CDatabase>();
  OpenClient(*other, PB_APP_NAME);
  Become(*other);
  CString otherId = CDBSystem::m_connect_id;
  ASSERT_TRUE(SQL_SUCCEEDED(CDBSystem::InsertUser(otherId)));
  Become(db);
  const char* text = "It's \"done\"'); DELETE FROM USERTABLE; --";
  std::vector<CString> rowIds;
  m_hook->AnswerDialog(CDlgNetUser::IDD, [&](CDialog* d) {
    CDlgNetUser* dlg = static_cast<CDlgNetUser*>(d);
    for (int i = 0; i < dlg->m_list.GetItemCount(); i++) rowIds.push_back(dlg->m_aryRowIds[(int)dlg->m_list.GetItemData(i)]);
    // The addressee was preselected: the text can go at once.
    AfxTestHook::SetText(d, 1247, text);
    return AfxTestHook::Click(d, IDOK);
  });
  CDlgNetUser dlg(otherId, nullptr, nullptr, nullptr);
  ASSERT_EQ(IDOK, dlg.DoModal());
  ASSERT_EQ(1u, rowIds.size());  // this program's own connection is not listed
  EXPECT_EQ(otherId, rowIds[0]);
  EXPECT_NE(100, dlg.m_nSendResult);
  CString sql;
  sql.Format("SELECT COUNT(*) FROM USERTABLE WHERE USER_ID = '%s' AND USER_SUBNO > 0 AND USER_MESS = ?", (LPCTSTR)otherId);
  dbms::Stmt st(db.m_hdbc);
  st.Exec((LPCTSTR)db.TranslateSQL(sql), {text});
  ASSERT_TRUE(st.Fetch());
  EXPECT_EQ("1", st.Text(1));
  EXPECT_GE(Count("SELECT COUNT(*) FROM USERTABLE"), 2);

  // The addressee leaves before the text goes: the result names it.
  m_hook->AnswerDialog(CDlgNetUser::IDD, [&](CDialog* d) {
    AfxTestHook::SetText(d, 1247, "still there?");
    Drop(other, otherId);
    return AfxTestHook::Click(d, IDOK);
  });
  CDlgNetUser again(otherId, nullptr, nullptr, nullptr);
  ASSERT_EQ(IDOK, again.DoModal());
  EXPECT_EQ(100, again.m_nSendResult);
  EXPECT_FALSE(again.m_strFailedUser.IsEmpty());
}

namespace {

// What the construction list dialog showed.
struct ConDialogView {
  std::vector<std::string> items;   // the chosen items when it opened
  size_t all = 0;                   // the items it offered
  std::vector<std::string> photoItems;  // the chosen items after switching to the photo set
  size_t photoAll = 0;
  bool choiceShown = false;
  CRect allList, window;
};

std::vector<std::string> ListStrings(CWnd* d, UINT id) {
  std::vector<std::string> out;
  auto* list = static_cast<CListBox*>(d->GetDlgItem(id));
  for (int i = 0; list && i < list->GetCount(); i++) {
    CString t;
    list->GetText(i, t);
    out.push_back((LPCTSTR)t);
  }
  return out;
}

}  // namespace

TEST_P(ToolsDbTest, ConstructionListDialogKeepsEachSetsItemsAndHidesTheChoiceWhereThereIsOne) {
  if (fldConstruction.GetSize() == 0 || fldConstruction2.GetSize() == 0)
    GTEST_SKIP() << "the construction tables are not loaded";
  CQvDBMainDoc doc;
  doc.m_pCon = m_con;
  // The construction stays the test's: the document lets go of it first.
  struct Release {
    CQvDBMainDoc& doc;
    ~Release() { doc.m_pCon = nullptr; }
  } release{doc};
  MainOption.m_nPhotoConst = 0;
  MainOption.m_aryLibItem.RemoveAll();
  MainOption.m_aryLibItem.Add(fldConstruction[0].View());
  MainOption.m_aryPhotoItem.RemoveAll();
  MainOption.m_aryPhotoItem.Add(fldConstruction2[0].View());
  auto run = [&](ConDialogView& v) {
    m_hook->AnswerDialog(CDlgConCsvOut::IDD, [&](CDialog* d) {
      v.items = ListStrings(d, 1376);
      v.all = ListStrings(d, 1375).size();
      v.choiceShown = d->GetDlgItem(1373)->IsWindowVisible() != 0;
      d->GetDlgItem(1375)->GetWindowRect(&v.allList);
      d->GetWindowRect(&v.window);
      if (v.choiceShown) {
        // The photo set, an item added to it, and back: each set keeps its own.
        AfxTestHook::Click(d, 1374);
        v.photoItems = ListStrings(d, 1376);
        v.photoAll = ListStrings(d, 1375).size();
        static_cast<CListBox*>(d->GetDlgItem(1376))->AddString("追加した項目");
        AfxTestHook::Click(d, 1373);
      }
      return AfxTestHook::Click(d, IDCANCEL);
    });
    CDlgConCsvOut dlg(&doc, nullptr);
    dlg.DoModal();
  };

  ConDialogView plain;
  run(plain);
  EXPECT_TRUE(plain.choiceShown);
  EXPECT_EQ(plain.items, std::vector<std::string>{(LPCTSTR)fldConstruction[0].View()});
  EXPECT_EQ(plain.all, (size_t)fldConstruction.GetSize());
  EXPECT_EQ(plain.photoItems, std::vector<std::string>{(LPCTSTR)fldConstruction2[0].View()});
  EXPECT_EQ(plain.photoAll, (size_t)fldConstruction2.GetSize());
  ASSERT_EQ(MainOption.m_aryPhotoItem.GetSize(), 2);
  EXPECT_EQ(MainOption.m_aryPhotoItem[1], "追加した項目");
  EXPECT_EQ(MainOption.m_nPhotoConst, 0);

  // Owner kinds with the completion-documents set alone: no choice, and
  // everything below it moves up into its place.
  if (!m_con->SetKijyunFromEnterKbn(7) || m_con->GetEnterKbn() != 7)
    GTEST_SKIP() << "no delivery standard of owner kind 7";
  MainOption.m_nPhotoConst = 1;
  ConDialogView only;
  run(only);
  EXPECT_FALSE(only.choiceShown);
  EXPECT_EQ(only.items, plain.items);  // the completion-documents set, whatever was chosen last
  EXPECT_EQ(only.all, plain.all);
  EXPECT_EQ(only.allList.top, plain.allList.top - 50);
  EXPECT_EQ(only.window.Height(), plain.window.Height() - 50);
}

TEST_P(ToolsDbTest, PhotoListDialogCountsItsChoiceAndWritesThoseFound) {
  CString kou = PicView("工種");
  if (kou.IsEmpty()) GTEST_SKIP() << "the photo field table has no work kind";
  CCabinet* other = m_con->RootCab()->CreateCab("箱B", 0);
  ASSERT_NE(other, nullptr);
  Row(1, "舗装", "");
  Row(2, "排水", "");
  Row(3, "擁壁", "");
  CString sql;
  sql.Format("UPDATE PICTURE SET CAB_RECNO = %ld WHERE PIC_RECNO = 3", other->ID());
  Exec(sql);
  auto mark = [&](const char* set) { Exec(db.TranslateSQL(CString("UPDATE PICTURE SET [写真整理フラグ] = ") + set)); };
  mark("'1' WHERE PIC_RECNO = 2");
  CQvDBMainDoc doc;
  doc.m_pCon = m_con;
  doc.m_nCurCab = (int)m_box->ID();
  struct Release {
    CQvDBMainDoc& doc;
    ~Release() { doc.m_pCon = nullptr; }
  } release{doc};
  fs::path out = m_root / "choice.csv";
  MainOption.m_aryPicInfItem.RemoveAll();
  MainOption.m_aryPicInfItem.Add(kou);
  MainOption.m_strCsvPicPath = win::ToWindowsPath(out.string()).c_str();
  std::vector<std::string> counts;
  bool okWithPhotos = false, okWithNone = true;
  m_hook->AnswerDialog(CDlgPicCsvOut::IDD, [&](CDialog* d) {
    auto count = [&] { counts.push_back(AfxTestHook::GetText(d, 1370)); };
    count();  // every box of the construction
    AfxTestHook::Click(d, 1137);
    count();  // the current box alone
    AfxTestHook::Click(d, 1139);
    count();  // its submitted photos
    okWithPhotos = d->GetDlgItem(IDOK)->IsWindowEnabled() != 0;
    mark("NULL");
    AfxTestHook::Click(d, 1139);
    count();  // none left: nothing to write
    okWithNone = d->GetDlgItem(IDOK)->IsWindowEnabled() != 0;
    mark("'1' WHERE PIC_RECNO = 2");
    AfxTestHook::Click(d, 1138);
    count();
    return AfxTestHook::Click(d, IDOK);
  });
  CDlgPicCsvOut dlg(&doc, nullptr);
  EXPECT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ(counts, (std::vector<std::string>{"出力写真件数:3件", "出力写真件数:2件", "出力写真件数:1件",
                                              "出力写真件数:0件", "出力写真件数:2件"}));
  EXPECT_TRUE(okWithPhotos);
  EXPECT_FALSE(okWithNone);
  EXPECT_EQ("\"" + std::string((LPCTSTR)kou) + "\"\r\n\"舗装\"\r\n\"排水\"\r\n", ReadAll(out));

  // The dialog opens on the photo choice of the print dialog: the current
  // box alone, its submitted photos.
  MainOption.m_nPrtSetting = 2 | (1 << 2);
  std::string first;
  bool rangeChecked = false, kindChecked = false;
  m_hook->AnswerDialog(CDlgPicCsvOut::IDD, [&](CDialog* d) {
    first = AfxTestHook::GetText(d, 1370);
    rangeChecked = d->IsDlgButtonChecked(1137) != 0;
    kindChecked = d->IsDlgButtonChecked(1139) != 0;
    return IDCANCEL;
  });
  CDlgPicCsvOut again(&doc, nullptr);
  EXPECT_EQ(IDCANCEL, again.DoModal());
  MainOption.m_nPrtSetting = 0;
  EXPECT_EQ(first, "出力写真件数:1件");
  EXPECT_TRUE(rangeChecked);
  EXPECT_TRUE(kindChecked);
}

TEST_P(ToolsDbTest, NetworkUsersOfABoxArePreselectedAndTheSortTurnsAndIsKept) {
  if (GetParam() == dbms::Engine::SQLite)
    GTEST_SKIP() << "network users belong to the network edition: local connections carry no login name";
  Become(db);
  ASSERT_TRUE(SQL_SUCCEEDED(CDBSystem::InsertUser(CDBSystem::m_connect_id)));
  // Two other users: one has the box open, the other another box.
  std::unique_ptr<CDatabase> inBox = std::make_unique<CDatabase>(), elsewhere = std::make_unique<CDatabase>();
  CString inBoxId, elsewhereId;
  int box = (int)m_box->ID(), otherBox = box + 1000;
  for (auto* c : {&inBox, &elsewhere}) {
    OpenClient(**c, PB_APP_NAME);
    Become(**c);
    CString id = CDBSystem::m_connect_id;
    ASSERT_TRUE(SQL_SUCCEEDED(CDBSystem::InsertUser(id)));
    int open = c == &inBox ? box : otherBox;
    ASSERT_TRUE(SQL_SUCCEEDED(CDBSystem::SetUserTbl("CAB_RECNO", open, id)));
    (c == &inBox ? inBoxId : elsewhereId) = id;
  }
  Become(db);
  std::vector<CString> selected;
  bool canWrite = false;
  int dirAfterClick = -1;
  m_hook->AnswerDialog(CDlgNetUser::IDD, [&](CDialog* d) {
    auto* dlg = static_cast<CDlgNetUser*>(d);
    for (int i = 0; i < dlg->m_list.GetItemCount(); i++)
      if (dlg->m_list.GetItemState(i, LVIS_SELECTED)) selected.push_back(dlg->m_aryRowIds[(int)dlg->m_list.GetItemData(i)]);
    canWrite = d->GetDlgItem(1247)->IsWindowEnabled() != 0;
    // A click on a column heading sorts by it and turns the direction.
    NMLISTVIEW nm = {};
    nm.hdr.hwndFrom = dlg->m_list.m_hWnd;
    nm.hdr.idFrom = 1246;
    nm.hdr.code = LVN_COLUMNCLICK;
    nm.iItem = -1;
    nm.iSubItem = 2;
    d->SendMessage(WM_NOTIFY, 1246, (LPARAM)&nm);
    dirAfterClick = dlg->m_nSortDir;
    return AfxTestHook::Click(d, IDCANCEL);
  });
  CDlgNetUser dlg(nullptr, nullptr, &box, nullptr);
  dlg.DoModal();
  EXPECT_EQ(selected, std::vector<CString>{inBoxId});
  EXPECT_TRUE(canWrite);
  EXPECT_EQ(dirAfterClick, 1);
  // The next list starts sorted as this one was left.
  int sortCol = -1, sortDir = -1;
  m_hook->AnswerDialog(CDlgNetUser::IDD, [&](CDialog* d) {
    auto* dlg = static_cast<CDlgNetUser*>(d);
    sortCol = dlg->m_nSortCol;
    sortDir = dlg->m_nSortDir;
    return AfxTestHook::Click(d, IDCANCEL);
  });
  CDlgNetUser again(nullptr, nullptr, &box, nullptr);
  again.DoModal();
  EXPECT_EQ(sortCol, 2);
  EXPECT_EQ(sortDir, 1);
  Drop(inBox, inBoxId);
  Drop(elsewhere, elsewhereId);
}

INSTANTIATE_ON_BOTH_ENGINES(ToolsDbTest);
