#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those missing.
# Idempotent and non-interactive; safe to run before every build.
#   --simulate  show what apt-get would do for the whole list (apt-get -s),
#               installing nothing: a line "Remv" would remove a package.
# Sourced (as the tests do), it only defines the functions below.
set -euo pipefail

# Whether the package is installed.
installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# LibreOffice Writer and its SDK, for the open document and its tests.
# Debian's headless Writer (-nogui) has a core of its own that conflicts
# with the full office's: installed beside a desktop's office it would
# remove that office (Writer, Calc, Impress, the toolkit plug-in). So the
# headless one only where no full office is installed; the full Writer
# joins a full office that lacks it.
office_packages() {
  if installed libreoffice-core; then
    echo libreoffice-writer
  else
    echo libreoffice-writer-nogui
  fi
  printf '%s\n' libreoffice-dev libreoffice-dev-common
}

# Every package the build needs, one a line. qt6-image-formats-plugins
# reads TIFF page images in the review window (PNG and JPEG come with
# Qt's own libraries).
needed_packages() {
  printf '%s\n' \
    build-essential cmake pkg-config python3 \
    libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev \
    qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev qt6-translations-l10n \
    qt6-image-formats-plugins \
    fonts-dejavu-core \
    hyperfine time ccache \
    libzip-dev libpugixml-dev libutf8proc-dev libxxhash-dev \
    libhunspell-dev hunspell-ru \
    nlohmann-json3-dev nettle-dev libcpp-httplib-dev
  office_packages
  # The office's Python bridge, for the test of its grammar-checking client.
  echo python3-uno
  printf '%s\n' help2man desktop-file-utils appstream dpkg-dev file lintian
  if [ "${LUMEK_EXTRA_PACKAGES:-}" != "" ]; then
    # shellcheck disable=SC2086
    printf '%s\n' ${LUMEK_EXTRA_PACKAGES}
  fi
}

main() {
  local packages=()
  mapfile -t packages < <(needed_packages)
  if [ "${1:-}" = "--simulate" ]; then
    apt-get -s install --no-install-recommends "${packages[@]}"
    return
  fi

  local missing=()
  for p in "${packages[@]}"; do
    installed "$p" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "Installing: ${missing[*]}"
  local sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then main "$@"; fi
