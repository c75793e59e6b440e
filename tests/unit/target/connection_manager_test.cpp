/*
 * Tests ConnectionManager and the helpers around it. The manager builds OLE DB style connection
 * strings, and templates of them that hide the user and password, from the values passed to Init.
 * It also configures OdbcConnection objects through ToOdbcConnectionString, which quotes values so
 * they cannot add keywords. Further tests cover parsing, masking, the error text and progress
 * window of OpenTessaryConnection, InitConnectionManager reading settings from AppConfig, and
 * GetAuditUser. AppConfig, AppTessary and AppFlags are shared global state, so the tests reset
 * what they change.
 */
#include "target/connection_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "config/app_config.h"
#include "odbc/odbc_connection.h"
#include "odbc/odbc_connection_string.h"
#include "target/tessary_connection.h"
#include "util/process_flags.h"

namespace k27305 {
namespace {

constexpr char kPassword[] = "s3cr#t";

TEST(ConnectionManager, BuildsBothConnectionStringFormsAndTheirTemplates) {
  struct Case {
    const char* name;
    std::int16_t type;
    const char* customization;
    bool persist;
    const char* user;
    const char* expected;
    const char* expected_template;
  };
  // Type 1 puts the upper-cased user in User ID. Type 2 puts it in Initial Catalog, with User ID
  // fixed to REDOZA. In the template the user or catalog becomes @@@ and any password becomes ###,
  // including a PWD given in the customization. Provider, data source and customization are
  // trimmed.
  const Case cases[] = {
      {"oracle root in lower case", 1, "", false, "qenroot",
       "Provider=OraOLEDB.Oracle;Persist Security Info=False;Data Source=TESS;User "
       "ID=QENROOT;Password=s3cr#t;"
       "OLE DB Services =-2;Application Name=27305;",
       "Provider=OraOLEDB.Oracle;Data Source=TESS;Persist Security Info=False;User ID=@@@;Password=###;"
       "OLE DB Services =-2;Application Name=27305;"},
      {"oracle facility with customization", 1, "FetchSize=100;", true, "plant1",
       "Provider=OraOLEDB.Oracle;Persist Security Info=True;Data Source=TESS;User ID=PLANT1;Password=s3cr#t;"
       "OLE DB Services =-2;Application Name=27305;FetchSize=100;",
       "Provider=OraOLEDB.Oracle;Data Source=TESS;Persist Security Info=True;User ID=@@@;Password=###;"
       "OLE DB Services =-2;Application Name=27305;FetchSize=100;"},
      {"sql server facility in lower case", 2, "", false, "plant1",
       "Provider=OraOLEDB.Oracle;Persist Security Info=False;Data Source=TESS;Initial Catalog=PLANT1;"
       "User ID=REDOZA;Password=s3cr#t;OLE DB Services =-2;Application Name=27305;",
       "Provider=OraOLEDB.Oracle;Data Source=TESS;Persist Security Info=False;Initial Catalog=@@@;"
       "User ID=REDOZA;Password=###;OLE DB Services =-2;Application Name=27305;"},
      {"sql server root with customization", 2, "Port=5432", false, "QENROOT",
       "Provider=OraOLEDB.Oracle;Persist Security Info=False;Data Source=TESS;Initial Catalog=QENROOT;"
       "User ID=REDOZA;Password=s3cr#t;OLE DB Services =-2;Application Name=27305;Port=5432",
       "Provider=OraOLEDB.Oracle;Data Source=TESS;Persist Security Info=False;Initial Catalog=@@@;"
       "User ID=REDOZA;Password=###;OLE DB Services =-2;Application Name=27305;Port=5432"},
      {"a password keyword of the customization stays out of the template", 2, "Port=5432;PWD={x;y};", false,
       "QENROOT",
       "Provider=OraOLEDB.Oracle;Persist Security Info=False;Data Source=TESS;Initial Catalog=QENROOT;"
       "User ID=REDOZA;Password=s3cr#t;OLE DB Services =-2;Application Name=27305;Port=5432;PWD={x;y};",
       "Provider=OraOLEDB.Oracle;Data Source=TESS;Persist Security Info=False;Initial Catalog=@@@;"
       "User ID=REDOZA;Password=###;OLE DB Services =-2;Application Name=27305;Port=5432;PWD=###;"},
  };
  for (const Case& c : cases) {
    ConnectionManager manager(kPassword);
    ASSERT_TRUE(manager.Init(c.type, " OraOLEDB.Oracle ", " TESS ", std::string(" ") + c.customization + " ",
                             c.persist))
        << c.name;
    EXPECT_EQ(manager.BuildConnectionString(c.user), c.expected) << c.name;
    EXPECT_EQ(manager.TemplateCnnString(), c.expected_template) << c.name;
    // The real password must never appear in the template, in any case.
    EXPECT_EQ(manager.TemplateCnnString().find(kPassword), std::string::npos) << c.name;
  }
}

TEST(ConnectionManager, InitRejectsBadSettingsAndKeepsThePreviousOnes) {
  struct Case {
    const char* name;
    std::int16_t type;
    const char* provider;
    const char* data_source;
  };
  // Only types 1 and 2 are accepted, and a blank provider or blank data source is refused.
  const Case cases[] = {
      {"type 3", 3, "SQLNCLI11", "host"},
      {"type 0", 0, "SQLNCLI11", "host"},
      {"blank provider", 2, "   ", "host"},
      {"blank data source", 2, "SQLNCLI11", "  "},
  };
  for (const Case& c : cases) {
    ConnectionManager manager(kPassword);
    // The first Init succeeds. A refused Init afterwards must leave every field from it, timeouts
    // included, unchanged.
    ASSERT_TRUE(manager.Init(2, "First", "firsthost", "A=1;", false, 15, 30));
    EXPECT_FALSE(manager.Init(c.type, c.provider, c.data_source, "B=2;", true, 1, 2)) << c.name;
    EXPECT_EQ(manager.DB_TYPE(), 2) << c.name;
    EXPECT_EQ(manager.DB_PROVIDER(), "First") << c.name;
    EXPECT_EQ(manager.DB_DATASOURCE(), "firsthost") << c.name;
    EXPECT_EQ(manager.DB_CUSTOMIZATION(), "A=1;") << c.name;
    EXPECT_EQ(manager.CONNECTION_TIMEOUT_s(), 15) << c.name;
    EXPECT_EQ(manager.COMMAND_TIMEOUT_s(), 30) << c.name;
  }
}

TEST(ConnectionManager, FacilityConnectionsUseTheTrimmedUpperCasedIdentifier) {
  ConnectionManager manager(kPassword);
  ASSERT_TRUE(manager.Init(1, "OraOLEDB.Oracle", "TESSNET"));
  OdbcConnection connection;
  // The facility is trimmed and upper-cased into UID. The Oracle form uses DBQ and has no DATABASE
  // piece.
  manager.ConfigCnn4FACILITY(connection, "  plant2 ");
  EXPECT_EQ(connection.ConnectionString(), "DRIVER={OraOLEDB.Oracle};DBQ=TESSNET;UID=PLANT2;PWD=s3cr#t;");
  EXPECT_EQ(connection.DataSource(), "TESSNET");
}

TEST(ConnectionManager, FacilityMissingFromTheDataSourceMapGetsAnEmptyDataSource) {
  ConnectionManager manager(kPassword);
  ASSERT_TRUE(manager.Init(2, "SQLNCLI11", "host"));
  // With replacement on, a facility not found in the data-source map gets an empty Data Source,
  // while QENROOT keeps the configured host.
  manager.DataSourceReplace(true);
  EXPECT_NE(manager.BuildConnectionString("plant9").find(";Data Source=;Initial Catalog=PLANT9;"),
            std::string::npos);
  EXPECT_NE(manager.BuildConnectionString("QENROOT").find(";Data Source=host;"), std::string::npos);
}

TEST(ConnectionManager, ConfiguresConnectionsWithTheOdbcFormAndTimeouts) {
  ConnectionManager manager(kPassword);
  // The timeouts 7 and 9 are carried over onto the connection. Type 2 gives the SERVER and
  // DATABASE form.
  ASSERT_TRUE(manager.Init(2, "SQLNCLI11", "127.0.0.1", "Port=5433;", false, 7, 9));
  OdbcConnection root;
  manager.ConfigCnn4QENROOT(root);
  EXPECT_EQ(root.ConnectionString(),
            "DRIVER={SQLNCLI11};SERVER=127.0.0.1;DATABASE=QENROOT;UID=REDOZA;PWD=s3cr#t;Port=5433;");
  EXPECT_EQ(root.ConnectionTimeout(), 7);
  EXPECT_EQ(root.CommandTimeout(), 9);
  EXPECT_EQ(root.DataSource(), "127.0.0.1");
}

TEST(OdbcConnectionString, BuildsEveryPieceForBothDatabaseTypes) {
  struct Case {
    const char* name;
    std::int16_t type;
    ConnectionValues values;
    const char* expected;
  };
  // The driver is always written in braces. The customization is trimmed and ends with ';', and an
  // empty data source stays as "SERVER=;".
  const Case cases[] = {
      {"sql server", 2, {"SQLNCLI11", "srv\\qensql", "PLANT1", "REDOZA", "pw", ""},
       "DRIVER={SQLNCLI11};SERVER=srv\\qensql;DATABASE=PLANT1;UID=REDOZA;PWD=pw;"},
      {"oracle", 1, {"OraOLEDB.Oracle", "TESSNET", "", "QENROOT", "pw", ""},
       "DRIVER={OraOLEDB.Oracle};DBQ=TESSNET;UID=QENROOT;PWD=pw;"},
      {"customization kept as written after the known pieces", 2,
       {"ODBC Driver 18 for SQL Server", "h", "Q", "REDOZA", "pw", " Encrypt=yes; TrustServerCertificate=yes"},
       "DRIVER={ODBC Driver 18 for SQL Server};SERVER=h;DATABASE=Q;UID=REDOZA;PWD=pw;Encrypt=yes; "
       "TrustServerCertificate=yes;"},
      {"empty data source stays empty", 2, {"P", "", "Q", "REDOZA", "pw", ""},
       "DRIVER={P};SERVER=;DATABASE=Q;UID=REDOZA;PWD=pw;"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToOdbcConnectionString(c.values, c.type), c.expected) << c.name;
}

// Whatever a value holds, the driver sees exactly the keywords the program meant, each with its value.
TEST(OdbcConnectionString, NoValueCanAddOrChangeAKeyword) {
  // Each of these values holds ';', braces, '=', blanks or tabs. Quoting must keep the parsed
  // keyword list exactly as expected, and masking must hide the password.
  const std::vector<std::string> hostile = {
      "a;DATABASE=other", "p}w{", " x ", "pw;UID=SYSTEM", "FAC;Encrypt=no", "ab;c}d x", "{braced}", "=",
      "}", "{", "a=b", "\tx", "x\t", "", "plain",
  };
  for (const std::string& value : hostile) {
    for (const std::int16_t type : {std::int16_t{1}, std::int16_t{2}}) {
      const ConnectionValues values{"Driver " + value, "host" + value, "CAT" + value, "FAC" + value, value,
                                    "Port=5;"};
      const std::string text = ToOdbcConnectionString(values, type);
      std::vector<OdbcKeyword> expected = {{"DRIVER", values.provider},
                                           {type == 1 ? "DBQ" : "SERVER", values.data_source}};
      if (type == 2) expected.push_back({"DATABASE", values.catalog});
      expected.push_back({"UID", values.user});
      expected.push_back({"PWD", values.password});
      expected.push_back({"Port", "5"});
      EXPECT_EQ(ParseOdbcConnectionString(text), expected) << "value '" << value << "': " << text;

      const std::string masked = MaskedOdbcConnectionString(text, "###");
      EXPECT_EQ(OdbcConnectionStringValue(masked, "PWD"), "###") << masked;
      // The empty value would always be found as "PWD=" itself, so it is left out of this check
      // along with other one-character values.
      if (value.size() > 1) {
        EXPECT_EQ(masked.find("PWD=" + value), std::string::npos) << masked;
      }
    }
  }
  // A value holding ';' is wrapped in braces, so "UID=SYSTEM" stays inside the password.
  EXPECT_EQ(ToOdbcConnectionString({"Drv", "TNS", "", "FAC1", "pw;UID=SYSTEM", ""}, 1),
            "DRIVER={Drv};DBQ=TNS;UID=FAC1;PWD={pw;UID=SYSTEM};");
  EXPECT_EQ(ToOdbcConnectionString({"Drv", "TNS", "", "FAC;Encrypt=no", "pw", ""}, 1),
            "DRIVER={Drv};DBQ=TNS;UID={FAC;Encrypt=no};PWD=pw;");
  // Inside braces, "}}" stands for one '}'. The masked form writes values without their braces, so
  // the driver shows as "DRIVER=D".
  EXPECT_EQ(MaskedOdbcConnectionString("DRIVER={D};PWD={ab;c}}d x};Port=5;", "###"),
            "DRIVER=D;PWD=###;Port=5;");
  // Drivers take "Password" as well: a customization text that gives one is masked the same way.
  EXPECT_EQ(MaskedOdbcConnectionString("DRIVER={D};PWD=a;Password={b;c};pwd=d", "###"),
            "DRIVER=D;PWD=###;Password=###;pwd=###;");
}

TEST(OdbcConnectionString, ReadsKeywordValuesIncludingBracedOnes) {
  // Keyword lookup ignores case and removes the braces, turning "}}" into '}'. A keyword that is
  // absent gives empty text.
  const std::string text = "DRIVER={A;B};SERVER=h;PWD={x}}y;z};Port=5;";
  EXPECT_EQ(OdbcConnectionStringValue(text, "driver"), "A;B");
  EXPECT_EQ(OdbcConnectionStringValue(text, "PWD"), "x}y;z");
  EXPECT_EQ(OdbcConnectionStringValue(text, "port"), "5");
  EXPECT_EQ(OdbcConnectionStringValue(text, "UID"), "");
}

TEST(ConnectionManager, OpeningWithAnUnknownDriverFailsWithNumberAndDescriptionButNoPassword) {
  ConnectionManager manager("Very$ecretPw");
  ASSERT_TRUE(manager.Init(2, "No Such Driver Here", "127.0.0.1"));
  OdbcConnection connection;
  manager.ConfigCnn4QENROOT(connection);
  std::string error_text;
  // Opening with an unknown driver fails. The error reads as number, " - ", description, names the
  // driver, and must not contain the password.
  EXPECT_FALSE(OpenTessaryConnection(connection, error_text));
  EXPECT_NE(error_text.find(" - "), std::string::npos) << error_text;
  EXPECT_NE(error_text.find("No Such Driver Here"), std::string::npos) << error_text;
  EXPECT_EQ(error_text.find("Very$ecretPw"), std::string::npos) << error_text;
  EXPECT_FALSE(connection.IsOpen());
}

// The progress window of an interactive process; a display cannot run here.
class RecordingProgress : public ConnectionProgress {
 public:
  void ShowConnecting(std::string_view data_source) override {
    calls += "show(" + std::string(data_source) + ")";
  }
  void CloseConnecting() override { calls += "close"; }
  bool OpenModal(OdbcConnection&, std::string& errorText) override {
    calls += "modal";
    // The window's own error text is expected to reach the caller unchanged.
    errorText = "7 - from the window";
    return false;
  }
  std::string calls;
};

TEST(OpenTessaryConnection, ShowsAndClosesTheProgressWindowOrHandsOverToTheModalOne) {
  struct Case {
    const char* name;
    bool service;
    bool modal;
    const char* calls;
    const char* error_start;
  };
  // An interactive open shows, then closes, the window. A modal open hands everything to
  // OpenModal. A service never touches the window, even when modal is asked for.
  const Case cases[] = {
      {"interactive", false, false, "show(dbhost)close", "0 - "},
      {"interactive modal", false, true, "modal", "7 - from the window"},
      {"service", true, true, "", "0 - "},
  };
  for (const Case& c : cases) {
    ConnectionManager manager("pw");
    ASSERT_TRUE(manager.Init(2, "No Such Driver Here", "dbhost"));
    OdbcConnection connection;
    manager.ConfigCnn4QENROOT(connection);
    RecordingProgress progress;
    // The service flag is global and is set back to false right after the call, so later cases and
    // tests run as interactive.
    AppFlags().IsNTService = c.service;
    std::string error_text;
    EXPECT_FALSE(OpenTessaryConnection(connection, error_text, c.modal, &progress)) << c.name;
    AppFlags().IsNTService = false;
    EXPECT_EQ(progress.calls, c.calls) << c.name;
    EXPECT_EQ(error_text.rfind(c.error_start, 0), 0u) << c.name << ": " << error_text;
  }
}

TEST(InitConnectionManager, ReadsTheSettingsAndRejectsNonNumbers) {
  struct Setting {
    const char* key;
    const char* value;
  };
  const Setting defaults[] = {
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_DBTYPE", "2"},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER", "SQLNCLI11"},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_DATASOURCE", "dbhost"},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS", "Port=1;"},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_TIMEOUT", "15"},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_COMMAND_TIMEOUT", "30"},
  };
  // The keys are registered in the global AppConfig with their defaults.
  for (const Setting& s : defaults) AppConfig().DefineTree(s.key, s.value);
  struct Case {
    const char* name;
    const char* key;
    const char* value;
    bool ok;
    std::int16_t type_after;
  };
  const Case cases[] = {
      {"defaults", nullptr, nullptr, true, 2},
      {"oracle", "CORVANETESSARY\\CORVANETESSARY_CONNECTION_DBTYPE", " 1 ", true, 1},
      {"type is text", "CORVANETESSARY\\CORVANETESSARY_CONNECTION_DBTYPE", "two", false, 2},
      {"type 3 is refused by Init", "CORVANETESSARY\\CORVANETESSARY_CONNECTION_DBTYPE", "3", false, 3},
      {"negative timeout", "CORVANETESSARY\\CORVANETESSARY_CONNECTION_TIMEOUT", "-1", false, 2},
      {"empty command timeout", "CORVANETESSARY\\CORVANETESSARY_CONNECTION_COMMAND_TIMEOUT", "", false, 2},
  };
  for (const Case& c : cases) {
    // All settings are reset before each case, because AppConfig is shared and the previous case
    // changed one of them.
    for (const Setting& s : defaults) AppConfig().item(s.key, s.value);
    if (c.key != nullptr) AppConfig().item(c.key, c.value);
    // db_type starts at 2, so type_after shows what InitConnectionManager stored. "3" is stored
    // even though Init refuses it, while "two" leaves 2 untouched.
    AppTessary().db_type = 2;
    ConnectionManager manager("pw");
    EXPECT_EQ(InitConnectionManager(manager), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(manager.DB_DATASOURCE(), "dbhost") << c.name;
      EXPECT_EQ(manager.DB_CUSTOMIZATION(), "Port=1;") << c.name;
      EXPECT_EQ(manager.CONNECTION_TIMEOUT_s(), 15) << c.name;
      EXPECT_EQ(manager.COMMAND_TIMEOUT_s(), 30) << c.name;
    }
    EXPECT_EQ(AppTessary().db_type, c.type_after) << c.name;
  }
}

TEST(GetAuditUser, IsTheWriteAsUserOrTheProductDefault) {
  // An empty write_as_user falls back to the product default. It is cleared again at the end to
  // leave the global as it was found.
  AppTessary().write_as_user.clear();
  EXPECT_EQ(GetAuditUser(), "VIA_K27305");
  AppTessary().write_as_user = "LABUSER";
  EXPECT_EQ(GetAuditUser(), "LABUSER");
  AppTessary().write_as_user.clear();
}

}  // namespace
}  // namespace k27305
