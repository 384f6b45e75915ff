#!/usr/bin/env bash
# Times purgolix against what a user would run instead (grep to look for the words, cp to
# put the replacement in place) on workloads made afresh in a scratch folder. Each pair of
# commands runs in turn, run after run (bench/pair_timer.cpp), so that the ratio of every
# pair is taken under the same load; the table shows the median ratio and the spread
# (min/median/max) of the ratios, instruction counts from callgrind and peak resident
# memory. Beside each search stands its floor (bench/search_floor.cpp): a program that only
# maps the two files and answers the same question by the same kind of search; beside the
# replacement, the least atomic copy (bench/atomic_copy.cpp). Exits with 1 when a target
# is missed.
#
#   bash bench/run.sh [SET...]   builds build/release first (the release preset); the sets
#                                of rows: search, start, cold, replace (default: all four)
#   PURGOLIX_BIN=path bash bench/run.sh     times that binary instead, unbuilt
#   BENCH_RUNS=n                 timed pairs of each small workload (default 30)
#   BENCH_COLD_RUNS=n            runs after a second of quiet, of each cold row (default 15)
#   BENCH_KEEP=1                 leaves the workloads in the scratch folder, for a profiler
#
# purgolix runs in the caller's environment and locale. grep gets the same words with LF
# line ends and LC_ALL=C: its byte-wise matching, the search that purgolix does (case-blind
# for a to z only); in a UTF-8 locale grep -i does another, far costlier search.
# Needs valgrind, g++ and, for the tmpfs workloads, root (tools/debian-packages.txt);
# takes a few minutes and about 1 GiB in the scratch folder (TMPDIR).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
runs=${BENCH_RUNS:-30}
cold_runs=${BENCH_COLD_RUNS:-15}
sets=("$@")
[ ${#sets[@]} -gt 0 ] || sets=(search start cold replace)
for set in "${sets[@]}"; do
  case $set in search | start | cold | replace) ;; *) echo "bench: no set $set" >&2; exit 2 ;; esac
done
wanted() { [[ " ${sets[*]} " == *" $1 "* ]]; }

# With its output redirected, purgolix draws on the controlling terminal if there is one:
# the measured runs have none.
if [ -z "${PURGOLIX_BENCH_DETACHED:-}" ] && (: </dev/tty) 2>/dev/null; then
  PURGOLIX_BENCH_DETACHED=1 setsid -w bash "$0" "$@" &
  child=$!
  trap 'kill -TERM -- -"$child" 2>/dev/null' INT TERM
  wait "$child"
  exit $?
fi

for tool in valgrind g++ awk cmp strace; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing" >&2; exit 2; }
done
if [ -z "${PURGOLIX_BIN:-}" ]; then
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release >/dev/null)
fi
bin=$(realpath "${PURGOLIX_BIN:-$root/build/release/purgolix}")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/purgolix-bench.XXXXXX")
if [ -n "${BENCH_KEEP:-}" ]; then
  echo "bench: the workloads stay in $scratch"
  trap ':' EXIT
else
  trap 'rm -rf "$scratch"' EXIT
fi

g++ -O2 -std=c++20 -o "$scratch/pair_timer" "$here/pair_timer.cpp"
# The floors are static PIEs like purgolix, so that both start alike.
for floor in search_floor atomic_copy; do
  g++ -O2 -std=c++20 -static-pie -o "$scratch/$floor" "$here/$floor.cpp"
done
generate() { LC_ALL=C awk -f "$here/generate.awk" "$@"; }
crlf() { printf '%s\r\n' "$@"; }

# ---- Measures ----

# pair_timer's lines for purgolix (in this folder, this environment) against a command.
paired() {  # runs, warmup, [--prepare-a CMD --prepare-b CMD], -- alternative...
  "$scratch/pair_timer" "$@" >"$scratch/pair.out"
}
field() { awk -v k="$1" -v i="$2" '$1 == k { print $(i + 1) }' "$scratch/pair.out"; }

# Instructions executed by a command run in the current folder.
instructions() {
  { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" </dev/null 2>&1 >/dev/null ||
    true; } | awk '/Collected :/ {print $NF}'
}

