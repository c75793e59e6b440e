#pragma once

#include <string>
#include <string_view>

namespace k27305 {

// Who may read a file written here besides its owner, who always may read and write it.
enum class FileAccess {
  kOwnerOnly,
  kReadableByAll,  // for files other programs read and that hold no secret (a metrics file)
};

// Replaces the file with the content in one step: the content goes to a new file in the same folder,
// readable and writable by the owner only (unless `access` says otherwise), which is flushed to disk and then
// renamed over the target. A crash leaves the old file or the new one, never a part. Throws std::system_error
// naming the path.
void WriteFileAtomically(const std::string& path, std::string_view content,
                         FileAccess access = FileAccess::kOwnerOnly);

}  // namespace k27305
