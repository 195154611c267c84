#!/usr/bin/env python3
"""Fails when a view could show outside text as markup.

Qt Quick's Text and Label guess the format of what they show (AutoText): a name or an answer
holding "<b>" would be drawn bold, "<img src=…>" would load a file. So every Text and Label in
App/ names its format, and only the views that render our own escaped markup say RichText or
StyledText. The Controls' ready-made rows and buttons (MenuItem, Button, CheckBox, …) draw their
text with the style's label, which guesses the format too and takes "&" for a shortcut marker:
one that shows anything but a fixed text of ours brings its own contentItem (the kit's
PlainMenuItem does).
Run from anywhere: check-plaintext.py [repo root]."""
import os
import re
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../.."))
app = os.path.join(root, "App")

TEXT_TYPES = {"Text", "Label"}
# Controls that draw `text` with the style's own label unless given a contentItem.
LABELLED = {"Button", "ToolButton", "RoundButton", "DelayButton", "CheckBox", "RadioButton", "Switch",
            "TabButton", "ItemDelegate", "CheckDelegate", "RadioDelegate", "SwitchDelegate",
            "SwipeDelegate", "MenuItem", "MenuBarItem", "ToolTip", "Dialog"}
# A fixed text of ours: string literals, Lang.t/qsTr of literals, joined with "+".
FIXED = re.compile(r'^(\s*(Lang\.t|qsTr)\(\s*"[^"\\]*(\\.[^"\\]*)*"\s*(,\s*"[^"\\]*(\\.[^"\\]*)*"\s*)?\)\s*|\s*"[^"\\]*(\\.[^"\\]*)*"\s*)(\+\s*(Lang\.t|qsTr)\(\s*"[^"\\]*(\\.[^"\\]*)*"\s*(,\s*"[^"\\]*(\\.[^"\\]*)*"\s*)?\)\s*|\+\s*"[^"\\]*(\\.[^"\\]*)*"\s*)*$')
OPEN = re.compile(r"(?<![\w.])((?:[A-Za-z_]\w*\.)?)([A-Z]\w*)\s*\{")


def blank_strings_and_comments(src):
    """The source with string contents and comments replaced by spaces (lengths kept), so that
    braces are counted only where they are code."""
    out, i, n = [], 0, len(src)
    while i < n:
        c = src[i]
        if src.startswith("//", i):
            j = src.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif src.startswith("/*", i):
            j = src.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", src[i:j]))
            i = j
        elif c in "\"'`":
            j = i + 1
            while j < n and src[j] != c:
                j += 2 if src[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + re.sub(r"[^\n]", " ", src[i + 1:j - 1]) + (c if j - i > 1 else ""))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def own_members(code, start):
    """The members of the block that opens at code[start] == '{', at its own depth only, as
    (start, end) offsets; returns them and the offset of the closing brace."""
    depth, members, line_start = 0, [], start + 1
    i = start
    while i < len(code):
        c = code[i]
        if c in "{([":
            depth += 1
        elif c in "})]":
            depth -= 1
            if depth == 0:
                members.append((line_start, i))
                return members, i
        elif depth == 1 and c in "\n;":
            members.append((line_start, i))
            line_start = i + 1
        i += 1
    return members, len(code)


def property_value(src, code, member, name):
    """The value written after `name:` in the member, as the original source, so that literals
    can be read."""
    start, end = member
    m = re.compile(r"\s*" + re.escape(name) + r"\s*:\s*").match(code, start, end)
    return src[m.end():end].strip() if m else None


def check_file(path):
    src = open(path, encoding="utf-8").read()
    code = blank_strings_and_comments(src)
    faults = []
    # A component of the file's own may share a Controls type's name.
    own = set(re.findall(r"\bcomponent\s+([A-Z]\w*)\s*:", code))
    for m in OPEN.finditer(code):
        prefix, name = m.group(1), m.group(2)
        if not prefix and name in own:
            continue
        brace = m.end() - 1
        line = code.count("\n", 0, m.start()) + 1
        if name in TEXT_TYPES:
            members, _ = own_members(code, brace)
            if not any(re.match(r"\s*textFormat\s*:", code[a:b]) for a, b in members):
                faults.append(f"{path}:{line}: {prefix}{name} without a textFormat (say Text.PlainText)")
        elif name in LABELLED and prefix != "T.":
            members, _ = own_members(code, brace)
            if any(re.match(r"\s*contentItem\s*:", code[a:b]) for a, b in members):
                continue
            for member in members:
                key = re.match(r"\s*(text|ToolTip\.text|title)\s*:", code[member[0]:member[1]])
                if not key:
                    continue
                value = property_value(src, code, member, key.group(1))
                if value and not FIXED.match(value):
                    faults.append(f"{path}:{line}: {prefix}{name} shows `{value}` with the style's label "
                                  "(give it a plain contentItem, or use the kit's PlainMenuItem)")
    # The attached tool tip draws with the style's label too.
    for m in re.finditer(r"ToolTip\.text\s*:\s*", code):
        end = re.compile(r"[\n;}]").search(code, m.end())
        value = src[m.end(): end.start() if end else len(src)].strip()
        if value and not FIXED.match(value):
            line = code.count("\n", 0, m.start()) + 1
            faults.append(f"{path}:{line}: ToolTip.text shows `{value}` with the style's label")
    return sorted(faults, key=lambda f: int(f[len(path) + 1:].split(":")[0]))


def main():
    faults = []
    for folder, _, files in os.walk(app):
        for f in sorted(files):
            if f.endswith(".qml"):
                faults += check_file(os.path.join(folder, f))
    for fault in faults:
        print(os.path.relpath(fault, root) if fault.startswith(root) else fault)
    if faults:
        print(f"{len(faults)} place(s) could show outside text as markup.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
