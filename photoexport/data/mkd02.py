#!/usr/bin/env python3
"""Standards data of the DTD 02 document modules (AQUOR, AGRIN, LANDOR,
HARBO; a further code of the family adds a row to MODULES and, where it
differs, to the tables of per-code differences below).

The item layouts are read from the element tables of the delivery checker
(edelmarkup/src/ElementTables.cpp: drawingdata, meetdata, plandata,
othrsdata and indexdata), so that the checker, the DTDs and the set-up files
cannot drift apart. From them this script writes:
  - the binder DTDs DTDFiles/<code>/{DRAW02,MEET02,PLAN02,OTHRS02}.DTD, for
    AGRIN the 02N set {DRAW02N,MEET02N,PLAN02N,OTHRS02N}.DTD (DTD_version
    "02_200304");
  - the check configuration <prefix>_xmlchk.cfg (each kind's elements in DTD
    order with their occurrence);
  - the control definitions <prefix>_ctrl.cfg and <prefix>_explain.cfg;
  - the list columns <prefix>_list.cfg and the CSV columns
    <prefix>_outputcsv.cfg;
  - for AQUOR the seven code tables of the technical information pages
    (MastSet/*.csv), the municipalities taken from the code master's
    sitefields/data/hollomst/Sekou.csv.
Run after a change and commit what it writes.
"""
import csv
import os
import re

import mkmech
from explainset import explain_lines
from mkmech import E, esc, chk_element, write

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DTD_OUT = os.path.join(HERE, "DTDFiles")
MASTSET = os.path.join(ROOT, "sitefields", "data", "MastSet")
TABLES = os.path.join(ROOT, "edelmarkup", "src", "ElementTables.cpp")
SEKOU = os.path.join(ROOT, "sitefields", "data", "hollomst", "Sekou.csv")

# code -> file prefix
MODULES = {"AQUOR": "aquor", "AGRIN": "agrin", "LANDOR": "landor", "HARBO": "harbo"}
# code -> module folder (its default history and candidate lists)
MODULE_DIRS = {code: os.path.join(ROOT, "modules", code.capitalize()) for code in MODULES}

# Per-code differences. Only AQUOR has the technical information index.
TECH_CODES = {"AQUOR"}
# The 特記仕様書 binder of the agricultural code.
SPEC_BINDER = {"AGRIN": "特別仕様書"}
# The storage-place element under その他 of a drawing item.
KEEP_PLACE = {"AGRIN": "成果物保存場所"}
# The folder XMLs of the agricultural code are the 02N variant.
VARIANT = {"AGRIN": ("N", "02_200304")}

OCC = {0: "", 1: "+", 2: "*", 3: "?"}

# ---------------------------------------------------------------------------
# The checker's element tables


def read_tables():
    text = open(TABLES, encoding="utf-8").read()
    arrays = {}
    for m in re.finditer(r"XMLELEMENT (k\w+)\[\] = \{(.*?)\n\};", text, re.S):
        rows = []
        for r in re.finditer(r'XMLELEMENT\("([^"]+)", (-?\d+), (-?\d+), (-?\d+), (-?\d+), (\w+), \w+\)', m.group(2)):
            name, typ, size, rank, rep, child = r.groups()
            rows.append({"name": name, "type": int(typ), "size": int(size), "rank": int(rank), "rep": int(rep),
                         "child": None if child == "nullptr" else child})
        arrays[m.group(1)] = rows
    roots = {}
    for m in re.finditer(r'XMLELEMENT (\w+)\("(\w+)", (?:"([^"]+)"|nullptr), (k\w+), \w+\);', text):
        roots[m.group(1)] = (m.group(2), m.group(3), m.group(4))
    return arrays, roots


ARRAYS, ROOTS = read_tables()


def tree(array, parent=None):
    """E dicts of one table. A child that repeats its parent's name cannot be
    declared in a DTD beside its parent and is left out."""
    out = []
    for r in ARRAYS[array]:
        if r["name"] == parent:
            continue
        kids = tree(r["child"], r["name"]) if r["child"] else None
        e = E(r["name"], OCC[r["rep"]], kids)
        e["size"] = r["size"]
        out.append(e)
    return out


def root_children(var):
    name, dtd, array = ROOTS[var]
    return name, dtd, tree(array)


