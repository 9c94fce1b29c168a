/*
 * Classifies configuration section names by the markers they contain. A page section maps to a
 * dialog template number, an object section maps to an ObjectKind, and a command type is matched
 * against the commands that start a file. Each lookup walks its table in order and returns the
 * first row that matches, so a row's position decides which marker wins.
 */
#include "wizard/SectionMarkers.h"

#include "profile/Mbcs.h"

#include <cstring>
#include <string>

namespace {

// Maps each marker to a dialog template number. PageTemplateOf searches the upper-cased section
// name for each marker in this order; for example, "welcome.normal.1" becomes "WELCOME.NORMAL.1",
// holds "NORMAL." and yields 130.
const struct {
  const char* marker;
  int templateNumber;
} kPageTypes[] = {
    {"NORMAL.", 130},
    {"DEVICE_CONNECT.", 132},
    {"CUSTOM.", 134},
    {"COPYFILE.", 135},
    {"INSTALL.", 136},
    {"INSTALL1.", 146},
    {"TEST_PAGE.", 137},
    {"FINISH.", 138},
    {"SELECT_NET_PRINTER.", 139},
    {"SEARCH_AVI.", 140},
    {"SELECT_NET_PRINTER1.", 141},
    {"ADD_TCPIP_PORT.", 142},
    {"SET_IP.", 143},
    {"SET_PRINTER.", 144},
    {"SET_PRINTER1.", 148},
    {"SELECT_TYPE.", 145},
    {"LICENSE.", 149},
};

const struct {
  const char* marker;
  ObjectKind kind;
} kObjectMarkers[] = {
    {"LINK.", OBJECT_LINK},
    {"STATIC.", OBJECT_STATIC},
    {"BITMAP.", OBJECT_BITMAP},
    {"BUTTON.", OBJECT_BUTTON},
    {"LANG.", OBJECT_LANG},
    {"EDIT.", OBJECT_EDIT},
    {"DEST_DIR.", OBJECT_DEST_DIR},
    {"AVI.", OBJECT_AVI},
    {"RESULTLIST.", OBJECT_RESULT_LIST},
    {"LINE.", OBJECT_LINE},
    {"RECTANGLE.", OBJECT_RECTANGLE},
    {"EDGE.", OBJECT_EDGE},
    {"GROUP_BOX.", OBJECT_GROUP_BOX},
    {"GRADIENTRECT.", OBJECT_GRADIENT_RECT},
};

const char* const kFileCommands[] = {"CT_EXE_FILE_NOWAIT",   "CT_EXE_FILE_ACTIVE", "CT_EXE_FILE_WAIT",
                                     "CT_EXE_AND_TERMINATE", "CT_RUNDLL",          "CT_RUNDLL_AND_TERMINATE",
                                     "CT_OPEN_FILE_NOWAIT",  "CT_OPEN_FILE_WAIT",  "CT_OPEN_MANUAL"};

}  // namespace

// Matches without case folding, so "link.1" gives OBJECT_NONE while "PAGE1.LINK.2" gives
// OBJECT_LINK.
ObjectKind ObjectKindOf(const char* sectionName) {
  if (sectionName == nullptr) return OBJECT_NONE;
  for (const auto& row : kObjectMarkers) {
    if (std::strstr(sectionName, row.marker) != nullptr) return row.kind;
  }
  return OBJECT_NONE;
}

int PageTemplateOf(const char* section) {
  if (section == nullptr) return 0;
  std::string upper(section);
  mbcs::MakeUpper(upper);
  for (const auto& type : kPageTypes) {
    if (upper.find(type.marker) == std::string::npos) continue;
    return type.templateNumber;
  }
  return 0;
}

// Compares whole strings and respects case, so a type that only begins with one of the commands
// does not count.
bool StartsMediumFile(const char* type) {
  if (type == nullptr) return false;
  for (const char* fileCommand : kFileCommands) {
    if (std::strcmp(type, fileCommand) == 0) return true;
  }
  return false;
}
