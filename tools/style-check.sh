#!/usr/bin/env bash
# Style checks: (a) every C++ file of src/, tests/, fuzz/ and bench/ is formatted as
# .clang-format says; (b) clang-tidy, with the checks of .clang-tidy, finds nothing in src/;
# (c) every include of src/ runs down the layers (tools/layer-check.sh, which the build runs
# too). Read-only: it never rewrites a file. To format a file: clang-format-16 -i FILE.
#   tools/style-check.sh            all three
#   tools/style-check.sh format     only (a)
#   tools/style-check.sh tidy       only (b)
#   tools/style-check.sh layers     only (c)
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
clang_format=${CLANG_FORMAT:-clang-format-16}
clang_tidy=${CLANG_TIDY:-clang-tidy-16}
status=0

if [ "$what" = all ] || [ "$what" = format ]; then
  mapfile -t sources < <(find src tests fuzz bench -type f \
    \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.cc' \) 2>/dev/null | sort)
  unformatted=()
  for f in "${sources[@]}"; do
    "$clang_format" --dry-run -Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
  done
  if [ ${#unformatted[@]} -eq 0 ]; then
    echo "format: ${#sources[@]} files, all formatted"
  else
    printf 'format: not formatted: %s\n' "${unformatted[@]}"
    echo "format: ${#unformatted[@]} of ${#sources[@]} files would change"
    status=1
  fi
fi

if [ "$what" = all ] || [ "$what" = tidy ]; then
  db=build/release/compile_commands.json
  mapfile -t units < <(find src -type f -name '*.cpp' | sort)
  # The release build exports the compile commands; configure it when a file is missing.
  for f in "${units[@]}"; do
    if [ ! -f "$db" ] || ! grep -q "\"file\": \"$PWD/$f\"" "$db"; then
      cmake --preset release >/dev/null
      break
    fi
  done
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -n 1 \
    "$clang_tidy" -p build/release --quiet --warnings-as-errors='*' >"$log" 2>/dev/null || true
  # A header's finding shows once for every file that includes it: each is counted once.
  findings=$(grep -E '^[^ ].*: (warning|error): .*\[[a-zA-Z0-9.,-]+\]$' "$log" | sort -u || true)
  if [ -z "$findings" ]; then
    echo "tidy: ${#units[@]} files, no findings"
  else
    echo "$findings"
    echo "tidy: findings per check:"
    grep -oE '\[[a-zA-Z0-9.,-]+\]$' <<<"$findings" | sed 's/,-warnings-as-errors//' | sort | uniq -c | sort -rn
    echo "tidy: $(wc -l <<<"$findings") findings in ${#units[@]} files"
    status=1
  fi
fi
if [ "$what" = all ] || [ "$what" = layers ]; then
  bash tools/layer-check.sh . || status=1
fi
exit "$status"