# ---- Report ----

failures=0
printf '%-38s %14s %14s %8s %-19s %s\n' "measure" "purgolix" "alternative" "ratio" \
  "min/med/max" "target"
row() {  # label, purgolix, alternative, unit, most ratio allowed (empty: none), spread
  local ratio verdict=""
  ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.3f", a / b }')
  if [ -n "$5" ]; then
    if awk -v r="$ratio" -v t="$5" 'BEGIN { exit !(r <= t) }'; then verdict="<= $5 met"
    else verdict="<= $5 MISSED"; failures=$((failures + 1)); fi
  fi
  awk -v l="$1" -v a="$2" -v b="$3" -v u="$4" -v r="$ratio" -v v="$verdict" -v s="${6:-}" '
    BEGIN {
    if (u == "ms") { a *= 1000; b *= 1000; f = "%-38s %11.3f ms %11.3f ms %8s %-19s %s\n" }
    else if (u == "KiB") f = "%-38s %10d KiB %10d KiB %8s %-19s %s\n"
    else f = "%-38s %14d %14d %8s %-19s %s\n"
    printf f, l, a, b, r, s, v }'
}

# The wall-time row of the last paired run: medians, the median of the pairs' ratios.
wall_row() {  # label, target
  local spread
  spread="$(field ratio 1)/$(field ratio 2)/$(field ratio 3)"
  row "$1" "$(field a 2)" "$(field b 2)" ms "" "$spread"
  local median_ratio=$(field ratio 2)
  if [ -n "$2" ]; then
    if awk -v r="$median_ratio" -v t="$2" 'BEGIN { exit !(r <= t) }'; then
      echo "    median ratio of the pairs $median_ratio <= $2 met"
    else
      echo "    median ratio of the pairs $median_ratio <= $2 MISSED"; failures=$((failures + 1))
    fi
  fi
}

rss_row() {  # label, most ratio allowed (1.0 unless given; empty: none)
  row "$1" "$(field rss_a 2)" "$(field rss_b 2)" KiB "${2-1.0}"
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
  touch "$1/REPL.BIN"
}

# The word list with LF line ends, for grep.
lf_words() { tr -d '\r' <"$1/BADWORDS.CTL" >"$1/WORDS.LF"; }

grep_cmd=(LC_ALL=C grep -F -i -q -f WORDS.LF IN.TXT)
grep_alone=(grep -F -i -q -f WORDS.LF IN.TXT)
grep_instructions() { LC_ALL=C instructions "${grep_alone[@]}"; }

# Wall time, instructions and peak memory of a search workload, against grep and against
# the floor: the same search alone, of the kind given (keys, automaton or bytes).
search_rows() {  # folder, label, wall target vs grep, instructions target vs grep, floor kind,
  # instructions target vs the floor
  local floor=("$scratch/search_floor" "$5" BADWORDS.CTL IN.TXT)
  cd "$1"
  lf_words "$1"
  echo "  (the floor searches by $5)"
  paired "$runs" 5 -- "$bin" -- "${grep_cmd[@]}"
  wall_row "$2, wall vs grep" "$3"
  rss_row "$2, peak memory vs grep"
  paired "$runs" 5 -- "$bin" -- "${floor[@]}"
  wall_row "$2, wall vs floor" 1.2
  local own
  own=$(instructions "$bin")
  row "$2, instructions vs grep" "$own" "$(grep_instructions)" count "$4"
  row "$2, instructions vs floor" "$own" "$(instructions "${floor[@]}")" count "$6"
}

# instructions(N) / instructions(N/2) for one list family.
scaling_row() {  # folder with the whole list, label
  local half=$1.half n
  rm -rf "$half" && cp -r "$1" "$half"
  n=$(wc -l <"$1/BADWORDS.CTL")
  head -n $((n / 2)) "$1/BADWORDS.CTL" >"$half/BADWORDS.CTL"
  expect_output "$half" "No Bad Words Found!"
  row "$2, instructions N vs N/2" "$(cd "$1" && instructions "$bin")" \
    "$(cd "$half" && instructions "$bin")" count 2.2
}

