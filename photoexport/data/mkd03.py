#!/usr/bin/env python3
"""Standards data of the document modules of the 2004-2005 generation
(AGRINVOLTRA17, VOLTRA16, TERRAK, AGRINTERRAK, HARBOTERRAK).

One description of the items each binder holds gives, so that they cannot
drift apart:
  - the binder DTDs DTDFiles/<code>/{DRAW_E03|DRAW03,MEET03,PLAN03,OTHRS03}
    and, for the electrical codes, FCL03;
  - the check configuration <prefix>_xmlchk.cfg;
  - the control definitions <prefix>_ctrl.cfg and their explanations
    <prefix>_explain.cfg;
  - the list columns <prefix>_list.cfg and the CSV columns
    <prefix>_outputcsv.cfg;
and the work-type table contype.cfg shared by the five codes. Every code's
DTDs are written from the same text, so that no code's copy can drift.
mkexport.py runs this after writing the delivery DTDs; run it after a
change and commit what it writes.
"""
import os

import mkmech
from explainset import entry
from mkmech import opt, chk_element, Ctrl, esc, write, TEXT, ZEN, SURVEY, LIFECYCLE, SORTNUM, HISTORY, \
    MEET_TYPES, PARTIES, OWN_KINDS, meet_ctrls, drawfile_ctrls


def E(name, occ="", children=None, fill=True, repeat=None, data_only=False, attrs=None):
    """mkmech's element, with data_only (in the data and the check tree, never
    delivered) and the attributes a delivered element may carry."""
    e = mkmech.E(name, occ, children, fill, repeat)
    e["data_only"] = data_only
    e["attrs"] = attrs
    return e

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DTD_OUT = os.path.join(HERE, "DTDFiles")
MASTSET = os.path.join(ROOT, "sitefields", "data", "MastSet")

# code -> (file prefix, electrical (facility kind, DRAW_E03) or civil)
CODES = {
    "AGRINVOLTRA17": ("agrinvoltra17", True),
    "VOLTRA16": ("voltra16", True),
    "TERRAK": ("terrak", False),
    "AGRINTERRAK": ("agrinterrak17", False),
    "HARBOTERRAK": ("harboterrak", False),
}

SPARES = E("予備", "*", repeat=3)
SOFT = E("ソフトメーカ用TAG", "*")


def drawing_item():
    """A drawing as the documents make it. 対象工種-概要 stays in the data
    (the check tree orders it) but never reaches the delivery: the writer
    moves it into the common information."""
    return E("図面情報", "*", [
        E("図面名"), E("図面ファイル名"), E("作成者名", "?"), E("図面ファイル作成ソフトウェア名", "?"), E("縮尺", "?"),
        E("図面番号", "?"), E("対象工種-数値", "?"), E("対象工種-概要", "?", data_only=True),
        E("追加図面種類", "*", opt("追加図面種類-略語", "追加図面種類-概要")),
        E("格納サブフォルダ", "?"),
        E("基準点情報", "?", [
            E("測地系", "?"),
            E("緯度経度", "?", [E("基準点情報緯度"), E("基準点情報経度")]),
            E("平面直角座標", "?", [E("基準点情報平面直角座標系番号"), E("基準点情報平面直角座標X座標"),
                                E("基準点情報平面直角座標Y座標")]),
        ]),
        E("その他", "?", [E("新規レイヤ", "*", opt("新規レイヤ-略語", "新規レイヤ-概要"), repeat=10)] +
          opt("受注者説明文", "発注者説明文") + [SPARES]),
    ])


def common_info():
    return E("共通情報", "", [E("適用要領基準"), E("対象工種-数値", "*"),
                           E("追加工種", "*", [E("追加対象工種-数値"), E("追加対象工種-概要")])])


def record(prefix):
    """An original-file record of a titled document; prefix names the kind's
    own elements (打合せ簿, 施工計画書, 設備図書)."""
    return E("オリジナルファイル情報", "+", [
        E(prefix + "オリジナルファイル名"), E(prefix + "オリジナルファイル日本語名", "?"),
        E(prefix + "オリジナルファイル作成ソフトバージョン情報", "?"), E("オリジナルファイル内容", "?"),
    ], fill=False, repeat=9)


