#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "odbc/db_value.h"
#include "target/definition_package.h"

namespace k27305 {

class OdbcConnection;

// The messages of the definition upload.
inline constexpr std::string_view kUploadSuccessful = "Upload Successful";
inline constexpr std::string_view kIdentifierFilesUnreadable =
    "There was an error Reading the collector, locale, or version definition files. ";
inline constexpr std::string_view kDefinitionExists = "Definition already exists. Operation Aborted.";
inline constexpr std::string_view kChmNotUploaded = "CHM File was not uploaded to the database properly.";
inline constexpr std::string_view kBrowserNotUploaded =
    "Browser File was not uploaded to the database properly. Action Aborted";
inline constexpr std::string_view kXmlIncorrect =
    "Could not read XML File. G2_Server_LU file is in an incorrect state.";
// The package itself cannot be used (not a zip archive, an unsafe entry name, an entry missing or damaged).
inline constexpr std::string_view kPackageUnreadable = "Unable to read the definition package.";

// The 28 values of "g2_server_lu", by name, in the order of the definition row.
inline constexpr std::array<std::string_view, 28> kServerLuValueNames = {"QUICK_DESC",
                                                                         "COLLECTOR_CONTEXT",
                                                                         "COLLECTOR_TYPE",
                                                                         "COLLECTOR_COM",
                                                                         "BROWSER_IMPLEMENTED",
                                                                         "UD_REQ1",
                                                                         "UD_REQ2",
                                                                         "UD_REQ3",
                                                                         "UD_REQ4",
                                                                         "UD_REQ5",
                                                                         "UD_CAPTION1",
                                                                         "UD_CAPTION2",
                                                                         "UD_CAPTION3",
                                                                         "UD_CAPTION4",
                                                                         "UD_CAPTION5",
                                                                         "BROWSER_CHM_ARTICLE_ID",
                                                                         "BROWSER_REQ1",
                                                                         "BROWSER_REQ2",
                                                                         "BROWSER_REQ3",
                                                                         "BROWSER_REQ4",
                                                                         "BROWSER_REQ5",
                                                                         "BROWSER_CAPTION1",
                                                                         "BROWSER_CAPTION2",
                                                                         "BROWSER_CAPTION3",
                                                                         "BROWSER_CAPTION4",
                                                                         "BROWSER_CAPTION5",
                                                                         "COLLECTOR_DATEADJUST_IMPLEMENTED",
                                                                         "COLLECTOR_DATEADJUST_CAPTION"};
inline constexpr std::array<std::string_view, 3> kFeatureValueNames = {"KEYVALUE", "CURVALUE", "KEY_DESC"};

// The definition row's INSERT with one bound parameter per column, and the feature row's: no value taken from
// a package ever becomes SQL text.
extern const std::string_view kInsertDefinitionSql;
extern const std::string_view kInsertFeatureSql;

// BROWSER_IMPLEMENTED, UD_REQn and BROWSER_REQn: -1 when the value is exactly "true", else 0 ("True" gives
// 0).
std::int64_t RequirementFlag(std::string_view value);
// COLLECTOR_DATEADJUST_IMPLEMENTED: -1 when the value in lower case is "true" ("True" gives -1), else 0.
std::int64_t DateAdjustFlag(std::string_view value);
// UD_CAPTIONn and BROWSER_CAPTIONn: the text, or NULL when it is empty.
DbValue CaptionOrNull(std::string_view value);

// The 33 values of the definition row in the column order of kInsertDefinitionSql. Throws
// DefinitionPackageError naming the first of the 28 values that is missing.
std::vector<DbValue> DefinitionRowValues(std::string_view collector, std::string_view locale,
                                         std::string_view version, const DefinitionValues& server_lu,
                                         std::int64_t help_file_id, std::int64_t browser_file_id);

// What an upload did.
struct DefinitionUploadResult {
  bool ok = false;
  // The text shown: kUploadSuccessful, or the failure's message (one of the messages above).
  std::string message;
  // More about a failure for the log and the command line (the package's or the database's error); may be
  // empty.
  std::string detail;
  std::string collector;
  std::string locale;
  std::string version;
  std::string help_file_id;     // "-1" until stored
  std::string browser_file_id;  // "-1" until stored
  std::size_t features = 0;     // feature rows written

  // message and the detail when there is one (after ": ", or a blank when the message ends with a period).
  std::string Reason() const;
};

// Installs an interface definition package into the Tessary root schema.
//
// The package is read with libzip into memory; its entry names are checked first (a package with an entry
// such as "../x" or "/x" is refused). The two files to store are written under a private folder made for this
// upload under the program folder's "temp" folder (owner-only, removed at the end), and stored through
// PutDefinitionFile; "Browser.exe" is stored, never run. The existence check and both inserts bind every
// value taken from the package as a parameter. The definition row and its features are written in one
// transaction; on any failure after the files were stored, the clean-up runs (definition and feature rows of
// that collector, locale and version deleted, both stored files deleted). Every failure is shown through
// AppMsgBox and logged; nothing escapes as an exception.
class CommonDefUpload {
 public:
  // `program_folder` empty: the program's folder (AppFlags().ProgramFolder).
  explicit CommonDefUpload(std::string program_folder = {});

  // The whole operation for a package already chosen; an empty path ends it at once with false and no
  // message.
  bool Upload(const std::string& package_path);
  // The window's order: connect first, then ask for the package (`choose_package`, the file
  // dialog; an empty answer ends the upload with false and no message), then go on as above.
  bool Upload(const std::function<std::string()>& choose_package);

  const DefinitionUploadResult& Result() const { return result_; }

 private:
  bool Run(OdbcConnection& root, const std::string& package_path);
  bool Fail(std::string_view message, std::string detail = {});
  bool WriteDefinition(OdbcConnection& root, std::string_view definition_xml);
  void DeleteStoredFile(OdbcConnection& root, const std::string& id);

  std::string program_folder_;
  DefinitionUploadResult result_;
};

}  // namespace k27305
