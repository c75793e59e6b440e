// The connection check of the command line: sign in and read the translations, nothing else.
#include <exception>
#include <string>

#include "source/answer_json.h"
#include "source/custom_source.h"
#include "source/nimbra_reference.h"

namespace k27305 {

// Same check, with the translated parameter list thrown away.
bool CustomSource::TestConnection(std::string& report) {
  std::vector<ParameterTranslation> parameters;
  return TestConnection(report, parameters);
}

// The list is cleared first, so every failing path returns an empty list. An empty token after
// sign-in counts as a refusal, and an empty translations answer as a login that could not read
// them.
bool CustomSource::TestConnection(std::string& report, std::vector<ParameterTranslation>& parameters) {
  parameters.clear();
  try {
    AcquireAccessToken(access_token_);
    if (access_token_.empty()) {
      report = "Login failed: the Nimbra platform refused the account";
      return false;
    }
    const std::string translations = GetTranslations(access_token_);
    if (translations.empty()) {
      report = "Login Successful; the translations could not be read";
      return false;
    }
    NimbraReference reference;
    reference.LoadTranslations(ParseAnswer(translations, "GetTranslations"));
    parameters = reference.ParameterTranslations();
    report = "Login Successful; " + std::to_string(reference.ParameterTranslationCount()) +
             " parameters translated";
    return true;
  } catch (const std::exception& error) {
    // Exceptions are turned into the report text, so this method never throws.
    report = std::string("Connection test failed: ") + error.what();
  } catch (...) {
    report = "Connection test failed";
  }
  return false;
}

}  // namespace k27305