def other(spares=True):
    return E("その他", "?", opt("請負者説明文", "発注者説明文") + ([SPARES] if spares else []))


def meet_item():
    return E("打合せ簿情報", "*", [
        E("シリアル番号", attrs=["上位打合せ簿シリアル番号", "下位打合せ簿シリアル番号"]), E("打合せ簿種類"), E("打合せ簿名称"),
        E("管理区分", "?"), E("関連資料", "*", opt("図面ファイル名", "シリアル番号")),
        E("作成者", "?"), E("提出先", "?"), E("発行日付", "?"), E("受理日付", "?"), E("完了日付", "?"),
        record("打合せ簿"), other(),
    ])


def plan_item():
    return E("施工計画書情報", "*", [E("シリアル番号"), E("施工計画書名称"), record("施工計画書"), other()])


def othrs_item():
    """Other documents come in sub-folders; the delivery numbers every
    original file and carries the reserves on the file."""
    doc = E("その他資料情報", "*", [
        E("資料名"),
        E("オリジナルファイル情報", "+", [
            E("シリアル番号"), E("オリジナルファイル名"), E("オリジナルファイル日本語名", "?"),
            E("オリジナルファイル作成ソフトバージョン情報", "?"), E("オリジナルファイル内容", "?"), SPARES,
        ], fill=False, repeat=9),
        other(spares=False),
    ])
    return E("サブフォルダ情報", "*", [E("その他サブフォルダ名"), E("その他サブフォルダ日本語名"), doc])


def facility_item():
    return E("設備図書情報", "*", [E("シリアル番号"), E("設備図書名称"), record("設備図書"), other()])


# DTD name -> (root, head elements before the items, item)
def dtds(electrical):
    draw = "DRAW_E03" if electrical else "DRAW03"
    out = {
        draw: ("drawingdata", [common_info()], drawing_item()),
        "MEET03": ("meetdata", [], meet_item()),
        "PLAN03": ("plandata", [], plan_item()),
        "OTHRS03": ("othrsdata", [], othrs_item()),
    }
    if electrical:
        out["FCL03"] = ("facilitydata", [], facility_item())
    return out


# Kinds in the order of the data tree: (kind, binder element, DTD or None, CSV file)
def kinds(electrical):
    draw = "DRAW_E03" if electrical else "DRAW03"
    k = [("drawings", "発注図面", draw, "DRAWINGS.CSV"), ("spec", "特記仕様書", None, "SPEC.CSV"),
         ("meet", "打合せ簿", "MEET03", "MEET.CSV"), ("plan", "施工計画書", "PLAN03", "PLAN.CSV"),
         ("drawingf", "完成図面", draw, "DRAWINGF.CSV"), ("othrs", "その他資料", "OTHRS03", "OTHRS.CSV")]
    if electrical:
        k.append(("facility", "設備図書", "FCL03", "FACILITY.CSV"))
    return k


XML_OF = {"drawings": "DRAWINGS.XML", "meet": "MEET.XML", "plan": "PLAN.XML", "drawingf": "DRAWINGF.XML",
          "othrs": "OTHRS.XML", "facility": "FACILITY.XML"}


def item_of(kind, electrical):
    if kind == "spec":
        return E("図面情報", "*", [])
    dtd = dict((k, d) for k, _, d, _ in kinds(electrical))[kind]
    return dtds(electrical)[dtd][2]


# ---------------------------------------------------------------------------
# DTD text: one declaration per line, each element once, depth first.


def dtd_text(root, head, item):
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>']
    seen = set()

    def walk(e):
        if e.get("data_only"):
            return
        if e["name"] in seen:
            return
        seen.add(e["name"])
        if e["children"] is None:
            lines.append(f"<!ELEMENT {e['name']} (#PCDATA)>")
        else:
            model = ", ".join(c["name"] + c["occ"] for c in e["children"] if not c.get("data_only"))
            lines.append(f"<!ELEMENT {e['name']} ({model})>")
        for a in e.get("attrs") or []:
            lines.append(f"<!ATTLIST {e['name']} {a} CDATA #IMPLIED>")
        for c in e["children"] or []:
            walk(c)

    model = ", ".join([h["name"] for h in head] + [item["name"] + "*", SOFT["name"] + "*"])
    lines.append(f"<!ELEMENT {root} ({model})>")
    lines.append(f'<!ATTLIST {root} DTD_version CDATA #FIXED "03">')
    for h in head:
        walk(h)
    walk(item)
    walk(SOFT)
    return "\r\n".join(lines) + "\r\n"


