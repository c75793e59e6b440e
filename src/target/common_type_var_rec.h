#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace k27305 {

// One symbol a variable accepts in place of (or beside) a number, with its rule and factor.
struct VarSymbol {
  std::string Symbol;
  bool AllowNumeric = false;
  int Rule = 1;
  double factor = 0;
};

// One Tessary variable linked to this interface: its type, units, decimals, approval level, the source keys
// that tie it to source records, the symbols it accepts and, for text variables, the allowed texts.
class CommonTypeVarRec {
 public:
  static constexpr int kMaxSymbols = 10;

  void facilID(std::string_view value) { facil_id_ = value; }
  void id(int value) { id_ = value; }
  void Number(int value) { number_ = value; }
  void Name(std::string_view value) { name_ = value; }
  void Vartype(std::string_view value) { vartype_ = value; }
  void Units(std::string_view value) { units_ = value; }
  void DecPlaces(int value) { dec_places_ = value; }
  void Desc(std::string_view value) { desc_ = value; }
  void DataApproval(int value) { data_approval_ = value; }
  void LimsLocation(std::string_view value) { lims_location_ = value; }
  void LimsTest(std::string_view value) { lims_test_ = value; }
  void LimsUD1(std::string_view value) { lims_ud1_ = value; }
  void LimsUD2(std::string_view value) { lims_ud2_ = value; }
  void LimsUD3(std::string_view value) { lims_ud3_ = value; }
  void AllowSymbol(bool value) { allow_symbol_ = value; }
  void LimitToLIST(bool value) { limit_to_list_ = value; }

  const std::string& gFacilID() const { return facil_id_; }
  int gID() const { return id_; }
  int gNumber() const { return number_; }
  const std::string& gName() const { return name_; }
  const std::string& gVarType() const { return vartype_; }
  const std::string& gUnits() const { return units_; }
  int gDecPlaces() const { return dec_places_; }
  const std::string& gDesc() const { return desc_; }
  int gDataApproval() const { return data_approval_; }
  const std::string& gLimsLocation() const { return lims_location_; }
  const std::string& gLimsTest() const { return lims_test_; }
  const std::string& gLimsUd1() const { return lims_ud1_; }
  const std::string& gLimsUd2() const { return lims_ud2_; }
  const std::string& gLimsUd3() const { return lims_ud3_; }
  bool gAllowSymbol() const { return allow_symbol_; }
  bool gLimitToLIST() const { return limit_to_list_; }

  // Loads the allowed texts (TAB-separated); key = item trimmed and upper-cased, value = its 1-based
  // position; a repeated item keeps its first position.
  void LoadTextListHash(std::string_view what);
  // The 1-based position of a text in the allowed list (trimmed, upper-cased); 0 when blank or absent.
  int GetTextListHashIndex(std::string_view what) const;

  // Adds a symbol; beyond the tenth, further symbols are ignored.
  void AddSymbol(std::string_view Symbol, bool AllowNumeric, int Rule, double factor);
  // The symbol at a 1-based index; false when there is none.
  bool GetSymbolByIndex(int i, VarSymbol& symbol) const;
  int SymbolCount() const { return static_cast<int>(symbols_.size()); }

 private:
  std::string facil_id_;
  int id_ = 0;
  int number_ = 0;
  std::string name_;
  std::string vartype_;
  std::string units_;
  int dec_places_ = 0;
  std::string desc_;
  int data_approval_ = 0;
  std::string lims_location_;
  std::string lims_test_;
  std::string lims_ud1_;
  std::string lims_ud2_;
  std::string lims_ud3_;
  bool allow_symbol_ = false;
  bool limit_to_list_ = false;
  std::unordered_map<std::string, int> text_list_;
  std::vector<VarSymbol> symbols_;
};

}  // namespace k27305