def item_of_root(var, item):
    for e in root_children(var)[2]:
        if e["name"] == item:
            return e
    raise KeyError(item)


def no_fill_records(e):
    # An import must not invent an original-file record that was not delivered.
    if e["name"] == "オリジナルファイル情報":
        e["fill"] = False
    for c in e["children"] or []:
        no_fill_records(c)
    return e


# Kinds in the order of the data tree: (kind, binder, checker root, item, XML, CSV file)
KINDS = [
    ("techinfo", "技術情報インデックス", None, "インデックス情報", None, "TECHINFO.CSV"),
    ("drawings", "発注図面", "drawingdata", "図面情報", "DRAWINGS.XML", "DRAWINGS.CSV"),
    ("spec", "特記仕様書", None, "図面情報", None, "SPEC.CSV"),
    ("meet", "打合せ簿", "meetdata", "打合せ簿情報", "MEET.XML", "MEET.CSV"),
    ("plan", "施工計画書", "plandata", "施工計画書情報", "PLAN.XML", "PLAN.CSV"),
    ("drawingf", "完成図面", "drawingdata", "図面情報", "DRAWINGF.XML", "DRAWINGF.CSV"),
    ("othrs", "その他資料", "othrsdata", "その他資料情報", "OTHRS.XML", "OTHRS.CSV"),
]

# Retention elements of the index as the data tree holds them after its
# conversion: the two retention kinds under their numbered names, the four
# retention category elements gone.
RETENTION_RENAME = {"保存種別": "保存期間1", "保存期間": "保存期間2"}
RETENTION_GONE = {"保存大区分コード", "保存大区分名称", "保存中区分コード", "保存中区分名称"}


def kinds_of(code):
    out = []
    for k in KINDS:
        if k[0] == "techinfo" and code not in TECH_CODES:
            continue
        if k[0] == "spec" and code in SPEC_BINDER:
            k = (k[0], SPEC_BINDER[code]) + k[2:]
        out.append(k)
    return out


def keep_place(e, code):
    """The drawing item with the code's storage-place element name."""
    if code not in KEEP_PLACE:
        return e
    e = dict(e)
    if e["children"]:
        e["children"] = [keep_place(c, code) for c in e["children"]]
    if e["name"] == "成果品保存場所":
        e["name"] = KEEP_PLACE[code]
    return e


def index_item():
    item = item_of_root("indexdata", "インデックス情報")
    kids = []
    for c in item["children"]:
        if c["name"] in RETENTION_GONE:
            continue
        c = dict(c)
        c["name"] = RETENTION_RENAME.get(c["name"], c["name"])
        kids.append(c)
    return E("インデックス情報", "", kids)


def item_of(kind, code="AQUOR"):
    row = [k for k in KINDS if k[0] == kind][0]
    if kind == "techinfo":
        return index_item()
    if kind == "spec":
        return E("図面情報", "*", [])
    return keep_place(no_fill_records(item_of_root(row[2], row[3])), code)


# ---------------------------------------------------------------------------
# DTDs


def dtd_text(var, code="AQUOR"):
    root, _, children = root_children(var)
    children = [keep_place(c, code) for c in children]
    version = VARIANT.get(code, ("", "02"))[1]
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>']
    seen = {}

    def walk(e):
        if e["name"] in seen:
            assert seen[e["name"]] == e["children"] is None, e["name"]
            return
        seen[e["name"]] = e["children"] is None
        if e["children"] is None:
            lines.append(f"<!ELEMENT {e['name']} (#PCDATA)>")
            return
        model = ", ".join(c["name"] + c["occ"] for c in e["children"])
        lines.append(f"<!ELEMENT {e['name']} ({model})>")
        for c in e["children"]:
            walk(c)

    lines.append(f"<!ELEMENT {root} ({', '.join(c['name'] + c['occ'] for c in children)})>")
    lines.append(f'<!ATTLIST {root} DTD_version CDATA #FIXED "{version}">')
    for c in children:
        walk(c)
    return "\r\n".join(lines) + "\r\n"


DTD_FILES = {"DRAW02": "drawingdata", "MEET02": "meetdata", "PLAN02": "plandata", "OTHRS02": "othrsdata",
             "DRAW02N": "drawingdata", "MEET02N": "meetdata", "PLAN02N": "plandata", "OTHRS02N": "othrsdata"}


