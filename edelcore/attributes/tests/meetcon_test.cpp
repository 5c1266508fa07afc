// The construction information sheet's named fields, the default value pages
// in the settings dialog and the meeting record link dialog, driven through
// the test hook.
#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxwin.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConInfoSheet.h"
#include "MeetLinkDlg.h"
#include "MeetOptionDlg.h"
#include "docframe.h"
#include "widgets/SettingsDialog.h"

using namespace attrtest;

namespace {

// Reads a control's text through its parent. Several ids occur on more than one window, so the
// parent passed decides which control is meant.
std::string Text(CWnd* w, UINT id) {
  CString s;
  w->GetDlgItem(id)->GetWindowText(s);
  return std::string(s);
}

// ---- Construction information ---------------------------------------------------------

TEST(ConInfoSheet, FieldsAreNamedOnlyWhenEveryPageHasItsWindowAndExchangeWithAMap) {
  CConInfoSheet sheet;
  // Without windows this call has to pass quietly and name no field, as the failed search on the
  // next line shows.
  sheet.SetDataToCtrl();  // no windows yet
  EXPECT_EQ(sheet.m_page1.FindField("発注年度"), nullptr);

  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr));
  ASSERT_TRUE(sheet.Create(&host, WS_CHILD | WS_VISIBLE, 0));
  CString caption;
  sheet.GetWindowText(caption);
  EXPECT_EQ(caption, CString("工事情報"));
  EXPECT_GT(sheet.GetMinPageWidth(), 0);
  // The same call as before, now with the pages created. Only from here on does FindField return
  // the edits.
  sheet.SetDataToCtrl();
  struct {
    CConInfoPageBase* page;
    const char* name;
    int id;
  } fields[] = {{&sheet.m_page1, "発注年度", 1265},        {&sheet.m_page1, "工法型式5", 1257},
                {&sheet.m_page2, "起点側距離標-m", 1036}, {&sheet.m_page2, "南側境界座標緯度", 1283},
                {&sheet.m_page3, "予備2", 1114},          {&sheet.m_page3, "予備3", 1256}};
  for (auto& f : fields) {
    CValueEdit* edit = f.page->FindField(f.name);
    ASSERT_NE(edit, nullptr) << f.name;
    EXPECT_EQ(edit->GetDlgCtrlID(), f.id) << f.name;
  }
  CValueEdit* year = sheet.m_page1.FindField("発注年度");
  CValueEdit* no = sheet.m_page1.FindField("工事番号");
  // The map below has no entry for this field, so pulling from it must leave the text alone. The
  // field 工事番号 has one and takes it over.
  year->SetWindowText("kept");
  CMapStringToString map;
  map["工事番号"] = "R5-001";
  year->SetPullData(map);
  no->SetPullData(map);
  EXPECT_EQ(Text(&sheet.m_page1, 1265), "kept");
  EXPECT_EQ(Text(&sheet.m_page1, 1266), "R5-001");
  CMapStringToString out;
  // The field is empty. The old entry shows that GetAddData overwrites it with the empty text and
  // does not skip it.
  out["工法型式5"] = "old";
  sheet.m_page1.FindField("工法型式5")->GetAddData(out);
  CString value = "x";
  ASSERT_TRUE(out.Lookup("工法型式5", value));
  EXPECT_EQ(value, CString(""));
  // The sheet's window is a child of the host, so it is destroyed first.
  sheet.DestroyWindow();
  host.DestroyWindow();
}

// ---- Default value pages -----------------------------------------------------------------

// The "etc" definitions give the combo boxes their lists.
void DefineCombos(DocFrame& frame) {
  for (const char* name : {"maker", "submit", "meet_type", "othrs_type"}) {
    CNodeOb* c = El(frame.Etc(), "ctrl", {{"name", name}});
    CNodeOb* items = El(c, "combo_data");
    // The same two entries for every combo box. A stored value other than these cannot be selected
    // on the page.
    for (const char* t : {"受注者", "発注者"}) El(items, "item", {}, t);
  }
}

