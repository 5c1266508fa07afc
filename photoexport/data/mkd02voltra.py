#!/usr/bin/env python3
"""Standards data of the VOLTRA document module (electrical and communication
equipment works, DTD 02 generation with the facility documents).

Reuses the DTD 02 family's writers of mkd02.py with VOLTRA's binders: the six
binders of the family without the technical information index, then the
facility documents (設備図書). Writes:
  - DTDFiles/VOLTRA/{DRAW02,MEET02,PLAN02,OTHRS02}.DTD from the checker's
    item layouts, as mkd02.py does;
  - DTDFiles/VOLTRA/FCL01.DTD, the facility documents' layout (authored);
  - MastSet voltra_{xmlchk,ctrl,explain,list,outputcsv}.cfg;
  - the module's default history and candidate lists (modules/Voltra).
INDE_C01.DTD of VOLTRA stays as mkexport.py writes it.
Run through mkexport.py after a change and commit what it writes.
"""
import contextlib
import os

import mkd02
from mkmech import E, write

CODE = "VOLTRA"
PREFIX = "voltra"
MODULE_DIR = os.path.join(mkd02.ROOT, "modules", "Voltra")

KINDS = [k for k in mkd02.KINDS if k[0] != "techinfo"] + [
    ("facility", "設備図書", None, "設備図書情報", "FACILITY.XML", "FACILITY.CSV"),
]


def sized(e, size):
    e["size"] = size
    return e


def facility_item():
    """設備図書情報 in the order FACILITY.XML delivers it."""
    record = E("オリジナルファイル情報", "*", [
        sized(E("設備図書オリジナルファイル名"), 16),
        sized(E("設備図書オリジナルファイル作成ソフトバージョン情報", "?"), 127),
        sized(E("オリジナルファイル内容", "?"), 127),
    ], fill=False)
    other = E("その他", "?", [
        sized(E("請負者説明文", "?"), 127),
        sized(E("発注者説明文", "?"), 127),
        sized(E("予備", "*"), 127),
    ])
    return E("設備図書情報", "*", [
        sized(E("シリアル番号"), 4),
        sized(E("設備図書名称"), 127),
        record,
        other,
    ])


I = "設備図書情報\\"
O = I + "その他\\"
# The original-file page binds its fields to the record: paths start there.
R = "オリジナルファイル情報\\"
FACILITY = [
    ("facility_name", I + "設備図書名称", "edit", "設備図書の名称を記入する。"),
    ("facility_contnote", O + "請負者説明文", "edit", "請負者の説明文を記入する。"),
    ("facility_ordernote", O + "発注者説明文", "edit", "発注者の説明文を記入する。"),
] + [(f"facility_reserve{i}", O + "予備", "edit", "") for i in (1, 2, 3)] + [
    ("facility_softversion", R + "設備図書オリジナルファイル作成ソフトバージョン情報", "edit",
     "オリジナルファイルを作成したソフトウェアとバージョンを記入する。"),
    ("facility_filecontent", R + "オリジナルファイル内容", "edit", "オリジナルファイルの内容を記入する。"),
]
# The default lists keep these of the facility controls.
LISTED = {"facility_name", "facility_softversion", "facility_filecontent"}

CTRLS = {k: v for k, v in mkd02.CTRLS.items() if k != "techinfo"}
CTRLS["facility"] = FACILITY


def facility_dtd():
    soft = mkd02.root_children("meetdata")[2][0]
    assert soft["name"] == "ソフトウェア情報"
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>',
             "<!ELEMENT facilitydata (ソフトウェア情報?, 設備図書情報*)>",
             '<!ATTLIST facilitydata DTD_version CDATA #FIXED "01">']

    def walk(e):
        if e["children"] is None:
            lines.append(f"<!ELEMENT {e['name']} (#PCDATA)>")
            return
        model = ", ".join(c["name"] + c["occ"] for c in e["children"])
        lines.append(f"<!ELEMENT {e['name']} ({model})>")
        for c in e["children"]:
            walk(c)

    walk(soft)
    walk(facility_item())
    return "\r\n".join(lines) + "\r\n"


@contextlib.contextmanager
def voltra_layout(ctrls=None):
    """The family's writers over VOLTRA's binders and controls."""
    saved = mkd02.KINDS, mkd02.CTRLS, mkd02.item_of, mkd02.columns, dict(mkd02.RECORD_NAME)
    family_item_of, family_columns = mkd02.item_of, mkd02.columns

    def item_of(kind, code=CODE):
        return facility_item() if kind == "facility" else family_item_of(kind, code)

    def columns(kind):
        if kind == "facility":
            return [("No", "", "number", 40), ("設備図書名称", I + "設備図書名称", "", 200)]
        return family_columns(kind)

    mkd02.KINDS, mkd02.CTRLS, mkd02.item_of, mkd02.columns = KINDS, ctrls or CTRLS, item_of, columns
    mkd02.RECORD_NAME["facility"] = "設備図書名称"
    try:
        yield
    finally:
        mkd02.KINDS, mkd02.CTRLS, mkd02.item_of, mkd02.columns = saved[:4]
        mkd02.RECORD_NAME.clear()
        mkd02.RECORD_NAME.update(saved[4])


def main():
    out = os.path.join(mkd02.DTD_OUT, CODE)
    for name, var in mkd02.dtd_files(CODE).items():
        write(os.path.join(out, name + ".DTD"), mkd02.dtd_text(var, CODE))
    write(os.path.join(out, "FCL01.DTD"), facility_dtd())
    with voltra_layout():
        write(os.path.join(mkd02.MASTSET, f"{PREFIX}_xmlchk.cfg"), mkd02.xmlchk(CODE))
        write(os.path.join(mkd02.MASTSET, f"{PREFIX}_ctrl.cfg"), mkd02.ctrl_cfg(CODE))
        write(os.path.join(mkd02.MASTSET, f"{PREFIX}_explain.cfg"), mkd02.explain_cfg(CODE))
        write(os.path.join(mkd02.MASTSET, f"{PREFIX}_list.cfg"), mkd02.list_cfg(CODE))
        write(os.path.join(mkd02.MASTSET, f"{PREFIX}_outputcsv.cfg"), mkd02.csv_cfg(CODE))
    listed = dict(CTRLS)
    listed["facility"] = [c for c in FACILITY if c[0] in LISTED]
    with voltra_layout(listed):
        write(os.path.join(MODULE_DIR, "history.xml"), mkd02.setting_list(CODE, "history", "history"))
        write(os.path.join(MODULE_DIR, "candidate.xml"), mkd02.setting_list(CODE, "candidate", "candidate"))


if __name__ == "__main__":
    main()
