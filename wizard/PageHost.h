// CPageHost: what a page and its objects need from the wizard that holds
// them.
#pragma once

#include "wizard/ObjectRecord.h"

#include <windows.h>

#include <string>
#include <vector>

class CPageHost {
 public:
  virtual ~CPageHost() = default;
  // Posts a command to the wizard's interpreter.
  virtual void PostPageCommand(const CommandText& command) = 0;
  // The family's resource library, or null: where bitmaps are looked for first.
  virtual HMODULE ResourceModule() const = 0;
  // Display names of the items chosen for this run, in item-list order.
  virtual std::vector<std::string> CheckedItemNames() const = 0;
};
