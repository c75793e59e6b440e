/*
 * Unit tests for MeasurementTranslator and its helpers, which turn JSON measurement and logbook
 * answers into CommonTypeLimsMatchRec records. A NimbraReference supplies location paths,
 * parameter names, units, option texts and audit users. SmallTenant builds that reference, and
 * each record test fixes the zone to UTC through ScopedZone so expected times equal the UTC times
 * in the fixtures. The translator appends to the caller's vector. ApplyNoteSymbol and
 * ChangeTimeReplacesCollected are tested on their own, and their effects also show in the record
 * test.
 */
#include "source/measurement_translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/answer_json.h"
#include "support/scoped_zone.h"

namespace k27305 {
namespace {

JsonValue Json(std::string_view text) { return ParseAnswer(text, "fixture"); }

// Every fixture falls in March 2024, so only day, hour, minute and an optional second vary.
DateTime At(int day, int hour, int minute, int second = 0) {
  return DateTime::FromParts(2024, 3, day, hour, minute, second);
}

// One plant with two locations, four parameters (number, temperature, option, text), three users.
NimbraReference SmallTenant(bool first_last = true) {
  NimbraReference reference;
  reference.LoadTranslations(Json(R"({"Parameter":{"PARAMETERTYPE.PAR1":"Parameter 1",
      "PARAMETERTYPE.PAR2":"Parameter 2","PARAMETERTYPE.PAR5":"Parameter 5","PARAMETERTYPE.PAR4":"Parameter 4"},
      "ParameterOptionValue":{"PAR5_OPT1":"Low","PAR5_OPT2":"Medium"}})"));
  reference.LoadLocations(Json(R"({"value":[{"ID":1001,"Name":"Loc 1.1","ParentID":1000},
      {"ID":1002,"Name":"Loc 1.2","ParentID":1000},{"ID":1000,"Name":"Plant 1","ParentID":null}]})"));
  reference.LoadLocationParameters(Json(R"({"value":[
      {"Id":100101,"LocationID":1001,"ParameterID":1,"Parameter":{"i18NKeyName":"PARAMETERTYPE.PAR1"},
       "DisplayUnit":{"i18NKeyAbbreviation":"mg/L"}},
      {"Id":100102,"LocationID":1001,"ParameterID":2,"Parameter":{"i18NKeyName":"PARAMETERTYPE.PAR2"},
       "DisplayUnit":{"i18NKeyAbbreviation":"\u00b0C"}},
      {"Id":100105,"LocationID":1001,"ParameterID":5,"Parameter":{"i18NKeyName":"PARAMETERTYPE.PAR5"},
       "DisplayUnit":null},
      {"Id":100204,"LocationID":1002,"ParameterID":4,"Parameter":{"i18NKeyName":"PARAMETERTYPE.PAR4"},
       "DisplayUnit":null}]})"));
  // Only option 50501 has an id, so the Medium translation of PAR5_OPT2 is loaded but never
  // reached by these fixtures.
  reference.LoadOptionValues(Json(R"({"value":[{"Id":50501,"I18NKeyName":"PAR5_OPT1"}]})"));
  // first_last picks the audit-user form: true joins first and last name, and false uses UserName,
  // as the next test checks.
  reference.LoadUsers(Json(R"({"value":[{"Id":101,"FirstName":"Anna","LastName":"Lind","UserName":"user1@acme.test"},
      {"Id":102,"FirstName":"Ben","LastName":"Okafor","UserName":"user2@acme.test"}]})"),
                      first_last);
  // These are the note prefixes ApplyNoteSymbol may move in front of a result.
  reference.SetSymbols({"<", ">", "ND", "TNTC"});
  return reference;
}

