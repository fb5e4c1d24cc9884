#!/usr/bin/env bash
# The whole run against grep, on real Russian prose: `lumek-cli check` at
# level 4 ("Расширенная") with every word list on, against `grep -c -F -f`
# with the shipped lists' 161,000 entries, and on a hit-heavy list (the
# 22,600 commonest fragments of the corpus's words, which hit nearly every
# line) against `grep -o -F -f | wc -l`... as `grep -o -F -f` counted by
# its output lines; then the shipped lists with --deep against the same
# run without it. Medians of RUNS alternating runs (bench/measure.py).
#
#   bench/whole_run_bench.sh [BUILD_DIR [RUNS [OLD_LUMEK_CLI]]]
#
# The corpus is dict/eval/corpus.py's output (the Debian documentation
# packages it names must be installed; LUMEK_BENCH_PROSE names another
# Windows-1251 text instead) repeated to LUMEK_BENCH_MB megabytes (50).
# OLD_LUMEK_CLI, when given, runs as a third program (an older build). The
# compiled automata are cached in the data folder's cache/ and warm before
# the first timed run. LUMEK_BENCH_DATA sets the data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-9}
old=${3:-}
megabytes=${LUMEK_BENCH_MB:-50}
bin="$build/bin"
data=${LUMEK_BENCH_DATA:-$build/bench-prose}
mkdir -p "$data/hits"
export XDG_CACHE_HOME="$data/cache"

prose=${LUMEK_BENCH_PROSE:-}
if [ -z "$prose" ]; then
  if [ ! -s "$data/corpus/dev.txt" ]; then
    python3 dict/eval/corpus.py "$data/corpus" > /dev/null
  fi
  prose="$data/prose.txt"
  cat "$data/corpus/dev.txt" "$data/corpus/test.txt" > "$prose"
fi
corpus="$data/corpus.txt"
python3 - "$prose" "$corpus" "$megabytes" "$data/hits/LumekMain.dic" <<'PY'
import collections, re, sys
prose, corpus, mb, hits = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
text = open(prose, "rb").read()
if not text.endswith(b"\n"):
    text += b"\n"
with open(corpus, "wb") as out:
    written = 0
    while written < mb * 1000000:
        out.write(text)
        written += len(text)
# The commonest fragments of three to five letters inside words.
counts = collections.Counter()
for word in re.findall(rb"[\xa8\xb8\xc0-\xff]{3,}", text.lower()):
    for n in (3, 4, 5):
        for i in range(len(word) - n + 1):
            counts[word[i:i + n]] += 1
with open(hits, "wb") as out:
    for fragment, _ in counts.most_common(22600):
        out.write(fragment + b"\r\n")
PY
for f in LumekFast.dic LumekAdv.dic LumekCase.dic LumekAbbr.dic; do : > "$data/hits/$f"; done
# grep's pattern files: the entries as the lists hold them (no CR, no
# blank-only lines, which grep would match everywhere).
strip() { LC_ALL=C tr -d '\r' < "$1" | LC_ALL=C grep -v '^[[:space:]]*$' || true; }
for f in LumekCase.dic LumekFast.dic LumekMain.dic LumekAdv.dic; do strip "$bin/$f"; done > "$data/shipped.txt"
strip "$data/hits/LumekMain.dic" > "$data/hits.txt"
cat "$corpus" > /dev/null

lists="--set rbAdv=1 --set cbRepDicTire=1 --set cbRepDicLike=1 --set cbRepDicLat=1 --set cbRepDicLatRim=1 \
--set cbRepDicBig=1 --set cbRepDicOne=1"
lumek() {  # lumek BINARY DICT_FOLDER [OPTION]
  echo "$1 check --quiet ${3:-} --dict-dir $2 --report $data/Report.doc $lists $corpus"
}
for program in "$bin/lumek-cli" $old; do  # the caches warm
  $(lumek "$program" "$bin") > /dev/null
  $(lumek "$program" "$data/hits") > /dev/null
done

echo "corpus: $(stat -c %s "$corpus") bytes, $(wc -l < "$corpus") lines; $(wc -l < "$data/shipped.txt") shipped entries, $(wc -l < "$data/hits.txt") hit-heavy fragments"
echo "== the shipped lists"
args=(grep "env LC_ALL=C grep -c -F -f $data/shipped.txt $corpus" lumek "$(lumek "$bin/lumek-cli" "$bin")")
[ -n "$old" ] && args+=(old "$(lumek "$old" "$bin")")
python3 bench/measure.py "$runs" "${args[@]}"
echo "== the hit-heavy list"
# grep -o's output lines are counted by wc -l, in measure.py's output file.
args=(grep "env LC_ALL=C grep -o -F -f $data/hits.txt $corpus" lumek "$(lumek "$bin/lumek-cli" "$data/hits")")
[ -n "$old" ] && args+=(old "$(lumek "$old" "$data/hits")")
python3 bench/measure.py "$runs" "${args[@]}"
echo "== the deep mode, against the same run without it"
args=(plain "$(lumek "$bin/lumek-cli" "$bin")" deep "$(lumek "$bin/lumek-cli" "$bin" --deep)")
[ -n "$old" ] && args+=(old-plain "$(lumek "$old" "$bin")" old-deep "$(lumek "$old" "$bin" --deep)")
python3 bench/measure.py "$runs" "${args[@]}"
