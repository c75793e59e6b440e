#pragma once

#include <string>
#include <string_view>

namespace k27305 {

// Replaces the file with the content in one step: the content goes to a new file in the same folder,
// readable and writable by the owner only, which is flushed to disk and then renamed over the target.
// A crash leaves the old file or the new one, never a part. Throws std::system_error naming the path.
void WriteFileAtomically(const std::string& path, std::string_view content);

}  // namespace k27305
