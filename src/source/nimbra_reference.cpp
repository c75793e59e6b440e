/*
 * Builds the lookup tables of one read from the platform's reference answers and answers display
 * lookups by id or key. Each Load clears and refills only its own tables, so the loads can come in
 * any order, but a lookup sees only what has been loaded so far. List answers are read item by
 * item through AnswerItems, AnswerObject and MemberText; locations get a path of names from up to
 * three ancestors, and those without a usable ancestor are kept apart as plants. Lookups of an
 * unknown id give an empty text or fall back to the key.
 */
#include "source/nimbra_reference.h"

#include <algorithm>

#include "log/app_log.h"
#include "source/answer_json.h"
#include "util/text.h"

namespace k27305 {
namespace {

// Stripped from translation keys and looked-up keys alike, so "PARAMETERTYPE.PAR1" and "PAR1" find
// the same translation.
constexpr std::string_view kParameterPrefix = "PARAMETERTYPE.";
// Caps the walk up the parent chain: a deeper chain keeps only the three nearest ancestor names,
// and a parent cycle cannot loop forever.
constexpr int kMaxAncestors = 3;

std::string WithoutParameterPrefix(std::string_view key) {
  // Only the first occurrence is removed, wherever it stands: "X.PARAMETERTYPE.PAR1" gives
  // "X.PAR1".
  if (const std::size_t at = key.find(kParameterPrefix); at != std::string_view::npos) {
    return std::string(key.substr(0, at)).append(key.substr(at + kParameterPrefix.size()));
  }
  return std::string(key);
}

// Reads one translation group {key: text, ...}; a missing group adds nothing.
void ReadTranslationGroup(const JsonObject& root, std::string_view group, bool strip_prefix,
                          std::unordered_map<std::string, std::string>& out) {
  const JsonValue* members = Member(root, group);
  if (members == nullptr) return;
  if (!members->IsObject()) {
    throw SourceAnswerError("GetTranslations answer: \"" + std::string(group) + "\" is " +
                            std::string(JsonKindName(members->Kind())) + ", not an object");
  }
  for (const JsonMember& member : members->AsObject()) {
    // emplace keeps the first entry when two names give the same key after stripping, such as
    // "PARAMETERTYPE.A" and "A".
    std::string key = strip_prefix ? WithoutParameterPrefix(member.name) : member.name;
    out.emplace(std::move(key), ScalarText(member.value, "GetTranslations answer: \"" + member.name + "\""));
  }
}

// Gives an empty text when the outer member is missing or is not an object, instead of reporting
// it.
std::string NestedText(const JsonObject& object, std::string_view outer, std::string_view inner,
                       std::string_view answer_name) {
  const JsonValue* nested = Member(object, outer);
  if (nested == nullptr || !nested->IsObject()) return {};
  return MemberText(nested->AsObject(), inner, answer_name);
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement is never searched again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string CleanUnit(std::string_view unit) {
  std::string out(unit);
  ReplaceAll(out, "\xC2\xB3", "3");  // superscript three
  ReplaceAll(out, "\xC2\xB2", "2");  // superscript two
  return out;
}

void NimbraReference::LoadTranslations(const JsonValue& answer) {
  parameter_texts_.clear();
  text_values_.clear();
  // A non-object answer leaves both tables empty.
  if (!answer.IsObject()) return;
  ReadTranslationGroup(answer.AsObject(), "Parameter", true, parameter_texts_);
  ReadTranslationGroup(answer.AsObject(), "ParameterOptionValue", false, text_values_);
}

std::vector<ParameterTranslation> NimbraReference::ParameterTranslations() const {
  std::vector<ParameterTranslation> parameters;
  parameters.reserve(parameter_texts_.size());
  for (const auto& [key, name] : parameter_texts_) parameters.push_back({key, name});
  // Compares names lowercased by LowerAscii, with the key breaking ties, so the order does not
  // depend on the map's iteration order.
  std::sort(parameters.begin(), parameters.end(),
            [](const ParameterTranslation& a, const ParameterTranslation& b) {
              const std::string name_a = LowerAscii(a.name);
              const std::string name_b = LowerAscii(b.name);
              return name_a != name_b ? name_a < name_b : a.key < b.key;
            });
  return parameters;
}

void NimbraReference::LoadLocations(const JsonValue& answer) {
  constexpr std::string_view kAnswer = "GetLocations";
  struct Row {
    std::string id;
    std::string name;
    std::string parent_id;
  };
  // All rows are read first, so a parent is found whether it comes before or after its children in
  // the answer.
  const JsonArray& items = AnswerItems(answer, kAnswer);
  std::vector<Row> rows;
  rows.reserve(items.size());
  std::unordered_map<std::string, std::size_t> by_id;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const JsonObject& item = AnswerObject(items[i], kAnswer, i);
    Row row{MemberText(item, "ID", kAnswer), MemberText(item, "Name", kAnswer), MemberText(item, "ParentID", kAnswer)};
    // With a duplicate id, parent lookups use the first row, though every row is still processed
    // below.
    by_id.emplace(row.id, rows.size());
    rows.push_back(std::move(row));
  }

  // The tables are cleared only after the whole answer is read, so if reading an item throws, the
  // earlier tables remain.
  locations_.clear();
  location_index_.clear();
  plants_.clear();
  const bool log = AppLog().ShouldLog(9);
  for (const Row& row : rows) {
    std::string path = row.name;
    std::string parent = row.parent_id;
    int ancestors = 0;
    // Stops at a missing or unknown parent or at an ancestor without a name. With Inlet under
    // Basin under "Plant 1", Inlet gets "Plant 1\Basin\Inlet" and two ancestors.
    while (ancestors < kMaxAncestors && !parent.empty()) {
      const auto found = by_id.find(parent);
      if (found == by_id.end() || rows[found->second].name.empty()) break;
      const Row& ancestor = rows[found->second];
      path = ancestor.name + "\\" + path;
      parent = ancestor.parent_id;
      ++ancestors;
    }
    // A row whose parent is absent, unknown or unnamed becomes a plant and gets no entry in
    // location_index_, so LocationName gives an empty text for it.
    if (ancestors == 0) {
      plants_.push_back({row.id, row.name});
      continue;
    }
    location_index_.emplace(row.id, locations_.size());
    locations_.push_back({row.id, path, row.parent_id});
    if (log) AppLog().WriteLog("Location: " + path + "(" + row.id + ") added", 9);
  }
}

void NimbraReference::LoadLocationParameters(const JsonValue& answer) {
  constexpr std::string_view kAnswer = "GetLP";
  const JsonArray& items = AnswerItems(answer, kAnswer);
  // Unlike LoadLocations, this clears before reading, so a throw on a bad item leaves a partly
  // filled table.
  location_parameters_.clear();
  location_parameters_.reserve(items.size());
  location_parameter_index_.clear();
  const bool log = AppLog().ShouldLog(9);
  if (log) AppLog().WriteLog("ParseLP: " + std::to_string(items.size()) + " data lines found", 9);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const JsonObject& item = AnswerObject(items[i], kAnswer, i);
    // A missing Parameter or DisplayUnit object gives an empty key name or unit.
    SourceLocationParameter lp{MemberText(item, "Id", kAnswer), MemberText(item, "LocationID", kAnswer),
                               MemberText(item, "ParameterID", kAnswer),
                               NestedText(item, "Parameter", "i18NKeyName", kAnswer),
                               CleanUnit(NestedText(item, "DisplayUnit", "i18NKeyAbbreviation", kAnswer))};
    if (log) {
      AppLog().WriteLog("Parse LP" + std::to_string(i + 1) + "LPID=" + lp.id + "  LOCID=" + lp.location_id +
                            " PARMID=" + lp.parameter_id + " PARMNAME=" + lp.key_name + lp.unit,
                        9);
    }
    // A duplicate id is stored twice in the list, but the index keeps pointing at the first.
    location_parameter_index_.emplace(lp.id, location_parameters_.size());
    location_parameters_.push_back(std::move(lp));
  }
}

void NimbraReference::LoadOptionValues(const JsonValue& answer) {
  constexpr std::string_view kAnswer = "GetOptionValues";
  const JsonArray& items = AnswerItems(answer, kAnswer);
  option_keys_.clear();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const JsonObject& item = AnswerObject(items[i], kAnswer, i);
    // With a duplicate id, the first item wins.
    option_keys_.emplace(MemberText(item, "Id", kAnswer), MemberText(item, "I18NKeyName", kAnswer));
  }
}

