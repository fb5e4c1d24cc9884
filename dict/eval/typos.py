#!/usr/bin/env python3
"""Puts one synthetic typing error into each paragraph.

Usage: typos.py PARAGRAPHS.txt OUT.txt
Both files Windows-1251, one paragraph a line, in the same order. The error
lands in one word of three or more Cyrillic letters, chosen by a generator
seeded from the paragraph, so the output is the same on every run. The kinds
and their shares follow common typing slips: a neighbouring key on the
ЙЦУКЕН layout instead of the right one (40 %), a letter left out (20 %), two
letters swapped (15 %), a neighbouring key added (15 %), a letter doubled
(10 %). The slip may happen to make another correct word; such lines stay in
the set, as a proof-reader would meet them.
"""
import hashlib
import random
import re
import sys

ROWS = ["йцукенгшщзхъ", "фывапролджэ", "ячсмитьбю"]


def neighbours():
    pos = {}
    for r, row in enumerate(ROWS):
        for c, ch in enumerate(row):
            pos[ch] = (r, c)
    out = {}
    for ch, (r, c) in pos.items():
        near = []
        for other, (r2, c2) in pos.items():
            # Rows are staggered by about half a key.
            if other != ch and abs(r - r2) <= 1 and -1 <= (c2 - c) + 0.5 * (r2 - r) <= 1:
                near.append(other)
        out[ch] = sorted(near)
    out["ё"] = ["й", "ф"]
    return out


NEAR = neighbours()
WORD = re.compile(r"[А-Яа-яЁё]{3,}")


def keep_case(new, old):
    return new.upper() if old.isupper() else new


def damage(paragraph):
    rng = random.Random(hashlib.sha1(paragraph.encode("utf-8")).digest())
    words = list(WORD.finditer(paragraph))
    if not words:
        return paragraph
    m = rng.choice(words)
    w = m.group()
    i = rng.randrange(len(w))
    low = w[i].lower()
    kind = rng.random()
    if kind < 0.40:
        new = w[:i] + keep_case(rng.choice(NEAR.get(low, [low])), w[i]) + w[i + 1:]
    elif kind < 0.60:
        new = w[:i] + w[i + 1:]
    elif kind < 0.75:
        j = i if i + 1 < len(w) else i - 1
        new = w[:j] + w[j + 1] + w[j] + w[j + 2:]
    elif kind < 0.90:
        new = w[:i] + keep_case(rng.choice(NEAR.get(low, [low])), w[i]) + w[i:]
    else:
        new = w[:i] + w[i] + w[i:]
    return paragraph[:m.start()] + new + paragraph[m.end():]


def main():
    with open(sys.argv[1], "rb") as f:
        paragraphs = [l.rstrip(b"\r").decode("cp1251") for l in f.read().split(b"\n") if l.strip()]
    with open(sys.argv[2], "wb") as f:
        for p in paragraphs:
            f.write(damage(p).encode("cp1251") + b"\r\n")


if __name__ == "__main__":
    main()
