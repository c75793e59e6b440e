/*
 * Tests the reader's signed-in data requests against the simulator. A 401 on GetLP or
 * GetStandardMeasurements is expected to trigger one new sign-in and one repeat. A second 401, or
 * any other failing status, makes the call throw. Time windows must go out as UTC in each
 * request's format across daylight-saving changes, and query values must be percent-encoded. The
 * SignedInSource fixture builds a fresh reader per test with a March window, and its Call helper
 * passes kSimLpid and the caller's token by reference, so renewals write back into it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

#include "source/custom_source.h"
#include "source_test_support.h"
#include "support/custom_source_peer.h"

namespace k27305::testing {
namespace {

// Each wrapper expected to renew its token on a 401, with the path the simulator logs for its
// request.
struct Renewing {
  const char* wrapper;
  const char* path;
};
const std::vector<Renewing> kRenewing = {
    {"GetLP", "/odata/v16.1/LocationParameters"},
    {"GetStandardMeasurements", "/api/v4/StandardMeasurements"},
};

// Sets the process's time zone for one test and restores the previous one.
class ZoneForTest {
 public:
  // The previous TZ is saved before it is overwritten, and tzset makes the C library reread it so
  // local-time conversions use the new zone at once.
  explicit ZoneForTest(const char* zone) {
    const char* old = std::getenv("TZ");
    if (old != nullptr) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneForTest() {
    // A TZ that was unset at the start is restored as unset rather than as an empty string.
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

class SignedInSource : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSimFaults(sim_, "");
    UseTestLog(0);
    source_ = std::make_unique<CustomSource>(*SourceConfig(sim_));
    source_->StartDate(DateTime::FromParts(2024, 3, 1));
    source_->EndDate(DateTime::FromParts(2024, 3, 20));
  }
  std::string SignIn() {
    std::string token;
    CustomSourceTestPeer::AcquireAccessToken(*source_, token);
    return token;
  }
  std::string Call(const char* wrapper, std::string& token) {
    return CustomSourceTestPeer::Call(*source_, wrapper, token, kSimLpid);
  }

  // Every fixture shares the one simulator; SetUp clears its faults so rules left by another test
  // do not apply.
  NimbraSim& sim_ = SharedSim();
  std::unique_ptr<CustomSource> source_;
};

TEST_F(SignedInSource, ExpiredTokenIsRenewedOnceAndTheRequestRepeated) {
  for (const Renewing& r : kRenewing) {
    std::string token = SignIn();
    const std::string old_token = token;
    // After expiry the old token is refused, so the first request gets a 401.
    ExpireSimTokens(sim_);
    const std::size_t served_mark = ServedCount(sim_);
    const std::size_t log_mark = LogText().size();

    const std::string answer = Call(r.wrapper, token);

    EXPECT_FALSE(answer.empty()) << r.wrapper;
    EXPECT_NE(token, old_token) << r.wrapper << ": the caller's token must be replaced";
    const std::vector<ServedRequest> served = ServedRequests(sim_, served_mark);
    // The three requests are the refused one, the POST sign-in, and the repeat with the same query
    // and the new token.
    ASSERT_EQ(served.size(), 3u) << r.wrapper << ": one refused request, one sign-in, one repeat";
    EXPECT_EQ(served[0].path, r.path) << r.wrapper;
    EXPECT_EQ(served[0].status, 401) << r.wrapper;
    EXPECT_EQ(served[1].method, "POST") << r.wrapper;
    EXPECT_EQ(served[1].status, 200) << r.wrapper;
    EXPECT_EQ(served[2].path, r.path) << r.wrapper;
    EXPECT_EQ(served[2].query, served[0].query) << r.wrapper;
    EXPECT_EQ(served[2].status, 200) << r.wrapper;
    EXPECT_GT(served[2].token_seq, 0) << r.wrapper;
    const std::string log = LogSince(log_mark);
    EXPECT_NE(log.find(std::string(r.wrapper) + " response returned error 401\r\n"), std::string::npos)
        << log;
    // The log must show both the 401 and the renewal line; entries end in CRLF.
    EXPECT_NE(log.find(std::string(r.wrapper) + " - Aquiring new Acess Token\r\n"), std::string::npos) << log;

    // The renewed token serves the next request without another sign-in.
    const std::size_t next_mark = ServedCount(sim_);
    // A second call with the renewed token is served alone, proving that the token written back to
    // the caller is the new one.
    EXPECT_FALSE(Call(r.wrapper, token).empty()) << r.wrapper;
    EXPECT_EQ(ServedRequests(sim_, next_mark).size(), 1u) << r.wrapper;
  }
}

TEST_F(SignedInSource, SecondRefusalFailsTheRead) {
  for (const Renewing& r : kRenewing) {
    std::string token = SignIn();
    // Every request to this path now answers 401, the repeat after the fresh sign-in included.
    SetSimFaults(sim_, "fail-status " + std::string(r.path) + "=401");
    const std::size_t served_mark = ServedCount(sim_);
    const std::size_t log_mark = LogText().size();

    EXPECT_THROW(Call(r.wrapper, token), CloudRequestError) << r.wrapper;

    const std::vector<ServedRequest> served = ServedRequests(sim_, served_mark);
    // The renewal happens only once: after the second 401 there is no further sign-in, so three
    // requests is the ceiling.
    ASSERT_EQ(served.size(), 3u) << r.wrapper << ": exactly one new token and one repeat";
    EXPECT_EQ(served[0].status, 401) << r.wrapper;
    EXPECT_EQ(served[1].method, "POST") << r.wrapper;
    EXPECT_EQ(served[2].status, 401) << r.wrapper;
    const std::string log = LogSince(log_mark);
    const std::string error_line = std::string(r.wrapper) + " response returned error 401\r\n";
    const auto first = log.find(error_line);
    ASSERT_NE(first, std::string::npos) << log;
    // Searching again from just past the first match finds the second error line, so both refusals
    // are shown to be logged.
    EXPECT_NE(log.find(error_line, first + 1), std::string::npos) << "both refusals are logged: " << log;
    SetSimFaults(sim_, "");
  }
}

TEST_F(SignedInSource, OtherStatusesAreNotRetried) {
  for (const Renewing& r : kRenewing) {
    std::string token = SignIn();
    // A 403 is not taken as an expired token: one request and a throw, with no sign-in.
    SetSimFaults(sim_, "fail-status " + std::string(r.path) + "=403");
    const std::size_t served_mark = ServedCount(sim_);
    EXPECT_THROW(Call(r.wrapper, token), CloudRequestError) << r.wrapper;
    EXPECT_EQ(ServedRequests(sim_, served_mark).size(), 1u) << r.wrapper;
    SetSimFaults(sim_, "");
  }
}

TEST_F(SignedInSource, WindowIsSentAsUtcAcrossDaylightSavingChanges) {
  // With Europe/Berlin as local time, the windows below cross the March and October clock changes
  // and a year end.
  const ZoneForTest berlin("Europe/Berlin");
  struct Case {
    const char* name;
    DateTime start;
    DateTime end;
    const char* measurement_query;  // start with whole minutes
    const char* log_entry_filter;   // seconds kept, bounds excluded
  };
  // In the first case, 01:30:15 local on 31 March is before the clocks go forward, so at UTC+1 it
  // is 00:30:15Z, cut to whole minutes as 00:30:00Z; 03:30:45 is after the change, so at UTC+2 it
  // is 01:30:45Z. In October, 23:59:59 on the 26th is summer time (21:59:59Z) and 04:00:07 on the
  // 27th is winter time (03:00:07Z).
  const std::vector<Case> cases = {
      {"clocks go forward inside the window", DateTime::FromParts(2024, 3, 31, 1, 30, 15),
       DateTime::FromParts(2024, 3, 31, 3, 30, 45),
       "lp=100101&modifiedDateBegin=2024-03-31T00:30:00Z&modifiedDateEnd=2024-03-31T01:30:45Z",
       "$filter=modifiedOn gt 2024-03-31T00:30:15Z and modifiedOn lt 2024-03-31T01:30:45Z"},
      {"clocks go back inside the window", DateTime::FromParts(2024, 10, 26, 23, 59, 59),
       DateTime::FromParts(2024, 10, 27, 4, 0, 7),
       "lp=100101&modifiedDateBegin=2024-10-26T21:59:00Z&modifiedDateEnd=2024-10-27T03:00:07Z",
       "$filter=modifiedOn gt 2024-10-26T21:59:59Z and modifiedOn lt 2024-10-27T03:00:07Z"},
      {"window over a year end", DateTime::FromParts(2024, 1, 1, 0, 20, 0),
       DateTime::FromParts(2024, 1, 1, 0, 59, 59),
       "lp=100101&modifiedDateBegin=2023-12-31T23:20:00Z&modifiedDateEnd=2023-12-31T23:59:59Z",
       "$filter=modifiedOn gt 2023-12-31T23:20:00Z and modifiedOn lt 2023-12-31T23:59:59Z"},
  };
  std::string token = SignIn();
  for (const Case& c : cases) {
    source_->StartDate(c.start);
    source_->EndDate(c.end);
    const std::size_t mark = ServedCount(sim_);
    // The answers are ignored; only the queries the simulator served are compared.
    Call("GetStandardMeasurements", token);
    Call("GetLocLogEntries", token);
    const std::vector<ServedRequest> served = ServedRequests(sim_, mark);
    ASSERT_EQ(served.size(), 2u) << c.name;
    EXPECT_EQ(served[0].query, c.measurement_query) << c.name;
    EXPECT_EQ(served[0].status, 200) << c.name;
    EXPECT_EQ(served[1].query, c.log_entry_filter) << c.name;
    EXPECT_EQ(served[1].status, 200) << c.name;
  }
}

// A value of the query cannot end its parameter, add one or change its meaning: the location-parameter id
// arrives whole, and the stand-in refuses it as the one id it is not.
TEST_F(SignedInSource, QueryValuesArePercentEncoded) {
  std::string token = SignIn();
  const std::size_t mark = ServedCount(sim_);
  // The characters &, =, #, blank, + and % would each split or change the query if sent raw; the
  // expected prefix shows them encoded, except the blank, which ServedRequests decodes back from
  // %20.
  const std::string lpid = "100101&lp=100102#x y+z%";
  EXPECT_THROW(CustomSourceTestPeer::Call(*source_, "GetStandardMeasurements", token, lpid),
               CloudRequestError);
  const std::vector<ServedRequest> served = ServedRequests(sim_, mark);
  ASSERT_EQ(served.size(), 1u);
  // The whole value reaches the simulator as one lp, which it answers with 400, so the call
  // throws.
  EXPECT_EQ(served[0].status, 400);
  EXPECT_EQ(served[0].query.rfind("lp=100101%26lp%3D100102%23x y%2Bz%25&modifiedDateBegin=", 0), 0u)
      << served[0].query;
}

TEST_F(SignedInSource, InclusiveWindowFiltersKeepTheSeconds) {
  source_->StartDate(DateTime::FromParts(2024, 3, 5, 8, 15, 42));
  source_->EndDate(DateTime::FromParts(2024, 3, 6, 8, 15, 43));
  // With false, UtcWindowText yields text that keeps the seconds (here ending in 42Z); these texts
  // are the expected ge and le bounds.
  const std::string start = CustomSourceTestPeer::UtcWindowText(source_->StartDate(), false);
  const std::string end = CustomSourceTestPeer::UtcWindowText(source_->EndDate(), false);
  ASSERT_EQ(start.substr(start.size() - 3), "42Z");
  struct Case {
    const char* wrapper;
    const char* path;
  };
  const std::vector<Case> cases = {
      {"GetMeasurementsOData", "/odata/v16.1/Measurements"},
      {"GetNotes", "/odata/v16.1/LocationParameterNotes"},
      {"GetMeasurementTransactions", "/odata/v16.1/MeasurementTransactions"},
  };
  std::string token = SignIn();
  for (const Case& c : cases) {
    const std::size_t mark = ServedCount(sim_);
    Call(c.wrapper, token);
    const std::vector<ServedRequest> served = ServedRequests(sim_, mark);
    ASSERT_EQ(served.size(), 1u) << c.wrapper;
    EXPECT_EQ(served[0].path, c.path) << c.wrapper;
    EXPECT_EQ(served[0].status, 200) << c.wrapper;
    // These OData wrappers use inclusive ge and le bounds with seconds, unlike the exclusive gt
    // and lt of the log-entry filter.
    EXPECT_EQ(served[0].query.rfind(
                  "$filter=ModifiedOn ge " + start + " and ModifiedOn le " + end + "&$select=", 0),
              0u)
        << c.wrapper << ": " << served[0].query;
  }
}

}  // namespace
}  // namespace k27305::testing
