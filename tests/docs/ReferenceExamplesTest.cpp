// The script author's reference (docs/reference) cannot rot: every example
// in it loads with the program's own script reader without a finding, uses
// only commands, page markers and object kinds that the program knows, and
// the examples that make a whole medium start the environment and the
// wizard. The tables of commands, page markers and object kinds are the
// program's own.
#include "install/CommandReference.h"
#include "install/CommandTable.h"
#include "profile/Mbcs.h"
#include "profile/Profile.h"
#include "support/TestSupport.h"
#include "wizard/ObjectRecord.h"
#include "wizard/WizardFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_support::ReadFileBytes;
using testing_support::TempDir;

const std::string kReference = HALVORN_REFERENCE_DIR;
const char* const kReferenceFiles[] = {"README.md",       "data-file.md",    "configuration-file.md",
                                       "command-file.md", "string-files.md", "command-line.md",
                                       "log.md",          "network.md"};
const char* const kKinds[] = {"data", "config", "command", "strings"};

// One fenced block of the reference, marked <!-- example: NAME KIND -->.
struct Example {
  std::string name;
  std::string kind;   // data, config, command or strings
  std::string where;  // file:line of the marker
  std::string text;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string Trimmed(std::string text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The examples of a Markdown text; a marker not followed by an ```ini block
// is a fault of its own (reported in faults).
std::vector<Example> ExamplesOf(const std::string& file, const std::string& markdown,
                                std::vector<std::string>& faults) {
  std::vector<Example> examples;
  const std::vector<std::string> lines = Lines(markdown);
  const std::string marker = "<!-- example:";
  for (size_t i = 0; i < lines.size(); ++i) {
    // A marker starts its line: an indented one is Markdown code that shows it.
    const std::string line = Trimmed(lines[i]);
    if (lines[i].compare(0, marker.size(), marker) != 0) continue;
    const std::string where = file + ":" + std::to_string(i + 1);
    std::istringstream words(line.substr(marker.size()));
    Example example;
    std::string end;
    words >> example.name >> example.kind >> end;
    example.where = where;
    if (example.name.empty() || end != "-->") {
      faults.push_back(where + ": the marker is not <!-- example: NAME KIND -->");
      continue;
    }
    if (i + 1 >= lines.size() || Trimmed(lines[i + 1]) != "```ini") {
      faults.push_back(where + ": the marker is not directly followed by an ```ini line");
      continue;
    }
    size_t j = i + 2;
    for (; j < lines.size() && Trimmed(lines[j]) != "```"; ++j) example.text += lines[j] + "\r\n";
    if (j == lines.size()) faults.push_back(where + ": the block is never closed");
    examples.push_back(example);
    i = j;
  }
  return examples;
}

std::vector<Example> AllExamples(std::vector<std::string>& faults) {
  std::vector<Example> all;
  for (const char* file : kReferenceFiles) {
    const std::string path = kReference + "\\" + file;
    if (!testing_support::FileExists(path)) {
      faults.push_back(std::string(file) + " is missing");
      continue;
    }
    const std::vector<Example> found = ExamplesOf(file, ReadFileBytes(path), faults);
    all.insert(all.end(), found.begin(), found.end());
  }
  return all;
}

// The profile of a script text, read from a file as the program reads one.
struct LoadedScript {
  TempDir dir;
  CProfile profile;
  explicit LoadedScript(const std::string& text) {
    dir.Write("example.ini", text);
    profile.Create(dir.File("example.ini").c_str());
  }
};

std::vector<std::string> SectionNames(const CSectionList& list) {
  std::vector<std::string> names;
  for (const SECTION_LIST* section = list.FindSection(nullptr); section != nullptr; section = section->next)
    names.push_back(section->name);
  return names;
}

std::vector<std::pair<std::string, std::string>> LinesOf(const CSectionList& list, const std::string& section) {
  std::vector<std::pair<std::string, std::string>> lines;
  for (int n = 0;; ++n) {
    const LINE_LIST* line = list.FindKey(section.c_str(), n);
    if (line == nullptr) break;
    lines.emplace_back(line->key, line->value);
  }
  return lines;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const size_t length = std::strlen(prefix);
  return text.size() >= length && mbcs::EqualNoCase(text.substr(0, length).c_str(), prefix);
}

