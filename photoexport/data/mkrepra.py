#!/usr/bin/env python3
"""Standards data of the building repair works document module (REPRA).

The owners' item tables of this standard were not at hand: the item layouts
below are authored from the module's own data items (one main file per
item, its original files, the default classes and drawing fields). From them
this script writes:
  - the ten binder DTDs DTDFiles/REPRA/<name>_B01.DTD (IDXC_B01.DTD, the index
    of a delivery, is the delivery library's and comes from mkexport.py);
  - the check configuration repra_xmlchk.cfg (each kind's elements in DTD
    order with their occurrence);
  - the control definitions repra_ctrl.cfg and repra_explain.cfg;
  - the list columns repra_list.cfg and the CSV columns repra_outputcsv.cfg;
  - the module's default history and candidate lists (modules/Repra).
Run after a change (mkexport.py runs it) and commit what it writes.
"""
import os

import mkd02
import mkmech
from explainset import explain_lines, find_element
from mkmech import E, esc, chk_element, write

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DTD_OUT = os.path.join(HERE, "DTDFiles", "REPRA")
MASTSET = os.path.join(ROOT, "sitefields", "data", "MastSet")
MODULE_DIR = os.path.join(ROOT, "modules", "Repra")
CODE = "REPRA"
PREFIX = "repra"

# kind, binder element, delivery folder, XML, DTD, root element
KINDS = [
    ("plan", "施工計画書", "PLAN", "PLAN.XML", "PLAN_B01", "plandata"),
    ("schedule", "工程表", "SCHEDULE", "SCHEDULE.XML", "SCHD_B01", "scheduledata"),
    ("meet", "打合せ簿", "MEET", "MEET.XML", "MEET_B01", "meetdata"),
    ("material", "機材関係資料", "MATERIAL", "MATERIAL.XML", "MTRL_B01", "materialdata"),
    ("process", "施工関係資料", "PROCESS", "PROCESS.XML", "PROC_B01", "processdata"),
    ("inspect", "検査関係資料", "INSPECT", "INSPECT.XML", "INSP_B01", "inspectdata"),
    ("salvage", "発生材関係資料", "SALVAGE", "SALVAGE.XML", "SLVG_B01", "salvagedata"),
    ("drawingf", "完成図", "DRAWINGF", "DRAWINGF.XML", "DRAW_B01", "drawingdata"),
    ("maint", "保全に関する資料", "MAINT", "MAINT.XML", "MNT_B01", "maintdata"),
    ("othrs", "その他資料", "OTHRS", "OTHRS.XML", "OTHR_B01", "othrsdata"),
]
DTD_NAMES = [k[4] for k in KINDS]

SOFTWARE = E("ソフトウェア情報", "", [E("ソフトウェア名"), E("バージョン情報"), E("メーカ名"), E("メーカ連絡先"),
                                       E("ソフトメーカ用TAG", "*", fill=False)])


def other():
    return E("その他", "?", [E("受注者説明文", "?"), E("予備", "*", repeat=3)])


# Sizes (bytes) of the text fields, as the input limits of the controls.
SIZES = {"資料大分類": 64, "資料小分類": 64, "資料名称": 127, "資料作成日": 10, "資料副題": 127, "資料ファイル名": 12,
         "資料ファイル作成ソフトウェア名": 127, "資料オリジナルファイル名": 127,
         "資料オリジナルファイル作成ソフトウェア名": 127, "受注者説明文": 127, "予備": 127, "図面名称": 127,
         "図面種類": 64, "階数": 16, "図面総数": 8, "図面番号": 8, "図面尺度": 32, "施設識別コード": 16,
         "建築物識別コード": 16, "工事種別": 64, "電子成果物の有無": 1, "図面ファイル名": 12,
         "図面オリジナルファイル名": 127, "図面オリジナルファイル作成ソフトウェア名": 127}


