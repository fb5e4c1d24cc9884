#!/usr/bin/env python3
"""Scores the replacements of findings, and hunspell's suggestions beside them.

Usage: suggestions.py LUMEK_CLI DICT_DIR SET_DIR [--deep] [--examples N]
SET_DIR holds clean.txt, typos.txt and ocr0.txt, ocr1.txt, ocr2.txt (as
score.py reads them). Each damaged set goes as a file through `lumek-cli
check --format json` at level 3 (rbFull), every finding; its words are
paired with the clean text by align.py. The denominator is every damaged
single word that a finding covers (their places overlap); a covered word
whose finding has no replacement counts as wrong. A replacement is right
when, put in the line, the words it and the damaged word cover become the
clean words they stand for (ё as е). hunspell (`hunspell -a`, ru_RU) is
scored on the same words: its first suggestion, and its first three.
Also: the share of findings on undamaged text (the clean set, and OCR lines
equal to their clean paragraph) that carry a replacement.
Prints Markdown tables.
"""
import collections
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from align import Alignment, norm, read_lines, tokens  # noqa: E402


def findings_of(cli, dict_dir, lines, deep):
    """The findings per line (0-based) of `check --format json` on the lines as a file."""
    with tempfile.NamedTemporaryFile(suffix=".txt") as f:
        f.write(b"\n".join(l.encode("cp1251") for l in lines) + b"\n")
        f.flush()
        args = [cli, "check", "--quiet", "--format", "json", "--dict-dir", dict_dir, "--encoding", "cp1251",
                "--report", "/dev/null", "--set", "rbTXT=1", "--set", "rbFull=1", "--set", "rbKol1=1",
                "--set", "cbCheckDouble=1", "--set", "rbRepWord3=1"]
        if deep:
            args.append("--deep")
        out = subprocess.run(args + [f.name], capture_output=True, check=True).stdout
    per_line = collections.defaultdict(list)
    for row in out.decode("utf-8").split("\n"):
        if not row:
            continue
        j = json.loads(row)
        if j.get("type") == "finding" and j["column"] is not None:
            per_line[j["line"] - 1].append(j)
    return per_line


def hunspell_suggestions(words):
    """hunspell's suggestions for each word (empty when it knows the word or has none)."""
    words = sorted(set(words))
    text = "".join("^" + w + "\n" for w in words)
    out = subprocess.run(["hunspell", "-a", "-d", "ru_RU", "-i", "utf-8"], input=text.encode("utf-8"),
                         capture_output=True, check=True).stdout.decode("utf-8")
    rows = out.split("\n")
    if rows and rows[0].startswith("@(#)"):
        rows = rows[1:]
    answers, current = [], None
    for row in rows:
        if row == "":
            answers.append(current or [])
            current = None
        elif current is None:
            current = row.split(": ", 1)[1].split(", ") if row.startswith("&") else []
    answers += [[] for _ in range(len(words) - len(answers))]
    return dict(zip(words, answers))


def right_after(line, align, rep, pair_index):
    """Whether the replacement makes the words it covers (and the damaged word) the clean ones."""
    start, length, text = rep["column"] - 1, rep["length"], rep["text"]
    end = start + length
    d_start, d_end = align.damaged[pair_index][1], align.damaged[pair_index][2]
    covered = [i for i, (_, s, e) in enumerate(align.damaged) if s < max(end, start + 1) and e > start]
    covered = sorted(set(covered) | {pair_index})
    region_start = min(start, align.damaged[covered[0]][1])
    region_end = max(end, align.damaged[covered[-1]][2])
    new_line = line[:start] + text + line[end:]
    new_region = new_line[region_start:region_end + len(text) - length]
    got = [norm(t[0]) for t in tokens(new_region)]
    return got == align.expected(covered)


# The run's own checks (characters the options do not allow, numbers, a
# line's ends): findings about the text's characters, not its words, and
# left out here as score.py leaves them out.
RUN_KINDS = {"extra-characters", "line-start", "line-end", "number", "zero"}


def covering(findings, start, end):
    """The findings whose places overlap the characters [start, end), in reading order."""
    out = []
    for f in sorted(findings, key=lambda f: f["column"]):
        if set(f["kinds"]) <= RUN_KINDS:
            continue
        s = f["column"] - 1
        e = s + max(f["length"], 1)
        if s < end and e > start:
            out.append(f)
    return out


