#!/bin/sh
# Builds the libFuzzer targets of the host-buildable text core with clang
# (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) into build/fuzz/
# (or $BUILD_DIR/fuzz), seeds each one's corpus and runs each for SECONDS
# (60 by default):
#   profile   the profile reader (script and string files)
#   registry  the registry text files of CRegistry::SaveToFile/LoadFromFile
#   commands  the command line's switches and command-section lines split
#             into command records
# TARGET is one of these or "all" (the default). Fails when a fuzzer finds a
# crash, a leak, a broken promise or an input that hangs; the input is then
# kept in build/fuzz/ as crash-*, leak-*, timeout-* or oom-* (profile) or
# with the target's name in front (registry-crash-*, commands-crash-*).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
target=${2:-all}
out=${BUILD_DIR:-$root/build}/fuzz

usage() {
  echo "usage: sh scripts/fuzz.sh [SECONDS] [profile|registry|commands|all]" >&2
  exit 2
}
case "$seconds" in
  ''|*[!0-9]*) usage ;;
esac
case "$target" in
  all) targets="profile registry commands" ;;
  profile|registry|commands) targets=$target ;;
  *) usage ;;
esac

sh "$root/scripts/install-deps.sh"
. "$root/scripts/host-core.sh"
mkdir -p "$out"

build() {  # name source
  echo "fuzz: building $out/$1_fuzz"
  # shellcheck disable=SC2086
  clang++ -std=c++20 -g -O1 -Wall -Wextra -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$root" $core_sources "$root/tests/fuzz/$2" -o "$out/$1_fuzz"
}

seed_profile() {  # corpus
  corpus=$1
  # The sample medium's scripts, and files of what the reader has to cope with.
  for file in "$root"/sample/setup.dat "$root"/sample/data/*.hvi "$root"/sample/data/*.cmd \
              "$root"/sample/data/String/*.str; do
    cp "$file" "$corpus/sample-$(basename "$file")"
  done
  printf '[S]\r\nk = a//b\r\nq = "a//b"\r\n/* x */b = 2\r\n// whole line\r\nc = 3 // after\r\nu = 1 /* open' \
    >"$corpus/seed-comments"
  printf '[ "Main" ]\nname = "quoted // value"\nopen = "no end\n[Main]\nx = 1\n[main]\ny = ""\n' >"$corpus/seed-quotes"
  printf '[STRINGS]\n%%A%% = x%%B%%\n%%B%% = %%A%%%%A%%\n%%S%% = %%S%%%%S%%\nS = %%S%%\n[T]\nt = %%A%%-%%S%%-%%C%%\\r\\n\nu = %%%%%%\n' \
    >"$corpus/seed-tokens"
  printf '\357\273\277[Main]\r\nkey = value\r\n' >"$corpus/seed-utf8-bom"
  printf '\377\376[\000S\000]\000\r\000\n\000k\000=\0001\000' >"$corpus/seed-utf16"
  printf '[S]\nsize = 10, 20\npoint = -5,7\ncolour = 255,128,0\nrect = 1,2,3,4\nnumber = 0x1F\nbig = 99999999999\n' \
    >"$corpus/seed-controls"
  {
    printf '[S]\na = 1\nb = '
    head -c 5000 /dev/zero | tr '\0' x
    printf '\nc = 3\n['
    head -c 300 /dev/zero | tr '\0' n
    printf ']\nk = v\n'
  } >"$corpus/seed-long-line"

  # A web of string tokens, each value naming a hundred others and itself.
  {
    printf '[STRINGS]\n'
    i=0
    while [ $i -lt 100 ]; do
      printf '%%M%d%% = ' $i
      j=0
      while [ $j -lt 100 ]; do printf '%%M%d%%' $(((i + j + 1) % 100)); j=$((j + 1)); done
      printf '\n'
      i=$((i + 1))
    done
    printf '[S]\nk = %%M0%%%%M1%%%%M2%%-%%M50%%\n'
  } >"$corpus/seed-token-web"
}

