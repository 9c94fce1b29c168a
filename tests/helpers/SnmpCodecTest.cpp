// The SNMP v1 codec of the network libraries: the bytes it writes, what it
// reads back, and the packets it must refuse without reading past their end.
#include "helpers/snmp/Snmp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the SNMP v1 codec end to end: a request is compared against fixed bytes, and a response
// with every value type is encoded and decoded back field by field. Cut, lengthened, bit-flipped
// and wrong-version packets must be refused. Id parses dotted text into an Oid and records a test
// failure for text that does not parse. DecodeExact copies each packet into a buffer of exactly
// its size, so a read past the end leaves that buffer.
snmp::Oid Id(const char* text) {
  snmp::Oid oid;
  EXPECT_TRUE(snmp::ParseOid(text, &oid)) << text;
  return oid;
}

// Decodes from a buffer of exactly the packet's size, so that a read past
// its end would touch memory the packet does not own.
bool DecodeExact(const std::string& bytes, snmp::Message* message) {
  std::vector<char> exact(bytes.begin(), bytes.end());
  // An empty packet is passed as a null pointer with size 0, so the codec's empty case is tested
  // as such.
  return snmp::Decode(exact.empty() ? nullptr : exact.data(), exact.size(), message);
}

// Builds one response whose values need the awkward encodings: the 300-byte text needs a long-form
// length, -129 takes two content bytes, and 0xFFFFFFFF as TimeTicks needs a leading zero byte to
// stay positive. The arc 4294967295 is the largest 32-bit value, and 128 needs two base-128 bytes.
snmp::Message ResponseWithEveryType() {
  snmp::Message message;
  message.pduType = snmp::kPduGetResponse;
  message.requestId = 0x7FFFFFF0;
  message.bindings = {
      {Id("1.3.6.1.2.1.1.1.0"), snmp::Value::Text(std::string(300, 'D'))},  // a long-form length
      {Id("1.3.6.1.2.1.25.3.2.1.2.1"), snmp::Value::ObjectId(Id("1.3.6.1.2.1.25.3.1.5"))},
      {Id("1.3.6.1.2.1.4.20.1.3.10.1.2.3"), snmp::Value::Address(255, 255, 0, 0)},
      {Id("1.3.6.1.2.1.2.2.1.6.1"), snmp::Value::Text(std::string("\x00\x11\x22\x33\x44\xAA", 6))},
      {Id("1.3.6.1.2.1.1.7.0"), snmp::Value::Integer(-129)},
      {Id("1.3.6.1.2.1.1.3.0"), snmp::Value::Integer(0xFFFFFFFFll, snmp::kTagTimeTicks)},
      {Id("1.3.6.1.4.1.4294967295.128"), snmp::Value::Null()},
  };
  return message;
}

TEST(SnmpCodec, GetRequestHasTheStandardBytes) {
  const std::string bytes = snmp::EncodeGetRequest(1, {Id("1.3.6.1.2.1.1.1.0")});
  // The literal holds zero bytes, so its length of 40 is given explicitly; without it the string
  // would stop at the first zero.
  const std::string expected(
      "\x30\x26\x02\x01\x00\x04\x06public\xA0\x19\x02\x01\x01\x02\x01\x00\x02\x01\x00"
      "\x30\x0E\x30\x0C\x06\x08\x2B\x06\x01\x02\x01\x01\x01\x00\x05\x00",
      40);
  EXPECT_EQ(bytes, expected);
}

