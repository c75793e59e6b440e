#include "target/connection_manager.h"

#include "target/database_password.h"
#include "target/odbc_connection.h"
#include "target/odbc_connection_string.h"
#include "util/text.h"

namespace k27305 {

ConnectionManager::ConnectionManager() : ConnectionManager(DatabasePassword()) {}

ConnectionManager::ConnectionManager(std::string password) : password_(std::move(password)) {}

bool ConnectionManager::Init(std::int16_t aDB_TYPE, std::string_view aDB_PROVIDER,
                             std::string_view aDB_DATASOURCE, std::string_view aDB_CUSTOMIZATION,
                             bool aPersistSecurityInfo, std::int32_t CnnTimeout_Sec,
                             std::int32_t CommandTimeout_Sec) {
  if (aDB_TYPE != kDbTypeOracle && aDB_TYPE != kDbTypeSqlServer) return false;
  if (TrimmedView(aDB_PROVIDER, kSpaceOrTab).empty() || TrimmedView(aDB_DATASOURCE, kSpaceOrTab).empty())
    return false;
  db_type_ = aDB_TYPE;
  db_provider_ = TrimmedView(aDB_PROVIDER, kSpaceOrTab);
  db_datasource_ = TrimmedView(aDB_DATASOURCE, kSpaceOrTab);
  db_customization_ = TrimmedView(aDB_CUSTOMIZATION, kSpaceOrTab);
  connection_timeout_s_ = CnnTimeout_Sec;
  command_timeout_s_ = CommandTimeout_Sec;
  persist_security_info_ = aPersistSecurityInfo;
  return true;
}

bool ConnectionManager::RefreshDsHASH(OdbcConnection& LiveCnnToQENROOT) {
  if (!data_source_replace_) return true;
  try {
    OdbcRecordset facilities =
        LiveCnnToQENROOT.Query("select filename, directory from facility order by lower(filename)");
    HashTable<std::string> map;
    if (facilities.RecordCount() > 0) map.SetSize(static_cast<int>(facilities.RecordCount() * 2));
    for (; !facilities.Eof(); facilities.MoveNext()) {
      map.Add(UpperAscii(facilities.Text("filename").value_or("")),
              Trimmed(facilities.Text("directory").value_or(""), kSpaceOrTab));
    }
    data_sources_ = std::move(map);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void ConnectionManager::Configure(OdbcConnection& connection, std::string_view user) {
  connection.ConnectionString(ToOdbcConnectionString(BuildConnectionString(user), db_type_));
  connection.CommandTimeout(command_timeout_s_);
  connection.ConnectionTimeout(connection_timeout_s_);
}

void ConnectionManager::ConfigCnn4QENROOT(OdbcConnection& objCnn2Configure) {
  Configure(objCnn2Configure, "QENROOT");
}

void ConnectionManager::ConfigCnn4FACILITY(OdbcConnection& objCnn2Configure, std::string_view FacilityID) {
  Configure(objCnn2Configure, TrimmedView(FacilityID, kSpaceOrTab));
}

std::string ConnectionManager::BuildConnectionString(std::string_view userString) {
  const std::string user = UpperAscii(userString);
  std::string data_source = db_datasource_;
  if (user != "QENROOT" && data_source_replace_) {
    const std::string* mapped =
        data_sources_.Count() > 0 && !user.empty() ? data_sources_.Find(user) : nullptr;
    data_source = mapped ? *mapped : std::string();
  }
  const std::string psi =
      persist_security_info_ ? "Persist Security Info=True" : "Persist Security Info=False";
  const std::string provider = "Provider=" + db_provider_ + ";";
  const std::string source = "Data Source=" + data_source + ";";
  const std::string tail =
      "OLE DB Services =-2;Application Name=" + std::string(kProductNumber) + ";" + db_customization_;
  if (db_type_ == kDbTypeOracle) {
    template_cnn_string_ = provider + source + psi + ";User ID=@@@;Password=###;" + tail;
    return provider + psi + ";" + source + "User ID=" + user + ";Password=" + password_ + ";" + tail;
  }
  if (db_type_ == kDbTypeSqlServer) {
    template_cnn_string_ =
        provider + source + psi + ";Initial Catalog=@@@;User ID=REDOZA;Password=###;" + tail;
    return provider + psi + ";" + source + "Initial Catalog=" + user +
           ";User ID=REDOZA;Password=" + password_ + ";" + tail;
  }
  return {};
}

}  // namespace k27305
