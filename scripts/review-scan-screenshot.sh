#!/usr/bin/env bash
# Redraws docs/review-scan.png, the README's picture of a finding beside its
# scanned word: the first lines of samples/sad.txt drawn on a page image by
# ImageMagick (a little noise and blur), read by tesseract (Russian) to hOCR,
# each hOCR line made a line of a text file, that file checked by
# `lumek-cli check --format json`, each finding given the page image and
# the box of the hOCR words it covers (their lowest confidence), and the
# json opened with `lumek --review` on an Xvfb screen of 1280×800; F8
# pressed STEPS times, the window taken by ImageMagick's import. SCALE is
# QT_SCALE_FACTOR (1.5 for 150 %).
# Usage: scripts/review-scan-screenshot.sh [BUILD_DIR] [OUT.png] [SCALE] [STEPS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
out="$(realpath -m "${2:-$root/docs/review-scan.png}")"
scale="${3:-1}"
steps="${4:-3}"
display=":58"
work="$(mktemp -d)"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
lumek=""
cleanup() {
  [ -n "$lumek" ] && kill "$lumek" 2> /dev/null
  kill "$xvfb" 2> /dev/null
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
head -10 "$root/samples/sad.txt" | iconv -f WINDOWS-1251 -t UTF-8 | tr -d '\r' > drawn.txt
convert -size 1700x760 xc:white -font DejaVu-Serif -pointsize 30 -fill black -interline-spacing 12 \
  -annotate +80+90 "$(cat drawn.txt)" -attenuate 0.3 +noise Gaussian -blur 0x0.6 \
  -colorspace Gray -depth 8 page.png
tesseract page.png page -l rus hocr > /dev/null 2>&1
# The hOCR's lines as a text, and each finding of it placed on the page.
python3 - page.hocr page.txt words.json << 'EOF'
import html.parser, json, sys
class Words(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.lines, self.stack, self.word = [], [], None
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        cls, title = a.get('class', ''), a.get('title', '')
        self.stack.append(cls)
        if cls in ('ocr_line', 'ocr_header', 'ocr_caption', 'ocr_textfloat'):
            self.lines.append([])
        elif cls == 'ocrx_word':
            props = dict(p.strip().split(' ', 1) for p in title.split(';') if ' ' in p.strip())
            self.word = {'bbox': [int(v) for v in props['bbox'].split()],
                         'conf': float(props.get('x_wconf', 100)) / 100, 'text': ''}
    def handle_endtag(self, tag):
        cls = self.stack.pop() if self.stack else ''
        if cls == 'ocrx_word' and self.word is not None:
            self.lines[-1].append(self.word)
            self.word = None
    def handle_data(self, data):
        if self.word is not None:
            self.word['text'] += data
p = Words()
p.feed(open(sys.argv[1], encoding='utf-8').read())
lines = [l for l in p.lines if l]
with open(sys.argv[2], 'w', encoding='utf-8') as text:
    for l in lines:
        column = 1
        for w in l:
            w['column'] = column
            column += len(w['text']) + 1
        text.write(' '.join(w['text'] for w in l) + '\n')
json.dump(lines, open(sys.argv[3], 'w'))
EOF
"$build/bin/lumek-cli" check --quiet --format json --output found.jsonl page.txt || true
python3 - found.jsonl words.json page.jsonl << 'EOF'
import json, sys
lines = json.load(open(sys.argv[2]))
with open(sys.argv[3], 'w', encoding='utf-8') as out:
    for text in open(sys.argv[1], encoding='utf-8'):
        f = json.loads(text)
        if f.get('type') == 'finding' and 1 <= f['line'] <= len(lines):
            words = lines[f['line'] - 1]
            if f.get('column'):
                start, end = f['column'], f['column'] + f['length']
                words = [w for w in words if w['column'] < end and w['column'] + len(w['text']) > start]
            if words:
                x0 = min(w['bbox'][0] for w in words); y0 = min(w['bbox'][1] for w in words)
                x1 = max(w['bbox'][2] for w in words); y1 = max(w['bbox'][3] for w in words)
                f.update(page=1, image='page.png', box=[x0, y0, x1 - x0, y1 - y0],
                         confidence=min(w['conf'] for w in words))
        out.write(json.dumps(f, ensure_ascii=False) + '\n')
EOF
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$build/bin/test-cache" \
  QT_SCALE_FACTOR="$scale" QT_QPA_PLATFORM=xcb "$build/bin/lumek" --review "$work/page.jsonl" > /dev/null 2>&1 &
lumek=$!
window=""
for _ in $(seq 100); do
  window="$(xdotool search --name 'находка' 2> /dev/null | head -1 || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "review-scan-screenshot: no review window" >&2; exit 1; }
sleep 1
# The pointer over the window gives it the keys (no window manager).
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + 40))
sleep 0.3
for _ in $(seq "$steps"); do xdotool key F8; sleep 0.2; done
sleep 0.7
import -window "$window" "$out"
echo "$out ${WIDTH}x${HEIGHT}"
