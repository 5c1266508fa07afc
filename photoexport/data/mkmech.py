#!/usr/bin/env python3
"""Standards data of the mechanical-works modules (MEKAN16, AGRINMEKAN17).

One description of the items each binder holds gives, so that they cannot
drift apart:
  - the binder DTDs DTDFiles/<code>/{DRW_M01,MEET01,PLAN01,SPC01,CHECK01,
    INST01,DEVICE01,EXAM01,MANUAL01,LDR01,OTHRS01}.DTD;
  - the check configuration <prefix>_xmlchk.cfg (element order, required and
    optional elements, what an import fills up);
  - the control definitions <prefix>_ctrl.cfg and their explanations
    <prefix>_explain.cfg;
  - the list columns <prefix>_list.cfg and the CSV columns
    <prefix>_outputcsv.cfg.
The .cfg files go to sitefields/data/MastSet, which is installed beside the
programs. Run after a change and commit what it writes.
"""
import os

from explainset import entry, esc  # noqa: F401 (esc is the family generators' too)

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DTD_OUT = os.path.join(HERE, "DTDFiles")
MASTSET = os.path.join(ROOT, "sitefields", "data", "MastSet")

CODES = {"MEKAN16": "mekan16", "AGRINMEKAN17": "agrinmekan17"}

# An element: (name, occurrence, children); occurrence "" (required), "?"
# (optional), "*" (any number), "+" (one or more); fill: whether an import
# creates it when missing.


def E(name, occ="", children=None, fill=True, repeat=None):
    return {"name": name, "occ": occ, "children": children, "fill": fill, "repeat": repeat}


def opt(*names):
    return [E(n, "?") for n in names]


PLACE = ["測地系", "起点側測点-n", "起点側測点-m", "終点側測点-n", "終点側測点-m", "起点側距離標-n", "起点側距離標-m",
         "終点側距離標-n", "終点側距離標-m", "西側境界座標経度", "東側境界座標経度", "北側境界座標緯度", "南側境界座標緯度",
         "平面直角座標系", "西側境界平面直角座標", "東側境界平面直角座標", "北側境界平面直角座標", "南側境界平面直角座標", "詳細住所"]
BASEPOINT = ["基準点情報緯度", "基準点情報経度", "基準点情報平面直角座標系番号", "基準点情報平面直角座標X座標",
             "基準点情報平面直角座標Y座標"]

SPARES = E("予備", "*", repeat=3)


def drawing_item():
    return E("図面情報", "*", [
        E("図面名"), E("図面ファイル名"), E("作成者名", "?"), E("図面ファイル作成ソフトウェア名", "?"), E("図面尺度", "?"),
        E("図面番号", "?"), E("施設コード", "*"), E("機器コード", "*"), E("工期終了日", "?"),
        E("場所情報", "?", opt(*PLACE)), E("基準点情報", "?", opt(*BASEPOINT)),
        E("その他", "?", opt("受注者説明文", "発注者説明文", "成果品保存場所") + [SPARES]),
    ])


def original(device):
    rec = [E("オリジナルファイル名"), E("オリジナルファイル作成ソフトバージョン情報", "?"), E("オリジナルファイル内容", "?"),
           E("施設コード", "*")]
    if device:
        rec.append(E("機器コード", "*"))
    # Never filled up: an import that misses a record must not invent one.
    return E("オリジナルファイル情報", "+", rec, fill=False, repeat=9)


def other():
    return E("その他", "?", opt("請負者説明文", "発注者説明文") + [SPARES])


def title_item(element, device):
    return E(element, "*", [E("資料名"), original(device), other()])


def meet_item():
    heads = [E("シリアル番号"), E("打合せ簿種類"), E("打合せ簿名称")] + opt("管理区分", "打合せ簿番号", "作成者", "提出先",
                                                                    "発行日付", "受理日付", "完了日付")
    return E("打合せ簿情報", "*", heads + [original(False), other()])


