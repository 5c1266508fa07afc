// The library's dialogs from their templates: texts, states and what they
// hand back, driven offscreen.
#include <afxcmn.h>

#include "ApiDialogs.h"
#include "DBSystem.h"
#include "DlgDBKey.h"
#include "DlgSelCon.h"
#include "DlgSelInstitution.h"
#include "KeyPath.h"
#include "ThumbFileDialog.h"
#include "apitest.h"
#include "win/module.h"

namespace {

// Gives the first control with this id, or nullptr. The pointer refers into the vector passed in,
// so it is good only while that vector lives unchanged.
const AfxShownControl* Control(const std::vector<AfxShownControl>& controls, UINT id)
{
    for (const AfxShownControl& c : controls)
        if (c.id == id) return &c;
    return nullptr;
}

// A BMP file of w by h pixels, 24 bits.
void WriteBmp(const std::filesystem::path& p, int w, int h)
{
    // BMP rows are padded to a multiple of four bytes. A width of 10 needs 30 bytes and gets 32; a
    // width of 200 needs 600 and gets no padding.
    int row = (w * 3 + 3) / 4 * 4;
    // 54 bytes are the 14-byte file header plus the 40-byte info header. Pixels become mid grey;
    // the next line clears the headers so that fields not set below read as zero.
    std::vector<unsigned char> f(54 + row * h, 0x80);
    std::fill(f.begin(), f.begin() + 54, 0);
    // Writes n bytes with the lowest first, as the format requires whatever the host's byte order.
    // A 200 by 100 file has 60054 bytes, stored as 96 EA 00 00.
    auto put = [&](int at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) f[at + i] = (unsigned char)(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(2, (uint32_t)f.size(), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, (uint32_t)w, 4);
    put(22, (uint32_t)h, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, (uint32_t)(row * h), 4);
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // function returns.
    std::ofstream(p, std::ios::binary).write((const char*)f.data(), (std::streamsize)f.size());
}

// Selects a row counted from zero. Changing the item state makes the list notify its dialog, and
// that is how the dialog learns of the choice.
void ListSelect(CDialog* d, UINT id, int item)
{
    ((CListCtrl*)d->GetDlgItem(id))->SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
}

}  // namespace

// Every test starts from the same small tree: business 1 holds constructions 5 and 6, and business
// 2 holds none. The row numbers used in the handlers depend on this order: row 0 is business 1 or
// construction 5, row 1 is business 2 or construction 6.
class ApiDialogsTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it must
        // be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業一')");
        Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (2, '事業二')");
        AddConstruction(5, "工事五", "国土交通省(一般土木)", 50, 51);
        AddConstruction(6, "工事六", "国土交通省(一般土木)", 60, 61);
        // Connected after the rows are in place. Connect returns a reference, so this pointer does
        // not own the client.
        m_client = &Connect();
    }
    Client* m_client = nullptr;
};

