#pragma once

#include <string>
#include <vector>

namespace k27305 {

// One ODBC driver registered with the driver manager (odbcinst.ini of unixODBC).
struct OdbcDriver {
  std::string name;                     // what a connection's DRIVER={...} names, e.g. "PostgreSQL Unicode"
  std::vector<std::string> attributes;  // its "key=value" settings (Driver=..., Description=...)
};

struct OdbcDriverList {
  std::vector<OdbcDriver> drivers;  // in the driver manager's order
  std::string error;                // why the list could not be read; empty when it was

  // The names only, for the connection dialog's driver list.
  std::vector<std::string> Names() const;
};

// The installed ODBC drivers, read with SQLDrivers through unixODBC (which reads the odbcinst.ini of
// ODBCSYSINI, or the system's). Uses an environment of its own; never throws.
OdbcDriverList ListOdbcDrivers();

}  // namespace k27305
