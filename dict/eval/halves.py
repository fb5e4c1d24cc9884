#!/usr/bin/env python3
"""Measures the lists' false alarms on dev text that made none of them.

Usage: halves.py LUMEK_CLI [--work DIR]

The generator reads every dev paragraph but the first 400, so its lists
never flag those paragraphs' words: dev text cannot show their false alarms
on new text, and the test split must not be tuned on. This splits the dev
documents in two by a second byte of the hash that chose their split (half
A, half B), makes the lists from the tuning paragraphs and half A only, and
scores them on the tuning paragraphs and half B (clean text, and the same
with one typing slip a line, `typos.py`): the lines that levels 3 and 4
flag beyond level 2, and the typing slips they catch. Needs the corpus
packages (`make dictionaries` installs them).
"""
import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import corpus  # noqa: E402
import score  # noqa: E402

TUNING = 400


def halves_of_dev():
    """The half (A or B) of each dev document's paragraphs."""
    half = {}
    for _, digest, paragraphs in corpus.documents():
        if corpus.is_dev(digest):
            for p in paragraphs:
                half.setdefault(p, "A" if digest[1] % 2 == 0 else "B")
    return half


def write_lines(path, lines):
    with open(path, "wb") as f:
        f.write(b"".join(l + b"\r\n" for l in lines))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli")
    ap.add_argument("--work", default=os.path.join(HERE, ".work", "halves"))
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)

    dev = score.read_lines(os.path.join(HERE, ".work", "corpus", "dev.txt"))
    half = halves_of_dev()
    halves = [half.get(p.decode("cp1251"), "?") for p in dev]
    made_from = dev[:TUNING] + [p for p, h in zip(dev[TUNING:], halves[TUNING:]) if h == "A"]
    scored = dev[:TUNING] + [p for p, h in zip(dev[TUNING:], halves[TUNING:]) if h == "B"]
    corpus_a = os.path.join(args.work, "dev-a.txt")
    clean = os.path.join(args.work, "clean.txt")
    typos = os.path.join(args.work, "typos.txt")
    write_lines(corpus_a, made_from)
    write_lines(clean, scored)
    subprocess.run([sys.executable, os.path.join(HERE, "typos.py"), clean, typos], check=True)

    lists = os.path.join(args.work, "lists")
    os.makedirs(lists, exist_ok=True)
    subprocess.run([sys.executable, os.path.join(ROOT, "dict", "build", "generate.py"), "--out", lists,
                    "--dev-corpus", corpus_a, "--skip-dev", str(TUNING),
                    "--sample", os.path.join(lists, "sample.txt")], check=True)

    clean_lines, typo_lines = score.read_lines(clean), score.read_lines(typos)
    flagged = {lv: sum(score.flagged_lumek(args.cli, lists, clean_lines, lv)) for lv in (2, 3, 4)}
    caught = {lv: sum(score.flagged_lumek(args.cli, lists, typo_lines, lv)) for lv in (3, 4)}
    n = len(clean_lines)
    print(f"lists made from {len(made_from) - TUNING} dev paragraphs (half A), scored on {n} "
          f"({TUNING} tuning, {n - TUNING} of half B)")
    print("| level | clean lines flagged | beyond level 2 | typing slips caught |")
    print("|---|---|---|---|")
    print(f"| 2 | {flagged[2]} | | |")
    for lv in (3, 4):
        print(f"| {lv} | {flagged[lv]} | {flagged[lv] - flagged[2]} | {caught[lv]} ({100 * caught[lv] / n:.1f} %) |")


if __name__ == "__main__":
    main()
