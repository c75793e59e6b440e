#pragma once
// Command-line options of the cloud stand-in.

#include <optional>
#include <string>
#include <vector>

#include "tenant.h"

namespace nimbra_sim {

struct Account {
  std::string user, password;
};

struct Options {
  bool help = false;
  int port = 0;
  std::string cert_dir;  // empty: a new temporary folder
  std::string shared_host = "nimbra.test";
  std::string tenant_host = "acme";
  std::string client_id = "TessaryARTInterface";
  std::string client_secret = "5C81D2A0-3B7E-4F19-A6D4-92E07B3C1F58";
  std::string scope = "DORuvadiVUD";
  Account account{"lab.user@acme.test", "Lab&Pass=1 +x"};
  Account upload_account{"upload.user@acme.test", "Upload&Pass=2"};
  int token_lifetime = 3600;
  TenantScale scale;
  std::string tenant_file;
  std::string dump_file;
  std::string upload_dir;  // empty: "uploads" in the certificate folder
  std::string request_log;
  std::vector<std::string> fault_rules;  // in the form Faults::Apply takes
};

// Throws std::invalid_argument naming the bad option.
Options ParseOptions(int argc, char** argv);
const char* UsageText();

}  // namespace nimbra_sim
