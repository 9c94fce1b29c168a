// Fixtures shared by the tests: each test owns a temporary directory and a
// registry key of its own, both removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace testing_support {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Full path without trailing backslash.
  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "\\" + name; }
  // Writes bytes to a file in this directory and returns its full path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string m_path;
};

std::string ReadFileBytes(const std::string& path);
// The folder of the running test program, and a file of the build tree
// ("helpers\\Hvrun.dll"): the test programs sit in tests\\bin of it.
std::string TestProgramDirectory();
std::string BuildTreeFile(const std::string& relative);
bool FileExists(const std::string& path);
// A string value under HKEY_LOCAL_MACHINE, "<none>" when it is not there.
std::string MachineText(const std::string& keyPath, const char* name);
// A DWORD value under HKEY_LOCAL_MACHINE, 999 when it is not there.
DWORD MachineNumber(const std::string& keyPath, const char* name);
void RemoveTree(const std::string& path);
// text with every from replaced by to.
std::string Replaced(std::string text, const std::string& from, const std::string& to);
// A folder with everything below it, over what is there.
void CopyTree(const std::string& from, const std::string& to);
// Every file of folder from whose name matches pattern, into folder to.
void CopyMatching(const std::string& from, const char* pattern, const std::string& to);
// The freshly built programs on a medium's folder as the medium ships them:
// setup.exe at its root, the family's helpers and the sample's two
// installers in data. False when one of them could not be copied.
bool CopyBuiltPrograms(const std::string& medium);
// Whether a key is there under HKEY_LOCAL_MACHINE.
bool KeyExists(const std::string& path);
// Starts a program with arguments in folder (environment: a block of
// "NAME=value" strings, or null for the test's own); its process, or null.
HANDLE StartProgram(const std::string& program, const std::string& arguments, const std::string& folder,
                    char* environment = nullptr);
// The program's exit code once it ended; STILL_ACTIVE when it did not within
// the time (it is then ended). Closes the process handle.
DWORD FinishProgram(HANDLE process, DWORD milliseconds = 180000);

// A key of the test's own under HKEY_CURRENT_USER\Software\HalvornTests (and
// the same under HKEY_LOCAL_MACHINE for tests that need it), deleted after.
class TestKey {
 public:
  explicit TestKey(HKEY root = HKEY_CURRENT_USER);
  ~TestKey();
  TestKey(const TestKey&) = delete;
  TestKey& operator=(const TestKey&) = delete;

  HKEY Root() const { return m_root; }
  // "Software\HalvornTests\<test name>" plus an optional sub path.
  std::string Path(const std::string& sub = std::string()) const;
  bool Exists(const std::string& sub = std::string()) const;

 private:
  HKEY m_root;
  std::string m_path;
};

// Deletes a key and everything below it, whatever it holds.
void DeleteTree(HKEY root, const std::string& path);

}  // namespace testing_support
