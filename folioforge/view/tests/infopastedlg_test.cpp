// The information paste dialogs: choosing and ordering items, corrected line
// counts, the gap radios and the choices kept per business kind, and the
// preview window that can be closed by its own button and opened again.
#include <afxtesthook.h>
#include <afxwin.h>
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>

#include <functional>
#include <string>
#include <vector>

#include "AlbumState.h"
#include "InfoPasteDlg.h"
#include "PhotoLock.h"

namespace {

const std::vector<CString> kFields = {"撮影日", "工種", "種別", "細別"};

void SelectList(CDialog* d, CListBox& list, UINT id, std::vector<int> rows) {
  if (list.GetCount()) list.SelItemRange(FALSE, 0, list.GetCount() - 1);
  for (int r : rows) list.SetSel(r, TRUE);
  d->SendMessage(WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), (LPARAM)list.GetSafeHwnd());
}

std::vector<std::string> Texts(CListBox& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString s;
    list.GetText(i, s);
    out.push_back((LPCSTR)s);
  }
  return out;
}

// Runs a paste dialog for a business kind; the script returns the button
// that ends it.
int RunPaste(BOOL bConstruction, int kind, const std::function<int(CInfoPasteDlg*)>& script,
             PasteSettings* pOut = nullptr) {
  AfxTestHook hook;
  hook.AnswerDialog(bConstruction ? 1563 : 1564, [&](CDialog* dlg) {
    int r = script((CInfoPasteDlg*)dlg);
    return r == -1 ? AfxTestHook::Click(dlg, IDCANCEL) : r;
  });
  CInfoPasteDlg dlg(bConstruction, nullptr);
  dlg.m_fields = kFields;
  dlg.m_fieldsGiven = TRUE;
  dlg.m_businessKind = kind;
  int r = (int)dlg.DoModal();
  if (pOut) *pOut = dlg.m_settings;
  return r;
}

CString Stored(const char* key) { return AfxGetApp()->GetProfileString("Env", key, "<none>"); }

TEST(InfoPasteDialog, ItemsChosenCorrectedAndKeptPerBusinessKind) {
  AfxGetApp()->WriteProfileString("Env", "PicListCount01", "0");
  AfxGetApp()->WriteProfileString("Env", "PicListCount02", "0");
  std::vector<std::string> twice, afterInsert, corrected;
  std::string shownLow, shownHigh, sizeShown;
  bool narrowAtStart = false;
  PasteSettings out;
  int r = RunPaste(FALSE, 1, [&](CInfoPasteDlg* d) {
    narrowAtStart = d->IsDlgButtonChecked(1170) != 0;  // stored default: narrow
    // The same field twice gives two items.
    SelectList(d, d->m_fieldList, 1169, {1});
    AfxTestHook::Click(d, 1003);
    AfxTestHook::Click(d, 1003);
    twice = Texts(d->m_items);
    // Insert needs a chosen entry to insert at.
    SelectList(d, d->m_items, 1178, {});
    SelectList(d, d->m_fieldList, 1169, {2});
    AfxTestHook::Click(d, 1000);
    afterInsert = Texts(d->m_items);
    // Line counts outside 1..20 are corrected in the field and the entry.
    SelectList(d, d->m_items, 1178, {0});
    auto type = [d](UINT id, const char* text, UINT code) {
      AfxTestHook::SetText(d, id, text);
      d->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)d->GetDlgItem(id)->GetSafeHwnd());
      return AfxTestHook::GetText(d, id);
    };
    shownLow = type(1006, "0", EN_CHANGE);
    shownHigh = type(1006, "25", EN_CHANGE);
    corrected = Texts(d->m_items);
    sizeShown = type(1201, "70000", CBN_EDITCHANGE);
    AfxTestHook::Click(d, 1172);  // wide
    AfxTestHook::Click(d, 1240);  // item names
    return AfxTestHook::Click(d, IDOK);
  }, &out);
  EXPECT_EQ(r, IDOK);
  EXPECT_TRUE(narrowAtStart);
  EXPECT_EQ(twice, (std::vector<std::string>{"工種 (1)", "工種 (1)"}));
  EXPECT_EQ(afterInsert, twice);
  EXPECT_EQ(shownLow, "1");
  EXPECT_EQ(shownHigh, "20");
  EXPECT_EQ(corrected, (std::vector<std::string>{"工種 (20)", "工種 (1)"}));
  EXPECT_EQ(sizeShown, "65535");
  EXPECT_EQ(out.format.size, 65535);
  ASSERT_EQ(out.items.size(), 2u);
  EXPECT_EQ(out.items[0].field, "工種");
  EXPECT_EQ(out.items[0].lines, 20);
  EXPECT_EQ(out.gap, PASTE_GAP_WIDE);
  EXPECT_TRUE(out.itemNames);
  EXPECT_EQ(Stored("PicSpace"), "2");
  EXPECT_EQ(Stored("PicListCount01"), "2");

  // Another business kind starts empty; the first one gets its items back.
  std::vector<std::string> kind2, kind1;
  bool wideChecked = false;
  RunPaste(FALSE, 2, [&](CInfoPasteDlg* d) {
    kind2 = Texts(d->m_items);
    return -1;
  });
  RunPaste(FALSE, 1, [&](CInfoPasteDlg* d) {
    kind1 = Texts(d->m_items);
    wideChecked = d->IsDlgButtonChecked(1172) != 0;
    return -1;
  });
  EXPECT_TRUE(kind2.empty());
  EXPECT_EQ(kind1, corrected);
  EXPECT_TRUE(wideChecked);
}

