#!/usr/bin/env bash
# Start-up: one line through `lumek-cli lines` and `lumek-cli check` with
# the shipped lists and a warm automaton cache, against hunspell (Debian's
# hunspell with hunspell-ru) on one word; the first run after the lists
# changed (an empty cache: compiling and writing it), through `lines` and
# `check`; the same without the cache; and with --deep. Medians of RUNS alternating runs, peak memory
# (bench/measure.py).
#
#   bench/startup_bench.sh [BUILD_DIR [RUNS [OLD_LUMEK_CLI]]]
#
# OLD_LUMEK_CLI, when given, runs one line through `lines` too (an older
# build, for the before and after).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-9}
old=${3:-}
cli="$build/bin/lumek-cli"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export XDG_CACHE_HOME="$data/cache"
printf '%s\n' 'Мы пришли в Масву вечером.' > "$data/line.txt"
printf '%s\n' 'Масву' > "$data/word.txt"
"$cli" lines < "$data/line.txt" > /dev/null  # the cache warm
args=(hunspell "hunspell -d /usr/share/hunspell/ru_RU -l < $data/word.txt"
      lines "$cli lines < $data/line.txt"
      check "$cli check --quiet --report $data/Report.doc $data/line.txt"
      lines-changed "XDG_CACHE_HOME=@fresh $cli lines < $data/line.txt"
      lines-no-cache "$cli lines --no-cache < $data/line.txt"
      check-changed "XDG_CACHE_HOME=@fresh $cli check --quiet --report $data/Report.doc $data/line.txt"
      check-no-cache "$cli check --no-cache --quiet --report $data/Report.doc $data/line.txt"
      lines-deep "$cli lines --deep < $data/line.txt")
[ -n "$old" ] && args+=(old-lines "$old lines < $data/line.txt" old-lines-deep "$old lines --deep < $data/line.txt")
python3 bench/measure.py "$runs" "${args[@]}"
