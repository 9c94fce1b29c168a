/*
 * Keeps one text description per script command and renders all of them as a Markdown reference
 * table. The descriptions live in a fixed array that is checked at compile time to have one row
 * per command. FindCommandDescription looks a row up by command id. CommandReferenceTable walks
 * the ids 1 to kCommandCount, looks up each one and adds one table row per id, so the table
 * follows id order even if the array does not.
 */
#include "install/CommandReference.h"

namespace {

// One row per command, in the order of the command table. A result of
// "true" means the command always reports success; the page rule is: a
// text that begins with "CT_" runs as a command-section line, any other
// text opens the page of that name.
const CommandDescription kDescriptions[] = {
    {CT_OPEN_DLG, "p1 page section, optionally `-` and a text for the page",
     "shows the page (created first when it is not in the page list yet)", "true"},
    {CT_EXE_FILE_WAIT, "p1 program, p2 arguments",
     "starts the program; the wizard is disabled until it ends, then brought to the front", "true"},
    {CT_EXE_FILE_NOWAIT, "p1 program, p2 arguments", "starts the program and goes on at once", "true when it started"},
    {CT_EXE_FILE_ACTIVE, "p1 program, p2 arguments", "as `CT_EXE_FILE_WAIT`, without bringing the wizard to the front",
     "true"},
    {CT_EXE_AND_TERMINATE, "p1 program, p2 arguments", "starts the program, then ends setup as the end button does",
     "true"},
    {CT_RUNDLL, "-", "accepted, does nothing", "true"},
    {CT_RUNDLL_AND_TERMINATE, "-", "accepted, does nothing", "true"},
    {CT_OPEN_FILE_NOWAIT, "p1 document", "opens the document with its program (the shell's \"open\")",
     "false when the file does not exist"},
    {CT_OPEN_FILE_WAIT, "p1 document", "the same as `CT_OPEN_FILE_NOWAIT` (it does not wait)",
     "false when the file does not exist"},
    {CT_OPEN_URL, "p1 address", "opens the address in IEXPLORE.EXE, else in the system's browser",
     "false when neither opened it"},
    {CT_OPEN_BROWSE, "p1 folder (empty: the root of the medium's drive)", "opens a folder window", "true"},
    {CT_APP_TERMINATE, "-",
     "ends setup: keeps this run's history, or takes everything back when nothing counts as installed", "true"},
    {CT_DLG_HELP, "-", "accepted, does nothing", "true"},
    {CT_DLG_BACK, "-", "shows the previous page of the page list", "true"},
    {CT_DLG_CANCEL, "-", "asks as `CANCEL_TYPE` says, then ends setup as cancelled (exit code 1602)", "true"},
    {CT_FIND_LOCAL_PRINTER, "p1 if a printer of the model is connected, p2 if not",
     "asks the utility library for a connected printer, then the page rule on p1 or p2", "the result of what it ran"},
    {CT_ADDREG, "p1 registry section", "writes the section's `VALUE` lines under its `KEYNAME`",
     "false when the section, its key name or its lines are missing"},
    {CT_DELREG, "p1 registry section", "deletes the section's values, and the key with `DELETE_KEY`",
     "false when the section, its key name or its lines are missing"},
    {CT_COMMAND, "p1 command section", "runs every line of the section in order",
     "false when neither file has the section"},
    {CT_PRINT_TEST_PAGE, "p1 printer, p2 text, p3 address, p4 bitmap",
     "prints the test page of the diagnosis library, else the system's test page", "true"},
    {CT_PRINT_META_TEST_PAGE, "p1 printer, p2 metafile",
     "prints the metafile as test page, else the system's test page", "true"},
    {CT_PRINT_PRN_TEST_PAGE, "p1 printer, p2 printer-ready file",
     "sends the file to the printer, else prints the system's test page", "true"},
    {CT_DELETE_ALL, "-",
     "when no item is installed any more: starts the uninstaller, removes the history and the Installed key",
     "false when items remain installed"},
    {CT_REFRESH_SYSTEM, "-", "asks the utility library to refresh the devices of the model", "true"},
    {CT_DIAGNOSIS, "p1 printer (empty: the printer installed in this run)", "runs the printer diagnosis",
     "false when there is no printer name"},
    {CT_START_PREVENT_PNP, "-", "asks the utility library to hold Plug and Play back for the model", "true"},
    {CT_END_PREVENT_PNP, "-", "lets Plug and Play go on again", "true"},
    {CT_COPY_FILE, "p1 copy section", "copies the section's `FILE` and `DIRECTORY` lines",
     "false when the section is missing or empty"},
    {CT_RUN_REMOTE_INSTALL, "-", "installs on the computers listed under the `Remote_Info` key",
     "false when the settings cannot be saved or the worker not started"},
    {CT_RMHW_DLG, "-", "closes the system's new-hardware window", "true"},
    {CT_REMOVE_DEV, "-", "asks the utility library to remove unknown devices of the model", "true"},
    {CT_VIEW_LICESNE, "-", "accepted, does nothing (the license page shows the license)", "true"},
    {CT_DELETE_FILE, "p1 delete section", "deletes the section's files and directories",
     "false when the section is missing or empty"},
    {CT_WRITE_ITEM_INFO, "-", "checks the items their check state selects and writes the item records", "true"},
    {CT_OPEN_TEST_PAGE, "p1 page, p2 other page",
     "shows p1 when a printer is connected and one was installed in this run, else p2 (p1 when p2 is empty)", "true"},
    {CT_INSTALL_UPDATE, "-",
     "finishes an installation: shortcuts, registry section, default printer, ports, records published", "true"},
    {CT_CHANGE_LANG, "p1 language id (decimal or 0x hexadecimal)",
     "switches every text to that language and rebuilds the pages", "true"},
    {CT_SET_REMOTE_INSTALL, "p1 number", "turns the remote installation on (non-zero) or off", "true"},
    {CT_CHECK_ITEM, "p1 for exactly one valid item, p2 otherwise",
     "the page rule on p1 or p2 (no valid item: a message first, then p2)", "the result of what it ran"},
    {CT_DO_MODAL, "p1 page section", "shows the page as a dialog over the wizard", "true"},
    {CT_SET_INST_TYPE, "p1 text", "writes p1 as `Install_Type`; items then read their check state from that key",
     "true"},
    {CT_SET_SETUP_TYPE, "p1 `INSTALL`, `UNINST` or `REINST`", "writes `Setup_Type` 1, 2 or 3 (0 for anything else)",
     "true"},
    {CT_SHOW_TOGGLE, "p1 object sections, separated by commas", "shows or hides those objects of the page on show",
     "false when no page is on show"},
    {CT_OPEN_MANUAL, "p1 manual, p2 argument", "opens the manual through the open helper, else by itself",
     "false when the file is missing or nothing opened it"},
};

// The check counts rows, not distinct ids. Adding or removing a command without changing this
// array stops the build, but a duplicated id that takes the place of another still compiles. The
// id left without a row then shows as "?" in the reference table.
static_assert(sizeof kDescriptions / sizeof kDescriptions[0] == kCommandCount, "one description per command");

}  // namespace

