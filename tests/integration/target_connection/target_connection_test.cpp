#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <regex>
#include <string>

#include "config/app_config.h"
#include "log/app_log.h"
#include "log/log_activity.h"
#include "odbc/odbc_error.h"
#include "odbc/odbc_statement.h"
#include "support/stand_ins.h"
#include "support/temp_folder.h"
#include "support/tessary_db.h"
#include "target/blob_files.h"
#include "target/connection_manager.h"
#include "target/database_password.h"
#include "target/server_time.h"
#include "target/tessary_connection.h"
#include "util/process_flags.h"
#include "util/time_utils.h"

namespace k27305 {
namespace {

using testing::DbLayout;
using testing::LayoutName;
using testing::TempFolder;
using testing::TessaryDb;

// One stand-in server per layout for the whole program, and one program folder with its log.
class Servers : public ::testing::Environment {
 public:
  static TessaryDb& Get(DbLayout layout) {
    auto& slot = databases_[layout];
    if (!slot) slot = std::make_unique<TessaryDb>(layout, "test");
    return *slot;
  }
  static const TempFolder& Program() {
    if (!program_) program_ = std::make_unique<TempFolder>("k27305-target-connection");
    return *program_;
  }
  void TearDown() override {
    databases_.clear();
    AppLog().closeLog();
    program_.reset();
  }

