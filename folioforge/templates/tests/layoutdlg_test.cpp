// The release question of the automatic layout and the stored settings of
// an automatic layout turned into the record its cards are made from.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "AlbumState.h"
#include "AutoLayoutDlg.h"
#include "LayoutDialogs.h"
#include "PastePreview.h"
#include "LayoutSettings.h"
#include "PageList.h"
#include "TemplateDialogs.h"
#include "TemplateFile.h"
#include "TemplateNames.h"
#include "AlbumObjects.h"
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

namespace fs = std::filesystem;

namespace {

class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp("レイアウトダイアログテスト") {}
};
TestApp theApp;

TEST(AutoCardInfo, FromStoredSettings) {
  AutoLayoutSettings s;
  s.items = {0, 7, 2};  // 7 is beyond the items: left out
  s.lines = {1, 3, 2};
  s.frame = 2;
  s.space = 2;
  s.pictureSize = 9;
  CStringArray names;
  for (const char* n : {"写真タイトル", "撮影年月日", "工種"}) names.Add(n);
  AUTOCARDINFO info;
  FillAutoCardInfo(s, names, 1, info);
  ASSERT_EQ(info.Items.GetSize(), 2);
  EXPECT_EQ(std::string(info.Items[1].name), "工種");
  EXPECT_EQ(info.Items[1].rows, 2);
  EXPECT_EQ(info.Lines, 1);
  EXPECT_EQ(info.Frame, 0);
  EXPECT_EQ(info.Margin, 2);
  EXPECT_EQ(info.PictureSize, 9);
  EXPECT_EQ(info.Group, 1);
  EXPECT_EQ(info.Format, &s.format);
  s.frame = 1;
  FillAutoCardInfo(s, names, 0, info);
  EXPECT_EQ(info.Frame, 1);
  EXPECT_EQ(info.Lines, 0);
}

// The question names the layout and shows "Odd.tpl" for kind 2, else
// "Even.tpl"; a missing template still asks.
TEST(LayoutRelease, NamesTheLayoutAndItsTemplate) {
  fs::path home = fs::temp_directory_path() / ("ff_release_" + std::to_string(getpid()));
  fs::create_directories(home);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  AlbumState saved = GetAlbumState();
  struct Case {
    int columns, rows, kind;
    const char* file;
  } cases[] = {{2, 3, 2, "Odd.tpl"}, {1, 3, 0, "Even.tpl"}};
  for (const Case& c : cases) {
    GetAlbumState().autoLayout.columns = c.columns;
    GetAlbumState().autoLayout.rows = c.rows;
    GetAlbumState().autoLayout.arrangement = c.kind;
    AfxTestHook hook;
    std::string text;
    CString path;
    hook.AnswerDialog(349, [&](CDialog* d) {
      text = AfxTestHook::GetText(d, 1261);
      path = ((CLayoutReleaseDlg*)d)->GetTemplatePath();
      d->SendMessage(WM_PAINT);
      return AfxTestHook::Click(d, IDOK);
    });
    CLayoutReleaseDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    char expect[200];
    snprintf(expect, sizeof expect, "ページ分割数%d x %dのカードに対して以下のレイアウトが自動設定されています。\n"
             "レイアウトの自動設定を解除しますか？", c.columns, c.rows);
    EXPECT_EQ(text, expect);
    EXPECT_EQ(std::string(path), std::string(CTemplateFile::GetDefTempFolder()) + "\\" + c.file);
  }
  EXPECT_FALSE(theApp.GetProfileString("Env", "RelDefRect").IsEmpty());
  GetAlbumState() = saved;
  fs::remove_all(home);
}

// A control of a dialog as it paints itself.
QImage Painted(CWnd* dlg, UINT id) {
  CWnd* w = dlg->GetDlgItem(id);
  auto* q = w ? static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd())) : nullptr;
  return q ? q->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

// The white page of a layout picture and the lines drawn across it: the
// dark runs met along the middle of the first column and of the first row
// count the frame's two sides plus the lines between cards.
struct PageLines {
  QRect page;
  int across = 0, down = 0;
};
PageLines ReadPage(const QImage& img) {
  PageLines r;
  // Inside the control's sunken edge, whose light side is white too.
  for (int y = 2; y < img.height() - 2; ++y)
    for (int x = 2; x < img.width() - 2; ++x)
      if (qGray(img.pixel(x, y)) >= 250) r.page |= QRect(x, y, 1, 1);
  if (r.page.isEmpty()) return r;
  auto runs = [&](bool vertical) {
    int n = 0;
    bool dark = false;
    const int from = (vertical ? r.page.top() : r.page.left()) - 2, to = (vertical ? r.page.bottom() : r.page.right()) + 2;
    const int at = vertical ? r.page.left() + 3 : r.page.top() + 3;
    for (int i = from; i <= to; ++i) {
      const int x = vertical ? at : i, y = vertical ? i : at;
      if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) continue;
      const bool d = qGray(img.pixel(x, y)) < 100;
      if (d && !dark) n++;
      dark = d;
    }
    return n;
  };
  r.down = runs(true);
  r.across = runs(false);
  return r;
}