TEST_P(ApiDialogsTest, TheSelectionDialogByMode)
{
    AfxTestHook hook;
    CDBSystem& sys = *m_client->sys;
    // Paired with Exit at the end of the test; the dialogs in between work on this system object.
    sys.Init();
    // Choosing a business: the construction list stays disabled.
    bool conEnabled = true;
    std::string title;
    hook.AnswerDialog(IDD_SELCON, [&](CDialog* d) {
        conEnabled = d->GetDlgItem(IDC_SELCON_CONLIST)->IsWindowEnabled();
        CString t;
        d->GetWindowText(t);
        title = (LPCTSTR)t;
        // Row 1 is the second business, which is why ent comes back as 2.
        ListSelect(d, IDC_SELCON_ENTLIST, 1);
        return AfxTestHook::Click(d, IDOK);
    });
    long ent = 0, con = 0;
    {
        CDlgSelCon dlg(&sys, nullptr, 0);
        EXPECT_EQ(dlg.ShowSelEnt(ent), 1);
    }
    EXPECT_EQ(ent, 2);
    EXPECT_FALSE(conEnabled);
    EXPECT_EQ(title, "事業の選択");

    // Deleting: a business without constructions is itself the choice.
    std::string okText;
    hook.AnswerDialog(IDD_SELCON, [&](CDialog* d) {
        okText = AfxTestHook::GetText(d, IDOK);
        ListSelect(d, IDC_SELCON_ENTLIST, 1);
        return AfxTestHook::Click(d, IDOK);
    });
    {
        CDlgSelCon dlg(&sys, nullptr, 1);
        EXPECT_EQ(dlg.ShowSelConDel(ent, con), 1);
    }
    EXPECT_EQ(ent, 2);
    // No single construction was chosen, and -1 says that the business as a whole is meant.
    EXPECT_EQ(con, -1);
    EXPECT_EQ(okText, "削除");

    // Preselected numbers: the business's constructions are listed and the
    // construction selected; the database box shows only without the flag.
    int listed = 0, selected = -1;
    bool dbBox = false, rename = false;
    hook.AnswerDialog(IDD_SELCON, [&](CDialog* d) {
        CListCtrl* list = (CListCtrl*)d->GetDlgItem(IDC_SELCON_CONLIST);
        listed = list->GetItemCount();
        // Searching from -1 starts at the first row; the result would be -1 if nothing were
        // selected.
        selected = list->GetNextItem(-1, LVNI_SELECTED);
        dbBox = d->GetDlgItem(IDC_SELCON_DBSWITCH)->IsWindowVisible();
        rename = d->GetDlgItem(IDC_SELCON_RENAME)->IsWindowVisible();
        return AfxTestHook::Click(d, IDOK);
    });
    // Both numbers go in as the preselection and come back as the choice. Construction 6 is the
    // second row, hence the selected index 1.
    ent = 1;
    con = 6;
    {
        CDlgSelCon dlg(&sys, nullptr, 0);
        EXPECT_EQ(dlg.ShowSelCon(ent, con), 1);
    }
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(dbBox);
    EXPECT_TRUE(rename);
    EXPECT_EQ(con, 6);
    sys.Exit();
}

TEST_P(ApiDialogsTest, RenamingKeepsTheDialogOpenOnADuplicate)
{
    AfxTestHook hook;
    CDBSystem& sys = *m_client->sys;
    sys.Init();
    int keptOpen = 0;
    std::string restored;
    // Registered first although it opens second: the rename button brings it up from inside the
    // selection dialog's handler, so its answer must already be waiting.
    hook.AnswerDialog(IDD_ENTCONNAME, [&](CDialog* d) {
        // Construction 6 already has this name, so OK is refused with -1 and the field returns to
        // the old name. The handler then enters a free one.
        AfxTestHook::SetText(d, IDC_ENTCON_CON, "工事六");
        keptOpen = AfxTestHook::Click(d, IDOK);
        restored = AfxTestHook::GetText(d, IDC_ENTCON_CON);
        AfxTestHook::SetText(d, IDC_ENTCON_CON, "工事五改");
        return AfxTestHook::Click(d, IDOK);
    });
    hook.AnswerDialog(IDD_SELCON, [&](CDialog* d) {
        // The business is selected first because the construction list depends on it.
        ListSelect(d, IDC_SELCON_ENTLIST, 0);
        ListSelect(d, IDC_SELCON_CONLIST, 0);
        // Returns after the name dialog has closed, so the rename is finished before OK is pressed
        // here.
        AfxTestHook::Click(d, IDC_SELCON_RENAME);
        return AfxTestHook::Click(d, IDOK);
    });
    long ent = 1, con = 5;
    CDlgSelCon dlg(&sys, nullptr, 1);
    EXPECT_EQ(dlg.ShowSelCon(ent, con), 1);
    EXPECT_EQ(keptOpen, -1);
    EXPECT_EQ(restored, "工事五");
    bool duplicate = false;
    for (const AfxShownRecord& r : hook.Shown()) duplicate = duplicate || r.text == "すでに同じ工事名があるか、工事名が不正です";
    EXPECT_TRUE(duplicate);
    // Read straight from the table, to show that the new name was stored and not merely displayed.
    EXPECT_EQ(Raw("SELECT [工事名称] FROM CONSTRUCTION WHERE CON_RECNO = 5"), "工事五改");
    sys.Exit();
}