def document_item():
    org = E("資料オリジナルファイル情報", "*", [E("資料オリジナルファイル名"),
                                              E("資料オリジナルファイル作成ソフトウェア名", "?")], fill=False)
    return E("資料情報", "", [E("資料大分類"), E("資料小分類"), E("資料名称"), E("資料作成日"), E("資料副題", "?"),
                             E("資料ファイル名"), E("資料ファイル作成ソフトウェア名", "?"), org, other()])


def drawing_item():
    org = E("図面オリジナルファイル情報", "*", [E("図面オリジナルファイル名"),
                                              E("図面オリジナルファイル作成ソフトウェア名", "?")], fill=False)
    return E("図面情報", "", [E("図面名称"), E("図面種類", "?"), E("階数", "?"), E("図面総数", "?"), E("図面番号"),
                             E("図面尺度", "?"), E("施設識別コード", "?"), E("建築物識別コード", "?"),
                             E("工事種別", "?"), E("電子成果物の有無"), E("図面ファイル名"), org, other()])


def item_of(kind):
    return drawing_item() if kind == "drawingf" else document_item()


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

    lines.append(f"<!ELEMENT {root} ({SOFTWARE['name']}, {item['name']}*)>")
    lines.append(f'<!ATTLIST {root} DTD_version CDATA #FIXED "01">')
    walk(SOFTWARE)
    walk(item)
    return "\r\n".join(lines) + "\r\n"


def xmlchk():
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<xmlchk criterion="{CODE}">']
    for kind, *_ in KINDS:
        item = item_of(kind)
        lines.append(f'  <{kind} chk_node="{item["name"]}">')
        lines.append(f'    <{item["name"]} dataname="{mkmech.record_name(item)}">')
        for c in item["children"]:
            lines += chk_element(c, 6)
        lines.append(f'    </{item["name"]}>')
        lines.append(f"  </{kind}>")
    lines.append("  <index_c/>")
    lines.append("</xmlchk>")
    return "\r\n".join(lines) + "\r\n"


# Controls: (name, element path from the item, class, explanation)
def controls(kind):
    if kind == "drawingf":
        d = "図面情報\\"
        return [("drawingf_name", d + "図面名称", "edit", "図面の名称を記入する。"),
                ("drawingf_type", d + "図面種類", "list", "図面の種類を選択する。", DRAWF_TYPES),
                ("drawingf_floor", d + "階数", "edit", "図面の階数を記入する。"),
                ("drawingf_all", d + "図面総数", "edit", "図面の総数を記入する。"),
                ("drawingf_num", d + "図面番号", "edit", "図面番号を記入する。"),
                ("drawingf_scale", d + "図面尺度", "edit", "図面の尺度を記入する。"),
                ("drawingf_cadfile", d + "電子成果物の有無", "list",
                 "電子成果物(CADデータ等のオリジナルファイル)があれば1、なければ0を選択する。", CADFILE),
                ("drawingf_instcode", d + "施設識別コード", "edit", "施設識別コードを記入する。"),
                ("drawingf_buildcode", d + "建築物識別コード", "edit", "建築物識別コードを記入する。"),
                ("drawingf_kind", d + "工事種別", "list", "工事種別を選択する。", DRAWF_KINDS),
                ("drawingf_file", d + "図面ファイル名", "static", ""),
                # The original-file page binds its field to the one file's
                # record, so the path starts at the record.
                ("drawingf_orgsoftname", "図面オリジナルファイル情報\\図面オリジナルファイル作成ソフトウェア名", "edit",
                 "オリジナルファイルを作成したソフトウェアの名称とバージョンを記入する。"),
                ("drawingf_receivenote", d + "その他\\受注者説明文", "edit", "受注者としての説明を記入する。")] + [
                (f"drawingf_reserve{n}", d + "その他\\予備", "edit", "") for n in (1, 2, 3)]
    d = "資料情報\\"
    return [(f"{kind}_biggroup", d + "資料大分類", "combo", "資料の大分類を選択する。", BIG_GROUPS[kind]),
            (f"{kind}_smallgroup", d + "資料小分類", "combo", "資料の小分類を選択または記入する。",
             SMALL_GROUPS.get(kind, [])),
            (f"{kind}_name", d + "資料名称", "edit", "資料の名称を記入する。"),
            (f"{kind}_makedate", d + "資料作成日", "date", "資料の作成日を選択する。"),
            (f"{kind}_secondname", d + "資料副題", "edit", "資料の副題を記入する。"),
            (f"{kind}_file", d + "資料ファイル名", "static", ""),
            (f"{kind}_softname", d + "資料ファイル作成ソフトウェア名", "edit",
             "資料ファイルを作成したソフトウェアの名称とバージョンを記入する。"),
            (f"{kind}_orgsoftname", "資料オリジナルファイル情報\\資料オリジナルファイル作成ソフトウェア名", "edit",
             "オリジナルファイルを作成したソフトウェアの名称とバージョンを記入する。"),
            (f"{kind}_receivenote", d + "その他\\受注者説明文", "edit", "受注者としての説明を記入する。")] + [
            (f"{kind}_reserve{n}", d + "その他\\予備", "edit", "") for n in (1, 2, 3)]


