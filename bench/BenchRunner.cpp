// The benchmarks that run under Wine, each against a reference measured in
// the same run, the two alternating. Prints one tab-separated row per
// benchmark: name, reference median, our median, unit, ratio, goal, verdict
// (bench/run-all.sh makes the table of them).
//
//   bench_runner startup RUNS MEDIUM PLAIN_WINDOW_EXE
//       setup.exe on the medium until its first page is visible and painted,
//       against the plain window; the peak working sets of both; and the
//       language change of the running wizard (every page rebuilt), against
//       its start-up.
//   bench_runner scripts RUNS MEDIUM
//       the four script files loaded and 10,000 lookups, against the same
//       lookups through GetPrivateProfileStringA.
//   bench_runner copy RUNS WORK_DIR
//       the file engine copying 2,000 small files and 5 large ones with their
//       history recorded, against CopyFileA.
//   bench_runner silent RUNS MEDIUM COMMAND...
//       setup.exe /S on the medium, against the given commands run one after
//       the other from the medium's folder (the items' own installers).
#include "fileops/CopyFile.h"
#include "fileops/FileEngine.h"
#include "profile/Profile.h"
#include "profile/Registry.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const char kWizardClass[] = "Halvorn Printer Installer Program Installer Program";
const char kPlainClass[] = "HalvornBenchPlainWindow";
const char kHistoryKey[] = "Software\\HalvornBench\\Installing\\InstHistory";
constexpr DWORD kLaunchTimeoutMs = 60000;

double NowMs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The machine is shared: a slow moment can fall on several runs of one side.
// Two figures that such moments move less than the medians' ratio: the
// median of each pair's own ratio (the two ran one right after the other),
// and the ratio of the best runs. Printed beside the table, not in it.
void NotePairs(const char* name, const std::vector<double>& reference, const std::vector<double>& ours,
               bool higherIsBetter) {
  if (reference.empty() || reference.size() != ours.size()) return;
  std::vector<double> ratios;
  for (size_t i = 0; i < reference.size(); ++i)
    ratios.push_back(higherIsBetter ? reference[i] / ours[i] : ours[i] / reference[i]);
  const double bestReference = *std::min_element(reference.begin(), reference.end());
  const double bestOurs = *std::min_element(ours.begin(), ours.end());
  std::fprintf(stderr, "%s: pair ratios median %.2fx (%.2fx to %.2fx); best runs %.2f / %.2f ms, %.2fx\n", name,
               Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
               *std::max_element(ratios.begin(), ratios.end()), bestReference, bestOurs,
               higherIsBetter ? bestReference / bestOurs : bestOurs / bestReference);
}

// ratio is what the goal is stated in; higherIsBetter says which way it is met.
void PrintRow(const char* name, double reference, double ours, const char* unit, double ratio, double goal,
              bool higherIsBetter) {
  char goalText[32] = "-";
  const char* verdict = "-";
  if (goal > 0) {
    std::snprintf(goalText, sizeof goalText, "%s %.2fx", higherIsBetter ? ">=" : "<=", goal);
    verdict = (higherIsBetter ? ratio >= goal : ratio <= goal) ? "met" : "missed";
  }
  std::printf("%s\t%.2f %s\t%.2f %s\t%.2fx\t%s\t%s\n", name, reference, unit, ours, unit, ratio, goalText, verdict);
  std::fflush(stdout);
}

void Note(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

struct Process {
  PROCESS_INFORMATION info = {};
  bool started = false;
  void Close() {
    if (!started) return;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    started = false;
  }
};

bool Start(const std::string& commandLine, const std::string& directory, Process& process) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  std::vector<char> text(commandLine.begin(), commandLine.end());
  text.push_back('\0');
  process.started = CreateProcessA(nullptr, text.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   directory.empty() ? nullptr : directory.c_str(), &startup, &process.info) != FALSE;
  if (!process.started) Note("could not start %s (error %lu)", commandLine.c_str(), GetLastError());
  return process.started;
}

