#!/usr/bin/env bash
# A picture of the review of a page file as tesseract writes it: the first
# lines of samples/sad.txt drawn on a page image by ImageMagick (a little
# noise and blur), read by tesseract (Russian) to ALTO, the ALTO file
# checked by `lumek-cli check --format json`, the json opened with
# `lumek --review` on an Xvfb screen of 1280×800; F8 pressed STEPS times,
# the window taken by ImageMagick's import. With FIX=1 the current finding's
# first replacement is taken (Alt+1) and saved (Ctrl+S) before the picture,
# so that the status line names the corrected copy.
# Usage: scripts/review-page-screenshot.sh [BUILD_DIR] [OUT.png] [STEPS] [FIX]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
out="$(realpath -m "${2:-$root/docs/review-page.png}")"
steps="${3:-2}"
fix="${4:-0}"
display=":63"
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
tesseract page.png page -l rus alto > /dev/null 2>&1
"$build/bin/lumek-cli" check --quiet --format json --output page.jsonl page.xml || true
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$build/bin/test-cache" \
  QT_QPA_PLATFORM=xcb "$build/bin/lumek" --review "$work/page.jsonl" > /dev/null 2>&1 &
lumek=$!
window=""
for _ in $(seq 100); do
  window="$(xdotool search --name 'находка' 2> /dev/null | head -1 || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "review-page-screenshot: no review window" >&2; exit 1; }
sleep 1
# The pointer over the window gives it the keys (no window manager).
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + 40))
sleep 0.3
for _ in $(seq "$steps"); do xdotool key F8; sleep 0.2; done
if [ "$fix" = 1 ]; then
  xdotool key alt+1; sleep 0.8
  xdotool key ctrl+s; sleep 0.5
fi
sleep 0.7
import -window "$window" "$out"
echo "$out ${WIDTH}x${HEIGHT}"
if [ "$fix" = 1 ]; then
  ls "$work"/page*.xml
  cmp -s page.xml page.corrected.xml && echo "the copy is the same as the page file" || diff <(tr "<" "\n" < page.xml) <(tr "<" "\n" < page.corrected.xml) | head -8 || true
fi
