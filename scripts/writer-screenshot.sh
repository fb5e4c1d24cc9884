#!/usr/bin/env bash
# Redraws docs/writer-server.png, the README's picture of LibreOffice Writer
# underlining what `lumek-cli serve` finds: the server on a free port of
# 127.0.0.1, a fresh office profile pointed at it by `lumek-cli
# office-setup`, a .docx with known damage opened in Writer (Debian's
# libreoffice-writer) on an Xvfb screen of 1280×800, the automatic check
# on; once the underlines are drawn, the damaged word is right-clicked
# (xdotool) and the screen with its context menu is taken by ImageMagick's
# import. The user's own profile is not touched.
# Writer draws the underlines once the document is open, with no keystroke.
# Usage: scripts/writer-screenshot.sh [BUILD_DIR] [OUT.png]
set -euo pipefail
[ -n "${LUMEK_TRACE:-}" ] && set -x
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
out="${2:-$root/docs/writer-server.png}"
display="${LUMEK_DISPLAY:-:61}"
soffice="$(command -v soffice || echo /usr/lib/libreoffice/program/soffice)"
for tool in Xvfb xdotool import "$soffice"; do
  command -v "$tool" > /dev/null || { echo "writer-screenshot: needs $tool" >&2; exit 2; }
done
work="$(mktemp -d /tmp/lumek-writer-shot.XXXXXX)"
server=""
office=""
xvfb=""
cleanup() {
  if [ -n "$office" ]; then kill -- "-$office" 2> /dev/null || true; fi
  if [ -n "$server" ]; then kill "$server" 2> /dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2> /dev/null || true; fi
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM

# The server; its first line names the port.
XDG_CACHE_HOME="$build/bin/test-cache" "$build/bin/lumek-cli" serve --listen 127.0.0.1:0 --threads 2 \
  2> "$work/server.log" &
server=$!
port=""
for _ in $(seq 200); do
  port="$(sed -n 's|.*http://127\.0\.0\.1:\([0-9]*\)/v2/.*|\1|p' "$work/server.log")"
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { cat "$work/server.log" >&2; exit 1; }

# A fresh profile: the server's settings, then no tip of the day and no
# first-start pages, so that the document alone is on the screen.
profile="$work/profile"
"$build/bin/lumek-cli" office-setup --profile "$profile" --url "http://127.0.0.1:$port/v2"
python3 - "$profile/user/registrymodifications.xcu" << 'EOF'
import sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
extra = "".join(
    '<item oor:path="%s"><prop oor:name="%s" oor:op="fuse"><value>%s</value></prop></item>' % row
    for row in [
        ("/org.openoffice.Office.Common/Misc", "ShowTipOfTheDay", "false"),
        ("/org.openoffice.Office.Common/Misc", "FirstRun", "false"),
        ("/org.openoffice.Setup/Office", "ooSetupInstCompleted", "true"),
        ("/org.openoffice.Setup/Product", "ooSetupLastVersion", "7.4"),
        ("/org.openoffice.Office.Linguistic/SpellChecking", "IsSpellAuto", "true"),
        ("/org.openoffice.Office.Linguistic/GrammarChecking", "IsAutoCheck", "true"),
    ])
open(path, "w", encoding="utf-8").write(text.replace("</oor:items>", extra + "</oor:items>"))
EOF

# The document: three paragraphs in Russian, a lone quotation mark
# (orange), a Latin letter inside a Cyrillic word (red; the office's own
# spelling checker marks it too, and its menu is the one shown there) and a
# digit inside a word (red), in a large type.
python3 - "$work/damage.docx" << 'EOF'
import sys, zipfile
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
rpr = '<w:rPr><w:lang w:val="ru-RU"/><w:sz w:val="40"/></w:rPr>'
paragraphs = ["Кот \" сидел на окне, а пес спал.", "На столе лежала книгa и тетрадь.",
              "Мы пр0шли мимо старого дома."]
body = "".join('<w:p><w:pPr>%s</w:pPr><w:r>%s<w:t xml:space="preserve">%s</w:t></w:r></w:p>' % (rpr, rpr, p)
               for p in paragraphs)
parts = {
    "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
        '</Types>',
    "_rels/.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>'
        '</Relationships>',
    "word/document.xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document %s><w:body>%s</w:body></w:document>' % (W, body),
}
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for name, text in parts.items():
        z.writestr(name, text)
EOF

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
setsid "$soffice" --writer --norestore --nologo --nodefault -env:UserInstallation="file://$profile" \
  "$work/damage.docx" > /dev/null 2>&1 &
office=$!
window=""
for _ in $(seq 1800); do
  kill -0 "$office" 2> /dev/null || { echo "writer-screenshot: the office ended" >&2; exit 1; }
  window="$(xdotool search --name 'damage' 2> /dev/null | tail -1 || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "writer-screenshot: no Writer window" >&2; exit 1; }
# No window manager: the window is placed and sized by hand.
xdotool windowmove "$window" 0 0 windowsize "$window" 1280 800
sleep "${LUMEK_SHOT_WAIT:-8}"
# The pointer on «пр0шли» of the last paragraph (20 pt at 100 %, the
# window at 0,0; LUMEK_CLICK_X/Y for another place), then its context menu
# by the right button.
xdotool mousemove "${LUMEK_CLICK_X:-395}" "${LUMEK_CLICK_Y:-301}"
sleep 0.3
[ -n "${LUMEK_SHOT_BEFORE:-}" ] && import -window root "$LUMEK_SHOT_BEFORE"
xdotool click 3
sleep 1.5
import -window root "$out"
echo "$out"
