#!/usr/bin/env python3
"""Writes scene/StepTextTable.inc from the table of step instruction texts in markdown.

Usage: tools/gen_step_texts.py TABLE.md [OUTPUT.inc]

The input holds one or more markdown tables headed "| type | instruction | values inserted |",
a bullet naming the plane names ('Plane names, ...: 0 "XZ", 1 "YX", 2 "ZY".'), a bullet naming
the model-list column names, and the sentence 'The instruction starts as "...".' that gives the
text of types without an entry. The build does not run this script; its output is committed.

Texts are written as code page 932 byte escapes, so the compiled table needs no conversion at
start-up; each entry carries its UTF-8 text in a comment for the reader.
"""

import re
import sys

HEADER = re.compile(r"^\|\s*type\s*\|\s*instruction\s*\|\s*values inserted\s*\|\s*$")
ROW = re.compile(r'^\|\s*(\d+)\s*\|\s*"(.*?)"\s*\|(.*)\|\s*$')
QUOTED = re.compile(r'(\d+)\s+"([^"]*)"')

# What the values column says, as (arguments, condition). A placeholder's letter must agree
# with its argument: %s takes a text or a name, %f a number, %d a number truncated to int.
VALUES = {
    "": ([], "kAny"),
    "the step's text": (["kText"], "kAny"),
    "the step's text, then the column name chosen by param2": (["kText", "kColumnNameOfParam2"], "kAny"),
    "the plane name chosen by param1": (["kPlaneNameOfParam1"], "kAny"),
    'text2 other than "end"': ([], "kText2NotEnd"),
    'text2 equal to "end"': ([], "kText2End"),
}
PLACEHOLDER_OF = {
    "kText": "s",
    "kColumnNameOfParam2": "s",
    "kPlaneNameOfParam1": "s",
    "kParam1": "f",
    "kParam2": "f",
    "kParam3": "f",
    "kParam1AsInt": "d",
    "kParam2AsInt": "d",
    "kParam3AsInt": "d",
}
MAX_TYPE = 556


def fail(message):
    sys.exit("gen_step_texts: " + message)


def parse_values(cell, line_no):
    cell = cell.strip()
    if cell in VALUES:
        return VALUES[cell]
    args = []
    for part in [p.strip() for p in cell.split(",")]:
        m = re.fullmatch(r"param([123])( as an integer)?", part)
        if not m:
            fail(f"line {line_no}: values not understood: {cell!r}")
        args.append(f"kParam{m.group(1)}" + ("AsInt" if m.group(2) else ""))
    return args, "kAny"


def unescape(text, line_no):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            if text[i + 1 : i + 2] != "n":
                fail(f"line {line_no}: unknown escape in {text!r}")
            out.append("\n")
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def placeholders(text, line_no):
    found = []
    i = 0
    while i < len(text):
        if text[i] == "%":
            letter = text[i + 1 : i + 2]
            if letter not in ("s", "f", "d"):
                fail(f"line {line_no}: stray % in {text!r}")
            found.append(letter)
            i += 2
            continue
        i += 1
    return found


def cp932_literal(text):
    """A C++ string literal of the text's code page 932 bytes."""
    try:
        data = text.encode("cp932")
    except UnicodeEncodeError as e:
        fail(f"text cannot be held in code page 932: {text!r} ({e})")
    out = []
    after_hex = False
    i = 0
    while i < len(data):
        b = data[i]
        if b >= 0x80:
            # A lead byte and its trail byte both go out as escapes: a trail byte may be a
            # backslash or a letter, and a lone single-byte katakana is escaped as well.
            width = 2 if (0x81 <= b <= 0x9F or 0xE0 <= b <= 0xFC) and i + 1 < len(data) else 1
            for k in range(width):
                out.append("\\x%02X" % data[i + k])
            i += width
            after_hex = True
            continue
        ch = chr(b)
        if ch == "\n":
            out.append("\\n")
            after_hex = False
        elif ch in ('"', "\\"):
            out.append("\\" + ch)
            after_hex = False
        elif b < 0x20 or b == 0x7F:
            out.append("\\x%02X" % b)
            after_hex = True
        else:
            if after_hex and ch in "0123456789abcdefABCDEF":
                out.append('" "')  # end the literal so the digit is not read into the escape
            out.append(ch)
            after_hex = False
        i += 1
    return '"' + "".join(out) + '"'


