#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct zip zip_t;

namespace k27305 {

// The entries of an interface definition package.
inline constexpr std::string_view kCollectorEntry = "collector";
inline constexpr std::string_view kLocaleEntry = "locale";
inline constexpr std::string_view kVersionEntry = "version";
inline constexpr std::string_view kDefinitionEntry = "definition.xml";
inline constexpr std::string_view kHelpEntry = "help.chm";
inline constexpr std::string_view kBrowserEntry = "Browser.exe";

// The largest entry read from a package; a larger one is refused rather than read into memory.
inline constexpr std::uint64_t kMaxDefinitionEntryBytes = 256ull << 20;

// A package that cannot be read, holds an unsafe entry name, or lacks an entry; what() says which.
class DefinitionPackageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True when an entry name stays inside the folder it would be extracted to: not empty, no NUL, not absolute
// ("/x", "\x", "C:x"), and no ".." part between "/" or "\".
bool IsSafeEntryName(std::string_view name);

// A zip package opened for reading with libzip. Entries are found by name ignoring case (the packages come
// from Windows), read into memory, or written to a file of the caller's choosing; nothing is ever extracted
// by the names the package gives.
class DefinitionPackage {
 public:
  // Throws DefinitionPackageError when the file is not a readable zip archive, when one of its entry names is
  // not safe (IsSafeEntryName), or when two entries carry the same name ignoring case.
  explicit DefinitionPackage(const std::string& path);
  ~DefinitionPackage();
  DefinitionPackage(DefinitionPackage&& other) noexcept;
  DefinitionPackage& operator=(DefinitionPackage&& other) noexcept;
  DefinitionPackage(const DefinitionPackage&) = delete;
  DefinitionPackage& operator=(const DefinitionPackage&) = delete;

  const std::vector<std::string>& EntryNames() const { return names_; }
  bool HasEntry(std::string_view name) const;
  // The whole entry. Throws DefinitionPackageError when it is missing, larger than kMaxDefinitionEntryBytes
  // or damaged (its checksum is checked).
  std::string Read(std::string_view name) const;
  // Writes the entry into a new file `file_path` (owner read and write only; an existing file is replaced).
  // Throws DefinitionPackageError as Read does, or when the file cannot be written.
  void ExtractTo(std::string_view name, const std::string& file_path) const;

 private:
  std::int64_t IndexOf(std::string_view name) const;

  std::string path_;
  zip_t* zip_ = nullptr;
  std::vector<std::string> names_;
};

// The first value of an identifier file ("collector", "locale", "version"): the text of its first line up to
// a comma, if any, without blanks around it or double quotes around it (and without a UTF-8 byte-order mark);
// none when that is empty.
std::optional<std::string> FirstValueOfIdentifierFile(std::string_view content);

// The values of one element of "definition.xml": its attributes and its child elements (the child's text),
// together, in document order. Either form serves: <g2_server_lu QUICK_DESC="..." .../> or
// <g2_server_lu><QUICK_DESC>...</QUICK_DESC>...</g2_server_lu>.
struct DefinitionValues {
  std::vector<std::pair<std::string, std::string>> values;

  std::size_t Count() const { return values.size(); }
  // The first value of that name (names compared exactly); none when missing.
  std::optional<std::string> Get(std::string_view name) const;
};

// "definition.xml": the first element "g2_server_lu" anywhere in the document, and every element "feature" in
// document order.
struct DefinitionXml {
  DefinitionValues server_lu;
  std::vector<DefinitionValues> features;
};

// None, with `error` saying why, when the text is not well-formed XML or has no "g2_server_lu" element.
std::optional<DefinitionXml> ParseDefinitionXml(std::string_view xml, std::string& error);

}  // namespace k27305
