#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "csv/upload_settings.h"
#include "source/http_session.h"
#include "source/json_value.h"

namespace k27305 {

// The plants (operations) the upload account can send spreadsheets to.
struct PlantDiscovery {
  bool loaded = false;  // false when the user answer could not be had ("Unable to load Operations!")
  std::string tenant_id;
  std::string type_id;  // the id of the twin type described "OPERATION"; empty when there is none
  std::vector<std::string> plant_names;
  std::vector<std::string> plant_ids;  // twin reference ids, parallel to plant_names
};

// The results of the last discovery of this process.
PlantDiscovery& LastPlantDiscovery();

// Signs in with `settings` (announcing success), reads the user's tenant, the "OPERATION" twin type and the
// plants of that type, keeps the result in LastPlantDiscovery and says "Load Completed!".
PlantDiscovery DiscoverPlants(const UploadSettings& settings, HttpSession& session);
PlantDiscovery DiscoverPlants(const UploadSettings& settings);

// The id of the first tenant of the user named `user` in the user answer; empty when there is none.
std::string TenantIdOf(const JsonValue& users, std::string_view user);
// The id of the twin type whose description is "OPERATION"; empty when there is none.
std::string OperationTypeIdOf(const JsonValue& types);
// Adds the name and twin reference id of every plant of the descendants answer.
void AddPlants(const JsonValue& descendants, PlantDiscovery& discovery);

}  // namespace k27305
