// Database maintenance, the removal of the programs' settings and the
// business master files, on both engines.
#include <sys/stat.h>
#include "ApiMaint.h"
#include "MasterApi.h"
#include "apitest.h"

#include <unistd.h>

class ApiMaintTest : public ApiTest {};

TEST_P(ApiMaintTest, RepairMendsBoxesAndPicturesAndSweepsOnlyUnnamedPhotoFiles)
{
    // RepairPic needs a server login for the account running the test, so without one the test is
    // skipped rather than failed.
    if (!LocalAccountLogin()) GTEST_SKIP() << "no login for this account on the server";
    // Construction 1 has no boxes; construction 2 two roots; construction 0
    // is renumbered after the last one.
    Exec("INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, [工事名称]) VALUES (1, 1, '箱なし')");
    // Box 20 is the root and 22 the trash box, where the picture without a box is expected later.
    // Box 21 is the second root, and 23 is a child of 20 with sort number 4.
    AddConstruction(2, "二つの根", "", 20, 22);
    Exec("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, CAB_PARENT, CAB_SORT, CAB_NAME) VALUES (21, 2, 0, 0, '二つ目')");
    Exec("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, CAB_PARENT, CAB_SORT, CAB_NAME) VALUES (23, 2, 20, 4, '子')");
    // The last construction is 2, so construction 0 has to become 3 and take its boxes and
    // pictures along.
    AddConstruction(0, "零番", "", 30, 31);
    // An unsorted box under its root, in a CABINET without the user column:
    // no other user's box is its parent.
    Exec("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, CAB_PARENT, CAB_SORT, CAB_NAME) VALUES (40, -1, 0, 0, '未整理')");
    Exec("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, CAB_PARENT, CAB_SORT, CAB_NAME) VALUES (41, -1, 40, 1, '子')");
    // Box 99 does not exist. This picture is to be kept and moved to the trash box, while picture
    // 11, which has no file path, is to be deleted.
    AddPicture(10, 2, 99, "箱が消えた");
    AddPicture(11, 2, 20, "ファイルなし");
    Exec("UPDATE PICTURE SET PIC_SAVEPATH = NULL WHERE PIC_RECNO = 11");
    AddPicture(12, 2, 20, "残る");
    AddPicture(13, 0, 30, "別のキー");
    // The path goes through the key Pic2, which is set to the same data folder. The file is thus
    // named only under another key and must not be swept as an orphan.
    Exec("UPDATE PICTURE SET PIC_SAVEPATH = '%Pic2%picfld0000\\PIC00013.JPG' WHERE PIC_RECNO = 13");
    CString second = "Pic2";
    ASSERT_EQ(RegSetDir(second, m_data), 0);

    auto kept = DataFile("picfld0000/PIC00012.JPG");
    auto otherKey = DataFile("picfld0000/PIC00013.JPG");
    auto orphan = DataFile("picfld0000/ORPHAN.JPG");
    // No record names this file either, but it is outside the photo folder, so the sweep has to
    // leave it alone.
    auto notPhoto = DataFile("drafld0000/DRA00001.JPG");
    // A drawing of an older layout stored among the photos is named too.
    Exec("INSERT INTO DRAFT (DRA_RECNO, CON_RECNO, DRA_SAVEPATH) VALUES (5, 2, '%Pic%picfld0000\\DRA00005.JPG')");
    auto drawing = DataFile("picfld0000/DRA00005.JPG");
    auto outside = m_home / "outside.JPG";
    std::ofstream(outside) << "x";
    // The link lies in the photo folder but points outside it. The sweep must not reach the file
    // behind it.
    std::filesystem::create_symlink(outside, m_home / "data" / "picfld0000" / "LINK.JPG");

    // The counts come back through these arguments. Starting at -1 makes one that was never set
    // stand out.
    int cons = -1, boxes = -1, pics = -1;
    ASSERT_EQ(RepairPic(cons, boxes, pics), 1);
    EXPECT_EQ(cons, 3);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(pics, 1);
    // A construction without boxes gets a root box with its own name and a trash box, which is
    // marked by the parent -1.
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM CABINET WHERE CON_RECNO = 1 AND CAB_PARENT = 0 AND CAB_NAME = '箱なし'"), "1");
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM CABINET WHERE CON_RECNO = 1 AND CAB_PARENT = -1 AND CAB_NAME = 'ごみ箱'"), "1");
    // The second root becomes a child of the first. It goes behind the existing child with sort
    // number 4 and so gets 5.
    EXPECT_EQ(Raw("SELECT CAB_PARENT FROM CABINET WHERE CAB_RECNO = 21"), "20");
    EXPECT_EQ(Raw("SELECT CAB_SORT FROM CABINET WHERE CAB_RECNO = 21"), "5");
    EXPECT_EQ(Raw("SELECT CAB_PARENT FROM CABINET WHERE CAB_RECNO = 41"), "40");
    EXPECT_EQ(Raw("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 10"), "22");
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM PICTURE WHERE PIC_RECNO = 11"), "0");
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM CONSTRUCTION WHERE CON_RECNO = 0"), "0");
    // The picture and both boxes of construction 0 have to carry its new number, or they would
    // belong to no construction.
    EXPECT_EQ(Raw("SELECT CON_RECNO FROM PICTURE WHERE PIC_RECNO = 13"), "3");
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM CABINET WHERE CON_RECNO = 3"), "2");
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_TRUE(std::filesystem::exists(otherKey));
    EXPECT_FALSE(std::filesystem::exists(orphan));
    EXPECT_TRUE(std::filesystem::exists(notPhoto));
    EXPECT_TRUE(std::filesystem::exists(drawing));
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_EQ(IsSqlServerDsn(CPhotobaseApp::s_szServerUtilDsn), 0);
}

