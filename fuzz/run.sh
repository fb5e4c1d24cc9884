#!/usr/bin/env bash
# Runs every fuzz target for a bounded time: fuzz/run.sh BUILD SECONDS [TARGET...]
# Each target grows its corpus in BUILD/corpus/<target> (started from the
# seeds that fuzz/make_seeds.py builds in BUILD/seeds/<target>) and leaves
# what it finds (crash-*, timeout-*, oom-*, leak-*) in BUILD/artifacts/<target>/,
# its log in BUILD/logs/<target>.log. Exit status 1 when a target found something.
# LUMEK_FUZZ_FLAGS adds libFuzzer flags, e.g. "-fork=1 -ignore_crashes=1
# -ignore_timeouts=1 -ignore_ooms=1" to go on after a finding in long runs.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: fuzz/run.sh BUILD SECONDS [TARGET...]}
seconds=${2:?usage: fuzz/run.sh BUILD SECONDS [TARGET...]}
shift 2
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(line_checker dictionary ini text_source document book deep outputs automaton_cache request_parser ocr)

# The longest input per target: long enough for the formats' structure,
# short enough that the known quadratic output of one long mixed-case word
# (spell/rules.cc) stays within the time limit.
declare -A max_len=([line_checker]=4096 [dictionary]=8192 [ini]=4096 [text_source]=4096 [document]=16384 [book]=16384
                   [deep]=2048 [outputs]=8192 [automaton_cache]=8192 [request_parser]=16384 [ocr]=16384)
# The deep mode's lexicon takes about 1 GB under AddressSanitizer.
declare -A rss_limit=([deep]=3072)

fuzz/make_seeds.py "$build/seeds" "${targets[@]}" || exit 2
# The dictionaries' compiled automata are cached in the scratch folder too,
# never in the user's cache. The targets write their inputs to files: on a disk, rewriting a file
# thousands of times a second waits for writeback, so memory is used when
# there is some.
scratch_root=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_root=/dev/shm
scratch=$(mktemp -d "$scratch_root/lumek-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t" "$build/logs"
  echo "== $t: $seconds s"
  TMPDIR=$scratch XDG_CACHE_HOME=$scratch/cache ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-} \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    /usr/bin/time -f 'cpu_seconds: %U user %S system' -o "$build/logs/$t.time" \
    "$build/bin/${t}_fuzzer" "$build/corpus/$t" "$build/seeds/$t" \
      -max_total_time="$seconds" -max_len="${max_len[$t]}" -timeout=10 -rss_limit_mb="${rss_limit[$t]:-2048}" \
      -artifact_prefix="$build/artifacts/$t/" -print_final_stats=1 ${LUMEK_FUZZ_FLAGS:-} \
      > "$build/logs/$t.log" 2>&1
  rc=$?
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|Done)' "$build/logs/$t.log" | tr '\n' ' '
  cat "$build/logs/$t.time"
  if [ $rc -ne 0 ]; then
    echo "$t found a fault (exit $rc); see $build/logs/$t.log and $build/artifacts/$t/"
    grep -E 'ERROR|SUMMARY|property broken' "$build/logs/$t.log" | head -5
    status=1
  fi
done
exit $status
