#!/usr/bin/env python3
"""Scores the line checker and hunspell on the evaluation sets.

Usage: score.py LUMEK_CLI DICT_DIR SET_DIR
SET_DIR holds clean.txt, typos.txt and ocr0.txt, ocr1.txt, ocr2.txt (one
paragraph a line, Windows-1251, line i of each file made from line i of
clean.txt; the OCR files may be missing, and their rows are then left
out). Prints a Markdown table: for each set the share of damaged lines
flagged (recall) and of undamaged lines flagged (false alarms), for
`lumek-cli lines` at levels 1 to 4 with --typos 1 --context 3 and repeats on,
the same at levels 3 and 4 with --deep (the deep mode), level 3 with --deep
through `lumek-cli check` on the set as a file (whose words the deep mode
counts before the check, so a word met twice is never unknown), and for hunspell-ru
(a line counts as flagged when hunspell reports a word).

An OCR line is undamaged when it equals the clean paragraph once blanks,
quotes, dashes and ё/е are made uniform; damaged when its words (runs of
letters and digits) differ; a line that differs only in punctuation is
counted apart and left out of both measures; the rows "punctuation only"
give the share of those lines flagged, and "damage with punctuation" the
recall with them counted as damaged.

A clean paragraph listed in source-slips.tsv beside this script has a slip
of its source text itself: the row "false alarms, source slips right"
counts such a paragraph as right when it is flagged.
"""
import os
import re
import subprocess
import sys
import tempfile

LEVELS = [1, 2, 3, 4]
TOKEN = re.compile(r"[0-9A-Za-zА-Яа-яЁё]+")


def read_lines(path):
    with open(path, "rb") as f:
        data = f.read()
    lines = data.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return [l.rstrip(b"\r") for l in lines]


def flagged_lumek(cli, dict_dir, lines, level, extra=()):
    out = subprocess.run(
        [cli, "lines", "--level", str(level), "--typos", "1", "--context", "3",
         "--dict-dir", dict_dir, *extra],
        input=b"\n".join(lines) + b"\n", capture_output=True, check=True).stdout
    rows = out.split(b"\n")[:len(lines)]
    return [int(r.split(b"\t", 1)[0]) > 0 for r in rows]


# The run's own checks, which `lines` does not make.
RUN_KINDS = {b"extra-characters", b"line-start", b"line-end", b"number", b"zero"}


def flagged_check(cli, dict_dir, lines, level, extra=()):
    """`lumek-cli check` on the set as a file: in the deep mode the file's
    words are counted first, so a word the set has twice is not unknown."""
    speed = {3: "rbFull", 4: "rbAdv"}[level]
    with tempfile.NamedTemporaryFile(suffix=".txt") as f:
        f.write(b"\n".join(lines) + b"\n")
        f.flush()
        out = subprocess.run(
            [cli, "check", "--quiet", "--format", "gnu", "--dict-dir", dict_dir, "--encoding", "cp1251",
             "--set", "rbTXT=1", "--set", f"{speed}=1", "--set", "rbKol1=1", "--set", "cbCheckDouble=1",
             "--set", "rbRepWord3=1", *extra, f.name],
            capture_output=True, check=True).stdout
    bad = set()
    for row in out.split(b"\n"):
        parts = row[len(f.name.encode()):].split(b":", 4)
        if len(parts) >= 4 and parts[1].isdigit() and parts[3].strip() not in RUN_KINDS:
            bad.add(int(parts[1]) - 1)
    return [i in bad for i in range(len(lines))]


def flagged_hunspell(lines):
    text = "".join(f"{i}\t{l.decode('cp1251')}\n" for i, l in enumerate(lines))
    out = subprocess.run(["hunspell", "-L", "-d", "ru_RU", "-i", "utf-8"],
                         input=text.encode("utf-8"), capture_output=True, check=True).stdout
    bad = set()
    for row in out.decode("utf-8").split("\n"):
        head = row.split("\t", 1)[0]
        if head.isdigit():
            bad.add(int(head))
    return [i in bad for i in range(len(lines))]


def normal(text):
    text = text.replace("ё", "е").replace("Ё", "Е")
    text = re.sub("[«»“”„]", '"', text)
    text = re.sub("[—–]", "-", text)
    return re.sub(r"\s+", " ", text).strip()


