// The hash table against std::unordered_map: any sequence of adds, sets, reads, finds, removals and resizes,
// with or without case-blind keys, leaves both holding the same entries; misuse raises its numbered error.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "fuzz_input.h"
#include "util/hash_table.h"
#include "util/numbered_error.h"
#include "util/text.h"

namespace {

using namespace k27305;

// The numbered errors the table must raise for misuse; ExpectError compares the raised number with
// these exactly.
constexpr int kInvalidKey = 1001;
constexpr int kDuplicateKey = 457;
constexpr int kMissingKey = 5;

// Expects `call` to raise the numbered error `number`.
template <typename Call>
void ExpectError(int number, const std::string& what, Call call) {
  // An exception of any other type than NumberedError is not caught here and ends the run as a
  // crash, like a wrong number or no error at all.
  try {
    call();
  } catch (const NumberedError& error) {
    fuzzing::Check(error.Number() == number, what + " raised " + std::to_string(error.Number()));
    return;
  }
  fuzzing::PropertyFailed(what + " raised nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput input(data, size);
  HashTable<int> table;
  // The first four bytes set the mode and the sizes, each at least 1; on an empty input Byte gives
  // 0, so the table is sized SetSize(1, 1, 1).
  const bool ignore_case = input.Byte() & 1;
  table.IgnoreCase(ignore_case);
  table.SetSize(1 + input.Byte() % 32, 1 + input.Byte() % 8, 1 + input.Byte() % 8);
  std::unordered_map<std::string, int> model;
  int next_value = 0;

  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    // Short keys over all bytes, so that keys collide, differ in case only, or hash alike.
    const std::string key(input.Take(input.Byte() % 6));
    // With case-blind keys the model stores the upper-case form, so "ab" and "AB" are one model
    // entry, as they must be one table entry.
    const std::string normal = ignore_case ? UpperAscii(key) : key;
    const std::string what = "op " + std::to_string(op % 8) + " on '" + key + "'";
    // Taken before the operation, so each case compares the table with the model as it was.
    const bool present = model.contains(normal);
    // An empty key must be refused by every key operation (0 to 5), but only Exists is called to
    // check it; operations 6 and 7 use no key.
    if (key.empty() && op % 8 < 6) {
      ExpectError(kInvalidKey, what, [&] { (void)table.Exists(key); });
      continue;
    }
    switch (op % 8) {
      case 0:
        // A duplicate Add must raise the error and leave the model unchanged; next_value advances
        // either way, so each value is used once.
        if (present) {
          ExpectError(kDuplicateKey, what, [&] { table.Add(key, next_value); });
        } else {
          table.Add(key, next_value);
          model[normal] = next_value;
        }
        ++next_value;
        break;
      case 1:
        // The setter adds the key when it is absent and overwrites it otherwise, which the model
        // mirrors with a plain assignment.
        table.item(key, next_value);
        model[normal] = next_value++;
        break;
      case 2:
        // Reading an absent key must give 0, the default int, and must not add it: the count check
        // below would catch an insertion.
        fuzzing::Check(table.item(key) == (present ? model[normal] : 0), what + ": wrong value");
        break;
      case 3: {
        const int* found = table.Find(key);
        fuzzing::Check((found != nullptr) == present && (!found || *found == model[normal]),
                       what + ": wrong find");
        break;
      }
      case 4:
        if (present) {
          table.Remove(key);
          model.erase(normal);
        } else {
          // Removing an absent key must raise the missing-key error.
          ExpectError(kMissingKey, what, [&] { table.Remove(key); });
        }
        break;
      case 5:
        fuzzing::Check(table.Exists(key) == present, what + ": wrong existence");
        break;
      case 6:
        // Only op bytes with the top bit set clear the table, so half of the op-6 bytes do nothing
        // and tables can grow.
        if (op & 0x80) {
          table.RemoveAll();
          model.clear();
        }
        break;
      default:
        // Changing the case mode of a table with entries must be refused; on an empty table
        // nothing is called, so ignore_case stays valid for the whole run.
        if (!model.empty()) ExpectError(kInvalidKey, what, [&] { table.IgnoreCase(!ignore_case); });
        break;
    }
    // Checked after every operation, so a miscount is caught at the step that caused it.
    fuzzing::Check(table.Count() == static_cast<int>(model.size()), what + ": wrong count");
  }

  // Both lists are sorted because neither container has a fixed order; with case-blind keys the
  // table must report keys in the upper-case form the model stores.
  std::vector<std::string> keys = table.keys();
  std::vector<std::string> expected;
  for (const auto& [key, value] : model) expected.push_back(key);
  std::sort(keys.begin(), keys.end());
  std::sort(expected.begin(), expected.end());
  fuzzing::Check(keys == expected, "the tables hold other keys");
  int enumerated = 0;
  // Each visited pair must match the model; with the key check above, the count check shows each
  // entry is visited exactly once.
  table.ForEach([&](const std::string& key, const int& value) {
    fuzzing::Check(model.contains(key) && model[key] == value, "enumeration gave '" + key + "'");
    ++enumerated;
  });
  fuzzing::Check(enumerated == static_cast<int>(model.size()), "enumeration count");
  return 0;
}
