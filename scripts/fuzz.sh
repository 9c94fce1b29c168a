#!/bin/sh
# Builds the fuzzer of the profile reader's text core with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) into build/fuzz/ (or
# $BUILD_DIR/fuzz), seeds its corpus with the sample medium's scripts and a
# few awkward files, and runs it for SECONDS (60 by default). Fails when the
# fuzzer finds a crash, a leak, a broken promise or an input that hangs; the
# input is then kept in build/fuzz/ as crash-*, leak-*, timeout-* or oom-*.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out=${BUILD_DIR:-$root/build}/fuzz
corpus=$out/corpus

case "$seconds" in
  ''|*[!0-9]*) echo "usage: sh scripts/fuzz.sh [SECONDS]" >&2; exit 2 ;;
esac

sh "$root/scripts/install-deps.sh"
. "$root/scripts/host-core.sh"
mkdir -p "$corpus"
echo "fuzz: building $out/profile_fuzz"
# shellcheck disable=SC2086
clang++ -std=c++20 -g -O1 -Wall -Wextra -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root" $core_sources "$root/tests/fuzz/ProfileFuzz.cpp" -o "$out/profile_fuzz"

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

echo "fuzz: running for $seconds s on $corpus"
status=0
"$out/profile_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$out/" -print_final_stats=1 "$corpus" || status=$?
if [ "$status" -ne 0 ]; then
  echo "fuzz: the fuzzer failed (exit $status); the input is kept in $out/" >&2
  exit "$status"
fi
echo "fuzz: no failure in $seconds s"
