/*
 * Turns the command line into an Options value and supplies the help text. ParseOptions walks argv
 * once. Each option takes its value from the next argument, and numbers are converted by Number.
 * Fault options are rewritten into the "name argument" text that Faults::Apply accepts, so
 * "--fail-status /odata=500" becomes "fail-status /odata=500", and the rule's own syntax is
 * checked only later, when that text is applied. After the loop only the port range and a
 * non-negative token lifetime are checked; other values pass through as given.
 */
#include "options.h"

#include <charconv>
#include <stdexcept>
#include <string_view>

namespace nimbra_sim {
namespace {

// The whole argument must form a number of type T. "10x", an empty string or an out-of-range value
// throws, and for unsigned T a leading '-' is rejected by from_chars.
template <typename T>
T Number(const std::string& option, const std::string& text) {
  T v{};
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size())
    throw std::invalid_argument("option " + option + " needs a number, got '" + text + "'");
  return v;
}

}  // namespace

// Returned as a string literal, so the pointer stays valid for the whole run.
const char* UsageText() {
  return R"(Usage: nimbra-sim [options]
HTTPS stand-in for the Nimbra cloud on 127.0.0.1. Prints "LISTEN <port> <ca-file>" once it accepts
connections and serves until killed.

Server:
  --port N                  port to listen on, 0 = a free port (default 0)
  --cert-dir DIR            folder for ca.pem, server.pem, server-key.pem (default: new temporary folder)
  --shared-host NAME        host part shared by all services (default nimbra.test); certificate names:
                            vavo-, api-, ffco-, vever-, ffse- and <tenant-host>- followed by it
  --tenant-host NAME        tenant part of the configured address (default acme)
  --request-log FILE        one JSON line per request, secrets masked
  --upload-dir DIR          where uploaded spreadsheets are kept (default <cert-dir>/uploads)
Sign-in:
  --client-id TEXT --client-secret TEXT --scope TEXT      accepted OAuth client (defaults of the program)
  --user NAME --password TEXT                              account for reading
  --upload-user NAME --upload-password TEXT                account for the spreadsheet upload
  --token-lifetime SECONDS  lifetime of issued tokens (default 3600; 0 = expired at once)
Tenant (deterministic):
  --seed N --plants N --locations-per-plant N --location-depth 1..3 --parameters-per-location N
  --option-parameters N --text-parameters N --options-per-parameter N --days N --readings-per-day N
  --note-share 0..1 --symbol-share 0..1 --log-entries N --users N --start-date YYYY-MM-DD[Thh:mm:ssZ]
  --log-offset-minutes N    offset written in location log entry time stamps (default -300)
  --tenant-name NAME        display name of the tenant (default Acme)
  --tenant FILE             load the tenant from a JSON file instead
  --dump-tenant FILE        write the tenant's content as JSON (or CSV when FILE ends in .csv)
Faults (PATH is a path prefix such as /api/v4/StandardMeasurements):
  --fail-status PATH=CODE[*N]  answer CODE (N times, default always)
  --fail-first-data-401        answer 401 to the first data request
  --slow-ms PATH=MS            wait before answering
  --drop PATH                  close the connection without an answer
  --malformed PATH[*N]         answer a broken JSON body (N times, default always)
  --truncated PATH             close the connection half-way through the body
  --redirect PATH=LOCATION     answer 307 Temporary Redirect to LOCATION
  At run time: POST /_sim/faults with one rule per line ("fail-status /odata=500", "clear", ...),
  POST /_sim/expire-tokens to expire every issued token.
  --help                    this text
)";
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    // Advances i past the value it returns, so a value is never read as an option. A missing value
    // at the end of argv throws, naming the option.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument("option " + name + " needs a value");
      return argv[++i];
    };
    // --help only sets a flag and parsing continues, so an unknown option after it still throws.
    if (name == "--help" || name == "-h") o.help = true;
    else if (name == "--port") o.port = Number<int>(name, value());
    else if (name == "--cert-dir") o.cert_dir = value();
    else if (name == "--shared-host") o.shared_host = value();
    else if (name == "--tenant-host") o.tenant_host = value();
    else if (name == "--request-log") o.request_log = value();
    else if (name == "--upload-dir") o.upload_dir = value();
    else if (name == "--client-id") o.client_id = value();
    else if (name == "--client-secret") o.client_secret = value();
    else if (name == "--scope") o.scope = value();
    else if (name == "--user") o.account.user = value();
    else if (name == "--password") o.account.password = value();
    else if (name == "--upload-user") o.upload_account.user = value();
    else if (name == "--upload-password") o.upload_account.password = value();
    else if (name == "--token-lifetime") o.token_lifetime = Number<int>(name, value());
    else if (name == "--seed") o.scale.seed = Number<std::uint64_t>(name, value());
    else if (name == "--plants") o.scale.plants = Number<int>(name, value());
    else if (name == "--locations-per-plant") o.scale.locations_per_plant = Number<int>(name, value());
    else if (name == "--location-depth") o.scale.location_depth = Number<int>(name, value());
    else if (name == "--parameters-per-location") o.scale.parameters_per_location = Number<int>(name, value());
    else if (name == "--option-parameters") o.scale.option_parameters = Number<int>(name, value());
    else if (name == "--text-parameters") o.scale.text_parameters = Number<int>(name, value());
    else if (name == "--options-per-parameter") o.scale.options_per_parameter = Number<int>(name, value());
    else if (name == "--days") o.scale.days = Number<int>(name, value());
    else if (name == "--readings-per-day") o.scale.readings_per_day = Number<int>(name, value());
    else if (name == "--note-share") o.scale.note_share = Number<double>(name, value());
    else if (name == "--symbol-share") o.scale.symbol_share = Number<double>(name, value());
    else if (name == "--log-entries") o.scale.log_entries = Number<int>(name, value());
    else if (name == "--users") o.scale.users = Number<int>(name, value());
    else if (name == "--log-offset-minutes") o.scale.log_offset_minutes = Number<int>(name, value());
    else if (name == "--tenant-name") o.scale.tenant_name = value();
    else if (name == "--start-date") {
      // The date is converted right away, so a bad date is reported together with the option name
      // instead of failing later.
      const std::string text = value();
      auto t = ParseUtc(text);
      // ParseUtc giving no value rejects the text.
      if (!t) throw std::invalid_argument("option --start-date needs YYYY-MM-DD or YYYY-MM-DDThh:mm:ssZ, got '" + text + "'");
      o.scale.start = *t;
    } else if (name == "--tenant") o.tenant_file = value();
    else if (name == "--dump-tenant") o.dump_file = value();
    else if (name == "--fail-status" || name == "--slow-ms" || name == "--drop" || name == "--malformed" ||
             name == "--truncated" || name == "--redirect")
      o.fault_rules.push_back(name.substr(2) + " " + value());
    else if (name == "--fail-first-data-401") o.fault_rules.push_back("fail-first-data-401");
    else throw std::invalid_argument("unknown option " + name + " (see --help)");
  }
  // Checked after the loop, so with a repeated --port it is the last value that is checked. 0 asks
  // for any free port.
  if (o.port < 0 || o.port > 65535) throw std::invalid_argument("option --port must be 0 to 65535");
  // Zero is allowed and, per the usage text, makes tokens expire at once. Only negative values are
  // refused.
  if (o.token_lifetime < 0) throw std::invalid_argument("option --token-lifetime must not be negative");
  // Repeated scalar options keep their last value, while fault rules accumulate in command-line
  // order.
  return o;
}

}  // namespace nimbra_sim