// The page section named by a page command's parameter: the text before a
// '-' that passes a text to the page.
std::string PageOf(std::string parameter) {
  const size_t dash = parameter.find('-');
  if (dash != std::string::npos) parameter = parameter.substr(0, dash);
  return Trimmed(parameter);
}

// What in a script the program would not know: command types, page markers
// of page lists and page commands, object kinds of OBJ_n keys.
std::vector<std::string> UnknownNames(const CSectionList& list) {
  std::vector<std::string> unknown;
  std::set<std::string> pageLists;
  for (const std::string& section : SectionNames(list)) {
    std::string commandType;
    std::string parameter1;
    for (const auto& [key, value] : LinesOf(list, section)) {
      std::string upperKey = key;
      mbcs::MakeUpper(upperKey);
      if (upperKey == "CMD_TYPE") commandType = value;
      if (upperKey == "CMD_PARAM1") parameter1 = value;
      if (upperKey == "DIALOGS") pageLists.insert(value);
      if (upperKey.compare(0, 4, "OBJ_") == 0 && ObjectKindOf(value.c_str()) == OBJECT_NONE)
        unknown.push_back("[" + section + "] " + key + " = " + value + ": no object kind");
      // A command-section line: CT_NAME = p1, p2, p3.
      if (StartsWithNoCase(key, "CT_")) {
        if (FindCommand(key.c_str()) == CT_UNKNOWN) unknown.push_back("[" + section + "] command " + key);
        if ((mbcs::EqualNoCase(key.c_str(), "CT_OPEN_DLG") || mbcs::EqualNoCase(key.c_str(), "CT_DO_MODAL")) &&
            CWizard::PageTemplateFor(PageOf(value.substr(0, value.find(','))).c_str()) == 0)
          unknown.push_back("[" + section + "] " + key + " = " + value + ": no page marker");
      }
    }
    if (!commandType.empty()) {
      const CommandId id = FindCommand(commandType.c_str());
      if (id == CT_UNKNOWN) unknown.push_back("[" + section + "] CMD_TYPE = " + commandType);
      if ((id == CT_OPEN_DLG || id == CT_DO_MODAL) && !parameter1.empty() &&
          CWizard::PageTemplateFor(PageOf(parameter1).c_str()) == 0)
        unknown.push_back("[" + section + "] CMD_PARAM1 = " + parameter1 + ": no page marker");
    }
  }
  for (const std::string& pageList : pageLists) {
    for (const auto& [key, value] : LinesOf(list, pageList)) {
      if (CWizard::PageTemplateFor(key.c_str()) == 0)
        unknown.push_back("[" + pageList + "] " + key + ": no page marker");
    }
  }
  return unknown;
}

TEST(ReferenceExamplesTest, EveryTopicHasWellFormedExamples) {
  std::vector<std::string> faults;
  const std::vector<Example> examples = AllExamples(faults);
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
  std::set<std::string> seen;
  std::set<std::string> filesWithExamples;
  for (const Example& example : examples) {
    bool known = false;
    for (const char* kind : kKinds) known = known || example.kind == kind;
    EXPECT_TRUE(known) << example.where << ": kind " << example.kind;
    EXPECT_TRUE(seen.insert(example.name + " " + example.kind).second) << example.where << ": used twice";
    EXPECT_FALSE(Trimmed(example.text).empty()) << example.where << ": empty";
    filesWithExamples.insert(example.where.substr(0, example.where.find(':')));
  }
  // Every topic shows itself with an example (the index and the log are prose).
  for (const char* file : kReferenceFiles) {
    if (std::string(file) == "README.md" || std::string(file) == "log.md") continue;
    EXPECT_EQ(filesWithExamples.count(file), 1u) << file << " has no example";
  }
  EXPECT_GE(examples.size(), 20u);
}

TEST(ReferenceExamplesTest, EveryExampleLoadsWithoutFindings) {
  std::vector<std::string> faults;
  const std::vector<Example> examples = AllExamples(faults);
  ASSERT_FALSE(examples.empty());
  for (const Example& example : examples) {
    LoadedScript script(example.text);
    ASSERT_TRUE(script.profile.IsLoaded()) << example.where;
    for (const PROFILE_FINDING& finding : script.profile.Findings())
      ADD_FAILURE() << example.where << ": line " << finding.line << ": " << finding.what;
    EXPECT_NE(script.profile.Primary().FindSection(nullptr), nullptr) << example.where << ": no section";
  }
}

