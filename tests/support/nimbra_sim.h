#pragma once
// Starts the nimbra-sim HTTPS stand-in of this build on a free loopback port for a test and stops it.

#include <memory>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace k27305::testing {

struct NimbraSimOptions {
  std::vector<std::string> args;  // extra command-line options, e.g. {"--days", "3"}
};

class NimbraSim {
 public:
  // Starts the server with --port 0 in a temporary folder and waits for its "LISTEN" line;
  // throws std::runtime_error when it does not start.
  explicit NimbraSim(NimbraSimOptions options = {});
  ~NimbraSim();  // stops the server
  NimbraSim(const NimbraSim&) = delete;
  NimbraSim& operator=(const NimbraSim&) = delete;

  int Port() const { return port_; }
  std::string CaFile() const { return ca_file_; }
  std::string SharedHost() const { return shared_host_; }
  // The connect-to mapping that sends every host to the server: "::127.0.0.1:<port>".
  std::string ConnectTo() const;
  // The address a user would configure, e.g. "https://acme-nimbra.test".
  std::string BaseUrl() const;
  // "https://<prefix>-<shared host>", the address of one service.
  std::string ServiceUrl(const std::string& prefix) const;
  // One JSON line per request served so far, secrets masked.
  std::vector<std::string> RequestLog() const;
  // Where uploaded spreadsheets are kept.
  std::string UploadDir() const;
  // Where the server was started (certificates, request log, uploads).
  std::string Folder() const { return folder_->Path(); }

 private:
  std::unique_ptr<TempFolder> folder_;
  int pid_ = -1;
  int port_ = 0;
  std::string ca_file_;
  std::string shared_host_ = "nimbra.test";
  std::string tenant_host_ = "acme";
  std::string request_log_;
  std::string upload_dir_;
};

}  // namespace k27305::testing
