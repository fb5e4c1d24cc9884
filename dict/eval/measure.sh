#!/usr/bin/env bash
# Builds the evaluation sets and measures the shipped dictionaries on them.
# Usage: dict/eval/measure.sh [BUILD_DIR]   (or `make measure-dictionaries`)
# Environment: LUMEK_EVAL_PARAGRAPHS (test paragraphs, default 800),
# LUMEK_EVAL_DEV_PARAGRAPHS (dev paragraphs for tuning, default 400: the
# generator skips as many, see its --skip-dev),
# LUMEK_EVAL_SPLIT (test or dev; default test, the held-out split).
# Derived data lands in dict/eval/.work (ignored by git); images and OCR text
# are kept there and reused when the paragraphs are unchanged.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
work="$root/dict/eval/.work"
split="${LUMEK_EVAL_SPLIT:-test}"
if [ "$split" = test ]; then count="${LUMEK_EVAL_PARAGRAPHS:-800}"; else count="${LUMEK_EVAL_DEV_PARAGRAPHS:-400}"; fi

"$root/scripts/install-dict-deps.sh"
python3 "$root/dict/eval/corpus.py" "$work/corpus" >/dev/null

sets="$work/$split-$count"
mkdir -p "$sets"
head -n "$count" "$work/corpus/$split.txt" > "$sets/clean.new"
if ! cmp -s "$sets/clean.new" "$sets/clean.txt"; then
  rm -rf "$sets/img0" "$sets/img1" "$sets/img2" "$sets"/ocr*.txt
  mv "$sets/clean.new" "$sets/clean.txt"
else
  rm "$sets/clean.new"
fi
python3 "$root/dict/eval/typos.py" "$sets/clean.txt" "$sets/typos.txt"
for level in 0 1 2; do
  if [ ! -s "$sets/ocr$level.txt" ]; then
    echo "Rendering and reading damage level $level ($count paragraphs)..." >&2
    /usr/bin/python3 "$root/dict/eval/render.py" "$sets/clean.txt" "$level" "$sets/img$level"
    python3 "$root/dict/eval/ocr.py" "$sets/img$level/list.txt" "$sets/ocr$level.txt" "$(nproc)"
  fi
done

if [ ! -x "$build/bin/lumek-cli" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target lumek-cli lumek_dictionaries >/dev/null
python3 "$root/dict/eval/score.py" "$build/bin/lumek-cli" "$build/bin" "$sets" | tee "$work/results-$split.md"
