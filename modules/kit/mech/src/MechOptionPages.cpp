// The options dialog of the mechanical-works family: the shared pages
// with the family's default-values page and its folder rows.
#include "MechOptionPages.h"

#include "BaseDoc.h"
#include "MechOption.h"
#include "widgets/SettingsDialog.h"

// ---- 既定値の設定 ------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMechDefaultsOp, CMeetOpBase)

CMechDefaultsOp::CMechDefaultsOp() : CMeetOpBase(IDD, false) {}
CMechDefaultsOp::~CMechDefaultsOp() = default;

// A stored value selects the list item of the same text, letter case aside.
BOOL CMechDefaultsOp::OnInitDialog() {
  // The base runs first because the list boxes must exist and hold their items before a stored
  // value can be looked up in them.
  CMeetOpBase::OnInitDialog();
  CBaseDoc* pDoc = GetDoc();
  if (!pDoc) return TRUE;
  struct {
    CComboBox* box;
    CString value;
  } lists[] = {{&m_cmbMaker, pDoc->GetMeetMaker()},
               {&m_cmbSubmit, pDoc->GetMeetSubmit()},
               {&m_cmbMeetType, pDoc->GetMeetType()},
               {&m_cmbOthrsType, pDoc->GetOthrsType()}};
  for (auto& l : lists) {
    // Clears the selection first, so an empty stored value shows as no choice. FindStringExact
    // gives -1 for a text that is not in the list, and SetCurSel(-1) again leaves the box without
    // a selection.
    l.box->SetCurSel(-1);
    if (!l.value.IsEmpty()) l.box->SetCurSel(l.box->FindStringExact(-1, l.value));
  }
  return TRUE;
}

// ---- The dialog ------------------------------------------------------------------------------------

namespace mech {

namespace {

// The rows of the folder page, each with its folder in the options.
std::vector<CFilePlcOp::Place> Places(CMechOption& o) {
  // The rows carry pointers to the members themselves, so a folder set through a row lands
  // directly in the options. The object passed in must therefore outlive the page; the one from
  // Options does. The rows follow the order of the folder keys in CMechOption, and a new folder
  // setting needs a row here to be shown.
  return {
      {"発注図面", &o.m_strDrawingsPath},
      {"発注図面 - 特記仕様書", &o.m_strSpecPath},
      {"打合せ簿", &o.m_strMeetPath},
      {"打合せ簿 - 指示", &o.m_strInstructPath},
      {"打合せ簿 - 承諾", &o.m_strAssentPath},
      {"打合せ簿 - 協議", &o.m_strConferPath},
      {"打合せ簿 - 提出", &o.m_strSubmitPath},
      {"打合せ簿 - 提示", &o.m_strBringPath},
      {"打合せ簿 - 報告", &o.m_strReportPath},
      {"打合せ簿 - 通知", &o.m_strNoticePath},
      {"施工計画書", &o.m_strPlanPath},
      {"B実施仕様書", &o.m_strBSpcPath},
      {"B計算書", &o.m_strBCheckPath},
      {"B施工図面", &o.m_strBInstPath},
      {"B機器図", &o.m_strBDevicePath},
      {"B施工管理記録書", &o.m_strBExamPath},
      {"B取扱説明書", &o.m_strBManualPath},
      {"D台帳", &o.m_strDLdrPath},
      {"D実施仕様書", &o.m_strDSpcPath},
      {"D計算書", &o.m_strDCheckPath},
      {"D施工図面", &o.m_strDDrawfPath},
      {"D機器図", &o.m_strDDevicePath},
      {"D施工管理記録書", &o.m_strDExamPath},
      {"D取扱説明書", &o.m_strDManualPath},
      {"その他資料", &o.m_strOthrsPath},
      {"その他資料 - 工事履行報告書", &o.m_strConstReportPath},
      {"その他資料 - 段階確認書", &o.m_strConfirmPath},
      {"その他資料 - その他", &o.m_strOthrsOthrPath},
  };
}

// The two orders hold the same four pages. The folder page is the one that moves: first for the
// agricultural module, third for the others.
std::vector<kit::OptionPage> PageOrder(const MechModule& module) {
  const kit::OptionPage defaults = {RUNTIME_CLASS(CMechDefaultsOp), "既定値の設定", CMechDefaultsOp::IDD,
                                    kit::kDefaultsInfo};
  // The agricultural module lists the folders first.
  if (&module == &Module(kAgrinMekan17)) return {kit::PlacePage(), kit::FileVerPage(), defaults, kit::SettingPage()};
  return {kit::FileVerPage(), defaults, kit::PlacePage(), kit::SettingPage()};
}

}  // namespace

// Adds the pages to a dialog that the caller owns and runs, whereas RunOptionDialog below leaves
// both to the kit.
void AddOptionPages(CSettingsDialog& dlg, const MechModule& module) {
  CMechOption& o = Options(module);
  // The rows and the enable switch are handed over by a static call, as the page entries carry a
  // runtime class and no module. They must be set for the right module before the folder page is
  // used.
  CFilePlcOp::SetPlaces(Places(o), &o.m_bEnablePath);
  for (const kit::OptionPage& p : PageOrder(module)) dlg.AddPage(p.cls, p.caption, p.id, nullptr, p.info);
}

int RunOptionDialog(CWnd* pParent, const MechModule& module) {
  CMechOption& o = Options(module);
  // Set again for this module, since an earlier dialog in the same process may have left the rows
  // of another one.
  CFilePlcOp::SetPlaces(Places(o), &o.m_bEnablePath);
  return kit::RunOptionDialog(pParent, PageOrder(module));
}

}  // namespace mech