# ---- The workloads, made when a set first needs them ----

# W1: every word searched in the largest scan text that still leaves room.
w1=$scratch/w1
make_w1() {
  [ -d "$w1" ] && return
  new_run "$w1" "$(generate -v what=text -v bytes=19000 -v seed=1)"
  generate -v what=words -v count=4000 -v len=4 -v seed=2 "$w1/IN.TXT" >"$scratch/w1.words"
  w1_words=$(largest_admitted "$w1" "$scratch/w1.words")
  expect_output "$w1" "No Bad Words Found!"
}
# W4: a clean run on tiny files.
w4=$scratch/w4
make_w4() {
  [ -d "$w4" ] && return
  new_run "$w4" "$(crlf 'Hello there' 'World')"
  crlf bad worse rude >"$w4/BADWORDS.CTL"
  expect_output "$w4" "No Bad Words Found!"
}

# ---- Search rows ----
search_set() {
  make_w1
  echo "W1: 19,000 bytes of scan text, $w1_words words of 4 letters, none occurring"
  search_rows "$w1" "W1" 0.5 0.5 keys 1.5
  # For reference, no target: grep in the caller's own locale, where -i matches characters,
  # not bytes (in a UTF-8 locale a far costlier search than the byte-wise one above).
  (cd "$w1" && paired 5 1 -- "$bin" -- "${grep_alone[@]}")
  wall_row "W1, wall vs grep, caller's locale" ""
  scaling_row "$w1" "W1"

  # W1b: 16 KB of text, the most words of 3 to 8 letters that fit, none occurring.
  local w1b=$scratch/w1b w1b_words
  new_run "$w1b" "$(generate -v what=text -v bytes=16000 -v seed=3)"
  generate -v what=words -v count=4000 -v len=3 -v maxlen=8 -v seed=4 "$w1b/IN.TXT" \
    >"$scratch/w1b.words"
  w1b_words=$(largest_admitted "$w1b" "$scratch/w1b.words")
  expect_output "$w1b" "No Bad Words Found!"
  echo "W1b: 16,000 bytes of scan text, $w1b_words words of 3 to 8 letters, none occurring"
  search_rows "$w1b" "W1b" 0.5 0.5 keys 1.5
  scaling_row "$w1b" "W1b"

  # Adversarial: words x..x and two bytes of ~190 classes, on a text of x.
  local adv=$scratch/adv adv_small=$scratch/adv2950
  new_run "$adv" "$(generate -v what=xtext -v bytes=4000)"
  generate -v what=xwords -v count=3950 >"$scratch/adv.words"
  head -n 3950 "$scratch/adv.words" >"$adv/BADWORDS.CTL"
  expect_output "$adv" "No Bad Words Found!"
  echo "Adversarial: 4,000 bytes of x, 3,950 words x..x and two of ~190 byte classes"
  search_rows "$adv" "Adversarial" 1.0 1.0 automaton 2.0
  scaling_row "$adv" "Adversarial"
  rm -rf "$adv_small" && cp -r "$adv" "$adv_small"
  head -n 2950 "$scratch/adv.words" >"$adv_small/BADWORDS.CTL"
  row "Adversarial, instr. 3,950 vs 2,950" "$(cd "$adv" && instructions "$bin")" \
    "$(cd "$adv_small" && instructions "$bin")" count 1.5

  # W2: the longest lists: one-byte words, and distinct two-byte words.
  local w2=$scratch/w2 w2p=$scratch/w2pairs w2_words w2p_words
  new_run "$w2" "$(crlf 'A short clean text.')"
  generate -v what=bytes -v count=20000 "$w2/IN.TXT" >"$scratch/w2.words"
  w2_words=$(largest_admitted "$w2" "$scratch/w2.words")
  expect_output "$w2" "No Bad Words Found!"
  echo "W2: the longest list that leaves room, N = $w2_words one-byte words, none occurring"
  search_rows "$w2" "W2" "" 1.0 bytes 2.0
  scaling_row "$w2" "W2"
  new_run "$w2p" "$(crlf 'A short clean text.')"
  generate -v what=pairs -v count=20000 "$w2p/IN.TXT" >"$scratch/w2p.words"
  w2p_words=$(largest_admitted "$w2p" "$scratch/w2p.words")
  expect_output "$w2p" "No Bad Words Found!"
  echo "W2p: the longest list of distinct two-byte words, N = $w2p_words, none occurring"
  search_rows "$w2p" "W2p" "" "" keys 1.5
  scaling_row "$w2p" "W2p"
}

