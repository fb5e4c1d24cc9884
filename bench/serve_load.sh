#!/usr/bin/env bash
# The check server under load: COUNT distinct paragraphs of about 1,000
# characters (bench/serve_paragraphs.py), posted by wrk (Debian's wrk, with
# bench/serve_load.lua feeding the distinct bodies) from CLIENTS concurrent
# keep-alive connections on 127.0.0.1 for SECONDS, to `lumek-cli serve
# --deep --threads THREADS`; wrk's latency percentiles and throughput, the
# server's resident memory after the first 1,000 answers and at the end,
# its processor time per request,
# and beside it the same paragraphs through `lumek-cli check --deep` in one
# process (the engine's own cost). A benchmark, not a test.
#
# The sentences come from dict/eval/corpus.py's prose (Russian Debian
# documentation, made in BUILD_DIR/bench-prose when its packages are
# installed; LUMEK_BENCH_PROSE names other files), else from the samples.
#
#   bench/serve_load.sh [BUILD_DIR [SECONDS [COUNT [CLIENTS [THREADS]]]]]
#
# LUMEK_SERVE_OPTIONS adds options to the server's (--no-caches: every
# lexicon answer asked anew); LUMEK_SERVER_CPUS (a taskset list, 0-3)
# keeps the server on those cores and wrk off them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-20}
count=${3:-10000}
clients=${4:-16}
threads=${5:-4}
cli="$build/bin/lumek-cli"
command -v wrk > /dev/null || { echo "serve_load.sh: needs wrk (apt-get install wrk)" >&2; exit 2; }
work=$(mktemp -d /tmp/lumek-serve-load.XXXXXX)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2> /dev/null || true; wait "$server_pid" 2> /dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
# The compiled automata in a cache of the benchmark's own (an absolute
# path: a relative one is not taken), so that other runs on the machine
# neither fill it nor empty it.
mkdir -p "$build/bench-cache"
XDG_CACHE_HOME="$(cd "$build/bench-cache" && pwd)"
export XDG_CACHE_HOME

prose=${LUMEK_BENCH_PROSE:-}
if [ -z "$prose" ]; then
  corpus="$build/bench-prose/corpus"
  [ -s "$corpus/dev.txt" ] || python3 dict/eval/corpus.py "$corpus" > /dev/null 2>&1 || true
  [ -s "$corpus/dev.txt" ] && prose="$corpus/dev.txt $corpus/test.txt"
fi
# shellcheck disable=SC2086
bench/serve_paragraphs.py "$count" "$work" $prose
echo "paragraphs_from ${prose:-samples}"
# The server on a free port; its first line says which.
pin_server=() pin_load=()
if [ -n "${LUMEK_SERVER_CPUS:-}" ]; then
  pin_server=(taskset -c "$LUMEK_SERVER_CPUS")
  # wrk on the other cores.
  others=$(python3 -c 'import os, sys
mine = set()
for part in sys.argv[1].split(","):
    a, _, b = part.partition("-")
    mine.update(range(int(a), int(b or a) + 1))
print(",".join(str(c) for c in sorted(os.sched_getaffinity(0) - mine)))' "$LUMEK_SERVER_CPUS")
  [ -n "$others" ] && pin_load=(taskset -c "$others")
fi
# shellcheck disable=SC2086
"${pin_server[@]}" "$cli" serve --listen 127.0.0.1:0 --deep --threads "$threads" ${LUMEK_SERVE_OPTIONS:-} \
  > /dev/null 2> "$work/server.log" &
server_pid=$!
port=""
for _ in $(seq 1 200); do
  port=$(sed -n 's|.*http://127\.0\.0\.1:\([0-9]*\)/v2/.*|\1|p' "$work/server.log")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { cat "$work/server.log" >&2; exit 1; }

# The server's processor time (user + system, in clock ticks) before and
# after the load: its cost per request, which other work on the machine
# does not lengthen as it does the latencies.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$server_pid/stat"; }
cpu_before=$(cpu_ticks)
LUMEK_BODIES="$work/bodies.txt" LUMEK_THREADS=4 LUMEK_FIRST=1000 LUMEK_SERVER_PID=$server_pid \
LUMEK_RSS_FILE="$work/rss_first" \
  "${pin_load[@]}" wrk -t4 -c"$clients" -d"${seconds}s" --timeout 10s -s bench/serve_load.lua "http://127.0.0.1:$port" \
  > "$work/wrk.out"
rss_end=$(awk '/^VmRSS/ {print $2}' "/proc/$server_pid/status")
cpu_after=$(cpu_ticks)
sed -n '/^p50_ms/,$p' "$work/wrk.out"
awk -v a="$cpu_before" -v b="$cpu_after" -v hz="$(getconf CLK_TCK)" '/^requests/ { n = $2 }
  END { if (n > 0) printf "server_cpu_ms_per_request %.3f\n", (b - a) * 1000 / hz / n }' "$work/wrk.out"
rss_first=$(cat "$work/rss_first" 2> /dev/null || echo 0)
echo "rss_after_first_1000_kb $rss_first"
echo "rss_end_kb $rss_end"
awk -v a="$rss_first" -v b="$rss_end" 'BEGIN { if (a > 0) printf "rss_growth_percent %.1f\n", (b - a) * 100 / a }'
echo "server_threads $threads clients $clients paragraphs $count options ${LUMEK_SERVE_OPTIONS:-none} cpus ${LUMEK_SERVER_CPUS:-any}"
echo "load_average $(cut -d' ' -f1-3 /proc/loadavg)"

# The same paragraphs in one process: the engine's own cost.
start=$(date +%s.%N)
"$cli" check --deep --quiet --format json --output "$work/check.json" --report "$work/report.doc" "$work/paragraphs.txt"
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" -v n="$count" \
  'BEGIN { printf "check_one_process_seconds %.3f\ncheck_one_process_per_second %.1f\ncheck_ms_per_paragraph %.3f\n", e - s, n / (e - s), (e - s) * 1000 / n }'
