# The text core of the profile reader, with the parsers that stand on it
# (registry text files, the command line, command-section lines): the
# sources that build with the host compiler, shared by the sanitizer check,
# the benchmark and the fuzzers.
# Sourced with $root set to the checkout; sets core_sources to their absolute
# paths, separated by blanks (so the checkout's path must have none).
: "${root:?host-core.sh needs root set to the checkout}"
case "$root" in
  *[[:space:]]*)
    echo "host-core: the checkout's path '$root' holds a blank; the host builds need one without" >&2
    exit 1 ;;
esac
# shellcheck disable=SC2034 # used by the scripts that source this one
core_sources="$root/profile/Mbcs.cpp
  $root/profile/MbcsHost.cpp
  $root/profile/TextUtil.cpp
  $root/profile/SectionList.cpp
  $root/profile/Profile.cpp
  $root/profile/ProfileHost.cpp
  $root/profile/RegistryText.cpp
  $root/app/CommandLine.cpp
  $root/install/CommandStruct.cpp
  $root/install/CommandTable.cpp"
