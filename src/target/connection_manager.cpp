/*
 * Implements the path from settings to a configured connection. Init validates and stores the
 * trimmed settings. RefreshDsHASH can load a map from facility name to data source out of the root
 * schema. ConfigCnn4QENROOT and ConfigCnn4FACILITY both go through Configure, which builds the
 * ConnectionValues, converts them to an ODBC string and copies the timeouts and read-only flag
 * onto the connection. With data-source replacement on, the map must be loaded before any facility
 * connection is configured, or every facility gets an empty data source.
 */
#include "target/connection_manager.h"

#include "odbc/odbc_connection.h"
#include "odbc/odbc_connection_string.h"
#include "target/database_password.h"
#include "util/text.h"

namespace k27305 {

ConnectionManager::ConnectionManager() : ConnectionManager(DatabasePassword()) {}

ConnectionManager::ConnectionManager(std::string password) : password_(std::move(password)) {}

bool ConnectionManager::Init(std::int16_t aDB_TYPE, std::string_view aDB_PROVIDER,
                             std::string_view aDB_DATASOURCE, std::string_view aDB_CUSTOMIZATION,
                             bool aPersistSecurityInfo, std::int32_t CnnTimeout_Sec,
                             std::int32_t CommandTimeout_Sec) {
  // Every check comes before the first assignment, so a rejected call leaves all earlier settings
  // in place.
  if (aDB_TYPE != kDbTypeOracle && aDB_TYPE != kDbTypeSqlServer) return false;
  // A provider of "  \t" trims to empty and is rejected just like an empty one.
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
  // With replacement off nothing is queried, the old map is kept, and the call counts as a
  // success.
  if (!data_source_replace_) return true;
  try {
    OdbcRecordset facilities =
        LiveCnnToQENROOT.Query("select filename, directory from facility order by lower(filename)");
    HashTable<std::string> map;
    // The table is pre-sized to twice the row count, for example 100 slots for 50 facilities; a
    // count of zero or less skips this.
    if (facilities.RecordCount() > 0) map.SetSize(static_cast<int>(facilities.RecordCount() * 2));
    for (; !facilities.Eof(); facilities.MoveNext()) {
      // Keys are upper-cased because BuildConnectionValues upper-cases the user before looking it
      // up.
      map.Add(UpperAscii(facilities.Text("filename").value_or("")),
              Trimmed(facilities.Text("directory").value_or(""), kSpaceOrTab));
    }
    // The new map replaces the old one only after every row has been read.
    data_sources_ = std::move(map);
    return true;
  } catch (const std::exception&) {
    // A failing query or read returns false and leaves the previous map untouched.
    return false;
  }
}

void ConnectionManager::Configure(OdbcConnection& connection, std::string_view user) {
  // The text form is still built: it leaves the shown template of the connection behind.
  BuildConnectionString(user);
  connection.ConnectionString(ToOdbcConnectionString(BuildConnectionValues(user), db_type_));
  connection.CommandTimeout(command_timeout_s_);
  connection.ConnectionTimeout(connection_timeout_s_);
  connection.ReadOnly(read_only_);
}

void ConnectionManager::ConfigCnn4QENROOT(OdbcConnection& objCnn2Configure) {
  Configure(objCnn2Configure, "QENROOT");
}

void ConnectionManager::ConfigCnn4FACILITY(OdbcConnection& objCnn2Configure, std::string_view FacilityID) {
  // Only the blanks are trimmed here; BuildConnectionValues upper-cases the name.
  Configure(objCnn2Configure, TrimmedView(FacilityID, kSpaceOrTab));
}

ConnectionValues ConnectionManager::BuildConnectionValues(std::string_view userString) const {
  ConnectionValues values;
  const std::string user = UpperAscii(userString);
  values.provider = db_provider_;
  values.data_source = db_datasource_;
  // The root schema always keeps the configured data source. With replacement on, a facility
  // missing from the map gets an empty data source instead of falling back to it.
  if (user != "QENROOT" && data_source_replace_) {
    const std::string* mapped =
        data_sources_.Count() > 0 && !user.empty() ? data_sources_.Find(user) : nullptr;
    values.data_source = mapped ? *mapped : std::string();
  }
  // For SQL Server the name picks the database and the login is fixed; for Oracle the name itself
  // is the login user.
  if (db_type_ == kDbTypeSqlServer) {
    values.catalog = user;
    values.user = "REDOZA";
  } else {
    values.user = user;
  }
  values.password = password_;
  values.customization = db_customization_;
  return values;
}

std::string ConnectionManager::BuildConnectionString(std::string_view userString) {
  const ConnectionValues values = BuildConnectionValues(userString);
  const std::string psi =
      persist_security_info_ ? "Persist Security Info=True" : "Persist Security Info=False";
  const std::string provider = "Provider=" + values.provider + ";";
  const std::string source = "Data Source=" + values.data_source + ";";
  const std::string head = "OLE DB Services =-2;Application Name=" + std::string(kProductNumber) + ";";
  const std::string tail = head + values.customization;
  // The shown form must not carry a password that the customization text gives a driver of its own.
  const std::string shown_tail = head + (HasOdbcPasswordKeyword(values.customization)
                                             ? MaskedOdbcConnectionString(values.customization, "###")
                                             : values.customization);
  // The template puts "@@@" and "###" where the user and password go, while the returned string
  // carries the real ones.
  if (db_type_ == kDbTypeOracle) {
    template_cnn_string_ = provider + source + psi + ";User ID=@@@;Password=###;" + shown_tail;
    return provider + psi + ";" + source + "User ID=" + values.user + ";Password=" + values.password + ";" +
           tail;
  }
  if (db_type_ == kDbTypeSqlServer) {
    template_cnn_string_ =
        provider + source + psi + ";Initial Catalog=@@@;User ID=REDOZA;Password=###;" + shown_tail;
    return provider + psi + ";" + source + "Initial Catalog=" + values.catalog +
           ";User ID=REDOZA;Password=" + values.password + ";" + tail;
  }
  // With any other type the template is left as it was.
  return {};
}

}  // namespace k27305
