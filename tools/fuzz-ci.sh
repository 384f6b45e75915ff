#!/usr/bin/env bash
# The fuzz targets in continuous integration: installs clang's fuzzer runtime if missing,
# builds the targets and runs each for about 30 seconds (FUZZ_SECONDS to change it). Fails on
# any finding; the input that found it is kept in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash fuzz/run.sh "${FUZZ_SECONDS:-30}"
