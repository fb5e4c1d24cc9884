#!/usr/bin/env bash
# A book of recognised pages against its plain text: 500 ALTO pages (the
# committed tesseract readings of tests/data/ocr, repeated) checked with
# --book, and tesseract's own text of the same pages checked with
# --paragraphs blank; the best and the median of seven runs each and their
# ratios.
#
#   bench/ocr_book_bench.sh [BIN_DIR] [PAGES]   (BIN_DIR default build/bin)
set -euo pipefail
bin=${1:-build/bin}
pages=${2:-500}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/book"
: > "$work/book.txt"
for ((i = 0; i < pages; i++)); do
  n=$(printf '%03d' $((i % 3 + 1)))
  cp "$here/tests/data/ocr/$n.xml" "$work/book/page$i.xml"
  cat "$here/tests/data/ocr/$n.txt" >> "$work/book.txt"
  printf '\n' >> "$work/book.txt"
done
[ -x "$bin/lumek-cli" ] || { echo "ocr_book_bench.sh: no $bin/lumek-cli" >&2; exit 2; }
times() {
  for _ in 1 2 3 4 5 6 7; do
    local start end
    start=$(date +%s.%N)
    "$bin/lumek-cli" check --format json --output /dev/null --report /dev/null "$@" > /dev/null || exit 1
    end=$(date +%s.%N)
    python3 -c "print($end - $start)"
  done | tr '\n' ' '
}
alto=$(times --book "$work/book")
text=$(times --paragraphs blank "$work/book.txt")
python3 -c "
import statistics
alto = [float(t) for t in '$alto'.split()]
text = [float(t) for t in '$text'.split()]
print(f'$pages ALTO pages (--book): best {min(alto):.3f} s, median {statistics.median(alto):.3f} s; '
      f'their text (--paragraphs blank): best {min(text):.3f} s, median {statistics.median(text):.3f} s; '
      f'ratio best {min(alto) / min(text):.2f}, median {statistics.median(alto) / statistics.median(text):.2f}')"
