/*
 * Keeps the settings as entries in definition order, with index_ mapping each upper-cased key to
 * its place, and moves them to and from one XML file whose root holds a "spec" element (version,
 * enciphered or not) and a "data" element. Reading creates a missing file from the entries, parses
 * and checks it, opens enciphered data with the current or previous program key, and copies each
 * found value over its entry; keys the file lacks keep their values. Saving protects secrets,
 * builds the whole tree again, optionally seals the data part and replaces the file in one step,
 * first keeping a copy of a file that could not be deciphered.
 */
#include "config/qen_configuration.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "config/atomic_file.h"
#include "config/content_cipher.h"
#include "config/program_key.h"
#include "config/secrets.h"
#include "config/shown_setting.h"
#include "log/qen_logger_txt.h"
#include "util/numbered_error.h"
#include "util/text.h"

namespace k27305 {
namespace {

constexpr int kUndefinedKeyError = 10781;
constexpr char kRootTag[] = "qenconfigurationxml";
constexpr char kSpecTag[] = "spec";
constexpr char kDataTag[] = "data";
constexpr char kSpecText[] =
    "K27305 interface configuration. The settings are described in the program's help.";
// Authenticated with the enciphered data, so that a cipher text from elsewhere is never taken for it.
constexpr std::string_view kDataCipherContext = "qenconfigurationxml data";
// parse_eol is removed so that carriage returns in a value come back as written, and
// parse_ws_pcdata_single keeps a text made only of blanks when it is the element's only child.
constexpr unsigned kParseOptions = (pugi::parse_default | pugi::parse_ws_pcdata_single) & ~pugi::parse_eol;
// Three ">" and 62 dashes, 65 characters, framing detailed log messages.
const std::string kSeparator = ">>>" + std::string(62, '-');

// Splits at each backslash and keeps empty parts: "OPTIONS\LOG_VERBOSITY" gives OPTIONS and
// LOG_VERBOSITY, while "A\" gives A and an empty part, which IsElementName then refuses.
std::vector<std::string> SplitKey(std::string_view key) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t end = key.find('\\', start);
    parts.emplace_back(
        key.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Every component becomes an element name in the file, so it must be one.
bool IsElementName(std::string_view name) {
  // ASCII only: a letter or underscore first, then also digits, "-" and "."; so "2X" and "A B" are
  // refused.
  if (name.empty()) return false;
  const auto is_start = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!is_start(name.front())) return false;
  return std::all_of(name.begin() + 1, name.end(),
                     [&](char c) { return is_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; });
}

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::string LineAndColumn(std::string_view content, ptrdiff_t offset) {
  const size_t end = std::min(content.size(), static_cast<size_t>(std::max<ptrdiff_t>(offset, 0)));
  const std::string_view before = content.substr(0, end);
  const size_t line = static_cast<size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
  const size_t line_start = before.rfind('\n');
  const size_t column = end - (line_start == std::string_view::npos ? 0 : line_start + 1) + 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Writes a key's value ahead of its sub-keys. Blanks alone would be read back as layout between the
// sub-keys and dropped, so such a value goes into a CDATA section, which a reader keeps as it is.
void WriteValue(pugi::xml_node node, const std::string& value) {
  if (value.empty()) return;
  const bool blanks_only = value.find_first_not_of(" \t\r\n") == std::string::npos;
  // Prepending keeps the value the first child, which XMLtoTreeHash reads back through text() even
  // when sub-key elements were appended before it.
  node.prepend_child(blanks_only ? pugi::node_cdata : pugi::node_pcdata).set_value(value.c_str());
}

}  // namespace

void QENConfiguration::path(std::string value) { path_ = Trimmed(value); }

// Takes the key exactly as given. The pointer stays valid only until DefineTree adds a key,
// because the vector may then move its entries.
QENConfiguration::Entry* QENConfiguration::Find(std::string_view key) {
  const auto found = index_.find(std::string(key));
  return found == index_.end() ? nullptr : &entries_[found->second];
}

const QENConfiguration::Entry* QENConfiguration::Find(std::string_view key) const {
  const auto found = index_.find(std::string(key));
  return found == index_.end() ? nullptr : &entries_[found->second];
}

bool QENConfiguration::ItemExists(std::string_view key) const { return Find(key) != nullptr; }

std::string QENConfiguration::item(std::string_view key) const {
  // Upper-cased but not trimmed, so a key given with surrounding blanks is not found.
  const std::string upper = UpperAscii(key);
  const Entry* entry = Find(upper);
  if (entry == nullptr)
    throw NumberedError(kUndefinedKeyError, "Key does not exist in TreeHash (KB10781): " + upper);
  return entry->value;
}

void QENConfiguration::item(std::string_view key, std::string_view value) {
  const std::string upper = UpperAscii(key);
  Entry* entry = Find(upper);
  if (entry == nullptr)
    throw NumberedError(kUndefinedKeyError, "Key does not exist in TreeHash (KB10781): " + upper);
  entry->value = std::string(value);
  change_was_made_ = true;
}

void QENConfiguration::DefineTree(std::string_view TreePath, std::string_view DefaultValue) {
  // Every component is checked before anything is added, so a refused path leaves the tree
  // unchanged.
  std::string key = TrimmedUpper(TreePath);
  for (const std::string& part : SplitKey(key)) {
    if (!IsElementName(part)) {
      throw std::invalid_argument("configuration key \"" + key +
                                  "\" has a component that is not an element name");
    }
  }
  // A duplicate definition changes nothing, neither the stored value nor the key's place in the
  // order.
  if (index_.contains(key)) return;
  index_.emplace(key, entries_.size());
  entries_.push_back(Entry{std::move(key), std::string(DefaultValue)});
}

std::vector<std::string> QENConfiguration::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(entries_.size());
  for (const Entry& entry : entries_) keys.push_back(entry.key);
  return keys;
}

void QENConfiguration::Log(std::string_view what, int level) const {
  // Without a log the message is dropped.
  if (log_ != nullptr) log_->WriteLog(what, level);
}

// The reason is logged at level 0: at start-up the verbosity is not yet read from the file, and a user
// must see why a file was refused or not written.
void QENConfiguration::LogDetails(std::string_view headline, std::string_view details) const {
  Log(kSeparator, 0);
  Log(headline, 0);
  Log("    Details:", 0);
  Log(details, 0);
  Log(kSeparator, 0);
}

bool QENConfiguration::ReadConfig() {
  try {
    // Reset first so that a flag left from an earlier read does not outlive a file that now opens.
    file_undecipherable_ = false;
    if (!IsRegularFile(path_)) {
      Log("Configuration file does not exist at " + path_, 0);
      Log("Attempting to create a default configuration file...", 0);
      // The new file is built from the current entries, which still hold their defaults when
      // nothing was set before this read.
      if (!CreateDefaultFile()) {
        Log("Unable to create default configuration file in QENConfiguration.ReadConfig().", 0);
        return false;
      }
      Log("Default configuration file successfully created.", 0);
    }
    pugi::xml_document document;
    if (!LoadXML(document)) {
      Log("LoadXML() failed in QENConfiguration.ReadConfig().", 0);
      return false;
    }
    if (!ValidateXMLformat(document)) {
      Log("ValidateXMLFormat failed in QENConfiguration.ReadConfig().", 0);
      return false;
    }
    // Validation has passed, so the data element exists; after a failed decipher it is empty and
    // every entry keeps its value.
    XMLtoTreeHash(document.document_element().child(kDataTag));
    // A successful read leaves nothing to save.
    change_was_made_ = false;
    return true;
  } catch (const std::exception& error) {
    Log(std::string("QENConfiguration.ReadConfig() failed: ") + error.what(), 0);
    return false;
  }
}

bool QENConfiguration::LoadXML(pugi::xml_document& document) {
  std::ifstream file(path_, std::ios::binary);
  // The whole file is read as bytes before parsing, so the parser's offset can be turned into a
  // line and column.
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (!file.is_open() || file.bad()) {
    LogDetails("DocumentRoot.LoadXmlFile returned 0 in QENConfiguration.LoadXML()", "cannot read " + path_);
    return false;
  }
  const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size(), kParseOptions);
  if (!result) {
    LogDetails("DocumentRoot.LoadXmlFile returned 0 in QENConfiguration.LoadXML()",
               path_ + ": " + result.description() + " at " + LineAndColumn(text, result.offset));
    return false;
  }
  return true;
}