 private:
  static inline std::map<DbLayout, std::unique_ptr<TessaryDb>> databases_;
  static inline std::unique_ptr<TempFolder> program_;
};

const auto* const kServers = ::testing::AddGlobalTestEnvironment(new Servers);

std::string LogText() {
  std::string all;
  AppLog().closeLog();
  for (const auto& entry : std::filesystem::directory_iterator(Servers::Program().File("log"))) {
    all += testing::ReadWholeFile(entry.path().string());
  }
  return all;
}

class TargetConnection : public ::testing::TestWithParam<DbLayout> {
 protected:
  void SetUp() override {
    db_ = &Servers::Get(GetParam());
    ::setenv("ODBCSYSINI", db_->OdbcSysIni().c_str(), 1);
    const std::string folder = Servers::Program().Path();
    AppFlags().ProgramFolder = folder;
    AppFlags().IsNTService = false;
    AppLog().LogPath(Servers::Program().File("log"));
    AppLog().Verbosity(9);
    AppLog().Enabled(true);
    WriteDatabasePasswordFile(Servers::Program().File(std::string(kDatabasePasswordFileName)),
                              db_->Password());
    const std::pair<const char*, std::string> settings[] = {
        {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_DBTYPE", std::to_string(db_->DbType())},
        {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER", db_->Provider()},
        {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_DATASOURCE", db_->DataSource()},
        {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS", db_->Customization()},
        {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_TIMEOUT", "15"},
        {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_COMMAND_TIMEOUT", "30"},
        {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_DEFAULT_PASSWORD", "qenpw"},
    };
    for (const auto& [key, value] : settings) {
      AppConfig().DefineTree(key, "");
      AppConfig().item(key, value);
    }
    SetActivitySink(&activity_);
  }
  void TearDown() override { SetActivitySink(nullptr); }

  // A connection opened through the manager, as every caller does it.
  std::unique_ptr<OdbcConnection> Open(const std::string& facility = "") {
    ConnectionManager manager;
    EXPECT_TRUE(InitConnectionManager(manager));
    auto connection = std::make_unique<OdbcConnection>();
    if (facility.empty()) {
      manager.ConfigCnn4QENROOT(*connection);
    } else {
      manager.ConfigCnn4FACILITY(*connection, facility);
    }
    std::string error_text;
    EXPECT_TRUE(OpenTessaryConnection(*connection, error_text)) << error_text;
    return connection;
  }

  TessaryDb* db_ = nullptr;
  ActivityList activity_;
};

TEST_P(TargetConnection, OpensRootAndFacilityConnectionsFromTheSettings) {
  auto root = Open();
  ASSERT_TRUE(root->IsOpen());
  ASSERT_EQ(activity_.Lines().size(), 2u);
  EXPECT_EQ(activity_.Lines()[0], "Connecting to Corvane Tessary server '" + db_->DataSource() + "' ...");
  EXPECT_EQ(activity_.Lines()[1], "Connection to Corvane Tessary was established.");
  OdbcRecordset facilities = root->Query("select filename from facility order by lower(filename)");
  EXPECT_EQ(facilities.RecordCount(), db_->Facilities().size());

  std::string lower_case = db_->Facilities().front();
  for (char& c : lower_case) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto facility = Open(" " + lower_case + " ");
  ASSERT_TRUE(facility->IsOpen());
  EXPECT_GT(facility->Query("select count(*) from vardesc").Int64(0).value_or(0), 0);
}

TEST_P(TargetConnection, ServiceOpensWithoutProgressLines) {
  AppFlags().IsNTService = true;
  auto root = Open();
  AppFlags().IsNTService = false;
  EXPECT_TRUE(root->IsOpen());
  EXPECT_TRUE(activity_.Lines().empty());
}

TEST_P(TargetConnection, WrongPasswordGivesNumberAndDescriptionWithoutThePassword) {
  const std::string wrong = "Wrong-Pw-73915";
  ConnectionManager manager(wrong);
  ASSERT_TRUE(InitConnectionManager(manager));
  OdbcConnection connection;
  manager.ConfigCnn4QENROOT(connection);
  std::string error_text;
  EXPECT_FALSE(OpenTessaryConnection(connection, error_text));
  EXPECT_TRUE(std::regex_search(error_text, std::regex("^-?[0-9]+ - .+"))) << error_text;
  EXPECT_NE(error_text.find("password authentication failed"), std::string::npos) << error_text;
  EXPECT_EQ(error_text.find(wrong), std::string::npos) << error_text;
  EXPECT_FALSE(connection.IsOpen());
  LogActivity(manager.TemplateCnnString(), 9);
  const std::string log = LogText();
  EXPECT_EQ(log.find(wrong), std::string::npos);
  EXPECT_EQ(log.find(db_->Password()), std::string::npos);
  EXPECT_NE(log.find("Password=###"), std::string::npos);
}

TEST_P(TargetConnection, PreparedCallsWithOutputParametersAreReused) {
  auto facility = Open(db_->Facilities().front());
  OdbcStatement write = facility->Prepare("{call writedtbl(?,?,?,?,?,?)}");
  OdbcStatement seek = facility->Prepare("{call seekddatevarid(?,?,?,?,?,?,?,?,?)}");
  for (DbType type : {DbType::kDateTime, DbType::kInteger, DbType::kDouble, DbType::kText, DbType::kText,
                      DbType::kInteger}) {
    write.AddParameter(type, ParamDirection::kInput, type == DbType::kText ? 255 : 0);
  }
  seek.AddParameter(DbType::kDateTime);
  seek.AddParameter(DbType::kInteger);
  for (DbType type : {DbType::kDouble, DbType::kText, DbType::kInteger, DbType::kText, DbType::kDateTime,
                      DbType::kInteger, DbType::kInteger}) {
    seek.AddParameter(type, ParamDirection::kOutput, type == DbType::kText ? 255 : 0);
  }
  struct Case {
    const char* name;
    DateTime day;
    DbValue value;
    DbValue text;
  };
  const Case cases[] = {
      {"number", DateTime::FromParts(2024, 5, 1, 13, 5), DbValue(12.5), DbValue()},
      {"text with accents", DateTime::FromParts(2024, 5, 2), DbValue(), DbValue(std::string("trüb > 5 µg"))},
  };
  for (const Case& c : cases) {
    write.SetValue(0, c.day);
    write.SetValue(1, 990001);
    write.SetValue(2, c.value);
    write.SetValue(3, c.text);
    write.SetValue(4, std::string("TESTER"));
    write.SetValue(5, 3);
    write.Execute();
  }
  for (const Case& c : cases) {
    seek.SetValue(0, c.day);
    seek.SetValue(1, 990001);
    seek.Execute();
    EXPECT_EQ(seek.Double(2), DbValueDouble(c.value, "value")) << c.name;
    EXPECT_EQ(seek.Text(3), DbValueText(c.text, "text")) << c.name;
    EXPECT_EQ(seek.Int64(4), 990001) << c.name;
    EXPECT_EQ(seek.Text(5), "TESTER") << c.name;
    EXPECT_TRUE(seek.Date(6).has_value()) << c.name;
    EXPECT_EQ(seek.Int64(8), 3) << c.name;
  }
  // No database stores an infinity or NaN alike: such a number never reaches the driver.
  for (const double number :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THROW(write.SetValue(2, DbValue(number)), std::invalid_argument) << number;
  }
  seek.SetValue(0, DateTime::FromParts(2024, 5, 3));
  seek.Execute();
  for (std::size_t out = 2; out < 9; ++out) EXPECT_TRUE(IsNull(seek.Value(out))) << "miss, output " << out;
}

TEST_P(TargetConnection, RecordsetFindsColumnsInAnyCaseAndReadsNullAsNoValue) {
  auto root = Open();
  root->Execute("delete from facility where filename = 'NODIR'");
  db_->Exec("QENROOT",
            "insert into facility (filename, name, directory) values ('NODIR', 'No folder', NULL)");
  OdbcStatement query = root->Prepare("select filename, name, directory from facility where filename = ?");
  query.AddParameter(DbType::kText);
  query.SetValue(0, std::string("NODIR"));
  OdbcRecordset rows = query.ExecuteQuery();
  ASSERT_EQ(rows.RecordCount(), 1u);
  EXPECT_EQ(rows.Text("FileName"), "NODIR");
  EXPECT_EQ(rows.Text("NAME"), "No folder");
  EXPECT_FALSE(rows.Text("Directory").has_value());
  EXPECT_THROW(rows.Value("NoSuchColumn"), std::out_of_range);
  rows.MoveNext();
  EXPECT_TRUE(rows.Eof());
  query.SetValue(0, std::string("' OR '1'='1"));
  EXPECT_TRUE(query.ExecuteQuery().Eof());
  EXPECT_EQ(root->Execute("delete from facility where filename = 'NODIR'"), 1);
  EXPECT_EQ(root->Execute("delete from facility where filename = 'NODIR'"), 0);
}

// A text longer than one read of the driver comes back whole, characters beyond one byte included, and a
// connection string longer than a driver can take is refused by its length instead of wrapping.
TEST_P(TargetConnection, LongTextsAreReadWholeAndOverlongLengthsAreRefused) {
  auto root = Open();
  std::string long_text;
  for (int i = 0; long_text.size() < 50000; ++i) long_text += "Wert µg/L " + std::to_string(i) + " ✓;";
  OdbcStatement echo = root->Prepare("select cast(? as text) as echoed");
  echo.AddParameter(DbType::kText);
  echo.SetValue(0, long_text);
  const OdbcRecordset rows = echo.ExecuteQuery();
  ASSERT_EQ(rows.RecordCount(), 1u);
  EXPECT_EQ(rows.Text("echoed"), long_text);

  ConnectionManager manager("pw");
  ASSERT_TRUE(manager.Init(db_->DbType(), db_->Provider(), db_->DataSource(),
                           db_->Customization() + ";Application=" + std::string(40000, 'x')));
  OdbcConnection overlong;
  manager.ConfigCnn4QENROOT(overlong);
  std::string error_text;
  EXPECT_FALSE(OpenTessaryConnection(overlong, error_text));
  EXPECT_NE(error_text.find("the connection string is "), std::string::npos) << error_text;
  EXPECT_NE(error_text.find(" the ODBC driver can take"), std::string::npos) << error_text;
}

TEST_P(TargetConnection, DataSourceMapComesFromTheFacilityTable) {
  auto root = Open();
  ConnectionManager manager("pw");
  ASSERT_TRUE(InitConnectionManager(manager));
  manager.DataSourceReplace(true);
  const std::string facility = db_->Facilities().front();
  db_->Exec("QENROOT", "update facility set directory = '  otherhost ' where filename = '" + facility + "'");
  ASSERT_TRUE(manager.RefreshDsHASH(*root));
  EXPECT_NE(manager.BuildConnectionString(facility).find(";Data Source=otherhost;"), std::string::npos);
  EXPECT_NE(manager.BuildConnectionString("QENROOT").find(";Data Source=" + db_->DataSource() + ";"),
            std::string::npos);
}

TEST_P(TargetConnection, FilesAreStoredAndReadBackByteForByte) {
  const TempFolder local("k27305-blob");
  std::string content;
  for (int i = 0; i < 70000; ++i) content += static_cast<char>((i * 7) % 256);
  testing::WriteWholeFile(local.File("help.chm"), content);

  std::string id_text;
  ASSERT_TRUE(PutDefinitionFile("K27305-en-8.0.2", "help.chm", local.File("help.chm"), id_text));
  EXPECT_TRUE(std::filesystem::exists(local.File("help.chm")));
  const auto read_back = [&](const std::string& id) {
    OdbcConnection& root = *AppTessary().root;
    OdbcStatement query = root.Prepare("SELECT FILEDATA, AUDITUSER, DIRNAME FROM FILES WHERE ID=?");
    query.AddParameter(DbType::kInteger);
    query.SetValue(0, std::string(id));
    return query.ExecuteQuery();
  };
  OdbcRecordset row = read_back(id_text);
  ASSERT_EQ(row.RecordCount(), 1u);
  EXPECT_EQ(row.Bytes("filedata"), DbBytes(content.begin(), content.end()));
  EXPECT_EQ(row.Text("audituser"), "VIA_K27305");

  // The same name again replaces the content of the same row; the local file may go.
  content.resize(10);
  testing::WriteWholeFile(local.File("help.chm"), content);
  std::int32_t id = 0;
  ASSERT_TRUE(BLOBPutFile("K27305-en-8.0.2", "help.chm", local.File("help.chm"), true, id));
  EXPECT_EQ(std::to_string(id), id_text);
  EXPECT_FALSE(std::filesystem::exists(local.File("help.chm")));
  EXPECT_EQ(read_back(id_text).Bytes("FILEDATA"), DbBytes(content.begin(), content.end()));

  EXPECT_FALSE(PutDefinitionFile("K27305-en-8.0.2", "missing.chm", local.File("missing.chm"), id_text));
  EXPECT_EQ(id_text, "-1");
}

TEST_P(TargetConnection, ServerClockOffsetIsMeasured) {
  auto root = Open();
  const auto server_now = [&] { return *root->Query("select getdate()").Date(0); };
  SetServerOffsetSeconds(0);
  const DateTime server_before = server_now();
  const ManualClock clock(server_before.AddSeconds(-3600));
  ASSERT_TRUE(SyncServerTime(*root, clock));
  const DateTime server_after = server_now();
  EXPECT_GE(ServerOffsetSeconds(), 3600);
  EXPECT_LE(ServerOffsetSeconds(), 3600 + SecondsBetween(server_after, server_before) + 1);

  root->Close();
  EXPECT_FALSE(SyncServerTime(*root, clock));
  EXPECT_GE(ServerOffsetSeconds(), 3600) << "a failed measurement keeps the previous offset";
}

TEST_P(TargetConnection, StoppedServerFailsCleanlyAndReconnectsAfterRestart) {
  auto open_before = Open();
  db_->StopServer();
  try {
    open_before->Query("select 1");
    ADD_FAILURE() << "a query on a connection to a stopped server succeeded";
  } catch (const OdbcError& error) {
    EXPECT_TRUE(error.ConnectionLost()) << error.what();
  }
  ConnectionManager manager;
  ASSERT_TRUE(InitConnectionManager(manager));
  OdbcConnection connection;
  manager.ConfigCnn4QENROOT(connection);
  std::string error_text;
  EXPECT_FALSE(OpenTessaryConnection(connection, error_text));
  EXPECT_TRUE(std::regex_search(error_text, std::regex("^-?[0-9]+ - .+"))) << error_text;
  EXPECT_EQ(error_text.find(db_->Password()), std::string::npos) << error_text;
  db_->StartServer();
  ASSERT_TRUE(OpenTessaryConnection(connection, error_text)) << error_text;
  EXPECT_EQ(connection.Query("select 1").Int64(0), 1);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, TargetConnection,
                         ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle), LayoutName);

}  // namespace
}  // namespace k27305