# The large class of a document: the binder's own name, or for the other
# documents one of the classes of the owner's item table.
OTHRS_BIG = ["契約関係書類", "施工図", "完成写真", "工事実績情報", "工事の一時中止", "工期変更", "文化財その他埋蔵物",
             "その他の資料"]
BIG_GROUPS = dict({k: [b] for k, b, *_ in KINDS}, othrs=OTHRS_BIG)
# The small classes offered for each document binder (the other documents'
# depend on the large class and are filled by the page itself). Authored
# from the documents a repair works contractor hands over; the first entry
# is the default of new documents.
SMALL_GROUPS = {
    "plan": ["総合施工計画書", "工種別施工計画書"],
    "schedule": ["実施工程表", "月間工程表", "週間工程表"],
    "meet": ["工事打合せ記録", "指示書", "承諾書", "協議書", "報告書"],
    "material": ["試験計画書(機材検査に伴うもの)", "試験成績書(機材検査に伴うもの)", "機材の品質を証明する資料"],
    "process": ["試験計画書(施工検査に伴うもの)", "試験成績書(施工検査に伴うもの)", "施工記録"],
    "inspect": ["社内最終検査記録", "中間検査記録", "完成検査記録"],
    "salvage": ["発生材調書", "発生材処理報告書"],
    "maint": ["主要材料機器一覧表", "保守に関する説明書", "機器取扱い説明書", "官公署届出書類"],
}


# The lists of the completed-drawing fields. The owners' item table gives the
# electronic-original flag as 1 (the drawing has its original files) or 0;
# the kinds of drawing and of construction are authored from the drawings a
# repair works contractor hands over (the owners publish no value list for
# them).
DRAWF_TYPES = ["配置図", "平面図", "立面図", "断面図", "矩計図", "詳細図", "展開図", "天井伏図", "構造図", "系統図",
               "機器表", "その他"]
DRAWF_KINDS = ["建築工事", "電気設備工事", "機械設備工事", "昇降機設備工事", "外構工事", "その他"]
CADFILE = ["1", "0"]


# The default values of new documents on the options dialog: the small
# class of each binder and the large class of the other documents.
def etc_controls():
    out = []
    for kind, binder, *_ in KINDS:
        if kind in SMALL_GROUPS:
            out.append((f"{kind}_small", "", "combo", f"{binder}の新しい資料が受け取る小分類を選択する。",
                        SMALL_GROUPS[kind]))
    out.append(("othrs_big", "", "combo", "その他資料の新しい資料が受け取る大分類を選択する。", OTHRS_BIG))
    out.append(("othrs_small", "", "combo", "その他資料の新しい資料が受け取る小分類を選択する。", []))
    # The completed drawings' defaults and the floor and kind dialogs.
    out += [("drawingf_type", "", "list", "新しい図面が受け取る図面種類を選択する。", DRAWF_TYPES),
            ("drawingf_floor", "", "edit", "図面の階数を記入する。"),
            ("drawingf_all", "", "edit", "新しい図面が受け取る図面総数を記入する。"),
            ("drawingf_scale", "", "edit", "新しい図面が受け取る図面尺度を記入する。"),
            ("drawingf_instcode", "", "edit", "新しい図面が受け取る施設識別コードを記入する。"),
            ("drawingf_buildcode", "", "edit", "新しい図面が受け取る建築物識別コードを記入する。"),
            ("drawingf_kind", "", "list", "図面の工事種別を選択する。", DRAWF_KINDS)]
    return out