TEST(ReferenceExamplesTest, EveryExampleUsesOnlyWhatTheProgramKnows) {
  std::vector<std::string> faults;
  const std::vector<Example> examples = AllExamples(faults);
  ASSERT_FALSE(examples.empty());
  for (const Example& example : examples) {
    LoadedScript script(example.text);
    for (const std::string& unknown : UnknownNames(script.profile.Primary()))
      ADD_FAILURE() << example.where << ": " << unknown;
  }
}

// The check above finds what it is there to find.
TEST(ReferenceExamplesTest, UnknownNamesAreFound) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"[B]\r\nCMD_TYPE = CT_OPEN_DIALOG\r\n", "CMD_TYPE = CT_OPEN_DIALOG"},
      {"[C]\r\nCT_ADD_REG = X\r\n", "command CT_ADD_REG"},
      {"[P]\r\nNUM_OF_OBJ = 1\r\nOBJ_0 = KNOPF.NEXT\r\n", "no object kind"},
      {"[S]\r\nDIALOGS = L\r\n[L]\r\nNORMAL.A\r\nWELCOME\r\n", "[L] WELCOME: no page marker"},
      {"[B]\r\nCMD_TYPE = CT_OPEN_DLG\r\nCMD_PARAM1 = WELCOME - 1\r\n", "no page marker"},
      {"[C]\r\nCT_OPEN_DLG = WELCOME\r\n", "no page marker"},
  };
  for (const auto& test : cases) {
    LoadedScript script(test.text);
    const std::vector<std::string> unknown = UnknownNames(script.profile.Primary());
    ASSERT_EQ(unknown.size(), 1u) << test.text;
    EXPECT_NE(unknown[0].find(test.expected), std::string::npos) << unknown[0];
  }
  LoadedScript good(
      "[S]\r\nDIALOGS = L\r\n[L]\r\nNORMAL.A\r\nFINISH.END\r\n[NORMAL.A]\r\nNUM_OF_OBJ = 1\r\nOBJ_0 = BUTTON.N\r\n"
      "[BUTTON.N]\r\nCMD_TYPE = ct_open_dlg\r\nCMD_PARAM1 = FINISH.END - 1\r\n[C]\r\nCT_COMMAND = X\r\n");
  EXPECT_TRUE(UnknownNames(good.profile.Primary()).empty());
}

// A medium made of the examples of one name (data, configuration, string
// file and, when given, command file): the environment starts on it and
// the wizard shows the first page of the page list with every text found.
class ReferenceMediumTest : public testing_support::WizardTest {};

TEST_F(ReferenceMediumTest, WholeMediumExamplesStartTheWizard) {
  std::vector<std::string> faults;
  std::map<std::string, std::map<std::string, Example>> byName;
  for (const Example& example : AllExamples(faults)) byName[example.name][example.kind] = example;
  int media = 0;
  for (const auto& [name, files] : byName) {
    if (files.count("data") == 0 || files.count("config") == 0) continue;
    ++media;
    SCOPED_TRACE(files.at("config").where);
    if (files.count("strings") != 0) medium.Write("data\\String\\Lang_EN.str", files.at("strings").text);
    if (files.count("command") != 0) medium.Write("data\\rorevi.cmd", files.at("command").text);
    // The test's own product name and maker come first, so that the run's
    // registry keys are the test's: the first of two equal keys wins.
    Start(files.at("config").text, files.at("data").text);
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(LogText().find("Script file ["), std::string::npos) << LogText();

    // The first page of the start section's page list is on show.
    LoadedScript config(files.at("config").text);
    std::string pageList;
    for (const auto& [key, value] : LinesOf(config.profile.Primary(), "INSTALL_START_INFO"))
      if (mbcs::EqualNoCase(key.c_str(), "DIALOGS")) pageList = value;
    const auto pages = LinesOf(config.profile.Primary(), pageList);
    ASSERT_FALSE(pages.empty()) << "no page list";
    CScriptDlg* page = ShowStartPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(mbcs::EqualNoCase(page->SectionName().c_str(), pages.front().first.c_str())) << page->SectionName();
    EXPECT_TRUE(IsWindowVisible(page->Handle()));
    const std::string title = Title();
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(title.find('@'), std::string::npos) << "a message token is not in the string file: " << title;
    EXPECT_EQ(title.find('%'), std::string::npos) << title;
  }
  EXPECT_EQ(media, 1) << "the reference has one whole medium";
}