def dtd_files(code):
    """The folder DTDs of a code: name -> checker root."""
    suffix = VARIANT.get(code, ("", ""))[0]
    return {name: var for name, var in DTD_FILES.items() if name.endswith("02" + suffix)}

# ---------------------------------------------------------------------------
# Check configuration


# The element that names a record in the required-item check's findings.
RECORD_NAME = {"techinfo": "件名", "drawings": "図面名", "spec": "図面ファイル名", "meet": "打合せ簿名称",
               "plan": "施工計画書名称", "drawingf": "図面名", "othrs": "資料名"}


def xmlchk(code):
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<xmlchk criterion="{code}">']
    for kind, *_ in kinds_of(code):
        item = item_of(kind, code)
        lines.append(f'  <{kind} chk_node="{item["name"]}">')
        if item["children"]:
            lines.append(f'    <{item["name"]} dataname="{RECORD_NAME[kind]}">')
            for c in item["children"]:
                lines += chk_element(c, 6)
            lines.append(f'    </{item["name"]}>')
        else:
            lines.append(f'    <{item["name"]} dataname="{RECORD_NAME[kind]}"/>')
        lines.append(f"  </{kind}>")
    lines.append("  <index_c/>")
    lines.append("</xmlchk>")
    return "\r\n".join(lines) + "\r\n"


# ---------------------------------------------------------------------------
# Controls: (name, element path from the item, class, explanation)

TECH = [
    ("aquor_makeyear", "作成年度", "list", "作成年度を西暦で選択する。"),
    ("aquor_chargepost", "担当部署名", "combo", "担当部署名を選択または記入する。"),
    ("aquor_makername", "作成者名", "edit", "作成者名を記入する。"),
    ("aquor_divi1code", "資料区分コード1", "code", "資料区分名称1から決まるコード。"),
    ("aquor_divi1", "資料区分名称1", "list", "資料区分を選択する。"),
    ("aquor_divi2code", "資料区分コード2", "code", "資料区分名称2から決まるコード。"),
    ("aquor_divi2", "資料区分名称2", "list", "資料区分を選択する。"),
    ("aquor_biggroup", "大分類", "list", "大分類を選択する。"),
    ("aquor_mdlgroupcode", "中分類コード", "code", "中分類から決まるコード。"),
    ("aquor_mdlgroup", "中分類", "list", "中分類を選択する。"),
    ("aquor_smlgroupcode", "小分類コード", "code", "小分類から決まるコード。"),
    ("aquor_smlgroup", "小分類", "list", "小分類を選択する。"),
    ("aquor_docfilename", "標準法人文書ファイル名", "combo", "標準法人文書ファイル名を選択または記入する。"),
    ("aquor_subjectname", "件名", "edit", "件名を記入する。"),
    ("aquor_instbiggroupcode", "施設大分類コード", "code", "施設大分類から決まるコード。"),
    ("aquor_instbiggroup", "施設大分類名称", "list", "施設大分類を選択する。"),
] + [c for n in (1, 2, 3) for c in (
    (f"aquor_instmdlgroup{n}code", f"施設中分類コード{n}", "code", "施設中分類から決まるコード。"),
    (f"aquor_instmdlgroup{n}", f"施設中分類名称{n}", "list", "施設中分類を選択する。"))] + [c for n in (1, 2, 3) for c in (
    (f"aquor_instsmlgroup{n}code", f"施設小分類コード{n}", "code", "施設小分類から決まるコード。"),
    (f"aquor_instsmlgroup{n}", f"施設小分類名称{n}", "list", "施設小分類を選択する。"))] + [
    ("aquor_keyword", "キーワード", "edit", "キーワードを記入する。"),
    ("aquor_index", "目次", "edit", "目次を記入する。"),
    ("aquor_outline", "概要", "edit", "概要を記入する。"),
    ("aquor_keepkind", "保存期間1", "list", "保存種別を選択する。"),
    ("aquor_keepterm", "保存期間2", "edit", "保存期間を記入する。"),
    ("aquor_termstart", "工期", "date", "工期の開始日を選択する。"),
    ("aquor_termend", "工期", "date", "工期の終了日を選択する。"),
    ("aquor_burdenmoney", "請負金額", "edit", "請負金額を千円単位で記入する。"),
] + [(f"aquor_cities{n}", f"市町村{n}", "combo", "市町村を選択または記入する。") for n in (1, 2, 3)]

