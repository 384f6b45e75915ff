#!/usr/bin/env bash
# The layer check on small throwaway trees: a tree whose includes all run down (rooms,
# indented and system includes among them) passes, and each faulty tree is refused with
# exactly one message, the one that names its fault. Run by ctest (layer_check) and by hand:
#   tools/layer-check-test.sh
set -euo pipefail
check=$(cd "$(dirname "$0")" && pwd)/layer-check.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

# A tree that passes: rooms in two layers, every include running down.
good_tree() {
  local top=$1
  mkdir -p "$top"/src/{platform/terminal,platform/files,io/console,screening,app}
  printf '#pragma once\n#include <sys/stat.h>\n#include <vector>\n' >"$top/src/platform/terminal/tty.hpp"
  printf '#include "platform/terminal/tty.hpp"\n' >"$top/src/platform/files/disk.cpp"
  printf '#pragma once\n#include "platform/files/disk.hpp"\n' >"$top/src/io/console/console.hpp"
  printf '#pragma once\n' >"$top/src/platform/files/disk.hpp"
  printf '#include "io/console/console.hpp"\n#if 1\n  #  include "platform/terminal/tty.hpp"\n#endif\n' \
    >"$top/src/screening/run.cpp"
  printf '#include "screening/run.hpp"\n#include "io/console/console.hpp"\n' >"$top/src/app/main.cpp"
  printf '#pragma once\n' >"$top/src/screening/run.hpp"
  printf 'add_library(x STATIC)\n' >"$top/src/io/CMakeLists.txt"
}

# name | file to write in the good tree | its text | the refusal expected
cases=(
  'angle brackets|src/io/text.cpp|#include <app/main.hpp>|src/io/text.cpp:1: includes <app/main.hpp>, a header of src/, in angle brackets'
  'angle brackets, down|src/app/start.cpp|#include <io/console/console.hpp>|src/app/start.cpp:1: includes <io/console/console.hpp>, a header of src/'
  'indented|src/io/text.cpp|#pragma once\n  #include "app/run.hpp"|src/io/text.cpp:2: includes "app/run.hpp" from above io/'
  'space after the hash|src/platform/clock.cpp|#  include "io/text.hpp"|src/platform/clock.cpp:1: includes "io/text.hpp" from above platform/'
  'in a room|src/platform/terminal/tty.cpp|#include "io/console/console.hpp"|src/platform/terminal/tty.cpp:1: includes "io/console/console.hpp" from above platform/'
  'in a room of a room|src/io/console/deep/x.cpp|#include "screening/run.hpp"|src/io/console/deep/x.cpp:1: includes "screening/run.hpp" from above io/'
  'no layer named|src/io/console/x.cpp|#include "console.hpp"|src/io/console/x.cpp:1: includes "console.hpp" from above io/ or outside the layers'
  'a macro|src/app/x.cpp|#define H "io/x.hpp"\n#include H|src/app/x.cpp:2: an include that names no file in quotes or brackets: #include H'
  'a folder in no layer|src/tools/x.cpp|int x;|src/tools is in no layer'
  'a file in no layer|src/extra.cpp|int extra;|src/extra.cpp is in no layer'
  'one name twice|src/io/console/tty.hpp|#pragma once|two source files are named tty.hpp'
)

for row in "${cases[@]}"; do
  IFS='|' read -r name file text expected <<<"$row"
  top=$scratch/$name
  good_tree "$top"
  mkdir -p "$(dirname "$top/$file")"
  printf '%b\n' "$text" >"$top/$file"
  out=$(bash "$check" "$top" 2>&1) && status=0 || status=$?
  refusals=$(grep -c '^layers: ' <<<"$out" || true)
  if [ "$status" -ne 1 ] || [ "$refusals" -ne 1 ] || [[ $out != *"layers: $expected"* ]]; then
    echo "FAIL $name: exit $status, expected one refusal: $expected"
    sed 's/^/  /' <<<"$out"
    failed=$((failed + 1))
  else
    echo "ok   $name"
  fi
done

good_tree "$scratch/good"
if out=$(bash "$check" "$scratch/good" 2>&1); then
  echo "ok   a tree whose includes run down"
else
  echo "FAIL a tree whose includes run down is refused"
  sed 's/^/  /' <<<"$out"
  failed=$((failed + 1))
fi

[ "$failed" -eq 0 ] && echo "layer-check-test: all $((${#cases[@]} + 1)) trees as expected"
exit $((failed > 0))