// Each recommended division is drawn in its picture, and the page split
// draws the division chosen.
TEST(LayoutPictures, ShowTheirDivisions) {
  AfxTestHook hook;
  struct Picture {
    UINT id;
    int columns, rows;
  } pictures[] = {{1284, 1, 3}, {1285, 1, 1}, {1286, 4, 5}};
  bool shown = false;
  hook.AnswerDialog(368, [&](CDialog* d) {
    shown = true;
    for (const Picture& p : pictures) {
      SCOPED_TRACE(p.id);
      const QImage img = Painted(d, p.id);
      const PageLines lines = ReadPage(img);
      EXPECT_GT(lines.page.width() * lines.page.height(), img.width() * img.height() / 5) << "no page painted";
      EXPECT_LT(lines.page.width(), lines.page.height()) << "portrait paper";
      EXPECT_EQ(lines.down, p.rows + 1);
      EXPECT_EQ(lines.across, p.columns + 1);
    }
    return IDCANCEL;
  });
  CLayoutSelectDlg select;
  EXPECT_EQ(select.DoModal(), IDCANCEL);
  EXPECT_TRUE(shown);

  shown = false;
  hook.AnswerDialog(348, [&](CDialog* d) {
    shown = true;
    ((CComboBox*)d->GetDlgItem(1256))->SetCurSel(1);
    d->SendMessage(WM_COMMAND, MAKEWPARAM(1256, CBN_SELCHANGE), (LPARAM)d->GetDlgItem(1256)->GetSafeHwnd());
    ((CComboBox*)d->GetDlgItem(1258))->SetCurSel(0);
    d->SendMessage(WM_COMMAND, MAKEWPARAM(1258, CBN_SELCHANGE), (LPARAM)d->GetDlgItem(1258)->GetSafeHwnd());
    const PageLines lines = ReadPage(Painted(d, 1276));
    EXPECT_GT(lines.page.width(), lines.page.height()) << "landscape paper";
    EXPECT_EQ(lines.across, 2 + 1);
    EXPECT_EQ(lines.down, 3 + 1);
    return IDCANCEL;
  });
  CPageSplitDlg split;
  EXPECT_EQ(split.DoModal(), IDCANCEL);
  EXPECT_TRUE(shown);
}

TEST(PageSplit, DivisionCountAndPaper) {
  AfxTestHook hook;
  hook.AnswerDialog(348, [](CDialog* d) {
    CPageSplitDlg* dlg = (CPageSplitDlg*)d;
    EXPECT_EQ(AfxTestHook::GetText(d, 1278), "3枚");
    EXPECT_FALSE(d->GetDlgItem(1258)->IsWindowEnabled());
    ((CComboBox*)d->GetDlgItem(1256))->SetCurSel(3);
    d->SendMessage(WM_COMMAND, MAKEWPARAM(1256, CBN_SELCHANGE), (LPARAM)d->GetDlgItem(1256)->GetSafeHwnd());
    ((CComboBox*)d->GetDlgItem(1257))->SetCurSel(4);
    d->SendMessage(WM_COMMAND, MAKEWPARAM(1257, CBN_SELCHANGE), (LPARAM)d->GetDlgItem(1257)->GetSafeHwnd());
    EXPECT_EQ(AfxTestHook::GetText(d, 1278), "20枚");
    EXPECT_EQ(dlg->Preview().columns, 4);
    EXPECT_EQ(dlg->Preview().rows, 5);
    return AfxTestHook::Click(d, IDOK);
  });
  CPageSplitDlg dlg;
  dlg.m_paperChangeable = FALSE;
  dlg.m_direction = 0;
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_columns, 4);
  EXPECT_EQ(dlg.m_rows, 5);
  EXPECT_EQ(dlg.m_direction, 0);
  // The paper direction turns the picture.
  hook.AnswerDialog(348, [](CDialog* d) {
    ((CComboBox*)d->GetDlgItem(1258))->SetCurSel(0);
    d->SendMessage(WM_COMMAND, MAKEWPARAM(1258, CBN_SELCHANGE), (LPARAM)d->GetDlgItem(1258)->GetSafeHwnd());
    EXPECT_EQ(((CPageSplitDlg*)d)->Preview().direction, 0);
    EXPECT_EQ(AfxTestHook::GetText(d, 1278), "3枚");
    return AfxTestHook::Click(d, IDOK);
  });
  CPageSplitDlg turned;
  ASSERT_EQ(turned.DoModal(), IDOK);
  EXPECT_EQ(turned.m_direction, 0);
}