TEST_P(ApiMaintTest, EditLocksAndThumbnailsAreClearedOnlyWhenConfirmed)
{
    AfxTestHook hook;
    AddConstruction(1, "工事", "", 10, 11);
    Exec("UPDATE CONSTRUCTION SET CON_ACCESS = 1");
    // The first answer declines the unlocking and the second closes the notice that follows. The
    // call still returns 1, so only CON_ACCESS shows that nothing was changed.
    hook.AnswerMessageBox(IDNO);
    hook.AnswerMessageBox(IDOK);
    EXPECT_EQ(PermitEditCon(), 1);
    EXPECT_EQ(Raw("SELECT CON_ACCESS FROM CONSTRUCTION"), "1");
    ASSERT_EQ(hook.Shown().size(), 2u);
    EXPECT_NE(hook.Shown()[1].text.find("「工事情報」ダイアログ"), std::string::npos);
    hook.AnswerMessageBox(IDYES);
    EXPECT_EQ(PermitEditCon(), 1);
    EXPECT_EQ(Raw("SELECT CON_ACCESS FROM CONSTRUCTION"), "0");
    // With no lock left the call returns 0, and no answer is set up because no question is
    // expected.
    EXPECT_EQ(PermitEditCon(), 0);

    AddPicture(1, 1, 10, "写真");
    Exec("UPDATE PICTURE SET PIC_IMAGE = NULL");
    hook.AnswerMessageBox(IDNO);
    // Declining gives -1 here, unlike PermitEditCon, which returns 1 after a No.
    EXPECT_EQ(ClearThumnailFromDatabase(), -1);
    hook.AnswerMessageBox(IDYES);
    EXPECT_EQ(ClearThumnailFromDatabase(), 1);
    EXPECT_EQ(GetPhotobaseApp()->m_nApiRef, 0);
}