bool QENConfiguration::ValidateXMLformat(pugi::xml_document& document) {
  const pugi::xml_node root = document.document_element();
  const pugi::xml_node spec = root.child(kSpecTag);
  std::string problem;
  // Only the first problem found is reported, checked in this order.
  if (std::string_view(root.name()) != kRootTag) {
    problem = std::string("the root element is \"") + root.name() + "\", not \"" + kRootTag + "\"";
  } else if (!spec) {
    problem = "the root element has no \"spec\" element";
  } else if (!root.child(kDataTag)) {
    problem = "the root element has no \"data\" element";
  } else if (std::string_view(spec.attribute("version").as_string("")) != "1") {
    problem = "the \"spec\" element does not carry version=\"1\"";
  }
  if (!problem.empty()) {
    Log(path_ + " is not a configuration file: " + problem, 0);
    return false;
  }
  // Only the exact text "True" marks enciphered data; any other value leaves the data read as
  // plain XML.
  if (std::string_view(spec.attribute("encrypted").as_string("")) == "True") {
    const std::string decipher_problem = DecipherData(root.child(kDataTag));
    if (!decipher_problem.empty()) {
      Log("Failed to decrypt XML data in QENConfiguration.ValidateXMLformat()", 0);
      Log("    Details: " + decipher_problem, 0);
      // The read still succeeds with the data removed, so the settings keep the values they had;
      // the flag makes the next save keep the file first.
      file_undecipherable_ = true;
    }
  }
  return true;
}

