// The definition upload against the stand-in database in both layouts: the package reader, the existence
// check, the two stored files, the definition and feature rows, and the clean-up of every failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "log/app_log.h"
#include "odbc/odbc_drivers.h"
#include "odbc/odbc_statement.h"
#include "support/definition_packages.h"
#include "support/program_folder.h"
#include "support/program_setup.h"
#include "support/recorded_boxes.h"
#include "support/stand_ins.h"
#include "support/temp_folder.h"
#include "target/common_def_upload.h"
#include "util/process_flags.h"

namespace k27305::testing {
namespace {

// Turns raw bytes into lower-case hex, high nibble first, so stored file data can be compared with
// the text of the queries' encode(filedata, 'hex'). For example, byte 200 gives digits[12] then
// digits[8], which is "c8".
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (const unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

class DefinitionUpload : public ::testing::TestWithParam<DbLayout> {
 protected:
  // Each instantiation runs every test against one layout's database, chosen by the test
  // parameter.
  TessaryDb& Db() const { return StandIn(GetParam()); }

  // Points ODBCSYSINI (the unixODBC variable naming the folder that holds odbcinst.ini) at this
  // database's driver setup before anything connects. It then logs at verbosity 9 into the
  // temporary program folder and keeps message boxes enabled, so each test's RecordedBoxes can
  // catch every prompt.
  void SetUp() override {
    ::setenv("ODBCSYSINI", Db().OdbcSysIni().c_str(), 1);
    UseDatabase(Db());
    UseLog(program_.File("log"), 9);
    AppFlags().ProgramFolder = program_.Path();
    AppMsgBox().SilentOperation(false);
  }
  // Deletes every definition these tests may create (9.1.0 to 9.4.0 and the command line's 8.0.3),
  // so a failed run leaves no row that would trip the existence check on the next run. The
  // preloaded 8.0.2 is kept.
  void TearDown() override {
    for (const char* version : {"9.1.0", "9.2.0", "9.3.0", "9.4.0", "8.0.3"})
      Remove("27305", "1033", version);
    AppLog().closeLog();
  }

  // Everything an upload may touch, to compare before and after.
  std::string Snapshot() const {
    // Files are compared by the md5 of their data rather than the data itself, which keeps the
    // snapshot short while still catching any changed byte.
    return Db().Query("QENROOT", "select id, dirname, filename, md5(filedata) from files order by id") +
           "\n--\n" +
           Db().Query("QENROOT", "select * from g2_server_lu order by lu_id, lu_locale_id, lu_version") +
           "\n--\n" +
           Db().Query(
               "QENROOT",
               "select * from g2_lu_f_lu order by lu_id, lu_locale_id, lu_version, keyvalue, curvalue");
  }
  // Removes the server row, all feature rows and all files of one definition. Files are matched by
  // the directory name collector-locale-version, for example "27305-1033-9.1.0". The key is
  // concatenated from the tests' own literals.
  void Remove(const std::string& collector, const std::string& locale, const std::string& version) const {
    const std::string key =
        "lu_id = '" + collector + "' and lu_locale_id = '" + locale + "' and lu_version = '" + version + "'";
    Db().Exec("QENROOT", "delete from g2_server_lu where " + key + "; delete from g2_lu_f_lu where " + key +
                             "; delete from files where dirname = '" + collector + "-" + locale + "-" +
                             version + "'");
  }
  // Writes the zip into the packages folder, kept apart from the program folder, and returns the
  // path handed to Upload.
  std::string Package(const std::string& name, const std::vector<PackageEntry>& entries) const {
    const std::string path = packages_.File(name);
    WriteZipFile(path, entries);
    return path;
  }
  std::string GoodXml() const { return DefinitionXml(GoodServerLuValues(), GoodFeatures()); }

  // Holds the log and the "temp" folder that uploads extract into; the first test checks it is
  // empty afterwards.
  TempFolder program_{"k27305-definition-upload"};
  TempFolder packages_{"k27305-packages"};
};

// Runs once with the definition values written as XML attributes and once without. The two passes
// use different versions, so the second is not refused as already existing.
TEST_P(DefinitionUpload, AGoodPackageIsStoredWithBothFilesAndEveryValue) {
  for (const bool as_attributes : {true, false}) {
    const std::string version = as_attributes ? "9.1.0" : "9.2.0";
    const std::string xml = DefinitionXml(GoodServerLuValues(), GoodFeatures(), as_attributes);
    RecordedBoxes boxes;
    CommonDefUpload upload;
    // Reason() is streamed only when the upload fails, so the assertion message says why.
    ASSERT_TRUE(upload.Upload(Package("good.zip", GoodPackage("27305", "1033", version, xml))))
        << upload.Result().Reason();
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().prompt;
    const DefinitionUploadResult& result = upload.Result();
    EXPECT_EQ(result.message, "Upload Successful");
    // GoodFeatures supplies three features, and each becomes one g2_lu_f_lu row.
    EXPECT_EQ(result.features, 3u);
    EXPECT_EQ(result.collector + "/" + result.locale + "/" + result.version, "27305/1033/" + version);

    // Both files byte for byte, under the definition's directory name; the browser program as "browser.exe".
    const std::string dir = "27305-1033-" + version;
    // help_file_id is returned as text and spliced into the query. The help file must carry the
    // audit user VIA_K27305.
    EXPECT_EQ(Db().Query("QENROOT",
                         "select dirname, filename, encode(filedata, 'hex'), audituser from files "
                         "where id = " +
                             result.help_file_id),
              dir + "|help.chm|" + Hex(HelpChmBytes()) + "|VIA_K27305");
    EXPECT_EQ(
        Db().Query("QENROOT", "select dirname, filename, encode(filedata, 'hex') from files where id = " +
                                  result.browser_file_id),
        dir + "|browser.exe|" + Hex(BrowserExeBytes()));

    // The row: "true" alone gives -1 for the requirement flags, "True" gives -1 for the date adjustment;
    // empty captions are NULL, the empty date-adjust caption an empty text; quotes and SQL-looking text
    // stored as they are.
    const std::string key =
        " from g2_server_lu where lu_id = '27305' and lu_locale_id = '1033' and lu_version = '" + version +
        "'";
    // browser_implemented comes out as -1, and the two file ids must match the ids reported in the
    // result.
    EXPECT_EQ(Db().Query("QENROOT",
                         "select lu_id, lu_version, lu_locale_id, quick_desc, collector_context, "
                         "collector_type, collector_com, browser_implemented, chm_file_id, "
                         "browser_plugin_file_id, browser_chm_article_id" +
                             key),
              "27305|" + version +
                  "|1033|Nimbra laboratory interface (test)|K27305 'quoted' context|LIMS|"
                  "K27305.Interface|-1|" +
                  result.help_file_id + "|" + result.browser_file_id + "|12036");
    EXPECT_EQ(Db().Query("QENROOT",
                         "select ud_req1, ud_req2, ud_req3, ud_req4, ud_req5, browser_req1, "
                         "browser_req2, browser_req3, browser_req4, browser_req5, "
                         "collector_dateadjust_imp" +
                             key),
              "-1|0|0|0|0|0|-1|0|-1|0|-1");
    // The last column yields the boolean 't' only when the date-adjust caption is an empty text,
    // not NULL; coalesce makes any NULL show as '<null>'.
    EXPECT_EQ(
        Db().Query("QENROOT",
                   "select coalesce(ud_caption1, '<null>'), coalesce(ud_caption2, '<null>'), "
                   "coalesce(ud_caption3, '<null>'), coalesce(ud_caption4, '<null>'), "
                   "coalesce(ud_caption5, '<null>'), coalesce(browser_caption1, '<null>'), "
                   "coalesce(browser_caption2, '<null>'), coalesce(browser_caption3, '<null>'), "
                   "coalesce(browser_caption4, '<null>'), coalesce(browser_caption5, '<null>'), "
                   "coalesce(collector_dateadjust_caption, '<null>') = ''" +
                       key),
        "Location|<null>|Test|<null>|O'Brien; drop table files; --|Plant|<null>|<null>|<null>|Parameter|t");
    // The UNITS row shows an empty curvalue rather than '<null>', so an empty feature value is
    // stored as empty text, unlike the NULL captions.
    EXPECT_EQ(Db().Query("QENROOT",
                         "select lu_id, lu_version, lu_locale_id, keyvalue, coalesce(curvalue, "
                         "'<null>'), key_desc from g2_lu_f_lu where lu_version = '" +
                             version + "' order by keyvalue"),
              "27305|" + version +
                  "|1033|LIMS_LOC|Location|Nimbra location path\n"
                  "27305|" +
                  version +
                  "|1033|LIMS_TEST|Parameter|Nimbra parameter name\n"
                  "27305|" +
                  version + "|1033|UNITS||Units as '%' or \"mg/L\"");
    // The files were written only to a private folder that is gone again; nothing beside the package.
    EXPECT_TRUE(std::filesystem::is_empty(program_.File("temp")));
  }
}

// The database is preloaded with 27305/1033/8.0.2, and the assertion guards that premise. An
// unchanged snapshot then shows the existence check comes before any file is stored.
TEST_P(DefinitionUpload, AnExistingDefinitionIsRefusedWithNothingChanged) {
  ASSERT_EQ(Db().Query("QENROOT",
                       "select count(*) from g2_server_lu where lu_id = '27305' and lu_version = "
                       "'8.0.2' and lu_locale_id = '1033'"),
            "1");
  const std::string before = Snapshot();
  RecordedBoxes boxes;
  CommonDefUpload upload;
  EXPECT_FALSE(upload.Upload(Package("existing.zip", GoodPackage("27305", "1033", "8.0.2", GoodXml()))));
  EXPECT_EQ(upload.Result().message, "Definition already exists. Operation Aborted.");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].prompt, "Definition already exists. Operation Aborted.");
  EXPECT_EQ(Snapshot(), before);
}

// Each case breaks the definition XML in one way after a good package was read, so the two files
// are already stored when the XML is checked.
TEST_P(DefinitionUpload, AnIncorrectDefinitionRemovesEverythingWritten) {
  NamedValues values27 = GoodServerLuValues();
  values27.pop_back();
  NamedValues values29 = GoodServerLuValues();
  values29.emplace_back("EXTRA_VALUE", "x");
  NamedValues misnamed = GoodServerLuValues();
  // Renaming the last value to COLLECTOR_DATEADJUST_TEXT makes COLLECTOR_DATEADJUST_CAPTION
  // missing, as the expected detail states.
  misnamed.back().first = "COLLECTOR_DATEADJUST_TEXT";
  std::vector<NamedValues> short_feature = GoodFeatures();
  short_feature[1].pop_back();  // the second feature misses KEY_DESC
  std::vector<NamedValues> misnamed_feature = GoodFeatures();
  // Renames the third feature's first value. The detail numbers features from 1, so this reports
  // feature 3 with no KEYVALUE.
  misnamed_feature[2][0].first = "KEY";
  struct Case {
    std::string name;
    std::string xml;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"27 values", DefinitionXml(values27, GoodFeatures()), "g2_server_lu holds 27 values instead of 28"},
      {"29 values", DefinitionXml(values29, GoodFeatures()), "g2_server_lu holds 29 values instead of 28"},
      {"misnamed value", DefinitionXml(misnamed, GoodFeatures()),
       "g2_server_lu has no value COLLECTOR_DATEADJUST_CAPTION"},
      {"feature with 2 values", DefinitionXml(GoodServerLuValues(), short_feature),
       "feature 2 holds 2 values instead of 3"},
      {"misnamed feature value", DefinitionXml(GoodServerLuValues(), misnamed_feature),
       "feature 3 has no value KEYVALUE"},
      {"not XML", "<definition><g2_server_lu QUICK_DESC=", "definition.xml is not well-formed XML"},
  };
  // The leftover row is inserted again on each pass because Remove at the end of the pass deletes
  // it. The before-state deliberately leaves out g2_lu_f_lu, whose row count is checked
  // separately.
  for (const Case& c : cases) {
    // A feature row left over from an earlier attempt goes too.
    Db().Exec("QENROOT",
              "insert into g2_lu_f_lu (lu_id, lu_version, lu_locale_id, keyvalue, curvalue, key_desc) "
              "values ('27305', '9.3.0', '1033', 'LEFT_OVER', 'x', 'y')");
    const std::string before =
        Db().Query("QENROOT", "select id, dirname, filename from files order by id") + "\n--\n" +
        Db().Query("QENROOT", "select * from g2_server_lu order by lu_id, lu_locale_id, lu_version");
    RecordedBoxes boxes;
    CommonDefUpload upload;
    EXPECT_FALSE(upload.Upload(Package("bad.zip", GoodPackage("27305", "1033", "9.3.0", c.xml)))) << c.name;
    EXPECT_EQ(upload.Result().message, "Could not read XML File. G2_Server_LU file is in an incorrect state.")
        << c.name;
    EXPECT_NE(upload.Result().detail.find(c.detail), std::string::npos)
        << c.name << ": " << upload.Result().detail;
    ASSERT_FALSE(boxes.boxes.empty()) << c.name;
    EXPECT_EQ(boxes.boxes.back().prompt,
              "Could not read XML File. G2_Server_LU file is in an incorrect state.");
    // A help file id other than "-1" shows the files were stored. The unchanged files table below
    // then proves they were deleted again.
    EXPECT_NE(upload.Result().help_file_id, "-1") << c.name << ": the files were stored first";
    EXPECT_EQ(
        Db().Query("QENROOT", "select id, dirname, filename from files order by id") + "\n--\n" +
            Db().Query("QENROOT", "select * from g2_server_lu order by lu_id, lu_locale_id, lu_version"),
        before)
        << c.name;
    // Only the feature cases reach the feature rows. They then delete every row of 9.3.0, leftover
    // included, so the count is 0. The value and not-XML cases leave the leftover row, so the
    // count is 1.
    const bool features_cleaned = c.name.find("feature") != std::string::npos;
    EXPECT_EQ(Db().Query("QENROOT", "select count(*) from g2_lu_f_lu where lu_version = '9.3.0'"),
              features_cleaned ? "0" : "1")
        << c.name << ": the rows of that definition are deleted once a row was attempted";
    // Clears the leftover and anything else of 9.3.0, so each case starts with exactly one feature
    // row.
    Remove("27305", "1033", "9.3.0");
  }
}

