// The template window and manager with a host standing in for the view,
// the name prompt of a saved card, the photo position and the automatic
// template dialogs.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "PageList.h"
#include "TemplateFile.h"
#include "TemplateNames.h"
#include "TemplateWindows.h"

namespace fs = std::filesystem;

namespace {

// Records what the windows ask of the view.
struct HostLog {
  std::vector<std::string> calls;
  CTemplateChooser* pastedFrom = nullptr;
};

class TestHost : public CTemplateHost {
 public:
  TestHost(CPageListObject& pages, HostLog& log, int* pPage, int card) : m_pages(pages), m_log(log), m_pPage(pPage), m_card(card) {}
  const CPageListObject& HostPages() override { return m_pages; }
  int HostPage() override { return *m_pPage; }
  int HostCard() override { return m_card; }
  int PasteTemplate(CTemplateChooser* pFrom) override {
    m_log.calls.push_back("paste");
    m_log.pastedFrom = pFrom;
    return 1;
  }
  int ApplyTemplate(BOOL bDefault) override {
    m_log.calls.push_back(bDefault ? "apply default" : "apply");
    return 1;
  }
  void CloseTemplateWindow(CDialog* pWnd) override {
    m_log.calls.push_back("close");
    pWnd->DestroyWindow();
  }

 private:
  CPageListObject& m_pages;
  HostLog& m_log;
  int* m_pPage;
  int m_card;
};

class TemplateWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetAlbumState();
    GetAlbumState() = AlbumState();
    GetAlbumState().paperDirection = 1;
    GetAlbumState().UpdatePaperSize();
    root_ = fs::temp_directory_path() / ("tplwnd_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "Picture");
    GetAlbumState().dataFolder = ((root_ / "Picture").string() + "/").c_str();
    // Page 0 is 2 x 3 with a text on card 1; page 1 is 1 x 2.
    pages_.AppendPage(2, 3);
    pages_.AppendPage(1, 2);
    CCaptionObject* t = new CCaptionObject(0);
    t->m_pos.SetRect(0.1, 0.1, 2, 0.5);
    t->m_text = "見出し";
    pages_.GetCard(0, 1)->AddObject(t);
  }
  void TearDown() override {
    GetAlbumState() = saved_;
    fs::remove_all(root_);
  }
  fs::path Folder(const char* layout) { return root_ / "Picture" / "TEMPLATE" / layout; }
  std::unique_ptr<CTemplateHost> Host(int card = 1) { return std::make_unique<TestHost>(pages_, log_, &page_, card); }

  AlbumState saved_;
  fs::path root_;
  CPageListObject pages_;
  HostLog log_;
  int page_ = 0;
};

// The bytes a template file starts with: "TMP1", version 1.0, the kind,
// the paper direction and the layout.
struct RawHeader {
  char magic[4];
  uint16_t major, minor;
  uint32_t kbn, direction;
  uint16_t columns, rows;
};

RawHeader ReadRawHeader(const fs::path& p) {
  RawHeader h{};
  std::ifstream in(p, std::ios::binary);
  in.read((char*)&h, sizeof h);
  EXPECT_EQ(in.gcount(), (std::streamsize)sizeof h) << p;
  return h;
}

