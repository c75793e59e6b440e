/*
 * Checks the HTTPS transport, HttpSession with CWinHttpRequest, against two local TLS servers
 * built once for the whole program. One is NimbraSim, reached at its service URLs; the other is a
 * raw server that records each request's head, body and connection and sends back the last reply
 * set. The tests cover verified TLS, error statuses returned as answers, and failures with no
 * answer reported through LastError and a single message box. They also cover header order, token
 * requests that refuse redirects, the answer size limit, response parsing and masking of secrets
 * in the trace log. Because the raw server is shared, tests read its newest recorded requests and
 * reset its canned reply.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "log/app_log.h"
#include "log/qen_msg_box_handler.h"
#include "raw_tls_server.h"
#include "source/c_form_url_encoder.h"
#include "source/c_request_get_access_token.h"
#include "source/c_win_http_request.h"
#include "source/cff_error.h"
#include "source/http_session.h"
#include "source/json_reader.h"
#include "support/nimbra_sim.h"
#include "support/temp_folder.h"

namespace k27305 {
namespace {

using testing::NimbraSim;
using testing::RawTlsServer;
using testing::TempFolder;

// The cloud stand-in, and a raw TLS server that shows requests byte for byte; started once for the program.
struct Servers {
  // Members are built in declaration order, and this depends on it: raw_certs needs cert_folder's
  // path, and raw needs the certificate files.
  NimbraSim sim;
  TempFolder cert_folder{"raw-tls"};
  testing::TestCertificates raw_certs = testing::MakeTestCertificates(cert_folder.Path(), "raw.test");
  RawTlsServer raw{raw_certs.cert_file, raw_certs.key_file};
};
// Set only between the environment's SetUp and TearDown; every test reaches the servers through
// it.
Servers* servers = nullptr;

class ServersEnvironment : public ::testing::Environment {
 public:
  // The comma operator builds the servers and publishes the pointer in one statement. TearDown
  // clears the pointer before it destroys the servers.
  void SetUp() override { owned_ = std::make_unique<Servers>(), servers = owned_.get(); }
  void TearDown() override { servers = nullptr, owned_.reset(); }

 private:
  std::unique_ptr<Servers> owned_;
};
// Registered during static initialisation. gtest takes ownership of the environment and calls
// SetUp before the first test runs.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServersEnvironment);

// A loopback port with nobody listening.
int ClosedPort() {
  // Binding to port 0 on a zeroed loopback address lets the kernel pick a free port. getsockname
  // reads which port it was, and closing the socket leaves that port with no listener.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

TransportSettings SimSettings() {
  TransportSettings settings;
  settings.ca_bundle = servers->sim.CaFile();
  settings.connect_to = servers->sim.ConnectTo();
  return settings;
}

TransportSettings RawSettings() {
  TransportSettings settings;
  settings.ca_bundle = servers->raw_certs.ca_file;
  // The host:port:connect-host:connect-port form sends requests for raw.test on port 443 to the
  // raw server's loopback port. The certificate is still checked against the name raw.test.
  settings.connect_to = "raw.test:443:127.0.0.1:" + std::to_string(servers->raw.Port());
  return settings;
}

std::string TokenUrl() { return servers->sim.ServiceUrl("vavo") + "/core/connect/token"; }

// Each pair is encoded on its own and joined with &. The password holds &, = , a space and + so
// that a missing encoding step would break the form.
std::string TokenForm(const std::string& password) {
  return CFormUrlEncoder::EncodeAttribute("grant_type", "password") + "&" +
         CFormUrlEncoder::EncodeAttribute("client_id", "TessaryARTInterface") + "&" +
         CFormUrlEncoder::EncodeAttribute("client_secret", "5C81D2A0-3B7E-4F19-A6D4-92E07B3C1F58") + "&" +
         CFormUrlEncoder::EncodeAttribute("scope", "DORuvadiVUD") + "&" +
         CFormUrlEncoder::EncodeAttribute("username", "lab.user@acme.test") + "&" +
         CFormUrlEncoder::EncodeAttribute("password", password);
}

// Returns std::nullopt only when no answer arrives; an HTTP error status still comes back as a
// response.
std::optional<CWinHttpResponse> PostToken(HttpSession& session, const std::string& password) {
  CWinHttpRequest request(session);
  request.Url = TokenUrl();
  request.Verb = "POST";
  request.body = TokenForm(password);
  request.SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  return request.GetResponse();
}

// Header names of a raw request head, in the order sent.
std::vector<std::string> HeaderNames(const std::string& head) {
  // Starting at the first CRLF skips the request line. Each pass takes the text up to the next
  // CRLF and keeps what comes before the colon. When no CRLF follows, the rest of head is taken as
  // the last line and the loop ends, so a head ending in CRLF would add an empty name.
  std::vector<std::string> names;
  std::size_t line_start = head.find("\r\n");
  while (line_start != std::string::npos) {
    line_start += 2;
    const auto line_end = head.find("\r\n", line_start);
    const std::string line = head.substr(line_start, line_end - line_start);
    names.push_back(line.substr(0, line.find(':')));
    line_start = line_end;
  }
  return names;
}

// Records each message box instead of showing it. The constructor turns silent operation off so
// that boxes are raised at all, and the destructor unregisters the presenter.
class CapturingPresenter : public MsgBoxPresenter {
 public:
  struct Box {
    std::string prompt;
    int buttons;
    std::optional<std::string> title;
  };
  CapturingPresenter() {
    AppMsgBox().SilentOperation(false);
    AppMsgBox().Presenter(this);
  }
  ~CapturingPresenter() override { AppMsgBox().Presenter(nullptr); }
  int Show(std::string_view prompt, int buttons, const std::optional<std::string>& title,
           const std::optional<std::string>&, const std::optional<long>&) override {
    boxes.push_back(Box{std::string(prompt), buttons, title});
    // Answering OK lets the code under test carry on as if the box had been dismissed.
    return kIdOk;
  }
  std::vector<Box> boxes;
};

// The form goes out with the simulator's CA bundle and host mapping. The answer must be a 200 JSON
// object whose first member is access_token.
TEST(HttpTransport, SignInFormReachesTheCloudOverVerifiedTls) {
  HttpSession session(SimSettings());
  const auto response = PostToken(session, "Lab&Pass=1 +x");
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->Status, 200);
  EXPECT_EQ(response->StatusText, "OK");
  EXPECT_NE(response->GetResponseHeader("content-type").value_or("").find("application/json"), std::string::npos);
  JsonReader reader;
  const auto answer = reader.parse(response->ResponseText);
  ASSERT_TRUE(answer.has_value()) << reader.ErrorText();
  EXPECT_EQ(answer->AsObject().At(0).name, "access_token");
}

TEST(HttpTransport, ErrorStatusesComeBackAsAnswers) {
  HttpSession session(SimSettings());
  const auto refused = PostToken(session, "wrong");
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->Status, 400);
  EXPECT_EQ(refused->StatusText, "Bad Request");
  // CFFError splits the error body into its two fields, error and error_description, each held as
  // a code with its description.
  const auto items = CFFError().ParseText(refused->ResponseText);
  ASSERT_EQ(items.size(), 2u) << refused->ResponseText;
  EXPECT_EQ(items[0].Code, "error");
  EXPECT_EQ(items[0].Description, "invalid_grant");
  EXPECT_EQ(items[1].Code, "error_description");
  EXPECT_EQ(items[1].Description, "invalid_username_or_password");

  CWinHttpRequest data(session);
  data.Url = servers->sim.ServiceUrl("vever") + "/api/v4/StandardMeasurements";
  // A data request without a token gets a 401 answer with a WWW-Authenticate header; it is not
  // reported as a failure.
  const auto unauthorized = data.GetResponse();
  ASSERT_TRUE(unauthorized.has_value());
  EXPECT_EQ(unauthorized->Status, 401);
  EXPECT_EQ(unauthorized->StatusText, "Unauthorized");
  EXPECT_TRUE(unauthorized->GetResponseHeader("WWW-Authenticate").has_value());
}

TEST(HttpTransport, FailuresWithoutAnswerAreReportedNotThrown) {
  const int closed_port = ClosedPort();
  const std::string sim_port = std::to_string(servers->sim.Port());
  struct Case {
    const char* name;
    TransportSettings settings;
    std::string url;
    std::vector<CRequestHeader> headers;
    int number;
    std::string description_part;
  };
  // Each variant changes one setting of the working simulator settings: no CA bundle, the raw
  // server's CA, a host name the certificate does not hold, a connect target on the closed port,
  // or a proxy on it.
  TransportSettings no_ca = SimSettings();
  no_ca.ca_bundle.clear();
  TransportSettings other_ca = SimSettings();
  other_ca.ca_bundle = servers->raw_certs.ca_file;
  TransportSettings wrong_name = SimSettings();
  wrong_name.connect_to = "other-host.test:443:127.0.0.1:" + sim_port;
  TransportSettings closed = SimSettings();
  // With the host and port fields left empty, every request is sent to the closed port.
  closed.connect_to = "::127.0.0.1:" + std::to_string(closed_port);
  TransportSettings dead_proxy = SimSettings();
  dead_proxy.proxy_server = "127.0.0.1:" + std::to_string(closed_port);
  const std::vector<Case> cases = {
      {"certificate from an unknown CA", no_ca, TokenUrl(), {}, CURLE_PEER_FAILED_VERIFICATION, "certificate"},
      {"certificate from another CA", other_ca, TokenUrl(), {}, CURLE_PEER_FAILED_VERIFICATION, "certificate"},
      {"host name not in the certificate", wrong_name, "https://other-host.test/", {},
       CURLE_PEER_FAILED_VERIFICATION, "other-host.test"},
      {"closed port", closed, TokenUrl(), {}, CURLE_COULDNT_CONNECT, "onnect"},
      {"configured proxy not reachable", dead_proxy, TokenUrl(), {}, CURLE_COULDNT_CONNECT, "onnect"},
      {"plain http", SimSettings(), "http://vavo-nimbra.test/", {}, CURLE_UNSUPPORTED_PROTOCOL, "http"},
      {"line break in a header value", SimSettings(), TokenUrl(), {{"Authorization", "Bearer x\r\nX-Evil: 1"}},
       CURLE_BAD_FUNCTION_ARGUMENT, "\"Authorization\" holds a line break"},
      {"bad header name", SimSettings(), TokenUrl(), {{"Bad Name", "v"}}, CURLE_BAD_FUNCTION_ARGUMENT,
       "Invalid request header name \"Bad Name\""},
  };
  // Each case gets its own presenter and session, so exactly one box per failure can be counted.
  for (const auto& c : cases) {
    CapturingPresenter presenter;
    HttpSession session(c.settings);
    CWinHttpRequest request(session);
    request.Url = c.url;
    for (const auto& header : c.headers) request.SetRequestHeader(header.key, header.Value);
    EXPECT_FALSE(request.GetResponse().has_value()) << c.name;
    ASSERT_TRUE(request.LastError().has_value()) << c.name;
    EXPECT_EQ(request.LastError()->number, c.number) << c.name << ": " << request.LastError()->description;
    EXPECT_NE(request.LastError()->description.find(c.description_part), std::string::npos)
        << c.name << ": " << request.LastError()->description;
    // In no case does the description repeat the header value that holds the line break.
    EXPECT_EQ(request.LastError()->description.find("Bearer x"), std::string::npos) << c.name;
    ASSERT_EQ(presenter.boxes.size(), 1u) << c.name;
    // The prompt joins the curl error number and the description with CRLF.
    EXPECT_EQ(presenter.boxes[0].prompt, "Error " + std::to_string(c.number) + " occured!\r\n" +
                                             request.LastError()->description)
        << c.name;
    EXPECT_EQ(presenter.boxes[0].buttons, kMbIconStop) << c.name;
    EXPECT_EQ(presenter.boxes[0].title, "WinHTTP Request") << c.name;
  }
}

// Sets proxy variables for the scope of a test and removes them afterwards.
class EnvironmentProxies {
 public:
  explicit EnvironmentProxies(const std::string& proxy) {
    // Both the lower- and upper-case spellings are set, with overwrite on, so whichever one a
    // client reads points at the closed port.
    for (const char* name : kNames) setenv(name, proxy.c_str(), 1);
  }
  ~EnvironmentProxies() {
    // Unsetting also removes any values the host had before the test.
    for (const char* name : kNames) unsetenv(name);
  }

 private:
  static constexpr const char* kNames[] = {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
};

TEST(HttpTransport, WithoutAConfiguredProxyEnvironmentProxiesAreIgnored) {
  // The proxy is a closed port, so the request can only succeed if the session ignores environment
  // proxies when proxy_server is empty.
  EnvironmentProxies proxies("http://127.0.0.1:" + std::to_string(ClosedPort()));
  HttpSession session(SimSettings());
  const auto response = PostToken(session, "Lab&Pass=1 +x");
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->Status, 200);
}

TEST(HttpTransport, SendsHeadersInOrderAndOnlyThoseGiven) {
  HttpSession session(RawSettings());
  CWinHttpRequest get(session);
  get.Url = "https://raw.test/odata/Things?$top=1";
  get.SetRequestHeader("Authorization", "Bearer t0ken");
  get.SetRequestHeader("Accept", "application/json");
  // Setting a name a second time adds another header rather than replacing the first, and a header
  // with an empty value is still sent.
  get.SetRequestHeader("X-Twice", "1");
  get.SetRequestHeader("X-Twice", "2");
  get.SetRequestHeader("X-Empty", "");
  ASSERT_TRUE(get.GetResponse().has_value());

  CWinHttpRequest post(session);
  post.Url = "https://raw.test/connect/token";
  post.Verb = "POST";
  post.body = std::string(5000, 'b');  // large enough that a client might otherwise wait for "100 Continue"
  ASSERT_TRUE(post.GetResponse().has_value());

  CWinHttpRequest typed(session);
  typed.Url = "https://raw.test/upload";
  typed.Verb = "POST";
  typed.body = R"({"a":1})";
  typed.SetRequestHeader("Content-Type", "application/json");
  ASSERT_TRUE(typed.GetResponse().has_value());

  const auto requests = servers->raw.Requests();
  // The raw server keeps requests from other tests too, so the last three are the ones sent here,
  // in order.
  ASSERT_GE(requests.size(), 3u);
  const auto& sent_get = requests[requests.size() - 3];
  const auto& sent_post = requests[requests.size() - 2];
  const auto& sent_typed = requests[requests.size() - 1];

  EXPECT_EQ(sent_get.head.substr(0, sent_get.head.find("\r\n")), "GET /odata/Things?$top=1 HTTP/1.1");
  EXPECT_EQ(HeaderNames(sent_get.head),
            (std::vector<std::string>{"Host", "Authorization", "Accept", "X-Twice", "X-Twice", "X-Empty"}))
      << sent_get.head;
  EXPECT_NE(sent_get.head.find("\r\nX-Twice: 1\r\nX-Twice: 2\r\n"), std::string::npos) << sent_get.head;

  EXPECT_EQ(sent_post.head.substr(0, sent_post.head.find("\r\n")), "POST /connect/token HTTP/1.1");
  // Only Host, Accept and Content-Length go out: there is no Expect header for the 5000-byte body
  // and no Content-Type that was not set.
  EXPECT_EQ(HeaderNames(sent_post.head), (std::vector<std::string>{"Host", "Accept", "Content-Length"}))
      << sent_post.head;
  EXPECT_EQ(sent_post.body, std::string(5000, 'b'));

  EXPECT_NE(sent_typed.head.find("\r\nContent-Type: application/json\r\n"), std::string::npos) << sent_typed.head;
  EXPECT_EQ(sent_typed.body, R"({"a":1})");

  // The GET and the third request use the same connection, so the session reuses it across
  // requests.
  EXPECT_EQ(sent_get.connection, sent_typed.connection) << "one session keeps its connection open";
}

// The token request never follows a redirect: the raw server sees one request, whatever the answer says.
TEST(HttpTransport, TokenRequestsAreNeverRedirected) {
  // Each redirect status is set as the raw server's reply before a new session signs in.
  for (const char* status :
       {"301 Moved Permanently", "302 Found", "307 Temporary Redirect", "308 Permanent Redirect"}) {
    servers->raw.Reply(std::string("HTTP/1.1 ") + status +
                       "\r\nLocation: https://raw.test/other/token\r\nContent-Length: 0\r\n\r\n");
    const std::size_t before = servers->raw.Requests().size();
    HttpSession session(RawSettings());
    CRequestGetAccessToken sign_in(session);
    sign_in.Url = "https://raw.test/connect/token";
    sign_in.username = "user";
    sign_in.password = "Pa55word";
    sign_in.getAccessToken();
    // Exactly one new request shows the Location was not followed. The target is kept in
    // RedirectedTo and reported as one "redirect" error that quotes it.
    EXPECT_EQ(servers->raw.Requests().size(), before + 1) << status;
    EXPECT_FALSE(sign_in.IsSuccessful) << status;
    EXPECT_EQ(sign_in.RedirectedTo, "https://raw.test/other/token") << status;
    ASSERT_EQ(sign_in.FFErrors.size(), 1u) << status;
    EXPECT_EQ(sign_in.FFErrors[0].Code, "redirect");
    EXPECT_NE(sign_in.FFErrors[0].Description.find("'https://raw.test/other/token'"), std::string::npos);
  }
}

// Whether the answer announces its size or streams it in chunks, a body beyond the limit ends the request
// with an error naming it; a body at the limit is read.
TEST(HttpTransport, AnswerBodiesAreCappedByTheSetting) {
  // 3000 bytes is above the 2048-byte limit of the first request and exactly at the 3000-byte
  // limit of the second.
  const std::string body(3000, 'x');
  struct Case {
    const char* name;
    std::string reply;
  };
  // Chunk sizes are hexadecimal: 400 is 1024 and 3B8 is 952, so 1024 + 1024 + 952 give the same
  // 3000 bytes of x as the Content-Length case.
  const std::vector<Case> cases = {
      {"with a length", "HTTP/1.1 200 OK\r\nContent-Length: 3000\r\n\r\n" + body},
      {"in chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n400\r\n" + body.substr(0, 1024) +
                        "\r\n400\r\n" + body.substr(0, 1024) + "\r\n3B8\r\n" + body.substr(0, 952) +
                        "\r\n0\r\n\r\n"},
  };
  for (const Case& c : cases) {
    // One reply serves both requests of the case, since the raw server keeps sending the last
    // reply set.
    servers->raw.Reply(c.reply);
    TransportSettings settings = RawSettings();
    settings.max_answer_bytes = 2048;
    HttpSession session(settings);
    CWinHttpRequest request(session);
    request.Url = "https://raw.test/big?x=1";
    EXPECT_FALSE(request.GetResponse().has_value()) << c.name;
    ASSERT_TRUE(request.LastError().has_value()) << c.name;
    // The message names the verb, the full URL with its query, the limit, and the setting behind
    // that limit.
    EXPECT_EQ(request.LastError()->description,
              "The answer to GET https://raw.test/big?x=1 is larger than 2048 bytes, the limit that "
              "K27305\\MAX_ANSWER_BYTES sets; it was not read")
        << c.name;

    settings.max_answer_bytes = 3000;
    HttpSession roomy(settings);
    CWinHttpRequest at_limit(roomy);
    at_limit.Url = "https://raw.test/big";
    const std::optional<CWinHttpResponse> answer = at_limit.GetResponse();
    ASSERT_TRUE(answer.has_value()) << c.name;
    EXPECT_EQ(answer->ResponseText, body) << c.name;
  }
}

TEST(HttpTransport, ReadsStatusReasonHeadersAndBody) {
  // The literal is split after the two escapes because C is a hex digit and would otherwise join
  // the escape. The body is 2 + 1 + 2 + 6 = 11 bytes, matching Content-Length.
  servers->raw.Reply("HTTP/1.1 418 I'm a teapot\r\nX-One: a\r\nx-two:  b \r\nContent-Length: 11\r\n\r\n\xC2\xB0" "C\r\nline 2");
  HttpSession session(RawSettings());
  CWinHttpRequest request(session);
  request.Url = "https://raw.test/";
  const auto response = request.GetResponse();
  // Resets the canned reply as soon as the request has been served, so later users of the raw
  // server get a plain 200.
  servers->raw.Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->Status, 418);
  EXPECT_EQ(response->StatusText, "I'm a teapot");
  EXPECT_EQ(response->ResponseText, "\xC2\xB0" "C\r\nline 2");
  // Header lookup ignores case, and x-two's value has its surrounding spaces trimmed.
  EXPECT_EQ(response->GetResponseHeader("x-one"), "a");
  EXPECT_EQ(response->GetResponseHeader("X-Two"), "b");
  EXPECT_FALSE(response->GetResponseHeader("X-Three").has_value());
}

TEST(HttpTransport, TraceAtFullVerbosityHoldsNoSecret) {
  TempFolder log_folder("http-trace");
  // The shared application log writes to a temporary folder with buffer length 1 at verbosity 9.
  // It is closed and switched off below so later tests write nothing.
  QENLoggerTXT& log = AppLog();
  log.LogPath(log_folder.Path());
  log.BufferLength(1);
  log.Verbosity(9);
  log.Enabled(true);
  {
    // The request and session end with this block, before the log is closed.
    HttpSession session(SimSettings());
    CWinHttpRequest request(session);
    request.Url = TokenUrl();
    request.Verb = "POST";
    request.body = TokenForm("Lab&Pass=1 +x");
    request.SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    request.SetRequestHeader("Authorization", "Bearer very-secret-token");
    ASSERT_TRUE(request.GetResponse().has_value());
  }
  log.closeLog();
  log.Enabled(false);
  log.Verbosity(0);
  std::string written;
  // Every file under the log folder is read, whatever names the logger gave them.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(log_folder.Path())) {
    if (entry.is_regular_file()) written += testing::ReadWholeFile(entry.path().string());
  }
  EXPECT_NE(written.find("HTTP POST " + TokenUrl()), std::string::npos) << written;
  // The bearer token appears masked as *** in the traced headers.
  EXPECT_NE(written.find("Authorization: ***"), std::string::npos) << written;
  EXPECT_NE(written.find("HTTP 200 OK"), std::string::npos) << written;
  // Neither the token, the password in raw or form-encoded form, nor the start of the client
  // secret may appear anywhere in the log.
  for (const std::string secret : {"very-secret-token", "Lab%26Pass", "Lab&Pass", "5C81D2A0"}) {
    EXPECT_EQ(written.find(secret), std::string::npos) << secret << " in " << written;
  }
}

}  // namespace
}  // namespace k27305
