#!/bin/sh
# Pictures of a medium's wizard, for its script author:
#   sh scripts/screenshots.sh [MEDIUM_DIR] [setup switches, e.g. /L 0x0407]
# MEDIUM_DIR is a medium's folder, or its sources only (setup.dat, data\...);
# the sample by default. A copy of it gets the freshly built setup.exe and
# helper libraries and programs where it has none of its own. Under Xvfb, in
# Wine's virtual desktop (which draws window frames), the test support's
# page_preview starts as setup.exe would with each start-section switch
# (none, /R, /U, /D) and saves every page of the start section's page list,
# the modal pages the pages' objects open and the cancel confirmation,
# without starting any page's work: nothing is installed. The pictures are
# build/screenshots/<medium>/<START_SECTION>-<NN>-<PAGE>.png (with -modal-
# <PAGE> or -cancel after them for the boxes). Switches after the folder go
# to every start and into the folder's name (<medium>-L-0x0407).
# Without arguments, the sample's network variant (NETWORK = 1) follows: its
# pages in build/screenshots/sample-network/, then a walk through it as a user
# goes (the tests' SNMP agent answering as the LaserLine), in English and in
# German, saved as net-*.png beside the sample's pages.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

network_walk_wanted=0
[ $# -eq 0 ] && network_walk_wanted=1
source_medium="$root/sample"
if [ $# -gt 0 ] && [ -d "$1" ]; then
  source_medium=$(cd "$1" && pwd)
  shift
fi
if [ ! -f "$source_medium/setup.dat" ]; then
  echo "screenshots: $source_medium has no setup.dat" >&2
  exit 2
fi
name=$(basename "$source_medium")
if [ $# -gt 0 ]; then
  name="$name-$(echo "$*" | tr -c 'A-Za-z0-9.' '-' | sed 's/-*$//; s/^-*//; s/--*/-/g')"
fi

sh "$root/scripts/install-deps.sh"
targets="setup helpers monsetup drvsetup page_preview desktop_keeper"
[ "$network_walk_wanted" = 1 ] && targets="$targets wizard_driver SnmpResponder"
# shellcheck disable=SC2086 # blank-separated target names
BUILD_DIR=$build sh "$root/scripts/build.sh" --target $targets

# The medium as it ships: its own files first, the built ones where it has
# none of that name (Wine finds files whatever their case).
has_file() {
  [ -n "$(find "$1" -maxdepth 1 -iname "$2" 2>/dev/null)" ]
}
medium="$build/screenshot-media/$name"
rm -rf "$medium"
mkdir -p "$build/screenshot-media"
cp -R "$source_medium" "$medium"
has_file "$medium" setup.exe || cp "$build/setup.exe" "$medium/setup.exe"
mkdir -p "$medium/data"
for built in "$build/helpers/"*.dll "$build/helpers/"*.exe; do
  has_file "$medium/data" "$(basename "$built")" || cp "$built" "$medium/data/"
done
# The sample product's programs, where the medium's scripts name them.
if grep -rqIi monsetup.exe "$medium" && ! has_file "$medium/data/Monitor" monsetup.exe; then
  mkdir -p "$medium/data/Monitor"
  cp "$build/sample-programs/monsetup.exe" "$medium/data/Monitor/"
fi
if grep -rqIi drvsetup.exe "$medium" && ! has_file "$medium/data" drvsetup.exe; then
  cp "$build/sample-programs/drvsetup.exe" "$medium/data/"
fi

export WINEPREFIX="$build/screenshot-prefix"
. "$root/scripts/wine-prefix.sh"
trap 'stop_wine; rm -f "$build/screenshot-agent.txt"' EXIT INT TERM
start_display
echo "screenshots: making a fresh Wine prefix in $WINEPREFIX"
fresh_prefix
# Every program runs in the virtual desktop, so that wine waits for the
# preview and hands on its exit code.
(cd "$build" && wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Halvorn /f >/dev/null 2>&1 &&
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Halvorn /d 1024x768 /f >/dev/null 2>&1)
keep_desktop "$build/tests/bin/desktop_keeper.exe"

windows_path() { echo "Z:$1" | tr '/' '\\'; }
shots="$build/screenshots/$name"
temp_unix="$WINEPREFIX/drive_c/users/$(id -un)/Temp"
failed=0
# preview MEDIUM PICTURES [switches]: the pictures of every start section.
preview() {
  preview_medium=$1 preview_shots=$2
  shift 2
  rm -rf "$preview_shots"
  mkdir -p "$preview_shots"
  for switch in "" /R /U /D; do
    echo "screenshots: the start section of setup.exe $switch $*"
    # A start that stops on a box of its own (no start section, a system the
    # medium does not support) is ended after a while.
    # shellcheck disable=SC2086 # an empty switch is no argument
    if ! (cd "$build" && timeout 300 wine "$build/tests/bin/page_preview.exe" \
      "$(windows_path "$preview_medium/setup.exe")" "$(windows_path "$preview_shots")" $switch "$@" >/dev/null 2>&1); then
      echo "screenshots: the preview with [$switch] failed; the end of its log:" >&2
      tr -d '\r' <"$(ls -t "$temp_unix"/*.log | head -n 1)" | tail -n 8 >&2
      failed=1
      # Nothing of that start may stay in the way of the next one.
      wineserver -k 2>/dev/null || true
      keep_desktop "$build/tests/bin/desktop_keeper.exe"
    fi
  done
  for picture in "$preview_shots"/*.bmp; do
    [ -f "$picture" ] || continue
    convert "$picture" "${picture%.bmp}.png"
    rm -f "$picture"
    echo "screenshots: ${picture%.bmp}.png"
  done
}
preview "$medium" "$shots" "$@"

if [ "$network_walk_wanted" = 0 ]; then
  exit "$failed"
fi

# The network variant of the sample, walked as a user does: a copy of the
# medium with NETWORK = 1, in a fresh prefix for each language, the agent on
# a port of its own.
driver="$build/tests/bin/wizard_driver.exe"
class="Halvorn Printer Installer Program Installer Program"
snap() {
  import -window root "$shots/$1.png"
  echo "screenshots: $shots/$1.png"
}
drive() { wine explorer /desktop=Halvorn,1024x768 "$driver" "$@" >/dev/null 2>&1 || true; }
click() {
  drive "$class" click "$1"
  sleep 2
}

netmedium="$build/screenshot-media/$name-network"
rm -rf "$netmedium"
cp -R "$medium" "$netmedium"
sed -i 's/^NETWORK = 0/NETWORK = 1/' "$netmedium/setup.dat"
# Its pages first, as the start sections ending in .NETWORK list them.
preview "$netmedium" "$build/screenshots/$name-network"
agent_port=$((20000 + $$ % 10000))
table="$build/screenshot-agent.txt"
printf '%s\n' "mode normal" \
  "1.3.6.1.2.1.1.5.0 s LL420-Office" \
  "1.3.6.1.2.1.1.1.0 s Halvorn LaserLine 420" \
  "1.3.6.1.2.1.25.3.2.1.3.1 s Halvorn LaserLine 420" \
  "1.3.6.1.2.1.25.3.2.1.2.1 o 1.3.6.1.2.1.25.3.1.5" \
  "1.3.6.1.2.1.2.2.1.6.1 x 0011223344AA" \
  "1.3.6.1.2.1.4.20.1.3.127.0.0.1 a 255.0.0.0" \
  "1.3.6.1.2.1.4.21.1.7.0.0.0.0 a 127.0.0.254" >"$table"
table_windows=$(windows_path "$table")

network_walk() {
  language=$1 next=$2 suffix=$3
  wineserver -k 2>/dev/null || true
  kill "$WINESERVER_PID" 2>/dev/null || true
  wait "$WINESERVER_PID" 2>/dev/null || true
  echo "screenshots: a fresh Wine prefix for the network walk ($suffix)"
  fresh_prefix
  keep_desktop "$build/tests/bin/desktop_keeper.exe"
  # The network libraries ask the agent only, and wait long enough for the
  # search window to be seen.
  key='HKLM\Software\Halvorn\Network'
  (cd "$build" && wine reg add "$key" /v SnmpPort /t REG_DWORD /d "$agent_port" /reg:32 /f >/dev/null 2>&1 &&
    wine reg add "$key" /v TimeoutMs /t REG_DWORD /d 3000 /reg:32 /f >/dev/null 2>&1 &&
    wine reg add "$key" /v SearchAddresses /t REG_SZ /d "127.0.0.1:$agent_port" /reg:32 /f >/dev/null 2>&1)
  wine "$driver" serve 127.0.0.1 "$agent_port" "$table_windows" >/dev/null 2>&1 &
  sleep 2
  (cd "$netmedium" && wine explorer /desktop=Halvorn,1024x768 setup.exe /L "$language" >/dev/null 2>&1) &
  for _ in $(seq 1 60); do
    grep -qs "Start installation" "$temp_unix"/setup.exe*.log && break
    sleep 1
  done
  sleep 3
  log=$(ls -t "$temp_unix"/setup.exe*.log | head -n 1)
  drive "$class" next  # welcome
  sleep 2
  drive "$class" button 1084  # the license accepted
  sleep 1
  drive "$class" button 1004
  sleep 2
  click "$next"  # options
  click "$next"  # items: the port page opens and searches
  snap "net-01-search$suffix"
  for _ in $(seq 1 60); do
    grep -qs "Check IP ==>" "$log" && break
    sleep 1
  done
  sleep 3
  drive "$class" select 1031 0
  sleep 1
  snap "net-02-port-found$suffix"
  drive "$class" button 1035
  sleep 1
  drive "$class" type 1036 '\\office\laserline'
  sleep 1
  snap "net-03-port-shared$suffix"
  drive "$class" button 1038
  sleep 1
  drive "$class" address 1043 192.168.1.50
  sleep 1
  snap "net-04-port-new$suffix"
  drive "$class" button 1034
  sleep 1
  drive "$class" button 1078  # the address page, with the printers found
  sleep 3
  drive "$class" select 1031 0
  sleep 1
  snap "net-05-set-address$suffix"
  drive "$class" back
  sleep 3
  drive "$class" select 1031 0
  sleep 1
  drive "$class" button 1004  # no TCP/IP port can be made under Wine
  sleep 3
  snap "net-06-port-error$suffix"
  drive "Halvorn Printer Installer Program" press 1
  sleep 2
  drive "$class" select 1031 1  # the local fallback row
  sleep 1
  drive "$class" button 1004
  sleep 3
  snap "net-07-printer-settings$suffix"
  drive "$class" button 1004
  sleep 3
  snap "net-08-default-printer$suffix"
  echo "screenshots: the log of the network walk ($suffix):"
  tr -d '\r' <"$log" | grep -E "Printer 0|Check IP|mismatched|TCP/IP Port|Set Printer" || true
}

network_walk 0x0409 "&Next >" ""
network_walk 0x0407 "&Weiter >" "-de"
exit "$failed"