TEST_P(ApiDialogsTest, ThePlacementIsKeptAndAMinimisedOneComesBackNormal)
{
    AfxTestHook hook;
    CDBSystem& sys = *m_client->sys;
    CRect moved(40, 50, 640, 500);
    hook.AnswerDialog(IDD_SELCON, [&](CDialog* d) {
        d->MoveWindow(&moved);
        // Cancelled on purpose: the placement has to be kept even when no choice is made.
        return AfxTestHook::Click(d, IDCANCEL);
    });
    long con = 0;
    {
        CDlgSelCon dlg(&sys);
        EXPECT_EQ(dlg.ShowSelCon(con), 0);
    }
    // The stored placement says minimised: the dialog comes back normal, at
    // the stored place, with the grip in its corner.
    HKEY key = NULL;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS", 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    WINDOWPLACEMENT wp = {};
    DWORD size = sizeof wp, type = 0;
    ASSERT_EQ(RegQueryValueEx(key, "SELCON_PLACE", NULL, &type, (LPBYTE)&wp, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_BINARY);
    // WINDOWPLACEMENT is three 4-byte numbers, two points and a rectangle: 12 + 16 + 16 = 44
    // bytes.
    EXPECT_EQ(size, 44u);
    // Only the show state is altered; the stored rectangle still describes the moved window.
    wp.showCmd = SW_SHOWMINIMIZED;
    RegSetValueEx(key, "SELCON_PLACE", 0, REG_BINARY, (const BYTE*)&wp, sizeof wp);
    RegCloseKey(key);
    CRect at, client, grip;
    bool minimised = true;
    hook.AnswerDialog(IDD_SELCON, [&](CDialog* d) {
        minimised = d->IsIconic();
        // Taken before the resize below, so it is the position the dialog opened at.
        d->GetWindowRect(&at);
        // Made larger so that a grip that stayed at its first position would miss the new corner.
        d->MoveWindow(at.left, at.top, at.Width() + 30, at.Height() + 20);
        d->GetClientRect(&client);
        d->GetDlgItem(CSizingDlg::kGripId)->GetWindowRect(&grip);
        // GetWindowRect gives screen coordinates, but the corner is compared in those of the
        // dialog's client area.
        d->ScreenToClient(&grip);
        return AfxTestHook::Click(d, IDCANCEL);
    });
    CDlgSelCon again(&sys);
    again.ShowSelCon(con);
    EXPECT_FALSE(minimised);
    EXPECT_EQ(at.TopLeft(), moved.TopLeft());
    EXPECT_EQ(grip, CRect(client.right - 13, client.bottom - 13, client.right, client.bottom));
    // Removes the stored placement so that later tests open the dialog without it.
    RegDeleteTree(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\MAIN");
}

TEST_P(ApiDialogsTest, TheFacilityListGivesNameAndCode)
{
    Exec("INSERT INTO INSTITUTION (INS_RECNO, CON_RECNO, INS_PARENT, [施設名称], [施設識別コード]) VALUES (1, 5, 0, '庁舎', 'C-1')");
    // Its parent is the first facility, and the list is expected to open with one row, the top
    // level.
    Exec("INSERT INTO INSTITUTION (INS_RECNO, CON_RECNO, INS_PARENT, [施設名称], [施設識別コード]) VALUES (2, 5, 1, '棟', 'B-1')");
    AfxTestHook hook;
    int rows = -1;
    bool okBefore = true;
    std::string caption;
    hook.AnswerDialog(IDD_SELINSTITUTION, [&](CDialog* d) {
        CListCtrl* list = (CListCtrl*)d->GetDlgItem(IDC_SELINS_LIST);
        rows = list->GetItemCount();
        // Read before a row is selected: OK must be disabled until there is something to hand
        // back.
        okBefore = d->GetDlgItem(IDOK)->IsWindowEnabled();
        CString t;
        d->GetWindowText(t);
        caption = (LPCTSTR)t;
        // Without the construction information dialog the list stays.
        AfxTestHook::Click(d, IDC_SELINS_CONINFO);
        ListSelect(d, IDC_SELINS_LIST, 0);
        return AfxTestHook::Click(d, IDOK);
    });
    char name[64] = {0}, code[64] = {0};
    // This label opens the facility list; name and code of the chosen row are copied into the two
    // buffers.
    EXPECT_EQ(GetConstInfo(5, "施設名称", name, code), 1);
    EXPECT_EQ(rows, 1);
    EXPECT_FALSE(okBefore);
    EXPECT_EQ(caption, "施設情報一覧");
    EXPECT_STREQ(name, "庁舎");
    EXPECT_STREQ(code, "C-1");
    hook.AnswerDialog(IDD_SELINSTITUTION, IDCANCEL);
    char keep[64] = "keep";
    // One buffer can serve for both results here, because a cancelled list must write to neither.
    EXPECT_EQ(GetConstInfo(5, "施設コード", keep, keep), 0);
    EXPECT_STREQ(keep, "keep");
    // Any other label reads the construction's value, as long as it fits
    // the 64 bytes its callers give.
    EXPECT_EQ(GetConstInfo(5, "工事名称", name, nullptr), 1);
    EXPECT_STREQ(name, "工事五");
    // 64 characters need 65 bytes with the terminator, one more than the buffer has, so 63 is the
    // longest value that fits. The call must then give 0 and leave the text alone.
    Exec(CString("UPDATE CONSTRUCTION SET [工事名称] = '") + CString('x', 64) + "' WHERE CON_RECNO = 5");
    EXPECT_EQ(GetConstInfo(5, "工事名称", keep, nullptr), 0);
    EXPECT_STREQ(keep, "keep");
    // Checked after a success, a cancelled list and a refused value, so none of these paths may
    // keep a reference.
    EXPECT_EQ(GetPhotobaseApp()->m_nApiRef, 0);
}

TEST_P(ApiDialogsTest, TheKeyDialogReplacesTheKeyOrRegistersItsFolder)
{
    AfxTestHook hook;
    // Keys of the data source: the photo key is offered, for all files.
    BOOL applyAll = FALSE;
    // OK is pressed with nothing changed, so the results below are the dialog's own defaults.
    hook.AnswerDialog(IDD_DBKEY, [&](CDialog* d) { return AfxTestHook::Click(d, IDOK); });
    CDlgDBKey choose;
    choose.m_strKey = "Old";
    ASSERT_EQ(choose.DoModal(), IDOK);
    EXPECT_STREQ(choose.m_strKey, "Pic");
    EXPECT_TRUE(choose.m_bApplyAll);
    (void)applyAll;

    // Or the missing key keeps its name and gets the folder typed in.
    hook.AnswerDialog(IDD_DBKEY, [&](CDialog* d) {
        // Switches from choosing a key to naming a folder before the folder is typed; the choice
        // decides what OK does.
        AfxTestHook::Click(d, IDC_DBKEY_FOLDERMODE);
        AfxTestHook::SetText(d, IDC_DBKEY_FOLDER, "C:\\old\\photos\\");
        return AfxTestHook::Click(d, IDOK);
    });
    CDlgDBKey folder;
    folder.m_strKey = "Old";
    ASSERT_EQ(folder.DoModal(), IDOK);
    EXPECT_STREQ(folder.m_strKey, "Old");
    // Works only if the dialog has registered the folder itself, since the test does not. %Old%
    // becomes C:\old\photos\, whose closing backslash joins it to pic\1.jpg.
    CString path = "%Old%pic\\1.jpg";
    EXPECT_EQ(ExpandKeyPath(path, NULL), 1);
    EXPECT_STREQ(path, "C:\\old\\photos\\pic\\1.jpg");

    // A data source without folders: no choice is made, the folder is asked.
    CString dsn = "NoFolders";
    RegSetCurDsn(dsn);
    std::vector<AfxShownControl> controls;
    hook.AnswerDialog(IDD_DBKEY, [&](CDialog* d) {
        // Copied while the dialog is open, so the states can still be examined after it has
        // closed.
        controls = AfxTestHook::Controls(d);
        return AfxTestHook::Click(d, IDCANCEL);
    });
    CDlgDBKey none;
    EXPECT_EQ(none.DoModal(), IDCANCEL);
    EXPECT_FALSE(Control(controls, IDC_DBKEY_KEYS)->enabled);
    EXPECT_FALSE(Control(controls, IDC_DBKEY_APPLYALL)->enabled);
    EXPECT_TRUE(Control(controls, IDC_DBKEY_FOLDER)->enabled);
    EXPECT_TRUE(Control(controls, IDC_DBKEY_BROWSE)->enabled);
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->caption, "データベースキーの設定");
}

INSTANTIATE_ON_BOTH_ENGINES(ApiDialogsTest);

namespace {

// All values of the background choice lie under this one key, so deleting it resets them together.
const char kBackKey[] = "Software\\Zelk Arden Inc.\\NxOstrel\\BACK";

// Starts each case from a known registry state. A null type leaves no key at all, as on a
// workstation where nothing has been stored.
void SetBack(const char* type)
{
    RegDeleteTree(HKEY_CURRENT_USER, kBackKey);
    if (!type) return;
    HKEY h = NULL;
    DWORD disp = 0;
    RegCreateKeyEx(HKEY_CURRENT_USER, kBackKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, &disp);
    RegSetValueEx(h, "BACKTYPE", 0, REG_SZ, (const BYTE*)type, (DWORD)strlen(type) + 1);
    // 11 counts the ten characters of the path and the terminator, which belongs to the stored
    // size of a REG_SZ value.
    RegSetValueEx(h, "IMAGEPATH", 0, REG_SZ, (const BYTE*)"C:\\old.bmp", 11);
    RegCloseKey(h);
}

std::string Back(const char* name)
{
    HKEY h = NULL;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kBackKey, 0, KEY_READ, &h) != ERROR_SUCCESS) return "<none>";
    char v[300] = {0};
    // One byte less than the buffer: the last byte stays zero and ends the text even if the stored
    // value has no terminator.
    DWORD size = sizeof v - 1, type = 0;
    LONG rc = RegQueryValueEx(h, name, NULL, &type, (LPBYTE)v, &size);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS ? v : "<none>";
}

}  // namespace

