/*
 * Serves HTTPS requests for a set of service host names, answering from an in-memory Tenant with
 * OAuth-style tokens, OData collections, enterprise endpoints and a file upload. Every request
 * enters Dispatch, which picks a route by method and path, checks that the Host header belongs to
 * the route's service, asks Faults for an injected failure, checks the bearer token and then runs
 * the handler. Per-request state (the fault decision, token sequence and log note) lives in a
 * thread-local record that Dispatch resets and that the handler, Spoil and Log read later. A TLS
 * info callback maps each client port to its socket so that a "drop" fault can shut the connection
 * down. Large collections are produced piece by piece through a chunked content provider, unless a
 * fault needs the whole body in memory first.
 */
#include "server.h"

#include <sys/socket.h>
#include <netinet/in.h>

#include <atomic>
#include <charconv>
#include <regex>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <httplib.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

#include "certs.h"
#include "faults.h"
#include "json.h"
#include "odata.h"
#include "time_text.h"

namespace nimbra_sim {
namespace {

using httplib::Request;
using httplib::Response;
using SteadyClock = std::chrono::steady_clock;

// Plain JSON type for token, error and non-OData answers.
constexpr const char* kJson = "application/json; charset=utf-8";
// Type for OData collections; it announces that no metadata annotations are expected.
constexpr const char* kODataJson = "application/json; odata.metadata=none; charset=utf-8";
// Service prefixes: a host is "<prefix>-<shared host>", and each prefixed name also goes into the
// server certificate.
const char* const kServices[] = {"vavo", "api", "ffco", "vever", "ffse"};

// Sockets by the client's port, so that a "drop" fault can cut the connection under the server.
std::mutex g_socket_mutex;
// Client port to socket descriptor. A later connection from the same port overwrites the earlier
// entry.
std::map<int, int> g_socket_by_port;

// Runs as the OpenSSL info callback and acts only when a handshake starts, by which time the
// socket is connected and the peer's port can be read.
void RememberSocket(const SSL* ssl, int where, int) {
  if (!(where & SSL_CB_HANDSHAKE_START)) return;
  const int fd = SSL_get_fd(ssl);
  sockaddr_storage peer{};
  socklen_t len = sizeof peer;
  // Unconnected or unknown sockets are left out, so CutConnection finds nothing for them.
  if (fd < 0 || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return;
  // IPv4 and IPv6 keep the port in different structures; both are converted from network byte
  // order so the key matches httplib's remote_port.
  int port = peer.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&peer)->sin_port)
                                       : ntohs(reinterpret_cast<sockaddr_in6*>(&peer)->sin6_port);
  std::lock_guard lock(g_socket_mutex);
  g_socket_by_port[port] = fd;
}

// Shuts down both directions of the client's socket, so the client sees the connection end in the
// middle of its request. An unknown port does nothing.
void CutConnection(int remote_port) {
  std::lock_guard lock(g_socket_mutex);
  auto it = g_socket_by_port.find(remote_port);
  if (it != g_socket_by_port.end()) ::shutdown(it->second, SHUT_RDWR);
}

// A granted token's record: its grant sequence number, its steady-clock expiry and the account
// that obtained it.
struct Token {
  // Starts at 1 in grant order, so a seq of 0 elsewhere means no token was seen.
  int seq;
  SteadyClock::time_point expires;
  std::string user;
};

// State of the request being handled. Dispatch resets it, handlers fill it, and Spoil and Log read
// it.
struct PerRequest {
  FaultDecision fault;
  int token_seq = 0;
  // Set only by TokenGrant (the masked form) and Upload (where the file went).
  std::string note;  // extra detail for the request log
};
// httplib handles each request on a worker thread, so a thread-local record keeps concurrent
// requests apart.
thread_local PerRequest t_request;

std::string Lower(std::string s) {
  // The unsigned char cast keeps std::tolower defined for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string ODataErrorBody(const std::string& message) {
  // Error shape {"error":{"code":"","message":...}}, pretty-printed.
  return ToJson(JObject{{"error", JObject{{"code", ""}, {"message", message}}}}, JsonStyle::kPretty);
}

// Replaces any content already set on the response with the OData error body.
void Error(Response& res, int status, const std::string& message) {
  res.status = status;
  res.set_content(ODataErrorBody(message), kJson);
}

// Form and URL decoding: '+' becomes a space and %XX becomes one byte. A '%' without two hex
// digits after it is kept as is, so "a%2Bb" gives "a+b" but "%4" stays "%4".
std::string Decode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Query parameters split at "&" and at the first "=" only: OData options hold "=" inside parentheses.
std::vector<std::pair<std::string, std::string>> QueryOf(const Request& req) {
  // Splitting happens before decoding, so an encoded "%26" or "%3D" inside a value does not split
  // it.
  std::vector<std::pair<std::string, std::string>> out;
  const size_t q = req.target.find('?');
  if (q == std::string::npos) return out;
  std::string_view rest = std::string_view(req.target).substr(q + 1);
  while (true) {
    const size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    // Empty pairs, as in "a=1&&b=2", are skipped. A name without "=" gets an empty value.
    if (!pair.empty()) {
      const size_t eq = pair.find('=');
      out.emplace_back(Decode(pair.substr(0, eq)),
                       eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1)));
    }
    if (amp == std::string_view::npos) break;
    rest = rest.substr(amp + 1);
  }
  return out;
}

// Exact, case-sensitive name match; the first occurrence wins, and a missing parameter reads as
// "".
std::string Param(const Request& req, const char* name) {
  for (const auto& [key, value] : QueryOf(req))
    if (key == name) return value;
  return "";
}

// Looks a query option up ignoring the case of its name ("$Select" and "$select").
std::string Option(const Request& req, const std::string& name) {
  // As with Param, the first match wins and a missing option reads as "", which the parsers
  // downstream take as "not given".
  for (const auto& [key, value] : QueryOf(req))
    if (EqualsNoCase(key, name)) return value;
  return "";
}

// An empty optional becomes a default JValue, the value this file uses for any absent field.
JValue Opt(const std::optional<std::string>& s) { return s ? JValue(*s) : JValue(); }
// Widens to long long, the integer type JValue is built from here.
JValue Id(std::int64_t v) { return JValue(static_cast<long long>(v)); }

