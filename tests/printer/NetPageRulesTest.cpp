// The network pages' decisions without windows.
#include "printer/NetPageRules.h"

#include <gtest/gtest.h>

namespace {

NET_PRINTER_ENTRY Network(const char* name, const char* address, bool match = true) {
  NET_PRINTER_ENTRY entry;
  entry.name = name;
  entry.address = address;
  entry.network = true;
  entry.match = match;
  return entry;
}

NET_PRINTER_ENTRY Local(const char* name, const char* port) {
  NET_PRINTER_ENTRY entry;
  entry.name = name;
  entry.address = port;
  entry.match = true;
  return entry;
}

TEST(NetPageRulesTest, IpText) {
  struct Case {
    const char* text;
    bool ip;
  } cases[] = {{"192.168.0.10", true}, {"0.0.0.0", true},     {"255.255.255.255", true},
               {"256.1.1.1", false},   {"1.2.3", false},      {"1.2.3.4.5", false},
               {"1..2.3", false},      {"a.b.c.d", false},    {"", false},
               {"1.2.3.4 ", false},    {"1234.1.1.1", false}, {"USB001", false}};
  for (const Case& c : cases) EXPECT_EQ(IsIPText(c.text), c.ip) << c.text;
}

TEST(NetPageRulesTest, PortListRows) {
  PORT_LIST_RULES rules;
  rules.fallbackName = "Our Printer";
  rules.fallbackText = "FILE:";
  const std::vector<NET_PRINTER_ENTRY> entries = {Network("A", "10.0.0.5"), Network("B", "not-an-ip"),
                                                  Network("C", "10.0.0.6", false), Local("MFG MDL", "USB001")};
  PORT_LIST list = BuildPortList(entries, true, rules);
  ASSERT_EQ(list.rows.size(), 2u);
  EXPECT_EQ(list.rows[0].kind, PORT_ROW::kNetwork);
  EXPECT_EQ(list.rows[0].entry, 0);
  EXPECT_EQ(list.rows[1].kind, PORT_ROW::kLocal);
  EXPECT_EQ(list.rows[1].port, "USB001");

  // Nothing found: the fallback row alone, unless NO_LOCAL.
  list = BuildPortList({}, false, rules);
  ASSERT_EQ(list.rows.size(), 1u);
  EXPECT_EQ(list.rows[0].kind, PORT_ROW::kFallback);
  EXPECT_EQ(list.rows[0].name, "Our Printer");
  EXPECT_EQ(list.rows[0].port, "FILE:");
  rules.noLocal = true;
  EXPECT_TRUE(BuildPortList({}, false, rules).rows.empty());
  list = BuildPortList(entries, true, rules);
  ASSERT_EQ(list.rows.size(), 1u);
  EXPECT_EQ(list.rows[0].kind, PORT_ROW::kNetwork);
}

TEST(NetPageRulesTest, WirelessPageOnlyWhenOnlyLocalPrintersWereFound) {
  struct Case {
    bool found;
    bool network;
    bool option;
    bool off;
    const char* page;
    bool opens;
  } cases[] = {
      {true, false, true, false, "NORMAL.WIRELESS", true},   {true, true, true, false, "NORMAL.WIRELESS", false},
      {false, false, true, false, "NORMAL.WIRELESS", false}, {true, false, false, false, "NORMAL.WIRELESS", false},
      {true, false, true, true, "NORMAL.WIRELESS", false},   {true, false, true, false, "", false},
  };
  for (const Case& c : cases) {
    PORT_LIST_RULES rules;
    rules.wireless = c.option;
    rules.offWireless = c.off;
    rules.wirelessPage = c.page;
    std::vector<NET_PRINTER_ENTRY> entries = {Local("MFG MDL", "LPT1:")};
    if (c.network) entries.push_back(Network("A", "10.0.0.5"));
    EXPECT_EQ(BuildPortList(entries, c.found, rules).openWireless, c.opens)
        << c.found << c.network << c.option << c.off << c.page;
  }
}

TEST(NetPageRulesTest, PortNameFollowsTheAddressUntilTheUserNamesItself) {
  const BYTE fields[4] = {192, 168, 1, 20};
  EXPECT_EQ(FollowPortName("", fields), "IP_192.168.1.20");
  EXPECT_EQ(FollowPortName("IP_192.168.1.2", fields), "IP_192.168.1.20");
  EXPECT_EQ(FollowPortName("Office", fields), "Office");
  EXPECT_EQ(FollowPortName("ip_lower", fields), "ip_lower");
}

TEST(NetPageRulesTest, NextByMode) {
  EXPECT_TRUE(PortNextAllowed(0, true, "", 0, 0));
  EXPECT_FALSE(PortNextAllowed(0, false, "\\\\server\\p", 4, 10));
  EXPECT_TRUE(PortNextAllowed(1, false, "\\\\server\\p", 0, 0));
  EXPECT_FALSE(PortNextAllowed(1, true, "", 4, 10));
  EXPECT_TRUE(PortNextAllowed(2, false, "", 4, 10));
  EXPECT_FALSE(PortNextAllowed(2, false, "", 3, 10));
  EXPECT_FALSE(PortNextAllowed(2, false, "", 4, 0));
}

TEST(NetPageRulesTest, MacKeepsHexDigitsOnly) {
  std::string text = "00:1b-AG9z";
  EXPECT_TRUE(KeepHexDigits(text));
  EXPECT_EQ(text, "001bA9");
  text = "00AAbbCC1122";
  EXPECT_FALSE(KeepHexDigits(text));
  EXPECT_EQ(text, "00AAbbCC1122");
}

TEST(NetPageRulesTest, ConfirmTextTakesTheAddressesAndNoFormat) {
  EXPECT_EQ(FillAddresses("IP %s mask %s gateway %s?", "10.0.0.9", "255.0.0.0", "10.0.0.1"),
            "IP 10.0.0.9 mask 255.0.0.0 gateway 10.0.0.1?");
  // More placeholders than values, and other conversions, stay as text.
  EXPECT_EQ(FillAddresses("%s %s %s %s %d 100%%", "a", "b", "c"), "a b c %s %d 100%");
}

TEST(NetPageRulesTest, MatchingEntriesStopAtTheLimit) {
  std::vector<NET_PRINTER_ENTRY> entries;
  for (int i = 0; i < 5; ++i) entries.push_back(Network("P", "10.0.0.1", i != 1));
  EXPECT_EQ(MatchingEntries(entries, 1000), (std::vector<int>{0, 2, 3, 4}));
  EXPECT_EQ(MatchingEntries(entries, 2), (std::vector<int>{0, 2}));
}

}  // namespace
