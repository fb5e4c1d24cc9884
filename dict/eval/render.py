#!/usr/bin/python3
"""Renders paragraphs to page images at a chosen damage level.

Usage: render.py PARAGRAPHS.txt LEVEL OUT_DIR
PARAGRAPHS.txt is Windows-1251, one paragraph a line. Writes OUT_DIR/NNNNN.png
(one image a paragraph) and OUT_DIR/list.txt (the image paths, in order).
The font and size of each paragraph follow from a hash of the paragraph and
the level, so the images are the same on every run. Needs Pillow (Debian's
python3-pil), hence the Debian interpreter.

Damage levels: 0 a clean print; 1 a worn copy (smaller type, blur, grain,
lossy compression); 2 a poor copy (small type, a coarse scan resampled up,
heavy grain and compression).
"""
import hashlib
import io
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONTS = [
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSerif.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
    "/usr/share/fonts/truetype/paratype/PTF55F.ttf",
    "/usr/share/fonts/truetype/paratype/PTS55F.ttf",
]
# (type sizes in pixels, blur radius, grain strength, JPEG quality, scan scale)
LEVELS = {
    0: ((30, 34), 0.0, 0.00, None, 1.0),
    1: ((22, 26), 0.6, 0.10, 35, 1.0),
    2: ((20, 24), 0.8, 0.15, 20, 0.55),
}
WIDTH = 1400
MARGIN = 40


def wrap(draw, text, font, width):
    lines, current = [], ""
    for word in text.split(" "):
        trial = word if not current else current + " " + word
        if draw.textlength(trial, font=font) <= width or not current:
            current = trial
        else:
            lines.append(current)
            current = word
    if current:
        lines.append(current)
    return lines


def render(text, level, rng):
    sizes, blur, grain, quality, scale = LEVELS[level]
    fonts = [f for f in FONTS if os.path.exists(f)]
    font = ImageFont.truetype(rng.choice(fonts), rng.randint(*sizes))
    probe = ImageDraw.Draw(Image.new("L", (10, 10), 255))
    lines = wrap(probe, text, font, WIDTH - 2 * MARGIN)
    ascent, descent = font.getmetrics()
    step = int((ascent + descent) * 1.35)
    height = 2 * MARGIN + step * len(lines)
    img = Image.new("L", (WIDTH, height), 255)
    draw = ImageDraw.Draw(img)
    for i, line in enumerate(lines):
        draw.text((MARGIN, MARGIN + i * step), line, font=font, fill=0)
    if blur:
        img = img.filter(ImageFilter.GaussianBlur(blur))
    if scale != 1.0:
        small = img.resize((int(WIDTH * scale), int(height * scale)), Image.BILINEAR)
        img = small.resize((WIDTH, height), Image.BILINEAR)
    if grain:
        noise = Image.frombytes("L", img.size, rng.randbytes(img.size[0] * img.size[1]))
        img = Image.blend(img, noise, grain)
    if quality:
        buf = io.BytesIO()
        img.save(buf, "JPEG", quality=quality)
        buf.seek(0)
        img = Image.open(buf).convert("L")
    return img


def main():
    src, level, out_dir = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    os.makedirs(out_dir, exist_ok=True)
    with open(src, "rb") as f:
        paragraphs = [l.rstrip(b"\r").decode("cp1251") for l in f.read().split(b"\n") if l.strip()]
    paths = []
    for i, p in enumerate(paragraphs):
        seed = hashlib.sha1(f"{level}\x00{p}".encode()).digest()
        rng = random.Random(seed)
        path = os.path.join(out_dir, f"{i:05d}.png")
        if not os.path.exists(path):
            render(p, level, rng).save(path)
        paths.append(path)
    with open(os.path.join(out_dir, "list.txt"), "w") as f:
        f.write("\n".join(paths) + "\n")


if __name__ == "__main__":
    main()