TEST(LayoutSelect, ChoosingADivisionAndTheTemplateCheck) {
  fs::path data = fs::temp_directory_path() / ("ff_select_" + std::to_string(getpid()));
  fs::create_directories(data / "Picture");
  AlbumState saved = GetAlbumState();
  GetAlbumState().dataFolder = ((data / "Picture").string() + "/").c_str();
  GetAlbumState().paperDirection = 1;
  theApp.WriteProfileInt("Env", "SL_UseTemplate", 1);
  int shown = -1;
  AfxTestHook hook;
  hook.AnswerDialog(368, [](CDialog* d) {
    CLayoutSelectDlg* dlg = (CLayoutSelectDlg*)d;
    EXPECT_EQ(d->GetCheckedRadioButton(1279, 1281), 1279);
    EXPECT_EQ(d->IsDlgButtonChecked(1297), 1u);
    EXPECT_TRUE(dlg->Preview(0).sunken);
    // A click on the middle picture chooses 1 x 1.
    CRect r;
    d->GetDlgItem(1285)->GetWindowRect(&r);
    d->ScreenToClient(&r);
    d->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y));
    EXPECT_EQ(d->GetCheckedRadioButton(1279, 1281), 1280);
    EXPECT_TRUE(dlg->Preview(1).sunken);
    EXPECT_FALSE(dlg->Preview(0).sunken);
    // 4 x 5 with templates but none registered: refused, box cleared.
    d->CheckRadioButton(1279, 1281, 1281);
    AfxTestHook::Click(d, 1281);
    EXPECT_EQ(AfxTestHook::Click(d, IDOK), -1);
    EXPECT_EQ(d->IsDlgButtonChecked(1297), 0u);
    AfxTestHook::Click(d, 1000);
    return AfxTestHook::Click(d, IDCANCEL);
  });
  CLayoutSelectDlg dlg;
  dlg.m_setShowSelectLayout = [&](BOOL b) { shown = b; };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(shown, 0);  // Cancel still stores "do not show again"
  bool said = false;
  for (auto& r : hook.Shown()) said = said || r.text == "4×5ページ用のテンプレートがありません。";
  EXPECT_TRUE(said);
  // The next opening starts at 1 x 3 again; OK stores the template flag.
  hook.AnswerDialog(368, [](CDialog* d) {
    EXPECT_EQ(d->GetCheckedRadioButton(1279, 1281), 1279);
    d->CheckDlgButton(1297, BST_UNCHECKED);
    return AfxTestHook::Click(d, IDOK);
  });
  CLayoutSelectDlg again;
  EXPECT_EQ(again.DoModal(), IDOK);
  EXPECT_EQ(again.m_columns, 1);
  EXPECT_EQ(again.m_rows, 3);
  EXPECT_EQ(theApp.GetProfileInt("Env", "SL_UseTemplate", 1), 0u);
  GetAlbumState() = saved;
  fs::remove_all(data);
}

