/*
 * Unit tests for loading NimbraReference. Each Load call takes a parsed JSON answer and fills one
 * lookup table (translations, option values, locations, location parameters or users), which the
 * lookup methods then read. The last test checks that wrongly shaped answers raise
 * SourceAnswerError naming the answer and the failing part, while an error answer loads as empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/answer_json.h"
#include "source/nimbra_reference.h"

namespace k27305 {
namespace {

JsonValue Json(std::string_view text) { return ParseAnswer(text, "fixture"); }

TEST(ReferenceTables, TranslatesParameterNamesAndOptionTexts) {
  NimbraReference reference;
  reference.LoadTranslations(Json(R"({"Foundation":{"X":"y"},
      "Parameter":{"PARAMETERTYPE.PAR1":"Chlorine","PARAMETERTYPE.PAR2":"Flow"},
      "ParameterOptionValue":{"PAR3_OPT1":"Low"},"Unit":{}})"));
  reference.LoadOptionValues(Json(R"({"value":[{"Id":50301,"I18NKeyName":"PAR3_OPT1"},
                                               {"Id":50302,"I18NKeyName":"PAR3_OPT2"}]})"));
  // Only the Parameter and ParameterOptionValue groups are counted; the Foundation and Unit groups
  // are passed over.
  EXPECT_EQ(reference.ParameterTranslationCount(), 2);
  EXPECT_EQ(reference.TextValueTranslationCount(), 1);

  struct Case {
    std::string key;
    std::string name;
  };
  // A full key finds its translation, and an untranslated key falls back to the part after
  // PARAMETERTYPE. A bare PAR2 is found as if the prefix were there, and an empty key gives empty
  // text.
  for (const Case& c : std::vector<Case>{{"PARAMETERTYPE.PAR1", "Chlorine"},
                                         {"PARAMETERTYPE.PAR9", "PAR9"},
                                         {"PAR2", "Flow"},
                                         {"", ""}}) {
    EXPECT_EQ(reference.ParameterName(c.key), c.name) << c.key;
  }
  // OptionText looks up the option by id and then translates that option's key name. An id that
  // was never loaded gives empty text.
  EXPECT_EQ(reference.OptionText("50301"), "Low");
  EXPECT_EQ(reference.OptionText("50302"), "PAR3_OPT2") << "an option without translation shows its key";
  EXPECT_EQ(reference.OptionText("1"), "");
}

TEST(ReferenceTables, BuildsLocationPathsAndPlants) {
  NimbraReference reference;
  // The child is listed before its parent; the deepest location has four ancestors.
  reference.LoadLocations(Json(R"({"value":[
      {"ID":1011,"Name":"Inlet","ParentID":1010,"SortOrder":1},
      {"ID":1010,"Name":"Basin","ParentID":1000,"SortOrder":2},
      {"ID":1012,"Name":"Probe","ParentID":1011,"SortOrder":3},
      {"ID":1013,"Name":"Tip","ParentID":1012,"SortOrder":4},
      {"ID":1000,"Name":"Plant 1","ParentID":null,"SortOrder":5},
      {"ID":2000,"Name":"Plant 2","SortOrder":6},
      {"ID":3001,"Name":"Orphan","ParentID":3999,"SortOrder":7}]})"));

  struct Case {
    std::string id;
    std::string path;
  };
  // Paths join at most three ancestors and the location itself with backslashes, so Tip, four
  // levels under Plant 1, loses the plant. Plants, orphans and unknown ids have no path. Parents
  // listed after their children still resolve.
  for (const Case& c : std::vector<Case>{{"1010", "Plant 1\\Basin"},
                                         {"1011", "Plant 1\\Basin\\Inlet"},
                                         {"1012", "Plant 1\\Basin\\Inlet\\Probe"},
                                         {"1013", "Basin\\Inlet\\Probe\\Tip"},  // three ancestors at most
                                         {"1000", ""},
                                         {"3001", ""},
                                         {"42", ""}}) {
    EXPECT_EQ(reference.LocationName(c.id), c.path) << c.id;
  }
  // The plants are Plant 1, Plant 2 with no ParentID member, and the orphan; the other four loaded
  // locations make up Locations().
  ASSERT_EQ(reference.Plants().size(), 3u);
  EXPECT_EQ(reference.Plants()[0].name, "Plant 1");
  EXPECT_EQ(reference.Plants()[1].id, "2000");
  EXPECT_EQ(reference.Plants()[2].name, "Orphan") << "a location whose parent is unknown counts as a plant";
  EXPECT_EQ(reference.Locations().size(), 4u);
}

TEST(ReferenceTables, ReadsLocationParametersWithCleanUnits) {
  NimbraReference reference;
  reference.LoadLocationParameters(Json(R"({"value":[
      {"Id":100101,"LocationID":1001,"ParameterID":1,"Parameter":{"ID":1,"i18NKeyName":"PARAMETERTYPE.PAR1"},
       "DisplayUnit":{"i18NKeyAbbreviation":"m\u00b3/h"}},
      {"Id":100102,"LocationID":1001,"ParameterID":2,"Parameter":{"ID":2,"I18NKeyName":"PARAMETERTYPE.PAR2"},
       "DisplayUnit":{"i18NKeyAbbreviation":"\u00b0C"}},
      {"Id":100103,"LocationID":1001,"ParameterID":3,"Parameter":{"ID":3,"i18NKeyName":"PARAMETERTYPE.PAR3"},
       "DisplayUnit":{"i18NKeyAbbreviation":"m\u00b2"}},
      {"Id":100104,"LocationID":1001,"ParameterID":4,"Parameter":{"ID":4,"i18NKeyName":"PARAMETERTYPE.PAR4"},
       "DisplayUnit":null}]})"));
  struct Case {
    std::string id;
    std::string key;
    std::string unit;
  };
  for (const Case& c : std::vector<Case>{{"100101", "PARAMETERTYPE.PAR1", "m3/h"},
                                         {"100102", "PARAMETERTYPE.PAR2", "\xC2\xB0" "C"},
                                         {"100103", "PARAMETERTYPE.PAR3", "m2"},
                                         {"100104", "PARAMETERTYPE.PAR4", ""}}) {
    const SourceLocationParameter* lp = reference.FindLocationParameter(c.id);
    ASSERT_NE(lp, nullptr) << c.id;
    EXPECT_EQ(lp->location_id, "1001") << c.id;
    EXPECT_EQ(lp->key_name, c.key) << c.id;
    EXPECT_EQ(lp->unit, c.unit) << c.id;
  }
  EXPECT_EQ(reference.FindLocationParameter("1"), nullptr);
}

TEST(ReferenceTables, NamesUsersByTheAuditUserForm) {
  const JsonValue users = Json(R"({"value":[
      {"id":101,"FirstName":"J\u00f6rg","LastName":"M\u00fcller","UserName":"user1@acme.test"},
      {"id":102,"FirstName":"Ben","LastName":"Okafor","UserName":"user2@acme.test"}]})");
  NimbraReference first_last;
  first_last.LoadUsers(users, true);
  // The first-last form joins the names with one blank and keeps their UTF-8 bytes, and an unknown
  // id gives empty text. These users are read through a lower-case id member.
  EXPECT_EQ(first_last.UserName("101"), "J\xC3\xB6rg M\xC3\xBCller");
  EXPECT_EQ(first_last.UserName("199"), "");
  NimbraReference user_name;
  user_name.LoadUsers(users, false);
  EXPECT_EQ(user_name.UserName("102"), "user2@acme.test");
}

TEST(ReferenceTables, RefusesWronglyShapedAnswersNamingThem) {
  struct Case {
    std::string name;
    std::string text;
    std::string error_part;
  };
  // Error text starts with the answer name and numbers items from 1.
  const std::vector<Case> cases = {
      {"locations value not a list", R"({"value":{"ID":1}})", "GetLocations answer: \"value\" is object"},
      {"location item not an object", R"({"value":[1]})", "GetLocations answer: item 1 is number"},
      {"member holding an object", R"({"value":[{"ID":{"a":1},"Name":"x"}]})", "member \"ID\""},
  };
  for (const Case& c : cases) {
    NimbraReference reference;
    try {
      reference.LoadLocations(Json(c.text));
      ADD_FAILURE() << c.name << ": no error";
    } catch (const SourceAnswerError& error) {
      EXPECT_NE(std::string(error.what()).find(c.error_part), std::string::npos) << c.name << ": " << error.what();
    }
  }
  // An error answer passed on as data holds no items.
  NimbraReference reference;
  // An answer holding error instead of value loads no users without raising, while text that is
  // not JSON raises from ParseAnswer.
  reference.LoadUsers(Json(R"({"error":{"code":"404","message":"not found"}})"), true);
  EXPECT_EQ(reference.UserCount(), 0);
  EXPECT_THROW(ParseAnswer("{\"value\":[<html>", "GetUsers"), SourceAnswerError);
}

}  // namespace
}  // namespace k27305
