#!/usr/bin/python3
"""Makes scanned pages of the development texts and tesseract's readings of
them: hOCR, ALTO, plain text and TSV, and a PAGE file made from the TSV.

Usage: ocr_pages.py PARAGRAPHS.txt OUT_DIR [PAGES] [PER_PAGE] [--keep-images]

PARAGRAPHS.txt is Windows-1251, one paragraph a line (dict/eval/corpus.py's
dev.txt). Page N holds PER_PAGE (3) paragraphs from paragraph N * PER_PAGE
on, each wrapped at 64 characters with words hyphenated at the line's end
(tests/scripts/hard_wrapped.py's wrap), its first line indented and a gap
before the next; the page is drawn in DejaVu Serif at 26 px and worn as
dict/eval/render.py's level 1 does (blur, grain, JPEG), from a seed of the
page's text, so every run draws the same pages. Tesseract (`-l rus`, page
segmentation 3, one thread) reads each page NNN.png to OUT_DIR/NNN.hocr,
NNN.xml (ALTO), NNN.txt and NNN.tsv; NNN.page.xml is a PAGE 2019 file of
the TSV's paragraphs (regions in reading order), lines and words. The images
are removed unless --keep-images. Needs Pillow (python3-pil), tesseract-ocr
and tesseract-ocr-rus.
"""
import hashlib
import io
import os
import random
import subprocess
import sys
from xml.sax.saxutils import escape, quoteattr

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hard_wrapped import wrap  # noqa: E402

from PIL import Image, ImageDraw, ImageFilter, ImageFont  # noqa: E402

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"
SIZE = 26
MARGIN = 60
INDENT = "    "


def draw_page(paragraphs, seed):
    rng = random.Random(seed)
    font = ImageFont.truetype(FONT, SIZE)
    ascent, descent = font.getmetrics()
    step = int((ascent + descent) * 1.35)
    rows = []
    for p in paragraphs:
        lines = wrap(p)
        rows.extend([INDENT + lines[0]] + lines[1:])
        rows.append(None)  # the gap before the next paragraph
    probe = ImageDraw.Draw(Image.new("L", (10, 10), 255))
    width = int(max(probe.textlength(r, font=font) for r in rows if r)) + 2 * MARGIN
    height = 2 * MARGIN + sum(step if r else step // 2 for r in rows)
    img = Image.new("L", (width, height), 255)
    draw = ImageDraw.Draw(img)
    y = MARGIN
    for r in rows:
        if r:
            draw.text((MARGIN, y), r, font=font, fill=0)
        y += step if r else step // 2
    img = img.filter(ImageFilter.GaussianBlur(0.6))
    noise = Image.frombytes("L", img.size, rng.randbytes(img.size[0] * img.size[1]))
    img = Image.blend(img, noise, 0.10)
    buf = io.BytesIO()
    img.save(buf, "JPEG", quality=35)
    buf.seek(0)
    return Image.open(buf).convert("L")


def page_xml(tsv_path, image, size):
    """A PAGE 2019 file of tesseract's TSV: a TextRegion per paragraph."""
    rows = []
    with open(tsv_path, encoding="utf-8") as f:
        next(f)
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if len(cols) < 12 or cols[0] != "5" or not cols[11].strip():
                continue
            rows.append(cols)
    regions = {}
    for c in rows:
        block, par, line = int(c[2]), int(c[3]), int(c[4])
        regions.setdefault((block, par), {}).setdefault(line, []).append(c)

    def points(x, y, w, h):
        return f"{x},{y} {x + w},{y} {x + w},{y + h} {x},{y + h}"

    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<PcGts xmlns="http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15">',
           f'  <Page imageFilename={quoteattr(image)} imageWidth="{size[0]}" imageHeight="{size[1]}">',
           '    <ReadingOrder><OrderedGroup id="ro">']
    ids = [f"r{b}_{p}" for (b, p) in regions]
    # Written in the reverse order, so that only the reading order puts them right.
    for i, rid in enumerate(ids):
        out.append(f'      <RegionRefIndexed index="{i}" regionRef="{rid}"/>')
    out.append('    </OrderedGroup></ReadingOrder>')
    for (key, lines), rid in reversed(list(zip(regions.items(), ids))):
        out.append(f'    <TextRegion id="{rid}">')
        for ln, words in lines.items():
            out.append(f'      <TextLine id="{rid}_l{ln}">')
            for w in words:
                x, y, wd, ht = (int(v) for v in w[6:10])
                conf = max(0.0, float(w[10])) / 100
                out.append(f'        <Word><Coords points="{points(x, y, wd, ht)}"/>'
                           f'<TextEquiv conf="{conf:.4f}"><Unicode>{escape(w[11])}</Unicode></TextEquiv></Word>')
            out.append('      </TextLine>')
        out.append('    </TextRegion>')
    out += ['  </Page>', '</PcGts>', '']
    return "\n".join(out)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    src, out_dir = args[0], args[1]
    pages = int(args[2]) if len(args) > 2 else 3
    per_page = int(args[3]) if len(args) > 3 else 3
    with open(src, "rb") as f:
        paragraphs = [l.rstrip(b"\r").decode("cp1251") for l in f.read().split(b"\n") if l.strip()]
    os.makedirs(out_dir, exist_ok=True)
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    for n in range(pages):
        chunk = paragraphs[n * per_page:(n + 1) * per_page]
        seed = hashlib.sha1("\x00".join(chunk).encode()).digest()
        img = draw_page(chunk, seed)
        name = f"{n + 1:03d}"
        png = name + ".png"
        img.save(os.path.join(out_dir, png))
        subprocess.run(["tesseract", png, name, "-l", "rus", "--psm", "3", "hocr", "alto", "txt", "tsv"],
                       cwd=out_dir, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        with open(os.path.join(out_dir, name + ".page.xml"), "w", encoding="utf-8") as f:
            f.write(page_xml(os.path.join(out_dir, name + ".tsv"), png, img.size))
        if "--keep-images" not in sys.argv:
            os.remove(os.path.join(out_dir, png))


if __name__ == "__main__":
    main()