// A body made piece by piece: each call appends the next piece and returns false after the last one.
using BodySource = std::function<bool(std::string&)>;

}  // namespace

// All server state, behind the pimpl of SimServer. The tokens map and the log are shared by worker
// threads and are guarded by token_mutex and log_mutex.
struct SimServer::Impl {
  Options options;
  Tenant tenant;
  ServerIdentity identity;
  std::unique_ptr<httplib::SSLServer> server;
  Faults faults;
  std::mutex token_mutex;
  // Keyed by the bearer string. Entries are never removed, and expiry only marks them stale.
  std::map<std::string, Token> tokens;
  int token_count = 0;
  std::mutex log_mutex;
  std::ofstream log;
  // Numbers log lines across threads.
  std::atomic<int> request_seq{0};
  // Feeds the UploadId in upload answers, starting at 1.
  std::atomic<int> upload_seq{0};
  std::string upload_dir;

  // ---- plumbing -----------------------------------------------------------------------------------

  std::string HostOf(const Request& req) const {
    // Host names compare case-insensitively, so the header is lowercased before the port is cut.
    std::string host = Lower(req.get_header_value("Host"));
    // A bracketed IPv6 literal is returned unchanged, port included, because its colons are not
    // port separators.
    if (!host.empty() && host.front() == '[') return host;
    if (size_t colon = host.find(':'); colon != std::string::npos) host.resize(colon);
    return host;
  }

  // The service a host name stands for; "*" for loopback names, "" for names of no service.
  std::string ServiceOf(const std::string& host) const {
    // Loopback or missing hosts may reach every service.
    if (host == "localhost" || host == "127.0.0.1" || host.empty()) return "*";
    const std::string tail = "-" + Lower(options.shared_host);
    // Example: with shared_host "sim.test", host "vever-sim.test" leaves the prefix "vever", which
    // is listed. "other-sim.test" or a bare "sim.test" gives "", and Dispatch answers 404 for it.
    if (host.size() > tail.size() && host.compare(host.size() - tail.size(), tail.size(), tail) == 0) {
      std::string prefix = host.substr(0, host.size() - tail.size());
      for (const char* s : kServices)
        if (prefix == s) return prefix;
    }
    return "";
  }

  void Log(const Request& req, int status) {
    // Logging is off unless the constructor opened a request log.
    if (!log.is_open()) return;
    JObject headers;
    for (const auto& [name, value] : req.headers) {
      const std::string lower = Lower(name);
      // These are connection details that httplib records among the headers, not headers the
      // client sent.
      if (lower == "remote_addr" || lower == "remote_port" || lower == "local_addr" || lower == "local_port") continue;
      std::string shown = value;
      if (lower == "authorization") {
        // Keeps only the scheme, so the log shows that a bearer token was sent but never the token
        // itself.
        shown = value.rfind("Bearer ", 0) == 0 ? "Bearer ***" : "***";
      } else if (lower.find("secret") != std::string::npos || lower.find("password") != std::string::npos ||
                 lower.find("token") != std::string::npos || lower == "cookie") {
        // Any header whose name mentions a secret, password or token, and any cookie, is masked
        // whole.
        shown = "***";
      }
      headers.emplace_back(name, shown);
    }
    const size_t q = req.target.find('?');
    // Written as one compact JSON object per line.
    JObject line{{"seq", ++request_seq},
                 {"method", req.method},
                 {"host", HostOf(req)},
                 {"path", req.path},
                 {"query", q == std::string::npos ? std::string() : req.target.substr(q + 1)},
                 {"headers", headers},
                 {"tokenSeq", t_request.token_seq ? JValue(t_request.token_seq) : JValue()},
                 {"clientPort", req.remote_port},
                 {"status", status == -1 ? 200 : status}};
    // Only one fault is named, in the order drop, truncated, malformed.
    if (t_request.fault.drop) line.emplace_back("fault", "drop");
    else if (t_request.fault.truncated) line.emplace_back("fault", "truncated");
    else if (t_request.fault.malformed) line.emplace_back("fault", "malformed");
    if (!t_request.note.empty()) line.emplace_back("detail", t_request.note);
    std::string text = ToJson(line, JsonStyle::kCompact);
    // The line is built outside the lock; only the write and flush are serialized, and flushing
    // keeps the file current while the server runs.
    std::lock_guard lock(log_mutex);
    log << text << '\n';
    log.flush();
  }

  bool Authorized(const Request& req, Response& res) {
    const std::string auth = req.get_header_value("Authorization");
    // Anything other than "Bearer <token>" becomes an empty token, which no grant produces, so the
    // request fails.
    std::string token = auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : std::string();
    {
      std::lock_guard lock(token_mutex);
      auto it = tokens.find(token);
      if (it != tokens.end()) {
        // The sequence is recorded even for an expired token, so the log shows which grant was
        // refused.
        t_request.token_seq = it->second.seq;
        if (SteadyClock::now() < it->second.expires) return true;
      }
    }
    res.status = 401;
    // it_expired tells an expired grant apart from an unknown token, and only the expired case
    // gets the error_description.
    res.set_header("WWW-Authenticate", it_expired(token) ? "Bearer error=\"invalid_token\", error_description=\"The token expired\""
                                                         : "Bearer error=\"invalid_token\"");
    return false;
  }

  // Because Authorized returns false before asking, a token that is still in the map can only be
  // one whose time ran out.
  bool it_expired(const std::string& token) {
    std::lock_guard lock(token_mutex);
    return tokens.count(token) != 0;
  }

  // Normally streams the body with chunked transfer. When a fault will cut or mangle the body, the
  // whole body is drawn into memory first so that Spoil has a complete string to work on.
  void Send(const Request& req, Response& res, BodySource source, const char* content_type) {
    if (t_request.fault.AltersBody()) {
      std::string body;
      // Each call appends its piece to the same string, so the loop ends with the full body.
      while (source(body)) {
      }
      res.set_content(std::move(body), content_type);
      return;
    }
    (void)req;
    auto src = std::make_shared<BodySource>(std::move(source));
    // The provider is copied by httplib, so the source sits behind a shared_ptr and keeps its
    // position across calls.
    res.set_chunked_content_provider(content_type, [src](size_t, httplib::DataSink& sink) {
      std::string piece;
      const bool more = (*src)(piece);
      // A failed write, usually a client gone away, returns false and stops the stream. An empty
      // piece with more to come simply asks to be called again.
      if (!piece.empty() && !sink.write(piece.data(), piece.size())) return false;
      if (!more) sink.done();
      return true;
    });
  }

