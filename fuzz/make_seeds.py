#!/usr/bin/env python3
"""Builds the seed corpora of the fuzz targets from the repository's own
test data: fuzz/make_seeds.py OUT [TARGET...] makes OUT/<target>/ afresh
for the targets named (all when none).

Seeds follow each target's input layout (see the target's source): the
line checker gets the test dictionaries and the sample texts, the
dictionary loader the dictionary files, the ini reader the settings files,
the text source the texts and a few line-end cases, the document readers
documents made from the bodies in tests/document_*_test.cc, the book
readers books made from the bodies in tests/book_file_test.cc, the request
parser check bodies (encoded, unencoded, data) of the sample lines.
"""
import glob
import hashlib
import io
import json
import os
import re
import shutil
import sys
import urllib.parse
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DICT_FILES = ["LumekCase.dic", "LumekFast.dic", "LumekMain.dic", "LumekAdv.dic", "LumekAbbr.dic"]

# As tests/document_fixture.cc writes them.
DOCX_NS = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
           'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" '
           'xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" '
           'xmlns:v="urn:schemas-microsoft-com:vml" '
           'xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml"')
ODF_NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
          'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
          'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
          'xmlns:dc="http://purl.org/dc/elements/1.1/" office:version="1.3"')


def read(path):
    with open(path, "rb") as f:
        return f.read()


def head_lines(data, n):
    return b"".join(data.splitlines(keepends=True)[:n])


class Seeds:
    def __init__(self, out, target):
        self.folder = os.path.join(out, target)
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)

    def add(self, data):
        name = hashlib.sha1(data).hexdigest()
        with open(os.path.join(self.folder, name), "wb") as f:
            f.write(data)


def texts():
    paths = sorted(glob.glob(os.path.join(ROOT, "tests/data/check/*.txt")))
    paths.append(os.path.join(ROOT, "samples/sad.txt"))
    return [read(p) for p in paths]


def dictionaries():
    """Sets of five dictionary texts: the tests' and the start of the shipped ones."""
    test = [read(os.path.join(ROOT, "tests/data/check/dict", f)) for f in DICT_FILES]
    shipped = [head_lines(read(os.path.join(ROOT, "dict", f)), 40) for f in DICT_FILES]
    return [test, shipped]


def line_checker(out):
    seeds = Seeds(out, "line_checker")
    for n, dicts in enumerate(dictionaries()):
        for m, text in enumerate(texts()):
            for options, chars in ((0x03 + 0x20 * n, 0x00), (0x14, 0xC6), (0x9B, 0x39), (0x34 + m, 0x80)):
                seeds.add(bytes([options & 0xFF, chars]) + b"\0".join(dicts) + b"\0" + head_lines(text, 20))


def dictionary(out):
    seeds = Seeds(out, "dictionary")
    for dicts in dictionaries():
        for kind, data in enumerate(dicts):
            for first_only in (0, 0x80):
                seeds.add(bytes([(kind << 1) | first_only | (kind == 4)]) + data)
    seeds.add(bytes([0x02]) + b"\xc0\xc1\r\n\r\n \t\r\n\x1a\n\xe0\xe1\xe2\xe0\n")


def automaton_cache(out):
    seeds = Seeds(out, "automaton_cache")
    for dicts in dictionaries():
        entries = b"".join(dicts[:4])
        seeds.add(bytes([0x00]) + entries)  # undamaged
        seeds.add(bytes([0x01]) + entries + b"\0" + bytes([0x10, 0, 0, 0, 0xFF]))
        seeds.add(bytes([0x02]) + entries + b"\0" + bytes([0x48, 0, 0, 0, 0x80, 0x90, 0, 0, 0, 0x01]))
        seeds.add(bytes([0x00]) + entries + b"\0" + bytes([0x00, 0x10, 0, 0, 0]))  # cut


def ini(out):
    seeds = Seeds(out, "ini")
    for path in sorted(glob.glob(os.path.join(ROOT, "tests/data/check/*.ini"))):
        seeds.add(read(path))
    seeds.add(b"rbFast=1\n[Main]\r\nTop=0x10\r\nLeft=-5\r\nedSymbOver=\"\xa7\"\r\n[other]\nx=1\n")