// Runs the settings dialog with a single page and hands the script both windows: the page for its
// controls, the dialog for OK and Cancel. The hook belongs to the caller, so the messages can
// still be read after the dialog has closed.
void RunOptions(CRuntimeClass* pClass, UINT idd, AfxTestHook& hook, std::function<int(CWnd* page, CDialog* dlg)> script) {
  CSettingsDialog dlg;
  dlg.AddPage(pClass, "既定値の設定", idd);
  hook.AnswerDialog(CSettingsDialog::IDD, [&](CDialog* d) {
    CWnd* page = static_cast<CSettingsDialog*>(d)->GetPage(0)->pWnd;
    return script(page, d);
  });
  dlg.DoModal();
}

TEST(DefaultValues, OkStoresWhatThePageShowsAndCancelNothing) {
  // The same steps run twice and differ only in the closing button. Whatever the Cancel run
  // changes in the document is therefore an error.
  for (bool ok : {true, false}) {
    DocFrame frame("VOLTRA");
    DefineCombos(frame);
    frame.doc.enable = 1;
    frame.doc.options["MeetMaker"] = "発注者";
    frame.doc.options["MeetSubmit"] = "どこか";  // not in the list
    frame.doc.options["DrawsDrawer"] = "山田";
    frame.doc.options["DrawfScale"] = "1:500";
    AfxTestHook hook;
    RunOptions(RUNTIME_CLASS(CMeetOp), CMeetOp::IDD, hook, [&](CWnd* page, CDialog* dlg) {
      EXPECT_EQ(Text(page, 12059), "発注者");
      // The stored text is not among the entries, so nothing is selected. OK then stores this
      // empty selection over どこか, while Cancel keeps it.
      EXPECT_EQ(page->SendDlgItemMessage(12060, CB_GETCURSEL), CB_ERR);
      EXPECT_EQ(Text(page, 25121), "山田");
      EXPECT_TRUE(page->GetDlgItem(25119)->IsWindowEnabled());
      // Clearing the switch disables every value control.
      AfxTestHook::Click(page, 12042);
      for (UINT id : {12059u, 12060u, 25118u, 25119u, 25121u, 25122u, 25123u, 25086u})
        EXPECT_FALSE(page->GetDlgItem(id)->IsWindowEnabled()) << id;
      // The control is disabled by now, but its text is stored by OK like that of the others. The
      // switch is saved separately and does not hold values back.
      AfxTestHook::SetText(page, 25123, "佐藤");
      return AfxTestHook::Click(dlg, ok ? IDOK : IDCANCEL);
    });
    EXPECT_EQ(frame.doc.enable, ok ? 0 : 1);
    EXPECT_EQ(frame.doc.Opt("MeetMaker"), CString("発注者"));
    EXPECT_EQ(frame.doc.Opt("MeetSubmit"), CString(ok ? "" : "どこか"));
    EXPECT_EQ(frame.doc.Opt("DrawfDrawer"), CString(ok ? "佐藤" : ""));
    EXPECT_EQ(frame.doc.Opt("DrawfScale"), CString("1:500"));
  }
}