  void SendText(Response& res, std::string body, const char* content_type) {
    res.set_content(std::move(body), content_type);
  }

  static bool NoMetadata(const Request& req) {
    return req.get_header_value("Accept").find("odata.metadata=none") != std::string::npos;
  }

  // Opens a collection object up to "value": [ with CRLF line breaks. The @odata.context link is
  // left out when the Accept header asks for odata.metadata=none.
  std::string CollectionHead(const Request& req, const std::string& set) {
    std::string head = "{";
    if (!NoMetadata(req)) {
      head += "\r\n  \"@odata.context\": ";
      WriteJsonString(head, "https://" + HostOf(req) + "/odata/$metadata#" + set);
      head += ",";
    }
    return head + "\r\n  \"value\": [";
  }

  void SendCollection(const Request& req, Response& res, const std::string& set, const JArray& items) {
    std::string body = CollectionHead(req, set);
    for (size_t i = 0; i < items.size(); ++i) {
      // The first item is written without a leading comma, and each item is indented two levels.
      body += i ? ",\r\n    " : "\r\n    ";
      WriteJson(body, items[i], JsonStyle::kPretty, 2);
    }
    // An empty collection closes as "value": []; otherwise the bracket goes on its own line.
    body += items.empty() ? "]\r\n}" : "\r\n  ]\r\n}";
    res.set_content(std::move(body), kODataJson);
  }

  // A collection over every location parameter, made one location parameter at a time.
  void StreamCollection(const Request& req, Response& res, const std::string& set,
                        std::function<void(const LocationParameter&, JArray&)> items_of) {
    struct State {
      size_t next = 0;
      bool started = false, any = false;
    };
    // The state is shared because each call of the body source resumes from where the previous one
    // stopped.
    auto state = std::make_shared<State>();
    std::string head = CollectionHead(req, set);
    Send(req, res,
         [this, state, head, items_of](std::string& out) {
           if (!state->started) {
             out += head;
             state->started = true;
           }
           // Location parameters are added until the piece passes 64 KiB. One location parameter
           // with many items can make a single piece larger than that.
           while (state->next < tenant.lps.size() && out.size() < 65536) {
             JArray items;
             items_of(tenant.lps[state->next++], items);
             for (const JValue& item : items) {
               out += state->any ? ",\r\n    " : "\r\n    ";
               WriteJson(out, item, JsonStyle::kPretty, 2);
               state->any = true;
             }
           }
           // Only when every location parameter has been used does the source close the array and
           // object and report its last piece.
           if (state->next < tenant.lps.size()) return true;
           out += state->any ? "\r\n  ]\r\n}" : "]\r\n}";
           return false;
         },
         kODataJson);
  }

  // Reads a $filter into a window on the named time field; other comparisons must be on fields in
  // `allowed` (returned through `others`).
  TimeWindow WindowOf(const Request& req, const std::string& field, std::vector<Comparison>* others = nullptr) {
    // Example: "ModifiedOn ge 2020-01-01T00:00:00Z and ModifiedOn lt X" gives an inclusive lower
    // bound and an exclusive upper bound.
    TimeWindow w;
    for (const Comparison& c : ParseFilter(Option(req, "$filter"))) {
      // Fields are compared with the lowercased name, so the parsed comparisons are expected to
      // carry lowercase field names, as Users also assumes.
      if (c.field != Lower(field)) {
        if (others) {
          others->push_back(c);
          continue;
        }
        // Without an `others` list, any other field is an error, which the handler's caller turns
        // into a 400.
        throw ODataError("Could not find a property named '" + c.field + "' in $filter.");
      }
      auto t = ParseUtc(c.value);
      if (!t) throw ODataError("The value '" + c.value + "' of " + field + " is not a date and time.");
      if (c.op == "ge" || c.op == "gt") {
        w.lo = *t;
        w.lo_inclusive = c.op == "ge";
      } else if (c.op == "le" || c.op == "lt") {
        w.hi = *t;
        w.hi_inclusive = c.op == "le";
      } else if (c.op == "eq") {
        // "eq" pins both bounds to the same instant, leaving the inclusive flags as they are.
        w.lo = w.hi = *t;
      } else {
        throw ODataError("Operator '" + c.op + "' is not supported on " + field + ".");
      }
    }
    return w;
  }

  // Looks an option value up by id and gives its translated text, falling back to its key. An
  // unknown id gives nullopt.
  std::optional<std::string> OptionText(std::int64_t id) const {
    for (const OptionValue& o : tenant.option_values)
      if (o.id == id) return o.text ? o.text : std::optional<std::string>(o.key);
    return std::nullopt;
  }

  // ---- entities -----------------------------------------------------------------------------------

  std::shared_ptr<Entity> ParameterEntity(std::int64_t id) const {
    // Returns null for an unknown parameter. The base unit type reuses the parameter's id.
    const Parameter* p = tenant.FindParameter(id);
    if (!p) return nullptr;
    auto e = std::make_shared<Entity>();
    e->props = {{"ID", Id(p->id)}, {"I18NKeyName", p->key}, {"BaseUnitTypeID", Id(p->id)}};
    auto unit_type = std::make_shared<Entity>();
    unit_type->props = {{"ID", Id(p->id)}, {"I18NKeyName", p->base_unit_type}};
    e->navs = {{"BaseUnitType", unit_type}};
    return e;
  }