TEST_P(DefinitionUpload, UnusablePackagesChangeNothing) {
  // Each package is the good one with a single flaw. The "../" and absolute names must be refused
  // without writing outside the extraction folder.
  std::vector<PackageEntry> escaping = GoodPackage("27305", "1033", "9.4.0", GoodXml());
  escaping.push_back({"../k27305-escaped.txt", "outside"});
  std::vector<PackageEntry> absolute = GoodPackage("27305", "1033", "9.4.0", GoodXml());
  absolute.push_back({"/tmp/k27305-absolute.txt", "outside"});
  std::vector<PackageEntry> no_version = GoodPackage("27305", "1033", "9.4.0", GoodXml());
  // A version entry holding only a line break counts as empty. Its case expects an empty detail,
  // which find matches at position 0, so any detail passes.
  SetEntry(no_version, "version", "\r\n");
  std::vector<PackageEntry> no_browser = GoodPackage("27305", "1033", "9.4.0", GoodXml());
  // Dropping the last entry removes Browser.exe, and erasing the fourth removes definition.xml, as
  // the expected details name them.
  no_browser.pop_back();
  std::vector<PackageEntry> no_definition = GoodPackage("27305", "1033", "9.4.0", GoodXml());
  no_definition.erase(no_definition.begin() + 3);
  struct Case {
    std::string name;
    std::vector<PackageEntry> entries;
    std::string message;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"parent folder entry", escaping, "Unable to read the definition package.",
       "name leaves its folder: '../k27305-escaped.txt'"},
      {"absolute entry", absolute, "Unable to read the definition package.",
       "name leaves its folder: '/tmp/k27305-absolute.txt'"},
      {"empty version file", no_version,
       "There was an error Reading the collector, locale, or version definition files. ", ""},
      {"no Browser.exe", no_browser, "Unable to read the definition package.", "has no entry 'Browser.exe'"},
      {"no definition.xml", no_definition, "Unable to read the definition package.",
       "has no entry 'definition.xml'"},
  };
  // One snapshot serves all cases, so each case must leave the database exactly as the one before
  // it found it.
  const std::string before = Snapshot();
  for (const Case& c : cases) {
    RecordedBoxes boxes;
    CommonDefUpload upload;
    EXPECT_FALSE(upload.Upload(Package("unusable.zip", c.entries))) << c.name;
    EXPECT_EQ(upload.Result().message, c.message) << c.name;
    EXPECT_NE(upload.Result().detail.find(c.detail), std::string::npos)
        << c.name << ": " << upload.Result().detail;
    ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
    // rfind with position 0 tests that the prompt starts with the message; the prompt may add the
    // detail after it.
    EXPECT_EQ(boxes.boxes[0].prompt.rfind(c.message, 0), 0u) << c.name << ": " << boxes.boxes[0].prompt;
    EXPECT_EQ(Snapshot(), before) << c.name;
  }
  // The escaping name is resolved against both folders, and the absolute name as it stands, to
  // prove no entry was written outside the extraction folder.
  EXPECT_FALSE(std::filesystem::exists(packages_.File("../k27305-escaped.txt")));
  EXPECT_FALSE(std::filesystem::exists(program_.File("../k27305-escaped.txt")));
  EXPECT_FALSE(std::filesystem::exists("/tmp/k27305-absolute.txt"));

  // No package chosen: nothing happens and nothing is said.
  RecordedBoxes boxes;
  CommonDefUpload upload;
  // An empty path, and a chooser that returns an empty path, both mean no package was chosen:
  // false, with no box.
  EXPECT_FALSE(upload.Upload(std::string()));
  EXPECT_FALSE(upload.Upload([] { return std::string(); }));
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(Snapshot(), before);
}

