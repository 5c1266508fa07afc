// The document on a photo database of the engine under test: opening a
// construction, adding and deleting photo boxes, with what is stored
// checked through the engine's own client.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <Cabinet.h>
#include <DlgCancel.h>
#include <Construction.h>
#include <Enterprise.h>
#include <FieldHistory.h>
#include <SiteFields.h>
#include <win/codepage.h>

#include "MainOption.h"
#include "PicTask.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "rectest.h"

extern void (*g_pfnWriteLog)(const char* text);

namespace {

std::vector<std::string> g_log;

class DocTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_hook = std::make_unique<AfxTestHook>();
    m_client = &Connect();
    g_pDBSystem = m_client->sys;
    g_pDBSystem->Init();
    MainOption.m_bTrashCheck = 0;
    MainOption.m_bMoveCheck = 0;
    g_log.clear();
    g_pfnWriteLog = [](const char* text) { g_log.push_back(text); };

    long ent = 0;
    ASSERT_TRUE(g_pDBSystem->CreateEnt("事業", &ent));
    CEnterprise* e = g_pDBSystem->FindByID((int)ent);
    ASSERT_NE(e, nullptr);
    e->Init(0);
    CConstruction* c = e->CreateItem("国道改良工事", nullptr, 1);
    ASSERT_NE(c, nullptr);
    c->Init(0, 1);
    CKijyunArray& list = CSiteFieldsNameDef::GetKijyunArray();
    ASSERT_GT(list.GetSize(), 0);
    c->SetTekiyoKijyun(0);
    m_con = c->ID();
    c->Exit();
    e->Exit();
    m_ent = ent;

    m_doc = new CQvDBMainDoc;
    m_doc->OpenConstruction((int)m_ent, (int)m_con);
    ASSERT_NE(m_doc->m_pCon, nullptr) << Shown();
    CCabinet* root = m_doc->m_pCon->RootCab();
    ASSERT_NE(root, nullptr);
    CCabinet* a = root->CreateCab("箱A", 0);
    ASSERT_NE(a, nullptr);
    m_box = (int)a->ID();
    InsertPicture(9001, m_con, m_box, {});
    InsertPicture(9002, m_con, m_box, {});
  }
  void TearDown() override {
    if (m_doc) {
      m_doc->CloseConstruction(0);
      delete m_doc;
    }
    g_pfnWriteLog = nullptr;
    if (m_client && m_client->sys) m_client->sys->Exit();
    g_pDBSystem = nullptr;
    m_hook.reset();
    RecordsTest::TearDown();
  }
  // The engine's own client speaks UTF-8; the program's texts are CP932.
  std::string Value(const std::string& sql) {
    auto rows = dbms_testing::ClientQuery(*m_test, win::ToUtf8(sql.c_str()));
    return rows.empty() ? "" : win::FromUtf8(rows[0]);
  }
  std::string Shown() const {
    std::string all;
    for (auto& r : m_hook->Shown()) all += r.text + "\n";
    return all;
  }

  std::unique_ptr<AfxTestHook> m_hook;
  Client* m_client = nullptr;
  CQvDBMainDoc* m_doc = nullptr;
  long m_ent = 0, m_con = 0;
  int m_box = 0;
};

