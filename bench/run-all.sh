#!/bin/sh
# Runs every benchmark and prints one table: each figure against a reference
# measured in the same run, the two alternating, all under one warm
# wineserver in a fresh prefix of the build tree (build/bench-prefix); the
# profile reader's growth benchmark runs natively and joins the table.
# RUNS (default 9) sets how many times each pair runs. The groups to run are
# the arguments, else BENCH_GROUPS, else all: startup scripts copy silent
# profile (not GROUPS: bash keeps that name for itself and drops it from a
# command's environment). Exits 0 whatever the figures; 1 when a benchmark
# could not run or a group is unknown.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
runs=${RUNS:-9}
groups=${*:-${BENCH_GROUPS:-startup scripts copy silent profile}}
for group in $groups; do
  case $group in
    startup | scripts | copy | silent | profile) ;;
    *)
      echo "bench: unknown group $group (startup, scripts, copy, silent, profile)" >&2
      exit 1
      ;;
  esac
done
wanted() {
  case " $groups " in *" $1 "*) return 0 ;; esac
  return 1
}

sh "$root/scripts/install-deps.sh" >/dev/null
BUILD_DIR=$build sh "$root/scripts/build.sh" --target setup helpers monsetup drvsetup desktop_keeper \
  bench_runner plain_window >/dev/null

medium="$build/bench-medium"
rm -rf "$medium"
mkdir -p "$medium/data/Monitor"
cp "$root/sample/setup.dat" "$medium/"
cp -R "$root/sample/data" "$medium/"
cp "$build/setup.exe" "$medium/setup.exe"
cp "$build/helpers/"*.dll "$build/helpers/"*.exe "$medium/data/"
cp "$build/sample-programs/monsetup.exe" "$medium/data/Monitor/monsetup.exe"
cp "$build/sample-programs/drvsetup.exe" "$medium/data/drvsetup.exe"

rows=$(mktemp "${TMPDIR:-/tmp}/bench-rows.XXXXXX")
export WINEPREFIX="$build/bench-prefix"
. "$root/scripts/wine-prefix.sh"
trap 'stop_wine; rm -f "$rows"' EXIT
trap 'exit 130' INT TERM
start_display
echo "bench: a fresh Wine prefix in $WINEPREFIX, one wineserver for every run" >&2
fresh_prefix
# Xvfb has no window manager: Wine then waits 2 s for every managed window
# that is hidden or destroyed (its withdrawn state never comes), which
# Windows never does. Unmanaged windows keep that wait out of the figures.
wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1
keep_desktop "$build/tests/bin/desktop_keeper.exe"

runner="$build/bench/bench_runner.exe"
medium_win=$(winepath -w "$medium" 2>/dev/null)
temp_win='C:\users\'"$(id -un)"'\Temp'
# Warm the server, the prefix and the page cache: one of each program.
wine "$runner" scripts 1 "$medium_win" >/dev/null 2>&1 || true

failed=0
bench() {
  wanted "$2" || return 0
  echo "bench: $1 ($runs runs each)" >&2
  shift
  wine "$runner" "$@" >>"$rows" || failed=1
}
bench "start-up, peak memory, language change" startup "$runs" "$medium_win" "$(winepath -w "$build/bench/plain_window.exe")"
bench "script files" scripts "$runs" "$medium_win"
bench "copy engine" copy "$runs" "$temp_win\\halvorn-copy-bench"
# The items' own installers as a silent run starts them (see its log):
# the driver's INF in the destination, the status monitor with its folder.
dest='C:\Program Files (x86)\Halvorn\LaserLine 420'
bench "silent install" silent "$runs" "$medium_win" \
  "\"$medium_win\\data\\drvsetup.exe\" \"$dest\\Install\\data\\Driver\\hvll420.inf\" /O \"Halvorn LaserLine 420\"" \
  "\"$medium_win\\data\\Monitor\\monsetup.exe\" /install \"$dest\""

if wanted profile; then
  echo "bench: the profile reader's growth (native)" >&2
  native=$(BUILD_DIR=$build sh "$root/bench/profile-bench.sh" 2>&1) || failed=1
  printf '%s\n' "$native" | sed -n 's/^ROW\t//p' >>"$rows"
fi

printf '\n%-52s  %16s  %16s  %9s  %9s  %s\n' "benchmark" "reference" "ours" "ratio" "goal" "goal"
printf '%-52s  %16s  %16s  %9s  %9s  %s\n' "" "(median)" "(median)" "" "" ""
tr -d '\r' <"$rows" | while IFS="$(printf '\t')" read -r name reference ours ratio goal verdict; do
  printf '%-52s  %16s  %16s  %9s  %9s  %s\n' "$name" "$reference" "$ours" "$ratio" "$goal" "$verdict"
done
exit $failed
