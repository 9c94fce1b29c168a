// libFuzzer target of the two splitters of command texts: the program's
// command line into switches (SplitCommandLine) and a command-section line
// "CT_X = p1, p2, p3" into a command record of fixed-size fields
// (MakeCommandFromLine, MakeCommand). Any bytes, taken line by line, as
// the texts of an object's command and as a command file whose sections are
// listed the way the interpreter lists them, must split without a memory
// fault, a leak or undefined behaviour, and the results must keep the
// promises of CommandLine.h and CommandStruct.h checked below. A broken
// promise aborts, so that libFuzzer keeps the input.
#include "app/CommandLine.h"
#include "install/CommandStruct.h"
#include "install/CommandTable.h"
#include "profile/Mbcs.h"
#include "profile/Profile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A field holding this many bytes or more may have been cut (a double-byte
// character at the end is dropped whole).
constexpr size_t kMaybeCut = kCommandFieldSize - 2;
// Bounds the records checked per input (each is six fields of 16 KB), so
// that a file of many short lines still takes a bounded time.
constexpr int kMaxRecords = 64;
constexpr int kMaxSections = 2000;

[[noreturn]] void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "commands fuzz: %s (\"%.120s\")\n", what, text.c_str());
  std::abort();
}

void Expect(bool condition, const char* what, const std::string& text) {
  if (!condition) Fail(what, text);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Length of a field; aborts when it has no NUL or holds anything after it.
size_t FieldLength(const char* field, const std::string& line) {
  const void* end = std::memchr(field, '\0', kCommandFieldSize);
  Expect(end != nullptr, "a field without NUL", line);
  const size_t length = static_cast<const char*>(end) - field;
  static const char zeros[kCommandFieldSize] = {};
  Expect(std::memcmp(field + length, zeros, kCommandFieldSize - length) == 0, "bytes left after a field's NUL", line);
  return length;
}

// --- The command line -------------------------------------------------------

void CheckSwitches(const std::string& text) {
  const std::vector<CommandSwitch> switches = SplitCommandLine(text.c_str());
  size_t delimiters = 0;
  for (const char c : text) delimiters += (c == '/' || c == '-') ? 1 : 0;
  Expect(switches.size() <= delimiters + 1, "more switches than tokens", text);

  int mode = 1;
  bool silent = false;
  size_t pos = 0;
  std::string again;
  for (const CommandSwitch& s : switches) {
    Expect(std::strchr("ADLPRSU", s.letter) != nullptr && s.letter != '\0', "an unknown switch letter", text);
    Expect(s.value.find_first_of("/-") == std::string::npos, "a switch value holding a delimiter", s.value);
    Expect(s.value.find('\0') == std::string::npos, "a switch value holding NUL", s.value);
    Expect(s.value.empty() ||
               (std::strchr(" \t\"", s.value.front()) == nullptr && std::strchr(" \t\"", s.value.back()) == nullptr),
           "a switch value not trimmed", s.value);
    // Switches come in the order of the text, each value after its letter.
    size_t letter = pos;
    while (letter < text.size() &&
           mbcs::ToUpper(static_cast<unsigned char>(text[letter])) != static_cast<unsigned char>(s.letter))
      ++letter;
    Expect(letter < text.size(), "a switch letter not in the text", text);
    const size_t value = text.find(s.value, letter + 1);
    Expect(value != std::string::npos, "a switch value not in the text after its letter", s.value);
    pos = value + s.value.size();
    if (s.letter == 'D') mode = 6;
    if (s.letter == 'R') mode = 3;
    if (s.letter == 'U') mode = 2;
    if (s.letter == 'S') silent = true;
    again += "/";
    again += s.letter;
    again += s.value;
  }
  Expect(CommandLineMode(switches) == mode, "the mode is not that of the last mode switch", text);
  Expect(CommandLineSilent(switches) == silent, "silent without S or not silent with it", text);

  // The switches written out again split into themselves.
  const std::vector<CommandSwitch> reread = SplitCommandLine(again.c_str());
  Expect(reread.size() == switches.size(), "rewritten switches split otherwise", again);
  for (size_t i = 0; i < reread.size(); ++i) {
    Expect(reread[i].letter == switches[i].letter && reread[i].value == switches[i].value,
           "a rewritten switch splits otherwise", again);
  }
}

// --- Command-section lines ---------------------------------------------------

// Feeds the type back to the table: the lookup ignores case and finds the
// name it reports.
void CheckLookup(const char* type) {
  const CommandId id = FindCommand(type);
  std::string upper(type);
  mbcs::MakeUpper(upper);
  Expect(FindCommand(upper.c_str()) == id, "the command lookup depends on case", type);
  if (id != CT_UNKNOWN) Expect(mbcs::EqualNoCase(CommandName(id), type), "a command found under another name", type);
}

void CheckLine(const std::string& line) {
  std::unique_ptr<CMD_STRUCT> command(new CMD_STRUCT);
  std::memset(command.get(), 'x', sizeof *command);  // every byte must be written
  MakeCommandFromLine(*command, line.c_str());
  const std::string text = line.substr(0, line.find('\0'));  // what the C string holds

  const char* fields[6] = {command->type,   command->param1, command->param2,
                           command->param3, command->param4, command->param5};
  size_t lengths[6];
  for (int i = 0; i < 6; ++i) lengths[i] = FieldLength(fields[i], text);
  Expect(lengths[4] == 0 && lengths[5] == 0, "a section line filled param4 or param5", text);

  // The type: the text before the first '=', trimmed, cut to its field.
  const size_t equals = text.find('=');
  const std::string head = text.substr(0, equals);
  size_t pos = 0;
  while (pos < head.size() && IsBlank(head[pos])) ++pos;
  Expect(head.compare(pos, lengths[0], fields[0]) == 0, "the type is not the text before '='", text);
  if (lengths[0] < kMaybeCut) {
    size_t after = pos + lengths[0];
    while (after < head.size() && IsBlank(head[after])) ++after;
    Expect(after == head.size(), "the type is not the whole text before '='", text);
    Expect(lengths[0] == 0 || !IsBlank(fields[0][lengths[0] - 1]), "the type not trimmed", text);
  }

  // The parameters: the first three non-empty parts after '=', trimmed, in
  // order; nothing but blanks, tabs and commas is skipped between them.
  if (equals == std::string::npos) {
    Expect(lengths[1] == 0 && lengths[2] == 0 && lengths[3] == 0, "parameters without '='", text);
  } else {
    const std::string rest = text.substr(equals + 1);
    pos = 0;
    int filled = 0;
    for (int i = 1; i <= 3; ++i) {
      while (pos < rest.size() && (IsBlank(rest[pos]) || rest[pos] == ',')) ++pos;
      if (lengths[i] == 0) break;
      ++filled;
      Expect(std::memchr(fields[i], ',', lengths[i]) == nullptr, "a parameter holding a comma", text);
      Expect(rest.compare(pos, lengths[i], fields[i]) == 0, "a parameter that is not the next part", text);
      pos += lengths[i];
      if (lengths[i] < kMaybeCut) {
        Expect(!IsBlank(fields[i][lengths[i] - 1]), "a parameter not trimmed", text);
        while (pos < rest.size() && IsBlank(rest[pos])) ++pos;
        Expect(pos == rest.size() || rest[pos] == ',', "a parameter that is not a whole part", text);
      } else {
        const size_t comma = rest.find(',', pos);
        pos = comma == std::string::npos ? rest.size() : comma;
      }
    }
    for (int i = filled + 1; i <= 3; ++i) Expect(lengths[i] == 0, "a parameter after an empty one", text);
    if (filled < 3) {
      while (pos < rest.size() && (IsBlank(rest[pos]) || rest[pos] == ',')) ++pos;
      Expect(pos == rest.size(), "a non-empty part left out", text);
    }
  }
  CheckLookup(command->type);

  // A record written back as a line splits into itself (uncut fields only:
  // a cut one may end in a blank).
  bool whole = true;
  for (int i = 0; i < 4; ++i) whole = whole && lengths[i] < kMaybeCut;
  if (whole) {
    std::string written =
        std::string(command->type) + "=" + command->param1 + "," + command->param2 + "," + command->param3;
    std::unique_ptr<CMD_STRUCT> reread(new CMD_STRUCT);
    MakeCommandFromLine(*reread, written.c_str());
    Expect(std::memcmp(reread.get(), command.get(), sizeof *command) == 0, "a rewritten line splits otherwise",
           written);
  }
}

// An object's command: six texts, each cut to its field.
void CheckRecord(const std::vector<std::string>& texts) {
  std::unique_ptr<CMD_STRUCT> command(new CMD_STRUCT);
  std::memset(command.get(), 'x', sizeof *command);
  const char* given[6] = {};
  for (size_t i = 0; i < 6 && i < texts.size(); ++i) given[i] = texts[i].c_str();
  MakeCommand(*command, given[0], given[1], given[2], given[3], given[4], given[5]);
  const char* fields[6] = {command->type,   command->param1, command->param2,
                           command->param3, command->param4, command->param5};
  for (int i = 0; i < 6; ++i) {
    const std::string text = given[i] != nullptr ? given[i] : "";
    const size_t length = FieldLength(fields[i], text);
    Expect(length == mbcs::CutLength(text.c_str(), text.size(), kCommandFieldSize - 1) &&
               text.compare(0, length, fields[i]) == 0,
           "a field is not its text cut to size", text);
  }
}

// The input as a command file: each section's lines as the interpreter
// lists them (tokens and \r \n expanded).
class CommandFile : public CProfile {
 public:
  CommandFile(const char* data, size_t size) {
    Create("/dev/null");
    if (!IsLoaded()) Fail("an empty file does not load", "");
    LoadText(data, size, const_cast<CSectionList&>(Primary()));
  }
};

void CheckSections(const uint8_t* data, size_t size) {
  const CommandFile file(reinterpret_cast<const char*>(data), size);
  std::vector<char> area(kCommandFieldSize);
  int records = 0;
  int sections = 0;
  for (const SECTION_LIST* section = file.Primary().Head();
       section != nullptr && records < kMaxRecords && sections < kMaxSections; section = section->next, ++sections) {
    DWORD listed = file.GetAllKey(section->name.c_str(), area.data(), static_cast<DWORD>(area.size()), false);
    while (listed == ERROR_OUTOFMEMORY && area.size() < 16 * kCommandFieldSize) {
      area.resize(area.size() * 4);
      listed = file.GetAllKey(section->name.c_str(), area.data(), static_cast<DWORD>(area.size()), false);
    }
    if (listed != ERROR_SUCCESS) continue;
    Expect(area.back() == '\0', "a listing not ending in NUL", section->name);
    const char* end = area.data() + area.size();
    for (const char* entry = area.data(); entry < end && *entry != '\0' && records < kMaxRecords;
         entry += std::strlen(entry) + 1, ++records)
      CheckLine(entry);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    lines.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  int records = 0;
  for (const std::string& line : lines) {
    CheckSwitches(line.substr(0, line.find('\0')));
    if (records++ < kMaxRecords) CheckLine(line);
  }
  CheckRecord(lines);
  CheckSections(data, size);
  return 0;
}
