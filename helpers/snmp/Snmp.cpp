/*
 * Encodes and decodes SNMP version 1 messages in BER. Encode builds from the inside out: each
 * binding becomes a SEQUENCE, the PDU fields and binding list are wrapped under the PDU tag, and
 * version, community and PDU go into the outer SEQUENCE, so every length is known when written.
 * Decode walks the same shape with Reader objects, each bounded to one content range. Each range
 * must be used up exactly, and any unknown tag or malformed field refuses the whole message. OIDs
 * move between dotted text and vectors of 32-bit arcs.
 */
#include "helpers/snmp/Snmp.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace snmp {
namespace {

// Short form below 128; otherwise 0x80 plus the byte count, then the length most significant byte
// first: 300 gives 82 01 2C.
void AppendLength(std::string& out, size_t length) {
  if (length < 0x80) {
    out.push_back(static_cast<char>(length));
    return;
  }
  char bytes[sizeof(size_t)];
  int count = 0;
  while (length != 0) {
    bytes[count++] = static_cast<char>(length & 0xFF);
    length >>= 8;
  }
  out.push_back(static_cast<char>(0x80 | count));
  while (count > 0) out.push_back(bytes[--count]);
}

void AppendTlv(std::string& out, uint8_t tag, const std::string& content) {
  out.push_back(static_cast<char>(tag));
  AppendLength(out, content.size());
  out += content;
}

// Leading 00 or FF bytes are dropped while the next byte keeps the sign: 128 gives 00 80, -1 gives
// FF, 0 gives 00.
std::string IntegerContent(int64_t number) {
  // Two's complement, shortest form.
  std::string bytes;
  for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((number >> shift) & 0xFF));
  size_t start = 0;
  while (start + 1 < bytes.size()) {
    const auto first = static_cast<uint8_t>(bytes[start]);
    const auto next = static_cast<uint8_t>(bytes[start + 1]);
    if ((first == 0x00 && (next & 0x80) == 0) || (first == 0xFF && (next & 0x80) != 0)) {
      ++start;
    } else {
      break;
    }
  }
  return bytes.substr(start);
}

// Only the low 32 bits are encoded: 0xFFFFFFFF gives 00 FF FF FF FF, and 5 gives 05.
std::string UnsignedContent(int64_t number) {
  // Counter, gauge, time ticks: unsigned 32-bit, a leading zero keeps it positive.
  const auto value = static_cast<uint32_t>(number);
  std::string bytes;
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
  bytes.insert(bytes.begin(), '\0');
  size_t start = 0;
  while (start + 1 < bytes.size() && bytes[start] == '\0' && (static_cast<uint8_t>(bytes[start + 1]) & 0x80) == 0) {
    ++start;
  }
  return bytes.substr(start);
}

bool OidContent(const Oid& oid, std::string* out) {
  // Requires at least two arcs, a first arc of 0 to 2, a second below 40 unless the first is 2,
  // and a second small enough that first * 40 + second fits in 32 bits.
  if (oid.size() < 2 || oid[0] > 2 || (oid[0] < 2 && oid[1] >= 40) || oid[1] > 0xFFFFFFFFu - 80) return false;
  std::string bytes;
  // Base 128, most significant group first, with the high bit set on every byte but the last: 300
  // gives 82 2C.
  auto appendArc = [&bytes](uint32_t arc) {
    char chunk[5];
    int count = 0;
    do {
      chunk[count++] = static_cast<char>(arc & 0x7F);
      arc >>= 7;
    } while (arc != 0);
    while (count > 0) {
      --count;
      bytes.push_back(static_cast<char>(chunk[count] | (count > 0 ? 0x80 : 0)));
    }
  };
  // The first two arcs share one subidentifier: 1.3 gives 43.
  appendArc(oid[0] * 40 + oid[1]);
  for (size_t i = 2; i < oid.size(); ++i) appendArc(oid[i]);
  *out = bytes;
  return true;
}

// Only the tags listed are encoded; any other tag, an IpAddress not of four bytes or an invalid
// OID makes it return false.
bool AppendValue(std::string& out, const Value& value) {
  switch (value.tag) {
    case kTagNull:
      AppendTlv(out, kTagNull, std::string());
      return true;
    case kTagInteger:
      AppendTlv(out, kTagInteger, IntegerContent(value.integer));
      return true;
    case kTagCounter:
    case kTagGauge:
    case kTagTimeTicks:
      AppendTlv(out, value.tag, UnsignedContent(value.integer));
      return true;
    case kTagOctetString:
      AppendTlv(out, kTagOctetString, value.bytes);
      return true;
    case kTagIpAddress:
      if (value.bytes.size() != 4) return false;
      AppendTlv(out, kTagIpAddress, value.bytes);
      return true;
    case kTagOid: {
      std::string content;
      if (!OidContent(value.oid, &content)) return false;
      AppendTlv(out, kTagOid, content);
      return true;
    }
    default:
      return false;
  }
}

