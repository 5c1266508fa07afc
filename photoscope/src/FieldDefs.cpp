// Field tables of the photo delivery standards: every item with its
// requirement level, shown as ◎ (required), ○ (conditional) or △ (optional).
#include "DeliveryData.h"

#include <cstring>

namespace {

// These numbers are what the rows store in level and what RequirementMark switches on, so a new
// value needs its own case there or its mark comes out empty.
enum { kOpt = 0, kCond = 1, kReq = 2 };

// A row whose level is the same for every format kind, and one whose levels
// differ (others, kinds 8 and 9, kind 10).
#define ROW(n, lv) {n, n, 0, 0, 1, {lv, lv, lv}}
// The default level comes second in the arguments but is stored last, because RequirementMark
// reads level[0] for kinds 8 and 9, level[1] for kind 10 and level[2] for the rest. 施設名称 with
// (kCond, kCond, kReq) is stored as {1, 2, 1}, so kind 10 alone shows ◎.
#define ROW3(n, def, k89, k10) {n, n, 0, 0, 1, {k89, k10, def}}
// The null name is the end mark that Count and Find stop at; a table without this row would be
// read past its end.
#define END {nullptr, nullptr, 0, 0, 0, {0, 0, 0}}

const CFieldDef kOldHeader[] = {
    ROW("DTDバージョン", kReq), ROW("写真フォルダ名", kReq), ROW("参考図フォルダ名", kReq),
    ROW("媒体情報予備", kCond), ROW("ソフトウェア名", kCond), ROW("バージョン情報", kCond),
    ROW("メーカ名", kCond), ROW("メーカ連絡先", kCond), ROW("ソフトメーカ用TAG", kOpt),
    ROW("工事名称", kReq), ROW("発注年度", kReq), ROW("工事番号", kReq), ROW("河川路線名等", kCond),
    ROW("工事箇所", kReq), ROW("工期開始日", kReq), ROW("工期終了日", kReq), ROW("発注者-大分類", kReq),
    ROW("発注者-中分類", kCond), ROW("発注者-小分類", kCond), ROW("発注者コード", kReq),
    ROW("請負者名", kReq), ROW("請負者コード", kCond), ROW("発注者備考", kOpt), ROW("請負者備考", kOpt),
    END};

const CFieldDef kOldPhoto[] = {
    ROW("シリアル番号", kReq), ROW("写真ファイル名", kReq), ROW("写真タイトル", kReq),
    ROW("写真整理フラグ", kCond), ROW("写真ファイル情報予備", kOpt), ROW("メディア番号", kReq),
    ROW("写真-大分類", kReq), ROW("写真区分", kReq), ROW("工種", kCond), ROW("種別", kCond), ROW("細別", kCond),
    ROW("工種区分予備1", kOpt), ROW("工種区分予備2", kOpt), ROW("工種区分予備3", kOpt), ROW("参考図1", kCond),
    ROW("参考図2", kCond), ROW("参考図3", kCond), ROW("撮影箇所", kCond), ROW("付加情報予備", kOpt),
    ROW("撮影年月日", kCond), ROW("フィルム番号", kCond), ROW("コマ番号", kCond), ROW("撮影情報予備", kOpt),
    ROW("施工管理値", kCond), ROW("施工管理値予備", kOpt), ROW("状況説明予備", kOpt), ROW("請負者説明文", kOpt),
    ROW("発注者説明文", kOpt), ROW("写真情報予備1", kOpt), ROW("写真情報予備2", kOpt), ROW("写真情報予備3", kOpt),
    ROW("写真MIME", kReq), ROW("参考図1-MIME", kReq), ROW("参考図2-MIME", kReq), ROW("参考図3-MIME", kReq),
    END};

// 写真フォルダ名 and 対象河川コード stand here twice. Find returns the first row of a name, so a level changed
// in the later row alone would not show; at present both rows of each pair agree.
const CFieldDef kIndex[] = {
    ROW("メディア番号", kReq), ROW("メディア総枚数", kReq), ROW("発注図面フォルダ名", kReq),
    ROW("特記仕様書オリジナルファイルフォルダ名", kReq), ROW("打合せ簿フォルダ名", kReq),
    ROW("打合せ簿オリジナルファイルフォルダ名", kReq), ROW("施工計画書フォルダ名", kReq),
    ROW("施工計画書オリジナルファイルフォルダ名", kReq), ROW("完成図面フォルダ名", kReq), ROW("写真フォルダ名", kReq),
    ROW("その他フォルダ名", kReq), ROW("その他オリジナルファイルフォルダ名", kReq), ROW("写真フォルダ名", kReq),
    ROW("参考図フォルダ名", kReq), ROW("適用基準", kOpt), ROW("媒体情報予備", kOpt), ROW("ソフトウェア名", kCond),
    ROW("バージョン情報", kCond), ROW("メーカ名", kCond), ROW("メーカ連絡先", kCond), ROW("ソフトメーカ用TAG", kOpt),
    ROW("河川-路線名等", kCond), ROW("工事箇所", kReq), {"請負者備考", "請負者備考", 0, 0, 2, {kOpt, kOpt, kOpt}},
    ROW("案件番号", kReq), ROW("工事名称", kReq), ROW("発注年度", kReq), ROW("工事番号", kReq),
    ROW("路線水系名等", kCond), ROW("工事分野", kReq), ROW("工事業種", kReq), ROW("工種", kReq), ROW("工法型式", kReq),
    ROW("住所コード", kReq), ROW("住所", kReq), ROW("工期開始日", kReq), ROW("工期終了日", kReq), ROW("工事内容", kReq),
    ROW("起点側測点-n", kCond), ROW("起点側測点-m", kCond), ROW("終点側測点-n", kCond), ROW("終点側測点-m", kCond),
    ROW("起点側距離標-n", kCond), ROW("起点側距離標-m", kCond), ROW("終点側距離標-n", kCond),
    ROW("終点側距離標-m", kCond), ROW3("西側境界座標経度", kCond, kReq, kCond),
    ROW3("東側境界座標経度", kCond, kReq, kCond), ROW3("北側境界座標緯度", kCond, kReq, kCond),
    ROW3("南側境界座標緯度", kCond, kReq, kCond), ROW3("施設名称", kCond, kCond, kReq), ROW("発注者-大分類", kReq),
    ROW("発注者-中分類", kReq), ROW("発注者-小分類", kReq), ROW("発注者コード", kReq), ROW("請負者名", kReq),
    ROW("請負者コード", kCond), ROW("予備", kOpt), ROW("適用要領基準", kReq), ROW("工事実績システムバージョン番号", kReq),
    ROW3("測地系", kReq, kReq, kCond), ROW("対象水系路線名", kCond), ROW("現道-旧道区分", kCond),
    ROW("対象河川コード", kCond), ROW("左右岸上下線コード", kCond), ROW("対象河川コード", kCond),
    ROW("CORINSバージョン番号", kCond), ROW("施工金額", kReq), ROW("施設コード", kReq), END};

// 撮影年月日 is the one row here that depends on the format: ◎ for kinds 8, 9 and 10, ○ for others.
const CFieldDef kPhoto[] = {
    ROW("シリアル番号", kReq), ROW("写真ファイル名", kReq), ROW("写真タイトル", kReq), ROW("写真ファイル日本語名", kOpt),
    ROW("写真ファイル情報予備", kOpt), ROW("写真-大分類", kReq), ROW("メディア番号", kReq), ROW("写真MIME", kReq),
    ROW("写真区分", kCond), ROW("工種", kCond), ROW("種別", kCond), ROW("細別", kCond), ROW("工種区分予備", kOpt),
    ROW("撮影箇所", kCond), ROW3("撮影年月日", kCond, kReq, kReq), ROW("撮影情報予備", kOpt), ROW("施工管理値", kCond),
    ROW("施工管理値予備", kOpt), ROW("状況説明予備", kOpt), ROW("請負者説明文", kOpt), ROW("写真情報予備", kOpt),
    ROW("代表写真", kCond), ROW("提出頻度写真", kReq), END};

// The first three rows are stricter for kinds 8, 9 and 10 than for the default: 参考図ファイル名 is stored
// as {2, 2, 1}.
const CFieldDef kDrawing[] = {
    ROW3("参考図ファイル名", kCond, kReq, kReq), ROW3("参考図ファイル日本語名", kOpt, kCond, kCond),
    ROW3("参考図タイトル", kCond, kReq, kReq), ROW("参考図MIME", kCond), ROW("付加情報予備", kOpt), END};

#undef ROW
#undef ROW3
#undef END

}  // namespace