TEST_P(ApiMaintTest, SettingsGoExceptTheHistory)
{
    auto make = [](const char* path) {
        HKEY h = NULL;
        DWORD disp = 0;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, &disp), ERROR_SUCCESS);
        // The size 2 covers the character and its terminator, as REG_SZ data should.
        RegSetValueEx(h, "v", 0, REG_SZ, (const BYTE*)"1", 2);
        RegCloseKey(h);
    };
    auto exists = [](const char* path) {
        HKEY h = NULL;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
        RegCloseKey(h);
        return true;
    };
    const char* root = "Software\\Zelk Arden Inc.\\NxOstrel";
    make("Software\\Zelk Arden Inc.\\NxOstrel\\Norvix\\HISTORY");
    // VIEW has a subkey, and RegDeleteKey refuses a key with subkeys. The removal therefore has to
    // go down the tree, while HISTORY beside it stays.
    make("Software\\Zelk Arden Inc.\\NxOstrel\\Norvix\\VIEW\\SUB");
    make("Software\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS");
    make("Software\\Zelk Arden Inc.\\NxOstrel\\BACK");
    EXPECT_EQ(RemoveDBReg(), 1);
    EXPECT_TRUE(exists("Software\\Zelk Arden Inc.\\NxOstrel\\Norvix\\HISTORY"));
    EXPECT_FALSE(exists("Software\\Zelk Arden Inc.\\NxOstrel\\Norvix\\VIEW"));
    EXPECT_FALSE(exists("Software\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS"));
    HKEY back = NULL;
    // The BACK key must still exist, but with BACKTYPE as its only value: the count of 1 shows
    // that the value v written above is gone.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, CString(root) + "\\BACK", 0, KEY_READ, &back), ERROR_SUCCESS);
    char type[8] = {0};
    DWORD size = sizeof type, kind = 0, values = 0;
    EXPECT_EQ(RegQueryValueEx(back, "BACKTYPE", NULL, &kind, (LPBYTE)type, &size), ERROR_SUCCESS);
    EXPECT_STREQ(type, "N");
    RegQueryInfoKey(back, NULL, NULL, NULL, NULL, NULL, NULL, &values, NULL, NULL, NULL, NULL);
    EXPECT_EQ(values, 1u);
    RegCloseKey(back);

    // Having nothing to remove counts as success.
    EXPECT_EQ(RemoveAlbumReg(), 1);   // no key at all
    make("Software\\Zelk Arden Inc.\\NxOstrel\\アルバム作成ツール\\Env");
    make("Software\\Zelk Arden Inc.\\NxOstrel\\アルバム作成ツール\\Window");
    EXPECT_EQ(RemoveAlbumReg(), 1);
    // Env is kept and its sibling Window is removed.
    EXPECT_TRUE(exists("Software\\Zelk Arden Inc.\\NxOstrel\\アルバム作成ツール\\Env"));
    EXPECT_FALSE(exists("Software\\Zelk Arden Inc.\\NxOstrel\\アルバム作成ツール\\Window"));
    // The keys are under the current user and not in the test's folder, so what the removals kept
    // is deleted here.
    RegDeleteTree(HKEY_CURRENT_USER, root);
}

