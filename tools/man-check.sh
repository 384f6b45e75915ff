#!/usr/bin/env bash
# Lints the manual page with both formatters: mandoc reports anything from style level up,
# groff every warning. Any message, or a missing usual section, fails the check.
set -euo pipefail
cd "$(dirname "$0")/.."
page=man/purgolix.1
status=0
mandoc_out=$(mandoc -Tlint -W style "$page" 2>&1) || status=1
groff_out=$(groff -ww -z -man "$page" 2>&1) || status=1
# The sections a reader looks for, whatever the formatters allow.
for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "REPORTING BUGS" "SEE ALSO"; do
  grep -qx "\.SH $section" "$page" || { echo "$page: no section $section"; status=1; }
done
[ -z "$mandoc_out" ] || { echo "$mandoc_out"; status=1; }
[ -z "$groff_out" ] || { echo "$groff_out"; status=1; }
if [ "$status" -eq 0 ]; then
  echo "man page check: $page is clean"
else
  echo "man page check: $page has findings"
fi
exit "$status"