TEST_P(DocTest, DeletingABoxMovesItsPhotosToTheTrashAndLogsAfterwards) {
  m_doc->SetCurrentCab(m_box);
  m_hook->AnswerMessageBox(IDYES, "2 枚の写真");
  m_doc->OnDeleteCab();
  std::string trash = std::to_string(m_doc->m_pCon->TrashBoxID());
  EXPECT_EQ(Value("SELECT COUNT(*) FROM CABINET WHERE CAB_RECNO = " + std::to_string(m_box)), "0") << Shown();
  EXPECT_EQ(Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9001"), trash);
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_NE(g_log[0].find("箱A"), std::string::npos);
}

TEST_P(DocTest, ABoxTheDatabaseCannotDeleteKeepsItsPhotos) {
  // Another task holds the box: the deletion is refused before any photo moves.
  Exec(("UPDATE CABINET SET CAB_USER = 1 WHERE CAB_RECNO = " + std::to_string(m_box)).c_str());
  m_doc->SetCurrentCab(m_box);
  m_hook->AnswerMessageBox(IDYES, "2 枚の写真");
  m_doc->OnDeleteCab();
  EXPECT_NE(Shown().find("使用中のため削除できません"), std::string::npos) << Shown();
  EXPECT_EQ(Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9001"), std::to_string(m_box));
  EXPECT_EQ(Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9002"), std::to_string(m_box));
  EXPECT_EQ(Value("SELECT COUNT(*) FROM CABINET WHERE CAB_RECNO = " + std::to_string(m_box)), "1");
  EXPECT_TRUE(g_log.empty());
}

TEST_P(DocTest, AnotherUsersBoxCreationMarkIsNeitherTakenNorCleared) {
  Exec(("UPDATE CONSTRUCTION SET CON_ACCESS = 2 WHERE CON_RECNO = " + std::to_string(m_con)).c_str());
  std::string boxes = Value("SELECT COUNT(*) FROM CABINET");
  m_doc->SetCurrentCab(m_box);
  m_doc->OnAddCab();
  EXPECT_NE(Shown().find("写真箱作成中のため写真の追加ができません"), std::string::npos) << Shown();
  EXPECT_EQ(Value("SELECT COUNT(*) FROM CABINET"), boxes);
  EXPECT_EQ(Value("SELECT CON_ACCESS FROM CONSTRUCTION WHERE CON_RECNO = " + std::to_string(m_con)), "2");
}

TEST_P(DocTest, AddingABoxTakesAndReleasesTheCreationMark) {
  std::string boxes = Value("SELECT COUNT(*) FROM CABINET");
  m_doc->SetCurrentCab(m_box);
  m_doc->OnAddCab();
  EXPECT_EQ(Value("SELECT COUNT(*) FROM CABINET"), std::to_string(std::stoi(boxes) + 1)) << Shown();
  EXPECT_EQ(Value("SELECT COALESCE(CON_ACCESS, 0) FROM CONSTRUCTION WHERE CON_RECNO = " + std::to_string(m_con)), "0");
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0].find("箱Aの写真箱へ"), 0u);
}

TEST_P(DocTest, AnotherUsersWorkOnTheConstructionRefusesOpening) {
  m_doc->CloseConstruction(0);
  // Another user has the construction open and delivers it.
  Exec(("INSERT INTO USERTABLE (USER_ID, USER_SUBNO, CON_RECNO, OWNER_FLAG, USER_NAME) VALUES ('other', 0, " +
        std::to_string(m_con) + ", 1, 'tanaka')").c_str());
  Exec(("UPDATE CONSTRUCTION SET CON_ACCESS = 16 WHERE CON_RECNO = " + std::to_string(m_con)).c_str());
  m_doc->OpenConstruction((int)m_ent, (int)m_con);
  EXPECT_EQ(m_doc->m_pCon, nullptr);
  EXPECT_NE(Shown().find("他のユーザが提出データ作成または写真箱のエクスポート中のため指定の工事を開くことができません"),
            std::string::npos)
      << Shown();
}

TEST_P(DocTest, AFileThatCannotBeAddedIsNamed) {
  std::string bad = (std::filesystem::temp_directory_path() / dbms_testing::UniqueName("broken")).string() + ".jpg";
  { std::ofstream(bad) << "not a picture"; }
  CPicAddTask* task = new CPicAddTask;
  task->m_pDoc = m_doc;
  task->m_pCon = m_doc->m_pCon;
  task->m_pTarget = m_doc->FindCab(m_box);
  task->m_aryFiles.Add(bad.c_str());
  ASSERT_TRUE(task->Begin());
  while (QvApp()->GetTaskCount() > 0) QvApp()->OnTaskTimer();
  std::filesystem::remove(bad);
  EXPECT_NE(Shown().find(std::filesystem::path(bad).filename().string()), std::string::npos) << Shown();
  EXPECT_EQ(Value("SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = " + std::to_string(m_box)), "2");
  // The task withdrew its announcement.
  CString id;
  CDBSystem::GetCurUser(id);
  int flag = -1;
  CDBSystem::GetUserTbl("USER_FLAG", flag, id);
  EXPECT_EQ(flag & UFLAG_REG, 0);
}

// Photo tasks between two boxes of the construction: what they change in
// the database and that each withdraws its announcement at its end.
class PhotoTaskTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    CCabinet* b = m_doc->m_pCon->RootCab()->CreateCab("箱B", 0);
    ASSERT_NE(b, nullptr);
    m_boxB = (int)b->ID();
    for (int i = 0; i < 3; i++) InsertPicture(9101 + i, m_con, m_boxB, {}, ", PIC_SORT", (", " + std::to_string(i)).c_str());
  }
  template <class T>
  T* NewTask(int source, int target, std::vector<long> pics) {
    T* task = new T;
    task->m_pDoc = m_doc;
    task->m_pCon = m_doc->m_pCon;
    task->m_pSource = source ? m_doc->FindCab(source) : nullptr;
    task->m_pTarget = target ? m_doc->FindCab(target) : nullptr;
    for (long id : pics) task->m_aryPics.Add((DWORD)id);
    return task;
  }
  void RunTasks() {
    while (QvApp()->GetTaskCount() > 0) QvApp()->OnTaskTimer();
  }
  std::string Order(int box) {
    auto rows = dbms_testing::ClientQuery(
        *m_test, "SELECT PIC_RECNO FROM PICTURE WHERE CAB_RECNO = " + std::to_string(box) + " ORDER BY PIC_SORT");
    std::string all;
    for (auto& r : rows) all += (all.empty() ? "" : " ") + r;
    return all;
  }
  // This client's announcement is gone and the target box is free again.
  void ExpectWithdrawn(int target) {
    CString id;
    CDBSystem::GetCurUser(id);
    int flag = -1;
    CDBSystem::GetUserTbl("USER_FLAG", flag, id);
    EXPECT_EQ(flag & (UFLAG_MOVE | UFLAG_REG), 0);
    EXPECT_EQ(Value("SELECT COALESCE(USER_MESS, '-') FROM USERTABLE WHERE USER_ID = '" + std::string(id) + "'"), "-");
    EXPECT_EQ(Value("SELECT COALESCE(CAB_USER, 0) FROM CABINET WHERE CAB_RECNO = " + std::to_string(target)), "0");
    EXPECT_EQ(m_doc->m_nTransferCount, 0);
    EXPECT_EQ(g_bTaskIdle, 1);
  }
  int m_boxB = 0;
};