std::string QENConfiguration::DecipherData(pugi::xml_node data) {
  std::string problem;
  try {
    std::optional<std::string> plain;
    // Tries the current key first, then the previous key of an unfinished key change; the first
    // key that opens the text is used.
    for (const CipherKey& key : ProgramCipherKeysToOpen(kConfigDataKeyPurpose)) {
      plain = OpenText(key, data.text().get(), kDataCipherContext);
      if (plain) break;
    }
    pugi::xml_document fragment;
    if (!plain) {
      problem =
          "the enciphered data does not open with the program key (another key, or the file was altered)";
    } else if (!fragment.load_buffer(plain->data(), plain->size(), kParseOptions | pugi::parse_fragment)) {
      problem = "the deciphered data is not XML";
    } else {
      data.remove_children();
      for (const pugi::xml_node child : fragment.children()) data.append_copy(child);
      return {};
    }
  } catch (const std::exception& error) {
    problem = error.what();
  }
  // On any failure the data element is emptied, so no cipher text is ever read as a value.
  data.remove_children();
  return problem;
}

void QENConfiguration::XMLtoTreeHash(pugi::xml_node data) {
  // Values are gathered first and assigned afterwards, so an exception during the walk leaves
  // every entry as it was.
  std::vector<std::pair<Entry*, std::string>> found;
  for (Entry& entry : entries_) {
    pugi::xml_node node = data;
    for (const std::string& part : SplitKey(entry.key)) {
      node = node.child(part.c_str());
      // A missing component means the file lacks this key; the entry then keeps its value.
      if (!node) break;
    }
    if (node) found.emplace_back(&entry, node.text().get());
  }
  for (auto& [entry, value] : found) entry->value = std::move(value);
}

void QENConfiguration::TreeHashToXML(pugi::xml_node data) {
  for (const Entry& entry : entries_) {
    pugi::xml_node node = data;
    for (const std::string& part : SplitKey(entry.key)) {
      pugi::xml_node child = node.child(part.c_str());
      // An existing element is reused, so keys sharing a prefix share its elements: "A\B" and
      // "A\C" both go under one A element.
      node = child ? child : node.append_child(part.c_str());
    }
    WriteValue(node, entry.value);
  }
}

std::string QENConfiguration::EncyptTree(pugi::xml_node data) {
  try {
    std::ostringstream subtree;
    // format_raw prints the elements without added indentation, so the blanks inside values come
    // back exactly when deciphered.
    for (const pugi::xml_node child : data.children()) child.print(subtree, "", pugi::format_raw);
    std::string sealed = SealText(ProgramCipherKey(kConfigDataKeyPurpose), subtree.str(), kDataCipherContext);
    // The content is removed only after sealing succeeded, so a throw leaves the plain data in
    // place.
    data.remove_children();
    data.text().set(sealed.c_str());
    return {};
  } catch (const std::exception& error) {
    return error.what();
  }
}

