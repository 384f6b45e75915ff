#!/usr/bin/env bash
# Installs what the tool and the tests need (tools/build-packages.txt and
# tools/debian-packages.txt); checks the man page and the Debian package; runs the fuzz
# targets briefly; builds the optimised and the sanitised builds and runs every test in
# both; checks the formatting and clang-tidy's findings; runs three whole runs under
# valgrind.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
echo "== man page"; bash tools/man-check.sh
echo "== package"; bash tools/package-check.sh
echo "== fuzz"; bash tools/fuzz-ci.sh
jobs=$(nproc)
for preset in release asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done
echo "== style"; bash tools/style-check.sh
echo "== valgrind"; bash tools/valgrind-check.sh
