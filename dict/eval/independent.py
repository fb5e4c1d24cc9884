#!/usr/bin/env python3
"""Draws the independent correct text the unit tests check the lists against.

Usage: independent.py [--out DIR] [--measure CLI]

Writes into DIR (default tests/data/independent), Windows-1251, CR LF:
- forms.txt: correct word forms of Debian's aspell-ru (its master word list
  expanded with its own affixes: `aspell -l ru dump master | aspell -l ru
  expand`), one a line, which the generator never reads. The two lexicons
  come from the same word base: of aspell-ru's 1.43 million forms only
  about a hundred are not hunspell-ru forms (which the generator filters its
  entries against). All of those are taken, then a hash-chosen sample of the
  others, then the first 500 of them again in capitals, as headings write
  them, for the case list; then every aspell-ru form that is a whole-word
  entry of the extended list.
- rare_forms.txt: those last forms, small letters, one a line: the correct
  forms the extended list holds on purpose (OCR confusions of frequent
  words), which the checker flags at level 4 by design.
- sentences.txt: paragraphs of Debian's manpages-ru, cut and cleaned the way
  dict/eval/corpus.py cuts the corpus. corpus.py keeps that package out of
  both its splits, so neither the generator (dev split) nor the figures
  (test split) have seen it, and tuning on the test split cannot reach it.

Every sample is chosen by a hash of the text, so the same packages give the
same files. Needs aspell, aspell-ru, manpages-ru, hunspell-ru and
hunspell-tools (scripts/install-independent-deps.sh). The output is
committed: the tests need none of these packages.

With --measure CLI (a built lumek-cli) it also checks every aspell-ru form,
as written and in capitals, at levels 2, 3 and 4 and prints how many lines
get a dictionary hit (the rules' findings left out).
"""
import argparse
import collections
import hashlib
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "dict", "build"))
import corpus  # noqa: E402  (the corpus's own paragraph cutter)
import generate  # noqa: E402  (the generator's own reading of hunspell-ru)

FORMS = 3000          # the aspell-ru forms that hunspell-ru lacks, then shared ones
CAPITAL_FORMS = 500   # of those, also written in capitals
SENTENCES = 300
FORM = re.compile(r"^[А-ЯЁа-яё]+(-[А-ЯЁа-яё]+)*$")


def key(text):
    return hashlib.sha1(("independent:" + text).encode("utf-8")).hexdigest()


def aspell_forms():
    dump = subprocess.run(["aspell", "-l", "ru", "dump", "master"], capture_output=True, check=True).stdout
    expanded = subprocess.run(["aspell", "-l", "ru", "expand"], input=dump, capture_output=True,
                              check=True).stdout
    return set(w for w in expanded.decode("utf-8").split() if FORM.match(w) and len(w) >= 2)


def hunspell_forms():
    forms = set()
    for w in generate.read_hunspell_forms(os.path.join(HERE, ".work", "hunspell")):
        w = w.strip().lower()
        if w:
            forms.add(w)
            forms.add(w.replace("ё", "е"))
    return forms


def read_list(name):
    with open(os.path.join(ROOT, "dict", name), "rb") as f:
        return [l.rstrip(b"\r").decode("cp1251") for l in f.read().split(b"\n") if l.strip(b"\r")]


def manpage_paragraphs():
    paragraphs = set()
    for path in corpus.package_files("manpages-ru"):
        if "/man/ru/" not in path:
            continue
        for raw in corpus.document_paragraphs(path):
            p = corpus.clean_paragraph(raw)
            if p is not None:
                paragraphs.add(p)
    return paragraphs


def write(path, lines):
    with open(path, "wb") as f:
        f.write(b"".join(l.encode("cp1251") + b"\r\n" for l in lines))


def measure(cli, forms):
    """Lines of every form, as written and in capitals, with a list hit."""
    lines = forms + [w.upper() for w in forms]
    data = b"".join(l.encode("cp1251") + b"\n" for l in lines)

    def problems(level):
        out = subprocess.run([cli, "lines", "--level", str(level), "--typos", "2", "--context", "1",
                              "--no-repeats", "--dict-dir", os.path.join(ROOT, "dict")],
                             input=data, capture_output=True, check=True).stdout
        return [l.split(b"\t")[1] for l in out.split(b"\n")[:len(lines)]]

    rules = problems(1)
    for level in (2, 3, 4):
        hits = [(lines[i], p) for i, p in enumerate(problems(level)) if p != rules[i]]
        entries = collections.Counter(p[len(rules[lines.index(l)]):].decode("cp1251") for l, p in hits[:20])
        print(f"level {level}: {len(hits)} of {len(lines)} lines hit; e.g. {list(entries)[:10]}",
              file=sys.stderr)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(ROOT, "tests", "data", "independent"))
    ap.add_argument("--measure", metavar="CLI")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)

    known = hunspell_forms()
    forms = sorted(aspell_forms(), key=key)
    unseen = [w for w in forms if w.lower() not in known and w.lower().replace("ё", "е") not in known]
    shared = [w for w in forms if w.lower() in known]
    chosen = unseen[:FORMS]
    chosen = sorted(chosen + shared[:FORMS - len(chosen)], key=key)
    capitals = [w.upper() for w in chosen[:CAPITAL_FORMS]]
    adv_words = set(e.strip() for e in read_list("LumekAdv.dic") if e.startswith(" ") and e.endswith(" "))
    rare = sorted(set(w.lower() for w in forms if w.lower() in adv_words))
    write(os.path.join(args.out, "forms.txt"), chosen + capitals + [w for w in rare if w not in chosen])
    write(os.path.join(args.out, "rare_forms.txt"), rare)
    paragraphs = sorted(manpage_paragraphs(), key=key)[:SENTENCES]
    write(os.path.join(args.out, "sentences.txt"), paragraphs)
    print(f"aspell-ru forms {len(forms)}, not hunspell-ru forms {len(unseen)}, whole-word entries of the "
          f"extended list {len(rare)}; written {len(chosen)} forms (+{len(capitals)} in capitals), "
          f"{len(paragraphs)} paragraphs", file=sys.stderr)
    if args.measure:
        measure(args.measure, sorted(forms))


if __name__ == "__main__":
    main()
