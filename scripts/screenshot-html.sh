#!/usr/bin/env bash
# Redraws docs/html-report.png, the README's picture of the html page:
# `lumek-cli check --format html samples/sad.txt` shown by headless chromium
# (scripts/install-test-deps.sh installs it).
# Usage: scripts/screenshot-html.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$root"
"$build/bin/lumek-cli" check --quiet --format html --output "$work/sad.html" samples/sad.txt
browser=(chromium --headless --disable-gpu --disable-dev-shm-usage --no-first-run --user-data-dir="$work/profile" --hide-scrollbars)
if [ "$(id -u)" -eq 0 ]; then browser+=(--no-sandbox); fi
mkdir -p docs
"${browser[@]}" --window-size=1000,900 --screenshot="$root/docs/html-report.png" "file://$work/sad.html" \
  > /dev/null 2>&1
echo "docs/html-report.png"