DWORD RunAndWait(const std::string& commandLine, const std::string& directory) {
  Process process;
  if (!Start(commandLine, directory, process)) return static_cast<DWORD>(-1);
  WaitForSingleObject(process.info.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.info.hProcess, &code);
  process.Close();
  return code;
}

// Visible and with nothing left to paint: the window itself and every
// visible window inside it.
bool ShownAndPainted(HWND window) {
  if (!IsWindowVisible(window) || GetUpdateRect(window, nullptr, FALSE)) return false;
  struct Check {
    bool painted = true;
    int visible = 0;
  } check;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM context) WINAPI -> BOOL {
        auto* state = reinterpret_cast<Check*>(context);
        if (!IsWindowVisible(child)) return TRUE;
        ++state->visible;
        if (GetUpdateRect(child, nullptr, FALSE)) state->painted = false;
        return state->painted ? TRUE : FALSE;
      },
      reinterpret_cast<LPARAM>(&check));
  return check.painted;
}

// A top-level window of the class that belongs to the process.
HWND WindowOf(const char* className, DWORD processId) {
  for (HWND window = FindWindowA(className, nullptr); window != nullptr;
       window = FindWindowExA(nullptr, window, className, nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == processId) return window;
  }
  return nullptr;
}

struct Launch {
  bool ok = false;
  double ms = 0;
  SIZE_T peakBytes = 0;
  HWND window = nullptr;
};

// Starts the program and waits until its window is visible and painted;
// withPage also wants a visible window inside it (the wizard's page).
Launch LaunchUntilShown(const std::string& commandLine, const std::string& directory, const char* className,
                        bool withPage, Process& process) {
  Launch launch;
  const double start = NowMs();
  if (!Start(commandLine, directory, process)) return launch;
  while (NowMs() - start < kLaunchTimeoutMs) {
    HWND window = WindowOf(className, process.info.dwProcessId);
    if (window != nullptr && ShownAndPainted(window) && (!withPage || GetWindow(window, GW_CHILD) != nullptr)) {
      bool pageShown = !withPage;
      for (HWND child = GetWindow(window, GW_CHILD); child != nullptr && !pageShown;
           child = GetWindow(child, GW_HWNDNEXT))
        pageShown = IsWindowVisible(child) != FALSE;
      if (pageShown) {
        launch.ms = NowMs() - start;
        launch.window = window;
        launch.ok = true;
        break;
      }
    }
    if (WaitForSingleObject(process.info.hProcess, 1) == WAIT_OBJECT_0) {
      Note("%s ended before its window was shown", commandLine.c_str());
      return launch;
    }
  }
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(process.info.hProcess, &counters, sizeof counters))
    launch.peakBytes = counters.PeakWorkingSetSize;
  return launch;
}

void EndProcess(Process& process, HWND window, bool terminate) {
  if (!process.started) return;
  if (!terminate && window != nullptr) PostMessageA(window, WM_CLOSE, 0, 0);
  if (terminate || WaitForSingleObject(process.info.hProcess, 5000) != WAIT_OBJECT_0)
    TerminateProcess(process.info.hProcess, 0);
  WaitForSingleObject(process.info.hProcess, INFINITE);
  process.Close();
}

// The visible combo box of the page on show: its language box.
HWND LanguageBox(HWND wizard) {
  HWND box = nullptr;
  EnumChildWindows(
      wizard,
      [](HWND child, LPARAM found) WINAPI -> BOOL {
        char name[32] = {};
        GetClassNameA(child, name, sizeof name);
        if (lstrcmpiA(name, "ComboBox") != 0 || !IsWindowVisible(child)) return TRUE;
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&box));
  return box;
}

// Chooses entry index of the language box as a user would and waits until
// the wizard shows its page again under a new title: every page rebuilt.
double ChangeLanguage(HWND wizard, int index) {
  HWND box = LanguageBox(wizard);
  if (box == nullptr) return -1;
  char before[256] = {};
  GetWindowTextA(wizard, before, sizeof before);
  const double start = NowMs();
  SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageA(GetParent(box), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELENDOK), reinterpret_cast<LPARAM>(box));
  while (NowMs() - start < kLaunchTimeoutMs) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(wizard, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
    char title[256] = {};
    GetWindowTextA(wizard, title, sizeof title);
    if (std::strcmp(title, before) != 0 && ShownAndPainted(wizard)) return NowMs() - start;
    Sleep(1);
  }
  return -1;
}

