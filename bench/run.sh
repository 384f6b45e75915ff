#!/usr/bin/env bash
# Times purgolix against what a user would run instead (grep to look for the words, cp to
# put the replacement in place), side by side in one run, on workloads made afresh in a
# scratch folder. Prints each median, the ratio and the target it is held to; exits with 1
# when a target is missed.
#
#   bash bench/run.sh            builds build/release first (the release preset)
#   PURGOLIX_BIN=path bash bench/run.sh     times that binary instead, unbuilt
#   BENCH_RUNS=n                 timed runs of each small workload (default 30)
#
# Needs hyperfine, valgrind and GNU time (tools/debian-packages.txt); takes a few minutes
# and about 3 GiB in the scratch folder (TMPDIR) for the replacement workload.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
runs=${BENCH_RUNS:-30}
export LC_ALL=C  # grep's byte-wise matching; purgolix reads no locale off a terminal

# With its output redirected, purgolix draws on the controlling terminal if there is one:
# the measured runs have none.
if [ -z "${PURGOLIX_BENCH_DETACHED:-}" ] && (: </dev/tty) 2>/dev/null; then
  PURGOLIX_BENCH_DETACHED=1 setsid -w bash "$0" "$@" &
  child=$!
  trap 'kill -TERM -- -"$child" 2>/dev/null' INT TERM
  wait "$child"
  exit $?
fi

for tool in hyperfine valgrind /usr/bin/time awk cmp; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing" >&2; exit 2; }
done
if [ -z "${PURGOLIX_BIN:-}" ]; then
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release >/dev/null)
fi
bin=$(realpath "${PURGOLIX_BIN:-$root/build/release/purgolix}")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/purgolix-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

generate() { awk -f "$here/generate.awk" "$@"; }
crlf() { printf '%s\r\n' "$@"; }

# ---- Measures ----

# The medians (seconds) of the commands, one a line, timed in turn in one hyperfine run.
medians() {
  local json=$scratch/hyperfine.json
  hyperfine -N --style basic --ignore-failure "$@" --export-json "$json" >/dev/null \
    2>"$scratch/hyperfine.err" || { cat "$scratch/hyperfine.err" >&2; return 1; }
  grep -o '"median": *[0-9.e+-]*' "$json" | awk '{print $2}'
}

# Peak resident memory (KiB) of a command run in the current folder, the median of 5.
peak_kib() {
  local i
  for i in 1 2 3 4 5; do
    /usr/bin/time -f '%M' -o "$scratch/time.out" "$@" </dev/null >/dev/null 2>&1 || true
    tail -n 1 "$scratch/time.out"
  done | sort -n | sed -n 3p
}

# Instructions executed by a command run in the current folder.
instructions() {
  { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" </dev/null 2>&1 >/dev/null ||
    true; } | awk '/Collected :/ {print $NF}'
}

# ---- Report ----

failures=0
printf '%-34s %14s %14s %8s  %s\n' "measure" "purgolix" "alternative" "ratio" "target"
row() {  # label, purgolix, alternative, unit, most ratio allowed (empty: none)
  local ratio verdict=""
  ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.3f", a / b }')
  if [ -n "$5" ]; then
    if awk -v r="$ratio" -v t="$5" 'BEGIN { exit !(r <= t) }'; then verdict="<= $5 met"
    else verdict="<= $5 MISSED"; failures=$((failures + 1)); fi
  fi
  awk -v l="$1" -v a="$2" -v b="$3" -v u="$4" -v r="$ratio" -v v="$verdict" 'BEGIN {
    if (u == "ms") { a *= 1000; b *= 1000; f = "%-34s %11.3f ms %11.3f ms %8s  %s\n" }
    else if (u == "KiB") f = "%-34s %10d KiB %10d KiB %8s  %s\n"
    else f = "%-34s %14d %14d %8s  %s\n"
    printf f, l, a, b, r, v }'
}

# A run must end the way the workload means it to, or its figures mean nothing.
expect_output() {  # folder, last line expected
  local got
  got=$(cd "$1" && "$bin" </dev/null | tr -d '\r' | tail -n 1)
  [ "$got" = "$2" ] || { echo "bench: $1 ended with '$got', not '$2'" >&2; exit 1; }
}

# The largest count of lines from the top of $2 that the run in folder $1 takes without
# running out of room: BADWORDS.CTL is left holding them.
largest_admitted() {
  local dir=$1 list=$2 low=0 high mid
  high=$(($(wc -l <"$list") + 1))
  while [ $((high - low)) -gt 1 ]; do
    mid=$(((low + high) / 2))
    head -n "$mid" "$list" >"$dir/BADWORDS.CTL"
    if (cd "$dir" && "$bin" </dev/null | grep -q 'No Bad Words Found!'); then low=$mid; else high=$mid; fi
  done
  head -n "$low" "$list" >"$dir/BADWORDS.CTL"
  echo "$low"
}

new_run() {  # folder, file to process's text; the replacement is REPL.BIN
  mkdir -p "$1"
  crlf IN.TXT REPL.BIN >"$1/PURGOLIX.CFG"
  printf '%s' "$2" >"$1/IN.TXT"
}

grep_cmd=(grep -F -i -q -f BADWORDS.CTL IN.TXT)

