#include "csv/common_var_gatherer_csv.h"

#include <gtest/gtest.h>

#include "log/log_activity.h"
#include "support/program_setup.h"
#include "support/temp_folder.h"

namespace k27305 {
namespace {

using testing::TempFolder;
using testing::WriteWholeFile;

TEST(SplitCsvVariableLine, ReadsQuotedAndPlainLines) {
  struct Case {
    const char* line;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"\"Inlet\",\"pH\",\"\",\"2\",\"P\"", {"Inlet", "pH", "", "2", "P"}},
      {"\"Tank 1, north\",\"Temp\",\"\",\"1\",\"P\"", {"Tank 1, north", "Temp", "", "1", "P"}},
      {"Inlet,pH,,2,P", {"Inlet", "pH", "", "2", "P"}},
      {"\"Inlet\",pH,,2,P", {"Inlet", "pH", "", "2", "P"}},
      {"Tank 1, north,Temp,,1,P", {"Tank 1", " north", "Temp", "", "1", "P"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCsvVariableLine(c.line), c.fields) << c.line;
}

class CsvVariableFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::UseLog(folder_.Path(), 1);
    SetActivitySink(&activity_);
  }
  void TearDown() override { SetActivitySink(nullptr); }

  bool Read(const std::string& content) {
    WriteWholeFile(path_, content);
    return gatherer_.ReadVariableFile(path_);
  }
  bool Logged(const std::string& text) const {
    for (const std::string& line : activity_.Lines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> Variables() {
    std::vector<std::string> texts;
    for (gatherer_.MoveFirst(); !gatherer_.EOF_Facility(); gatherer_.MoveNext_Facility()) {
      for (; !gatherer_.EOF_Variable(); gatherer_.MoveNext_Variable()) {
        texts.push_back(gatherer_.Current_Facility() + "~" + gatherer_.Current_Variable());
      }
    }
    return texts;
  }

  TempFolder folder_;
  std::string path_ = folder_.File("variables.csv");
  ActivityList activity_;
  CommonVarGathererCSV gatherer_;
};

TEST_F(CsvVariableFileTest, ReadsEveryVariableIntoTheOneFacility) {
  ASSERT_TRUE(
      Read("Location,Test,UD1,Decimals,Type\r\n"
           "\"Inlet\",\"pH\",\"\",\"2\",\"P\"\r\n"
           "\r\n"
           "\"Tank 1, north\",\"Temp\",\"K1\",\"9999\",\"P\"\r\n"
           "Outlet,Colour,,0,T"));
  EXPECT_EQ(Variables(),
            (std::vector<std::string>{"CSVLIMS~Inlet;pH;;2;P", "CSVLIMS~Tank 1*!* north;Temp;K1;9999;P",
                                      "CSVLIMS~Outlet;Colour;;0;T"}));
  EXPECT_EQ(gatherer_.TotalFacility(), 1);
  EXPECT_EQ(gatherer_.TotalVariable(), 3);
}

TEST_F(CsvVariableFileTest, SkipsBadLinesNamingTheirLineNumbersAndKeepsTheOthers) {
  ASSERT_TRUE(
      Read("Location,Test,UD1,Decimals,Type\r\n"
           "Inlet,pH,,2,P\r\n"
           "Inlet,Turbidity,,2\r\n"
           "Outlet,pH,,two,P\r\n"
           "Outlet,Flow,,1.5,P\r\n"
           "Outlet,Temp,,1,P\r\n"));
  EXPECT_EQ(Variables(), (std::vector<std::string>{"CSVLIMS~Inlet;pH;;2;P", "CSVLIMS~Outlet;Temp;;1;P"}));
  EXPECT_TRUE(Logged("line 3: expected 5 fields")) << "field count";
  EXPECT_TRUE(Logged("line 4: the decimal places \"two\" are not a whole number")) << "decimals";
  EXPECT_TRUE(Logged("line 5: the decimal places \"1.5\"")) << "fraction";
}

TEST_F(CsvVariableFileTest, AMissingOrHeaderOnlyFileHasNoVariables) {
  EXPECT_FALSE(gatherer_.ReadVariableFile(folder_.File("none.csv")));
  EXPECT_TRUE(Logged("Importfile '" + folder_.File("none.csv") + "' Does not exist!"));
  EXPECT_FALSE(Read("Location,Test,UD1,Decimals,Type\r\n"));
  EXPECT_TRUE(Logged("Importfile '" + path_ + "' does not contain any variables!"));
  EXPECT_EQ(gatherer_.TotalVariable(), 0);
}

TEST_F(CsvVariableFileTest, AddsVariableTextsWithCommasHeldAsMarks) {
  EXPECT_TRUE(gatherer_.ADHOCAddVariable("csvlims", "Tank 1*!* north;Temp;;1;P"));
  EXPECT_FALSE(gatherer_.ADHOCAddVariable("csvlims", "only;three;fields"));
  gatherer_.MoveFirst();
  ASSERT_NE(gatherer_.Current_Fields(), nullptr);
  EXPECT_EQ(gatherer_.Current_Fields()->location, "Tank 1, north");
  EXPECT_EQ(gatherer_.Current_Facility(), "CSVLIMS");
  EXPECT_EQ(CsvVariableShown(gatherer_.Current_Variable()), "Tank 1, north;Temp;;1;P");
}

}  // namespace
}  // namespace k27305