TEST(MeasurementTranslation, TurnsMeasurementsIntoRecords) {
  // With the zone set to UTC, converting platform times to local time leaves them unchanged, so
  // expected values can be written from the fixture text.
  ScopedZone zone("UTC");
  const NimbraReference reference = SmallTenant();
  // Members after "id" are read by position, whatever they are called.
  const JsonValue answer = Json(R"([
    {"id":1,"locationParameterId":100101,"timeStamp":"2024-03-09T00:00:00Z","vf":47.46,"v":"47.46","vpo":null,
     "wt":null,"mu":101,"mt":"2024-03-09T00:05:00.635Z","n":null},
    {"id":2,"lp":100101,"at":"2024-03-09T01:00:00Z","vf":0,"v":"0.00","mu":102,"mt":"2024-03-09T03:00:00Z","n":"Checked, sample 2"},
    {"id":3,"locationParameterId":100101,"timeStamp":"2024-03-09T02:00:00Z","vf":0.5,"v":"0.5","mu":101,"mt":null,"n":"<"},
    {"id":4,"locationParameterId":100101,"timeStamp":"2024-03-09T03:00:00Z","vf":120,"v":"120","mu":101,"n":"> over range"},
    {"id":5,"locationParameterId":100102,"timeStamp":"2024-03-09T04:00:00Z","vf":3,"v":"3","mu":999,"n":" ND "},
    {"id":6,"locationParameterId":100105,"timeStamp":"2024-03-09T05:00:00Z","vf":null,"v":null,"vpo":50501,"wt":null,"mu":101},
    {"id":7,"locationParameterId":100204,"timeStamp":"2024-03-09T06:00:00Z","vf":null,"vpo":null,"wt":"Brown \"muddy\"","mu":101},
    {"id":8,"locationParameterId":100204,"timeStamp":"2024-03-09T07:00:00-05:00","vf":null,"vpo":null,"wt":null},
    {"id":9,"locationParameterId":555,"timeStamp":"2024-03-09T08:00:00Z","vf":1.25}
  ])");
  // Record 2 calls its location-parameter and time members lp and at, yet resolves like record 1
  // to Loc 1.1 at 01:00.
  std::vector<CommonTypeLimsMatchRec> records;
  MeasurementTranslator(reference).AddStandardMeasurements(answer, records);

  struct Expected {
    std::string location;
    std::string test;
    std::string units;
    std::string result;
    std::string comment;
    std::string user;
    DateTime collected;
    Variant audit_time;
  };
  // Measurement 1 was taken at 00:00 and changed at 00:05:00.635, close enough that the change
  // time, with its fraction cut, becomes both collected and audit time. Measurement 2's change at
  // 03:00 is too far from 01:00, so collection stays at 01:00. The text v wins over vf, which
  // keeps 0.00.
  const std::vector<Expected> expected = {
      {"Plant 1\\Loc 1.1", "Parameter 1", "mg/L", "47.46", "", "Anna Lind", At(9, 0, 5), At(9, 0, 5)},
      {"Plant 1\\Loc 1.1", "Parameter 1", "mg/L", "0.00", "Checked, sample 2", "Ben Okafor", At(9, 1, 0), At(9, 3, 0)},
      {"Plant 1\\Loc 1.1", "Parameter 1", "mg/L", "<0.5", "", "Anna Lind", At(9, 2, 0), {}},
      {"Plant 1\\Loc 1.1", "Parameter 1", "mg/L", ">120", "over range", "Anna Lind", At(9, 3, 0), {}},
      {"Plant 1\\Loc 1.1", "Parameter 2", "\xC2\xB0" "C", "ND3", "", "", At(9, 4, 0), {}},
      {"Plant 1\\Loc 1.1", "Parameter 5", "", "Low", "", "Anna Lind", At(9, 5, 0), {}},
      {"Plant 1\\Loc 1.2", "Parameter 4", "", "Brown \"muddy\"", "", "Anna Lind", At(9, 6, 0), {}},
      {"Plant 1\\Loc 1.2", "Parameter 4", "", "", "", "", At(9, 12, 0), {}},
      {"", "", "", "1.25", "", "", At(9, 8, 0), {}},
  };
  // Unknown user 999 gives an empty name, option 50501 gives Low, and 07:00 at -05:00 is 12:00
  // UTC. Parameter 555 is unknown, yet a record is still made, with empty location, test and unit
  // and vf 1.25 as its result.
  ASSERT_EQ(records.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const CommonTypeLimsMatchRec& got = records[i];
    const Expected& want = expected[i];
    // Trace numbers start at 1 to match the fixture ids.
    SCOPED_TRACE("measurement " + std::to_string(i + 1));
    EXPECT_EQ(got.LimsLocation, want.location);
    EXPECT_EQ(got.LimsTest, want.test);
    EXPECT_EQ(VariantText(got.LimsUnits), want.units);
    EXPECT_EQ(got.LimsResult, Variant(want.result));
    EXPECT_EQ(got.LIMSResultComment, want.comment);
    EXPECT_EQ(VariantText(got.LimsAuditUser), want.user);
    EXPECT_EQ(got.LimsCollectedDate, want.collected);
    EXPECT_EQ(got.LimsAuditTimeStamp, want.audit_time);
    // In every case here the status is 1, the flag null and RIVN absent, whatever the measurement
    // holds.
    EXPECT_EQ(got.LimsResultStatus, Variant(1.0));
    EXPECT_TRUE(IsNull(got.LimsResultFLAG));
    EXPECT_EQ(got.LimsRIVN, nullptr);
  }
}

