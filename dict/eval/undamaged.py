#!/usr/bin/env python3
"""Lists the findings on text that is right, and the replacements they carry.

Usage: undamaged.py LUMEK_CLI DICT_DIR TEXT... [--deep] [--ocr SET_DIR] [--man-pages] [--show N]
Each TEXT (Windows-1251, one paragraph a line) is taken as right text, so
every finding on it is a false alarm and any replacement on one is wrong.
--ocr SET_DIR adds the lines of SET_DIR's OCR sets that read exactly as
their clean paragraph (as suggestions.py counts them). --man-pages adds
the paragraphs of the installed Russian manual pages that no evaluation
split reads (those of packages other than manpages-ru and manpages-ru-dev,
rendered by man). The run is the one
suggestions.py makes (`check --format json`, level 3); the run's own
checks about characters and numbers are left out as there. Prints, per
kind of finding, how many findings carry a replacement, and the first N
examples of each kind (the word, the first replacement).
"""
import collections
import gzip
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from align import norm, read_lines, tokens  # noqa: E402
from suggestions import RUN_KINDS, findings_of  # noqa: E402


def undamaged_ocr_lines(set_dir):
    clean = read_lines(os.path.join(set_dir, "clean.txt"))
    out = []
    for n in (0, 1, 2):
        path = os.path.join(set_dir, f"ocr{n}.txt")
        if not os.path.exists(path):
            continue
        for d, c in zip(read_lines(path), clean):
            if norm(" ".join(t[0] for t in tokens(d))) == norm(" ".join(t[0] for t in tokens(c))) and \
                    d.split() == c.split():
                out.append(d)
    return out


def man_page_paragraphs():
    """Paragraphs of the Russian manual pages the splits leave out (man-db, passwd, login, vim ...)."""
    out, seen = [], set()
    for root, _, files in sorted(os.walk("/usr/share/man/ru")):
        for name in sorted(files):
            path = os.path.join(root, name)
            owner = subprocess.run(["dpkg", "-S", path], capture_output=True, text=True).stdout.split(":")[0]
            if owner in ("", "manpages-ru", "manpages-ru-dev"):
                continue
            opener = gzip.open if path.endswith(".gz") else open
            with opener(path, "rb") as f:
                source = f.read()
            text = subprocess.run(["man", "-l", "-Tutf8", "-"], input=source, capture_output=True,
                                  env=dict(os.environ, MANWIDTH="2000", LANG="C.UTF-8")).stdout
            text = re.sub(".\b", "", text.decode("utf-8", "replace"))
            para = []
            for line in text.split("\n") + [""]:
                if line.startswith(" ") and line.strip():
                    para.append(line.strip())
                    continue
                p = re.sub(r"\s+", " ", " ".join(para)).strip()
                para = []
                if len(p) > 60 and len(re.findall("[а-яА-ЯёЁ]", p)) > 40 and p not in seen:
                    try:
                        p.encode("cp1251")
                    except UnicodeEncodeError:
                        continue
                    seen.add(p)
                    out.append(p)
    return out


def main():
    args = sys.argv[1:]
    deep = "--deep" in args
    show = 0
    sources = []
    i = 2
    while i < len(args):
        if args[i] == "--deep":
            i += 1
        elif args[i] == "--show":
            show = int(args[i + 1])
            i += 2
        elif args[i] == "--man-pages":
            sources.append(("Russian manual pages", man_page_paragraphs()))
            i += 1
        elif args[i] == "--ocr":
            sources.append(("undamaged OCR lines of " + args[i + 1], undamaged_ocr_lines(args[i + 1])))
            i += 2
        else:
            sources.append((args[i], read_lines(args[i])))
            i += 1
    cli, dict_dir = args[0], args[1]
    total = collections.Counter()
    for name, lines in sources:
        per_kind = collections.OrderedDict()
        examples = collections.defaultdict(list)
        for n, fs in sorted(findings_of(cli, dict_dir, lines, deep).items()):
            for f in fs:
                if set(f["kinds"]) <= RUN_KINDS:
                    continue
                kind = "+".join(f["kinds"])
                c = per_kind.setdefault(kind, collections.Counter())
                c["findings"] += 1
                if f["replacements"]:
                    c["with"] += 1
                    if len(examples[kind]) < show:
                        r = f["replacements"][0]
                        line = lines[n]
                        examples[kind].append(
                            f"{line[r['column'] - 1:r['column'] - 1 + r['length']]} -> {r['text']}")
        found = sum(c["findings"] for c in per_kind.values())
        with_rep = sum(c["with"] for c in per_kind.values())
        total["findings"] += found
        total["with"] += with_rep
        print(f"{name}: {len(lines)} lines, {found} findings, {with_rep} with a replacement")
        for kind, c in sorted(per_kind.items(), key=lambda kv: -kv[1]["with"]):
            print(f"  {kind}: {c['with']}/{c['findings']}" + (
                "  " + "; ".join(examples[kind]) if examples[kind] else ""))
    share = 100.0 * total["with"] / total["findings"] if total["findings"] else 0.0
    print(f"all: {total['with']}/{total['findings']} with a replacement ({share:.1f} %)")


if __name__ == "__main__":
    main()