// Saving a card as a template through dialog 375: the proposal, the
// overwrite question, renaming in the list and through dialog 374, sorting
// and deleting.
TEST(TemplateSave, SaveRenameSortAndDelete) {
  fs::path data = fs::temp_directory_path() / ("ff_tplsave_" + std::to_string(getpid()));
  fs::create_directories(data / "Picture");
  AlbumState saved = GetAlbumState();
  GetAlbumState().dataFolder = ((data / "Picture").string() + "/").c_str();
  GetAlbumState().paperDirection = 1;
  GetAlbumState().UpdatePaperSize();
  CPageListObject pages;
  pages.AppendPage(2, 3);
  CCaptionObject* t = new CCaptionObject(0);
  t->m_pos.SetRect(0.1, 0.1, 2, 0.5);
  t->m_text = "見出し";
  pages.GetCard(0, 1)->AddObject(t);
  fs::path folder = data / "Picture" / "TEMPLATE" / "TEMP2x3_V";
  AfxTestHook hook;
  auto run = [&](AfxTestHook::DialogScript script) {
    hook.AnswerDialog(375, script);
    CTemplateCardSaveDlg dlg(nullptr, pages, 0, 1);
    return (int)dlg.DoModal();
  };
  // First save under the proposal, then a second under "B".
  EXPECT_EQ(run([](CDialog* d) {
              EXPECT_EQ(AfxTestHook::GetText(d, 1298), "新規テンプレート");
              EXPECT_FALSE(d->GetDlgItem(1293)->IsWindowEnabled());
              return AfxTestHook::Click(d, IDOK);
            }),
            IDOK);
  EXPECT_EQ(run([](CDialog* d) {
              EXPECT_EQ(AfxTestHook::GetText(d, 1298), "新規テンプレート (1)");
              AfxTestHook::SetText(d, 1298, " B ");
              return AfxTestHook::Click(d, IDOK);
            }),
            IDOK);
  hook.AnswerMessageBox(IDNO);
  EXPECT_EQ(run([&](CDialog* d) {
              CTemplateListCtrl& list = ((CTemplateCardSaveDlg*)d)->List();
              EXPECT_EQ(list.GetItemCount(), 2);
              // Headings: first click descending, second ascending; the
              // sorted heading alone shows the arrow of its order.
              auto arrow = [&list](int column) {
                HDITEM h = {};
                h.mask = HDI_FORMAT | HDI_IMAGE;
                if (!list.GetHeaderCtrl() || !list.GetHeaderCtrl()->GetItem(column, &h)) return -2;
                return (h.fmt & HDF_IMAGE) && (h.fmt & HDF_BITMAP_ON_RIGHT) ? h.iImage : -1;
              };
              EXPECT_NE(list.GetHeaderCtrl()->GetImageList(), nullptr);
              EXPECT_EQ(list.GetHeaderCtrl()->GetImageList()->GetImageCount(), 2);
              EXPECT_EQ(arrow(0), -1);
              list.SortByColumn(0);
              EXPECT_EQ(std::string(list.GetItemText(0, 0)), "新規テンプレート");
              EXPECT_EQ(arrow(0), 1);
              list.SortByColumn(0);
              EXPECT_EQ(std::string(list.GetItemText(0, 0)), "B");
              EXPECT_EQ(arrow(0), 0);
              list.SortByColumn(3);
              EXPECT_EQ(arrow(0), -1);
              EXPECT_EQ(arrow(3), 1);
              list.SortByColumn(0);
              list.SortByColumn(0);
              EXPECT_EQ(std::string(list.GetItemText(0, 0)), "B");
              EXPECT_EQ(std::string(list.GetItemText(0, 1)), "2x3");
              // The card went into the file with its text.
              CTemplateFile file;
              int c = 0, r = 0;
              std::unique_ptr<CCardObject> card(file.ReadTemplateFile(list.GetItemEntry(0)->path, &c, &r));
              EXPECT_TRUE(card && card->GetCount() == 1);
              if (card) card->Children().RemoveAll(TRUE);
              // Choosing a template proposes its name: OK asks to overwrite.
              list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
              EXPECT_EQ(AfxTestHook::GetText(d, 1298), "B");
              EXPECT_TRUE(d->GetDlgItem(1294)->IsWindowEnabled());
              EXPECT_EQ(AfxTestHook::Click(d, IDOK), -1);
              list.SetItemState(0, 0, LVIS_SELECTED);
              EXPECT_EQ(AfxTestHook::GetText(d, 1298), "新規テンプレート (1)");
              // In place: another case of the same name is refused, a new
              // name renames the file.
              CTemplateCardSaveDlg* s = (CTemplateCardSaveDlg*)d;
              EXPECT_FALSE(s->EndTitleEdit(0, "b"));
              EXPECT_TRUE(s->EndTitleEdit(0, "C"));
              EXPECT_EQ(std::string(list.GetItemText(0, 0)), "C");
              // Through the rename dialog: a duplicate is refused.
              list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
              hook.AnswerDialog(374, [](CDialog* r) {
                EXPECT_EQ(AfxTestHook::GetText(r, 1298), "C");
                AfxTestHook::SetText(r, 1298, "c");
                EXPECT_EQ(AfxTestHook::Click(r, IDOK), -1);  // same name: stays, silently
                AfxTestHook::SetText(r, 1298, "新規テンプレート");
                EXPECT_EQ(AfxTestHook::Click(r, IDOK), -1);
                AfxTestHook::SetText(r, 1298, "D");
                return AfxTestHook::Click(r, IDOK);
              });
              AfxTestHook::Click(d, 1294);
              EXPECT_EQ(std::string(list.GetItemText(0, 0)), "D");
              // Delete the selected template.
              hook.AnswerMessageBox(IDYES);
              AfxTestHook::Click(d, 1293);
              EXPECT_EQ(list.GetItemCount(), 1);
              return IDCANCEL;
            }),
            IDCANCEL);
  std::vector<std::string> texts;
  for (auto& r : hook.Shown())
    if (r.kind == AfxShownRecord::MessageBox) texts.push_back(r.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"すでに同名のテンプレートが存在しています。\n上書きしますか？",
                                             "テンプレート名が重複しています。",
                                             "選択されたテンプレートを削除してもよろしいですか？"}));
  size_t files = 0;
  for (auto& e : fs::directory_iterator(folder)) {
    ++files;
    EXPECT_NE(e.path().filename().string(), "B.TPL");
  }
  EXPECT_EQ(files, 1u);
  GetAlbumState() = saved;
  fs::remove_all(data);
}

