#pragma once

#include <string>

#include "source/cloud_data_request.h"

namespace k27305 {

// The platform's data resources, one request class each. Calling order: set Url (the service address),
// AccessToken and the inputs, call the operation, then read IsSuccessful and response->ResponseText.
// Window inputs are UTC text "yyyy-mm-ddThh:mm:ssZ" made by the caller; they and LPID are percent-encoded
// where they go into the query. LastUpdated is a query fragment of the caller's own, placed right after the
// "?" as it is (always empty in this program).

class CRequestGetLocations : public CloudDataRequest {
 public:
  explicit CRequestGetLocations(HttpSession& session) : CloudDataRequest(session) {}
  void GetLocations();
};

class cRequestLocationParameters : public CloudDataRequest {
 public:
  explicit cRequestLocationParameters(HttpSession& session) : CloudDataRequest(session) {}
  std::string LastUpdated;
  void GetLP();
};

class CRequestGetParameters : public CloudDataRequest {
 public:
  explicit CRequestGetParameters(HttpSession& session) : CloudDataRequest(session) {}
  std::string LastUpdated;
  void GetParameters();
};

// The values of one location parameter changed within the window (bounds as query parameters).
class cStandardMeasurement : public CloudDataRequest {
 public:
  explicit cStandardMeasurement(HttpSession& session) : CloudDataRequest(session) {}
  std::string StartDate;
  std::string EndDate;
  std::string LPID;
  void GetMeasurements();
};

// All measurements modified within the window, bounds included.
class CRequestGetMeasurements : public CloudDataRequest {
 public:
  explicit CRequestGetMeasurements(HttpSession& session) : CloudDataRequest(session) {}
  std::string StartDate;
  std::string EndDate;
  void GetMeasurements();
};

// Notes modified within the window, bounds included.
class cRequestGetLocationParmNotes : public CloudDataRequest {
 public:
  explicit cRequestGetLocationParmNotes(HttpSession& session) : CloudDataRequest(session) {}
  std::string StartDate;
  std::string EndDate;
  void GetNotes();
};

// Measurement transactions modified within the window, bounds included.
class CRequestGetMeasurementTrans : public CloudDataRequest {
 public:
  explicit CRequestGetMeasurementTrans(HttpSession& session) : CloudDataRequest(session) {}
  std::string StartDate;
  std::string EndDate;
  void GetLogEntries();
};

// Location log entries modified strictly inside the window (bounds excluded).
class clsGetLocLogEntries : public CloudDataRequest {
 public:
  explicit clsGetLocLogEntries(HttpSession& session) : CloudDataRequest(session) {}
  std::string StartDate;
  std::string EndDate;
  void GetLogEntries();
};

class clsGetParameterOptionValues : public CloudDataRequest {
 public:
  explicit clsGetParameterOptionValues(HttpSession& session) : CloudDataRequest(session) {}
  void GetParameterOptionValues();
};

class ccGetPOV : public CloudDataRequest {
 public:
  explicit ccGetPOV(HttpSession& session) : CloudDataRequest(session) {}
  std::string LastUpdated;
  void GetPOV();
};

// The active users.
class CRequestUsers : public CloudDataRequest {
 public:
  explicit CRequestUsers(HttpSession& session) : CloudDataRequest(session) {}
  void GetUsers();
};

class CRequestGetCustomBenchSheets : public CloudDataRequest {
 public:
  explicit CRequestGetCustomBenchSheets(HttpSession& session) : CloudDataRequest(session) {}
  void GetCustomBenchSheets();
};

// A GET of Url as it stands: the caller gives the whole address.
class ccGet : public CloudDataRequest {
 public:
  explicit ccGet(HttpSession& session) : CloudDataRequest(session) {}
  void GetData();
};

}  // namespace k27305
