#!/usr/bin/env python3
"""Writes the definition folder: the standards list kijyun.xml and one
definition file per standard.

The field sections are made from the column tables of the photo database
(photobase/core/src/FieldTables.cpp): name, kind, size, lines and
requirement level of every column users fill in. What a standard adds of its
own (which sections it has, photo classifications, delivery folders, header
lines) is in STANDARDS and FILES below; the delivery folders and index
files in photoexport/data/mkexport.py. Run it after a change to any of them;
the tests check the written files against the column tables.

    python3 sitefields/data/mkdefs.py
"""
import os
import re
import sys
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
# The delivery folders and index files of each definition come from the
# generator of the delivery standards data.
sys.path.insert(0, os.path.join(HERE, "..", "..", "photoexport", "data"))
import mkexport  # noqa: E402
TABLES = os.path.join(HERE, "..", "..", "photobase", "core", "src", "FieldTables.cpp")
OUT = os.path.join(HERE, "MastSet")


def read_columns():
    """Column tables by table name: lists of (name, kind, size, lines, rank, rank2)."""
    text = open(TABLES, encoding="utf-8").read()
    tables = {}
    for m in re.finditer(r"static FIELDINFO s_(\w+)\[\] = \{(.*?)\n\};", text, re.S):
        cols = []
        for f in re.finditer(r'FIELDINFO\(([^,]+),([^,]+),([^,]+), "([^"]+)",([^,]+),([^,]+),([^,]+),([^,]+),([^,]+),([^)]+)\)',
                             m.group(2)):
            kind, size, lines, rank, rank2 = (int(f.group(i)) for i in (5, 6, 7, 8, 9))
            cols.append((f.group(4), kind, size, lines, rank, rank if rank2 < 0 else rank2))
        tables[m.group(1)] = cols
    return tables


COLS = read_columns()


def user_columns(table):
    # Kinds 6 and 7 are filled in by the programs themselves.
    return [c for c in COLS[table] if c[1] < 6]


# The submission-frequency mark of a photo belongs to the photo standard of
# the 2008 edition (PHOTO05) only; its item follows the key-photo mark.
FREQUENCY = "提出頻度写真"


def photo_columns(dtd):
    cols = [c for c in user_columns("Picture") if c[0] != FREQUENCY]
    if dtd == "PHOTO05":
        at = next(i for i, c in enumerate(cols) if c[0] == "代表写真") + 1
        cols.insert(at, column("Picture", FREQUENCY))
    return cols


def column(table, name):
    for c in COLS[table]:
        if c[0] == name:
            return c
    raise KeyError(f"{table}.{name}")


# Attribute bits of items (second byte of the type word).
EDIT_BUTTON = 0x200   # a selection dialog fills the item
FILE_SAFE = 0x1000    # no characters a file name cannot hold
BOX_DEFAULT = 0x100   # always taken over from a photo box's defaults

ATTRS = {
    "工事分野": EDIT_BUTTON, "工事業種": EDIT_BUTTON, "発注者-大分類": EDIT_BUTTON,
    "発注者-中分類": EDIT_BUTTON, "発注者-小分類": EDIT_BUTTON, "発注者コード": EDIT_BUTTON,
    "工期開始日": EDIT_BUTTON, "工期終了日": EDIT_BUTTON, "対象水系路線名": EDIT_BUTTON,
    "西側境界座標経度": EDIT_BUTTON, "東側境界座標経度": EDIT_BUTTON,
    "北側境界座標緯度": EDIT_BUTTON, "南側境界座標緯度": EDIT_BUTTON,
}
for i in range(1, 6):
    ATTRS[f"工種{i}"] = EDIT_BUTTON
    ATTRS[f"工法型式{i}"] = EDIT_BUTTON
    ATTRS[f"住所コード{i}"] = EDIT_BUTTON
BOX_ATTRS = {n: BOX_DEFAULT for n in ("写真-大分類", "写真区分", "工種", "種別", "細別")}

