#!/usr/bin/env bash
# The manual pages as man shows them at 40, 60, 80 and 100 columns: groff
# warns of nothing, no word is hyphenated at a line end, the SYNOPSIS has
# no gap stretched between words, and at 80 columns no line is wider than
# the terminal but a crontab entry, which cannot be continued.
# Usage: man_pages_test.sh SOURCE_DIR   (exit status 77: skipped, no man or groff)
set -euo pipefail
source_dir=$1
for tool in man groff col; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool (scripts/run-tests installs it)"; exit 77; }
done
failed=0
fail() { echo "$*"; failed=1; }
for page in ranker ranker-standings; do
  file="$source_dir/man/$page.1"
  warnings=$(groff -man -ww -z "$file" 2>&1)
  [ -z "$warnings" ] || fail "$page: groff warns: $warnings"
  for width in 40 60 80 100; do
    shown=$(MANWIDTH=$width LC_ALL=C.UTF-8 man -l -E UTF-8 "$file" 2>/dev/null | col -bx)
    hyphenated=$(LC_ALL=C.UTF-8 grep -E '[[:alpha:]](-|‐)$' <<<"$shown" || true)
    [ -z "$hyphenated" ] || fail "$page at $width columns breaks words: $hyphenated"
    gaps=$(sed -n '/^SYNOPSIS/,/^[A-Z]/p' <<<"$shown" | grep -E '[^ ]  +[^ ]' || true)
    [ -z "$gaps" ] || fail "$page at $width columns: gaps in the SYNOPSIS: $gaps"
  done
  wide=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -l -E UTF-8 "$file" 2>/dev/null | col -bx |
         LC_ALL=C.UTF-8 awk 'length > 80 && $1 !~ /^\*\/[0-9]+$/' || true)
  [ -z "$wide" ] || fail "$page at 80 columns: lines wider than 80: $wide"
done
[ "$failed" -eq 0 ] && echo "manual pages: no warnings, no hyphenation, no SYNOPSIS gaps, 80 columns"
exit "$failed"
