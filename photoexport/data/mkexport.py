#!/usr/bin/env python3
"""Writes the delivery standards data of the program folder:

  photoexport/data/DTDFiles/<code>/<name>.DTD   the DTDs of every standard code
                                                (AQUOR_K.DTD: the viewer's own text)
  photoexport/res/PHOTO.DTD, PHOT_JH1.DTD       the library's own two DTDs
  sitefields/data/MastSet/idx_*.xml            index templates and definitions

SOURCES.md beside this file says what the element lists follow. Run it after
changing it and commit the result; the tests validate delivered files against
these DTDs with xmllint.

DTD files are written for the line-based readers of the suite: one
declaration per line, every element declared once, in depth-first order
(a parent before its children), content models as plain sequences.
"""
import os

import mkd03
import mkd02
import mkrepra
import mkd02voltra
import mkmech

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DTD_OUT = os.path.join(HERE, "DTDFiles")
RES_OUT = os.path.join(ROOT, "photoexport", "res")
MASTSET = os.path.join(ROOT, "sitefields", "data", "MastSet")

# ---------------------------------------------------------------------------
# Element trees: (name, occurrence, children) with occurrence "", "?", "*"
# or "+"; a leaf has children None.


def E(name, occ="", children=None):
    return (name, occ, children)


def leaves(names, occ=""):
    return [E(n, occ) for n in names]


def dtd_text(root, version, tree, encoding="Shift_JIS", head=None):
    """Declarations of a tree in depth-first order, each element once."""
    lines = [f'<?xml version="1.0" encoding="{encoding}"?>']
    if head:
        lines += head
    seen = set()

    def walk(node, is_root=False):
        name, _, children = node
        if name in seen:
            return
        seen.add(name)
        if children is None:
            lines.append(f"<!ELEMENT {name} (#PCDATA)>")
            return
        model = ", ".join(c[0] + c[1] for c in children)
        lines.append(f"<!ELEMENT {name} ({model})>")
        if is_root and version:
            lines.append(f'<!ATTLIST {name} DTD_version CDATA #FIXED "{version}">')
        for c in children:
            walk(c)

    walk(E(root, "", tree), True)
    return "\r\n".join(lines) + "\r\n"


# ---------------------------------------------------------------------------
# PHOTO.XML: current format (grouped) and the 2004 generation's variant.

SOFT = E("ソフトウェア情報", "?", leaves(["ソフトウェア名", "バージョン情報", "メーカ名", "メーカ連絡先", "ソフトメーカ用TAG"], "?"))


def photo_tree(gen2004, norin):
    basic = E("基礎情報", "", [E("写真フォルダ名"), E("参考図フォルダ名", "?"), E("媒体情報予備", "?"), E("適用要領基準")])
    title = [E("発注年度"), E("案件番号" if norin else "工事番号"),
             E("路線水系名等", "?") if norin else E("河川-路線名等"),
             E("工事名称"), E("工事箇所"), E("工期開始日"), E("工期終了日")]
    construction = E("工事情報", "?", [E("工事件名等", "", title),
                                      E("発注者情報", "", [E("発注者-大分類"), E("発注者-中分類", "?"), E("発注者-小分類", "?"),
                                                          E("発注者コード")]),
                                      E("請負者情報", "", [E("請負者名"), E("請負者コード", "?")]),
                                      E("請負者備考")])
    if gen2004:
        file = E("写真ファイル情報", "", [E("シリアル番号"), E("写真ファイル名"), E("写真ファイル日本語名", "?"), E("メディア番号")])
        drawing = E("付加情報", "*", [E("参考図ファイル名"), E("参考図ファイル日本語名", "?"), E("参考図タイトル"),
                                    E("付加情報予備", "?")])
        shot = E("撮影情報", "?", [E("撮影箇所", "?"), E("撮影年月日", "?")])
        tail = [E("代表写真", "?"), E("施工管理値", "?"), E("請負者説明文", "?")]
    else:
        file = E("写真ファイル情報", "", [E("シリアル番号"), E("写真ファイル名"), E("写真ファイル日本語名", "?"), E("メディア番号"),
                                        E("写真MIME"), E("写真ファイル情報予備", "?")])
        drawing = E("付加情報", "*", [E("参考図ファイル名"), E("参考図ファイル日本語名", "?"), E("参考図タイトル"), E("参考図MIME"),
                                    E("付加情報予備", "?")])
        shot = E("撮影情報", "?", [E("撮影箇所", "?"), E("撮影年月日", "?"), E("撮影情報予備", "*")])
        tail = [E("施工管理値情報", "?", [E("施工管理値"), E("施工管理値予備", "*")]), E("状況説明予備", "?"),
                E("その他", "?", [E("請負者説明文", "?"), E("写真情報予備", "*")])]
    work = E("撮影工種区分", "", [E("写真-大分類"), E("写真区分", "?"), E("工種", "?"), E("種別", "?"), E("細別", "?"),
                                E("写真タイトル"), E("工種区分予備", "*")])
    photo = E("写真情報", "*", [file, work, drawing, shot] + tail)
    top = [basic, SOFT]
    if not gen2004:
        top.append(construction)
    return top + [photo, E("ソフトメーカ用TAG", "*")]


