/*
 * Implements the shared CSV test helpers. SharedSim keeps one simulator per program and re-points
 * the configuration at it on each call. SetSimFaults replaces the simulator's fault rules over
 * HTTP, and UseTestLog and LogText open and read the process log.
 */
#include "csv_test_support.h"

#include <stdexcept>

#include "log/app_log.h"
#include "log/qen_msg_box_handler.h"
#include "source/http_session.h"
#include "support/program_setup.h"
#include "support/temp_folder.h"

namespace k27305::testing {

NimbraSim& SharedSim() {
  // A function-local static, so it is started on first call and lives until the program exits.
  static NimbraSim sim;
  UseCloud(sim);  // another test may have pointed the configuration at its own simulator
  return sim;
}

UploadSettings SimUploadSettings(const NimbraSim& sim, const std::string& plant_id) {
  return {sim.BaseUrl(), kUploadUser, kUploadPassword, "", plant_id};
}

void SetSimFaults(const NimbraSim& sim, const std::string& rules) {
  TransportSettings settings;
  settings.ca_bundle = sim.CaFile();
  settings.connect_to = sim.ConnectTo();
  HttpSession session(settings);
  // The body always begins with "clear", so earlier rules drop even when `rules` is empty.
  const HttpAnswer answer = session.Perform("POST", sim.ServiceUrl("ffco") + "/_sim/faults",
                                            {{"Content-Type", "text/plain"}}, "clear\n" + rules);
  // Any answer other than 200 throws, which fails the calling test's setup.
  if (answer.status != 200) throw std::runtime_error("nimbra-sim refused the faults: " + answer.body);
}

void UseTestLog(const std::string& folder) {
  UseLog(folder, 9);
  AppMsgBox().SilentOperation(false);  // boxes go to the test's presenter
}

std::string LogText() { return ReadWholeFile(AppLog().CurrentFileName()); }

}  // namespace k27305::testing
