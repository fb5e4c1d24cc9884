#!/usr/bin/env python3
"""Pairs the words of a damaged text with the words of its clean text.

Usage: align.py DAMAGED.txt CLEAN.txt   (Windows-1251, one paragraph a line,
line i of each made from the same paragraph) prints one damaged word a line:
line number (from 1), its first column and length in characters of the line,
the kind of damage, the damaged word and the clean text it stands for.

A word is a run of letters and digits. The words of each pair of lines are
aligned by their longest common runs (difflib, no junk heuristics) after
ё is made е; an aligned stretch that differs is a damaged stretch. A
damaged single word is one word standing for one clean word, or for two
(a lost blank: "надиске" for "на диске"); stretches of n words for n words
are paired in order. Two damaged words for one clean word (an added blank)
and stretches of other shapes are not single words and are left out.
Kinds: latin-word (a word of Latin letters in the clean text, read with
Cyrillic ones), latin (a Latin letter for a Cyrillic one), digit (a digit for a
letter, or a dash read as 0 between numbers), joined (a lost blank), case
(only the letter case differs), letters (any other).
Standard library only; the same output on every run.
"""
import difflib
import re
import sys

TOKEN = re.compile(r"[0-9A-Za-zА-Яа-яЁё]+")


def read_lines(path):
    with open(path, "rb") as f:
        data = f.read()
    lines = data.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return [l.rstrip(b"\r").decode("cp1251") for l in lines]


def norm(word):
    return word.replace("ё", "е").replace("Ё", "Е")


def tokens(line):
    """(text, start, end) of each word: code-point indexes [start, end)."""
    return [(m.group(0), m.start(), m.end()) for m in TOKEN.finditer(line)]


def kind_of(damaged, clean_words):
    clean = " ".join(clean_words)
    if len(clean_words) == 2:
        return "joined"
    if re.search(r"[A-Za-z]", clean):
        return "latin-word"
    if re.search(r"[A-Za-z]", damaged):
        return "latin"
    if re.search(r"[0-9]", damaged) and re.search(r"[А-Яа-яЁё]", clean + damaged):
        return "digit"
    if re.fullmatch(r"[0-9]+", damaged) and re.fullmatch(r"[0-9]+", clean):
        return "digit"
    if damaged.lower() == clean.lower():
        return "case"
    return "letters"


class Alignment:
    """The alignment of one damaged line with its clean line."""

    def __init__(self, damaged, clean):
        self.damaged = tokens(damaged)
        self.clean = tokens(clean)
        a = [norm(t[0]) for t in self.damaged]
        b = [norm(t[0]) for t in self.clean]
        # For each damaged word, the clean words it stands for (indexes).
        self.clean_of = [[] for _ in a]
        self.pairs = []  # (damaged index, [clean indexes])
        matcher = difflib.SequenceMatcher(None, a, b, autojunk=False)
        for op, i1, i2, j1, j2 in matcher.get_opcodes():
            if op == "equal":
                for k in range(i2 - i1):
                    self.clean_of[i1 + k] = [j1 + k]
            elif op == "replace":
                n, m = i2 - i1, j2 - j1
                if n == m:
                    for k in range(n):
                        self.clean_of[i1 + k] = [j1 + k]
                        self.pairs.append((i1 + k, [j1 + k]))
                elif n == 1 and m == 2:
                    self.clean_of[i1] = [j1, j1 + 1]
                    self.pairs.append((i1, [j1, j1 + 1]))
                else:
                    for k in range(n):
                        self.clean_of[i1 + k] = list(range(j1, j2))

    def expected(self, damaged_indexes):
        """The clean words the damaged words at these indexes stand for, once each, in order."""
        seen = []
        for i in damaged_indexes:
            for j in self.clean_of[i]:
                if j not in seen:
                    seen.append(j)
        return [norm(self.clean[j][0]) for j in sorted(seen)]

    def damaged_words(self):
        """(start, end, damaged word, clean text, kind) of each damaged single word."""
        for i, js in self.pairs:
            text, start, end = self.damaged[i]
            words = [self.clean[j][0] for j in js]
            yield start, end, text, " ".join(words), kind_of(text, words), i


def main():
    damaged, clean = read_lines(sys.argv[1]), read_lines(sys.argv[2])
    out = sys.stdout
    for n, (d, c) in enumerate(zip(damaged, clean), 1):
        for start, end, text, right, kind, _ in Alignment(d, c).damaged_words():
            out.write(f"{n}\t{start + 1}\t{end - start}\t{kind}\t{text}\t{right}\n")


if __name__ == "__main__":
    main()