TEST(SnmpCodec, EveryValueTypeSurvivesTheRoundTrip) {
  const snmp::Message sent = ResponseWithEveryType();
  snmp::Message read;
  ASSERT_TRUE(DecodeExact(snmp::Encode(sent), &read));
  EXPECT_EQ(read.pduType, snmp::kPduGetResponse);
  EXPECT_EQ(read.requestId, sent.requestId);
  EXPECT_EQ(read.community, "public");
  ASSERT_EQ(read.bindings.size(), sent.bindings.size());
  // Every field of every binding is compared, not only the one its tag uses.
  for (size_t i = 0; i < sent.bindings.size(); ++i) {
    SCOPED_TRACE(snmp::OidText(sent.bindings[i].name));
    EXPECT_EQ(read.bindings[i].name, sent.bindings[i].name);
    EXPECT_EQ(read.bindings[i].value.tag, sent.bindings[i].value.tag);
    EXPECT_EQ(read.bindings[i].value.integer, sent.bindings[i].value.integer);
    EXPECT_EQ(read.bindings[i].value.bytes, sent.bindings[i].value.bytes);
    EXPECT_EQ(read.bindings[i].value.oid, sent.bindings[i].value.oid);
  }
}

TEST(SnmpCodec, CutOffOrLongerPacketsAreRefused) {
  const std::string whole = snmp::Encode(ResponseWithEveryType());
  snmp::Message read;
  // Each shorter prefix, from 0 bytes up, must fail, and so must one trailing byte past the end.
  for (size_t size = 0; size < whole.size(); ++size) {
    EXPECT_FALSE(DecodeExact(whole.substr(0, size), &read)) << "cut at " << size;
  }
  EXPECT_FALSE(DecodeExact(whole + '\0', &read));
}

TEST(SnmpCodec, DamagedBytesNeverCrashAndLengthsPastTheEndAreRefused) {
  const std::string whole = snmp::Encode(ResponseWithEveryType());
  snmp::Message read;
  for (size_t i = 0; i < whole.size(); ++i) {
    // Three masks for each byte: the lowest bit, the top bit, and all bits.
    for (int flip : {0x01, 0x80, 0xFF}) {
      std::string damaged = whole;
      damaged[i] = static_cast<char>(damaged[i] ^ flip);
      DecodeExact(damaged, &read);  // whatever it says, it reads only the bytes given
    }
  }
  // The outer length claims more than there is.
  std::string longer = whole;
  longer[2] = static_cast<char>(longer[2] + 1);
  EXPECT_FALSE(DecodeExact(longer, &read));
  // A length of four bytes claiming 2 GB.
  EXPECT_FALSE(DecodeExact(std::string("\x30\x84\x7F\xFF\xFF\xFF\x02\x01\x00", 9), &read));
}

TEST(SnmpCodec, OnlyVersionOneGetPdusAreRead) {
  snmp::Message message = ResponseWithEveryType();
  snmp::Message read;
  message.version = 1;  // SNMP v2c
  EXPECT_FALSE(DecodeExact(snmp::Encode(message), &read));
  message.version = 0;
  message.pduType = 0xA4;  // trap
  EXPECT_FALSE(DecodeExact(snmp::Encode(message), &read));
}

TEST(SnmpCodec, ObjectIdentifiersParseOnlyWhenWellFormed) {
  struct Case {
    const char* text;
    bool valid;
  };
  // The rules shown: at least two arcs, a first arc of 0 to 2, a second arc under 40 after 0 or 1
  // but not after 2, each arc at most 4294967295, and no empty arc or trailing character.
  const Case cases[] = {
      {"1.3.6.1.2.1.1.1.0", true},
      {"2.999.1", true},
      {"0.39", true},
      {"", false},
      {"1", false},
      {"1.40", false},
      {"3.1", false},
      {"1.3.", false},
      {".1.3", false},
      {"1..3", false},
      {"1.3.x", false},
      {"1.3.4294967296", false},
      {"1.3.4294967295", true},
      {"1.3.6 ", false},
  };
  for (const Case& item : cases) {
    snmp::Oid oid;
    EXPECT_EQ(snmp::ParseOid(item.text, &oid), item.valid) << item.text;
    if (item.valid) {
      // A valid text must print back exactly as it was written.
      EXPECT_EQ(snmp::OidText(oid), item.text);
    }
  }
}

}  // namespace
