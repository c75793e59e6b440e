/*
 * Raises the NumberedError for each misuse of HashTable, putting the offending key or size into
 * the message; every function here throws and never returns.
 */
#include "util/hash_table.h"

namespace k27305::hash_table_detail {

void ThrowInvalidKey() { throw NumberedError(1001, "Invalid key"); }

void ThrowNotEmpty() { throw NumberedError(1001, "The Hash Table isn't empty"); }

void ThrowDuplicateKey(std::string_view key) {
  throw NumberedError(
      457, "This key is already associated with an element of this collection: \"" + std::string(key) + "\"");
}

void ThrowMissingKey(std::string_view key) {
  throw NumberedError(5,
                      "Invalid procedure call or argument: no entry with key \"" + std::string(key) + "\"");
}

// The message names the setting and the rejected value, e.g. "hash size must be positive, not 0".
void ThrowBadSize(std::string_view what, int value) {
  throw NumberedError(5, "Invalid procedure call or argument: " + std::string(what) +
                             " must be positive, not " + std::to_string(value));
}

}  // namespace k27305::hash_table_detail
