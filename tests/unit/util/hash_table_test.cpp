/*
 * Exercises HashTable end to end: the XOR key hash, bucket and chain order during enumeration,
 * reuse of removed slots, growth in fixed chunks, optional case folding, default reads and
 * in-place access, lazy value construction, and the numbered errors raised on misuse. Several
 * tests size the table with SetSize and then read SlotCapacity, keys() and Values() to observe its
 * layout. They therefore rely on each key's bucket being its hash modulo the bucket count, and on
 * chains keeping insertion order.
 */
#include "util/hash_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace k27305 {
namespace {

using Keys = std::vector<std::string>;

TEST(HashTable, HashIsXorOfLittleEndianWords) {
  struct Case {
    std::string key;
    std::uint32_t hash;
  };
  const std::vector<Case> cases = {
      {"a", 0x61},     {"ab", 0x6261}, {"abcd", 0x64636261}, {"abcde", 0x64636261 ^ 0x65},
      {"\xff", 0xff},  // bytes are unsigned
      {"abcdabcd", 0},
  };
  // "abcde" splits into the word "abcd" (0x64636261) and a one-byte tail 'e' (0x65), which are
  // XORed together; "abcdabcd" XORs the same word with itself, giving 0.
  for (const auto& c : cases) EXPECT_EQ(hash_table_detail::HashKey(c.key), c.hash) << c.key;
}

TEST(HashTable, EnumeratesBucketsInOrderAndChainsInInsertionOrder) {
  // With 4 buckets: "d" -> 0, "a" and "e" -> 1, "b" -> 2, "c" -> 3.
  HashTable<int> table;
  // The bucket is the hash mod 4: 'e' is 0x65 = 101, so bucket 1, the same bucket as 'a' (0x61 =
  // 97).
  table.SetSize(4, 2, 2);
  for (const char* key : {"e", "a", "c", "d", "b"}) table.Add(key, key[0]);
  // Buckets are walked from 0 to 3, and within bucket 1 'e' comes before 'a' because it was added
  // first.
  EXPECT_EQ(table.keys(), (Keys{"d", "e", "a", "b", "c"}));
  EXPECT_EQ(table.Values(), (std::vector<int>{'d', 'e', 'a', 'b', 'c'}));

  // A re-added key goes to the end of its chain.
  table.Remove("e");
  table.Add("e", 'e');
  EXPECT_EQ(table.keys(), (Keys{"d", "a", "e", "b", "c"}));
}

TEST(HashTable, RemovedSlotsAreReusedBeforeGrowing) {
  HashTable<std::string> table;
  table.SetSize(8, 2, 2);
  table.Add("a", "1");
  table.Add("b", "2");
  // SetSize reserved two slots, and both are now in use.
  EXPECT_EQ(table.SlotCapacity(), 2);
  table.Remove("a");
  // 'c' takes the slot freed by removing 'a', so capacity stays at 2.
  table.Add("c", "3");
  EXPECT_EQ(table.SlotCapacity(), 2);
  table.Add("d", "4");
  // With no free slot left, 'd' forces growth by one step of 2 slots.
  EXPECT_EQ(table.SlotCapacity(), 4);
  EXPECT_EQ(table.item("b"), "2");
  EXPECT_EQ(table.item("c"), "3");
  EXPECT_FALSE(table.Exists("a"));
  EXPECT_EQ(table.Count(), 3);
}

TEST(HashTable, GrowsByOneChunkFor3000EntriesAndKeepsAllReachable) {
  HashTable<> table;
  for (int i = 0; i < 3000; ++i) table.Add("key" + std::to_string(i), std::to_string(i));
  EXPECT_EQ(table.Count(), 3000);
  // A default table starts with 2048 slots; entries 2049 to 3000 need one growth step of 1024,
  // giving 3072.
  EXPECT_EQ(table.SlotCapacity(), 2048 + 1024);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(table.item("key" + std::to_string(i)), std::to_string(i)) << i;

  const Keys keys = table.keys();
  const std::vector<std::string> values = table.Values();
  ASSERT_EQ(keys.size(), 3000u);
  ASSERT_EQ(values.size(), 3000u);
  // keys() and Values() walk the entries in the same order, so the i-th value still pairs with the
  // i-th key.
  for (std::size_t i = 0; i < keys.size(); ++i) ASSERT_EQ("key" + values[i], keys[i]) << i;

  table.RemoveAll();
  EXPECT_EQ(table.Count(), 0);
  // RemoveAll drops the grown chunk as well as the entries and returns to the default 2048 slots.
  EXPECT_EQ(table.SlotCapacity(), 2048);
  EXPECT_FALSE(table.Exists("key1"));
}

TEST(HashTable, KeysAreCaseSensitiveUnlessIgnoreCase) {
  HashTable<> exact;
  exact.Add("Abc", "1");
  exact.Add("ABC", "2");
  EXPECT_EQ(exact.Count(), 2);
  EXPECT_FALSE(exact.Exists("abc"));

  HashTable<> folded;
  // Case folding must be switched on while the table is empty; the misuse test shows it is refused
  // once an entry exists.
  folded.IgnoreCase(true);
  folded.Add("Abc", "1");
  EXPECT_TRUE(folded.Exists("aBC"));
  EXPECT_EQ(folded.item("abc"), "1");
  // With folding on, the key is stored upper-cased, so keys() reports "ABC" rather than the
  // spelling passed to Add.
  EXPECT_EQ(folded.keys(), Keys{"ABC"});
  // Setting through item with another spelling finds the same entry and replaces its value instead
  // of adding a second one.
  folded.item("abC", "2");
  EXPECT_EQ(folded.Count(), 1);
  EXPECT_EQ(folded.item("ABC"), "2");
}

TEST(HashTable, ItemReadsDefaultForMissingKeyAndSetAddsOrReplaces) {
  HashTable<double> table;
  // Reading a missing key yields a default-constructed value and, as Count shows, adds no entry.
  EXPECT_EQ(table.item("missing"), 0.0);
  EXPECT_EQ(table.Find("missing"), nullptr);
  EXPECT_EQ(table.Count(), 0);
  table.item("x", 1.5);
  table.item("x", 2.5);
  EXPECT_EQ(table.Count(), 1);
  EXPECT_EQ(table.item("x"), 2.5);

  HashTable<HashTable<double>> nested;
  nested.item("MG/L", {});
  // Find returns a pointer to the stored value, so the inner table is changed in place rather than
  // through a copy.
  nested.Find("MG/L")->Add("G/L", 1000.0);
  EXPECT_EQ(nested.item("MG/L").item("G/L"), 1000.0);
}

struct CountedValue {
  // Counts default constructions only; copies and moves made while a value is stored are not
  // counted.
  static inline int constructed = 0;
  CountedValue() { ++constructed; }
};

TEST(HashTable, FreeSlotsHoldNoValues) {
  // Tables of tables must not build a value for every spare slot.
  CountedValue::constructed = 0;
  HashTable<CountedValue> table;
  table.SetSize(16, 4096, 4096);
  EXPECT_EQ(CountedValue::constructed, 0);
  table.item("one", CountedValue{});
  // The single construction is the temporary passed to item, so none of the 4096 spare slots built
  // a value.
  EXPECT_EQ(CountedValue::constructed, 1);
}

TEST(HashTable, MisuseRaisesNumberedErrorsAndKeepsEntries) {
  struct Case {
    const char* name;
    std::function<void(HashTable<>&)> action;
    int number;
    std::string description_start;
  };
  // Error numbers: 1001 for an empty key or a bad state, 457 for a duplicate key, and 5 for an
  // invalid call.
  const std::vector<Case> cases = {
      {"Exists empty key", [](HashTable<>& t) { t.Exists(""); }, 1001, "Invalid key"},
      {"Add empty key", [](HashTable<>& t) { t.Add("", "v"); }, 1001, "Invalid key"},
      {"item get empty key", [](HashTable<>& t) { t.item(""); }, 1001, "Invalid key"},
      {"item set empty key", [](HashTable<>& t) { t.item("", "v"); }, 1001, "Invalid key"},
      {"Remove empty key", [](HashTable<>& t) { t.Remove(""); }, 1001, "Invalid key"},
      {"IgnoreCase on a filled table", [](HashTable<>& t) { t.IgnoreCase(true); }, 1001,
       "The Hash Table isn't empty"},
      {"Add duplicate", [](HashTable<>& t) { t.Add("Kept", "other"); }, 457,
       "This key is already associated"},
      {"Remove missing", [](HashTable<>& t) { t.Remove("absent"); }, 5, "Invalid procedure call"},
      {"SetSize without buckets", [](HashTable<>& t) { t.SetSize(0); }, 5, "Invalid procedure call"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh table holding one entry, so the checks after the error see only that
    // case's effect.
    HashTable<> table;
    table.Add("Kept", "good");
    try {
      c.action(table);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const NumberedError& e) {
      EXPECT_EQ(e.Number(), c.number) << c.name;
      // rfind from position 0 can only match at the start, so this asserts that the message begins
      // with the expected text.
      EXPECT_EQ(std::string(e.what()).rfind(c.description_start, 0), 0u) << c.name << ": " << e.what();
    }
    // A failed call must leave the entry, its value and the folding flag as they were.
    EXPECT_EQ(table.Count(), 1) << c.name;
    EXPECT_EQ(table.item("Kept"), "good") << c.name;
    EXPECT_FALSE(table.IgnoreCase()) << c.name;
  }
}

}  // namespace
}  // namespace k27305