# ---- Start-up rows: a clean run on tiny files ----

# The system calls of a run in the current folder: all of them, and those that write one
# byte of the output (redirected output goes out a byte a write).
syscall_counts() {
  strace -f -o "$scratch/strace.out" "$bin" </dev/null >/dev/null 2>&1 || true
  awk '/^[0-9]+ +[a-z_0-9]+\(/ { ++all } /^[0-9]+ +write\(1, ".*", 1\) += 1$/ { ++one }
    END { print all, one }' "$scratch/strace.out"
}
# The calls of the last syscall_counts but the one-byte writes, by name, most first.
syscall_kinds() {
  awk '/^[0-9]+ +[a-z_0-9]+\(/ && !/^[0-9]+ +write\(1, ".*", 1\) += 1$/ {
      sub(/\(.*/, "", $2); ++n[$2] }
    END { for (k in n) print n[k], k }' "$scratch/strace.out" | sort -rn | awk '
    { printf "%s%s %s", sep, $2, $1; sep = ", " } END { print "" }'
}

start_set() {
  make_w4
  echo "W4: a clean run on files of two lines and three words"
  cd "$w4"
  lf_words "$w4"
  paired "$((runs * 3))" 10 -- "$bin" -- "${grep_cmd[@]}"
  wall_row "W4, wall vs grep" 0.5
  row "W4, instructions vs grep" "$(instructions "$bin")" "$(grep_instructions)" count 0.25
  rss_row "W4, peak memory vs grep"
  local counts grep_calls
  read -r -a counts <<<"$(syscall_counts)"
  grep_calls=$(LC_ALL=C strace -f -o "$scratch/strace.grep" "${grep_alone[@]}" </dev/null
    grep -c -E '^[0-9]+ +[a-z_0-9]+\(' "$scratch/strace.grep")
  row "W4, system calls vs grep" "${counts[0]}" "$grep_calls" count ""
  echo "    of them one-byte writes of the output ${counts[1]}, others $((counts[0] - counts[1])):"
  syscall_kinds | fold -s -w 86 | sed 's/ *$//; s/^/    /'
  if [ $((counts[0] - counts[1])) -le 60 ]; then
    echo "    others $((counts[0] - counts[1])) <= 60 met"
  else
    echo "    others $((counts[0] - counts[1])) <= 60 MISSED"; failures=$((failures + 1))
  fi
  # The floor under any start-up: a static program that does nothing at all, started and
  # timed the same way against the same grep (no target: it shows what no program started by
  # exec can go below on this machine).
  make_nothing
  paired "$((runs * 3))" 10 -- "$scratch/nothing" -- "${grep_cmd[@]}"
  wall_row "Nothing: a static no-op, wall vs grep" ""
}

# ---- Cold rows: the run a user makes, started on its own after a second of quiet ----

make_nothing() {
  [ -x "$scratch/nothing" ] && return
  printf 'int main() { return 0; }\n' >"$scratch/nothing.cpp"
  g++ -O2 -static-pie -o "$scratch/nothing" "$scratch/nothing.cpp"
}

# Each cold run is paired with a warm one right after it, the same workload; a cold run
# "waited" when it took more than twice the median of the warm ones.
cold_row() {  # folder, label
  cd "$1"
  paired "$cold_runs" 0 --prepare-a "sleep 1" --over 2 -- "$bin" -- "$bin"
  wall_row "$2, cold vs warm" 1.3
  echo "    cold runs that waited (over 2 x the warm median): $(field over 1) of $cold_runs"
}

