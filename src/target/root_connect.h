#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace k27305 {

class OdbcConnection;

// How opening the root connection from the configured settings went.
struct RootConnectResult {
  enum class Failure {
    kNone,
    kSettings,  // the connection settings cannot be used
    kConnect,   // the database did not accept the connection
  };
  Failure failure = Failure::kNone;
  std::string error_text;  // "number - description" after kConnect

  bool Connected() const { return failure == Failure::kNone; }
};

// Fills a connection manager from the configuration and opens `root` to the root schema through it, with the
// progress lines of an interactive connection.
RootConnectResult ConnectToRoot(OdbcConnection& root);

// Connection settings as the connection dialog holds them before they are applied.
struct RootConnectionSettings {
  std::int16_t db_type = 0;
  std::string provider;
  std::string data_source;
  std::string customization;
  std::int32_t timeout_seconds = 0;
  std::int32_t command_timeout_seconds = 0;
};

// The same with the given settings and database password instead of the configured ones.
RootConnectResult ConnectToRoot(OdbcConnection& root, const RootConnectionSettings& settings,
                                std::string password);

// Shows why a connection attempt of a window failed: "Unable to init Corvane Tessary Connection Manager", or
// "Failed to connect to Corvane Tessary" with the error under "Error :". Nothing after a good attempt.
void ShowRootConnectFailure(const RootConnectResult& result);

// One collector of this product in the Tessary collector table.
struct ProductCollector {
  std::int32_t interface_id = 0;
  std::string name;
  std::string lu_version;
};

// The collectors of this product (27305), ordered by name without regard to case.
std::vector<ProductCollector> ReadProductCollectors(OdbcConnection& root);

}  // namespace k27305