# PHOTO05 (2008/05 edition of the civil-works photo standard, kept by its
# later editions): the owner's published structure, element for element.
# SOURCES.md names where it was taken from. The writer follows this tree
# for every standard whose photo DTD is PHOTO05; the tree never follows the
# writer.
PHOTO05_TREE = [
    E("基礎情報", "", [E("写真フォルダ名"), E("参考図フォルダ名", "?"), E("適用要領基準")]),
    E("写真情報", "+", [
        E("写真ファイル情報", "", [E("シリアル番号"), E("写真ファイル名"), E("写真ファイル日本語名", "?"), E("メディア番号")]),
        E("撮影工種区分", "", [E("写真-大分類"), E("写真区分", "?"), E("工種", "?"), E("種別", "?"), E("細別", "?"),
                              E("写真タイトル"), E("工種区分予備", "*")]),
        E("付加情報", "*", [E("参考図ファイル名"), E("参考図ファイル日本語名", "?"), E("参考図タイトル"),
                          E("付加情報予備", "*")]),
        E("撮影情報", "", [E("撮影箇所", "?"), E("撮影年月日")]),
        E("代表写真"), E("提出頻度写真"), E("施工管理値", "?"), E("請負者説明文", "?")]),
    E("ソフトメーカ用TAG", "*"),
]


# The 1999 format, flat: PHOTO.DTD of the library's resources.
OLD_BASIC = ["DTDバージョン", "写真フォルダ名", "参考図フォルダ名", "媒体情報予備", "ソフトウェア名", "バージョン情報", "メーカ名",
             "メーカ連絡先", "ソフトメーカ用TAG"]
OLD_CONSTRUCTION = ["発注年度", "工事番号", "河川路線名等", "工事名称", "工事箇所", "工期開始日", "工期終了日", "発注者-大分類",
                    "発注者-中分類", "発注者-小分類", "発注者コード", "請負者名", "請負者コード", "発注者備考", "請負者備考"]
OLD_PHOTO = ["シリアル番号", "写真ファイル名", "メディア番号", "写真整理フラグ", "写真ファイル情報予備", "写真-大分類", "写真区分",
             "工種", "種別", "細別", "写真タイトル", "工種区分予備1", "工種区分予備2", "工種区分予備3", "参考図1", "参考図2",
             "参考図3", "撮影箇所", "付加情報予備", "撮影年月日", "フィルム番号", "コマ番号", "撮影情報予備", "施工管理値",
             "施工管理値予備", "状況説明予備", "請負者説明文", "発注者説明文", "写真情報予備1", "写真情報予備2", "写真情報予備3",
             "写真MIME", "参考図1-MIME", "参考図2-MIME", "参考図3-MIME"]


def old_photo_dtd():
    tree = [E("基礎情報", "?", leaves(OLD_BASIC, "?")), E("工事情報", "?", leaves(OLD_CONSTRUCTION, "?")),
            E("写真情報", "*", leaves(OLD_PHOTO, "?"))]
    head = ["<!-- ====================================================== -->",
            "<!--  PHOTO.DTD  デジタル写真管理情報基準(平成11年8月版)     -->",
            "<!-- ====================================================== -->"]
    text = dtd_text("photodata", None, tree, encoding="shift_jis", head=head)
    return text + "<!-- ====================================================== -->\r\n"


# ---------------------------------------------------------------------------
# Index files: the template's own part of 基礎情報 and the sections each
# writer family appends.

FOLDERS_2004 = ["発注図フォルダ名", "特記仕様書オリジナルファイルフォルダ名", "打合せ簿フォルダ名", "打合せ簿オリジナルファイルフォルダ名",
                "施工計画書フォルダ名", "施工計画書オリジナルファイルフォルダ名", "完成図フォルダ名", "写真フォルダ名", "その他フォルダ名"]
OTHER_ORG = E("その他オリジナルフォルダ情報", "*", [E("その他オリジナルファイルフォルダ名"), E("その他オリジナルファイルフォルダ日本語名")])
FOLDERS_MECH = ["発注図面フォルダ名", "特記仕様書オリジナルファイルフォルダ名", "打合せ簿フォルダ名", "打合せ簿オリジナルファイルフォルダ名",
                "施工計画書フォルダ名", "施工計画書オリジナルファイルフォルダ名", "写真フォルダ名", "その他フォルダ名",
                "その他オリジナルファイルフォルダ名", "完成図書フォルダ名", "B実施仕様書フォルダ名", "B計算書フォルダ名",
                "B施工図面フォルダ名", "B機器図フォルダ名", "B施工管理記録書フォルダ名", "B取扱説明書フォルダ名", "施工図フォルダ名",
                "台帳フォルダ名", "D実施仕様書フォルダ名", "D計算書フォルダ名", "D施工図面フォルダ名", "D機器図フォルダ名",
                "D施工管理記録書フォルダ名", "D取扱説明書フォルダ名"]

