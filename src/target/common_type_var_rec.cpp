/*
 * Keeps one variable's settings for the interface and answers two lookups on them: where a text
 * sits in the variable's allowed list (1-based), and which symbol is at a given 1-based index in a
 * list capped at kMaxSymbols.
 */
#include "target/common_type_var_rec.h"

#include "util/text.h"

namespace k27305 {

void CommonTypeVarRec::LoadTextListHash(std::string_view what) {
  text_list_.clear();
  int position = 0;
  std::size_t start = 0;
  // The <= lets an item after a final TAB be read. Position also counts blank items, which are not
  // stored, so "A\t\tB" gives A = 1 and B = 3.
  while (start <= what.size()) {
    const std::size_t tab = what.find('\t', start);
    const std::size_t end = tab == std::string_view::npos ? what.size() : tab;
    ++position;
    std::string key = TrimmedUpper(what.substr(start, end - start));
    if (!key.empty()) text_list_.try_emplace(std::move(key), position);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
}

int CommonTypeVarRec::GetTextListHashIndex(std::string_view what) const {
  const std::string key = TrimmedUpper(what);
  if (key.empty()) return 0;
  const auto found = text_list_.find(key);
  return found == text_list_.end() ? 0 : found->second;
}

void CommonTypeVarRec::AddSymbol(std::string_view Symbol, bool AllowNumeric, int Rule, double factor) {
  if (static_cast<int>(symbols_.size()) >= kMaxSymbols) return;
  symbols_.push_back(VarSymbol{std::string(Symbol), AllowNumeric, Rule, factor});
}

bool CommonTypeVarRec::GetSymbolByIndex(int i, VarSymbol& symbol) const {
  if (i < 1 || i > static_cast<int>(symbols_.size())) return false;
  symbol = symbols_[static_cast<std::size_t>(i - 1)];
  return true;
}

}  // namespace k27305
