#!/usr/bin/env bash
# Compares two lumek-cli builds byte for byte: every report of `check` and
# every output of `lines`, on the given texts, at the option sets the tests
# use and more (levels, typo counts, contexts, repeats, the run's checks).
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
echo "$compared outputs compared, $differing differ"
[ "$differing" -eq 0 ]
