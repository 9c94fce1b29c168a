// The command record: a command type name (CT_...) and five parameters,
// copied by value wherever a command travels. Configuration keys CMD_TYPE
// and CMD_PARAM1 to CMD_PARAM5.
#pragma once

#include <cstddef>

constexpr size_t kCommandFieldSize = 16384;

struct CMD_STRUCT {
  char type[kCommandFieldSize];
  char param1[kCommandFieldSize];
  char param2[kCommandFieldSize];
  char param3[kCommandFieldSize];
  char param4[kCommandFieldSize];
  char param5[kCommandFieldSize];
};

// Fills a record (zeroed first); absent texts stay empty, long ones are cut.
void MakeCommand(CMD_STRUCT& command, const char* type, const char* p1 = nullptr, const char* p2 = nullptr,
                 const char* p3 = nullptr, const char* p4 = nullptr, const char* p5 = nullptr);

// Fills a record (zeroed first) from one line of a command section:
// "CT_X = p1, p2, p3". The text before the first '=' (the whole line without
// one) is the type; the text after it is cut at commas, empty parts are
// skipped and the first three others become param1 to param3. Each part is
// trimmed of blanks and tabs and cut to its field; param4 and param5 stay
// empty.
void MakeCommandFromLine(CMD_STRUCT& command, const char* line);