def text_source(out):
    seeds = Seeds(out, "text_source")
    for text in texts():
        seeds.add(text)
    for case in (b"a\r\nb\rc\n\x1a\nhidden", b"\x1a", b"one\x1atwo\n", b"\n\n\r\n", b"no end"):
        seeds.add(case)


def zip_bytes(parts, store_first=False):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        for i, (name, data) in enumerate(parts):
            method = zipfile.ZIP_STORED if store_first and i == 0 else zipfile.ZIP_DEFLATED
            z.writestr(name, data, compress_type=method)
    return buffer.getvalue()


def raw_strings(*test_files):
    """The raw string literals of the named test sources, adjacent ones joined."""
    for name in test_files:
        source = read(os.path.join(ROOT, "tests", name)).decode("utf-8")
        for group in re.finditer(r'(?:R"\((?:.*?)\)"\s*)+', source, re.S):
            yield "".join(re.findall(r'R"\((.*?)\)"', group.group(0), re.S))


def document_bodies():
    """The XML bodies of the document tests: adjacent raw string literals joined."""
    docx, odf = [], []
    for body in raw_strings("document_file_test.cc", "document_run_test.cc"):
        if "<w:" in body:
            docx.append(body)
        elif "<text:" in body or "<table:" in body:
            odf.append(body)
    return docx, odf


def document(out):
    seeds = Seeds(out, "document")
    docx, odf = document_bodies()
    for body in docx:
        xml = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document %s><w:body>%s</w:body></w:document>'
               % (DOCX_NS, body)).encode("utf-8")
        seeds.add(b"\x03" + xml)
        seeds.add(b"\x00" + zip_bytes([("[Content_Types].xml", b"<Types/>"), ("word/document.xml", xml)]))
    for body in odf:
        content = ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content %s><office:body><office:text>%s'
                   '</office:text></office:body></office:document-content>' % (ODF_NS, body)).encode("utf-8")
        flat = ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document %s office:mimetype="application/vnd.oasis.'
                'opendocument.text"><office:body><office:text>%s</office:text></office:body></office:document>'
                % (ODF_NS, body)).encode("utf-8")
        seeds.add(b"\x04" + content)
        seeds.add(b"\x02" + flat)
        seeds.add(b"\x01" + zip_bytes([("mimetype", b"application/vnd.oasis.opendocument.text"),
                                       ("content.xml", content)], store_first=True))


FB2_HEAD = ('<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0" '
            'xmlns:l="http://www.w3.org/1999/xlink"><description><title-info><book-title>x</book-title>'
            '</title-info></description>')
CONTAINER = (b'<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">'
             b'<rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/>'
             b'</rootfiles></container>')
OPF = (b'<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0"><manifest>'
       b'<item id="a" href="a.xhtml" media-type="application/xhtml+xml"/>'
       b'<item id="b" href="Text/ch1.xhtml" media-type="application/xhtml+xml"/></manifest>'
       b'<spine><itemref idref="a"/><itemref idref="b"/></spine></package>')


def book_bodies():
    """The bodies of the book tests: FB2 bodies and XHTML block content."""
    fb2, xhtml = [], []
    for body in raw_strings("book_file_test.cc"):
        if "<section" in body or "<title>" in body:
            fb2.append("<body>%s</body>" % body)
        elif "<p>" in body or "<h1>" in body or "<div>" in body or "<ul>" in body:
            xhtml.append(body)
    return fb2, xhtml


