#!/usr/bin/env bash
# The fuzz targets in continuous integration: installs clang's fuzzer runtime if missing,
# builds the targets, replays every seed (ctest --preset fuzz) and runs each target for about
# 30 seconds (FUZZ_SECONDS to change it). Fails on any finding; the input that found it in the
# fuzzing run is kept in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
ctest --preset fuzz
bash fuzz/run.sh "${FUZZ_SECONDS:-30}"
