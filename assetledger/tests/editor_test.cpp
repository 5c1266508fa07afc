// The two ledger editors as DLEdit opens them, driven by keys and clicks on
// their windows and judged on what they paint, ask and write (xmllint on the
// saved ledger).
#include <afxwin.h>
#include <afxcmn.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QTableView>
#include <QtWidgets/QWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "AssetLedgerApi.h"
#include "DLCellEdit.h"
#include "DLData.h"
#include "DLDateDlg.h"
#include "DLEditDlg.h"
#include "DLItem.h"
#include "ledgerfolder.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;

namespace {

QWidget* W(CWnd* w) { return static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd())); }

void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The press may end the window it went to (Enter in a cell editor): the
// release only goes to a window that is still there.
void Key(CWnd* target, int key, const QString& text = QString()) {
  QPointer<QWidget> widget = W(target);
  if (!widget) return;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(widget, &press);
  if (widget) {
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
  }
  Settle();
}

void Type(CWnd* target, const char* text) {
  for (const char* p = text; *p; ++p) Key(target, Qt::Key_unknown, QString(QChar(*p)));
}

void Click(QWidget* target, QPoint at) {
  QPointF p(at), g(target->mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &release);
  Settle();
}

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One open editor as a test script sees it.
struct Editor {
  CDLEditDlg* dlg;
  CDLItemListCtrl& list;
  explicit Editor(CDialog* p) : dlg(static_cast<CDLEditDlg*>(p)), list(static_cast<CDLEditDlg*>(p)->List()) {
    QApplication::setActiveWindow(W(dlg));
    Settle();
  }
  int Row(const char* name, int nth = 0) const {
    for (int i = 0; i < list.GetItemCount(); ++i)
      if (CDLValueItem* p = list.GetRowItem(i))
        if (p->m_strName == name && nth-- == 0) return i;
    return -1;
  }
  std::string Value(const char* name) const {
    const int r = Row(name);
    return r < 0 ? "<no row>" : std::string((LPCSTR)list.GetItemText(r, 2));
  }
  // Selects the row, focuses the list and presses a key there.
  void KeyOn(const char* name, int key, int nth = 0) {
    list.SetFocus();
    list.SelectRow(Row(name, nth));
    list.SetFocusColumn(2);
    Settle();
    Key(&list, key);
  }
  void TypeInto(const char* name, const char* text, int nth = 0) {
    KeyOn(name, Qt::Key_F2, nth);
    CWnd* edit = list.GetDlgItem(IDC_DL_CELLEDIT);
    ASSERT_NE(edit, nullptr) << name;
    Type(edit, text);
    Key(edit, Qt::Key_Return, "\r");
  }
  bool RelatedPageEnabled() {
    dlg->SendMessage(WM_KICKIDLE, 0, 0);
    return dlg->GetDlgItem(IDC_DL_RELATEDPAGE)->IsWindowEnabled();
  }
  bool RowIsRed(const char* name) {
    QImage img = W(&list)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    CRect r;
    list.GetItemRect(Row(name), r, LVIR_BOUNDS);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, img.width()); ++x) {
        QRgb c = img.pixel(x, y);
        if (qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90) return true;
      }
    return false;
  }
  // Picks entry n of the related number's choice list, as the choice list
  // reports it when it closes.
  void PickRelated(const char* name, int n) {
    list.SelectRow(Row(name));
    list.SendMessage(WM_DL_RELATEDCHANGE, 0, n);
    Settle();
  }
};

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.reset(new LedgerFolder);
    folder_->Link("libphotobase.so", TestPath("FAKE_PHOTOBASE_DIR"));
    folder_->Link("libEdelCore.so", TestPath("FAKE_PHOTOBASE_DIR"));
  }
  void TearDown() override { folder_.reset(); }
  int Xmllint(const fs::path& file) { return LedgerFolder::Xmllint(file); }
  std::unique_ptr<LedgerFolder> folder_;
};

