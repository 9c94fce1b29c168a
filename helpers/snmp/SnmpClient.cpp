/*
 * Sends SNMP v1 GET requests over UDP and accepts only the answer that matches them. SnmpGet opens
 * a UdpSocket, encodes a GetRequest under an id from NextRequestId, and for each of the 1 +
 * retries attempts sends it, then keeps receiving until that attempt's time runs out. It drops
 * every datagram whose sender, port, decoding or IsAnswerTo check fails. Sockets need Winsock
 * started, which a WinsockSession does for its lifetime; SnmpGet does not start it itself.
 * ValueText turns decoded values into text for callers.
 */
#include "helpers/snmp/SnmpClient.h"

#include "helpers/snmp/NetworkSettings.h"

#include <cstring>

namespace netlib {

WinsockSession::WinsockSession() {
  WSADATA data;
  // WSAStartup returns 0 on success; m_ok records that, so the destructor calls WSACleanup only
  // after a start that succeeded.
  m_ok = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WinsockSession::~WinsockSession() {
  if (m_ok) WSACleanup();
}

// A failed socket() leaves INVALID_SOCKET, so Ok() is false; SnmpGet checks Ok() before its first
// send.
UdpSocket::UdpSocket() : m_socket(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {}

UdpSocket::~UdpSocket() {
  if (m_socket != INVALID_SOCKET) closesocket(m_socket);
}

bool UdpSocket::EnableBroadcast() {
  BOOL on = TRUE;
  // Lets SendTo reach a broadcast address; SnmpGet does not call it.
  return setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) == 0;
}

bool UdpSocket::SendTo(uint32_t address, uint16_t port, const std::string& bytes) {
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  // The address is stored as given while the port goes through htons, so callers pass it in
  // network byte order; Receive reports the sender the same way, which lets SnmpGet compare the
  // two directly.
  to.sin_addr.s_addr = address;
  const int sent =
      sendto(m_socket, bytes.data(), static_cast<int>(bytes.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  // A partial send counts as a failure.
  return sent == static_cast<int>(bytes.size());
}

bool UdpSocket::Receive(DWORD timeoutMs, std::string* bytes, uint32_t* fromAddress, uint16_t* fromPort) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(m_socket, &readable);
  // Splits the milliseconds into seconds and microseconds: 2500 ms becomes {2, 500000}.
  timeval wait = {static_cast<long>(timeoutMs / 1000), static_cast<long>((timeoutMs % 1000) * 1000)};
  // Winsock ignores select's first argument; with one socket in the set, any result but 1 is a
  // timeout (0) or an error.
  if (select(0, &readable, nullptr, nullptr, &wait) != 1) return false;
  // One byte over the largest message: a datagram of kMaxMessage + 1 bytes arrives whole and is
  // then rejected by the size check below, and larger ones fail in recvfrom, which is treated the
  // same way.
  char buffer[snmp::kMaxMessage + 1];
  sockaddr_in from = {};
  int fromSize = sizeof from;
  const int got = recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
  // An error (a port-unreachable report, an oversized datagram) counts as an
  // empty datagram: the caller keeps waiting for a real answer.
  bytes->assign(buffer, got > 0 && got <= static_cast<int>(snmp::kMaxMessage) ? static_cast<size_t>(got) : 0);
  *fromAddress = from.sin_addr.s_addr;
  // The sender's port is optional.
  if (fromPort != nullptr) *fromPort = ntohs(from.sin_port);
  return true;
}

int32_t NextRequestId() {
  static volatile LONG counter = 0;
  const LONG step = InterlockedIncrement(&counter);
  const DWORD mixed = (GetTickCount() * 2654435761u) ^ (GetCurrentProcessId() << 16) ^ static_cast<DWORD>(step);
  // Clearing the top bit keeps the id non-negative; the counter term makes two calls within one
  // tick differ.
  return static_cast<int32_t>(mixed & 0x7FFFFFFF);
}

bool IsAnswerTo(const snmp::Message& message, int32_t requestId, const std::vector<snmp::Oid>& names) {
  // The community is compared with "public" whatever the request used; SnmpGet encodes with the
  // default, which is "public" too.
  if (message.pduType != snmp::kPduGetResponse || message.requestId != requestId || message.community != "public") {
    return false;
  }
  if (message.errorStatus != snmp::kNoError) return true;  // an error answer need not repeat the names
  // Names must match in count and in order.
  if (message.bindings.size() != names.size()) return false;
  for (size_t i = 0; i < names.size(); ++i) {
    if (message.bindings[i].name != names[i]) return false;
  }
  return true;
}

SnmpResult SnmpGet(uint32_t address, uint16_t port, const std::vector<snmp::Oid>& names, DWORD timeoutMs, int retries,
                   std::vector<snmp::VarBind>* values) {
  UdpSocket udp;
  if (!udp.Ok()) {
    Trace("socket failed (%d)", WSAGetLastError());
    return SnmpResult::kSocketFailure;
  }
  const int32_t requestId = NextRequestId();
  const std::string request = snmp::EncodeGetRequest(requestId, names);
  // An empty encoding means a name could not be encoded; there is no separate result for that, so
  // it is reported as kSocketFailure.
  if (request.empty()) return SnmpResult::kSocketFailure;
  // With retries = 1 the request is sent twice, each attempt waiting up to timeoutMs afresh.
  for (int attempt = 0; attempt <= retries; ++attempt) {
    if (!udp.SendTo(address, port, request)) {
      Trace("sendto %s:%u failed (%d)", Ipv4Text(address).c_str(), port, WSAGetLastError());
      return SnmpResult::kSocketFailure;
    }
    const DWORD start = GetTickCount();
    for (;;) {
      // Unsigned subtraction gives the right elapsed time even when GetTickCount wraps.
      const DWORD spent = GetTickCount() - start;
      if (spent >= timeoutMs) break;
      std::string bytes;
      uint32_t from = 0;
      uint16_t fromPort = 0;
      // Receive waits only the time that is left, so dropped datagrams never stretch an attempt.
      if (!udp.Receive(timeoutMs - spent, &bytes, &from, &fromPort)) break;
      snmp::Message answer;
      if (from != address || fromPort != port || !snmp::Decode(bytes.data(), bytes.size(), &answer) ||
          !IsAnswerTo(answer, requestId, names)) {
        Trace("dropped a datagram of %u bytes from %s that is no answer to request %ld",
              static_cast<unsigned>(bytes.size()), Ipv4Text(from).c_str(), static_cast<long>(requestId));
        continue;
      }
      // An error answer returns without touching *values.
      if (answer.errorStatus != snmp::kNoError) return SnmpResult::kError;
      *values = answer.bindings;
      return SnmpResult::kAnswered;
    }
  }
  return SnmpResult::kNoAnswer;
}

std::string ValueText(const snmp::Value& value) {
  switch (value.tag) {
    case snmp::kTagOctetString:
      // Stops at the first NUL: "ABC\0\0" gives "ABC"; a string without NUL is returned whole.
      return value.bytes.substr(0, strnlen(value.bytes.data(), value.bytes.size()));
    case snmp::kTagOid:
      return snmp::OidText(value.oid);
    case snmp::kTagInteger:
    case snmp::kTagCounter:
    case snmp::kTagGauge:
    case snmp::kTagTimeTicks:
      return std::to_string(value.integer);
    case snmp::kTagIpAddress: {
      uint32_t address = 0;
      // Copies the bytes in the order they came, which is what Ipv4Text takes.
      memcpy(&address, value.bytes.data(), 4);
      return Ipv4Text(address);
    }
    default:
      // Null and any other tag give empty text.
      return std::string();
  }
}

}  // namespace netlib