TEST_P(PhotoTaskTest, MovedPhotosGoToTheInsertPositionWithTheirClassification) {
  auto* task = NewTask<CPicRelocateTask>(m_box, m_boxB, {9002, 9001});
  task->m_nInsert = 1;
  task->m_strKey = "着手前";
  ASSERT_TRUE(task->Begin());
  // Announced while it waits for its turn.
  EXPECT_EQ(Value("SELECT CAB_USER FROM CABINET WHERE CAB_RECNO = " + std::to_string(m_boxB)), "1");
  RunTasks();
  EXPECT_EQ(Order(m_boxB), "9101 9002 9001 9102 9103") << Shown();
  EXPECT_EQ(Order(m_box), "");
  EXPECT_EQ(Value("SELECT 写真区分 FROM PICTURE WHERE PIC_RECNO = 9001"), "着手前");
  EXPECT_EQ(Value("SELECT COALESCE(写真区分, '') FROM PICTURE WHERE PIC_RECNO = 9101"), "");
  ExpectWithdrawn(m_boxB);
}

TEST_P(PhotoTaskTest, PastingFromTheTrashMovesThePhotosOut) {
  int trash = (int)m_doc->m_pCon->TrashBoxID();
  Exec(("UPDATE PICTURE SET CAB_RECNO = " + std::to_string(trash) + " WHERE PIC_RECNO IN (9001, 9002)").c_str());
  auto* task = NewTask<CPicPasteTask>(0, m_boxB, {9001, 9002});
  task->m_strKey = "完成";
  ASSERT_TRUE(task->Begin());
  RunTasks();
  EXPECT_EQ(Order(m_boxB), "9101 9102 9103 9001 9002") << Shown();
  EXPECT_EQ(Order(trash), "");
  EXPECT_EQ(Value("SELECT 写真区分 FROM PICTURE WHERE PIC_RECNO = 9002"), "完成");
  ExpectWithdrawn(m_boxB);
}

TEST_P(PhotoTaskTest, ClassificationChangeSetsEveryListedPhoto) {
  auto* task = NewTask<CPicCategoryTask>(m_box, 0, {9001, 9002, 9101});
  task->m_strKey = "施工中";
  ASSERT_TRUE(task->Begin());
  RunTasks();
  EXPECT_EQ(Value("SELECT COUNT(*) FROM PICTURE WHERE 写真区分 = '施工中'"), "2") << Shown();
  // A photo of another box is not touched.
  EXPECT_EQ(Value("SELECT COALESCE(写真区分, '') FROM PICTURE WHERE PIC_RECNO = 9101"), "");
  ExpectWithdrawn(m_box);
}