TEST(BackgroundDialog, OpensFromTheStoredChoiceAndWritesTheNewOne)
{
    // One row is one session. In the third, "U" opens with entry 0, entry 1 is picked, and OK
    // writes "1" while the stored image path stays. In the first nothing is stored, so entry 2 is
    // offered and written without a path.
    struct Case {
        const char* stored;
        int pick;                 // entry chosen before OK, -1 none
        bool use;                 // "使用する" set when opened
        int entry;                // entry selected when opened
        const char* written;      // BACKTYPE after OK
        const char* image;        // IMAGEPATH after OK
        const char* typed;        // path typed before OK, then "使用しない" pressed
    } cases[] = {
        {nullptr, -1, true, 2, "2", "<none>", nullptr},
        {"N", -1, false, 2, "N", "C:\\old.bmp", nullptr},
        {"U", 1, true, 0, "1", "C:\\old.bmp", nullptr},
        // The own image stays chosen: its path is kept although the
        // background is switched off.
        {"U", -1, true, 0, "N", "/home/u/new.bmp", "/home/u/new.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        SetBack(c.stored);
        AfxTestHook hook;
        bool use = false, pathEnabled = true;
        int entry = -1, count = 0;
        hook.AnswerDialog(IDD_BACKIMAGE, [&](CDialog* d) {
            use = d->IsDlgButtonChecked(IDC_BACK_USE) == BST_CHECKED;
            CComboBoxEx* box = (CComboBoxEx*)d->GetDlgItem(IDC_BACK_LIST);
            entry = box->GetCurSel();
            count = box->GetCount();
            pathEnabled = d->GetDlgItem(IDC_BACK_PATH)->IsWindowEnabled();
            if (c.pick >= 0) {
                box->SetCurSel(c.pick);
                // Selecting an entry from code does not send CBN_SELCHANGE as a user's choice
                // does, so the dialog has to be told by hand.
                d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BACK_LIST, CBN_SELCHANGE), (LPARAM)box->m_hWnd);
            }
            if (c.typed) {
                // The path is typed while the background is still on; switching it off afterwards
                // must not lose the path.
                d->SetDlgItemText(IDC_BACK_PATH, c.typed);
                AfxTestHook::Click(d, IDC_BACK_NONE);
            }
            return AfxTestHook::Click(d, IDOK);
        });
        EXPECT_EQ(SelBackImage(nullptr), IDOK);
        EXPECT_EQ(use, c.use);
        EXPECT_EQ(entry, c.entry);
        EXPECT_EQ(count, 3);
        // The path field is open only when the background is on and entry 0, the own image, is
        // selected, which holds for the two "U" rows.
        EXPECT_EQ(pathEnabled, c.use && c.entry == 0);
        EXPECT_EQ(Back("BACKTYPE"), c.written);
        EXPECT_EQ(Back("IMAGEPATH"), c.image);
    }
    RegDeleteTree(HKEY_CURRENT_USER, kBackKey);
}