# Files as SaveToFile writes them: one section "ROOT\path" per key in
# pre-order (an empty one first), values as the system's INI writer puts
# them ("name"="text", "name"=dword:%08x, "name"=hex:), and a few that a
# hand edited them into.
seed_registry() {  # corpus
  corpus=$1
  printf '[HKEY_LOCAL_MACHINE\\Software\\Maker\\Product\\Installed]\r\n"Dest_Dir"="C:\\Program Files\\Maker\\Product"\r\n"LangCode"=dword:00000409\r\n"LangAbbr"="EN"\r\n"Setup_Type"=dword:00000001\r\n"OS_Ver"=dword:00000003\r\n"Blob"=hex:\r\n' \
    >"$corpus/seed-installed"
  printf '[HKEY_CURRENT_USER\\Software\\Test]\r\n[HKEY_CURRENT_USER\\Software\\Test\\Sub]\r\n"Name"="Value"\r\n[HKEY_CURRENT_USER\\Software\\Test\\Sub\\Deeper]\r\n""="default value"\r\n"Count"=dword:0000001f\r\n[HKEY_CURRENT_USER\\Software\\Test]\r\n"Top"="t"\r\n' \
    >"$corpus/seed-tree"
  printf '[HKEY_CLASSES_ROOT\\.xyz]\r\n""="xyzfile"\r\n[hkey_current_config\\System]\r\n"a"=DWORD:ABCDEF0123\r\n[HKEY_DYN_DATA\\x]\r\n[HKEY_PERFORMANCE_DATA\\y]\r\n[HKEY_USERS\\z]\r\n"u"="no root name"\r\n[Software\\NoRoot]\r\n"n" = "spaced"\r\n' \
    >"$corpus/seed-roots"
  printf '[HKEY_LOCAL_MACHINE\\Software\\Odd]\r\n"bad"=text without quotes\r\n=\r\nflag\r\n"esc"="a\\r\\nb"\r\n"tok"="%%T%%"\r\n"q"=""inner" quotes""\r\n"c"="a // not a comment"\r\n[STRINGS]\r\n%%T%% = token value\r\n' \
    >"$corpus/seed-odd"
}

# Command lines of setup.exe as the README gives them, and the command
# sections of the sample medium.
seed_commands() {  # corpus
  corpus=$1
  cp "$root/sample/data/rorevi.cmd" "$corpus/sample-rorevi.cmd"
  printf '/S\n/S /P FILE:\n/R\n/U\n/U /S\n/D\n/L 0x407\n-a"C:\\Program Files\\My Product" -l1033 /p 192.168.0.10\n"C:\\setup.exe" /S /A D:\\x-y\\z /Lzz\n' \
    >"$corpus/seed-command-lines"
  # shellcheck disable=SC2016 # $SRC_DIR$ is the scripts' own token
  printf '[CMD]\nCT_OPEN_DLG = PAGE1\nCT_EXE_FILE_WAIT = $SRC_DIR$\\x.exe, /q , ,a,b\nct_command=SECTION\nCT_APP_TERMINATE\nCT_CHECK_ITEM = CT_OPEN_DLG=ONE,,TWO\n = , , \nCT_SET_SETUP_TYPE = reinst\n' \
    >"$corpus/seed-command-lines-section"
  {
    printf 'CT_OPEN_URL = '
    head -c 17000 /dev/zero | tr '\0' u
    printf ', '
    head -c 17000 /dev/zero | tr '\0' v
    printf '\n'
  } >"$corpus/seed-long-parameters"
}

run() {  # name corpus artifact-prefix
  echo "fuzz: running $1 for $seconds s on $2"
  status=0
  "$out/$1_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$3" -print_final_stats=1 "$2" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "fuzz: the $1 fuzzer failed (exit $status); the input is kept in $out/" >&2
    exit "$status"
  fi
  echo "fuzz: $1: no failure in $seconds s"
}

for name in $targets; do
  case "$name" in
    profile) build profile ProfileFuzz.cpp ;;
    registry) build registry RegistryFuzz.cpp ;;
    commands) build commands CommandsFuzz.cpp ;;
  esac
done
for name in $targets; do
  # The profile target keeps the corpus and artifacts where they always were.
  if [ "$name" = profile ]; then
    corpus=$out/corpus
    prefix=$out/
  else
    corpus=$out/corpus-$name
    prefix=$out/$name-
  fi
  mkdir -p "$corpus"
  "seed_$name" "$corpus"
  run "$name" "$corpus" "$prefix"
done
