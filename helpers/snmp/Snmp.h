// A small SNMP version 1 codec (BER), shared by the network libraries and the
// tests' SNMP responder. It knows the few types a printer's answers use:
// integers (and the counter, gauge and time-tick types), octet strings,
// object identifiers, IP addresses and null.
//
// Decoding is strict: every length is checked against what is left of the
// packet, and a packet that does not parse completely is rejected. Nothing
// is ever read past the end of the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace snmp {

using Oid = std::vector<uint32_t>;

// BER tags of the message, the PDUs and the values.
constexpr uint8_t kTagInteger = 0x02;
constexpr uint8_t kTagOctetString = 0x04;
constexpr uint8_t kTagNull = 0x05;
constexpr uint8_t kTagOid = 0x06;
constexpr uint8_t kTagSequence = 0x30;
constexpr uint8_t kTagIpAddress = 0x40;
constexpr uint8_t kTagCounter = 0x41;
constexpr uint8_t kTagGauge = 0x42;
constexpr uint8_t kTagTimeTicks = 0x43;
constexpr uint8_t kPduGetRequest = 0xA0;
constexpr uint8_t kPduGetNextRequest = 0xA1;
constexpr uint8_t kPduGetResponse = 0xA2;

constexpr int32_t kVersion1 = 0;
constexpr int32_t kNoError = 0;
constexpr int32_t kNoSuchName = 2;
constexpr int32_t kGenErr = 5;

// Largest message either side handles (a UDP datagram of ours).
constexpr size_t kMaxMessage = 8192;

struct Value {
  uint8_t tag = kTagNull;
  int64_t integer = 0;  // kTagInteger, kTagCounter, kTagGauge, kTagTimeTicks
  std::string bytes;    // kTagOctetString; kTagIpAddress: four bytes
  Oid oid;              // kTagOid

  static Value Null() { return Value(); }
  static Value Integer(int64_t number, uint8_t tag = kTagInteger);
  static Value Text(const std::string& text);
  static Value ObjectId(const Oid& id);
  static Value Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
};

struct VarBind {
  Oid name;
  Value value;
};

struct Message {
  int32_t version = kVersion1;
  std::string community = "public";
  uint8_t pduType = kPduGetRequest;
  int32_t requestId = 0;
  int32_t errorStatus = kNoError;
  int32_t errorIndex = 0;
  std::vector<VarBind> bindings;
};

// "1.3.6.1.2.1.1.1.0" to its arcs; false for anything that is not at least
// two dot-separated numbers (first 0-2, second below 40 unless the first is 2).
bool ParseOid(const char* text, Oid* out);
std::string OidText(const Oid& oid);
// True when oid starts with prefix.
bool OidStartsWith(const Oid& oid, const Oid& prefix);

// The BER bytes of a message; empty when it cannot be encoded (a bad OID).
std::string Encode(const Message& message);
// A GetRequest for the names, every value null.
std::string EncodeGetRequest(int32_t requestId, const std::vector<Oid>& names, const std::string& community = "public");
// Parses a whole message; false (out untouched in part or whole) when the
// bytes are not exactly one well-formed SNMP v1 message of the known types.
bool Decode(const void* data, size_t size, Message* out);

}  // namespace snmp
