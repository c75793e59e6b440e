#include "csv/common_facility_writer_csv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "support/program_setup.h"
#include "support/temp_folder.h"

namespace k27305 {
namespace {

using testing::ReadWholeFile;
using testing::TempFolder;
using testing::WriteWholeFile;

const std::string kHeader(kCsvHeaderLine);
const DateTime kNow = DateTime::FromParts(2024, 3, 4, 9, 5, 0);
const DateTime kSlot = DateTime::FromParts(2024, 3, 1, 7, 30, 0);

class CsvWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::UseLog(folder_.Path(), 0); }

  CsvOutputSettings Settings(bool overwrite, std::string file_template = "out_{yyyy}{mm}{dd}.csv") const {
    return {folder_.Path() + "/", std::move(file_template), overwrite};
  }
  std::string OutFile() const { return folder_.File("out_20240304.csv"); }

  // One facility's writer, as the import run creates it.
  std::unique_ptr<CommonFacilityWriterCSV> Writer(const CsvOutputSettings& settings, CsvOutputRun& run,
                                                  const std::string& facility = "FAC1") {
    auto writer = std::make_unique<CommonFacilityWriterCSV>(settings, kNow, run);
    writer->facilID(facility);
    writer->LockDate(DateTime::FromParts(2000, 1, 1));
    return writer;
  }
  static bool Write(CommonFacilityWriterCSV& writer, const std::string& location, const std::string& value) {
    return writer.WriteToCorvaneTessary("P", 1, kSlot, std::stod(value), value, 1, nullptr, location, "pH");
  }
  static std::string Line(const std::string& location, const std::string& value) {
    return CsvDataLine(kSlot, location, "pH", value);
  }

  TempFolder folder_;
};

TEST_F(CsvWriterTest, FacilitiesOfOneRunShareTheFileWhateverTheOverwriteFlag) {
  for (const bool overwrite : {true, false}) {
    std::filesystem::remove(OutFile());
    CsvOutputRun run;
    for (const std::string facility : {"FAC1", "FAC2", "FAC3"}) {
      auto writer = Writer(Settings(overwrite), run, facility);
      ASSERT_TRUE(Write(*writer, facility, "1")) << facility;
    }
    EXPECT_EQ(ReadWholeFile(OutFile()), kHeader + Line("FAC1", "1") + Line("FAC2", "1") + Line("FAC3", "1"))
        << "overwrite " << overwrite;
    EXPECT_EQ(LastCsvOutputFile(), OutFile());
  }
}

TEST_F(CsvWriterTest, AnExistingFileIsAppendedToOrStartedAnewByTheNextRun) {
  const std::string earlier = kHeader + Line("OLD", "5");
  for (const bool overwrite : {false, true}) {
    WriteWholeFile(OutFile(), earlier);
    CsvOutputRun run;
    ASSERT_TRUE(Write(*Writer(Settings(overwrite), run), "NEW", "6"));
    const std::string expected = overwrite ? kHeader + Line("NEW", "6") : earlier + Line("NEW", "6");
    EXPECT_EQ(ReadWholeFile(OutFile()), expected) << "overwrite " << overwrite;
  }
}

TEST_F(CsvWriterTest, AnEmptyExistingFileGetsItsHeader) {
  WriteWholeFile(OutFile(), "");
  CsvOutputRun run;
  ASSERT_TRUE(Write(*Writer(Settings(false), run), "A", "1"));
  EXPECT_EQ(ReadWholeFile(OutFile()), kHeader + Line("A", "1"));
}

TEST(CsvValueField, WritesTextTypesAsTextAndNumbersUnlessTheTextIsASymbol) {
  struct Case {
    const char* vartype;
    double number;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"P", 12.5, "12.5", "12.5"}, {"P", 12.5, "", "12.5"},      {"P", 0.25, "<0.50", "<0.50"},
      {"P", 0.1, "ND", "ND"},      {"P", 1.5, "1.500", "1.5"},   {"D", 3, "3", "3"},
      {"T", 1, "Brown", "Brown"},  {"E", 2, "High", "High"},     {"B", 1, "", ""},
      {"X", 1, "12", "12"},        {"Q", 2, "Medium", "Medium"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CsvValueField(c.vartype, c.number, c.text), c.expected) << c.vartype << " " << c.text;
  }
}

TEST_F(CsvWriterTest, ReportsEachWriteThroughItsResults) {
  CsvOutputRun run;
  auto writer = Writer(Settings(true), run);
  ASSERT_TRUE(writer->WriteToCorvaneTessary("T", 4, kSlot, 1, "Brown \"muddy\"", 1, nullptr, "Tank 1, north",
                                            "Colour"));
  EXPECT_TRUE(writer->PerfromedLogicalWrite);
  EXPECT_TRUE(writer->PerfromedPhysicalWrite);
  EXPECT_EQ(writer->PerfromedWriteDateStamp, kSlot);

  EXPECT_TRUE(writer->WriteCOMtoCorvaneTessary("T", 4, kSlot, "a comment"));
  EXPECT_FALSE(writer->PerfromedLogicalWrite);
  EXPECT_FALSE(writer->WriteToLogbook());
  writer.reset();
  EXPECT_EQ(ReadWholeFile(OutFile()),
            kHeader + CsvDataLine(kSlot, "Tank 1, north", "Colour", "Brown \"muddy\""));
}

TEST_F(CsvWriterTest, WritesNothingWithoutAFacility) {
  CsvOutputRun run;
  auto writer = Writer(Settings(true), run, "");
  EXPECT_FALSE(Write(*writer, "A", "1"));
  EXPECT_FALSE(writer->WriteCOMtoCorvaneTessary("P", 1, kSlot, "c"));
  EXPECT_EQ(ReadWholeFile(OutFile()), kHeader);
}

TEST_F(CsvWriterTest, ATemplateLeavingTheFolderOrAMissingFolderFailsEveryWrite) {
  struct Case {
    CsvOutputSettings settings;
    const char* what;
  };
  const Case cases[] = {
      {Settings(true, "../escape_{yyyy}.csv"), "parent folder"},
      {Settings(true, "sub/out.csv"), "sub folder"},
      {{folder_.Path() + "/missing/", "out.csv", true}, "missing folder"},
  };
  for (const Case& c : cases) {
    CsvOutputRun run;
    auto writer = Writer(c.settings, run);
    EXPECT_FALSE(writer->IsOpen()) << c.what;
    EXPECT_FALSE(Write(*writer, "A", "1")) << c.what;
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() + "/../escape_2024.csv"));
}

}  // namespace
}  // namespace k27305