def book(out):
    seeds = Seeds(out, "book")
    fb2, xhtml = book_bodies()
    for body in fb2:
        doc = FB2_HEAD + body + "</FictionBook>"
        seeds.add(b"\x00" + ('<?xml version="1.0" encoding="utf-8"?>' + doc).encode("utf-8"))
        seeds.add(b"\x00" + ('<?xml version="1.0" encoding="windows-1251"?>' + doc).encode("cp1251", "replace"))
        seeds.add(b"\x01" + zip_bytes([("book.fb2", doc.encode("utf-8"))]))
    for body in xhtml:
        page = ('<?xml version="1.0" encoding="utf-8"?><html xmlns="http://www.w3.org/1999/xhtml"><head>'
                '<title>t</title></head><body>%s</body></html>' % body).encode("utf-8")
        seeds.add(b"\x03" + page)
        seeds.add(b"\x02" + zip_bytes([("mimetype", b"application/epub+zip"), ("META-INF/container.xml", CONTAINER),
                                        ("OEBPS/content.opf", OPF), ("OEBPS/a.xhtml", page),
                                        ("OEBPS/Text/ch1.xhtml", page)], store_first=True))
    seeds.add(b"\x04" + OPF)


def deep_lines():
    """The lines of the deep mode's table test, in Windows-1251."""
    source = read(os.path.join(ROOT, "tests/deep_test.cc")).decode("utf-8")
    return [m.group(1).replace("\\\\", "\\").encode("cp1251")
            for m in re.finditer(r'\{"[a-z_]+", "((?:[^"\\]|\\.)*)", \{', source)]


def deep(out):
    seeds = Seeds(out, "deep")
    accept = "# names\r\nбудает\r\nЕВОЗУ\r\n  пзуре \nгам\n".encode("cp1251")
    lines = deep_lines()
    for n in range(0, len(lines), 8):
        text = b"\n".join(lines[n:n + 8]) + b"\n"
        for options in (0x00, 0x46, 0x19, 0x24):
            seeds.add(bytes([options]) + accept + b"\0" + text)
    for text in texts():
        seeds.add(bytes([0x40]) + accept + b"\0" + head_lines(text, 12))
    seeds.add(bytes([0x02]) + "Юникод\r\nокно\r\n".encode("utf-8") + b"\0" + "в юникод формате окна".encode("cp1251"))


def docx_paragraphs(lines):
    """A document.xml with one paragraph per line (UTF-8 text)."""
    body = "".join("<w:p><w:r><w:t xml:space=\"preserve\">%s</w:t></w:r></w:p>" % escape(line) for line in lines)
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document %s><w:body>%s</w:body></w:document>'
            % (DOCX_NS, body)).encode("utf-8")


def odt_paragraphs(lines, flat):
    body = "".join("<text:p>%s</text:p>" % escape(line) for line in lines)
    if flat:
        return ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document %s office:mimetype="application/vnd.oasis.'
                'opendocument.text"><office:body><office:text>%s</office:text></office:body></office:document>'
                % (ODF_NS, body)).encode("utf-8")
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content %s><office:body><office:text>%s'
            '</office:text></office:body></office:document-content>' % (ODF_NS, body)).encode("utf-8")


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def outputs(out):
    seeds = Seeds(out, "outputs")
    docx, odf = document_bodies()
    for n, body in enumerate(docx):
        xml = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document %s><w:body>%s</w:body></w:document>'
               % (DOCX_NS, body)).encode("utf-8")
        seeds.add(bytes([0x00 + 0x04 * (n % 2)]) + xml)
    for n, body in enumerate(odf):
        seeds.add(bytes([0x01 + 0x04 * (n % 2)]) + odt_paragraphs([], False).replace(
            b"<office:text></office:text>", ("<office:text>%s</office:text>" % body).encode("utf-8")))
        seeds.add(bytes([0x02 + 0x04 * (n % 2)]) + odt_paragraphs([], True).replace(
            b"<office:text></office:text>", ("<office:text>%s</office:text>" % body).encode("utf-8")))
    # Notes with damage beside the body's: a .docx's footnotes part after a NUL, an OpenDocument text's notes.
    seeds.add(b"\x00" + docx_paragraphs([]).replace(b"<w:body></w:body>", (
        '<w:body><w:p><w:r><w:t>Кот в д0ме</w:t></w:r><w:r><w:footnoteReference w:id="1"/></w:r>'
        '<w:r><w:t xml:space="preserve"> и т0м</w:t></w:r><w:r><w:footnoteReference w:id="2"/></w:r></w:p></w:body>'
        ).encode("utf-8")) + b"\0" + ('<w:footnotes %s><w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/>'
        '</w:r></w:p></w:footnote><w:footnote w:id="1"><w:p><w:r><w:t>Сн0ска (одна</w:t></w:r></w:p><w:p/></w:footnote>'
        '<w:footnote w:id="2"><w:p><w:r><w:t>вт0рая</w:t></w:r></w:p></w:footnote></w:footnotes>' % DOCX_NS).encode("utf-8"))
    note = ('<text:p>Кот в д0ме<text:note text:note-class="footnote"><text:note-citation>1</text:note-citation>'
            '<text:note-body><text:p>Сн0ска (одна</text:p><text:p/></text:note-body></text:note> и т0м'
            '<text:note text:note-class="endnote"><text:note-citation>i</text:note-citation><text:note-body>'
            '<text:p>вт0рая</text:p></text:note-body></text:note></text:p>')
    for options, flat in ((0x01, False), (0x02, True)):
        seeds.add(bytes([options]) + odt_paragraphs([], flat).replace(
            b"<office:text></office:text>", ("<office:text>%s</office:text>" % note).encode("utf-8")))
    for text in texts():
        lines = [l.decode("cp1251", "replace") for l in head_lines(text, 15).splitlines()]
        lines = ["".join(c for c in l if c >= " " or c == "\t") for l in lines]
        for options in (0x00, 0x04, 0x2C):
            seeds.add(bytes([options]) + docx_paragraphs(lines))
        seeds.add(bytes([0x05]) + odt_paragraphs(lines, False))
        seeds.add(bytes([0x0A]) + odt_paragraphs(lines, True))