// Dialog 373 by mode: the remembered template, the check boxes, the
// button texts, and the settings OK writes.
TEST(TemplateLayout, ModesAndTheRememberedTemplate) {
  fs::path data = fs::temp_directory_path() / ("ff_tpllayout_" + std::to_string(getpid()));
  fs::create_directories(data / "Picture");
  AlbumState saved = GetAlbumState();
  GetAlbumState() = AlbumState();
  GetAlbumState().dataFolder = ((data / "Picture").string() + "/").c_str();
  GetAlbumState().UpdatePaperSize();
  CPageListObject pages;
  pages.AppendPage(1, 3);
  {
    AfxTestHook quiet;
    ASSERT_TRUE(SaveCardAsTemplate(pages, 0, 0, "A"));
    ASSERT_TRUE(SaveCardAsTemplate(pages, 0, 0, "B"));
  }
  for (const char* k : {"AT_Default", "AT_CardOnly", "AT_SelectTemplate1x3_1"}) theApp.WriteProfileString("Env", k, nullptr);
  theApp.WriteProfileString("Env", "AT_SelectTemplate1x3_1", "B");
  AfxTestHook hook;
  hook.AnswerDialog(373, [](CDialog* d) {
    CTemplateListCtrl& list = ((CTemplateLayoutDlg*)d)->List();
    EXPECT_EQ(std::string(list.GetItemEntry(list.GetSelectedItem())->title), "B");
    EXPECT_TRUE(d->GetDlgItem(1306)->IsWindowVisible());
    EXPECT_EQ(d->IsDlgButtonChecked(1259), 1u);
    list.SetItemState(list.GetSelectedItem(), 0, LVIS_SELECTED);
    EXPECT_FALSE(d->GetDlgItem(IDOK)->IsWindowEnabled());
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    d->CheckDlgButton(1306, BST_CHECKED);
    return AfxTestHook::Click(d, IDOK);
  });
  CTemplateLayoutDlg change(nullptr, 1, 3);
  ASSERT_EQ(change.DoModal(), IDOK);
  EXPECT_TRUE(change.m_cardOnly);
  std::string chosen = (LPCSTR)change.GetLayoutInfo().title;
  EXPECT_FALSE(change.GetLayoutInfo().path.IsEmpty());
  EXPECT_EQ(std::string(theApp.GetProfileString("Env", "AT_SelectTemplate1x3_1")), chosen);
  EXPECT_EQ(theApp.GetProfileInt("Env", "AT_CardOnly", 0), 1u);
  // With the automatic layout on for 2 x 3, 1259 starts off and its value
  // is not written.
  GetAlbumState().autoLayout.mode = 1;
  GetAlbumState().autoLayout.columns = 2;
  theApp.WriteProfileInt("Env", "AT_Default", 1);
  hook.AnswerDialog(373, [](CDialog* d) {
    EXPECT_EQ(d->IsDlgButtonChecked(1259), 0u);
    return AfxTestHook::Click(d, IDOK);
  });
  CTemplateLayoutDlg elsewhere(nullptr, 1, 3);
  ASSERT_EQ(elsewhere.DoModal(), IDOK);
  EXPECT_EQ(theApp.GetProfileInt("Env", "AT_Default", 0), 1u);
  // Modes 1 and 2: the first entry, their texts and check boxes.
  struct Case {
    int mode;
    const char *ok, *cancel;
    bool cardOnlyShown, automaticShown;
  } cases[] = {{1, "完了", "戻る", false, true}, {2, "OK", "キャンセル", false, false}};
  for (const Case& c : cases) {
    hook.AnswerDialog(373, [&](CDialog* d) {
      EXPECT_EQ(((CTemplateLayoutDlg*)d)->List().GetSelectedItem(), 0);
      EXPECT_EQ(AfxTestHook::GetText(d, IDOK), c.ok);
      EXPECT_EQ(AfxTestHook::GetText(d, IDCANCEL), c.cancel);
      EXPECT_EQ(d->GetDlgItem(1306)->IsWindowVisible() != 0, c.cardOnlyShown);
      EXPECT_EQ(d->GetDlgItem(1259)->IsWindowVisible() != 0, c.automaticShown);
      return AfxTestHook::Click(d, IDOK);
    });
    CTemplateLayoutDlg dlg(nullptr, 1, 3);
    dlg.m_mode = c.mode;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_cardOnly != 0, c.mode == 2);
    EXPECT_EQ(dlg.m_automatic != 0, c.mode == 1);
  }
  GetAlbumState() = saved;
  fs::remove_all(data);
}