TEST(BackgroundDialog, BitmapsArePreviewedInProportion)
{
    // += is applied after /, so the suffix joins the file name itself instead of adding a path
    // component.
    auto file = std::filesystem::temp_directory_path() / dbms_testing::UniqueName("wide") += ".bmp";
    WriteBmp(file, 200, 100);
    CBitmap thumb;
    CSize fitted;
    ASSERT_TRUE(CDlgBackImage::MakeThumb(file.c_str(), thumb, &fitted));
    // Scaled by the longer side: 200 becomes 64, and 100 becomes 100 * 64 / 200 = 32.
    EXPECT_EQ(fitted, CSize(64, 32));
    CBitmap preview;
    // 50 is the height asked for and the result is the width that keeps the proportion: 200 * 50 /
    // 100 = 100. Failure gives -1.
    EXPECT_EQ(CThumbFileDialog::GetUserBmp(file.c_str(), preview, 50), 100);
    EXPECT_EQ(CThumbFileDialog::GetUserBmp("/nonexistent.bmp", preview, 50), -1);
    // A file whose header claims more than it holds is refused.
    std::filesystem::resize_file(file, 80);
    // After the cut the file has 80 bytes, so 26 bytes of pixels follow the 54 of headers, where
    // 60000 are announced.
    CBitmap broken;
    EXPECT_EQ(CThumbFileDialog::GetUserBmp(file.c_str(), broken, 50), -1);

    // The file dialog shows the chosen bitmap beside the list; cancelled,
    // it leaves the path.
    WriteBmp(file, 200, 100);
    AfxTestHook hook;
    AfxFileAnswer chosen;
    chosen.paths = {file.string()};
    hook.AnswerFileDialog(chosen);
    CString path = "C:\\start.bmp";
    EXPECT_EQ(ThumbFileDialog(path), IDOK);
    EXPECT_STREQ(path, file.c_str());
    const AfxShownRecord* child = hook.Last();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->dialogId, (UINT)IDD_THUMBFILE);
    const AfxShownControl* frame = Control(child->controls, IDC_THUMBFILE_PREVIEW);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->visible);
    // The frame takes the shape of the 200 by 100 bitmap, twice as wide as high.
    EXPECT_EQ(frame->rect.right - frame->rect.left, 2 * (frame->rect.bottom - frame->rect.top));
    AfxFileAnswer cancelled;
    cancelled.bOK = FALSE;
    hook.AnswerFileDialog(cancelled);
    path = "C:\\start.bmp";
    EXPECT_EQ(ThumbFileDialog(path), IDCANCEL);
    EXPECT_STREQ(path, "C:\\start.bmp");
    std::filesystem::remove(file);
}

