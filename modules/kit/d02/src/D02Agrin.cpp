// The agricultural module's own ways: 特別仕様書 in place of 特記仕様書,
// the 02N folder XMLs, the storage-place name of its drawings and their
// view, its meeting types, the repair of its 特記仕様書, the OTHRS folder of
// its completion drawings and its add-file folder rows.
#include "D02Module.h"

#include "D02ItemViews.h"
#include "NodeOb.h"

namespace d02 {

namespace {
const char* const kMeetTypes[] = {"指示", "承諾", "協議", "提出", "報告", "通知", nullptr};
// The file-place rows: no 提示 or 段階確認書 row (their keys stay in the
// option file).
const char* const kPlaceRows[][2] = {
    {"発注図面", "drawings"},        {"発注図面 - 特別仕様書", "spec"},     {"打合せ簿", "meet"},
    {"打合せ簿 - 指示", "instruct"}, {"打合せ簿 - 承諾", "assent"},         {"打合せ簿 - 協議", "confer"},
    {"打合せ簿 - 提出", "submit"},   {"打合せ簿 - 報告", "report"},         {"打合せ簿 - 通知", "notice"},
    {"施工計画書", "plan"},          {"完成図面", "drawingf"},              {"その他資料", "othrs"},
    {"その他資料 - 工事履行報告書", "constreport"}, {nullptr, nullptr}};
const char* const kOthrsTabs[][2] = {{"工事履行報告書", "constreport"}, {nullptr, nullptr}};
CRuntimeClass* DrawingView() { return RUNTIME_CLASS(CD02OwnPlaceDrawingView); }
}  // namespace

extern const Own kAgrinOwn;
const Own kAgrinOwn = {
    "成果物保存場所",  // drawKeepPlace
    kMeetTypes,        // meetTypes
    1,                 // variant02N
    nullptr,           // binderItemType
    0,                 // newFileLayout
    nullptr,           // othrsKinds
    nullptr,           // othrsPrefixes
    nullptr,           // folderKeys
    1,                 // binderRepairDropsNames
    1,                 // othrsFolder
    kPlaceRows,        // placeRows
    0,                 // placesLast
    kOthrsTabs,        // othrsTabs
    DrawingView,       // drawingView
};

int RepairSpecDroppingNames(CNodeOb* pTree, const D02Module& m, const CString& strItem) {
  CNodeOb* pList = pTree ? pTree->GetChildByPath("dlvdata\\完成図書データ") : nullptr;
  CNodeOb* pBinder = pList ? pList->GetChild(SpecBinder(m)) : nullptr;
  if (!pBinder) return 0;
  static const char* const kDropped[] = {"図面名",   "図面ファイル名", "作成者名",   "図面ファイル作成ソフトウェア名",
                                         "図面尺度", "図面番号",       "場所情報",   "基準点情報",
                                         "その他",   "出力ファイル名の設定"};
  int n = 0;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pItem = pBinder->GetChild(i);
    if (pItem->EleName() != strItem) continue;
    for (const char* name : kDropped)
      while (CNodeOb* p = pItem->GetChild(name)) pItem->DelChild(p, 1);
    CString no;
    no.Format("%d", ++n);
    pItem->DelAtt(CString("no"), 1);
    pItem->AddAtt(CString("no"), no);
  }
  return 1;
}

}  // namespace d02
