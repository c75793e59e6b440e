/*
 * Builds the world that the source reader tests share and derives what a read must return. The
 * constructor sets the Berlin time zone, creates the database and starts NimbraSim with fixed
 * tenant options and a dump path. It then writes tenant location and test keys into the variables
 * of both facilities. Expected parses that dump on each call and filters measurements and log
 * entries by modification time and by Selected. It turns each one kept into an ExpectedRecord with
 * local times from BerlinLocal.
 */
#include "reader_world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "odbc/odbc_connection.h"
#include "source/json_reader.h"
#include "source/measurement_translation.h"
#include "source/nimbra_reference.h"
#include "source/nimbra_time.h"
#include "support/program_setup.h"
#include "util/number_text.h"

namespace k27305::testing {
namespace {

// Two days from 30 March cross the switch to summer time on 31 March; six parameters per location
// match the six variables per location keyed below.
const std::vector<std::string> kSimOptions = {
    "--plants", "2", "--locations-per-plant", "2", "--parameters-per-location", "6", "--option-parameters", "1",
    "--text-parameters", "1", "--days", "2", "--readings-per-day", "4", "--start-date", "2024-03-30",
    "--symbol-share", "0.3", "--note-share", "0.3", "--log-entries", "10"};

// The value symbols of the stand-in's SYMBOLS table, in its order.
const std::vector<std::string> kSymbols = {"<", ">", "ND", "TNTC", "NS"};

std::string Text(const JsonValue& object, std::string_view name) {
  const JsonValue* value = object.Find(name);
  return value == nullptr ? std::string() : value->ToText();
}

DateTime Utc(const std::string& text) {
  const auto utc = ReadPlatformUtc(text);
  if (!utc) throw std::runtime_error("the tenant dump holds a time that is not one: " + text);
  return *utc;
}

// Replaces each of the two two-byte sequences by one digit, '3' when the second byte is \xB3 and
// '2' otherwise, and copies every other byte unchanged.
std::string Unit(const std::string& unit) {
  std::string out;
  for (std::size_t i = 0; i < unit.size(); ++i) {
    if (unit.compare(i, 2, "\xC2\xB3") == 0 || unit.compare(i, 2, "\xC2\xB2") == 0) {
      out += unit[i + 1] == '\xB3' ? '3' : '2';
      ++i;
    } else {
      out += unit[i];
    }
  }
  return out;
}

std::string WithCrLfBreaks(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

JsonValue ReadDump(const std::string& path) {
  JsonReader reader;
  auto dump = reader.parse(ReadWholeFile(path));
  if (!dump) throw std::runtime_error("cannot read the tenant dump " + path + ": " + reader.ErrorText());
  return std::move(*dump);
}

}  // namespace

DateTime BerlinLocal(DateTime utc) {
  if (utc < DateTime::FromParts(2024, 3, 1) || utc > DateTime::FromParts(2024, 4, 30)) {
    throw std::invalid_argument("BerlinLocal knows March and April 2024 only");
  }
  // The switch is at 01:00 UTC on 31 March: 00:30 UTC gives 01:30 local, 01:00 UTC gives 03:00.
  return utc.AddHours(utc < DateTime::FromParts(2024, 3, 31, 1) ? 1 : 2);
}

ReaderWorld::ReaderWorld() : dump_(folder_.File("tenant.json")) {
  // Set first, so local-time conversions in the code under test use the zone that BerlinLocal
  // models.
  setenv("TZ", "Europe/Berlin", 1);
  db_ = std::make_unique<TessaryDb>(DbLayout::SqlServer, "test");
  std::vector<std::string> args = kSimOptions;
  args.insert(args.end(), {"--dump-tenant", dump_});
  // Started with --dump-tenant, so the dump file exists before Expected reads it.
  sim_ = std::make_unique<NimbraSim>(NimbraSimOptions{args});
  GiveVariablesTenantKeys();
}

ReaderWorld::~ReaderWorld() = default;

std::vector<std::string> ReaderWorld::SimOptions() { return kSimOptions; }

bool ReaderWorld::Selected(const std::string& location, const std::string& test) {
  return !(location == "Plant 2\\Loc 2.2" && test == "Parameter 6");
}

// FAC1 reads both locations of plant 1; FAC2 writes the keys of location 2.1 in lower case with blanks,
// leaves one variable without location and does not read parameter 6 of location 2.2.
void ReaderWorld::GiveVariablesTenantKeys() {
  auto set_keys = [this](const std::string& facility, int varid, const std::string& location,
                         const std::string& test) {
    // An empty key becomes SQL NULL; FAC2 variable 7 gets a NULL location this way, and the tests
    // expect the log to report it.
    const auto quoted = [](const std::string& text) { return text.empty() ? std::string("NULL") : "'" + text + "'"; };
    db_->Exec(facility, "UPDATE vardesc SET lims_loc = " + quoted(location) + ", lims_test = " + quoted(test) +
                            " WHERE varid = " + std::to_string(varid));
  };
  // FAC1 variables 1-6 and 7-12 cover the two locations of plant 1. FAC2 variables 1-6 cover
  // location 2.1, and 8-12 carry parameters 1-5 of location 2.2.
  for (int k = 1; k <= 6; ++k) {
    set_keys("FAC1", k, "Plant 1\\Loc 1.1", "Parameter " + std::to_string(k));
    set_keys("FAC1", 6 + k, "Plant 1\\Loc 1.2", "Parameter " + std::to_string(k));
    set_keys("FAC2", k, " plant 2\\loc 2.1 ", "  parameter " + std::to_string(k) + " ");
  }
  set_keys("FAC2", 7, "", "Parameter 6");
  for (int k = 1; k <= 5; ++k) set_keys("FAC2", 7 + k, "Plant 2\\Loc 2.2", "Parameter " + std::to_string(k));
  db_->Exec("FAC1", "UPDATE settings SET curvalue = 'Plant 1\\CLB:Daily Sheet' WHERE setting = 'LBXREF_2'");
}

CommonVarGatherer ReaderWorld::Gatherer() const {
  OdbcConnection root = OpenRootConnection();
  CommonVarGatherer gatherer;
  // Throws instead of returning an empty gatherer; each call returns a new gatherer with its own
  // cursor.
  if (!gatherer.ReadCorvaneTessary(db_->InterfaceId(), root)) throw std::runtime_error("cannot gather variables");
  return gatherer;
}

std::vector<ExpectedRecord> ReaderWorld::Expected(DateTime from, DateTime to) const {
  const JsonValue dump = ReadDump(dump_);
  std::set<std::string> active_users;
  for (const JsonValue& user : dump.Find("users")->AsArray()) {
    if (user.Find("active")->AsBool()) active_users.insert(Text(user, "id"));
  }

  std::vector<ExpectedRecord> expected;
  for (const JsonValue& m : dump.Find("measurements")->AsArray()) {
    const DateTime changed = Utc(Text(m, "modifiedUtc"));
    const std::string location = Text(m, "locationPath");
    const std::string test = Text(m, "parameterText");
    // A measurement counts when its UTC modification time lies in the window, both ends included,
    // and some variable is fed by it.
    if (changed < from || changed > to || !Selected(location, test)) continue;

    std::string value;
    // A number is formatted in shortest form, except a zero with text in v, which uses that text.
    // Without a number comes the option text, and without both, wt.
    if (const JsonValue* vf = m.Find("vf"); !vf->IsNull()) {
      value = vf->AsNumber() == 0 && !m.Find("v")->IsNull() ? Text(m, "v") : FormatShortest(vf->AsNumber());
    } else if (!m.Find("vpo")->IsNull()) {
      value = Text(m, "optionText");
    } else {
      value = Text(m, "wt");
    }
    std::string note = Text(m, "n");
    ApplyNoteSymbol(value, note, kSymbols);

    const DateTime measured = BerlinLocal(Utc(Text(m, "timeStampUtc")));
    const DateTime changed_local = BerlinLocal(changed);
    // The audit user is named only when the modifying user is active. collected is the local
    // change time where ChangeTimeReplacesCollected says so, else the local measured time.
    expected.push_back({"measurement " + Text(m, "id"), location, test, Unit(Text(m, "unit")), value, note,
                        active_users.count(Text(m, "mu")) ? Text(m, "userFirstLast") : std::string(),
                        ChangeTimeReplacesCollected(measured, changed_local) ? changed_local : measured,
                        changed_local});
  }

  std::set<std::pair<DateTime, std::string>> logged;
  for (const JsonValue& entry : dump.Find("logEntries")->AsArray()) {
    const DateTime modified = Utc(Text(entry, "modifiedUtc"));
    // Log entries use an exclusive window, unlike measurements, and are skipped without text.
    if (entry.Find("text")->IsNull() || modified <= from || modified >= to) continue;
    const DateTime at = BerlinLocal(Utc(Text(entry, "timeStampUtc")));
    const std::string location = Text(entry, "locationPath");
    // Only the first entry for a given local time and location is expected.
    if (!logged.emplace(at, location).second) continue;
    expected.push_back({"log entry " + Text(entry, "id"), location, "LOGBOOK", "", Variant(),
                        WithCrLfBreaks(Text(entry, "text")), "", at, Variant()});
  }
  return expected;
}

ReaderWorld& World() {
  // Made on the first call and kept until the program ends, so every test shares one database and
  // one NimbraSim.
  static ReaderWorld world;
  return world;
}

}  // namespace k27305::testing
