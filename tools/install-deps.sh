#!/usr/bin/env bash
# Installs the Debian packages of the given lists that are not there yet; without a list,
# those of both: tools/build-packages.txt (what building the tool needs) and
# tools/debian-packages.txt (what the tests, checks, fuzzing and benchmarks add).
# As root, apt-get runs itself; as another user, through sudo where sudo lets that user run
# it (asking for the password on a terminal). Otherwise nothing is installed: the packages
# and the command to run as root are named, and the exit status is 1. What apt-get and dpkg
# print goes to a log, shown only when they fail.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$@")
[ ${#lists[@]} -eq 0 ] && lists=("$here/build-packages.txt" "$here/debian-packages.txt")
missing=()
while read -r pkg; do
  [ -z "$pkg" ] && continue
  dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
done < <(cat "${lists[@]}")
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 &&
     { sudo -n true 2>/dev/null || { [ -t 0 ] && sudo -v; }; }; then
    as_root=(sudo)
  else
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them as root (this user may not), then run this again:" >&2
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
fi

echo "Installing: ${missing[*]}"
log=$(mktemp "${TMPDIR:-/tmp}/purgolix-apt.XXXXXX")
if "${as_root[@]}" apt-get update -q >"$log" 2>&1 &&
   "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
     apt-get install -y -q --no-install-recommends "${missing[@]}" >>"$log" 2>&1; then
  rm -f "$log"
else
  cat "$log" >&2
  echo "apt-get failed: nothing more is done (its output above is kept in $log)" >&2
  exit 1
fi