// The automatic layout dialog: the defaults of a layout never stored, an
// emptied list kept for next time, the photo position of tall cards, the
// frame or line choice, and the texts of the modes.
TEST(AutoLayout, DefaultsStoredChoicesAndModes) {
  fs::path home = fs::temp_directory_path() / ("ff_autolayout_" + std::to_string(getpid()));
  fs::create_directories(home);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  AlbumState saved = GetAlbumState();
  GetAlbumState() = AlbumState();
  GetAlbumState().UpdatePaperSize();
  for (const char* k : {"AT_Replace", "AT_Group", "AT_Default", "AT_CardOnly", "AT_PropDlgRect"})
    theApp.WriteProfileString("Env", k, nullptr);
  theApp.WriteProfileInt("Env", "AT_Replace", 2);
  const char* names[] = {"写真タイトル", "撮影年月日", "工種", "種別", "細別", "撮影箇所"};
  auto make = [&](int columns, int rows) {
    auto d = std::make_unique<CAutoLayoutDlg>(nullptr, columns, rows);
    for (const char* n : names) d->m_itemNames.Add(n);
    return d;
  };
  AfxTestHook hook;
  hook.AnswerMessageBox(IDYES);  // the list is cleared
  hook.AnswerDialog(129, [](CDialog* d) {
    CAutoLayoutDlg* dlg = (CAutoLayoutDlg*)d;
    // The preview shows the card: a white card with its grey photo.
    const PageLines card = ReadPage(Painted(d, 1190));
    EXPECT_GT(card.page.width(), 20);
    EXPECT_GT(card.page.height(), 20);
    CListBox* items = (CListBox*)dlg->ItemPage().GetDlgItem(1178);
    EXPECT_EQ(items->GetCount(), 5);
    CString first;
    items->GetText(0, first);
    EXPECT_EQ(std::string(first), "写真タイトル (1)");
    AUTOCARDINFO info;
    dlg->FillInfo(info);
    EXPECT_EQ(info.PictureSize, 7);
    EXPECT_EQ(info.Frame, 1);
    EXPECT_EQ(info.Margin, 1);
    EXPECT_EQ(info.Format->size, 12);
    // Tall cards (2 x 3 on A4 portrait): no photo position choice.
    dlg->Sheet()->SetActivePage(2);
    CPropertyPage* photo = &dlg->PicturePage();
    EXPECT_FALSE(photo->GetDlgItem(1256)->IsWindowEnabled());
    EXPECT_EQ(photo->GetCheckedRadioButton(1255, 1258), 1255);
    // Lines instead of frames.
    dlg->Sheet()->SetActivePage(1);
    CPropertyPage* format = &dlg->FormatPage();
    // The system's faces are offered, the format's own selected.
    CComboBox* faces = (CComboBox*)format->GetDlgItem(1200);
    EXPECT_GT(faces->GetCount(), 1);
    EXPECT_EQ(AfxTestHook::GetText(format, 1200), std::string(info.Format->faceName));
    format->CheckDlgButton(1271, BST_CHECKED);
    format->SendMessage(WM_COMMAND, MAKEWPARAM(1271, BN_CLICKED), (LPARAM)format->GetDlgItem(1271)->GetSafeHwnd());
    EXPECT_EQ(format->IsDlgButtonChecked(1270), 0u);
    EXPECT_TRUE(format->GetDlgItem(1008)->IsWindowEnabled());
    dlg->Sheet()->SetActivePage(0);
    // Every page carries its own tooltips.
    struct {
      CToolTipCtrl& tips;
      CWnd* page;
      UINT id;
      const char* text;
    } tips[] = {{dlg->ItemPage().Tips(), &dlg->ItemPage(), 1178, "作成するレイアウトに貼り付けられる項目一覧"},
                {dlg->FormatPage().Tips(), &dlg->FormatPage(), 1271, "写真情報の下に線を引きます"},
                {dlg->PicturePage().Tips(), &dlg->PicturePage(), 1274, "写真の表示サイズを調節します"}};
    for (auto& t : tips) {
      CString text;
      t.tips.GetText(text, t.page->GetDlgItem(t.id));
      EXPECT_EQ(std::string(text), t.text) << t.id;
    }
    // Added entries start with one row, and the rows edit says so even
    // when several were added at once.
    CListBox* all = (CListBox*)dlg->ItemPage().GetDlgItem(1169);
    items->SetSel(-1, FALSE);
    items->SetSel(0, TRUE);
    dlg->ItemPage().SetDlgItemInt(1006, 4);
    all->SetSel(-1, FALSE);
    all->SetSel(1, TRUE);
    all->SetSel(2, TRUE);
    AfxTestHook::Click(&dlg->ItemPage(), 1003);
    EXPECT_EQ(items->GetCount(), 7);
    EXPECT_EQ(dlg->ItemPage().GetDlgItemInt(1006), 1u);
    AfxTestHook::Click(&dlg->ItemPage(), 1207);
    EXPECT_EQ(items->GetCount(), 0);
    return AfxTestHook::Click(d, IDOK);
  });
  auto first = make(2, 3);
  ASSERT_EQ(first->DoModal(), IDOK);
  EXPECT_EQ(first->m_settings.frame, 2);
  EXPECT_TRUE(first->m_settings.items.empty());
  EXPECT_EQ(first->m_position, 2);  // the stored position is written back
  EXPECT_EQ(theApp.GetProfileInt("Env", "AT_Replace", 0), 2u);
  // Next time the list of this layout starts empty; another layout has
  // its defaults. Mode 1 and 2 texts and check boxes.
  struct Case {
    int columns, rows, mode;
    int items;
    const char *ok, *cancel;
    bool cardOnlyShown, automaticShown;
  } cases[] = {{2, 3, 1, 0, "完了", "戻る", false, true}, {1, 3, 2, 5, "OK", "キャンセル", false, false}};
  for (const Case& c : cases) {
    hook.AnswerDialog(129, [&](CDialog* d) {
      CAutoLayoutDlg* dlg = (CAutoLayoutDlg*)d;
      EXPECT_EQ(((CListBox*)dlg->ItemPage().GetDlgItem(1178))->GetCount(), c.items);
      EXPECT_EQ(AfxTestHook::GetText(d, IDOK), c.ok);
      EXPECT_EQ(AfxTestHook::GetText(d, IDCANCEL), c.cancel);
      EXPECT_EQ(d->GetDlgItem(1306)->IsWindowVisible() != 0, c.cardOnlyShown);
      EXPECT_EQ(d->GetDlgItem(1259)->IsWindowVisible() != 0, c.automaticShown);
      // 1 x 3 cards are wide: the photo position can be chosen.
      dlg->Sheet()->SetActivePage(2);
      EXPECT_EQ(dlg->PicturePage().GetDlgItem(1256)->IsWindowEnabled() != 0, c.rows == 3 && c.columns == 1);
      return AfxTestHook::Click(d, IDCANCEL);
    });
    auto dlg = make(c.columns, c.rows);
    dlg->m_mode = c.mode;
    EXPECT_EQ(dlg->DoModal(), IDCANCEL);
    EXPECT_EQ(dlg->m_cardOnly != 0, c.mode == 2);
    EXPECT_EQ(dlg->m_automatic != 0, c.mode == 1);
  }
  // While the automatic layout is set for another division, the automatic
  // check starts off and OK leaves the stored choice alone; for the same
  // division it starts from the stored choice.
  theApp.WriteProfileInt("Env", "AT_Default", 1);
  GetAlbumState().autoLayout.mode = 1;
  GetAlbumState().autoLayout.columns = 4;
  GetAlbumState().autoLayout.rows = 5;
  for (int columns : {2, 4}) {
    const int rows = columns == 4 ? 5 : 3;
    hook.AnswerDialog(129, [&](CDialog* d) {
      EXPECT_EQ(d->IsDlgButtonChecked(1259) == BST_CHECKED, columns == 4);
      return AfxTestHook::Click(d, IDOK);
    });
    auto dlg = make(columns, rows);
    EXPECT_EQ(dlg->DoModal(), IDOK);
    EXPECT_EQ(theApp.GetProfileInt("Env", "AT_Default", 9), 1u) << columns;
  }
  // The reference card's shape decides, not the paper's part: a wide card
  // of a 2 x 3 page offers the position, a square card of a 1 x 3 page not.
  struct RefCase {
    int columns, rows;
    double cx, cy;
    bool selectable;
  } refs[] = {{2, 3, 5.0, 3.0, true}, {1, 3, 3.9, 3.9, false}};
  for (const RefCase& r : refs) {
    hook.AnswerDialog(129, [&](CDialog* d) {
      CAutoLayoutDlg* dlg = (CAutoLayoutDlg*)d;
      dlg->Sheet()->SetActivePage(2);
      EXPECT_EQ(dlg->PicturePage().GetDlgItem(1256)->IsWindowEnabled() != 0, r.selectable) << r.columns;
      return AfxTestHook::Click(d, IDCANCEL);
    });
    auto dlg = make(r.columns, r.rows);
    dlg->m_referenceCard = CInchSize(r.cx, r.cy);
    EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  }
  GetAlbumState() = saved;
  fs::remove_all(home);
}

