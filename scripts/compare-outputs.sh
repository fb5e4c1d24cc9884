#!/usr/bin/env bash
# Compares two lumek-cli builds byte for byte: every report of `check` (and
# the one written beside the json findings) and every output of `lines`, on
# the given texts, at the option sets the tests
# use and more (levels, typo counts, contexts, repeats, the run's checks);
# then the gnu and json findings (json without its timing), the deep mode's
# report, gnu and `lines`, the reports of `--report-dir` with all the
# texts at once, and those of a large text (the texts joined, doubled to
# 9 MB) beside a small one. COMPARE_CLASSIC_ONLY=1 leaves out all but the
# first two.
#
#   scripts/compare-outputs.sh OLD_BIN_DIR NEW_BIN_DIR TEXT...
#
# Each BIN_DIR holds lumek-cli and the dictionaries beside it (or both use
# the folder LUMEK_DICT_DIR names, when it is set). Prints one
# line per difference and a count; exits 1 when anything differs.
set -uo pipefail

old=$1 new=$2
shift 2
dict=()
if [ -n "${LUMEK_DICT_DIR:-}" ]; then dict=(--dict-dir "$LUMEK_DICT_DIR"); fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check_sets=(
  ""
  "--set rbFast=1"
  "--set rbAdv=1"
  "--set rbFull=0"
  "--set rbKol1=1"
  "--set rbAdv=1 --set rbKol1=1 --set rbRepWord1=1"
  "--set rbRepWord1=1"
  "--set rbRepWord2=1"
  "--set rbRepWord3=0"
  "--set cbCheckDouble=0 --set rbRepWord2=1"
  "--set cbSymbBeginEnd=1 --set cbSymbNum0=1 --set rbRepWord2=1"
  "--set cbSymbLat=1 --set cbSymbNum=1 --set cbSymbNumb=1"
  "--set cbSymbRus=0 --set cbSymbPrep=0 --set cbSymbOver=1 --set edSymbOver=§№"
  "--set cbRepDicTire=0 --set cbRepDicOne=0 --set cbRepDicLatRim=0"
)
lines_sets=(
  ""
  "--level 1"
  "--level 2 --typos 2 --context 3 --no-repeats"
  "--level 4 --typos 1 --context 1"
  "--level 4 --typos 2 --context 2"
  "--typos 2 --context 1"
  "--typos 0 --context 9"
)

compared=0 differing=0
for text in "$@"; do
  for set in "${check_sets[@]}"; do
    # shellcheck disable=SC2086
    "$old/lumek-cli" check --quiet "${dict[@]}" --report "$work/old" $set "$text" >/dev/null 2>&1
    # shellcheck disable=SC2086
    "$new/lumek-cli" check --quiet "${dict[@]}" --report "$work/new" $set "$text" >/dev/null 2>&1
    compared=$((compared + 1))
    if ! cmp -s "$work/old" "$work/new"; then
      differing=$((differing + 1))
      echo "DIFFERS: check $set $text"
    fi
    # The report written beside the findings (which keep every finding)
    # is the same report.
    # shellcheck disable=SC2086
    "$new/lumek-cli" check --quiet "${dict[@]}" --report "$work/new" --format json --output "$work/json" $set "$text" \
      >/dev/null 2>&1
    compared=$((compared + 1))
    if ! cmp -s "$work/old" "$work/new"; then
      differing=$((differing + 1))
      echo "DIFFERS: check --format json $set $text"
    fi
  done
  for set in "${lines_sets[@]}"; do
    # shellcheck disable=SC2086
    "$old/lumek-cli" lines "${dict[@]}" $set <"$text" >"$work/old" 2>&1
    # shellcheck disable=SC2086
    "$new/lumek-cli" lines "${dict[@]}" $set <"$text" >"$work/new" 2>&1
    compared=$((compared + 1))
    if ! cmp -s "$work/old" "$work/new"; then
      differing=$((differing + 1))
      echo "DIFFERS: lines $set $text"
    fi
  done
done
# Compares the two files and counts the pair; $1 names the output.
same_or_report() {
  compared=$((compared + 1))
  if ! cmp -s "$work/old" "$work/new"; then
    differing=$((differing + 1))
    echo "DIFFERS: $1"
  fi
}

# The json summary's timing differs from run to run.
# The schema's version and the source's digest (schema 2) are left out too,
# so that a build before them compares.
untimed() {
  sed -E 's/"elapsed_seconds":[0-9.eE+-]+/"elapsed_seconds":0/; s/"schema":[0-9]+,//; s/"sha256":("[0-9a-f]{64}"|null),//' \
    "$1" >"$1.untimed" && mv "$1.untimed" "$1"
}

