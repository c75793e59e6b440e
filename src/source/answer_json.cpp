/*
 * Turns platform answer text into JSON values and pulls out list items, item objects and scalar
 * members. Any of them that does not fit throws SourceAnswerError naming the answer and the item
 * position or member at fault. MemberText builds on Member and ScalarText.
 */
#include "source/answer_json.h"

#include <string>

#include "source/json_reader.h"
#include "util/text.h"

namespace k27305 {

JsonValue ParseAnswer(std::string_view text, std::string_view answer_name) {
  JsonReader reader;
  std::optional<JsonValue> parsed = reader.parse(text);
  if (!parsed) {
    throw SourceAnswerError(std::string(answer_name) + " answer is not valid JSON: " + reader.ErrorText());
  }
  return std::move(*parsed);
}

const JsonArray& AnswerItems(const JsonValue& answer, std::string_view answer_name) {
  // A static empty array keeps the returned reference valid when there are no items, as for a
  // scalar root or an object without "value".
  static const JsonArray kNone;
  if (answer.IsArray()) return answer.AsArray();
  if (!answer.IsObject()) return kNone;
  const JsonValue* items = Member(answer.AsObject(), "value");
  if (items == nullptr) return kNone;
  if (!items->IsArray()) {
    throw SourceAnswerError(std::string(answer_name) + " answer: \"value\" is " +
                            std::string(JsonKindName(items->Kind())) + ", not a list");
  }
  return items->AsArray();
}

const JsonObject& AnswerObject(const JsonValue& item, std::string_view answer_name, std::size_t position) {
  if (!item.IsObject()) {
    // Positions are reported from 1, so items[0] shows as "item 1".
    throw SourceAnswerError(std::string(answer_name) + " answer: item " + std::to_string(position + 1) + " is " +
                            std::string(JsonKindName(item.Kind())) + ", not an object");
  }
  return item.AsObject();
}

const JsonValue* Member(const JsonObject& object, std::string_view name) {
  // The exact name is tried first; only if it fails is every member scanned in order for a
  // case-insensitive match, the first match winning.
  const JsonValue* found = object.Find(name);
  if (found == nullptr) {
    for (const JsonMember& member : object) {
      if (EqualsNoCase(member.name, name)) {
        found = &member.value;
        break;
      }
    }
  }
  // A member that is present but holds null comes back as nullptr, the same as a missing one.
  return found == nullptr || found->IsNull() ? nullptr : found;
}

std::string ScalarText(const JsonValue& value, std::string_view what) {
  if (value.IsArray() || value.IsObject()) {
    throw SourceAnswerError(std::string(what) + " is " + std::string(JsonKindName(value.Kind())) +
                            ", not a single value");
  }
  return value.ToText();
}

std::string MemberText(const JsonObject& object, std::string_view name, std::string_view answer_name) {
  const JsonValue* value = Member(object, name);
  if (value == nullptr) return {};
  return ScalarText(*value, std::string(answer_name) + " answer: member \"" + std::string(name) + "\"");
}

}  // namespace k27305
