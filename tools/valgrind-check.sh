#!/usr/bin/env bash
# Runs an optimised, dynamically linked binary under valgrind (memcheck, full leak check) on the three kinds of
# run, each in a scratch directory: a screening run that finds nothing, a replacing run and a
# setup run answered from a file. Fails on any error valgrind reports, and when a run does
# not leave the files it should.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
# memcheck follows the allocations of a dynamic binary only, so this build is not static.
cmake --preset release -B build/valgrind -DPURGOLIX_STATIC=OFF -DPURGOLIX_TESTS=OFF >/dev/null
cmake --build build/valgrind --target purgolix >/dev/null
bin=$PWD/build/valgrind/purgolix
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# One run in its own directory, with standard input from $2 and no controlling terminal,
# so that nothing is drawn on the terminal this script runs in.
run() {
  local dir=$1 input=$2
  echo "== valgrind: $(basename "$dir")"
  (cd "$dir" && setsid -w valgrind --quiet --error-exitcode=1 --leak-check=full \
    "$bin" <"$input" >"$scratch/$(basename "$dir").out")
}

lay() {
  mkdir -p "$1"
  printf 'letter.txt\r\nnotice.txt\r\n' >"$1/PURGOLIX.CFG"
  printf 'darn\r\n' >"$1/BADWORDS.CTL"
  printf 'This letter was withdrawn.\r\n' >"$1/NOTICE.TXT"
  printf '%s\r\n' "$2" >"$1/LETTER.TXT"
}

lay "$scratch/screening" "What a fine day."
run "$scratch/screening" /dev/null
grep -q "No Bad Words Found!" "$scratch/screening.out"

lay "$scratch/replacing" "What a darn fine day."
run "$scratch/replacing" /dev/null
cmp "$scratch/replacing/LETTER.TXT" "$scratch/replacing/NOTICE.TXT"

mkdir -p "$scratch/setup"
printf 'letter.txt\r\nnotice.txt\r\n' >"$scratch/answers"
run "$scratch/setup" "$scratch/answers"
cmp "$scratch/setup/PURGOLIX.CFG" "$scratch/answers"

echo "valgrind: 3 passed, 0 failed"
