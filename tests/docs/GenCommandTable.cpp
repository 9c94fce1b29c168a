// Prints the reference's command table, as the program's own command table
// and descriptions give it. Built for the host by
// scripts/gen-reference-tables.sh, which puts it into the reference.
#include "install/CommandReference.h"

#include <cstdio>

int main() {
  std::fputs(CommandReferenceTable().c_str(), stdout);
  return 0;
}