TEST_F(EditorTest, NewFacilityLedgerIsEditedCheckedSavedAndReopened) {
  const std::string path = folder_->Path("new.xml");
  CRect placed(40, 30, 840, 730);
  int narrow = 0;
  AfxTestHook hook;
  hook.AnswerDialog(IDD_DL_FACILITY, [&](CDialog* p) {
    Editor e(p);
    EXPECT_TRUE(e.dlg->HasProfile());
    // A new ledger carries the construction's values.
    EXPECT_EQ(e.Value("工期終了日"), "2026-03-31");
    EXPECT_TRUE(e.RowIsRed("工事名称")) << "a required item left empty";
    EXPECT_FALSE(e.RelatedPageEnabled()) << "no work type chosen yet";

    // The explanation of the selected item; the facility ledger shows no unit.
    e.list.SelectRow(e.Row("工事名称"));
    Settle();
    EXPECT_EQ(AfxTestHook::GetText(e.dlg, IDC_DL_EXPLAIN),
              "項目名：\t工事名称\n必要度：\t必須記入\n記入内容：\t工事の名称を記入します。\n"
              "データ表現：\t全角文字半角英数字\n文字数：\t10\n");

    // Enter does not close the dialog; saving with the empty item does not
    // either, and leaves the faulty row selected.
    e.list.SelectRow(e.Row("工期終了日"));
    Key(e.dlg, Qt::Key_Return, "\r");
    hook.AnswerMessageBox(IDOK);
    EXPECT_EQ(AfxTestHook::Click(e.dlg, IDC_DL_SAVE), -1);
    EXPECT_EQ(hook.Last()->text, "「工事名称」が入力されていません。");
    EXPECT_EQ(e.list.GetSelectedRow(), e.Row("工事名称"));
    EXPECT_FALSE(fs::exists(folder_->File("new.xml")));

    e.TypeInto("工事名称", "P1");
    EXPECT_EQ(e.Value("工事名称"), "P1");
    EXPECT_FALSE(e.RowIsRed("工事名称"));

    // The work type: No keeps it, Yes takes it and opens the related page.
    hook.AnswerMessageBox(IDNO);
    e.PickRelated("工種番号", 1);
    EXPECT_EQ(e.dlg->m_pData->m_nRelatedNo, 0);
    EXPECT_FALSE(e.RelatedPageEnabled());
    hook.AnswerMessageBox(IDYES);
    e.PickRelated("工種番号", 1);
    EXPECT_EQ(e.dlg->m_pData->m_nRelatedNo, 1);
    EXPECT_TRUE(e.RelatedPageEnabled());

    // The facility lookup fills name and code.
    e.KeyOn("施設名称", Qt::Key_Return);
    EXPECT_EQ(e.Value("施設名称"), "第一排水機場");
    EXPECT_EQ(e.Value("施設コード"), "F0123");

    // The related part's required item: the save goes to its page.
    hook.AnswerMessageBox(IDOK);
    EXPECT_EQ(AfxTestHook::Click(e.dlg, IDC_DL_SAVE), -1);
    EXPECT_EQ(hook.Last()->text, "「ポンプ型式」が入力されていません。");
    EXPECT_EQ(e.dlg->IsDlgButtonChecked(IDC_DL_RELATEDPAGE), 1);
    EXPECT_EQ(e.list.GetSelectedRow(), e.Row("ポンプ型式"));
    // Both copies of the repeated group's required item, straight into the
    // item tree.
    LedgerFolder::Find(e.dlg->m_pData->m_pRelated, "ポンプ型式", 0)->m_strValue = "AB12";
    LedgerFolder::Find(e.dlg->m_pData->m_pRelated, "ポンプ型式", 1)->m_strValue = "CD34";
    e.list.SetColumnWidth(2, 5);
    narrow = e.list.GetColumnWidth(2);
    e.dlg->MoveWindow(placed);
    return AfxTestHook::Click(e.dlg, IDC_DL_SAVE);
  });
  EXPECT_EQ(DLEdit(7, path.c_str(), DL_KIND_FACILITY, 0), 1);

  const std::string text = ReadBytes(folder_->File("new.xml"));
  EXPECT_NE(text.find("<!DOCTYPE 工種別情報_ポンプ SYSTEM \"I001_01.DTD\">"), std::string::npos) << text;
  EXPECT_NE(text.find("<工事名称>P1</工事名称>"), std::string::npos) << text;
  EXPECT_NE(text.find("<施設コード>F0123</施設コード>"), std::string::npos) << text;
  EXPECT_EQ(Xmllint(folder_->File("new.xml")), 0) << text;
  char message[DL_MESSAGE_SIZE] = {0};
  EXPECT_EQ(ValidateDLXML(path.c_str(), message, 0), 1) << message;

  // Reopened: the values, the window rectangle and a too narrow column come
  // back (a width below 12 as 12); cancelling
  // without a change asks nothing.
  hook.Clear();
  hook.AnswerDialog(IDD_DL_FACILITY, [&](CDialog* p) {
    Editor e(p);
    EXPECT_EQ(e.Value("工事名称"), "P1");
    EXPECT_EQ(e.Value("施設名称"), "第一排水機場");
    EXPECT_TRUE(e.RelatedPageEnabled());
    CRect rc;
    e.dlg->GetWindowRect(rc);
    EXPECT_EQ(rc, placed);
    EXPECT_EQ(e.list.GetColumnWidth(2), std::max(narrow, 12));
    AfxTestHook::Click(e.dlg, IDC_DL_RELATEDPAGE);
    EXPECT_EQ(e.Value("ポンプ型式"), "AB12");
    return AfxTestHook::Click(e.dlg, IDCANCEL);
  });
  EXPECT_EQ(DLEdit(7, path.c_str(), 0, 0), 0);
  EXPECT_EQ(hook.Shown().size(), 1u) << "no question on a cancel without changes";
}

