/*
 * Implements JSON values and objects. JsonValue keeps one variant whose alternatives are in
 * JsonKind's order, so Kind() is the variant index, and its As accessors check that kind before
 * std::get. JsonObject keeps members in text order in a vector. Once it reaches kIndexFrom members
 * it also keeps a name-to-position hash map, which Add keeps in step and which IndexOf, Find and
 * Get use when present.
 */
#include "source/json_value.h"

#include <cmath>

#include "util/number_text.h"

namespace k27305 {

std::string_view JsonKindName(JsonKind kind) {
  switch (kind) {
    case JsonKind::kNull:
      return "null";
    case JsonKind::kBool:
      return "boolean";
    case JsonKind::kNumber:
      return "number";
    case JsonKind::kString:
      return "string";
    case JsonKind::kArray:
      return "array";
    case JsonKind::kObject:
      return "object";
  }
  // Reached only for a value outside the enumerators, e.g. one made by a cast.
  return "unknown";
}

JsonObject::JsonObject() = default;
JsonObject::JsonObject(JsonObject&& other) noexcept = default;
JsonObject& JsonObject::operator=(JsonObject&& other) noexcept = default;
JsonObject::~JsonObject() = default;

// The index cannot be shared, so a copy builds its own, and only when the source had one, which
// keeps small objects without an index.
JsonObject::JsonObject(const JsonObject& other) : members_(other.members_) {
  if (other.index_) BuildIndex();
}

JsonObject& JsonObject::operator=(const JsonObject& other) {
  if (this != &other) {
    members_ = other.members_;
    // Dropped before rebuilding so that a copy of a small object does not keep this object's old
    // positions.
    index_.reset();
    if (other.index_) BuildIndex();
  }
  return *this;
}

std::size_t JsonObject::size() const { return members_.size(); }

bool JsonObject::empty() const { return members_.empty(); }

const JsonMember& JsonObject::operator[](std::size_t position) const { return members_[position]; }

const JsonMember& JsonObject::At(std::size_t position) const {
  if (position >= members_.size()) {
    throw std::out_of_range("JSON object has " + std::to_string(members_.size()) + " members, no member at position " +
                            std::to_string(position));
  }
  return members_[position];
}

std::vector<JsonMember>::const_iterator JsonObject::begin() const { return members_.begin(); }
std::vector<JsonMember>::const_iterator JsonObject::end() const { return members_.end(); }

// Uses the hash map when built, else a linear scan; Add keeps names unique, so the first match is
// the only one.
std::ptrdiff_t JsonObject::IndexOf(std::string_view name) const {
  if (index_) {
    const auto found = index_->find(name);
    return found == index_->end() ? -1 : static_cast<std::ptrdiff_t>(found->second);
  }
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (members_[i].name == name) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

const JsonValue* JsonObject::Find(std::string_view name) const {
  const auto position = IndexOf(name);
  return position < 0 ? nullptr : &members_[static_cast<std::size_t>(position)].value;
}

const JsonValue& JsonObject::Get(std::string_view name) const {
  const JsonValue* value = Find(name);
  if (value == nullptr) throw JsonTypeError("JSON object has no member \"" + std::string(name) + "\"");
  return *value;
}

void JsonObject::Add(std::string name, JsonValue value) {
  // A repeated name overwrites the value in place, so the member keeps its first position and size
  // does not grow.
  const auto existing = IndexOf(name);
  if (existing >= 0) {
    members_[static_cast<std::size_t>(existing)].value = std::move(value);
    return;
  }
  // The index entry copies name before name is moved into the vector; its position is the slot
  // push_back is about to fill.
  if (index_) index_->emplace(name, members_.size());
  members_.push_back(JsonMember{std::move(name), std::move(value)});
  // Adding the 16th member builds the index from all members at once; later Adds update it one
  // entry at a time.
  if (!index_ && members_.size() >= kIndexFrom) BuildIndex();
}

void JsonObject::BuildIndex() {
  index_ = std::make_unique<Index>();
  // Reserves room for twice the current member count.
  index_->reserve(members_.size() * 2);
  for (std::size_t i = 0; i < members_.size(); ++i) index_->emplace(members_[i].name, i);
}

namespace {

// The message names both kinds, e.g. "JSON value is string, expected number".
[[noreturn]] void ThrowKind(JsonKind expected, JsonKind actual) {
  throw JsonTypeError("JSON value is " + std::string(JsonKindName(actual)) + ", expected " +
                      std::string(JsonKindName(expected)));
}

}  // namespace

bool JsonValue::AsBool() const {
  if (!IsBool()) ThrowKind(JsonKind::kBool, Kind());
  return std::get<bool>(data_);
}

double JsonValue::AsNumber() const {
  if (!IsNumber()) ThrowKind(JsonKind::kNumber, Kind());
  return std::get<double>(data_);
}

const std::string& JsonValue::AsString() const {
  if (!IsString()) ThrowKind(JsonKind::kString, Kind());
  return std::get<std::string>(data_);
}

const JsonArray& JsonValue::AsArray() const {
  if (!IsArray()) ThrowKind(JsonKind::kArray, Kind());
  return std::get<JsonArray>(data_);
}

const JsonObject& JsonValue::AsObject() const {
  if (!IsObject()) ThrowKind(JsonKind::kObject, Kind());
  return std::get<JsonObject>(data_);
}

const JsonValue* JsonValue::Find(std::string_view name) const {
  if (!IsObject()) return nullptr;
  return std::get<JsonObject>(data_).Find(name);
}

std::string JsonValue::ToText() const {
  switch (Kind()) {
    case JsonKind::kNull:
      return {};
    case JsonKind::kBool:
      // Booleans come out capitalised, "True" or "False", not as JSON writes them.
      return std::get<bool>(data_) ? "True" : "False";
    case JsonKind::kNumber:
      return FormatShortest(std::get<double>(data_));
    case JsonKind::kString:
      return std::get<std::string>(data_);
    case JsonKind::kArray:
    case JsonKind::kObject:
      break;
  }
  // Arrays and objects fall through the switch to this throw.
  throw JsonTypeError("JSON " + std::string(JsonKindName(Kind())) + " has no text form");
}

}  // namespace k27305
