// A small installation medium of a test's own, in a temporary directory.
#pragma once

#include "support/TestSupport.h"

#include <string>

namespace testing_support {

// A medium in a temporary directory: setup.exe (never run), setup.dat and
// the data folder. The registry keys of the product are the test's own key.
class Medium {
 public:
  explicit Medium(const TestKey& key) {
    const std::string path = key.Path();  // Software\HalvornTests\<test>
    m_program = path.substr(path.find_last_of('\\') + 1);
    CreateDirectoryA(m_dir.File("data").c_str(), nullptr);
    CreateDirectoryA(m_dir.File("data\\String").c_str(), nullptr);
    CreateDirectoryA(m_dir.File("logs").c_str(), nullptr);
    m_dir.Write("data\\rorevi.hvi", "[INSTALL_START_INFO]\r\n");
    m_dir.Write("data\\rorevi.cmd", "[NOTHING]\r\n");
    m_dir.Write("data\\String\\Lang_EN.str", "[MESSAGES]\r\nHELLO = Hello\\nworld\r\n");
    m_dir.Write("data\\String\\Lang_GR.str", "[MESSAGES]\r\nHELLO = Hallo\r\n");
  }

  // The data file: program information plus what the test adds.
  void Data(const std::string& more, bool withProgramInfo = true) {
    std::string text;
    if (withProgramInfo) {
      text += "[PROGRAM_INFO]\r\nMFG = HalvornTests\r\nMDL = Model 7\r\nVIDPID = VID_1234&PID_5678\r\n";
      text += "PROGRAM_NAME = " + m_program + "\r\n";
      text += "DESTINATION_DIR = " + m_dir.File("dest") + "\\$LANG_ABBR$\\\r\n";
    }
    m_dir.Write("setup.dat", text + more);
  }

  // Replaces a file of the medium.
  void Write(const std::string& name, const std::string& text) { m_dir.Write(name, text); }

  std::string Dir() const { return m_dir.Path(); }
  std::string File(const std::string& name) const { return m_dir.File(name); }
  std::string Program() const { return m_program; }
  std::string Logs() const { return m_dir.File("logs") + "\\"; }

 private:
  TempDir m_dir;
  std::string m_program;
};

}  // namespace testing_support
