#include <gtest/gtest.h>

#include "source/custom_source.h"
#include "source/json_reader.h"
#include "source_test_support.h"
#include "support/custom_source_peer.h"

namespace k27305::testing {
namespace {

struct Wrapper {
  const char* name;
  const char* host;
  const char* path;
  // What an HTTP error gives: the error answer itself, or an empty text and this log line.
  const char* error_line;  // nullptr: the answer is returned unchanged
};

const std::vector<Wrapper>& Wrappers() {
  static const std::vector<Wrapper> wrappers = {
      {"GetTranslations", "ffco", "/api/v4.0/I18N", nullptr},
      {"GetPOV", "ffco", "/odata/ParameterOptionValues", "GetPOV response returned error "},
      {"GetLocations", "ffco", "/odata/v1.0/Locations", "GetLocations response returned error "},
      {"GetCustomBenchSheets", "ffco", "/odata/v1.0/CustomBenchSheets",
       "GetCustomBenchSheets response returned error "},
      {"GetLP", "vever", "/odata/v16.1/LocationParameters", "GetLP response returned error "},
      {"GetStandardMeasurements", "vever", "/api/v4/StandardMeasurements",
       "GetStandardMeasurements response returned error "},
      {"GetOptionValues", "ffco", "/odata/ParameterOptionValues", nullptr},
      {"GetLocLogEntries", "ffco", "/odata/LocationLogEntries", nullptr},
      {"GetUsers", "ffse", "/odata/v15.1/Users", nullptr},
      {"GetMeasurementsOData", "vever", "/odata/v16.1/Measurements",
       "GetMeasurements response returned error "},
      {"GetNotes", "vever", "/odata/v16.1/LocationParameterNotes", nullptr},
      {"GetMeasurementTransactions", "vever", "/odata/v16.1/MeasurementTransactions", nullptr},
  };
  return wrappers;
}

class SourceWrappers : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSimFaults(sim_, "");
    UseTestLog(0);
    source_ = std::make_unique<CustomSource>(*SourceConfig(sim_));
    source_->StartDate(DateTime::FromParts(2024, 3, 1));
    source_->EndDate(DateTime::FromParts(2024, 3, 20, 23, 59, 59));
    CustomSourceTestPeer::AcquireAccessToken(*source_, token_);
    ASSERT_FALSE(token_.empty());
  }

  std::string Call(const Wrapper& wrapper) {
    return CustomSourceTestPeer::Call(*source_, wrapper.name, token_, kSimLpid);
  }

  NimbraSim& sim_ = SharedSim();
  std::unique_ptr<CustomSource> source_;
  std::string token_;
};

TEST_F(SourceWrappers, EachAsksItsServiceAndReturnsTheAnswerWhole) {
  for (const Wrapper& wrapper : Wrappers()) {
    const std::size_t mark = ServedCount(sim_);
    const std::string answer = Call(wrapper);
    const std::vector<ServedRequest> served = ServedRequests(sim_, mark);
    ASSERT_EQ(served.size(), 1u) << wrapper.name;
    EXPECT_EQ(served[0].method, "GET") << wrapper.name;
    EXPECT_EQ(served[0].host, wrapper.host) << wrapper.name;
    EXPECT_EQ(served[0].path, wrapper.path) << wrapper.name;
    EXPECT_EQ(served[0].status, 200) << wrapper.name << " asked " << served[0].query;
    JsonReader reader;
    EXPECT_TRUE(reader.parse(answer).has_value()) << wrapper.name << ": " << reader.ErrorText();
    EXPECT_FALSE(answer.empty()) << wrapper.name;
  }
}

TEST_F(SourceWrappers, HttpErrorsGiveTheAnswerAnEmptyTextOrAFailedReadAndALogLine) {
  for (const int status : {500, 404, 401}) {
    for (const Wrapper& wrapper : Wrappers()) {
      const std::string label = std::string(wrapper.name) + " answered " + std::to_string(status);
      // The two requests that renew the token on 401 have their own test.
      const bool renews = std::string_view(wrapper.name) == "GetLP" ||
                          std::string_view(wrapper.name) == "GetStandardMeasurements";
      if (status == 401 && renews) continue;
      SetSimFaults(sim_, "fail-status " + std::string(wrapper.path) + "=" + std::to_string(status));
      const std::size_t served_mark = ServedCount(sim_);
      const std::size_t log_mark = LogText().size();

      std::string answer;
      bool read_failed = false;
      try {
        answer = Call(wrapper);
      } catch (const CloudRequestError&) {
        read_failed = true;
      }

      const std::string log = LogSince(log_mark);
      const std::vector<ServedRequest> served = ServedRequests(sim_, served_mark);
      ASSERT_EQ(served.size(), 1u) << label << ": no renewal, no repeat";
      EXPECT_EQ(served[0].status, status) << label;
      if (wrapper.error_line == nullptr) {
        if (status != 401) {
          EXPECT_NE(answer.find("Injected failure."), std::string::npos) << label << ": " << answer;
        }
        EXPECT_EQ(log.find("response returned error"), std::string::npos) << label << ": " << log;
      } else {
        // The answers that carry values fail the read, so that it is retried; the others give an empty text.
        EXPECT_EQ(read_failed, renews) << label;
        EXPECT_EQ(answer, "") << label;
        EXPECT_NE(log.find(wrapper.error_line + std::to_string(status) + "\r\n"), std::string::npos)
            << label << ": " << log;
      }
      EXPECT_EQ(log.find("Aquiring new Acess Token"), std::string::npos) << label;
    }
  }
}

TEST_F(SourceWrappers, ThreeRequestsLogTheirAddressAtTheirLevel) {
  struct Case {
    const char* wrapper;
    int level;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"GetStandardMeasurements", 0,
       "Standard Measurement URL: " + sim_.ServiceUrl("vever") +
           "/api/v4/StandardMeasurements?lp=" + kSimLpid +
           "&modifiedDateBegin=" + CustomSourceTestPeer::UtcWindowText(source_->StartDate(), true) +
           "&modifiedDateEnd=" + CustomSourceTestPeer::UtcWindowText(source_->EndDate(), false) + "\r\n"},
      {"GetOptionValues", 9,
       "clsGetParameterOptionValues url:  " + sim_.ServiceUrl("ffco") +
           "/odata/ParameterOptionValues?api-version=1.0\r\n"},
      {"GetPOV", 9,
       "ccGetPOV URL: " + sim_.ServiceUrl("ffco") + "/odata/ParameterOptionValues?api-version=1.0\r\n"},
  };
  for (const Case& c : cases) {
    for (const int verbosity : {c.level, c.level - 1}) {
      if (verbosity < 0) continue;
      UseTestLog(verbosity);
      const std::size_t mark = LogText().size();
      Call(Wrapper{c.wrapper, "", "", nullptr});
      const bool logged = LogSince(mark).find(c.line) != std::string::npos;
      EXPECT_EQ(logged, verbosity >= c.level)
          << c.wrapper << " at verbosity " << verbosity << ": " << LogSince(mark);
    }
  }
}

TEST_F(SourceWrappers, MalformedAnswerIsHandedOverForTheReaderToRefuse) {
  SetSimFaults(sim_, "malformed /odata/v1.0/Locations");
  const std::string answer = CustomSourceTestPeer::Call(*source_, "GetLocations", token_);
  ASSERT_FALSE(answer.empty());
  JsonReader reader;
  EXPECT_FALSE(reader.parse(answer).has_value());
  EXPECT_FALSE(reader.ErrorText().empty());
}

}  // namespace
}  // namespace k27305::testing
