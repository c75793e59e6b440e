#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "source/json_value.h"

namespace k27305 {

// A platform answer that could not be read; the text names the answer and what was wrong with it.
class SourceAnswerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses one answer. Throws SourceAnswerError "<answer_name> answer is not valid JSON: <reason>".
JsonValue ParseAnswer(std::string_view text, std::string_view answer_name);

// The items of a list answer: the root array, or the "value" member of the root object. An object without
// "value" (an error answer passed on as data) is an empty list; a "value" that is no array is an error.
const JsonArray& AnswerItems(const JsonValue& answer, std::string_view answer_name);

// One item of a list answer as an object; throws SourceAnswerError naming the answer and the position.
const JsonObject& AnswerObject(const JsonValue& item, std::string_view answer_name, std::size_t position);

// A member by its exact name, else by its name ignoring ASCII case; a null member counts as absent.
const JsonValue* Member(const JsonObject& object, std::string_view name);

// A scalar member as text (numbers in their shortest form); empty when absent or null. Throws
// SourceAnswerError naming the answer and the member when the member is a list or an object.
std::string MemberText(const JsonObject& object, std::string_view name, std::string_view answer_name);

// A scalar value as text, as MemberText.
std::string ScalarText(const JsonValue& value, std::string_view what);

}  // namespace k27305
