/*
 * Reads the reader's settings from the configuration once at construction, builds its HTTP session
 * from the transport keys, and sets the process-wide bench-module settings. The other members
 * return fixed texts for the log and the connection string.
 */
#include "source/custom_source.h"

#include "target/facility_write_state.h"
#include "util/text.h"

namespace k27305 {

TransportSettings CustomSource::ReadTransportSettings(const QENConfiguration& config) {
  TransportSettings settings;
  // The proxy is trimmed of blanks; the CA bundle and connect-to values are taken exactly as
  // stored.
  settings.proxy_server = Trimmed(config.item("K27305\\PROXY_SERVER"), " ");
  settings.ca_bundle = config.item("K27305\\CA_BUNDLE");
  settings.connect_to = config.item("K27305\\CONNECT_TO");
  settings.max_answer_bytes = MaxAnswerBytesSetting(config);
  return settings;
}

// The flag settings are true only for the exact text "TRUE"; ReadTransportSettings is static so
// the session can be built in the member initializer list.
CustomSource::CustomSource(const QENConfiguration& config)
    : nimbra_url_(config.item("K27305\\NIMBRA_URL")),
      nimbra_username_(config.item("K27305\\NIMBRA_USERNAME")),
      nimbra_pwd_(config.item("K27305\\NIMBRA_PWD")),
      audit_user_form_(config.item("K27305\\AUDITUSER")),
      identity_server_4_(config.item("K27305\\IDENTITY_SERVER_4") == "TRUE"),
      client_id_(config.item("K27305\\CLIENT_ID")),
      client_secret_(config.item("K27305\\CLIENT_SECRET")),
      scope_(config.item("K27305\\SCOPE")),
      session_(ReadTransportSettings(config)) {
  FacilityWriteState& bench = AppFacilityWriteState();
  // This state is process-wide, so the reader constructed last sets it.
  bench.QuilletEnabled = config.item("K27305\\QUILLET") == "TRUE";
  // An empty setting would leave no column to look people up in; the default column stays then.
  const std::string people_field = Trimmed(config.item("K27305\\QL-NIMBRA-UNF"), " ");
  if (!people_field.empty()) bench.QuilletPeopleField = people_field;
}

CustomSource::~CustomSource() = default;

std::string CustomSource::LogCustomSourceQuery() const {
  // Names the account but never the password.
  return "[Nimbra Username:] " + nimbra_username_ + "\t";
}

std::string CustomSource::GenerateSourceConnString(bool) { return "N/A"; }

}  // namespace k27305