# The folders the mechanical works' writer makes, in the order of
# FOLDERS_MECH: the books (B_*) lie in K_BOOK, the drawings (D_*) in K_DRAW.
MECH_FOLDERS = ["DRAWINGS", "DRAWINGS/SPEC", "MEET", "MEET/ORG", "PLAN", "PLAN/ORG", "PHOTO", "OTHRS", "OTHRS/ORG",
                "K_BOOK", "K_BOOK/B_SPC", "K_BOOK/B_CHECK", "K_BOOK/B_INST", "K_BOOK/B_DEVICE", "K_BOOK/B_EXAM",
                "K_BOOK/B_MANUAL", "K_DRAW", "K_DRAW/D_LDR", "K_DRAW/D_SPC", "K_DRAW/D_CHECK", "K_DRAW/D_DRAWF",
                "K_DRAW/D_DEVICE", "K_DRAW/D_EXAM", "K_DRAW/D_MANUAL"]
assert len(MECH_FOLDERS) == len(FOLDERS_MECH)

# Templates: (root, basic elements with their sample texts, software block).
MEDIA = [("メディア番号", "1"), ("メディア総枚数", "1")]
TEMPLATES = {
    "std": ("constdata", MEDIA + [("適用要領基準", "土木201003-01")], True, []),
    "norin": ("constdata", MEDIA + [("適用要領基準", "農林201004-01")], True, []),
    "repra": ("constdata", MEDIA + [("適用要領基準", "営繕201003-01")], True, []),
    "terrak": ("constdata", MEDIA + [("適用要領基準", "土木200406-01")] + [(n, f) for n, f in zip(FOLDERS_2004, [
        "DRAWINGS", "DRAWINGS/SPEC", "MEET", "MEET/ORG", "PLAN", "PLAN/ORG", "DRAWINGF", "PHOTO", "OTHRS"])], False,
               ["その他オリジナルフォルダ情報"]),
    "voltra16": ("constdata", MEDIA + [("適用要領基準", "電通200406-01")] + [(n, f) for n, f in zip(FOLDERS_2004, [
        "DRAWINGS", "DRAWINGS/SPEC", "MEET", "MEET/ORG", "PLAN", "PLAN/ORG", "DRAWINGF", "PHOTO", "OTHRS"])] +
        [("設備図書フォルダ名", "FACILITY"), ("設備図書オリジナルファイルフォルダ名", "FACILITY/ORG")], False,
        ["その他オリジナルフォルダ情報"]),
    "mekan16": ("constdata", MEDIA + [("適用要領基準", "機械200406-01")] + [(n, f) for n, f in zip(FOLDERS_MECH, MECH_FOLDERS)],
                False, []),
    "photojh": ("constdata", MEDIA + [("写真フォルダ名", "PHOTO")], True, []),
}

STD_TITLE = lambda number: E("工事件名等", "", [E("発注年度"), E(number), E("路線水系名等", "?"), E("工事名称"), E("工事分野"),
                                             E("工事業種"), E("工種", "+"), E("工法型式", "+"), E("住所コード", "+"),
                                             E("住所", "+"), E("工期開始日"), E("工期終了日"), E("工事内容")])
PLACE = ["起点側測点-n", "起点側測点-m", "終点側測点-n", "終点側測点-m", "起点側距離標-n", "起点側距離標-m", "終点側距離標-n",
         "終点側距離標-m", "西側境界座標経度", "東側境界座標経度", "北側境界座標緯度", "南側境界座標緯度"]
STD_PLACE = E("場所情報", "?", leaves(PLACE, "?"))
STD_FACILITY = E("施設情報", "?", [E("施設名称", "?")])
ORDERER = E("発注者情報", "", leaves(["発注者-大分類", "発注者-中分類", "発注者-小分類", "発注者コード"]))
CONTRACTOR = E("請負者情報", "", leaves(["請負者名", "請負者コード"]))
GROUPED_TITLE = E("工事件名等", "", [E("発注年度"), E("工事番号"), E("工事名称"), E("工事実績システムバージョン番号", "?"),
                                  E("工事分野"), E("工事業種"), E("工種-工法型式", "+", [E("工種", "+"), E("工法型式", "+")]),
                                  E("住所情報", "+", [E("住所コード", "+"), E("住所", "+")]), E("工期開始日"), E("工期終了日"),
                                  E("工事内容")])
ROUTE = E("水系-路線情報", "*", [E("対象水系路線名", "?"), E("現道-旧道区分", "?"), E("対象河川コード", "*"),
                               E("左右岸上下線コード", "*"), E("測点情報", "*", leaves(PLACE[0:4], "?")),
                               E("距離標情報", "*", leaves(PLACE[4:8], "?"))])
GROUPED_PLACE = E("場所情報", "", [E("測地系", "?"), ROUTE, E("境界座標情報", "?", leaves(PLACE[8:12], "?"))])
FLAT_TITLE = E("工事件名等", "", [E("発注年度"), E("工事番号"), E("路線水系名等", "?"), E("工事名称"), E("施工金額", "?"),
                               E("CORINSバージョン番号", "?"), E("工事分野"), E("工事業種"), E("工種", "+"), E("工法型式", "+"),
                               E("住所コード", "+"), E("住所", "+"), E("工期開始日"), E("工期終了日"), E("工事内容")])
