/*
 * Checks setting texts and brings numbers into range. Each ...Problem function has the shape of a
 * TextField Rule: it answers nothing for an accepted text, or a message worded to follow the
 * field's caption. As such a rule it sees only trimmed, non-empty text. ParseAddress is the shared
 * parser for the web and proxy addresses.
 */
#include "ui/setting_rules.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "odbc/odbc_connection_string.h"
#include "service/systemctl_service_manager.h"
#include "util/number_text.h"
#include "util/text.h"

namespace k27305 {
namespace {

bool HasBlank(std::string_view text) { return text.find_first_of(kBlanks) != std::string_view::npos; }

bool IsDigits(std::string_view text) {
  // Empty text does not count as digits, so "host:" with nothing after the colon is refused as a
  // port.
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

struct Address {
  std::string scheme;
  std::string host;  // without port
  bool valid = false;
};

// "scheme://host[:port][/path...]"; user information is not accepted, so no password can hide in it.
Address ParseAddress(std::string_view text) {
  Address address;
  const std::size_t separator = text.find("://");
  if (separator == std::string_view::npos || separator == 0) return address;
  address.scheme = LowerAscii(text.substr(0, separator));
  std::string_view rest = text.substr(separator + 3);
  // The path, query and fragment are dropped: the host part ends at the first '/', '?' or '#'.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (rest.find('@') != std::string_view::npos) return address;
  if (const std::size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
    if (!IsDigits(rest.substr(colon + 1))) return address;
    rest = rest.substr(0, colon);
  }
  address.host = std::string(rest);
  // Blanks are looked for in the whole text, path included, so any blank makes the address
  // invalid.
  address.valid = !address.host.empty() && !HasBlank(text);
  return address;
}

}  // namespace

std::optional<std::int64_t> WholeNumberOf(std::string_view text) {
  const std::optional<double> value = ParseDouble(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  // Limiting to 1e15 before the cast keeps the conversion within the range of int64_t. The value
  // is then cut toward zero: -2.7 gives -2, and 1e20 gives 1000000000000000.
  constexpr double kLimit = 1e15;
  return static_cast<std::int64_t>(std::trunc(std::fmax(-kLimit, std::fmin(kLimit, *value))));
}

std::int64_t MinutelyMinutesRule(std::int64_t minutes) {
  // Example: -5 gives 10, 2000 gives 1440, and 30 stays 30.
  if (minutes < 0) return 10;
  return minutes > 1440 ? 1440 : minutes;
}

std::optional<std::string> NimbraAddressProblem(std::string_view text) {
  const Address address = ParseAddress(text);
  if (!address.valid || address.scheme != "https")
    return "enter the https address of your Nimbra tenant, e.g. https://yourutility-eu.nimbra.example";
  if (address.host.find('-') == std::string::npos)
    return "the host name must hold a '-': the Nimbra services share the host name from the first '-' on";
  return std::nullopt;
}

std::optional<std::string> WebAddressProblem(std::string_view text) {
  const Address address = ParseAddress(text);
  if (!address.valid || (address.scheme != "https" && address.scheme != "http"))
    return "enter a web address that starts with https:// or http://";
  return std::nullopt;
}

std::optional<std::string> ProxyProblem(std::string_view text) {
  constexpr char kExpected[] =
      "enter host:port (e.g. proxy.example.local:8080) or a proxy address such as "
      "http://proxy.example.local:8080";
  if (HasBlank(text)) return std::string(kExpected);
  // With "://" the text must parse as an address with one of four schemes. Otherwise it must be
  // host:port: digits after the last colon, something before it, and no '@'. So "proxy:8080"
  // passes, while ":8080" and "proxy" are refused.
  if (text.find("://") != std::string_view::npos) {
    const Address address = ParseAddress(text);
    const bool known = address.scheme == "http" || address.scheme == "https" || address.scheme == "socks5" ||
                       address.scheme == "socks5h";
    return address.valid && known ? std::nullopt : std::optional<std::string>(kExpected);
  }
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || !IsDigits(text.substr(colon + 1)) ||
      text.find('@') != std::string_view::npos) {
    return std::string(kExpected);
  }
  return std::nullopt;
}

std::optional<std::string> ConnectToProblem(std::string_view text) {
  constexpr char kExpected[] =
      "enter HOST:PORT:CONNECT-HOST:CONNECT-PORT, several separated by ';' (e.g. "
      "::127.0.0.1:8443)";
  if (HasBlank(text)) return std::string(kExpected);
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    const std::string_view entry = text.substr(start, end - start);
    if (!entry.empty()) {
      std::size_t colons = 0;
      for (const char c : entry) colons += c == ':' ? 1 : 0;
      const std::size_t last = entry.rfind(':');
      const std::string_view port = entry.substr(last + 1);
      if (colons < 3 || (!port.empty() && !IsDigits(port))) return std::string(kExpected);
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> ReadableFileProblem(std::string_view text) {
  std::error_code error;
  const std::filesystem::path path{std::string(text)};
  // The error_code overload does not throw. A missing path and a folder both fail here, and
  // opening the stream then checks read access.
  if (!std::filesystem::is_regular_file(path, error)) return "there is no file " + std::string(text);
  if (!std::ifstream(path).good()) return "the file " + std::string(text) + " cannot be read";
  return std::nullopt;
}

std::optional<std::string> IdentifierProblem(std::string_view text) {
  if (IsPlainIdentifier(text)) return std::nullopt;
  return "use letters, digits and '_' only";
}

std::optional<std::string> OdbcCustomizationProblem(std::string_view text) {
  constexpr char kPairs[] = "use Keyword=value pairs separated by ';' (e.g. Port=1433;Encrypt=yes)";
  if (text.find_first_of("\r\n") != std::string_view::npos) return "use one line of Keyword=value pairs";
  const auto plain_keyword = [](std::string_view keyword) {
    return !keyword.empty() && keyword.find_first_not_of(
                                   "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                   "0123456789_ ") == std::string_view::npos;
  };
  for (const OdbcKeyword& pair : ParseOdbcConnectionString(text)) {
    // A piece without "=" before a pair ends up in that pair's keyword.
    if (!plain_keyword(pair.keyword)) return kPairs;
    // The password keywords are refused in any case, so "pwd=x" is refused too.
    if (EqualsNoCase(pair.keyword, "PWD") || EqualsNoCase(pair.keyword, "PASSWORD")) {
      return "the password does not belong here: enter it in the Password field, which keeps it protected";
    }
  }
  // A piece without "=" after the last pair is not read at all.
  const std::string_view trimmed = TrimmedView(text, " \t;");
  const std::string_view last =
      trimmed.substr(trimmed.rfind(';') == std::string_view::npos ? 0 : trimmed.rfind(';') + 1);
  if (!last.empty() && last.find('=') == std::string_view::npos && last.back() != '}') return kPairs;
  return std::nullopt;
}

std::optional<std::string> FileNameProblem(std::string_view text) {
  // Either slash is refused, as are "." and "..", which name folders.
  if (text.find_first_of("/\\") != std::string_view::npos || text == "." || text == "..")
    return "enter a file name without a folder";
  return std::nullopt;
}

std::optional<std::string> UnitNameProblem(std::string_view text) {
  if (IsValidServiceName(text)) return std::nullopt;
  return "enter a systemd service name: letters, digits and ':_.@-', starting with a letter, digit or '_'";
}

std::optional<std::string> MapTargetProblem(std::string_view text) {
  // Only the first dot splits the text, and both sides must be plain identifiers.
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos || !IsPlainIdentifier(text.substr(0, dot)) ||
      !IsPlainIdentifier(text.substr(dot + 1))) {
    return "enter FACILITY.COLUMN, e.g. NORTHWTP.LABCODE (letters, digits and '_')";
  }
  return std::nullopt;
}

}  // namespace k27305