cold_set() {
  make_w4
  make_w1
  cold_row "$w4" "W4"
  cold_row "$w1" "W1"
  # The same for a static program that does nothing (no target): what a second of quiet
  # costs any program started by exec on this machine, its caches and clocks gone cold.
  make_nothing
  cd "$scratch"
  paired "$cold_runs" 0 --prepare-a "sleep 1" --over 2 -- "$scratch/nothing" -- "$scratch/nothing"
  wall_row "Nothing: a static no-op, cold vs warm" ""
}

# ---- Replacement rows: a hit, and a replacement file of 256 MiB put in place ----
# purgolix has its copy on the disk before it renames it over the file to process. The
# floor is the least atomic copy (bench/atomic_copy.cpp); cp and sync of the copy, which is
# not atomic, stands beside it for reference. On tmpfs there is no disk: cp alone is the
# kernel's own copy. A neighbour is another program that has left 256 MiB unwritten on the
# same file system just before the run; the replacement should not wait for it.
w3_setup() {  # folder
  new_run "$1" "$(crlf 'This text holds a bad word.')"
  crlf bad >"$1/BADWORDS.CTL"
  cp "$1/IN.TXT" "$1/HIT.TXT"
  head -c $((256 << 20)) /dev/urandom >"$1/REPL.BIN"
  expect_output "$1" "Replacing File, Please Wait...Done!"
  cmp -s "$1/IN.TXT" "$1/REPL.BIN" || { echo "bench: W3 copy differs" >&2; exit 1; }
}
fresh="cp HIT.TXT IN.TXT && rm -f OTHER.DAT COPY.BIN IN.TXT.new && sync"
neighbour=" && head -c 268435456 /dev/zero >OTHER.DAT"

w3_rows() {  # folder, place (disk or tmpfs), target vs the floor, label of cp, cp...
  local dir=$1 place=$2 target=$3 cp_label=$4
  shift 4
  w3_setup "$dir"
  cd "$dir"
  paired 5 1 --prepare-a "$fresh" --prepare-b "$fresh" -- \
    "$bin" -- "$scratch/atomic_copy" REPL.BIN IN.TXT
  wall_row "W3 $place vs atomic copy" "$target"
  rss_row "W3 $place, memory vs atomic copy" ""
  paired 5 1 --prepare-a "$fresh" --prepare-b "$fresh" -- "$bin" -- "$@"
  wall_row "W3 $place vs $cp_label" ""
  rss_row "W3 $place, peak memory vs cp"
}

replace_set() {
  echo "W3: a hit, a replacement file of 256 MiB"
  local w3=$scratch/w3
  w3_rows "$w3" disk 1.05 "cp+sync" sh -c 'cp REPL.BIN COPY.BIN && sync COPY.BIN'
  paired 5 1 --prepare-a "$fresh$neighbour" --prepare-b "$fresh" -- "$bin" -- "$bin"
  wall_row "W3 disk, with a neighbour vs alone" 1.1
  rm -f OTHER.DAT COPY.BIN
  cd "$scratch" && rm -rf "$w3"
  if [ "$(id -u)" = 0 ] && mkdir -p "$scratch/tmpfs" &&
    mount -t tmpfs -o size=1200m purgolix-bench "$scratch/tmpfs" 2>/dev/null; then
    trap 'umount "$scratch/tmpfs" 2>/dev/null || true; [ -n "${BENCH_KEEP:-}" ] || rm -rf "$scratch"' EXIT
    w3_rows "$scratch/tmpfs/w3" tmpfs 1.05 cp cp REPL.BIN COPY.BIN
    cd "$scratch" && umount "$scratch/tmpfs"
  else
    echo "W3 tmpfs: skipped, mounting a tmpfs needs root"
  fi
}

for set in "${sets[@]}"; do "${set}_set"; done

echo
echo "purgolix: $bin"
echo "alternatives: $(grep --version | head -n 1); $(cp --version | head -n 1)"
echo "locale of purgolix: LANG=${LANG:-} LC_ALL=${LC_ALL:-} LC_CTYPE=${LC_CTYPE:-}"
if [ "$failures" -gt 0 ]; then
  echo "$failures target(s) missed"
  exit 1
fi
echo "every target met"