# ---------------------------------------------------------------------------
# Check configuration (the layout of mkmech.py's): one child per kind with
# chk_node, the item's definition below it.


def xmlchk(code, electrical):
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<xmlchk criterion="{code}">']
    for kind, _, _, _ in kinds(electrical):
        item = item_of(kind, electrical)
        lines.append(f'  <{kind} chk_node="{item["name"]}">')
        if item["children"]:
            lines.append(f'    <{item["name"]} dataname="{mkmech.record_name(item)}">')
            for c in item["children"]:
                lines += chk_element(c, 6)
            lines.append(f'    </{item["name"]}>')
        else:
            lines.append(f'    <{item["name"]} dataname="{mkmech.record_name(item)}"/>')
        lines.append(f"  </{kind}>")
    lines.append("  <index_c/>")
    lines.append("</xmlchk>")
    return "\r\n".join(lines) + "\r\n"


# ---------------------------------------------------------------------------
# Control definitions


def drawing_ctrls():
    d = "図面情報"
    b = d + "\\基準点情報\\"
    o = d + "\\その他\\"
    c = [
        Ctrl("draw_name", d + "\\図面名", history=True, explain="図面の名称を記入する。"),
        Ctrl("draw_filename", d + "\\図面ファイル名", size=12, explain="図面ファイルの名称。ファイル命名規則に従う。"),
        Ctrl("draw_lifecycle", d + "\\図面ファイル名", size=1, items=LIFECYCLE, explain="ライフサイクルを選択する。"),
        Ctrl("draw_sortnum", d + "\\図面ファイル名", size=1, items=SORTNUM, explain="整理番号を選択する。"),
        Ctrl("draw_type", d + "\\図面ファイル名", size=2, explain="図面種類を英字2文字で記入する。"),
        Ctrl("draw_history", d + "\\図面ファイル名", size=1, items=HISTORY, explain="改定履歴を選択する。"),
        Ctrl("draw_drawer", d + "\\作成者名", history=True, explain="図面を作成した者の名称を記入する。"),
        Ctrl("draw_soft", d + "\\図面ファイル作成ソフトウェア名", history=True,
             explain="図面ファイルを作成したソフトウェアの名称とバージョンを記入する。"),
        Ctrl("draw_scale", d + "\\縮尺", size=31, explain="図面の縮尺を記入する。"),
        Ctrl("draw_num", d + "\\図面番号", size=3, explain="図面番号を3桁の数字で記入する。"),
        Ctrl("draw_conkindnum", d + "\\対象工種-数値", size=3, explain="対象工種の番号を記入する。"),
        Ctrl("draw_conkind", d + "\\対象工種-概要", size=127, explain="対象工種の名称。番号から定まる。"),
        Ctrl("drawing_type", d + "\\追加図面種類\\追加図面種類-略語", size=2, explain="追加した図面種類の略語を記入する。"),
        Ctrl("drawing_content", d + "\\追加図面種類\\追加図面種類-概要", size=127, explain="追加した図面種類の概要を記入する。"),
        Ctrl("draw_keepplace", d + "\\格納サブフォルダ", size=127, history=True, explain="図面を格納したサブフォルダ名を記入する。"),
        Ctrl("draw_survey", b + "測地系", size=2, explain="測地系を選択する。"),
        Ctrl("draw_surveystr", b + "測地系", size=2, items=SURVEY, explain="測地系を選択する。"),
        Ctrl("draw_latitudepoint", b + "緯度経度\\基準点情報緯度", size=11, history=True,
             explain="基準点の緯度を度分秒(dddmmss)で記入する。"),
        Ctrl("draw_longitudepoint", b + "緯度経度\\基準点情報経度", size=11, history=True,
             explain="基準点の経度を度分秒(dddmmss)で記入する。"),
        Ctrl("draw_flatcrsnum", b + "平面直角座標\\基準点情報平面直角座標系番号", size=2, history=True),
        Ctrl("draw_flatcrspoint_x", b + "平面直角座標\\基準点情報平面直角座標X座標", size=31, history=True),
        Ctrl("draw_flatcrspoint_y", b + "平面直角座標\\基準点情報平面直角座標Y座標", size=31, history=True),
        Ctrl("draw_recivernote", o + "受注者説明文", size=255),
        Ctrl("draw_ordernote", o + "発注者説明文", size=255),
    ]
    # The layer page binds each row to its own 新規レイヤ entry (the row's
    # number picks the entry): the paths start at that entry.
    for i in range(1, 11):
        c.append(Ctrl(f"draw_layername{i}", "新規レイヤ\\新規レイヤ-略語", size=31,
                      explain="新規に作成したレイヤの名称を記入する。"))
        c.append(Ctrl(f"draw_layer{i}", "新規レイヤ\\新規レイヤ-概要", size=127,
                      explain="新規に作成したレイヤの概要を記入する。"))
    c += [Ctrl(f"draw_reserve{i}", o + "予備", size=255, no=i) for i in (1, 2, 3)]
    return c