def plan_item():
    return E("施工計画書情報", "*", [E("シリアル番号"), E("施工計画書名称"), original(False), other()])


def othrs_item():
    return E("その他資料情報", "*", [E("シリアル番号"), E("資料名")] + opt("その他資料種類", "保管場所") +
             [original(True), other()])


SOFT = E("ソフトメーカ用TAG", "*")

# DTD -> (root, item)
DTDS = {
    "DRW_M01": ("drawingdata", drawing_item()),
    "MEET01": ("meetdata", meet_item()),
    "PLAN01": ("plandata", plan_item()),
    "SPC01": ("specdata", title_item("実施仕様書情報", False)),
    "CHECK01": ("checkdata", title_item("計算書情報", False)),
    "INST01": ("instdata", title_item("施工図面情報", False)),
    "DEVICE01": ("devicedata", title_item("機器図情報", True)),
    "EXAM01": ("examdata", title_item("施工管理記録書情報", True)),
    "MANUAL01": ("manualdata", title_item("取扱説明書情報", True)),
    "LDR01": ("ledgerdata", title_item("台帳情報", False)),
    "OTHRS01": ("othrsdata", othrs_item()),
}

# Kinds in the order of the data tree: (kind, binder element, DTD, CSV file, title)
KINDS = [
    ("drawings", "発注図面", "DRW_M01", "DRAWINGS.CSV"),
    ("spec", "特記仕様書", None, "SPEC.CSV"),
    ("meet", "打合せ簿", "MEET01", "MEET.CSV"),
    ("plan", "施工計画書", "PLAN01", "PLAN.CSV"),
    ("b_spc", "B実施仕様書", "SPC01", "B_SPC.CSV"),
    ("b_check", "B計算書", "CHECK01", "B_CHECK.CSV"),
    ("b_inst", "B施工図面", "INST01", "B_INST.CSV"),
    ("b_device", "B機器図", "DEVICE01", "B_DEVICE.CSV"),
    ("b_exam", "B施工管理記録書", "EXAM01", "B_EXAM.CSV"),
    ("b_manual", "B取扱説明書", "MANUAL01", "B_MANUAL.CSV"),
    ("d_ldr", "D台帳", "LDR01", "D_LDR.CSV"),
    ("d_spc", "D実施仕様書", "SPC01", "D_SPC.CSV"),
    ("d_check", "D計算書", "CHECK01", "D_CHECK.CSV"),
    ("d_drawf", "D施工図面", "DRW_M01", "D_DRAWF.CSV"),
    ("d_device", "D機器図", "DEVICE01", "D_DEVICE.CSV"),
    ("d_exam", "D施工管理記録書", "EXAM01", "D_EXAM.CSV"),
    ("d_manual", "D取扱説明書", "MANUAL01", "D_MANUAL.CSV"),
    ("othrs", "その他資料", "OTHRS01", "OTHRS.CSV"),
]
TITLE_KINDS = ["b_spc", "b_check", "b_inst", "b_device", "b_exam", "b_manual", "d_ldr", "d_spc", "d_check", "d_device",
               "d_exam", "d_manual"]


def item_of(kind):
    if kind == "spec":
        return E("図面情報", "*", [])
    dtd = dict((k, d) for k, _, d, _ in KINDS)[kind]
    return DTDS[dtd][1]


# ---------------------------------------------------------------------------
# DTD text


def dtd_text(root, item):
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>']
    seen = set()

    def walk(e):
        if e["name"] in seen:
            return
        seen.add(e["name"])
        if e["children"] is None:
            lines.append(f"<!ELEMENT {e['name']} (#PCDATA)>")
            return
        model = ", ".join(c["name"] + c["occ"] for c in e["children"])
        lines.append(f"<!ELEMENT {e['name']} ({model})>")
        for c in e["children"]:
            walk(c)

    lines.append(f"<!ELEMENT {root} ({item['name']}*, {SOFT['name']}*)>")
    lines.append(f'<!ATTLIST {root} DTD_version CDATA #FIXED "01">')
    walk(item)
    walk(SOFT)
    return "\r\n".join(lines) + "\r\n"