# The element each default of the options dialog fills.
ETC_ELEMENT = {"othrs_big": "資料大分類", "drawingf_type": "図面種類", "drawingf_floor": "階数", "drawingf_all": "図面総数",
               "drawingf_scale": "図面尺度", "drawingf_instcode": "施設識別コード", "drawingf_buildcode": "建築物識別コード",
               "drawingf_kind": "工事種別"}


def controls_of(kind):
    return etc_controls() if kind == "etc" else controls(kind)


def element_at(kind, name, path):
    """The element a control edits; a default of the options dialog stands for
    an optional element of a new item."""
    if not path:
        return {"occ": "?", "name": ETC_ELEMENT.get(name, "資料小分類")}
    return find_element(item_of(kind), path)


def ctrl_cfg():
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<ctrl_info criterion="{CODE}">']
    for kind in [k for k, *_ in KINDS] + ["etc"]:
        lines.append(f'  <data data_name="{kind}">')
        for name, path, cls, _, *items in controls_of(kind):
            e = element_at(kind, name, path)
            required = "1" if e["occ"] in ("", "+") else "0"
            no = f' data_no="{name[-1]}"' if path.endswith("予備") else ""
            lines.append(f'    <control name="{name}" data_path="{esc(path)}"{no} class="{cls}" required="{required}">')
            lines.append(f'      <input_limit type="STRING" size="{SIZES[e["name"]]}"/>')
            lines.append(f'      <input_correct type="{mkmech.ZEN}" on="enable" auto_size="disable"/>')
            lines.append('      <text_color on="enable" default="RGB(0,0,0)" error="RGB(255,0,0)"/>')
            lines.append('      <background_color on="enable" default="RGB(255,255,255)" error="RGB(255,255,128)"/>')
            on = "enable" if cls in ("edit", "combo") else "disable"
            lines.append(f'      <history on="{on}" maxcnt="10"/>')
            lines.append(f'      <candidate on="{on}" maxcnt="20"/>')
            lines.append(f'      <explain on="{"enable" if cls != "static" else "disable"}"/>')
            if items and items[0]:
                lines.append("      <combo_data>")
                lines += [f"        <item>{esc(i)}</item>" for i in items[0]]
                lines.append("      </combo_data>")
            lines.append("    </control>")
        lines.append("  </data>")
    lines.append("</ctrl_info>")
    return "\r\n".join(lines) + "\r\n"


def explain_cfg():
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<explain_info criterion="{CODE}">']
    for kind in [k for k, *_ in KINDS] + ["etc"]:
        lines.append(f'  <data data_name="{kind}">')
        for name, path, cls, explain, *_ in controls_of(kind):
            e = element_at(kind, name, path)
            lines += explain_lines(name, e["name"], e["occ"] in ("", "+"), SIZES[e["name"]], cls, explain)
        lines.append("  </data>")
    lines.append("</explain_info>")
    return "\r\n".join(lines) + "\r\n"


def columns(kind):
    if kind == "drawingf":
        d = "図面情報\\"
        return [("No", "", "number", 40), ("図面名称", d + "図面名称", "", 200), ("図面番号", d + "図面番号", "", 60),
                ("図面種類", d + "図面種類", "", 100), ("ファイル名", d + "file_path", "file_name", 120)]
    d = "資料情報\\"
    return [("No", "", "number", 40), ("資料名称", d + "資料名称", "", 200), ("資料小分類", d + "資料小分類", "", 140),
            ("資料作成日", d + "資料作成日", "", 90), ("ファイル名", d + "file_path", "file_name", 120)]


