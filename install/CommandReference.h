// What each command of the scripts takes and gives back, in words for the
// script author's reference. The reference's command table is built from
// this and the command table, so that the two cannot drift apart.
// Plain data: no Windows here (a host tool prints the table too).
#pragma once

#include "install/CommandTable.h"

#include <string>

struct CommandDescription {
  CommandId id;
  const char* parameters;  // what CMD_PARAM1 .. CMD_PARAM5 hold ("-" for none)
  const char* action;      // what the command does
  const char* result;      // what it gives back to a caller such as CT_CHECK_ITEM
};

// The description of a command, null for none.
const CommandDescription* FindCommandDescription(CommandId id);

// The reference's Markdown table of all commands, in look-up order: a header
// row, a separator row, then one row per command; each row ends in '\n'.
std::string CommandReferenceTable();
