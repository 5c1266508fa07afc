// A whole archive in the form the previous program wrote: every class, the
// binders in their order, item elements of rank 2, fields of rank 0.
#pragma once
#include "lgc_bytes.h"

namespace lgcfix {

// The order here is the order the fields go into the archive. Drawing and SpecEntry both loop over
// this list, so a name added or moved changes both kinds of entry.
inline const std::vector<std::string>& DrawNames() {
  static const std::vector<std::string> v = {"図面名", "図面ファイル名", "作成者名", "図面ファイル作成ソフトウェア名",
                                             "図面尺度", "図面番号"};
  return v;
}
inline const std::vector<std::string>& PlaceNames() {
  static const std::vector<std::string> v = {
      "起点側測点-n", "起点側測点-m", "終点側測点-n", "終点側測点-m", "起点側距離標-n", "起点側距離標-m",
      "終点側距離標-n", "終点側距離標-m", "西側境界座標経度", "東側境界座標経度", "北側境界座標緯度",
      "南側境界座標緯度", "平面直角座標系", "西側境界平面直角座標", "東側境界平面直角座標",
      "北側境界平面直角座標", "南側境界平面直角座標", "詳細住所"};
  return v;
}

// A drawing with every field; tag marks its texts.
inline void Drawing(LgcBytes& b, const std::string& tag) {
  b.New("CDrawFileInfo");
  b.Item("図面情報");
  // Only 図面名 gets a prefix: tag "D1" gives 図面D1 there and plain D1 in the other five fields.
  for (const auto& n : DrawNames()) b.Element(n, n == "図面名" ? "図面" + tag : tag);
  b.Element("file_path", "documents\\Dlv00012\\DRAWINGS\\" + tag + ".P21");
  b.New("CDrawPlaceInfo");
  b.Item("場所情報");
  // 300 characters do not fit a length held in one byte, so this field exercises long strings as
  // well.
  for (const auto& n : PlaceNames()) b.Element(n, n == "詳細住所" ? std::string(300, 'A') : "1");
  b.Record("CBasePointInfo", "基準点情報",
           {{"基準点情報緯度", "35"}, {"基準点情報経度", "139"}, {"基準点情報平面直角座標系番号", "9"},
            {"基準点情報平面直角座標X座標", "1.5"}, {"基準点情報平面直角座標Y座標", "2.5"}});
  // The three 予備 fields share one name, so only their order tells them apart; the reader numbers
  // them 1 to 3.
  b.Record("CDrawOther", "その他",
           {{"受注者説明文", "受注"}, {"発注者説明文", "発注"}, {"成果品保存場所", "棚"}, {"予備", "r1"},
            {"予備", "r2"}, {"予備", "r3"}});
  b.Record("COutDrawFile", "出力ファイル名の設定",
           {{"ライフサイクル", "Ｄ"}, {"整理番号", "7"}, {"図面種類", "PL"}, {"改定履歴", "Z"}});
}

// A 特記仕様書 entry as the writer leaves it once the reader has
// stripped it: empty drawing fields, its path, empty sub-objects.
inline void SpecEntry(LgcBytes& b, const std::string& path) {
  b.New("CDrawFileInfo");
  b.Item("図面情報");
  for (const auto& n : DrawNames()) b.Element(n, "");
  b.Element("file_path", path);
  // Each count is the item element plus the fields Drawing writes for that class: 18 place names +
  // 1 = 19, then 5 + 1, 6 + 1 and 4 + 1.
  b.Empty("CDrawPlaceInfo", 19);
  b.Empty("CBasePointInfo", 6);
  b.Empty("CDrawOther", 7);
  b.Empty("COutDrawFile", 5);
}

inline void OrgFile(LgcBytes& b, const std::string& binder, const std::string& file) {
  b.New("COrgFileInfo");
  b.Item("オリジナルファイル情報");
  // The binder's name goes before the first two field names only; the last two are the same in
  // every binder.
  b.Element(binder + "オリジナルファイル名", file);
  b.Element(binder + "オリジナルファイル作成ソフトバージョン情報", "Editor 1.0");
  b.Element("オリジナルファイル内容", "内容");
  b.Element("file_path", "documents\\Dlv00012\\" + file);
}

inline void Other(LgcBytes& b, const std::string& tag) {
  b.Record("COther", "その他",
           {{"請負者説明文", tag}, {"発注者説明文", ""}, {"予備", "a"}, {"予備", "b"}, {"予備", "c"}});
}

// Returns the index of the meeting's own record, which Archive needs to refer back to it.
inline uint32_t Meeting(LgcBytes& b, int i, bool withFile) {
  std::string n = std::to_string(i);
  uint32_t index = b.Record("CMeetData", "打合せ簿情報",
           {{"シリアル番号", n}, {"打合せ簿種類", "指示"}, {"打合せ簿名称", "協議" + n}, {"管理区分", "1"},
            {"打合せ簿番号", n}, {"作成者", "監督"}, {"提出先", "発注者"}, {"発行日付", "20240102"},
            {"受理日付", "20240103"}, {"完了日付", "20240104"}});
  // The count is written even when it is 0, and must equal the number of OrgFile calls before
  // Other.
  b.Array(withFile ? 1 : 0);
  if (withFile) OrgFile(b, "打合せ簿", "meet" + n + ".doc");
  Other(b, "meet" + n);
  return index;
}

struct Options {
  std::string prefix;      // "％", "＊" or ""
  std::string conName = "テスト工事";
  int meetings = 3;
  bool orderDraw = true;   // the ordered drawings binder
  int lateOthers = 1;      // other documents (a class first seen last)
  bool backRef = false;    // the first meeting once more, by reference
};

inline std::string Archive(const Options& o = Options()) {
  LgcBytes b;
  b.New("CDataManage");
  b.New("CConstData");
  // Must match the binders written below: four fixed ones, plus the ordered drawings when
  // orderDraw is set.
  b.Array(o.orderDraw ? 5 : 4);
  if (o.orderDraw) {
    b.New("COrderDraw");
    b.Item("発注図面");
    // The 特記仕様書 binder is itself an entry here, so it and drawing D1 make two.
    b.Array(2);
    b.New("CSpecialMethod");
    b.Item("特記仕様書");
    b.Array(1);
    SpecEntry(b, "documents\\Dlv00012\\SPEC\\spec1.pdf");
    Drawing(b, "D1");
  }
  b.New("CMeetBook");
  b.Item("打合せ簿");
  // The back reference takes a place in the array too: three meetings with backRef give 4.
  b.Array((uint32_t)o.meetings + (o.backRef ? 1 : 0));
  uint32_t first = 0;
  for (int i = 0; i < o.meetings; ++i) {
    uint32_t index = Meeting(b, i, i == 0);
    // Stays 0 when there are no meetings, so backRef needs at least one.
    if (i == 0) first = index;
  }
  if (o.backRef) b.Ref(first);
  b.New("CWorkPlan");
  b.Item("施工計画書");
  b.Array(1);
  b.Record("CPlanData", "施工計画書情報", {{"シリアル番号", "1"}, {"施工計画書名称", "計画"}});
  b.Array(1);
  OrgFile(b, "施工計画書", "plan.doc");
  Other(b, "plan");
  b.New("CCompleteDraw");
  b.Item("完成図面");
  b.Array(1);
  Drawing(b, "F1");
  b.New("COtherPaper");
  b.Item("その他資料");
  b.Array((uint32_t)o.lateOthers);
  for (int i = 0; i < o.lateOthers; ++i) {
    b.Record("COtherData", "その他資料情報",
             {{"シリアル番号", std::to_string(i)}, {"資料名", "資料"}, {"その他資料種類", "写真"}, {"保管場所", "棚"}});
    b.Array(0);
    Other(b, "othrs");
  }
  // Prefix and name form one string at the end: "＊" with the default name gives ＊テスト工事.
  b.Str(o.prefix + o.conName);
  return b.bytes;
}

}  // namespace lgcfix