if [ "${COMPARE_CLASSIC_ONLY:-0}" != 1 ]; then
  modern_sets=(
    ""
    "--set rbAdv=1 --set rbKol1=1 --set rbRepWord1=1"
    "--set cbSymbLat=1 --set cbSymbNum=1 --set cbSymbNumb=1"
  )
  for text in "$@"; do
    for set in "${modern_sets[@]}"; do
      for format in gnu json; do
        for side in old new; do
          bin=$old
          [ "$side" = new ] && bin=$new
          # shellcheck disable=SC2086
          "$bin/lumek-cli" check --quiet "${dict[@]}" --format "$format" $set "$text" 2>&1 |
            sed "s|$text|TEXT|g" >"$work/$side"
          untimed "$work/$side"
        done
        same_or_report "check --format $format $set $text"
      done
    done
    for side in old new; do
      bin=$old
      [ "$side" = new ] && bin=$new
      "$bin/lumek-cli" check --quiet "${dict[@]}" --deep --report "$work/$side" "$text" >/dev/null 2>&1
    done
    same_or_report "check --deep $text"
    "$new/lumek-cli" check --quiet "${dict[@]}" --deep --report "$work/new" --format json --output "$work/json" \
      "$text" >/dev/null 2>&1
    same_or_report "check --deep --format json (its report) $text"
    for side in old new; do
      bin=$old
      [ "$side" = new ] && bin=$new
      "$bin/lumek-cli" check --quiet "${dict[@]}" --deep --format gnu "$text" 2>&1 | sed "s|$text|TEXT|g" >"$work/$side"
    done
    same_or_report "check --deep --format gnu $text"
    for side in old new; do
      bin=$old
      [ "$side" = new ] && bin=$new
      "$bin/lumek-cli" lines "${dict[@]}" --deep --level 3 --typos 2 <"$text" >"$work/$side" 2>&1
    done
    same_or_report "lines --deep --level 3 --typos 2 $text"
  done
  if [ $# -gt 1 ]; then
    # The texts under distinct names, so that their reports cannot collide.
    mkdir -p "$work/in"
    inputs=()
    i=0
    for text in "$@"; do
      i=$((i + 1))
      ln -s "$(readlink -f "$text")" "$work/in/$i.txt"
      inputs+=("$work/in/$i.txt")
    done
    for side in old new; do
      bin=$old
      [ "$side" = new ] && bin=$new
      rm -rf "$work/dir-$side"
      "$bin/lumek-cli" check --quiet "${dict[@]}" --jobs 4 --report-dir "$work/dir-$side" "${inputs[@]}" >/dev/null 2>&1
    done
    for text in "${inputs[@]}"; do
      name=$(basename "$text")
      cp "$work/dir-old/$name.doc" "$work/old" 2>/dev/null || : >"$work/old"
      cp "$work/dir-new/$name.doc" "$work/new" 2>/dev/null || : >"$work/new"
      same_or_report "check --report-dir (report of $name)"
    done
  fi
  # A large text among few, which a many-file check may cut into pieces for
  # its workers: the texts one after another without their Ctrl-Z (which
  # would end the text at its first copy), doubled to 9 MB or more, beside
  # the first text.
  mkdir -p "$work/big"
  cat "$@" | tr -d '\032' >"$work/big/large.txt"
  if [ -s "$work/big/large.txt" ]; then
    while [ "$(stat -c %s "$work/big/large.txt")" -lt 9000000 ]; do
      cat "$work/big/large.txt" "$work/big/large.txt" >"$work/big/twice.txt"
      mv "$work/big/twice.txt" "$work/big/large.txt"
    done
    cp "$1" "$work/big/small.txt"
    for set in "" "--set rbAdv=1 --set cbRepDicTire=1 --set cbRepDicLike=1 --set cbRepDicLat=1 --set cbRepDicBig=1 --set cbRepDicOne=1"; do
      for side in old new; do
        bin=$old
        [ "$side" = new ] && bin=$new
        rm -rf "$work/big-$side"
        # shellcheck disable=SC2086
        "$bin/lumek-cli" check --quiet "${dict[@]}" $set --jobs 4 --report-dir "$work/big-$side" \
          "$work/big/large.txt" "$work/big/small.txt" >/dev/null 2>&1
      done
      for name in large small; do
        cp "$work/big-old/$name.txt.doc" "$work/old" 2>/dev/null || : >"$work/old"
        cp "$work/big-new/$name.txt.doc" "$work/new" 2>/dev/null || : >"$work/new"
        same_or_report "check --jobs 4 --report-dir, a large text among few ($name, options: ${set:-none})"
      done
    done
  fi
fi

echo "$compared outputs compared, $differing differ"
[ "$differing" -eq 0 ]