# ---- W1: every word searched in the largest scan text that still leaves room ----
w1=$scratch/w1
new_run "$w1" "$(generate -v what=text -v bytes=19000 -v seed=1)"
generate -v what=words -v count=4000 -v len=4 -v seed=2 "$w1/IN.TXT" >"$scratch/w1.words"
w1_words=$(largest_admitted "$w1" "$scratch/w1.words")
expect_output "$w1" "No Bad Words Found!"
echo "W1: 19,000 bytes of scan text, $w1_words words of 4 letters, none occurring"
cd "$w1"
mapfile -t t < <(medians --warmup 5 --runs "$runs" "$bin" "${grep_cmd[*]}")
row "W1 worst-case search, wall" "${t[0]}" "${t[1]}" ms 1.0
row "W1 instructions" "$(instructions "$bin")" "$(instructions "${grep_cmd[@]}")" count 0.5
row "W1 peak memory" "$(peak_kib "$bin")" "$(peak_kib "${grep_cmd[@]}")" KiB 1.0

# ---- W2: the longest list, at N and N/2 ----
w2=$scratch/w2 w2h=$scratch/w2half
new_run "$w2" "$(crlf 'A short clean text.')"
generate -v what=bytes -v count=20000 "$w2/IN.TXT" >"$scratch/w2.words"
w2_words=$(largest_admitted "$w2" "$scratch/w2.words")
new_run "$w2h" "$(crlf 'A short clean text.')"
head -n $((w2_words / 2)) "$scratch/w2.words" >"$w2h/BADWORDS.CTL"
expect_output "$w2" "No Bad Words Found!"
expect_output "$w2h" "No Bad Words Found!"
echo "W2: the longest list that leaves room, N = $w2_words one-byte words, none occurring"
cd "$w2h"
half=$(medians --warmup 5 --runs "$runs" "$bin")
cd "$w2"
mapfile -t t < <(medians --warmup 5 --runs "$runs" "$bin" "${grep_cmd[*]}")
row "W2 wall, N vs grep" "${t[0]}" "${t[1]}" ms ""
row "W2 wall, N vs N/2" "${t[0]}" "$half" ms ""
w2_instr=$(instructions "$bin")
row "W2 instructions, N vs grep" "$w2_instr" "$(instructions "${grep_cmd[@]}")" count ""
row "W2 instructions, N vs N/2" "$w2_instr" "$(cd "$w2h" && instructions "$bin")" count 2.2
row "W2 peak memory" "$(peak_kib "$bin")" "$(peak_kib "${grep_cmd[@]}")" KiB 1.0

# ---- W4: a clean run on tiny files: the cost of starting ----
w4=$scratch/w4
new_run "$w4" "$(crlf 'Hello there' 'World')"
crlf bad worse rude >"$w4/BADWORDS.CTL"
expect_output "$w4" "No Bad Words Found!"
echo "W4: a clean run on files of two lines and three words"
cd "$w4"
mapfile -t t < <(medians --warmup 10 --runs "$((runs * 3))" "$bin" "${grep_cmd[*]}")
row "W4 start-up, wall" "${t[0]}" "${t[1]}" ms 1.0
row "W4 instructions" "$(instructions "$bin")" "$(instructions "${grep_cmd[@]}")" count ""
row "W4 peak memory" "$(peak_kib "$bin")" "$(peak_kib "${grep_cmd[@]}")" KiB 1.0

# ---- W3: a hit, and a replacement file of 1 GiB put in place ----
w3=$scratch/w3
new_run "$w3" "$(crlf 'This text holds a bad word.')"
crlf bad >"$w3/BADWORDS.CTL"
cp "$w3/IN.TXT" "$w3/HIT.TXT"
(set +o pipefail
  yes 'The replacement text, line after line, for the benchmark of the copy.' |
    head -c $((1 << 30)) >"$w3/REPL.BIN")
expect_output "$w3" "Replacing File, Please Wait...Done!"
cmp -s "$w3/IN.TXT" "$w3/REPL.BIN" || { echo "bench: W3 copy differs" >&2; exit 1; }
echo "W3: a hit, a replacement file of 1 GiB; every run starts with the disk written out"
cd "$w3"
# purgolix has its copy on the disk before it renames it over the file to process; cp leaves
# it in the page cache. The like-for-like alternative is cp and then sync of the copy.
mapfile -t t < <(medians --warmup 1 --runs 5 \
  --prepare "sh -c 'cp HIT.TXT IN.TXT && sync'" "$bin" \
  --prepare "sh -c 'rm -f COPY.BIN && sync'" "sh -c 'cp REPL.BIN COPY.BIN && sync COPY.BIN'" \
  --prepare "sh -c 'rm -f COPY.BIN && sync'" "cp REPL.BIN COPY.BIN")
row "W3 1 GiB replacement vs cp+sync" "${t[0]}" "${t[1]}" ms 1.0
row "W3 1 GiB replacement vs cp alone" "${t[0]}" "${t[2]}" ms ""
cp HIT.TXT IN.TXT && sync
p3=$(/usr/bin/time -f '%M' "$bin" </dev/null 2>&1 >/dev/null | tail -n 1)
rm -f COPY.BIN && sync
c3=$(/usr/bin/time -f '%M' cp REPL.BIN COPY.BIN 2>&1 >/dev/null | tail -n 1)
row "W3 peak memory" "$p3" "$c3" KiB 1.0

echo
echo "purgolix: $bin"
echo "alternatives: $(grep --version | head -n 1); $(cp --version | head -n 1)"
if [ "$failures" -gt 0 ]; then
  echo "$failures target(s) missed"
  exit 1
fi
echo "every target met"