TEST_P(DefinitionUpload, NoDatabaseNoUpload) {
  // Pointing the connection at port 1 makes the connection fail. One layout needs only the port;
  // the other also names server and database.
  AppConfig().item("CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS",
                   GetParam() == DbLayout::SqlServer ? "Port=1" : "Server=127.0.0.1;Port=1;Database=TESSARY");
  RecordedBoxes boxes;
  CommonDefUpload upload;
  bool asked = false;
  // The chooser only records that it was called. The upload must fail on the connection before
  // asking for a package.
  EXPECT_FALSE(upload.Upload([&] {
    asked = true;
    return std::string("never.zip");
  }));
  EXPECT_FALSE(asked) << "the package is asked for once the connection is open";
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].title, "Failed to connect to Corvane Tessary");
  EXPECT_EQ(boxes.boxes[0].prompt.rfind("Error :\r\n", 0), 0u);
}

// Runs the built command-line program on the sample package shipped with the build. TearDown's
// removal of 8.0.3 lets the first store succeed on every run.
TEST_P(DefinitionUpload, CommandLineStoresTheSamplePackageOnce) {
  ProgramFolder folder(Db());
  const std::string sample =
      std::string(K27305_BINARY_DIR) + "/tools/sample-definition/sample-definition.zip";
  ASSERT_TRUE(std::filesystem::exists(sample)) << sample;

  const ProgramResult stored = RunProgram(folder.Run(kCliBinary, {"upload-definition", sample}));
  EXPECT_EQ(stored.exit_code, 0) << stored.err;
  EXPECT_EQ(stored.out.rfind("Stored definition 27305 / locale 1033 / version 8.0.3: help.chm as file ", 0),
            0u)
      << stored.out;
  EXPECT_NE(stored.out.find(", 3 feature(s).\n"), std::string::npos) << stored.out;
  EXPECT_EQ(Db().Query("QENROOT",
                       "select quick_desc, browser_implemented, collector_dateadjust_imp, "
                       "collector_dateadjust_caption from g2_server_lu where lu_version = '8.0.3'"),
            "Corvane Nimbra laboratory results (sample definition)|-1|-1|Shift the import window (minutes)");
  EXPECT_EQ(Db().Query("QENROOT",
                       "select filename from files where dirname = '27305-1033-8.0.3' order by filename"),
            "browser.exe\nhelp.chm");

  // The second run hits the existence check: exit code 1, with the message on the last line of
  // standard error.
  const ProgramResult again = RunProgram(folder.Run(kCliBinary, {"upload-definition", sample}));
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_EQ(Lines(again.err).back(),
            "k27305 upload-definition: Definition already exists. Operation Aborted.");

  // Exit code 2 marks a usage error (no package given), while 1 marks a failure while running.
  const ProgramResult usage = RunProgram(folder.Run(kCliBinary, {"upload-definition"}));
  EXPECT_EQ(usage.exit_code, 2);
  const ProgramResult missing = RunProgram(folder.Run(kCliBinary, {"upload-definition", "/nonexistent.zip"}));
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(Lines(missing.err)
                .back()
                .rfind("k27305 upload-definition: Unable to read the definition package. "
                       "'/nonexistent.zip' is not a readable zip archive",
                       0),
            0u)
      << missing.err;
}

// The driver list must contain the three fixed driver names and the current layout's provider.
TEST_P(DefinitionUpload, TheStandInsDriversAreListed) {
  const OdbcDriverList list = ListOdbcDrivers();
  ASSERT_EQ(list.error, "");
  const std::vector<std::string> names = list.Names();
  for (const std::string& expected :
       std::vector<std::string>{"PostgreSQL Unicode", "SQLNCLI11", "OraOLEDB.Oracle", Db().Provider()}) {
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  }
}

// Instantiates every test once per layout, naming each instance with LayoutName.
INSTANTIATE_TEST_SUITE_P(Layouts, DefinitionUpload, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle),
                         LayoutName);

}  // namespace
}  // namespace k27305::testing
