#include "config/shown_setting.h"

#include "config/secrets.h"
#include "util/odbc_keywords.h"
#include "util/text.h"

namespace k27305 {
namespace {

// Where the authority that starts at `start` ends: at a path, query, fragment, blank or list separator.
std::size_t AuthorityEnd(std::string_view text, std::size_t start) {
  const std::size_t end = text.find_first_of("/?# \t;,", start);
  return end == std::string_view::npos ? text.size() : end;
}

// Masks the password of the user information in text[start, end), if it has one.
void MaskAuthority(std::string& text, std::size_t start, std::size_t end) {
  const std::string_view authority = std::string_view(text).substr(start, end - start);
  const std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return;
  const std::size_t colon = authority.substr(0, at).find(':');
  if (colon == std::string_view::npos) return;  // a user name alone is no secret
  text.replace(start + colon + 1, at - colon - 1, kSecretMask);
}

bool KeyNamesAProxy(std::string_view key) {
  const std::size_t separator = key.rfind('\\');
  const std::string_view last = separator == std::string_view::npos ? key : key.substr(separator + 1);
  return FindNoCase(last, "PROXY") != std::string_view::npos;
}

}  // namespace

std::string MaskedUserInfoPasswords(std::string_view text, bool without_scheme) {
  std::string out(text);
  bool any_scheme = false;
  for (std::size_t scheme = out.find("://"); scheme != std::string::npos;
       scheme = out.find("://", scheme + 3)) {
    any_scheme = true;
    const std::size_t start = scheme + 3;
    MaskAuthority(out, start, AuthorityEnd(out, start));
  }
  if (without_scheme && !any_scheme) {
    const std::size_t start = out.find_first_not_of(" \t");
    if (start != std::string::npos) MaskAuthority(out, start, AuthorityEnd(out, start));
  }
  return out;
}

std::string MaskedPasswordKeywords(std::string_view text) {
  return HasOdbcPasswordKeyword(text) ? MaskedOdbcConnectionString(text, kSecretMask) : std::string(text);
}

std::string ShownSettingValue(std::string_view key, std::string_view value) {
  if (value.empty()) return {};
  if (IsSecretKey(key)) return std::string(kSecretMask);
  return MaskedPasswordKeywords(MaskedUserInfoPasswords(value, KeyNamesAProxy(key)));
}

}  // namespace k27305
