#pragma once

#include <string>
#include <string_view>

namespace k27305 {

// A setting's value as it may be shown or logged (the configuration dump, 'k27305 config get/dump'):
// - a secret setting (config/secrets.h IsSecretKey) is masked whole;
// - the password of the user information of a URL ("http://bob:pw@proxy:8080") is masked, and so is that of
//   a proxy written without a scheme ("bob:pw@proxy:8080") in a key whose name holds PROXY;
// - the values of the PWD and PASSWORD keywords of a connection text ("Port=1433;PWD=pw") are masked.
// Everything else is shown as it is.
std::string ShownSettingValue(std::string_view key, std::string_view value);

// The text with the password part of every user information ("user:password@") of a URL masked; with
// `without_scheme` also a leading "user:password@host" that has no "scheme://".
std::string MaskedUserInfoPasswords(std::string_view text, bool without_scheme);

// The text with the values of its PWD and PASSWORD keywords masked when it is a connection text that has
// such a keyword; otherwise the text unchanged.
std::string MaskedPasswordKeywords(std::string_view text);

}  // namespace k27305
