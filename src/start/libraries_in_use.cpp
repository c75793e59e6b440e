/*
 * Builds the about box's list of libraries. libcurl and OpenSSL report the version they link at
 * run time, pugixml's version comes from its compile-time macro, and unixODBC's from a macro
 * defined by the build.
 */
#include "start/libraries_in_use.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <pugixml.hpp>

namespace k27305 {
namespace {

std::string PugixmlVersion() {
  constexpr int kVersion = PUGIXML_VERSION;
  // 1.13 is written 1130 (older releases used 190 for 1.9).
  const int major = kVersion >= 1000 ? kVersion / 1000 : kVersion / 100;
  const int minor = kVersion >= 1000 ? kVersion / 10 % 100 : kVersion / 10 % 10;
  return std::to_string(major) + "." + std::to_string(minor);
}

}  // namespace

std::vector<LibraryInUse> CoreLibrariesInUse() {
  return {
      {"libcurl", curl_version_info(CURLVERSION_NOW)->version, "curl licence (MIT/X style)",
       "HTTPS requests to the Nimbra cloud"},
      {"OpenSSL", OpenSSL_version(OPENSSL_VERSION_STRING), "Apache License 2.0",
       "TLS and the configuration cipher"},
      {"pugixml", PugixmlVersion(), "MIT License", "the configuration file"},
      {"unixODBC", K27305_UNIXODBC_VERSION, "GNU LGPL 2.1", "access to the Corvane Tessary database"},
  };
}

}  // namespace k27305
