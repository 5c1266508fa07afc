// The photo add dialog on a camera card: a folder of the test marked
// removable in the drive table, with DCIM folders of Exif JPEGs.
#include <win/codepage.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include "DlgPicAdd.h"
#include "ExifJpeg.h"
#include "MainOption.h"
#include "win/pathmap.h"

#include <shellapi.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>

#include <unistd.h>
#include <utime.h>

#include <ctime>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

QWidget* WidgetOf(CWnd* w) { return w && w->GetSafeHwnd() ? static_cast<QWidget*>(AfxGetQWidget(w->m_hWnd)) : nullptr; }

// A left click at a point of a window's client area, delivered to the widget
// under it as the mouse does.
void ClickAt(CWnd* w, CPoint client)
{
    QWidget* q = WidgetOf(w);
    ASSERT_NE(q, nullptr);
    QWidget* under = q->childAt(QPoint(client.x, client.y));
    if (!under) under = q;
    QPointF at(under->mapFrom(q, QPoint(client.x, client.y)));
    QPointF global(under->mapToGlobal(at.toPoint()));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(under, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(under, &release);
    AfxPumpPendingMessages();
}

// The window as it is painted.
QImage Shot(CWnd* w)
{
    QWidget* q = WidgetOf(w);
    return q ? q->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

// The right end of the dark (text) pixels of a band of rows of a picture,
// or -1 when the band holds none.
int InkRight(const QImage& shot, int top, int bottom)
{
    int right = -1;
    for (int y = std::max(0, top); y < std::min(shot.height(), bottom); y++)
        for (int x = 0; x < shot.width(); x++) {
            QRgb c = shot.pixel(x, y);
            if (qGray(c) < 100 && x > right) right = x;
        }
    return right;
}

class AddDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_hook = std::make_unique<AfxTestHook>();
        m_card = fs::temp_directory_path() / ("pdcard_" + std::to_string(getpid()));
        fs::remove_all(m_card);
        // E: is the card, a removable drive.
        setenv("NX_DRIVES", ("E=" + m_card.string() + ";E.type=removable").c_str(), 1);
        win::ReloadDriveTable();
        Photo("DCIM/100CANON/IMG_0001.JPG", 1);
        Photo("DCIM/100CANON/IMG_0002.jpg", 2);
        Photo("DCIM/101CANON/IMG_0101.JPG", 3);
        File("DCIM/100CANON/MVI_0003.png", 10);
        File("DCIM/100CANON/THUMB.jiff", 100);
        File("DCIM/sizes/a9.jpg", 9 * 1024);
        File("DCIM/sizes/b10.jpg", 10 * 1024);
        File("DCIM/sizes/c1.jpg", 1000);
        fs::create_directories(m_card / "EMPTY");
        for (int i = 0; i < 6; i++) MainOption.m_aRegImgTypes[i] = i == CDlgPicAdd::kJpeg;
        MainOption.m_strAddPath = "E:\\DCIM\\100CANON";
        MainOption.m_nAddTree = 0;
        MainOption.m_wpAddImg.length = 0;
    }
    void TearDown() override
    {
        m_hook.reset();
        unsetenv("NX_DRIVES");
        win::ReloadDriveTable();
        std::error_code ec;
        fs::remove_all(m_card, ec);
    }
    void Photo(const std::string& rel, int seed)
    {
        fs::create_directories((m_card / rel).parent_path());
        exifjpeg::Save((m_card / rel).string(), exifjpeg::WithExif(exifjpeg::Encode(64, 48, seed), "2024:05:0" +
                                                                                                    std::to_string(seed) +
                                                                                                    " 10:00:00"));
    }
    void File(const std::string& rel, size_t bytes)
    {
        fs::create_directories((m_card / rel).parent_path());
        std::ofstream(m_card / rel) << std::string(bytes, 'x');
    }
    // The names the list shows, in its order.
    static std::vector<std::string> Names(CDlgPicAdd* d)
    {
        std::vector<std::string> names;
        for (int i = 0; i < d->List().GetItemCount(); i++) names.push_back((LPCTSTR)d->List().GetItemText(i, 0));
        return names;
    }
    static int Find(CDlgPicAdd* d, const char* name)
    {
        for (int i = 0; i < d->List().GetItemCount(); i++)
            if (d->List().GetItemText(i, 0) == name) return i;
        return -1;
    }
    static void Click(CDlgPicAdd* d, int item)
    {
        NMITEMACTIVATE nm = {};
        nm.hdr.hwndFrom = d->List().GetSafeHwnd();
        nm.hdr.idFrom = IDC_ADD_LIST;
        nm.hdr.code = NM_CLICK;
        nm.iItem = item;
        d->SendMessage(WM_NOTIFY, IDC_ADD_LIST, (LPARAM)&nm);
    }
    // Runs the dialog with a script; the dialog's result.
    int Run(CDlgPicAdd& dlg, std::function<int(CDlgPicAdd*)> script)
    {
        m_hook->AnswerDialog(CDlgPicAdd::IDD, [script](CDialog* d) { return script(static_cast<CDlgPicAdd*>(d)); });
        return (int)dlg.DoModal();
    }

    std::unique_ptr<AfxTestHook> m_hook;
    fs::path m_card;
};

}  // namespace

