// Load and lookup times of the profile reader on generated script files of
// growing size. Reading should grow in step with the file, a lookup should
// not grow with it at all: the two ratios below tell. The figures are only
// reported; the exit code says whether the benchmark itself worked (every
// file loaded whole and every lookup gave the value written).
#include "profile/Profile.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Loads are repeated while they are quick, and the best one counts.
constexpr int kMaxLoads = 5;
constexpr double kLoadBudgetSeconds = 1.0;
// Lookups run in rounds of at least this long; the best round's mean counts.
constexpr int kLookupRounds = 3;
constexpr double kLookupRoundSeconds = 0.1;
constexpr int kQueries = 1024;
// The largest file is read only when the one ten times smaller was quick and
// the growth from 1,000 to 10,000 sections, once more, stays in budget: a
// reader that walks every section for each new one takes minutes there.
constexpr double kLargeFileLimitSeconds = 5.0;
constexpr double kLargeFileBudgetSeconds = 60.0;

int failures = 0;
volatile unsigned sink = 0;  // keeps the lookups from being optimized away

struct Query {
  std::string section;
  std::string key;
  std::string expected;  // empty for a miss
};

struct Script {
  Script(int sections, int linesPerSection, const char* label)
      : sections(sections), linesPerSection(linesPerSection), label(label) {}
  int sections;
  int linesPerSection;  // 3: KEY_A, KEY_B, KEY_A again; else KEY_0, KEY_1, ...
  std::string label;
  std::string path;
  unsigned long long bytes = 0;
  bool measured = false;
  bool failed = false;
  double load = 0;  // seconds, best load
  double hit = 0;   // seconds, mean lookup of an existing key
  double miss = 0;  // seconds, mean lookup of a missing section or key
};

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

long PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;  // kilobytes on Linux
}

