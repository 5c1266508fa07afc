// The document on a photo database of the engine under test: opening a
// construction, adding and deleting photo boxes, with what is stored
// checked through the engine's own client.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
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
#include <Picture.h>
#include <RegLayout.h>
#include <SiteFields.h>
#include <win/codepage.h>
#include <win/pathmap.h>

#include <common_res.h>

#include "ExifJpeg.h"
#include "DlgPicAdd.h"
#include "DocCmdIds.h"
#include "MainOption.h"
#include "PicFileImport.h"
#include "PicTask.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "client_session.h"
#include "rectest.h"
#include "statement_log.h"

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
    m_clientSession.reset();
    RecordsTest::TearDown();
  }
  desk_testing::ClientSession& EngineClient() {
    if (!m_clientSession) m_clientSession = std::make_unique<desk_testing::ClientSession>(*m_test);
    return *m_clientSession;
  }
  // The engine's own client speaks UTF-8; the program's texts are CP932.
  std::string Value(const std::string& sql) {
    auto rows = EngineClient().Query(win::ToUtf8(sql.c_str()));
    return rows.empty() ? "" : win::FromUtf8(rows[0]);
  }
  std::string Shown() const {
    std::string all;
    for (auto& r : m_hook->Shown()) all += r.text + "\n";
    return all;
  }

  std::unique_ptr<AfxTestHook> m_hook;
  std::unique_ptr<desk_testing::ClientSession> m_clientSession;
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

