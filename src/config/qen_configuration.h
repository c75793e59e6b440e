#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace k27305 {

class QENLoggerTXT;

// All settings of the interface: a closed tree of string values addressed by backslash key paths
// ("OPTIONS\LOG_VERBOSITY"), defined with defaults at start and persisted as one XML file.
//
// Keys are stored upper-cased and trimmed. `DefineTree` upper-cases and trims, `item` upper-cases only,
// `ItemExists` takes the key as given (callers pass upper-case keys). Keys enumerate in definition order.
class QENConfiguration {
 public:
  QENConfiguration() = default;
  QENConfiguration(const QENConfiguration&) = delete;
  QENConfiguration& operator=(const QENConfiguration&) = delete;

  // Full file name of the configuration file; trimmed when set.
  void path(std::string value);
  const std::string& path() const { return path_; }
  void ConfigPath(std::string value) { path(std::move(value)); }
  const std::string& ConfigPath() const { return path_; }

  // Log for this class's messages; none means no messages.
  void LogHandler(QENLoggerTXT* log) { log_ = log; }

  // True makes SaveConfig store the data part enciphered.
  void EncryptData(bool on) { encrypt_data_ = on; }
  bool EncryptData() const { return encrypt_data_; }
  void EncryptContent(bool on) { EncryptData(on); }
  bool EncryptContent() const { return EncryptData(); }

  // Set by every item write, cleared by a successful ReadConfig and by SaveConfig.
  void ChangeWasMade(bool changed) { change_was_made_ = changed; }
  bool ChangeWasMade() const { return change_was_made_; }

  bool ItemExists(std::string_view key) const;
  // The value of the key (upper-cased first). Throws NumberedError 10781 for an undefined key.
  std::string item(std::string_view key) const;
  // Replaces the value and sets ChangeWasMade, also when the value is the same. Throws NumberedError
  // 10781 for an undefined key and changes nothing then.
  void item(std::string_view key, std::string_view value);

  // Adds the key (upper-cased, trimmed) with its default; a key already defined keeps its value.
  // Throws std::invalid_argument for a path that is not a chain of XML element names.
  void DefineTree(std::string_view TreePath, std::string_view DefaultValue);

  // Every key in definition order.
  std::vector<std::string> Keys() const;

  // Loads the file over the defined tree. A missing file is first created from the defaults. False, with
  // the reason in the log, when the file cannot be created, read or is not a configuration file.
  bool ReadConfig();
  // Writes the whole tree to the file (owner-only, replaced in one step). False when nothing was written.
  bool SaveConfig();
  // Whether the file read last was enciphered under a key that did not open it (its settings kept their
  // defaults; the next save keeps a copy of the file).
  bool FileUndecipherable() const { return file_undecipherable_; }

  // Every key and value to the log at level 2 (when the verbosity is at least 2), each value as
  // ShownSettingValue shows it: secrets and the passwords inside addresses and connection texts masked.
  void dumpConfiguration();

 private:
  struct Entry {
    std::string key;
    std::string value;
  };

  Entry* Find(std::string_view key);
  const Entry* Find(std::string_view key) const;
  void Log(std::string_view what, int level) const;
  void LogDetails(std::string_view headline, std::string_view details) const;

  bool CreateDefaultFile();
  bool LoadXML(pugi::xml_document& document);
  bool ValidateXMLformat(pugi::xml_document& document);
  // Replaces the enciphered content by its elements; the reason when that fails, else empty.
  std::string DecipherData(pugi::xml_node data);
  void XMLtoTreeHash(pugi::xml_node data);
  void TreeHashToXML(pugi::xml_node data);
  // Replaces the content by its enciphered form; the reason when that fails (content unchanged), else empty.
  std::string EncyptTree(pugi::xml_node data);
  bool WriteDocument(bool encrypt);
  bool SaveXML(const pugi::xml_document& document);
  void KeepUndecipherableFile();
  void ProtectPlainSecrets();

  std::string path_;
  QENLoggerTXT* log_ = nullptr;
  bool encrypt_data_ = false;
  bool change_was_made_ = false;
  // Set when the file on disk could not be deciphered, so that the next save keeps a copy of it.
  bool file_undecipherable_ = false;
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> index_;
};

}  // namespace k27305
