#!/bin/sh
# Runs the sample medium under Xvfb inside Wine's virtual desktop (which
# draws window frames), walks through the wizard's pages and saves one PNG
# per page, and one of the cancel confirmation, in build/screenshots. A
# second walk runs the network variant (NETWORK = 1) with the tests' SNMP
# agent answering as the LaserLine, in English and in German, and saves its
# pages as net-*.png.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

sh "$root/scripts/install-deps.sh"
BUILD_DIR=$build sh "$root/scripts/build.sh" --target setup helpers monsetup drvsetup wizard_driver desktop_keeper \
  SnmpResponder

medium="$build/medium"
rm -rf "$medium"
mkdir -p "$medium/data/Monitor"
cp "$root/sample/setup.dat" "$medium/"
cp -R "$root/sample/data" "$medium/"
cp "$build/setup.exe" "$medium/setup.exe"
cp "$build/helpers/"*.dll "$build/helpers/"*.exe "$medium/data/"
cp "$build/sample-programs/monsetup.exe" "$medium/data/Monitor/monsetup.exe"
cp "$build/sample-programs/drvsetup.exe" "$medium/data/drvsetup.exe"
driver="$build/tests/bin/wizard_driver.exe"

export WINEPREFIX="$build/screenshot-prefix"
. "$root/scripts/wine-prefix.sh"
trap 'stop_wine; rm -f "$build/screenshot-agent.txt"' EXIT INT TERM
start_display
echo "screenshots: making a fresh Wine prefix in $WINEPREFIX"
fresh_prefix
keep_desktop "$build/tests/bin/desktop_keeper.exe"

shots="$build/screenshots"
rm -rf "$shots"
mkdir -p "$shots"
temp_unix="$WINEPREFIX/drive_c/users/$(id -un)/Temp"
class="Halvorn Printer Installer Program Installer Program"

(cd "$medium" && wine explorer /desktop=Halvorn,1024x768 setup.exe "$@" >/dev/null 2>&1) &
for _ in $(seq 1 60); do
  grep -qs "Start installation" "$temp_unix"/setup.exe*.log && break
  sleep 1
done
sleep 3

snap() {
  import -window root "$shots/$1.png"
  echo "screenshots: $shots/$1.png"
}

# The first page in German, chosen in its language box.
wine explorer /desktop=Halvorn,1024x768 "$driver" "$class" language 1 >/dev/null 2>&1 || true
sleep 3
snap "00-page-german"
wine explorer /desktop=Halvorn,1024x768 "$driver" "$class" language 0 >/dev/null 2>&1 || true
sleep 3

drive() { wine explorer /desktop=Halvorn,1024x768 "$driver" "$@" >/dev/null 2>&1 || true; }
click() {
  drive "$class" click "$1"
  sleep 2
}

# The pages as a user goes through them.
snap "01-welcome"
click "&Next >"
snap "02-license"
click "I &accept the terms of the license agreement"
snap "03-license-accepted"
click "&Next >"
snap "04-options-destination"
# The options page opens a modal page from its link.
click "About this setup"
snap "05-modal"
drive "About this setup" press 61438
sleep 2
click "&Next >"
snap "06-items"
click "&Next >"
# The copy page and the installation page go on by themselves.
sleep 1
snap "07-copy-or-install"
for _ in $(seq 1 60); do
  grep -qs "Save Installed Registry Key" "$(ls -t "$temp_unix"/setup.exe*.log | head -n 1)" && break
  sleep 1
done
sleep 1
snap "08-installed"
sleep 3
snap "09-printer-connection"
click "&Next >"
snap "10-printer-warning"
# No goes on without the printer, to the finish page; the test-print page,
# which needs a connected printer, is shown from the page list.
drive "Halvorn Printer Installer Program" press 2
sleep 2
snap "11-finish"
drive "$class" back
sleep 2
snap "12-test-print"
drive "$class" next
sleep 2
page=13

wine explorer /desktop=Halvorn,1024x768 "$driver" "$class" close >/dev/null 2>&1 || true
sleep 3
snap "$(printf '%02d' "$page")-cancel"
wine explorer /desktop=Halvorn,1024x768 "$driver" "Halvorn Printer Installer Program" press 2 >/dev/null 2>&1 || true
sleep 3
echo "screenshots: the log of the run:"
tr -d '\r' < "$(ls -t "$temp_unix"/setup.exe*.log | head -n 1)" | tail -n 12

# The network variant: a copy of the medium with NETWORK = 1, in a fresh
# prefix for each language, the agent on a port of its own.
netmedium="$build/medium-network"
rm -rf "$netmedium"
cp -R "$medium" "$netmedium"
sed -i 's/^NETWORK = 0/NETWORK = 1/' "$netmedium/setup.dat"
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
table_windows="Z:$(echo "$table" | tr '/' '\\')"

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