TEST_P(ApiMaintTest, MastersMakeACsvRoundTripAndAWrongFileLeavesThem)
{
    if (!LocalAccountLogin()) GTEST_SKIP() << "no login for this account on the server";
    AfxTestHook hook;
    // Master 1: category A, root B with the children C and D.
    Exec("INSERT INTO ENTMASTER (EMS_RECNO, EMS_TYPE, EMS_NAME) VALUES (1, 1, 'A')");
    Exec("INSERT INTO MASTER (MST_RECNO, MST_PARENT, MST_SORT, MST_ROOT, EMS_RECNO, MST_NAME) VALUES (1, 0, 1, 1, 1, 'B')");
    Exec("INSERT INTO MASTER (MST_RECNO, MST_PARENT, MST_SORT, MST_ROOT, EMS_RECNO, MST_NAME) VALUES (2, 1, 1, 1, 1, 'C')");
    Exec("INSERT INTO MASTER (MST_RECNO, MST_PARENT, MST_SORT, MST_ROOT, EMS_RECNO, MST_NAME) VALUES (3, 1, 2, 1, 1, 'D')");
    std::string csv = (m_home / "master.csv").string();
    AfxFileAnswer save;
    save.paths = {csv};
    // The file dialogs get their answers beforehand, so each one has to be set up before the call
    // that opens it.
    hook.AnswerFileDialog(save);
    ASSERT_EQ(ExportMst(nullptr, 1), 1);
    std::ifstream in(csv, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each line holds the path from the category down to one lowest entry, so A and B are repeated
    // for C and for D. The header names all five levels although these rows use only three.
    EXPECT_EQ(text, std::string((LPCTSTR)CString("ＩＤ,事業区分(レベル0),工事区分(レベル1),工種(レベル2),種別(レベル3),細別(レベル4)")) +
                        "\r\n1,A,B,C\r\n2,A,B,D\r\n");
    AfxFileAnswer cancelled;
    cancelled.bOK = FALSE;
    hook.AnswerFileDialog(cancelled);
    // Cancelling the file dialog gives 2, which keeps it apart from the failure value 0.
    EXPECT_EQ(ExportMst(nullptr, 1), 2);

    AfxFileAnswer open;
    open.paths = {csv};
    hook.AnswerFileDialog(open);
    ASSERT_EQ(ImportMst(nullptr, 2), 1);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM ENTMASTER WHERE EMS_TYPE = 2"), "1");
    // Both lines name B, but it has to become one row, so the import makes 3 rows (B, C and D) and
    // not 4.
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM MASTER m JOIN ENTMASTER e ON m.EMS_RECNO = e.EMS_RECNO WHERE e.EMS_TYPE = 2"), "3");
    // The rows are reached through EMS_TYPE because both masters share the tables. C and D are
    // numbered 1 and 2 under B, so the highest sort number below a root is 2.
    EXPECT_EQ(Raw("SELECT MAX(MST_SORT) FROM MASTER m JOIN ENTMASTER e ON m.EMS_RECNO = e.EMS_RECNO "
                  "WHERE e.EMS_TYPE = 2 AND m.MST_PARENT <> 0"),
              "2");
    EXPECT_EQ(IsExistMst(2), 1);

    // A file that is not a master file changes nothing of the master.
    std::string wrong = (m_home / "wrong.csv").string();
    std::ofstream(wrong) << "a,b,c\r\n1,X,Y\r\n";
    hook.AnswerFileDialog(AfxFileAnswer{TRUE, {wrong}, 0});
    EXPECT_EQ(ImportMst(nullptr, 2), 0);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM ENTMASTER WHERE EMS_TYPE = 2"), "1");
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->text, "ファイルが正しくありません。内容を確認の上もう一度実行してください。");
    std::string broken = (m_home / "broken.csv").string();
    // The header and the first row are good and the last row is too short. The import has to give
    // up as a whole, so the category is still A and not X.
    std::ofstream(broken) << (LPCTSTR)CString("ＩＤ,事業区分(レベル0),工事区分(レベル1)") << "\r\n1,X,Y\r\n2,Z\r\n";
    hook.AnswerFileDialog(AfxFileAnswer{TRUE, {broken}, 0});
    EXPECT_EQ(ImportMst(nullptr, 2), 0);
    EXPECT_EQ(Raw("SELECT EMS_NAME FROM ENTMASTER WHERE EMS_TYPE = 2"), "A");

    EXPECT_EQ(DeleteMst(2), 1);
    EXPECT_EQ(IsExistMst(2), 0);
    // The three rows left are those of master 1, so the deletion took only the rows of master 2.
    EXPECT_EQ(GetMstCount("MST_RECNO", "MASTER"), 3);
    // A column argument that carries a second statement gives 0 instead of the 3 just counted.
    EXPECT_EQ(GetMstCount("MST_RECNO; DROP TABLE MASTER", "MASTER"), 0);
    EXPECT_EQ(GetMstCount("ALB_RECNO", "ALBUM"), 0);
}