TEST(LibraryWindows, ShareSearchAndInitialisationProgress)
{
    CWnd parent;
    // A real, visible window is needed, because the search window's effect on its parent is
    // checked through the enabled state.
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, NULL, NULL));
    {
        CDlgShareSearch search(&parent);
        // Created modeless, so Create returns at once and the window must disable the parent
        // itself.
        ASSERT_TRUE(search.Create());
        EXPECT_FALSE(parent.IsWindowEnabled());
        EXPECT_EQ(AfxTestHook::GetText(&search, IDC_SHARESEARCH_TEXT), "共有データベース検索中...");
        // Cancel just sets the flag that IsCancel reports; the window stays until its owner takes
        // it down.
        AfxTestHook::Click(&search, IDCANCEL);
        EXPECT_TRUE(search.IsCancel());
        EXPECT_TRUE(::IsWindow(search.m_hWnd));
        // Closed by other means than Destroy: the parent comes back once.
        search.DestroyWindow();
        EXPECT_TRUE(parent.IsWindowEnabled());
        search.Destroy();
        EXPECT_TRUE(parent.IsWindowEnabled());
    }
    CDlgInitProgress progress;
    ASSERT_TRUE(progress.Create());
    // A null text leaves the second line empty, as checked below.
    progress.SetTexts("データテーブル作成中", NULL);
    progress.SetPos(60);
    EXPECT_EQ(AfxTestHook::GetText(&progress, IDC_INITPROG_TEXT1), "データテーブル作成中");
    EXPECT_EQ(AfxTestHook::GetText(&progress, IDC_INITPROG_TEXT2), "");
    EXPECT_EQ(AfxTestHook::GetText(&progress, IDC_INITPROG_TITLE), "NorvixＤＢ初期化");
    EXPECT_EQ(((CProgressCtrl*)progress.GetDlgItem(IDC_INITPROG_BAR))->GetPos(), 60);
    parent.DestroyWindow();
}

