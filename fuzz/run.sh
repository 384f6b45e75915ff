#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded time; fails on the first finding.
#
#   fuzz/run.sh [seconds] [target...]     seconds per target, 30 unless given
#
# New inputs that reach new code go to build/fuzz/corpus/<target>/ (the seeds in
# fuzz/corpus/<target>/ are read, never written); a crashing or hanging input is kept as
# build/fuzz/artifacts/<target>-crash-* and its log as build/fuzz/logs/<target>.log.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${PURGOLIX_FUZZ_BUILD:-$(dirname "$here")/build/fuzz}
seconds=${1:-30}
[ $# -gt 0 ] && shift

# The fuzz preset of the main project, in its own folder or in PURGOLIX_FUZZ_BUILD.
(cd "$here/.." && cmake --preset fuzz -B "$build" >/dev/null &&
   cmake --build "$build" --target purgolix_fuzz >/dev/null)

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(grep -v '^$' "$build/targets.txt")
fi
mkdir -p "$build/artifacts" "$build/logs"

failed=()
for target in "${targets[@]}"; do
  work="$build/corpus/$target"
  seeds="$here/corpus/$target"
  mkdir -p "$work" "$seeds"
  log="$build/logs/$target.log"
  printf '%-20s %ss ... ' "$target" "$seconds"
  if "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/artifacts/$target-" "$work" "$seeds" >"$log" 2>&1; then
    echo "ok ($(grep -Eo 'Done [0-9]+ runs' "$log" | tail -1 | cut -d' ' -f2) runs)"
  else
    echo "FINDING"
    tail -n 40 "$log"
    failed+=("$target")
  fi
done

passed=$((${#targets[@]} - ${#failed[@]}))
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz findings in: ${failed[*]} (inputs in $build/artifacts/)"
fi
echo "fuzz: $passed passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
