// Element definitions of the delivery XML files.
#include "XmlElement.h"

namespace {

// Each table lists the children of one element in document order, and a parent row or root points
// to its children's table. Such a pointer carries no count, so the final row with the null name is
// the only end mark; a table without it would be read past its end. Inner tables stand before the
// tables that point to them because C++ needs the name declared first. Names are narrow literals,
// so their bytes follow the build's execution character set. Here all twelve rows have occurrence
// code 0, so each element is required once.
XMLELEMENT kconstdata_2[] = {
    XMLELEMENT("メディア番号", 1, 8, 2, 0, nullptr, nullptr),
    XMLELEMENT("メディア総枚数", 1, 8, 2, 0, nullptr, nullptr),
    XMLELEMENT("発注図面フォルダ名", 3, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("特記仕様書オリジナルファイルフォルダ名", 3, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("打合せ簿フォルダ名", 3, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("打合せ簿オリジナルファイルフォルダ名", 3, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("施工計画書フォルダ名", 3, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("施工計画書オリジナルファイルフォルダ名", 3, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("完成図面フォルダ名", 3, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("写真フォルダ名", 3, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("その他フォルダ名", 3, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("その他オリジナルファイルフォルダ名", 3, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// All five rows have code 3, and so does the group's row in kconstdata_15: the group may be
// missing, or present with none of its children. The same five rows are repeated in the drawing,
// meeting, plan, other-document and new photo tables, so a change to one does not reach the
// others.
XMLELEMENT kconstdata_4[] = {
    XMLELEMENT("ソフトウェア名", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT("バージョン情報", 2, 127, 0, 3, nullptr, nullptr),
    XMLELEMENT("メーカ名", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT("メーカ連絡先", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT("ソフトメーカ用TAG", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// Code 1 on 工種, 工法型式, 住所コード and 住所 lets each of them repeat on its own. The table cannot say that
// a code and an address belong together: two codes with three addresses still satisfy it. Only
// 路線水系名等 may be left out. A date written like 2004-04-01 takes exactly the 10 characters allowed
// for the start and end of the period.
XMLELEMENT kconstdata_6[] = {
    XMLELEMENT("発注年度", 1, 4, 2, 0, nullptr, nullptr),
    XMLELEMENT("工事番号", 1, 127, 2, 0, nullptr, nullptr),
    XMLELEMENT("路線水系名等", 0, 128, 1, 3, nullptr, nullptr),
    XMLELEMENT("工事名称", 0, 254, 2, 0, nullptr, nullptr),
    XMLELEMENT("工事分野", 0, 32, 2, 0, nullptr, nullptr),
    XMLELEMENT("工事業種", 0, 32, 2, 0, nullptr, nullptr),
    XMLELEMENT("工種", 0, 128, 2, 1, nullptr, nullptr),
    XMLELEMENT("工法型式", 0, 128, 2, 1, nullptr, nullptr),
    XMLELEMENT("住所コード", 1, 5, 2, 1, nullptr, nullptr),
    XMLELEMENT("住所", 0, 128, 2, 1, nullptr, nullptr),
    XMLELEMENT("工期開始日", 2, 10, 2, 0, nullptr, nullptr),
    XMLELEMENT("工期終了日", 2, 10, 2, 0, nullptr, nullptr),
    XMLELEMENT("工事内容", 0, 254, 2, 0, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// Every row is optional by itself, so a west boundary without an east one still fits the table; a
// rule that the four boundaries come together has to be checked elsewhere. The first eight rows
// are the same in kdrawingdata_20, but the coordinate rows there have rank -1 instead of 1.
XMLELEMENT kconstdata_8[] = {
    XMLELEMENT("起点側測点-n", 2, 4, 1, 3, nullptr, nullptr),
    XMLELEMENT("起点側測点-m", 2, 3, 1, 3, nullptr, nullptr),
    XMLELEMENT("終点側測点-n", 2, 4, 1, 3, nullptr, nullptr),
    XMLELEMENT("終点側測点-m", 2, 3, 1, 3, nullptr, nullptr),
    XMLELEMENT("起点側距離標-n", 2, 3, 1, 3, nullptr, nullptr),
    XMLELEMENT("起点側距離標-m", 2, 3, 1, 3, nullptr, nullptr),
    XMLELEMENT("終点側距離標-n", 2, 3, 1, 3, nullptr, nullptr),
    XMLELEMENT("終点側距離標-m", 2, 3, 1, 3, nullptr, nullptr),
    XMLELEMENT("西側境界座標経度", 2, 7, 1, 3, nullptr, nullptr),
    XMLELEMENT("東側境界座標経度", 2, 7, 1, 3, nullptr, nullptr),
    XMLELEMENT("北側境界座標緯度", 2, 7, 1, 3, nullptr, nullptr),
    XMLELEMENT("南側境界座標緯度", 2, 7, 1, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// With a single child, GetAt(0) is 施設名称 and GetAt(1) is already the end row, whose Name() is null.
// GetAt does not check its index, so a caller has to stop there.
XMLELEMENT kconstdata_10[] = {
    XMLELEMENT("施設名称", 0, 128, 1, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// All four rows are required here, while the new photo file makes the middle and small classes
// optional in kphotodata_new_67. Data taken over from a photo file can therefore lack elements
// this table demands.
XMLELEMENT kconstdata_12[] = {
    XMLELEMENT("発注者-大分類", 0, 32, 2, 0, nullptr, nullptr),
    XMLELEMENT("発注者-中分類", 0, 64, 2, 0, nullptr, nullptr),
    XMLELEMENT("発注者-小分類", 0, 32, 2, 0, nullptr, nullptr),
    XMLELEMENT("発注者コード", 1, 8, 2, 0, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// The contractor's name is required and may be 254 long; the code may be left out.
XMLELEMENT kconstdata_14[] = {
    XMLELEMENT("請負者名", 0, 254, 2, 0, nullptr, nullptr),
    XMLELEMENT("請負者コード", 1, 127, 1, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// Rows with a child table have type -1, which tells them from text elements. 予備 is the one text
// element at this level: it has no child table, and code 2 lets it appear any number of times or
// not at all.
XMLELEMENT kconstdata_15[] = {
    XMLELEMENT("基礎情報", -1, 0, 2, 0, kconstdata_2, nullptr),
    XMLELEMENT("ソフトウェア情報", -1, 0, 2, 3, kconstdata_4, nullptr),
    XMLELEMENT("工事件名等", -1, 0, 2, 0, kconstdata_6, nullptr),
    XMLELEMENT("場所情報", -1, 0, 2, 3, kconstdata_8, nullptr),
    XMLELEMENT("施設情報", -1, 0, 2, 3, kconstdata_10, nullptr),
    XMLELEMENT("発注者情報", -1, 0, 2, 0, kconstdata_12, nullptr),
    XMLELEMENT("請負者情報", -1, 0, 2, 0, kconstdata_14, nullptr),
    XMLELEMENT("予備", 0, 0, 2, 2, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// The text is kept ready for a tag, with its quotes, so the value is not stored apart from the
// name. The entry with the null text ends the array, as the null name does in the element tables.
XMLATTRIBUTE kconstdata_attr[] = {XMLATTRIBUTE("DTD_version=\"02\""), XMLATTRIBUTE(nullptr)};

// Same rows as kconstdata_4, kept as a separate table so that the drawing file's definitions can
// be changed alone.
XMLELEMENT kdrawingdata_17[] = {
    XMLELEMENT("ソフトウェア名", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT("バージョン情報", 2, 127, 0, 3, nullptr, nullptr),
    XMLELEMENT("メーカ名", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT("メーカ連絡先", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT("ソフトメーカ用TAG", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// Two ways of giving the boundary stand side by side, latitude and longitude (length 7) and plane
// rectangular coordinates (length 11). All rows are optional, so the table accepts either, both or
// neither.
XMLELEMENT kdrawingdata_20[] = {
    XMLELEMENT("起点側測点-n", 2, 4, 1, 3, nullptr, nullptr),
    XMLELEMENT("起点側測点-m", 2, 3, 1, 3, nullptr, nullptr),
    XMLELEMENT("終点側測点-n", 2, 4, 1, 3, nullptr, nullptr),
    XMLELEMENT("終点側測点-m", 2, 3, 1, 3, nullptr, nullptr),
    XMLELEMENT("起点側距離標-n", 2, 3, 1, 3, nullptr, nullptr),
    XMLELEMENT("起点側距離標-m", 2, 3, 1, 3, nullptr, nullptr),
    XMLELEMENT("終点側距離標-n", 2, 3, 1, 3, nullptr, nullptr),
    XMLELEMENT("終点側距離標-m", 2, 3, 1, 3, nullptr, nullptr),
    XMLELEMENT("西側境界座標経度", 2, 7, -1, 3, nullptr, nullptr),
    XMLELEMENT("東側境界座標経度", 2, 7, -1, 3, nullptr, nullptr),
    XMLELEMENT("北側境界座標緯度", 2, 7, -1, 3, nullptr, nullptr),
    XMLELEMENT("南側境界座標緯度", 2, 7, -1, 3, nullptr, nullptr),
    XMLELEMENT("平面直角座標系", 2, 2, -1, 3, nullptr, nullptr),
    XMLELEMENT("西側境界平面直角座標", 2, 11, -1, 3, nullptr, nullptr),
    XMLELEMENT("東側境界平面直角座標", 2, 11, -1, 3, nullptr, nullptr),
    XMLELEMENT("北側境界平面直角座標", 2, 11, -1, 3, nullptr, nullptr),
    XMLELEMENT("南側境界平面直角座標", 2, 11, -1, 3, nullptr, nullptr),
    XMLELEMENT("詳細住所", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// The first row has the same name as the group that holds it in kdrawingdata_25. A name alone is
// therefore ambiguous in this file; the text element is reached by the path 図面情報, 基準点情報, 基準点情報.
XMLELEMENT kdrawingdata_22[] = {
    XMLELEMENT("基準点情報", 2, 80, 2, 3, nullptr, nullptr),
    XMLELEMENT("基準点情報緯度", 2, 7, -1, 3, nullptr, nullptr),
    XMLELEMENT("基準点情報経度", 2, 7, -1, 3, nullptr, nullptr),
    XMLELEMENT("基準点情報平面直角座標系番号", 2, 2, -1, 3, nullptr, nullptr),
    XMLELEMENT("基準点情報平面直角座標X座標", 2, 11, -1, 3, nullptr, nullptr),
    XMLELEMENT("基準点情報平面直角座標Y座標", 2, 11, -1, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// The contractor's remark is called 受注者説明文 here, but 請負者説明文 in the meeting, plan and
// other-document tables, and the limit is 256 instead of 254. Code shared between the files cannot
// use one name for both, and a remark of 255 characters fits only here.
XMLELEMENT kdrawingdata_24[] = {
    XMLELEMENT("受注者説明文", 0, 256, 0, 3, nullptr, nullptr),
    XMLELEMENT("発注者説明文", 0, 256, 0, 3, nullptr, nullptr),
    XMLELEMENT("成果品保存場所", 0, 80, 1, 3, nullptr, nullptr),
    XMLELEMENT("予備", 0, 256, 0, 2, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// The first six rows are required text elements and the last three are optional groups. A file
// name of 8 characters, a dot and a 3-character extension fills the limit: 8 + 1 + 3 = 12. The
// drawing number stops at length 3, so 999 fits and 1000 does not.
XMLELEMENT kdrawingdata_25[] = {
    XMLELEMENT("図面名", 0, 40, 2, 0, nullptr, nullptr),
    XMLELEMENT("図面ファイル名", 0, 12, 2, 0, nullptr, nullptr),
    XMLELEMENT("作成者名", 0, 60, 2, 0, nullptr, nullptr),
    XMLELEMENT("図面ファイル作成ソフトウェア名", 0, 128, 2, 0, nullptr, nullptr),
    XMLELEMENT("図面尺度", 2, 10, 2, 0, nullptr, nullptr),
    XMLELEMENT("図面番号", 1, 3, 2, 0, nullptr, nullptr),
    XMLELEMENT("場所情報", -1, 0, 2, 3, kdrawingdata_20, nullptr),
    XMLELEMENT("基準点情報", -1, 0, 2, 3, kdrawingdata_22, nullptr),
    XMLELEMENT("その他", -1, 0, 2, 3, kdrawingdata_24, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// Code 1 asks for at least one 図面情報. Its definition exists once however many drawings a document
// holds, and GetAt hands out a reference to the row itself, so writing to a row changes the rules
// for all drawings at once.
XMLELEMENT kdrawingdata_26[] = {
    XMLELEMENT("ソフトウェア情報", -1, 0, 2, 3, kdrawingdata_17, nullptr),
    XMLELEMENT("図面情報", -1, 0, 2, 1, kdrawingdata_25, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// Each file type has its own attribute array, so one file's DTD version can be raised without
// touching the rest.
XMLATTRIBUTE kdrawingdata_attr[] = {XMLATTRIBUTE("DTD_version=\"02\""), XMLATTRIBUTE(nullptr)};

// Another copy of the five optional software rows; keep it in step with kconstdata_4 if the files
// are meant to agree.
XMLELEMENT kmeetdata_28[] = {
    XMLELEMENT("ソフトウェア名", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT("バージョン情報", 2, 127, 0, 3, nullptr, nullptr),
    XMLELEMENT("メーカ名", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT("メーカ連絡先", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT("ソフトメーカ用TAG", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// All three rows are required in each original-file group, so a second original file brings its
// own name, software version and content. The name is limited to 12, the same length as a drawing
// file name.
XMLELEMENT kmeetdata_31[] = {
    XMLELEMENT("打合せ簿オリジナルファイル名", 3, 12, 2, 0, nullptr, nullptr),
    XMLELEMENT("打合せ簿オリジナルファイル作成ソフトバージョン情報", 0, 128, 2, 0, nullptr, nullptr),
    XMLELEMENT("オリジナルファイル内容", 0, 128, 2, 0, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// The two remarks may appear once each, 予備 any number of times. kplandata_42 and kothrsdata_51
// hold the same rows.
XMLELEMENT kmeetdata_33[] = {
    XMLELEMENT("請負者説明文", 0, 254, 0, 3, nullptr, nullptr),
    XMLELEMENT("発注者説明文", 0, 254, 0, 3, nullptr, nullptr),
    XMLELEMENT("予備", 0, 254, 0, 2, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// Rank and occurrence code are separate facts: 管理区分 has rank 1 and is optional, while オリジナルファイル情報
// also has rank 1 but code 1, so at least one is required. Neither value can be worked out from
// the other.
XMLELEMENT kmeetdata_34[] = {
    XMLELEMENT("シリアル番号", 1, 15, 2, 0, nullptr, nullptr),
    XMLELEMENT("打合せ簿種類", 0, 32, 2, 0, nullptr, nullptr),
    XMLELEMENT("打合せ簿名称", 0, 80, 2, 0, nullptr, nullptr),
    XMLELEMENT("管理区分", 0, 32, 1, 3, nullptr, nullptr),
    XMLELEMENT("打合せ簿番号", 2, 15, 1, 3, nullptr, nullptr),
    XMLELEMENT("作成者", 0, 80, 2, 0, nullptr, nullptr),
    XMLELEMENT("提出先", 0, 80, 2, 0, nullptr, nullptr),
    XMLELEMENT("発行日付", 1, 10, 2, 0, nullptr, nullptr),
    XMLELEMENT("受理日付", 1, 10, 2, 0, nullptr, nullptr),
    XMLELEMENT("完了日付", 1, 10, 1, 3, nullptr, nullptr),
    XMLELEMENT("オリジナルファイル情報", -1, 0, 1, 1, kmeetdata_31, nullptr),
    XMLELEMENT("その他", -1, 0, 1, 3, kmeetdata_33, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// The software group may be missing, but a document without any 打合せ簿情報 does not satisfy the table.
XMLELEMENT kmeetdata_35[] = {
    XMLELEMENT("ソフトウェア情報", -1, 0, 2, 3, kmeetdata_28, nullptr),
    XMLELEMENT("打合せ簿情報", -1, 0, 2, 1, kmeetdata_34, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// The attribute goes with the root meetdata alone; the rows of the meeting tables pass null for
// theirs.
XMLATTRIBUTE kmeetdata_attr[] = {XMLATTRIBUTE("DTD_version=\"02\""), XMLATTRIBUTE(nullptr)};

// The software rows again, reached only through kplandata_44.
XMLELEMENT kplandata_37[] = {
    XMLELEMENT("ソフトウェア名", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT("バージョン情報", 2, 127, 0, 3, nullptr, nullptr),
    XMLELEMENT("メーカ名", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT("メーカ連絡先", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT("ソフトメーカ用TAG", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// Laid out like kmeetdata_31, but the first two names start with 施工計画書 instead of 打合せ簿. Only
// オリジナルファイル内容 is common to both, so a lookup has to use the names of the right file type.
XMLELEMENT kplandata_40[] = {
    XMLELEMENT("施工計画書オリジナルファイル名", 3, 12, 2, 0, nullptr, nullptr),
    XMLELEMENT("施工計画書オリジナルファイル作成ソフトバージョン情報", 0, 128, 2, 0, nullptr, nullptr),
    XMLELEMENT("オリジナルファイル内容", 0, 128, 2, 0, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// Remarks for one plan entry, reached through the その他 group, which is itself optional.
XMLELEMENT kplandata_42[] = {
    XMLELEMENT("請負者説明文", 0, 254, 0, 3, nullptr, nullptr),
    XMLELEMENT("発注者説明文", 0, 254, 0, 3, nullptr, nullptr),
    XMLELEMENT("予備", 0, 254, 0, 2, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// オリジナルファイル情報 has rank 2 here and rank 1 in the meeting table, with the same code 1. At least one
// original file is needed for each plan.
XMLELEMENT kplandata_43[] = {
    XMLELEMENT("シリアル番号", 1, 15, 2, 0, nullptr, nullptr),
    XMLELEMENT("施工計画書名称", 0, 80, 2, 0, nullptr, nullptr),
    XMLELEMENT("オリジナルファイル情報", -1, 0, 2, 1, kplandata_40, nullptr),
    XMLELEMENT("その他", -1, 0, 1, 3, kplandata_42, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// One or more plans, after at most one software group.
XMLELEMENT kplandata_44[] = {
    XMLELEMENT("ソフトウェア情報", -1, 0, 2, 3, kplandata_37, nullptr),
    XMLELEMENT("施工計画書情報", -1, 0, 2, 1, kplandata_43, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// The null entry is needed even after a single attribute, since XMLELEMENT stores only the
// pointer.
XMLATTRIBUTE kplandata_attr[] = {XMLATTRIBUTE("DTD_version=\"02\""), XMLATTRIBUTE(nullptr)};

// The software rows for the other-document file.
XMLELEMENT kothrsdata_46[] = {
    XMLELEMENT("ソフトウェア名", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT("バージョン情報", 2, 127, 0, 3, nullptr, nullptr),
    XMLELEMENT("メーカ名", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT("メーカ連絡先", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT("ソフトメーカ用TAG", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// The third of the original-file tables; its first two names start with その他資料.
XMLELEMENT kothrsdata_49[] = {
    XMLELEMENT("その他資料オリジナルファイル名", 3, 12, 2, 0, nullptr, nullptr),
    XMLELEMENT("その他資料オリジナルファイル作成ソフトバージョン情報", 0, 128, 2, 0, nullptr, nullptr),
    XMLELEMENT("オリジナルファイル内容", 0, 128, 2, 0, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// The same three remark rows as kmeetdata_33, each limited to 254.
XMLELEMENT kothrsdata_51[] = {
    XMLELEMENT("請負者説明文", 0, 254, 0, 3, nullptr, nullptr),
    XMLELEMENT("発注者説明文", 0, 254, 0, 3, nullptr, nullptr),
    XMLELEMENT("予備", 0, 254, 0, 2, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// 保管場所 and the その他 group may be left out; the remaining rows are required, with オリジナルファイル情報
// allowed to repeat. The group その他 and the field その他資料種類 begin alike, so names have to be compared
// whole.
XMLELEMENT kothrsdata_52[] = {
    XMLELEMENT("シリアル番号", 1, 15, 2, 0, nullptr, nullptr),
    XMLELEMENT("資料名", 0, 80, 2, 0, nullptr, nullptr),
    XMLELEMENT("その他資料種類", 0, 32, 2, 0, nullptr, nullptr),
    XMLELEMENT("保管場所", 0, 80, 1, 3, nullptr, nullptr),
    XMLELEMENT("オリジナルファイル情報", -1, 0, 2, 1, kothrsdata_49, nullptr),
    XMLELEMENT("その他", -1, 0, 1, 3, kothrsdata_51, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// その他資料情報 repeats once per document, and each repetition has its own original files and remarks.
XMLELEMENT kothrsdata_53[] = {
    XMLELEMENT("ソフトウェア情報", -1, 0, 2, 3, kothrsdata_46, nullptr),
    XMLELEMENT("その他資料情報", -1, 80, 2, 1, kothrsdata_52, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// Used by the root othrsdata; the index file further down has no such array.
XMLATTRIBUTE kothrsdata_attr[] = {XMLATTRIBUTE("DTD_version=\"02\""), XMLATTRIBUTE(nullptr)};

// The group is called 基礎情報 as in constdata, but its children are entirely different. A definition
// has to be looked up from the right root, not by the group's name.
XMLELEMENT kindexdata_55[] = {
    XMLELEMENT("ファイル種別", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("バージョン", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("作成日付", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("作成時間", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// Repeated data is spread over numbered names, not repeated elements: no row here has code 1 or 2.
// Three municipalities fill 市町村1 to 市町村3, and a fourth would need a new row. Of the 42 rows, 21
// are optional: department, author, the facility classes, period, amount and municipalities. A
// facility code and its name are optional separately, so the table accepts one without the other.
XMLELEMENT kindexdata_57[] = {
    XMLELEMENT("作成年度", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("担当部署名", 0, 50, 2, 3, nullptr, nullptr),
    XMLELEMENT("作成者名", 0, 50, 2, 3, nullptr, nullptr),
    XMLELEMENT("資料区分コード1", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("資料区分名称1", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("資料区分コード2", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("資料区分名称2", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("大分類", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("中分類コード", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("中分類", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("小分類コード", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("小分類", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("標準法人文書ファイル名", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("件名", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("施設大分類コード", 0, 50, 2, 3, nullptr, nullptr),
    XMLELEMENT("施設大分類名称", 0, 50, 2, 3, nullptr, nullptr),
    XMLELEMENT("施設中分類コード1", 0, 50, 2, 3, nullptr, nullptr),
    XMLELEMENT("施設中分類名称1", 0, 50, 2, 3, nullptr, nullptr),
    XMLELEMENT("施設中分類コード2", 0, 50, 2, 3, nullptr, nullptr),
    XMLELEMENT("施設中分類名称2", 0, 50, 2, 3, nullptr, nullptr),
    XMLELEMENT("施設中分類コード3", 0, 50, 2, 3, nullptr, nullptr),
    XMLELEMENT("施設中分類名称3", 0, 50, 2, 3, nullptr, nullptr),
    XMLELEMENT("施設小分類コード1", 0, 50, 2, 3, nullptr, nullptr),
    XMLELEMENT("施設小分類名称1", 0, 50, 2, 3, nullptr, nullptr),
    XMLELEMENT("施設小分類コード2", 0, 50, 2, 3, nullptr, nullptr),
    XMLELEMENT("施設小分類名称2", 0, 50, 2, 3, nullptr, nullptr),
    XMLELEMENT("施設小分類コード3", 0, 50, 2, 3, nullptr, nullptr),
    XMLELEMENT("施設小分類名称3", 0, 50, 2, 3, nullptr, nullptr),
    XMLELEMENT("キーワード", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("目次", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("概要", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("保存大区分コード", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("保存大区分名称", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("保存中区分コード", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("保存中区分名称", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("保存種別", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("保存期間", 0, 50, 2, 0, nullptr, nullptr),
    XMLELEMENT("工期", 0, 50, 2, 3, nullptr, nullptr),
    XMLELEMENT("請負金額", 0, 50, 2, 3, nullptr, nullptr),
    XMLELEMENT("市町村1", 0, 50, 2, 3, nullptr, nullptr),
    XMLELEMENT("市町村2", 0, 50, 2, 3, nullptr, nullptr),
    XMLELEMENT("市町村3", 0, 50, 2, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// Both groups are required exactly once, so one index file describes one item.
XMLELEMENT kindexdata_58[] = {
    XMLELEMENT("基礎情報", -1, 0, 2, 0, kindexdata_55, nullptr),
    XMLELEMENT("インデックス情報", -1, 80, 2, 0, kindexdata_57, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// These rows give size 0, the value roots also have, so no usable maximum length can be taken from
// them. The two folder names are required and the other two rows are optional.
XMLELEMENT kphotodata_new_60[] = {
    XMLELEMENT("写真フォルダ名", 0, 0, 2, 0, nullptr, nullptr),
    XMLELEMENT("参考図フォルダ名", 0, 0, 2, 0, nullptr, nullptr),
    XMLELEMENT("適用基準", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("媒体情報予備", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// The last copy of the software rows. The old photo format has these names directly in
// kphotodata_old_87 instead.
XMLELEMENT kphotodata_new_62[] = {
    XMLELEMENT("ソフトウェア名", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT("バージョン情報", 2, 127, 0, 3, nullptr, nullptr),
    XMLELEMENT("メーカ名", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT("メーカ連絡先", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT("ソフトメーカ用TAG", 0, 128, 0, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// The limits differ from those of constdata: 工事名称 may be 254 long there but 100 here, so a name of
// 200 characters copied from the project file is too long for the photo file. The year is also
// looser, with length 100 instead of 4.
XMLELEMENT kphotodata_new_65[] = {
    XMLELEMENT("発注年度", 0, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("工事番号", 0, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("河川-路線名等", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("工事名称", 0, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("工事箇所", 0, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("工期開始日", 0, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("工期終了日", 0, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// The large class and the code are required; the middle and small classes may be missing.
XMLELEMENT kphotodata_new_67[] = {
    XMLELEMENT("発注者-大分類", 0, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("発注者-中分類", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("発注者-小分類", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("発注者コード", 0, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// The contractor's name is limited to 100 here, against 254 in kconstdata_14.
XMLELEMENT kphotodata_new_69[] = {
    XMLELEMENT("請負者名", 0, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("請負者コード", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// The three groups are required only inside 工事情報, which is itself optional in kphotodata_new_85. A
// photo file without 工事情報 is complete; one that has it must also have all three.
XMLELEMENT kphotodata_new_70[] = {
    XMLELEMENT("工事件名等", -1, 0, 2, 0, kphotodata_new_65, nullptr),
    XMLELEMENT("発注者情報", -1, 0, 2, 0, kphotodata_new_67, nullptr),
    XMLELEMENT("請負者情報", -1, 0, 2, 0, kphotodata_new_69, nullptr),
    XMLELEMENT("請負者備考", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// The Japanese name and 予備 are optional. The file name, its media number and its MIME type have to
// be given for each photo.
XMLELEMENT kphotodata_new_73[] = {
    XMLELEMENT("シリアル番号", 0, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("写真ファイル名", 0, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("写真ファイル日本語名", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("メディア番号", 0, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("写真MIME", 0, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("写真ファイル情報予備", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// Only 写真-大分類 and 写真タイトル are required. The steps between them are optional one by one, so 細別 can
// stand without 種別.
XMLELEMENT kphotodata_new_75[] = {
    XMLELEMENT("写真-大分類", 0, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("写真区分", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("工種", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("種別", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("細別", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("写真タイトル", 0, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("工種区分予備", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// Describes one reference drawing. Its name, title and MIME type are required for each 付加情報
// present, and a photo without any 付加情報 needs none of them.
XMLELEMENT kphotodata_new_77[] = {
    XMLELEMENT("参考図ファイル名", 0, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("参考図ファイル日本語名", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("参考図タイトル", 0, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("参考図MIME", 0, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("付加情報予備", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// No child is required, so an empty 撮影情報 satisfies the table. 予備 may repeat; the place and the
// date may not.
XMLELEMENT kphotodata_new_79[] = {
    XMLELEMENT("撮影箇所", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("撮影年月日", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("撮影情報予備", 0, 100, 2, 2, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// If the group is present, it needs exactly one 施工管理値; further values can only go into the
// repeatable 予備.
XMLELEMENT kphotodata_new_81[] = {
    XMLELEMENT("施工管理値", 0, 100, 2, 0, nullptr, nullptr),
    XMLELEMENT("施工管理値予備", 0, 100, 2, 2, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// There is no 発注者説明文 in this format, although the old one has it in kphotodata_old_91.
XMLELEMENT kphotodata_new_83[] = {
    XMLELEMENT("請負者説明文", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("写真情報予備", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// Code 2 on 付加情報 gives a photo any number of reference drawings: none, one or five all fit. The
// old format stops at three, because it uses the numbered names 参考図1 to 参考図3.
XMLELEMENT kphotodata_new_84[] = {
    XMLELEMENT("写真ファイル情報", -1, 0, 2, 0, kphotodata_new_73, nullptr),
    XMLELEMENT("撮影工種区分", -1, 0, 2, 0, kphotodata_new_75, nullptr),
    XMLELEMENT("付加情報", -1, 0, 2, 2, kphotodata_new_77, nullptr),
    XMLELEMENT("撮影情報", -1, 0, 2, 3, kphotodata_new_79, nullptr),
    XMLELEMENT("施工管理値情報", -1, 0, 2, 3, kphotodata_new_81, nullptr),
    XMLELEMENT("状況説明予備", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("その他", -1, 0, 2, 3, kphotodata_new_83, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// At least one 写真情報 is required, unlike in the old format, where kphotodata_old_92 also accepts a
// file with no photos.
XMLELEMENT kphotodata_new_85[] = {
    XMLELEMENT("基礎情報", -1, 0, 2, 0, kphotodata_new_60, nullptr),
    XMLELEMENT("ソフトウェア情報", -1, 0, 2, 3, kphotodata_new_62, nullptr),
    XMLELEMENT("工事情報", -1, 0, 2, 3, kphotodata_new_70, nullptr),
    XMLELEMENT("写真情報", -1, 0, 2, 1, kphotodata_new_84, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// This attribute also marks the new photo format, since the old root passes null for its
// attributes.
XMLATTRIBUTE kphotodata_new_attr[] = {XMLATTRIBUTE("DTD_version=\"02\""), XMLATTRIBUTE(nullptr)};

// The old format gives its DTD version as the element DTDバージョン, not as an attribute of the root.
// That element is optional, so its absence does not prove that a file is in the new format.
XMLELEMENT kphotodata_old_87[] = {
    XMLELEMENT("DTDバージョン", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("写真フォルダ名", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("参考図フォルダ名", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("媒体情報予備", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("ソフトウェア名", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("バージョン情報", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("メーカ名", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("メーカ連絡先", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("ソフトメーカ用TAG", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// The project, client and contractor fields stand here in one flat list, where the new format
// divides them into three groups. One name also differs: 河川路線名等 has no hyphen, while the new table
// has 河川-路線名等, so copying between the formats needs a mapping of names and not just of levels.
XMLELEMENT kphotodata_old_89[] = {
    XMLELEMENT("発注年度", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("工事番号", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("河川路線名等", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("工事名称", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("工事箇所", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("工期開始日", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("工期終了日", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("発注者-大分類", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("発注者-中分類", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("発注者-小分類", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("発注者コード", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("請負者名", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("請負者コード", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("発注者備考", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT("請負者備考", 0, 100, 2, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// All 35 rows are optional, so the table cannot report a missing field, not even the photo's file
// name. Each reference drawing is tied to its MIME type only by the digit in the name: 参考図2 is row
// 16 and 参考図2-MIME is row 34. Find both by name, because a row inserted between them changes the
// distance.
XMLELEMENT kphotodata_old_91[] = {
    XMLELEMENT("シリアル番号", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("写真ファイル名", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("メディア番号", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("写真整理フラグ", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("写真ファイル情報予備", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("写真-大分類", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("写真区分", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("工種", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("種別", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("細別", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("写真タイトル", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("工種区分予備1", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("工種区分予備2", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("工種区分予備3", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("参考図1", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("参考図2", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("参考図3", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("撮影箇所", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("付加情報予備", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("撮影年月日", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("フィルム番号", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("コマ番号", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("撮影情報予備", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("施工管理値", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("施工管理値予備", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("状況説明予備", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("請負者説明文", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("発注者説明文", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("写真情報予備1", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("写真情報予備2", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("写真情報予備3", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("写真MIME", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("参考図1-MIME", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("参考図2-MIME", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT("参考図3-MIME", 0, 0, 2, 3, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// Code 2 on 写真情報 allows no photos at all, and the other two groups are optional, so even an empty
// root fits this definition.
XMLELEMENT kphotodata_old_92[] = {
    XMLELEMENT("基礎情報", -1, 0, 2, 3, kphotodata_old_87, nullptr),
    XMLELEMENT("工事情報", -1, 0, 2, 3, kphotodata_old_89, nullptr),
    XMLELEMENT("写真情報", -1, 0, 2, 2, kphotodata_old_91, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// Both names may repeat or be missing independently. The table therefore does not promise one
// PathName for each ApliName, and a reader has to handle an Apli element that has only one of
// them.
XMLELEMENT kapli_list_94[] = {
    XMLELEMENT("ApliName", 0, 0, 2, 2, nullptr, nullptr),
    XMLELEMENT("PathName", 0, 0, 2, 2, nullptr, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

// An ApliList without any Apli is valid, so readers should expect an empty list.
XMLELEMENT kapli_list_95[] = {
    XMLELEMENT("Apli", -1, 0, 2, 2, kapli_list_94, nullptr),
    XMLELEMENT(nullptr, 0, 0, 0, 0, nullptr, nullptr),
};

}  // namespace

// The roots stand outside the unnamed namespace because the header declares them extern; the
// tables above can be reached from other source files only through these pointers. A root does not
// own its tables, and destroying it frees nothing. The constructors are not constexpr, so a static
// object elsewhere that reads a root while it is being constructed may find it not yet filled.
XMLELEMENT constdata("constdata", "INDE_C02.DTD", kconstdata_15, kconstdata_attr);
// Uses the root form of the constructor, which sets type -1 and size, rank and occurrence code 0.
XMLELEMENT drawingdata("drawingdata", "DRAW02.DTD", kdrawingdata_26, kdrawingdata_attr);
// The DTD name and the DTD_version attribute are stored separately, so a new version means
// changing both this line and kmeetdata_attr.
XMLELEMENT meetdata("meetdata", "MEET02.DTD", kmeetdata_35, kmeetdata_attr);
// The root's children are 施工計画書情報 and the software group; a path to a plan's field starts below
// plandata.
XMLELEMENT plandata("plandata", "PLAN02.DTD", kplandata_44, kplandata_attr);
// This DTD name has 7 characters before the dot, not 6 as in the drawing, meeting and plan files,
// so do not build DTD names by cutting at a fixed position.
XMLELEMENT othrsdata("othrsdata", "OTHRS02.DTD", kothrsdata_53, kothrsdata_attr);
// DtdFileName() and Attribute() both return null for this root, so code that walks the attributes
// or prints the DTD name has to test for null first.
XMLELEMENT indexdata("indexdata", nullptr, kindexdata_58, nullptr);
// Has the same element name as photodata_old, so the root's name does not tell which definition a
// file needs. What differs is the DTD file name, the attribute and the child tables.
XMLELEMENT photodata_new("photodata", "PHOTO02.DTD", kphotodata_new_85, kphotodata_new_attr);
// The file name without a version number goes with the old layout. Choosing this root for a new
// file would miss nested groups such as 写真ファイル情報, which the old tables do not define.
XMLELEMENT photodata_old("photodata", "PHOTO.DTD", kphotodata_old_92, nullptr);
// The variable and the element differ in spelling: the name in the file is ApliList. Like
// indexdata, this root has neither a DTD name nor attributes.
XMLELEMENT apli_list("ApliList", nullptr, kapli_list_95, nullptr);