def list_cfg():
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<list criterion="{CODE}">']
    for kind, *_ in KINDS:
        lines.append(f'  <data data_name="{kind}">')
        lines.append("    <column>")
        lines += mkd02.column_lines(columns(kind))
        lines.append("    </column>")
        lines.append("  </data>")
    lines.append('  <def data_name="data_import">')
    for kind, _, _, xml, _, _ in KINDS:
        lines.append(f'    <{kind} filen_name="{xml}">')
        for name, _, _, width in columns(kind):
            if name not in ("No", "ファイル名"):
                lines.append(f'      <c name="{name}" format="LVCFMT_LEFT" width="{width}"/>')
        lines.append(f"    </{kind}>")
    lines.append("  </def>")
    lines.append("</list>")
    return "\r\n".join(lines) + "\r\n"


def csv_columns(kind):
    item = item_of(kind)
    cols = []

    def walk(e, path):
        for c in e["children"] or []:
            if c["name"].endswith("オリジナルファイル情報"):
                continue
            if c["children"]:
                walk(c, path + "\\" + c["name"])
            elif c["name"] not in [x[0] for x in cols]:
                cols.append((c["name"], path + "\\" + c["name"]))

    walk(item, item["name"])
    if kind == "drawingf":
        cols += [("ﾌｧｲﾙ名(図面)", "図面情報\\file_path"), ("ﾌｧｲﾙｻｲｽﾞ(図面)", "図面情報\\file_path")]
    return cols + [("ﾌｧｲﾙ名", ""), ("ﾌｧｲﾙｻｲｽﾞ", ""), ("提出ﾌｧｲﾙ名", "")]


def csv_cfg():
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<csv criterion="{CODE}">', "  <outcsv_type>"]
    for kind, binder, *_ in KINDS:
        lines.append(f'    <{kind} item_name="{binder}" file_name="{binder}.csv" data_name="{kind}">')
        for name, path in csv_columns(kind):
            lines.append(f'      <i name="{name}" data_path="{esc(path)}"/>')
        lines.append(f"    </{kind}>")
    lines.append("  </outcsv_type>")
    lines.append("</csv>")
    return "\r\n".join(lines) + "\r\n"


def setting_names(kind):
    if kind == "drawingf":
        return ["drawingf_name", "drawingf_floor", "drawingf_all", "drawingf_num", "drawingf_scale",
                "drawingf_instcode", "drawingf_buildcode", "drawingf_orgsoftname"]
    names = [f"{kind}_{end}" for end in ("name", "secondname", "softname", "orgsoftname")]
    return (["othrs_smallgroup"] if kind == "othrs" else []) + names


def setting_list(root, entry):
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', f'<{root}_list criterion="{CODE}" cfg_version="2">']
    for kind, *_ in KINDS:
        lines.append(f'\t<{root}_data data_name="{kind}">')
        for name in setting_names(kind):
            lines.append(f'\t\t<{entry} name="{name}"/>')
        lines.append(f"\t</{root}_data>")
    lines.append(f"</{root}_list>")
    return "\r\n".join(lines) + "\r\n"


def main():
    for kind, _, _, _, dtd, root in KINDS:
        write(os.path.join(DTD_OUT, dtd + ".DTD"), dtd_text(root, item_of(kind)))
    write(os.path.join(MASTSET, f"{PREFIX}_xmlchk.cfg"), xmlchk())
    write(os.path.join(MASTSET, f"{PREFIX}_ctrl.cfg"), ctrl_cfg())
    write(os.path.join(MASTSET, f"{PREFIX}_explain.cfg"), explain_cfg())
    write(os.path.join(MASTSET, f"{PREFIX}_list.cfg"), list_cfg())
    write(os.path.join(MASTSET, f"{PREFIX}_outputcsv.cfg"), csv_cfg())
    write(os.path.join(MODULE_DIR, "history.xml"), setting_list("history", "history"))
    write(os.path.join(MODULE_DIR, "candidate.xml"), setting_list("candidate", "candidate"))


if __name__ == "__main__":
    main()