// Linear search over the array, in array order. With duplicate ids the first matching row wins,
// and an id with no row gives nullptr. Callers must therefore check for null before reading the
// texts.
const CommandDescription* FindCommandDescription(CommandId id) {
  for (const CommandDescription& description : kDescriptions) {
    // The pointer refers into the static array, so it stays valid for the whole program and the
    // caller must not free it.
    if (description.id == id) return &description;
  }
  return nullptr;
}

// The Markdown table has five columns: the command's number, its name in backticks, its
// parameters, its action and its result. The texts are added as they are, which works because none
// of the descriptions contains a '|'.
std::string CommandReferenceTable() {
  // The header row and the separator row, each ending in a newline so the first data row starts on
  // its own line.
  std::string table = "| # | Command | Parameters | What it does | Result |\n|---|---|---|---|---|\n";
  // Ids are assumed to run without gaps from 1 to kCommandCount. 0 is not listed, and each number
  // in that range gets exactly one row.
  for (int number = 1; number <= kCommandCount; ++number) {
    // The loop counter becomes the id by a plain cast. Number 5, for example, becomes the
    // CommandId whose value is 5, and the "#" column shows that same 5.
    const CommandId id = static_cast<CommandId>(number);
    const CommandDescription* description = FindCommandDescription(id);
    // The number and name columns come first, so they appear even for an id that has no
    // description.
    table += "| " + std::to_string(number) + " | `" + CommandName(id) + "` | ";
    // An id without a row still gets a complete line, with "?" in the three text columns, so the
    // table keeps one line per id instead of skipping it.
    if (description == nullptr) {
      table += "? | ? | ? |\n";
      continue;
    }
    // The first operand is turned into a std::string so that the chain of + joins const char*
    // texts into that string. Adding two raw pointers would not compile.
    table += std::string(description->parameters) + " | " + description->action + " | " + description->result + " |\n";
  }
  return table;
}