# ---------------------------------------------------------------------------
# Check configuration: one child per kind, carrying chk_node, the item's
# definition below it. important 1: required; 2: optional, removed when
# empty. repeat: how many an element may occur (-1: no limit). fillup 1: an
# import creates the element when it is missing.


# The element that names a record in the required-item check's findings:
# the first of these among the record's own children; a record without
# children (特記仕様書) is named by its file.
RECORD_NAMES = ["件名", "図面名", "図面名称", "打合せ簿名称", "施工計画書名称", "設備図書名称", "資料名称", "資料名",
                "その他サブフォルダ日本語名"]


def record_name(item):
    if not item["children"]:
        return "図面ファイル名"
    names = [c["name"] for c in item["children"]]
    for n in RECORD_NAMES:
        if n in names:
            return n
    raise SystemExit(f"no element names the records of {item['name']}: {names}")


def chk_element(e, indent):
    pad = " " * indent
    if True:
        # The reference point's items are asked for by the check's own
        # drawing-kind rule (LC, PL, GV), not as required items: the
        # documents always carry the empty groups.
        important = "1" if e["occ"] in ("", "+") and e["name"] not in BASEPOINT else "2"
        repeat = e["repeat"] if e["repeat"] is not None else (1 if e["occ"] in ("", "?") else -1)
        attrs = f' important="{important}" repeat="{repeat}" fillup="{1 if e["fill"] else 0}"'
    if not e["children"]:
        return [f"{pad}<{e['name']}{attrs}/>"]
    out = [f"{pad}<{e['name']}{attrs}>"]
    for c in e["children"]:
        out += chk_element(c, indent + 2)
    out.append(f"{pad}</{e['name']}>")
    return out


def xmlchk(code):
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<xmlchk criterion="{code}">']
    for kind, _, _, _ in KINDS:
        item = item_of(kind)
        lines.append(f'  <{kind} chk_node="{item["name"]}">')
        # The item's own definition carries no occurrence: it only orders.
        if item["children"]:
            lines.append(f'    <{item["name"]} dataname="{record_name(item)}">')
            for c in item["children"]:
                lines += chk_element(c, 6)
            lines.append(f'    </{item["name"]}>')
        else:
            lines.append(f'    <{item["name"]} dataname="{record_name(item)}"/>')
        lines.append(f"  </{kind}>")
    lines.append("  <index_c/>")
    lines.append("</xmlchk>")
    return "\r\n".join(lines) + "\r\n"


# ---------------------------------------------------------------------------
# Control definitions: a control name bound to its element path (beginning
# with the item's element), input limit and correction, history and
# candidates, explanation.

ZEN = "ZENTOHAN_NUM|ZENTOHAN_ALP|HANTOZEN_KATA|ZENTOHAN_KIGOU"
# The characters a text field takes: the string checker's class keywords.
TEXT = "ZEN_KANJI|ZEN_HIRA|ZEN_KATA|ZEN_ALPHA|ZEN_NUMBER|ZEN_KIGOU|HAN_KATA|HAN_ALPHA|HAN_NUMBER|HAN_KIGOU|HAN_HYPHEN"


class Ctrl:
    def __init__(self, name, path, size=127, history=False, no=None, explain="", items=None, item=None):
        self.name, self.path, self.size, self.history, self.no = name, path, size, history, no
        # item: the element a default of the options dialog stands for.
        self.explain, self.items, self.item = explain, items, item


