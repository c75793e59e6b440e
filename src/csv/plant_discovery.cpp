/*
 * Finds the plants the upload account may send files to, using three requests in a fixed order.
 * The user answer gives the tenant id, the twin types give the id of the "OPERATION" type, and the
 * descendants of that type below the tenant give plant names and reference ids. Only a missing or
 * unreadable user answer stops the run; a later step that fails leaves its fields empty. Both
 * returns of Discover store the result in LastPlantDiscovery. An escaping exception instead
 * becomes a log line, a message box and an empty result in the DiscoverPlants wrappers.
 */
#include "csv/plant_discovery.h"

#include "csv/csv_discovery_requests.h"
#include "csv/sign_in_for_upload.h"
#include "log/app_log.h"
#include "log/qen_msg_box_handler.h"
#include "source/json_reader.h"
#include "util/text.h"

namespace k27305 {
namespace {

// Empty for a missing member and for arrays or objects; any other value comes back as its text.
std::string MemberText(const JsonValue& object, std::string_view name) {
  const JsonValue* member = object.Find(name);
  return member == nullptr || member->IsArray() || member->IsObject() ? std::string() : member->ToText();
}

// The first array named "items", searched depth-first in member order.
const JsonArray* FindItems(const JsonValue& value) {
  // The object's own "items" wins over any nested one; otherwise its members are searched in
  // order.
  if (value.IsObject()) {
    if (const JsonValue* items = value.Find("items"); items != nullptr && items->IsArray())
      return &items->AsArray();
    for (const JsonMember& member : value.AsObject()) {
      if (const JsonArray* found = FindItems(member.value)) return found;
    }
  } else if (value.IsArray()) {
    for (const JsonValue& element : value.AsArray()) {
      if (const JsonArray* found = FindItems(element)) return found;
    }
  }
  return nullptr;
}

// True when any string member of the object equals `user` exactly, whatever the member's name.
bool NamesUser(const JsonValue& object, std::string_view user) {
  for (const JsonMember& member : object.AsObject()) {
    if (member.value.IsString() && member.value.AsString() == user) return true;
  }
  return false;
}

std::optional<JsonValue> Parse(const std::string& text, std::string_view what) {
  JsonReader reader;
  std::optional<JsonValue> value = reader.parse(text);
  // A parse failure is only logged; the caller just sees nullopt.
  if (!value)
    AppLog().WriteLog("The " + std::string(what) + " answer cannot be read: " + reader.ErrorText(), 0);
  return value;
}

}  // namespace

PlantDiscovery& LastPlantDiscovery() {
  static PlantDiscovery discovery;
  return discovery;
}

// A single object, or the objects of an array, are the candidates. The first one naming the user
// is chosen, else the first candidate. From it, the trimmed id of the first tenant object holding
// an "id" is returned, so a tenant {"id":" T1 "} gives "T1".
std::string TenantIdOf(const JsonValue& users, std::string_view user) {
  std::vector<const JsonValue*> candidates;
  if (users.IsObject()) candidates.push_back(&users);
  if (users.IsArray()) {
    for (const JsonValue& element : users.AsArray()) {
      if (element.IsObject()) candidates.push_back(&element);
    }
  }
  const JsonValue* chosen = nullptr;
  for (const JsonValue* candidate : candidates) {
    if (NamesUser(*candidate, user)) {
      chosen = candidate;
      break;
    }
  }
  if (chosen == nullptr && !candidates.empty()) chosen = candidates.front();
  if (chosen == nullptr) return {};
  const JsonValue* tenants = chosen->Find("tenants");
  if (tenants == nullptr || !tenants->IsArray()) return {};
  for (const JsonValue& tenant : tenants->AsArray()) {
    if (tenant.IsObject() && tenant.Find("id") != nullptr) return Trimmed(MemberText(tenant, "id"));
  }
  return {};
}

std::string OperationTypeIdOf(const JsonValue& types) {
  const JsonArray* items = FindItems(types);
  if (items == nullptr) return {};
  for (const JsonValue& type : *items) {
    // The description must match exactly, case included.
    if (type.IsObject() && MemberText(type, "description") == "OPERATION") return MemberText(type, "id");
  }
  return {};
}

void AddPlants(const JsonValue& descendants, PlantDiscovery& discovery) {
  const JsonArray* items = FindItems(descendants);
  if (items == nullptr) return;
  for (const JsonValue& plant : *items) {
    if (!plant.IsObject()) continue;
    // Names and ids are pushed together, so the two vectors stay the same length and
    // index-aligned; a missing member adds an empty text.
    discovery.plant_names.push_back(MemberText(plant, "name"));
    discovery.plant_ids.push_back(MemberText(plant, "twinReferenceId"));
  }
}

namespace {

PlantDiscovery Discover(const UploadSettings& settings, HttpSession& session) {
  PlantDiscovery discovery;
  // `true` shows the success box after a good sign-in.
  const std::string token = SignInForUpload(settings, session, true);
  const std::string base = UploadServiceBase(settings);

  CRequestUsersCSV users(session);
  users.Url = base;
  users.AccessToken = token;
  std::optional<JsonValue> user_answer;
  if (users.GetUsersCSV()) user_answer = Parse(users.response, "GetUsers");
  // Covers both a failed request and an unreadable answer.
  if (!user_answer) {
    AppMsgBox().QenMsgBox("Error occured in GetUsers. Unable to load Operations!", kMbOk,
                          std::string("Error"));
    LastPlantDiscovery() = discovery;
    return discovery;
  }
  // Set as soon as the user answer is read, even if no tenant is found in it.
  discovery.loaded = true;
  discovery.tenant_id = TenantIdOf(*user_answer, settings.user);

  CRequestLocTypesCSV types(session);
  types.Url = base;
  types.AccessToken = token;
  if (types.GetLocationTypes()) {
    if (const auto answer = Parse(types.response, "GetOpTypeIDs"))
      discovery.type_id = OperationTypeIdOf(*answer);
  }

  CRequestGetDescByRefByTypeCSV operations(session);
  operations.Url = base;
  operations.AccessToken = token;
  // Sent with whatever tenant and type were found, possibly empty.
  operations.TenantID = discovery.tenant_id;
  operations.TypeID = discovery.type_id;
  if (operations.GetOperations()) {
    if (const auto answer = Parse(operations.response, "GetOpList")) AddPlants(*answer, discovery);
  }
  LastPlantDiscovery() = discovery;
  AppMsgBox().QenMsgBox("Load Completed!");
  return discovery;
}

}  // namespace

PlantDiscovery DiscoverPlants(const UploadSettings& settings, HttpSession& session) {
  try {
    return Discover(settings, session);
  } catch (const std::exception& error) {
    AppLog().WriteLog(std::string("DiscoverPlants() failed: ") + error.what(), 0);
    AppMsgBox().QenMsgBox("Error occured in GetUsers. Unable to load Operations!", kMbOk,
                          std::string("Error"));
    return {};
  }
}

PlantDiscovery DiscoverPlants(const UploadSettings& settings) {
  try {
    HttpSession session(UploadTransport(settings));
    return DiscoverPlants(settings, session);
  } catch (const std::exception& error) {
    AppLog().WriteLog(std::string("DiscoverPlants() failed: ") + error.what(), 0);
    AppMsgBox().QenMsgBox("Error occured in GetUsers. Unable to load Operations!", kMbOk,
                          std::string("Error"));
    return {};
  }
}

}  // namespace k27305