bool QENConfiguration::WriteDocument(bool encrypt) {
  pugi::xml_document document;
  pugi::xml_node root = document.append_child(kRootTag);
  pugi::xml_node spec = root.append_child(kSpecTag);
  spec.append_attribute("version") = "1";
  // Marked False until sealing succeeds, so the attribute tells how the data part is actually
  // stored.
  spec.append_attribute("encrypted") = "False";
  spec.text().set(kSpecText);
  pugi::xml_node data = root.append_child(kDataTag);
  TreeHashToXML(data);
  if (encrypt) {
    const std::string problem = EncyptTree(data);
    if (problem.empty()) {
      spec.attribute("encrypted") = "True";
    } else {
      // A warning the user must see: the file is stored readable although enciphering was asked for.
      Log("EncyptTree() failed in QENConfiguration.SaveConfig(). Will have to save without requested "
          "encyption.",
          0);
      Log("    Details: " + problem, 0);
    }
  }
  return SaveXML(document);
}

bool QENConfiguration::SaveXML(const pugi::xml_document& document) {
  try {
    std::ostringstream text;
    // Indented with tabs and encoded as UTF-8, then written in one step with WriteFileAtomically's
    // default access.
    document.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
    WriteFileAtomically(path_, text.str());
    return true;
  } catch (const std::exception& error) {
    LogDetails("XMLTree.SaveXML returned 0 in QENConfiguration.SaveXML()", error.what());
    return false;
  }
}

bool QENConfiguration::CreateDefaultFile() {
  // A newly created file is never enciphered, but its secrets are still protected first.
  ProtectPlainSecrets();
  return WriteDocument(false);
}

// Secrets never reach the file in the clear: the configuration password becomes its hash, every other secret
// its protected form (a plain value set by hand or shipped as a default is protected at the next save).
void QENConfiguration::ProtectPlainSecrets() {
  for (Entry& entry : entries_) {
    if (entry.value.empty() || !IsSecretKey(entry.key)) continue;
    if (entry.key == kConfigPasswordKey) {
      // Checking the form first keeps an already hashed or protected value from being processed
      // again at each save.
      if (!IsConfigPasswordHash(entry.value)) entry.value = HashConfigPassword(entry.value);
    } else if (!IsProtectedSecret(entry.value)) {
      entry.value = ProtectSecret(entry.value);
    }
  }
}

// The file that could not be deciphered may hold settings that a right key would open again; the
// save must not destroy them.
void QENConfiguration::KeepUndecipherableFile() {
  if (!IsRegularFile(path_)) return;
  // Tries path plus ".undecipherable", then ".undecipherable.1" up to ".undecipherable.999",
  // taking the first name not in use.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string copy = path_ + ".undecipherable" + (attempt == 0 ? "" : "." + std::to_string(attempt));
    std::error_code error;
    if (std::filesystem::exists(copy, error)) continue;
    // The copy holds the same secrets: owner-only like the file itself, whatever rights the file had.
    std::ifstream original(path_, std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(original), std::istreambuf_iterator<char>()};
    if (!original.is_open() || original.bad())
      throw std::runtime_error("cannot read " + path_ + " to keep it");
    WriteFileAtomically(copy, content);
    Log("The configuration file at " + path_ + " could not be deciphered; it was kept as " + copy +
            " before saving.",
        0);
    return;
  }
  // Throwing makes SaveConfig fail, so the file is not overwritten while no copy of it exists.
  throw std::runtime_error("no free name to keep the undecipherable file " + path_);
}

bool QENConfiguration::SaveConfig() {
  try {
    if (file_undecipherable_) {
      KeepUndecipherableFile();
      // Cleared only after a copy exists, so later saves do not copy the new file again; if
      // keeping throws, the flag stays set and nothing is written.
      file_undecipherable_ = false;
    }
    ProtectPlainSecrets();
    // The encryption choice comes from encrypt_data_ as set through EncryptData before this save.
    if (!WriteDocument(encrypt_data_)) return false;
  } catch (const std::exception& error) {
    Log(std::string("QENConfiguration.SaveConfig() failed: ") + error.what(), 0);
    return false;
  }
  // Only a written file settles the changes; after a failed write the next save must try again.
  change_was_made_ = false;
  return true;
}

void QENConfiguration::dumpConfiguration() {
  // Checks the level before building any line, so no value is formatted when nothing would be
  // written.
  if (log_ == nullptr || !log_->ShouldLog(2)) return;
  Log(kSeparator, 2);
  Log("Configuration Settings :", 2);
  for (const Entry& entry : entries_) {
    Log(entry.key + " : " + ShownSettingValue(entry.key, entry.value), 2);
  }
  Log(kSeparator, 2);
}

}  // namespace k27305