class FakePastePreview : public CPastePreview {
 public:
  BOOL open = TRUE;
  int closes = 0;
  BOOL OpenConstruction() override { return open; }
  void CloseConstruction() override { ++closes; }
  BOOL Value(BOOL, const char* field, CString& value) override {
    value = std::string(field) == "工事名" ? "橋梁工事" : "";
    return TRUE;
  }
};

// The paste preview lays out the texts the paste would: names and values,
// only the rows that fit, and nothing when the construction is closed.
TEST(PastePreview, BuildsTheCardThePasteWould) {
  AlbumState saved = GetAlbumState();
  GetAlbumState() = AlbumState();
  GetAlbumState().UpdatePaperSize();
  PasteSettings s;
  for (const char* f : {"工事名", "発注者"}) {
    PasteItem i;
    i.field = f;
    s.items.push_back(i);
  }
  FakePastePreview p;
  p.ShowPreview(s, TRUE);
  EXPECT_EQ(p.m_lastTexts, 2);
  EXPECT_EQ(p.closes, 1);
  s.itemNames = TRUE;
  p.ShowPreview(s, TRUE);
  EXPECT_EQ(p.m_lastTexts, 4);
  // Rows of 40 lines do not fit a 1 x 3 card: none is shown.
  for (PasteItem& i : s.items) i.lines = 40;
  p.ShowPreview(s, TRUE);
  EXPECT_EQ(p.m_lastTexts, 0);
  p.open = FALSE;
  for (PasteItem& i : s.items) i.lines = 1;
  p.ShowPreview(s, TRUE);
  EXPECT_EQ(p.m_lastTexts, 0);
  EXPECT_EQ(p.closes, 3);
  GetAlbumState() = saved;
}