def request_parser(out):
    seeds = Seeds(out, "request_parser")
    paragraphs = [l for text in texts() for l in head_lines(text, 5).decode("cp1251", "replace").splitlines()][:20]
    paragraphs += ["Мы & они пр0шли мимо 😀 д0ма.", "Первая строка.\r\nВторая строка"]
    for n, text in enumerate(paragraphs):
        encoded = urllib.parse.quote(text, safe="")
        seeds.add(("language=ru-RU&text=" + encoded).encode("utf-8"))
        # as LibreOffice 7.4 sends it: the text not encoded
        seeds.add(("text=" + text + "&language=ru-RU" + ("&username=u&apiKey=k" if n % 2 else "")).encode("utf-8"))
        data = json.dumps({"annotation": [{"markup": "<p>"}, {"text": text},
                                          {"markup": "<br/>", "interpretAs": "\n"}, {"text": text}]})
        seeds.add(("language=ru&level=picky&disabledRules=extra-characters&data=" +
                   urllib.parse.quote(data, safe="")).encode("utf-8"))
    seeds.add(b"language=ru-RU&enabledOnly=true&enabledCategories=TYPOS&text=%D0%BF%D1%800")


def ocr(out):
    """The committed tesseract readings whole, and the content of their pages in
    the target's frames."""
    seeds = Seeds(out, "ocr")
    for path in sorted(glob.glob(os.path.join(ROOT, "tests/data/ocr/*.hocr")) +
                       glob.glob(os.path.join(ROOT, "tests/data/ocr/*.xml"))):
        data = read(path)
        seeds.add(b"\x00" + data)
        if path.endswith(".hocr"):
            m = re.search(rb"<div class='ocr_page'[^>]*>(.*)</div>\s*</body>", data, re.S)
            tag = b"\x01"
        elif path.endswith(".page.xml"):
            m = re.search(rb"<Page [^>]*>(.*)</Page>", data, re.S)
            tag = b"\x03"
        else:
            m = re.search(rb"<PrintSpace[^>]*>(.*)</PrintSpace>", data, re.S)
            tag = b"\x02"
        if m:
            seeds.add(tag + m.group(1)[:12000])


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: make_seeds.py OUT [TARGET...]")
    out = sys.argv[1]
    makers = {f.__name__: f for f in (line_checker, dictionary, ini, text_source, document, book, deep,
                                               outputs, automaton_cache, request_parser, ocr)}
    for name in sys.argv[2:] or makers:
        if name not in makers:
            sys.exit("make_seeds.py: no target " + name)
        makers[name](out)


if __name__ == "__main__":
    main()
