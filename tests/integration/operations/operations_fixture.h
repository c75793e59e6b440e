/*
 * Operations is a fixture parameterized by database layout. Each test gets a program folder
 * pointed at one simulator shared by the whole process, with the reading password stored through
 * the CLI. The database keeps its rows between tests. Tests that count values therefore call
 * ClearValues first, and Snapshot turns every written table into text so that two states can be
 * compared as strings.
 */
#pragma once
// The operations commands against the stand-ins: a program folder fed by a nimbra-sim tenant with location
// log entries, importing into the "test" data set of the database stand-in.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/nimbra_sim.h"
#include "support/program_folder.h"
#include "support/run_program.h"
#include "support/stand_ins.h"
#include "support/test_tenant.h"

namespace k27305::testing {

// A function-local static, so one simulator is started on first use and then shared by every test
// in the process.
inline NimbraSim& OperationsCloud() {
  static NimbraSim sim(TestTenant({"--log-entries", "6"}));
  return sim;
}

// The window of the tenant's measurements.
inline const std::vector<std::string> kTenantWindow = {"--from", "2024-03-09", "--to", "2024-03-12"};

// The first vector is taken by value, so callers' vectors stay unchanged.
inline std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The counters of a "Session Statistics :" block, by label.
inline std::map<std::string, std::string> StatisticsBlock(const std::string& output) {
  std::map<std::string, std::string> values;
  const std::size_t at = output.rfind("Session Statistics :");
  if (at == std::string::npos) return values;
  for (const std::string& line : Lines(output.substr(at))) {
    const std::size_t colon = line.find(": \t");
    // rfind(x, 0) == 0 is a starts-with check.
    if (line.rfind(" # ", 0) != 0 || colon == std::string::npos) continue;
    std::string label = line.substr(1, colon - 1);
    label.erase(label.find_last_not_of(' ') + 1);
    std::string value = line.substr(colon + 3);
    value.erase(value.find_last_not_of("\r ") + 1);
    values[label] = value;
  }
  return values;
}

class Operations : public ::testing::TestWithParam<DbLayout> {
 protected:
  // The layout parameter picks which database the test uses.
  TessaryDb& Db() const { return StandIn(GetParam()); }

  std::unique_ptr<ProgramFolder> Folder(Settings extra = {}) const {
    // The extra settings are appended after these base settings.
    Settings settings = {{"K27305\\NIMBRA_URL", OperationsCloud().BaseUrl()},
                         {"K27305\\NIMBRA_USERNAME", "lab.user@acme.test"},
                         {"K27305\\CA_BUNDLE", OperationsCloud().CaFile()},
                         {"K27305\\CONNECT_TO", OperationsCloud().ConnectTo()},
                         {"OPTIONS\\AUTOMATED_IMPORT\\SUBMIT_CALC_REQUEST", "NO"},
                         {"OPTIONS\\DONT_OVERWRITE_TESSARY", "NO"}};
    settings.insert(settings.end(), extra.begin(), extra.end());
    auto folder = std::make_unique<ProgramFolder>(Db(), settings);
    // The password goes in on standard input. A failure is only EXPECTed, so the folder is still
    // returned.
    const ProgramResult stored = RunProgram(
        folder->Run(kCliBinary, {"config", "set-password", "K27305\\NIMBRA_PWD"}, "Lab&Pass=1 +x\n"));
    EXPECT_EQ(stored.exit_code, 0) << stored.err;
    return folder;
  }

  // A real import of the tenant's window; the values stay for the next test.
  ProgramResult Import(const ProgramFolder& folder, std::vector<std::string> extra = {}) const {
    // The arguments are built in a fixed order: "import", then the window, then the extras.
    return RunProgram(folder.Run(kCliBinary, With(With({"import"}, kTenantWindow), extra)));
  }

  // Deletes, in every facility, the rows of each value table, its "_c" table and logbookentries;
  // the _at and _i tables and QENROOT are left alone.
  void ClearValues() const {
    for (const std::string& facility : Db().Facilities()) {
      for (const char* table : kValueTables) {
        Db().Exec(facility, std::string("delete from ") + table + "; delete from " + table + "_c");
      }
      Db().Exec(facility, "delete from logbookentries");
    }
  }

  // Every row of the tables an import writes, as text.
  std::string Snapshot() const {
    // Every query is ordered, so two snapshots of equal content give equal strings. QENROOT
    // contributes its run table and only the count of calcqueue.
    std::string all = Db().Query("QENROOT", "select * from g2_server_run order by filename") + "\n" +
                      Db().Query("QENROOT", "select count(*) from calcqueue") + "\n";
    for (const std::string& facility : Db().Facilities()) {
      for (const char* table : kValueTables) {
        for (const char* suffix : {"", "_c", "_at", "_i"}) {
          all += Db().Query(facility, std::string("select * from ") + table + suffix + " order by 1, 2, 3") +
                 "\n";
        }
      }
      all += Db().Query(facility, "select * from logbookentries order by id") + "\n";
      all += Db().Query(facility, "select * from settings order by setting") + "\n";
      all += Db().Query(facility, "select * from ql_sample order by id") + "\n";
    }
    return all;
  }

  // Snapshot reads each of these tables together with its "", "_c", "_at" and "_i" variants;
  // ClearValues clears only the first two.
  static constexpr const char* kValueTables[] = {"datatbl", "datadd4", "dataddh", "datadd3",
                                                 "dataddf", "datadd5", "datadd1", "dataddx"};
};

}  // namespace k27305::testing
