#!/usr/bin/env bash
# The systemd units for publishing the standings: each passes
# systemd-analyze verify for a game's instance; the service is rated SAFE
# (2.0 at most) by systemd-analyze security; its command line, run as it is
# written (with the instance's names, $$ and PAGE_DIR put in as systemd puts
# them), writes the page that ranker-standings writes, under the game
# directory's own name, for a game whose name systemd has to escape; the
# system calls of that run all pass its SystemCallFilter; ReadWritePaths is
# the page directory that tmpfiles.d makes.
# Usage: systemd_units_test.sh RANKER_STANDINGS SOURCE_DIR
# Exit status 77 (skipped) without systemd-analyze.
set -euo pipefail
binary=$(realpath "$1") source=$(realpath "$2")
command -v systemd-analyze >/dev/null && command -v systemd-escape >/dev/null || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
units=$source/systemd
fail() { echo "units: $*" >&2; exit 1; }

game=$work/srv/vexmoor-spring
mkdir -p "$game" "$work/pages" "$work/units"
cp "$source/examples/game/VXM.CFG" "$source/examples/game/WINNERS.VXM" "$game/"
instance=$(systemd-escape --path "$game")
[[ $instance == *'\x2d'* ]] || fail "the instance $instance has no escape to test"
for kind in service path timer; do
  # The binary where the build put it, as the install puts in its directory.
  sed "s|@RANKER_BINDIR@/ranker-standings|$binary|" "$units/ranker-standings@.$kind" \
    >"$work/units/ranker-standings@$instance.$kind"
done
systemd-analyze --man=no verify "$work/units/ranker-standings@$instance".{service,path,timer}

service=$work/units/ranker-standings@$instance.service
score=$(systemd-analyze security --offline=yes "$service" 2>/dev/null |
        sed -n 's/^→ Overall exposure level for .*: \([0-9.]*\) .*/\1/p')
[ -n "$score" ] || fail "systemd-analyze security gave no score"
awk -v s="$score" 'BEGIN { exit !(s <= 2.0) }' || fail "the service's exposure is $score, above 2.0"

# The page directory: the one tmpfiles.d makes, the one the service may write.
page_dir=$(sed -n 's/^Environment=PAGE_DIR=//p' "$units/ranker-standings@.service")
[ "$(sed -n 's/^ReadWritePaths=//p' "$units/ranker-standings@.service")" = "$page_dir" ] ||
  fail "ReadWritePaths is not PAGE_DIR ($page_dir)"
awk -v d="$page_dir" '$1 == "d" && $2 == d && $4 == "ranker-standings" { found = 1 } END { exit !found }' \
  "$units/ranker-standings.tmpfiles" || fail "tmpfiles.d makes no $page_dir of ranker-standings"
awk '$1 == "u" && $2 == "ranker-standings" { found = 1 } END { exit !found }' "$units/ranker-standings.sysusers" ||
  fail "sysusers.d makes no user ranker-standings"
grep -qx 'User=ranker-standings' "$units/ranker-standings@.service" || fail "the service is not ranker-standings'"

# ExecStart as written, with %i, %I, $$ and ${PAGE_DIR} put in as systemd
# does, split into words as systemd splits them (its quotes are the shell's).
line=$(sed -n 's/^ExecStart=//p' "$service")
line=${line//'%i'/$instance}
line=${line//'%I'/$(systemd-escape --unescape --path "$instance" | sed 's|^/||')}
line=${line//'$$'/'$'}
eval "words=($line)"
PAGE_DIR=$work/pages "${words[@]}"
page=$work/pages/vexmoor-spring.html
[ -f "$page" ] || fail "no page $page: $(ls "$work/pages")"
cmp "$page" <("$binary" --format=html "$game")

# The system calls of a set of systemd-analyze syscall-filter, its own sets
# taken apart.
calls_of() {
  systemd-analyze syscall-filter "$1" | sed '1d; s/^ *//; /^#/d; /^$/d' | while read -r name; do
    if [[ $name == @* ]]; then calls_of "$name"; else echo "$name"; fi
  done
}

# The run's system calls against the service's filter. A sanitizer's build
# makes calls of its own, and its leak check does not run under ptrace: the
# calls are those of a plain build.
if grep -qa __asan_init "$binary"; then
  echo "units: a sanitizer's build: the system calls are checked in the plain build"
elif command -v strace >/dev/null; then
  PAGE_DIR=$work/pages strace -f -qq -o "$work/trace" "${words[@]}"
  calls=$(sed -E 's/^[0-9]+ +//; s/^([a-z_0-9]+)\(.*/\1/; t; d' "$work/trace" | sort -u)
  filter=$(sed -n 's/^SystemCallFilter=//p' "$service")
  allowed=$(for set in $(grep -v '^~' <<<"$filter"); do calls_of "$set"; done | sort -u)
  denied=$(for set in $(sed -n 's/^~//p' <<<"$filter"); do calls_of "$set"; done | sort -u)
  for call in $calls; do
    grep -qx "$call" <<<"$allowed" || fail "the run calls $call, which @system-service does not allow"
    if grep -qx "$call" <<<"$denied"; then fail "the run calls $call, which the filter takes away"; fi
  done
  echo "units: the run's $(wc -w <<<"$calls") system calls all pass SystemCallFilter"
else
  echo "units: no strace here: the system calls are not checked"
fi
echo "units verified, exposure $score; the service's command line wrote $(wc -c <"$page") bytes to $page"
