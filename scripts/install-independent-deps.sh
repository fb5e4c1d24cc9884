#!/usr/bin/env bash
# Installs what dict/eval/independent.py needs to draw the independent correct
# text of tests/data/independent: aspell-ru (the word forms), manpages-ru (the
# paragraphs) and hunspell-ru with unmunch (to tell which forms the generator's
# own lexicon lacks). The tests themselves need none of these: the drawn text
# is committed. Idempotent; only missing packages are fetched.
set -euo pipefail

packages=(python3 aspell aspell-ru manpages-ru hunspell hunspell-ru hunspell-tools)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
fi
