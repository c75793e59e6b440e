/*
 * Checks how the reader fails when no usable answer arrives: a closed port, a certificate from an
 * unknown authority or for another host, a dropped or truncated answer, an answer over the size
 * limit, or an address without a service part. ExpectNoAnswer runs a call and requires a
 * CloudRequestError whose text names the request and says "no answer". A sign-in that fails this
 * way must leave the caller's token unchanged. Once faults are cleared, the same reader must read
 * again.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "source/custom_source.h"
#include "source_test_support.h"
#include "support/custom_source_peer.h"

namespace k27305::testing {
namespace {

// A loopback port that nothing listens on: bound once, then closed.
int ClosedPort() {
  // Binding to port 0 lets the system pick a free loopback port; getsockname reads it back, and
  // closing the socket leaves nothing listening there.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) close(fd);
    // A return of 0 means no port was found, which the test asserts against.
    return 0;
  }
  close(fd);
  return ntohs(address.sin_port);
}

void ExpectNoAnswer(const std::function<void()>& call, const std::string& label, const std::string& names) {
  try {
    call();
    // Reaching this line means the call returned normally, which counts as failure; an exception
    // of another type is not caught here and fails the test through gtest.
    ADD_FAILURE() << label << ": a request without answer must fail";
  } catch (const CloudRequestError& error) {
    EXPECT_NE(std::string(error.what()).find(names), std::string::npos) << label << ": " << error.what();
    EXPECT_NE(std::string(error.what()).find("no answer"), std::string::npos)
        << label << ": " << error.what();
  }
}

TEST(SourceTransportFailure, SignInAndRequestsWithoutAnswerFailCleanly) {
  NimbraSim& sim = SharedSim();
  SetSimFaults(sim, "");
  UseTestLog(0);
  const int closed_port = ClosedPort();
  ASSERT_GT(closed_port, 0);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> settings;
  };
  const std::vector<Case> cases = {
      {"closed port", {{"K27305\\CONNECT_TO", "::127.0.0.1:" + std::to_string(closed_port)}}},
      {"certificate of an unknown authority", {{"K27305\\CA_BUNDLE", ""}}},
      {"certificate for another host",
       {{"K27305\\NIMBRA_URL", "https://acme-elsewhere.test"}, {"K27305\\CONNECT_TO", sim.ConnectTo()}}},
  };
  for (const Case& c : cases) {
    CustomSource source(*SourceConfig(sim, c.settings));
    // The token must stay "kept": a sign-in without an answer throws before touching it, unlike a
    // refused sign-in, which empties it.
    std::string token = "kept";
    ExpectNoAnswer([&] { CustomSourceTestPeer::AcquireAccessToken(source, token); }, c.name,
                   "Sign-in to https://");
    EXPECT_EQ(token, "kept") << c.name << ": a sign-in without answer leaves the token alone";
    ExpectNoAnswer([&] { CustomSourceTestPeer::Call(source, "GetLocations", token); }, c.name,
                   "GetLocations: ");
    ExpectNoAnswer([&] { CustomSourceTestPeer::Call(source, "GetStandardMeasurements", token, kSimLpid); },
                   c.name, "GetStandardMeasurements: ");
  }
}

TEST(SourceTransportFailure, AnswerCutOffOrDroppedIsNoAnswer) {
  NimbraSim& sim = SharedSim();
  UseTestLog(0);
  CustomSource source(*SourceConfig(sim));
  std::string token;
  CustomSourceTestPeer::AcquireAccessToken(source, token);
  ASSERT_FALSE(token.empty());
  // These rules make the simulator drop the connection or cut the answer short on the locations
  // path.
  for (const char* fault : {"drop /odata/v1.0/Locations", "truncated /odata/v1.0/Locations"}) {
    SetSimFaults(sim, fault);
    ExpectNoAnswer([&] { CustomSourceTestPeer::Call(source, "GetLocations", token); }, fault,
                   "GetLocations: ");
  }
  SetSimFaults(sim, "");
  // The same reader and token work again once the faults are cleared, so a failed request must
  // leave the connection usable.
  EXPECT_FALSE(CustomSourceTestPeer::Call(source, "GetLocations", token).empty())
      << "the reader's connection must recover after a failed request";
}

// An answer larger than the setting allows is refused with an error naming the request and the limit,
// instead of growing in memory; a generous limit reads the same answers.
TEST(SourceTransportFailure, AnswerBeyondTheSizeLimitIsRefusedNamingTheRequest) {
  NimbraSim& sim = SharedSim();
  SetSimFaults(sim, "");
  UseTestLog(0);
  // A 256-byte limit fits the token answer but not the measurements answer; the reader without the
  // override shows the same request reads fine.
  CustomSource source(*SourceConfig(sim, {{"K27305\\MAX_ANSWER_BYTES", "256"}}));
  CustomSource generous(*SourceConfig(sim));
  for (CustomSource* reader : {&source, &generous}) {
    reader->StartDate(DateTime::FromParts(2024, 3, 1));
    reader->EndDate(DateTime::FromParts(2024, 3, 20));
  }
  std::string token;
  CustomSourceTestPeer::AcquireAccessToken(source, token);
  ASSERT_FALSE(token.empty()) << "a token answer is below 256 bytes";
  try {
    CustomSourceTestPeer::Call(source, "GetStandardMeasurements", token, kSimLpid);
    ADD_FAILURE() << "an answer beyond the limit was read";
  } catch (const CloudRequestError& error) {
    const std::string text = error.what();
    EXPECT_NE(text.find("GetStandardMeasurements: "), std::string::npos) << text;
    EXPECT_NE(text.find("The answer to GET " + sim.ServiceUrl("vever") +
                        "/api/v4/StandardMeasurements?lp=" + kSimLpid + "&"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("is larger than 256 bytes, the limit that K27305\\MAX_ANSWER_BYTES sets"),
              std::string::npos)
        << text;
  }
  // The generous reader's answer exceeding 256 bytes shows that the limit, not the data, caused
  // the refusal.
  EXPECT_GT(CustomSourceTestPeer::Call(generous, "GetStandardMeasurements", token, kSimLpid).size(), 256u);
}

TEST(SourceTransportFailure, AddressWithoutServicePartStopsBeforeAnyRequest) {
  NimbraSim& sim = SharedSim();
  SetSimFaults(sim, "");
  CustomSource source(*SourceConfig(sim, {{"K27305\\NIMBRA_URL", "https://nimbra.test/tenant-a"}}));
  const std::size_t mark = ServedCount(sim);
  std::string token;
  // Both the sign-in and the data request are expected to reject the address with
  // invalid_argument.
  EXPECT_THROW(CustomSourceTestPeer::AcquireAccessToken(source, token), std::invalid_argument);
  EXPECT_THROW(CustomSourceTestPeer::Call(source, "GetLocations", token), std::invalid_argument);
  // An unchanged count shows that the address is refused before any request reaches the simulator.
  EXPECT_EQ(ServedCount(sim), mark);
}

}  // namespace
}  // namespace k27305::testing
