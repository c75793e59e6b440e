#pragma once

#include <string>

#include "source/transport_settings.h"

namespace k27305 {

// What the spreadsheet upload and the plant discovery need to reach the cloud.
struct UploadSettings {
  std::string url;       // any address of the cloud service ("CSV\CSV_EXP_URL")
  std::string user;      // "CSV\CSV_EXP_USER"
  std::string password;  // plain, in memory only
  std::string proxy;     // "CSV\CSV_EXP_PROXY"
  std::string plant_id;  // "CSV\CSV_EXP_PLANT_ID"

  // From the process-wide flags filled at start-up.
  static UploadSettings FromFlags();
};

// The transport of the upload: the upload proxy, and the CA bundle and connect-to mapping of the cloud
// settings ("K27305\CA_BUNDLE", "K27305\CONNECT_TO").
TransportSettings UploadTransport(const UploadSettings& settings);

// "https://api" + the configured address from the first "-" of its host name on. Throws
// std::invalid_argument when the host name has no "-".
std::string UploadServiceBase(const UploadSettings& settings);

}  // namespace k27305
