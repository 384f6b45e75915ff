#!/usr/bin/env bash
# The layers of src/, each a folder and a library, calls running only down:
#   platform <- io <- screening <- app
# A layer's folder may hold rooms (src/platform/terminal/): a file anywhere under src/io/ is
# of layer io. A file may include the headers of its own layer and of the layers below it,
# each named in quotes from the top of src/ ("io/text.hpp", "platform/terminal/tty.hpp").
# Every include directive is read, indented or not (`  #  include`). Fails, naming every
# offending line, on an include that runs up or names no layer, on a header of src/ named in
# angle brackets (which would pass for a system header), on an include that names no file in
# quotes or brackets, on anything under src/ that is not a layer, and on two source files of
# one name: the location in a failure report numbers a source file by its name alone. The
# build runs this before it compiles anything.
#   tools/layer-check.sh [top of the tree]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
layers=(platform io screening app)
status=0

refuse() {
  echo "layers: $*"
  status=1
}

# Prints "file:line:directive" for every include directive of the layer's sources.
includes_of() {
  find "src/$1" -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.cc' \) \
    -print0 | sort -z |
    xargs -0 -r grep -HnE '^[[:space:]]*#[[:space:]]*include([[:space:]]|["<])' || true
}

quoted='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"'
bracketed='^[[:space:]]*#[[:space:]]*include[[:space:]]*<([^>]*)>'
for i in "${!layers[@]}"; do
  layer=${layers[$i]}
  allowed=" ${layers[*]:0:i+1} "
  while IFS= read -r hit; do
    rest=${hit#*:}
    where=${hit%%:*}:${rest%%:*}
    directive=${rest#*:}
    if [[ $directive =~ $quoted ]]; then
      target=${BASH_REMATCH[1]}
      [[ $target == */* && $allowed == *" ${target%%/*} "* ]] && continue
      refuse "$where: includes \"$target\" from above $layer/ or outside the layers"
    elif [[ $directive =~ $bracketed ]]; then
      target=${BASH_REMATCH[1]}
      if [[ " ${layers[*]} " == *" ${target%%/*} "* || -e src/$target ]]; then
        refuse "$where: includes <$target>, a header of src/, in angle brackets: name it in quotes"
      fi
    else
      refuse "$where: an include that names no file in quotes or brackets: ${directive#"${directive%%[![:space:]]*}"}"
    fi
  done < <(includes_of "$layer")
done

for stray in src/*; do
  [[ -d $stray && " ${layers[*]} " == *" ${stray#src/} "* ]] && continue
  refuse "$stray is in no layer"
done

duplicates=$(find src -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.cc' \) \
  -printf '%f\n' | sort | uniq -d)
if [ -n "$duplicates" ]; then
  refuse "two source files are named $(paste -sd " " <<<"$duplicates"): failure reports could not tell them apart"
fi

[ "$status" -eq 0 ] && echo "layers: every include runs down ${layers[*]}"
exit "$status"
