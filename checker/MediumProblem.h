// One problem of an installation medium, as the medium checker reports it.
#pragma once

#include <cstddef>
#include <string>

struct MEDIUM_PROBLEM {
  std::string file;     // relative to the medium, with '/' between folders
  std::string section;  // empty for the file as a whole
  std::string key;      // empty for the section as a whole
  size_t line = 0;      // a line of the file, for what the reader found there
  std::string text;
};

// "file [section] key: text", "file [section]: text", "file line N: text"
// or "file: text".
std::string FormatProblem(const MEDIUM_PROBLEM& problem);
