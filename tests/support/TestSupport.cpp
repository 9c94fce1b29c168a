/*
 * Implements the shared test fixtures: temporary folders named by process id and a serial number,
 * a registry key named after the running gtest test, and helpers that read machine registry
 * values, copy and delete folder and key trees, copy built programs onto a medium, and start child
 * processes and wait for them. TempDir and TestKey clear their target both when built and when
 * destroyed, so leftovers from an aborted earlier run cannot leak into a test. RemoveTree and
 * DeleteTree work depth-first, emptying children before removing the parent. A handle from
 * StartProgram is meant to be passed to FinishProgram, which waits on it and closes it.
 */
#include "TestSupport.h"

#include "profile/Registry.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace testing_support {

namespace {

std::string CurrentTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "NoTest";
  // Slashes become underscores because parameterized test names contain '/', which would otherwise
  // split the key path into nested subkeys: "Inst/Suite.Case/0" becomes "Inst_Suite.Case_0".
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  return name;
}

}  // namespace

TempDir::TempDir() {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  // The serial keeps several TempDirs of one process apart, e.g. halvorn_test_4120_1, then
  // halvorn_test_4120_2.
  static int serial = 0;
  char name[MAX_PATH];
  std::snprintf(name, sizeof name, "%shalvorn_test_%lu_%d", temp, GetCurrentProcessId(), ++serial);
  m_path = name;
  // Clears a folder of the same name left behind by an earlier process that had the same id.
  RemoveTree(m_path);
  CreateDirectoryA(m_path.c_str(), nullptr);
}

TempDir::~TempDir() { RemoveTree(m_path); }

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = File(name);
  // An existing file is truncated; if the file cannot be opened, nothing is written and the path
  // is still returned.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string TestProgramDirectory() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string text(path);
  // Cuts at the last backslash, so "C:\b\tests\bin\t.exe" gives "C:\b\tests\bin".
  return text.substr(0, text.find_last_of('\\'));
}

std::string BuildTreeFile(const std::string& relative) {
  std::string tree = TestProgramDirectory();           // tests\bin
  tree = tree.substr(0, tree.find_last_of('\\'));      // tests
  tree = tree.substr(0, tree.find_last_of('\\'));      // the build tree
  return tree + "\\" + relative;
}

std::string MachineText(const std::string& keyPath, const char* name) {
  char text[CRegistry::kMaxString] = {};
  return CRegistry::GetValue(keyPath.c_str(), name, text, HKEY_LOCAL_MACHINE) == ERROR_SUCCESS ? text : "<none>";
}

DWORD MachineNumber(const std::string& keyPath, const char* name) {
  // The value is preset to 999, and 999 is returned on any failure, so a stored 999 looks the same
  // as a missing value.
  DWORD value = 999;
  return CRegistry::GetValue(keyPath.c_str(), name, &value, HKEY_LOCAL_MACHINE) == ERROR_SUCCESS ? value : 999;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      // Skipping the dot entries keeps the recursion from walking into the folder itself or its
      // parent.
      if (name == "." || name == "..") continue;
      const std::string child = path + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        // Read-only files cannot be deleted, so the attribute is cleared first.
        SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  // Succeeds only once the folder is empty; any child that could not be removed leaves the folder
  // in place.
  RemoveDirectoryA(path.c_str());
}

TestKey::TestKey(HKEY root) : m_root(root), m_path("Software\\HalvornTests\\" + CurrentTestName()) {
  DeleteTree(m_root, m_path);
}

TestKey::~TestKey() {
  DeleteTree(m_root, m_path);
  RegDeleteKeyA(m_root, "Software\\HalvornTests");  // only goes when empty
}

std::string TestKey::Path(const std::string& sub) const { return sub.empty() ? m_path : m_path + "\\" + sub; }

bool TestKey::Exists(const std::string& sub) const {
  HKEY key = nullptr;
  if (RegOpenKeyExA(m_root, Path(sub).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void DeleteTree(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    // Subkey names are collected and the key closed before recursing, so deleting children does
    // not shift the indices that RegEnumKeyExA walks.
    std::vector<std::string> names;
    char name[256];
    for (DWORD i = 0;; ++i) {
      DWORD length = sizeof name;
      if (RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name, length);
    }
    RegCloseKey(key);
    for (const std::string& child : names) DeleteTree(root, path + "\\" + child);
  }
  // Runs whether or not the open succeeded; RegDeleteKeyA removes the key only once it has no
  // subkeys left.
  RegDeleteKeyA(root, path.c_str());
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so replacing "a" by "aa" in "a" gives "aa" instead
  // of looping forever.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

void CopyTree(const std::string& from, const std::string& to) {
  CreateDirectoryA(to.c_str(), nullptr);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((from + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    // Existing files at the target are overwritten, because the fail-if-exists argument of
    // CopyFileA is FALSE.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) CopyTree(from + "\\" + name, to + "\\" + name);
    else CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

void CopyMatching(const std::string& from, const char* pattern, const std::string& to) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((from + "\\" + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    CopyFileA((from + "\\" + found.cFileName).c_str(), (to + "\\" + found.cFileName).c_str(), FALSE);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

bool CopyBuiltPrograms(const std::string& medium) {
  const std::string data = medium + "\\data";
  CopyMatching(BuildTreeFile("helpers"), "*.dll", data);
  CopyMatching(BuildTreeFile("helpers"), "*.exe", data);
  // The Monitor folder must exist before monsetup.exe is copied there, because CopyFileA creates
  // no folders.
  CreateDirectoryA((data + "\\Monitor").c_str(), nullptr);
  // The && chain stops at the first failed copy, and the copies after it are not attempted.
  return CopyFileA(BuildTreeFile("setup.exe").c_str(), (medium + "\\setup.exe").c_str(), FALSE) &&
         CopyFileA(BuildTreeFile("sample-programs\\drvsetup.exe").c_str(), (data + "\\drvsetup.exe").c_str(), FALSE) &&
         CopyFileA(BuildTreeFile("sample-programs\\monsetup.exe").c_str(), (data + "\\Monitor\\monsetup.exe").c_str(),
                   FALSE);
}

bool KeyExists(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

HANDLE StartProgram(const std::string& program, const std::string& arguments, const std::string& folder,
                    char* environment) {
  std::string line = "\"" + program + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // The command line is passed as a writable buffer because CreateProcessA may modify it; a null
  // environment inherits the test's own.
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, environment, folder.c_str(), &startup, &process))
    return nullptr;
  CloseHandle(process.hThread);
  return process.hProcess;
}

DWORD FinishProgram(HANDLE process, DWORD milliseconds) {
  // Preset to STILL_ACTIVE so a timeout returns it; the code is not read again after
  // TerminateProcess.
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(process, milliseconds) == WAIT_OBJECT_0) GetExitCodeProcess(process, &code);
  else TerminateProcess(process, 1);
  CloseHandle(process);
  return code;
}

}  // namespace testing_support