EXAMPLES = {
    "発注年度": "2024", "工事番号": "20240001", "路線水系名等": "一級河川○○川",
    "工事名称": "○○川護岸工事", "工事内容": "護岸工 延長 120m", "住所1": "東京都千代田区",
    "工期開始日": "20240401", "工期終了日": "20250331", "契約金額": "12345000",
    "請負者名": "○○建設株式会社", "発注者名称": "○○地方整備局", "CORINSバージョン番号": "6.0",
    "測地系": "01", "撮影箇所": "No.12+5.0 左岸", "撮影年月日": "2024-06-01", "写真タイトル": "床掘状況",
    "施設識別コード": "1234567890", "施設名称": "○○庁舎", "対象水系路線名": "○○川",
    "参考図タイトル": "位置図", "工期": "2024-04-01～2025-03-31",
}

# Categories of the construction items, in the order the editor lists them.
# The record import of the construction editor copies a CORINS record into
# fixed positions of this table (name at 0, route or number at 3, work
# field, business type and work types from 4, dates, contractor, orderer
# classes and code), so each generation of standards has its own layout
# that puts the matching items there. An item is a column name, or a
# (column, view name) pair where a spare column is shown under its own name.
WORKS = ["工事分野", "工事業種", "工種1", "工法型式1", "工種2", "工法型式2", "工種3", "工法型式3", "工種4", "工法型式4",
         "工種5", "工法型式5"]
ADDRESSES = ["住所コード1", "住所1", "住所コード2", "住所2", "住所コード3", "住所3", "住所コード4", "住所4", "住所コード5",
             "住所5"]
STATIONS = ["起点側測点-n", "起点側測点-m", "終点側測点-n", "終点側測点-m", "起点側距離標-n", "起点側距離標-m",
            "終点側距離標-n", "終点側距離標-m"]
BOUNDARY = ["測地系", "西側境界座標経度", "東側境界座標経度", "北側境界座標緯度", "南側境界座標緯度"]
CONTRACTOR = ["請負者名", "請負者コード"]
ORDERER = ["発注者-大分類", "発注者-中分類", "発注者-小分類", "発注者コード", "発注者機関事務所名", "発注者名称"]
LAYOUTS = {
    # Standards of the earlier generation.
    "general": [
        ("基本情報", ["工事名称", "発注年度", "工事番号", "路線水系名等"] + WORKS +
         ["工事内容", "工期開始日", "契約金額", "工期終了日"]),
        ("請負者情報", CONTRACTOR),
        ("場所情報", ADDRESSES),
        ("管理情報", ["設計書コード", "CORINSバージョン番号", "予備1", "予備2"]),
        ("発注者情報", ORDERER),
        ("予備", ["予備3"]),
    ],
    # Civil works and electrical equipment of 2004: the route goes to the
    # water-route items, the version to position 3.
    "route": [
        ("基本情報", ["工事名称", "発注年度", "工事番号", "CORINSバージョン番号"] + WORKS +
         ["工事内容", "工期開始日", "契約金額", "工期終了日"]),
        ("場所情報", ADDRESSES[:6]),
        ("請負者情報", CONTRACTOR),
        ("位置情報", ADDRESSES[6:] + ["施設名称", "路線水系名等", "設計書コード"]),
        ("発注者情報", ORDERER),
        ("座標情報", BOUNDARY + STATIONS),
        ("予備", ["予備1", "予備2", "予備3"]),
    ],
    # Mechanical equipment works of 2004.
    "mechanical": [
        ("基本情報", ["工事名称", "発注年度", "工事番号", "路線水系名等", "設計書コード", "CORINSバージョン番号"] + WORKS +
         ["工事内容", "工期開始日", "契約金額", "工期終了日"]),
        ("場所情報", ADDRESSES[:6]),
        ("請負者情報", CONTRACTOR),
        ("位置情報", ADDRESSES[6:] + ["施設名称"] + BOUNDARY + STATIONS[:4]),
        ("発注者情報", ORDERER),
        ("その他", STATIONS[4:] + ["予備1", "予備2", "予備3"]),
    ],
    # Building repair works: the orderer is a code and a name.
    "building": [
        ("基本情報", ["工事名称", "発注年度"] + WORKS + ["工事内容"]),
        ("請負者情報", CONTRACTOR),
        ("発注者情報", ["発注者-大分類", "発注者コード", "発注者名称", "発注者-小分類", "発注者機関事務所名",
                   "発注者-中分類"]),
        ("場所情報", ADDRESSES),
        ("その他", ["工事番号", "路線水系名等", "工期開始日", "工期終了日", "契約金額", "設計書コード",
                 "CORINSバージョン番号"]),
        ("予備", ["予備1", "予備2", "予備3"]),
    ],
}
# The photo management program's own construction set; the period of a
# record goes to a spare column shown as "工期".
CONSTRUCTION2 = ["工事名称", "発注年度", "工事番号", "路線水系名等", ("予備1", "工期"), "請負者名", "請負者コード",
                 "発注者-大分類", "発注者-中分類", "発注者-小分類", "発注者コード", "発注者機関事務所名", "住所1",
                 "工期開始日", "工期終了日", "発注者名称"]