LIFECYCLE = ["S 測量", "D 設計", "C 施工", "M 維持管理"]
SORTNUM = [str(i) for i in range(10)] + [chr(c) for c in range(ord("A"), ord("Z") + 1)]
HISTORY = list(SORTNUM)
SURVEY = ["00 日本測地系", "01 世界測地系(JGD2000)"]
# The choices of a meeting record and of another document: the kinds of
# meeting records in the order in which a title is searched for them, the
# management divisions, the two parties (author and addressee) and the kinds
# of other documents.
MEET_TYPES = ["指示", "承諾", "協議", "提出", "提示", "報告", "通知"]
MEET_DIVISIONS = ["施工計画", "施工体制", "工程管理", "出来形管理", "品質管理", "安全管理", "その他"]
PARTIES = ["発注者", "受注者"]
OTHRS_TYPES = ["工事履行報告書", "段階確認書", "その他"]


def meet_ctrls(m, parties=PARTIES):
    """The kind, division, author and addressee lists and the three dates of
    a meeting record whose item element is m."""
    return [Ctrl("meet_type", m + "\\打合せ簿種類", size=31, items=MEET_TYPES, explain="打合せ簿の種類を選択する。"),
            Ctrl("meet_divide", m + "\\管理区分", size=31, items=MEET_DIVISIONS, explain="管理区分を選択する。"),
            Ctrl("meet_writer", m + "\\作成者", size=31, items=parties, explain="打合せ簿の作成者を選択する。"),
            Ctrl("meet_submit", m + "\\提出先", size=31, items=parties, explain="打合せ簿の提出先を選択する。"),
            Ctrl("meet_issuedate", m + "\\発行日付", size=10, explain="発行日付をCCYY-MM-DD形式で記入する。"),
            Ctrl("meet_acceptdate", m + "\\受理日付", size=10, explain="受理日付をCCYY-MM-DD形式で記入する。"),
            Ctrl("meet_completedate", m + "\\完了日付", size=10, explain="完了日付をCCYY-MM-DD形式で記入する。")]


