/*
 * Tests GUID creation and formatting, plus the host summary helpers: joining addresses, reading
 * the pretty name from os-release text, and the one-line banner that NetInfo builds from live host
 * data.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "util/net_info.h"
#include "util/qen_guid.h"

namespace k27305 {
namespace {

TEST(QENguid, NewGuidsAreUpperCaseVersion4AndDistinct) {
  // Requires version nibble 4 at the start of the third group and variant 8, 9, A or B at the
  // start of the fourth.
  const std::regex form("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string guid = QENguid::GetNewGUID();
    EXPECT_TRUE(std::regex_match(guid, form)) << guid;
    EXPECT_TRUE(seen.insert(guid).second) << guid;
  }
  // Formatting forces the version and variant bits: byte 0xF6 becomes 0x46, byte 0xC8 becomes
  // 0x88, and hex digits are upper case.
  EXPECT_EQ(QENguid::FormatGUID({0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0xF6, 0x07, 0xC8, 0x09, 0x0a, 0x0b, 0x0c,
                                 0x0d, 0x0e, 0xff}),
            "00010203-0405-4607-8809-0A0B0C0D0EFF");
}

TEST(NetInfo, AddressListPrefersNonLoopback) {
  struct Case {
    std::vector<std::string> addresses;
    const char* text;
  };
  const std::vector<Case> cases = {
      {{"127.0.0.1", "10.0.0.5", "192.168.1.2"}, "10.0.0.5, 192.168.1.2"},
      {{"127.0.0.1"}, "127.0.0.1"},
      {{}, ""},
  };
  // Loopback is dropped only when another address exists; a lone loopback is kept, and no
  // addresses at all give empty text.
  for (const auto& c : cases) EXPECT_EQ(JoinAddresses(c.addresses), c.text) << c.text;
}

TEST(NetInfo, ReadsPrettyNameFromOsRelease) {
  struct Case {
    const char* text;
    const char* name;
  };
  const std::vector<Case> cases = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
       "Debian GNU/Linux 12 (bookworm)"},
      {"PRETTY_NAME='Alpine'\n", "Alpine"},
      {"PRETTY_NAME=Plain\n", "Plain"},
      {"NAME=Other\n", ""},
  };
  // The value may be double-quoted, single-quoted or bare; without a PRETTY_NAME line the result
  // is empty.
  for (const auto& c : cases) EXPECT_EQ(OsReleasePrettyName(c.text), c.name) << c.text;
}

TEST(NetInfo, SummaryHasTheBannerLayout) {
  NetInfo info;
  // This reads the real host, so only the shape of each field is checked, not its content.
  info.GetNetInfo();
  EXPECT_EQ(info.PlatformName(), "Linux");
  EXPECT_FALSE(info.WinVersion().empty());
  EXPECT_FALSE(info.WorkStation().empty());
  EXPECT_FALSE(info.NetUser().empty());
  const std::regex layout("^Linux [^,]+, IP Address = [0-9., ]*, Workstation = [^,]+, Network User = [^,]+$");
  EXPECT_TRUE(std::regex_match(info.AllTextDump(), layout)) << info.AllTextDump();
}

}  // namespace
}  // namespace k27305