TEST(InfoPasteDialog, GapCodesClearQuestionAndCancelStillStores) {
  AfxGetApp()->WriteProfileString("Env", "ConstSpace", "0");
  AfxGetApp()->WriteProfileString("Env", "ConstListCount05", "0");
  bool normal = false;
  std::vector<std::string> afterNo, afterYes;
  RunPaste(TRUE, 5, [&](CInfoPasteDlg* d) {
    normal = d->IsDlgButtonChecked(1171) != 0;
    SelectList(d, d->m_fieldList, 1169, {0, 3});
    AfxTestHook::Click(d, 1003);
    {
      AfxTestHook hook;
      hook.AnswerMessageBox(IDNO, "選択した工事情報をすべて削除します。");
      AfxTestHook::Click(d, 1207);
    }
    afterNo = Texts(d->m_items);
    AfxTestHook::Click(d, 1170);  // narrow
    return -1;                     // cancel
  });
  EXPECT_TRUE(normal);
  EXPECT_EQ(afterNo, (std::vector<std::string>{"撮影日 (1)", "細別 (1)"}));
  // Settings are written after Cancel too.
  EXPECT_EQ(Stored("ConstSpace"), "1");
  EXPECT_EQ(Stored("ConstListCount05"), "2");
  RunPaste(TRUE, 5, [&](CInfoPasteDlg* d) {
    AfxTestHook hook;
    hook.AnswerMessageBox(IDYES, "選択した工事情報をすべて削除します。");
    AfxTestHook::Click(d, 1207);
    afterYes = Texts(d->m_items);
    return -1;
  });
  EXPECT_TRUE(afterYes.empty());
}

int OpenAny(long, long) { return 1; }
int OpenGuid(const char* guid) { return std::string(guid) == "{P}" ? 1 : 0; }
void CloseAny() {}
const PicSyncBackend kPhotoP = {OpenAny, OpenGuid, CloseAny};

