#include "source/cff_error.h"

namespace k27305 {
namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Characters, not bytes, are dropped, so a value ending in "é" loses the whole "é".
std::string_view DropLastCharacter(std::string_view text) {
  if (text.empty()) return text;
  std::size_t end = text.size() - 1;
  while (end > 0 && IsContinuationByte(text[end])) --end;
  return text.substr(0, end);
}

std::string_view DropFirstCharacter(std::string_view text) {
  if (text.empty()) return text;
  std::size_t start = 1;
  while (start < text.size() && IsContinuationByte(text[start])) ++start;
  return text.substr(start);
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += IsContinuationByte(c) ? 0 : 1;
  return count;
}

std::string WithoutAny(std::string_view text, std::string_view removed) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (removed.find(c) == std::string_view::npos) out += c;
  }
  return out;
}

}  // namespace

std::vector<CFFError> CFFError::ParseText(std::string_view sResponseText) const {
  std::vector<CFFError> items;
  const std::string text = WithoutAny(sResponseText, "[]");
  if (text.empty()) return items;
  std::size_t piece_start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', piece_start);
    const std::string_view raw = std::string_view(text).substr(
        piece_start, comma == std::string::npos ? std::string::npos : comma - piece_start);
    const std::string piece = WithoutAny(raw, "{}");
    // The closing quote of the value goes first; a piece left without ":" ends the scan.
    const std::string_view body = DropLastCharacter(piece);
    const std::size_t colon = body.find(':');
    if (colon == std::string_view::npos) break;
    const std::string_view name_part = body.substr(0, colon);
    const std::size_t next_colon = body.find(':', colon + 1);
    const std::string_view value_part =
        body.substr(colon + 1, next_colon == std::string_view::npos ? std::string_view::npos : next_colon - colon - 1);
    // A name part of fewer than two characters has no quotes to strip; the scan ends there.
    if (CharacterCount(name_part) < 2) break;
    CFFError item;
    item.Code = std::string(DropLastCharacter(DropFirstCharacter(name_part)));
    item.Description = std::string(DropFirstCharacter(value_part));
    items.push_back(std::move(item));
    if (comma == std::string::npos) break;
    piece_start = comma + 1;
  }
  return items;
}

}  // namespace k27305