void DeleteLogs() {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  WIN32_FIND_DATAA found;
  const std::string pattern = std::string(temp) + "setup.exe*.log";
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do DeleteFileA((std::string(temp) + found.cFileName).c_str());
  while (FindNextFileA(search, &found));
  FindClose(search);
}

int Startup(int runs, const std::string& medium, const std::string& plainWindow) {
  const std::string setup = "\"" + medium + "\\setup.exe\"";
  std::vector<double> plainMs, setupMs, plainPeak, setupPeak, languageMs;
  // One of each first, not counted: the libraries into the cache.
  for (int run = -1; run < runs; ++run) {
    Process plain;
    Launch reference = LaunchUntilShown("\"" + plainWindow + "\"", "", kPlainClass, false, plain);
    EndProcess(plain, reference.window, false);
    DeleteLogs();
    Process wizard;
    Launch ours = LaunchUntilShown(setup, medium, kWizardClass, true, wizard);
    double language = -1;
    if (ours.ok) {
      language = ChangeLanguage(ours.window, 1);
      ChangeLanguage(ours.window, 0);
    }
    // The run is not finished: its end would be a cancel and its questions.
    EndProcess(wizard, nullptr, true);
    if (!reference.ok || !ours.ok) return 1;
    if (run < 0) continue;
    plainMs.push_back(reference.ms);
    setupMs.push_back(ours.ms);
    plainPeak.push_back(static_cast<double>(reference.peakBytes) / (1024.0 * 1024.0));
    setupPeak.push_back(static_cast<double>(ours.peakBytes) / (1024.0 * 1024.0));
    if (language >= 0) languageMs.push_back(language);
    Note("startup run %d: plain %.1f ms %.1f MB, setup %.1f ms %.1f MB, language %.1f ms", run + 1, reference.ms,
         plainPeak.back(), ours.ms, setupPeak.back(), language);
  }
  const double plain = Median(plainMs), ours = Median(setupMs);
  PrintRow("Start-up to first page (time)", plain, ours, "ms", ours / plain, 1.25, false);
  const double plainMb = Median(plainPeak), oursMb = Median(setupPeak);
  PrintRow("Start-up peak working set", plainMb, oursMb, "MB", oursMb / plainMb, 2.0, false);
  if (languageMs.size() == setupMs.size()) {
    const double language = Median(languageMs);
    PrintRow("Language change (all pages rebuilt) vs start-up", ours, language, "ms", language / ours, 0, false);
  } else {
    Note("the language change could not be measured (no language box on the first page?)");
  }
  return 0;
}

struct Lookup {
  size_t file;
  std::string section;
  std::string key;
};