TEST(InfoPasteDialog, PreviewClosedByItsOwnButtonOpensAgain) {
  AfxGetApp()->WriteProfileString("Env", "PicItem", "0");  // values only
  SetPicSyncBackend(&kPhotoP);
  CPictureObject photo(0);
  photo.m_photoKey = "{P}";
  bool open = false, goneByCheck = false, goneByItself = false, reopened = false;
  int texts = -1, withoutPhoto = -1, painted = -1;
  COLORREF centre = 0;
  AfxTestHook hook;
  hook.AnswerDialog(1564, [&](CDialog* dlg) {
    CInfoPasteDlg* d = (CInfoPasteDlg*)dlg;
    SelectList(d, d->m_fieldList, 1169, {0, 1});
    AfxTestHook::Click(d, 1003);
    AfxTestHook::Click(d, 1216);
    open = d->m_pPreview && ::IsWindow(d->m_pPreview->GetSafeHwnd());
    if (open) {
      CInfoPastePreviewDlg* p = d->m_pPreview;
      p->m_picPreview.DrawPreview(nullptr, &photo, p->m_settings);
      texts = p->m_picPreview.m_lastTexts;
      p->m_picPreview.DrawPreview(nullptr, nullptr, p->m_settings);
      withoutPhoto = p->m_picPreview.m_lastTexts;
      // The control's own painting draws the photo's table.
      p->m_photo = [&photo]() { return &photo; };
      p->m_picPreview.SendMessage(WM_PAINT);
      painted = p->m_picPreview.m_lastTexts;
      CRect r;
      p->m_picPreview.GetClientRect(&r);
      CClientDC dc(&p->m_picPreview);
      centre = dc.GetPixel(r.CenterPoint().x, r.CenterPoint().y) & 0xFFFFFF;
    }
    AfxTestHook::Click(d, 1216);
    goneByCheck = d->m_pPreview == nullptr;
    AfxTestHook::Click(d, 1216);
    if (d->m_pPreview) AfxTestHook::Click(d->m_pPreview, IDOK);
    goneByItself = d->m_pPreview == nullptr && !d->IsDlgButtonChecked(1216);
    AfxTestHook::Click(d, 1216);
    reopened = d->m_pPreview && ::IsWindow(d->m_pPreview->GetSafeHwnd());
    return AfxTestHook::Click(d, IDCANCEL);
  });
  CInfoPasteDlg dlg(FALSE, nullptr);
  dlg.m_fields = kFields;
  dlg.m_fieldsGiven = TRUE;
  dlg.m_businessKind = 9;
  dlg.m_columns = 1;
  dlg.m_rows = 3;
  dlg.DoModal();
  SetPicSyncBackend(nullptr);
  EXPECT_TRUE(open);
  EXPECT_EQ(texts, 2);
  EXPECT_EQ(withoutPhoto, 0);
  EXPECT_EQ(painted, 2);
  EXPECT_NE(centre, ::GetSysColor(COLOR_BTNFACE) & 0xFFFFFF) << std::hex << centre;  // the card, not the control
  EXPECT_TRUE(goneByCheck);
  EXPECT_TRUE(goneByItself);
  EXPECT_TRUE(reopened);
  // The preview was shown when the dialog closed.
  EXPECT_EQ(Stored("PicPreview"), "1");
  AfxGetApp()->WriteProfileString("Env", "PicPreview", "0");
}

// The two colour buttons open the colour dialog with the custom colours
// every colour dialog of the program shares, and a custom colour made there
// is kept for the others. The real dialog runs (no test hook); a timer in
// its loop reads and changes its custom colours and cancels it.
TEST(InfoPasteDialog, ColourPickersShareTheProgramsCustomColours) {
  CInfoPasteDlg dlg(FALSE, nullptr);
  dlg.m_fields = kFields;
  dlg.m_fieldsGiven = TRUE;
  dlg.m_businessKind = 3;
  ASSERT_TRUE(dlg.Create(CInfoPasteDlg::IDD_PHOTO, nullptr));
  AlbumState& st = GetAlbumState();
  const AlbumState saved = st;
  for (UINT button : {1012u, 1014u}) {
    st.customColors[3] = RGB(10, 20, (int)button % 256);
    QColor offered;
    bool shown = false;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
      if (!box) return;
      timer.stop();
      shown = true;
      offered = QColorDialog::customColor(3);
      QColorDialog::setCustomColor(5, QColor(1, 2, 3));
      box->reject();
    });
    timer.start();
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), (LPARAM)dlg.GetDlgItem(button)->GetSafeHwnd());
    timer.stop();
    ASSERT_TRUE(shown) << button;
    EXPECT_EQ(offered, QColor(10, 20, (int)button % 256)) << button;
    EXPECT_EQ(st.customColors[5], RGB(1, 2, 3)) << button;
    st.customColors[5] = RGB(255, 255, 255);
  }
  st = saved;
  dlg.DestroyWindow();
}

}  // namespace