def record_ctrls(kind, item, prefix):
    # The original-file page binds its fields to the record itself, so their
    # paths start at the record.
    r = "オリジナルファイル情報\\"
    return [
        Ctrl(f"{kind}_jpfilename", r + prefix + "オリジナルファイル日本語名", history=True,
             explain="オリジナルファイルの日本語名を記入する。"),
        Ctrl(f"{kind}_softversion", r + prefix + "オリジナルファイル作成ソフトバージョン情報", history=True,
             explain="オリジナルファイルを作成したソフトウェアの名称とバージョンを記入する。"),
        Ctrl(f"{kind}_filecontent", r + "オリジナルファイル内容", history=True, explain="オリジナルファイルの内容を記入する。"),
    ]


def other_ctrls(kind, item, spares_on=None):
    o = item + "\\その他\\"
    s = spares_on or o
    return [Ctrl(f"{kind}_contnote", o + "請負者説明文", size=255), Ctrl(f"{kind}_ordernote", o + "発注者説明文", size=255)] + \
        [Ctrl(f"{kind}_reserve{i}", s + "予備", size=255, no=i) for i in (1, 2, 3)]


def kind_ctrls(kind):
    if kind in ("drawings", "drawingf"):
        return drawing_ctrls()
    if kind == "spec":
        return []
    if kind == "meet":
        m = "打合せ簿情報"
        head = [Ctrl("meet_name", m + "\\打合せ簿名称", history=True, explain="打合せ簿の名称を記入する。")] + \
            meet_ctrls(m) + [
                Ctrl("meet_upnum", m + "\\シリアル番号", size=5, explain="上位の打合せ簿を選択する。"),
                Ctrl("meet_upname", m + "\\シリアル番号", size=127, explain="上位の打合せ簿の名称。"),
                Ctrl("meet_lownum", m + "\\シリアル番号", size=5, explain="下位の打合せ簿を選択する。"),
                Ctrl("meet_lowname", m + "\\シリアル番号", size=127, explain="下位の打合せ簿の名称。")]
        return head + record_ctrls("meet", m, "打合せ簿") + other_ctrls("meet", m)
    if kind == "plan":
        p = "施工計画書情報"
        head = [Ctrl("plan_name", p + "\\施工計画書名称", history=True, explain="施工計画書の名称を記入する。")]
        return head + record_ctrls("plan", p, "施工計画書") + other_ctrls("plan", p)
    if kind == "othrs":
        d = "その他資料情報"
        head = [Ctrl("othrs_name", d + "\\資料名", history=True, explain="資料の名称を記入する。"),
                Ctrl("othrs_subjpname", "サブフォルダ情報\\その他サブフォルダ日本語名", history=True,
                     explain="サブフォルダの日本語名を記入する。"),
                Ctrl("othrs_fname", "サブフォルダ情報\\その他サブフォルダ名", size=6, explain="サブフォルダ名。")]
        return head + record_ctrls("othrs", d, "") + \
            other_ctrls("othrs", d, spares_on=d + "\\オリジナルファイル情報\\")
    if kind == "facility":
        f = "設備図書情報"
        head = [Ctrl("facility_name", f + "\\設備図書名称", history=True, explain="設備図書の名称を記入する。")]
        return head + record_ctrls("facility", f, "設備図書") + other_ctrls("facility", f)
    raise ValueError(kind)


