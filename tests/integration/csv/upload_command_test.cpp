/*
 * Drives the built command-line program in its own home folder, which is passed through the
 * environment. SetUp clears the simulator's faults and stores the upload URL, user, CA bundle and
 * connect target with "config set". The password is stored with "config set-password" on stdin.
 * The test then lists plants, checks that an upload is refused until a plant id is stored,
 * uploads, and finally forces a failing status.
 */
#include <gtest/gtest.h>

#include "csv_test_support.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace k27305::testing {
namespace {

// The command line in a program folder of its own, configured for the simulator's upload account.
class UploadCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSimFaults(sim_, "");
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"CSV\\CSV_EXP_URL", sim_.BaseUrl()},
                                     {"CSV\\CSV_EXP_USER", kUploadUser},
                                     {"K27305\\CA_BUNDLE", sim_.CaFile()},
                                     {"K27305\\CONNECT_TO", sim_.ConnectTo()}}) {
      // An ASSERT inside Expect returns only from Expect, so SetUp goes on to the next key after a
      // failed command.
      Expect(Run({"config", "set", key, value}), 0);
    }
    // The password goes in on stdin with a newline, never as an argument.
    Expect(Run({"config", "set-password", "CSV\\CSV_EXP_PWD"}, kUploadPassword + "\n"), 0);
  }

  ProgramResult Run(std::vector<std::string> args, std::string stdin_text = "") const {
    return RunProgram({BuiltBinary("src/cli/k27305"),
                       std::move(args),
                       {{"K27305_HOME", folder_.Path()}},
                       std::move(stdin_text)});
  }
  static void Expect(const ProgramResult& result, int exit_code) {
    ASSERT_EQ(result.exit_code, exit_code) << result.out << result.err;
  }

  NimbraSim& sim_ = SharedSim();
  TempFolder folder_{"csv-upload-command"};
};

TEST_F(UploadCommandTest, ListsThePlantsAndUploadsToTheChosenOne) {
  const ProgramResult plants = Run({"plants"});
  Expect(plants, 0);
  ASSERT_EQ(plants.out.rfind("Plant 1\t", 0), 0u) << plants.out;
  // The first line is "Plant 1", a tab and then the id, and the name plus the tab is 8 characters.
  // For example, "Plant 1\tab12\n" gives "ab12".
  const std::string id = plants.out.substr(8, plants.out.find('\n') - 8);
  ASSERT_FALSE(id.empty());

  // Exit code 1 here is expected because no plant id has been stored yet.
  Expect(Run({"upload", folder_.File("none.csv")}), 1);  // no plant chosen yet
  Expect(Run({"config", "set", "CSV\\CSV_EXP_PLANT_ID", id}), 0);
  const std::string content =
      "\"StartTime\",\"StopTime\",\"SampleLocation\",\"Analyte\",\"Value\"\r\n"
      "\"2024/3/9 0:00\",\"2024/3/9 0:00\",\"Plant 1\\Loc 1.1\",\"Parameter 1\",\"4.5\"\r\n";
  WriteWholeFile(folder_.File("cli_upload.csv"), content);
  const ProgramResult upload = Run({"upload", folder_.File("cli_upload.csv")});
  Expect(upload, 0);
  EXPECT_NE(upload.out.find("ImportedRecords=1"), std::string::npos) << upload.out;
  EXPECT_EQ(ReadWholeFile(sim_.UploadDir() + "/cli_upload.csv"), content);

  // The simulator answers 200 instead of a success, so the command exits 1 and stderr names the
  // status; the password appears in neither stream.
  SetSimFaults(sim_, "fail-status /operations/spreadsheet=200");
  const ProgramResult refused = Run({"upload", folder_.File("cli_upload.csv")});
  Expect(refused, 1);
  EXPECT_NE(refused.err.find("status '200'"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.out.find(kUploadPassword), std::string::npos);
  EXPECT_EQ(refused.err.find(kUploadPassword), std::string::npos);
}

}  // namespace
}  // namespace k27305::testing
