#!/usr/bin/env python3
"""Measures the lists' false alarms on dev text that made none of them.

Usage: halves.py LUMEK_CLI [--work DIR]

The generator reads every dev paragraph but the first 400, so its lists
never flag those paragraphs' words: dev text cannot show their false alarms
on new text, and the test split must not be tuned on. This splits the dev
documents in two by a second byte of the hash that chose their split (half
A, half B), makes the lists from half A only (the generator skips the
tuning paragraphs) and scores them on the tuning paragraphs and half B
(clean text, and the same with one typing slip a line, `typos.py`): the
lines that levels 3 and 4 flag beyond level 2, and the typing slips they
catch; then the other way round, scored on half A. The system's message
catalogues are split the same way, by their source package: the lists keep
the runs of half A's words out, and the lines of half B's messages are
scored as further clean text. Needs the corpus and catalogue packages
(`make dictionaries` installs them).
"""
import argparse
import hashlib
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "dict", "build"))
import corpus  # noqa: E402
import generate  # noqa: E402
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


def catalogue_halves(folder):
    """The unpacked catalogue packages of each half (A, B), by a byte of the
    hash of their source package, so that the packages of one program
    (postgresql-15, postgresql-client-15) fall in the same half."""
    halves = {"A": [], "B": []}
    for package in sorted(os.listdir(folder)):
        with open(os.path.join(folder, package, "source")) as f:
            source = f.read().strip()
        halves["A" if hashlib.sha1(source.encode()).digest()[0] % 2 == 0 else "B"].append(package)
    return halves


def catalogue_lines(folder, packages):
    """The message lines of the packages' Russian catalogues that hold four
    Cyrillic words or more, once each, in Windows-1251."""
    lines, seen = [], set()
    for package in packages:
        for message in generate.catalogue_texts(os.path.join(folder, package)):
            for line in message.split("\n"):
                line = re.sub(r"\s+", " ", line).strip()
                if len(re.findall(r"[А-Яа-яЁё]{2,}", line)) < 4:
                    continue
                try:
                    data = line.encode("cp1251")
                except UnicodeEncodeError:
                    continue
                if data not in seen:
                    seen.add(data)
                    lines.append(data)
    return lines


def write_lines(path, lines):
    with open(path, "wb") as f:
        f.write(b"".join(l + b"\r\n" for l in lines))


def keep_out_folder(work, catalogues, packages):
    """A folder of links to the catalogue packages whose words the lists
    keep out."""
    folder = os.path.join(work, "catalogues")
    if os.path.isdir(folder):
        for name in os.listdir(folder):
            os.unlink(os.path.join(folder, name))
    os.makedirs(folder, exist_ok=True)
    for package in packages:
        os.symlink(os.path.join(catalogues, package), os.path.join(folder, package))
    return folder


def measure(cli, work, made_from, scored, catalogues, keep_out, messages, title):
    """Makes the lists from made_from (its first TUNING paragraphs unread)
    keeping the words of the keep_out packages out, and prints the lines of
    scored (clean, and with a typing slip each) and of the messages that
    they flag."""
    os.makedirs(work, exist_ok=True)
    corpus = os.path.join(work, "dev.txt")
    clean = os.path.join(work, "clean.txt")
    typos = os.path.join(work, "typos.txt")
    write_lines(corpus, made_from)
    write_lines(clean, scored)
    subprocess.run([sys.executable, os.path.join(HERE, "typos.py"), clean, typos], check=True)
    lists = os.path.join(work, "lists")
    os.makedirs(lists, exist_ok=True)
    subprocess.run([sys.executable, os.path.join(ROOT, "dict", "build", "generate.py"), "--out", lists,
                    "--dev-corpus", corpus, "--skip-dev", str(TUNING),
                    "--catalogues", keep_out_folder(work, catalogues, keep_out),
                    "--sample", os.path.join(lists, "sample.txt")], check=True)

    clean_lines, typo_lines = score.read_lines(clean), score.read_lines(typos)
    flagged = {lv: sum(score.flagged_lumek(cli, lists, clean_lines, lv)) for lv in (2, 3, 4)}
    caught = {lv: sum(score.flagged_lumek(cli, lists, typo_lines, lv)) for lv in (3, 4)}
    hit = {lv: sum(score.flagged_lumek(cli, lists, messages, lv)) for lv in (2, 3, 4)}
    n = len(clean_lines)
    print(f"\n{title}: {n} dev lines, {len(messages)} message lines")
    print("| level | clean lines flagged | beyond level 2 | typing slips caught | messages flagged | beyond level 2 |")
    print("|---|---|---|---|---|---|")
    print(f"| 2 | {flagged[2]} | | | {hit[2]} | |")
    for lv in (3, 4):
        print(f"| {lv} | {flagged[lv]} | {flagged[lv] - flagged[2]} | {caught[lv]} ({100 * caught[lv] / n:.1f} %) "
              f"| {hit[lv]} | {hit[lv] - hit[2]} |")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli")
    ap.add_argument("--work", default=os.path.join(HERE, ".work", "halves"))
    args = ap.parse_args()

    dev = score.read_lines(os.path.join(HERE, ".work", "corpus", "dev.txt"))
    half = halves_of_dev()
    halves = [half.get(p.decode("cp1251"), "?") for p in dev]
    tuning = dev[:TUNING]
    of_half = {h: [p for p, ph in zip(dev[TUNING:], halves[TUNING:]) if ph == h] for h in "AB"}
    catalogues = os.path.join(ROOT, "dict", "build", ".catalogues")
    packages = catalogue_halves(catalogues)
    # Made from half A, scored on the tuning paragraphs and half B; then the
    # other way round, scored on half A alone (the tuning paragraphs once).
    measure(args.cli, os.path.join(args.work, "a"), tuning + of_half["A"], tuning + of_half["B"],
            catalogues, packages["A"], catalogue_lines(catalogues, packages["B"]),
            f"lists made from half A ({len(of_half['A'])} dev paragraphs, {len(packages['A'])} catalogue "
            f"packages), scored on the {TUNING} tuning paragraphs and half B")
    measure(args.cli, os.path.join(args.work, "b"), tuning + of_half["B"], of_half["A"],
            catalogues, packages["B"], catalogue_lines(catalogues, packages["A"]),
            f"lists made from half B ({len(of_half['B'])} dev paragraphs, {len(packages['B'])} catalogue "
            f"packages), scored on half A")


if __name__ == "__main__":
    main()
