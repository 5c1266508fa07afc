"""The explanation entries of the set-up files, one writer for every module
family: the assist pane shows an entry's item name, rank, size, form, an
example (none here) and the remark."""


def esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;")


SHOW_TYPE = {"edit": "全角・半角文字", "code": "半角英数字", "date": "CCYY-MM-DD", "list": "一覧から選択",
             "combo": "一覧から選択または記入"}


def explain_lines(name, item, required, size, cls, explain):
    """One control's entry: name of the item it edits, required or optional,
    its size and form and the remark."""
    size = int(size or 0)
    show_size = f"全角{size // 2}文字(半角{size}文字)" if size and cls not in ("date", "list") else ""
    return [f'    <control name="{name}">',
            f"      <item_name>{esc(item)}</item_name>",
            f'      <rank>{"必須" if required else "任意"}</rank>',
            f"      <show_type>{SHOW_TYPE.get(cls, '')}</show_type>",
            f"      <show_size>{show_size}</show_size>",
            "      <note1></note1>",
            f"      <note2>{esc(explain or '必要に応じて記入する。')}</note2>",
            f"      <ctrl_type>{cls}</ctrl_type>",
            "    </control>"]


def find_element(item, path):
    """The element a control's data path names, below the item: a path starts
    at the item itself or at one of its descendants (an original-file
    record). None when the item does not hold it."""
    steps = [s for s in path.split("\\") if s]
    if not steps:
        return None

    def walk(e, rest):
        for step in rest:
            match = [c for c in e["children"] or [] if c["name"] == step]
            if not match:
                return None
            e = match[0]
        return e

    if steps[0] == item["name"]:
        return walk(item, steps[1:])

    def starts(e):
        for c in e["children"] or []:
            if c["name"] == steps[0]:
                found = walk(c, steps[1:])
                if found:
                    return found
            found = starts(c)
            if found:
                return found
        return None

    return starts(item)


def is_required(e):
    return e["occ"] in ("", "+")


def control_class(items, element, size):
    """The form of a control the definitions give no class for: a choice from
    its items, a date, or free text."""
    if items:
        return "list"
    if int(size or 0) == 10 and (element.endswith("日") or element.endswith("日付")):
        return "date"
    return "edit"


def entry(name, item, path, size, items, explain, fallback_name=None):
    """The entry of a control bound to path below item (an element tree); a
    control bound to no element (a default of the options dialog) names
    fallback_name and is optional."""
    e = find_element(item, path) if item and path else None
    if e is None:
        e = {"name": fallback_name or path.split("\\")[-1], "occ": "?"}
    return explain_lines(name, e["name"], is_required(e), size, control_class(items, e["name"], size), explain)
