#!/bin/sh
# Fails when LibreOffice is expected but its program is missing, so that a
# machine without it cannot look green: the office suite alone would only
# report itself skipped. Expected when CI=true or LUMEK_REQUIRE_OFFICE=1 in
# the environment, or when the build found LibreOffice's SDK (it links the
# office source). Otherwise nothing is expected and the check is skipped.
# Usage: office_expected.sh SDK_FOUND(ON|OFF) PROGRAM_DIR
sdk_found=$1
program_dir=$2
why=
[ "${CI:-}" = true ] && why="CI=true"
case "${LUMEK_REQUIRE_OFFICE:-0}" in 0 | "") ;; *) why="LUMEK_REQUIRE_OFFICE=${LUMEK_REQUIRE_OFFICE}" ;; esac
[ -z "$why" ] && [ "$sdk_found" = ON ] && why="the build found LibreOffice's SDK"
if [ -z "$why" ]; then
  echo "LibreOffice is not expected (no SDK at configure time; set CI=true or LUMEK_REQUIRE_OFFICE=1 to require it)"
  exit 77
fi
if [ "$sdk_found" != ON ]; then
  echo "LibreOffice is expected ($why), but its SDK was not found at configure time: the office tests were not built"
  exit 1
fi
if [ ! -x "$program_dir/soffice.bin" ]; then
  echo "LibreOffice is expected ($why), but $program_dir/soffice.bin is missing: the office tests did not run"
  exit 1
fi
echo "LibreOffice present: $program_dir/soffice.bin ($why)"