FLAT_PLACE = E("場所情報", "?", [E("測地系", "?")] + leaves(PLACE, "?"))
MECH_FACILITY = E("施設情報", "?", [E("施設名称", "+"), E("施設コード", "+")])
REPRA_WORK = E("工事情報", "", [E("工事番号"), E("工事名称"), E("工事分野"), E("工事業種"), E("工種", "+"), E("工法型式", "+"),
                               E("契約金額"), E("工期開始日"), E("工期終了日"), E("工事内容")])
REPRA_ORDERER = E("発注者情報", "", leaves(["発注者コード", "発注者名称"]))
REPRA_CONTRACTOR = E("請負者情報", "", leaves(["請負者コード", "請負者名称"]))
REPRA_FACILITY = E("施設情報", "*", [E("施設識別コード"), E("施設名称"), E("施設基準点緯度", "?"), E("施設基準点経度", "?"),
                                   E("建築物情報", "*", [E("建築物識別コード"), E("建築物名称"), E("所在地", "?"),
                                                        E("建築物基準点緯度", "?"), E("建築物基準点経度", "?")])])

WRITERS = {
    "std": [STD_TITLE("工事番号"), STD_PLACE, STD_FACILITY, ORDERER, CONTRACTOR],
    "norin": [STD_TITLE("案件番号"), STD_PLACE, STD_FACILITY, ORDERER, CONTRACTOR],
    "repra": [REPRA_WORK, REPRA_ORDERER, REPRA_CONTRACTOR, REPRA_FACILITY],
    "terrak": [GROUPED_TITLE, GROUPED_PLACE, STD_FACILITY, ORDERER, CONTRACTOR],
    "voltra16": [GROUPED_TITLE, GROUPED_PLACE, STD_FACILITY, ORDERER, CONTRACTOR],
    "mekan16": [FLAT_TITLE, FLAT_PLACE, MECH_FACILITY, ORDERER, CONTRACTOR],
    "photojh": [STD_TITLE("工事番号"), STD_PLACE, STD_FACILITY, ORDERER, CONTRACTOR],
}


def basic_element(template, folder_entries):
    _, basic, _, repeated = TEMPLATES[template]
    children = []
    for name, _ in basic:
        required = name in ("メディア番号", "メディア総枚数", "適用要領基準") or (template == "photojh" and name == "写真フォルダ名")
        children.append(E(name, "" if required else "?"))
    if "その他オリジナルフォルダ情報" in repeated:
        # The writers of the 2004 generation add these entries at the end,
        # the equipment folders after them.
        tail = [c for c in children if c[0].startswith("設備図書")]
        children = [c for c in children if not c[0].startswith("設備図書")] + [OTHER_ORG] + tail
    return E("基礎情報", "", children)


def index_tree(template, writer):
    _, _, soft, _ = TEMPLATES[template]
    tree = [basic_element(template, writer in ("terrak", "voltra16", "mekan16"))]
    if soft:
        tree.append(SOFT)
    tree += WRITERS[writer]
    tree += [E("予備", "*"), E("ソフトメーカ用TAG", "*")]
    return tree


def photojh_dtd():
    """PHOT_JH1.DTD as the library carries it: UTF-16LE, framed sections."""
    tree = index_tree("photojh", "photojh")
    tree = [t for t in tree if t[0] != "ソフトメーカ用TAG"]
    # The header's own model: only 場所情報 and 施設情報 may be left out.
    out = ["", "<!--PHOT_JH1.DTD / 2002/09 -->"]
    seen = set()

    def frame(name):
        bar = "<!-- " + "=" * 40 + " -->"
        out.extend([bar, f"<!-- {name} -->", bar])

    def walk(node, is_root=False):
        name, _, children = node
        if name in seen:
            return
        seen.add(name)
        if children is None:
            out.append(f"<!ELEMENT {name} (#PCDATA)>")
            return
        frame(name)
        out.append(f"<!ELEMENT {name} ({', '.join(c[0] + c[1] for c in children)})>")
        if is_root:
            out.append('<!ATTLIST constdata DTD_version CDATA #FIXED "01">')
        for c in children:
            walk(c)

    walk(E("constdata", "", tree), True)
    return "\r\n".join(out) + "\r\n"


# Definition trees of the index files: importance 1 required, 2 optional;
# repeat 1 single, n at most n, -1 any number.
def definition_xml(template, writer):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<定義>", "  <index_c>"]

    def walk(node, indent):
        name, occ, children = node
        important = 1 if occ in ("", "+") else 2
        repeat = 1 if occ in ("", "?") else (5 if name in ("工種", "工法型式", "住所コード", "住所", "工種-工法型式", "住所情報")
                                             else -1)
        attrs = f'important="{important}" repeat="{repeat}" fillup="0"'
        if children is None:
            lines.append(f"{indent}<{name} {attrs}/>")
            return
        lines.append(f"{indent}<{name} {attrs}>")
        for c in children:
            walk(c, indent + "  ")
        lines.append(f"{indent}</{name}>")

    for node in index_tree(template, writer):
        walk(node, "    ")
    lines += ["  </index_c>", "</定義>"]
    return "\n".join(lines) + "\n"


