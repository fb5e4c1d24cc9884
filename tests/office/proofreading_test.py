#!/usr/bin/python3
"""LibreOffice's own grammar-checking client against the check server.

proofreading_test.py LUMEK_CLI

Starts `lumek-cli serve` on a free port of 127.0.0.1, points a fresh
LibreOffice profile at it with `lumek-cli office-setup`, starts a headless
office on that profile, loads a .docx with known damage and asks the
office's ProofreadingIterator for each paragraph's errors: they must be the
server's matches for that paragraph (start and length in UTF-16 units, the
messages and the first replacement). Exit 77 (skipped) without LibreOffice
or its Python bridge.
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request
import zipfile

try:
    sys.path.append("/usr/lib/libreoffice/program")
    import uno
    from com.sun.star.beans import PropertyValue
    from com.sun.star.lang import Locale
except ImportError:
    print("skipped: no Python bridge of LibreOffice (python3-uno)")
    sys.exit(77)

SOFFICE = shutil.which("soffice")
if SOFFICE is None:
    print("skipped: no LibreOffice")
    sys.exit(77)

# Paragraphs with known damage: a digit in a word, an '&' (LibreOffice 7.4
# does not encode it), emoji (two UTF-16 units each), a clean one.
PARAGRAPHS = [
    "Мы пр0шли мимо старого д0ма.",
    "Мы & они пр0шли мимо.",
    "😀😀 Кот пр0шёл по крыше.",
    "Этот абзац написан без ошибок.",
    "Кот \" сидел на окне, а пес спал.",
]


def docx(paragraphs):
    body = "".join(
        '<w:p><w:pPr><w:rPr><w:lang w:val="ru-RU"/></w:rPr></w:pPr><w:r><w:rPr><w:lang w:val="ru-RU"/></w:rPr>'
        '<w:t xml:space="preserve">%s</w:t></w:r></w:p>' % p.replace("&", "&amp;").replace("<", "&lt;")
        for p in paragraphs)
    document = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
                '<w:body>%s</w:body></w:document>' % body)
    styles = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
              '<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:docDefaults>'
              '<w:rPrDefault><w:rPr><w:lang w:val="ru-RU"/></w:rPr></w:rPrDefault></w:docDefaults></w:styles>')
    types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="xml" ContentType="application/xml"/>'
             '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
             '<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>'
             '</Types>')
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>'
            '</Relationships>')
    doc_rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
                '</Relationships>')
    return {"[Content_Types].xml": types, "_rels/.rels": rels, "word/document.xml": document,
            "word/_rels/document.xml.rels": doc_rels, "word/styles.xml": styles}


def utf16_length(text):
    return len(text.encode("utf-16-le")) // 2


def server_matches(base, text):
    body = urllib.parse.urlencode({"text": text, "language": "ru-RU"}).encode()
    request = urllib.request.Request(base + "/check", data=body)
    with urllib.request.urlopen(request, timeout=60) as answer:
        matches = json.load(answer)["matches"]
    # The office's client puts `message` in an error's short comment and
    # `shortMessage` in its full comment.
    return sorted((m["offset"], m["length"], m["message"], m["shortMessage"],
                   m["replacements"][0]["value"] if m["replacements"] else "") for m in matches)


def main():
    cli = sys.argv[1]
    work = tempfile.mkdtemp(prefix="lumek-proofread-")
    server = office = None
    try:
        server = subprocess.Popen([cli, "serve", "--listen", "127.0.0.1:0", "--threads", "2"],
                                  stderr=subprocess.PIPE, text=True)
        line = server.stderr.readline()
        found = re.search(r"http://127\.0\.0\.1:(\d+)/v2/", line)
        if not found:
            print("the server did not start: " + line)
            return 1
        base = "http://127.0.0.1:%s/v2" % found.group(1)

        profile = os.path.join(work, "profile")
        subprocess.run([cli, "office-setup", "--profile", profile, "--url", base], check=True)

        path = os.path.join(work, "damage.docx")
        with zipfile.ZipFile(path, "w") as z:
            for name, text in docx(PARAGRAPHS).items():
                z.writestr(name, text)

        pipe = "lumek_proofread_%d" % os.getpid()
        office = subprocess.Popen([SOFFICE, "--headless", "--invisible", "--norestore", "--nologo",
                                   "-env:UserInstallation=" + uno.systemPathToFileUrl(profile),
                                   "--accept=pipe,name=%s;urp;" % pipe],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        context = None
        for _ in range(240):
            try:
                context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                time.sleep(0.25)
        if context is None:
            print("the office did not answer")
            return 1
        smgr = context.ServiceManager
        desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        hidden = PropertyValue()
        hidden.Name, hidden.Value = "Hidden", True
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (hidden,))
        iterator = smgr.createInstanceWithContext("com.sun.star.linguistic2.ProofreadingIterator", context)
        proofreading = uno.getConstantByName("com.sun.star.text.TextMarkupType.PROOFREADING")
        flat = doc.getFlatParagraphIterator(proofreading, True)
        locale = Locale("ru", "RU", "")
        failures = 0
        seen = 0
        paragraph = flat.getFirstPara()
        while paragraph is not None:
            text = paragraph.getText()
            result = iterator.checkSentenceAtPosition(doc, paragraph, text, locale, 0, utf16_length(text), 0)
            office_errors = sorted((e.nErrorStart, e.nErrorLength, e.aShortComment, e.aFullComment,
                                    e.aSuggestions[0] if e.aSuggestions else "") for e in result.aErrors)
            expected = server_matches(base, text)
            print("%r: office %s, server %s" % (text, [e[:2] for e in office_errors], [m[:2] for m in expected]))
            if office_errors != expected:
                print("  differ:\n  office %r\n  server %r" % (office_errors, expected))
                failures += 1
            seen += bool(expected)
            paragraph = flat.getParaAfter(paragraph)
        doc.close(True)
        try:
            desktop.terminate()
        except Exception:
            pass
        if seen < 4:
            print("too few paragraphs with matches: %d" % seen)
            return 1
        return 1 if failures else 0
    finally:
        for process in (office, server):
            if process is None:
                continue
            if process is office:
                try:
                    process.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
            else:
                process.send_signal(signal.SIGTERM)
                process.wait(timeout=30)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
