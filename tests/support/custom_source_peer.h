/*
 * Exposes CustomSource's static helpers and token acquisition to tests as forwarding functions.
 * Call adds name-based dispatch, so a test can loop over request operation names and run each one
 * against a single source and token.
 */
#pragma once
// Reaches the source reader's private sign-in and request operations for tests.

#include <stdexcept>
#include <string>
#include <string_view>

#include "source/custom_source.h"

namespace k27305 {

struct CustomSourceTestPeer {
  static std::string BuildServiceUrl(std::string_view configured_url, std::string_view prefix) {
    return CustomSource::BuildServiceUrl(configured_url, prefix);
  }
  static std::string DecryptPassword(std::string_view stored) {
    return CustomSource::DecryptPassword(stored);
  }
  static std::string UtcWindowText(DateTime local, bool whole_minute) {
    return CustomSource::UtcWindowText(local, whole_minute);
  }
  // `token` is an out parameter that the source fills, and it can then be passed to Call.
  static void AcquireAccessToken(CustomSource& source, std::string& token) {
    source.AcquireAccessToken(token);
  }

  // Calls the request operation of that name ("GetLP", "GetStandardMeasurements", ...) with the token.
  static std::string Call(CustomSource& source, std::string_view wrapper, std::string& token,
                          const std::string& lpid = "") {
    // Names are compared exactly and case-sensitively. Each name reaches the member of the same
    // name.
    if (wrapper == "GetTranslations") return source.GetTranslations(token);
    if (wrapper == "GetPOV") return source.GetPOV(token);
    if (wrapper == "GetLocations") return source.GetLocations(token);
    if (wrapper == "GetCustomBenchSheets") return source.GetCustomBenchSheets(token);
    if (wrapper == "GetLP") return source.GetLP(token);
    // Only this operation uses `lpid`; every other branch ignores it.
    if (wrapper == "GetStandardMeasurements") return source.GetStandardMeasurements(token, lpid);
    if (wrapper == "GetOptionValues") return source.GetOptionValues(token);
    if (wrapper == "GetLocLogEntries") return source.GetLocLogEntries(token);
    if (wrapper == "GetUsers") return source.GetUsers(token);
    if (wrapper == "GetMeasurementsOData") return source.GetMeasurementsOData(token);
    if (wrapper == "GetNotes") return source.GetNotes(token);
    if (wrapper == "GetMeasurementTransactions") return source.GetMeasurementTransactions(token);
    // An unknown or misspelled name throws, so the test fails instead of getting empty text back.
    throw std::invalid_argument("no request operation named " + std::string(wrapper));
  }
};

}  // namespace k27305
