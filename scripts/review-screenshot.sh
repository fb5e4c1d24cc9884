#!/usr/bin/env bash
# Redraws docs/review.png, the README's picture of the review window:
# samples/sad.txt checked by `lumek-cli check --format json`, opened with
# `lumek --review` on an Xvfb screen of 1280×800, two findings on (F8), and
# the window taken by ImageMagick's import. SCALE is QT_SCALE_FACTOR (1.5
# for 150 %); SCREEN, when given, also gets the whole screen.
# Usage: scripts/review-screenshot.sh [BUILD_DIR] [OUT.png] [SCALE] [SCREEN.png]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
out="${2:-$root/docs/review.png}"
scale="${3:-1}"
screen="${4:-}"
display=":57"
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
cp "$root/samples/sad.txt" "$work/"
(cd "$work" && "$build/bin/lumek-cli" check --quiet --format json --output sad.jsonl sad.txt)
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$build/bin/test-cache" \
  QT_SCALE_FACTOR="$scale" QT_QPA_PLATFORM=xcb "$build/bin/lumek" --review "$work/sad.jsonl" > /dev/null 2>&1 &
lumek=$!
window=""
for _ in $(seq 100); do
  window="$(xdotool search --name 'находка' 2> /dev/null | head -1 || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "review-screenshot: no review window" >&2; exit 1; }
sleep 1
# The pointer over the window gives it the keys (no window manager).
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + 40))
sleep 0.3
xdotool key F8 F8
sleep 0.7
import -window "$window" "$out"
[ -n "$screen" ] && import -window root "$screen"
echo "$out"
