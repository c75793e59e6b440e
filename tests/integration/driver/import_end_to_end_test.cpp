#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "support/program_folder.h"
#include "source/json_reader.h"
#include "support/background_program.h"
#include "support/nimbra_sim.h"
#include "support/temp_folder.h"
#include "util/number_text.h"
#include "util/round_to_decimals.h"

namespace k27305::testing {
namespace {

// Two plants of four locations with four parameters each feed the two facilities of the "test" data set;
// two days of four readings, all changed in March 2024.
// Its content is dumped beside it.
TempFolder& CloudFolder() {
  static TempFolder folder("k27305-e2e-tenant");
  return folder;
}

NimbraSim& Cloud() {
  static NimbraSim sim(
      NimbraSimOptions{{"--plants", "2", "--locations-per-plant", "4", "--parameters-per-location", "4",
                        "--days", "2", "--readings-per-day", "4", "--start-date", "2024-03-09",
                        "--log-entries", "8", "--dump-tenant", CloudFolder().File("tenant.json")}});
  return sim;
}

const JsonValue& Tenant() {
  static const std::optional<JsonValue> tenant = [] {
    Cloud();
    JsonReader reader;
    return reader.parse(ReadWholeFile(CloudFolder().File("tenant.json")));
  }();
  if (!tenant) throw std::runtime_error("cannot read the tenant dump");
  return *tenant;
}

// Whether a reading's note starts with a value symbol of the database; the symbol then goes before the value,
// and a variable that allows no symbols keeps that text as a comment instead of a value.
bool NoteCarriesSymbol(const JsonValue& measurement, const std::vector<std::string>& symbols) {
  const JsonValue* note = measurement.Find("n");
  if (note == nullptr || !note->IsString()) return false;
  const std::string text = note->AsString();
  return std::any_of(symbols.begin(), symbols.end(), [&](const std::string& symbol) {
    return !symbol.empty() && (text == symbol || text.rfind(symbol + " ", 0) == 0);
  });
}

// What the value table holds for a numeric location parameter of a variable without symbols: slot -> the
// slot's last reading, rounded to the variable's two decimals. A daily slot is the day, a detail slot its 15
// minutes.
std::string ExpectedRows(int location_parameter, int varid, bool daily,
                         const std::vector<std::string>& symbols) {
  std::map<std::string, double> slots;
  for (const JsonValue& m : Tenant().Find("measurements")->AsArray()) {
    if (static_cast<int>(m.Find("lp")->AsNumber()) != location_parameter || NoteCarriesSymbol(m, symbols))
      continue;
    const std::string stamp = m.Find("timeStampLocal")->AsString();  // "YYYY-MM-DD hh:mm:ss"
    const int quarter = std::stoi(stamp.substr(14, 2)) / 15 * 15;
    const std::string slot =
        daily ? stamp.substr(0, 10) + " 00:00:00"
              : stamp.substr(0, 14) + (quarter < 10 ? "0" : "") + std::to_string(quarter) + ":00";
    slots[slot] = RoundToDecimals(m.Find("vf")->AsNumber(), 2);
  }
  std::string rows;
  for (const auto& [slot, value] : slots) {
    rows += (rows.empty() ? "" : "\n") + std::to_string(varid) + "|" + slot + "|" + FormatShortest(value);
  }
  return rows;
}

// The tenant's log entries of one location, first line of each.
std::vector<std::string> LogEntryHeads(const std::string& location_path) {
  std::vector<std::string> heads;
  for (const JsonValue& entry : Tenant().Find("logEntries")->AsArray()) {
    if (entry.Find("locationPath")->AsString() != location_path) continue;
    const std::string text = entry.Find("text")->AsString();
    heads.push_back(text.substr(0, text.find('\n')));
  }
  return heads;
}

const std::vector<std::string> kValueTables = {"datatbl", "datadd4", "dataddh", "datadd3",
                                               "dataddf", "datadd5", "datadd1", "dataddx"};

// Every row of the value and comment tables of a facility, as one text.
std::string ValueRows(const TessaryDb& db, const std::string& facility) {
  std::string rows;
  for (const std::string& table : kValueTables) {
    rows += db.Query(facility, "select varid, datestamp, curvalue, textvalue, audituser from " + table +
                                   " order by varid, datestamp") +
            "\n" +
            db.Query(facility,
                     "select varid, datestamp, comment from " + table + "_c order by varid, datestamp") +
            "\n";
  }
  return rows;
}

std::string LogicalWrites(const std::string& output) {
  const std::string label = " # of Logical Write Transactions   : \t";
  const std::size_t at = output.find(label);
  if (at == std::string::npos) return "";
  return output.substr(at + label.size(), output.find('\n', at) - at - label.size());
}

class EndToEnd : public ::testing::TestWithParam<DbLayout> {
 protected:
  TessaryDb& Db() const { return StandIn(GetParam()); }