D = "図面情報\\"
P = D + "場所情報\\"
B = D + "基準点情報\\"
O = D + "その他\\"
DRAW = [
    ("draw_name", D + "図面名", "edit", "図面の名称を記入する。"),
    ("draw_filename", D + "図面ファイル名", "code", "図面ファイルの名称。ファイル命名規則に従う。"),
    ("draw_lifecycle", D + "図面ファイル名", "list", "ライフサイクルを選択する。"),
    ("draw_sortnum", D + "図面ファイル名", "list", "整理番号を選択する。"),
    ("draw_type", D + "図面ファイル名", "code", "図面種類を英字2文字で記入する。"),
    ("draw_history", D + "図面ファイル名", "list", "改定履歴を選択する。"),
    ("draw_drawer", D + "作成者名", "edit", "図面を作成した者の名称を記入する。"),
    ("draw_soft", D + "図面ファイル作成ソフトウェア名", "edit", "図面ファイルを作成したソフトウェアの名称とバージョンを記入する。"),
    ("draw_scale", D + "図面尺度", "edit", "図面の尺度を記入する。"),
    ("draw_num", D + "図面番号", "edit", "図面番号を記入する。"),
] + [(f"draw_{n}", P + e, "edit", "") for n, e in (
    ("startpos_n", "起点側測点-n"), ("startpos_m", "起点側測点-m"), ("finishpos_n", "終点側測点-n"),
    ("finishpos_m", "終点側測点-m"), ("startdistns_n", "起点側距離標-n"), ("startdistns_m", "起点側距離標-m"),
    ("finishdistns_n", "終点側距離標-n"), ("finishdistns_m", "終点側距離標-m"), ("westpoint", "西側境界座標経度"),
    ("eastpoint", "東側境界座標経度"), ("northpoint", "北側境界座標緯度"), ("southpoint", "南側境界座標緯度"),
    ("flatcross", "平面直角座標系"), ("westfltcrs", "西側境界平面直角座標"), ("eastfltcrs", "東側境界平面直角座標"),
    ("northfltcrs", "北側境界平面直角座標"), ("southfltcrs", "南側境界平面直角座標"), ("detailadrs", "詳細住所"))] + [
    (f"draw_{n}", B + e, "edit", "") for n, e in (
        ("latitudepoint", "基準点情報緯度"), ("longitudepoint", "基準点情報経度"), ("flatcrsnum", "基準点情報平面直角座標系番号"),
        ("flatcrspoint_x", "基準点情報平面直角座標X座標"), ("flatcrspoint_y", "基準点情報平面直角座標Y座標"))] + [
    ("draw_recivernote", O + "受注者説明文", "edit", "受注者の説明文を記入する。"),
    ("draw_ordernote", O + "発注者説明文", "edit", "発注者の説明文を記入する。"),
    ("draw_keepplace", O + "成果品保存場所", "edit", "成果品の保存場所を記入する。"),
] + [(f"draw_reserve{i}", O + "予備", "edit", "") for i in (1, 2, 3)]


def titled(kind, item, heads):
    o = item + "\\その他\\"
    return [(f"{kind}_{n}", item + "\\" + e, c, x) for n, e, c, x in heads] + [
        (f"{kind}_contnote", o + "請負者説明文", "edit", "請負者の説明文を記入する。"),
        (f"{kind}_ordernote", o + "発注者説明文", "edit", "発注者の説明文を記入する。")] + [
        (f"{kind}_reserve{i}", o + "予備", "edit", "") for i in (1, 2, 3)]


MEET = titled("meet", "打合せ簿情報", [
    ("type", "打合せ簿種類", "list", "打合せ簿の種類を選択する。"), ("name", "打合せ簿名称", "edit", "打合せ簿の名称を記入する。"),
    ("divide", "管理区分", "list", "管理区分を選択する。"), ("number", "打合せ簿番号", "edit", "打合せ簿の番号を記入する。"),
    ("writer", "作成者", "list", "作成者を選択する。"), ("submit", "提出先", "list", "提出先を選択する。"),
    ("issuedate", "発行日付", "date", "発行日付を記入する。"), ("acceptdate", "受理日付", "date", "受理日付を記入する。"),
    ("completedate", "完了日付", "date", "完了日付を記入する。")])
