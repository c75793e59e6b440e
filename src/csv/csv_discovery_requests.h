#pragma once

#include <optional>
#include <string>

#include "source/c_win_http_request.h"
#include "source/c_win_http_response.h"
#include "source/http_session.h"

namespace k27305 {

// One authenticated GET of the plant discovery, answered with JSON. A status other than 200 is shown in the
// "<operation> response returned error <status>" box titled "Error in <operation>".
class CsvDiscoveryRequest {
 public:
  CsvDiscoveryRequest(const CsvDiscoveryRequest&) = delete;
  CsvDiscoveryRequest& operator=(const CsvDiscoveryRequest&) = delete;

  std::string Url;  // the service base, e.g. "https://api-nimbra.test"
  std::string AccessToken;
  // The raw answer text; empty after a failed call.
  std::string response;
  bool IsSuccessful = false;

 protected:
  explicit CsvDiscoveryRequest(HttpSession& session) : session_(session) {}
  ~CsvDiscoveryRequest() = default;
  bool Send(const std::string& path, const std::string& operation);

 private:
  HttpSession& session_;
};

// The signed-in user with its tenants.
class CRequestUsersCSV : public CsvDiscoveryRequest {
 public:
  explicit CRequestUsersCSV(HttpSession& session) : CsvDiscoveryRequest(session) {}
  bool GetUsersCSV();
};

// The digital-twin types.
class CRequestLocTypesCSV : public CsvDiscoveryRequest {
 public:
  explicit CRequestLocTypesCSV(HttpSession& session) : CsvDiscoveryRequest(session) {}
  bool GetLocationTypes();
};

// The twins of one type below a tenant: the plants.
class CRequestGetDescByRefByTypeCSV : public CsvDiscoveryRequest {
 public:
  explicit CRequestGetDescByRefByTypeCSV(HttpSession& session) : CsvDiscoveryRequest(session) {}
  std::string TenantID;
  std::string TypeID;
  bool GetOperations();
};

}  // namespace k27305
