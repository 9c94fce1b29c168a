// The decisions of the network pages that need no window: which rows the
// port list shows, when Next may be used, the port name that follows a
// typed address, the MAC edit's filter and the address texts of a message.
#pragma once

#include "printer/NetworkSetup.h"

#include <windows.h>

#include <string>
#include <vector>

// Four dotted decimal numbers of 0 to 255 each ("192.168.0.10").
bool IsIPText(const std::string& text);

// One row of the port selection list.
struct PORT_ROW {
  enum Kind { kNetwork, kLocal, kFallback };
  Kind kind = kFallback;
  int entry = -1;  // index in the found-printer list; -1 for the fallback row
  std::string name;
  std::string port;  // the address of a network entry, the port of a local one, the fallback text
};

// What the port selection page fills its list by.
struct PORT_LIST_RULES {
  bool noLocal = false;      // page parameter NO_LOCAL
  bool offWireless = false;  // page parameter OFF_WIRELESS
  bool wireless = false;     // option WIRELESS
  std::string wirelessPage;  // WIRELESS_DLG
  std::string fallbackName;  // LOCAL_PRINTER_NAME
  std::string fallbackText;  // FIXED_NOT_FOUND_PORT_MSG
};

struct PORT_LIST {
  std::vector<PORT_ROW> rows;
  bool openWireless = false;  // run the wireless page once for this fill
};

// The rows after a search; found is the search's result.
PORT_LIST BuildPortList(const std::vector<NET_PRINTER_ENTRY>& entries, bool found, const PORT_LIST_RULES& rules);

// The found-printer page's rows: indexes of the matching entries, at most
// limit of them (the rest are not offered).
std::vector<int> MatchingEntries(const std::vector<NET_PRINTER_ENTRY>& entries, size_t limit);

// "IP_a.b.c.d" of the four fields while current is empty or one of ours
// (begins with "IP_"); else the user's own name, unchanged.
std::string FollowPortName(const std::string& current, const BYTE fields[4]);

// Next of the port selection page: mode 0 with a row selected, mode 1 with
// a UNC name, mode 2 with all four address fields filled and the first not 0.
bool PortNextAllowed(int mode, bool rowSelected, const std::string& unc, int filledFields, BYTE firstField);

// Removes every character that is not a hexadecimal digit; true when one was.
bool KeepHexDigits(std::string& text);

// The address setting page's four values.
struct ADDRESS_VALUES {
  std::string mac;
  std::string ip;
  std::string mask;
  std::string gateway;
  bool Complete() const { return !mac.empty() && !ip.empty() && !mask.empty() && !gateway.empty(); }
  bool operator==(const ADDRESS_VALUES& other) const {
    return mac == other.mac && ip == other.ip && mask == other.mask && gateway == other.gateway;
  }
  bool operator!=(const ADDRESS_VALUES& other) const { return !(*this == other); }
};

// The configured text with each "%s" replaced in turn by ip, mask and
// gateway ("%%" gives "%"). Any other "%" stays as it is: the text comes
// from a script and is never used as a format.
std::string FillAddresses(const std::string& text, const std::string& ip, const std::string& mask,
                          const std::string& gateway);

// "%d.%d.%d.%d" of four fields.
std::string DottedAddress(const BYTE fields[4]);
// The four fields of dotted text; false (and zeros) when it is none.
bool ParseAddress(const std::string& text, BYTE fields[4]);
