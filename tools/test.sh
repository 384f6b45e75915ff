#!/usr/bin/env bash
# Installs what the tool and the tests need (tools/build-packages.txt and
# tools/debian-packages.txt); checks the man page and the Debian package; takes the README's
# first steps as a new user would (tools/newcomer-check.sh); runs the fuzz
# targets briefly; builds the optimised and the sanitised builds and runs every test in
# both (cmake --workflow --preset ci); checks the formatting and clang-tidy's findings; runs three whole runs under
# valgrind.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
echo "== man page"; bash tools/man-check.sh
echo "== package"; bash tools/package-check.sh
echo "== a new user's first steps"; bash tools/newcomer-check.sh
echo "== fuzz"; bash tools/fuzz-ci.sh
# The build system's own workflow: the release and asan builds, each built and tested. The
# presets name no job counts; this machine's are given here.
echo "== release and asan builds and tests"
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
cmake --workflow --preset ci
echo "== style"; bash tools/style-check.sh
echo "== valgrind"; bash tools/valgrind-check.sh
