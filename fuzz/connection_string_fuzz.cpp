// The ODBC connection string built from any values: the driver, reading it by the ODBC rules, sees exactly
// the keywords the program meant, each with its value, whatever the values hold; and no mask lets a password
// through.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/shown_setting.h"
#include "fuzz_input.h"
#include "odbc/odbc_connection_string.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace k27305;
  fuzzing::FuzzInput input(data, size);
  const auto type = static_cast<std::int16_t>(1 + input.Byte() % 2);
  const std::vector<std::string> pieces = input.Pieces(5);
  // A customization of the user's own is taken as written; this one is plain, so the keywords are known.
  const ConnectionValues values{pieces[0], pieces[1], pieces[2], pieces[3], pieces[4], "Port=5;"};
  const std::string text = ToOdbcConnectionString(values, type);

  std::vector<OdbcKeyword> expected = {{"DRIVER", values.provider},
                                       {type == 1 ? "DBQ" : "SERVER", values.data_source}};
  if (type == 2) expected.push_back({"DATABASE", values.catalog});
  expected.push_back({"UID", values.user});
  expected.push_back({"PWD", values.password});
  expected.push_back({"Port", "5"});
  const std::vector<OdbcKeyword> seen = ParseOdbcConnectionString(text);
  if (seen != expected) fuzzing::PropertyFailed("the driver sees other keywords in " + text);

  const std::string masked = MaskedOdbcConnectionString(text, "###");
  fuzzing::Check(OdbcConnectionStringValue(masked, "PWD") == "###", "the mask left a password in " + masked);

  // Any text as a customization setting: what is shown carries no password keyword's value.
  const std::string shown =
      ShownSettingValue("CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS", text);
  for (const OdbcKeyword& keyword : ParseOdbcConnectionString(shown)) {
    if (IsOdbcPasswordKeyword(keyword.keyword)) {
      fuzzing::Check(keyword.value == "********", "a shown password keyword holds '" + keyword.value + "'");
    }
  }
  return 0;
}
