#!/usr/bin/env python3
"""Cuts clean Russian prose paragraphs out of installed Debian documentation.

Usage: corpus.py OUT_DIR
Writes OUT_DIR/dev.txt and OUT_DIR/test.txt (Windows-1251, one paragraph a
line). Whole documents go to one split, chosen by a hash of the document's
path, so that near-copies inside one document never straddle the splits.
The dictionary generator may read dev.txt; the figures are measured on
test.txt. Standard library only; deterministic.
"""
import gzip
import hashlib
import html.parser
import os
import re
import subprocess
import sys

# The packages the corpus is cut from. Other Russian documentation packages
# are kept for independent evaluation and must not be added here:
# manpages-ru gives the held-out paragraphs of tests/data/independent
# (independent.py), which neither split may see.
PACKAGES = [
    "kicad-doc-ru",
    "doublecmd-help-ru",
    "aptitude-doc-ru",
    "instead-doc-ru",
    "manpages-ru-dev",
    "gnome-user-docs",
]

BLOCK_TAGS = {
    "p", "li", "dd", "dt", "td", "th", "div", "h1", "h2", "h3", "h4", "h5",
    "h6", "br", "tr", "table", "ul", "ol", "dl", "blockquote", "section",
    "title", "item", "note", "steps", "list", "terms", "tree", "media",
    "figure", "caption", "desc", "info", "page", "links", "synopsis",
}
TEXT_TAGS = {"p", "li", "dd", "item"}
SKIP_TAGS = {"pre", "code", "script", "style", "screen", "cmd", "output",
             "input", "sys", "var", "file", "tt", "kbd", "samp", "credit",
             "license", "revision", "info"}