// The manager saves the host's card under a name into the folder of the
// page's layout (checked on disk), lists it chosen, gives it back as a
// card, pastes with its default option, follows the page the host shows
// and closes through the host.
TEST_F(TemplateWindows, ManagerSavesListsPastesAndFollowsThePage) {
  AfxTestHook hook;
  CTemplateManageDlg dlg;
  dlg.m_default = TRUE;
  dlg.SetHost(Host());
  ASSERT_TRUE(dlg.Create(nullptr));
  EXPECT_TRUE(dlg.IsWindowVisible());
  EXPECT_EQ(AfxTestHook::GetText(&dlg, 1300), "ページ分割数 2 x 3 のテンプレート");
  EXPECT_EQ(dlg.IsDlgButtonChecked(1304), BST_CHECKED);
  EXPECT_FALSE(dlg.GetDlgItem(1301)->IsWindowEnabled());  // nothing chosen yet

  ASSERT_TRUE(dlg.SaveCardAsTemplate(" 橋梁 "));
  fs::path file = Folder("TEMP2x3_V") / u8"橋梁.TPL";  // names on disk are UTF-8
  ASSERT_TRUE(fs::exists(file));
  RawHeader h = ReadRawHeader(file);
  EXPECT_EQ(std::string(h.magic, 4), "TMP1");
  EXPECT_EQ(h.major, 1);
  EXPECT_EQ(h.direction, 1u);
  EXPECT_EQ(h.columns, 2);
  EXPECT_EQ(h.rows, 3);

  CTemplateListCtrl& list = dlg.List();
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(list.GetSelectedItem(), 0);
  EXPECT_TRUE(dlg.GetDlgItem(1301)->IsWindowEnabled());
  int columns = 0, rows = 0;
  std::unique_ptr<CCardObject> card(dlg.GetSelectedTemplate(columns, rows));
  ASSERT_TRUE(card);
  EXPECT_EQ(columns, 2);
  EXPECT_EQ(rows, 3);
  ASSERT_EQ(card->GetCount(), 1);
  EXPECT_EQ(std::string(((CCaptionObject*)card->GetObject(0))->m_text), "見出し");
  card->Children().RemoveAll(TRUE);

  // Saving again under the name asks; No keeps the file and fails.
  hook.AnswerMessageBox(IDNO);
  EXPECT_FALSE(dlg.SaveCardAsTemplate("橋梁"));
  EXPECT_EQ(hook.Last()->text, kMsgTemplateOverwrite);

  AfxTestHook::Click(&dlg, 1301);
  AfxTestHook::Click(&dlg, 1304);  // the option off
  AfxTestHook::Click(&dlg, 1301);
  EXPECT_EQ(log_.calls, (std::vector<std::string>{"apply default", "apply"}));

  // The host shows the 1 x 2 page: after the view's message the list is
  // that layout's (empty).
  page_ = 1;
  dlg.SendMessage(WM_TEMPLATE_REFRESH);
  EXPECT_EQ(AfxTestHook::GetText(&dlg, 1300), "ページ分割数 1 x 2 のテンプレート");
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(dlg.GetSelectedTemplate(columns, rows), nullptr);
  page_ = 0;
  dlg.SendMessage(WM_TEMPLATE_REFRESH);
  EXPECT_EQ(list.GetItemCount(), 1);

  AfxTestHook::Click(&dlg, IDCANCEL);
  EXPECT_EQ(log_.calls.back(), "close");
  EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
}

// The manager's own save button: the name prompt (dialog 118) comes back
// after a declined overwrite with the name typed, and an empty card is not
// saved.
TEST_F(TemplateWindows, ManagerSaveButtonPromptsAgainAfterADeclinedOverwrite) {
  AfxTestHook hook;
  CTemplateManageDlg dlg;
  dlg.SetHost(Host());
  ASSERT_TRUE(dlg.Create(nullptr, FALSE));
  EXPECT_FALSE(dlg.IsWindowVisible());
  ASSERT_TRUE(dlg.SaveCardAsTemplate("A"));
  std::vector<std::string> shown;
  hook.AnswerDialog(118, [&](CDialog* d) {
    shown.push_back(AfxTestHook::GetText(d, 1298));
    AfxTestHook::SetText(d, 1298, "A");
    return AfxTestHook::Click(d, IDOK);
  });
  hook.AnswerMessageBox(IDNO);  // do not overwrite "A"
  hook.AnswerDialog(118, [&](CDialog* d) {
    shown.push_back(AfxTestHook::GetText(d, 1298));
    AfxTestHook::SetText(d, 1298, "B");
    return AfxTestHook::Click(d, IDOK);
  });
  AfxTestHook::Click(&dlg, 1303);
  EXPECT_EQ(shown, (std::vector<std::string>{"新規テンプレート", "A"}));
  EXPECT_TRUE(fs::exists(Folder("TEMP2x3_V") / "B.TPL"));
  EXPECT_EQ(dlg.List().GetItemCount(), 2);
  dlg.DestroyWindow();

  // Card 0 holds nothing: a message, no prompt.
  CTemplateManageDlg empty;
  empty.SetHost(Host(0));
  ASSERT_TRUE(empty.Create(nullptr, FALSE));
  hook.Clear();
  hook.AnswerMessageBox(IDOK);
  AfxTestHook::Click(&empty, 1303);
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(hook.Shown()[0].kind, AfxShownRecord::MessageBox);
  empty.DestroyWindow();
}