// The export reads the masters under the administrator login: with a login
// the server does not know set up as the administrator it writes nothing,
// even though this account could connect on its own.
TEST_P(ApiMaintTest, MasterExportConnectsAsTheAdministrator)
{
    if (GetParam() == dbms::Engine::SQLite) GTEST_SKIP() << "a local database has no logins";
    if (!LocalAccountLogin()) GTEST_SKIP() << "no login for this account on the server";
    Exec("INSERT INTO ENTMASTER (EMS_RECNO, EMS_TYPE, EMS_NAME) VALUES (1, 1, 'A')");
    Exec("INSERT INTO MASTER (MST_RECNO, MST_PARENT, MST_SORT, MST_ROOT, EMS_RECNO, MST_NAME) VALUES (1, 0, 1, 1, 1, 'B')");
    // Each call replaces the administrator's login file. A missing environment variable is written
    // as an empty text, because a null pointer must not be streamed.
    auto admin = [&](const char* user) {
        std::ofstream(m_system / "loginadmin.ini")
            << "[admin]\nuser=" << user << "\npassword="
            << (dbms_testing::Env("SUITE_PG_PASSWORD") ? dbms_testing::Env("SUITE_PG_PASSWORD") : "")
            << "\n[server]\nsocket=" << (dbms_testing::Env("SUITE_PG_SOCKET") ? dbms_testing::Env("SUITE_PG_SOCKET") : "")
            << "\n";
        chmod((m_system / "loginadmin.ini").c_str(), 0600);  // a password: private
    };
    AfxTestHook hook;
    std::string csv = (m_home / "admin.csv").string();
    admin("no_such_administrator");
    EXPECT_EQ(ExportMst(nullptr, 1), 0);   // refused before the file is asked for
    EXPECT_FALSE(std::filesystem::exists(csv));
    // Only the login differs from the refused call, so the success shows that the export uses the
    // administrator and not the account itself.
    admin(dbms_testing::Env("SUITE_PG_USER"));
    hook.AnswerFileDialog(AfxFileAnswer{TRUE, {csv}, 0});
    EXPECT_EQ(ExportMst(nullptr, 1), 1);
    EXPECT_TRUE(std::filesystem::exists(csv));
}

TEST_P(ApiMaintTest, NamedMastersComeFromTheProgramFolderOnly)
{
    // The direct calls for master names stand between DB3Init and DB3Exit. ImportMst is called
    // outside such a pair and sees to its own connection.
    DB3Init();
    // The first name gets the number 0, which no file is imported for.
    EXPECT_EQ(AddMasterName("既存"), 0);
    DB3Exit();
    // An existing name imports nothing; a new name without a file adds none.
    EXPECT_EQ(ImportMst("既存", "体系DATA.CSV"), 0);
    // The call counts as a success although it adds nothing, which is why the list of names is
    // read back: it still has one entry.
    EXPECT_EQ(ImportMst("新規", ""), 1);
    DB3Init();
    CStringArray names;
    CDWordArray numbers;
    EXPECT_EQ(GetMasterName(names, numbers), 1);
    EXPECT_EQ(names.GetSize(), 1);
    DB3Exit();
    // A file name that leaves the program folder, or a file that is not
    // there, imports nothing and leaves no name.
    AfxTestHook hook;
    // The path steps out of the folder by .., so it is refused just like the missing file in the
    // next call.
    EXPECT_EQ(ImportMst("外", "../master.csv"), 0);
    EXPECT_EQ(ImportMst("無", "no-such-master.csv"), 0);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM ENTMASTER"), "0");
    // Only the first name is left in the table, so a failed import does not leave behind the name
    // it was called with.
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM REGTABLE WHERE REG_ID = 0"), "1");
}

INSTANTIATE_ON_BOTH_ENGINES(ApiMaintTest);