def template_xml(template):
    root, basic, soft, repeated = TEMPLATES[template]
    # No DTD_version attribute: the DTD fixes it, and one template serves DTDs
    # of several versions.
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', f"<{root}>", "  <基礎情報>"]
    for name, text in basic:
        if name.startswith("設備図書"):
            continue
        lines.append(f"    <{name}>{text}</{name}>")
    if "その他オリジナルフォルダ情報" in repeated:
        lines += ["    <その他オリジナルフォルダ情報>", "      <その他オリジナルファイルフォルダ名>OTHRS/ORG001</その他オリジナルファイルフォルダ名>",
                  "      <その他オリジナルファイルフォルダ日本語名>その他</その他オリジナルファイルフォルダ日本語名>",
                  "    </その他オリジナルフォルダ情報>"]
    for name, text in basic:
        if name.startswith("設備図書"):
            lines.append(f"    <{name}>{text}</{name}>")
    lines.append("  </基礎情報>")
    if soft:
        lines += ["  <ソフトウェア情報>", "    <ソフトウェア名></ソフトウェア名>", "    <バージョン情報></バージョン情報>",
                  "    <ソフトメーカ用TAG></ソフトメーカ用TAG>", "  </ソフトウェア情報>"]
    lines.append(f"</{root}>")
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------
# Folder DTDs of the completion documents: a root, the folder's 基礎情報 and
# one entry per delivered document, with its original files.

ORIGINAL = E("オリジナルファイル情報", "*", [E("オリジナルファイル名"), E("オリジナルファイル日本語名", "?"),
                                          E("オリジナルファイル作成ソフトバージョン情報", "?")])


def folder_tree(kind):
    """kind: (root, folder element, org element or None, entry, entry leaves)."""
    root, folder, org, entry, items = kind
    basic = [E("適用要領基準"), E(folder)]
    if org:
        basic.append(E(org, "?"))
    children = [E(i[0], i[1]) for i in items]
    if org:
        children.append(ORIGINAL)
    return root, [E("基礎情報", "", basic), E(entry, "*", children), E("ソフトメーカ用TAG", "*")]


DRAW = ("drawingdata", "図面フォルダ名", None, "図面情報",
        [("図面名", ""), ("図面ファイル名", ""), ("作成者名", "?"), ("図面番号", "?"), ("図面年月日", "?")])
FOLDER_KINDS = {
    "DRAW": DRAW,
    "MEET": ("meetdata", "打合せ簿フォルダ名", "打合せ簿オリジナルファイルフォルダ名", "打合せ簿情報",
             [("シリアル番号", ""), ("打合せ簿種類", ""), ("打合せ簿名称", ""), ("発行日付", "?")]),
    "PLAN": ("plandata", "施工計画書フォルダ名", "施工計画書オリジナルファイルフォルダ名", "施工計画書情報",
             [("シリアル番号", ""), ("施工計画書名称", ""), ("提出日付", "?")]),
    "OTHRS": ("othrsdata", "その他フォルダ名", "その他オリジナルファイルフォルダ名", "その他資料情報",
              [("シリアル番号", ""), ("資料名", ""), ("作成日付", "?")]),
    "FCL": ("facilitydata", "設備図書フォルダ名", "設備図書オリジナルファイルフォルダ名", "設備図書情報",
            [("シリアル番号", ""), ("設備図書名", ""), ("作成日付", "?")]),
    "SCHD": ("scheduledata", "工程表フォルダ名", "工程表オリジナルファイルフォルダ名", "工程表情報",
             [("シリアル番号", ""), ("工程表名称", ""), ("作成日付", "?")]),
    "MTRL": ("materialdata", "機材関係資料フォルダ名", "機材関係資料オリジナルファイルフォルダ名", "機材関係資料情報",
             [("シリアル番号", ""), ("資料名", ""), ("作成日付", "?")]),
    "PROC": ("processdata", "施工関係資料フォルダ名", "施工関係資料オリジナルファイルフォルダ名", "施工関係資料情報",
             [("シリアル番号", ""), ("資料名", ""), ("作成日付", "?")]),
    "INSP": ("inspectdata", "検査関係資料フォルダ名", "検査関係資料オリジナルファイルフォルダ名", "検査関係資料情報",
             [("シリアル番号", ""), ("資料名", ""), ("検査日付", "?")]),
    "SLVG": ("salvagedata", "発生材料資料フォルダ名", "発生材料資料オリジナルファイルフォルダ名", "発生材料資料情報",
             [("シリアル番号", ""), ("資料名", ""), ("作成日付", "?")]),
    "MNT": ("maintdata", "保全関係資料フォルダ名", "保全関係資料オリジナルファイルフォルダ名", "保全関係資料情報",
            [("シリアル番号", ""), ("資料名", ""), ("作成日付", "?")]),
    "SPC": ("specdata", "仕様書フォルダ名", None, "仕様書情報", [("仕様書名", ""), ("仕様書ファイル名", "")]),
    "CHECK": ("checkdata", "計算書フォルダ名", None, "計算書情報", [("計算書名", ""), ("計算書ファイル名", "")]),
    "INST": ("instdata", "施工図面フォルダ名", None, "施工図面情報", [("図面名", ""), ("図面ファイル名", "")]),
    "DEVICE": ("devicedata", "機器図フォルダ名", None, "機器図情報", [("図面名", ""), ("図面ファイル名", "")]),
    "EXAM": ("examdata", "施工管理記録書フォルダ名", None, "施工管理記録書情報", [("記録書名", ""), ("記録書ファイル名", "")]),
    "MANUAL": ("manualdata", "取扱説明書フォルダ名", None, "取扱説明書情報", [("説明書名", ""), ("説明書ファイル名", "")]),
    "LDR": ("ledgerdata", "台帳フォルダ名", None, "台帳情報", [("台帳名", ""), ("台帳ファイル名", "")]),
}


