#include "config/shown_setting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace k27305 {
namespace {

// Whatever a setting holds, a password inside it is never shown; everything else is shown as it is.
TEST(ShownSetting, MasksEveryPasswordASettingCanCarry) {
  struct Case {
    const char* key;
    std::string value;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"K27305\\NIMBRA_PWD", "K27305-AESGCM1:abc", "********"},
      {"K27305\\CLIENT_SECRET", "5C81D2A0", "********"},
      {"K27305\\NIMBRA_PWD", "", ""},
      {"K27305\\PROXY_SERVER", "http://bob:Sup3rSecret@proxy.example:8080",
       "http://bob:********@proxy.example:8080"},
      {"K27305\\PROXY_SERVER", "bob:Sup3rSecret@proxy.example:8080", "bob:********@proxy.example:8080"},
      {"CSV\\CSV_EXP_PROXY", "socks5h://u:p@ss@10.0.0.1:1080", "socks5h://u:********@10.0.0.1:1080"},
      {"K27305\\PROXY_SERVER", "proxy.example:8080", "proxy.example:8080"},
      {"K27305\\PROXY_SERVER", "bob@proxy.example:8080", "bob@proxy.example:8080"},
      {"K27305\\NIMBRA_URL", "https://tenant:pw@acme-nimbra.test/path?q=1",
       "https://tenant:********@acme-nimbra.test/path?q=1"},
      {"CSV\\CSV_EXP_URL", "https://acme-nimbra.test/a@b:c", "https://acme-nimbra.test/a@b:c"},
      // Outside a proxy setting, "name:x@host" without a scheme is taken for what it is, e.g. a user name.
      {"K27305\\NIMBRA_USERNAME", "lab:user@acme.test", "lab:user@acme.test"},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS", "Port=1433;PWD=s3cret;Encrypt=yes",
       "Port=1433;PWD=********;Encrypt=yes;"},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS", "password={a;b}}c}", "password=********;"},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS", "Port=1433;Encrypt=yes",
       "Port=1433;Encrypt=yes"},
      {"OPTIONS\\LOG_VERBOSITY", "2", "2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownSettingValue(c.key, c.value), c.shown) << c.key << " = " << c.value;
  }
}

}  // namespace
}  // namespace k27305
