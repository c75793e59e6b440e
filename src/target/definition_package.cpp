/*
 * Reads interface definition packages, which are zip archives, through libzip and parses their
 * definition.xml with pugixml. The constructor opens the archive and rejects it when any entry
 * name is unsafe or repeats ignoring case. It keeps the names in archive order, so a name's
 * position is also its libzip index. Read and ExtractTo find entries by that index and check the
 * size and checksum. FirstValueOfIdentifierFile and ParseDefinitionXml interpret the text that
 * Read returns.
 */
#include "target/definition_package.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <pugixml.hpp>

#include "util/text.h"

namespace k27305 {
namespace {

// Used as a unique_ptr deleter so that the open entry is closed on every exit from Read, including
// the throws.
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// zip_open reports failure only as an integer code; it is wrapped in a zip_error_t to get text,
// and the error must be finalised afterwards.
std::string ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// Bytes below 0x20 become '?' so a hostile name cannot split an error message across lines: "a\nb"
// is shown as 'a?b'.
std::string Quoted(std::string_view name) {
  std::string text = "'";
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) {
      text += '?';
    } else {
      text += c;
    }
  }
  return text + "'";
}

// Attributes are added before child elements, so with both forms present the attributes come
// first. text().get() gives the child's first text, or "" when it has none.
void AddValues(const pugi::xml_node& element, DefinitionValues& values) {
  for (const pugi::xml_attribute& attribute : element.attributes()) {
    values.values.emplace_back(attribute.name(), attribute.value());
  }
  for (const pugi::xml_node& child : element.children()) {
    if (child.type() == pugi::node_element) values.values.emplace_back(child.name(), child.text().get());
  }
}

}  // namespace

// The name is split at both separators, and "<=" also visits the part after the last one. "a/../b"
// fails on its middle part, while "a..b" passes because only a whole ".." part counts.
bool IsSafeEntryName(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  if (name.front() == '/' || name.front() == '\\') return false;
  // Rejects drive-qualified names such as "C:x" regardless of the letter.
  if (name.size() >= 2 && name[1] == ':') return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

DefinitionPackage::DefinitionPackage(const std::string& path) : path_(path) {
  int code = 0;
  zip_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (zip_ == nullptr) {
    throw DefinitionPackageError("'" + path + "' is not a readable zip archive (" + ZipErrorText(code) + ")");
  }
  const zip_int64_t count = zip_get_num_entries(zip_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    // A name that cannot be read becomes "", which IsSafeEntryName rejects.
    const char* raw = zip_get_name(zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    const std::string name = raw == nullptr ? std::string() : std::string(raw);
    if (!IsSafeEntryName(name)) {
      // The destructor does not run when a constructor throws, so the archive is discarded here
      // and the pointer cleared first.
      zip_discard(zip_);
      zip_ = nullptr;
      throw DefinitionPackageError("the package holds an entry whose name leaves its folder: " +
                                   Quoted(name));
    }
    // The comparison ignores case and covers every earlier name, so the check is quadratic in the
    // entry count.
    for (const std::string& seen : names_) {
      if (EqualsNoCase(seen, name)) {
        zip_discard(zip_);
        zip_ = nullptr;
        throw DefinitionPackageError("the package holds two entries named " + Quoted(name));
      }
    }
    names_.push_back(name);
  }
}

DefinitionPackage::~DefinitionPackage() {
  if (zip_ != nullptr) zip_discard(zip_);
}

DefinitionPackage::DefinitionPackage(DefinitionPackage&& other) noexcept
    : path_(std::move(other.path_)),
      zip_(std::exchange(other.zip_, nullptr)),
      names_(std::move(other.names_)) {}

// The object's own archive is released before it takes the other's, and self-assignment is skipped
// because it would discard the archive it is about to keep.
DefinitionPackage& DefinitionPackage::operator=(DefinitionPackage&& other) noexcept {
  if (this != &other) {
    if (zip_ != nullptr) zip_discard(zip_);
    path_ = std::move(other.path_);
    zip_ = std::exchange(other.zip_, nullptr);
    names_ = std::move(other.names_);
  }
  return *this;
}

// The position in names_ equals the libzip entry index, because the constructor pushed every entry
// in index order without skipping any.
std::int64_t DefinitionPackage::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (EqualsNoCase(names_[i], name)) return static_cast<std::int64_t>(i);
  }
  return -1;
}

bool DefinitionPackage::HasEntry(std::string_view name) const { return IndexOf(name) >= 0; }

