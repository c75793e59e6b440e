/*
 * Wraps each request that the source sends to the platform. Every Get method builds a request
 * object on the shared session_, aims it at the service host made from nimbra_url_ and a service
 * prefix, and passes its send call to Fetch. Fetch attaches the current token, sends, and applies
 * the request's OnHttpError rule: return any answer text, log the error and return empty, or renew
 * the token once on a 401 and send again. A request with no answer always throws. Date windows go
 * out as UTC text built from start_date_ and end_date_.
 */
#include "log/app_log.h"
#include "source/cloud_data_requests.h"
#include "source/custom_source.h"
#include "util/time_utils.h"

namespace k27305 {
namespace {

// The platform's services, by the prefix of their host name.
constexpr std::string_view kCoreService = "ffco";
constexpr std::string_view kMeasurementService = "vever";
constexpr std::string_view kUserService = "ffse";

// Names the request, the address (passed through UrlForLog) and, when there is one, the last
// transport error's number and description.
CloudRequestError NoAnswer(std::string_view name, const CloudDataRequest& request) {
  std::string text = std::string(name) + ": no answer from " + UrlForLog(request.RequestedUrl());
  if (const auto& failure = request.LastError()) {
    text += " (error " + std::to_string(failure->number) + ": " + failure->description + ")";
  }
  return CloudRequestError(text);
}

}  // namespace

// With whole_minute the seconds are set to zero: a local time that converts to 10:15:42 UTC gives
// T10:15:00Z, and without it T10:15:42Z.
std::string CustomSource::UtcWindowText(DateTime local, bool whole_minute) {
  return LocalToUtc(local).Format(whole_minute ? "yyyy-mm-ddThh:mm:00Z" : "yyyy-mm-ddThh:mm:ssZ");
}

std::string CustomSource::ServiceUrl(std::string_view servicePrefix) const {
  return BuildServiceUrl(nimbra_url_, servicePrefix);
}

// token is taken by reference, so a token renewed here is also used by every later request. The
// loop runs at most twice, and only for kRenewOnceOn401.
std::string CustomSource::Fetch(std::string& token, CloudDataRequest& request, std::string_view name,
                                OnHttpError rule, const std::function<void()>& send) {
  bool renewed = false;
  while (true) {
    // Checked before every send, including the second one after a renewal.
    EndIfStopRequested();
    request.AccessToken = token;
    send();
    // No response at all is an error under every rule.
    if (!request.response) throw NoAnswer(name, request);
    // Under kReturnAnswer even a non-200 answer's text is returned, and an empty text is what
    // IfAnswered skips.
    if (request.response->Status == 200 || rule == OnHttpError::kReturnAnswer) {
      return std::move(request.response->ResponseText);
    }
    const int status = request.response->Status;
    AppLog().WriteLog(std::string(name) + " response returned error " + std::to_string(status), 0);
    // kLogAndEmpty: the error is logged and an empty text is returned, which the read treats as no
    // answer.
    if (rule != OnHttpError::kRenewOnceOn401) return {};
    // Example: a first 401 renews the token and sends again; a second 401, or any other status,
    // throws and ends the read.
    if (status != 401 || renewed) {
      throw CloudRequestError(std::string(name) + " answered status " + std::to_string(status) +
                              "; the read is incomplete");
    }
    renewed = true;
    AppLog().WriteLog(std::string(name) + " - Aquiring new Acess Token", 0);
    AcquireAccessToken(token);
  }
}

std::string CustomSource::GetTranslations(std::string& token) {
  ccGet request(session_);
  request.Url = ServiceUrl(kCoreService) + "/api/v4.0/I18N?modulecsv=FOUNDATION_LIBRARY&lang=en&version=0";
  return Fetch(token, request, "GetTranslations", OnHttpError::kReturnAnswer, [&] { request.GetData(); });
}

std::string CustomSource::GetPOV(std::string& token) {
  ccGetPOV request(session_);
  request.Url = ServiceUrl(kCoreService);
  return Fetch(token, request, "GetPOV", OnHttpError::kLogAndEmpty, [&] { request.GetPOV(); });
}

std::string CustomSource::GetLocations(std::string& token) {
  CRequestGetLocations request(session_);
  request.Url = ServiceUrl(kCoreService);
  return Fetch(token, request, "GetLocations", OnHttpError::kLogAndEmpty, [&] { request.GetLocations(); });
}

std::string CustomSource::GetCustomBenchSheets(std::string& token) {
  CRequestGetCustomBenchSheets request(session_);
  request.Url = ServiceUrl(kCoreService);
  return Fetch(token, request, "GetCustomBenchSheets", OnHttpError::kLogAndEmpty,
               [&] { request.GetCustomBenchSheets(); });
}

std::string CustomSource::GetLP(std::string& token) {
  cRequestLocationParameters request(session_);
  request.Url = ServiceUrl(kMeasurementService);
  return Fetch(token, request, "GetLP", OnHttpError::kRenewOnceOn401, [&] { request.GetLP(); });
}

// The start is sent rounded down to the whole minute and the end to the second.
std::string CustomSource::GetStandardMeasurements(std::string& token, const std::string& LPID) {
  cStandardMeasurement request(session_);
  request.Url = ServiceUrl(kMeasurementService);
  request.LPID = LPID;
  request.StartDate = UtcWindowText(start_date_, true);
  request.EndDate = UtcWindowText(end_date_);
  return Fetch(token, request, "GetStandardMeasurements", OnHttpError::kRenewOnceOn401,
               [&] { request.GetMeasurements(); });
}

std::string CustomSource::GetOptionValues(std::string& token) {
  clsGetParameterOptionValues request(session_);
  request.Url = ServiceUrl(kCoreService);
  return Fetch(token, request, "GetOptionValues", OnHttpError::kReturnAnswer,
               [&] { request.GetParameterOptionValues(); });
}

std::string CustomSource::GetLocLogEntries(std::string& token) {
  clsGetLocLogEntries request(session_);
  request.Url = ServiceUrl(kCoreService);
  request.StartDate = UtcWindowText(start_date_);
  request.EndDate = UtcWindowText(end_date_);
  return Fetch(token, request, "GetLocLogEntries", OnHttpError::kReturnAnswer,
               [&] { request.GetLogEntries(); });
}

std::string CustomSource::GetUsers(std::string& token) {
  CRequestUsers request(session_);
  request.Url = ServiceUrl(kUserService);
  return Fetch(token, request, "GetUsers", OnHttpError::kReturnAnswer, [&] { request.GetUsers(); });
}

std::string CustomSource::GetMeasurementsOData(std::string& token) {
  CRequestGetMeasurements request(session_);
  request.Url = ServiceUrl(kMeasurementService);
  request.StartDate = UtcWindowText(start_date_);
  request.EndDate = UtcWindowText(end_date_);
  return Fetch(token, request, "GetMeasurements", OnHttpError::kLogAndEmpty,
               [&] { request.GetMeasurements(); });
}

std::string CustomSource::GetNotes(std::string& token) {
  cRequestGetLocationParmNotes request(session_);
  request.Url = ServiceUrl(kMeasurementService);
  request.StartDate = UtcWindowText(start_date_);
  request.EndDate = UtcWindowText(end_date_);
  return Fetch(token, request, "GetNotes", OnHttpError::kReturnAnswer, [&] { request.GetNotes(); });
}

std::string CustomSource::GetMeasurementTransactions(std::string& token) {
  CRequestGetMeasurementTrans request(session_);
  request.Url = ServiceUrl(kMeasurementService);
  request.StartDate = UtcWindowText(start_date_);
  request.EndDate = UtcWindowText(end_date_);
  return Fetch(token, request, "GetMeasurementTransactions", OnHttpError::kReturnAnswer,
               [&] { request.GetLogEntries(); });
}

}  // namespace k27305
