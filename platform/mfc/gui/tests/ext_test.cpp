// The image combo box, the size grip, file dialogs with a child template,
// window placements and owned windows.
#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtGui/QFileSystemModel>
#include <QtWidgets/QListView>
#include <QtWidgets/QSizeGrip>

#include <memory>
#include <string>

namespace {

// Drives windows, controls and dialogs of the MFC layer as a program would and checks what comes
// back through the MFC calls. A global gtest environment starts the library before the tests. The
// dialog tests act while DoModal is running: either an AfxTestHook, given its answer beforehand,
// stands in for the user, or a QTimer finds the visible QFileDialog among Qt's widgets and works
// it. What happens inside is kept in variables of the test or the dialog object and checked once
// DoModal has returned.
class GuiEnv : public testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};
// gtest takes ownership of the environment, so nothing here deletes it.
testing::Environment* const g_env = testing::AddGlobalTestEnvironment(new GuiEnv);

CBitmap* Square(CBitmap& bmp, COLORREF color) {
  CDC screen;
  // The DC from GetDC is lent: it is detached again below so that ReleaseDC gives it back, instead
  // of CDC's destructor deleting it.
  screen.Attach(::GetDC(NULL));
  bmp.CreateCompatibleBitmap(&screen, 16, 16);
  CDC mem;
  mem.CreateCompatibleDC(&screen);
  CBitmap* old = mem.SelectObject(&bmp);
  mem.FillSolidRect(0, 0, 16, 16, color);
  // The bitmap must leave the DC before it is used further, since an image list cannot take one
  // that is still selected.
  mem.SelectObject(old);
  ::ReleaseDC(NULL, screen.Detach());
  return &bmp;
}

}  // namespace

TEST(ImageComboBox, ItemsCarryTextImageAndData) {
  AfxTestHook hook;
  std::string text;
  // These starting values differ from the ones expected at the end, so a callback that never ran
  // fails the test.
  int image = -1, count = 0, sel = -1;
  LPARAM data = 0;
  hook.AnswerDialog(100, [&](CDialog* d) {
    CComboBoxEx box;
    box.SubclassDlgItem(1001, d);
    CImageList images;
    images.Create(16, 16, ILC_COLOR32, 2, 1);
    CBitmap red, blue;
    images.Add(Square(red, RGB(255, 0, 0)), (CBitmap*)NULL);
    images.Add(Square(blue, RGB(0, 0, 255)), (CBitmap*)NULL);
    EXPECT_EQ(box.SetImageList(&images), nullptr);
    const char* names[] = {"赤", "青"};
    for (int i = 0; i < 2; ++i) {
      COMBOBOXEXITEM item = {};
      item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_LPARAM;
      item.iItem = -1;   // at the end
      item.pszText = (LPSTR)names[i];
      item.iImage = i;
      // The data differs from the index, so mixing up the two would show: item 1 carries 11.
      item.lParam = 10 + i;
      EXPECT_EQ(box.InsertItem(&item), i);
    }
    box.SetCurSel(1);
    count = box.GetCount();
    sel = box.GetCurSel();
    char buf[16] = {0};
    COMBOBOXEXITEM get = {};
    get.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_LPARAM;
    get.iItem = 1;
    // For reading, the caller lends the buffer and states its size.
    get.pszText = buf;
    get.cchTextMax = sizeof buf;
    EXPECT_TRUE(box.GetItem(&get));
    text = buf;
    image = get.iImage;
    data = get.lParam;
    // DeleteItem returns how many items remain, 2 - 1 = 1. The selection stays with its item,
    // which moves from index 1 to 0.
    EXPECT_EQ(box.DeleteItem(0), 1);
    EXPECT_EQ(box.GetCurSel(), 0);
    // The control outlives this local object. Without letting go here, the CWnd destructor would
    // destroy the window while the dialog still uses it.
    box.UnsubclassWindow();
    return AfxTestHook::Click(d, IDOK);
  });
  CDialog dlg(100);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(sel, 1);
  EXPECT_EQ(text, "青");
  EXPECT_EQ(image, 1);
  EXPECT_EQ(data, 11);
  const AfxShownControl* combo = nullptr;
  for (const AfxShownControl& c : hook.Last()->controls)
    if (c.id == 1001) combo = &c;
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->className, "ComboBoxEx32");
}

