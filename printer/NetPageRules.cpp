/*
 * Holds the window-free choices of the network pages: dotted address parsing and printing, the
 * port list rows after a search, the first matching entries, the port name that follows a typed
 * address, when Next is allowed, the MAC filter and filling a message with addresses.
 */
#include "printer/NetPageRules.h"

#include <cctype>
#include <cstdio>

bool ParseAddress(const std::string& text, BYTE fields[4]) {
  int values[4] = {};
  int part = 0;
  int digits = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (++digits > 3) break;
      values[part] = values[part] * 10 + (c - '0');
      if (values[part] > 255) break;
    } else if (c == '.' && digits > 0 && part < 3) {
      ++part;
      digits = 0;
    } else {
      digits = -1;
      break;
    }
  }
  const bool ok = part == 3 && digits > 0 && digits <= 3 && values[3] <= 255 && values[0] <= 255 && values[1] <= 255 &&
                  values[2] <= 255;
  // On failure every field is zero, never a partly read address.
  for (int i = 0; i < 4; ++i) fields[i] = ok ? static_cast<BYTE>(values[i]) : 0;
  return ok;
}

bool IsIPText(const std::string& text) {
  BYTE fields[4];
  return ParseAddress(text, fields);
}

std::string DottedAddress(const BYTE fields[4]) {
  char text[16];
  snprintf(text, sizeof text, "%d.%d.%d.%d", fields[0], fields[1], fields[2], fields[3]);
  return text;
}

PORT_LIST BuildPortList(const std::vector<NET_PRINTER_ENTRY>& entries, bool found, const PORT_LIST_RULES& rules) {
  PORT_LIST list;
  bool anyLocal = false;
  bool anyNetwork = false;
  if (found) {
    for (size_t i = 0; i < entries.size(); ++i) {
      const NET_PRINTER_ENTRY& entry = entries[i];
      if (!entry.match) continue;
      if (entry.network) {
        // A network entry whose address does not parse as dotted decimal is left out.
        if (!IsIPText(entry.address)) continue;
        // The row keeps the entry's index in the search list, so a selection maps back to it.
        list.rows.push_back({PORT_ROW::kNetwork, static_cast<int>(i), entry.name, entry.address});
        anyNetwork = true;
      } else if (!rules.noLocal) {
        list.rows.push_back({PORT_ROW::kLocal, static_cast<int>(i), entry.name, entry.address});
        anyLocal = true;
      }
    }
  }
  // The fallback row appears whenever no local row was added and local rows are allowed, even
  // after a search that found nothing.
  if (!anyLocal && !rules.noLocal)
    list.rows.push_back({PORT_ROW::kFallback, -1, rules.fallbackName, rules.fallbackText});
  // Nothing found at all is no reason to offer the wireless set-up.
  list.openWireless = found && !anyNetwork && rules.wireless && !rules.offWireless && !rules.wirelessPage.empty();
  return list;
}

std::vector<int> MatchingEntries(const std::vector<NET_PRINTER_ENTRY>& entries, size_t limit) {
  std::vector<int> rows;
  for (size_t i = 0; i < entries.size() && rows.size() < limit; ++i)
    if (entries[i].match) rows.push_back(static_cast<int>(i));
  return rows;
}

std::string FollowPortName(const std::string& current, const BYTE fields[4]) {
  if (!current.empty() && current.compare(0, 3, "IP_") != 0) return current;
  return "IP_" + DottedAddress(fields);
}

bool PortNextAllowed(int mode, bool rowSelected, const std::string& unc, int filledFields, BYTE firstField) {
  switch (mode) {
    case 0:
      return rowSelected;
    case 1:
      return !unc.empty();
    case 2:
      return filledFields == 4 && firstField != 0;
    default:
      return false;
  }
}

bool KeepHexDigits(std::string& text) {
  std::string kept;
  for (char c : text)
    if (std::isxdigit(static_cast<unsigned char>(c))) kept += c;
  const bool removed = kept.size() != text.size();
  text = kept;
  return removed;
}

std::string FillAddresses(const std::string& text, const std::string& ip, const std::string& mask,
                          const std::string& gateway) {
  const std::string* values[3] = {&ip, &mask, &gateway};
  std::string result;
  int next = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A "%" as the last character is copied as it is.
    if (text[i] == '%' && i + 1 < text.size()) {
      // Only the first three "%s" are replaced; "a %s b %s c %s d %s" keeps its fourth "%s" as
      // text.
      if (text[i + 1] == 's' && next < 3) {
        result += *values[next++];
        ++i;
        continue;
      }
      if (text[i + 1] == '%') {
        result += '%';
        ++i;
        continue;
      }
    }
    result += text[i];
  }
  return result;
}
