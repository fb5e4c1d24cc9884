#!/usr/bin/env bash
# The whole-run benchmark: `lumek-cli check` at level 4 ("Расширенная") with
# every word list on, against `grep -c -F -f` with all the pattern entries
# as the anchor for pure multi-pattern search, on the same generated corpus.
#
#   bench/run_bench.sh [BUILD_DIR [MEGABYTES [RUNS]]]     (make bench runs it)
#
# The corpus (about MEGABYTES MB of Russian-like Windows-1251 paragraphs) and
# the dictionaries (20,000 main entries and the four smaller lists) come
# from lumek-bench-gen with a fixed seed, so every run reads the same bytes.
# Each program runs RUNS times under /usr/bin/time -v, taking turns; the
# fastest run of each counts. Prints MB/s of both, the ratio of their times and the peak
# memory. LUMEK_BENCH_DATA sets where the generated files go.
set -euo pipefail

build=${1:-build}
megabytes=${2:-50}
runs=${3:-3}
seed=20240611
bin="$build/bin"
data=${LUMEK_BENCH_DATA:-$build/bench-data}

for tool in "$bin/lumek-cli" "$bin/lumek-bench-gen" /usr/bin/time; do
  if [ ! -x "$tool" ]; then
    echo "run_bench.sh: $tool is missing (build first: make build)" >&2
    exit 1
  fi
done
if ! "$bin/lumek-cli" check --help >/dev/null 2>&1; then
  echo "run_bench.sh: this lumek-cli has no 'check' command yet" >&2
  exit 1
fi

# Generate once per size and seed.
stamp="$megabytes $seed"
if [ ! -f "$data/stamp" ] || [ "$(cat "$data/stamp")" != "$stamp" ]; then
  echo "Generating ${megabytes} MB of text and the dictionaries in $data ..."
  rm -rf "$data"
  "$bin/lumek-bench-gen" "$data" "$megabytes" "$seed"
  echo "$stamp" > "$data/stamp"
fi
corpus="$data/corpus.txt"
bytes=$(stat -c %s "$corpus")
cat "$corpus" "$data/patterns.txt" "$data"/dict/*.dic > /dev/null  # into the page cache

# once MAX_STATUS COMMAND...: runs the command once under /usr/bin/time -v;
# prints its wall time (s), user+system time (s) and peak memory (kB). An
# exit status above MAX_STATUS stops the benchmark.
log=$(mktemp)
out=$(mktemp)  # not /dev/null: grep stops at its first match when it sees that
trap 'rm -f "$log" "$out"' EXIT
once() {
  local max_status=$1 status=0
  shift
  /usr/bin/time -v -o "$log" "$@" > "$out" || status=$?
  if [ "$status" -gt "$max_status" ]; then
    echo "run_bench.sh: $1 failed with status $status" >&2
    exit 1
  fi
  awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (k = 1; k <= n; k++) s = s * 60 + t[k]; wall = s }
              /User time/ { user = $2 } /System time/ { sys = $2 } /Maximum resident set size/ { rss = $2 }
              END { print wall, user + sys, rss }' "$log"
}

# The two programs take turns, so that both meet the same load on a shared
# machine; the shortest wall time and the shortest processor time of each
# count (a run on two cores spends more processor time than wall time),
# and the largest peak memory.
best() {  # best "wall cpu rss" "wall cpu rss"
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " ");
    if (x[1] == "") { print b; exit }
    w = x[1] < y[1] ? x[1] : y[1]; c = x[2] < y[2] ? x[2] : y[2]; r = x[3] > y[3] ? x[3] : y[3]
    print w, c, r }'
}
grep_best=""
lumek_best=""
for ((i = 0; i < runs; i++)); do
  # grep -c exits with 1 when no line matches: not a failure here.
  grep_best=$(best "$grep_best" "$(once 1 env LC_ALL=C grep -c -F -f "$data/patterns.txt" "$corpus")")
  lumek_best=$(best "$lumek_best" "$(once 0 "$bin/lumek-cli" check --quiet --dict-dir "$data/dict" \
    --report "$data/Report.doc" --set rbAdv=1 --set cbRepDicTire=1 --set cbRepDicLike=1 \
    --set cbRepDicLat=1 --set cbRepDicLatRim=1 --set cbRepDicBig=1 --set cbRepDicOne=1 "$corpus")")
done
read -r grep_wall grep_cpu grep_peak <<< "$grep_best"
read -r lumek_wall lumek_cpu lumek_peak <<< "$lumek_best"

patterns=$(wc -l < "$data/patterns.txt")
awk -v bytes="$bytes" -v patterns="$patterns" -v runs="$runs" \
    -v gw="$grep_wall" -v gc="$grep_cpu" -v gp="$grep_peak" \
    -v lw="$lumek_wall" -v lc="$lumek_cpu" -v lp="$lumek_peak" 'BEGIN {
  mb = bytes / 1e6
  printf "corpus: %.1f MB, %d pattern entries; fastest of %d runs\n", mb, patterns, runs
  printf "%-34s %8s %9s %8s %9s %10s\n", "", "wall s", "wall MB/s", "cpu s", "cpu MB/s", "peak MB"
  printf "%-34s %8.2f %9.1f %8.2f %9.1f %10.1f\n", "grep -c -F -f patterns", gw, mb / gw, gc, mb / gc, gp / 1024
  printf "%-34s %8.2f %9.1f %8.2f %9.1f %10.1f\n", "lumek-cli check, level 4, lists on", lw, mb / lw, lc, mb / lc, lp / 1024
  printf "ratio lumek-cli / grep: %.2f (wall), %.2f (cpu)\n", lw / gw, lc / gc
}'
