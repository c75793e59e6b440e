/*
 * Pins the exact wire format of the spreadsheet upload. That covers the multipart body around the
 * CSV text, the address built from a base URL and a plant id, file facts taken from a path and its
 * content, and the summary kept from the service's JSON reply. It also covers the discovery steps
 * that pull the tenant, the operation type and the plant list out of JSON answers. The Json helper
 * parses literal text so those discovery functions are fed the shapes the tests spell out.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "csv/c_request_upload_file_csv.h"
#include "csv/plant_discovery.h"
#include "csv/spreadsheet_upload.h"
#include "source/json_reader.h"

namespace k27305 {
namespace {

// Throws with the reader's error text when a literal is not JSON, so a broken literal fails the
// test instead of passing along an empty value.
JsonValue Json(std::string_view text) {
  JsonReader reader;
  std::optional<JsonValue> value = reader.parse(text);
  if (!value) throw std::runtime_error(reader.ErrorText());
  return *value;
}

// The body is one form-data part named file, carrying the given file name and content type
// text/csv, then a blank line, the content unchanged and the closing boundary. The boundary is the
// same string each time, so the whole expected text can be written out.
TEST(UploadBody, IsTheMultipartFormOfTheFile) {
  EXPECT_EQ(UploadBody("out.csv", "\"a\"\r\n\"b\"\r\n"),
            "--9ecf96a4-c8bb-7727-08d0-dbe4ac37f754\r\n"
            "Content-Disposition: form-data; name=\"file\"; filename=\"out.csv\"\r\n"
            "Content-Type: text/csv\r\n"
            "\r\n"
            "\"a\"\r\n\"b\"\r\n"
            "\r\n--9ecf96a4-c8bb-7727-08d0-dbe4ac37f754--\r\n");
}

// A file name cannot end its quotes or the part header: the part stays one file part with its content.
TEST(UploadBody, FileNameCannotBreakThePartHeader) {
  struct Case {
    const char* name;
    const char* shown;
  };
  // Double quotes, CR and LF in a name are percent-encoded as %22, %0D and %0A. Other characters,
  // including non-ASCII letters, pass through unchanged.
  const Case cases[] = {
      {"plain.csv", "plain.csv"},
      {"a\"b.csv", "a%22b.csv"},
      {"x.csv\"; name=\"other", "x.csv%22; name=%22other"},
      {"evil.csv\r\nContent-Type: text/html\r\n\r\n<b>",
       "evil.csv%0D%0AContent-Type: text/html%0D%0A%0D%0A<b>"},
      {"Müller ä.csv", "Müller ä.csv"},
  };
  for (const Case& c : cases) {
    const std::string body = UploadBody(c.name, "data");
    // The full part header with the encoded name must appear as one piece, followed directly by
    // the content.
    const std::string header_line = "Content-Disposition: form-data; name=\"file\"; filename=\"" +
                                    std::string(c.shown) + "\"\r\nContent-Type: text/csv\r\n\r\ndata\r\n";
    EXPECT_NE(body.find(header_line), std::string::npos) << c.name << "\n" << body;
    // One line break per header line and the blank line: nothing from the name.
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 6) << c.name;
  }
}

TEST(UploadAddress, GoesToPort443OfTheHostWithThePlantAsOnePathSegment) {
  struct Case {
    const char* base;
    const char* plant;
    const char* expected;
  };
  // Any port in the base is dropped. The plant id is percent-encoded, so slashes, '?', '=' and
  // even a bare '..' stay inside the one segment between spreadsheet/v1/ and /importfile.
  const Case cases[] = {
      {"https://api-nimbra.test", "P-1", "https://api-nimbra.test/operations/spreadsheet/v1/P-1/importfile"},
      {"https://api-nimbra.test:8443", "P1",
       "https://api-nimbra.test/operations/spreadsheet/v1/P1/importfile"},
      {"https://api-nimbra.test", "../admin?x=1",
       "https://api-nimbra.test/operations/spreadsheet/v1/..%2Fadmin%3Fx%3D1/importfile"},
      {"https://api-nimbra.test", "..",
       "https://api-nimbra.test/operations/spreadsheet/v1/%2E%2E/importfile"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UploadAddress(c.base, c.plant), c.expected) << c.base << " " << c.plant;
}

// The name is whatever follows the last '/' or '\\'. The row count is the number of line ends
// minus one for the header: three CRLFs give 2, and 'h\r\na\r\nb' has two and gives 1.
TEST(UploadFileFacts, NameAfterTheLastSeparatorAndRowsFromLineEnds) {
  EXPECT_EQ(UploadFileName("/data/out/Results.csv"), "Results.csv");
  EXPECT_EQ(UploadFileName("C:\\out\\Results.csv"), "Results.csv");
  EXPECT_EQ(UploadFileName("Results.csv"), "Results.csv");
  EXPECT_EQ(UploadRowCount("h\r\na\r\nb\r\n"), 2);
  EXPECT_EQ(UploadRowCount("h\r\na\r\nb"), 1);
  EXPECT_EQ(UploadRowCount("h\r\n"), 0);
}

TEST(UploadResponseSummary, KeepsImportedRecordsAndMatchedTags) {
  struct Case {
    const char* response;
    const char* expected;
  };
  // Only the ImportedRecords and MatchedTags items are kept, as one Key=Value line each ending in
  // CRLF, whether the value is a JSON string or a number. A reply without items, text that is not
  // JSON and an empty reply all give an empty summary.
  const Case cases[] = {
      {R"({"items":[{"keyValues":{"Key":"UploadId","Value":"u1"}},)"
       R"({"keyValues":{"Key":"ImportedRecords","Value":"12","Type":"Int32"}},)"
       R"({"keyValues":{"Key":"MatchedTags","Value":3,"Type":"Int32"}}]})",
       "ImportedRecords=12\r\nMatchedTags=3\r\n"},
      {R"({"result":"done"})", ""},
      {"not json", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UploadResponseSummary(c.response), c.expected) << c.response;
}

TEST(PlantDiscoveryAnswers, GiveTheTenantTheOperationTypeAndThePlants) {
  // The tenant id comes from the user whose userName matches, taking the first tenant trimmed of
  // spaces. The answer may be a single user object or an array of users, and an empty tenant list
  // gives an empty id.
  const JsonValue user = Json(
      R"({"id":"u7","userName":"upload.user@acme.test","tenants":[{"id":" t-42 ","name":"Acme"},{"id":"t-9"}]})");
  EXPECT_EQ(TenantIdOf(user, "upload.user@acme.test"), "t-42");
  const JsonValue users = Json(R"([{"userName":"other@acme.test","tenants":[{"id":"t-1"}]},)"
                               R"({"userName":"upload.user@acme.test","tenants":[{"id":"t-2"}]}])");
  EXPECT_EQ(TenantIdOf(users, "upload.user@acme.test"), "t-2");
  EXPECT_EQ(TenantIdOf(Json(R"({"userName":"x","tenants":[]})"), "x"), "");

  // The operation type is the item whose description is OPERATION; when there is none, the id is
  // empty.
  const JsonValue types = Json(R"({"result":{"items":[{"id":"ty1","name":"Site","description":"SITE"},)"
                               R"({"id":"ty2","name":"Plant","description":"OPERATION"}]},"success":true})");
  EXPECT_EQ(OperationTypeIdOf(types), "ty2");
  EXPECT_EQ(OperationTypeIdOf(Json(R"({"result":{"items":[{"id":"ty1","description":"SITE"}]}})")), "");

  // AddPlants appends names and ids to parallel vectors. A plant without twinReferenceId keeps its
  // slot with an empty id, so the two lists stay aligned by index.
  PlantDiscovery discovery;
  AddPlants(
      Json(R"({"items":[{"twinReferenceId":"r1","name":"Plant 1"},{"name":"Plant 2"}],"totalCount":2})"),
      discovery);
  EXPECT_EQ(discovery.plant_names, (std::vector<std::string>{"Plant 1", "Plant 2"}));
  EXPECT_EQ(discovery.plant_ids, (std::vector<std::string>{"r1", ""}));
}

}  // namespace
}  // namespace k27305