TEST(SizeGrip, DraggingItResizesTheWindowAndScrollingDoesNothing) {
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150,
                             NULL, NULL));
  CScrollBar grip;
  // The grip fills the bottom right 13 x 13 of the 200 x 150 given to the frame.
  ASSERT_TRUE(grip.Create(WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP, CRect(187, 137, 200, 150), &frame, 100));
  // SetScrollPos returns the previous position; reading 0 again afterwards shows that the 5 was
  // not kept.
  EXPECT_EQ(grip.SetScrollPos(5), 0);
  EXPECT_EQ(grip.GetScrollPos(), 0);
  QSizeGrip* q = nullptr;
  // The last grip found wins, so this relies on no other window having one at this point.
  for (QWidget* w : QApplication::allWidgets())
    if (auto* g = qobject_cast<QSizeGrip*>(w)) q = g;
  ASSERT_NE(q, nullptr);
  CRect before;
  frame.GetWindowRect(&before);
  QPoint start = q->mapToGlobal(QPoint(6, 6));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(6, 6), QPointF(start), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(q, &press);
  QPoint end = start + QPoint(40, 30);
  // A move changes no button, hence NoButton, but the left one must be listed as held or the grip
  // does not take it for a drag. The local point is worked out again from the global one because
  // the grip travels with the frame's corner.
  QMouseEvent move(QEvent::MouseMove, QPointF(q->mapFromGlobal(end)), QPointF(end), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(q, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(q->mapFromGlobal(end)), QPointF(end), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(q, &release);
  CRect after;
  frame.GetWindowRect(&after);
  EXPECT_EQ(after.Width(), before.Width() + 40);
  EXPECT_EQ(after.Height(), before.Height() + 30);
  frame.DestroyWindow();
}

namespace {

// A file dialog with a child template that follows the selected file.
class NamedFileDialog : public CFileDialog {
 public:
  // The template is set in m_ofn here because DoModal reads it when it opens the dialog. Passing
  // FALSE makes a save dialog.
  explicit NamedFileDialog(BOOL open = TRUE) : CFileDialog(open, "txt", nullptr, OFN_HIDEREADONLY, "テキスト|*.txt||") {
    m_ofn.Flags |= OFN_ENABLETEMPLATE;
    m_ofn.hInstance = AfxGetResourceHandle();
    m_ofn.lpTemplateName = MAKEINTRESOURCE(101);
  }
  std::vector<std::string> changes;
  bool initialised = false;

 protected:
  BOOL OnInitDialog() override {
    initialised = true;
    return CFileDialog::OnInitDialog();
  }
  // Runs while the dialog is open. It logs the full path for the tests and writes the bare name
  // into the child template's control 1002, where the hook's record can show it.
  void OnFileNameChange() override {
    changes.push_back((LPCTSTR)GetPathName());
    SetDlgItemText(1002, GetFileName());
  }
};

}  // namespace

TEST(TemplateFileDialog, TheChildSeesTheSelectedFileName) {
  AfxTestHook hook;
  AfxFileAnswer chosen;
  chosen.paths = {"/tmp/notes/a.txt"};
  hook.AnswerFileDialog(chosen);
  NamedFileDialog dlg;
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(dlg.initialised);
  // Exactly one notice is expected: a repeated one would make the vector longer and fail.
  EXPECT_EQ(dlg.changes, std::vector<std::string>{"/tmp/notes/a.txt"});
  EXPECT_STREQ(dlg.GetPathName(), "/tmp/notes/a.txt");
  const AfxShownRecord* child = hook.Last();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->kind, AfxShownRecord::Dialog);
  EXPECT_EQ(child->dialogId, 101u);
  ASSERT_FALSE(child->controls.empty());
  EXPECT_EQ(child->controls[0].text, "a.txt");

  AfxFileAnswer cancelled;
  cancelled.bOK = FALSE;
  hook.AnswerFileDialog(cancelled);
  NamedFileDialog again;
  EXPECT_EQ(again.DoModal(), IDCANCEL);
  EXPECT_TRUE(again.changes.empty());
}

// The dialog itself (no hook): a file whose name code page 932 cannot hold
// is told to the child template by the alias that opens it, never with a
// '?' for the character the code page lacks.
TEST(TemplateFileDialog, AFileNamedOutsideTheCodePageIsToldByItsAlias) {
  // mkdtemp writes the final name over the X's, so this has to be a writable array.
  char tmpl[] = "/tmp/tmpl_dialogXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  // The é is the character that code page 932 lacks; on disk the name is UTF-8.
  const std::string real = std::string(tmpl) + u8"/café.txt";
  FILE* f = fopen(real.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  QTimer timer;
  NamedFileDialog dlg;
  int ticks = 0;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::allWidgets()) {
      auto* files = qobject_cast<QFileDialog*>(w);
      if (!files || !files->isVisible()) continue;
      // The folder's list is read in the background: the file is picked
      // again until the child has heard of it.
      if (ticks++ == 0) files->setDirectory(QString::fromUtf8(tmpl));
      files->selectFile(QString::fromStdString(real));
      // As a click on the file in the list does.
      if (auto* list = files->findChild<QListView*>("listView"))
        if (auto* model = qobject_cast<QFileSystemModel*>(list->model())) {
          QModelIndex at = model->index(QString::fromStdString(real));
          // The row is made current only once the list shows the file's own folder, as the change
          // of directory may not have taken effect yet.
          if (at.isValid() && list->rootIndex() == at.parent()) list->setCurrentIndex(at);
        }
      // Gives up on the 101st tick that finds the dialog, about two seconds at 20 ms, so a missing
      // notice cannot hang the test.
      if (!dlg.changes.empty() || ticks > 100) {
        timer.stop();
        files->reject();
      }
      return;
    }
  });
  timer.start(20);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // Has to be fatal: back() on an empty vector is undefined.
  ASSERT_FALSE(dlg.changes.empty());
  const std::string told = dlg.changes.back();
  EXPECT_EQ(told.find('?'), std::string::npos) << told;
  EXPECT_NE(told.find('~'), std::string::npos) << told;
  // rmdir removes only an empty directory, so the file goes first.
  remove(real.c_str());
  rmdir(tmpl);
}