int Scripts(int runs, const std::string& medium) {
  const std::string files[] = {medium + "\\setup.dat", medium + "\\data\\rorevi.hvi", medium + "\\data\\rorevi.cmd",
                               medium + "\\data\\String\\Lang_EN.str"};
  // Every key=value line the system's reader sees, in file order.
  std::vector<Lookup> keys;
  std::vector<char> buffer(1 << 20);
  for (size_t f = 0; f < 4; ++f) {
    const DWORD length =
        GetPrivateProfileSectionNamesA(buffer.data(), static_cast<DWORD>(buffer.size()), files[f].c_str());
    std::vector<std::string> sections;
    for (const char* name = buffer.data(); name < buffer.data() + length && *name != '\0';
         name += std::strlen(name) + 1)
      sections.emplace_back(name);
    for (const std::string& section : sections) {
      GetPrivateProfileSectionA(section.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()), files[f].c_str());
      for (const char* line = buffer.data(); *line != '\0'; line += std::strlen(line) + 1) {
        const char* equals = std::strchr(line, '=');
        if (equals == nullptr || line[0] == '/' || line[0] == ';') continue;
        std::string key(line, equals);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        if (!key.empty()) keys.push_back({f, section, key});
      }
    }
  }
  if (keys.empty()) {
    Note("no keys found in the script files of %s", medium.c_str());
    return 1;
  }
  constexpr int kLookups = 10000;
  std::vector<double> systemMs, oursMs;
  std::vector<char> value(16384);
  int systemFound = 0, oursFound = 0;
  for (int run = -1; run < runs; ++run) {
    systemFound = oursFound = 0;
    double start = NowMs();
    for (int i = 0; i < kLookups; ++i) {
      const Lookup& lookup = keys[static_cast<size_t>(i) % keys.size()];
      value[0] = '\0';
      GetPrivateProfileStringA(lookup.section.c_str(), lookup.key.c_str(), "", value.data(),
                               static_cast<DWORD>(value.size()), files[lookup.file].c_str());
      if (value[0] != '\0') ++systemFound;
    }
    const double system = NowMs() - start;

    start = NowMs();
    CProfile profiles[4];
    for (size_t f = 0; f < 4; ++f) profiles[f].Create(files[f].c_str());
    for (int i = 0; i < kLookups; ++i) {
      const Lookup& lookup = keys[static_cast<size_t>(i) % keys.size()];
      value[0] = '\0';
      profiles[lookup.file].GetString(lookup.section.c_str(), lookup.key.c_str(), value.data(),
                                      static_cast<DWORD>(value.size()));
      if (value[0] != '\0') ++oursFound;
    }
    const double ours = NowMs() - start;
    if (run < 0) continue;
    systemMs.push_back(system);
    oursMs.push_back(ours);
  }
  Note("scripts: %zu distinct keys; values found: system %d, ours %d of %d", keys.size(), systemFound, oursFound,
       kLookups);
  const double system = Median(systemMs), ours = Median(oursMs);
  PrintRow("Scripts: load 4 files + 10,000 lookups (speed-up)", system, ours, "ms", system / ours, 20.0, true);
  return 0;
}

void WriteFileOfSize(const std::string& path, size_t size, unsigned seed) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>('a' + (i * 7 + seed) % 26);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
  CloseHandle(file);
}

struct Tree {
  std::vector<std::string> directories;  // relative, parents first
  std::vector<std::string> files;        // relative
};

Tree MakeTree(const std::string& root, int directories, int filesEach, size_t size) {
  Tree tree;
  CreateDirectoryChain(root.c_str());
  for (int d = 0; d < directories; ++d) {
    const std::string directory = "dir" + std::to_string(d);
    CreateDirectoryA((root + "\\" + directory).c_str(), nullptr);
    tree.directories.push_back(directory);
    for (int f = 0; f < filesEach; ++f) {
      const std::string file = directory + "\\file" + std::to_string(f) + ".dat";
      WriteFileOfSize(root + "\\" + file, size + static_cast<size_t>(f % 7) * 128, static_cast<unsigned>(f));
      tree.files.push_back(file);
    }
  }
  return tree;
}

double CopyWithSystem(const std::string& source, const std::string& target, const Tree& tree) {
  const double start = NowMs();
  CreateDirectoryA(target.c_str(), nullptr);
  for (const std::string& directory : tree.directories) CreateDirectoryA((target + "\\" + directory).c_str(), nullptr);
  for (const std::string& file : tree.files)
    CopyFileA((source + "\\" + file).c_str(), (target + "\\" + file).c_str(), FALSE);
  return NowMs() - start;
}

// As the copy page does: a list of the tree's files, each copied with the
// file engine and recorded in the install history.
double CopyWithEngine(const std::string& source, const std::string& target) {
  const double start = NowMs();
  size_t failed = 0;
  {
    CCopyFile list(kHistoryKey);
    list.AddDirectory(source.c_str(), target.c_str(), "", true, true);
    for (size_t i = 0; i < list.Records().size(); ++i)
      if (!list.CopyItem(i)) ++failed;
    // The history is complete only when the list has finished with it: its
    // end is part of the copy.
  }
  const double ms = NowMs() - start;
  if (failed != 0) Note("copy: %zu files failed", failed);
  return ms;
}