def folder_kind_of(dtd):
    for stem in ("DRAW_B", "DRAW", "DRW_M", "MEET", "PLAN", "OTHR", "FCL", "SCHD", "MTRL", "PROC", "INSP", "SLVG", "MNT",
                 "SPC", "CHECK", "INST", "DEVICE", "EXAM", "MANUAL", "LDR"):
        if dtd.startswith(stem):
            return {"DRAW_B": "DRAW", "DRW_M": "DRAW", "OTHR": "OTHRS"}.get(stem, stem)
    return None


def version_of(dtd):
    digits = "".join(c for c in dtd if c.isdigit())
    return (digits[-2:] if len(digits) >= 2 else digits) + ("N" if dtd.endswith("N") else "")


# ---------------------------------------------------------------------------
# Standards: definition files with their "XML出力情報" entries and index
# family, and the standard codes with the standard numbers that use them.

DEFAULT_SET = [("", "INDEX_C", "INDE_C02"), ("DRAWINGS", "DRAWINGS", "DRAW02"), ("MEET", "MEET", "MEET02"),
               ("PLAN", "PLAN", "PLAN02"), ("DRAWINGF", "DRAWINGF", "DRAW02"), ("PHOTO", "PHOTO", None),
               ("OTHRS", "OTHRS", "OTHRS02")]


def with_photo(rows, photo, index=None):
    out = []
    for folder, xml, dtd in rows:
        if xml == "PHOTO":
            dtd = photo
        if xml in ("INDEX_C", "INDEX_EC") and index:
            dtd = index
        out.append((folder, xml, dtd))
    return out


NORIN_SET = [(f, x, (d + "N") if d else d) for f, x, d in DEFAULT_SET]
NORIN_SET[0] = ("", "INDEX_C", "INDEC02N")
VOLTRA_SET = DEFAULT_SET + [("FACILITY", "FACILITY", "FCL01")]
REPRA_SET = [("", "INDEX_C", "IDXC_B01"), ("PLAN", "PLAN", "PLAN_B01"), ("SCHEDULE", "SCHEDULE", "SCHD_B01"),
             ("MEET", "MEET", "MEET_B01"), ("MATERIAL", "MATERIAL", "MTRL_B01"), ("PROCESS", "PROCESS", "PROC_B01"),
             ("INSPECT", "INSPECT", "INSP_B01"), ("SALVAGE", "SALVAGE", "SLVG_B01"), ("DRAWINGF", "DRAWINGF", "DRAW_B01"),
             ("MAINT", "MAINT", "MNT_B01"), ("OTHRS", "OTHRS", "OTHR_B01")]
TERRAK_SET = [("", "INDEX_C", "INDE_C03"), ("DRAWINGS", "DRAWINGS", "DRAW03"), ("MEET", "MEET", "MEET03"),
              ("PLAN", "PLAN", "PLAN03"), ("DRAWINGF", "DRAWINGF", "DRAW03"), ("PHOTO", "PHOTO", None),
              ("OTHRS", "OTHRS", "OTHRS03")]
VOLTRA16_SET = [("", "INDEX_EC", "IND_EC03"), ("DRAWINGS", "DRAWINGS", "DRAW_E03"), ("MEET", "MEET", "MEET03"),
                ("PLAN", "PLAN", "PLAN03"), ("DRAWINGF", "DRAWINGF", "DRAW_E03"), ("PHOTO", "PHOTO", None),
                ("OTHRS", "OTHRS", "OTHRS03"), ("FACILITY", "FACILITY", "FCL03")]
MEKAN16_SET = [("", "INDEX_C", "IND_MC01"), ("DRAWINGS", "DRAWINGS", "DRW_M01"), ("MEET", "MEET", "MEET01"),
               ("PLAN", "PLAN", "PLAN01"), ("PHOTO", "PHOTO", None), ("OTHRS", "OTHRS", "OTHRS01"),
               ("B_SPC", "BS", "SPC01"), ("B_CHECK", "BC", "CHECK01"), ("B_INST", "BI", "INST01"),
               ("B_DEVICE", "BD", "DEVICE01"), ("B_EXAM", "BE", "EXAM01"), ("B_MANUAL", "BM", "MANUAL01"),
               ("D_LDR", "DL", "LDR01"), ("D_SPC", "DS", "SPC01"), ("D_CHECK", "DC", "CHECK01"),
               ("D_DRAWF", "D_DRAWF", "DRW_M01"), ("D_DEVICE", "DD", "DEVICE01"), ("D_EXAM", "DE", "EXAM01"),
               ("D_MANUAL", "DM", "MANUAL01")]

