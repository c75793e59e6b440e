/*
 * Exercises discovery, sign-in and file upload against the shared simulator by calling the library
 * directly. SetUp clears faults, opens a test log, routes activity lines into activity_ and writes
 * a three-row file. Upload signs in and uploads within one HttpSession; it returns "" on success
 * and "Error" otherwise. The tests check the message boxes, the activity lines, LastUploadResults
 * and the simulator's copy and request log.
 */
#include <gtest/gtest.h>

#include "csv/plant_discovery.h"
#include "csv/sign_in_for_upload.h"
#include "csv/spreadsheet_upload.h"
#include "csv_test_support.h"
#include "log/log_activity.h"
#include "support/recorded_boxes.h"
#include "support/temp_folder.h"

namespace k27305::testing {
namespace {

// The three data rows are a plain number, a "<0.50" value and a value with doubled quotes; the
// uploaded copy must match them byte for byte.
const std::string kFileContent =
    "\"StartTime\",\"StopTime\",\"SampleLocation\",\"Analyte\",\"Value\"\r\n"
    "\"2024/3/9 0:00\",\"2024/3/9 0:00\",\"Plant 1\\Loc 1.1\",\"Parameter 1\",\"47.46\"\r\n"
    "\"2024/3/9 6:00\",\"2024/3/9 6:00\",\"Plant 1\\Loc 1.1\",\"Parameter 1\",\"<0.50\"\r\n"
    "\"2024/3/9 6:00\",\"2024/3/9 6:00\",\"Plant 1\\Loc 1.2\",\"Parameter 2\",\"Brown \"\"muddy\"\"\"\r\n";

class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSimFaults(sim_, "");
    UseTestLog(folder_.Path());
    SetActivitySink(&activity_);
    WriteWholeFile(file_, kFileContent);
  }
  // The sink is unset because activity_ is destroyed with the fixture.
  void TearDown() override { SetActivitySink(nullptr); }

