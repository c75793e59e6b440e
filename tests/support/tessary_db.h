#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace k27305::testing {

enum class DbLayout { SqlServer, Oracle };

// A private Tessary stand-in database (PostgreSQL on loopback) in a fresh temporary folder,
// started by tools/tessary-db/tessary-db with the given data set ("test", "demo", "large:N").
// The constructor points ODBCSYSINI at the stand-in's driver registration. The destructor stops
// the server and removes the folder; a watchdog does the same if the test process dies.
class TessaryDb {
 public:
  explicit TessaryDb(DbLayout layout, std::string data_set = "test");
  ~TessaryDb();
  TessaryDb(const TessaryDb&) = delete;
  TessaryDb& operator=(const TessaryDb&) = delete;

  // Outage tests: stop the server, then start it again with the same data on the same port.
  void StopServer();
  void StartServer();

  DbLayout Layout() const { return layout_; }
  int DbType() const;  // the program's database type: 2 SQL Server, 1 Oracle
  int Port() const { return port_; }
  std::string OdbcSysIni() const { return odbc_sys_ini_; }
  std::string Folder() const { return dir_; }

  // Connection settings of a program configuration.
  std::string Provider() const { return provider_; }
  std::string DataSource() const { return data_source_; }
  std::string Customization() const { return customization_; }
  std::string Password() const { return password_; }  // of every login
  int InterfaceId() const { return interface_id_; }   // collector the sample variables belong to
  const std::vector<std::string>& Facilities() const { return facilities_; }

  std::string RootUser() const;
  std::string RootPassword() const { return password_; }
  std::string RootDatabase() const;
  std::string FacilityUser(std::string_view facility) const;
  std::string FacilityPassword(std::string_view facility) const;
  std::string FacilityDatabase(std::string_view facility) const;
  std::string RootOdbcConnectionString() const;
  std::string FacilityOdbcConnectionString(std::string_view facility) const;

  // Runs SQL as the owner of "QENROOT" or of a facility. Query answers rows joined by "\n" and
  // columns by "|" (NULL as empty text); both throw std::runtime_error with the server's message.
  std::string Query(std::string_view facility_or_root, std::string_view sql) const;
  void Exec(std::string_view facility_or_root, std::string_view sql) const;

 private:
  std::string Script() const;
  std::string CheckedTarget(std::string_view facility_or_root) const;
  void ReadEnvironmentFile();

  DbLayout layout_;
  std::string dir_;
  int port_ = 0;
  int interface_id_ = 0;
  std::string odbc_sys_ini_;
  std::string provider_;
  std::string data_source_;
  std::string customization_;
  std::string password_;
  std::vector<std::string> facilities_;
};

}  // namespace k27305::testing
