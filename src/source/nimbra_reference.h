#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "source/json_value.h"

namespace k27305 {

// A location of the platform below a plant, with its path of names from the plant ("Plant 1\Basin\Inlet").
struct SourceLocation {
  std::string id;
  std::string path;
  std::string parent_id;
};

// A location without a parent: a plant.
struct SourcePlant {
  std::string id;
  std::string name;
};

// One measured parameter at one location.
struct SourceLocationParameter {
  std::string id;
  std::string location_id;
  std::string parameter_id;
  std::string key_name;  // the parameter's translation key, e.g. "PARAMETERTYPE.PAR1"
  std::string unit;      // display unit abbreviation, cleaned (see CleanUnit); empty for none
};

// A parameter of the platform: its translation key (without "PARAMETERTYPE.") and the name under which its
// values are imported, which is what a variable's source test holds.
struct ParameterTranslation {
  std::string key;
  std::string name;
  bool operator==(const ParameterTranslation&) const = default;
};

// The platform's reference answers of one read as lookup tables: translations, locations and plants,
// location parameters, option values, users and the value symbols of the target database. Each Load
// replaces its table; a wrongly shaped answer throws SourceAnswerError naming it.
class NimbraReference {
 public:
  // {"Parameter": {key: text, ...}, "ParameterOptionValue": {key: text, ...}, ...}
  void LoadTranslations(const JsonValue& answer);
  // List of {ID, Name, ParentID}: paths up to three ancestors deep; locations without ancestor are plants.
  void LoadLocations(const JsonValue& answer);
  // List of {Id, LocationID, ParameterID, Parameter: {i18NKeyName}, DisplayUnit: {i18NKeyAbbreviation}}.
  void LoadLocationParameters(const JsonValue& answer);
  // List of {Id, I18NKeyName}.
  void LoadOptionValues(const JsonValue& answer);
  // List of {Id, FirstName, LastName, UserName}; the display name is first and last name joined by a blank
  // when `first_last`, else the user name.
  void LoadUsers(const JsonValue& answer, bool first_last);
  void SetSymbols(std::vector<std::string> symbols) { symbols_ = std::move(symbols); }

  int ParameterTranslationCount() const { return static_cast<int>(parameter_texts_.size()); }
  // The translated parameters by name (ignoring case), then key.
  std::vector<ParameterTranslation> ParameterTranslations() const;
  int TextValueTranslationCount() const { return static_cast<int>(text_values_.size()); }
  int OptionValueCount() const { return static_cast<int>(option_keys_.size()); }
  int UserCount() const { return static_cast<int>(user_names_.size()); }

  const std::vector<SourceLocation>& Locations() const { return locations_; }
  const std::vector<SourcePlant>& Plants() const { return plants_; }
  const std::vector<SourceLocationParameter>& LocationParameters() const { return location_parameters_; }
  const std::vector<std::string>& Symbols() const { return symbols_; }

  // The path of a location (not a plant); empty for an unknown id.
  std::string LocationName(std::string_view location_id) const;
  // The display name of a parameter key: its translation, else the key without "PARAMETERTYPE.".
  std::string ParameterName(std::string_view key_name) const;
  // The display text of an option value: the translation of its key, else the key; empty for an unknown id.
  std::string OptionText(std::string_view option_id) const;
  // The display name of a user; empty for an unknown id.
  std::string UserName(std::string_view user_id) const;
  // nullptr for an unknown id.
  const SourceLocationParameter* FindLocationParameter(std::string_view id) const;

 private:
  std::unordered_map<std::string, std::string> parameter_texts_;  // key without prefix -> display name
  std::unordered_map<std::string, std::string> text_values_;      // option key -> display text
  std::vector<SourceLocation> locations_;
  std::unordered_map<std::string, std::size_t> location_index_;
  std::vector<SourcePlant> plants_;
  std::vector<SourceLocationParameter> location_parameters_;
  std::unordered_map<std::string, std::size_t> location_parameter_index_;
  std::unordered_map<std::string, std::string> option_keys_;  // option value id -> key
  std::unordered_map<std::string, std::string> user_names_;   // user id -> display name
  std::vector<std::string> symbols_;
};

// A unit abbreviation as the target's units are written: superscript two and three become "2" and "3".
std::string CleanUnit(std::string_view unit);

}  // namespace k27305
