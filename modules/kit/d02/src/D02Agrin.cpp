// The agricultural module's own ways: 特別仕様書 in place of 特記仕様書,
// the 02N folder XMLs, the storage-place name of its drawings, its meeting
// types, and the repair of its 特記仕様書.
#include "D02Module.h"

#include "NodeOb.h"

namespace d02 {

namespace {
const char* const kMeetTypes[] = {"指示", "承諾", "協議", "提出", "報告", "通知", nullptr};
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