// Reads BER from a bounded range; every read checks what is left.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  bool AtEnd() const { return m_position == m_size; }

  // One tag and its content; the content stays within the range.
  bool Next(uint8_t* tag, Reader* content) {
    // A tag byte and at least one length byte must remain.
    if (m_size - m_position < 2) return false;
    *tag = m_data[m_position++];
    if ((*tag & 0x1F) == 0x1F) return false;  // multi-byte tags: none in SNMP v1
    size_t length = m_data[m_position++];
    if (length & 0x80) {
      const size_t count = length & 0x7F;
      // Long-form lengths take one to four bytes; zero or more bytes are refused.
      if (count == 0 || count > 4 || m_size - m_position < count) return false;
      length = 0;
      for (size_t i = 0; i < count; ++i) length = (length << 8) | m_data[m_position++];
    }
    // The content must fit in what remains, so a child Reader never reaches past its parent.
    if (length > m_size - m_position) return false;
    *content = Reader(m_data + m_position, length);
    m_position += length;
    return true;
  }

  bool Expect(uint8_t wanted, Reader* content) {
    uint8_t tag = 0;
    return Next(&tag, content) && tag == wanted;
  }

  std::string Bytes() const { return std::string(reinterpret_cast<const char*>(m_data), m_size); }
  size_t Size() const { return m_size; }
  const uint8_t* Data() const { return m_data; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_position = 0;
};

// Takes one to eight bytes, sign-extended from the first: FF reads as -1, and 00 80 as 128.
bool ReadSigned(const Reader& content, int64_t* out) {
  if (content.Size() == 0 || content.Size() > 8) return false;
  const uint8_t* bytes = content.Data();
  uint64_t value = (bytes[0] & 0x80) ? ~uint64_t{0} : 0;
  for (size_t i = 0; i < content.Size(); ++i) value = (value << 8) | bytes[i];
  *out = static_cast<int64_t>(value);
  return true;
}

bool ReadInt32(Reader& parent, int32_t* out) {
  Reader content(nullptr, 0);
  int64_t value = 0;
  if (!parent.Expect(kTagInteger, &content) || !ReadSigned(content, &value)) return false;
  // Version, request id and error fields must fit in 32 bits.
  if (value < INT32_MIN || value > INT32_MAX) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

bool ReadOid(const Reader& content, Oid* out) {
  Oid oid;
  const uint8_t* bytes = content.Data();
  const size_t size = content.Size();
  // Content is limited to 512 bytes; each subidentifier takes at most five bytes, must stay below
  // 2^32 and may not start with 0x80.
  if (size == 0 || size > 512) return false;
  size_t i = 0;
  bool first = true;
  while (i < size) {
    uint64_t arc = 0;
    int count = 0;
    for (;;) {
      if (i >= size || count == 5) return false;
      const uint8_t byte = bytes[i++];
      if (count == 0 && byte == 0x80) return false;  // non-minimal encoding
      arc = (arc << 7) | (byte & 0x7F);
      ++count;
      if ((byte & 0x80) == 0) break;
    }
    if (first) {
      if (arc > 0xFFFFFFFFu) return false;
      // Undoes the combining of the first two arcs: 43 gives 1.3, and 85 gives 2.5.
      const uint32_t top = arc < 40 ? 0 : (arc < 80 ? 1 : 2);
      oid.push_back(top);
      oid.push_back(static_cast<uint32_t>(arc - top * 40));
      first = false;
    } else {
      if (arc > 0xFFFFFFFFu) return false;
      oid.push_back(static_cast<uint32_t>(arc));
    }
  }
  *out = oid;
  return true;
}

bool ReadValue(uint8_t tag, const Reader& content, Value* out) {
  Value value;
  value.tag = tag;
  switch (tag) {
    case kTagNull:
      if (content.Size() != 0) return false;
      break;
    case kTagInteger:
      if (!ReadSigned(content, &value.integer)) return false;
      break;
    case kTagCounter:
    case kTagGauge:
    case kTagTimeTicks: {
      if (!ReadSigned(content, &value.integer)) return false;
      // Unsigned 32-bit: a leading zero byte is allowed for the sign.
      const size_t size = content.Size();
      // Up to four bytes, or five with a leading zero; masking makes a sign-extended FF read as
      // 0xFFFFFFFF instead of -1.
      if (size > 5 || (size == 5 && content.Data()[0] != 0)) return false;
      value.integer &= 0xFFFFFFFF;
      break;
    }
    case kTagOctetString:
      value.bytes = content.Bytes();
      break;
    case kTagIpAddress:
      if (content.Size() != 4) return false;
      value.bytes = content.Bytes();
      break;
    case kTagOid:
      if (!ReadOid(content, &value.oid)) return false;
      break;
    case 0x80:  // noSuchObject, noSuchInstance, endOfMibView of later versions: no value
    case 0x81:
    case 0x82:
      if (content.Size() != 0) return false;
      break;
    default:
      return false;
  }
  *out = value;
  return true;
}

}  // namespace

Value Value::Integer(int64_t number, uint8_t tag) {
  Value value;
  value.tag = tag;
  value.integer = number;
  return value;
}

Value Value::Text(const std::string& text) {
  Value value;
  value.tag = kTagOctetString;
  value.bytes = text;
  return value;
}