# Definition file: (XML出力情報 rows, template family)
DEFINITIONS = {
    "landor.xml": (with_photo(DEFAULT_SET, "PHOTO05"), "std"),
    "harbo.xml": (with_photo(DEFAULT_SET, "PHOTO05"), "std"),
    "aquor.xml": (with_photo(DEFAULT_SET, "PHOTO05"), "std"),
    "gesui.xml": (with_photo(DEFAULT_SET, "PHOTO05"), "std"),
    "local.xml": (with_photo(DEFAULT_SET, "PHOTO05"), "std"),
    "doro.xml": (with_photo(DEFAULT_SET, "PHOTO04"), "std"),
    "voltra.xml": (with_photo(VOLTRA_SET, "PHOTO04", "INDE_C01"), "std"),
    "agrin.xml": (with_photo(NORIN_SET, "PHOTO05"), "norin"),
    # The electrical works of 2005 deliver their documents in the 2004
    # electrical layout (INDEX_EC with the facility documents); its photos
    # keep their own DTD.
    "agrinvoltra.xml": (with_photo(VOLTRA16_SET, "PHOTO04"), "voltra16"),
    "repra.xml": (REPRA_SET, "repra"),
    "terrak.xml": (with_photo(TERRAK_SET, "PHOTO04"), "terrak"),
    "voltra16.xml": (with_photo(VOLTRA16_SET, "PHOTO04"), "voltra16"),
    "mekan16.xml": (with_photo(MEKAN16_SET, "PHOTO04"), "mekan16"),
}

# Standard code: [(standard number, definition file)]
CODES = {
    "LANDOR": [(0, "landor.xml"), (4, "doro.xml"), (5, "gesui.xml"), (12, "local.xml")],
    "HARBO": [(1, "harbo.xml")],
    "HARBOTERRAK": [(1, "terrak.xml")],
    "AGRIN": [(2, "agrin.xml")],
    "AGRINTERRAK": [(2, "terrak.xml")],
    "AGRINMEKAN17": [(10, "mekan16.xml")],
    "AGRINVOLTRA17": [(11, "agrinvoltra.xml")],
    "AQUOR": [(3, "aquor.xml")],
    "VOLTRA": [(6, "voltra.xml")],
    "REPRA": [(7, "repra.xml")],
    "TERRAK": [(8, "terrak.xml")],
    "VOLTRA16": [(9, "voltra16.xml")],
    "MEKAN16": [(10, "mekan16.xml")],
}

# The folder tables of the delivery library, by standard number (DTD names).
TABLE_DTDS = {
    "default": ["INDE_C02", "DRAW02", "MEET02", "PLAN02", "PHOTO02", "OTHRS02"],
    "norin": ["INDEC02N", "DRAW02N", "MEET02N", "PLAN02N", "PHOTO02N", "OTHRS02N"],
    "voltra": ["INDE_C01", "DRAW02", "MEET02", "PLAN02", "PHOTO02", "OTHRS02", "FCL01"],
    "repra": ["IDXC_B01", "PLAN_B01", "SCHD_B01", "MEET_B01", "MTRL_B01", "PROC_B01", "INSP_B01", "SLVG_B01",
              "DRAW_B01", "MNT_B01", "OTHR_B01"],
    "terrak": ["INDE_C03", "DRAW03", "MEET03", "PLAN03", "PHOTO03", "OTHRS03"],
    "voltra16": ["IND_EC03", "DRAW_E03", "MEET03", "PLAN03", "PHOTO03", "OTHRS03", "FCL03"],
    "mekan16": ["IND_MC01", "DRW_M01", "MEET01", "PLAN01", "PHOTO03", "OTHRS01", "SPC01", "CHECK01", "INST01",
                "DEVICE01", "EXAM01", "MANUAL01", "LDR01"],
}


def table_of(standard):
    return {2: "norin", 11: "norin", 6: "voltra", 7: "repra", 8: "terrak", 9: "voltra16", 10: "mekan16"}.get(standard,
                                                                                                            "default")


def writer_of(standard):
    return {2: "norin", 11: "norin", 7: "repra", 8: "terrak", 9: "voltra16", 10: "mekan16"}.get(standard, "std")


def index_files(template):
    return f"idx_{template}.xml", f"idx_{template}_def.xml", "idx_photojh.xml"