PLAN = titled("plan", "施工計画書情報", [("name", "施工計画書名称", "edit", "施工計画書の名称を記入する。")])
OTHRS = titled("othrs", "その他資料情報", [
    ("name", "資料名", "edit", "資料の名称を記入する。"), ("type", "その他資料種類", "list", "その他資料の種類を選択する。"),
    ("keepplace", "保管場所", "edit", "資料の保管場所を記入する。")])

# The choices of the drop-down lists that take their items from their
# definition (the technical information pages fill theirs from the code
# tables below). The older standards name the contractor 請負者.
PARTIES = ["発注者", "請負者"]
ITEMS = {"draw_lifecycle": mkmech.LIFECYCLE, "draw_sortnum": mkmech.SORTNUM, "draw_history": mkmech.HISTORY,
         "meet_type": mkmech.MEET_TYPES, "meet_divide": mkmech.MEET_DIVISIONS, "meet_writer": PARTIES,
         "meet_submit": PARTIES, "othrs_type": mkmech.OTHRS_TYPES}

# The default values of the options dialog (data kind "etc", no element of
# the data tree): (name, class, size, items, item it stands for, explanation).
ETC = [
    ("maker", "list", 31, PARTIES, "作成者", "新しい打合せ簿の作成者を選択する。"),
    ("submit", "list", 31, PARTIES, "提出先", "新しい打合せ簿の提出先を選択する。"),
    ("meet_type", "list", 31, mkmech.MEET_TYPES, "打合せ簿種類", "新しい打合せ簿の種類を選択する。"),
    ("othrs_type", "list", 31, mkmech.OTHRS_TYPES, "その他資料種類", "新しいその他資料の種類を選択する。"),
    ("draw_drawer", "edit", 127, None, "作成者名", "新しい図面の作成者名を記入する。"),
    ("draw_scale", "edit", 31, None, "図面尺度", "新しい図面の図面尺度を記入する。"),
]


# Codes whose completion drawings may hold an OTHRS folder, whose drawings
# the drawing file view (data kind drawfile) names.
OTHRS_FOLDER = {"AGRIN"}


def drawfile_rows():
    """(name, path, class, size, items, item, explanation) of the drawing file
    view's controls."""
    return [(c.name, c.path, "list" if c.items else "code", c.size, c.items, c.item, c.explain)
            for c in mkmech.drawfile_ctrls()]


def control_lines(name, path, no, cls, required, size, items, explain):
    lines = [f'    <control name="{name}" data_path="{esc(path)}"{no} class="{cls}" required="{required}">',
             f'      <input_limit type="{mkmech.TEXT}" size="{size}"/>',
             f'      <input_correct type="{mkmech.ZEN}" on="enable" auto_size="disable"/>',
             '      <text_color on="enable" default="RGB(0,0,0)" error="RGB(255,0,0)"/>',
             '      <background_color on="enable" default="RGB(255,255,255)" error="RGB(255,255,128)"/>']
    on = "enable" if cls in ("edit", "combo") else "disable"
    lines.append(f'      <history on="{on}" maxcnt="10"/>')
    lines.append(f'      <candidate on="{on}" maxcnt="20"/>')
    lines.append(f'      <explain on="{"enable" if explain else "disable"}"/>')
    if items:
        lines.append("      <combo_data>")
        lines += [f"        <item>{esc(i)}</item>" for i in items]
        lines.append("      </combo_data>")
    lines.append("    </control>")
    return lines


CTRLS = {"techinfo": [(n, "インデックス情報\\" + e, c, x) for n, e, c, x in TECH], "drawings": DRAW, "spec": [],
         "meet": MEET, "plan": PLAN, "drawingf": DRAW, "othrs": OTHRS}


def ctrls(kind, code, lists=None):
    """The controls of a kind for a code; the storage place of a drawing
    under the code's element name. The drawing file name of the completion
    drawings is a candidate of LANDOR's list after the drawing number."""
    out = []
    for name, path, cls, explain in CTRLS[kind]:
        if code in KEEP_PLACE and path.endswith("成果品保存場所"):
            path = path.replace("成果品保存場所", KEEP_PLACE[code])
            explain = explain.replace("成果品", "成果物")
        out.append((name, path, cls, explain))
        if lists == "candidate" and code == "LANDOR" and kind == "drawingf" and name == "draw_num":
            out.append(("draw_filename", "", "edit", ""))
    return out