def drawing_ctrls():
    d = "図面情報"
    p = d + "\\場所情報\\"
    b = d + "\\基準点情報\\"
    o = d + "\\その他\\"
    c = [
        Ctrl("draw_name", d + "\\図面名", history=True, explain="図面の名称を記入する。"),
        Ctrl("draw_drawer", d + "\\作成者名", history=True, explain="図面を作成した者の名称を記入する。"),
        Ctrl("draw_soft", d + "\\図面ファイル作成ソフトウェア名", history=True, explain="図面ファイルを作成したソフトウェアの名称とバージョンを記入する。"),
        Ctrl("draw_scale", d + "\\図面尺度", size=31, history=False, explain="図面の尺度を記入する。"),
        Ctrl("draw_finishdate", d + "\\工期終了日", size=10, explain="工期終了日をCCYY-MM-DD形式で記入する。"),
        Ctrl("draw_filename", d + "\\図面ファイル名", size=12, explain="図面ファイルの名称。ファイル命名規則に従う。"),
        Ctrl("draw_instcode", d + "\\施設コード", size=31, explain="施設のコードを記入する。"),
        Ctrl("draw_appcode", d + "\\機器コード", size=31, explain="機器のコードを記入する。"),
        Ctrl("draw_lifecycle", d + "\\図面ファイル名", size=1, items=LIFECYCLE, explain="ライフサイクルを選択する。"),
        Ctrl("draw_sortnum", d + "\\図面ファイル名", size=1, items=SORTNUM, explain="整理番号を選択する。"),
        Ctrl("draw_type", d + "\\図面ファイル名", size=2, explain="図面種類を英字2文字で記入する。"),
        Ctrl("draw_num", d + "\\図面番号", size=3, explain="図面番号を3桁の数字で記入する。"),
        Ctrl("draw_history", d + "\\図面ファイル名", size=1, items=HISTORY, explain="改定履歴を選択する。"),
        Ctrl("draw_startpos_n", p + "起点側測点-n", size=31, history=True),
        Ctrl("draw_startpos_m", p + "起点側測点-m", size=31, history=True),
        Ctrl("draw_finishpos_n", p + "終点側測点-n", size=31, history=True),
        Ctrl("draw_finishpos_m", p + "終点側測点-m", size=31, history=True),
        Ctrl("draw_startdistns_n", p + "起点側距離標-n", size=31, history=True),
        Ctrl("draw_startdistns_m", p + "起点側距離標-m", size=31, history=True),
        Ctrl("draw_finishdistns_n", p + "終点側距離標-n", size=31, history=True),
        Ctrl("draw_finishdistns_m", p + "終点側距離標-m", size=31, history=True),
        Ctrl("draw_westpoint", p + "西側境界座標経度", size=11, history=True),
        Ctrl("draw_eastpoint", p + "東側境界座標経度", size=11, history=True),
        Ctrl("draw_northpoint", p + "北側境界座標緯度", size=11, history=True),
        Ctrl("draw_southpoint", p + "南側境界座標緯度", size=11, history=True),
        Ctrl("draw_survey", p + "測地系", size=2, explain="測地系を選択する。"),
        Ctrl("draw_surveystr", p + "測地系", size=2, items=SURVEY, explain="測地系を選択する。"),
        Ctrl("draw_flatcross", p + "平面直角座標系", size=2, history=True),
        Ctrl("draw_westfltcrs", p + "西側境界平面直角座標", size=31, history=True),
        Ctrl("draw_eastfltcrs", p + "東側境界平面直角座標", size=31, history=True),
        Ctrl("draw_northfltcrs", p + "北側境界平面直角座標", size=31, history=True),
        Ctrl("draw_southfltcrs", p + "南側境界平面直角座標", size=31, history=True),
        Ctrl("draw_detailadrs", p + "詳細住所", size=255, history=True),
        Ctrl("draw_latitudepoint", b + "基準点情報緯度", size=11, history=True),
        Ctrl("draw_longitudepoint", b + "基準点情報経度", size=11, history=True),
        Ctrl("draw_flatcrsnum", b + "基準点情報平面直角座標系番号", size=2, history=True),
        Ctrl("draw_flatcrspoint_x", b + "基準点情報平面直角座標X座標", size=31, history=True),
        Ctrl("draw_flatcrspoint_y", b + "基準点情報平面直角座標Y座標", size=31, history=True),
        Ctrl("draw_recivernote", o + "受注者説明文", size=255),
        Ctrl("draw_ordernote", o + "発注者説明文", size=255),
        Ctrl("draw_keepplace", o + "成果品保存場所", history=True),
    ]
    c += [Ctrl(f"draw_reserve{i}", o + "予備", size=255, no=i) for i in (1, 2, 3)]
    return c


def record_ctrls(kind, item):
    # The original-file page binds its fields to the record itself, so their
    # paths start at the record.
    r = "オリジナルファイル情報\\"
    return [
        Ctrl(f"{kind}_softversion", r + "オリジナルファイル作成ソフトバージョン情報", history=True,
             explain="オリジナルファイルを作成したソフトウェアの名称とバージョンを記入する。"),
        Ctrl(f"{kind}_filecontent", r + "オリジナルファイル内容", history=True, explain="オリジナルファイルの内容を記入する。"),
        Ctrl(f"{kind}_instcode", r + "施設コード", size=31, explain="施設のコードを記入する。"),
        Ctrl(f"{kind}_devicecode", r + "機器コード", size=31, explain="機器のコードを記入する。"),
    ]


def other_ctrls(kind, item):
    o = item + "\\その他\\"
    return [Ctrl(f"{kind}_contnote", o + "請負者説明文", size=255), Ctrl(f"{kind}_ordernote", o + "発注者説明文", size=255)] + \
        [Ctrl(f"{kind}_reserve{i}", o + "予備", size=255, no=i) for i in (1, 2, 3)]


