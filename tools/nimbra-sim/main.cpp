// nimbra-sim: an HTTPS stand-in for the Nimbra cloud on 127.0.0.1, for tests, benchmarks and demos.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "options.h"
#include "server.h"
#include "tenant.h"

int main(int argc, char** argv) {
  using namespace nimbra_sim;
  try {
    Options options = ParseOptions(argc, argv);
    if (options.help) {
      std::fputs(UsageText(), stdout);
      return 0;
    }
    // mkdtemp replaces the trailing XXXXXX in place, so tmpl's writable buffer ends up holding the
    // new folder's name.
    if (options.cert_dir.empty()) {
      std::string tmpl = (std::filesystem::temp_directory_path() / "nimbra-sim-XXXXXX").string();
      if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary folder");
      options.cert_dir = tmpl;
    } else {
      std::filesystem::create_directories(options.cert_dir);
    }
    // The tenant is either read from a file or generated from the scale options.
    Tenant tenant = options.tenant_file.empty() ? Tenant::Generate(options.scale) : Tenant::Load(options.tenant_file);
    if (!options.dump_file.empty()) tenant.Dump(options.dump_file);
    SimServer server(std::move(options), std::move(tenant));
    const int port = server.Bind();
    // The port is known only after Bind, so this line is printed then. endl flushes it for any
    // process reading stdout.
    std::cout << "LISTEN " << port << ' ' << server.CaFile() << std::endl;
    return server.Serve() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "nimbra-sim: " << e.what() << std::endl;
    return 2;
  }
}