// A new album: back from the automatic layout to the division, then on
// to the end; a cancelled division sets the paper back.
TEST(NewAlbum, StepsBackAndForth) {
  fs::path home = fs::temp_directory_path() / ("ff_newalbum_" + std::to_string(getpid()));
  fs::create_directories(home / "Picture");
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  AlbumState saved = GetAlbumState();
  GetAlbumState() = AlbumState();
  GetAlbumState().dataFolder = ((home / "Picture").string() + "/").c_str();
  GetAlbumState().paperDirection = 0;
  GetAlbumState().UpdatePaperSize();
  theApp.WriteProfileInt("Env", "SL_UseTemplate", 0);
  CStringArray names;
  names.Add("写真タイトル");
  AfxTestHook hook;
  int selects = 0;
  auto select = [&](UINT radio) {
    hook.AnswerDialog(368, [&selects, radio](CDialog* d) {
      ++selects;
      EXPECT_EQ(GetAlbumState().paperDirection, 1);
      d->CheckRadioButton(1279, 1281, radio);
      return AfxTestHook::Click(d, IDOK);
    });
  };
  select(1281);
  hook.AnswerDialog(129, [](CDialog* d) {
    EXPECT_EQ(AfxTestHook::GetText(d, IDCANCEL), "戻る");
    return AfxTestHook::Click(d, IDCANCEL);
  });
  select(1280);
  hook.AnswerDialog(129, [](CDialog* d) { return AfxTestHook::Click(d, IDOK); });
  NewAlbumLayout out;
  int shown = -1;
  ASSERT_TRUE(RunNewAlbumLayout(nullptr, names, out, [&](BOOL b) { shown = b; }));
  EXPECT_EQ(selects, 2);
  EXPECT_EQ(out.columns, 1);
  EXPECT_EQ(out.rows, 1);
  EXPECT_FALSE(out.useTemplate);
  EXPECT_TRUE(out.automatic);  // the detail step starts with it on
  ASSERT_EQ(out.autoSettings.items.size(), 1u);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(GetAlbumState().paperDirection, 1);
  // Cancelled at the division: the paper is landscape again.
  GetAlbumState().paperDirection = 0;
  GetAlbumState().UpdatePaperSize();
  hook.AnswerDialog(368, IDCANCEL);
  EXPECT_FALSE(RunNewAlbumLayout(nullptr, names, out, nullptr));
  EXPECT_EQ(GetAlbumState().paperDirection, 0);
  // ... and the album starts with the division it showed: 1 x 3 as it
  // opens, or the one picked before the cancel.
  EXPECT_EQ(out.columns, 1);
  EXPECT_EQ(out.rows, 3);
  hook.AnswerDialog(368, [](CDialog* d) {
    AfxTestHook::Click(d, 1281);
    return AfxTestHook::Click(d, IDCANCEL);
  });
  EXPECT_FALSE(RunNewAlbumLayout(nullptr, names, out, nullptr));
  EXPECT_EQ(out.columns, 4);
  EXPECT_EQ(out.rows, 5);
  GetAlbumState() = saved;
  fs::remove_all(home);
}

}  // namespace

// The header band is made by the code above the template's controls: the
// first control sits just below the band, with no blank band between, and
// the band shows the dialog's picture.
TEST(HeaderBand, TheControlsStartRightBelowIt) {
  AlbumState saved = GetAlbumState();
  GetAlbumState() = AlbumState();
  GetAlbumState().UpdatePaperSize();
  struct Case {
    UINT idd;
    std::function<INT_PTR()> open;
  } cases[] = {
      {129, [] { return CAutoLayoutDlg(nullptr, 1, 3).DoModal(); }},
      {348, [] { return CPageSplitDlg().DoModal(); }},
      {349, [] { return CLayoutReleaseDlg().DoModal(); }},
      {368, [] { return CLayoutSelectDlg().DoModal(); }},
      {373, [] { return CTemplateLayoutDlg(nullptr, 1, 3).DoModal(); }},
      {375, [] {
         CPageListObject pages;
         pages.AppendPage(1, 3);
         return CTemplateCardSaveDlg(nullptr, pages, 0, 0).DoModal();
       }},
  };
  for (const Case& c : cases) {
    AfxTestHook hook;
    hook.AnswerMessageBox(IDNO);
    int bandBottom = -1, firstTop = 100000, iconInk = -1;
    hook.AnswerDialog(c.idd, [&](CDialog* d) {
      for (CWnd* child = d->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (!(child->GetStyle() & WS_VISIBLE)) continue;
        CRect r;
        child->GetWindowRect(&r);
        d->ScreenToClient(&r);
        if (r.top <= 0) {  // the band
          bandBottom = std::max(bandBottom, (int)r.bottom);
          // Its picture sits in the band's top left corner, left of the title.
          auto* q = static_cast<QWidget*>(AfxGetQWidget(child->GetSafeHwnd()));
          QImage band = q ? q->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
          iconInk = 0;
          for (int y = 5; y < 37 && y < band.height(); ++y)
            for (int x = 5; x < 37 && x < band.width(); ++x) iconInk += qGray(band.pixel(x, y)) < 80;
        } else {
          firstTop = std::min(firstTop, (int)r.top);
        }
      }
      return IDCANCEL;
    });
    c.open();
    ASSERT_GT(bandBottom, 0) << c.idd;
    EXPECT_GE(firstTop, bandBottom) << c.idd;
    EXPECT_LE(firstTop, bandBottom + 20) << "dialog " << c.idd << ": a blank band under the header";
    EXPECT_GT(iconInk, 40) << "dialog " << c.idd << ": the header band shows no picture";
  }
  GetAlbumState() = saved;
}
