#!/usr/bin/env bash
# The README's first steps as a new user takes them: tools/install-deps.sh as an ordinary user
# without sudo (it names the packages and the command to run as root, and exits 1) and as root
# (apt-get's output shown only when it fails); tools/example.sh in a real terminal (tmux), where
# both runs' transcripts must stay on the screen; the "Installing" recipe on a machine without
# GoogleTest, libvterm or pkg-config.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
scratch=$(mktemp -d)
# The terminal's tmux server has a socket of its own, in the scratch folder.
socket=$scratch/tmux.socket
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# --- install-deps.sh: a list that names a package this machine does not have.
absent=purgolix-absent-package
deps=$scratch/deps
mkdir "$deps"
cp tools/install-deps.sh "$deps/"
echo "$absent" >"$deps/list"
chmod -R a+rX "$scratch"
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: install-deps.sh as another user and with a stand-in apt-get need root"
else
  # The ordinary user 65534, with no sudo it may use, and no terminal.
  status=0
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/nonexistent \
    bash "$deps/install-deps.sh" "$deps/list" </dev/null >"$scratch/user.out" 2>&1 || status=$?
  if [ "$status" -eq 1 ] &&
     grep -qxF "  apt-get update && apt-get install --no-install-recommends $absent" \
       "$scratch/user.out" &&
     ! grep -q "command not found" "$scratch/user.out"; then
    pass "install-deps.sh as an ordinary user: names the command to run as root, exit 1"
  else
    fail "install-deps.sh as an ordinary user exited with $status: $(cat "$scratch/user.out")"
  fi

  # As root, with an apt-get that prints a line of its own and ends with the status given.
  mkdir "$scratch/fake"
  cat >"$scratch/fake/apt-get" <<'FAKE'
#!/bin/sh
echo "apt-get says: $*"
[ "$1" = update ] || exit "$FAKE_STATUS"
FAKE
  chmod +x "$scratch/fake/apt-get"
  # apt-get's status, then the script's, and whether apt-get's words are shown.
  while read -r apt_status want_status shown; do
    status=0
    FAKE_STATUS=$apt_status PATH=$scratch/fake:$PATH TMPDIR=$scratch \
      bash "$deps/install-deps.sh" "$deps/list" </dev/null >"$scratch/root.out" 2>&1 || status=$?
    said=no
    grep -q "apt-get says: install" "$scratch/root.out" && said=yes
    if [ "$status" -eq "$want_status" ] && [ "$said" = "$shown" ]; then
      pass "install-deps.sh as root, apt-get ending with $apt_status: exit $status, output shown: $said"
    else
      fail "install-deps.sh as root, apt-get ending with $apt_status: exit $status, output shown: $said: $(cat "$scratch/root.out")"
    fi
  done <<'CASES'
0 0 no
100 1 yes
CASES
fi

# --- tools/example.sh in an 80x25 terminal, typed at its shell; the screen and the scrollback
# afterwards must hold both transcripts in order.
tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$source" \
  env CMAKE_BUILD_PARALLEL_LEVEL="$jobs" HISTFILE=/dev/null bash --norc --noprofile -i
tmux -S "$socket" send-keys "bash tools/example.sh; tmux wait-for -S example-done" Enter
if timeout 900 tmux -S "$socket" wait-for example-done; then
  tmux -S "$socket" capture-pane -p -J -S - >"$scratch/example.screen"
  if awk '/^--- a clean letter:/ { n = 1 } n == 1 && /No Bad Words Found!/ { n = 2 }
          n == 2 && /^--- a letter with a bad word in it:/ { n = 3 }
          n == 3 && /Replacing File, Please Wait\.\.\.Done!/ { n = 4 }
          END { exit n == 4 ? 0 : 1 }' "$scratch/example.screen"; then
    pass "example.sh in a terminal: both transcripts stay on the screen"
  else
    fail "example.sh in a terminal left: $(cat "$scratch/example.screen")"
  fi
else
  fail "example.sh in a terminal did not end"
fi

# --- The README's "Installing" recipe, on a machine without the tests' packages: what the
# README says is what is run here, into a scratch build folder and prefix.
recipe=(
  "    cmake --preset install && cmake --build --preset install"
  "    cmake --install build/install --prefix ~/.local --strip"
)
for line in "${recipe[@]}"; do
  grep -qxF -- "$line" README.md || fail "README.md no longer holds the recipe line: $line"
done
build=$scratch/install-build
prefix=$scratch/prefix
if cmake --preset install -B "$build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
     -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON >"$scratch/install.log" 2>&1 &&
   cmake --build "$build" -j "$jobs" >>"$scratch/install.log" 2>&1 &&
   cmake --install "$build" --prefix "$prefix" --strip >>"$scratch/install.log" 2>&1 &&
   [ "$("$prefix/bin/purgolix" --version)" = "purgolix 1.10" ]; then
  pass "the Installing recipe without GoogleTest: bin/purgolix runs"
else
  fail "the Installing recipe: $(tail -n 20 "$scratch/install.log")"
fi

if [ "$failures" -ne 0 ]; then
  echo "newcomer check: $failures failed"
  exit 1
fi
echo "newcomer check: all passed"
