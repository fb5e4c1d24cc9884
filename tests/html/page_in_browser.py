#!/usr/bin/env python3
"""The html page in a real browser: headless chromium reads each page and
gives back its DOM, in which every finding of the json output of the same
run must be marked at its place (line, column, length, kind) and carry its
text; a screenshot and a printed page go to the output folder. Many files:
a page each and an index linking them. Exits 77 (skipped) without chromium.

usage: page_in_browser.py CLI OUTDIR [--generator GEN] INPUT...
"""
import argparse
import html.parser
import json
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def browser():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


def browser_command(chromium, profile):
    # A container's small /dev/shm would crash a big page's renderer.
    command = [chromium, "--headless", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
               "--user-data-dir=" + profile, "--hide-scrollbars", "--font-render-hinting=none"]
    # The sandbox cannot start as root; elsewhere it stays on.
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    return command


def run_browser(command, *args):
    result = subprocess.run(command + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    if result.returncode != 0:
        sys.exit("chromium failed: " + result.stderr.decode(errors="replace")[-2000:])
    return result.stdout


class Marks(html.parser.HTMLParser):
    """The marks of the page's text as the DOM holds them: for each, its
    attributes and where its text stands in its line's text, in code points."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.marks = []
        self.lines = []  # the data-n of every line, in order
        self.line = None  # the line being read
        self.in_text = False  # inside the line's text span
        self.depth = 0  # elements open inside the text span
        self.column = 0  # code points of the line's text so far
        self.mark = None
        self.whole = None  # a mark about the whole line, after the text
        self.list_items = 0
        self.list_mislinked = []
        self.ids = set()
        self.duplicate_ids = []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            if a["id"] in self.ids:
                self.duplicate_ids.append(a["id"])
            self.ids.add(a["id"])
        classes = (a.get("class") or "").split()
        if tag == "a" and (a.get("id") or "").startswith("n"):
            # The list's entry for finding K links its mark.
            self.list_items += 1
            if a.get("href") != "#f" + a["id"][1:]:
                self.list_mislinked.append(a["id"])
        if tag == "div" and "l" in classes:
            self.line = int(a["data-n"])
            self.lines.append(self.line)
            return
        if self.line is None:
            return
        if tag == "span" and "t" in classes and not self.in_text:
            self.in_text, self.depth, self.column = True, 0, 0
            return
        if self.in_text:
            self.depth += 1
            if tag == "mark":
                self.mark = {"attrs": a, "line": self.line, "start": self.column + 1, "text": ""}
        elif tag == "mark":
            self.whole = {"attrs": a, "line": self.line, "start": None, "text": ""}

    def handle_endtag(self, tag):
        if self.in_text:
            if self.depth == 0 and tag == "span":
                self.in_text = False
                return
            self.depth -= 1
            if tag == "mark" and self.mark is not None:
                self.marks.append(self.mark)
                self.mark = None
        elif tag == "mark" and self.whole is not None:
            self.marks.append(self.whole)
            self.whole = None
        elif tag == "div" and self.line is not None:
            self.line = None

    def handle_data(self, data):
        if self.in_text:
            self.column += len(data)  # Python's str counts code points
            if self.mark is not None:
                self.mark["text"] += data


def parse_errors(path):
    """What the HTML5 parser finds wrong in the page (html5lib's strict
    parse), or None without html5lib."""
    try:
        import html5lib
    except ImportError:
        return None
    with open(path, "rb") as f:
        page = f.read()
    try:
        html5lib.HTMLParser(strict=True, namespaceHTMLElements=False).parse(page)
    except html5lib.html5parser.ParseError as error:
        return str(error)
    return ""


def json_lines(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def as_html_holds(text):
    """The text as the page gives it: what HTML may not hold (a control
    character but the tab, a C1 control, a noncharacter) is U+FFFD."""
    def held(c):
        o = ord(c)
        bad = (o < 0x20 and c not in "\t\n") or 0x7F <= o <= 0x9F or 0xFDD0 <= o <= 0xFDEF or \
            (o & 0xFFFE) == 0xFFFE or 0xD800 <= o <= 0xDFFF
        return "\ufffd" if bad else c
    return "".join(held(c) for c in text)


def check_page(dom, findings, lines_checked, name):
    """Every json finding marked at its place in the DOM, and nothing else."""
    parser = Marks()
    parser.feed(dom.decode("utf-8"))
    problems = []
    if parser.duplicate_ids:
        problems.append("ids more than once: %s" % " ".join(parser.duplicate_ids[:10]))
    if parser.lines != list(range(1, lines_checked + 1)):
        problems.append("the text's lines are not 1..%d" % lines_checked)
    seen = []
    for m in parser.marks:
        a = m["attrs"]
        kinds = (a.get("data-kinds") or a["data-kind"]).split()
        if m["start"] is None:
            place = (m["line"], None, None)
            if "data-column" in a:
                problems.append("line %d: a mark after the text has a column" % m["line"])
        else:
            place = (m["line"], m["start"], len(m["text"]))
            if (int(a["data-line"]), int(a["data-column"]), int(a["data-length"])) != place:
                problems.append("line %d: data %s/%s/%s but found at %s/%s/%s" % (
                    m["line"], a["data-line"], a["data-column"], a["data-length"], *place))
        seen.append((*place, a["data-kind"], tuple(kinds), m["text"] if m["start"] else None,
                     int(a["data-series"])))
        if not a.get("title", "").startswith(next(f["message"] for f in findings if f["kind"] == a["data-kind"])):
            problems.append("line %d: the title does not begin with the message" % m["line"])
    wanted = [(f["line"], f["column"], f["length"], f["kind"], tuple(f["kinds"]),
               as_html_holds(f["fragment"]) if f["column"] else None, f["series"]) for f in findings]
    missing = sorted(set(wanted) - set(seen), key=str)
    extra = sorted(set(seen) - set(wanted), key=str)
    if len(seen) != len(wanted):
        problems.append("%d marks for %d findings" % (len(seen), len(wanted)))
    if parser.list_items != len(wanted):
        problems.append("%d list entries for %d findings" % (parser.list_items, len(wanted)))
    if parser.list_mislinked:
        problems.append("list entries not linking their marks: %s" % " ".join(parser.list_mislinked[:10]))
    for w in missing[:10]:
        problems.append("not marked: %r" % (w,))
    for s in extra[:10]:
        problems.append("marked, not in json: %r" % (s,))
    if problems:
        print("%s:\n  %s" % (name, "\n  ".join(problems)))
        return False
    print("%s: %d findings marked at their places" % (name, len(wanted)))
    return True


def check_one(cli, command, outdir, source, extra_args, label):
    base = os.path.join(outdir, label)
    common = ["check", "--quiet"] + extra_args
    subprocess.run([cli] + common + ["--format", "json", "--output", base + ".jsonl", source], check=True)
    subprocess.run([cli] + common + ["--format", "html", "--output", base + ".html", source], check=True)
    records = json_lines(base + ".jsonl")
    findings = [r for r in records if r["type"] == "finding"]
    summary = next(r for r in records if r["type"] == "summary")
    dom = run_browser(command, "--dump-dom", "file://" + os.path.abspath(base + ".html"))
    good = check_page(dom, findings, summary["lines"], label)
    errors = parse_errors(base + ".html")
    if errors is None:
        print("%s: not parsed as HTML5 (no python3-html5lib)" % label)
    elif errors:
        print("%s: HTML5 parse error: %s" % (label, errors))
        good = False
    return base, good


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("outdir")
    parser.add_argument("--generator", help="makes the large text (its folder, megabytes)")
    parser.add_argument("--megabytes", type=int, default=5)
    parser.add_argument("inputs", nargs="+")
    args = parser.parse_args()
    chromium = browser()
    if chromium is None:
        print("skipped: no chromium (scripts/install-test-deps.sh installs it)")
        return SKIP
    os.makedirs(args.outdir, exist_ok=True)
    profile = tempfile.mkdtemp(prefix="lumek-chromium-")
    command = browser_command(chromium, profile)
    ok = True
    try:
        first = None
        for i, source in enumerate(args.inputs):
            label = "%d-%s" % (i, os.path.basename(source))
            base, good = check_one(args.cli, command, args.outdir, source, [], label)
            ok = ok and good
            first = first or base
        # What a person sees and prints of the first page.
        url = "file://" + os.path.abspath(first + ".html")
        run_browser(command, "--window-size=1200,1600", "--screenshot=" + os.path.abspath(first + ".png"), url)
        run_browser(command, "--no-pdf-header-footer", "--print-to-pdf=" + os.path.abspath(first + ".pdf"), url)
        for made in (first + ".png", first + ".pdf"):
            if not os.path.getsize(made) > 1000:
                print("%s is empty" % made)
                ok = False
        # Many files: a page each and the index linking them.
        reports = os.path.join(args.outdir, "many")
        shutil.rmtree(reports, ignore_errors=True)
        subprocess.run([args.cli, "check", "--quiet", "--format", "html", "--report-dir", reports, "--output",
                        os.path.join(args.outdir, "many-index.html")] + args.inputs[:2], check=True)
        index = run_browser(command, "--dump-dom", "file://" + os.path.abspath(os.path.join(reports, "index.html")))
        for source in args.inputs[:2]:
            page = os.path.basename(source) + ".html"
            if ('href="%s"' % page) not in index.decode() or not os.path.exists(os.path.join(reports, page)):
                print("the index does not link %s" % page)
                ok = False
        if args.generator:
            big = os.path.join(args.outdir, "generated")
            subprocess.run([args.generator, big, str(args.megabytes)], check=True, stdout=subprocess.DEVNULL)
            _, good = check_one(args.cli, command, args.outdir, os.path.join(big, "corpus.txt"),
                                ["--dict-dir", os.path.join(big, "dict")], "generated-%dmb" % args.megabytes)
            ok = ok and good
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
