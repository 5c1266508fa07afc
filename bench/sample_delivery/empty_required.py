#!/usr/bin/env python3
"""Lists the required elements a delivered XML file leaves empty.

usage: empty_required.py FILE.XML...

Each file is read with the DTD its DOCTYPE names, from the folder beside it.
An element is required where its parent's content model names it without
"?" or "*", outside a choice and outside an optional or repeated group. A
required element of text content (#PCDATA) that holds no text is printed,
one line each: the file, a tab, and the element's path from the root.
The DTD is read here, apart from the suite's own reader, so that the
findings do not depend on the code that wrote the file.
"""
import re
import sys
import xml.etree.ElementTree as ET

TOKEN = re.compile(r"\s*([(),|?*+]|[^\s(),|?*+]+)")


def parse_model(text):
    tokens = [t for t in TOKEN.findall(text) if t]
    pos = 0

    def item():
        nonlocal pos
        if tokens[pos] == "(":
            pos += 1
            children, kind = [item()], ","
            while tokens[pos] in (",", "|"):
                kind = tokens[pos]
                pos += 1
                children.append(item())
            pos += 1  # ")"
            node = ("group", kind, children)
        else:
            node = ("name", tokens[pos], None)
            pos += 1
        mod = ""
        if pos < len(tokens) and tokens[pos] in "?*+":
            mod = tokens[pos]
            pos += 1
        return node + (mod,)

    return item()


def required_names(node, ctx=True, out=None):
    out = set() if out is None else out
    what, name, children, mod = node
    ctx = ctx and mod in ("", "+")
    if what == "name":
        if ctx and name != "#PCDATA":
            out.add(name)
        return out
    if name == "|" and len(children) > 1:
        ctx = False
    for c in children:
        required_names(c, ctx, out)
    return out


def read_dtd(path):
    text = open(path, "rb").read().decode("cp932", "replace")
    text = re.sub(r"<!--.*?-->", "", text, flags=re.S)
    required, textual = {}, set()
    for name, model in re.findall(r"<!ELEMENT\s+(\S+)\s+(.*?)>", text, flags=re.S):
        model = model.strip()
        if model in ("EMPTY", "ANY"):
            continue
        if "#PCDATA" in model:
            textual.add(name)
        if model.startswith("("):
            required[name] = required_names(parse_model(model))
    return required, textual


def empties(path):
    raw = open(path, "rb").read()
    m = re.search(rb'<!DOCTYPE\s+\S+\s+SYSTEM\s+"([^"]+)"', raw)
    if not m:
        return []
    folder = path.rsplit("/", 1)[0] if "/" in path else "."
    required, textual = read_dtd(folder + "/" + m.group(1).decode("ascii"))
    text = raw.decode("cp932", "replace")
    text = re.sub(r"<\?xml[^>]*\?>", "", text, count=1)
    text = re.sub(r"<!DOCTYPE[^>]*>", "", text, count=1)
    root = ET.fromstring(text)
    out = []

    def walk(e, trail):
        need = required.get(e.tag, set())
        for c in e:
            here = trail + "/" + c.tag
            if c.tag in need and c.tag in textual and len(c) == 0 and not (c.text or "").strip():
                out.append(here)
            walk(c, here)

    walk(root, root.tag)
    return out


def main():
    for path in sys.argv[1:]:
        for e in empties(path):
            print(f"{path}\t{e}")


if __name__ == "__main__":
    main()
