#!/usr/bin/env python3
"""Distinct paragraphs of about 1,000 characters for the check server's load
benchmark: bench/serve_paragraphs.py COUNT OUT_DIR [PROSE...]

Sentences of the PROSE files (Windows-1251 or UTF-8; dict/eval/corpus.py's
output) or, without them, of the repository's sample texts (samples/,
tests/data/check/), shuffled with a fixed seed and joined into paragraphs of 900 to 1,100
characters, each led by its number so that no two are alike. Writes
OUT_DIR/paragraphs.txt (UTF-8, one a line, for `lumek-cli check`) and
OUT_DIR/bodies.txt (each paragraph's /v2/check body, form-encoded).
"""
import glob
import os
import random
import re
import sys
import urllib.parse

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def sentences(paths):
    found = []
    for path in paths:
        raw = open(path, "rb").read()
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError:
            text = raw.decode("cp1251", "replace")
        for part in re.split(r"(?<=[.!?])\s+", " ".join(text.split())):
            if 20 <= len(part) <= 300 and re.search("[а-яА-Я]", part):
                found.append(part)
    return found


def main():
    count, out = int(sys.argv[1]), sys.argv[2]
    paths = sys.argv[3:] or sorted(glob.glob(os.path.join(ROOT, "samples/*.txt")) +
                                   glob.glob(os.path.join(ROOT, "tests/data/check/*.txt")))
    pool = sentences(paths)
    if not pool:
        sys.exit("no sentences found")
    rng = random.Random(35)
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "paragraphs.txt"), "w", encoding="utf-8") as plain, \
            open(os.path.join(out, "bodies.txt"), "w", encoding="ascii") as bodies:
        for n in range(1, count + 1):
            target = rng.randint(900, 1100)
            paragraph = "%d." % n
            while len(paragraph) < target:
                paragraph += " " + rng.choice(pool)
            paragraph = paragraph[:target].rstrip()
            plain.write(paragraph + "\n")
            bodies.write(urllib.parse.urlencode({"language": "ru-RU", "text": paragraph}) + "\n")


if __name__ == "__main__":
    main()