# A layer name: the responsible subject (its first letter), the drawing
# object (up to four characters) and an optional drawing element. The
# subjects are those of the file name's life cycle; the objects listed are
# the ones every work's layer table of the drafting standard has (outline and
# title, present features, reference points, main structures); the user
# types any other.
RESPONSIBLE = LIFECYCLE
DRAW_OBJECTS = ["TTL", "BGD", "BMK", "STR"]


def etc_ctrls():
    """The default values of the options dialog (no element of the data
    tree): meeting records' author, addressee and kind, and the drawings'
    author, scale and target work type."""
    return [
        Ctrl("maker", "", size=31, items=PARTIES, explain="新しい打合せ簿の作成者を選択する。", item="作成者"),
        Ctrl("submit", "", size=31, items=PARTIES, explain="新しい打合せ簿の提出先を選択する。", item="提出先"),
        Ctrl("meet_type", "", size=31, items=MEET_TYPES, explain="新しい打合せ簿の種類を選択する。", item="打合せ簿種類"),
        Ctrl("draw_drawer", "", explain="新しい図面の作成者名を記入する。", item="作成者名"),
        Ctrl("draw_scale", "", size=31, explain="新しい図面の縮尺を記入する。", item="縮尺"),
        Ctrl("draw_conkindnum", "", size=3, explain="新しい図面の対象工種の番号。", item="対象工種-数値"),
        Ctrl("draw_conkind", "", size=127, explain="新しい図面の対象工種の名称。", item="対象工種-概要"),
        # The layer name dialog of the drawings' layer page.
        Ctrl("responsible", "", size=1, items=RESPONSIBLE, explain="レイヤの責任主体を選択する。", item="責任主体"),
        Ctrl("draw_ob", "", size=4, items=DRAW_OBJECTS, explain="図面オブジェクトを選択または記入する。",
             item="図面オブジェクト"),
        Ctrl("draw_element", "", size=4, explain="作図要素を記入する(省略可)。", item="作図要素"),
    ]


def kinds_with_etc(electrical):
    return [k for k, _, _, _ in kinds(electrical)] + OWN_KINDS


def ctrls_of(kind):
    return etc_ctrls() if kind == "etc" else drawfile_ctrls() if kind == "drawfile" else kind_ctrls(kind)


def ctrl_cfg(code, electrical):
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<ctrl_info criterion="{code}">']
    for kind in kinds_with_etc(electrical):
        lines.append(f'  <data data_name="{kind}">')
        for c in ctrls_of(kind):
            no = f' data_no="{c.no}"' if c.no else ""
            lines.append(f'    <control name="{c.name}" data_path="{esc(c.path)}"{no}>')
            lines.append(f'      <input_limit type="{TEXT}" size="{c.size}"/>')
            lines.append(f'      <input_correct type="{ZEN}" on="enable" auto_size="disable"/>')
            lines.append('      <text_color on="enable" default="RGB(0,0,0)" error="RGB(255,0,0)"/>')
            lines.append('      <background_color on="enable" default="RGB(255,255,255)" error="RGB(255,255,128)"/>')
            on = "enable" if c.history else "disable"
            lines.append(f'      <history on="{on}" maxcnt="10"/>')
            lines.append(f'      <candidate on="{on}" maxcnt="20"/>')
            lines.append(f'      <explain on="{"enable" if c.explain else "disable"}"/>')
            if c.items:
                lines.append("      <combo_data>")
                lines += [f"        <item>{esc(i)}</item>" for i in c.items]
                lines.append("      </combo_data>")
            lines.append("    </control>")
        lines.append("  </data>")
    lines.append("</ctrl_info>")
    return "\r\n".join(lines) + "\r\n"


def explain_cfg(code, electrical):
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<explain_info criterion="{code}">']
    for kind in kinds_with_etc(electrical):
        lines.append(f'  <data data_name="{kind}">')
        item = item_of(kind, electrical) if kind not in OWN_KINDS else None
        for c in ctrls_of(kind):
            lines += entry(c.name, item, c.path, c.size, c.items, c.explain, c.item)
        lines.append("  </data>")
    lines.append("</explain_info>")
    return "\r\n".join(lines) + "\r\n"


