// SNMP v1 GET requests over UDP for the network libraries: one socket, a
// timeout and a retry, and answers checked before they are believed (the
// sender, the community, the PDU type, the request id and the names asked
// must all match; anything else is dropped as if it never came).
#pragma once

#include "helpers/snmp/Snmp.h"

#include <winsock2.h>

#include <cstdint>
#include <string>
#include <vector>

namespace netlib {

enum class SnmpResult {
  kAnswered,      // values in the bindings
  kError,         // the agent answered with an error status (noSuchName and the like)
  kNoAnswer,      // nothing acceptable came within the timeout and the retry
  kSocketFailure  // the system's sockets failed
};

// Winsock for the duration of a call.
class WinsockSession {
 public:
  WinsockSession();
  ~WinsockSession();
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;
  bool Ok() const { return m_ok; }

 private:
  bool m_ok = false;
};

// A UDP socket, closed when the object goes.
class UdpSocket {
 public:
  UdpSocket();
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  bool Ok() const { return m_socket != INVALID_SOCKET; }
  SOCKET Get() const { return m_socket; }
  bool EnableBroadcast();
  bool SendTo(uint32_t address, uint16_t port, const std::string& bytes);
  // Waits up to timeoutMs for one datagram; false when none came (or on failure).
  bool Receive(DWORD timeoutMs, std::string* bytes, uint32_t* fromAddress, uint16_t* fromPort = nullptr);

 private:
  SOCKET m_socket = INVALID_SOCKET;
};

// A request id that differs between calls and processes.
int32_t NextRequestId();

// True when message is the answer to the request (id and names) from community "public".
bool IsAnswerTo(const snmp::Message& message, int32_t requestId, const std::vector<snmp::Oid>& names);

// GET of the names from one agent: attempts = 1 + retries, each waiting timeoutMs.
SnmpResult SnmpGet(uint32_t address, uint16_t port, const std::vector<snmp::Oid>& names, DWORD timeoutMs, int retries,
                   std::vector<snmp::VarBind>* values);

// The value as text: an octet string up to its first NUL, an OID in dotted form,
// a number in decimal.
std::string ValueText(const snmp::Value& value);

}  // namespace netlib
