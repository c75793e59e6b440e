#pragma once

#include <optional>
#include <string>

namespace k27305::cli {

// The next secret the user gives: typed at the terminal without echo after `prompt` (on standard error), or
// the next line of standard input when that is not a terminal. Nothing at the end of the input.
std::optional<std::string> ReadSecret(const std::string& prompt);

}  // namespace k27305::cli
