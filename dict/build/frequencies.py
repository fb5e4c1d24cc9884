#!/usr/bin/env python3
"""Counts the word forms of Russian text for the ranking of replacements,
and writes the corrections of the lists' whole wrong words.

Usage: frequencies.py [--out dict/LumekFreq.txt] [--corrections dict/LumekCorrections.txt]
Reads the dev split of the evaluation corpus except its first 400 paragraphs
(the tuning set), the Russian message catalogues of Debian's base system and
the interface strings of LibreOffice, Firefox ESR and Thunderbird (all
unpacked by scripts/install-dict-deps.sh), and the English originals of the
catalogues' messages. Never the test split. Latin names and identifiers
also come from the system itself: the English manual pages that have no
Russian translation installed (a translated page's original would say what
its Russian text says), the names of the installed packages and of the
commands in /usr/bin, each counted once per page or name. Writes one form a line,
`form<TAB>count` (Cyrillic words, and the Latin words of two letters or
more, which Russian technical text writes and OCR of Russian reads in
Cyrillic look-alikes), small letters with ё as е, Windows-1251,
sorted by the form; forms met fewer than twice are left out (a slip of one
text is no word). The corrections file gets, for each whole wrong word of
the main and extended lists (` word `), the counted form one slip away
(a letter changed, left out, added, or two neighbours swapped) when it is
the only one or five times as frequent as the next: `fragment<TAB>correction`,
both with the entry's blanks. Standard library only; the same bytes on
every run on one system (the Latin names follow the installed packages;
--no-system gives the same bytes on any system with the same packages of
text).
"""
import argparse
import collections
import gettext
import glob
import gzip
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import generate  # noqa: E402  (the generator's readers of the same packages)

WORD = re.compile(r"[А-Яа-яЁё]+")
# Latin words (names of programs, functions, English terms) that Russian
# technical text writes: OCR of Russian reads them in Cyrillic letters.
LATIN = re.compile(r"(?<![A-Za-z0-9_])[A-Za-z]{2,}(?![A-Za-z0-9_])")
# In names and identifiers: the letters between digits, dots, dashes and _.
LATIN_PART = re.compile(r"[A-Za-z]{2,}")
MIN_COUNT = 2


def count_words(texts, counts, weight=1, latin=True):
    for text in texts:
        for m in WORD.finditer(text):
            w = m.group(0)
            if len(w) > 40:
                continue
            counts[w.lower().replace("ё", "е")] += weight
        if latin:
            for m in LATIN.finditer(text):
                if len(m.group(0)) <= 40:
                    counts[m.group(0).lower()] += weight


def catalogue_sources(folder):
    """The original (English) messages of the Russian catalogues."""
    for mo in sorted(glob.glob(folder + "/**/ru/LC_MESSAGES/*.mo", recursive=True)):
        with open(mo, "rb") as f:
            catalog = gettext.GNUTranslations(f)._catalog
        for key in sorted(catalog, key=str):
            text = key[0] if isinstance(key, tuple) else key
            if text:
                yield text


ROFF_ESCAPE = re.compile(r"\\(f[BIRP]|f\(..|s[-+]?\d|\(..|\[[^]]*\]|[-&|^e ])")


def english_pages(man_root="/usr/share/man"):
    """The text of each English manual page whose name has no Russian page."""
    translated = set()
    for path in glob.glob(man_root + "/ru/man*/*"):
        translated.add(os.path.basename(path))
    for path in sorted(glob.glob(man_root + "/man[1-8]/*.gz")):
        if os.path.basename(path) in translated:
            continue
        try:
            with gzip.open(path, "rb") as f:
                raw = f.read().decode("utf-8", "replace")
        except (OSError, EOFError):
            continue
        lines = []
        for line in raw.split("\n"):
            if line.startswith(('.\\"', "'\\\"")):
                continue
            if line.startswith((".", "'")):
                parts = line.split(None, 1)
                line = parts[1] if len(parts) == 2 else ""
            lines.append(ROFF_ESCAPE.sub(" ", line))
        yield "\n".join(lines)


