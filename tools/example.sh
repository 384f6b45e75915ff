#!/usr/bin/env bash
# Builds purgolix alone (no tests) and runs it on a copy of examples/: once on a clean
# letter, once on a letter that holds a bad word, which is then replaced. The runs are kept
# off the terminal (setsid -w, input from /dev/null), as a script runs the tool: on a terminal
# a run draws its screen there, and each run's screen would wipe out the one before.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "The tool needs: $(paste -sd' ' tools/build-packages.txt) (installed where missing)."
bash tools/install-deps.sh tools/build-packages.txt
cmake -S . -B build/example -G Ninja -DCMAKE_BUILD_TYPE=Release -DPURGOLIX_TESTS=OFF >/dev/null
cmake --build build/example -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target purgolix >/dev/null
bin=$PWD/build/example/purgolix
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp examples/PURGOLIX.CFG examples/BADWORDS.CTL examples/NOTICE.TXT "$scratch"
cp examples/CLEAN.TXT "$scratch/LETTER.TXT"
cd "$scratch"
echo "--- a clean letter:"
setsid -w "$bin" </dev/null | iconv -f CP437 -t UTF-8
echo "--- a letter with a bad word in it:"
cp "$OLDPWD/examples/RUDE.TXT" LETTER.TXT
setsid -w "$bin" </dev/null | iconv -f CP437 -t UTF-8
echo "--- LETTER.TXT now holds:"
cat LETTER.TXT
