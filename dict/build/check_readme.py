#!/usr/bin/env python3
"""Checks dict/README.md against the shipped lists.

Usage: check_readme.py [README [DICT_DIR]]

- Every code span made only of Cyrillic letters and ␣ (a blank at an entry's
  end) is an example entry: it must be an entry of the list named last
  before it in its block (a paragraph, a list item or a table row), by file
  name (LumekFast.dic) or as "fast list", "main list", "extended list",
  "case list"; a block that names no list before an example fails.
- "`entry` in word": the entry must occur in the word as the checker
  searches it (a blank at each end; capitals before a small letter folded
  for all lists but the case list).
- Table rows "| LumekX.dic | entries | ␣word␣ | ␣start | end␣ | inside |"
  must give the file's counts.
- "N of them are forms of aspell-ru (listed in `PATH`)": PATH has N lines,
  each a whole-word entry of the extended list.
- The independent check's table "| forms.txt | lines | level 2 | 3 | 4 |":
  the file's lines, and the hits tests/independent_text_test.cc allows.

Prints each failure and exits 1 when there is one. Standard library only.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

LIST_NAMES = [
    (re.compile(r"LumekFast\.dic|fast list"), "LumekFast.dic"),
    (re.compile(r"LumekMain\.dic|main list"), "LumekMain.dic"),
    (re.compile(r"LumekAdv\.dic|extended list"), "LumekAdv.dic"),
    (re.compile(r"LumekCase\.dic|case list"), "LumekCase.dic"),
    (re.compile(r"LumekAbbr\.dic|abbreviation list"), "LumekAbbr.dic"),
]
EXAMPLE = re.compile(r"`([А-ЯЁа-яё␣]+)`(?: in ([А-ЯЁа-яё]+))?")
CAPITALS = "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
SMALL = "абвгдеёжзийклмнопрстуфхцчшщъыьэюя"


def read_list(path):
    with open(path, "rb") as f:
        data = f.read()
    return [l.decode("cp1251") for l in data.split(b"\r\n") if l]


def fold(text):
    out = list(text)
    for i in range(len(out) - 1):
        if out[i] in CAPITALS and out[i + 1] in SMALL:
            out[i] = out[i].lower()
    return "".join(out)


def blocks(text):
    """Paragraphs, list items and table rows, each as one string."""
    out, current = [], []
    for line in text.split("\n"):
        starts_item = re.match(r"\s*(- |\d+\. )", line) is not None
        if not line.strip() or line.startswith("|") or starts_item:
            if current:
                out.append(" ".join(current))
            current = []
            if line.startswith("|"):
                out.append(line)
                continue
        if line.strip():
            current.append(line.strip())
    if current:
        out.append(" ".join(current))
    return out


def main():
    readme = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "dict", "README.md")
    folder = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "dict")
    lists = {name: read_list(os.path.join(folder, name)) for _, name in LIST_NAMES}
    sets = {name: set(entries) for name, entries in lists.items()}
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    failures = []
    examples = 0

    for block in blocks(text):
        names = []  # (position, list) of every list named in the block
        for pattern, name in LIST_NAMES:
            names += [(m.start(), name) for m in pattern.finditer(block)]
        for m in EXAMPLE.finditer(block):
            entry = m.group(1).replace("␣", " ")
            before = [name for at, name in sorted(names) if at < m.start()]
            examples += 1
            if not before:
                failures.append(f"`{m.group(1)}`: no list named before it in: {block[:80]}...")
                continue
            if entry not in sets[before[-1]]:
                failures.append(f"`{m.group(1)}` is not an entry of {before[-1]}")
            word = m.group(2)
            if word:
                searched = " " + word + " "
                if before[-1] != "LumekCase.dic":
                    searched = fold(searched)
                if entry not in searched:
                    failures.append(f"`{m.group(1)}` does not occur in {word}")

    for m in re.finditer(r"^\| (Lumek\w+\.dic) \| (\d+) \| (\d+) \| (\d+) \| (\d+) \| (\d+) \|", text, re.M):
        entries = lists[m.group(1)]
        kinds = [0, 0, 0, 0]
        for e in entries:
            start, end = e.startswith(" "), e.endswith(" ")
            kinds[0 if start and end else 1 if start else 2 if end else 3] += 1
        want = [len(entries)] + kinds
        got = [int(m.group(i)) for i in range(2, 7)]
        if got != want:
            failures.append(f"{m.group(1)}: the table says {got}, the file gives {want}")
    counted = {m.group(1) for m in re.finditer(r"^\| (Lumek\w+\.dic) \| \d+ \|", text, re.M)}
    for _, name in LIST_NAMES:
        if name not in counted:
            failures.append(f"{name}: no row of counts")

    rare_claims = list(re.finditer(r"(\d+) of them are\s+forms of aspell-ru \(listed in\s+`([^`]+)`\)", text))
    if not rare_claims:
        failures.append("no count of the extended list's correct forms")
    for m in rare_claims:
        path = os.path.join(ROOT, m.group(2))
        forms = read_list(path)
        if len(forms) != int(m.group(1)):
            failures.append(f"{m.group(2)} has {len(forms)} forms, the text says {m.group(1)}")
        for w in forms:
            if " " + w + " " not in sets["LumekAdv.dic"]:
                failures.append(f"{w} of {m.group(2)} is not a whole-word entry of LumekAdv.dic")

    # The independent check's table: the lines of each file, and the hits the
    # test allows at each level.
    test = open(os.path.join(ROOT, "tests", "independent_text_test.cc"), encoding="utf-8").read()
    allowed = {(f, int(l)): int(n) for f, l, n in re.findall(r'\{"(\w+\.txt)", (\d), (\d+)\}', test)}
    rows = re.findall(r"^\| (\w+\.txt) \| (\d+) \| (\d+) \| (\d+) \| (\d+) \|", text, re.M)
    if len(rows) != 2:
        failures.append("the independent check's table should have a row for forms.txt and sentences.txt")
    for name, lines, *hits in rows:
        path = os.path.join(ROOT, "tests", "data", "independent", name)
        if len(read_list(path)) != int(lines):
            failures.append(f"{name}: the table says {lines} lines, the file has {len(read_list(path))}")
        for level, n in zip((2, 3, 4), hits):
            if allowed.get((name, level)) != int(n):
                failures.append(f"{name} level {level}: the table says {n} hits, the test allows "
                                f"{allowed.get((name, level))}")

    if examples < 20:
        failures.append(f"only {examples} examples found: is the ␣ notation still used?")
    for f in failures:
        print("check_readme:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