Value Value::ObjectId(const Oid& id) {
  Value value;
  value.tag = kTagOid;
  value.oid = id;
  return value;
}

Value Value::Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  Value value;
  value.tag = kTagIpAddress;
  value.bytes = {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)};
  return value;
}

// Refuses null and empty text, empty arcs from leading, trailing or doubled dots, other
// characters, and arcs of 2^32 or more, then applies OidContent's first-two-arc rules.
bool ParseOid(const char* text, Oid* out) {
  if (text == nullptr) return false;
  Oid oid;
  const char* p = text;
  while (*p != '\0') {
    if (*p < '0' || *p > '9') return false;
    uint64_t arc = 0;
    while (*p >= '0' && *p <= '9') {
      arc = arc * 10 + static_cast<uint64_t>(*p - '0');
      if (arc > 0xFFFFFFFFu) return false;
      ++p;
    }
    oid.push_back(static_cast<uint32_t>(arc));
    if (*p == '.') {
      ++p;
      if (*p == '\0') return false;
    } else if (*p != '\0') {
      return false;
    }
  }
  std::string check;
  if (!OidContent(oid, &check)) return false;
  *out = oid;
  return true;
}

std::string OidText(const Oid& oid) {
  std::string text;
  for (size_t i = 0; i < oid.size(); ++i) {
    if (i > 0) text += '.';
    text += std::to_string(oid[i]);
  }
  return text;
}

bool OidStartsWith(const Oid& oid, const Oid& prefix) {
  return oid.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), oid.begin());
}

// An empty string is returned when any binding name or value cannot be encoded.
std::string Encode(const Message& message) {
  std::string bindings;
  for (const VarBind& binding : message.bindings) {
    std::string name;
    if (!OidContent(binding.name, &name)) return std::string();
    std::string pair;
    AppendTlv(pair, kTagOid, name);
    if (!AppendValue(pair, binding.value)) return std::string();
    AppendTlv(bindings, kTagSequence, pair);
  }
  std::string pdu;
  AppendTlv(pdu, kTagInteger, IntegerContent(message.requestId));
  AppendTlv(pdu, kTagInteger, IntegerContent(message.errorStatus));
  AppendTlv(pdu, kTagInteger, IntegerContent(message.errorIndex));
  AppendTlv(pdu, kTagSequence, bindings);
  std::string body;
  AppendTlv(body, kTagInteger, IntegerContent(message.version));
  AppendTlv(body, kTagOctetString, message.community);
  AppendTlv(body, message.pduType, pdu);
  std::string packet;
  AppendTlv(packet, kTagSequence, body);
  return packet;
}

// Each binding carries a Null value.
std::string EncodeGetRequest(int32_t requestId, const std::vector<Oid>& names, const std::string& community) {
  Message message;
  message.community = community;
  message.pduType = kPduGetRequest;
  message.requestId = requestId;
  for (const Oid& name : names) message.bindings.push_back({name, Value::Null()});
  return Encode(message);
}

bool Decode(const void* data, size_t size, Message* out) {
  // Anything longer than kMaxMessage is refused before parsing.
  if (data == nullptr || out == nullptr || size > kMaxMessage) return false;
  Reader packet(static_cast<const uint8_t*>(data), size);
  Reader body(nullptr, 0);
  // Exactly one outer SEQUENCE; trailing bytes refuse the message.
  if (!packet.Expect(kTagSequence, &body) || !packet.AtEnd()) return false;

  Message message;
  Reader community(nullptr, 0);
  // Only version 1 messages are accepted.
  if (!ReadInt32(body, &message.version) || message.version != kVersion1) return false;
  if (!body.Expect(kTagOctetString, &community)) return false;
  message.community = community.Bytes();
  Reader pdu(nullptr, 0);
  // The PDU tag is taken as read and then limited to the three types below; nothing may follow the
  // PDU.
  if (!body.Next(&message.pduType, &pdu) || !body.AtEnd()) return false;
  if (message.pduType != kPduGetRequest && message.pduType != kPduGetNextRequest &&
      message.pduType != kPduGetResponse) {
    return false;
  }
  Reader list(nullptr, 0);
  if (!ReadInt32(pdu, &message.requestId) || !ReadInt32(pdu, &message.errorStatus) ||
      !ReadInt32(pdu, &message.errorIndex) || !pdu.Expect(kTagSequence, &list) || !pdu.AtEnd()) {
    return false;
  }
  // Each binding must be a SEQUENCE of exactly one OID and one value, and any bad binding refuses
  // the whole message.
  while (!list.AtEnd()) {
    Reader pair(nullptr, 0);
    Reader name(nullptr, 0);
    Reader value(nullptr, 0);
    uint8_t valueTag = 0;
    VarBind binding;
    if (!list.Expect(kTagSequence, &pair) || !pair.Expect(kTagOid, &name) || !ReadOid(name, &binding.name) ||
        !pair.Next(&valueTag, &value) || !pair.AtEnd() || !ReadValue(valueTag, value, &binding.value)) {
      return false;
    }
    message.bindings.push_back(binding);
  }
  *out = message;
  return true;
}

}  // namespace snmp