// The reference's tables of commands, page markers and object kinds.
std::string Between(const std::string& text, const std::string& begin, const std::string& end) {
  const size_t open = text.find(begin + "\n");
  const size_t close = text.find(end, open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos) return "<markers " + begin + " " + end + " missing>";
  return text.substr(open + begin.size() + 1, close - open - begin.size() - 1);
}

std::string WithoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

TEST(ReferenceTablesTest, CommandTableIsTheProgramsOwn) {
  const std::string doc = WithoutCarriageReturns(ReadFileBytes(kReference + "\\command-file.md"));
  const std::string expected = CommandReferenceTable();
  EXPECT_EQ(Between(doc, "<!-- commands:begin -->", "<!-- commands:end -->"), expected)
      << "docs/reference/command-file.md differs from the program's command table; run "
         "sh scripts/gen-reference-tables.sh, or put this between the markers:\n"
      << expected;
}

TEST(ReferenceTablesTest, EveryCommandHasADescription) {
  for (int number = 1; number <= kCommandCount; ++number) {
    const CommandId id = static_cast<CommandId>(number);
    const CommandDescription* description = FindCommandDescription(id);
    ASSERT_NE(description, nullptr) << CommandName(id);
    for (const char* text : {description->parameters, description->action, description->result}) {
      EXPECT_NE(std::string(text), "") << CommandName(id);
      EXPECT_EQ(std::string(text).find('|'), std::string::npos) << CommandName(id) << ": " << text;
    }
  }
  EXPECT_EQ(FindCommandDescription(CT_UNKNOWN), nullptr);
}

// The rows "| n | `MARKER` | ... |" between two marker comments, in order,
// each cut into its cells.
std::vector<std::vector<std::string>> RowsOfTable(const std::string& table) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : Lines(table)) {
    if (line.find('`') == std::string::npos) continue;
    std::vector<std::string> cells;
    std::istringstream in(line);
    std::string cell;
    std::getline(in, cell, '|');  // before the first bar
    while (std::getline(in, cell, '|')) cells.push_back(Trimmed(cell));
    if (!cells.empty() && cells.back().empty()) cells.pop_back();
    rows.push_back(cells);
  }
  return rows;
}

std::string Unquoted(const std::string& cell) {
  std::string text = cell;
  text.erase(std::remove(text.begin(), text.end(), '`'), text.end());
  return text;
}

TEST(ReferenceTablesTest, PageMarkerTableIsThePrograms) {
  const std::string doc = WithoutCarriageReturns(ReadFileBytes(kReference + "\\configuration-file.md"));
  const auto rows = RowsOfTable(Between(doc, "<!-- page-markers:begin -->", "<!-- page-markers:end -->"));
  ASSERT_EQ(rows.size(), 17u);
  std::set<int> templates;
  for (const auto& row : rows) {
    ASSERT_GE(row.size(), 3u);
    // | order | `MARKER.` | template | ...: a name holding the marker makes
    // that page type, whatever stands around the marker.
    const std::string marker = Unquoted(row[1]);
    EXPECT_EQ(CWizard::PageTemplateFor(("MY_" + marker + "PAGE").c_str()), std::stoi(row[2])) << marker;
    templates.insert(std::stoi(row[2]));
  }
  EXPECT_EQ(templates.size(), 17u) << "two rows make the same page type";
}

TEST(ReferenceTablesTest, ObjectKindTableIsThePrograms) {
  const std::string doc = WithoutCarriageReturns(ReadFileBytes(kReference + "\\configuration-file.md"));
  const auto rows = RowsOfTable(Between(doc, "<!-- object-kinds:begin -->", "<!-- object-kinds:end -->"));
  ASSERT_EQ(rows.size(), 14u);
  // In the order in which the program tests them: row n is kind n.
  for (size_t i = 0; i < rows.size(); ++i) {
    ASSERT_GE(rows[i].size(), 2u);
    const std::string marker = Unquoted(rows[i][1]);
    EXPECT_EQ(std::stoi(rows[i][0]), static_cast<int>(i + 1)) << marker;
    EXPECT_EQ(ObjectKindOf(("MY_" + marker + "OBJECT").c_str()), static_cast<ObjectKind>(i + 1)) << marker;
  }
}

}  // namespace