  // Builds a location parameter with its Parameter, DisplayUnit and Location navigations. A
  // navigation is left null when the parameter or location is not in the tenant, or when the
  // parameter has no unit.
  std::shared_ptr<Entity> LpEntity(const LocationParameter& lp) const {
    const Parameter* p = tenant.FindParameter(lp.parameter_id);
    const Location* l = tenant.FindLocation(lp.location_id);
    auto e = std::make_shared<Entity>();
    e->props = {{"Id", Id(lp.id)}, {"LocationID", Id(lp.location_id)}, {"ParameterID", Id(lp.parameter_id)},
                {"IsActive", true}};
    std::shared_ptr<Entity> unit;
    if (p && !p->unit.empty()) {
      unit = std::make_shared<Entity>();
      unit->props = {{"ID", Id(p->id)}, {"I18NKeyAbbreviation", p->unit}};
    }
    std::shared_ptr<Entity> location;
    if (l) {
      location = std::make_shared<Entity>();
      location->props = {{"Id", Id(l->id)}, {"Name", l->name}};
    }
    e->navs = {{"Parameter", ParameterEntity(lp.parameter_id)}, {"DisplayUnit", unit}, {"Location", location}};
    return e;
  }

  // ---- handlers -----------------------------------------------------------------------------------

  void TokenGrant(const Request& req, Response& res) {
    // Handles a password grant. It logs the form with secrets masked, checks the content type,
    // grant type, client, scope and account in that order, and answers the first failure with an
    // OAuth error code.
    const std::string body_type = req.get_header_value("Content-Type");
    std::string masked;
    // The log keeps the body's field order with the secrets blanked.
    {
      size_t pos = 0;
      const std::string& b = req.body;
      // Using `<=` means an empty body still runs once, producing an empty masked note.
      while (pos <= b.size()) {
        size_t amp = b.find('&', pos);
        std::string pair = b.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
        size_t eq = pair.find('=');
        std::string name = pair.substr(0, eq);
        if (!masked.empty()) masked += '&';
        // Only the password and client_secret values are blanked. Names and the order of the
        // fields stay as sent.
        masked += (name == "password" || name == "client_secret") ? name + "=***" : pair;
        if (amp == std::string::npos) break;
        pos = amp + 1;
      }
    }
    t_request.note = masked;
    auto fail = [&](const char* error, const char* description) {
      res.status = 400;
      JObject o{{"error", error}};
      if (description) o.emplace_back("error_description", description);
      res.set_content(ToJson(o, JsonStyle::kCompact), kJson);
    };
    if (body_type.rfind("application/x-www-form-urlencoded", 0) != 0) return fail("invalid_request", nullptr);
    Request form;
    // The form is parsed by dressing the body as a query string, so Param's splitting and decoding
    // apply to it.
    form.target = "/?" + req.body;
    auto field = [&form](const char* name) { return Param(form, name); };
    if (field("grant_type") != "password") return fail("unsupported_grant_type", nullptr);
    if (field("client_id") != options.client_id || field("client_secret") != options.client_secret)
      return fail("invalid_client", nullptr);
    if (field("scope") != options.scope) return fail("invalid_scope", nullptr);
    const std::string user = field("username");
    const std::string password = field("password");
    // Either the lab account or the upload account may obtain a token.
    const bool known = (user == options.account.user && password == options.account.password) ||
                       (user == options.upload_account.user && password == options.upload_account.password);
    if (!known) return fail("invalid_grant", "invalid_username_or_password");
    unsigned char raw[20];
    RAND_bytes(raw, sizeof raw);
    // "nst" followed by 40 lowercase hex digits from 20 random bytes.
    std::string token = "nst";
    static const char* const kHex = "0123456789abcdef";
    for (unsigned char c : raw) {
      token += kHex[c >> 4];
      token += kHex[c & 15];
    }
    {
      std::lock_guard lock(token_mutex);
      // The expiry is measured on the steady clock, so changing the system time does not extend or
      // shorten a token.
      tokens[token] = {++token_count, SteadyClock::now() + std::chrono::seconds(options.token_lifetime), user};
      t_request.token_seq = token_count;
    }
    JObject answer{{"access_token", token},
                   {"expires_in", options.token_lifetime},
                   {"token_type", "Bearer"},
                   {"scope", options.scope}};
    res.set_content(ToJson(answer, JsonStyle::kCompact), kJson);
  }

  void Translations(const Request& req, Response& res) {
    // Only the one module name is accepted, and anything else is a 400.
    if (Param(req, "modulecsv") != "FOUNDATION_LIBRARY")
      return Error(res, 400, "The query parameter modulecsv must name a module.");
    JObject parameters, options_group;
    for (const Parameter& p : tenant.parameters)
      if (p.text) parameters.emplace_back(p.key, *p.text);
    for (const OptionValue& o : tenant.option_values)
      if (o.text) options_group.emplace_back(o.key, *o.text);
    // The groups the program reads sit between others, as on the platform.
    JObject root{{"Foundation", JObject{{"FOUNDATION.YES", "Yes"}, {"FOUNDATION.NO", "No"}}},
                 {"Parameter", parameters},
                 {"ParameterOptionValue", options_group},
                 {"Unit", JObject{{"UNIT.NONE", "None"}}}};
    // Sent as one compact object, with no streaming or OData wrapper.
    SendText(res, ToJson(root, JsonStyle::kCompact), kJson);
  }

  void OptionValues(const Request& req, Response& res) {
    // The api-version parameter must be exactly "1.0".
    if (Param(req, "api-version") != "1.0") return Error(res, 400, "The api-version query parameter is required.");
    JArray items;
    for (const OptionValue& o : tenant.option_values) {
      // SortOrder is derived from the id: id 1207 gives 7.
      items.push_back(JObject{{"Id", Id(o.id)}, {"I18NKeyName", o.key}, {"ParameterId", Id(o.parameter_id)},
                              {"SortOrder", Id(o.id % 100)}});
    }
    SendCollection(req, res, "ParameterOptionValues", items);
  }

