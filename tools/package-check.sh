#!/usr/bin/env bash
# Builds the Debian package twice, from copies of the tree in two folders of different names,
# and checks: the two packages are byte-identical; lintian finds no error or warning; the
# control fields, the files and the hardening of the binary; the unit tests ran in the build
# and not with nocheck; the package's autopkgtest passes on the unpacked package; the
# unpacked binary reports a fault at the same address as a build elsewhere; man reads the
# installed page; `cmake --install --strip` gives the same layout.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
# grep -q in a pipeline would end the writer early, which pipefail takes for a failure.
has() { grep -e "$1" >/dev/null; }
jobs=$(nproc)

# The working files of the tree (tracked or new, not ignored), without any build folder.
copy_tree() {
  mkdir -p "$1"
  if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source" && git ls-files -z --cached --others --exclude-standard |
       while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
       tar --null -T - -cf -) | tar -C "$1" -xf -
  else
    tar -C "$source" --exclude=./build --exclude=./fuzz/build --exclude=./.git -cf - . |
      tar -C "$1" -xf -
  fi
}

# dpkg-buildpackage in a copy of the tree at $1/purgolix, with DEB_BUILD_OPTIONS $2; the log
# is $1/build.log.
build_package() {
  copy_tree "$1/purgolix"
  if ! (cd "$1/purgolix" && DEB_BUILD_OPTIONS=$2 dpkg-buildpackage -us -uc -j"$jobs") \
       >"$1/build.log" 2>&1; then
    tail -n 30 "$1/build.log"
    echo "FAIL: dpkg-buildpackage in $1"
    exit 1
  fi
}

one=$scratch/one
two=$scratch/second-build-folder
# The second build skips the tests (nocheck): what is packaged does not depend on them.
build_package "$one" ""
build_package "$two" nocheck
deb=$(echo "$one"/purgolix_*_*.deb)
dbgsym=$(echo "$one"/purgolix-dbgsym_*_*.deb)
[ -f "$deb" ] && [ -f "$dbgsym" ] || { echo "FAIL: no package built"; exit 1; }
pass "package $(basename "$deb")"
for f in "$deb" "$dbgsym"; do
  if cmp -s "$f" "$two/$(basename "$f")"; then
    pass "$(basename "$f") is the same when built in another folder"
  else
    fail "$(basename "$f") differs between two build folders"
  fi
done
# The unit tests ran in the first build, and not in the nocheck one.
if has "100% tests passed, 0 tests failed out of [1-9]" <"$one/build.log" &&
   has "^unit  *=" <"$one/build.log"; then
  pass "the package build ran the unit tests"
else
  fail "the package build ran no unit tests"
fi
has "tests passed" <"$two/build.log" && fail "the nocheck build ran tests"

# lintian on the source and binary packages: errors and warnings fail, and every override
# in debian/ carries its reason.
if lintian --allow-root --info --display-experimental --pedantic --fail-on error,warning \
     "$one"/purgolix_*_*.changes >"$scratch/lintian.txt" 2>&1; then
  pass "lintian: no error or warning"
else
  fail "lintian:"
fi
cat "$scratch/lintian.txt"

# The control fields a user's package manager relies on.
field() { dpkg-deb -f "$deb" "$1"; }
root=$scratch/root
dpkg -x "$deb" "$root"
bin=$root/usr/bin/purgolix
[ "$(field Package)" = purgolix ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ "$(field Multi-Arch)" = foreign ] || fail "Multi-Arch is '$(field Multi-Arch)'"
has "^Testsuite: autopkgtest$" <"$(echo "$one"/purgolix_*.dsc)" \
  || fail "the source package names no autopkgtest"
[ "purgolix $(field Version)" = "$("$bin" --version)" ] \
  || fail "Version $(field Version) is not the binary's: $("$bin" --version)"
[ -z "$(field Depends)" ] || fail "a static binary depends on '$(field Depends)'"
case "$(field Built-Using)" in
  *glibc*gcc* | *gcc*glibc*) ;;
  *) fail "Built-Using is '$(field Built-Using)'" ;;
esac

