#!/usr/bin/env bash
# The systemd units for publishing the standings: each passes
# systemd-analyze verify for a game's instance, and the service's command
# line, run as it is written (with the instance's names and PAGE_DIR put in
# as systemd puts them), writes the page that ranker-standings writes.
# Usage: systemd_units_test.sh RANKER_STANDINGS SOURCE_DIR
# Exit status 77 (skipped) without systemd-analyze.
set -euo pipefail
binary=$(realpath "$1") source=$(realpath "$2")
command -v systemd-analyze >/dev/null && command -v systemd-escape >/dev/null || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

game=$work/vexmoor
mkdir "$game" "$work/pages" "$work/units"
cp "$source/examples/game/VXM.CFG" "$source/examples/game/WINNERS.VXM" "$game/"
instance=$(systemd-escape --path "$game")
for kind in service path timer; do
  # The binary where the build put it, as the install puts in its directory.
  sed "s|@RANKER_BINDIR@/ranker-standings|$binary|" "$source/systemd/ranker-standings@.$kind" \
    >"$work/units/ranker-standings@$instance.$kind"
done
systemd-analyze --man=no verify "$work/units/ranker-standings@$instance".{service,path,timer}

# ExecStart as written, with %i, %I and ${PAGE_DIR} replaced as systemd does.
line=$(sed -n 's/^ExecStart=//p' "$source/systemd/ranker-standings@.service")
[[ $line == '@RANKER_BINDIR@/ranker-standings '* ]] || { echo "unexpected ExecStart: $line" >&2; exit 1; }
line=${line//'${PAGE_DIR}'/$work/pages}
line=${line//'%i'/$instance}
line=${line//'%I'/$(systemd-escape --unescape "$instance")}
read -r -a words <<<"$line"
words[0]=$binary
"${words[@]}"
page=$work/pages/$instance.html
cmp "$page" <("$binary" --format=html "$game")
echo "units verified; the service's command line wrote $(wc -c <"$page") bytes to $page"