// The command table's enabling rules over the states of the document: a
// construction open on a sorted box, a bulk update under way, the database
// system's restricted flag set, the trash box current, no construction.
// Each row gives an id and, state by state, whether it is enabled ("1") or
// grey ("0"). Ids without an update rule must still find their command.
TEST_P(DocTest, TheCommandTableEnablesEachCommandByItsRule) {
  InsertPicture(9003, m_con, m_doc->m_pCon->TrashBoxID(), {});
  static const char* const kStates[] = {"open", "bulk update", "restricted", "trash box", "closed"};
  const struct {
    UINT id;
    const char* enabled;
  } rows[] = {
      {32772, "10000"},  // add a box: open, idle, box, free, rights
      {32776, "10100"},  // box information: open, idle, box, sorted
      {32777, "10110"},  // construction information: open, idle
      {32784, "10110"},  // large thumbnails: open, a box, idle
      {32793, "10011"},  // PHOTO.XML as a new construction: idle, free; rights when open
      {32794, "10010"},  // construction backup: open, not locked, idle, ins, free
      {32795, "10011"},  // restore: free; rights and idle when open
      {32796, "10111"},  // master editing: idle, sorted and ins only when open
      {32797, "11111"},  // no update rule
      {32798, "10110"},  // options: open, idle
      {32815, "11111"},  // file list display: no update rule
      {32818, "10110"},  // empty the trash: open, photos in it, idle, pic-w, del
      {32819, "10110"},  // second window
      {32831, "10100"},  // several boxes: open, idle, box, sorted, box-w
      {32835, "10110"},  // close the construction
      {32880, "10010"},  // input check: open, idle, free
      {32905, "00000"},  // update entry without a command
      {32907, "00000"},
      {32912, "10000"},  // box export: open, box, sorted, not locked, idle, ins, free
      {32913, "10000"},  // box import
      {32914, "11111"},  // its update rule does nothing
      {32932, "10100"},  // slide show: open, idle, not the trash box
      {32934, "10110"},  // forced copy: open, idle, sorted
      {33021, "10110"},  // document program: open, idle
      {33036, "10010"},  // delivery with documents: open, idle, free
      {33059, "11111"},  // virus checker
      {33060, "11111"},  // CD-R writer
      {33065, "11111"},  // Explorer
      {33067, "11110"},  // CSV of boxes: open
      {33068, "11110"},  // CSV of the construction: open
      {33069, "11110"},  // CSV of photos: open, sorted
      {33070, "11110"},  // card display: open, sorted
      {33074, "11111"},  // home page
      {33092, "10010"},  // photos of another construction: open, sorted, rights, idle, free
      {33093, "10010"},
      {33094, "10010"},
      {33095, "10010"},  // photo date check: open, idle, free
      {33135, "10010"},  // delivery of the photos: open, idle, free
      {33900, "11111"},  // manuals
      {33906, "11111"},
      {57607, "10100"},  // print: open, idle, not the trash box
      {57609, "10100"},  // print preview
      {59410, "11110"},  // list display: open, sorted
  };
  for (int state = 0; state < 5; ++state) {
    m_doc->SetCurrentCab(state == 3 ? (int)m_doc->m_pCon->TrashBoxID() : m_box);
    m_doc->m_nLockUpdate = state == 1 ? 1 : 0;
    g_pDBSystem->m_bDBLock = state == 2 ? 1 : 0;
    if (state == 4) m_doc->CloseConstruction(0);
    for (const auto& r : rows) {
      CCmdUI ui;
      ui.m_nID = r.id;
      ui.m_bEnabled = TRUE;
      ui.DoUpdate(m_doc, TRUE);
      EXPECT_EQ(r.enabled[state] == '1', ui.m_bEnabled != FALSE) << r.id << " " << kStates[state];
    }
  }
  m_doc->m_nLockUpdate = 0;
  g_pDBSystem->m_bDBLock = 0;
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

TEST_P(DocTest, APhotoBeingEditedInASubBoxStopsTheDeletionAndRollsItBack) {
  CCabinet* a = m_doc->FindCab(m_box);
  ASSERT_NE(a, nullptr);
  CCabinet* b = a->CreateCab("箱B", 0);
  ASSERT_NE(b, nullptr);
  const std::string sub = std::to_string(b->ID());
  InsertPicture(9003, m_con, b->ID(), {});
  // Another connected user edits the photo of the sub-box.
  Client& other = Connect();
  {
    CPicture held(9003, nullptr, other.pdb);
    ASSERT_EQ(held.SetLock(), 1);
  }
  Use(*m_client);
  g_pDBSystem = m_client->sys;

  m_doc->SetCurrentCab(m_box);
  m_hook->AnswerMessageBox(IDYES, "3 枚の写真");
  m_doc->OnDeleteCab();
  // The message names the user who has the photo open.
  EXPECT_NE(Shown().find("ユーザ『" + std::string(other.name) + "』さんが写真編集中ため移動できません"), std::string::npos)
      << Shown();
  EXPECT_EQ(Value("SELECT COUNT(*) FROM CABINET WHERE CAB_RECNO IN (" + std::to_string(m_box) + ", " + sub + ")"), "2");
  EXPECT_EQ(Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9001"), std::to_string(m_box));
  EXPECT_EQ(Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9002"), std::to_string(m_box));
  EXPECT_EQ(Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9003"), sub);
  EXPECT_TRUE(g_log.empty());
  EXPECT_NE(m_doc->FindCab(m_box), nullptr);
}

TEST_P(DocTest, MovingPhotosOfABoxWhereAnotherUserHasOneOpenNamesThatUser) {
  CCabinet* b = m_doc->m_pCon->RootCab()->CreateCab("箱B", 0);
  ASSERT_NE(b, nullptr);
  Client& other = Connect();
  {
    CPicture held(9002, nullptr, other.pdb);
    ASSERT_EQ(held.SetLock(), 1);
  }
  Use(*m_client);
  g_pDBSystem = m_client->sys;
  m_doc->SetCurrentCab(m_box);
  DWORD entries[11] = {9001};
  m_doc->MovePhotos((int)b->ID(), m_box, 1, entries, -1);
  EXPECT_NE(Shown().find("ユーザ『" + std::string(other.name) + "』さんが写真編集中ため移動できません"), std::string::npos)
      << Shown();
  EXPECT_EQ(Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9001"), std::to_string(m_box));
}

TEST_P(DocTest, AForcedCopyThatFailsKeepsTheMediumAndNamesThePhoto) {
  // Two photos registered from a medium: one file is there, the other is gone.
  std::filesystem::path outside = m_home / "medium";
  std::filesystem::create_directories(outside);
  ASSERT_TRUE(exifjpeg::Save((outside / "here.jpg").string(), exifjpeg::Encode(16, 12, 1)));
  auto stored = [&](const char* name) { return win::ToWindowsPath((outside / name).string()); };
  Exec(("UPDATE PICTURE SET PIC_SAVEPATH = '" + stored("here.jpg") +
        "', PIC_MEDIA = 'DISC-1', 写真タイトル = '届いた写真' WHERE PIC_RECNO = 9001").c_str());
  Exec(("UPDATE PICTURE SET PIC_SAVEPATH = '" + stored("gone.jpg") +
        "', PIC_MEDIA = 'DISC-2', 写真タイトル = '見つからない写真' WHERE PIC_RECNO = 9002").c_str());
  int mode = MainOption.m_nFileCopyMode;
  MainOption.m_nFileCopyMode = 1;
  m_hook->AnswerMessageBox(IDOK, "2件のコピーされていない写真");
  m_doc->OnCmdMsg(ID_FORCE_COPY, CN_COMMAND, nullptr, nullptr);
  MainOption.m_nFileCopyMode = mode;

  EXPECT_EQ(Value("SELECT COALESCE(PIC_MEDIA, '') FROM PICTURE WHERE PIC_RECNO = 9001"), "") << Shown();
  EXPECT_EQ(Value("SELECT PIC_SAVEPATH FROM PICTURE WHERE PIC_RECNO = 9001").rfind("%Pic%", 0), 0u);
  EXPECT_EQ(Value("SELECT PIC_MEDIA FROM PICTURE WHERE PIC_RECNO = 9002"), "DISC-2");
  EXPECT_EQ(Value("SELECT PIC_SAVEPATH FROM PICTURE WHERE PIC_RECNO = 9002"), stored("gone.jpg"));
  std::string shown = Shown();
  EXPECT_NE(shown.find("見つからない写真"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("届いた写真"), std::string::npos) << shown;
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

// The business master is edited by one user at a time: alone, the editor
// opens and its editing mark goes with it; while another client edits the
// master the command says so and opens nothing.
TEST_P(DocTest, TheMasterEditorIsRefusedOnlyWhileAnotherClientEditsTheMaster) {
  const char kBusy[] = "他のユーザが事業マスターの編集中のため";
  auto editors = [&] {
    int n = 0;
    for (auto& r : m_hook->Shown()) n += r.kind == AfxShownRecord::Dialog ? 1 : 0;
    return n;
  };
  const std::string ownFlag = "SELECT COALESCE(USER_FLAG, 0) FROM USERTABLE WHERE USER_ID = '" +
                              std::string((LPCTSTR)m_client->id) + "' AND USER_SUBNO = 0";
  struct Case {
    const char* who;
    bool otherEdits;
  } cases[] = {{"alone", false}, {"while another client edits", true}};
  for (const Case& c : cases) {
    Client& other = Connect();
    if (c.otherEdits) {
      ASSERT_EQ(CDBSystem::SetMasterFlagUserTbl(), 0) << c.who;
    }
    Use(*m_client);
    m_hook->Clear();
    m_doc->EditBusinessMaster();  // F9
    EXPECT_EQ(Shown().find(kBusy) != std::string::npos, c.otherEdits) << c.who << "\n" << Shown();
    EXPECT_EQ(editors(), c.otherEdits ? 0 : 1) << c.who << "\n" << Shown();
    EXPECT_EQ(Value(ownFlag), "0") << c.who;
    Drop(other);
    Use(*m_client);
  }
}

// A document that goes while its construction is open gives the
// construction back: its own user-table row no longer names it, and a
// delivery mark it held alone is cleared with it.
TEST_P(DocTest, TheDocumentGivesItsOpenConstructionBackWhenItGoes) {
  const std::string own = "SELECT COALESCE(CON_RECNO, 0) FROM USERTABLE WHERE USER_ID = '" +
                          std::string((LPCTSTR)m_client->id) + "' AND USER_SUBNO = 0";
  ASSERT_EQ(Value(own), std::to_string(m_con));
  Exec(("UPDATE CONSTRUCTION SET CON_ACCESS = 16 WHERE CON_RECNO = " + std::to_string(m_con)).c_str());
  delete m_doc;
  m_doc = nullptr;
  EXPECT_EQ(Value(own), "0");
  EXPECT_EQ(Value("SELECT COALESCE(CON_ACCESS, 0) FROM CONSTRUCTION WHERE CON_RECNO = " + std::to_string(m_con)), "0");
}

// A construction opens on the box tree's first tab: a narrowing chosen
// before does not carry over, and the photos of the sub-boxes come with a
// box exactly when the option asks for them.
TEST_P(DocTest, AConstructionOpensUnnarrowedWithSubBoxPhotosAsTheOptionSays) {
  CCabinet* a = m_doc->FindCab(m_box);
  ASSERT_NE(a, nullptr);
  CCabinet* a1 = a->CreateCab("箱A1", 0);
  ASSERT_NE(a1, nullptr);
  InsertPicture(9003, m_con, a1->ID(), {});
  const int option = MainOption.m_nTreeDspMode;
  struct Case {
    int option;
    int photos;
  } cases[] = {{1, 3}, {0, 2}};
  for (const Case& c : cases) {
    m_doc->CloseConstruction(0);
    delete m_doc;
    MainOption.m_nTreeDspMode = c.option;
    m_doc = new CQvDBMainDoc;
    m_doc->m_nDispFlags |= 0x01;  // narrowed by place when the last one closed
    m_doc->OpenConstruction((int)m_ent, (int)m_con);
    ASSERT_NE(m_doc->m_pCon, nullptr) << Shown();
    EXPECT_EQ(0, m_doc->m_nDispFlags & 0x0F) << c.option;
    EXPECT_EQ(0, m_doc->m_pCon->GetTreeDspMode() & 0x01) << c.option;
    CCabinet* box = m_doc->FindCab(m_box);
    ASSERT_NE(box, nullptr);
    box->Init(1);
    EXPECT_EQ(c.photos, box->CountPicAll()) << "option " << c.option;
    box->Exit();
  }
  MainOption.m_nTreeDspMode = option;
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
    auto rows =
        EngineClient().Query("SELECT PIC_RECNO FROM PICTURE WHERE CAB_RECNO = " + std::to_string(box) + " ORDER BY PIC_SORT");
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

// Every file that is not added (another type, not a picture) is named in
// the task's one message, and the files after it are still added.
TEST_P(PhotoTaskTest, EveryFileNotAddedIsNamedAndTheRestAreAdded) {
  const auto tmp = std::filesystem::temp_directory_path();
  std::string note = (tmp / dbms_testing::UniqueName("note")).string() + ".txt";
  std::string broken = (tmp / dbms_testing::UniqueName("broken")).string() + ".jpg";
  std::string good = (tmp / dbms_testing::UniqueName("good")).string() + ".jpg";
  { std::ofstream(note) << "memo"; }
  { std::ofstream(broken) << "not a picture"; }
  exifjpeg::Save(good, exifjpeg::WithExif(exifjpeg::Encode(64, 48, 7), "2024:05:07 10:00:00"));
  CPicAddTask* task = new CPicAddTask;
  task->m_pDoc = m_doc;
  task->m_pCon = m_doc->m_pCon;
  task->m_pTarget = m_doc->FindCab(m_boxB);
  for (const std::string& f : {note, broken, good}) task->m_aryFiles.Add(f.c_str());
  ASSERT_TRUE(task->Begin());
  RunTasks();
  for (const std::string& f : {note, broken, good}) std::filesystem::remove(f);
  ASSERT_EQ(m_hook->Shown().size(), 1u) << Shown();
  for (const std::string& f : {note, broken})
    EXPECT_NE(Shown().find(std::filesystem::path(f).filename().string()), std::string::npos) << Shown();
  EXPECT_EQ(Shown().find(std::filesystem::path(good).filename().string()), std::string::npos) << Shown();
  EXPECT_EQ(Value("SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = " + std::to_string(m_boxB)), "4");
  ExpectWithdrawn(m_boxB);
}

// The operation log tells the photos the add dialog's run added, written
// when the run ends, not the files chosen.
TEST_P(PhotoTaskTest, TheLogTellsThePhotosAddedNotTheFilesChosen) {
  const auto tmp = std::filesystem::temp_directory_path();
  std::vector<std::string> files;
  for (const char* kind : {"good", "broken", "good", "note"})
    files.push_back((tmp / dbms_testing::UniqueName(kind)).string() + (strcmp(kind, "note") ? ".jpg" : ".txt"));
  exifjpeg::Save(files[0], exifjpeg::Encode(32, 24, 1));
  { std::ofstream(files[1]) << "not a picture"; }
  exifjpeg::Save(files[2], exifjpeg::Encode(32, 24, 2));
  { std::ofstream(files[3]) << "memo"; }
  m_doc->SetCurrentCab(m_boxB);
  m_hook->AnswerDialog(CDlgPicAdd::IDD, [&](CDialog* dlg) {
    auto* add = static_cast<CDlgPicAdd*>(dlg);
    add->m_bBulk = FALSE;
    add->m_aryResult.RemoveAll();
    for (const std::string& f : files) add->m_aryResult.Add(f.c_str());
    return IDOK;
  });
  EXPECT_EQ(m_doc->AddPicturesFromDialog(), 4);
  EXPECT_TRUE(g_log.empty()) << "logged before the photos were added: " << g_log[0];
  RunTasks();
  for (const std::string& f : files) std::filesystem::remove(f);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = " + std::to_string(m_boxB)), "5");
  EXPECT_EQ(g_log, std::vector<std::string>{"箱Bの写真箱へ2枚の写真を追加しました。"});
}

// Photos added into a data folder on a disk that fills: the run stops at
// the first file that no longer fits, a message names the disk, the list of
// the files left tells why, and every photo row has its whole file.
TEST_P(PhotoTaskTest, AFullDiskIsNamedAndEndsTheAdd) {
  const std::filesystem::path disk = std::filesystem::temp_directory_path() / dbms_testing::UniqueName("fulldisk");
  std::filesystem::create_directories(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=192k") != 0) {
    std::filesystem::remove(disk);
    GTEST_SKIP() << "a small file system cannot be mounted here: " << strerror(errno);
  }
  struct Unmount {
    std::filesystem::path p;
    ~Unmount() {
      umount2(p.c_str(), MNT_DETACH);
      std::filesystem::remove_all(p);
    }
  } unmount{disk};
  CString key = "Pic", oldFolder = key;
  const bool hadFolder = RegGetDir(oldFolder) == ERROR_SUCCESS;
  CString role = "Picture", folder = win::ToWindowsPath(disk.string()).c_str();
  RegSetKeys(role, key);
  RegSetDir(key, folder);
  std::vector<std::string> files;
  for (int i = 0; i < 12; i++) {
    files.push_back((std::filesystem::temp_directory_path() / dbms_testing::UniqueName("big")).string() + ".jpg");
    exifjpeg::Save(files.back(), exifjpeg::Encode(400, 300, i + 1, 100));
  }
  CPicAddTask* task = new CPicAddTask;
  task->m_pDoc = m_doc;
  task->m_pCon = m_doc->m_pCon;
  task->m_pTarget = m_doc->FindCab(m_boxB);
  for (const std::string& f : files) task->m_aryFiles.Add(f.c_str());
  ASSERT_TRUE(task->Begin());
  RunTasks();
  for (const std::string& f : files) std::filesystem::remove(f);
  if (hadFolder) RegSetDir(key, oldFolder);

  const int added = std::stoi(Value("SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = " + std::to_string(m_boxB))) - 3;
  EXPECT_GT(added, 0);
  EXPECT_LT(added, 12);
  int onDisk = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(disk))
    if (e.is_regular_file()) ++onDisk;
  EXPECT_EQ(onDisk, added) << "a file without a row, or a row without its file";
  // One message names the disk; the list holds every file left, with the reason.
  ASSERT_EQ(m_hook->Shown().size(), 2u) << Shown();
  const std::string named = "ディスク「" + win::ToWindowsPath(disk.string()) + "」の空き容量が不足しています。";
  EXPECT_NE(m_hook->Shown()[0].text.find(named), std::string::npos) << Shown();
  const std::string list = m_hook->Shown()[1].text;
  EXPECT_EQ(list.rfind("次の写真ファイルを追加できませんでした。", 0), 0u) << list;
  EXPECT_NE(list.find("[理由]\n写真を保存するディスクの空き容量が不足しています。"), std::string::npos) << list;
  for (int i = added; i < 12; i++)
    EXPECT_NE(list.find(std::filesystem::path(files[i]).filename().string()), std::string::npos) << i;
  ExpectWithdrawn(m_boxB);
}

// A photo whose name code page 932 cannot hold ("Caféの写真.JPG") reaches
// the program by its short alias. Whichever way it is added (the add task of
// drops, pastes and the add dialog, one file, a folder with a box per
// folder), it is registered as the user knows it, with the closest letters
// the set has ("Cafeの写真"), never by the alias, and one message says which
// character was changed; a name the set holds is not mentioned.
TEST_P(PhotoTaskTest, APhotoNamedOutsideTheSetKeepsItsNameAndTheChangeIsTold) {
  namespace fs = std::filesystem;
  const int savedUpd = CDBSystem::m_TitleUpd;
  CDBSystem::m_TitleUpd = 2;  // a Japanese file name becomes the title
  const fs::path root = fs::temp_directory_path() / dbms_testing::UniqueName("names");
  const fs::path folder = root / u8"Café現場";
  fs::create_directories(folder);
  const fs::path photo = folder / u8"Caféの写真.JPG", plain = folder / u8"写真.jpg";
  exifjpeg::Save(photo.string(), exifjpeg::Encode(32, 24, 1));
  exifjpeg::Save(plain.string(), exifjpeg::Encode(32, 24, 2));
  const std::string alias = win::ToWindowsPath(photo.string());
  ASSERT_NE(alias.find('~'), std::string::npos) << alias;
  const std::string note = "Cafeの写真.JPG（U+00E9→e）";
  enum Way { kTask, kSingle, kFolder };
  for (Way way : {kTask, kSingle, kFolder}) {
    SCOPED_TRACE(way);
    m_hook->Clear();
    int box = m_boxB;
    if (way == kTask) {
      CPicAddTask* task = new CPicAddTask;
      task->m_pDoc = m_doc;
      task->m_pCon = m_doc->m_pCon;
      task->m_pTarget = m_doc->FindCab(m_boxB);
      task->m_aryFiles.Add(alias.c_str());
      task->m_aryFiles.Add(win::ToWindowsPath(plain.string()).c_str());
      ASSERT_TRUE(task->Begin());
      RunTasks();
    } else if (way == kSingle) {
      m_doc->SetCurrentCab(m_boxB);
      EXPECT_GT(m_doc->AddPictureFile(alias.c_str(), -1), 0) << Shown();
    } else {
      CPicFileImport import(m_doc->m_pCon);
      ASSERT_EQ(2, import.CountFiles(win::ToWindowsPath(folder.string()).c_str(), 0));
      import.Import(m_boxB, 2, "", 1);
      std::string made = Value("SELECT CAB_RECNO FROM CABINET WHERE CAB_NAME = 'Cafe現場'");
      ASSERT_FALSE(made.empty()) << "the folder's box is not named as the folder";
      box = std::stoi(made);
    }
    const std::string where = " FROM PICTURE WHERE CAB_RECNO = " + std::to_string(box) + " AND PIC_RECNO = (SELECT MAX(PIC_RECNO) FROM PICTURE WHERE \"写真ファイル日本語名\" LIKE 'Cafe%')";
    EXPECT_EQ(Value("SELECT \"写真ファイル日本語名\"" + where), "Cafeの写真.JPG");
    EXPECT_EQ(Value("SELECT \"写真タイトル\"" + where), "Cafeの写真");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM PICTURE WHERE \"写真タイトル\" LIKE '%~%' OR \"写真ファイル日本語名\" LIKE '%~%'"), "0");
    const std::string shown = Shown();
    ASSERT_EQ(m_hook->Shown().size(), 1u) << shown;
    EXPECT_EQ(shown.rfind("次の名前には、シフトJIS（JIS X 0208）で表せない文字があるため", 0), 0u) << shown;
    EXPECT_NE(shown.find(note), std::string::npos) << shown;
    EXPECT_EQ(shown.find("写真.jpg"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("~"), std::string::npos) << shown;
    if (way == kFolder) EXPECT_NE(shown.find("Cafe現場（U+00E9→e）"), std::string::npos) << shown;
  }
  CDBSystem::m_TitleUpd = savedUpd;
  fs::remove_all(root);
}

INSTANTIATE_ON_BOTH_ENGINES(PhotoTaskTest);

// The unsorted boxes are read when a construction opens, not already with
// the document (the opening reads them again): once for a document's first
// construction, and each opening leaves them open once.
TEST_P(DocTest, TheUnsortedBoxesAreReadOnceAsEachConstructionOpens) {
  m_doc->CloseConstruction(0);
  delete m_doc;
  m_doc = nullptr;
  g_pDBSystem->SetNoFillingCab();
  CConstruction* unsorted = CDBSystem::GetNoFillingCab();
  ASSERT_NE(unsorted, nullptr);
  desk_testing::StatementLog log;
  m_doc = new CQvDBMainDoc;
  EXPECT_EQ(m_doc->m_pNoFilling, unsorted);
  EXPECT_FALSE(unsorted->IsInit()) << "the document read the unsorted boxes";
  for (int round = 0; round < 2; ++round) {
    m_doc->OpenConstruction((int)m_ent, (int)m_con);
    ASSERT_NE(m_doc->m_pCon, nullptr) << Shown();
    if (round == 0) EXPECT_EQ(1, log.Count({"FROM CONSTRUCTION", "CON_RECNO = -1"})) << log.All();
    EXPECT_TRUE(unsorted->IsInit()) << "opening " << round;
    ASSERT_NE(unsorted->RootCab(), nullptr);
    EXPECT_TRUE(m_doc->IsNoFillingCab((int)unsorted->RootCab()->ID()));
    m_doc->CloseConstruction(0);
  }
  unsorted->Exit();
  EXPECT_FALSE(unsorted->IsInit()) << "the openings left the unsorted boxes open more than once";
  m_doc->m_pNoFilling = nullptr;
  g_pDBSystem->DeleteNoFillingCab();
}

// Making the unsorted construction reads its boxes (to give a user without
// one a root box) but counts no photos: the opening that shows the boxes
// counts them, and its counts hold the photos put in meanwhile.
TEST_P(DocTest, MakingTheUnsortedConstructionCountsNoPhotosTheOpeningDoes) {
  m_doc->CloseConstruction(0);
  delete m_doc;
  m_doc = nullptr;
  CConstruction* unsorted = nullptr;
  {
    desk_testing::StatementLog log;
    g_pDBSystem->SetNoFillingCab();
    unsorted = CDBSystem::GetNoFillingCab();
    ASSERT_NE(unsorted, nullptr);
    EXPECT_EQ(1, log.Count({"FROM CABINET", "CON_RECNO = -1"})) << log.All();
    EXPECT_EQ(0, log.Count({"FROM PICTURE"})) << log.All();
  }
  EXPECT_FALSE(unsorted->IsInit());
  long root = std::stol(Value("SELECT MIN(CAB_RECNO) FROM CABINET WHERE CON_RECNO = -1 AND CAB_PARENT = 0"));
  InsertPicture(9101, -1, root, {});
  InsertPicture(9102, -1, root, {});

  desk_testing::StatementLog log;
  m_doc = new CQvDBMainDoc;
  m_doc->OpenConstruction((int)m_ent, (int)m_con);
  ASSERT_NE(m_doc->m_pCon, nullptr) << Shown();
  ASSERT_TRUE(unsorted->IsInit());
  ASSERT_NE(unsorted->RootCab(), nullptr);
  EXPECT_EQ(root, unsorted->RootCab()->ID());
  EXPECT_EQ(2, unsorted->CountPicture((int)root, nullptr, nullptr)) << log.All();
  m_doc->CloseConstruction(0);
  m_doc->m_pNoFilling = nullptr;
  g_pDBSystem->DeleteNoFillingCab();
}

// A construction reads its stored standard once as it is made and once as
// it opens, the standard's number and business classification both from
// that read; one of the earlier layout (no standard stored) takes the
// first standard of its classification column and stores it.
TEST_P(DocTest, TheStandardIsReadOnceAsAConstructionIsMadeAndOnceAsItOpens) {
  m_doc->CloseConstruction(0);
  CKijyunArray& list = CSiteFieldsNameDef::GetKijyunArray();
  const int last = (int)list.GetSize() - 1;
  int first = 0;   // the first standard of the last one's family
  while (list[first].nFamily != list[last].nFamily) ++first;
  int same = 0;   // the first standard stored as the last one is
  while (list[same].strKey != list[last].strKey) ++same;
  struct Case {
    const char* what;
    std::string tekiyo;   // CON_TEKIYO stored; empty: none
    int user;             // CON_USER
    int standard;
  } cases[] = {
      {"stored", std::string(list[last].strKey), 0, same},
      {"earlier layout", "", list[last].nFamily * 10, first},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CString sql;
    sql.Format("UPDATE CONSTRUCTION SET CON_TEKIYO = %s, CON_USER = %d WHERE CON_RECNO = %ld",
               c.tekiyo.empty() ? "NULL" : ("'" + c.tekiyo + "'").c_str(), c.user, m_con);
    Exec(sql);
    desk_testing::StatementLog log;
    CConstruction con(m_con, nullptr, nullptr, CDBSystem::GetDatabase());
    EXPECT_EQ(1, log.Count({"SELECT CON_TEKIYO FROM CONSTRUCTION"})) << log.All();
    EXPECT_EQ(c.standard, con.GetKijyunNo());
    EXPECT_EQ(list[last].nFamily, con.GetEnterKbn());
    log.Clear();
    con.Init(0, 0);
    EXPECT_EQ(1, log.Count({"SELECT CON_TEKIYO FROM CONSTRUCTION"})) << log.All();
    EXPECT_EQ(c.standard, con.GetKijyunNo());
    EXPECT_EQ(list[last].nFamily, con.GetEnterKbn());
    con.Exit();
    EXPECT_EQ(std::string(list[c.standard].strKey), Value("SELECT CON_TEKIYO FROM CONSTRUCTION WHERE CON_RECNO = " +
                                                          std::to_string(m_con)));
  }
}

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

// Moving photos asks where to when the option says so (nothing moves on No),
// asks about album photos only when one is among them, and a copy of no
// photo starts no task.
TEST_P(DocTest, MovingPhotosAsksWhereToAndAboutAlbumPhotosOnlyWhenNeeded) {
  Exec("UPDATE PICTURE SET [写真整理フラグ] = '1' WHERE PIC_RECNO = 9002");  // pasted in an album
  CCabinet* b = m_doc->m_pCon->RootCab()->CreateCab("箱B", 0);
  ASSERT_NE(b, nullptr);
  const int boxB = (int)b->ID();
  const std::string trash = std::to_string(m_doc->m_pCon->TrashBoxID());
  m_doc->SetCurrentCab(m_box);
  std::vector<DWORD> entries(2 * 11, 0);  // two 44-byte entries of a photo block
  entries[0] = 9001;
  entries[11] = 9002;
  std::vector<std::string> asked;
  auto answerNo = [&] {
    m_hook->AnswerDialog(IDD_MESSAGEDLG, [&asked](CDialog* d) {
      asked.push_back(AfxTestHook::GetText(d, IDC_MSG_TEXT));
      return AfxTestHook::Click(d, IDC_MSG_BUTTON2);
    });
  };
  auto runTasks = [] {
    for (int turn = 0; QvApp()->GetTaskCount() > 0 && turn < 100; turn++) QvApp()->OnTaskTimer();
  };
  MainOption.m_bMoveCheck = 1;
  answerNo();
  m_doc->MovePhotos(m_box, m_box, 1, entries.data(), -1);
  answerNo();
  m_doc->MovePhotos(boxB, m_box, 2, entries.data(), -1);
  ASSERT_EQ(2u, asked.size());
  EXPECT_EQ("指定された写真を写真箱の最後に移動します。よろしいですか？", asked[0]);
  EXPECT_EQ("指定された写真を写真箱「箱B」の最後に移動します。よろしいですか？", asked[1]);
  EXPECT_EQ(0, QvApp()->GetTaskCount());
  EXPECT_EQ(Value("SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = " + std::to_string(m_box)), "2");

  // Into the trash: no question for a photo no album holds.
  MainOption.m_bMoveCheck = 0;
  m_doc->MovePhotos((int)m_doc->m_pCon->TrashBoxID(), m_box, 1, entries.data(), -1);
  runTasks();
  EXPECT_EQ(Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9001"), trash) << Shown();
  EXPECT_EQ(Shown().find("アルバムに貼付けられた写真"), std::string::npos) << Shown();
  // An album photo asks; No keeps it where it is and starts nothing.
  m_hook->AnswerMessageBox(IDNO, "アルバムに貼付けられた写真が含まれます");
  m_doc->MovePhotos((int)m_doc->m_pCon->TrashBoxID(), m_box, 1, &entries[11], -1);
  EXPECT_NE(Shown().find("アルバムに貼付けられた写真"), std::string::npos) << Shown();
  EXPECT_EQ(0, QvApp()->GetTaskCount());
  EXPECT_EQ(Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9002"), std::to_string(m_box));

  m_doc->StartPhotoCopy(boxB, m_box, 0, entries.data(), -1);
  EXPECT_EQ(0, QvApp()->GetTaskCount());
}

// The user-message timer: one queued message a tick. A user's message asks
// whether to reply, the administrator's does not; notices of boxes and of
// unsorted boxes stay queued for their own handling; a release request
// answered No only removes the release requests; an edit-right request to a
// user without the right is dropped without a word.
TEST_P(DocTest, TheMessageTimerShowsOneQueuedMessageATick) {
  CString id, name;
  CDBSystem::GetCurUser(id);
  CDBSystem::GetCurName(name);
  auto queued = [&](int kind) {
    return Value("SELECT COUNT(*) FROM USERTABLE WHERE USER_ID = '" + std::string(id) + "' AND USER_SUBNO > 0" +
                 (kind >= 0 ? " AND USER_FLAG = " + std::to_string(kind) : std::string()));
  };
  auto boxes = [&] {
    size_t n = 0;
    for (auto& r : m_hook->Shown()) n += r.kind == AfxShownRecord::MessageBox;
    return n;
  };
  const int started = QvApp()->m_bStarted;
  QvApp()->m_bStarted = 0;  // before start-up only messages are shown

  // Notices wait in the queue; the name of an unsorted-box notice is kept.
  CDBSystem::QueUserMsg("tanaka", 0, 0x100000, "", id);
  CDBSystem::QueUserMsg("", m_box, 1024, "", id);
  QvApp()->OnUserMessageTimer();
  QvApp()->OnUserMessageTimer();
  EXPECT_EQ(0u, boxes());
  EXPECT_EQ("2", queued(-1));
  EXPECT_STREQ("tanaka", QvApp()->m_strUnsortedUser);
  // Removing by kind walks the head of the queue only.
  QvApp()->RemoveQueuedMessages(1024);
  EXPECT_EQ("2", queued(-1));
  QvApp()->RemoveQueuedMessages(0x100000);
  EXPECT_EQ("1", queued(1024));
  QvApp()->RemoveQueuedMessages(1024);
  EXPECT_EQ("0", queued(-1));

  // A user's message asks to reply; the administrator's only tells (the
  // file database vouches for its sender).
  m_hook->AnswerMessageBox(IDNO, "すぐ返信しますか");
  CDBSystem::QueUserMsg("打合せは3時から", 0, 0, id, id);
  QvApp()->OnUserMessageTimer();
  ASSERT_EQ(1u, boxes()) << Shown();
  EXPECT_NE(Shown().find("さんからのメッセージ\n\n打合せは3時から\n\n\tすぐ返信しますか？"), std::string::npos) << Shown();
  EXPECT_EQ("0", queued(-1));
  if (GetParam() == dbms::Engine::SQLite) {
    m_hook->Clear();
    CDBSystem::QueUserMsg("保守のため停止します", 0, 0, "Admini", id);
    QvApp()->OnUserMessageTimer();
    ASSERT_EQ(1u, boxes());
    EXPECT_EQ("『データベース管理者』からのメッセージ\n\n保守のため停止します", m_hook->Shown().at(0).text);
    EXPECT_EQ("0", queued(-1));
  }
  QvApp()->m_bStarted = 1;

  // Two release requests answered No: both go, nothing else happens.
  m_hook->Clear();
  m_hook->AnswerMessageBox(IDNO, "作業を中断してください");
  CDBSystem::QueUserMsg("作業を中断してください", 0, 512, id, id);
  CDBSystem::QueUserMsg("作業を中断してください", 0, 512, id, id);
  QvApp()->OnUserMessageTimer();
  EXPECT_EQ(1u, boxes()) << Shown();
  EXPECT_EQ("0", queued(512));
  EXPECT_NE(m_doc->m_pCon, nullptr);

  // An edit-right request while this user does not hold the right.
  m_hook->Clear();
  int flag = 0x40, owner = 0;
  CString mess = "編集権を譲ってください";
  CDBSystem::SetUserTbl("USER_FLAG", flag, id);
  CDBSystem::SetUserTbl("OWNER_FLAG", owner, id);
  CDBSystem::SetUserTbl("USER_MESS", mess, id);
  QvApp()->OnUserMessageTimer();
  EXPECT_EQ(0u, boxes()) << Shown();
  CDBSystem::GetUserTbl("USER_FLAG", flag, id);
  CDBSystem::GetUserTbl("USER_MESS", mess, id);
  EXPECT_EQ(0, flag & 0x1C0);
  EXPECT_TRUE(mess.IsEmpty());

  QvApp()->m_bStarted = started;
}

// A folder's picture files: only the enabled types (by extension in any
// case), sub-folders that hold some, hidden ones never; with boxes per folder
// each folder becomes a box under the target (an existing one of that name
// is reused). Each accepted file is handed to the photo records once (this
// file that cannot be stored is named).
TEST_P(DocTest, AFolderOfPicturesComesInAsBoxesPerFolder) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / dbms_testing::UniqueName("folder");
  fs::path a = root / "siteA";
  fs::create_directories(a / "pile" / "deep");
  fs::create_directories(a / ".hidden");
  fs::create_directories(a / "empty");
  exifjpeg::Save((a / "1.jpg").string(), exifjpeg::Encode(16, 12, 1));
  exifjpeg::Save((a / "pile" / "2.JPEG").string(), exifjpeg::Encode(16, 12, 2));
  exifjpeg::Save((a / "pile" / "deep" / "3.jpg").string(), exifjpeg::Encode(16, 12, 3));
  exifjpeg::Save((a / ".hidden" / "4.jpg").string(), exifjpeg::Encode(16, 12, 4));
  { std::ofstream((a / "empty" / "memo.txt").string()) << "x"; }
  { std::ofstream((a / "5.bmp").string()) << "BM"; }
  int saved[6];
  std::memcpy(saved, MainOption.m_aRegImgTypes, sizeof saved);
  for (int& on : MainOption.m_aRegImgTypes) on = 0;
  MainOption.m_aRegImgTypes[1] = 1;  // JPEG only

  CPicFileImport import(m_doc->m_pCon);
  EXPECT_EQ(1, import.CountFiles(a.string().c_str(), 0));
  EXPECT_EQ(3, import.CountFiles((a.string() + "/").c_str(), 1));
  MainOption.m_aRegImgTypes[0] = 1;
  EXPECT_EQ(4, import.CountFiles(a.string().c_str(), 1));
  MainOption.m_aRegImgTypes[0] = 0;
  EXPECT_EQ(3, import.CountFiles(a.string().c_str(), 1));

  CCabinet* existing = m_doc->FindCab(m_box)->CreateCab("siteA", 0);
  ASSERT_NE(existing, nullptr);
  import.Import(m_box, 3, "", 1);
  auto boxOf = [&](const char* name) {
    return Value(std::string("SELECT CAB_RECNO FROM CABINET WHERE CAB_NAME = '") + name + "'");
  };
  EXPECT_EQ(boxOf("siteA"), std::to_string(existing->ID()));
  EXPECT_EQ(Value("SELECT COUNT(*) FROM CABINET WHERE CAB_NAME = 'siteA'"), "1");
  EXPECT_EQ(Value("SELECT CAB_PARENT FROM CABINET WHERE CAB_NAME = 'pile'"), boxOf("siteA"));
  EXPECT_EQ(Value("SELECT CAB_PARENT FROM CABINET WHERE CAB_NAME = 'deep'"), boxOf("pile"));
  EXPECT_EQ(Value("SELECT COUNT(*) FROM CABINET WHERE CAB_NAME IN ('empty', '.hidden')"), "0");
  // Every accepted file became a photo or was named; nothing else was tried.
  std::string shown = Shown();
  int added = 0, named = 0;
  for (const char* box : {"siteA", "pile", "deep"})
    added += std::stoi(Value("SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = " + boxOf(box)));
  for (const char* name : {"1.jpg", "2.JPEG", "3.jpg"}) named += shown.find(name) != std::string::npos;
  EXPECT_EQ(3, added + named) << shown;
  for (const char* name : {"4.jpg", "5.bmp"}) EXPECT_EQ(shown.find(name), std::string::npos) << name;
  // The registration mark is withdrawn.
  CString id;
  CDBSystem::GetCurUser(id);
  int flag = -1;
  CDBSystem::GetUserTbl("USER_FLAG", flag, id);
  EXPECT_EQ(flag & UFLAG_REG, 0);

  std::memcpy(MainOption.m_aRegImgTypes, saved, sizeof saved);
  fs::remove_all(root);
}

INSTANTIATE_ON_BOTH_ENGINES(DocTest);

}  // namespace