TEST_P(PhotoTaskTest, AnotherUsersMoveIntoTheBoxRefusesTheStart) {
  Exec(("INSERT INTO USERTABLE (USER_ID, USER_SUBNO, CON_RECNO, OWNER_FLAG, USER_NAME, USER_FLAG, USER_MESS) "
        "VALUES ('other', 0, " + std::to_string(m_con) + ", 1, 'tanaka', 1, '" + std::to_string(m_boxB) + "')")
           .c_str());
  auto* task = NewTask<CPicMoveTask>(m_box, m_boxB, {9001});
  EXPECT_FALSE(task->Begin());
  EXPECT_NE(Shown().find("写真のコピー、移動、または削除のいずれかを実行中のため写真の移動またはコピーができません"),
            std::string::npos)
      << Shown();
  EXPECT_EQ(QvApp()->GetTaskCount(), 0);
  EXPECT_EQ(Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9001"), std::to_string(m_box));
  ExpectWithdrawn(m_boxB);
}

TEST_P(PhotoTaskTest, AMissingSourceEndsTheTaskAndSaysSo) {
  auto* task = NewTask<CPicRelocateTask>(0, m_boxB, {99999});
  ASSERT_TRUE(task->Begin());
  RunTasks();
  EXPECT_NE(Shown().find("移動元の写真箱が見つからないため移動ができません。"), std::string::npos) << Shown();
  EXPECT_EQ(Order(m_boxB), "9101 9102 9103");
  ExpectWithdrawn(m_boxB);
}

// A move whose cancel button is pressed while its first photo is done.
class CancelledMove : public CPicRelocateTask {
 protected:
  BOOL DoItem(int i) override {
    BOOL more = CPicRelocateTask::DoItem(i);
    if (i == 0) AfxTestHook::Click(m_pCancel, IDCANCEL);
    return more;
  }
};

TEST_P(PhotoTaskTest, CancelStopsAfterThePhotoInHandAndEndsAsUsual) {
  auto* task = NewTask<CancelledMove>(m_box, m_boxB, {9001, 9002});
  m_hook->AnswerMessageBox(IDYES, "処理を中断してもよろしいですか");
  ASSERT_TRUE(task->Begin());
  RunTasks();
  EXPECT_EQ(Order(m_boxB), "9101 9102 9103 9001") << Shown();
  EXPECT_EQ(Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9002"), std::to_string(m_box));
  ExpectWithdrawn(m_boxB);
}

TEST_P(PhotoTaskTest, AFileOfAnotherTypeIsPassedOverQuietly) {
  std::string note = (std::filesystem::temp_directory_path() / dbms_testing::UniqueName("note")).string() + ".txt";
  { std::ofstream(note) << "memo"; }
  CPicAddTask* task = new CPicAddTask;
  task->m_pDoc = m_doc;
  task->m_pCon = m_doc->m_pCon;
  task->m_pTarget = m_doc->FindCab(m_boxB);
  task->m_aryFiles.Add(note.c_str());
  ASSERT_TRUE(task->Begin());
  RunTasks();
  std::filesystem::remove(note);
  EXPECT_EQ(Order(m_boxB), "9101 9102 9103");
  EXPECT_TRUE(m_hook->Shown().empty()) << Shown();
  ExpectWithdrawn(m_boxB);
}

INSTANTIATE_ON_BOTH_ENGINES(PhotoTaskTest);

// Opening a construction puts the photo classifications of its standard at
// the front of the class history, ahead of the texts the user entered.
TEST_P(DocTest, OpeningPutsTheStandardsClassificationsAheadOfTheUsersTexts) {
  ASSERT_GT(aryPhotoSelect.GetSize(), 0) << "the standard lists no photo classifications";
  g_fieldHistory.SetStandardSource(&aryPhotoSelect);
  CFieldHistoryItem* item = g_fieldHistory.GetItem("写真区分", 1);
  item->AddText("自分の区分");
  m_doc->CloseConstruction(0);
  m_doc->OpenConstruction((int)m_ent, (int)m_con);
  ASSERT_NE(m_doc->m_pCon, nullptr) << Shown();
  const int n = (int)aryPhotoSelect.GetSize();
  ASSERT_EQ(n + 1, item->GetCount());
  for (int i = 0; i < n; ++i) EXPECT_EQ(aryPhotoSelect[i], item->GetText(i)) << i;
  EXPECT_EQ(CString("自分の区分"), item->GetText(n));
  g_fieldHistory.SetStandardSource(nullptr);
  g_fieldHistory.AddStandardItems();
}

INSTANTIATE_ON_BOTH_ENGINES(DocTest);

}  // namespace
