#pragma once

#include <optional>

namespace k27305 {

// Whether the standard output of this process is a terminal (not a file or a pipe).
bool StandardOutputIsTerminal();
// The width of the terminal on standard output in columns; none when it is no terminal or does not say.
std::optional<int> StandardOutputColumns();

}  // namespace k27305