def classify(clean, damaged):
    """'same', 'damaged' or 'punct' for each pair of lines."""
    out = []
    for c, d in zip(clean, damaged):
        c, d = normal(c.decode("cp1251")), normal(d.decode("cp1251"))
        if c == d:
            out.append("same")
        elif TOKEN.findall(c) == TOKEN.findall(d):
            out.append("punct")
        else:
            out.append("damaged")
    return out


def source_slips():
    """The clean paragraphs (Windows-1251 bytes) whose source has a slip."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "source-slips.tsv")
    if not os.path.exists(path):
        return set()
    with open(path, encoding="utf-8") as f:
        return {l.split("\t", 1)[0].encode("cp1251") for l in f if l.strip() and not l.startswith("#")}


def share(flags, mask):
    picked = [f for f, m in zip(flags, mask) if m]
    if not picked:
        return "–", 0
    return f"{100.0 * sum(picked) / len(picked):.1f} %", len(picked)


def main():
    cli, dict_dir, set_dir = sys.argv[1:4]
    clean = read_lines(f"{set_dir}/clean.txt")
    sets = {"typos": read_lines(f"{set_dir}/typos.txt")}
    ocr_levels = [l for l in range(3) if os.path.exists(f"{set_dir}/ocr{l}.txt")]
    for level in ocr_levels:
        sets[f"ocr{level}"] = read_lines(f"{set_dir}/ocr{level}.txt")
    checkers = [(f"level {l}", lambda lines, l=l: flagged_lumek(cli, dict_dir, lines, l)) for l in LEVELS]
    for l in (3, 4):
        checkers.append((f"level {l} deep",
                         lambda lines, l=l: flagged_lumek(cli, dict_dir, lines, l, ("--deep",))))
    checkers.append(("level 3 deep, file", lambda lines: flagged_check(cli, dict_dir, lines, 3, ("--deep",))))
    checkers.append(("hunspell-ru", flagged_hunspell))
    header = "| set | measure | lines | " + " | ".join(name for name, _ in checkers) + " |"
    print(header)
    print("|" + "---|" * (3 + len(checkers)))
    results = {name: {"clean": run(clean), **{k: run(v) for k, v in sets.items()}}
               for name, run in checkers}
    rows = [("clean text", "false alarms", "clean", [True] * len(clean))]
    slips = source_slips()
    if any(l in slips for l in clean):
        for name, _ in checkers:
            results[name]["clean_slips"] = [f and l not in slips for f, l in zip(results[name]["clean"], clean)]
        rows.append(("clean text", "false alarms, source slips right", "clean_slips", [True] * len(clean)))
    kinds = classify(clean, sets["typos"])
    rows.append(("typing errors", "recall", "typos", [k != "same" for k in kinds]))
    all_ocr = {"damaged": [], "same": []}
    for level in ocr_levels:
        kinds = classify(clean, sets[f"ocr{level}"])
        rows.append((f"OCR damage {level}", "recall", f"ocr{level}", [k == "damaged" for k in kinds]))
        rows.append((f"OCR damage {level}", "false alarms", f"ocr{level}", [k == "same" for k in kinds]))
        punct = sum(k == "punct" for k in kinds)
        print(f"<!-- OCR damage {level}: {punct} lines differ in punctuation only -->", file=sys.stderr)
    for label, measure, key, mask in rows:
        cells = [share(results[name][key], mask) for name, _ in checkers]
        print(f"| {label} | {measure} | {cells[0][1]} | " + " | ".join(c[0] for c in cells) + " |")
    for measure, kind in (("recall", "damaged"), ("false alarms", "same"),
                          ("punctuation only, flagged", "punct"),
                          ("recall, damage with punctuation", "damaged punct")):
        if not ocr_levels:
            break
        cells = []
        count = 0
        for name, _ in checkers:
            hit = total = 0
            for level in ocr_levels:
                kinds = classify(clean, sets[f"ocr{level}"])
                for f, k in zip(results[name][f"ocr{level}"], kinds):
                    if k in kind.split():
                        total += 1
                        hit += f
            cells.append(f"{100.0 * hit / total:.1f} %" if total else "–")
            count = total
        print(f"| OCR, all damage levels | {measure} | {count} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