// The template window lists the page's layout and its paste button hands
// the host the window itself, whose choice the host reads.
TEST_F(TemplateWindows, TemplateWindowPastesThroughTheHost) {
  ASSERT_TRUE(SaveCardAsTemplate(pages_, 0, 1, "T1"));
  CTemplateWnd wnd;
  wnd.SetHost(Host());
  ASSERT_TRUE(wnd.Create(nullptr));
  ASSERT_EQ(wnd.List().GetItemCount(), 1);
  EXPECT_EQ(std::string(wnd.List().GetItemText(0, 1)), "2x3");
  wnd.List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  wnd.SendMessage(WM_PAINT);  // the preview draws the chosen file
  AfxTestHook::Click(&wnd, 1301);
  ASSERT_EQ(log_.calls, std::vector<std::string>{"paste"});
  EXPECT_EQ(log_.pastedFrom, &wnd);
  int columns = 0, rows = 0;
  std::unique_ptr<CCardObject> card(wnd.GetSelectedTemplate(columns, rows));
  ASSERT_TRUE(card);
  card->Children().RemoveAll(TRUE);
  // Escape (Cancel) closes through the host as well.
  wnd.SendMessage(WM_COMMAND, IDCANCEL);
  EXPECT_EQ(log_.calls.back(), "close");
}

// The titles of the template lists are edited in the list's own editor;
// an edit on another column is refused.
TEST_F(TemplateWindows, OnlyTheTitleIsEditedInPlace) {
  ASSERT_TRUE(SaveCardAsTemplate(pages_, 0, 1, "T1"));
  CTemplateWnd wnd;
  wnd.SetHost(Host());
  ASSERT_TRUE(wnd.Create(nullptr));
  CTemplateListCtrl& list = wnd.List();
  ASSERT_TRUE(list.IsKindOf(RUNTIME_CLASS(CListCtrl)));
  CEditListCtrl* base = &list;  // the cell editor's list
  CRect cell;
  ASSERT_TRUE(list.GetSubItemRect(0, 2, LVIR_LABEL, cell));
  // The cursor away from the list: only the notification's column counts.
  ::SetCursorPos(-1000, -1000);
  LV_DISPINFO di = {};
  di.item.iItem = 0;
  EXPECT_TRUE(base->HitTestLabelEditAt(&di, cell.CenterPoint()));
  EXPECT_EQ(di.item.iSubItem, 2);
  struct Case {
    int subItem;
    LRESULT refused;
  } cases[] = {{0, 0}, {2, 1}, {3, 1}};
  for (const Case& c : cases) {
    NMLVDISPINFO nm = {};
    nm.hdr.hwndFrom = list.GetSafeHwnd();
    nm.hdr.idFrom = 1189;
    nm.hdr.code = LVN_BEGINLABELEDIT;
    nm.item.iItem = 0;
    nm.item.iSubItem = c.subItem;
    EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 1189, (LPARAM)&nm), c.refused) << c.subItem;
    EXPECT_FALSE(list.IsEditing());
  }
  // A click on the date column starts no edit, whatever the notification
  // says: the cell under the cursor decides.
  CPoint onDate = cell.CenterPoint();
  list.ClientToScreen(&onDate);
  ::SetCursorPos(onDate.x, onDate.y);
  NMLVDISPINFO nm = {};
  nm.hdr.hwndFrom = list.GetSafeHwnd();
  nm.hdr.idFrom = 1189;
  nm.hdr.code = LVN_BEGINLABELEDIT;
  nm.item.iItem = 0;
  EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 1189, (LPARAM)&nm), 1);
  ::SetCursorPos(-1000, -1000);
  // The end of a title edit renames the file.
  EXPECT_TRUE(wnd.EndTitleEdit(0, "T2"));
  EXPECT_TRUE(fs::exists(Folder("TEMP2x3_V") / "T2.TPL"));
  EXPECT_FALSE(fs::exists(Folder("TEMP2x3_V") / "T1.TPL"));
  wnd.DestroyWindow();
}