def kind_ctrls(kind):
    if kind in ("drawings", "d_drawf"):
        return drawing_ctrls()
    if kind == "spec":
        return []
    item = item_of(kind)["name"]
    if kind == "meet":
        head = [Ctrl("meet_name", item + "\\打合せ簿名称", history=True, explain="打合せ簿の名称を記入する。"),
                Ctrl("meet_number", item + "\\打合せ簿番号", size=31, history=True, explain="打合せ簿の番号を記入する。")] + \
            meet_ctrls(item)
    elif kind == "plan":
        head = [Ctrl("plan_name", item + "\\施工計画書名称", history=True, explain="施工計画書の名称を記入する。")]
    elif kind == "othrs":
        head = [Ctrl("othrs_name", item + "\\資料名", history=True, explain="資料の名称を記入する。"),
                Ctrl("othrs_type", item + "\\その他資料種類", size=31, items=OTHRS_TYPES,
                     explain="その他資料の種類を選択する。"),
                Ctrl("othrs_keepplace", item + "\\保管場所", history=True, explain="資料の保管場所を記入する。")]
    else:
        head = [Ctrl(f"{kind}_name", item + "\\資料名", history=True, explain="資料の名称を記入する。")]
    return head + record_ctrls(kind, item) + other_ctrls(kind, item)


# The default values of the options dialog (no element of the data tree).


def etc_ctrls():
    return [
        Ctrl("maker", "", size=31, items=PARTIES, explain="新しい打合せ簿の作成者を選択する。", item="作成者"),
        Ctrl("submit", "", size=31, items=PARTIES, explain="新しい打合せ簿の提出先を選択する。", item="提出先"),
        Ctrl("meet_type", "", size=31, items=MEET_TYPES, explain="新しい打合せ簿の種類を選択する。", item="打合せ簿種類"),
        Ctrl("othrs_type", "", size=31, items=OTHRS_TYPES, explain="新しいその他資料の種類を選択する。",
             item="その他資料種類"),
        Ctrl("draw_drawer", "", explain="新しい図面の作成者名を記入する。", item="作成者名"),
        Ctrl("draw_scale", "", size=31, explain="新しい図面の図面尺度を記入する。", item="図面尺度"),
    ]


def drawfile_ctrls():
    """The drawing file view of the drawings in an OTHRS folder (data kind
    drawfile, no binder of its own): the file name, its parts and the
    drawing number of a drawing node."""
    d = "図面情報\\"
    return [
        Ctrl("draw_filename", d + "図面ファイル名", size=12, explain="図面ファイルの名称。ファイル命名規則に従う。",
             item="図面ファイル名"),
        Ctrl("draw_lifecycle", d + "図面ファイル名", size=1, items=LIFECYCLE, explain="ライフサイクルを選択する。",
             item="ライフサイクル"),
        Ctrl("draw_sortnum", d + "図面ファイル名", size=1, items=SORTNUM, explain="整理番号を選択する。", item="整理番号"),
        Ctrl("draw_type", d + "図面ファイル名", size=2, explain="図面種類を英字2文字で記入する。", item="図面種類"),
        Ctrl("draw_num", d + "図面番号", size=3, explain="図面番号を3桁の数字で記入する。", item="図面番号"),
        Ctrl("draw_history", d + "図面ファイル名", size=1, items=HISTORY, explain="改定履歴を選択する。", item="改定履歴"),
    ]


# Data kinds that stand for no item of the binders: the options dialog's
# defaults and the drawing file view.
OWN_KINDS = ["etc", "drawfile"]


def kinds_with_etc():
    return [k for k, _, _, _ in KINDS] + OWN_KINDS


def ctrls_of(kind):
    return etc_ctrls() if kind == "etc" else drawfile_ctrls() if kind == "drawfile" else kind_ctrls(kind)


def ctrl_cfg(code):
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<ctrl_info criterion="{code}">']
    for kind in kinds_with_etc():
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


def explain_cfg(code):
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<explain_info criterion="{code}">']
    for kind in kinds_with_etc():
        lines.append(f'  <data data_name="{kind}">')
        item = item_of(kind) if kind not in OWN_KINDS else None
        for c in ctrls_of(kind):
            lines += entry(c.name, item, c.path, c.size, c.items, c.explain, c.item)
        lines.append("  </data>")
    lines.append("</explain_info>")
    return "\r\n".join(lines) + "\r\n"


