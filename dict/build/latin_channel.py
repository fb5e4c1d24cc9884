#!/usr/bin/env python3
"""Learns how OCR of Russian reads the letters of Latin words in Cyrillic.

Usage: latin_channel.py SET_DIR... [--out spell/latin_channel.h]
Each SET_DIR holds clean.txt and ocr0.txt, ocr1.txt, ocr2.txt (as
dict/eval/align.py reads them) made from paragraphs of the dev split past
its tuning set (as dict/eval/measure.sh makes a set: render.py, ocr.py), so
that the tuning set scores the costs learned; never the test split. Each
damaged word that align.py pairs with a Latin word of the clean text ("ОБеШап" for
"Debian") is cut into pieces: one or two characters as read for none to
three letters as written (О for D, Ш for i, ю for lo, a lost letter, a
speck added). The cuts are found by a few rounds of hard EM (each round
the cheapest cut of every pair under the costs of the last round's
counts), starting from a hand-made list of look-alikes. Writes a C++
header with the counts of each (read, written) piece met --min-times or
more, the letters' case kept; spell/suggest.cc turns them into costs.
Standard library only; the same bytes on every run.
"""
import argparse
import collections
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "dict", "eval"))
from align import Alignment, read_lines  # noqa: E402

# The look-alikes a round starts from: a Cyrillic letter and the Latin
# letters it looks like.
SEED = {
    "а": "a", "в": "b", "г": "r", "д": "dg", "е": "e", "з": "sz", "и": "un", "к": "k", "л": "l", "м": "m",
    "н": "hn", "о": "o", "п": "nh", "р": "p", "с": "c", "т": "tm", "у": "yv", "ф": "f", "х": "x", "ц": "u",
    "ш": "w", "ъ": "b", "ь": "b", "і": "i", "А": "A", "Б": "BD", "В": "BR", "Г": "FLI", "Д": "D", "Е": "EFL",
    "З": "S", "И": "NUI", "К": "K", "Л": "L", "М": "MNW", "Н": "HN", "О": "ODQU", "П": "NPI", "Р": "PF",
    "С": "CG", "Т": "TIL", "У": "YVU", "Ф": "F", "Х": "X", "Ц": "U", "Ш": "W", "Ь": "b", "Ъ": "b",
    "0": "oOD", "1": "liIf", "2": "z", "4": "d", "5": "sS", "9": "g",
}
MAX_READ, MAX_WRITTEN = 2, 3


def seed_cost(read, written):
    if read == written:
        return 0.3
    if len(read) == 1 and len(written) == 1:
        if written in SEED.get(read, "") or written.lower() in SEED.get(read.lower(), ""):
            return 1.0
        if read.lower() == written.lower():
            return 1.5
        return 5.0
    if not read or not written:
        return 6.0
    return 5.5 + len(read) + len(written) - 2


def cut(read, written, cost):
    """The cheapest cut of a pair: the list of (read piece, written piece)."""
    n, m = len(read), len(written)
    best = [[math.inf] * (m + 1) for _ in range(n + 1)]
    back = [[None] * (m + 1) for _ in range(n + 1)]
    best[0][0] = 0.0
    for i in range(n + 1):
        for j in range(m + 1):
            if best[i][j] == math.inf:
                continue
            for a in range(0, MAX_READ + 1):
                for b in range(0, MAX_WRITTEN + 1):
                    if (a == 0 and b == 0) or i + a > n or j + b > m or (a == 0 and b > 1) or (b == 0 and a > 1):
                        continue
                    c = best[i][j] + cost(read[i:i + a], written[j:j + b])
                    if c < best[i + a][j + b]:
                        best[i + a][j + b] = c
                        back[i + a][j + b] = (i, j)
    pieces = []
    i, j = n, m
    while (i, j) != (0, 0):
        pi, pj = back[i][j]
        pieces.append((read[pi:i], written[pj:j]))
        i, j = pi, pj
    return pieces[::-1]


def learn(pairs, rounds=6):
    cost = seed_cost
    for _ in range(rounds):
        joint = collections.Counter()
        for read, written in pairs:
            for piece in cut(read, written, cost):
                joint[piece] += 1
        marginal = collections.Counter()
        for (r, w), n in joint.items():
            marginal[w] += n
        total = sum(joint.values())

        def cost(r, w, joint=joint, marginal=marginal, total=total):
            n = joint.get((r, w), 0)
            if n:
                return -math.log(n / (marginal[w] + 1 if w else total))
            return seed_cost(r, w) + 3.0

    return joint


def main():
    p = argparse.ArgumentParser()
    p.add_argument("set_dir", nargs="+")
    p.add_argument("--out", default=os.path.join(ROOT, "spell", "latin_channel.h"))
    p.add_argument("--min-times", type=int, default=2)
    args = p.parse_args()
    pairs = []
    for set_dir, n in [(s, n) for s in args.set_dir for n in (0, 1, 2)]:
        clean = read_lines(os.path.join(set_dir, "clean.txt"))
        for d, c in zip(read_lines(os.path.join(set_dir, f"ocr{n}.txt")), clean):
            for _, _, text, right, kind, _ in Alignment(d, c).damaged_words():
                if kind == "latin-word" and " " not in right and len(text) <= 30:
                    pairs.append((text, right))
    joint = learn(pairs)
    rows = sorted((r, w, n) for (r, w), n in joint.items() if n >= args.min_times and r)
    with open(args.out, "w", encoding="utf-8") as out:
        out.write("// Generated by dict/build/latin_channel.py from OCR of the dev split; do not edit.\n")
        out.write("// How OCR of Russian read the letters of Latin words: (read, written, times),\n")
        out.write("// the read piece in Windows-1251 escapes (a Latin letter or digit read as\n")
        out.write("// itself among them).\n")
        out.write("#ifndef LUMEK_SPELL_LATIN_CHANNEL_H_\n#define LUMEK_SPELL_LATIN_CHANNEL_H_\n\n")
        out.write("namespace lumek::latin_channel {\n\n")
        out.write("struct Piece {\n  const char* read;\n  const char* written;\n  int times;\n};\n\n")
        out.write("inline constexpr Piece kPieces[] = {\n")
        for r, w, n in rows:
            esc = "".join(f"\\x{b:02x}" for b in r.encode("cp1251"))
            out.write(f'    {{"{esc}", "{w}", {n}}},\n')
        out.write("};\n\n")
        out.write("}  // namespace lumek::latin_channel\n\n#endif  // LUMEK_SPELL_LATIN_CHANNEL_H_\n")
    print(f"{len(pairs)} pairs, {len(rows)} pieces", file=sys.stderr)


if __name__ == "__main__":
    main()
