/*
 * Each operation builds one path and query below Url and hands it to CloudDataRequest::Send, which
 * sends it and keeps the answer; the classes differ only in path, selected fields and window
 * inputs. Between builds the range filters of the window requests.
 */
#include "source/cloud_data_requests.h"

#include "source/nimbra_service_url.h"

namespace k27305 {
namespace {

// "<filter field> ge <start> and <filter field> le <end>" and its exclusive twin; the bounds are values.
std::string Between(std::string_view field, std::string_view lower, std::string_view upper,
                    const std::string& start, const std::string& end) {
  // Example: field "ModifiedOn", "ge", "le" and bounds S and E give "ModifiedOn ge S and
  // ModifiedOn le E" with S and E percent-encoded; the blanks stay and Send turns them into "%20".
  std::string out(field);
  out += ' ';
  out += lower;
  out += ' ';
  out += UrlQueryValue(start);
  out += " and ";
  out += field;
  out += ' ';
  out += upper;
  out += ' ';
  out += UrlQueryValue(end);
  return out;
}

}  // namespace

void CRequestGetLocations::GetLocations() {
  Send("/odata/v1.0/Locations?&$select=ID,Name,ParentID,SortOrder&$orderby=SortOrder");
}

void cRequestLocationParameters::GetLP() {
  // LastUpdated goes right after "?" as it is; when empty the query starts "?&$select", an empty
  // first parameter.
  Send("/odata/v16.1/LocationParameters?" + LastUpdated +
       "&$select=Id,LocationID,ParameterID&$expand=Parameter($select=ID,i18NKeyName),"
       "DisplayUnit($Select=i18NKeyAbbreviation)");
}

void CRequestGetParameters::GetParameters() {
  Send("/odata/v16.1/LocationParameters?" + LastUpdated + "&$expand=Parameter&$select=ID");
}

void cStandardMeasurement::GetMeasurements() {
  // Only this request and the two option-value requests write their address to the log before
  // sending.
  Send("/api/v4/StandardMeasurements?lp=" + UrlQueryValue(LPID) +
           "&modifiedDateBegin=" + UrlQueryValue(StartDate) + "&modifiedDateEnd=" + UrlQueryValue(EndDate),
       UrlLogLine{"Standard Measurement URL: ", 0});
}

void CRequestGetMeasurements::GetMeasurements() {
  Send("/odata/v16.1/Measurements?$filter=" + Between("ModifiedOn", "ge", "le", StartDate, EndDate) +
       "&$select=TimeStamp,FloatValue,TextValue,ModifiedById,ModifiedOn,measurementTransactionId"
       "&$expand=LocationParameter($select=Id;$expand=Parameter($select=I18NKeyName;"
       "$expand=BaseUnitType($select=I18NKeyName)),Location($select=id,name))");
}

void cRequestGetLocationParmNotes::GetNotes() {
  Send(
      "/odata/v16.1/LocationParameterNotes?$filter=" + Between("ModifiedOn", "ge", "le", StartDate, EndDate) +
      "&$select=locationParameterId,measurementTransactionId,Note");
}

void CRequestGetMeasurementTrans::GetLogEntries() {
  Send("/odata/v16.1/MeasurementTransactions?$filter=" +
       Between("ModifiedOn", "ge", "le", StartDate, EndDate) + "&$select=locationid,timeStamp,logentry");
}

void clsGetLocLogEntries::GetLogEntries() {
  // "gt" and "lt" leave both bounds out, unlike the "ge"/"le" filters above.
  Send("/odata/LocationLogEntries?$filter=" + Between("modifiedOn", "gt", "lt", StartDate, EndDate));
}

void clsGetParameterOptionValues::GetParameterOptionValues() {
  Send("/odata/ParameterOptionValues?api-version=1.0", UrlLogLine{"clsGetParameterOptionValues url:  ", 9});
}

void ccGetPOV::GetPOV() {
  // Here LastUpdated follows "api-version=1.0" directly, so a non-empty value needs its own
  // leading "&".
  Send("/odata/ParameterOptionValues?api-version=1.0" + LastUpdated, UrlLogLine{"ccGetPOV URL: ", 9});
}

void CRequestUsers::GetUsers() {
  Send("/odata/v15.1/Users?$filter=isActive eq true&$select=id,FirstName,LastName,UserName");
}

void CRequestGetCustomBenchSheets::GetCustomBenchSheets() {
  Send("/odata/v1.0/CustomBenchSheets?&$select=locationId,benchSheetName,template");
}

// An empty path sends the GET to Url itself.
void ccGet::GetData() { Send(""); }

}  // namespace k27305