TEST(DefaultValues, TheWorkTypeOfDrawingsIsChosenAndDeleted) {
  struct Case {
    const char* code;
    // Whether choosing the number 700 brings up one message box. The standard decides: TERRAK
    // shows it, MEKAN16 does not.
    bool message;
  } cases[] = {{"TERRAK", true}, {"MEKAN16", false}};
  for (const Case& c : cases) {
    DocFrame frame(c.code);
    ProgramDir dir;
    // The list has no groups, so the work type dialog can be answered only by entering the number
    // and the summary by hand.
    dir.Write("MastSet/contype.cfg", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<contype/>\n");
    frame.doc.options["DrawsConKindNum"] = "1";
    frame.doc.options["DrawsConKind"] = "道路改良";
    AfxTestHook hook;
    // Registered before the settings dialog runs, because this dialog is opened from inside its
    // page by button 25164. The ids 25158 and 25159 exist on both windows: here they are the
    // dialog's edits, further down those of the page.
    hook.AnswerDialog(25119, [&](CDialog* d) {
      AfxTestHook::Click(d, 25176);
      AfxTestHook::SetText(d, 25158, "700");
      AfxTestHook::SetText(d, 25159, "独自の工種");
      return AfxTestHook::Click(d, IDOK);
    });
    RunOptions(RUNTIME_CLASS(CMeet16Op), CMeet16Op::IDD, hook, [&](CWnd* page, CDialog* dlg) {
      EXPECT_EQ(Text(page, 25159), "道路改良");
      AfxTestHook::Click(page, 25164);
      EXPECT_EQ(Text(page, 25160), "700");
      EXPECT_EQ(Text(page, 25161), "独自の工種");
      // Clears the first pair, the one for DrawsConKind, and must leave the 700 just chosen for
      // the second pair.
      AfxTestHook::Click(page, 25165);
      EXPECT_EQ(Text(page, 25158), "");
      // Without the switch the choices are off, the deletions not.
      AfxTestHook::Click(page, 12042);
      EXPECT_FALSE(page->GetDlgItem(25163)->IsWindowEnabled());
      EXPECT_TRUE(page->GetDlgItem(25165)->IsWindowEnabled());
      return AfxTestHook::Click(dlg, IDOK);
    });
    int boxes = 0;
    for (const AfxShownRecord& r : hook.Shown())
      if (r.kind == AfxShownRecord::MessageBox) {
        ++boxes;
        EXPECT_EQ(r.icon, (UINT)MB_ICONINFORMATION);
      }
    EXPECT_EQ(boxes, c.message ? 1 : 0) << c.code;
    // Both pairs are stored although the switch was cleared before OK: the chosen one with its new
    // values, the deleted one as empty text.
    EXPECT_EQ(frame.doc.Opt("DrawfConKindNum"), CString("700"));
    EXPECT_EQ(frame.doc.Opt("DrawsConKind"), CString(""));
  }
}

// ---- Meeting record links ----------------------------------------------------------------

// A binder of four records: A (current), B, C, D. A's lower record is C;
// B's upper record is D.
struct Binder {
  // The root owns the whole tree. The pointers in rec lead into it and are valid only as long as
  // the binder exists.
  std::unique_ptr<CNodeOb> root{El(nullptr, "打合せ簿")};
  CNodeOb* rec[4];
  Binder() {
    const char* names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
      CString no, folder;
      no.Format("%d", i + 1);
      folder.Format("f%s", names[i]);
      rec[i] = El(root.get(), "打合せ簿情報", {{"folder_name", folder}, {"no", no}});
      El(rec[i], "打合せ簿名称", {}, names[i]);
      El(rec[i], "シリアル番号");
    }
    // Links name the other record by its folder name, not by its number. No record has the folder
    // fX, so B's lower link leads nowhere.
    rec[0]->GetChild("シリアル番号")->AddAtt("下位打合せ簿シリアル番号", "fC");
    rec[1]->GetChild("シリアル番号")->AddAtt("上位打合せ簿シリアル番号", "fD");
    rec[1]->GetChild("シリアル番号")->AddAtt("下位打合せ簿シリアル番号", "fX");
  }
  static std::string Link(CNodeOb* r, const char* att) {
    CString s;
    r->GetChild("シリアル番号")->GetAttValue(CString(att), &s);
    return std::string(s);
  }
};

// Reads the four columns by index: name, No, upper record, lower record.
std::vector<std::string> Row(CListCtrl* list, int row) {
  std::vector<std::string> v;
  for (int c = 0; c < 4; ++c) v.push_back(std::string(list->GetItemText(row, c)));
  return v;
}

