#!/usr/bin/python3
"""Makes a hard-wrapped text as a scanned book gives it, and the same text
with one paragraph a line.

Usage: hard_wrapped.py PARAGRAPHS.txt OUT_DIR [COUNT] [--brackets] [--no-ocr]

PARAGRAPHS.txt is Windows-1251, one paragraph a line (dict/eval/corpus.py's
dev.txt). The first COUNT paragraphs (all by default; with --brackets only
those that hold a bracket or a quote) are wrapped at about 64 characters, a
word that does not fit hyphenated where at least two letters stay on each
side, each drawn as a page (DejaVu Serif, 30 px) and read back by tesseract
(`-l rus --psm 6`, one printed line a line); the pages' texts are written one
after another, a blank line between them, to OUT_DIR/wrapped.txt (UTF-8).
OUT_DIR/unwrapped.txt holds the same text with each page's lines joined:
by one blank, or by nothing where a line ends in a hyphen after a letter and
the next begins with a small letter (the hyphen dropped). --no-ocr writes
the wrapped lines themselves instead of tesseract's reading. Needs Pillow
(python3-pil) and tesseract-ocr-rus for the pages; deterministic.
"""
import os
import subprocess
import sys
import tempfile

WIDTH = 64
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"
SIZE = 30
VOWELS = set("аеёиоуыэюяАЕЁИОУЫЭЮЯ")
NO_LINE_START = set("ьъйЬЪЙ")


def is_letter(c):
    return c.isalpha()


def split_point(word, room):
    """The longest head of `word` that fits `room` with its hyphen: two
    letters at least on each side, letters only around the cut, the tail
    not starting with ь, ъ or й, the head ending in a vowel or the tail
    starting with a consonant that a vowel follows; None when none."""
    best = None
    for p in range(2, len(word) - 1):
        if p + 1 > room:
            break
        head, tail = word[:p], word[p:]
        if not all(is_letter(c) for c in head[-2:] + tail[:2]):
            continue
        if not any(c in VOWELS for c in head) or not any(c in VOWELS for c in tail):
            continue
        if tail[0] in NO_LINE_START:
            continue
        if head[-1] in VOWELS or (tail[0] not in VOWELS and len(tail) > 1 and tail[1] in VOWELS):
            best = p
    return best


def wrap(text):
    lines, current = [], ""
    for word in text.split():
        trial = word if not current else current + " " + word
        if len(trial) <= WIDTH or not current:
            current = trial
            continue
        room = WIDTH - len(current) - 1
        p = split_point(word, room) if len(word) >= 6 else None
        if p is not None:
            lines.append(current + " " + word[:p] + "-")
            current = word[p:]
        else:
            lines.append(current)
            current = word
    if current:
        lines.append(current)
    return lines


def read_back(pages):
    from PIL import Image, ImageDraw, ImageFont

    font = ImageFont.truetype(FONT, SIZE)
    ascent, descent = font.getmetrics()
    step = int((ascent + descent) * 1.35)
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    texts = []
    with tempfile.TemporaryDirectory() as tmp:
        for i, lines in enumerate(pages):
            probe = ImageDraw.Draw(Image.new("L", (10, 10), 255))
            width = int(max(probe.textlength(l, font=font) for l in lines)) + 80
            img = Image.new("L", (width, 80 + step * len(lines)), 255)
            draw = ImageDraw.Draw(img)
            for k, line in enumerate(lines):
                draw.text((40, 40 + k * step), line, font=font, fill=0)
            path = os.path.join(tmp, f"{i:05d}.png")
            img.save(path)
            out = subprocess.run(["tesseract", path, "-", "-l", "rus", "--psm", "6"], env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
            read = [l.strip() for l in out.stdout.decode("utf-8", "replace").split("\n")]
            texts.append([l for l in read if l])
    return texts


def join(lines):
    text = ""
    for line in lines:
        if not text:
            text = line
        elif len(text) >= 2 and text[-1] == "-" and is_letter(text[-2]) and line[:1].islower():
            text = text[:-1] + line
        else:
            text += " " + line
    return text


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    brackets = "--brackets" in sys.argv
    ocr = "--no-ocr" not in sys.argv
    src, out_dir = args[0], args[1]
    count = int(args[2]) if len(args) > 2 else None
    with open(src, "rb") as f:
        paragraphs = [l.rstrip(b"\r").decode("cp1251") for l in f.read().split(b"\n") if l.strip()]
    if brackets:
        paragraphs = [p for p in paragraphs if any(c in p for c in "()\"«»")]
    if count is not None:
        paragraphs = paragraphs[:count]
    pages = [wrap(p) for p in paragraphs]
    if ocr:
        pages = read_back(pages)
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, "wrapped.txt"), "w", encoding="utf-8") as f:
        f.write("\n\n".join("\n".join(lines) for lines in pages) + "\n")
    with open(os.path.join(out_dir, "unwrapped.txt"), "w", encoding="utf-8") as f:
        f.write("\n\n".join(join(lines) for lines in pages) + "\n")


if __name__ == "__main__":
    main()
