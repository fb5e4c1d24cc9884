#!/usr/bin/env bash
# A book of recognised pages against its plain text: 500 ALTO pages (the
# committed tesseract readings of tests/data/ocr, repeated) checked with
# --book, and tesseract's own text of the same pages checked with
# --paragraphs blank; the best of seven runs each and their ratio.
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
best() {
  local best=""
  for _ in 1 2 3 4 5 6 7; do
    local start end
    start=$(date +%s.%N)
    "$bin/lumek-cli" check --format json --output /dev/null --report /dev/null "$@" > /dev/null
    end=$(date +%s.%N)
    best=$(python3 -c "import sys; a=float(sys.argv[1]); b=sys.argv[2]; print(a if b=='' or a<float(b) else b)" \
      "$(python3 -c "print($end - $start)")" "$best")
  done
  echo "$best"
}
alto=$(best --book "$work/book")
text=$(best --paragraphs blank "$work/book.txt")
python3 -c "
alto, text = $alto, $text
print(f'$pages ALTO pages (--book): {alto:.3f} s; their text (--paragraphs blank): {text:.3f} s; ratio {alto / text:.2f}')"
