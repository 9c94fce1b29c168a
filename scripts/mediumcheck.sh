#!/bin/sh
# Builds the medium checker with the host compiler into the build tree and
# runs it on an installation medium: one line per problem, then a summary.
# Usage: mediumcheck.sh [--no-programs] [--data NAME] MEDIUM_DIR
# Exit code 0 no problem, 1 problems found, 2 bad usage or no data file.
# --no-programs leaves out the programs and libraries that a medium's
# sources (like sample/) get only when the build lays them in.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
out="$build/mediumcheck-host"
sh "$root/scripts/install-deps.sh"
. "$root/scripts/host-core.sh"
mkdir -p "$out"

sources="$root/app/ScriptNames.cpp $root/wizard/SectionMarkers.cpp
  $root/checker/MediumProblem.cpp $root/checker/MediumPaths.cpp $root/checker/MediumChecker.cpp
  $root/checker/PeResources.cpp
  $root/checker/main.cpp"
# shellcheck disable=SC2086 # the lists are blank-separated paths without blanks
g++ -std=c++20 -Wall -Wextra -Werror -O1 -I"$root" $core_sources $sources -o "$out/mediumcheck"

exec "$out/mediumcheck" "$@"