// The initialiser passes the rows without a length, so the size of a table is found by walking to
// its END row.
const CFieldDefTable OldHeaderFields = {kOldHeader};
const CFieldDefTable OldPhotoFields = {kOldPhoto};
const CFieldDefTable IndexFields = {kIndex};
const CFieldDefTable PhotoFields = {kPhoto};
const CFieldDefTable DrawingFields = {kDrawing};

// The format kind is read from the model at the time of the call, so the same row can give another
// mark once the model's kind changes.
CString CFieldDef::RequirementMark() const {
  int kind = Model().formatKind;
  // Any kind other than 8, 9 and 10 falls to the default level. 測地系 holds {2, 1, 2}: kind 10 gives
  // ○, and the others give ◎.
  int lv = (kind == 8 || kind == 9) ? level[0] : kind == 10 ? level[1] : level[2];
  switch (lv) {
    case kOpt: return "△";
    case kCond: return "○";
    case kReq: return "◎";
    default: return "";
  }
}

// The END row is not counted, so the result is also the index of that row.
int CFieldDefTable::Count() const {
  int n = 0;
  while (rows[n].name) ++n;
  return n;
}

// A linear search with an exact, case-sensitive byte comparison; the first match wins. The loop
// ends on name but compares element, so a row must fill both, as the macros do by using one text
// for the two. A null or unknown element gives -1, which callers must test before indexing rows.
int CFieldDefTable::Find(LPCTSTR element) const {
  if (!element) return -1;
  for (int i = 0; rows[i].name; ++i)
    if (strcmp(rows[i].element, element) == 0) return i;
  return -1;
}

// An element that is not in the table gives an empty string, which leaves the mark cell of the
// item grid blank.
CString CFieldDefTable::MarkOf(LPCTSTR element) const {
  int row = Find(element);
  return row < 0 ? CString() : rows[row].RequirementMark();
}

// The choice is made anew on each call, by the same test as in PhotoFieldTable, so header and
// photo marks follow the same generation of tables. The reference is to a constant table of this
// module, and the caller has nothing to free.
const CFieldDefTable& HeaderFieldTable() { return UsesCurrentFields() ? IndexFields : OldHeaderFields; }
const CFieldDefTable& PhotoFieldTable() { return UsesCurrentFields() ? PhotoFields : OldPhotoFields; }
