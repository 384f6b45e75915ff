# Deterministic workloads for bench/run.sh: the same bytes on every machine and awk.
# Random numbers come from a 32-bit linear congruential generator whose products stay
# below 2^53, so awk's floating-point arithmetic computes them exactly.
#
#   awk -v what=text  -v bytes=N  -v seed=S -f generate.awk          text lines, CR LF
#   awk -v what=words -v count=N  -v len=L [-v maxlen=M] -v seed=S -f generate.awk IN.TXT
#        words of L (to M) letters (mixed case) that do not occur, case-blind, in IN.TXT's text
#   awk -v what=bytes -v count=N  -f generate.awk IN.TXT
#        one-byte words, digits and punctuation that do not occur in IN.TXT
#   awk -v what=pairs -v count=N  -f generate.awk IN.TXT
#        distinct two-byte words of digits and punctuation that do not occur in IN.TXT
#   awk -v what=xtext -v bytes=N -f generate.awk                lines of x, CR LF
#   awk -v what=xwords -v count=N -f generate.awk
#        words of x (1 to 8 of them) then two bytes of some 190 byte classes, none of which
#        is a letter: on a text of x, every step from the deepest node fails on a node with
#        a child for every class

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

function absent_words(scan,   made, word, i, tries, n) {
  for (made = 0; made < count && tries < 1000 * count; ++tries) {
    word = ""
    n = maxlen > len ? len + next_random(maxlen - len + 1) : len
    for (i = 0; i < n; ++i) word = word letter()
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

function absent_pairs(scan,   pool, kept, i, j, made) {
  pool = "0123456789!#$%&()*+,-./:;<=>?@[]^_{|}~"
  for (i = 1; i <= length(pool); ++i) {
    if (index(scan, substr(pool, i, 1)) == 0) kept = kept substr(pool, i, 1)
  }
  for (i = 1; i <= length(kept) && made < count; ++i) {
    for (j = 1; j <= length(kept) && made < count; ++j) {
      printf "%s%s\r\n", substr(kept, i, 1), substr(kept, j, 1)
      ++made
    }
  }
}

function x_text(   n) {
  for (n = 0; n + 76 <= bytes; n += 76) printf "%s\r\n", x_run(75)
}

function x_run(n,   run) {
  run = ""
  while (n-- > 0) run = run "x"
  return run
}

# Byte classes: every byte from 0x21 but the letters, 0x7F and 0x8D (none ends a line).
function x_classes(   b, c) {
  for (b = 33; b < 256; ++b) {
    c = sprintf("%c", b)
    if (c ~ /[A-Za-z]/ || b == 127 || b == 141) continue
    classes[++class_count] = c
  }
}

function x_words(   i) {
  x_classes()
  for (i = 0; i < count; ++i) {
    printf "%s%s%s\r\n", x_run(1 + i % 8), classes[1 + int(i / 8) % class_count],
      classes[1 + int(i / (8 * class_count)) % class_count]
  }
}

BEGIN {
  state = seed + 0
  if (what == "pairs") { absent_pairs(load_scan()); exit }
  if (what == "xtext") { x_text(); exit }
  if (what == "xwords") { x_words(); exit }
  if (what == "text") { text_lines(); exit }
  if (what == "words") { absent_words(load_scan()); exit }
  if (what == "bytes") { absent_bytes(load_scan()); exit }
  print "generate.awk: unknown what=" what > "/dev/stderr"
  exit 2
}
