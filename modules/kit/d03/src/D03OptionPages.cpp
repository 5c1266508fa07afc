// The options dialog of the family.
#include "D03OptionPages.h"

#include "D03Option.h"
#include "MeetOptionDlg.h"

namespace d03 {

// The rows point straight at the members of o, so o must outlive them.
std::vector<CFilePlcOp::Place> OptionPlaces(const D03Module& module, CD03Option& o) {
  std::vector<CFilePlcOp::Place> rows = {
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
      {"完成図面", &o.m_strDrawingfPath},
      {"その他資料", &o.m_strOthrsPath},
      {"その他資料 - 工事履行報告書", &o.m_strConstReportPath},
      {"その他資料 - 段階確認書", &o.m_strConfirmPath},
  };
  // Added last and only for facility modules, the same condition under which the path is loaded
  // and saved.
  if (module.facility) rows.push_back({"設備図書", &o.m_strFacilityPath});
  return rows;
}

// The outer loop runs over the module's ids, so they set the page order, not the order of the
// array above. An id that matches no page is passed over.
std::vector<kit::OptionPage> OptionPages(const D03Module& module) {
  const kit::OptionPage defaults = {RUNTIME_CLASS(CMeet16Op), "既定値の設定", CMeet16Op::IDD, kit::kDefaultsInfo};
  const kit::OptionPage all[] = {kit::PlacePage(), kit::FileVerPage(), defaults, kit::SettingPage()};
  std::vector<kit::OptionPage> pages;
  for (UINT id : module.optionPages)
    for (const kit::OptionPage& p : all)
      if (p.id == id) pages.push_back(p);
  return pages;
}

int RunOptionDialog(CWnd* pParent, const D03Module& module) {
  CD03Option& o = Options(module);
  // Set before the dialog opens, since the places go to the page class itself rather than to a
  // page object. The module's own option object supplies both the paths and the enabling flag.
  CFilePlcOp::SetPlaces(OptionPlaces(module, o), &o.m_bEnablePath);
  return kit::RunOptionDialog(pParent, OptionPages(module));
}

}  // namespace d03
