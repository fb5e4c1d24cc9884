#!/usr/bin/env bash
# Runs the line checker on the bundled sample and shows its findings as UTF-8.
set -euo pipefail
build=${1:-build}
cli="$build/bin/lumek-cli"
sample=samples/sad.txt
echo "== lumek-cli lines --level 3 < $sample (RESULT, problems, context) =="
"$cli" lines --level 3 < "$sample" | iconv -f CP1251 -t UTF-8