def element_at(kind, path, code="AQUOR"):
    e = item_of(kind, code)
    steps = path.split("\\")
    if steps[0] != e["name"]:
        # A path that starts at a record of the item (the original-file page's).
        e = [c for c in e["children"] if c["name"] == steps[0]][0]
    for step in steps[1:]:
        e = [c for c in e["children"] if c["name"] == step][0]
    return e


def ctrl_cfg(code):
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<ctrl_info criterion="{code}">']
    for kind, *_ in kinds_of(code):
        lines.append(f'  <data data_name="{kind}">')
        reserve = 0
        for name, path, cls, explain in ctrls(kind, code):
            e = element_at(kind, path, code)
            required = "1" if e["occ"] in ("", "+") else "0"
            no = ""
            if path.endswith("予備"):
                no = f' data_no="{name[-1]}"'
            lines += control_lines(name, path, no, cls, required, e.get("size", 0), ITEMS.get(name), explain)
        lines.append("  </data>")
    lines.append('  <data data_name="etc">')
    for name, cls, size, items, _, explain in ETC:
        lines += control_lines(name, "", "", cls, "0", size, items, explain)
    lines.append("  </data>")
    if code in OTHRS_FOLDER:
        lines.append('  <data data_name="drawfile">')
        for name, path, cls, size, items, _, explain in drawfile_rows():
            lines += control_lines(name, path, "", cls, "0", size, items, explain)
        lines.append("  </data>")
    lines.append("</ctrl_info>")
    return "\r\n".join(lines) + "\r\n"


def explain_cfg(code):
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<explain_info criterion="{code}">']
    for kind, *_ in kinds_of(code):
        lines.append(f'  <data data_name="{kind}">')
        for name, path, cls, explain in ctrls(kind, code):
            e = element_at(kind, path, code)
            lines += explain_lines(name, e["name"], e["occ"] in ("", "+"), e.get("size", 0), cls, explain)
        lines.append("  </data>")
    lines.append('  <data data_name="etc">')
    for name, cls, size, _, item, explain in ETC:
        lines += explain_lines(name, item, False, size, cls, explain)
    lines.append("  </data>")
    if code in OTHRS_FOLDER:
        lines.append('  <data data_name="drawfile">')
        for name, _, cls, size, _, item, explain in drawfile_rows():
            lines += explain_lines(name, item, False, size, cls, explain)
        lines.append("  </data>")
    lines.append("</explain_info>")
    return "\r\n".join(lines) + "\r\n"


# ---------------------------------------------------------------------------
# List columns and CSV columns


def columns(kind):
    item = item_of(kind)["name"]  # the item element, the same for every code
    if kind == "techinfo":
        return [("件名", item + "\\件名", "", 200), ("作成年度", item + "\\作成年度", "", 80)]
    if kind == "spec":
        return [("ファイル名", "図面情報\\file_path", "file_name", 200)]
    if kind in ("drawings", "drawingf"):
        return [("図面名", item + "\\図面名", "", 160), ("図面ファイル名", item + "\\図面ファイル名", "", 120),
                ("図面番号", item + "\\図面番号", "", 60), ("ファイル名", "図面情報\\file_path", "file_name", 120)]
    name = {"meet": "打合せ簿名称", "plan": "施工計画書名称"}.get(kind, "資料名")
    cols = [("No", "", "number", 40), (name, item + "\\" + name, "", 200)]
    if kind == "meet":
        cols += [("打合せ簿種類", item + "\\打合せ簿種類", "", 80), ("発行日付", item + "\\発行日付", "", 90)]
    if kind == "othrs":
        cols += [("その他資料種類", item + "\\その他資料種類", "", 100)]
    return cols


def column_lines(cols):
    """The <c> entries of one list, from its columns in the order they read
    on screen. The list shows column 1 leftmost and column 0 (the row text
    with the row's image) second, so the first two change places here. A
    row keeps its values by data_name: each element column goes by its own
    element's name."""
    cols = list(cols)
    if len(cols) >= 2:
        cols[0], cols[1] = cols[1], cols[0]
    lines = []
    for i, (name, path, data_name, width) in enumerate(cols):
        if not data_name and path:
            data_name = path.split("\\")[-1]
        lines.append(f'      <c no="{i}" name="{name}" data_path="{esc(path)}" format="LVCFMT_LEFT" width="{width}"'
                     f' data_name="{data_name}"/>')
    return lines


