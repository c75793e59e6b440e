/*
 * Lists the ODBC drivers the driver manager knows by walking SQLDrivers, first with
 * SQL_FETCH_FIRST and then with SQL_FETCH_NEXT, until SQL_NO_DATA. It uses an ODBC 3 environment
 * of its own. Each driver's NUL-separated attribute block is split into strings. Any exception
 * empties the list and puts its message in the error field instead.
 */
#include "odbc/odbc_drivers.h"

#include <cstdint>
#include <exception>

#include "odbc/odbc_handle.h"

namespace k27305 {
namespace {

// SQLDrivers separates the attributes by NUL bytes and ends them with two.
std::vector<std::string> SplitAttributes(const SQLCHAR* text, SQLSMALLINT length) {
  std::vector<std::string> attributes;
  const char* start = reinterpret_cast<const char*>(text);
  const char* end = start + (length > 0 ? length : 0);
  // Stops at the empty string marked by the second NUL, or at the end; a length of zero or less
  // gives no attributes.
  while (start < end && *start != '\0') {
    const std::string attribute(start);
    attributes.push_back(attribute);
    start += attribute.size() + 1;
  }
  return attributes;
}

}  // namespace

std::vector<std::string> OdbcDriverList::Names() const {
  std::vector<std::string> names;
  for (const OdbcDriver& driver : drivers) names.push_back(driver.name);
  return names;
}

OdbcDriverList ListOdbcDrivers() {
  OdbcDriverList list;
  try {
    const OdbcHandle env(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    CheckOdbc(SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION,
                            reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(SQL_OV_ODBC3)), 0),
              env, "SQLSetEnvAttr");
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
      SQLCHAR name[512] = {};
      SQLCHAR attributes[4096] = {};
      SQLSMALLINT name_length = 0;
      SQLSMALLINT attributes_length = 0;
      const SQLRETURN ret = SQLDrivers(env.get(), direction, name, sizeof name, &name_length, attributes,
                                       sizeof attributes, &attributes_length);
      if (ret == SQL_NO_DATA) break;
      CheckOdbc(ret, env, "SQLDrivers");
      // A cut block reports its full length, which can be larger than the buffer. Holding it to
      // one byte less keeps the split inside the zeroed buffer, whose last byte stays NUL.
      const SQLSMALLINT kept = static_cast<SQLSMALLINT>(
          attributes_length < static_cast<SQLSMALLINT>(sizeof attributes) ? attributes_length
                                                                          : sizeof attributes - 1);
      list.drivers.push_back({reinterpret_cast<const char*>(name), SplitAttributes(attributes, kept)});
      direction = SQL_FETCH_NEXT;
    }
  } catch (const std::exception& error) {
    list.drivers.clear();
    list.error = error.what();
  }
  return list;
}

}  // namespace k27305
