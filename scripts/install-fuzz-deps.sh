#!/usr/bin/env bash
# Installs the Debian packages the fuzzing build needs (`make fuzz`), only
# those missing: clang 16 with libFuzzer and the sanitizer runtimes, which
# clang-16 only recommends and so must be named.
set -euo pipefail
cd "$(dirname "$0")/.."
LUMEK_EXTRA_PACKAGES="clang-16 libfuzzer-16-dev libclang-rt-16-dev python3 ${LUMEK_EXTRA_PACKAGES:-}" \
  scripts/install-deps.sh
