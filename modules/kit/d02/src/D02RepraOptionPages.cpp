// The options dialog of the building repair works module.
#include <vector>

#include "D02RepraDoc.h"
#include "D02RepraFrame.h"
#include "KitOptionPages.h"

namespace repra {

std::vector<CFilePlcOp::Place> OptionPlaces(COptionRepra& o) {
  return {
      {"施工計画書", &o.m_strPlanPath},         {"工程表", &o.m_strSchedulePath},
      {"打合せ簿", &o.m_strMeetPath},           {"機材関係資料", &o.m_strMaterialPath},
      {"施工関係資料", &o.m_strProcessPath},    {"検査関係資料", &o.m_strInspectPath},
      {"発生材関係資料", &o.m_strSalvagePath},  {"完成図", &o.m_strDrawfPath},
      {"保全に関する資料", &o.m_strMaintPath},  {"その他資料", &o.m_strOthrsPath},
  };
}

// The pages in the dialog's order; the default-values pages join when the
// module's item views register them.
int RunOptionDialog(CWnd* pParent, const std::vector<kit::OptionPage>& defaults) {
  COptionRepra& o = Options();
  CFilePlcOp::SetPlaces(OptionPlaces(o), &o.m_bEnablePath);
  std::vector<kit::OptionPage> pages = {kit::FileVerPage()};
  pages.insert(pages.end(), defaults.begin(), defaults.end());
  pages.push_back(kit::PlacePage());
  pages.push_back(kit::SettingPage());
  return kit::RunOptionDialog(pParent, pages);
}

}  // namespace repra