std::string Grouped(long long n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

bool Write(Script& script) {
  std::FILE* file = std::fopen(script.path.c_str(), "wb");
  if (file == nullptr) return false;
  for (int s = 0; s < script.sections; ++s) {
    std::fprintf(file, "[SECTION_%d]\r\n", s);
    if (script.linesPerSection == 3) {
      std::fprintf(file, "KEY_A = value %d\r\nKEY_B = 0x1F\r\nKEY_A = repeated\r\n", s);
    } else {
      for (int k = 0; k < script.linesPerSection; ++k) std::fprintf(file, "KEY_%d = value %d_%d\r\n", k, s, k);
    }
  }
  const bool written = std::ferror(file) == 0;
  script.bytes = static_cast<unsigned long long>(std::ftell(file));
  return std::fclose(file) == 0 && written;
}

std::vector<Query> Hits(const Script& script, std::mt19937& random) {
  std::uniform_int_distribution<int> section(0, script.sections - 1);
  std::uniform_int_distribution<int> key(0, script.linesPerSection == 3 ? 1 : script.linesPerSection - 1);
  std::vector<Query> queries;
  for (int i = 0; i < kQueries; ++i) {
    const int s = section(random);
    const int k = key(random);
    if (script.linesPerSection == 3) {
      // The first KEY_A counts, not the repeated one.
      queries.push_back({"SECTION_" + std::to_string(s), k == 0 ? "KEY_A" : "KEY_B",
                         k == 0 ? "value " + std::to_string(s) : "0x1F"});
    } else {
      queries.push_back({"SECTION_" + std::to_string(s), "KEY_" + std::to_string(k),
                         "value " + std::to_string(s) + "_" + std::to_string(k)});
    }
  }
  return queries;
}

// Half unknown sections, half unknown keys of existing sections.
std::vector<Query> Misses(const Script& script, std::mt19937& random) {
  std::uniform_int_distribution<int> section(0, script.sections - 1);
  std::vector<Query> queries;
  for (int i = 0; i < kQueries; ++i) {
    const int s = section(random);
    if (i % 2 == 0) queries.push_back({"SECTION_" + std::to_string(s + script.sections), "KEY_A", ""});
    else queries.push_back({"SECTION_" + std::to_string(s), "KEY_C", ""});
  }
  return queries;
}

// Every query once, untimed: a benchmark of wrong answers would be worthless.
void Verify(const CProfile& profile, const std::vector<Query>& queries, const Script& script) {
  char buffer[4096];
  for (const Query& query : queries) {
    const DWORD result = profile.GetString(query.section.c_str(), query.key.c_str(), buffer, sizeof buffer);
    const bool right = query.expected.empty() ? result == ERROR_INVALID_DATA
                                              : result == ERROR_SUCCESS && query.expected == buffer;
    if (!right) {
      std::printf("FAIL: %s: [%s] %s gave %lu \"%s\", expected %s\n", script.label.c_str(), query.section.c_str(),
                  query.key.c_str(), static_cast<unsigned long>(result), result == ERROR_SUCCESS ? buffer : "",
                  query.expected.empty() ? "13 (missing)" : query.expected.c_str());
      ++failures;
      return;
    }
  }
}

double MeanLookup(const CProfile& profile, const std::vector<Query>& queries) {
  char buffer[4096];
  double best = 0;
  for (int round = 0; round < kLookupRounds; ++round) {
    long long count = 0;
    const Clock::time_point start = Clock::now();
    Clock::time_point now = start;
    while (Seconds(start, now) < kLookupRoundSeconds) {
      // The clock is read every 16 lookups so that reading it costs little.
      for (int i = 0; i < 16; ++i, ++count) {
        const Query& query = queries[static_cast<size_t>(count % kQueries)];
        profile.GetString(query.section.c_str(), query.key.c_str(), buffer, sizeof buffer);
        sink = sink + static_cast<unsigned char>(buffer[0]);
      }
      now = Clock::now();
    }
    const double mean = Seconds(start, now) / static_cast<double>(count);
    if (round == 0 || mean < best) best = mean;
  }
  return best;
}

int CountSections(const CProfile& profile) {
  int count = 0;
  for (const SECTION_LIST* section = profile.Primary().Head(); section != nullptr; section = section->next) ++count;
  return count;
}

void Measure(Script& script, std::mt19937& random) {
  double spent = 0;
  for (int load = 0; load < kMaxLoads && (load == 0 || spent < kLoadBudgetSeconds); ++load) {
    auto profile = std::make_unique<CProfile>();
    const Clock::time_point start = Clock::now();
    profile->Create(script.path.c_str());
    const double took = Seconds(start, Clock::now());
    spent += took;
    if (load == 0 || took < script.load) script.load = took;
    if (load == 0 && (!profile->IsLoaded() || CountSections(*profile) != script.sections)) {
      std::printf("FAIL: %s: loaded %d sections\n", script.label.c_str(), CountSections(*profile));
      ++failures;
      script.failed = true;
      return;
    }
  }

  CProfile profile;
  profile.Create(script.path.c_str());
  const std::vector<Query> hits = Hits(script, random);
  const std::vector<Query> misses = Misses(script, random);
  Verify(profile, hits, script);
  Verify(profile, misses, script);
  script.hit = MeanLookup(profile, hits);
  script.miss = MeanLookup(profile, misses);
  script.measured = true;
}

void PrintRow(const Script& script) {
  if (!script.measured) {
    std::printf("%-28s %10s %12s %10s %10s\n", script.label.c_str(), Grouped(static_cast<long long>(script.bytes)).c_str(),
                script.failed ? "failed" : "skipped", "-", "-");
    return;
  }
  std::printf("%-28s %10s %12.3f %10.3f %10.3f\n", script.label.c_str(),
              Grouped(static_cast<long long>(script.bytes)).c_str(), script.load * 1e3, script.hit * 1e6,
              script.miss * 1e6);
}

void PrintRatio(const char* what, double ratio, double goal) {
  std::printf("%-34s %10.2f  (goal: at most %g)  %s\n", what, ratio, goal, ratio <= goal ? "goal met" : "goal missed");
}

// One row of bench/run-all.sh's table: "ROW", name, the small file's and the
// large file's figure, ratio, goal and verdict, separated by tabs.
void PrintTableRow(const char* what, double small, double large, const char* unit, double goal) {
  const double ratio = large / small;
  std::printf("ROW\t%s\t%.3f %s\t%.3f %s\t%.2fx\t<= %.2fx\t%s\n", what, small, unit, large, unit, ratio, goal,
              ratio <= goal ? "met" : "missed");
}

}  // namespace