  void Locations(const Request& req, Response& res) {
    // Parsing the projection first means a bad $select or $expand fails before any sorting
    // happens.
    Projection proj = ParseProjection(Option(req, "$select"), Option(req, "$expand"));
    std::vector<const Location*> sorted;
    for (const Location& l : tenant.locations) sorted.push_back(&l);
    const std::string order = Lower(Option(req, "$orderby"));
    // The order key is compared in lowercase, so "Name" and "name" both sort by name. Only one key
    // is accepted, with no direction or second key.
    if (!order.empty() && order != "sortorder" && order != "id" && order != "name")
      throw ODataError("Could not find a property named '" + order + "' in $orderby.");
    // With no $orderby the comparator is always false, so the stable sort keeps the tenant's
    // order. Equal keys also keep that order.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Location* a, const Location* b) {
      if (order == "id") return a->id < b->id;
      if (order == "name") return a->name < b->name;
      if (order == "sortorder") return a->sort_order < b->sort_order;
      return false;
    });
    JArray items;
    for (const Location* l : sorted) {
      Entity e;
      e.props = {{"ID", Id(l->id)},
                 {"Name", l->name},
                 {"ParentID", l->parent ? Id(*l->parent) : JValue()},
                 {"SortOrder", l->sort_order},
                 {"IsActive", true}};
      items.push_back(Project(e, proj, "Location"));
    }
    SendCollection(req, res, "Locations", items);
  }

  void BenchSheets(const Request& req, Response& res) {
    Projection proj = ParseProjection(Option(req, "$select"), Option(req, "$expand"));
    JArray items;
    int n = 0;
    for (const BenchSheet& b : tenant.bench_sheets) {
      Entity e;
      // Ids are positions in the tenant list, counted from 1, not stored ids.
      e.props = {{"id", ++n}, {"locationId", Id(b.location_id)}, {"benchSheetName", b.name}, {"template", b.template_text}};
      items.push_back(Project(e, proj, "CustomBenchSheet"));
    }
    JObject root;
    // The list is not streamed and is written compact, unlike the other OData collections.
    if (!NoMetadata(req)) root.emplace_back("@odata.context", "https://" + HostOf(req) + "/odata/$metadata#CustomBenchSheets");
    root.emplace_back("value", items);
    SendText(res, ToJson(root, JsonStyle::kCompact), kODataJson);
  }

  void LocationLogEntries(const Request& req, Response& res) {
    // Only comparisons on modifiedOn are allowed; any other field in $filter is an error.
    TimeWindow w = WindowOf(req, "modifiedOn");
    JArray items;
    for (const LogEntry& le : tenant.log_entries) {
      if (!w.Contains(le.modified)) continue;
      items.push_back(JObject{{"Id", Id(le.id)},
                              {"LocationId", Id(le.location_id)},
                              {"TimeStamp", le.ts_text},
                              {"LogEntry", Opt(le.text)},
                              {"ModifiedOn", le.modified_text}});
    }
    SendCollection(req, res, "LocationLogEntries", items);
  }

  void LocationParameters(const Request& req, Response& res) {
    Projection proj = ParseProjection(Option(req, "$select"), Option(req, "$expand"));
    // Projecting a blank entity once makes an invalid $select or $expand throw here, while a 400
    // can still be sent. Once streaming has begun, the status can no longer change.
    Project(*LpEntity(LocationParameter{}), proj, "LocationParameter");  // reject bad options up front
    StreamCollection(req, res, "LocationParameters", [this, proj](const LocationParameter& lp, JArray& items) {
      items.push_back(Project(*LpEntity(lp), proj, "LocationParameter"));
    });
  }

  void StandardMeasurements(const Request& req, Response& res) {
    const std::string lp_text = Param(req, "lp");
    std::int64_t lp = 0;
    // The whole text must be digits of an id, so "12x" is refused.
    auto r = std::from_chars(lp_text.data(), lp_text.data() + lp_text.size(), lp);
    if (lp_text.empty() || r.ptr != lp_text.data() + lp_text.size())
      return Error(res, 400, "The query parameter lp must be a location parameter id.");
    auto begin = ParseUtc(Param(req, "modifiedDateBegin"));
    auto end = ParseUtc(Param(req, "modifiedDateEnd"));
    if (!begin || !end) return Error(res, 400, "modifiedDateBegin and modifiedDateEnd must be dates and times.");
    // Both query dates are required, and both bounds are inclusive.
    TimeWindow w{begin, end, true, true};
    std::string body = "[";
    bool any = false;
    // Measurements are written into one array as they are visited. Returning true asks for the
    // next one.
    tenant.ForEachMeasurement(lp, w, [&](const Measurement& m) {
      JObject o{{"id", Id(m.id)},
                {"locationParameterId", Id(m.lp_id)},
                {"timeStamp", m.ts_text},
                {"vf", m.vf ? JValue(*m.vf) : JValue()},
                {"v", Opt(m.v)},
                {"vpo", m.vpo ? Id(*m.vpo) : JValue()},
                {"wt", Opt(m.wt)},
                {"mu", Id(m.mu)},
                {"mt", m.mt_text},
                {"n", Opt(m.n)}};
      body += any ? ",\r\n  " : "\r\n  ";
      WriteJson(body, o, JsonStyle::kPretty, 1);
      any = true;
      return true;
    });
    // An empty result is "[]". Otherwise the closing bracket goes on its own line.
    body += any ? "\r\n]" : "]";
    SendText(res, std::move(body), kJson);
  }

  void ODataMeasurements(const Request& req, Response& res) {
    Projection proj = ParseProjection(Option(req, "$select"), Option(req, "$expand"));
    // Filtering is only on ModifiedOn, and the same window is applied to every location parameter.
    TimeWindow w = WindowOf(req, "ModifiedOn");
    StreamCollection(req, res, "Measurements", [this, proj, w](const LocationParameter& lp, JArray& items) {
      // Built once per location parameter and shared by all of its measurements' navigations.
      auto lp_entity = LpEntity(lp);
      tenant.ForEachMeasurement(lp.id, w, [&](const Measurement& m) {
        Entity e;
        e.props = {{"Id", Id(m.id)},
                   {"TimeStamp", m.ts_text},
                   {"FloatValue", m.vf ? JValue(*m.vf) : JValue()},
                   {"TextValue", m.wt ? JValue(*m.wt) : (m.vpo ? Opt(OptionText(*m.vpo)) : JValue())},
                   {"ParameterOptionValueId", m.vpo ? Id(*m.vpo) : JValue()},
                   {"ModifiedById", Id(m.mu)},
                   {"ModifiedOn", m.mt_text},
                   {"MeasurementTransactionId", Id(m.id)},
                   {"LocationParameterId", Id(m.lp_id)}};
        e.navs = {{"LocationParameter", lp_entity}};
        items.push_back(Project(e, proj, "Measurement"));
        return true;
      });
    });
  }

  void Notes(const Request& req, Response& res) {
    Projection proj = ParseProjection(Option(req, "$select"), Option(req, "$expand"));
    TimeWindow w = WindowOf(req, "ModifiedOn");
    StreamCollection(req, res, "LocationParameterNotes", [this, proj, w](const LocationParameter& lp, JArray& items) {
      tenant.ForEachMeasurement(lp.id, w, [&](const Measurement& m) {
        // Only measurements that carry a note produce an entity.
        if (!m.n) return true;
        Entity e;
        e.props = {{"Id", Id(m.id)},
                   {"LocationParameterId", Id(m.lp_id)},
                   {"MeasurementTransactionId", Id(m.id)},
                   {"Note", *m.n},
                   {"ModifiedOn", m.mt_text}};
        items.push_back(Project(e, proj, "LocationParameterNote"));
        return true;
      });
    });
  }

  void Transactions(const Request& req, Response& res) {
    Projection proj = ParseProjection(Option(req, "$select"), Option(req, "$expand"));
    TimeWindow w = WindowOf(req, "ModifiedOn");
    StreamCollection(req, res, "MeasurementTransactions", [this, proj, w](const LocationParameter& lp, JArray& items) {
      tenant.ForEachMeasurement(lp.id, w, [&](const Measurement& m) {
        Entity e;
        e.props = {{"Id", Id(m.id)},
                   {"LocationId", Id(lp.location_id)},
                   {"TimeStamp", m.ts_text},
                   {"LogEntry", JValue()},
                   {"ModifiedOn", m.mt_text}};
        items.push_back(Project(e, proj, "MeasurementTransaction"));
        return true;
      });
    });
  }

  void Users(const Request& req, Response& res) {
    Projection proj = ParseProjection(Option(req, "$select"), Option(req, "$expand"));
    std::optional<bool> active;
    for (const Comparison& c : ParseFilter(Option(req, "$filter"))) {
      // The only filter allowed is IsActive eq true or false. With several such clauses the last
      // one wins.
      if (c.field != "isactive" || c.op != "eq" || (c.value != "true" && c.value != "false"))
        throw ODataError("Unsupported $filter clause on " + c.field + ".");
      active = c.value == "true";
    }
    JArray items;
    for (const User& u : tenant.users) {
      // Without a filter every user is listed.
      if (active && u.active != *active) continue;
      Entity e;
      e.props = {{"Id", Id(u.id)},         {"FirstName", u.first_name}, {"LastName", u.last_name},
                 {"UserName", u.user_name}, {"Email", u.user_name},      {"IsActive", u.active}};
      items.push_back(Project(e, proj, "User"));
    }
    SendCollection(req, res, "Users", items);
  }

  // Finds the account behind the token that Authorized accepted for this request, by its sequence
  // number. It returns "" if none matches.
  std::string TokenUser() {
    std::lock_guard lock(token_mutex);
    for (const auto& [token, t] : tokens)
      if (t.seq == t_request.token_seq) return t.user;
    return "";
  }

  void EnterpriseUser(const Request& req, Response& res) {
    const std::string user = TokenUser();
    // The id is derived from the token's sequence number, so each new grant shows a different id.
    JObject o{{"id", "0b1c2d3e-" + std::to_string(t_request.token_seq)},
              {"userName", user},
              {"firstName", user == options.upload_account.user ? "Upload" : "Lab"},
              {"lastName", "User"},
              {"email", user}};
    // Only expand=tenant, in any case, adds the single tenant entry.
    if (Lower(Param(req, "expand")) == "tenant") {
      JObject entry;
      entry.emplace_back("id", JValue(tenant.tenant_id));
      entry.emplace_back("name", JValue(tenant.name));
      JArray tenants;
      tenants.emplace_back(std::move(entry));
      o.emplace_back("tenants", JValue(std::move(tenants)));
    }
    SendText(res, ToJson(o, JsonStyle::kCompact), kJson);
  }

  void TwinTypes(const Request&, Response& res) {
    JArray items;
    for (const TwinType& t : tenant.twin_types)
      items.push_back(JObject{{"id", t.id}, {"name", t.name}, {"description", t.description}});
    SendText(res, ToJson(JObject{{"result", JObject{{"items", items}}}, {"success", true}}, JsonStyle::kCompact), kJson);
  }

  void Descendants(const Request& req, Response& res) {
    // The two capture groups of the route pattern, which Dispatch copies into the request.
    const std::string& tenant_id = req.matches[1];
    const std::string& type_id = req.matches[2];
    const TwinType* operation = nullptr;
    for (const TwinType& t : tenant.twin_types)
      if (t.id == type_id) operation = &t;
    if (tenant_id != tenant.tenant_id || !operation)
      return Error(res, 404, "No digital twin with reference '" + tenant_id + "' and type '" + type_id + "'.");
    JArray items;
    // Only a type described as "OPERATION" has descendants; any other known type gives an empty
    // list with totalCount 0.
    if (operation->description == "OPERATION") {
      for (const Operation& o : tenant.operations)
        items.push_back(JObject{{"twinReferenceId", o.twin_reference_id}, {"name", o.name}, {"typeId", type_id}});
    }
    const long long count = static_cast<long long>(items.size());
    SendText(res, ToJson(JObject{{"items", items}, {"totalCount", count}}, JsonStyle::kCompact), kJson);
  }

  void Upload(const Request& req, Response& res) {
    const std::string& plant = req.matches[1];
    bool known = false;
    // The plant must be the reference id of a tenant operation.
    for (const Operation& o : tenant.operations) known = known || o.twin_reference_id == plant;
    if (!known) return Error(res, 404, "No operation with reference '" + plant + "'.");
    if (!req.is_multipart_form_data() || !req.has_file("file"))
      return Error(res, 400, "The request must be multipart/form-data with a part named file.");
    const httplib::MultipartFormData file = req.get_file_value("file");
    // Taking filename() drops any directories from the client's name. Each character outside
    // letters, digits, '.', '-' and '_' then becomes '_', so "my data.csv" is stored as
    // "my_data.csv".
    std::string name = std::filesystem::path(file.filename).filename().string();
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
    if (name.empty() || name == "." || name == "..") name = "upload.csv";
    const std::filesystem::path stored = std::filesystem::path(upload_dir) / name;
    {
      // A later upload with the same name overwrites the earlier file.
      std::ofstream out(stored, std::ios::binary | std::ios::trunc);
      out.write(file.content.data(), static_cast<std::streamsize>(file.content.size()));
    }
    long long rows = 0;
    std::set<std::string> tags;
    // Counting starts after the first newline, which skips a header line. A file with no newline
    // counts zero rows.
    size_t pos = file.content.find('\n');
    while (pos != std::string::npos && pos + 1 < file.content.size()) {
      size_t end = file.content.find('\n', pos + 1);
      std::string line = file.content.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) {
        ++rows;
        // The tag is the text before the first comma. Example: "tag,value\nA,1\nB,2\nA,3\n" counts
        // 3 rows and 2 distinct tags.
        tags.insert(line.substr(0, line.find(',')));
      }
      pos = end;
    }
    t_request.note = "stored " + stored.string() + " (" + std::to_string(file.content.size()) + " bytes, part type " +
                     file.content_type + ")";
    auto item = [](const char* key, JValue value, const char* type) {
      return JObject{{"keyValues", JObject{{"Key", key}, {"Value", std::move(value)}, {"Type", type}}}};
    };
    // Values are sent as strings, with a Type naming what they hold. SkippedRecords is always "0".
    JArray items{item("UploadId", std::to_string(++upload_seq), "String"),
                 item("ImportedRecords", std::to_string(rows), "Int32"),
                 item("MatchedTags", std::to_string(tags.size()), "Int32"),
                 item("SkippedRecords", "0", "Int32")};
    res.status = 201;
    SendText(res, ToJson(JObject{{"items", items}}, JsonStyle::kCompact), kJson);
  }

  void Control(const Request& req, Response& res) {
    // Control requests are accepted only from a loopback peer address.
    if (req.remote_addr != "127.0.0.1" && req.remote_addr != "::1") return Error(res, 403, "loopback only");
    if (req.method != "POST") return Error(res, 405, "POST only");
    if (req.path == "/_sim/expire-tokens") {
      std::lock_guard lock(token_mutex);
      // Sets every token's expiry in the past, so the next use of any of them gets a 401 saying
      // the token expired.
      for (auto& [token, t] : tokens) t.expires = SteadyClock::now() - std::chrono::seconds(1);
      res.set_content("ok\n", "text/plain");
      return;
    }
    if (req.path != "/_sim/faults") return Error(res, 404, "unknown control " + req.path);
    try {
      size_t pos = 0;
      // Each line of the body is passed to Faults::Apply, empty lines included.
      while (pos <= req.body.size()) {
        size_t nl = req.body.find('\n', pos);
        faults.Apply(std::string_view(req.body).substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
        if (nl == std::string::npos) break;
        pos = nl + 1;
      }
    } catch (const std::exception& e) {
      // Lines before the one that failed stay applied.
      return Error(res, 400, e.what());
    }
    res.set_content("ok\n", "text/plain");
  }

  // ---- dispatch -----------------------------------------------------------------------------------

  enum class Kind { kToken, kData, kEnterprise };
  struct Route {
    const char* method;
    const char* service;
    std::regex pattern;
    Kind kind;
    void (Impl::*handler)(const Request&, Response&);
  };
  // Checked in the order AddRoutes adds them, and the first route whose method and path match is
  // the only one considered.
  std::vector<Route> routes;

  // Patterns are matched against the whole path, so dots in versions are escaped. Groups capture
  // the ids that Descendants and Upload read.
  void AddRoutes() {
    auto add = [this](const char* method, const char* service, const char* pattern, Kind kind,
                      void (Impl::*handler)(const Request&, Response&)) {
      routes.push_back({method, service, std::regex(pattern), kind, handler});
    };
    add("POST", "vavo", "/core/connect/token", Kind::kToken, &Impl::TokenGrant);
    add("POST", "api", "/connect/token", Kind::kToken, &Impl::TokenGrant);
    add("GET", "ffco", "/api/v4\\.0/I18N", Kind::kData, &Impl::Translations);
    add("GET", "ffco", "/odata/ParameterOptionValues", Kind::kData, &Impl::OptionValues);
    add("GET", "ffco", "/odata/v1\\.0/Locations", Kind::kData, &Impl::Locations);
    add("GET", "ffco", "/odata/v1\\.0/CustomBenchSheets", Kind::kData, &Impl::BenchSheets);
    add("GET", "ffco", "/odata/LocationLogEntries", Kind::kData, &Impl::LocationLogEntries);
    add("GET", "vever", "/odata/v16\\.1/LocationParameters", Kind::kData, &Impl::LocationParameters);
    add("GET", "vever", "/api/v4/StandardMeasurements", Kind::kData, &Impl::StandardMeasurements);
    add("GET", "vever", "/odata/v16\\.1/Measurements", Kind::kData, &Impl::ODataMeasurements);
    add("GET", "vever", "/odata/v16\\.1/LocationParameterNotes", Kind::kData, &Impl::Notes);
    add("GET", "vever", "/odata/v16\\.1/MeasurementTransactions", Kind::kData, &Impl::Transactions);
    add("GET", "ffse", "/odata/v15\\.1/Users", Kind::kData, &Impl::Users);
    add("GET", "api", "/enterprise/core/v1/user", Kind::kEnterprise, &Impl::EnterpriseUser);
    add("GET", "api", "/enterprise/twin/v1/DigitalTwinType", Kind::kEnterprise, &Impl::TwinTypes);
    add("GET", "api", "/enterprise/twin/v1/digitaltwin/ref/([^/]*)/type/([^/]*)/Descendants", Kind::kEnterprise,
        &Impl::Descendants);
    add("POST", "api", "/operations/spreadsheet/v1/([^/]+)/importfile", Kind::kEnterprise, &Impl::Upload);
  }

  void Dispatch(const Request& req, Response& res) {
    // Clears the state a previous request left on this worker thread.
    t_request = PerRequest{};
    // Control paths work on any host and skip routing, faults and the token check.
    if (req.path.rfind("/_sim/", 0) == 0) return Control(req, res);
    const std::string service = ServiceOf(HostOf(req));
    const Route* route = nullptr;
    std::smatch match;
    for (const Route& r : routes) {
      if (req.method == r.method && std::regex_match(req.path, match, r.pattern)) {
        route = &r;
        break;
      }
    }
    // A route reached on another service's host is refused as if it were not there, and loopback
    // hosts may reach any route.
    if (!route || (service != "*" && service != route->service)) {
      Error(res, 404, "No resource at " + req.path + " on host " + HostOf(req) + ".");
      return Log(req, res.status);
    }
    // Only routes with capture groups store their matches.
    if (match.size() > 1) const_cast<Request&>(req).matches = match;
    // Fault decisions are made per request from the path and from whether the route is a token
    // route.
    t_request.fault = faults.Decide(req.path, route->kind != Kind::kToken);
    // A slow fault delays the whole request, including any other fault it carries.
    if (t_request.fault.slow_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(t_request.fault.slow_ms));
    if (t_request.fault.drop) {
      // Logged before the cut because no response reaches the client afterwards.
      Log(req, 0);
      CutConnection(req.remote_port);
      res.set_header("Connection", "close");
      return;
    }
    // A redirect or an injected status replaces the handler entirely, so its authorization check
    // is skipped too.
    if (!t_request.fault.redirect_to.empty()) {
      res.status = 307;
      res.set_header("Location", t_request.fault.redirect_to);
    } else if (t_request.fault.status) {
      if (t_request.fault.status == 401) {
        res.status = 401;
        res.set_header("WWW-Authenticate", "Bearer error=\"invalid_token\"");
      } else {
        Error(res, t_request.fault.status, "Injected failure.");
      }
    } else if (route->kind == Kind::kToken || Authorized(req, res)) {
      // Query errors thrown by handlers become 400 answers with the error's message.
      try {
        (this->*route->handler)(req, res);
      } catch (const ODataError& e) {
        Error(res, 400, e.what());
      }
    }
    // Applies only to the body a handler has already set in full.
    if (t_request.fault.AltersBody()) Spoil(res);
    Log(req, res.status);
  }

  static void Spoil(Response& res) {
    // Answers with no body, such as 307 or a bare 401, are left alone.
    if (res.body.empty() && !res.content_provider_) return;
    const std::string type = res.get_header_value("Content-Type");
    if (t_request.fault.malformed) {
      // A malformed fault keeps the first half of the body and appends an HTML page, so the
      // declared JSON no longer parses.
      res.body = res.body.substr(0, res.body.size() / 2) + "\r\n<html><body>Service Unavailable</body></html>\r\n";
      return;
    }
    auto full = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    // Truncation announces the full length but provides only the first half, so the client gets a
    // short body. Example: a 1000-byte body stops after 500 bytes.
    res.set_content_provider(full->size(), type.empty() ? kJson : type.c_str(),
                             [full](size_t offset, size_t length, httplib::DataSink& sink) {
                               const size_t half = full->size() / 2;
                               if (offset >= half) return false;
                               sink.write(full->data() + offset, std::min(length, half - offset));
                               return true;
                             });
  }
};

