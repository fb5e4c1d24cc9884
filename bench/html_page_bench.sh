#!/usr/bin/env bash
# How soon a book's html page opens: `lumek-cli check --format html` on
# MEGABYTES MB of generated text (lumek-bench-gen), then headless chromium
# on the page: the time to its load event (a frame that shows the page and
# notes when it has loaded, read back with --dump-dom) and the wall time of
# a screenshot (load and first paint, the browser's start included), each
# beside the same for an empty page. Twice: with the generator's own
# dictionaries, and with the shipped ones (which find far more in its text).
#
#   bench/html_page_bench.sh [BUILD_DIR [MEGABYTES [RUNS]]]
set -euo pipefail

build=${1:-build}
megabytes=${2:-5}
runs=${3:-3}
bin="$build/bin"
data=${LUMEK_BENCH_DATA:-$build/bench-html}
chromium=$(command -v chromium || true)
if [ -z "$chromium" ]; then
  echo "html_page_bench.sh: no chromium (scripts/install-test-deps.sh installs it)" >&2
  exit 1
fi
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
browser=("$chromium" --headless --disable-gpu --disable-dev-shm-usage --no-first-run --user-data-dir="$profile" --hide-scrollbars)
if [ "$(id -u)" -eq 0 ]; then browser+=(--no-sandbox); fi

rm -rf "$data"
"$bin/lumek-bench-gen" "$data" "$megabytes" 20240611 >/dev/null
printf '<!DOCTYPE html><html><head><meta charset="utf-8"><title>-</title></head><body>-</body></html>\n' \
  > "$data/empty.html"

# The fastest and the median of the runs: "FASTEST/MEDIAN".
fastest() { sort -n | awk '{ v[NR] = $1 } END { printf "%s/%s", v[1], v[int((NR + 1) / 2)] }'; }
load_time() {  # PAGE: milliseconds from the frame's start to the page's load
  printf '<!DOCTYPE html><html><body><iframe src="%s" onload="document.body.dataset.ms = Math.round(performance.now())"></iframe></body></html>\n' \
    "$(basename "$1")" > "$data/frame.html"
  for _ in $(seq "$runs"); do
    "${browser[@]}" --dump-dom "file://$(realpath "$data/frame.html")" 2>/dev/null |
      grep -o 'data-ms="[0-9]*"' | grep -o '[0-9]*'
  done | fastest
}
shot_time() {  # PAGE: seconds of a whole screenshot run
  for _ in $(seq "$runs"); do
    /usr/bin/time -f %e "${browser[@]}" --window-size=1200,1600 --screenshot="$data/shot.png" \
      "file://$(realpath "$1")" 2>&1 >/dev/null | tail -1
  done | fastest
}

echo "fastest/median of $runs runs"
echo "empty page: load $(load_time "$data/empty.html") ms, screenshot $(shot_time "$data/empty.html") s"
for dicts in generated shipped; do
  args=()
  if [ "$dicts" = generated ]; then args=(--dict-dir "$data/dict"); fi
  page="$data/book-$dicts.html"
  "$bin/lumek-cli" check --quiet "${args[@]}" --format html --output "$page" "$data/corpus.txt"
  marks=$(grep -o '<mark ' "$page" | wc -l)
  size=$(du -m "$page" | cut -f1)
  echo "$megabytes MB text, $dicts dictionaries: $marks findings, page $size MB:" \
    "load $(load_time "$page") ms, screenshot $(shot_time "$page") s"
done
