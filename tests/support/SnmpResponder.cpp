// A small SNMP v1 agent for the tests of the network libraries.
//
// Usage: SnmpResponder ADDRESS PORT TABLE READY_EVENT QUIT_EVENT PARENT_PID
// Answers GetRequests with community "public" on UDP ADDRESS:PORT from the
// table file, one value a line:
//   <oid> s <text>        octet string (the rest of the line)
//   <oid> x <hex>         octet string given in hexadecimal
//   <oid> o <oid>         object identifier
//   <oid> i <number>      integer
//   <oid> a <a.b.c.d>     IP address
//   mode <mode>           normal | silent | wrongid | garbage | decoy
// A request naming an OID that is not in the table gets noSuchName. Other
// communities and other PDUs get no answer. "silent" never answers,
// "wrongid" answers with another request id, "garbage" answers with bytes
// that are no SNMP message, "decoy" sends a wrong-id answer, a cut-off
// answer and an answer for another community before the right answer.
// Sets READY_EVENT once it listens; exits when QUIT_EVENT is set or the
// parent process ends. Exit code 0, or 2 for a bad start.
#include "helpers/snmp/Snmp.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace {

struct Table {
  std::map<snmp::Oid, snmp::Value> values;
  std::string mode = "normal";
};

bool ReadHex(const std::string& text, std::string* out) {
  if (text.size() % 2 != 0) return false;
  out->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = text.substr(i, 2);
    const long byte = std::strtol(pair.c_str(), &end, 16);
    if (*end != '\0') return false;
    out->push_back(static_cast<char>(byte));
  }
  return true;
}

bool ReadTable(const char* path, Table* table) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const size_t space = line.find(' ');
    if (space == std::string::npos) return false;
    const std::string key = line.substr(0, space);
    if (key == "mode") {
      table->mode = line.substr(space + 1);
      continue;
    }
    if (line.size() < space + 3 || line[space + 2] != ' ') return false;
    const char type = line[space + 1];
    const std::string text = line.substr(space + 3);
    snmp::Oid name;
    if (!snmp::ParseOid(key.c_str(), &name)) return false;
    snmp::Value value;
    unsigned a = 0, b = 0, c = 0, d = 0;
    switch (type) {
      case 's':
        value = snmp::Value::Text(text);
        break;
      case 'x':
        value.tag = snmp::kTagOctetString;
        if (!ReadHex(text, &value.bytes)) return false;
        break;
      case 'o':
        value.tag = snmp::kTagOid;
        if (!snmp::ParseOid(text.c_str(), &value.oid)) return false;
        break;
      case 'i':
        value = snmp::Value::Integer(std::strtoll(text.c_str(), nullptr, 10));
        break;
      case 'a':
        if (std::sscanf(text.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4) return false;
        value = snmp::Value::Address(static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c),
                                     static_cast<uint8_t>(d));
        break;
      default:
        return false;
    }
    table->values[name] = value;
  }
  return true;
}

snmp::Message Answer(const snmp::Message& request, const Table& table) {
  snmp::Message answer = request;
  answer.pduType = snmp::kPduGetResponse;
  for (size_t i = 0; i < answer.bindings.size(); ++i) {
    const auto found = table.values.find(answer.bindings[i].name);
    if (found == table.values.end()) {
      answer.bindings = request.bindings;
      answer.errorStatus = snmp::kNoSuchName;
      answer.errorIndex = static_cast<int32_t>(i + 1);
      return answer;
    }
    answer.bindings[i].value = found->second;
  }
  return answer;
}

void Send(SOCKET udp, const sockaddr_in& to, const std::string& bytes) {
  sendto(udp, bytes.data(), static_cast<int>(bytes.size()), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: SnmpResponder ADDRESS PORT TABLE READY_EVENT QUIT_EVENT PARENT_PID\n");
    return 2;
  }
  Table table;
  if (!ReadTable(argv[3], &table)) {
    std::fprintf(stderr, "SnmpResponder: bad table %s\n", argv[3]);
    return 2;
  }
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[4]);
  HANDLE quit = OpenEventA(SYNCHRONIZE, FALSE, argv[5]);
  HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::strtoul(argv[6], nullptr, 10)));
  WSADATA data;
  if (ready == nullptr || quit == nullptr || parent == nullptr || WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    std::fprintf(stderr, "SnmpResponder: cannot start\n");
    return 2;
  }
  SOCKET udp = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_port = htons(static_cast<u_short>(std::atoi(argv[2])));
  local.sin_addr.s_addr = inet_addr(argv[1]);
  if (udp == INVALID_SOCKET || bind(udp, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    std::fprintf(stderr, "SnmpResponder: cannot listen on %s:%s (%d)\n", argv[1], argv[2], WSAGetLastError());
    return 2;
  }
  SetEvent(ready);
  const HANDLE ends[] = {quit, parent};
  while (WaitForMultipleObjects(2, ends, FALSE, 0) == WAIT_TIMEOUT) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(udp, &readable);
    timeval wait = {0, 50000};
    if (select(0, &readable, nullptr, nullptr, &wait) != 1) continue;
    char buffer[snmp::kMaxMessage];
    sockaddr_in from = {};
    int fromSize = sizeof from;
    const int got = recvfrom(udp, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
    snmp::Message request;
    if (got <= 0 || !snmp::Decode(buffer, static_cast<size_t>(got), &request) ||
        request.pduType != snmp::kPduGetRequest || request.community != "public" || table.mode == "silent") {
      continue;
    }
    snmp::Message answer = Answer(request, table);
    const std::string right = snmp::Encode(answer);
    if (table.mode == "wrongid") {
      answer.requestId ^= 0x5A5A;
      Send(udp, from, snmp::Encode(answer));
    } else if (table.mode == "garbage") {
      Send(udp, from, "\x30\x7F garbage that is no SNMP message");
    } else if (table.mode == "decoy") {
      snmp::Message other = answer;
      other.requestId ^= 0x5A5A;
      Send(udp, from, snmp::Encode(other));
      Send(udp, from, right.substr(0, right.size() - 3));
      other = answer;
      other.community = "private";
      Send(udp, from, snmp::Encode(other));
      Send(udp, from, right);
    } else {
      Send(udp, from, right);
    }
  }
  closesocket(udp);
  WSACleanup();
  return 0;
}