std::string DefinitionPackage::Read(std::string_view name) const {
  const std::int64_t index = IndexOf(name);
  if (index < 0) throw DefinitionPackageError("the package has no entry " + Quoted(name));
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
      !(stat.valid & ZIP_STAT_SIZE)) {
    throw DefinitionPackageError("cannot read the size of the entry " + Quoted(name) + ": " +
                                 zip_strerror(zip_));
  }
  // The size recorded in the archive is checked before the buffer is allocated; the message gives
  // 256 MB from kMaxDefinitionEntryBytes >> 20.
  if (stat.size > kMaxDefinitionEntryBytes) {
    throw DefinitionPackageError("the entry " + Quoted(name) + " is larger than " +
                                 std::to_string(kMaxDefinitionEntryBytes >> 20) + " MB");
  }
  const std::unique_ptr<zip_file_t, ZipFileCloser> file(
      zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0));
  if (!file)
    throw DefinitionPackageError("cannot open the entry " + Quoted(name) + ": " + zip_strerror(zip_));
  std::string content(static_cast<std::size_t>(stat.size), '\0');
  std::size_t got = 0;
  while (got < content.size()) {
    const zip_int64_t n = zip_fread(file.get(), content.data() + got, content.size() - got);
    if (n < 0) {
      throw DefinitionPackageError("the entry " + Quoted(name) +
                                   " is damaged: " + zip_file_strerror(file.get()));
    }
    // A zero read before the buffer is full means the data ended early, which the size check below
    // reports.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  char extra = 0;
  const zip_int64_t more = zip_fread(file.get(), &extra, 1);  // also completes the checksum test
  // got short means the entry held fewer bytes than recorded; more non-zero means it held more.
  if (got != content.size() || more != 0) {
    throw DefinitionPackageError("the entry " + Quoted(name) + " is damaged (its size does not match)");
  }
  return content;
}

void DefinitionPackage::ExtractTo(std::string_view name, const std::string& file_path) const {
  const std::string content = Read(name);
  // O_NOFOLLOW refuses a symbolic link as the last path part. Mode 0600 applies only when the file
  // is created, and O_TRUNC empties an existing file.
  const int fd = ::open(file_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw DefinitionPackageError("cannot write the file '" + file_path + "'");
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    // A failed or zero write stops the loop, and the short count is reported after close.
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // A close failure is also treated as a failed write, since write errors can surface only at
  // close.
  const bool closed = ::close(fd) == 0;
  if (written != content.size() || !closed)
    throw DefinitionPackageError("cannot write the file '" + file_path + "'");
}

std::optional<std::string> FirstValueOfIdentifierFile(std::string_view content) {
  if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
  // npos takes the whole content as the first line.
  const std::size_t line_end = content.find_first_of("\r\n");
  std::string_view line = content.substr(0, line_end);
  std::string_view value = TrimmedView(line, kSpaceOrTab);
  // A quoted value is the text between the first pair of quotes, commas included: "\"a,b\", c"
  // gives "a,b". Without a closing quote the line is kept with its quote and is not cut at a
  // comma.
  if (!value.empty() && value.front() == '"') {
    const std::size_t close = value.find('"', 1);
    if (close != std::string_view::npos) {
      value = value.substr(1, close - 1);
    }
  } else {
    // An unquoted value ends at the first comma and is trimmed again: "x , y" gives "x".
    value = TrimmedView(value.substr(0, value.find(',')), kSpaceOrTab);
  }
  // An empty result gives none, for example from "\"\"" or ",x".
  if (value.empty()) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> DefinitionValues::Get(std::string_view name) const {
  for (const auto& [key, value] : values) {
    // Names are compared with case, and the first pair wins when a name repeats.
    if (key == name) return value;
  }
  return std::nullopt;
}

std::optional<DefinitionXml> ParseDefinitionXml(std::string_view xml, std::string& error) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
  if (!parsed) {
    error = std::string("definition.xml is not well-formed XML: ") + parsed.description() + " at offset " +
            std::to_string(parsed.offset);
    return std::nullopt;
  }
  // find_node searches depth first, so the first g2_server_lu in document order is used wherever
  // it is nested.
  const pugi::xml_node server_lu = document.find_node([](const pugi::xml_node& node) {
    return node.type() == pugi::node_element && std::string_view(node.name()) == "g2_server_lu";
  });
  if (!server_lu) {
    error = "definition.xml has no element g2_server_lu";
    return std::nullopt;
  }
  DefinitionXml definition;
  AddValues(server_lu, definition.server_lu);
  // Every "feature" element in document order.
  struct Walker : pugi::xml_tree_walker {
    std::vector<DefinitionValues>* features = nullptr;
    // Returning true continues the whole traversal, so feature elements nested inside other
    // features are collected too.
    bool for_each(pugi::xml_node& node) override {
      if (node.type() == pugi::node_element && std::string_view(node.name()) == "feature") {
        DefinitionValues values;
        AddValues(node, values);
        features->push_back(std::move(values));
      }
      return true;
    }
  } walker;
  // The target list must be set before traverse, because for_each writes through this pointer.
  walker.features = &definition.features;
  document.traverse(walker);
  return definition;
}

}  // namespace k27305
