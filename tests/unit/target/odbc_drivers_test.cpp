#include "odbc/odbc_drivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace k27305 {
namespace {

// Points ODBCSYSINI at a folder for the scope.
class ScopedOdbcSysIni {
 public:
  explicit ScopedOdbcSysIni(const std::string& folder) {
    if (const char* old = std::getenv("ODBCSYSINI")) old_ = old;
    ::setenv("ODBCSYSINI", folder.c_str(), 1);
  }
  ~ScopedOdbcSysIni() {
    if (old_) {
      ::setenv("ODBCSYSINI", old_->c_str(), 1);
    } else {
      ::unsetenv("ODBCSYSINI");
    }
  }
  ScopedOdbcSysIni(const ScopedOdbcSysIni&) = delete;
  ScopedOdbcSysIni& operator=(const ScopedOdbcSysIni&) = delete;

 private:
  std::optional<std::string> old_;
};

// Lists the drivers with ODBCSYSINI at `folder` and ends the process: 0 when the list is the expected one.
[[noreturn]] void ListAndExit(const std::string& folder) {
  const ScopedOdbcSysIni scope(folder);
  const OdbcDriverList list = ListOdbcDrivers();
  std::string got = list.error;
  for (const OdbcDriver& driver : list.drivers) {
    got += "[" + driver.name + "]";
    for (const std::string& attribute : driver.attributes) got += " " + attribute;
  }
  const std::vector<std::string> expected = {"PostgreSQL Unicode", "ODBC Driver 18 for SQL Server"};
  bool ok = list.error.empty() && list.Names() == expected;
  if (ok) {
    const std::vector<std::string>& attributes = list.drivers[0].attributes;
    ok = std::find(attributes.begin(), attributes.end(), "Driver=psqlodbcw.so") != attributes.end();
  }
  std::fprintf(stderr, "listed: %s\n", got.c_str());
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);  // the folder of this process; its destructor does not run
  std::exit(ok ? 0 : 1);
}

// unixODBC reads ODBCSYSINI once per process, so the list is read in a fresh process of this test program.
TEST(OdbcDrivers, ListsTheDriversOfOdbcinstIni) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const testing::TempFolder folder("k27305-odbc-drivers");
  testing::WriteWholeFile(folder.File("odbcinst.ini"),
                          "[PostgreSQL Unicode]\n"
                          "Description=PostgreSQL ODBC driver (Unicode)\n"
                          "Driver=psqlodbcw.so\n"
                          "CommLog=0\n"
                          "\n"
                          "[ODBC Driver 18 for SQL Server]\n"
                          "Driver=psqlodbcw.so\n");
  testing::WriteWholeFile(folder.File("odbc.ini"), "");
  EXPECT_EXIT(ListAndExit(folder.Path()), ::testing::ExitedWithCode(0), "listed: ");
}

}  // namespace
}  // namespace k27305
