/*
 * Uploads a local file into the root schema's FILES table and returns the row's ID. BLOBPutFile
 * rebuilds the program-wide connection manager and root connection on every call, checks that the
 * local file exists, and delegates to StoreFile. StoreFile reads the whole file into memory,
 * updates the lowest-ID row with the same directory and file name or inserts a new row, and then
 * determines the ID. Every exception inside BLOBPutFile becomes a log line and a false result, so
 * callers see only the boolean and the ID out parameter.
 */
#include "target/blob_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>

#include "log/log_activity.h"
#include "log/qen_msg_box_handler.h"
#include "odbc/odbc_statement.h"
#include "target/tessary_connection.h"
#include "util/clock.h"

namespace k27305 {
namespace {

DbBytes ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open the file '" + path + "'");
  // Reads the whole file into memory at once. An empty file gives an empty blob.
  DbBytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Only bad() is treated as an error; the end-of-file state reached by reading to the end is
  // expected.
  if (file.bad()) throw std::runtime_error("cannot read the file '" + path + "'");
  return bytes;
}

std::optional<std::int64_t> FindFileId(OdbcConnection& root, std::string_view dir_name,
                                       std::string_view file_name) {
  // ORDER BY ID makes duplicate name pairs resolve to the lowest ID. That row is the one updated
  // and returned.
  OdbcStatement find = root.Prepare("SELECT ID FROM FILES WHERE DIRNAME=? AND FILENAME=? ORDER BY ID");
  find.AddParameter(DbType::kText);
  find.AddParameter(DbType::kText);
  find.SetValue(0, std::string(dir_name));
  find.SetValue(1, std::string(file_name));
  OdbcRecordset rows = find.ExecuteQuery();
  // No row means this directory and file name pair is not stored yet.
  if (rows.Eof()) return std::nullopt;
  return rows.Int64("ID");
}

std::int32_t StoreFile(OdbcConnection& root, std::string_view dir_name, std::string_view file_name,
                       const std::string& local_path) {
  const DbBytes data = ReadWholeFile(local_path);
  const std::optional<std::int64_t> existing = FindFileId(root, dir_name, file_name);
  if (existing) {
    OdbcStatement update =
        root.Prepare("UPDATE FILES SET AUDITUSER=?, AUDITTIMESTAMP=?, FILEDATA=? WHERE ID=?");
    update.AddParameter(DbType::kText);
    update.AddParameter(DbType::kDateTime);
    update.AddParameter(DbType::kBinary);
    update.AddParameter(DbType::kInteger);
    update.SetValue(0, GetAuditUser());
    // The audit time comes from the default clock, not from an injected one.
    update.SetValue(1, DefaultClock().Now());
    update.SetValue(2, data);
    update.SetValue(3, *existing);
    update.Execute();
  } else {
    OdbcStatement insert = root.Prepare(
        "INSERT INTO FILES (DIRNAME, FILENAME, AUDITUSER, AUDITTIMESTAMP, FILEDATA) VALUES (?, ?, ?, ?, ?)");
    insert.AddParameter(DbType::kText);
    insert.AddParameter(DbType::kText);
    insert.AddParameter(DbType::kText);
    insert.AddParameter(DbType::kDateTime);
    insert.AddParameter(DbType::kBinary);
    insert.SetValue(0, std::string(dir_name));
    insert.SetValue(1, std::string(file_name));
    insert.SetValue(2, GetAuditUser());
    insert.SetValue(3, DefaultClock().Now());
    insert.SetValue(4, data);
    insert.Execute();
  }
  // Read back in every dialect: the server assigns the key of a new row.
  const std::optional<std::int64_t> id = existing ? existing : FindFileId(root, dir_name, file_name);
  if (!id) throw std::runtime_error("the stored file has no ID");
  // An ID outside the int32 range, for example 2147483648, throws instead of being truncated into
  // the out parameter.
  if (*id < std::numeric_limits<std::int32_t>::min() || *id > std::numeric_limits<std::int32_t>::max()) {
    throw std::runtime_error("the stored file's ID " + std::to_string(*id) + " does not fit 32 bits");
  }
  return static_cast<std::int32_t>(*id);
}

}  // namespace

bool BLOBPutFile(std::string_view DirName, std::string_view FileName, const std::string& LocalPath,
                 bool DeleteLocal, std::int32_t& id) {
  try {
    TessaryState& tessary = AppTessary();
    // Replacing the unique_ptr destroys any previous manager. The root connection is replaced the
    // same way below, and the new one stays in the program-wide state after return.
    tessary.manager = std::make_unique<ConnectionManager>();
    if (!InitConnectionManager(*tessary.manager)) {
      AppMsgBox().QenMsgBox("Unable to init Corvane Tessary Connection Manager", kMbOk | kMbIconExclamation);
      return false;
    }
    tessary.root = std::make_unique<OdbcConnection>();
    tessary.manager->ConfigCnn4QENROOT(*tessary.root);
    std::string error_text;
    // A connection failure shows a box and returns without touching id.
    if (!OpenTessaryConnection(*tessary.root, error_text, false)) {
      AppMsgBox().QenMsgBox("Error :\r\n" + error_text, kMbOk | kMbIconExclamation,
                            std::string("Failed to connect to Corvane Tessary"));
      return false;
    }
    std::error_code ignored;
    // Checked only after the connection is open. The error_code overload keeps the check from
    // throwing, and a directory also counts as a missing file.
    if (!std::filesystem::is_regular_file(LocalPath, ignored)) {
      throw std::runtime_error("the file '" + LocalPath + "' does not exist");
    }
    id = StoreFile(*tessary.root, DirName, FileName, LocalPath);
    // The local file is deleted only after its row is stored. A failed removal is ignored, and the
    // call still returns true.
    if (DeleteLocal) std::filesystem::remove(LocalPath, ignored);
    return true;
  } catch (const std::exception& error) {
    // Failures from reading, SQL or the range check all end here, and id keeps whatever value it
    // had before.
    LogActivity(std::string("BLOBPutFile() failed: ") + error.what(), 0);
    return false;
  }
}

bool PutDefinitionFile(std::string_view DirName, std::string_view FileName, const std::string& LocalPath,
                       std::string& idText) {
  std::int32_t id = -1;
  const bool ok = BLOBPutFile(DirName, FileName, LocalPath, false, id);
  // Callers parse this text back into a number. CommonDefUpload's FileId rejects the "-1" failure
  // marker because it is negative.
  idText = ok ? std::to_string(id) : "-1";
  return ok;
}

}  // namespace k27305