PHOTO_CLASSES = [
    # classification, short form, rank of work type, kind, detail
    ("着手前及び完成写真", "着完", "任意", "不要", "不要"),
    ("施工状況写真", "施工", "必須", "必須", "条件"),
    ("安全管理写真", "安全", "任意", "任意", "不要"),
    ("使用材料写真", "材料", "必須", "必須", "条件"),
    ("品質管理写真", "品質", "必須", "必須", "必須"),
    ("出来形管理写真", "出来形", "必須", "必須", "必須"),
    ("災害写真", "災害", "任意", "不要", "不要"),
    ("事故写真", "事故", "任意", "不要", "不要"),
    ("その他", "その他", "任意", "任意", "任意"),
]

MAP_SERVICES = [("地理院地図", "https://maps.gsi.go.jp/")]

# Definition files: title of the standard text, photo standard code, DTD
# version, layout of the construction items, extra sections.
FILES = {
    "landor.xml": ("デジタル写真管理情報基準(平成22年9月)", "土木201003-01", "PHOTO05", "general", []),
    "harbo.xml": ("港湾空港電子納品要領(平成22年4月)", "港湾201004-01", "PHOTO05", "general", []),
    "agrin.xml": ("農業農村整備事業 電子化写真データの作成要領(平成22年4月)", "農林201004-01", "PHOTO05", "general", []),
    "aquor.xml": ("水資源機構 電子納品要領(平成22年4月)", "水資源201004-01", "PHOTO05", "general", []),
    "doro.xml": ("道路公団 電子納品要領(平成16年4月)", "道路200404-01", "PHOTO04", "general", []),
    "gesui.xml": ("下水道工事 電子納品要領(平成22年4月)", "下水201004-01", "PHOTO05", "general", []),
    "voltra.xml": ("電気通信設備工事 デジタル写真管理情報基準(平成15年)", "電通200307-01", "PHOTO04", "general", []),
    "repra.xml": ("営繕工事電子納品要領(平成22年)", "営繕201003-01", "PHOTO05", "building", ["repra"]),
    "terrak.xml": ("デジタル写真管理情報基準(平成16年6月)", "土木200406-01", "PHOTO04", "route", ["water"]),
    "voltra16.xml": ("電気通信設備工事 デジタル写真管理情報基準(平成16年)", "電通200406-01", "PHOTO04", "route", ["water"]),
    "mekan16.xml": ("機械設備工事 デジタル写真管理情報基準(平成16年)", "機械200406-01", "PHOTO04", "mechanical", ["mekan"]),
    # The applied standard the AgrinVoltra17 module writes into its
    # documents: one text for every file of the delivery.
    "agrinvoltra.xml": ("農業農村整備事業 電気通信設備 電子化写真データの作成要領(平成17年)", "農村振興電通200504-01", "PHOTO04",
                        "route", ["water"]),
    "local.xml": ("デジタル写真管理情報基準(平成22年9月)", "土木201003-01", "PHOTO05", "general", ["local"]),
}

