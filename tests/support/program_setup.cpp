#include "support/program_setup.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "config/app_config.h"
#include "config/secrets.h"
#include "import/common_last_run.h"
#include "log/app_log.h"
#include "log/qen_msg_box_handler.h"
#include "start/configuration_keys.h"
#include "target/connection_manager.h"
#include "target/database_password.h"
#include "target/tessary_connection.h"
#include "util/clock.h"
#include "util/process_flags.h"

namespace k27305::testing {
namespace {

void Set(std::string_view key, const std::string& value) { AppConfig().item(key, value); }

}  // namespace

void DefineProgramConfiguration() {
  // A function-local static is initialized once, even with concurrent first calls, so later calls
  // define nothing again.
  static const bool defined = [] {
    DefineConfigurationTree(AppConfig(), DefaultClock());
    return true;
  }();
  (void)defined;
}

void UseDatabase(const TessaryDb& db) {
  DefineProgramConfiguration();
  Set("CORVANETESSARY\\CORVANETESSARY_CONNECTION_DBTYPE", std::to_string(db.DbType()));
  Set("CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER", db.Provider());
  Set("CORVANETESSARY\\CORVANETESSARY_CONNECTION_DATASOURCE", db.DataSource());
  Set("CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS", db.Customization());
  Set("CORVANETESSARY\\CORVANETESSARY_CONNECTION_TIMEOUT", "15");
  Set("CORVANETESSARY\\CORVANETESSARY_CONNECTION_COMMAND_TIMEOUT", "30");
  Set("CORVANETESSARY\\G2_SERVER_INTERFACE_ID", std::to_string(db.InterfaceId()));
  Set(kDefaultDatabasePasswordKey, db.Password());
}

void UseCloud(const NimbraSim& sim, const std::string& user, const std::string& password) {
  DefineProgramConfiguration();
  Set("K27305\\NIMBRA_URL", sim.BaseUrl());
  Set("K27305\\NIMBRA_USERNAME", user);
  // The password is stored as ProtectSecret returns it, not as given.
  Set("K27305\\NIMBRA_PWD", ProtectSecret(password));
  Set("K27305\\CA_BUNDLE", sim.CaFile());
  Set("K27305\\CONNECT_TO", sim.ConnectTo());
}

void UseLog(const std::string& folder, int verbosity, bool service_mode) {
  AppFlags().IsNTService = service_mode;
  AppFlags().ProgramFolder = folder;
  AppMsgBox().SilentOperation(true);
  // The current log is closed before the path changes, so later entries go to a file under
  // `folder`.
  AppLog().closeLog();
  AppLog().LogPath(folder);
  AppLog().BufferLength(1);
  AppLog().Verbosity(verbosity);
  AppLog().Enabled(true);
}

OdbcConnection OpenRootConnection() {
  ConnectionManager manager;
  if (!InitConnectionManager(manager)) throw std::runtime_error("the connection settings are refused");
  OdbcConnection root;
  manager.ConfigCnn4QENROOT(root);
  root.Open();
  return root;
}

CommonVarGatherer GatherForImport(const TessaryDb& db, std::string_view facilities, DateTime start,
                                  DateTime end, bool stored_last_runs) {
  OdbcConnection root = OpenRootConnection();
  CommonVarGatherer gatherer;
  // ReadCorvaneTessary runs only when ReadAboutCollector succeeded; either one failing throws.
  if (!gatherer.ReadAboutCollector(db.InterfaceId(), root) ||
      !gatherer.ReadCorvaneTessary(db.InterfaceId(), root)) {
    throw std::runtime_error("cannot read the collector's variables");
  }
  auto last_run = std::make_shared<CommonLastRun>();
  // When stored_last_runs is false the stored dates are never read, leaving the lock dates and the
  // defaults set below.
  if (stored_last_runs) last_run->ReadCorvaneTessary(db.InterfaceId(), root);
  if (!last_run->ReadCorvaneTessaryFacilLockDates(facilities))
    throw std::runtime_error("cannot read lock dates");
  last_run->DefaultStart(start);
  last_run->DefaultEnd(end);
  // The gatherer shares ownership of the last-run object through the shared_ptr.
  gatherer.LastRun(last_run);
  return gatherer;
}

}  // namespace k27305::testing
