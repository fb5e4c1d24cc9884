#!/usr/bin/env bash
# Many files: `lumek-cli check --jobs N --report-dir` at level 4 with every
# word list on, on 16 files of 5 MB and on 2 files of 40 MB of real Russian
# prose, pinned to the CPUs LUMEK_BENCH_CPUS names (0-5), against an older
# build's `--jobs 1` (or this build's when none is given). Medians of RUNS
# alternating runs (bench/measure.py); then the speed-up of each N, the
# older run's median wall time over N's, with the least and greatest of
# one round.
#
#   bench/scaling_bench.sh [BUILD_DIR [RUNS [OLD_LUMEK_CLI [JOBS...]]]]
#
# JOBS are the values of N (1 2 4 6). The prose is whole_run_bench.sh's
# (dict/eval/corpus.py's output, or the Windows-1251 text
# LUMEK_BENCH_PROSE names); the compiled automata are cached in the data
# folder's cache/ and warm before the first timed run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-9}
old=${3:-}
shift $(( $# < 3 ? $# : 3 ))
jobs=("$@")
[ ${#jobs[@]} -gt 0 ] || jobs=(1 2 4 6)
cpus=${LUMEK_BENCH_CPUS:-0-5}
cli="$build/bin/lumek-cli"
[ -n "$old" ] || old="$cli"
data=${LUMEK_BENCH_DATA:-$build/bench-prose}
mkdir -p "$data/many16" "$data/many2" "$data/reports"
export XDG_CACHE_HOME="$data/cache"

prose=${LUMEK_BENCH_PROSE:-}
if [ -z "$prose" ]; then
  if [ ! -s "$data/corpus/dev.txt" ]; then
    python3 dict/eval/corpus.py "$data/corpus" > /dev/null
  fi
  prose="$data/prose.txt"
  cat "$data/corpus/dev.txt" "$data/corpus/test.txt" > "$prose"
fi
# Files of whole lines, each the prose repeated to its size.
python3 - "$prose" "$data" <<'PY'
import os, sys
prose, data = sys.argv[1], sys.argv[2]
text = open(prose, "rb").read()
if not text.endswith(b"\n"):
    text += b"\n"
def make(path, size):
    with open(path, "wb") as out:
        written = 0
        while written < size:
            out.write(text)
            written += len(text)
for k in range(16):
    make(os.path.join(data, "many16", "f%02d.txt" % (k + 1)), 5000000)
for k in range(2):
    make(os.path.join(data, "many2", "f%02d.txt" % (k + 1)), 40000000)
PY

lists="--set rbAdv=1 --set cbRepDicTire=1 --set cbRepDicLike=1 --set cbRepDicLat=1 --set cbRepDicLatRim=1 \
--set cbRepDicBig=1 --set cbRepDicOne=1"
for set in many16 many2; do
  files=$(ls "$data/$set"/*.txt | tr '\n' ' ')
  run() {  # run BINARY N
    echo "taskset -c $cpus $1 check --quiet --jobs $2 --report-dir $data/reports $lists $files"
  }
  $(run "$old" 1) > /dev/null  # the caches warm
  $(run "$cli" 1) > /dev/null
  echo "== $set: $(ls "$data/$set" | wc -l) files of $(stat -c %s "$data/$set/f01.txt") bytes, CPUs $cpus"
  args=(old-1 "$(run "$old" 1)")
  for n in "${jobs[@]}"; do args+=("jobs-$n" "$(run "$cli" "$n")"); done
  python3 bench/measure.py "$runs" "${args[@]}" | tee "$data/scaling.txt"
  # measure.py's ratios are of times; the speed-up is their inverse.
  python3 - "$data/scaling.txt" <<'PY'
import re, sys
for line in open(sys.argv[1]):
    m = re.match(r"jobs-(\d+) / old-1: wall ([\d.]+) \(([\d.]+)-([\d.]+)\)", line)
    if m:
        n, mid, low, high = int(m[1]), float(m[2]), float(m[3]), float(m[4])
        print("N = %d: speed-up %.2f (%.2f-%.2f), %.2f per core" % (n, 1 / mid, 1 / high, 1 / low, 1 / mid / n))
PY
done