TEST(MeasurementTranslation, NamesAuditUsersByUserNameWhenConfigured) {
  ScopedZone zone("UTC");
  const NimbraReference reference = SmallTenant(false);
  std::vector<CommonTypeLimsMatchRec> records;
  MeasurementTranslator(reference).AddStandardMeasurements(
      Json(R"([{"id":1,"lp":100101,"t":"2024-03-09T00:00:00Z","vf":1,"mu":102}])"), records);
  ASSERT_EQ(records.size(), 1u);
  // User 102 is named by UserName because SmallTenant(false) loaded users in that form.
  EXPECT_EQ(records[0].LimsAuditUser, Variant(std::string("user2@acme.test")));
}

TEST(MeasurementTranslation, PassesOverMeasurementsWithoutIdentityOrTime) {
  ScopedZone zone("UTC");
  const NimbraReference reference = SmallTenant();
  std::vector<CommonTypeLimsMatchRec> records;
  MeasurementTranslator translator(reference);
  translator.AddStandardMeasurements(Json(R"([
      {"lp":100101,"t":"2024-03-09T00:00:00Z","vf":1},
      {"id":2,"lp":100101},
      {"id":3,"lp":100101,"t":"yesterday","vf":1},
      {"id":4,"lp":100101,"t":"2024-03-09T00:00:00Z","vf":4}])"),
                                    records);
  // Only id 4 survives: the first entry lacks an id, id 2 lacks a time, and id 3's time does not
  // parse. None of them raise an error.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].LimsResult, Variant(std::string("4")));

  // A second call appends to the same vector, so an empty answer leaves the one record in place. A
  // value held as an array is refused with SourceAnswerError instead of being skipped.
  translator.AddStandardMeasurements(Json("[]"), records);
  EXPECT_EQ(records.size(), 1u);
  EXPECT_THROW(translator.AddStandardMeasurements(Json(R"([{"id":1,"lp":100101,"t":"2024-03-09T00:00:00Z","vf":[1]}])"),
                                                  records),
               SourceAnswerError);
}