TEST_F(AddDialogTest, TicksDecideWhichFilesArePictures)
{
    CDlgPicAdd dlg(NULL, NULL);
    struct Case {
        const char* file;
        bool jpegOnly;
        bool withBitmaps;
    } cases[] = {
        {"E:\\DCIM\\IMG_0001.JPG", true, true}, {"E:\\DCIM\\x.jiff", true, true}, {"E:\\DCIM\\x.Jpe", true, true},
        {"E:\\DCIM\\x.png", false, false},      {"E:\\DCIM\\x.bmp", false, true}, {"E:\\DCIM\\x.dib", false, true},
        {"E:\\DCIM\\jpg", false, false},
    };
    for (const Case& c : cases) EXPECT_EQ(dlg.IsTargetFile(c.file) != 0, c.jpegOnly) << c.file;
    MainOption.m_aRegImgTypes[CDlgPicAdd::kBmp] = 1;
    CDlgPicAdd withBitmaps(NULL, NULL);
    for (const Case& c : cases) EXPECT_EQ(withBitmaps.IsTargetFile(c.file) != 0, c.withBitmaps) << c.file;
}

TEST_F(AddDialogTest, ListsFoldersFirstAndOpensThemOnAClick)
{
    MainOption.m_strAddPath = "E:\\DCIM";
    std::vector<std::string> top, inside;
    std::string folder, shown;
    int folderSelected = -1;
    CDlgPicAdd dlg(NULL, NULL);
    Run(dlg, [&](CDlgPicAdd* d) {
        top = Names(d);
        // A folder cannot be chosen: its selection is undone at once.
        int item = Find(d, "100CANON");
        d->List().SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
        folderSelected = d->List().GetSelectedCount();
        Click(d, item);
        inside = Names(d);
        folder = (LPCTSTR)d->m_strListFolder;
        shown = AfxTestHook::GetText(d, IDC_ADD_FOLDER);
        return AfxTestHook::Click(d, IDCANCEL);
    });
    // The folder is shown as the system names it, not in the drive form.
    EXPECT_EQ(win::ToUtf8(shown.c_str()), (m_card / "DCIM" / "100CANON").string() + "/");
    EXPECT_EQ(top, (std::vector<std::string>{"100CANON", "101CANON", "sizes"}));
    EXPECT_EQ(folderSelected, 0);
    // Only the ticked JPEG names, capitals and ".jiff" included.
    EXPECT_EQ(inside, (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.jpg", "THUMB.jiff"}));
    EXPECT_EQ(folder, "E:\\DCIM\\100CANON\\");
}

TEST_F(AddDialogTest, TheSizeColumnSortsByNumber)
{
    MainOption.m_strAddPath = "E:\\DCIM\\sizes";
    std::vector<std::string> up, down, sizes;
    CDlgPicAdd dlg(NULL, NULL);
    Run(dlg, [&](CDlgPicAdd* d) {
        d->SortByColumn(1);  // another column: direction kept (ascending)
        up = Names(d);
        for (int i = 0; i < d->List().GetItemCount(); i++) sizes.push_back((LPCTSTR)d->List().GetItemText(i, 1));
        d->SortByColumn(1);  // the same column again: descending
        down = Names(d);
        return AfxTestHook::Click(d, IDCANCEL);
    });
    EXPECT_EQ(up, (std::vector<std::string>{"c1.jpg", "a9.jpg", "b10.jpg"}));
    EXPECT_EQ(sizes, (std::vector<std::string>{"1KB", "9KB", "10KB"}));
    EXPECT_EQ(down, (std::vector<std::string>{"b10.jpg", "a9.jpg", "c1.jpg"}));
}

// The update column shows the date with its four-digit year and the time,
// and is wide enough for them.
TEST_F(AddDialogTest, TheDateColumnShowsTheWholeDateAndTime)
{
    File("DCIM/dates/d.jpg", 100);
    struct tm local = {};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 18;
    local.tm_hour = 15;
    local.tm_min = 40;
    local.tm_isdst = -1;
    struct utimbuf when = {mktime(&local), mktime(&local)};
    ASSERT_EQ(0, utime((m_card / "DCIM/dates/d.jpg").c_str(), &when));
    MainOption.m_strAddPath = "E:\\DCIM\\dates";
    std::string text;
    int need = 0, width = 0;
    CDlgPicAdd dlg(NULL, NULL);
    Run(dlg, [&](CDlgPicAdd* d) {
        int item = Find(d, "d.jpg");
        if (item >= 0) text = (LPCTSTR)d->List().GetItemText(item, 3);
        need = d->List().GetStringWidth(text.c_str());
        width = d->List().GetColumnWidth(3);
        return AfxTestHook::Click(d, IDCANCEL);
    });
    EXPECT_EQ("2026/12/18 15:40", text);
    EXPECT_GE(width, need + 12);
}

TEST_F(AddDialogTest, PickedFilesComeBackAsFullPaths)
{
    CDlgPicAdd dlg(NULL, NULL);
    std::string names;
    int r = Run(dlg, [&](CDlgPicAdd* d) {
        d->List().SetItemState(Find(d, "IMG_0002.jpg"), LVIS_SELECTED, LVIS_SELECTED);
        d->List().SetItemState(Find(d, "IMG_0001.JPG"), LVIS_SELECTED, LVIS_SELECTED);
        names = AfxTestHook::GetText(d, IDC_ADD_NAME);
        return AfxTestHook::Click(d, IDOK);
    });
    ASSERT_EQ(r, IDOK);
    EXPECT_EQ(dlg.m_nResultMode, 0);
    ASSERT_EQ(dlg.m_aryResult.GetSize(), 2);
    EXPECT_STREQ(dlg.m_aryResult[0], "E:\\DCIM\\100CANON\\IMG_0001.JPG");
    EXPECT_STREQ(dlg.m_aryResult[1], "E:\\DCIM\\100CANON\\IMG_0002.jpg");
    // The item that changed last comes first in the name box.
    EXPECT_EQ(names, "\"IMG_0001.JPG\" \"IMG_0002.jpg\" ");
}

TEST_F(AddDialogTest, BulkModeTakesTheCardFolderWithItsSubFolders)
{
    MainOption.m_strAddPath = "E:\\DCIM";
    std::string counted;
    CDlgPicAdd dlg(NULL, NULL);
    int r = Run(dlg, [&](CDlgPicAdd* d) {
        AfxTestHook::Click(d, IDC_ADD_BULK);
        AfxTestHook::Click(d, IDC_ADD_SUBFOLDERS);
        AfxTestHook::Click(d, IDC_ADD_COUNT);
        counted = AfxTestHook::GetText(d, IDC_ADD_COUNT);
        return AfxTestHook::Click(d, IDOK);
    });
    ASSERT_EQ(r, IDOK);
    EXPECT_EQ(counted, "該当件数(7)");
    EXPECT_EQ(dlg.m_nResultMode, 0);
    ASSERT_EQ(dlg.m_nResultCount, 7);
    // Depth first, each folder in listing order.
    std::vector<std::string> got;
    for (int i = 0; i < dlg.m_aryResult.GetSize(); i++) got.push_back((LPCTSTR)dlg.m_aryResult[i]);
    EXPECT_NE(std::find(got.begin(), got.end(), "E:\\DCIM\\101CANON\\IMG_0101.JPG"), got.end());
    EXPECT_EQ(std::find(got.begin(), got.end(), "E:\\DCIM\\100CANON\\MVI_0003.png"), got.end());

    // With box creation the import base holds the folder tree.
    CDlgPicAdd boxes(NULL, NULL);
    r = Run(boxes, [&](CDlgPicAdd* d) {
        AfxTestHook::Click(d, IDC_ADD_BULK);
        AfxTestHook::Click(d, IDC_ADD_SUBFOLDERS);
        AfxTestHook::Click(d, IDC_ADD_BOXES);
        return AfxTestHook::Click(d, IDOK);
    });
    ASSERT_EQ(r, IDOK);
    EXPECT_EQ(boxes.m_nResultMode, 1);
    EXPECT_EQ(boxes.m_nResultCount, 7);
}

// A folder that links back to its parent (and a second link to the same
// folder) adds every photo once.
TEST_F(AddDialogTest, BulkModeFollowsNoLoopAndTakesEachFolderOnce)
{
    fs::create_directory_symlink("..", m_card / "DCIM/100CANON/up");
    fs::create_directory_symlink(m_card / "DCIM/101CANON", m_card / "DCIM/again");
    MainOption.m_strAddPath = "E:\\DCIM";
    CDlgPicAdd dlg(NULL, NULL);
    int r = Run(dlg, [&](CDlgPicAdd* d) {
        AfxTestHook::Click(d, IDC_ADD_BULK);
        AfxTestHook::Click(d, IDC_ADD_SUBFOLDERS);
        return AfxTestHook::Click(d, IDOK);
    });
    ASSERT_EQ(r, IDOK);
    std::map<std::string, int> photos;  // by the file's own name
    for (int i = 0; i < dlg.m_aryResult.GetSize(); i++) {
        std::string p = (LPCTSTR)dlg.m_aryResult[i];
        photos[p.substr(p.rfind('\\') + 1)]++;
    }
    EXPECT_EQ(photos.size(), 7u);
    for (const auto& [name, count] : photos) EXPECT_EQ(count, 1) << name;
}

TEST_F(AddDialogTest, AnEmptyFolderLeavesTheDialogOpenOnOk)
{
    MainOption.m_strAddPath = "E:\\EMPTY";
    int okResult = 0;
    std::string counted;
    CDlgPicAdd dlg(NULL, NULL);
    int r = Run(dlg, [&](CDlgPicAdd* d) {
        AfxTestHook::Click(d, IDC_ADD_BULK);
        AfxTestHook::Click(d, IDC_ADD_COUNT);
        counted = AfxTestHook::GetText(d, IDC_ADD_COUNT);
        okResult = AfxTestHook::Click(d, IDOK);
        return AfxTestHook::Click(d, IDCANCEL);
    });
    EXPECT_EQ(counted, "該当件数(0)");
    EXPECT_EQ(okResult, -1) << "OK with nothing to add does not end the dialog";
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_EQ(dlg.m_aryResult.GetSize(), 0);
}

TEST_F(AddDialogTest, ChecksAndTheLastFolderAreKeptForTheNextTime)
{
    CDlgPicAdd dlg(NULL, NULL);
    Run(dlg, [&](CDlgPicAdd* d) {
        AfxTestHook::Click(d, IDC_ADD_TIFF);
        d->Tree().SelectPath("E:\\DCIM\\101CANON", TRUE);
        d->List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        return AfxTestHook::Click(d, IDOK);
    });
    EXPECT_EQ(MainOption.m_aRegImgTypes[CDlgPicAdd::kTiff], 1);
    EXPECT_EQ(MainOption.m_aRegImgTypes[CDlgPicAdd::kJpeg], 1);
    EXPECT_EQ(MainOption.m_aRegImgTypes[CDlgPicAdd::kBmp], 0);
    EXPECT_STREQ(MainOption.m_strAddPath, "E:\\DCIM\\101CANON");
    EXPECT_STREQ(CDlgPicAdd::s_strLastFolder, "E:\\DCIM\\101CANON");
    EXPECT_EQ(MainOption.m_wpAddImg.length, sizeof(WINDOWPLACEMENT));
}

// Every item shows the shell's small icon and type name; a shortcut carries
// the shortcut overlay and, leading to a folder, opens it. The two view
// buttons switch between the list and the details.
TEST_F(AddDialogTest, ItemsShowTheShellsIconsAndShortcutsOpenTheirFolders)
{
    MainOption.m_strAddPath = "E:\\DCIM";
    std::ofstream(m_card / "DCIM" / "card.desktop")
        << "[Desktop Entry]\nType=Link\nName=card\nURL=file://" << (m_card / "DCIM" / "101CANON").string() << "\n";
    std::filesystem::create_symlink(m_card / "DCIM" / "100CANON" / "IMG_0001.JPG", m_card / "DCIM" / "linked.jpg");
    SHFILEINFO sys, jpeg, folder;
    HIMAGELIST icons = (HIMAGELIST)::SHGetFileInfo("C:\\", 0, &sys, sizeof sys, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    ASSERT_NE(icons, nullptr);
    ::SHGetFileInfo("x.jpg", 0, &jpeg, sizeof jpeg, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_TYPENAME);
    ::SHGetFileInfo("x", FILE_ATTRIBUTE_DIRECTORY, &folder, sizeof folder,
                    SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
    EXPECT_NE(jpeg.iIcon, folder.iIcon) << "a folder has an icon of its own";

    struct Shown {
        int image = -2;
        UINT overlay = 0;
        std::string type;
    };
    std::map<std::string, Shown> shown;
    HIMAGELIST listIcons = nullptr;
    std::vector<std::string> opened;
    DWORD detailStyle = 0, listStyle = 0;
    CDlgPicAdd dlg(NULL, NULL);
    Run(dlg, [&](CDlgPicAdd* d) {
        CImageList* il = d->List().GetImageList(LVSIL_SMALL);
        listIcons = il ? il->GetSafeHandle() : nullptr;
        for (int i = 0; i < d->List().GetItemCount(); i++) {
            LVITEM item = {};
            item.mask = LVIF_IMAGE;
            item.iItem = i;
            d->List().GetItem(&item);
            Shown& s = shown[(LPCTSTR)d->List().GetItemText(i, 0)];
            s.image = item.iImage;
            s.overlay = d->List().GetItemState(i, LVIS_OVERLAYMASK);
            s.type = (LPCTSTR)d->List().GetItemText(i, 2);
        }
        AfxTestHook::Click(d, IDC_ADD_DETAILVIEW);
        detailStyle = d->List().GetStyle() & LVS_TYPEMASK;
        AfxTestHook::Click(d, IDC_ADD_LISTVIEW);
        listStyle = d->List().GetStyle() & LVS_TYPEMASK;
        Click(d, Find(d, "card.desktop"));
        opened = Names(d);
        LVITEM item = {};
        item.mask = LVIF_IMAGE;
        item.iItem = Find(d, "IMG_0101.JPG");
        d->List().GetItem(&item);
        shown["IMG_0101.JPG"].image = item.iImage;
        shown["IMG_0101.JPG"].type = (LPCTSTR)d->List().GetItemText(item.iItem, 2);
        return AfxTestHook::Click(d, IDCANCEL);
    });
    EXPECT_EQ(listIcons, icons) << "the system's list, not a copy";
    ASSERT_EQ(shown.count("100CANON"), 1u);
    EXPECT_EQ(shown["100CANON"].image, folder.iIcon);
    EXPECT_EQ(shown["100CANON"].type, std::string(folder.szTypeName));
    EXPECT_EQ(shown["100CANON"].overlay, 0u);
    std::string all;
    for (auto& e : shown) all += e.first + " ";

    ASSERT_EQ(shown.count("card.desktop"), 1u) << all;
    EXPECT_EQ(shown["card.desktop"].overlay, 2u << 8) << "the shortcut overlay";
    ASSERT_EQ(shown.count("linked.jpg"), 1u) << "a link is listed whatever its type";
    EXPECT_EQ(shown["linked.jpg"].overlay, 2u << 8);
    EXPECT_EQ(detailStyle, (DWORD)LVS_REPORT);
    EXPECT_EQ(listStyle, (DWORD)LVS_LIST);
    EXPECT_EQ(opened, (std::vector<std::string>{"IMG_0101.JPG"})) << "the shortcut's folder is opened";
    // A picture shows its type's icon and the shell's name of the type.
    EXPECT_EQ(shown["IMG_0101.JPG"].image, jpeg.iIcon);
    EXPECT_FALSE(shown["IMG_0101.JPG"].type.empty());
    EXPECT_EQ(shown["IMG_0101.JPG"].type, std::string(jpeg.szTypeName));
}

// "表" ends in the byte 0x5C: the folder still gets its own backslash, so
// its files come back under it.
TEST_F(AddDialogTest, AFolderEndingInABackslashTrailByteKeepsItsDelimiter)
{
    Photo(u8"DCIM/写真表/IMG_0500.JPG", 5);
    MainOption.m_strAddPath = "E:\\DCIM\\写真表";
    std::string folder;
    CDlgPicAdd dlg(NULL, NULL);
    int r = Run(dlg, [&](CDlgPicAdd* d) {
        folder = (LPCTSTR)d->m_strListFolder;
        d->List().SetItemState(Find(d, "IMG_0500.JPG"), LVIS_SELECTED, LVIS_SELECTED);
        return AfxTestHook::Click(d, IDOK);
    });
    ASSERT_EQ(r, IDOK);
    EXPECT_EQ(folder, "E:\\DCIM\\写真表\\");
    ASSERT_EQ(dlg.m_aryResult.GetSize(), 1);
    EXPECT_STREQ(dlg.m_aryResult[0], "E:\\DCIM\\写真表\\IMG_0500.JPG");
}

// A photo whose name code page 932 cannot hold is listed by its own name
// with the closest letters the set has, never by the short alias that
// reaches it, and the path the dialog gives back reaches the photo's bytes.
TEST_F(AddDialogTest, APhotoNamedOutsideTheCodePageIsListedByItsOwnName)
{
    Photo("DCIM/100CANON/caf\xC3\xA9.jpg", 5);  // UTF-8 "café.jpg"
    CDlgPicAdd dlg(NULL, NULL);
    std::vector<std::string> names;
    int r = Run(dlg, [&](CDlgPicAdd* d) {
        names = Names(d);
        for (int i = 0; i < d->List().GetItemCount(); i++) {
            std::string name = (LPCTSTR)d->List().GetItemText(i, 0);
            if (name == "cafe.jpg") d->List().SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
        }
        return AfxTestHook::Click(d, IDOK);
    });
    ASSERT_EQ(r, IDOK);
    for (const std::string& name : names) {
        EXPECT_EQ(name.find('?'), std::string::npos) << name;
        EXPECT_EQ(name.find('~'), std::string::npos) << name;
    }
    ASSERT_EQ(dlg.m_aryResult.GetSize(), 1) << testing::PrintToString(names);
    std::string linux;
    ASSERT_TRUE(win::ResolvePath(dlg.m_aryResult[0], linux)) << (LPCTSTR)dlg.m_aryResult[0];
    EXPECT_EQ(fs::path(linux).filename().string(), "caf\xC3\xA9.jpg");
}

// The picked photo is shown in the preview beside the file types.
TEST_F(AddDialogTest, APhotoClickedInTheListIsShownInThePreview)
{
    size_t before = 0, after = 0;
    CDlgPicAdd dlg(NULL, NULL);
    Run(dlg, [&](CDlgPicAdd* d) {
        CWnd* preview = d->GetDlgItem(IDC_ADD_PREVIEW);
        auto colours = [&] {
            QImage shot = Shot(preview);
            std::set<QRgb> seen;
            for (int y = 0; y < shot.height(); y++)
                for (int x = 0; x < shot.width(); x++) seen.insert(shot.pixel(x, y));
            return seen.size();
        };
        before = colours();
        CRect item;
        d->List().GetItemRect(Find(d, "IMG_0001.JPG"), &item, LVIR_LABEL);
        ClickAt(&d->List(), item.CenterPoint());
        EXPECT_EQ(d->List().GetSelectedCount(), 1u);
        after = colours();
        return AfxTestHook::Click(d, IDCANCEL);
    });
    EXPECT_LE(before, 2u) << "an empty preview shows its ground";
    EXPECT_GT(after, 20u) << "the photo is not painted in the preview";
}

// The periods painted in a rectangle of a picture: marks of dark pixels
// (8-connected) no larger than 3 x 3 whose middle lies in the lower half of
// the band the rectangle's ink covers (quotes and the like sit above it).
int Periods(const QImage& shot, const QRect& r)
{
    QRect in = r & shot.rect();
    auto dark = [&](int x, int y) { return qGray(shot.pixel(x, y)) < 160; };
    std::vector<char> seen((size_t)in.width() * in.height(), 0);
    std::vector<QRect> marks;
    int inkTop = in.bottom(), inkBottom = in.top();
    for (int y = in.top(); y <= in.bottom(); y++)
        for (int x = in.left(); x <= in.right(); x++) {
            size_t i = (size_t)(y - in.top()) * in.width() + (x - in.left());
            if (seen[i] || !dark(x, y)) continue;
            QRect box(x, y, 1, 1);
            std::vector<QPoint> stack{QPoint(x, y)};
            seen[i] = 1;
            while (!stack.empty()) {
                QPoint p = stack.back();
                stack.pop_back();
                box |= QRect(p, QSize(1, 1));
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++) {
                        QPoint q(p.x() + dx, p.y() + dy);
                        if (!in.contains(q) || !dark(q.x(), q.y())) continue;
                        size_t j = (size_t)(q.y() - in.top()) * in.width() + (q.x() - in.left());
                        if (!seen[j]) seen[j] = 1, stack.push_back(q);
                    }
            }
            marks.push_back(box);
            inkTop = std::min(inkTop, box.top());
            inkBottom = std::max(inkBottom, box.bottom());
        }
    int mid = (inkTop + inkBottom) / 2, periods = 0;
    for (const QRect& m : marks) periods += m.width() <= 3 && m.height() <= 3 && m.center().y() > mid;
    return periods;
}

// Every period of a file name is painted, in the list and in the name box:
// the dialog's 12-pixel font lost small marks such as the period when its
// glyphs were drawn without smoothing ("IMG_0001JPG"; the period before a
// letter set close to it, as "J" is, went first).
TEST_F(AddDialogTest, FileNamesShowTheirPeriods)
{
    const char* name = "1.1.1.1.JPG";
    Photo(std::string("DCIM/dots/") + name, 4);
    MainOption.m_strAddPath = "E:\\DCIM\\dots";
    int inList = -1, inBox = -1;
    CDlgPicAdd dlg(NULL, NULL);
    Run(dlg, [&](CDlgPicAdd* d) {
        int i = Find(d, name);
        EXPECT_GE(i, 0);
        if (i < 0) return AfxTestHook::Click(d, IDCANCEL);
        CRect item;
        d->List().GetItemRect(i, &item, LVIR_LABEL);
        QImage list = Shot(&d->List());
        inList = Periods(list, QRect(item.left, item.top, item.Width(), item.Height()));
        // Clicked, the name shows in the name box in quotes.
        ClickAt(&d->List(), item.CenterPoint());
        QImage box = Shot(d->GetDlgItem(IDC_ADD_NAME));
        inBox = Periods(box, box.rect().adjusted(2, 2, -2, -2));
        return AfxTestHook::Click(d, IDCANCEL);
    });
    EXPECT_EQ(inList, 4) << "periods missing in the list";
    EXPECT_EQ(inBox, 4) << "periods missing in the name box";
}

// With no folder remembered the dialog opens in the user's pictures folder
// (home when there is none, the tree's home item), not in the folder the
// program was started in.
TEST_F(AddDialogTest, OpensInThePicturesFolderWhenNoFolderIsRemembered)
{
    fs::path home = m_card / "home";
    fs::create_directories(home / "Pictures" / "camera");
    std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_PICTURES_DIR");
    std::string cwd = fs::current_path().string();
    struct Case {
        bool pictures;
        fs::path expected;
        std::string item;
    } cases[] = {{true, home / "Pictures", "Pictures"}, {false, home, u8"ホーム"}};
    for (const Case& c : cases) {
        if (!c.pictures) fs::remove_all(home / "Pictures");
        MainOption.m_strAddPath.Empty();
        CDlgPicAdd::s_strLastFolder.Empty();
        std::string shown, selected;
        CDlgPicAdd dlg(NULL, NULL);
        Run(dlg, [&](CDlgPicAdd* d) {
            shown = win::ToUtf8(AfxTestHook::GetText(d, IDC_ADD_FOLDER).c_str());
            selected = win::ToUtf8((LPCTSTR)d->Tree().GetItemText(d->Tree().GetSelectedItem()));
            return AfxTestHook::Click(d, IDCANCEL);
        });
        EXPECT_EQ(shown, c.expected.string() + "/") << "started in " << cwd;
        EXPECT_EQ(selected, c.item);
    }
    setenv("HOME", savedHome.c_str(), 1);
    CDlgPicAdd::s_strLastFolder.Empty();
}

// Folder names in the tree are shown whole: a name wider than the tree is
// reached by scrolling sideways, and the folder the dialog opens in shows its
// name however deep it lies.
TEST_F(AddDialogTest, FolderNamesInTheTreeAreShownWhole)
{
    fs::path deep = m_card / "DCIM" / "site_photos_a" / "level_3" / "level_4" / "level_5";
    fs::create_directories(deep);
    fs::create_directories(m_card / "DCIM" / "site_photos_abcdefghijklmnopqrstuvwxyz");
    MainOption.m_strAddPath = "E:\\DCIM";
    int shortEnd = -1, longEnd = -1;
    CDlgPicAdd dlg(NULL, NULL);
    Run(dlg, [&](CDlgPicAdd* d) {
        CTreeCtrl& tree = d->Tree();
        HTREEITEM dcim = tree.GetSelectedItem();
        // The right arrow opens the selected folder.
        QWidget* keys = WidgetOf(&tree);
        keys = keys && keys->focusProxy() ? keys->focusProxy() : keys;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(keys, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(keys, &release);
        AfxPumpPendingMessages();
        HTREEITEM shortItem = NULL, longItem = NULL;
        for (HTREEITEM c = tree.GetChildItem(dcim); c; c = tree.GetNextSiblingItem(c)) {
            CString text = tree.GetItemText(c);
            if (text == "site_photos_a") shortItem = c;
            if (text == "site_photos_abcdefghijklmnopqrstuvwxyz") longItem = c;
        }
        EXPECT_TRUE(shortItem && longItem);
        if (!shortItem || !longItem) return AfxTestHook::Click(d, IDCANCEL);
        // The person scrolls the tree fully to the right with its bar.
        auto* view = qobject_cast<QAbstractScrollArea*>(WidgetOf(&tree));
        EXPECT_NE(view, nullptr);
        if (!view) return AfxTestHook::Click(d, IDCANCEL);
        AfxPumpPendingMessages();
        QScrollBar* bar = view->horizontalScrollBar();
        for (int i = 0; i < 20 && bar->isVisible(); i++) {
            QPoint end(bar->width() - bar->height() / 2, bar->height() / 2);
            QPointF global(bar->mapToGlobal(end));
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(end), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(end), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &release);
        }
        AfxPumpPendingMessages();
        QImage shot = Shot(&tree);
        CRect a, b;
        tree.GetItemRect(shortItem, &a, FALSE);
        tree.GetItemRect(longItem, &b, FALSE);
        shortEnd = InkRight(shot, a.top, a.bottom);
        longEnd = InkRight(shot, b.top, b.bottom);
        return AfxTestHook::Click(d, IDCANCEL);
    });
    // The long name ends well to the right of the short one, not cut at the
    // same place.
    EXPECT_GT(longEnd - shortEnd, 60) << "short name ends at " << shortEnd << ", long one at " << longEnd;

    // Opened five folders below the card's root, the selected folder's name is
    // in sight.
    MainOption.m_strAddPath = "E:\\DCIM\\site_photos_a\\level_3\\level_4\\level_5";
    int ink = -1, left = 0;
    std::string name;
    CDlgPicAdd deepDlg(NULL, NULL);
    Run(deepDlg, [&](CDlgPicAdd* d) {
        AfxPumpPendingMessages();
        CTreeCtrl& tree = d->Tree();
        HTREEITEM sel = tree.GetSelectedItem();
        name = (LPCTSTR)tree.GetItemText(sel);
        CRect r;
        tree.GetItemRect(sel, &r, TRUE);
        left = r.left;
        // The selected row's text is light on the selection colour: the light
        // pixels inside the row's stretch of that colour.
        QImage shot = Shot(&tree);
        int mid = (r.top + r.bottom) / 2, from = -1, to = -1;
        for (int x = 0; x < shot.width(); x++) {
            QRgb c = shot.pixel(x, mid);
            if (qBlue(c) > qRed(c) + 60) {
                if (from < 0) from = x;
                to = x;
            }
        }
        int light = 0;
        for (int y = r.top; from >= 0 && y < r.bottom && y < shot.height(); y++)
            for (int x = from; x <= to; x++)
                if (qGray(shot.pixel(x, y)) > 200) light++;
        ink = light;
        return AfxTestHook::Click(d, IDCANCEL);
    });
    EXPECT_EQ(name, "level_5");
    EXPECT_GT(ink, 20) << "the selected folder shows no name (its row starts at x " << left << ")";
}

// A folder is painted with a folder's icon, not a file's blank page: most of
// its icon is coloured (the page would be white with a grey band).
TEST_F(AddDialogTest, FoldersArePaintedWithAFolderIcon)
{
    MainOption.m_strAddPath = "E:\\DCIM";
    int coloured = -1, pixels = 0;
    CDlgPicAdd dlg(NULL, NULL);
    Run(dlg, [&](CDlgPicAdd* d) {
        CRect icon;
        EXPECT_TRUE(d->List().GetItemRect(Find(d, "100CANON"), &icon, LVIR_ICON));
        QImage shot = Shot(&d->List());
        coloured = 0;
        for (int y = icon.top; y < icon.bottom; y++)
            for (int x = icon.left; x < icon.right; x++) {
                pixels++;
                coloured += QColor(shot.pixel(x, y)).hsvSaturation() > 80;
            }
        return AfxTestHook::Click(d, IDCANCEL);
    });
    ASSERT_GT(pixels, 0);
    EXPECT_GT(coloured * 3, pixels) << coloured << " coloured of " << pixels;
}

// The count button says how many files are selected however they were
// chosen: a click on the first, then Shift with the down arrow twice.
TEST_F(AddDialogTest, TheCountFollowsASelectionExtendedByTheKeys)
{
    std::string afterClick, afterKeys;
    CDlgPicAdd dlg(NULL, NULL);
    Run(dlg, [&](CDlgPicAdd* d) {
        CRect item;
        d->List().GetItemRect(Find(d, "IMG_0001.JPG"), &item, LVIR_LABEL);
        ClickAt(&d->List(), item.CenterPoint());
        afterClick = AfxTestHook::GetText(d, IDC_ADD_COUNT);
        QWidget* keys = WidgetOf(&d->List());
        keys = keys && keys->focusProxy() ? keys->focusProxy() : keys;
        for (int i = 0; i < 2; i++) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
            QCoreApplication::sendEvent(keys, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::ShiftModifier);
            QCoreApplication::sendEvent(keys, &release);
            AfxPumpPendingMessages();
        }
        EXPECT_EQ(d->List().GetSelectedCount(), 3u);
        afterKeys = AfxTestHook::GetText(d, IDC_ADD_COUNT);
        return AfxTestHook::Click(d, IDCANCEL);
    });
    EXPECT_EQ(afterClick, "該当件数(1)");
    EXPECT_EQ(afterKeys, "該当件数(3)");
}