def list_cfg(code):
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<list criterion="{code}">']
    for kind, *_ in kinds_of(code):
        lines.append(f'  <data data_name="{kind}">')
        lines.append("    <column>")
        lines += column_lines(columns(kind))
        lines.append("    </column>")
        lines.append("  </data>")
    # The OTHRS folder of the agricultural completion drawings lists its
    # drawing files as the completion drawings do.
    if code == "AGRIN":
        lines.append('  <data data_name="othrs_folder">')
        lines.append("    <column>")
        lines += column_lines(columns("drawingf"))
        lines.append("    </column>")
        lines.append("  </data>")
    lines.append('  <def data_name="data_import">')
    for kind, _, _, _, xml, _ in kinds_of(code):
        if not xml:
            continue
        lines.append(f'    <{kind} filen_name="{xml}">')
        for name, _, _, width in columns(kind):
            if name != "No":
                lines.append(f'      <c name="{name}" format="LVCFMT_LEFT" width="{width}"/>')
        lines.append(f"    </{kind}>")
    lines.append("  </def>")
    lines.append("</list>")
    return "\r\n".join(lines) + "\r\n"


def csv_cfg(code):
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<csv criterion="{code}">', "  <outcsv_type>"]
    for kind, binder, _, _, _, file_name in kinds_of(code):
        item = item_of(kind, code)
        lines.append(f'    <{kind} item_name="{binder}" file_name="{file_name}" data_name="{kind}">')
        leaves = []

        def walk(e, path):
            for c in e["children"] or []:
                if c["name"] == "オリジナルファイル情報":
                    continue
                if c["children"]:
                    walk(c, path + "\\" + c["name"])
                elif c["name"] not in [x[0] for x in leaves]:
                    leaves.append((c["name"], path + "\\" + c["name"]))

        walk(item, item["name"])
        for name, path in leaves:
            lines.append(f'      <i name="{name}" data_path="{esc(path)}"/>')
        if kind != "techinfo":
            for name in ("ﾌｧｲﾙ名", "ﾌｧｲﾙｻｲｽﾞ", "提出ﾌｧｲﾙ名"):
                lines.append(f'      <i name="{name}" data_path=""/>')
        lines.append(f"    </{kind}>")
    lines.append("  </outcsv_type>")
    lines.append("</csv>")
    return "\r\n".join(lines) + "\r\n"


# ---------------------------------------------------------------------------
# Code tables of the technical information pages (line 0, and line 1 where a
# list starts at line 2, are headings).

DEPARTMENTS = ["総務部", "経理部", "事業部", "技術管理室", "施設管理部", "建設部", "水路事業部", "ダム事業部",
               "用水総合事業部", "総合技術推進室"]
# Lines 2 to 5 give the first category, lines 9 to 12 the second.
CATEGORIES = [",第一区分", "01,技術資料", "02,工事資料", "03,管理資料", "04,その他", "", "", ",第二区分", "01,設計",
              "02,施工", "03,維持管理", "04,その他"]
MAJORS = ["計画", "調査", "設計", "工事", "管理", "その他"]
# middle, minor, standard corporate document file names
MIDDLES = [
    ("ダム", [("本体", ["ダム本体工事完成図書", "ダム本体工事記録"]), ("付帯設備", ["付帯設備工事完成図書"])]),
    ("水路", [("開水路", ["開水路工事完成図書"]), ("管水路", ["管水路工事完成図書", "管水路維持管理記録"])]),
    ("堰", [("本体", ["堰本体工事完成図書"]), ("ゲート", ["ゲート設備工事完成図書"])]),
    ("その他", [("その他", ["その他工事完成図書"])]),
]
FACILITIES = [
    ("ダム", [("堤体", ["コンクリートダム", "フィルダム"]), ("放流設備", ["ゲート", "バルブ"]), ("その他", ["その他"])]),
    ("水路", [("開水路", ["幹線水路", "支線水路"]), ("管水路", ["導水管", "送水管"]), ("その他", ["その他"])]),
    ("堰", [("可動堰", ["ゲート", "魚道"]), ("固定堰", ["堰体"]), ("その他", ["その他"])]),
    ("その他", [("その他", ["その他"])]),
]
# The retention table in its fixed order: 保存期間1 stores the index of the
# chosen line, so a line is never moved or taken out, only added at the end.
RETENTION = [("永年", "永年"), ("30年", "30年"), ("10年", "10年"), ("5年", "5年"), ("3年", "3年"), ("1年", "1年")]