def system_names():
    """The installed packages' names and the commands of /usr/bin, their words."""
    names = subprocess.run(["dpkg-query", "-W", "-f", "${Package}\\n"], capture_output=True, text=True,
                           check=False).stdout.split()
    names += sorted(os.listdir("/usr/bin")) if os.path.isdir("/usr/bin") else []
    return sorted(set(names))


def count_latin_once(texts, counts, weight=1):
    """Each Latin word once per text."""
    for text in texts:
        for w in set(m.group(0).lower() for m in LATIN_PART.finditer(text)):
            if len(w) <= 40:
                counts[w] += weight


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(ROOT, "dict", "LumekFreq.txt"))
    ap.add_argument("--corrections", default=os.path.join(ROOT, "dict", "LumekCorrections.txt"))
    ap.add_argument("--dev-corpus", default=os.path.join(ROOT, "dict/eval/.work/corpus/dev.txt"))
    ap.add_argument("--skip-dev", type=int, default=400)
    ap.add_argument("--ui", default=os.path.join(HERE, ".deb"))
    ap.add_argument("--catalogues", default=os.path.join(HERE, ".catalogues"))
    ap.add_argument("--no-system", action="store_true", help="no English manual pages, packages or commands")
    args = ap.parse_args()
    counts = collections.Counter()
    # Prose of the kind the program checks weighs more than interface strings.
    dev = generate.read_lines(args.dev_corpus)[args.skip_dev:]
    count_words(dev, counts, 3)
    count_words(generate.catalogue_texts(args.catalogues), counts)
    count_words(generate.ui_texts(args.ui), counts)
    count_words(catalogue_sources(args.catalogues), counts)
    if not args.no_system:
        count_latin_once(english_pages(), counts)
        count_latin_once(system_names(), counts, 2)
    rows = sorted((w, n) for w, n in counts.items() if n >= MIN_COUNT)
    data = "".join(f"{w}\t{n}\n" for w, n in rows).encode("cp1251")
    with open(args.out, "wb") as f:
        f.write(data)
    print(f"{os.path.basename(args.out)}: {len(rows)} forms, {len(data)} bytes", file=sys.stderr)
    kept = dict(rows)
    corrections = []
    for name in ("LumekMain.dic", "LumekAdv.dic"):
        for entry in generate.read_lines(os.path.join(ROOT, "dict", name)):
            if not (entry.startswith(" ") and entry.endswith(" ")):
                continue
            word = entry.strip()
            if not re.fullmatch(r"[а-яё]+", word):
                continue
            near = sorted(((kept[v], v) for v in one_slip(word) if v in kept), reverse=True)
            if near and (len(near) == 1 or near[0][0] >= 5 * near[1][0]):
                corrections.append((entry, " " + near[0][1] + " "))
    data = "".join(f"{a}\t{b}\n" for a, b in sorted(set(corrections))).encode("cp1251")
    with open(args.corrections, "wb") as f:
        f.write(data)
    print(f"{os.path.basename(args.corrections)}: {len(set(corrections))} corrections, {len(data)} bytes",
          file=sys.stderr)


LETTERS = "абвгдежзийклмнопрстуфхцчшщъыьэюя"


def one_slip(word):
    """Every word one slip from `word`."""
    out = set()
    for i in range(len(word) + 1):
        for c in LETTERS:
            out.add(word[:i] + c + word[i:])
        if i < len(word):
            out.add(word[:i] + word[i + 1:])
            for c in LETTERS:
                out.add(word[:i] + c + word[i + 1:])
        if i + 1 < len(word):
            out.add(word[:i] + word[i + 1] + word[i] + word[i + 2:])
    out.discard(word)
    return out


if __name__ == "__main__":
    main()