  Settings CloudSettings() const {
    return {{"K27305\\NIMBRA_URL", Cloud().BaseUrl()},
            {"K27305\\NIMBRA_USERNAME", "lab.user@acme.test"},
            {"K27305\\CA_BUNDLE", Cloud().CaFile()},
            {"K27305\\CONNECT_TO", Cloud().ConnectTo()},
            {"OPTIONS\\AUTOMATED_IMPORT\\SUBMIT_CALC_REQUEST", "NO"}};
  }
  std::unique_ptr<ProgramFolder> Folder(Settings extra = {}) const {
    Settings settings = CloudSettings();
    settings.insert(settings.end(), extra.begin(), extra.end());
    auto folder = std::make_unique<ProgramFolder>(Db(), settings);
    const ProgramResult stored = RunProgram(
        folder->Run(kCliBinary, {"config", "set-password", "K27305\\NIMBRA_PWD"}, "Lab&Pass=1 +x\n"));
    EXPECT_EQ(stored.exit_code, 0) << stored.err;
    return folder;
  }
  void ClearValues() const {
    for (const std::string& facility : Db().Facilities()) {
      for (const std::string& table : kValueTables) {
        Db().Exec(facility, "delete from " + table + "; delete from " + table + "_c; delete from " + table +
                                "_at; delete from " + table + "_i");
      }
      Db().Exec(facility, "delete from logbookentries");
    }
    Db().Exec("QENROOT", "delete from g2_server_run");
  }
};

// A test run writes nothing; a real run writes with the collector's audit user; the same run again leaves
// every stored value as it was and counts the same logical writes.
TEST_P(EndToEnd, TestRunThenRealRunThenTheSameAgain) {
  ClearValues();
  const std::unique_ptr<ProgramFolder> program = Folder();
  const ProgramFolder& folder = *program;
  const std::vector<std::string> window = {"--from", "2024-03-09", "--to", "2024-03-12"};
  std::vector<std::string> args = {"import", "--test"};
  args.insert(args.end(), window.begin(), window.end());

  const ProgramResult tried = RunProgram(folder.Run(kCliBinary, args));
  EXPECT_EQ(tried.exit_code, 0) << tried.err;
  const std::string empty = ValueRows(Db(), "FAC1") + ValueRows(Db(), "FAC2");
  EXPECT_EQ(empty.find_first_not_of('\n'), std::string::npos) << "a test run wrote:\n" << empty;

  args.erase(args.begin() + 1);
  const ProgramResult first = RunProgram(folder.Run(kCliBinary, args));
  ASSERT_EQ(first.exit_code, 0) << first.err
                                << first.out.substr(first.out.size() > 3000 ? first.out.size() - 3000 : 0);
  EXPECT_NE(first.out.find("Import was successful.\n"), std::string::npos);
  const std::string written = ValueRows(Db(), "FAC1") + ValueRows(Db(), "FAC2");
  EXPECT_NE(written.find_first_not_of('\n'), std::string::npos) << "nothing was written";
  // Each value carries who changed it in the cloud (or the collector's write-as user) and when it was stored.
  EXPECT_EQ(Db().Query("FAC1",
                       "select count(*) from datatbl where coalesce(audituser, '') = '' or audittimestamp "
                       "is null"),
            "0");
  // A daily variable holds each day's last reading, a 15-minute one every reading, both with two decimals;
  // the location log of the facility's logbook cross-reference holds the location's entries.
  const std::vector<std::string> symbols = Lines(Db().Query("QENROOT", "select symbol from symbols"));
  EXPECT_EQ(
      Db().Query("FAC1", "select varid, datestamp, curvalue from datatbl where varid = 1 order by datestamp"),
      ExpectedRows(100101, 1, true, symbols));
  EXPECT_EQ(
      Db().Query("FAC1", "select varid, datestamp, curvalue from dataddf where varid = 4 order by datestamp"),
      ExpectedRows(100104, 4, false, symbols));
  const std::vector<std::string> entries = LogEntryHeads("Plant 1\\Loc 1.1");
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(Db().Query("FAC1", "select count(*) from logbookentries"), std::to_string(entries.size()));
  for (const std::string& head : entries) {
    EXPECT_EQ(Db().Query("FAC1", "select count(*) from logbookentries where comment like '" + head + "%'"),
              "1")
        << head;
  }

  const ProgramResult again = RunProgram(folder.Run(kCliBinary, args));
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(ValueRows(Db(), "FAC1") + ValueRows(Db(), "FAC2"), written);
  EXPECT_FALSE(LogicalWrites(first.out).empty()) << first.out;
  EXPECT_EQ(LogicalWrites(again.out), LogicalWrites(first.out));
}

// The service stores each facility's last-run date, and its next run continues from there.
TEST_P(EndToEnd, TheServiceContinuesFromTheStoredLastRun) {
  ClearValues();
  const std::unique_ptr<ProgramFolder> program =
      Folder({{"OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\MINUTELY", "YES"},
              {"OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN", "03-09-2024 00:00:00"}});
  const ProgramFolder& folder = *program;
  const auto run_once = [&folder]() {
    BackgroundProgram service(folder.Run(kServiceBinary, {"NTSERVICE"}));
    std::string log_text;
    const bool asleep = service.WaitUntil([&] {
      for (const std::string& file : folder.LogFiles()) {
        if (!file.ends_with("_ntservice.log")) continue;
        log_text = ReadWholeFile(file);
        if (log_text.find("Going to Sleep mode. Will next wake up at : ") != std::string::npos) return true;
      }
      return false;
    });
    EXPECT_TRUE(asleep) << log_text;
    service.Signal(SIGTERM);
    EXPECT_EQ(service.Wait().exit_code, 0);
    return log_text;
  };

  const std::string first = run_once();
  EXPECT_NE(first.find("Import was successful."), std::string::npos) << first;
  const std::string stored = Db().Query("QENROOT",
                                        "select filename, to_char(lastrun, 'MM/DD/YYYY HH24:MI:SS') from "
                                        "g2_server_run where interface_id = 1 order by filename");
  const std::vector<std::string> rows = Lines(stored);
  ASSERT_EQ(rows.size(), 2u) << stored;
  EXPECT_EQ(rows[0].rfind("FAC1|", 0), 0u) << stored;

  // The second service process starts in its own log file; both runs may share one if started the same
  // second.
  for (const std::string& file : folder.LogFiles()) std::remove(file.c_str());
  const std::string second = run_once();
  const std::string fac1_last_run = rows[0].substr(5);
  EXPECT_NE(second.find("Last Run Date for facility FAC1 was detected to be " + fac1_last_run),
            std::string::npos)
      << second;
  EXPECT_NE(second.find("Date Range for import into FAC1 is set to " + fac1_last_run), std::string::npos)
      << second;
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, EndToEnd, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle),
                         LayoutName);

}  // namespace
}  // namespace k27305::testing
