#pragma once
// The HTTPS server answering the platform's token, data, discovery and upload requests.

#include <memory>
#include <string>

#include "options.h"
#include "tenant.h"

namespace nimbra_sim {

class SimServer {
 public:
  SimServer(Options options, Tenant tenant);
  ~SimServer();
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  // Binds 127.0.0.1 and returns the port; throws std::runtime_error when it cannot.
  int Bind();
  // Serves until Stop; returns false when listening failed.
  bool Serve();
  void Stop();
  const std::string& CaFile() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nimbra_sim