// The same dialog saving: a new name with a character code page 932 lacks
// is refused with a message naming it, and the dialog asks again.
TEST(TemplateFileDialog, ANewNameOutsideTheCodePageIsRefusedAndAskedAgain) {
  char tmpl[] = "/tmp/tmpl_saveXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  QTimer timer;
  NamedFileDialog dlg(FALSE);
  int shown = 0;
  bool visible = false;
  std::unique_ptr<AfxTestHook> after;  // answers the refusal instead of a person
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QFileDialog* files = nullptr;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* f = qobject_cast<QFileDialog*>(w); f && f->isVisible()) files = f;
    bool now = files != nullptr;
    // shown counts appearances, not ticks. The first one enters the name and accepts, then reports
    // the dialog as gone; if a later tick still finds it open, that counts as the second, shown
    // becomes 2 and the dialog is cancelled.
    if (now && !visible && ++shown == 1) {
      files->setDirectory(QString::fromUtf8(tmpl));
      files->selectFile(QString::fromStdString(std::string(tmpl) + u8"/写真\U0001F600.txt"));
      // Made only now, when the file dialog is already open for real, so that it catches the
      // message accept() brings up.
      after = std::make_unique<AfxTestHook>();
      // QFileDialog declares accept() protected; called through QDialog it is reachable and, being
      // virtual, still runs the file dialog's version.
      static_cast<QDialog*>(files)->accept();
      now = false;
    } else if (now && !visible) {
      timer.stop();
      files->reject();
    }
    visible = now;
  });
  timer.start(20);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(shown, 2);
  ASSERT_NE(after, nullptr);
  ASSERT_EQ(after->Shown().size(), 1u);
  // The message shows the name with an underscore where the emoji was.
  EXPECT_NE(after->Shown()[0].text.find("写真_.txt"), std::string::npos) << after->Shown()[0].text;
  after.reset();
  rmdir(tmpl);
}

TEST(WindowPlacement, ARoundTripKeepsPlaceAndState) {
  CWnd a, b;
  ASSERT_TRUE(a.CreateEx(0, AfxRegisterWndClass(0), "a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 40, 300, 200, NULL, NULL));
  ASSERT_TRUE(b.CreateEx(0, AfxRegisterWndClass(0), "b", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL));
  a.MoveWindow(60, 70, 320, 210);
  a.ShowWindow(SW_HIDE);
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof wp;
  ASSERT_TRUE(a.GetWindowPlacement(&wp));
  // A hidden window is placed as a normal one, never hidden again.
  EXPECT_EQ(wp.showCmd, (UINT)SW_SHOWNORMAL);
  // Three 4-byte fields, two points of 8 bytes and a rectangle of 16: 12 + 16 + 16 = 44.
  EXPECT_EQ(sizeof wp, 44u);
  ASSERT_TRUE(b.SetWindowPlacement(&wp));
  CRect ra, rb;
  a.GetWindowRect(&ra);
  b.GetWindowRect(&rb);
  EXPECT_EQ(rb, ra);
  // b was created without WS_VISIBLE, so it is the placement that shows it.
  EXPECT_TRUE(b.IsWindowVisible());

  a.ShowWindow(SW_SHOWMAXIMIZED);
  ASSERT_TRUE(a.GetWindowPlacement(&wp));
  EXPECT_EQ(wp.showCmd, (UINT)SW_SHOWMAXIMIZED);
  // While maximized, the placement still holds the rectangle to restore: 60 + 320 = 380 and 70 +
  // 210 = 280.
  EXPECT_EQ(CRect(wp.rcNormalPosition), CRect(60, 70, 380, 280));
  b.SetWindowPlacement(&wp);
  EXPECT_TRUE(b.IsZoomed());
  a.DestroyWindow();
  b.DestroyWindow();
}

// One owned window exists before the owner is disabled and one is made afterwards, so neither the
// change nor the owner's state at creation may reach them.
TEST(OwnedWindows, StayUsableWhileTheirOwnerIsDisabled) {
  CWnd owner, before, after;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, NULL, NULL));
  ASSERT_TRUE(before.CreateEx(0, AfxRegisterWndClass(0), "before", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, owner.m_hWnd, NULL));
  owner.EnableWindow(FALSE);
  ASSERT_TRUE(after.CreateEx(0, AfxRegisterWndClass(0), "after", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, owner.m_hWnd, NULL));
  EXPECT_FALSE(owner.IsWindowEnabled());
  EXPECT_TRUE(before.IsWindowEnabled());
  EXPECT_TRUE(after.IsWindowEnabled());
  owner.EnableWindow(TRUE);
  EXPECT_TRUE(before.IsWindowEnabled());
  // Owned windows go first, because destroying an owner also destroys the windows it owns.
  after.DestroyWindow();
  before.DestroyWindow();
  owner.DestroyWindow();
}