def comment(text):
    shown = text.replace("\n", "\\n")
    if shown.endswith("\\"):
        shown += " "
    return "// " + shown


def parse(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")

    # Everything is taken from the one "# " section that holds the instruction tables.
    found = {}
    section = None
    in_table = False
    for no, line in enumerate(lines, 1):
        if line.startswith("# "):
            section = found.setdefault(no, {"entries": [], "planes": None, "columns": None, "default": None})
            in_table = False
            continue
        if section is None:
            continue
        if HEADER.match(line):
            in_table = True
            continue
        if in_table:
            if re.match(r"^\|[-\s|]+\|\s*$", line):
                continue
            m = ROW.match(line)
            if not m:
                in_table = False
                continue
            type_ = int(m.group(1))
            text = unescape(m.group(2), no)
            args, condition = parse_values(m.group(3), no)
            holes = placeholders(text, no)
            wanted = [PLACEHOLDER_OF[a] for a in args]
            if holes != wanted:
                fail(f"line {no}: placeholders {holes} do not match the values {wanted}")
            if not 0 <= type_ <= MAX_TYPE:
                fail(f"line {no}: type {type_} outside 0..{MAX_TYPE}")
            section["entries"].append((type_, condition, text, args, no))
            continue
        if line.startswith("- Plane names"):
            section["planes"] = [t for _, t in sorted((int(i), t) for i, t in QUOTED.findall(line))]
        elif line.startswith("- Model-list column names"):
            section["columns"] = [t for _, t in sorted((int(i), t) for i, t in QUOTED.findall(line))]
        m = re.search(r'The instruction starts as "([^"]*)"', line)
        if m:
            section["default"] = m.group(1)

    sections = [s for s in found.values() if s["entries"]]
    if len(sections) != 1:
        fail(f"expected the instruction tables in one section, found {len(sections)}")
    entries = sections[0]["entries"]
    plane_names = sections[0]["planes"]
    column_names = sections[0]["columns"]
    default_text = sections[0]["default"]
    for name, names in (("plane names", plane_names), ("column names", column_names)):
        if not names or len(names) != 3:
            fail(f"expected three {name}, found {names!r}")
    if default_text is None:
        fail("default instruction not found")

    # One entry per type, except a type split by a condition on text2 into both of its cases.
    by_type = {}
    for type_, condition, text, args, no in entries:
        by_type.setdefault(type_, []).append(condition)
    for type_, conditions in by_type.items():
        if conditions != ["kAny"] and sorted(conditions) != ["kText2End", "kText2NotEnd"]:
            fail(f"type {type_}: conflicting entries {conditions}")

    order = {"kAny": 0, "kText2End": 1, "kText2NotEnd": 2}
    entries.sort(key=lambda e: (e[0], order[e[1]]))
    return entries, plane_names, column_names, default_text


def render(entries, plane_names, column_names, default_text):
    out = []
    out.append("// Generated by tools/gen_step_texts.py from the table of step instruction texts; do not edit.")
    out.append("// Texts are code page 932 bytes; the UTF-8 comment above each entry shows the text.")
    out.append("")
    out.append(comment(default_text))
    out.append(f"constexpr const char kDefaultStepText[] = {cp932_literal(default_text)};")
    out.append("")
    for name, names in (("kPlaneNames", plane_names), ("kColumnNames", column_names)):
        out.append(f"constexpr const char* {name}[] = {{")
        for i, n in enumerate(names):
            out.append(f"    {cp932_literal(n)},  // {i} {n}")
        out.append("};")
    out.append("")
    out.append("// Sorted by type, then by condition.")
    out.append("constexpr StepTextEntry kStepTexts[] = {")
    for type_, condition, text, args, _ in entries:
        arg_list = ", ".join("StepArg::" + a for a in args)
        out.append("    " + comment(text))
        out.append(f"    {{{type_}, StepWhen::{condition}, {cp932_literal(text)}, {{{arg_list}}}}},")
    out.append("};")
    out.append("")
    return "\n".join(out)


def main(argv):
    if len(argv) not in (2, 3):
        sys.exit(__doc__)
    result = render(*parse(argv[1]))
    if len(argv) == 3:
        with open(argv[2], "w", encoding="utf-8", newline="\n") as f:
            f.write(result)
    else:
        sys.stdout.write(result)


if __name__ == "__main__":
    main(sys.argv)
