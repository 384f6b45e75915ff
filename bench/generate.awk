# Deterministic workloads for bench/run.sh: the same bytes on every machine and awk.
# Random numbers come from a 32-bit linear congruential generator whose products stay
# below 2^53, so awk's floating-point arithmetic computes them exactly.
#
#   awk -v what=text  -v bytes=N  -v seed=S -f generate.awk          text lines, CR LF
#   awk -v what=words -v count=N  -v len=L -v seed=S -f generate.awk IN.TXT
#        words of L letters (mixed case) that do not occur, case-blind, in IN.TXT's text
#   awk -v what=bytes -v count=N  -f generate.awk IN.TXT
#        one-byte words, digits and punctuation that do not occur in IN.TXT

function next_random(n) {
  state = (state * 69069 + 12345) % 4294967296
  return int(state / 65536) % n
}

function letter(   i) {
  i = next_random(32)
  return substr("abcdefghijklmnopABCDEFGHIJKLMNOP", i + 1, 1)
}

# Lines of 75 characters, each standing for 76 bytes of scan text with its joining space.
function text_lines(   line, n, i) {
  for (n = 0; n + 76 <= bytes; n += 76) {
    line = ""
    for (i = 0; i < 75; ++i) line = line (next_random(6) == 0 ? " " : letter())
    printf "%s\r\n", line
  }
}

function load_scan(   line, scan) {
  scan = ""
  while ((getline line) > 0) {
    sub(/\r$/, "", line)
    scan = scan line " "
  }
  return toupper(scan)
}

function absent_words(scan,   made, word, i, tries) {
  for (made = 0; made < count && tries < 1000 * count; ++tries) {
    word = ""
    for (i = 0; i < len; ++i) word = word letter()
    if (index(scan, toupper(word)) == 0) {
      printf "%s\r\n", word
      ++made
    }
  }
}

function absent_bytes(scan,   pool, kept, i, c) {
  pool = "0123456789!#$%&()*+,-./:;<=>?@[]^_{|}~"
  for (i = 1; i <= length(pool); ++i) {
    c = substr(pool, i, 1)
    if (index(scan, c) == 0) kept = kept c
  }
  for (i = 0; i < count; ++i) printf "%s\r\n", substr(kept, i % length(kept) + 1, 1)
}

BEGIN {
  state = seed + 0
  if (what == "text") { text_lines(); exit }
  if (what == "words") { absent_words(load_scan()); exit }
  if (what == "bytes") { absent_bytes(load_scan()); exit }
  print "generate.awk: unknown what=" what > "/dev/stderr"
  exit 2
}