void RemoveCopy(const std::string& target) {
  DeleteDirectory(target.c_str(), true);
  CRegistry::DeleteKey("Software\\HalvornBench");
}

int Copy(int runs, const std::string& work) {
  struct Case {
    const char* name;
    int directories, files;
    size_t size;
  } cases[] = {{"Copy engine: 2,000 small files (throughput)", 20, 100, 1024},
               {"Copy engine: 5 large files (throughput)", 1, 5, 16 * 1024 * 1024}};
  DeleteDirectory(work.c_str(), true);
  for (const Case& c : cases) {
    const std::string source = work + "\\source", target = work + "\\target";
    const Tree tree = MakeTree(source, c.directories, c.files, c.size);
    std::vector<double> systemMs, oursMs;
    for (int run = -1; run < runs; ++run) {
      const double system = CopyWithSystem(source, target, tree);
      RemoveCopy(target);
      const double ours = CopyWithEngine(source, target);
      RemoveCopy(target);
      if (run < 0) continue;
      systemMs.push_back(system);
      oursMs.push_back(ours);
    }
    DeleteDirectory(work.c_str(), true);
    const double system = Median(systemMs), ours = Median(oursMs);
    PrintRow(c.name, system, ours, "ms", system / ours, 0.9, true);
    NotePairs(c.name, systemMs, oursMs, true);
  }
  return 0;
}

// The silent uninstall ends by starting the family's uninstaller, which
// waits for setup.exe to end and then deletes the destination. Left to run
// on, it deleted the next install's files under its feet (the next driver
// install then failed with "path not found"): the next run waits for it.
void WaitForUninstallers() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (lstrcmpiA(entry.szExeFile, "HVDelAll.exe") != 0) continue;
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID);
    if (process == nullptr) continue;
    if (WaitForSingleObject(process, 30000) != WAIT_OBJECT_0)
      Note("the uninstaller %lu did not end", entry.th32ProcessID);
    CloseHandle(process);
  }
  CloseHandle(snapshot);
}

int Silent(int runs, const std::string& medium, const std::vector<std::string>& commands) {
  const std::string setup = "\"" + medium + "\\setup.exe\"";
  std::vector<double> directMs, oursMs;
  for (int run = -1; run < runs; ++run) {
    DeleteLogs();
    double start = NowMs();
    const DWORD code = RunAndWait(setup + " /S", medium);
    const double ours = NowMs() - start;
    // The items' own installers, with the files in place as setup.exe left them.
    start = NowMs();
    DWORD directCode = 0;
    for (const std::string& command : commands) directCode |= RunAndWait(command, medium);
    const double direct = NowMs() - start;
    RunAndWait(setup + " /U /S", medium);
    WaitForUninstallers();
    if (code != 0 || directCode != 0)
      Note("silent run %d: setup.exe /S gave %lu, the commands %lu", run + 1, code, directCode);
    if (run < 0) continue;
    oursMs.push_back(ours);
    directMs.push_back(direct);
  }
  const double direct = Median(directMs), ours = Median(oursMs);
  PrintRow("Silent install (setup.exe /S)", direct, ours, "ms", ours / direct, 1.05, false);
  NotePairs("Silent install (setup.exe /S)", directMs, oursMs, false);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_runner startup|scripts|copy|silent RUNS DIR [...]\n");
    return 2;
  }
  const std::string what = argv[1];
  const int runs = std::max(1, std::atoi(argv[2]));
  const std::string dir = argv[3];
  if (what == "startup" && argc >= 5) return Startup(runs, dir, argv[4]);
  if (what == "scripts") return Scripts(runs, dir);
  if (what == "copy") return Copy(runs, dir);
  if (what == "silent") return Silent(runs, dir, std::vector<std::string>(argv + 4, argv + argc));
  std::fprintf(stderr, "unknown benchmark %s\n", what.c_str());
  return 2;
}