TEST(LibraryWindows, TheGripFollowsTheCornerAndShowsTheSizingCursor)
{
    // A resizable dialog of the library's base on one of its templates.
    class Sizing : public CSizingDlg {
    public:
        Sizing() : CSizingDlg(IDD_DATECHECK, NULL) {}
    } dlg;
    AfxTestHook hook;
    HCURSOR shown = NULL;
    CRect client, grip;
    hook.AnswerDialog(IDD_DATECHECK, [&](CDialog* d) {
        CRect r;
        d->GetWindowRect(&r);
        // Grown by different amounts in width and height, so a mix-up of the two directions would
        // show in the grip's position.
        d->MoveWindow(r.left, r.top, r.Width() + 41, r.Height() + 17);
        d->GetClientRect(&client);
        CWnd* g = d->GetDlgItem(CSizingDlg::kGripId);
        // Without a grip the dialog is cancelled and the rectangle stays empty, so the test fails
        // in its check instead of using a null pointer.
        if (!g) return AfxTestHook::Click(d, IDCANCEL);
        g->GetWindowRect(&grip);
        d->ScreenToClient(&grip);
        // The point (3,3) lies inside the 13 by 13 grip. The cursor is read straight after, while
        // the dialog is still open.
        g->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
        shown = ::GetCursor();
        return AfxTestHook::Click(d, IDCANCEL);
    });
    HINSTANCE old = AfxGetResourceHandle();
    // The template lives in the library's module and not in the test program. The address of a
    // static member of the library finds that module; without the switch the dialog's template
    // would be looked up in the wrong place.
    AfxSetResourceHandle(win::ModuleFromAddress(&CDBSystem::m_pdb));
    dlg.DoModal();
    // The resource handle applies beyond this dialog, so the old one is restored as soon as the
    // dialog has closed.
    AfxSetResourceHandle(old);
    EXPECT_EQ(grip, CRect(client.right - 13, client.bottom - 13, client.right, client.bottom));
    // Handles can be compared because loading a system cursor again gives the same shared handle.
    EXPECT_EQ(shown, ::LoadCursor(NULL, IDC_SIZENWSE));
}

