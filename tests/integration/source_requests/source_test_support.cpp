/*
 * Implements the shared helpers of the source request tests. The simulator is a function-local
 * static, so it starts on first use and is shared by every test. Fault rules and token expiry
 * reach it as plain-text POSTs to control paths on its "ffco" host, each over a fresh HttpSession
 * built from its CA file and connect-to setting. Its request log is parsed as JSON lines into
 * ServedRequest values. The process log is pointed once at a temporary folder so tests can read it
 * back from length marks.
 */
#include "source_test_support.h"

#include <stdexcept>

#include "config/secrets.h"
#include "log/app_log.h"
#include "source/http_session.h"
#include "source/json_reader.h"
#include "start/configuration_keys.h"
#include "support/temp_folder.h"

namespace k27305::testing {
namespace {

// A missing or null field gives an empty string, so absent fields compare as empty instead of
// throwing.
std::string Text(const JsonValue& line, std::string_view name) {
  const JsonValue* value = line.Find(name);
  return value == nullptr || value->IsNull() ? std::string() : value->ToText();
}

// A missing or non-numeric field counts as 0, which matches token_seq's meaning of no valid token.
long Number(const JsonValue& line, std::string_view name) {
  const JsonValue* value = line.Find(name);
  return value != nullptr && value->IsNumber() ? static_cast<long>(value->AsNumber()) : 0;
}

std::string DecodeBlanks(std::string text) {
  // Only %20 is decoded; every other escape stays as sent, which the percent-encoding test relies
  // on.
  for (std::size_t at; (at = text.find("%20")) != std::string::npos;) text.replace(at, 3, " ");
  return text;
}

void PostControl(const NimbraSim& sim, const std::string& path, const std::string& body) {
  TransportSettings settings;
  settings.ca_bundle = sim.CaFile();
  settings.connect_to = sim.ConnectTo();
  HttpSession session(settings);
  const HttpAnswer answer =
      session.Perform("POST", sim.ServiceUrl("ffco") + path, {{"Content-Type", "text/plain"}}, body);
  // Any status but 200 throws with the path and body, so a rejected fault rule fails the test
  // instead of being ignored.
  if (answer.status != 200) {
    throw std::runtime_error("nimbra-sim refused " + path + " with " + std::to_string(answer.status) + ": " +
                             answer.body);
  }
}

}  // namespace

NimbraSim& SharedSim() {
  static NimbraSim sim;
  return sim;
}

std::unique_ptr<QENConfiguration> SourceConfig(
    const NimbraSim& sim, const std::vector<std::pair<std::string, std::string>>& overrides) {
  auto config = std::make_unique<QENConfiguration>();
  DefineSourceKeys(*config);
  config->item("K27305\\NIMBRA_URL", sim.BaseUrl());
  config->item("K27305\\NIMBRA_USERNAME", kSimUser);
  config->item("K27305\\NIMBRA_PWD", ProtectSecret(kSimPassword));
  config->item("K27305\\CA_BUNDLE", sim.CaFile());
  config->item("K27305\\CONNECT_TO", sim.ConnectTo());
  // Overrides come after the defaults, so an overridden key ends with the override's value, even
  // an empty one.
  for (const auto& [key, value] : overrides) config->item(key, value);
  return config;
}

std::vector<ServedRequest> ServedRequests(const NimbraSim& sim, std::size_t from) {
  const std::vector<std::string> lines = sim.RequestLog();
  std::vector<ServedRequest> served;
  for (std::size_t i = from; i < lines.size(); ++i) {
    JsonReader reader;
    const std::optional<JsonValue> line = reader.parse(lines[i]);
    if (!line)
      throw std::runtime_error("unreadable request log line '" + lines[i] + "': " + reader.ErrorText());
    const std::string host = Text(*line, "host");
    // The host is cut at its first hyphen to leave the service prefix; with no hyphen the whole
    // host is kept.
    served.push_back(ServedRequest{Text(*line, "method"), host.substr(0, host.find('-')), Text(*line, "path"),
                                   DecodeBlanks(Text(*line, "query")), Number(*line, "tokenSeq"),
                                   Number(*line, "status")});
  }
  return served;
}

std::size_t ServedCount(const NimbraSim& sim) { return sim.RequestLog().size(); }

void SetSimFaults(const NimbraSim& sim, const std::string& rules) {
  // The body starts with "clear", so each call replaces the rules rather than adding to them; an
  // empty `rules` only clears.
  PostControl(sim, "/_sim/faults", "clear\n" + rules);
}

void ExpireSimTokens(const NimbraSim& sim) { PostControl(sim, "/_sim/expire-tokens", "now"); }

void UseTestLog(int verbosity) {
  static TempFolder folder("source-requests-log");
  QENLoggerTXT& log = AppLog();
  // The log is moved and configured only on the first call; later calls change just the verbosity.
  // A buffer length of 1 writes each entry through at once, so LogText sees it.
  if (log.LogPath() != folder.Path()) {
    log.LogPath(folder.Path());
    log.BufferLength(1);
    log.Enabled(true);
  }
  log.Verbosity(verbosity);
  log.WriteLog("test log at verbosity " + std::to_string(verbosity), 0);
}

std::string LogText() { return ReadWholeFile(AppLog().CurrentFileName()); }

std::string LogSince(std::size_t mark) {
  const std::string text = LogText();
  // A mark at or past the current length yields an empty string.
  return mark < text.size() ? text.substr(mark) : std::string();
}

}  // namespace k27305::testing