def code_dtds(code):
    """DTD name -> text for one standard code."""
    out = {}
    for standard, definition in CODES[code]:
        rows, template = DEFINITIONS[definition]
        table = TABLE_DTDS[table_of(standard)]
        index_names = {table[0], rows[0][2]}
        photo_names = {d for d in table if d.startswith("PHOTO")} | {d for _, x, d in rows if x == "PHOTO"}
        gen2004 = standard in (8, 9, 10)
        norin = standard in (2, 11)
        for name in sorted(index_names):
            if standard == 12 or name is None:
                continue
            out[name] = dtd_text("constdata", version_of(name), index_tree(template, writer_of(standard)))
        for name in sorted(n for n in photo_names if n):
            if standard == 7:
                continue
            if name == "PHOTO05":
                out[name] = dtd_text("photodata", "05", PHOTO05_TREE, head=["<!-- PHOTO05.DTD / 2008/05 -->"])
            else:
                # PHOTO04 is the 2004 photo standard's layout whichever
                # generation the standard declaring it belongs to.
                out[name] = dtd_text("photodata", version_of(name), photo_tree(gen2004 or name == "PHOTO04", norin))
        for name in set(table[1:]) | {d for _, x, d in rows[1:] if d}:
            if name in index_names or name in photo_names:
                continue
            if code in mkmech.CODES and name in mkmech.DTDS:
                continue  # written by mkmech.py from the mechanical item layouts
            if code in mkd03.CODES and name in mkd03.dtds(mkd03.CODES[code][1]):
                continue  # written by mkd03.py from the item layouts of the 2004 generation
            if code in mkd02.MODULES and name in mkd02.DTD_FILES:
                continue  # written by mkd02.py from the checker's item layouts
            if code == mkrepra.CODE and name in mkrepra.DTD_NAMES:
                continue  # written by mkrepra.py from the module's item layouts
            kind = folder_kind_of(name)
            root, tree = folder_tree(FOLDER_KINDS[kind])
            out[name] = dtd_text(root, version_of(name), tree)
    # The document modules of the electrical code of 2005 read deliveries
    # indexed as those of 2004 are; the index of its standard number keeps
    # the agricultural owner's layout.
    for name, template, standard in EXTRA_INDEX.get(code, []):
        out[name] = dtd_text("constdata", version_of(name), index_tree(template, writer_of(standard)))
    return out


EXTRA_INDEX = {"AGRINVOLTRA17": [("IND_EC03", "voltra16", 9), ("INDEC02N", "norin", 11)]}


# One text per DTD name. A name several codes ship (a guideline's folder
# table names it for every standard of its family) is written for the code
# whose guideline it belongs to, and every other code gets that file byte
# for byte: a delivery declaring the name always carries the same text.
HOME = {
    "PHOTO04": "TERRAK",
    "INDE_C03": "TERRAK",
    "INDE_C02": "AQUOR",
    "INDEC02N": "AGRIN",
    "DRAW02": "AQUOR",
    "MEET02": "AQUOR",
    "PLAN02": "AQUOR",
    "OTHRS02": "AQUOR",
    "DRAW02N": "AGRIN",
    "MEET02N": "AGRIN",
    "PLAN02N": "AGRIN",
    "OTHRS02N": "AGRIN",
}


def one_text_per_name():
    by_name = {}
    for code in sorted(os.listdir(DTD_OUT)):
        folder = os.path.join(DTD_OUT, code)
        for f in sorted(os.listdir(folder)):
            path = os.path.join(folder, f)
            if os.path.isfile(path) and f.upper().endswith(".DTD"):
                by_name.setdefault(f.upper(), []).append((code, path))
    for name, places in by_name.items():
        stem = name[:-4]
        texts = {open(p, "rb").read() for _, p in places}
        if len(places) < 2:
            continue
        home = HOME.get(stem)
        if home is None:
            if len(texts) > 1:
                raise SystemExit(f"{name}: {len(texts)} texts and no code named to hold the one text")
            continue
        source = dict(places).get(home)
        if source is None:
            raise SystemExit(f"{name}: its code {home} does not ship it")
        text = open(source, "rb").read()
        for code, path in places:
            with open(path, "wb") as f:
                f.write(text)


def write(path, text, encoding="cp932", bom=b""):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(bom + text.encode(encoding))


def main():
    for code in CODES:
        for name, text in code_dtds(code).items():
            write(os.path.join(DTD_OUT, code, name + ".DTD"), text)
    mkmech.main()
    mkd03.main()
    mkd02.main()
    mkrepra.main()
    mkd02voltra.main()
    # The water agency's technical information index is delivered with the
    # DTD the photo viewer carries for it, byte for byte.
    with open(os.path.join(ROOT, "photoscope", "res", "aquor_k.dtd"), "rb") as f:
        aquor_k = f.read()
    with open(os.path.join(DTD_OUT, "AQUOR", "AQUOR_K.DTD"), "wb") as f:
        f.write(aquor_k)
    one_text_per_name()
    write(os.path.join(RES_OUT, "PHOTO.DTD"), old_photo_dtd())
    write(os.path.join(RES_OUT, "PHOT_JH1.DTD"), photojh_dtd(), "utf-16-le", b"\xff\xfe")
    for template in TEMPLATES:
        write(os.path.join(MASTSET, f"idx_{template}.xml"), template_xml(template), "utf-8")
    for template, writer in [("std", "std"), ("norin", "norin"), ("repra", "repra"), ("terrak", "terrak"),
                             ("voltra16", "voltra16"), ("mekan16", "mekan16")]:
        write(os.path.join(MASTSET, f"idx_{template}_def.xml"), definition_xml(template, writer), "utf-8")


if __name__ == "__main__":
    main()