# ---------------------------------------------------------------------------
# List columns and CSV columns


def columns(kind):
    if kind == "spec":
        return [("ファイル名", "図面情報\\file_path", "file_name", 200)]
    if kind in ("drawings", "drawingf"):
        d = "図面情報"
        return [("図面名", d + "\\図面名", "", 160), ("図面ファイル名", d + "\\図面ファイル名", "", 120),
                ("図面番号", d + "\\図面番号", "", 60), ("対象工種", d + "\\対象工種-数値", "", 60),
                ("ファイル名", "図面情報\\file_path", "file_name", 120)]
    item, name = {"meet": ("打合せ簿情報", "打合せ簿名称"), "plan": ("施工計画書情報", "施工計画書名称"),
                  "othrs": ("その他資料情報", "資料名"), "facility": ("設備図書情報", "設備図書名称")}[kind]
    cols = [("No", "", "number", 40), (name, item + "\\" + name, "", 200)]
    if kind == "meet":
        cols += [("打合せ簿種類", item + "\\打合せ簿種類", "", 80), ("発行日付", item + "\\発行日付", "", 90)]
    return cols


def list_cfg(code, electrical):
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<list criterion="{code}">']
    # The folders have lists of their own: a sub-folder of the other
    # documents lists its titles, the OTHRS and original folders their files.
    folders = [("sub_folder", "othrs"), ("othrs_folder", "spec"), ("org_folder", "spec")]
    for kind, like in [(k, k) for k, _, _, _ in kinds(electrical)] + folders:
        lines.append(f'  <data data_name="{kind}">')
        lines.append("    <column>")
        for i, (name, path, data_name, width) in enumerate(columns(like)):
            # A row keeps its values by data_name: each element column goes
            # by its own element's name.
            if not data_name and path:
                data_name = path.split("\\")[-1]
            lines.append(f'      <c no="{i}" name="{name}" data_path="{esc(path)}" format="LVCFMT_LEFT" width="{width}"'
                         f' data_name="{data_name}"/>')
        lines.append("    </column>")
        lines.append("  </data>")
    lines.append('  <def data_name="data_import">')
    for kind, _, dtd, _ in kinds(electrical):
        if not dtd:
            continue
        lines.append(f'    <{kind} filen_name="{XML_OF[kind]}">')
        for name, _, _, width in columns(kind):
            if name != "No":
                lines.append(f'      <c name="{name}" format="LVCFMT_LEFT" width="{width}"/>')
        lines.append(f"    </{kind}>")
    lines.append("  </def>")
    lines.append("</list>")
    return "\r\n".join(lines) + "\r\n"


def csv_cfg(code, electrical):
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<csv criterion="{code}">', "  <outcsv_type>"]
    for kind, binder, _, file_name in kinds(electrical):
        lines.append(f'    <{kind} item_name="{binder}" file_name="{file_name}" data_name="{kind}">')
        if kind == "othrs":
            # The module's own layout: names of the sub-folder and the
            # document, then the file columns.
            leaves = [("その他サブフォルダ名", "サブフォルダ情報\\その他サブフォルダ名"),
                      ("その他サブフォルダ日本語名", "サブフォルダ情報\\その他サブフォルダ日本語名"),
                      ("資料名", "その他資料情報\\資料名")]
        else:
            item = item_of(kind, electrical)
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
        if kind not in ("drawings", "drawingf", "spec"):
            for name in ("ﾌｧｲﾙ名", "ﾌｧｲﾙｻｲｽﾞ", "提出ﾌｧｲﾙ名"):
                lines.append(f'      <i name="{name}" data_path=""/>')
        lines.append(f"    </{kind}>")
    lines.append("  </outcsv_type>")
    lines.append("</csv>")
    return "\r\n".join(lines) + "\r\n"


# ---------------------------------------------------------------------------
# Work types: one group per code, named as the standards list shows the
# standard (its categories and its name), with the numbers each code looks up.