  // The plants the upload account sees.
  PlantDiscovery Discover() {
    HttpSession session(UploadTransport(SimUploadSettings(sim_)));
    return DiscoverPlants(SimUploadSettings(sim_), session);
  }
  std::string Upload(const UploadSettings& settings) {
    HttpSession session(UploadTransport(settings));
    // The token from sign-in authorises UploadFile on the same session.
    const std::string token = SignInForUpload(settings, session, false);
    return UploadFile(token, settings.plant_id, file_, settings, session);
  }
  std::string FirstPlantId() {
    const PlantDiscovery discovery = Discover();
    // Throwing gives a clear failure instead of reading an empty vector.
    if (discovery.plant_ids.empty()) throw std::runtime_error("the simulator offers no plant");
    return discovery.plant_ids.front();
  }
  bool Logged(const std::string& text) const {
    for (const std::string& line : activity_.Lines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  NimbraSim& sim_ = SharedSim();
  TempFolder folder_{"csv-upload"};
  // file_ is built from folder_, so it must stay declared after folder_.
  std::string file_ = folder_.File("Results_20240309.csv");
  ActivityList activity_;
  RecordedBoxes boxes_;
};

TEST_F(UploadTest, DiscoveryFillsPlantNamesAndIds) {
  const PlantDiscovery discovery = Discover();
  EXPECT_TRUE(discovery.loaded);
  EXPECT_FALSE(discovery.tenant_id.empty());
  EXPECT_FALSE(discovery.type_id.empty());
  ASSERT_FALSE(discovery.plant_names.empty());
  EXPECT_EQ(discovery.plant_names.front(), "Plant 1");
  ASSERT_EQ(discovery.plant_ids.size(), discovery.plant_names.size());
  for (const std::string& id : discovery.plant_ids) EXPECT_FALSE(id.empty());
  EXPECT_EQ(LastPlantDiscovery().plant_ids, discovery.plant_ids);
  EXPECT_TRUE(boxes_.Saw("Successfully connected and logged into Zeph"));
  EXPECT_TRUE(boxes_.Saw("Load Completed!"));
}

TEST_F(UploadTest, TheUploadedFileIsTheWrittenOneAndTheSummaryIsReported) {
  const std::string plant = FirstPlantId();
  // The boxes raised during discovery are dropped, so exactly one box, the upload summary,
  // remains.
  boxes_.boxes.clear();
  ASSERT_EQ(Upload(SimUploadSettings(sim_, plant)), "");
  EXPECT_EQ(ReadWholeFile(sim_.UploadDir() + "/Results_20240309.csv"), kFileContent);
  EXPECT_TRUE(Logged("File Uploaded " + file_));
  EXPECT_TRUE(Logged("Rows in file 3"));
  EXPECT_TRUE(Logged("ImportedRecords=3")) << LogText();
  EXPECT_TRUE(Logged("MatchedTags="));
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(
      boxes_.boxes[0].prompt.rfind("File successfully uploaded\r\n" + file_ + "\r\n\r\nImportedRecords=3", 0),
      0u)
      << boxes_.boxes[0].prompt;
  EXPECT_EQ(LastUploadResults().status_text, "201");
  EXPECT_EQ(LastUploadResults().rows, 3);
  // The upload names itself as the platform's upload expects.
  const std::vector<std::string> served = sim_.RequestLog();
  ASSERT_FALSE(served.empty());
  EXPECT_NE(served.back().find("/importfile"), std::string::npos) << served.back();
  EXPECT_NE(served.back().find("\"User-Agent\":\"Uploader\""), std::string::npos) << served.back();
}

TEST_F(UploadTest, OnlyA201AnswerIsSuccess) {
  const std::string plant = FirstPlantId();
  struct Case {
    std::string faults;
    std::string plant;
    std::string status;
  };
  // A forced 200, a forced 500 and an unknown plant (404) all count as failures, so only 201
  // succeeds.
  const Case cases[] = {
      {"fail-status /operations/spreadsheet=200", plant, "200"},
      {"fail-status /operations/spreadsheet=500", plant, "500"},
      {"", "no-such-plant", "404"},
  };
  for (const Case& c : cases) {
    // Each case replaces the previous rules; the empty rules of the last case clear them.
    SetSimFaults(sim_, c.faults);
    boxes_.boxes.clear();
    EXPECT_EQ(Upload(SimUploadSettings(sim_, c.plant)), "Error") << c.status;
    EXPECT_EQ(LastUploadResults().status_text, c.status);
    EXPECT_TRUE(boxes_.Saw("File upload failed!  Response = '")) << c.status;
  }
}

TEST_F(UploadTest, ARefusedSignInIsShownAndTheUploadFails) {
  UploadSettings settings = SimUploadSettings(sim_, FirstPlantId());
  settings.password = "wrong password";
  boxes_.boxes.clear();
  EXPECT_EQ(Upload(settings), "Error");
  ASSERT_FALSE(boxes_.boxes.empty());
  EXPECT_EQ(boxes_.boxes[0].prompt.rfind("Login Failed\r\nReturn Status: 400: \r\nerror: invalid_grant", 0),
            0u)
      << boxes_.boxes[0].prompt;
  EXPECT_TRUE(boxes_.Saw("File upload failed!"));
  // The sign-in answer is 400, yet the recorded upload status is "401".
  EXPECT_EQ(LastUploadResults().status_text, "401");
  EXPECT_EQ(LogText().find("wrong password"), std::string::npos);
}

TEST_F(UploadTest, DiscoveryWithoutUserAnswerLoadsNothing) {
  // A 500 from the users endpoint leaves discovery unloaded with no plant names.
  SetSimFaults(sim_, "fail-status /enterprise/core=500");
  const PlantDiscovery discovery = Discover();
  EXPECT_FALSE(discovery.loaded);
  EXPECT_TRUE(discovery.plant_names.empty());
  EXPECT_TRUE(boxes_.Saw("GetUsers response returned error 500"));
  EXPECT_TRUE(boxes_.Saw("Error occured in GetUsers. Unable to load Operations!"));
}

}  // namespace
}  // namespace k27305::testing
