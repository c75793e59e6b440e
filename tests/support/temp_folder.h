#pragma once

#include <string>

namespace k27305::testing {

// A new empty folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name_prefix = "k27305-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Whole file content; empty when the file cannot be read.
std::string ReadWholeFile(const std::string& path);
// Replaces the file's content; throws std::runtime_error naming the path on failure.
void WriteWholeFile(const std::string& path, const std::string& content);

}  // namespace k27305::testing
