#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/numbered_error.h"
#include "util/text.h"

namespace k27305 {

namespace hash_table_detail {

// XOR of the key bytes laid into 32-bit little-endian words (the last word padded with zero bytes).
constexpr std::uint32_t HashKey(std::string_view key) {
  std::uint32_t hash = 0;
  for (std::size_t i = 0; i < key.size(); ++i) {
    hash ^= static_cast<std::uint32_t>(static_cast<unsigned char>(key[i])) << (8 * (i % 4));
  }
  return hash;
}

[[noreturn]] void ThrowInvalidKey();
[[noreturn]] void ThrowNotEmpty();
[[noreturn]] void ThrowDuplicateKey(std::string_view key);
[[noreturn]] void ThrowMissingKey(std::string_view key);
[[noreturn]] void ThrowBadSize(std::string_view what, int value);

}  // namespace hash_table_detail

// String-keyed table with separate chaining: a bucket array of slot indexes and one slot array that
// grows in chunks, with removed slots reused through a free list. Entries enumerate bucket by bucket
// from bucket 0, and within a bucket in insertion order. Keys are byte strings (UTF-8 text);
// IgnoreCase upper-cases the ASCII letters of every key before it is hashed and stored.
template <typename T = std::string>
class HashTable {
 public:
  HashTable() { SetSize(1024, 2048, 1024); }

  bool IgnoreCase() const { return ignore_case_; }
  // Only allowed while the table is empty (error 1001).
  void IgnoreCase(bool on) {
    if (count_ > 0) hash_table_detail::ThrowNotEmpty();
    ignore_case_ = on;
  }

  // Empties the table. A list_size or chunk_size of zero or less keeps the current value.
  void SetSize(int hash_size, int list_size = 0, int chunk_size = 0) {
    if (hash_size <= 0) hash_table_detail::ThrowBadSize("hash size", hash_size);
    if (list_size > 0) list_size_ = list_size;
    if (chunk_size > 0) chunk_size_ = chunk_size;
    hash_size_ = hash_size;
    buckets_.assign(static_cast<std::size_t>(hash_size_), 0);
    slots_.clear();
    slots_.shrink_to_fit();
    slots_.resize(1);  // slot 0 is never used
    free_head_ = 0;
    count_ = 0;
    AddFreeSlots(list_size_);
  }

  bool Exists(std::string_view key) const { return FindSlot(NormalKey(key)) != 0; }

  // Error 457 when the key is already present.
  void Add(std::string_view key, T value) {
    std::string normal = NormalKey(key);
    if (FindSlot(normal) != 0) hash_table_detail::ThrowDuplicateKey(normal);
    Insert(std::move(normal), std::move(value));
  }

  // The value, or a default-constructed one when the key is absent.
  T item(std::string_view key) const {
    const std::uint32_t slot = FindSlot(NormalKey(key));
    return slot == 0 ? T{} : *slots_[slot].value;
  }

  // Replaces the value; an absent key is added.
  void item(std::string_view key, T value) {
    std::string normal = NormalKey(key);
    if (const std::uint32_t slot = FindSlot(normal); slot != 0) {
      *slots_[slot].value = std::move(value);
    } else {
      Insert(std::move(normal), std::move(value));
    }
  }

  // Direct access without copying; nullptr when the key is absent.
  const T* Find(std::string_view key) const {
    const std::uint32_t slot = FindSlot(NormalKey(key));
    return slot == 0 ? nullptr : &*slots_[slot].value;
  }
  T* Find(std::string_view key) {
    const std::uint32_t slot = FindSlot(NormalKey(key));
    return slot == 0 ? nullptr : &*slots_[slot].value;
  }

  // Error 5 when the key is absent.
  void Remove(std::string_view key) {
    const std::string normal = NormalKey(key);
    std::uint32_t* link = &buckets_[Bucket(normal)];
    while (*link != 0 && slots_[*link].key != normal) link = &slots_[*link].next;
    if (*link == 0) hash_table_detail::ThrowMissingKey(normal);
    const std::uint32_t slot = *link;
    *link = slots_[slot].next;
    slots_[slot] = Slot{};
    slots_[slot].next = free_head_;
    free_head_ = slot;
    --count_;
  }

  void RemoveAll() { SetSize(hash_size_, list_size_, chunk_size_); }

  int Count() const { return count_; }
  int HashSize() const { return hash_size_; }
  int ListSize() const { return list_size_; }
  int ChunkSize() const { return chunk_size_; }
  // Slots allocated so far (used and free).
  int SlotCapacity() const { return static_cast<int>(slots_.size()) - 1; }

  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(count_));
    ForEach([&out](const std::string& key, const T&) { out.push_back(key); });
    return out;
  }

  std::vector<T> Values() const {
    std::vector<T> out;
    out.reserve(static_cast<std::size_t>(count_));
    ForEach([&out](const std::string&, const T& value) { out.push_back(value); });
    return out;
  }

  // Calls fn(key, value) for every entry in enumeration order.
  template <typename Fn>
  void ForEach(Fn&& fn) const {
    for (const std::uint32_t head : buckets_) {
      for (std::uint32_t slot = head; slot != 0; slot = slots_[slot].next)
        fn(slots_[slot].key, *slots_[slot].value);
    }
  }

 private:
  struct Slot {
    std::string key;
    std::optional<T> value;  // empty in a free slot, so free slots cost no construction
    std::uint32_t next = 0;  // next slot of the chain or of the free list; 0 ends it
  };

  std::string NormalKey(std::string_view key) const {
    if (key.empty()) hash_table_detail::ThrowInvalidKey();
    return ignore_case_ ? UpperAscii(key) : std::string(key);
  }

  std::size_t Bucket(std::string_view normal) const {
    return hash_table_detail::HashKey(normal) % static_cast<std::uint32_t>(hash_size_);
  }

  std::uint32_t FindSlot(std::string_view normal) const {
    std::uint32_t slot = buckets_[Bucket(normal)];
    while (slot != 0 && slots_[slot].key != normal) slot = slots_[slot].next;
    return slot;
  }

  void AddFreeSlots(int how_many) {
    const std::size_t first = slots_.size();
    slots_.reserve(first + static_cast<std::size_t>(how_many));
    slots_.resize(first + static_cast<std::size_t>(how_many));
    for (std::size_t i = slots_.size() - 1; i >= first; --i) {
      slots_[i].next = free_head_;
      free_head_ = static_cast<std::uint32_t>(i);
    }
  }

  void Insert(std::string normal, T value) {
    if (free_head_ == 0) AddFreeSlots(chunk_size_);
    const std::uint32_t slot = free_head_;
    free_head_ = slots_[slot].next;
    std::uint32_t* link = &buckets_[Bucket(normal)];
    while (*link != 0) link = &slots_[*link].next;
    *link = slot;
    slots_[slot] = Slot{std::move(normal), std::move(value), 0};
    ++count_;
  }

  bool ignore_case_ = false;
  int hash_size_ = 0;
  int list_size_ = 0;
  int chunk_size_ = 0;
  int count_ = 0;
  std::vector<std::uint32_t> buckets_;  // head slot of each chain; 0 = empty bucket
  std::vector<Slot> slots_;
  std::uint32_t free_head_ = 0;
};

}  // namespace k27305