def q(s):
    return '"' + s.replace('"', '""') + '"' if ("," in s or '"' in s) else s


def code_tables():
    out = {}
    out["担当部署一覧表.csv"] = ["コード,担当部署名"] + [f"{i + 1:02d},{d}" for i, d in enumerate(DEPARTMENTS)]
    out["資料区分コード表.csv"] = ["コード,資料区分名称"] + CATEGORIES
    out["大分類一覧表.csv"] = ["大分類一覧表", "コード,大分類"] + [f"{i + 1:02d},{m}" for i, m in enumerate(MAJORS)]
    mid = ["中小分類等コード表", "中分類コード,中分類,小分類コード,小分類,文書コード,標準法人文書ファイル名"]
    for i, (m, smalls) in enumerate(MIDDLES):
        for j, (s, files) in enumerate(smalls):
            for k, f in enumerate(files):
                mid.append(",".join([f"{i + 1:02d}" if j == k == 0 else "", m if j == k == 0 else "",
                                     f"{j + 1:02d}" if k == 0 else "", s if k == 0 else "", f"{k + 1:02d}", f]))
    out["中小分類等コード表.csv"] = mid
    fac = ["施設分類コード表", "大分類コード,施設大分類,中分類コード,施設中分類,小分類コード,施設小分類"]
    for i, (m, mids) in enumerate(FACILITIES):
        for j, (s, smalls) in enumerate(mids):
            for k, f in enumerate(smalls):
                fac.append(",".join([f"{i:02d}" if j == k == 0 else "", m if j == k == 0 else "",
                                     f"{j:02d}" if k == 0 else "", s if k == 0 else "", f"{k + 1:02d}", f]))
    out["施設分類コード表.csv"] = fac
    out["保存種別コード表.csv"] = ["保存種別,保存期間"] + [f"{a},{b}" for a, b in RETENTION]
    cities = ["都道府県,市町村"]
    with open(SEKOU, encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    prefs = {r["KenCode"]: r["Name"] for r in rows if r["CityCode"] == "000"}
    for r in rows:
        if r["CityCode"] != "000":
            cities.append(f"{prefs[r['KenCode']]},{q(r['Name'])}")
    out["市町村一覧表.csv"] = cities
    return out


def setting_list(code, root, entry):
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<{root}_list criterion="{code}" cfg_version="2">']
    for kind, *_ in kinds_of(code):
        lines.append(f'\t<{root}_data data_name="{kind}">')
        for name, _, cls, _ in ctrls(kind, code, root):
            if cls in ("edit", "combo"):
                lines.append(f'\t\t<{entry} name="{name}"/>')
        lines.append(f"\t</{root}_data>")
    lines.append(f"</{root}_list>")
    return "\r\n".join(lines) + "\r\n"


def main():
    for code, prefix in MODULES.items():
        for name, var in dtd_files(code).items():
            write(os.path.join(DTD_OUT, code, name + ".DTD"), dtd_text(var, code))
        write(os.path.join(MASTSET, f"{prefix}_xmlchk.cfg"), xmlchk(code))
        write(os.path.join(MASTSET, f"{prefix}_ctrl.cfg"), ctrl_cfg(code))
        write(os.path.join(MASTSET, f"{prefix}_explain.cfg"), explain_cfg(code))
        write(os.path.join(MASTSET, f"{prefix}_list.cfg"), list_cfg(code))
        write(os.path.join(MASTSET, f"{prefix}_outputcsv.cfg"), csv_cfg(code))
        write(os.path.join(MODULE_DIRS[code], "history.xml"), setting_list(code, "history", "history"))
        write(os.path.join(MODULE_DIRS[code], "candidate.xml"), setting_list(code, "candidate", "candidate"))
    for name, lines in code_tables().items():  # AQUOR's technical information pages
        write(os.path.join(MASTSET, name), "\r\n".join(lines) + "\r\n")


if __name__ == "__main__":
    main()