TEST_F(EditorTest, EquipmentEditorLooksUpCodesAndAsksBeforeDiscarding) {
  const std::string path = folder_->Path("eq.xml");
  AfxTestHook hook;
  hook.AnswerDialog(IDD_DL_EQUIPMENT, [&](CDialog* p) {
    Editor e(p);
    e.KeyOn("機器コード", Qt::Key_Return);
    EXPECT_EQ(e.Value("機器コード"), "PMSP01MP01DR01");
    // A change: the question, and No keeps the dialog.
    hook.AnswerMessageBox(IDNO);
    EXPECT_EQ(AfxTestHook::Click(e.dlg, IDCANCEL), -1);
    EXPECT_EQ(hook.Last()->text, "編集内容を破棄してウインドウを閉じますか？");
    EXPECT_EQ(hook.Last()->type & (MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
              (UINT)(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    e.TypeInto("機器名称", "G1");
    // The individual kind is required, and then its own required item.
    hook.AnswerMessageBox(IDYES);
    e.PickRelated("機器個別種類番号", 1);
    AfxTestHook::Click(e.dlg, IDC_DL_RELATEDPAGE);
    e.TypeInto("定格出力", "120");
    return AfxTestHook::Click(e.dlg, IDC_DL_SAVE);
  });
  EXPECT_EQ(DLEdit(0, path.c_str(), DL_KIND_EQUIPMENT, 0), 1);
  const std::string text = ReadBytes(folder_->File("eq.xml"));
  EXPECT_NE(text.find("<機器コード>PMSP01MP01DR01</機器コード>"), std::string::npos) << text;
  EXPECT_NE(text.find("<定格出力>120</定格出力>"), std::string::npos) << text;
  EXPECT_EQ(Xmllint(folder_->File("eq.xml")), 0) << text;

  // Discarding a change on Yes leaves the saved ledger as it was.
  hook.Clear();
  hook.AnswerDialog(IDD_DL_EQUIPMENT, [&](CDialog* p) {
    Editor e(p);
    e.TypeInto("機器名称", "X");
    hook.AnswerMessageBox(IDYES);
    return AfxTestHook::Click(e.dlg, IDCANCEL);
  });
  EXPECT_EQ(DLEdit(0, path.c_str(), 0, 0), 0);
  EXPECT_EQ(ReadBytes(folder_->File("eq.xml")), text);

  // No editor for an unknown kind of a missing file.
  hook.Clear();
  EXPECT_EQ(DLEdit(0, folder_->Path("none.xml").c_str(), 3, 0), -1);
  EXPECT_TRUE(hook.Shown().empty());
}

// The equipment ledger with the installed settings, as a person meets it:
// the individual kind is chosen from the list the settings name (keys on
// the list and its choice box), the kind's own items are filled in, and
// the ledger is saved and valid against the installed DTDs.
TEST_F(EditorTest, InstalledEquipmentLedgerOffersEveryKindAndIsSaved) {
  namespace fs = std::filesystem;
  const fs::path installed = folder_->realBin_ / "MastSet";
  ASSERT_TRUE(fs::exists(installed / "MLIT_DL/DLA/la_indname.xml")) << "the installed settings";
  fs::remove_all(folder_->dir_ / "MastSet");
  fs::copy(installed, folder_->dir_ / "MastSet", fs::copy_options::recursive);
  const std::string path = folder_->Path("machine.xml");
  std::vector<std::string> offered;
  AfxTestHook hook;
  hook.AnswerDialog(IDD_DL_EQUIPMENT, [&](CDialog* p) {
    Editor e(p);
    e.TypeInto("機器名称", "P1");
    // The facility and the equipment code through their lookups.
    e.KeyOn("施設名称", Qt::Key_Return);
    e.KeyOn("機器コード", Qt::Key_Return);
    // Enter on the kind's row opens its choice box.
    e.KeyOn("機器個別種類番号", Qt::Key_Return);
    auto* combo = static_cast<CComboBox*>(e.list.GetDlgItem(IDC_DL_CHOICE));
    EXPECT_NE(combo, nullptr) << "the choice box";
    if (!combo) return AfxTestHook::Click(e.dlg, IDCANCEL);
    for (int i = 0; i < combo->GetCount(); ++i) {
      CString s;
      combo->GetLBText(i, s);
      offered.push_back((LPCSTR)s);
    }
    // The second kind, chosen by keys in the open list; the question
    // answered Yes.
    EXPECT_TRUE(combo->GetDroppedState()) << "the list is open";
    auto* box = qobject_cast<QComboBox*>(W(combo));
    EXPECT_NE(box, nullptr);
    if (!box) return AfxTestHook::Click(e.dlg, IDCANCEL);
    QAbstractItemView* shown = box->view();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->model()->rowCount(), 11);
    hook.AnswerMessageBox(IDYES);
    for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QCoreApplication::sendEvent(shown, &press);
      Settle();
    }
    EXPECT_EQ(e.dlg->m_pData->m_nRelatedNo, 2);
    EXPECT_EQ(e.Value("機器個別種類番号"), e.dlg->m_pData->GetRelatedName(2, FALSE).GetString());
    // The selected lookup row shows its button; the related page's rows
    // do not keep it.
    e.list.SelectRow(e.Row("機器コード"));
    W(&e.list)->grab();
    EXPECT_NE(e.list.GetDlgItem(IDC_DL_LOOKUP), nullptr) << "the lookup button";
    // Its own required items, on the related page.
    AfxTestHook::Click(e.dlg, IDC_DL_RELATEDPAGE);
    W(&e.list)->grab();
    EXPECT_EQ(e.list.GetDlgItem(IDC_DL_LOOKUP), nullptr) << "no lookup row on this page";
    for (int i = 0; i < e.list.GetItemCount(); ++i) {
      CDLValueItem* item = e.list.GetRowItem(i);
      if (item && item->m_nRank == 1 && item->m_strValue.IsEmpty() && item->m_strMethod.IsEmpty())
        e.TypeInto(item->m_strName, "1");
    }
    hook.AnswerMessageBox(IDOK);
    return AfxTestHook::Click(e.dlg, IDC_DL_SAVE);
  });
  EXPECT_EQ(DLEdit(7, path.c_str(), DL_KIND_EQUIPMENT, 0), 1) << (hook.Last() ? hook.Last()->text : "");
  // なし and every kind the name file lists, as "n - name".
  ASSERT_EQ(offered.size(), 11u);
  EXPECT_EQ(offered[0], "なし");
  EXPECT_EQ(offered[2].rfind("2 - ", 0), 0u) << offered[2];
  EXPECT_EQ(offered[10].rfind("10 - ", 0), 0u) << offered[10];
  ASSERT_TRUE(fs::exists(folder_->File("machine.xml")));
  const std::string text = ReadBytes(folder_->File("machine.xml"));
  EXPECT_NE(text.find("<機器名称>P1</機器名称>"), std::string::npos) << text;
  EXPECT_NE(text.find("SYSTEM \"A002_01.DTD\""), std::string::npos) << text;
  // xmllint's --path is a list split at spaces: the DTD folder is named
  // through a link of the test's own folder.
  const fs::path dtds = folder_->dir_ / "dtdlink";
  fs::create_directory_symlink(folder_->realBin_ / "DTDFiles/MEKAN16/DLA", dtds);
  const std::string cmd =
      "xmllint --valid --noout --path '" + dtds.string() + "' '" + folder_->File("machine.xml").string() + "'";
  EXPECT_EQ(system(cmd.c_str()), 0) << cmd << "\n" << text;
}

TEST_F(EditorTest, WithoutThePhotoDatabaseNothingIsKept) {
  fs::remove(folder_->dir_ / "libphotobase.so");
  CDLAEditDlg dlg;
  EXPECT_FALSE(dlg.HasProfile());
}

}  // namespace