# Standards: category path, title, file, criterion, applied key, family, master.
STANDARDS = [
    (["国土交通省", "土木工事"], "一般土木", "landor.xml", "LANDOR", "国土交通省(一般土木)", "LANDORKOTU", "国土交通省"),
    (["国土交通省", "土木工事"], "一般土木(平成16年)", "terrak.xml", "TERRAK", "国土交通省(一般土木H16)", "TERRAK", "国土交通省"),
    (["国土交通省", "港湾_空港"], "港湾局", "harbo.xml", "HARBO", "国土交通省港湾局", "HARBOKYOKU", "国土交通省"),
    (["国土交通省", "港湾_空港"], "港湾局(平成16年)", "terrak.xml", "HARBOTERRAK", "国土交通省港湾局(H16)", "HARBOKYOKU",
     "国土交通省"),
    (["国土交通省", "電気通信設備"], "電気通信設備", "voltra.xml", "VOLTRA", "国土交通省(電気通信設備)", "VOLTRASETUBI",
     "国土交通省"),
    (["国土交通省", "電気通信設備"], "電気通信設備(平成16年)", "voltra16.xml", "VOLTRA16", "国土交通省(電気通信設備H16)",
     "VOLTRA16", "国土交通省"),
    (["国土交通省", "機械設備"], "機械設備工事(平成16年)", "mekan16.xml", "MEKAN16", "国土交通省(機械設備工事H16)", "MEKAN16",
     "国土交通省"),
    (["国土交通省", "営繕"], "営繕工事", "repra.xml", "REPRA", "国土交通省(営繕工事)", "REPRA", "国土交通省"),
    (["農林水産省"], "農業農村整備", "agrin.xml", "AGRIN", "農林水産省", "NORINSUISAN", "農林水産省"),
    (["農林水産省"], "農業農村整備(平成16年)", "terrak.xml", "AGRINTERRAK", "農林水産省(一般土木H16)", "NORINSUISAN",
     "農林水産省"),
    (["農林水産省"], "機械設備(平成17年)", "mekan16.xml", "AGRINMEKAN17", "農林水産省(機械設備H17)", "MEKAN16",
     "農林水産省"),
    (["農林水産省"], "電気通信設備(平成17年)", "agrinvoltra.xml", "AGRINVOLTRA17", "農林水産省(電気通信設備H16)",
     "NORINVOLTRA", "農林水産省"),
    (["その他の機関"], "水資源機構", "aquor.xml", "AQUOR", "水資源機構", "AQUORSIGEN", "水資源機構"),
    (["その他の機関"], "日本道路公団", "doro.xml", "LANDOR", "日本道路公団", "DOROKODAN", "日本道路公団"),
    (["その他の機関"], "東京都下水道局", "gesui.xml", "LANDOR", "東京都下水道局", "TOKYOGESUI", "東京都"),
    (["地方自治体"], "地方自治体", "local.xml", "LANDOR", "地方自治体", "LOCAL", "地方自治体"),
]


# Delivery folders whose documents keep their original files in ORG.
ORG_FOLDERS = ("MEET", "PLAN", "OTHRS", "FACILITY", "SCHEDULE", "MATERIAL", "PROCESS", "INSPECT", "SALVAGE", "MAINT")


def item(values):
    return "<項目情報>" + "".join(f"<値{i + 1}>{escape(v)}</値{i + 1}>" for i, v in enumerate(values)) + "</項目情報>"


def field(col, rank, attrs=0, example=True):
    name, kind, size, lines, _, _ = col
    return item([name, "", str(kind | attrs), str(size), str(rank), EXAMPLES.get(name, "") if example else "",
                 str(lines)])


def section(name, lines, indent="  "):
    if not lines:
        return [f"{indent}<{name}/>"]
    return [f"{indent}<{name}>"] + [indent + "  " + l for l in lines] + [f"{indent}</{name}>"]


def construction_field(entry, rank_column):
    name, view = entry if isinstance(entry, tuple) else (entry, "")
    col = column("Construction", name)
    name_, kind, size, lines, _, _ = col
    return item([name_, view, str(kind | ATTRS.get(name, 0)), str(size), str(col[rank_column]),
                 EXAMPLES.get(view or name, ""), str(lines)])


