/*
 * Turns the optional values of one registry key under HKEY_LOCAL_MACHINE into a NetworkSettings.
 * Anything missing, mistyped or out of range keeps the struct default, and the two waits are
 * clamped to their bounds. Every lookup goes through one SettingsKey, which fails quietly when the
 * key is absent. The same file holds the IPv4 text conversions, which keep addresses in network
 * byte order, and Trace, the diagnostic output used by the search code.
 */
#include "helpers/snmp/NetworkSettings.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace netlib {
namespace {

// Owns the read-only handle of the settings key for one scope; copying is deleted so the handle is
// closed exactly once.
class SettingsKey {
 public:
  SettingsKey() {
    // A key that cannot be opened leaves m_key null, and then Number and Text return false for
    // every name, so all defaults stay.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &m_key) != ERROR_SUCCESS) m_key = nullptr;
  }
  ~SettingsKey() {
    if (m_key != nullptr) RegCloseKey(m_key);
  }
  SettingsKey(const SettingsKey&) = delete;
  SettingsKey& operator=(const SettingsKey&) = delete;

  // False unless the value exists, is REG_DWORD and is exactly four bytes; *out is left untouched
  // on false.
  bool Number(const char* name, DWORD* out) const {
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    if (m_key == nullptr ||
        RegQueryValueExA(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value) {
      return false;
    }
    *out = value;
    return true;
  }

  bool Text(const char* name, std::string* out) const {
    DWORD type = 0;
    char value[4096] = {};
    // One byte less than the buffer is offered, so even a value that fills the whole offer leaves
    // room for the terminator written below.
    DWORD size = sizeof value - 1;
    if (m_key == nullptr ||
        RegQueryValueExA(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
      return false;
    }
    // Stored strings need not end in NUL, so the text is ended at the returned byte count;
    // REG_EXPAND_SZ text is taken as stored, unexpanded.
    value[size < sizeof value ? size : sizeof value - 1] = '\0';
    *out = value;
    return true;
  }

 private:
  HKEY m_key = nullptr;
};

}  // namespace

bool NetworkSettings::operator==(const NetworkSettings& other) const {
  return snmpPort == other.snmpPort && timeoutMs == other.timeoutMs && mutexWaitMs == other.mutexWaitMs &&
         searchAddresses == other.searchAddresses;
}

// SnmpPort is read before SearchAddresses because it is the default port of every address entry.
NetworkSettings ReadNetworkSettings() {
  NetworkSettings settings;
  const SettingsKey key;
  DWORD number = 0;
  if (key.Number("SnmpPort", &number)) {
    // A port such as 0 or 70000 keeps the default and is only traced.
    if (number >= 1 && number <= 65535) {
      settings.snmpPort = static_cast<uint16_t>(number);
    } else {
      Trace("SnmpPort %lu is no UDP port; using %lu", number, kDefaultSnmpPort);
    }
  }
  if (key.Number("TimeoutMs", &number)) {
    // Clamped to 50..30000 ms: 10 becomes 50, 60000 becomes 30000.
    settings.timeoutMs = number < kMinTimeoutMs ? kMinTimeoutMs : (number > kMaxTimeoutMs ? kMaxTimeoutMs : number);
  }
  if (key.Number("MutexWaitMs", &number)) settings.mutexWaitMs = number > kMaxMutexWaitMs ? kMaxMutexWaitMs : number;
  std::string list;
  if (key.Text("SearchAddresses", &list)) {
    size_t start = 0;
    while (start <= list.size()) {
      size_t comma = list.find(',', start);
      if (comma == std::string::npos) comma = list.size();
      const std::string item = list.substr(start, comma - start);
      const size_t colon = item.find(':');
      Endpoint endpoint;
      endpoint.port = settings.snmpPort;
      // With no colon, substr(0, npos) passes the whole item.
      bool valid = ParseIpv4(item.substr(0, colon), &endpoint.address);
      if (valid && colon != std::string::npos) {
        const std::string port = item.substr(colon + 1);
        char* end = nullptr;
        const unsigned long number = strtoul(port.c_str(), &end, 10);
        // The first character must be a digit, so strtoul's skipping of blanks and signs cannot
        // admit " 80" or "-1".
        valid = !port.empty() && port[0] >= '0' && port[0] <= '9' && (*end == '\0' || *end == ' ') && number >= 1 &&
                number <= 65535;
        endpoint.port = static_cast<uint16_t>(number);
      }
      if (valid) {
        settings.searchAddresses.push_back(endpoint);
      } else if (item.find_first_not_of(" \t") != std::string::npos) {
        Trace("SearchAddresses: \"%s\" is no IPv4 address; skipped", item.c_str());
      }
      start = comma + 1;
    }
  }
  return settings;
}

// After trimming blanks and tabs, exactly four dot-separated groups of one to three digits, each
// at most 255, are accepted; "1.2.3" and "1.2.3.4.5" fail, and "010" reads as decimal 10.
bool ParseIpv4(const std::string& text, uint32_t* address) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  const size_t last = text.find_last_not_of(" \t");
  const std::string trimmed = text.substr(first, last - first + 1);
  uint32_t parts[4] = {};
  int count = 0;
  size_t i = 0;
  while (count < 4) {
    if (i >= trimmed.size() || trimmed[i] < '0' || trimmed[i] > '9') return false;
    uint32_t value = 0;
    int digits = 0;
    while (i < trimmed.size() && trimmed[i] >= '0' && trimmed[i] <= '9') {
      value = value * 10 + static_cast<uint32_t>(trimmed[i] - '0');
      if (++digits > 3 || value > 255) return false;
      ++i;
    }
    parts[count++] = value;
    if (count < 4) {
      if (i >= trimmed.size() || trimmed[i] != '.') return false;
      ++i;
    }
  }
  if (i != trimmed.size()) return false;
  const uint32_t host = (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
  if (host == 0xFFFFFFFFu || host == 0) return false;
  // Network byte order, as the sockets want it.
  const uint8_t bytes[4] = {static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]),
                            static_cast<uint8_t>(parts[2]), static_cast<uint8_t>(parts[3])};
  uint32_t network = 0;
  // Copying the octets in order puts the first octet at the lowest address whatever the host's
  // endianness.
  memcpy(&network, bytes, 4);
  *address = network;
  return true;
}

std::string Ipv4Text(uint32_t address) {
  uint8_t bytes[4];
  // Reads octets in memory order, the inverse of ParseIpv4, so a parsed address prints as typed.
  memcpy(bytes, &address, 4);
  char text[16];
  snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
  return text;
}

void Trace(const char* format, ...) {
  char line[1024] = "Halvorn network: ";
  const size_t prefix = strlen(line);
  va_list args;
  va_start(args, format);
  // Two bytes are kept free for the newline and terminator added next; longer messages are cut
  // short.
  vsnprintf(line + prefix, sizeof line - prefix - 2, format, args);
  va_end(args);
  strcat(line, "\n");
  OutputDebugStringA(line);
}

}  // namespace netlib