# ---------------------------------------------------------------------------
# List columns and CSV columns


def columns(kind):
    item = item_of(kind)["name"]
    if kind in ("drawings", "d_drawf", "spec"):
        cols = [("図面名", item + "\\図面名", "", 160), ("図面ファイル名", item + "\\図面ファイル名", "", 120),
                ("図面番号", item + "\\図面番号", "", 60), ("ファイル名", "図面情報\\file_path", "file_name", 120)]
        return cols if kind != "spec" else [("ファイル名", "図面情報\\file_path", "file_name", 200)]
    name = {"meet": "打合せ簿名称", "plan": "施工計画書名称"}.get(kind, "資料名")
    cols = [("No", "", "number", 40), (name, item + "\\" + name, "", 200)]
    if kind == "meet":
        cols += [("打合せ簿種類", item + "\\打合せ簿種類", "", 80), ("発行日付", item + "\\発行日付", "", 90)]
    if kind == "othrs":
        cols += [("その他資料種類", item + "\\その他資料種類", "", 100)]
    return cols


def list_cfg(code):
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<list criterion="{code}">']
    for kind, _, _, _ in KINDS:
        lines.append(f'  <data data_name="{kind}">')
        lines.append("    <column>")
        for i, (name, path, data_name, width) in enumerate(columns(kind)):
            # The list keeps a row's values by data_name: each element column
            # goes by its own element's name.
            if not data_name and path:
                data_name = path.split("\\")[-1]
            lines.append(f'      <c no="{i}" name="{name}" data_path="{esc(path)}" format="LVCFMT_LEFT" width="{width}"'
                         f' data_name="{data_name}"/>')
        lines.append("    </column>")
        lines.append("  </data>")
    # The columns of the import dialog, by the XML each kind is read from.
    lines.append('  <def data_name="data_import">')
    for kind, _, dtd, _ in KINDS:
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


XML_OF = {"drawings": "DRAWINGS.XML", "meet": "MEET.XML", "plan": "PLAN.XML", "b_spc": "BS.XML", "b_check": "BC.XML",
          "b_inst": "BI.XML", "b_device": "BD.XML", "b_exam": "BE.XML", "b_manual": "BM.XML", "d_ldr": "DL.XML",
          "d_spc": "DS.XML", "d_check": "DC.XML", "d_drawf": "D_DRAWF.XML", "d_device": "DD.XML", "d_exam": "DE.XML",
          "d_manual": "DM.XML", "othrs": "OTHRS.XML"}


def csv_cfg(code):
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<csv criterion="{code}">', "  <outcsv_type>"]
    for kind, binder, _, file_name in KINDS:
        item = item_of(kind)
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
        for name in ("ﾌｧｲﾙ名", "ﾌｧｲﾙｻｲｽﾞ", "提出ﾌｧｲﾙ名"):
            lines.append(f'      <i name="{name}" data_path=""/>')
        lines.append(f"    </{kind}>")
    lines.append("  </outcsv_type>")
    lines.append("</csv>")
    return "\r\n".join(lines) + "\r\n"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(text.encode("cp932"))


def main():
    for code, prefix in CODES.items():
        for name, (root, item) in DTDS.items():
            write(os.path.join(DTD_OUT, code, name + ".DTD"), dtd_text(root, item))
        write(os.path.join(MASTSET, f"{prefix}_xmlchk.cfg"), xmlchk(code))
        write(os.path.join(MASTSET, f"{prefix}_ctrl.cfg"), ctrl_cfg(code))
        write(os.path.join(MASTSET, f"{prefix}_explain.cfg"), explain_cfg(code))
        write(os.path.join(MASTSET, f"{prefix}_list.cfg"), list_cfg(code))
        write(os.path.join(MASTSET, f"{prefix}_outputcsv.cfg"), csv_cfg(code))


if __name__ == "__main__":
    main()