def definition(file):
    title, code, dtd, layout, extras = FILES[file]
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<基準マスタ>"]
    cons = []
    for cat, names in LAYOUTS[layout]:
        cons += section(cat, [construction_field(n, 4) for n in names])
    out += section("工事情報1", cons)
    out += section("工事情報2", section("基本情報", [construction_field(n, 5) for n in CONSTRUCTION2]))
    box = [item(["写真箱名称", "", str(FILE_SAFE), "254", "-1", "", "1"])]
    box += [field(c, c[4], BOX_ATTRS.get(c[0], 0), example=False) for c in user_columns("Cabinet")]
    out += section("写真箱情報", box)
    out += section("写真情報", [field(c, c[4]) for c in photo_columns(dtd)])
    out += section("参考図情報", [field(c, c[4]) for c in user_columns("Draft")])
    inst = user_columns("Institution")
    if "repra" in extras:
        out += section("営繕施設情報", [field(c, c[4]) for c in inst if c[0].startswith("施設")])
        out += section("営繕建築物情報", [field(c, c[4]) for c in inst if not c[0].startswith("施設")])
    if "mekan" in extras:
        out += section("機械施設情報", [field(c, c[4]) for c in inst if c[0].startswith("施設")])
    if "water" in extras:
        route = user_columns("WaterRoute")
        out += section("水系-路線情報", [field(c, c[4]) for c in route if "測点" not in c[0] and "距離標" not in c[0]])
        out += section("測点情報", [field(c, c[4]) for c in route if "測点" in c[0]])
        out += section("距離標情報", [field(c, c[4]) for c in route if "距離標" in c[0]])
    if "local" in extras:
        out += section("地方自治体", [item(["地方自治体", "国土交通省の電子納品要領に準ずる"])])
    out += section("写真区分", [item(list(c)) for c in PHOTO_CLASSES])
    out += section("地図サービス情報", [item(list(s)) for s in MAP_SERVICES])
    # The delivery's sections: the folders with their XML and DTD names (the
    # first one the index), the index template and definition files, and
    # the head of PHOTO.XML, written between "<" and ">".
    rows, template = mkexport.DEFINITIONS[file]
    out += section("XML出力情報", [item([folder, "ORG" if folder in ORG_FOLDERS else "", xml, dtd_name])
                                  for folder, xml, dtd_name in rows])
    out += section("INDEX_C情報", [item(list(mkexport.index_files(template)))])
    out += section("ヘッダ情報", [item(['?xml version="1.0" encoding="Shift_JIS"?',
                                    f'!DOCTYPE photodata SYSTEM "{dtd}.DTD"', "photodata"])])
    out += section("基礎情報", [item(["写真フォルダ名", "PHOTO/PIC"]), item(["参考図フォルダ名", "PHOTO/DRA"]),
                            item(["媒体情報予備", ""]), item(["適用要領基準", code])])
    out += section("ソフトウェア情報", [item(["ソフトウェア名", ""]), item(["バージョン情報", ""])])
    # The 2004 generation of standards names the maker's own tags.
    if layout in ("route", "mechanical"):
        out += section("ソフトメーカ用TAG", [item([t]) for t in ("ソフトウェア名", "バージョン情報", "ホームページ")])
    out += section("適用基準", [item([title])])
    out.append("</基準マスタ>")
    return "\n".join(out) + "\n"


def standards():
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<基準一覧>"]
    groups = {}
    order = []
    for s in STANDARDS:
        key = tuple(s[0])
        if key not in groups:
            groups[key] = []
            order.append(key)
        groups[key].append(s)
    # Standards of one category stand together; categories nest by their path.
    tree = {}
    for key in order:
        node = tree
        for name in key:
            node = node.setdefault(name, {})
        node.setdefault(None, []).extend(groups[key])

    def emit(node, indent):
        lines = []
        for s in node.get(None, []):
            lines.append(indent + item([s[1], s[2], s[3], s[4], s[5], s[6]]))
        for name, child in node.items():
            if name is None:
                continue
            lines.append(f"{indent}<{name}>")
            lines += emit(child, indent + "  ")
            lines.append(f"{indent}</{name}>")
        return lines

    out += emit(tree, "  ")
    out.append("</基準一覧>")
    return "\n".join(out) + "\n"


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "kijyun.xml"), "w", encoding="utf-8") as f:
        f.write(standards())
    for name in FILES:
        with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
            f.write(definition(name))


if __name__ == "__main__":
    main()
