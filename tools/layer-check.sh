#!/usr/bin/env bash
# The layers of src/, each a folder and a library, calls running only down:
#   platform <- io <- screening <- app
# A file may include the headers of its own layer and of the layers below it, each named by
# its folder ("io/text.hpp"). Fails, naming every offending line, on an include that runs up
# (or names no layer), and on two source files of one name: the location in a failure report
# numbers a source file by its name alone. The build runs this before it compiles anything.
#   tools/layer-check.sh [top of the tree]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
layers=(platform io screening app)
status=0

for i in "${!layers[@]}"; do
  layer=${layers[$i]}
  allowed=" ${layers[*]:0:i+1} "
  while IFS= read -r hit; do
    target=$(sed -E 's/^[^:]*:[0-9]+:#include "([^/"]*)(\/)?.*/\1\2/' <<<"$hit")
    case $target in
      */) [[ $allowed == *" ${target%/} "* ]] && continue ;;
    esac
    echo "layers: ${hit%%#include*} includes ${hit#*#include } from above ${layer}/ or outside the layers"
    status=1
  done < <(grep -HnE '^#include "' "src/$layer"/*.cpp "src/$layer"/*.hpp 2>/dev/null || true)
done

for strays in src/*; do
  [[ " ${layers[*]} " == *" ${strays#src/} "* ]] && continue
  echo "layers: $strays is in no layer"
  status=1
done

duplicates=$(find src -type f \( -name '*.cpp' -o -name '*.hpp' \) -printf '%f\n' | sort | uniq -d)
if [ -n "$duplicates" ]; then
  echo "layers: two source files are named $(tr '\n' ' ' <<<"$duplicates"): failure reports could not tell them apart"
  status=1
fi

[ "$status" -eq 0 ] && echo "layers: every include runs down ${layers[*]}"
exit "$status"
