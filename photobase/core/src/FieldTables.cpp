// The column tables of the photo database. The column order, names, SQL
// types and lengths are a storage format: backups, exports and every record
// class depend on them.
#include "FieldInfo.h"

#include <string.h>
#include <strings.h>

#include "dbms/dialect.h"

// PICTURE: 60 columns. 提出頻度写真 came last, after the first layout of
// 59 columns; CDBSchema::UpgradeTables adds it to databases of that layout.
static FIELDINFO s_Picture[] = {
    FIELDINFO(4, -1, 1, "PIC_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "CAB_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "PIC_SORT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "CON_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(-4, -1, 0, "PIC_IMAGE", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 255, 0, "PIC_SAVEPATH", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 64, 0, "PIC_IMAGETYPE", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 64, 0, "PIC_MEDIA", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 64, 0, "PIC_LABEL", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "PIC_COLOR", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "PIC_WIDTH", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "PIC_HEIGHT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "PIC_FILESIZE", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "PIC_USER", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 16, 0, "SYS_FLAG", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 1, 0, "写真整理フラグ", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 128, 0, "DB_CONNECT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 7, 0, "シリアル番号", 6, 7, 1, 0, 0, -1),
    FIELDINFO(12, 255, 0, "写真ファイル日本語名", 0, 255, 1, 0, 0, -1),
    FIELDINFO(12, 254, 0, "写真ファイル情報予備", 0, 254, 1, 0, 0, -1),
    FIELDINFO(12, 16, 0, "写真-大分類", 0, 16, 1, 2, 2, -1),
    FIELDINFO(-1, -1, 0, "写真区分", 0, 254, 1, 1, 1, -1),
    FIELDINFO(-1, -1, 0, "工種", 0, 254, 1, 1, 1, -1),
    FIELDINFO(-1, -1, 0, "種別", 0, 254, 1, 1, 1, -1),
    FIELDINFO(-1, -1, 0, "細別", 0, 254, 1, 1, 1, -1),
    FIELDINFO(-1, -1, 0, "写真タイトル", 0, 254, 1, 2, 2, -1),
    FIELDINFO(-1, -1, 0, "工種区分予備1", 0, 254, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "工種区分予備2", 0, 254, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "工種区分予備3", 0, 254, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "撮影箇所", 0, 254, 1, 1, 1, -1),
    FIELDINFO(12, 10, 0, "撮影年月日", 3, 10, 1, 1, 1, -1),
    FIELDINFO(-1, -1, 0, "撮影情報予備1", 0, 254, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "撮影情報予備2", 0, 254, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "撮影情報予備3", 0, 254, 1, 0, 0, -1),
    FIELDINFO(12, 1, 0, "代表写真", 1, 1, 1, 1, 1, -1),
    FIELDINFO(-1, -1, 0, "施工管理値", 0, 254, 1, 1, 1, -1),
    FIELDINFO(-1, -1, 0, "施工管理値予備1", 0, 254, 3, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "施工管理値予備2", 0, 254, 3, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "施工管理値予備3", 0, 254, 3, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "状況説明予備", 0, 254, 3, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "請負者説明文", 0, 254, 3, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "写真情報予備1", 0, 254, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "写真情報予備2", 0, 254, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "写真情報予備3", 0, 254, 1, 0, 0, -1),
    FIELDINFO(12, 127, 2, "写真GUID", 6, 127, 1, 0, 0, -1),
    FIELDINFO(12, 127, 0, "予備1", 6, 127, 1, 0, 0, -1),
    FIELDINFO(12, 127, 0, "予備2", 6, 127, 1, 0, 0, -1),
    FIELDINFO(12, 127, 0, "予備3", 6, 127, 1, 0, 0, -1),
    FIELDINFO(12, 127, 0, "登録ユーザ", 6, 127, 1, 0, 0, -1),
    FIELDINFO(12, 20, 0, "ExifDate1", 6, 20, 1, 0, 0, -1),
    FIELDINFO(12, 20, 0, "ExifDate2", 6, 20, 1, 0, 0, -1),
    FIELDINFO(12, 20, 0, "ExifDate3", 6, 20, 1, 0, 0, -1),
    FIELDINFO(12, 20, 0, "ExifDateSub1", 6, 20, 1, 0, 0, -1),
    FIELDINFO(12, 20, 0, "ExifDateSub2", 6, 20, 1, 0, 0, -1),
    FIELDINFO(12, 20, 0, "ExifDateSub3", 6, 20, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "ExifInfo1", 6, 64, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "ExifInfo2", 6, 64, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "ExifInfo3", 6, 64, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "ExifInfo4", 6, 64, 1, 0, 0, -1),
    FIELDINFO(12, 1, 0, "提出頻度写真", 1, 1, 1, 1, 1, -1),
    FIELDINFO(0, -1, 0, NULL, 0, 0, 1, 0, 0, -1),
};

// CABINET: 35 columns.
static FIELDINFO s_Cabinet[] = {
    FIELDINFO(4, -1, 1, "CAB_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "CAB_PARENT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "CAB_SORT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "CON_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "CAB_USER", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 16, 0, "SYS_FLAG", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 254, 0, "CAB_NAME", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 128, 0, "DB_CONNECT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 254, 0, "写真ファイル情報予備", 0, 254, 1, 0, 0, -1),
    FIELDINFO(12, 16, 0, "写真-大分類", 0, 16, 1, 2, 2, -1),
    FIELDINFO(-1, -1, 0, "写真区分", 0, 254, 1, 1, 1, -1),
    FIELDINFO(-1, -1, 0, "工種", 0, 254, 1, 1, 1, -1),
    FIELDINFO(-1, -1, 0, "種別", 0, 254, 1, 1, 1, -1),
    FIELDINFO(-1, -1, 0, "細別", 0, 254, 1, 1, 1, -1),
    FIELDINFO(-1, -1, 0, "工種区分予備1", 0, 254, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "工種区分予備2", 0, 254, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "工種区分予備3", 0, 254, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "撮影箇所", 0, 254, 1, 1, 1, -1),
    FIELDINFO(12, 10, 0, "撮影年月日", 3, 10, 1, 1, 1, -1),
    FIELDINFO(-1, -1, 0, "撮影情報予備1", 0, 254, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "撮影情報予備2", 0, 254, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "撮影情報予備3", 0, 254, 1, 0, 0, -1),
    FIELDINFO(12, 1, 0, "代表写真", 1, 1, 1, 1, 1, -1),
    FIELDINFO(-1, -1, 0, "施工管理値", 0, 254, 1, 1, 1, -1),
    FIELDINFO(-1, -1, 0, "施工管理値予備1", 0, 254, 3, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "施工管理値予備2", 0, 254, 3, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "施工管理値予備3", 0, 254, 3, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "状況説明予備", 0, 254, 3, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "請負者説明文", 0, 254, 3, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "写真情報予備1", 0, 254, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "写真情報予備2", 0, 254, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "写真情報予備3", 0, 254, 1, 0, 0, -1),
    FIELDINFO(12, 127, 0, "予備1", 6, 127, 1, 0, 0, -1),
    FIELDINFO(12, 127, 0, "予備2", 6, 127, 1, 0, 0, -1),
    FIELDINFO(12, 127, 0, "予備3", 6, 127, 1, 0, 0, -1),
    FIELDINFO(0, -1, 0, NULL, 0, 0, 1, 0, 0, -1),
};

// CONSTRUCTION: 74 columns.
static FIELDINFO s_Construction[] = {
    FIELDINFO(4, -1, 1, "CON_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "ENT_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "CAB_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "CON_ACCESS", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "CON_TREE", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "CON_USER", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 128, 0, "CON_TEKIYO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "USER_COUNT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 16, 0, "SYS_FLAG", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 128, 0, "DB_CONNECT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 4, 0, "発注年度", 4, 4, 1, 2, 2, -1),
    FIELDINFO(-1, -1, 0, "工事番号", 1, 127, 1, 2, 2, -1),
    FIELDINFO(-1, -1, 0, "路線水系名等", 0, 128, 1, 1, 1, -1),
    FIELDINFO(-1, -1, 0, "工事名称", 0, 254, 1, 2, 2, -1),
    FIELDINFO(12, 50, 0, "工事分野", 0, 32, 1, 2, 0, -1),
    FIELDINFO(12, 50, 0, "工事業種", 0, 32, 1, 2, 0, -1),
    FIELDINFO(-1, -1, 0, "工種1", 0, 128, 1, 2, 0, -1),
    FIELDINFO(-1, -1, 0, "工法型式1", 0, 128, 1, 2, 0, -1),
    FIELDINFO(-1, -1, 0, "工種2", 0, 128, 1, 1, 0, -1),
    FIELDINFO(-1, -1, 0, "工法型式2", 0, 128, 1, 1, 0, -1),
    FIELDINFO(-1, -1, 0, "工種3", 0, 128, 1, 1, 0, -1),
    FIELDINFO(-1, -1, 0, "工法型式3", 0, 128, 1, 1, 0, -1),
    FIELDINFO(-1, -1, 0, "工種4", 0, 128, 1, 1, 0, -1),
    FIELDINFO(-1, -1, 0, "工法型式4", 0, 128, 1, 1, 0, -1),
    FIELDINFO(-1, -1, 0, "工種5", 0, 128, 1, 1, 0, -1),
    FIELDINFO(-1, -1, 0, "工法型式5", 0, 128, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "住所コード1", 0, 5, 1, 2, 0, -1),
    FIELDINFO(-1, -1, 0, "住所1", 0, 128, 1, 2, 2, -1),
    FIELDINFO(12, 10, 0, "住所コード2", 0, 5, 1, 1, 0, -1),
    FIELDINFO(-1, -1, 0, "住所2", 0, 128, 1, 1, 0, -1),
    FIELDINFO(12, 8, 0, "工期開始日", 3, 8, 1, 2, 2, -1),
    FIELDINFO(12, 8, 0, "工期終了日", 3, 8, 1, 2, 2, -1),
    FIELDINFO(-1, -1, 0, "工事内容", 0, 254, 1, 2, 0, -1),
    FIELDINFO(12, 10, 0, "起点側測点-n", 2, 4, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "起点側測点-m", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "終点側測点-n", 2, 4, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "終点側測点-m", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "起点側距離標-n", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "起点側距離標-m", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "終点側距離標-n", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "終点側距離標-m", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "西側境界座標経度", 2, 7, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "東側境界座標経度", 2, 7, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "北側境界座標緯度", 2, 7, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "南側境界座標緯度", 2, 7, 1, 1, 0, -1),
    FIELDINFO(-1, -1, 0, "施設名称", 0, 128, 1, 1, 0, -1),
    FIELDINFO(12, 50, 0, "発注者-大分類", 0, 32, 1, 2, 2, -1),
    FIELDINFO(12, 80, 0, "発注者-中分類", 0, 64, 1, 2, 1, -1),
    FIELDINFO(12, 50, 0, "発注者-小分類", 0, 32, 1, 2, 1, -1),
    FIELDINFO(12, 10, 0, "発注者コード", 1, 8, 1, 2, 2, -1),
    FIELDINFO(-1, -1, 0, "請負者名", 0, 254, 1, 2, 2, -1),
    FIELDINFO(-1, -1, 0, "請負者コード", 1, 127, 1, 1, 1, 2),
    FIELDINFO(-1, -1, 0, "予備1", 0, 254, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "予備2", 0, 254, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "予備3", 0, 254, 1, 0, 0, -1),
    FIELDINFO(12, 30, 0, "設計書コード", 0, 30, 1, 2, 2, -1),
    FIELDINFO(12, 30, 0, "契約金額", 1, 16, 1, 2, 2, -1),
    FIELDINFO(12, 20, 0, "CORINSバージョン番号", 1, 12, 1, 2, 2, -1),
    FIELDINFO(12, 10, 0, "業務対象水系路線等コード", 0, 5, 1, 1, 1, -1),
    FIELDINFO(12, 20, 0, "TECRIS登録番号", 2, 10, 1, 2, 2, -1),
    FIELDINFO(-1, -1, 0, "発注者名称", 0, 254, 1, 2, 2, -1),
    FIELDINFO(12, 10, 0, "測地系", 1, 2, 1, 2, 2, -1),
    FIELDINFO(12, 10, 0, "主な業務の内容", 0, 1, 1, 2, 2, -1),
    FIELDINFO(12, 10, 0, "業務分野コード", 0, 7, 1, 2, 2, -1),
    FIELDINFO(12, 10, 0, "業務キーワード", 0, 10, 1, 2, 2, -1),
    FIELDINFO(-1, -1, 0, "業務概要", 0, 600, 1, 2, 2, -1),
    FIELDINFO(12, 60, 0, "発注者機関事務所名", 0, 60, 1, 2, 2, -1),
    FIELDINFO(12, 10, 0, "住所コード3", 0, 5, 1, 2, 0, -1),
    FIELDINFO(-1, -1, 0, "住所3", 0, 128, 1, 2, 2, -1),
    FIELDINFO(12, 10, 0, "住所コード4", 0, 5, 1, 1, 0, -1),
    FIELDINFO(-1, -1, 0, "住所4", 0, 128, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "住所コード5", 0, 5, 1, 1, 0, -1),
    FIELDINFO(-1, -1, 0, "住所5", 0, 128, 1, 1, 0, -1),
    FIELDINFO(12, 127, 0, "更新ユーザ", 6, 127, 1, 0, 0, -1),
    FIELDINFO(0, -1, 0, NULL, 0, 0, 1, 0, 0, -1),
};

// INSTITUTION: 17 columns.
static FIELDINFO s_Institution[] = {
    FIELDINFO(4, -1, 1, "INS_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "CON_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "ENT_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "INS_PARENT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "INS_SORT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "INS_ACCESS", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "INS_USER", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 16, 0, "SYS_FLAG", 7, 0, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "施設識別コード", 0, 127, 1, 2, 2, -1),
    FIELDINFO(-1, -1, 0, "施設名称", 0, 128, 1, 0, 0, -1),
    FIELDINFO(12, 10, 0, "施設基準点緯度", 0, 9, 1, 2, 2, -1),
    FIELDINFO(12, 10, 0, "施設基準点経度", 0, 10, 1, 2, 2, -1),
    FIELDINFO(-1, -1, 0, "建築物識別コード", 0, 127, 1, 2, 2, -1),
    FIELDINFO(-1, -1, 0, "建築物名称", 0, 254, 1, 2, 2, -1),
    FIELDINFO(-1, -1, 0, "所在地", 0, 254, 1, 2, 2, -1),
    FIELDINFO(12, 10, 0, "建築物基準点緯度", 0, 9, 1, 1, 1, -1),
    FIELDINFO(12, 10, 0, "建築物基準点経度", 0, 10, 1, 1, 1, -1),
    FIELDINFO(0, -1, 0, NULL, 0, 0, 1, 0, 0, -1),
};

// WATERROUTE: 39 columns.
static FIELDINFO s_WaterRoute[] = {
    FIELDINFO(4, -1, 1, "ROU_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "CON_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "ENT_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "ROU_SORT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "ROU_ACCESS", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "ROU_USER", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 16, 0, "SYS_FLAG", 7, 0, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "対象水系路線名", 0, 127, 1, 1, 1, -1),
    FIELDINFO(12, 5, 0, "現道-旧道区分", 0, 1, 1, 1, 1, -1),
    FIELDINFO(12, 15, 0, "対象河川コード1", 0, 5, 1, 1, 1, -1),
    FIELDINFO(12, 15, 0, "対象河川コード2", 0, 5, 1, 1, 1, -1),
    FIELDINFO(12, 15, 0, "対象河川コード3", 0, 5, 1, 1, 1, -1),
    FIELDINFO(12, 10, 0, "左右岸上下線コード1", 0, 2, 1, 1, 1, -1),
    FIELDINFO(12, 10, 0, "左右岸上下線コード2", 0, 2, 1, 1, 1, -1),
    FIELDINFO(12, 10, 0, "左右岸上下線コード3", 0, 2, 1, 1, 1, -1),
    FIELDINFO(12, 10, 0, "起点側測点-n1", 2, 4, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "起点側測点-m1", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "終点側測点-n1", 2, 4, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "終点側測点-m1", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "起点側測点-n2", 2, 4, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "起点側測点-m2", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "終点側測点-n2", 2, 4, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "終点側測点-m2", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "起点側測点-n3", 2, 4, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "起点側測点-m3", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "終点側測点-n3", 2, 4, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "終点側測点-m3", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "起点側距離標-n1", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "起点側距離標-m1", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "終点側距離標-n1", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "終点側距離標-m1", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "起点側距離標-n2", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "起点側距離標-m2", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "終点側距離標-n2", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "終点側距離標-m2", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "起点側距離標-n3", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "起点側距離標-m3", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "終点側距離標-n3", 2, 3, 1, 1, 0, -1),
    FIELDINFO(12, 10, 0, "終点側距離標-m3", 2, 3, 1, 1, 0, -1),
    FIELDINFO(0, -1, 0, NULL, 0, 0, 1, 0, 0, -1),
};

// ENTERPRISE: 5 columns.
static FIELDINFO s_Enterprise[] = {
    FIELDINFO(4, -1, 1, "ENT_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "EMS_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 128, 0, "ENT_NAME", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 128, 0, "ENT_INFO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 16, 0, "SYS_FLAG", 7, 0, 1, 0, 0, -1),
    FIELDINFO(0, -1, 0, NULL, 0, 0, 1, 0, 0, -1),
};

// ALBUM: 12 columns.
static FIELDINFO s_Album[] = {
    FIELDINFO(4, -1, 1, "ALB_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "CON_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 128, 0, "ALB_NAME", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 128, 0, "ALB_FILENAME", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 16, 0, "SYS_FLAG", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 128, 0, "DB_CONNECT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 128, 0, "ALB_GROUP", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 128, 0, "ALB_USER", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "ALB_PAGECOUNT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "ALB_DIRECTION", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "ALB_UPDATE", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "ALB_SORT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(0, -1, 0, NULL, 0, 0, 1, 0, 0, -1),
};

// DRAFTLINK: 6 columns.
static FIELDINFO s_DraftLink[] = {
    FIELDINFO(4, -1, 1, "DLK_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "CON_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "DLK_SORT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 16, 0, "SYS_FLAG", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 127, 2, "写真GUID", 6, 127, 1, 0, 0, -1),
    FIELDINFO(12, 127, 2, "参考図GUID", 6, 127, 1, 0, 0, -1),
    FIELDINFO(0, -1, 0, NULL, 0, 0, 1, 0, 0, -1),
};

// DRAFT: 20 columns.
static FIELDINFO s_Draft[] = {
    FIELDINFO(4, -1, 1, "DRA_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "CON_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "DCB_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "DRA_SORT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 16, 0, "SYS_FLAG", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 255, 0, "DRA_SAVEPATH", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 64, 0, "DRA_IMAGETYPE", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 64, 0, "DRA_MEDIA", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 64, 0, "DRA_LABEL", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "DRA_COLOR", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "DRA_WIDTH", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "DRA_HEIGHT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "DRA_FILESIZE", 7, 0, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "参考図ファイル日本語名", 0, 254, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "参考図タイトル", 0, 80, 1, 2, 2, -1),
    FIELDINFO(-1, -1, 0, "付加情報予備", 0, 254, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "付加情報予備2", 0, 254, 1, 0, 0, -1),
    FIELDINFO(-1, -1, 0, "付加情報予備3", 0, 254, 1, 0, 0, -1),
    FIELDINFO(12, 127, 2, "参考図GUID", 6, 127, 1, 0, 0, -1),
    FIELDINFO(12, 128, 0, "DB_CONNECT", 6, 128, 1, 0, 0, -1),
    FIELDINFO(0, -1, 0, NULL, 0, 0, 1, 0, 0, -1),
};

// DRAFTCAB: 6 columns.
static FIELDINFO s_DraftCab[] = {
    FIELDINFO(4, -1, 1, "DCB_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "DCB_PARENT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "CON_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "DCB_SORT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 16, 0, "SYS_FLAG", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 128, 0, "DCB_NAME", 7, 0, 1, 0, 0, -1),
    FIELDINFO(0, -1, 0, NULL, 0, 0, 1, 0, 0, -1),
};

// RESERVE: 7 columns.
static FIELDINFO s_Reserve[] = {
    FIELDINFO(4, -1, 1, "RSV_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "CON_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "RSV_TYPE", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "RSV_SORT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 16, 0, "SYS_FLAG", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 254, 0, "予備", 0, 80, 1, 0, 0, -1),
    FIELDINFO(12, 127, 2, "写真GUID", 6, 127, 1, 0, 0, -1),
    FIELDINFO(0, -1, 0, NULL, 0, 0, 1, 0, 0, -1),
};

// ENTMASTER: 4 columns.
static FIELDINFO s_EntMaster[] = {
    FIELDINFO(4, -1, 1, "EMS_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "EMS_TYPE", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 80, 0, "EMS_NAME", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 16, 0, "SYS_FLAG", 7, 0, 1, 0, 0, -1),
    FIELDINFO(0, -1, 0, NULL, 0, 0, 1, 0, 0, -1),
};

// MASTER: 7 columns.
static FIELDINFO s_Master[] = {
    FIELDINFO(4, -1, 1, "MST_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "MST_PARENT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "MST_SORT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "MST_ROOT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 2, "EMS_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 80, 0, "MST_NAME", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 16, 0, "SYS_FLAG", 7, 0, 1, 0, 0, -1),
    FIELDINFO(0, -1, 0, NULL, 0, 0, 1, 0, 0, -1),
};

// REGTABLE: 3 columns.
static FIELDINFO s_RegTable[] = {
    FIELDINFO(4, -1, 1, "REG_ID", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 1, "CON_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(-4, -1, 0, "REG_DATA", 7, 0, 1, 0, 0, -1),
    FIELDINFO(0, -1, 0, NULL, 0, 0, 1, 0, 0, -1),
};

// COUNTTABLE: 3 columns.
static FIELDINFO s_CountTable[] = {
    FIELDINFO(12, 127, 1, "TABLE_NAME", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "AUTO_COUNT", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 127, 0, "予備１", 7, 0, 1, 0, 0, -1),
    FIELDINFO(0, -1, 0, NULL, 0, 0, 1, 0, 0, -1),
};

// USERTABLE: 9 columns.
static FIELDINFO s_UserTable[] = {
    FIELDINFO(12, 127, 1, "USER_ID", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 1, "USER_SUBNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 127, 0, "USER_NAME", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "CON_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "CAB_RECNO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "OWNER_FLAG", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "USER_FLAG", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 255, 0, "USER_MESS", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 255, 0, "予備1", 7, 0, 1, 0, 0, -1),
    FIELDINFO(0, -1, 0, NULL, 0, 0, 1, 0, 0, -1),
};

// USERPASSTABLE: 5 columns.
static FIELDINFO s_UserPassTable[] = {
    FIELDINFO(12, 127, 0, "USER_TYPE", 7, 0, 1, 0, 0, -1),
    FIELDINFO(4, -1, 0, "USER_NO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 127, 0, "USER_NAME", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 255, 0, "予備", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 255, 0, "USER_PASSWD", 7, 0, 1, 0, 0, -1),
    FIELDINFO(0, -1, 0, NULL, 0, 0, 1, 0, 0, -1),
};

// LOGTABLE: 5 columns.
static FIELDINFO s_LogTable[] = {
    FIELDINFO(2, -1, 0, "NO", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 127, 0, "USER_NAME", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 255, 0, "COMMAND", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 255, 0, "予備", 7, 0, 1, 0, 0, -1),
    FIELDINFO(12, 127, 0, "DATE", 7, 0, 1, 0, 0, -1),
    FIELDINFO(0, -1, 0, NULL, 0, 0, 1, 0, 0, -1),
};

// Holds the result of the latest GetSystemSize call, whichever table that was for, so it is not a
// per-table value. The constant initializer takes effect before the global objects further down
// are constructed, so it does not wipe the values their GetSystemSize calls store here.
int CFieldNameDef::cntSystemFields = 0;

// Builds a view over a column array. The view keeps the pointer and does not copy the rows, so the
// array must outlive it, and two views of one array see the same rows. A positive count is taken
// as given; zero or a negative count asks the constructor to measure the array itself.
CFieldNameDef::CFieldNameDef(FIELDINFO* first, int count) : m_count(count), m_first(first)
{
    // In the measuring case the array must end with a row whose name is NULL, as the tables above
    // do. Without that row the loop would run past the end of the array. A positive count skips
    // this, so a view can also cover just part of a table.
    if (m_count <= 0) {
        // The loop uses m_count as its index, so it has to start from zero; the -1 passed by the
        // globals below would read the row before the array. For s_Enterprise it steps over rows 0
        // to 4, meets the NULL name at row 5 and leaves m_count at 5. An array holding just the
        // end row gives 0, an empty view.
        m_count = 0;
        while (m_first[m_count].Name() != NULL) ++m_count;
    }
}

// Linear search that returns a zero-based position within this view, not within the underlying
// array. The same column therefore has different positions in a tbl view and in the fld view of
// the same table, and an index from one must not be used with the other. For example, "CON_RECNO"
// gives 3 in tblPicture.
int CFieldNameDef::FindIndex(const char* name) const
{
    // A NULL name counts as not found. The check has to come before the loop because strcmp must
    // not be given a null pointer.
    if (!name) return -1;
    // The comparison is byte for byte, so letter case and full-width or half-width digits matter.
    // The name test protects strcmp when an explicit count given to the constructor reaches as far
    // as the end row. If a name occurred twice, the lower position would win.
    for (int i = 0; i < m_count; ++i)
        if (m_first[i].Name() && strcmp(m_first[i].Name(), name) == 0) return i;
    // -1 is not a valid position, so callers have to test for it before indexing with the result.
    return -1;
}

// Counts the rows of the system kind so that the fld views can skip them. The result doubles as an
// offset to the first other row, which works as long as the system rows stand together at the
// front of the array. If one were placed after the others, the offset would be one too large: the
// view would lose its first ordinary column and still contain the misplaced system row.
int CFieldNameDef::GetSystemSize(FIELDINFO* first)
{
    // Counting in a local keeps cntSystemFields at its old value until the whole table has been
    // read.
    int n = 0;
    // The walk ends at the NULL name, so it needs the same end row as the constructor, and first
    // must not be NULL. It does not stop at the first row of another kind, so it yields a total
    // for the table and not the length of the leading run.
    for (FIELDINFO* p = first; p->Name() != NULL; ++p)
        if (p->Type() == FIELD_KIND_SYSTEM) ++n;
    // Each call overwrites the previous count. After the four fld views below are built, this
    // holds the count for s_Draft until GetSystemSize is called again. Code that needs the count
    // for a given table should use the return value.
    cntSystemFields = n;
    // The fld definitions below add this value to the array pointer, so they do not depend on the
    // shared static.
    return n;
}

// The tbl views cover whole tables, system columns included. Passing -1 lets the constructor count
// the rows, so adding a column needs no number changed here. These objects must stay below the
// arrays: globals in one source file are constructed from top to bottom, and a view built earlier
// would read rows that are not yet constructed. Globals in other source files have no such
// guarantee and should not use the views in their own constructors.
CFieldNameDef tblPicture(s_Picture, -1);
// CABINET repeats many PICTURE column names at other positions: "写真区分" is at 10 here and at 21 in
// tblPicture. To copy values between the two, look up the position by name in each view.
CFieldNameDef tblCabinet(s_Cabinet, -1);
// The numbered address columns are not contiguous. "住所コード1" to "住所2" occupy positions 26 to 29,
// but "住所コード3" starts at 67, so the position of a later address cannot be worked out from an
// earlier one.
CFieldNameDef tblConstruction(s_Construction, -1);
CFieldNameDef tblInstitution(s_Institution, -1);
// The numbered groups run set by set, four columns each. "起点側測点-n1" is at 15, "-n2" at 19 and
// "-n3" at 23; the 距離標 groups follow in the same way from 27, 31 and 35. Inserting a column inside
// a group would break that step of four.
CFieldNameDef tblWaterRoute(s_WaterRoute, -1);
CFieldNameDef tblEnterprise(s_Enterprise, -1);
CFieldNameDef tblAlbum(s_Album, -1);
// "写真GUID" and "参考図GUID" also occur in PICTURE and DRAFT under the same spelling, but at other
// positions: "参考図GUID" is at 5 here and at 18 in tblDraft.
CFieldNameDef tblDraftLink(s_DraftLink, -1);
CFieldNameDef tblDraft(s_Draft, -1);
CFieldNameDef tblDraftCab(s_DraftCab, -1);
CFieldNameDef tblReserve(s_Reserve, -1);
CFieldNameDef tblEntMaster(s_EntMaster, -1);
CFieldNameDef tblMaster(s_Master, -1);
CFieldNameDef tblRegTable(s_RegTable, -1);
// The last column name ends in a full-width digit, unlike "予備1" in other tables. FindIndex
// compares bytes, so the half-width spelling returns -1 for this view.
CFieldNameDef tblCountTable(s_CountTable, -1);
CFieldNameDef tblUserTable(s_UserTable, -1);
CFieldNameDef tblUserPassTable(s_UserPassTable, -1);
CFieldNameDef tblLogTable(s_LogTable, -1);

// The fld views leave out the leading system rows and run to the same end row as the tbl view.
// Position i here is position i plus the system count in tblPicture. If 7 is the system kind, the
// first 17 rows are skipped, so the view starts at "シリアル番号" and has 60 - 17 = 43 columns, with
// "提出頻度写真" at 42 instead of 59.
CFieldNameDef fldPicture(s_Picture + CFieldNameDef::GetSystemSize(s_Picture), -1);
// By the same reckoning 10 leading rows are skipped, which leaves 64 columns starting at "発注年度".
CFieldNameDef fldConstruction(s_Construction + CFieldNameDef::GetSystemSize(s_Construction), -1);
// Here 8 leading rows are skipped, which leaves 27 columns starting at "写真ファイル情報予備".
CFieldNameDef fldCabinet(s_Cabinet + CFieldNameDef::GetSystemSize(s_Cabinet), -1);
// The skip is 13 rows, leaving 7. "DB_CONNECT" stays in this view because its row in s_Draft
// stands last and is marked 6, whereas in PICTURE, CABINET and CONSTRUCTION it is marked 7 and
// falls in the skipped part.
CFieldNameDef fldDraft(s_Draft + CFieldNameDef::GetSystemSize(s_Draft), -1);

// Pairs each SQL table name with its full column view; the row with a NULL name ends the list, so
// loops need no count. The fld views are absent because they show rows already covered here. A new
// table needs its array, its tbl view and a row in this list, or the name registration below will
// miss it.
const TABLEDEF g_photoTables[] = {
    {"CONSTRUCTION", &tblConstruction}, {"INSTITUTION", &tblInstitution}, {"CABINET", &tblCabinet},
    {"PICTURE", &tblPicture},           {"ENTERPRISE", &tblEnterprise},   {"ALBUM", &tblAlbum},
    {"MASTER", &tblMaster},             {"ENTMASTER", &tblEntMaster},     {"DRAFTLINK", &tblDraftLink},
    {"DRAFT", &tblDraft},               {"DRAFTCAB", &tblDraftCab},       {"RESERVE", &tblReserve},
    {"WATERROUTE", &tblWaterRoute},     {"REGTABLE", &tblRegTable},       {"COUNTTABLE", &tblCountTable},
    {"USERTABLE", &tblUserTable},       {"USERPASSTABLE", &tblUserPassTable}, {"LOGTABLE", &tblLogTable},
    {NULL, NULL}};

// Rows for one table stand together and are closed by a row that still has the table name but NULL
// and 0 after it. A reader who starts at a group's first row can stop there without running into
// the next table. The row with a NULL table name ends the whole list. Keep new rows ahead of their
// group's closing row.
static const STRNUMINFO s_strNum[] = {
    {"Construction", "シリアル番号", 7}, {"Construction", "撮影年月日", 10}, {"Construction", NULL, 0},
    {"Picture", "シリアル番号", 7},      {"Picture", "撮影年月日", 10},      {"Picture", NULL, 0},
    {NULL, NULL, 0}};

// Returns a pointer to the first row of the table's group, from which the caller can step on to
// the closing row. The rows are static, so the pointer stays valid for the life of the program and
// must not be freed.
const STRNUMINFO* FindStrNumTable(const char* table)
{
    // strcasecmp must not be given a null pointer, so a missing table name is answered as an
    // unknown one.
    if (!table) return NULL;
    // Letter case is ignored, so the upper-case "PICTURE" of g_photoTables finds the "Picture"
    // rows: the three "Construction" rows are passed over and the fourth row is returned. The
    // closing row of a group does not stop this search because its table name is set.
    for (const STRNUMINFO* p = s_strNum; p->table; ++p)
        if (strcasecmp(p->table, table) == 0) return p;
    // Most tables have no group: "CABINET", for example, passes all six named rows and ends here.
    // Callers must expect NULL.
    return NULL;
}

// The engine may fold unquoted names to lower case; the class library maps
// result names back to these spellings.
static struct RegisterNames {
    // Runs by itself during program start-up, when the static object below is constructed. That
    // object has to stay after the tbl views in this file, because the loops read their sizes;
    // views not yet constructed would give no usable column list.
    RegisterNames()
    {
        // Walking g_photoTables means that a table added there is registered without a change
        // here.
        for (const TABLEDEF* t = g_photoTables; t->name; ++t) {
            // The table name itself is registered as well as its columns, since it too may come
            // back in another letter case.
            dbms::RegisterCanonicalName(t->name);
            // The full view is used, so system columns such as "CON_RECNO" are registered too.
            // Names are passed without their table, and a name used in several tables is passed
            // once for each of them: 18 tables and 317 columns make 335 calls. Two columns whose
            // names differed just in letter case could not be told apart once folded, so a shared
            // name must keep one spelling across tables.
            for (int i = 0; i < t->fields->GetSize(); ++i) dbms::RegisterCanonicalName((*t->fields)[i].Name());
        }
    }
} s_registerNames;