// Dialog 118: a free name is proposed; names that cannot be file names
// keep it open with their message; OK gives the trimmed name.
TEST_F(TemplateWindows, SavePromptProposesAndChecksTheName) {
  ASSERT_TRUE(SaveCardAsTemplate(pages_, 0, 1, "新規テンプレート"));
  AfxTestHook hook;
  std::string proposal, info;
  // Lengths count bytes: 129 double-byte characters are 258.
  std::string dbcs129, dbcs128;
  for (int i = 0; i < 129; ++i) dbcs129 += "橋";
  dbcs128 = dbcs129.substr(2);
  struct Case {
    std::string name;
    const char* message;
  } refused[] = {{"   ", kMsgTemplateNameEmpty},
                 {"a/b", kMsgTemplateNameInvalid},
                 {"工程?", kMsgTemplateNameInvalid},
                 {std::string(257, 'x'), kMsgTemplateNameLong},
                 {dbcs129, kMsgTemplateNameLong}};
  hook.AnswerDialog(118, [&](CDialog* d) {
    proposal = AfxTestHook::GetText(d, 1298);
    info = AfxTestHook::GetText(d, 1261);
    // The card to be saved shows in the picture control, as white paper.
    {
      auto* q = static_cast<QWidget*>(AfxGetQWidget(d->GetDlgItem(1190)->GetSafeHwnd()));
      const QImage img = q->grab().toImage();
      QRect paper;
      for (int y = 3; y < img.height() - 3; ++y)
        for (int x = 3; x < img.width() - 3; ++x)
          if (qGray(img.pixel(x, y)) >= 250) paper |= QRect(x, y, 1, 1);
      EXPECT_GT(paper.width(), 40);
      EXPECT_GT(paper.height(), 40);
    }
    for (const Case& c : refused) {
      hook.AnswerMessageBox(IDOK);
      AfxTestHook::SetText(d, 1298, c.name.c_str());
      EXPECT_EQ(AfxTestHook::Click(d, IDOK), -1) << c.name;
      EXPECT_EQ(hook.Last()->text, c.message);
    }
    AfxTestHook::SetText(d, 1298, ("  " + dbcs128 + "  ").c_str());
    return AfxTestHook::Click(d, IDOK);
  });
  CTemplateSaveDlg dlg(nullptr, pages_, 0, 1);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(proposal, "新規テンプレート (1)");
  EXPECT_NE(info.find("2 x 3"), std::string::npos);
  EXPECT_EQ(std::string(dlg.GetTemplateName()), dbcs128);
  // The caller's proposal wins; Cancel leaves no name.
  hook.AnswerDialog(118, [&](CDialog* d) {
    proposal = AfxTestHook::GetText(d, 1298);
    return AfxTestHook::Click(d, IDCANCEL);
  });
  CTemplateSaveDlg again(nullptr, pages_, 0, 1);
  again.m_proposal = "前回の名前";
  EXPECT_EQ(again.DoModal(), IDCANCEL);
  EXPECT_EQ(proposal, "前回の名前");
  EXPECT_TRUE(again.GetTemplateName().IsEmpty());
}

// Dialog 247: the value in selects its button; OK gives the chosen one,
// Cancel keeps the value.
TEST(TemplatePosition, RadioButtonsInAndOut) {
  struct Case {
    int in;
    UINT click;  // 0 none
    int answer;
    int out;
  } cases[] = {{0, 0, IDOK, 0}, {1, 0, IDOK, 1}, {0, 1282, IDOK, 1}, {1, 1281, IDOK, 0}, {1, 1281, IDCANCEL, 1}};
  for (const Case& c : cases) {
    AfxTestHook hook;
    UINT checked = 0;
    hook.AnswerDialog(247, [&](CDialog* d) {
      checked = d->GetCheckedRadioButton(1281, 1282);
      if (c.click) AfxTestHook::Click(d, c.click);
      return AfxTestHook::Click(d, c.answer);
    });
    CTemplatePosDlg dlg;
    dlg.m_tempPosMode = c.in;
    EXPECT_EQ(dlg.DoModal(), c.answer);
    EXPECT_EQ(checked, c.in ? 1282u : 1281u);
    EXPECT_EQ(dlg.m_tempPosMode, c.out) << c.in << " " << c.click;
  }
}

