#pragma once
// The stand-ins that the source reader tests share: a database whose variables carry the keys of the cloud
// stand-in's tenant, the cloud stand-in itself and the tenant it serves, read from its dump.

#include <memory>
#include <string>
#include <vector>

#include "source/common_type_lims_match_rec.h"
#include "support/nimbra_sim.h"
#include "support/temp_folder.h"
#include "support/tessary_db.h"
#include "target/common_var_gatherer.h"
#include "util/date_time.h"

namespace k27305::testing {

// One expected source record, in the terms a test compares.
struct ExpectedRecord {
  std::string what;  // names the tenant item, for failure messages
  std::string location;
  std::string test;
  std::string units;
  Variant result;
  std::string comment;
  std::string audit_user;
  DateTime collected;
  Variant audit_time;
};

class ReaderWorld {
 public:
  ReaderWorld();
  ~ReaderWorld();

  TessaryDb& Db() { return *db_; }
  NimbraSim& Sim() { return *sim_; }
  const std::string& Folder() const { return folder_.Path(); }

  // The facilities and variables of the test collector, as the import driver gathers them.
  CommonVarGatherer Gatherer() const;
  // What a read of the window (local times) must produce, in no particular order.
  std::vector<ExpectedRecord> Expected(DateTime from, DateTime to) const;
  // Whether some variable is fed by the location and test (only those measurements are read).
  static bool Selected(const std::string& location, const std::string& test);
  // The tenant options of the cloud stand-in, for a second instance with faults.
  static std::vector<std::string> SimOptions();

 private:
  void GiveVariablesTenantKeys();

  TempFolder folder_{"k27305-reader"};
  std::unique_ptr<TessaryDb> db_;
  std::unique_ptr<NimbraSim> sim_;
  std::string dump_;
};

// The shared world of this test program, made on first use.
ReaderWorld& World();

// Local time in Berlin of a UTC time in March or April 2024 (summer time from 31 March, 01:00 UTC).
DateTime BerlinLocal(DateTime utc);

}  // namespace k27305::testing
