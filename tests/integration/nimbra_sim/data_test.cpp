/*
 * Exercises the nimbra-sim tool from outside. One simulator per suite runs over a small generated
 * tenant that it also dumps to CSV, and it is queried over HTTP with a token obtained once. Its
 * answers are checked against the dump for the measurement window, against an exact text layout
 * for member order and CR LF line ends, and against expected fragments for each OData query. Fault
 * flags given at start or posted at run time must reach the client as HTTP statuses or transfer
 * errors, and bad command-line options must end with exit code 2 and a message naming the problem.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "sim_client.h"
#include "support/run_program.h"

namespace k27305::testing {
namespace {

struct DumpRow {
  std::string id, lp, modified_utc;
};

// Commas split fields only outside quotes, a doubled quote inside quotes yields one quote, lone
// quotes are dropped and CR is skipped; for example a,"b,""c""" gives {a, b,"c"}. The vector
// starts with one field, so an empty line gives one empty field.
std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

std::vector<DumpRow> ReadDump(const std::string& path) {
  std::ifstream in(path);
  std::vector<DumpRow> rows;
  std::string line;
  // The first line is the header; columns are found by name so the dump may order them freely.
  std::getline(in, line);
  const std::vector<std::string> header = SplitCsv(line);
  const auto column = [&header](const char* name) {
    // A name missing from the header yields header.size(), so the f.at() calls below throw and
    // fail the test rather than read a wrong column.
    return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  const size_t id = column("id"), lp = column("lp"), modified = column("modifiedUtc");
  while (std::getline(in, line)) {
    std::vector<std::string> f = SplitCsv(line);
    rows.push_back({f.at(id), f.at(lp), f.at(modified)});
  }
  return rows;
}

// The values of every "id" member of a standard-measurement answer, in answer order.
std::vector<std::string> IdsOf(const std::string& body) {
  std::vector<std::string> ids;
  // Relies on the exact answer layout: CR LF, four spaces of indent, then the member, so only
  // members at that indent are taken.
  const std::string marker = "\r\n    \"id\": ";
  for (size_t pos = body.find(marker); pos != std::string::npos; pos = body.find(marker, pos + 1)) {
    const size_t start = pos + marker.size();
    // The value runs up to the next comma; searching again from pos + 1 moves past the match just
    // found.
    ids.push_back(body.substr(start, body.find(',', start) - start));
  }
  return ids;
}

class NimbraSimData : public ::testing::Test {
 protected:
  // Get uses the static simulator and token, so this must run before any test; the suite shares
  // one simulator and one sign-in.
  static void SetUpTestSuite() {
    dump_ = new TempFolder("nimbra-sim-dump");
    // Two days of eight readings give 16 readings per parameter, which the window test below
    // multiplies by two locations and three parameters.
    sim_ = new NimbraSim({{"--days", "2", "--readings-per-day", "8", "--parameters-per-location", "3",
                           "--option-parameters", "1", "--note-share", "0.5", "--symbol-share", "0.2",
                           "--dump-tenant", dump_->File("tenant.csv")}});
    token_ = SignIn(*sim_);
  }
  static void TearDownTestSuite() {
    // The simulator is deleted before the folder, so the folder that holds its dump outlives it.
    delete sim_;
    delete dump_;
  }
  static SimAnswer Get(const std::string& service, const std::string& path_and_query) {
    return SimRequest(*sim_, sim_->ServiceUrl(service) + path_and_query, Bearer(token_));
  }
  static inline TempFolder* dump_ = nullptr;
  static inline NimbraSim* sim_ = nullptr;
  static inline std::string token_;
};

TEST_F(NimbraSimData, StandardMeasurementsAnswerExactlyTheInclusiveWindow) {
  std::vector<DumpRow> rows = ReadDump(dump_->File("tenant.csv"));
  ASSERT_EQ(rows.size(), 2u * 3u * 16u) << "two locations, three parameters, 16 readings each";
  std::vector<DumpRow> lp_rows;
  for (const DumpRow& r : rows)
    if (r.lp == "100102") lp_rows.push_back(r);
  std::sort(lp_rows.begin(), lp_rows.end(),
            [](const DumpRow& a, const DumpRow& b) { return a.modified_utc < b.modified_utc; });
  ASSERT_GE(lp_rows.size(), 6u);
  // Taking rows 1 and 4 of the time-sorted rows leaves at least one row before and one after the
  // window, so an answer that treated either bound as exclusive, or ignored the window, would
  // differ. Timestamps are compared as text.
  const std::string begin = lp_rows[1].modified_utc, end = lp_rows[4].modified_utc;
  std::vector<std::string> expected;
  for (const DumpRow& r : lp_rows)
    if (r.modified_utc >= begin && r.modified_utc <= end) expected.push_back(r.id);

  SimAnswer a = Get("vever", "/api/v4/StandardMeasurements?lp=100102&modifiedDateBegin=" + begin +
                                 "&modifiedDateEnd=" + end);
  ASSERT_EQ(a.status, 200) << a.body;
  std::vector<std::string> got = IdsOf(a.body);
  // Both lists are sorted, so only the set of ids is compared and not the answer order.
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected) << "both window bounds are inclusive";
}

TEST_F(NimbraSimData, StandardMeasurementObjectsKeepTheirMemberOrderAndCrLf) {
  SimAnswer a = Get("vever", "/api/v4/StandardMeasurements?lp=100101&modifiedDateBegin=2024-03-09T00:00:00Z"
                             "&modifiedDateEnd=2024-03-09T06:00:00Z");
  ASSERT_EQ(a.status, 200);
  const std::vector<std::string> order = {"\"id\": ", "\"locationParameterId\": ", "\"timeStamp\": ", "\"vf\": ",
                                          "\"v\": ",  "\"vpo\": ",                 "\"wt\": ",        "\"mu\": ",
                                          "\"mt\": ", "\"n\": "};
  size_t pos = 0;
  for (const std::string& member : order) {
    // Each member is searched from just after the previous match, so a member that is missing or
    // out of order fails here.
    const size_t next = a.body.find("\r\n    " + member, pos);
    ASSERT_NE(next, std::string::npos) << member << " missing or out of order in\n" << a.body;
    pos = next + 1;
  }
  // The first LF must directly follow the first CR, and equal counts of LF and CR mean no line
  // ends with a bare LF.
  EXPECT_EQ(a.body.find('\n'), a.body.find("\r\n") + 1) << "lines end with CR LF";
  EXPECT_EQ(std::count(a.body.begin(), a.body.end(), '\n'), std::count(a.body.begin(), a.body.end(), '\r'));
}

TEST_F(NimbraSimData, ODataEndpointsHonourTheirQueries) {
  struct Case {
    const char* name;
    const char* service;
    std::string query;
    long status;
    std::vector<std::string> present, absent;
  };
  // Each case lists fragments that must appear and fragments that must not, so $select and $filter
  // are checked by what the body leaves out as well as by what it holds.
  const std::vector<Case> cases = {
      {"location tree", "ffco", "/odata/v1.0/Locations?&$select=ID,Name,ParentID,SortOrder&$orderby=SortOrder", 200,
       {"\"ID\": 1000,", "\"ParentID\": null,", "\"ParentID\": 1000,"}, {"IsActive", "@odata.context"}},
      {"location parameters expanded", "vever",
       "/odata/v16.1/LocationParameters?&$select=Id,LocationID,ParameterID&$expand=Parameter($select=ID,"
       "i18NKeyName),DisplayUnit($Select=i18NKeyAbbreviation)",
       200, {"\"i18NKeyName\": \"PARAMETERTYPE.PAR2\"", "\"i18NKeyAbbreviation\": \"\\u00b0C\"", "\"DisplayUnit\": null"},
       {"IsActive"}},
      {"active users", "ffse", "/odata/v15.1/Users?$filter=isActive%20eq%20true&$select=id,FirstName,LastName,UserName",
       200, {"\"FirstName\": \"Anna\"", "\"LastName\": \"M\\u00fcller\""}, {"Former"}},
      {"log entries, exclusive bounds", "ffco",
       "/odata/LocationLogEntries?$filter=modifiedOn%20gt%202024-03-09T00:01:00Z%20and%20modifiedOn%20lt%20"
       "2024-03-12T00:00:00Z",
       200, {"\"TimeStamp\": \"2024-03-09T07:00:00-05:00\""}, {"2024-03-08T19:00:00-05:00"}},
      {"translations", "ffco", "/api/v4.0/I18N?modulecsv=FOUNDATION_LIBRARY&lang=en&version=0", 200,
       {"},\"Parameter\":{\"PARAMETERTYPE.PAR1\":\"Parameter 1\"", "},\"ParameterOptionValue\":{\"PAR3_OPT1\":\"Low\""},
       {}},
      {"bench sheets", "ffco", "/odata/v1.0/CustomBenchSheets?&$select=locationId,benchSheetName,template", 200,
       {"\"value\":[{\"locationId\":1000,\"benchSheetName\":\"Daily Sheet\"", "SystemID\\\":\\\"1001\\\""}, {}},
      {"option values", "ffco", "/odata/ParameterOptionValues?api-version=1.0", 200, {"\"I18NKeyName\": \"PAR3_OPT2\""},
       {}},
      {"unknown property", "vever", "/odata/v16.1/LocationParameters?$select=Nope", 400, {"Nope"}, {}},
      {"unsupported filter", "vever", "/odata/v16.1/Measurements?$filter=Value%20ge%201", 400, {"value"}, {}},
      {"path on the wrong service", "ffse", "/odata/v1.0/Locations", 404, {}, {}},
  };
  for (const Case& c : cases) {
    SimAnswer a = Get(c.service, c.query);
    EXPECT_EQ(a.status, c.status) << c.name << ": " << a.body;
    for (const std::string& p : c.present) EXPECT_NE(a.body.find(p), std::string::npos) << c.name << ": " << p;
    for (const std::string& p : c.absent) EXPECT_EQ(a.body.find(p), std::string::npos) << c.name << ": " << p;
  }
}

TEST(NimbraSimFaults, InjectedFaultsReachTheClient) {
  NimbraSim sim({{"--fail-status", "/odata/v1.0/Locations=500*1", "--drop", "/odata/v15.1/Users", "--truncated",
                  "/odata/ParameterOptionValues", "--malformed", "/odata/LocationLogEntries"}});
  const std::string token = SignIn(sim);
  auto get = [&](const std::string& service, const std::string& path) {
    return SimRequest(sim, sim.ServiceUrl(service) + path, Bearer(token));
  };
  // The suffix *1 limits the 500 status to the first call, so the second call succeeds.
  EXPECT_EQ(get("ffco", "/odata/v1.0/Locations").status, 500) << "first call fails";
  EXPECT_EQ(get("ffco", "/odata/v1.0/Locations").status, 200) << "the status fault was for one call";
  EXPECT_NE(get("ffse", "/odata/v15.1/Users").code, CURLE_OK) << "dropped connection";
  // A truncated answer surfaces as a curl transfer error rather than as an HTTP status.
  EXPECT_EQ(get("ffco", "/odata/ParameterOptionValues?api-version=1.0").code, CURLE_PARTIAL_FILE);
  SimAnswer malformed = get("ffco", "/odata/LocationLogEntries");
  // A malformed answer still has status 200; only its body, an HTML page, is wrong.
  EXPECT_EQ(malformed.status, 200);
  EXPECT_NE(malformed.body.find("<html>"), std::string::npos);

  // The posted body clears the start-up faults and then sets a fault at run time; a command the
  // simulator does not know is refused with 400.
  ASSERT_EQ(SimRequest(sim, sim.ServiceUrl("ffco") + "/_sim/faults", {}, "clear\nfail-first-data-401").status, 200);
  EXPECT_EQ(get("ffse", "/odata/v15.1/Users").status, 401) << "run-time fault";
  EXPECT_EQ(get("ffse", "/odata/v15.1/Users").status, 200) << "only the first data call";
  EXPECT_EQ(SimRequest(sim, sim.ServiceUrl("ffco") + "/_sim/faults", {}, "explode /x").status, 400);
}

TEST(NimbraSimCommandLine, BadOptionsAreNamed) {
  const std::string binary = K27305_BINARY_DIR "/tools/nimbra-sim/nimbra-sim";
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"--plants", "x"}, "option --plants needs a number"},
      {{"--bogus"}, "unknown option --bogus"},
      {{"--locations-per-plant", "0"}, "locations per plant must be 1 to 999"},
      {{"--fail-status", "Locations=500"}, "needs a path starting with /"},
      {{"--tenant", "/nonexistent/tenant.json"}, "cannot read tenant file /nonexistent/tenant.json"},
  };
  for (const Case& c : cases) {
    // Each bad option must exit with code 2 and name the problem on stderr.
    ProgramResult r = RunProgram({binary, c.args, {}, ""});
    EXPECT_EQ(r.exit_code, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // Help exits with code 0 and prints its usage on stdout.
  ProgramResult help = RunProgram({binary, {"--help"}, {}, ""});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("LISTEN <port> <ca-file>"), std::string::npos);
}

}  // namespace
}  // namespace k27305::testing