doc=$root/usr/share/doc/purgolix
page=$root/usr/share/man/man1/purgolix.1.gz
for f in "$bin" "$page" "$doc/copyright" "$doc/changelog.gz" "$doc/examples/PURGOLIX.CFG" \
         "$doc/examples/BADWORDS.CTL" "$doc/examples/CLEAN.TXT" "$doc/examples/RUDE.TXT" \
         "$doc/examples/NOTICE.TXT"; do
  [ -f "$f" ] || fail "the package lacks ${f#"$root"}"
done
[ -x "$bin" ] || fail "usr/bin/purgolix is not executable"

# Hardening: every compile and link line of the build log has the flags of dpkg-buildflags
# (blhc; the link uses -static-pie, which blhc does not know as -pie); the binary is a PIE
# with read-only relocations bound at start; the program's own code is fortified (its calls
# go to the checking variants, which an unfortified static binary does not contain).
if blhc --all --ignore-flag -pie --ignore-flag -fPIE "$one/build.log" >"$scratch/blhc.txt"; then
  pass "blhc: the build used the hardening flags"
else
  fail "blhc: $(cat "$scratch/blhc.txt")"
fi
readelf -hW "$bin" | has "Type: *DYN" || fail "usr/bin/purgolix is not a PIE"
readelf -lW "$bin" | has GNU_RELRO || fail "usr/bin/purgolix has no RELRO segment"
readelf -dW "$bin" | has "FLAGS.*BIND_NOW" || fail "usr/bin/purgolix is not bound now"
readelf -lW "$bin" | has INTERP && fail "usr/bin/purgolix asks for a dynamic loader"
readelf -SW "$bin" | has "\.symtab" && fail "usr/bin/purgolix is not stripped"
dbg=$scratch/dbg
dpkg -x "$dbgsym" "$dbg"
readelf -sW "$(find "$dbg" -name '*.debug' | head -n 1)" | has "__snprintf_chk$" \
  || fail "the program's code is not fortified"

# The package's own test (debian/tests/example, its autopkgtest) on the unpacked package: the
# installed binary on the installed example, --check and runs.
if PURGOLIX_ROOT=$root debian/tests/example >"$scratch/example.txt" 2>&1; then
  pass "debian/tests/example on the unpacked package"
else
  fail "debian/tests/example:"
fi
cat "$scratch/example.txt"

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

# cmake --install --strip into a prefix, from a plain build in the source tree's own place
# (no prefix map, another folder): the layout, and the same fault at the same address.
build=$scratch/build
prefix=$scratch/prefix
before=$failures
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPURGOLIX_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
cmake --install "$build" --prefix "$prefix" --strip >/dev/null
for f in bin/purgolix share/man/man1/purgolix.1 share/doc/purgolix/examples/PURGOLIX.CFG \
         share/doc/purgolix/examples/BADWORDS.CTL share/doc/purgolix/examples/CLEAN.TXT \
         share/doc/purgolix/examples/RUDE.TXT share/doc/purgolix/examples/NOTICE.TXT; do
  [ -f "$prefix/$f" ] || fail "cmake --install gave no $f"
done
[ -x "$prefix/bin/purgolix" ] || fail "cmake --install: bin/purgolix is not executable"
readelf -SW "$prefix/bin/purgolix" | has "\.symtab" && fail "cmake --install --strip: not stripped"
cmp -s "$source/man/purgolix.1" "$prefix/share/man/man1/purgolix.1" \
  || fail "cmake --install: the manual page differs from man/purgolix.1"
if [ "$failures" -eq "$before" ]; then pass "cmake --install --strip layout"; fi

fault=$scratch/fault
mkdir "$fault"
printf 'NODIR\\X.TXT\r\nNOTICE.TXT\r\n' >"$fault/PURGOLIX.CFG"
packaged=$(cd "$fault" && setsid -w "$bin" </dev/null | tr -d '\r' | grep "at address" || true)
plain=$(cd "$fault" && setsid -w "$prefix/bin/purgolix" </dev/null | tr -d '\r' | grep "at address" || true)
if [ -n "$packaged" ] && [ "$packaged" = "$plain" ]; then
  pass "one fault, one address in both builds: $packaged"
else
  fail "the packaged build reports '$packaged', the plain one '$plain'"
fi

if [ "$failures" -ne 0 ]; then
  echo "package check: $failures failed"
  exit 1
fi
echo "package check: all passed"