TEST(MeetLink, TheUpperRecordIsChosenAndBothRecordsAreLinked) {
  Binder b;
  AfxTestHook hook;
  hook.AnswerDialog(CMeetSelectDlg::IDD, [&](CDialog* d) {
    auto* list = static_cast<CListCtrl*>(d->GetDlgItem(25147));
    EXPECT_EQ(list->GetItemCount(), 2);  // not A itself, not its lower record C
    // The links appear as the numbers of the records they lead to: fD becomes 4, the No of D, and
    // fX, which matches no folder, becomes an empty text.
    EXPECT_EQ(Row(list, 0), (std::vector<std::string>{"B", "2", "4", ""}));
    EXPECT_EQ(Row(list, 1), (std::vector<std::string>{"D", "4", "", ""}));
    int order[4] = {};
    EXPECT_TRUE(list->GetColumnOrderArray(order, 4));
    EXPECT_EQ(std::vector<int>(order, order + 4), (std::vector<int>{1, 0, 2, 3})) << "\"No\" shown first";
    AfxTestHook::Click(d, IDOK);  // nothing selected: stays open
    list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    return AfxTestHook::Click(d, IDOK);
  });
  CMeetSelectDlg dlg(b.rec[0], CMeetSelectDlg::kUpper);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetSelectNode(), b.rec[1]);
  // One choice writes two links: B becomes the upper record of A, and A the lower record of B in
  // place of fX. The links in the other direction, fC and fD, stay as they were.
  EXPECT_EQ(Binder::Link(b.rec[0], "上位打合せ簿シリアル番号"), "fB");
  EXPECT_EQ(Binder::Link(b.rec[0], "下位打合せ簿シリアル番号"), "fC");
  EXPECT_EQ(Binder::Link(b.rec[1], "下位打合せ簿シリアル番号"), "fA");
  EXPECT_EQ(Binder::Link(b.rec[1], "上位打合せ簿シリアル番号"), "fD");
  ASSERT_NE(hook.Last(), nullptr);
}

TEST(MeetLink, ALowerRecordWithoutSerialNodeAndAnEmptyBinder) {
  Binder b;
  // D has no node to hold a link. It must still be listed and be chosen without an error.
  b.rec[3]->DelChild(b.rec[3]->GetChild("シリアル番号"), 1);
  AfxTestHook hook;
  hook.AnswerDialog(CMeetSelectDlg::IDD, [&](CDialog* d) {
    auto* list = static_cast<CListCtrl*>(d->GetDlgItem(25147));
    // In the lower-record dialog A's upper record (none) hides nothing.
    EXPECT_EQ(list->GetItemCount(), 3);
    list->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    NMHDR nm = {list->GetSafeHwnd(), 25147, (UINT)NM_DBLCLK};
    d->SendMessage(WM_NOTIFY, 25147, (LPARAM)&nm);
    return -1;
  });
  CMeetSelectDlg dlg(b.rec[0], CMeetSelectDlg::kLower);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetSelectNode(), b.rec[3]);
  // The new choice replaces the earlier link to C.
  EXPECT_EQ(Binder::Link(b.rec[0], "下位打合せ簿シリアル番号"), "fD");

  std::unique_ptr<CNodeOb> alone(El(nullptr, "打合せ簿"));
  CNodeOb* only = El(alone.get(), "打合せ簿情報", {{"folder_name", "f1"}, {"no", "1"}});
  hook.AnswerDialog(CMeetSelectDlg::IDD, [&](CDialog* d) {
    EXPECT_EQ(static_cast<CListCtrl*>(d->GetDlgItem(25147))->GetItemCount(), 0);
    // With nothing to select, OK leaves the dialog open, and only Cancel ends it. The selected
    // node then stays null.
    EXPECT_EQ(AfxTestHook::Click(d, IDOK), -1);
    return IDCANCEL;
  });
  CMeetSelectDlg single(only, CMeetSelectDlg::kUpper);
  EXPECT_EQ(single.DoModal(), IDCANCEL);
  EXPECT_EQ(single.GetSelectNode(), nullptr);
}

}  // namespace