TEST(MeasurementTranslation, MakesOneLogbookRecordPerTimeAndLocation) {
  ScopedZone zone("UTC");
  const NimbraReference reference = SmallTenant();
  const JsonValue entries = Json(R"({"value":[
      {"Id":7000,"LocationId":1001,"TimeStamp":"2024-03-09T08:00:00-05:00","LogEntry":"Line 1\nLine 2","ModifiedOn":"x"},
      {"Id":7001,"LocationId":1001,"TimeStamp":"2024-03-09T13:00:00Z","LogEntry":"Repeated","ModifiedOn":"x"},
      {"Id":7002,"LocationId":1002,"TimeStamp":"2024-03-09T08:00:00-05:00","LogEntry":null},
      {"Id":7003,"LocationId":1002,"TimeStamp":"2024-03-09T08:00:00-05:00","LogEntry":"Other location"},
      {"Id":7004,"LocationId":1001,"TimeStamp":"2024-03-09T08:01:00-05:00","LogEntry":"Already\r\nCRLF"}]})");
  std::vector<CommonTypeLimsMatchRec> records;
  MeasurementTranslator(reference).AddLocationLogEntries(entries, records);

  struct Expected {
    std::string location;
    DateTime collected;
    std::string comment;
  };
  // 7000 at 08:00 -05:00 and 7001 at 13:00Z are the same instant at the same location, so only the
  // first is kept. 7002's null entry is skipped without taking its slot, which leaves 7003 to fill
  // it. 7004, a minute later, is a record of its own. Bare line feeds become CR LF, and an
  // existing CR LF is not doubled.
  const std::vector<Expected> expected = {
      {"Plant 1\\Loc 1.1", At(9, 13, 0), "Line 1\r\nLine 2"},
      {"Plant 1\\Loc 1.2", At(9, 13, 0), "Other location"},
      {"Plant 1\\Loc 1.1", At(9, 13, 1), "Already\r\nCRLF"},
  };
  ASSERT_EQ(records.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("logbook record " + std::to_string(i + 1));
    EXPECT_EQ(records[i].LimsTest, "LOGBOOK");
    EXPECT_EQ(records[i].LimsLocation, expected[i].location);
    EXPECT_EQ(records[i].LimsCollectedDate, expected[i].collected);
    EXPECT_EQ(records[i].LIMSResultComment, expected[i].comment);
    // Logbook records carry no result, and their unit is an empty string rather than null.
    EXPECT_TRUE(IsNull(records[i].LimsResult));
    EXPECT_EQ(records[i].LimsUnits, Variant(std::string()));
    EXPECT_EQ(records[i].LimsResultStatus, Variant(1.0));
  }
}

TEST(MeasurementTranslation, PutsNoteSymbolsBeforeTheValue) {
  struct Case {
    std::vector<std::string> symbols;
    std::string note;
    std::string value;
    std::string note_after;
  };
  // A symbol moves to the front of the value only when the trimmed note starts with it and a blank
  // or the note's end follows it; the rest of the note, trimmed, remains. "<5 mg" and "NDA" fail
  // that test and stay as they are. With {"N","ND"}, the note "N D" fits N first, giving N0.5 with
  // note D.
  const std::vector<Case> cases = {
      {{"<", ">", "ND"}, "<", "<0.5", ""},
      {{"<", ">", "ND"}, "  ND  ", "ND0.5", ""},
      {{"<", ">", "ND"}, "> over range ", ">0.5", "over range"},
      {{"<", ">", "ND"}, "<5 mg", "0.5", "<5 mg"},  // no blank after the symbol
      {{"<", ">", "ND"}, "NDA", "0.5", "NDA"},
      {{"<", ">", "ND"}, "Checked", "0.5", "Checked"},
      {{"<", ">", "ND"}, "", "0.5", ""},
      {{"", "N", "ND"}, "ND", "ND0.5", ""},  // an empty symbol never fits
      {{"N", "ND"}, "N D", "N0.5", "D"},    // the first that fits wins
      {{}, "<", "0.5", "<"},
  };
  for (const Case& c : cases) {
    std::string value = "0.5";
    std::string note = c.note;
    ApplyNoteSymbol(value, note, c.symbols);
    EXPECT_EQ(value, c.value) << "note '" << c.note << "'";
    EXPECT_EQ(note, c.note_after) << "note '" << c.note << "'";
  }
}

TEST(MeasurementTranslation, ChangeTimeStandsForCollectionWithinFifteenMinuteBoundaries) {
  struct Case {
    DateTime changed;
    bool replaces;
  };
  // The cases fit both times being cut to whole minutes and then needing to be less than 15
  // minutes apart in either direction. Here 10:00:30 counts as 10:00, so 10:14:59 and 09:46 pass.
  // 10:15:10 counts as 10:15 and 09:45:59 as 09:45, both 15 minutes away, so they fail.
  const DateTime collected = At(9, 10, 0, 30);
  const std::vector<Case> cases = {
      {At(9, 10, 0, 30), true},  {At(9, 10, 14, 59), true}, {At(9, 10, 15, 0), false},
      {At(9, 10, 15, 10), false},  // under 15 minutes apart, but 15 minute boundaries
      {At(9, 9, 46, 0), true},   {At(9, 9, 45, 59), false}, {At(9, 12, 0, 0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChangeTimeReplacesCollected(collected, c.changed), c.replaces) << c.changed.Format("HH:nn:ss");
  }
}

}  // namespace
}  // namespace k27305
