// CItem: one installable unit of the data file (a program started by a
// command line, a driver described by an INF file, or both), and the
// installer types that install INF items by their device setup class.
#pragma once

#include <windows.h>

#include <string>

// Check states of an item (DEFAULT_INST_TYPE and the keys Install_Type names).
enum CheckState { CHECK_NO = 0, CHECK_ALL = 1, CHECK_CHK = 2, CHECK_UNCHK = 3, CHECK_GRAYCHK = 4 };

// The state of a keyword ("NO", "ALL", "CHK", "UNCHK", "GRAYCHK", any letter
// case); any other text is CHECK_NO. "DEVCHK" asks the device, which only
// the item list can do: here it is CHECK_NO too.
int ParseCheckState(const char* text);
// Whether an item in this state is processed by the run (ALL, CHK, GRAYCHK).
inline bool CheckStateSelects(int state) { return state == CHECK_ALL || state == CHECK_CHK || state == CHECK_GRAYCHK; }

constexpr DWORD kNoWaitIntData = 0xFFFF;
// The longest text of an item field; longer values are cut to it.
constexpr size_t kMaxItemText = 16383;

// An installer type of ITEM_TYPE_INFO.
struct INSTALLER_TYPE {
  std::string className;
  std::string installer;
  std::string installParam;
  std::string uninstallParam;
  std::string reinstallParam;
};

struct CItem {
  std::string name;  // the item's section
  bool checked = false;
  bool installed = false;

  std::string displayName;
  std::string installDesc;
  std::string removeDesc;
  std::string repairDesc;
  std::string tooltip;

  std::string installCmd;
  std::string installParam;
  std::string installParam2;
  bool hasInstallParam2 = false;
  std::string uninstallCmd;
  std::string uninstallParam;
  std::string uninstallParam2;
  bool hasUninstallParam2 = false;
  std::string reinstallCmd;
  std::string reinstallParam;
  std::string reinstallParam2;
  bool hasReinstallParam2 = false;

  std::string copyFileSections;
  std::string itemLangSection;
  std::string unsupportedOs;
  std::string uninstallKey;
  std::string reinstallKey;
  int checkState = CHECK_UNCHK;
  DWORD successReturn = 0;

  std::string waitFile;
  std::string waitRegKey;
  std::string waitRegValue;
  DWORD waitRegIntData = kNoWaitIntData;
  std::string waitRegStrData;
  std::string callCmd;

  std::string printerName;
  std::string driverName;
  std::string shareName;
  std::string infFile;
  std::string inf9x;
  std::string infNt;
  std::string inf2k;
  std::string infXp;
  std::string destInf;
  std::string deviceString;
  bool defaultPrinter = false;
  bool sharePrinter = false;
  std::string port = "LPT1:";
  int index = -1;

  WORD langId = 0;
  std::string langAbbr;
  std::string langDir;
  bool installerType = false;  // an installer type matched its INF
};
