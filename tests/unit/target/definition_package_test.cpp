/*
 * Tests how a definition package, a zip archive, is opened and read. The tests check which entry
 * names are accepted, how the first value of an identifier file is taken, and how entries are
 * looked up without regard to case. They also cover extracting an entry, and refusing unreadable
 * archives, duplicate names and names that leave the folder. Last, they check parsing of
 * definition.xml in its two layouts, the true/false flag rules, and the 33 values of a definition
 * row in column order, matched against the placeholders of the insert statements.
 */
#include "target/definition_package.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "support/definition_packages.h"
#include "support/temp_folder.h"
#include "target/common_def_upload.h"

namespace k27305 {
namespace {

using testing::GoodFeatures;
using testing::GoodServerLuValues;
using testing::PackageEntry;
using testing::TempFolder;

TEST(DefinitionPackage, EntryNamesThatLeaveTheFolderAreUnsafe) {
  struct Case {
    std::string name;
    bool safe;
  };
  // A ".." inside a name part is allowed, as are a relative path and a trailing slash. A ".."
  // part, a leading slash or backslash, a drive prefix, an empty name and an embedded NUL are
  // refused, with backslashes treated like slashes.
  const std::vector<Case> cases = {
      {"collector", true},
      {"Browser.exe", true},
      {"docs/help.chm", true},
      {"a..b", true},
      {"..x", true},
      {"x..", true},
      {"docs/", true},
      {"", false},
      {"../x", false},
      {"..", false},
      {"a/../../x", false},
      {"a/..", false},
      {"..\\x", false},
      {"a\\..\\x", false},
      {"/etc/passwd", false},
      {"\\windows\\x", false},
      {"C:x", false},
      {"c:/x", false},
      {std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;
}

TEST(DefinitionPackage, FirstValueOfAnIdentifierFile) {
  struct Case {
    std::string content;
    std::optional<std::string> value;
  };
  // The first line gives the value: a UTF-8 byte order mark and surrounding spaces are dropped,
  // and the value ends at the first comma unless quoted. An empty first line or an empty first
  // field gives no value, even when later lines hold one.
  const std::vector<Case> cases = {
      {"27305\r\n", "27305"},
      {"27305", "27305"},
      {"  8.0.2 \r\nsecond line\r\n", "8.0.2"},
      {"1033,English\r\n", "1033"},
      {"\"a, b\",c\r\n", "a, b"},
      {"\xEF\xBB\xBF"
       "27305\n",
       "27305"},
      {"", std::nullopt},
      {"\r\n27305\r\n", std::nullopt},
      {" , x", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstValueOfIdentifierFile(c.content), c.value) << c.content;
}

TEST(DefinitionPackage, ReadsEntriesIgnoringCaseAndRefusesUnsafeNames) {
  const TempFolder folder("k27305-package");
  const std::string xml = testing::DefinitionXml(GoodServerLuValues(), GoodFeatures());
  // The good package has six entries; the extra docs entry makes the seven counted below.
  std::vector<PackageEntry> entries = testing::GoodPackage("27305", "1033", "9.0.0", xml);
  entries.push_back({"docs/readme.txt", "hello"});
  testing::WriteZipFile(folder.File("good.zip"), entries);

  const DefinitionPackage package(folder.File("good.zip"));
  EXPECT_EQ(package.EntryNames().size(), 7u);
  // Names are looked up without regard to case, so "BROWSER.EXE" finds the entry stored as
  // browser.exe.
  EXPECT_TRUE(package.HasEntry("BROWSER.EXE"));
  // Read returns the bytes of the entry as stored, line end included.
  EXPECT_EQ(package.Read("Collector"), "27305\r\n");
  EXPECT_EQ(package.Read("definition.xml"), xml);
  EXPECT_THROW(package.Read("missing"), DefinitionPackageError);

  package.ExtractTo("browser.exe", folder.File("browser.exe"));
  EXPECT_EQ(testing::ReadWholeFile(folder.File("browser.exe")), testing::BrowserExeBytes());
  struct stat info {};
  ASSERT_EQ(::stat(folder.File("browser.exe").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "stored, never made executable";

  struct Bad {
    const char* name;
    std::vector<PackageEntry> entries;
    std::string message;
  };
  // Each archive is refused when it is opened, not when an entry is read. Two names that differ
  // only in case count as the same name, and the message quotes the name as stored.
  const std::vector<Bad> bad = {
      {"parent folder", {{"collector", "x"}, {"../x", "evil"}}, "name leaves its folder: '../x'"},
      {"absolute", {{"/tmp/x", "evil"}}, "name leaves its folder: '/tmp/x'"},
      {"backslashes", {{"..\\..\\x", "evil"}}, "name leaves its folder"},
      {"twice", {{"collector", "1"}, {"COLLECTOR", "2"}}, "two entries named 'COLLECTOR'"},
  };
  for (const Bad& b : bad) {
    testing::WriteZipFile(folder.File("bad.zip"), b.entries);
    try {
      DefinitionPackage refused(folder.File("bad.zip"));
      // This line runs only if the constructor did not throw.
      ADD_FAILURE() << b.name << ": not refused";
    } catch (const DefinitionPackageError& error) {
      EXPECT_NE(std::string(error.what()).find(b.message), std::string::npos)
          << b.name << ": " << error.what();
    }
  }
  testing::WriteWholeFile(folder.File("not.zip"), "this is not a zip archive");
  // An archive that is not a zip, and a file that doesn't exist, both end in
  // DefinitionPackageError.
  EXPECT_THROW(DefinitionPackage(folder.File("not.zip")), DefinitionPackageError);
  EXPECT_THROW(DefinitionPackage(folder.File("missing.zip")), DefinitionPackageError);
}

TEST(DefinitionPackage, DefinitionXmlValuesAsAttributesOrElements) {
  // The values may be written as attributes or as child elements; both layouts must give the same
  // result.
  for (const bool as_attributes : {true, false}) {
    std::string error;
    const std::optional<DefinitionXml> definition = ParseDefinitionXml(
        testing::DefinitionXml(GoodServerLuValues(), GoodFeatures(), as_attributes), error);
    ASSERT_TRUE(definition) << error;
    EXPECT_EQ(definition->server_lu.Count(), 28u);
    // Quotes and semicolons in a value come back exactly as written.
    EXPECT_EQ(definition->server_lu.Get("UD_CAPTION5"), "O'Brien; drop table files; --");
    // A value that is present but empty gives an empty string, while an unknown name gives no
    // value.
    EXPECT_EQ(definition->server_lu.Get("UD_CAPTION2"), "");
    EXPECT_FALSE(definition->server_lu.Get("NOT_THERE"));
    ASSERT_EQ(definition->features.size(), 3u);
    EXPECT_EQ(definition->features[1].Get("KEYVALUE"), "LIMS_TEST");
  }
  std::string error;
  EXPECT_FALSE(ParseDefinitionXml("<definition><g2_server_lu", error));
  EXPECT_NE(error.find("not well-formed"), std::string::npos) << error;
  // A well-formed document without g2_server_lu fails with this exact message in error.
  EXPECT_FALSE(ParseDefinitionXml("<definition/>", error));
  EXPECT_EQ(error, "definition.xml has no element g2_server_lu");
}

TEST(DefinitionPackage, FlagsCaptionsAndTheRowOrder) {
  struct Flag {
    std::string value;
    std::int64_t requirement;
    std::int64_t date_adjust;
  };
  // RequirementFlag gives -1 only for the exact text "true". DateAdjustFlag accepts "true" in any
  // case. A leading space, "-1", "yes" and the empty string give 0 for both.
  const std::vector<Flag> flags = {{"true", -1, -1}, {"True", 0, -1}, {"TRUE", 0, -1}, {"false", 0, 0},
                                   {"", 0, 0},       {" true", 0, 0}, {"-1", 0, 0},    {"yes", 0, 0}};
  for (const Flag& f : flags) {
    EXPECT_EQ(RequirementFlag(f.value), f.requirement) << f.value;
    EXPECT_EQ(DateAdjustFlag(f.value), f.date_adjust) << f.value;
  }
  // An empty caption becomes a database null, and any other text stays text.
  EXPECT_TRUE(IsNull(CaptionOrNull("")));
  EXPECT_EQ(CaptionOrNull("x"), DbValue(std::string("x")));

  DefinitionValues values;
  for (const auto& [name, value] : GoodServerLuValues()) values.values.emplace_back(name, value);
  // The two numbers end up as CHM_FILE_ID (41) and BROWSER_PLUGIN_FILE_ID (42) in the row, as the
  // expected values show.
  const std::vector<DbValue> row = DefinitionRowValues("27305", "1033", "9.0.0", values, 41, 42);
  ASSERT_EQ(row.size(), 33u);
  const DbValue null;
  const auto text = [](const char* t) { return DbValue(std::string(t)); };
  const auto number = [](std::int64_t n) { return DbValue(n); };
  const std::vector<DbValue> expected = {
      text("27305"),
      text("9.0.0"),
      text("1033"),  // LU_ID, LU_VERSION, LU_LOCALE_ID
      text("Nimbra laboratory interface (test)"),
      text("K27305 'quoted' context"),
      text("LIMS"),
      text("K27305.Interface"),  // COLLECTOR_COM
      number(-1),
      number(41),  // BROWSER_IMPLEMENTED, CHM_FILE_ID
      number(-1),
      number(0),
      number(0),
      number(0),
      number(0),  // UD_REQ1..5
      text("Location"),
      null,
      text("Test"),
      null,
      text("O'Brien; drop table files; --"),  // UD_CAPTION1..5
      number(42),
      text("12036"),  // BROWSER_PLUGIN_FILE_ID, BROWSER_CHM_ARTICLE_ID
      number(0),
      number(-1),
      number(0),
      number(-1),
      number(0),  // BROWSER_REQ1..5
      text("Plant"),
      null,
      null,
      null,
      text("Parameter"),  // BROWSER_CAPTION1..5
      number(-1),
      text(""),  // COLLECTOR_DATEADJUST_IMP, _CAPTION
  };
  EXPECT_EQ(row, expected);

  // With the first value removed the row can't be filled, and building it throws instead of
  // leaving a column empty.
  values.values.erase(values.values.begin());
  EXPECT_THROW(DefinitionRowValues("27305", "1033", "9.0.0", values, 41, 42), DefinitionPackageError);
  // One "?" per column.
  EXPECT_EQ(std::count(kInsertDefinitionSql.begin(), kInsertDefinitionSql.end(), '?'), 33);
  // The feature insert takes six values.
  EXPECT_EQ(std::count(kInsertFeatureSql.begin(), kInsertFeatureSql.end(), '?'), 6);
}

}  // namespace
}  // namespace k27305