void NimbraReference::LoadUsers(const JsonValue& answer, bool first_last) {
  constexpr std::string_view kAnswer = "GetUsers";
  const JsonArray& items = AnswerItems(answer, kAnswer);
  user_names_.clear();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const JsonObject& item = AnswerObject(items[i], kAnswer, i);
    // The two parts are always joined by one blank, even when one of them is empty.
    std::string name = first_last ? MemberText(item, "FirstName", kAnswer) + " " + MemberText(item, "LastName", kAnswer)
                                  : MemberText(item, "UserName", kAnswer);
    user_names_.emplace(MemberText(item, "Id", kAnswer), std::move(name));
  }
}

std::string NimbraReference::LocationName(std::string_view location_id) const {
  const auto found = location_index_.find(std::string(location_id));
  // Plants are not in location_index_, so their ids give an empty text here.
  return found == location_index_.end() ? std::string() : locations_[found->second].path;
}

std::string NimbraReference::ParameterName(std::string_view key_name) const {
  std::string key = WithoutParameterPrefix(key_name);
  const auto found = parameter_texts_.find(key);
  // The fallback is the key already stripped of its prefix.
  return found == parameter_texts_.end() ? key : found->second;
}

std::string NimbraReference::OptionText(std::string_view option_id) const {
  const auto option = option_keys_.find(std::string(option_id));
  // Two steps: option id to key through option_keys_, then key to text through the
  // "ParameterOptionValue" translations. An unknown id gives an empty text, an untranslated key
  // gives the key.
  if (option == option_keys_.end()) return {};
  const auto text = text_values_.find(option->second);
  return text == text_values_.end() ? option->second : text->second;
}

std::string NimbraReference::UserName(std::string_view user_id) const {
  const auto found = user_names_.find(std::string(user_id));
  return found == user_names_.end() ? std::string() : found->second;
}

const SourceLocationParameter* NimbraReference::FindLocationParameter(std::string_view id) const {
  const auto found = location_parameter_index_.find(std::string(id));
  // Points into location_parameters_, so it is valid only until the next LoadLocationParameters.
  return found == location_parameter_index_.end() ? nullptr : &location_parameters_[found->second];
}

}  // namespace k27305