class _BlockText(html.parser.HTMLParser):
    """Collects the text of paragraph-like elements, inline markup flattened."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.paragraphs = []
        self._buf = []
        self._in_text = 0
        self._skip = 0

    def _flush(self):
        if self._buf:
            self.paragraphs.append("".join(self._buf))
            self._buf = []

    def handle_starttag(self, tag, attrs):
        tag = tag.split(":")[-1].lower()
        if tag in SKIP_TAGS:
            self._skip += 1
            # Inline code inside a sentence still leaves a word-sized hole;
            # a paragraph with such a hole is dropped below.
            if self._in_text:
                self._buf.append("\x00")
        if tag in BLOCK_TAGS:
            self._flush()
        if tag in TEXT_TAGS:
            self._in_text += 1

    def handle_endtag(self, tag):
        tag = tag.split(":")[-1].lower()
        if tag in SKIP_TAGS and self._skip:
            self._skip -= 1
        if tag in BLOCK_TAGS:
            self._flush()
        if tag in TEXT_TAGS and self._in_text:
            self._in_text -= 1

    def handle_data(self, data):
        if self._in_text and not self._skip:
            self._buf.append(data)

    def close(self):
        super().close()
        self._flush()


def _markup_paragraphs(text):
    parser = _BlockText()
    parser.feed(text)
    parser.close()
    return parser.paragraphs


_ROFF_ESCAPES = [
    (re.compile(r"\\f(\[[^\]]*\]|\(..|.)"), ""),
    (re.compile(r"\\\*(\[[^\]]*\]|\(..|.)"), ""),
    (re.compile(r"\\\((em|en)"), "\u2014"),
    (re.compile(r"\\\[(em|en)\]"), "\u2014"),
    (re.compile(r"\\\((aq|cq)"), "'"),
    (re.compile(r"\\\((lq|rq|Fo|Fc)"), '"'),
    (re.compile(r"\\\[[a-zA-Z]+\]|\\\(..|\\[sS][-+]?\d"), "\x00"),
    (re.compile(r"\\[-]"), "-"),
    (re.compile(r"\\[&|^%:c]"), ""),
    (re.compile(r"\\e"), "\x00"),
    (re.compile(r"\\ "), " "),
]


def _roff_paragraphs(text):
    paragraphs, buf, nofill = [], [], False
    for raw in text.split("\n"):
        line = raw.rstrip()
        if line.startswith((".", "'")):
            parts = line[1:].strip().split(None, 1)
            macro = parts[0] if parts else ""
            rest = parts[1] if len(parts) > 1 else ""
            if macro in ("nf", "EX"):
                nofill = True
            elif macro in ("fi", "EE"):
                nofill = False
            if macro in ("B", "I", "BR", "IR", "RB", "RI", "BI", "IB", "SM"):
                if not nofill:
                    buf.append(rest.replace('"', ""))
                continue
            if buf:
                paragraphs.append(" ".join(buf))
                buf = []
            continue
        if nofill:
            continue
        if not line:
            if buf:
                paragraphs.append(" ".join(buf))
                buf = []
            continue
        buf.append(line)
    if buf:
        paragraphs.append(" ".join(buf))
    out = []
    for p in paragraphs:
        for pattern, repl in _ROFF_ESCAPES:
            p = pattern.sub(repl, p)
        out.append(p.replace("\\", "\x00"))
    return out


_TRANSLATE = {
    "\u00a0": " ", "\u2009": " ", "\u202f": " ", "\u2002": " ",
    "\u2003": " ", "\u2011": "-", "\u2010": "-", "\u00ad": "",
    "\u200b": "", "\ufeff": "", "\t": " ", "\n": " ", "\r": " ",
}
_CYR = re.compile(r"[А-Яа-яЁё]")
_LETTER = re.compile(r"[A-Za-zА-Яа-яЁё]")
_CYR_WORD = re.compile(r"[А-Яа-яЁё]{2,}")


def clean_paragraph(p):
    """The paragraph as one line, or None when it is not usable prose."""
    if "\x00" in p:
        return None
    p = "".join(_TRANSLATE.get(ch, ch) for ch in p)
    p = re.sub(r" +", " ", p).strip()
    if not 60 <= len(p) <= 600:
        return None
    letters = len(_LETTER.findall(p))
    cyr = len(_CYR.findall(p))
    if letters == 0 or cyr < 0.9 * letters:
        return None
    if len(_CYR_WORD.findall(p)) < 6:
        return None
    # Leftover markup or paths are not prose.
    if re.search(r"[<>{}|\\_@#$]|\.\w+/|https?:", p):
        return None
    try:
        p.encode("cp1251")
    except UnicodeEncodeError:
        return None
    return p


def package_files(package):
    out = subprocess.run(["dpkg", "-L", package], check=True,
                         capture_output=True, text=True).stdout
    return sorted(set(f for f in out.split("\n") if f and os.path.isfile(f)))


def document_paragraphs(path):
    name = os.path.basename(path)
    if name.endswith(".gz"):
        with gzip.open(path, "rb") as f:
            data = f.read()
        name = name[:-3]
    else:
        with open(path, "rb") as f:
            data = f.read()
    text = data.decode("utf-8", errors="replace")
    if re.search(r"\.(html?|xhtml|page|xml)$", name):
        return _markup_paragraphs(text)
    if "/man/ru/" in path and re.search(r"\.\d\w*$", name):
        return _roff_paragraphs(text)
    if name.endswith((".txt", ".md")):
        return re.split(r"\n\s*\n", text)
    return []


def is_russian_document(package, path):
    if package == "gnome-user-docs":
        return "/help/ru/" in path
    if package == "manpages-ru-dev":
        return "/man/ru/" in path
    return True


def documents():
    """Each Russian document of the packages: its package, the hash of its
    path (whose first byte chooses its split) and its clean paragraphs."""
    for package in PACKAGES:
        for path in package_files(package):
            if not is_russian_document(package, path):
                continue
            paragraphs = [p for p in map(clean_paragraph, document_paragraphs(path)) if p is not None]
            yield package, hashlib.sha1(path.encode()).digest(), paragraphs


def is_dev(digest):
    return digest[0] % 2 == 0


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    splits = {"dev": {}, "test": {}}
    for package, digest, paragraphs in documents():
        split = "dev" if is_dev(digest) else "test"
        for p in paragraphs:
            splits[split].setdefault(p, package)
    # A paragraph found in both splits stays in dev only.
    for p in list(splits["test"]):
        if p in splits["dev"]:
            del splits["test"][p]
    for split, paragraphs in splits.items():
        ordered = sorted(paragraphs, key=lambda p: hashlib.sha1(p.encode()).hexdigest())
        with open(os.path.join(out_dir, split + ".txt"), "wb") as f:
            for p in ordered:
                f.write(p.encode("cp1251") + b"\r\n")
        counts = {}
        for p in ordered:
            counts[paragraphs[p]] = counts.get(paragraphs[p], 0) + 1
        print(split, len(ordered), " ".join(f"{k}:{v}" for k, v in sorted(counts.items())))


if __name__ == "__main__":
    main()