// Dialog 101: the choices become the card record (frames or ruled lines,
// items in list order), are kept for the next time, and a tall card offers
// no mirrored arrangement.
TEST_F(TemplateWindows, AutoTemplateChoicesMakeTheCardRecord) {
  AfxTestHook hook;
  struct Case {
    UINT frameButton;
    int frame, lines;
  } cases[] = {{1272, 0, 0}, {1273, 1, 0}, {1274, 0, 1}};
  for (const Case& c : cases) {
    hook.AnswerDialog(101, [&](CDialog* d) {
      CListBox* items = (CListBox*)d->GetDlgItem(1178);
      EXPECT_EQ(items->GetCount(), 3);
      for (int i = 0; i < 3; ++i) items->SetSel(i, i != 1);
      ((CSliderCtrl*)d->GetDlgItem(1270))->SetPos(5);
      ((CComboBox*)d->GetDlgItem(1271))->SetCurSel(2);
      AfxTestHook::Click(d, c.frameButton);
      AfxTestHook::Click(d, 1258);
      d->SendMessage(WM_PAINT);
      return AfxTestHook::Click(d, IDOK);
    });
    CAutoTemplateDlg dlg(nullptr, 1, 3);  // 1 x 3 portrait: wide cards
    for (const char* n : {"写真タイトル", "撮影年月日", "工種"}) dlg.m_itemNames.Add(n);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    AUTOCARDINFO info;
    dlg.FillInfo(info);
    ASSERT_EQ(info.Items.GetSize(), 2);
    EXPECT_EQ(std::string(info.Items[0].name), "写真タイトル");
    EXPECT_EQ(std::string(info.Items[1].name), "工種");
    EXPECT_EQ(info.Frame, c.frame);
    EXPECT_EQ(info.Lines, c.lines);
    EXPECT_EQ(info.PictureSize, 5);
    EXPECT_EQ(info.Margin, 2);
    EXPECT_EQ(dlg.m_arrangement, 3);
    EXPECT_EQ(info.Format, &dlg.Format());
    std::unique_ptr<CCardObject> card(CTemplateFile::CreateAutoCard(info, 1, 3, 0));
    ASSERT_TRUE(card);
    EXPECT_GE(card->GetCount(), 3);  // the photo frame and the texts
    card->Children().RemoveAll(TRUE);
  }
  // The next dialog starts with the last choices; a 1 x 1 portrait card is
  // tall, so the arrangement falls back to the normal one.
  hook.AnswerDialog(101, [&](CDialog* d) {
    CListBox* items = (CListBox*)d->GetDlgItem(1178);
    EXPECT_GT(items->GetSel(0), 0);
    EXPECT_EQ(items->GetSel(1), 0);
    EXPECT_EQ(((CSliderCtrl*)d->GetDlgItem(1270))->GetPos(), 5);
    EXPECT_EQ(d->GetCheckedRadioButton(1272, 1274), 1274u);
    EXPECT_EQ(d->GetCheckedRadioButton(1255, 1258), 1255u);
    EXPECT_FALSE(d->GetDlgItem(1258)->IsWindowEnabled());
    return AfxTestHook::Click(d, IDOK);
  });
  CAutoTemplateDlg tall(nullptr, 1, 1);
  for (const char* n : {"写真タイトル", "撮影年月日", "工種"}) tall.m_itemNames.Add(n);
  ASSERT_EQ(tall.DoModal(), IDOK);
  EXPECT_EQ(tall.m_arrangement, 0);
}

}  // namespace