CIVIL = ["道路改良", "舗装", "橋梁上部", "橋梁下部", "トンネル", "共同溝", "道路付属施設", "道路維持修繕", "河川堤防", "河川護岸",
         "樋門・樋管", "水門", "堰", "床止め・床固め", "排水機場", "砂防堰堤", "流路工", "地すべり防止", "急傾斜地崩壊防止",
         "海岸堤防", "海岸護岸", "突堤・離岸堤", "ダム本体", "ダム付替道路", "下水道管渠", "下水処理施設", "公園", "電線共同溝",
         "法面", "擁壁", "函渠", "仮設", "地盤改良", "土工", "共通"]
ELECTRIC = ["受変電設備", "発電設備", "無停電電源設備", "直流電源設備", "電灯設備", "動力設備", "道路照明設備", "トンネル照明設備",
            "トンネル換気設備", "トンネル非常用設備", "消融雪設備", "道路情報表示設備", "CCTV設備", "多重無線設備", "移動通信設備",
            "衛星通信設備", "光ファイバ通信設備", "電話交換設備", "テレメータ設備", "放流警報設備", "レーダ雨量計設備", "情報処理設備",
            "監視制御設備", "気象観測設備", "避雷・接地設備"]
AGRI_ELECTRIC = ["受変電設備", "発電設備", "電源設備", "電灯・動力設備", "監視制御設備", "水管理設備", "テレメータ設備", "通信設備",
                 "情報処理設備", "避雷・接地設備"]
AGRI_CIVIL = ["ほ場整備", "農業用用排水路", "農道", "ため池", "頭首工", "農業用ダム", "揚排水機場", "パイプライン", "農地保全",
              "農地造成", "農村環境整備"]
PORT = ["防波堤", "防砂堤", "導流堤", "護岸", "岸壁", "桟橋", "物揚場", "係船浮標", "航路・泊地", "浚渫", "埋立", "臨港道路",
        "荷さばき地", "緑地", "海浜", "橋梁", "トンネル", "用地造成", "附帯施設", "その他港湾施設"]

# code -> (name of the standard in the standards list, [(first number, names)])
WORK_TYPES = {
    "AGRINVOLTRA17": ("農林水産省 電気通信設備(平成17年)", [(1, AGRI_ELECTRIC)]),
    "VOLTRA16": ("国土交通省 電気通信設備 電気通信設備(平成16年)", [(1, ELECTRIC)]),
    "TERRAK": ("国土交通省 土木工事 一般土木(平成16年)", [(1, CIVIL)]),
    "AGRINTERRAK": ("農林水産省 農業農村整備(平成16年)", [(501, AGRI_CIVIL)]),
    "HARBOTERRAK": ("国土交通省 港湾\uff65空港 港湾局(平成16年)", [(1, CIVIL), (501, PORT)]),
}


def contype_cfg():
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', "<contype>"]
    for code, (name, ranges) in WORK_TYPES.items():
        lines.append(f'  <対象工種一覧 criterion="{esc(name)}" internalname="{code}">')
        no = 0
        for first, names in ranges:
            for i, work in enumerate(names):
                no += 1
                lines.append(f'    <t No="{no}" 対象工種="{esc(work)}" 入力数値="{first + i}"/>')
        lines.append("  </対象工種一覧>")
    lines.append("</contype>")
    return "\r\n".join(lines) + "\r\n"


def main():
    for code, (prefix, electrical) in CODES.items():
        for name, (root, head, item) in dtds(electrical).items():
            write(os.path.join(DTD_OUT, code, name + ".DTD"), dtd_text(root, head, item))
        write(os.path.join(MASTSET, f"{prefix}_xmlchk.cfg"), xmlchk(code, electrical))
        write(os.path.join(MASTSET, f"{prefix}_ctrl.cfg"), ctrl_cfg(code, electrical))
        write(os.path.join(MASTSET, f"{prefix}_explain.cfg"), explain_cfg(code, electrical))
        write(os.path.join(MASTSET, f"{prefix}_list.cfg"), list_cfg(code, electrical))
        write(os.path.join(MASTSET, f"{prefix}_outputcsv.cfg"), csv_cfg(code, electrical))
    write(os.path.join(MASTSET, "contype.cfg"), contype_cfg())


if __name__ == "__main__":
    main()
