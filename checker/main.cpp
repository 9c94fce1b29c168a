// mediumcheck: lists every problem of an installation medium before it
// ships, one line each, then a summary.
//   mediumcheck [--no-programs] [--data NAME] MEDIUM_DIR
// Exit code 0 no problem, 1 problems found, 2 bad usage or no data file.
#include "checker/MediumChecker.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: mediumcheck [--no-programs] [--data NAME] MEDIUM_DIR\n"
               "  --no-programs  do not look for programs and libraries (.exe, .dll): the build lays them in\n"
               "  --data NAME    the data file (default setup.dat)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  MEDIUM_CHECK_OPTIONS options;
  std::string medium;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-programs") == 0) {
      options.skipPrograms = true;
    } else if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
      options.dataFile = argv[++i];
    } else if (argv[i][0] == '-' || !medium.empty()) {
      return Usage();
    } else {
      medium = argv[i];
    }
  }
  if (medium.empty()) return Usage();

  CMediumChecker checker(options);
  if (!checker.Check(medium)) {
    std::printf("mediumcheck: %s has no data file %s: it cannot be read\n", medium.c_str(), options.dataFile.c_str());
    return 2;
  }
  for (const MEDIUM_PROBLEM& problem : checker.Problems()) std::printf("%s\n", FormatProblem(problem).c_str());
  const size_t count = checker.Problems().size();
  std::string summary = count == 0 ? "no problems" : std::to_string(count) + (count == 1 ? " problem" : " problems");
  summary += " in " + medium;
  if (options.skipPrograms)
    summary += "; " + std::to_string(checker.SkippedPrograms()) + " programs and libraries not looked for";
  std::printf("mediumcheck: %s\n", summary.c_str());
  return count == 0 ? 0 : 1;
}
