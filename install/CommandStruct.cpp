/*
 * MakeCommand zeroes a record and copies each given text into its fixed field through a
 * multibyte-aware cut; MakeCommandFromLine splits a script line into a type and at most three
 * parameters and hands them to MakeCommand.
 */
#include "install/CommandStruct.h"

#include "profile/Mbcs.h"
#include "profile/TextUtil.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

void CopyField(char* field, const char* text) { mbcs::CopyCut(field, kCommandFieldSize, text, std::strlen(text)); }

}  // namespace

void MakeCommand(CMD_STRUCT& command, const char* type, const char* p1, const char* p2, const char* p3, const char* p4,
                 const char* p5) {
  // Zeroing first leaves every field whose text is null as an empty string.
  std::memset(&command, 0, sizeof command);
  const char* texts[6] = {type, p1, p2, p3, p4, p5};
  char* fields[6] = {command.type, command.param1, command.param2, command.param3, command.param4, command.param5};
  for (int i = 0; i < 6; ++i) {
    if (texts[i] != nullptr) CopyField(fields[i], texts[i]);
  }
}

void MakeCommandFromLine(CMD_STRUCT& command, const char* line) {
  std::string text(line != nullptr ? line : "");
  std::string type = text;
  std::vector<std::string> parameters;
  const size_t equals = text.find('=');
  if (equals != std::string::npos) {
    type = text.substr(0, equals);
    const std::string rest = text.substr(equals + 1);
    size_t pos = 0;
    // Example: "CT_X = a,,b, c, d" gives a, b and c; the empty part is skipped and d is never
    // read, because the loop stops once three parameters are found.
    while (pos <= rest.size() && parameters.size() < 3) {
      size_t comma = rest.find(',', pos);
      if (comma == std::string::npos) comma = rest.size();
      std::string token = rest.substr(pos, comma - pos);
      TrimBlanks(token);
      if (!token.empty()) parameters.push_back(token);
      pos = comma + 1;
    }
  }
  TrimBlanks(type);
  // Padding to three gives MakeCommand an empty string for each missing parameter.
  parameters.resize(3);
  MakeCommand(command, type.c_str(), parameters[0].c_str(), parameters[1].c_str(), parameters[2].c_str());
}