def main():
    cli, dict_dir, set_dir = sys.argv[1:4]
    deep = "--deep" in sys.argv
    examples = int(sys.argv[sys.argv.index("--examples") + 1]) if "--examples" in sys.argv else 0
    clean = read_lines(os.path.join(set_dir, "clean.txt"))
    sets = [("typing errors", "typos.txt")] + [(f"OCR damage {n}", f"ocr{n}.txt") for n in (0, 1, 2)]
    table = collections.OrderedDict()  # (set, kind) -> counters
    undamaged = collections.Counter()
    shown = collections.defaultdict(list)

    def add(key, name, value):
        table.setdefault(key, collections.Counter())[name] += value

    clean_findings = findings_of(cli, dict_dir, clean, deep)
    for fs in clean_findings.values():
        fs = [f for f in fs if not set(f["kinds"]) <= RUN_KINDS]
        undamaged["clean findings"] += len(fs)
        undamaged["clean with replacement"] += sum(1 for f in fs if f["replacements"])
    for set_name, file_name in sets:
        path = os.path.join(set_dir, file_name)
        if not os.path.exists(path):
            continue
        damaged = read_lines(path)
        per_line = findings_of(cli, dict_dir, damaged, deep)
        covered_words = []
        for n, (d, c) in enumerate(zip(damaged, clean)):
            if set_name.startswith("OCR") and norm(" ".join(t[0] for t in tokens(d))) == norm(
                    " ".join(t[0] for t in tokens(c))) and d.split() == c.split():
                for f in per_line.get(n, []):
                    if set(f["kinds"]) <= RUN_KINDS:
                        continue
                    undamaged["ocr findings"] += 1
                    undamaged["ocr with replacement"] += 1 if f["replacements"] else 0
                continue
            align = Alignment(d, c)
            for start, end, text, right, kind, index in align.damaged_words():
                hits = covering(per_line.get(n, []), start, end)
                if not hits:
                    for k in (kind, "all"):
                        add((set_name, k), "uncovered", 1)
                    continue
                with_reps = [f for f in hits if f["replacements"]]
                reps = (with_reps[0] if with_reps else hits[0])["replacements"]
                oks = [right_after(d, align, r, index) for r in reps[:3]]
                covered_words.append((n, text, right, kind, oks, reps, d))
        suggestions = hunspell_suggestions([w[1] for w in covered_words])
        for n, text, right, kind, oks, reps, d in covered_words:
            h = suggestions.get(text, [])
            h_right = [norm(s) == norm(right) for s in h[:3]]
            for k in (kind, "all"):
                add((set_name, k), "words", 1)
                add((set_name, k), "first", 1 if oks and oks[0] else 0)
                add((set_name, k), "top3", 1 if any(oks) else 0)
                add((set_name, k), "none", 1 if not reps else 0)
                add((set_name, k), "h first", 1 if h_right and h_right[0] else 0)
                add((set_name, k), "h top3", 1 if any(h_right) else 0)
            group = "ocr" if set_name.startswith("OCR") else "typing"
            label = ("good" if oks and oks[0] else "wrong" if reps else "none") + (
                ", " + kind if os.environ.get("LUMEK_EVAL_BY_KIND") else "")
            if len(shown[(group, label)]) < examples:
                shown[(group, label)].append((text, right, [r["text"] for r in reps[:3]], h[:3]))

    # The OCR sets together.
    for (set_name, kind), counts in list(table.items()):
        if set_name.startswith("OCR"):
            for name, value in counts.items():
                add(("OCR, all damage levels", kind), name, value)

    pct = lambda a, b: f"{100.0 * a / b:.1f} %" if b else "–"
    print(f"Replacements, level 3{' with --deep' if deep else ''}:\n")
    print("| set | damage | words covered | not covered | first right | top 3 right | none | hunspell first | hunspell top 3 |")
    print("|---|---|---|---|---|---|---|---|---|")
    for (set_name, kind), c in table.items():
        print(f"| {set_name} | {kind} | {c['words']} | {c['uncovered']} | {pct(c['first'], c['words'])} | "
              f"{pct(c['top3'], c['words'])} | {pct(c['none'], c['words'])} | {pct(c['h first'], c['words'])} | "
              f"{pct(c['h top3'], c['words'])} |")
    print()
    print(f"Findings on undamaged text with a replacement: clean text "
          f"{undamaged['clean with replacement']}/{undamaged['clean findings']} "
          f"({pct(undamaged['clean with replacement'], undamaged['clean findings'])}), undamaged OCR lines "
          f"{undamaged['ocr with replacement']}/{undamaged['ocr findings']} "
          f"({pct(undamaged['ocr with replacement'], undamaged['ocr findings'])})")
    for (group, label), rows in sorted(shown.items()):
        print(f"\n{group}, {label}:")
        for text, right, reps, h in rows:
            print(f"  {text} -> {right}: ours {reps}, hunspell {h}")


if __name__ == "__main__":
    main()
