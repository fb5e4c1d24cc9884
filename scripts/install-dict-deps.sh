#!/usr/bin/env bash
# Installs what the dictionary generator and the measuring script need:
# the word lists, the OCR engine, the fonts and the documentation packages
# that the evaluation corpus is cut from. Idempotent; only missing parts are
# fetched. Not part of `make test`: it is large and the build does not need it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

packages=(
  python3 python3-pil
  hunspell hunspell-ru hunspell-tools
  tesseract-ocr tesseract-ocr-rus
  fonts-dejavu-core fonts-liberation fonts-freefont-ttf fonts-paratype
  kicad-doc-ru doublecmd-help-ru aptitude-doc-ru instead-doc-ru
  manpages-ru-dev gnome-user-docs
)
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
fi

# Fetches package $2 into folder $1 (unless it is there already) and
# unpacks its files that match the tar pattern $3 (all of them when it is
# empty) into $1/$2, with its version and source package beside them.
fetch_unpacked() {
  local dir="$1" p="$2" files="$3" deb source
  [ -f "$dir/$p/version" ] && return 0
  mkdir -p "$dir"
  rm -rf "${dir:?}/$p" "$dir/$p"_*.deb
  if ! (cd "$dir" && apt-get download "$p" 2>/dev/null); then
    "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
    (cd "$dir" && apt-get download "$p")
  fi
  deb=$(ls "$dir/$p"_*.deb)
  mkdir -p "$dir/$p"
  if [ -z "$files" ]; then
    dpkg-deb -x "$deb" "$dir/$p"
  else
    dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$dir/$p" --wildcards "$files"
  fi
  source=$(dpkg-deb -f "$deb" Source | sed 's/ .*//')
  echo "${source:-$p}" > "$dir/$p/source"
  dpkg-deb -f "$deb" Version > "$dir/$p/version"
  rm "$deb"
}

# The Russian interface strings of LibreOffice, Firefox ESR and Thunderbird
# (technical terms in their inflected forms). Only their files are wanted,
# not the programs, so the packages are fetched and unpacked into a folder
# that git ignores instead of installed.
for p in libreoffice-l10n-ru firefox-esr-l10n-ru thunderbird-l10n-ru; do
  fetch_unpacked "$here/dict/build/.deb" "$p" ""
done

# The Russian message catalogues of Debian's base system, GNU tools, GTK,
# GStreamer and PostgreSQL: terms of technical text that the generator
# keeps out of the lists' runs; only their .mo files are wanted. iso-codes
# and xkb-data are left out: their names of the world's places, languages
# and scripts (Рокицани, раджастхани) look like OCR damage.
catalogue_packages=(
  adduser appstream apt aspell at-spi2-common bash binutils-common coreutils diffutils dpkg findutils
  gettext gettext-base git glib-networking-common gnupg-l10n grep gsettings-desktop-schemas
  gstreamer1.0-plugins-good help2man hunspell libapt-pkg6.0 libavahi-common-data libc-l10n
  libdpkg-perl libgdk-pixbuf2.0-common libglib2.0-data libgstreamer-plugins-base1.0-0 libgstreamer1.0-0
  libgtk-3-common libgtk2.0-common libhandy-1-0 libidn2-0 libpam-runtime libpq5 libsecret-common
  libsoup-3.0-common login make man-db packagekit postgresql-15 postgresql-client-15 psmisc
  python-apt-common sed shared-mime-info software-properties-common systemd tar wget xdg-user-dirs
  yelp
)
for p in "${catalogue_packages[@]}"; do
  fetch_unpacked "$here/dict/build/.catalogues" "$p" "./usr/share/locale/ru/LC_MESSAGES/*.mo"
done

# The npm word lists (npm comes with the machine's Node.js), pinned, into a folder that git ignores.
npm_dir="$here/dict/build/.npm"
want=("@cspell/dict-ru_ru@2.3.2" "eyo-kernel@4.0.1")
need=0
[ -f "$npm_dir/node_modules/@cspell/dict-ru_ru/package.json" ] || need=1
[ -f "$npm_dir/node_modules/eyo-kernel/package.json" ] || need=1
if [ $need -eq 1 ]; then
  mkdir -p "$npm_dir"
  (cd "$npm_dir" && npm install --no-audit --no-fund --ignore-scripts --prefix "$npm_dir" "${want[@]}")
fi
