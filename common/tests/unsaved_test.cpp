// Typed input the program could not store: gathered from the open windows
// by the labels the user sees, kept in a file and told in words.
#include <afxwin.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>
#include <win/codepage.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "UnsavedInput.h"


namespace {

// Types the text (code page 932) into a control as key presses.
void TypeInto(CWnd& control, const char* text) {
  QWidget* w = static_cast<QWidget*>(AfxGetQWidget(control.GetSafeHwnd()));
  ASSERT_NE(w, nullptr);
  for (QChar c : QString::fromUtf8(win::ToUtf8(text).c_str())) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(w, &release);
  }
}

}  // namespace

// What was typed into the open windows is found by the label the user sees
// beside it: changed edit controls and combo box text that is none of its
// items; text the program put there, a chosen item and the windows that
// give their own account (the information sheet's grid) are not taken
// again. It is kept in a file and named in the message; when no file can be
// written, the message holds all of it.
TEST(UnsavedInput, TypedTextIsNamedAndKept) {
  CWnd dlg;
  ASSERT_TRUE(dlg.CreateEx(0, "Host", "工事情報", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr,
                           nullptr));
  CStatic nameLabel, ownerLabel;
  CEdit name, owner, inside;
  CButton group;
  CComboBox business, kind;
  CWnd covered;
  nameLabel.Create("工事名称(&N):", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &dlg, 1000);
  name.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(90, 0, 400, 20), &dlg, 1001);
  ownerLabel.Create("発注者", WS_CHILD | WS_VISIBLE, CRect(0, 30, 80, 50), &dlg, 1002);
  owner.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(90, 30, 400, 50), &dlg, 1003);
  group.Create("事業名称", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, CRect(0, 60, 400, 120), &dlg, 1004);
  business.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 80, 300, 200), &dlg, 1005);
  kind.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 130, 300, 250), &dlg, 1006);
  covered.CreateEx(0, "Host", "", WS_CHILD | WS_VISIBLE, CRect(0, 200, 400, 260), &dlg, 1007);
  inside.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 0, 300, 20), &covered, 1008);
  business.AddString("河川事業");
  kind.AddString("土木");
  unsaved::Register(covered.GetSafeHwnd(), [](std::vector<unsaved::Entry>& out) {
    out.push_back({"写真情報 - 写真タイトル", "護岸工"});
  });

  TypeInto(name, "護岸改修工事");
  owner.SetWindowText("国土交通省");  // the program's own text
  business.SetWindowText("砂防事業");
  kind.SetCurSel(0);
  TypeInto(inside, "護岸工");
  // A password typed is not taken.
  CStatic pwLabel;
  CEdit pw;
  pwLabel.Create("パスワード", WS_CHILD | WS_VISIBLE, CRect(0, 270, 80, 290), &dlg, 1009);
  pw.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_PASSWORD, CRect(90, 270, 400, 290), &dlg, 1010);
  TypeInto(pw, "Secret_1");

  std::vector<unsaved::Entry> typed = unsaved::Collect();
  unsaved::Unregister(covered.GetSafeHwnd());
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& e : typed) got.emplace_back((LPCTSTR)e.where, (LPCTSTR)e.text);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"写真情報 - 写真タイトル", "護岸工"},
                                                                    {"工事情報 - 工事名称", "護岸改修工事"},
                                                                    {"工事情報 - 事業名称", "砂防事業"}}));

  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("nxunsaved_" + std::to_string(getpid()));
  fs::create_directories(folder);
  CString file = unsaved::Keep(typed, folder.string());
  ASSERT_FALSE(file.IsEmpty());
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(std::string((LPCTSTR)file), win::FromUtf8(files[0].string().c_str()));
  std::ifstream in(files[0]);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find(win::ToUtf8("工事情報 - 工事名称\n護岸改修工事\n")), std::string::npos) << text;
  EXPECT_NE(text.find(win::ToUtf8("工事情報 - 事業名称\n砂防事業\n")), std::string::npos) << text;
  const std::string told = (LPCTSTR)unsaved::Describe(typed, file);
  EXPECT_NE(told.find("次のファイルに書き残しました。\n" + std::string((LPCTSTR)file)), std::string::npos) << told;
  EXPECT_NE(told.find("・工事情報 - 工事名称：護岸改修工事"), std::string::npos) << told;
  fs::remove_all(folder);

  EXPECT_TRUE(unsaved::Keep(typed, (folder / "none").string()).IsEmpty()) << "a file in a missing folder";
  const std::string unkept = (LPCTSTR)unsaved::Describe(typed, "");
  EXPECT_NE(unkept.find("ファイルに書き残せませんでした"), std::string::npos) << unkept;
  for (const auto& e : got) EXPECT_NE(unkept.find(e.second), std::string::npos) << unkept;
  EXPECT_TRUE(unsaved::Describe({}, "").IsEmpty());
  dlg.DestroyWindow();
}
