#!/bin/sh
# Builds the medium checker with the host compiler into the build tree and
# runs it on an installation medium: one line per problem, then a summary.
# Usage: mediumcheck.sh [--no-programs] [--data NAME] MEDIUM_DIR
# Exit code 0 no problem, 1 problems found, 2 bad usage or no data file.
#
# A folder without setup.exe is a medium's sources (like sample/): its
# programs and libraries are built and laid in later (scripts/demo.sh, the
# mediumcheck_sample_medium test), so they are not looked for there.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
out="$build/mediumcheck-host"
. "$root/scripts/host-core.sh"
mkdir -p "$out"

sources="$root/app/ScriptNames.cpp $root/wizard/SectionMarkers.cpp $root/install/CommandTable.cpp
  $root/checker/MediumProblem.cpp $root/checker/MediumPaths.cpp $root/checker/MediumChecker.cpp
  $root/checker/PeResources.cpp
  $root/checker/main.cpp"
# shellcheck disable=SC2086 # the lists are blank-separated paths without blanks
g++ -std=c++20 -Wall -Wextra -Werror -O1 -I"$root" $core_sources $sources -o "$out/mediumcheck"

medium=""
for argument in "$@"; do medium=$argument; done
if [ -n "$medium" ] && [ -d "$medium" ] && [ ! -e "$medium/setup.exe" ]; then
  case " $* " in
    *" --no-programs "*) ;;
    *)
      echo "mediumcheck: $medium has no setup.exe: the medium's sources, whose programs and libraries the build lays in; they are not looked for"
      set -- --no-programs "$@" ;;
  esac
fi
exec "$out/mediumcheck" "$@"
