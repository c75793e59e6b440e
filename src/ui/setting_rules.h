#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace k27305 {

// The rules by which the settings dialogs check what a user typed. Each check answers nothing when the text
// is fine, else what is wrong with it, worded to follow the field's name ("Proxy: ...").

// The whole part of a decimal number ("7.9" gives 7, "-2.5" gives -2, "1e3" gives 1000); none for text that
// is not a plain decimal number.
std::optional<std::int64_t> WholeNumberOf(std::string_view text);

// The every-N-minutes rule of the schedule: a negative N becomes 10, more than a day becomes 1440.
std::int64_t MinutelyMinutesRule(std::int64_t minutes);

// An https address whose host name holds a "-" (the Nimbra services share the host part from there on).
std::optional<std::string> NimbraAddressProblem(std::string_view text);
// An http or https address with a host, e.g. a support page.
std::optional<std::string> WebAddressProblem(std::string_view text);
// "host:port", or an http/https/socks proxy address; no blanks.
std::optional<std::string> ProxyProblem(std::string_view text);
// Host mappings "HOST:PORT:CONNECT-HOST:CONNECT-PORT" separated by ";"; no blanks.
std::optional<std::string> ConnectToProblem(std::string_view text);
// A readable file.
std::optional<std::string> ReadableFileProblem(std::string_view text);
// Letters, digits and "_" only.
std::optional<std::string> IdentifierProblem(std::string_view text);
// "Keyword=value" pairs separated by ";", with no password among them (the password has a file of its own).
std::optional<std::string> OdbcCustomizationProblem(std::string_view text);
// A file name without a folder.
std::optional<std::string> FileNameProblem(std::string_view text);
// A systemd unit name: letters, digits and ":-_.@\\".
std::optional<std::string> UnitNameProblem(std::string_view text);
// A target of the additional-information map: "FACILITY.COLUMN", both plain identifiers.
std::optional<std::string> MapTargetProblem(std::string_view text);

}  // namespace k27305
