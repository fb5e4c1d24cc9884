#!/usr/bin/env bash
# Installs the Debian packages the tests need beyond the build's (`make
# test`, CI), only those missing: Debian's chromium, whose headless mode
# reads the html pages back. Not for `make demo`.
set -euo pipefail
cd "$(dirname "$0")/.."
LUMEK_EXTRA_PACKAGES="chromium python3-html5lib ${LUMEK_EXTRA_PACKAGES:-}" scripts/install-deps.sh