// Usage: profile_bench [DIR]: the script files are written to DIR, else to
// a temporary folder of its own that is removed at the end.
int main(int argc, char** argv) {
  Script small(1000, 3, "1,000 sections");
  Script medium(10000, 3, "10,000 sections");
  Script large(100000, 3, "100,000 sections");
  Script wide(1000, 100, "1,000 sections x 100 lines");
  const std::vector<Script*> scripts = {&small, &medium, &wide, &large};
  std::error_code error;
  std::string dir;
  bool ownDir = false;
  if (argc > 1) {
    dir = argv[1];
  } else {
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    dir = (error ? std::filesystem::path("/tmp") : base) / "profile-bench-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) {
      std::perror("profile-bench: cannot make a temporary folder");
      return 1;
    }
    ownDir = true;
  }
  auto removeFiles = [&] {
    for (const Script* script : scripts) std::filesystem::remove(script->path, error);
    if (ownDir) std::filesystem::remove_all(dir, error);
  };

  for (Script* script : scripts) {
    script->path = dir + "/sections-" + std::to_string(script->sections) + "x" +
                   std::to_string(script->linesPerSection) + ".ini";
    if (!Write(*script)) {
      std::printf("profile-bench: cannot write %s\n", script->path.c_str());
      removeFiles();
      return 1;
    }
  }

  const long startMegabytes = PeakMegabytes();
  std::mt19937 random(20240601);
  std::string skipped;
  // The largest last, so that the peak memory is the one of reading it.
  for (Script* script : {&small, &medium, &wide}) {
    std::fprintf(stderr, "profile-bench: %s\n", script->label.c_str());
    Measure(*script, random);
  }
  if (small.measured && medium.measured) {
    const double expected = medium.load * (medium.load / small.load);
    char why[256] = "";
    if (medium.load >= kLargeFileLimitSeconds) {
      std::snprintf(why, sizeof why, "loading 10,000 took %.1f s (limit %.0f s)", medium.load, kLargeFileLimitSeconds);
    } else if (expected > kLargeFileBudgetSeconds) {
      std::snprintf(why, sizeof why,
                    "loading 10,000 took %.2f s, %.0f times as long as 1,000; growing so once more, "
                    "100,000 would take about %.0f s (budget %.0f s)",
                    medium.load, medium.load / small.load, expected, kLargeFileBudgetSeconds);
    }
    if (why[0] == '\0') {
      std::fprintf(stderr, "profile-bench: %s\n", large.label.c_str());
      Measure(large, random);
    } else {
      skipped = std::string("100,000 sections skipped as too slow: ") + why;
    }
  }
  const long peakMegabytes = PeakMegabytes();
  removeFiles();

  std::printf("profile reader: best of up to %d loads; lookups (GetString) averaged over rounds of %.1f s, best of %d\n\n",
              kMaxLoads, kLookupRoundSeconds, kLookupRounds);
  std::printf("%-28s %10s %12s %10s %10s\n", "file", "bytes", "load ms", "hit us", "miss us");
  for (const Script* script : {&small, &medium, &large, &wide}) PrintRow(*script);
  std::printf("\n");
  if (!skipped.empty()) std::printf("%s\n\n", skipped.c_str());
  if (large.measured) {
    std::printf("peak memory (ru_maxrss) after loading 100,000 sections: %ld MB (before any load: %ld MB)\n\n",
                peakMegabytes, startMegabytes);
  } else {
    std::printf("peak memory (ru_maxrss) of the loads above (100,000 sections not loaded): %ld MB "
                "(before any load: %ld MB)\n\n",
                peakMegabytes, startMegabytes);
  }

  if (large.measured && small.measured) {
    PrintRatio("load(100,000)/load(1,000)", large.load / small.load, 100);
    // Both kinds of lookup have to stay flat; the worse one counts.
    const double hits = large.hit / small.hit;
    const double misses = large.miss / small.miss;
    PrintRatio("lookup(100,000)/lookup(1,000)", hits > misses ? hits : misses, 2);
    std::printf("%-34s (hits %.2f, misses %.2f)\n", "", hits, misses);
    std::printf("\n");
    PrintTableRow("Profile growth: load 100,000 vs 1,000 sections", small.load * 1e3, large.load * 1e3, "ms", 100);
    PrintTableRow("Profile growth: lookup hit 100,000 vs 1,000", small.hit * 1e6, large.hit * 1e6, "us", 2);
    PrintTableRow("Profile growth: lookup miss 100,000 vs 1,000", small.miss * 1e6, large.miss * 1e6, "us", 2);
  } else {
    std::printf("load(100,000)/load(1,000): not measured\nlookup(100,000)/lookup(1,000): not measured\n");
    if (small.measured && medium.measured) {
      // What there is to go by: ten times the sections, no goal of its own.
      std::printf("for reference, load(10,000)/load(1,000) %.2f, lookup(10,000)/lookup(1,000) hits %.2f, misses %.2f\n",
                  medium.load / small.load, medium.hit / small.hit, medium.miss / small.miss);
    }
  }

  if (failures != 0) {
    std::printf("\nprofile-bench: the benchmark itself failed (%d wrong results above)\n", failures);
    return 1;
  }
  return 0;
}
