#!/usr/bin/env bash
# The office packages scripts/install-deps.sh chooses, against a fake
# dpkg-query that answers for the packages of each row: the headless Writer
# only where no full office is installed.
set -u
script="$1"
failures=0
# Sourcing must install nothing, whatever the script does.
apt-get() { echo "apt-get called: $*" >&2; exit 1; }
sudo() { echo "sudo called: $*" >&2; exit 1; }

# Row: name, the packages installed ("name=status" with the dpkg status
# words), the office packages expected.
check() {
  local name="$1" installed="$2" expected="$3"
  local got
  got="$(
    # shellcheck disable=SC2317
    dpkg-query() {
      local package="${*: -1}" entry
      for entry in $installed; do
        if [ "${entry%%=*}" = "$package" ]; then
          printf '%s' "${entry#*=}" | tr '_' ' '
          return 0
        fi
      done
      echo "dpkg-query: no packages found matching $package" >&2
      return 1
    }
    # shellcheck source=/dev/null
    source "$script"
    office_packages | tr '\n' ' '
  )"
  if [ "$got" != "$expected" ]; then
    echo "FAIL $name: got '$got', expected '$expected'"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

check "no office" "" "libreoffice-writer-nogui libreoffice-dev libreoffice-dev-common "
check "a desktop's full office" "libreoffice-core=install_ok_installed libreoffice-calc=install_ok_installed" \
  "libreoffice-writer libreoffice-dev libreoffice-dev-common "
check "the headless office already" "libreoffice-core-nogui=install_ok_installed" \
  "libreoffice-writer-nogui libreoffice-dev libreoffice-dev-common "
check "a full office removed, its settings left" "libreoffice-core=deinstall_ok_config-files" \
  "libreoffice-writer-nogui libreoffice-dev libreoffice-dev-common "

# The whole list still names the rest of the build's packages once each.
list="$(
  dpkg-query() { return 1; }
  # shellcheck source=/dev/null
  source "$script"
  needed_packages
)"
for p in cmake qt6-base-dev libreoffice-dev lintian; do
  if [ "$(printf '%s\n' "$list" | grep -cx "$p")" != 1 ]; then
    echo "FAIL the list names $p $(printf '%s\n' "$list" | grep -cx "$p") times"
    failures=$((failures + 1))
  fi
done

[ "$failures" -eq 0 ]
