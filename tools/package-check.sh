#!/usr/bin/env bash
# Builds the Debian package in a scratch build folder, unpacks it into a scratch root and
# runs the unpacked binary on the installed example files; reads the installed manual page
# with man; checks the layout of `cmake --install` into a prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

build=$scratch/build
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPURGOLIX_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
(cd "$build" && cpack -G DEB) >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; exit 1; }
debs=("$build"/purgolix_*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: cpack made no package"; exit 1; }
deb=${debs[0]}
pass "package $(basename "$deb")"

# The control fields a user's package manager relies on.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = purgolix ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
# The binary is static unless built otherwise: then it needs no library at all.
case "$(field Depends)" in
  "" | *libc6*libstdc++6*) ;;
  *) fail "Depends is '$(field Depends)'" ;;
esac

root=$scratch/root
dpkg -x "$deb" "$root"
bin=$root/usr/bin/purgolix
doc=$root/usr/share/doc/purgolix/examples
page=$root/usr/share/man/man1/purgolix.1
for f in "$bin" "$page" "$doc/PURGOLIX.CFG" "$doc/BADWORDS.CTL" "$doc/CLEAN.TXT" \
         "$doc/RUDE.TXT" "$doc/NOTICE.TXT"; do
  [ -f "$f" ] || fail "the package lacks ${f#"$root"}"
done
[ -x "$bin" ] || fail "usr/bin/purgolix is not executable"

# The unpacked binary on the example as the package installs it: a clean letter, then a
# rude one, which ends up holding the notice. No terminal: standard input and output are
# redirected, and setsid leaves no controlling terminal to draw on.
run=$scratch/run
mkdir "$run"
cp "$doc/PURGOLIX.CFG" "$doc/BADWORDS.CTL" "$doc/NOTICE.TXT" "$run"
cp "$doc/CLEAN.TXT" "$run/LETTER.TXT"
(cd "$run" && setsid -w "$bin" </dev/null >"$scratch/clean.out" 2>&1) \
  || fail "the clean run exited with $?"
if grep -q "No Bad Words Found!" "$scratch/clean.out"; then
  pass "installed binary: No Bad Words Found!"
else
  fail "the clean run printed: $(cat -v "$scratch/clean.out")"
fi
cmp -s "$doc/CLEAN.TXT" "$run/LETTER.TXT" || fail "the clean run changed the letter"
cp "$doc/RUDE.TXT" "$run/LETTER.TXT"
(cd "$run" && setsid -w "$bin" </dev/null >"$scratch/rude.out" 2>&1) \
  || fail "the replacing run exited with $?"
if grep -q "Replacing File, Please Wait...Done!" "$scratch/rude.out" &&
   cmp -s "$doc/NOTICE.TXT" "$run/LETTER.TXT"; then
  pass "installed binary: the rude letter replaced by the notice"
else
  fail "the replacing run printed: $(cat -v "$scratch/rude.out")"
fi

# The installed page as man shows it: no complaints from the formatter, and the text.
if MANWIDTH=80 man -l -P cat "$page" >"$scratch/page.txt" 2>"$scratch/page.err" &&
   [ ! -s "$scratch/page.err" ] &&
   grep -q "^NAME" "$scratch/page.txt" &&
   grep -q "purgolix - screen a text file for bad words" "$scratch/page.txt" &&
   grep -q "No Bad Words Found!" "$scratch/page.txt" &&
   grep -q "Hit any key to return to system" "$scratch/page.txt"; then
  pass "man -l shows the installed page"
else
  fail "man -l: $(cat "$scratch/page.err")"
fi

# cmake --install into a prefix.
prefix=$scratch/prefix
before=$failures
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/purgolix share/man/man1/purgolix.1 share/doc/purgolix/examples/PURGOLIX.CFG \
         share/doc/purgolix/examples/BADWORDS.CTL share/doc/purgolix/examples/CLEAN.TXT \
         share/doc/purgolix/examples/RUDE.TXT share/doc/purgolix/examples/NOTICE.TXT; do
  [ -f "$prefix/$f" ] || fail "cmake --install gave no $f"
done
[ -x "$prefix/bin/purgolix" ] || fail "cmake --install: bin/purgolix is not executable"
cmp -s "$source/man/purgolix.1" "$prefix/share/man/man1/purgolix.1" \
  || fail "cmake --install: the manual page differs from man/purgolix.1"
if [ "$failures" -eq "$before" ]; then pass "cmake --install layout"; fi

if [ "$failures" -ne 0 ]; then
  echo "package check: $failures failed"
  exit 1
fi
echo "package check: all passed"