SimServer::SimServer(Options options, Tenant tenant) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  impl_->tenant = std::move(tenant);
  Options& o = impl_->options;
  std::vector<std::string> names;
  // The certificate covers every service host, the tenant host and localhost, so clients can check
  // any name they use.
  for (const char* s : kServices) names.push_back(std::string(s) + "-" + o.shared_host);
  names.push_back(o.tenant_host + "-" + o.shared_host);
  names.push_back("localhost");
  impl_->identity = MakeServerIdentity(names, o.cert_dir);
  // Uploads go under the certificate folder unless a folder is given; the folder is created if it
  // does not exist.
  impl_->upload_dir = o.upload_dir.empty() ? o.cert_dir + "/uploads" : o.upload_dir;
  std::filesystem::create_directories(impl_->upload_dir);
  if (!o.request_log.empty()) {
    impl_->log.open(o.request_log, std::ios::app);
    if (!impl_->log) throw std::runtime_error("cannot write request log " + o.request_log);
  }
  // Rules given on the command line are applied before serving; a bad rule throws out of the
  // constructor.
  for (const std::string& rule : o.fault_rules) impl_->faults.Apply(rule);
  impl_->AddRoutes();
  impl_->server = std::make_unique<httplib::SSLServer>(impl_->identity.cert.get(), impl_->identity.key.get());
  if (!impl_->server->is_valid()) throw std::runtime_error("the TLS server could not be set up");
  // Lets RememberSocket see each new TLS connection.
  SSL_CTX_set_info_callback(impl_->server->ssl_context(), RememberSocket);
  auto handler = [this](const Request& req, Response& res) { impl_->Dispatch(req, res); };
  // Every path and each of the four methods goes to Dispatch, which does all the routing.
  impl_->server->Get(".*", handler);
  impl_->server->Post(".*", handler);
  impl_->server->Put(".*", handler);
  impl_->server->Delete(".*", handler);
  // The request body limit is 256 MiB, enough for large uploads.
  impl_->server->set_payload_max_length(256 * 1024 * 1024);
  // As a production server: answers go out at once, and a client keeps its connection for a whole run.
  impl_->server->set_tcp_nodelay(true);
  // A very high request count and a 60-second idle timeout keep one connection alive for a whole
  // run.
  impl_->server->set_keep_alive_max_count(100000);
  impl_->server->set_keep_alive_timeout(60);
}

SimServer::~SimServer() = default;

int SimServer::Bind() {
  // Only loopback is bound. Port 0 lets the system pick a free port, which is returned to the
  // caller.
  const int port = impl_->options.port == 0 ? impl_->server->bind_to_any_port("127.0.0.1")
                                            : (impl_->server->bind_to_port("127.0.0.1", impl_->options.port)
                                                   ? impl_->options.port
                                                   : -1);
  if (port <= 0) throw std::runtime_error("cannot listen on 127.0.0.1 port " + std::to_string(impl_->options.port));
  return port;
}

// httplib's listen_after_bind blocks until Stop is called from another thread. Bind must have
// succeeded first.
bool SimServer::Serve() { return impl_->server->listen_after_bind(); }
void SimServer::Stop() { impl_->server->stop(); }
// The CA file that MakeServerIdentity produced, for clients to trust.
const std::string& SimServer::CaFile() const { return impl_->identity.ca_file; }

}  // namespace nimbra_sim
