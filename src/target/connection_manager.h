#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "odbc/odbc_connection_string.h"
#include "util/hash_table.h"

namespace k27305 {

class OdbcConnection;

// Database types of the Tessary connection settings.
inline constexpr std::int16_t kDbTypeOracle = 1;
inline constexpr std::int16_t kDbTypeSqlServer = 2;

// The product number this interface identifies itself with.
inline constexpr std::string_view kProductNumber = "27305";

// Turns the Tessary connection settings into connection strings and configures connections to the root
// schema QENROOT or to one facility's schema. It never opens a connection itself.
class ConnectionManager {
 public:
  // Takes the database password from the password file, or from the default password setting when there is
  // no password file (DatabasePassword()).
  ConnectionManager();
  // With a known password.
  explicit ConnectionManager(std::string password);

  // Stores the settings when the type is 1 or 2 and the trimmed provider and data source are not empty;
  // otherwise keeps the previous settings and returns false.
  bool Init(std::int16_t aDB_TYPE, std::string_view aDB_PROVIDER, std::string_view aDB_DATASOURCE,
            std::string_view aDB_CUSTOMIZATION = "", bool aPersistSecurityInfo = false,
            std::int32_t CnnTimeout_Sec = 0, std::int32_t CommandTimeout_Sec = 0);

  // When true, a facility's data source comes from the facility-to-data-source map.
  void DataSourceReplace(bool on) { data_source_replace_ = on; }
  bool DataSourceReplace() const { return data_source_replace_; }

  const std::string& password() const { return password_; }

  std::int32_t CONNECTION_TIMEOUT_s() const { return connection_timeout_s_; }
  void CONNECTION_TIMEOUT_s(std::int32_t seconds) { connection_timeout_s_ = seconds; }
  std::int32_t COMMAND_TIMEOUT_s() const { return command_timeout_s_; }
  void COMMAND_TIMEOUT_s(std::int32_t seconds) { command_timeout_s_ = seconds; }
  // Connections configured from now on are opened read-only (OdbcConnection::ReadOnly).
  void ReadOnly(bool on) { read_only_ = on; }
  bool ReadOnly() const { return read_only_; }

  // Reads the facility-to-data-source map from the open root connection when DataSourceReplace is on.
  bool RefreshDsHASH(OdbcConnection& LiveCnnToQENROOT);

  void ConfigCnn4QENROOT(OdbcConnection& objCnn2Configure);
  void ConfigCnn4FACILITY(OdbcConnection& objCnn2Configure, std::string_view FacilityID);

  // The last connection string built, with "@@@" for the user or catalog and "###" for the password: the
  // only form of a connection string that may be shown or logged.
  const std::string& TemplateCnnString() const { return template_cnn_string_; }
  const std::string& DB_PROVIDER() const { return db_provider_; }
  const std::string& DB_DATASOURCE() const { return db_datasource_; }
  const std::string& DB_CUSTOMIZATION() const { return db_customization_; }
  std::int16_t DB_TYPE() const { return db_type_; }

  // The connection string for the schema (Oracle) or database (SQL Server) `userString`; it holds the
  // password, so it must never be shown or logged. Empty for an unknown database type.
  std::string BuildConnectionString(std::string_view userString);
  // The values the connection to `userString` is opened with.
  ConnectionValues BuildConnectionValues(std::string_view userString) const;

 private:
  void Configure(OdbcConnection& connection, std::string_view user);

  bool data_source_replace_ = false;
  bool persist_security_info_ = false;
  HashTable<std::string> data_sources_;
  std::int16_t db_type_ = kDbTypeOracle;
  std::string db_provider_;
  std::string db_datasource_;
  std::string db_customization_;
  std::string password_;
  std::int32_t connection_timeout_s_ = 0;
  std::int32_t command_timeout_s_ = 0;
  bool read_only_ = false;
  std::string template_cnn_string_;
};

}  // namespace k27305
