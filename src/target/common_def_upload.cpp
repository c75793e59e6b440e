/*
 * Uploads an interface definition package into the root schema. The help and browser files become
 * FILES rows, and the definition becomes one g2_Server_LU row plus g2_LU_F_LU feature rows. Upload
 * opens a root connection and then obtains the package path. Run reads the identifier files and
 * the definition into memory, refuses an existing collector, locale and version, extracts the two
 * files into a private folder and stores them. WriteDefinition then inserts the rows in one
 * transaction. Each failure goes through Fail, which records the message and detail in result_,
 * logs them and shows a box, and files stored before a later failure are deleted again.
 */
#include "target/common_def_upload.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "log/log_activity.h"
#include "log/qen_msg_box_handler.h"
#include "odbc/bound_sql.h"
#include "odbc/odbc_connection.h"
#include "target/blob_files.h"
#include "target/connection_manager.h"
#include "target/tessary_connection.h"
#include "util/process_flags.h"
#include "util/text.h"

namespace k27305 {

// Its 33 columns must be bound in the order in which DefinitionRowValues builds its row.
const std::string_view kInsertDefinitionSql =
    "insert into g2_Server_LU(LU_ID, LU_VERSION, LU_LOCALE_ID, QUICK_DESC, COLLECTOR_CONTEXT, "
    "COLLECTOR_TYPE, "
    "COLLECTOR_COM, BROWSER_IMPLEMENTED, CHM_FILE_ID, UD_REQ1, UD_REQ2, UD_REQ3, UD_REQ4, UD_REQ5, "
    "UD_CAPTION1, "
    "UD_CAPTION2, UD_CAPTION3, UD_CAPTION4, UD_CAPTION5, BROWSER_PLUGIN_FILE_ID, BROWSER_CHM_ARTICLE_ID, "
    "BROWSER_REQ1, BROWSER_REQ2, BROWSER_REQ3, BROWSER_REQ4, BROWSER_REQ5, BROWSER_CAPTION1, "
    "BROWSER_CAPTION2, "
    "BROWSER_CAPTION3, BROWSER_CAPTION4, BROWSER_CAPTION5, COLLECTOR_DATEADJUST_IMP, "
    "COLLECTOR_DATEADJUST_CAPTION) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?)";

// LU_VERSION comes before LU_LOCALE_ID here, so feature rows start with collector, version,
// locale. The existence and delete statements take collector, locale, version instead.
const std::string_view kInsertFeatureSql =
    "insert into g2_LU_F_LU(LU_ID, LU_VERSION, LU_LOCALE_ID, KEYVALUE, CURVALUE, KEY_DESC) values (?, ?, ?, "
    "?, ?, ?)";

namespace {

constexpr std::string_view kExistsSql =
    "Select lu_ID from G2_SERVER_LU where LU_ID = ? and LU_LOCALE_ID = ? and LU_Version = ?";
constexpr std::string_view kDeleteDefinitionSql =
    "delete from g2_server_lu where lu_id = ? and lu_locale_id = ? and lu_version = ?";
constexpr std::string_view kDeleteFeaturesSql =
    "delete from g2_lu_f_lu where lu_id = ? and lu_locale_id = ? and lu_version = ?";
constexpr std::string_view kDeleteFileSql = "delete from files where ID = ?";
constexpr std::string_view kWorkingFolderFailed =
    "Unable to prepare the working folder for the definition upload.";

// A folder of our own under the working folder, for the files to store; removed with its content at the end.
class PrivateFolder {
 public:
  // mkdtemp replaces XXXXXX with a unique suffix and creates the folder, so two uploads get
  // different folders. Failures throw, and Run reports them as a working-folder failure.
  explicit PrivateFolder(const std::string& parent) {
    std::filesystem::create_directories(parent);
    std::string pattern = parent + "/definition-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot create a folder in '" + parent + "'");
    }
    path_ = pattern;
  }
  ~PrivateFolder() {
    // Removal errors are ignored, so the destructor does not throw.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

std::string Named(const DefinitionValues& values, std::string_view name, std::string_view element) {
  const std::optional<std::string> value = values.Get(name);
  // A missing value throws DefinitionPackageError naming the element and the value.
  // WriteDefinition turns this into an incorrect-XML failure.
  if (!value) throw DefinitionPackageError(std::string(element) + " has no value " + std::string(name));
  return *value;
}

std::optional<std::int64_t> FileId(const std::string& id_text) {
  try {
    std::size_t used = 0;
    const long long id = std::stoll(id_text, &used);
    // Rejects trailing text and negative numbers: "12" gives 12, while "12a" and "-1" give
    // nothing. The exceptions stoll throws for empty or out-of-range text are caught as well.
    if (used != id_text.size() || id < 0) return std::nullopt;
    return id;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

// Only the exact lowercase "true" gives -1; "True" gives 0. DateAdjustFlag below accepts any case.
std::int64_t RequirementFlag(std::string_view value) { return value == "true" ? -1 : 0; }

std::int64_t DateAdjustFlag(std::string_view value) { return LowerAscii(value) == "true" ? -1 : 0; }

DbValue CaptionOrNull(std::string_view value) {
  // An empty caption becomes the empty DbValue, stored as NULL, rather than as empty text.
  if (value.empty()) return DbValue{};
  return std::string(value);
}

std::vector<DbValue> DefinitionRowValues(std::string_view collector, std::string_view locale,
                                         std::string_view version, const DefinitionValues& server_lu,
                                         std::int64_t help_file_id, std::int64_t browser_file_id) {
  const auto value = [&](std::string_view name) { return Named(server_lu, name, "g2_server_lu"); };
  // Starts with collector, version, locale to match LU_ID, LU_VERSION, LU_LOCALE_ID. Every later
  // push must follow the column list of kInsertDefinitionSql exactly.
  std::vector<DbValue> row = {std::string(collector), std::string(version), std::string(locale)};
  for (const std::string_view name : {"QUICK_DESC", "COLLECTOR_CONTEXT", "COLLECTOR_TYPE", "COLLECTOR_COM"}) {
    row.emplace_back(value(name));
  }
  row.emplace_back(RequirementFlag(value("BROWSER_IMPLEMENTED")));
  row.emplace_back(help_file_id);
  for (int i = 1; i <= 5; ++i) row.emplace_back(RequirementFlag(value("UD_REQ" + std::to_string(i))));
  for (int i = 1; i <= 5; ++i) row.push_back(CaptionOrNull(value("UD_CAPTION" + std::to_string(i))));
  row.emplace_back(browser_file_id);
  row.emplace_back(value("BROWSER_CHM_ARTICLE_ID"));
  for (int i = 1; i <= 5; ++i) row.emplace_back(RequirementFlag(value("BROWSER_REQ" + std::to_string(i))));
  for (int i = 1; i <= 5; ++i) row.push_back(CaptionOrNull(value("BROWSER_CAPTION" + std::to_string(i))));
  row.emplace_back(DateAdjustFlag(value("COLLECTOR_DATEADJUST_IMPLEMENTED")));
  row.emplace_back(value("COLLECTOR_DATEADJUST_CAPTION"));  // an empty caption stays an empty text, not NULL
  return row;
}

std::string DefinitionUploadResult::Reason() const {
  std::string reason = Trimmed(message);
  // Examples: "Upload failed." with detail "x" gives "Upload failed. x", "Bad" with "x" gives
  // "Bad: x", and an empty message gives just "x".
  if (!detail.empty()) reason += (reason.empty() ? "" : reason.back() == '.' ? " " : ": ") + detail;
  return reason;
}

CommonDefUpload::CommonDefUpload(std::string program_folder)
    : program_folder_(program_folder.empty() ? AppFlags().ProgramFolder : std::move(program_folder)) {}

bool CommonDefUpload::Fail(std::string_view message, std::string detail) {
  result_.ok = false;
  result_.message = std::string(message);
  result_.detail = std::move(detail);
  LogActivity("Definition upload failed: " + result_.Reason(), 0);
  // The upload's fixed messages are shown as they are; the package and folder failures carry what went wrong.
  const bool ours = message == kPackageUnreadable || message == kWorkingFolderFailed;
  AppMsgBox().QenMsgBox(
      ours && !result_.detail.empty() ? result_.message + "\r\n" + result_.detail : result_.message,
      kMbOk | kMbIconExclamation);
  return false;
}

bool CommonDefUpload::Upload(const std::string& package_path) {
  result_ = {};
  // An empty path returns false without a box, a connection or any result details.
  if (package_path.empty()) return false;
  return Upload([&package_path] { return package_path; });
}

bool CommonDefUpload::Upload(const std::function<std::string()>& choose_package) {
  result_ = {};
  // "-1" marks a file not stored yet. FileId rejects it, so DeleteStoredFile skips it.
  result_.help_file_id = "-1";
  result_.browser_file_id = "-1";
  try {
    // This manager and root connection are local and end with Upload. Each stored file, however,
    // goes through BLOBPutFile's program-wide connection.
    ConnectionManager manager;
    if (!InitConnectionManager(manager)) {
      result_.message = "Unable to init Corvane Tessary Connection Manager";
      AppMsgBox().QenMsgBox(result_.message, kMbOk | kMbIconExclamation);
      return false;
    }
    OdbcConnection root;
    manager.ConfigCnn4QENROOT(root);
    std::string error_text;
    if (!OpenTessaryConnection(root, error_text, false)) {
      result_.message = "Failed to connect to Corvane Tessary";
      result_.detail = error_text;
      AppMsgBox().QenMsgBox("Error :\r\n" + error_text, kMbOk | kMbIconExclamation,
                            std::string("Failed to connect to Corvane Tessary"));
      return false;
    }
    // The package is chosen only after the connection has opened. An empty choice returns false
    // without a message.
    const std::string package_path = choose_package ? choose_package() : std::string();
    if (package_path.empty()) return false;
    return Run(root, package_path);
  } catch (const std::exception& error) {
    // Exceptions not handled closer to their source become one generic failure, with the exception
    // text as the detail.
    return Fail("Upload failed.", std::string("CommonDefUpload.Upload() failed: ") + error.what());
  }
}

bool CommonDefUpload::Run(OdbcConnection& root, const std::string& package_path) {
  LogActivity("Uploading the interface definition package '" + package_path + "' ...", 1);
  // First extraction, into memory: the three identifier files and the definition.
  std::optional<DefinitionPackage> package;
  std::string collector_file;
  std::string locale_file;
  std::string version_file;
  std::string definition_xml;
  try {
    package.emplace(package_path);
    collector_file = package->Read(kCollectorEntry);
    definition_xml = package->Read(kDefinitionEntry);
    locale_file = package->Read(kLocaleEntry);
    version_file = package->Read(kVersionEntry);
  } catch (const DefinitionPackageError& error) {
    return Fail(kPackageUnreadable, error.what());
  }

  const std::optional<std::string> collector = FirstValueOfIdentifierFile(collector_file);
  const std::optional<std::string> locale = FirstValueOfIdentifierFile(locale_file);
  const std::optional<std::string> version = FirstValueOfIdentifierFile(version_file);
  // If any identifier file lacks a first value, the upload stops before the database is queried.
  if (!collector || !locale || !version) return Fail(kIdentifierFilesUnreadable);
  result_.collector = *collector;
  result_.locale = *locale;
  result_.version = *version;

  try {
    // A row found means this collector, locale and version is already uploaded, so nothing is
    // stored.
    if (!QueryBound(root, kExistsSql, {*collector, *locale, *version}).Eof()) return Fail(kDefinitionExists);
  } catch (const std::exception& error) {
    return Fail("Unable to check whether the definition exists.", error.what());
  }

  // Second extraction: the two files to store, under names of our own in a private folder.
  std::optional<PrivateFolder> folder;
  try {
    // Created under the program folder's temp directory, and removed with its files when Run
    // returns, whether it succeeds or fails.
    folder.emplace(program_folder_ + "/temp");
  } catch (const std::exception& error) {
    return Fail(kWorkingFolderFailed, error.what());
  }
  // The local names are fixed, so entry names from the package are never used as local paths.
  const std::string help_file = folder->File("help.chm");
  const std::string browser_file = folder->File("browser.exe");
  try {
    package->ExtractTo(kHelpEntry, help_file);
    package->ExtractTo(kBrowserEntry, browser_file);  // stored only; never made executable, never run
  } catch (const DefinitionPackageError& error) {
    return Fail(kPackageUnreadable, error.what());
  }

  // Example: collector "abc", locale "de" and version "2" give the FILES directory name
  // "abc-de-2".
  const std::string dir_name = *collector + "-" + *locale + "-" + *version;
  std::string help_id;
  // PutDefinitionFile shows or logs its own failure; Fail then adds the upload's message and box
  // on top.
  if (!PutDefinitionFile(dir_name, "help.chm", help_file, help_id)) return Fail(kChmNotUploaded);
  result_.help_file_id = help_id;
  std::string browser_id;
  if (!PutDefinitionFile(dir_name, "browser.exe", browser_file, browser_id)) {
    // Fail is called first for its message, log and box. Its result is dropped, and the help file
    // already stored is removed before returning.
    Fail(kBrowserNotUploaded);
    DeleteStoredFile(root, help_id);
    return false;
  }
  result_.browser_file_id = browser_id;

  // WriteDefinition has already called Fail itself, so only the two stored files are removed here.
  if (!WriteDefinition(root, definition_xml)) {
    DeleteStoredFile(root, help_id);
    DeleteStoredFile(root, browser_id);
    return false;
  }
  result_.ok = true;
  result_.message = std::string(kUploadSuccessful);
  LogActivity(kUploadSuccessful, 0);
  return true;
}

bool CommonDefUpload::WriteDefinition(OdbcConnection& root, std::string_view definition_xml) {
  std::string error;
  const std::optional<DefinitionXml> definition = ParseDefinitionXml(definition_xml, error);
  // A parsed definition with the wrong number of server_lu values is also reported as incorrect
  // XML.
  if (definition && definition->server_lu.Count() != kServerLuValueNames.size()) {
    error = "g2_server_lu holds " + std::to_string(definition->server_lu.Count()) + " values instead of " +
            std::to_string(kServerLuValueNames.size());
  }
  if (!error.empty()) return Fail(kXmlIncorrect, error);
  const std::optional<std::int64_t> help_id = FileId(result_.help_file_id);
  const std::optional<std::int64_t> browser_id = FileId(result_.browser_file_id);
  // Run set these IDs from successful uploads; this check guards the numeric conversion.
  if (!help_id || !browser_id) return Fail(kXmlIncorrect, "the stored files have no usable IDs");
  std::vector<DbValue> row;
  try {
    row = DefinitionRowValues(result_.collector, result_.locale, result_.version, definition->server_lu,
                              *help_id, *browser_id);
  } catch (const DefinitionPackageError& missing) {
    return Fail(kXmlIncorrect, missing.what());
  }

  const std::vector<DbValue> key = {result_.collector, result_.locale, result_.version};
  try {
    // The definition row and every feature row are committed together, or none of them are.
    OdbcTransaction transaction(root);
    ExecuteBound(root, kInsertDefinitionSql, row);
    std::size_t written = 0;
    for (const DefinitionValues& feature : definition->features) {
      // Each feature must hold exactly its three named values. The first bad feature aborts the
      // whole transaction, and its number in the message counts from 1.
      if (feature.Count() != kFeatureValueNames.size()) {
        throw DefinitionPackageError("feature " + std::to_string(written + 1) + " holds " +
                                     std::to_string(feature.Count()) + " values instead of 3");
      }
      std::vector<DbValue> values = {result_.collector, result_.version, result_.locale};
      for (const std::string_view name : kFeatureValueNames) {
        values.emplace_back(Named(feature, name, "feature " + std::to_string(written + 1)));
      }
      ExecuteBound(root, kInsertFeatureSql, values);
      ++written;
    }
    transaction.Commit();
    // The feature count is recorded only after a successful commit.
    result_.features = written;
    return true;
  } catch (const std::exception& failure) {
    error = failure.what();
  }
  // The transaction is rolled back; the deletes also remove what an earlier attempt may have left.
  try {
    // The key is collector, locale, version, matching the where clauses. A cleanup failure is
    // appended to the error rather than replacing it.
    ExecuteBound(root, kDeleteDefinitionSql, key);
    ExecuteBound(root, kDeleteFeaturesSql, key);
  } catch (const std::exception& cleanup) {
    error += "; removing the definition rows failed: " + std::string(cleanup.what());
  }
  return Fail(kXmlIncorrect, error);
}

void CommonDefUpload::DeleteStoredFile(OdbcConnection& root, const std::string& id) {
  const std::optional<std::int64_t> file_id = FileId(id);
  // "-1" or any other non-numeric ID means nothing was stored, so there is nothing to delete.
  if (!file_id) return;
  try {
    ExecuteBound(root, kDeleteFileSql, {*file_id});
  } catch (const std::exception& error) {
    LogActivity("Definition upload: the stored file " + id + " could not be removed: " + error.what(), 0);
  }
}

}  // namespace k27305
