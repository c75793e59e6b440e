/*
 * Parses $select and $expand into a Projection tree and $filter into a list of comparisons, and
 * shapes an Entity into JSON by a Projection. SplitTop splits lists only outside parentheses, so
 * nested expand options stay whole, and ParseExpand recurses into each parenthesised item. Project
 * walks the Projection and the entity's navigation links together, recursing once for each
 * expanded link. Every failure throws ODataError with a message naming the bad part.
 */
#include "odata.h"

#include <cctype>

namespace nimbra_sim {

Projection::Projection() = default;
Projection::Projection(const Projection&) = default;
Projection::Projection(Projection&&) noexcept = default;
Projection& Projection::operator=(const Projection&) = default;
Projection& Projection::operator=(Projection&&) noexcept = default;
Projection::~Projection() = default;

namespace {

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Splits at sep where no parenthesis is open.
std::vector<std::string_view> SplitTop(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '(') ++depth;
    if (s[i] == ')' && --depth < 0) throw ODataError("unbalanced parentheses in '" + std::string(s) + "'");
    if (s[i] == sep && depth == 0) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  if (depth != 0) throw ODataError("unbalanced parentheses in '" + std::string(s) + "'");
  parts.push_back(s.substr(start));
  return parts;
}

// Each item is trimmed, so "Name, Id" works. An empty item, as in "Name,,Id", throws.
void ParseSelect(std::string_view text, Projection& p) {
  p.has_select = true;
  for (std::string_view item : SplitTop(text, ',')) {
    std::string name = Trim(item);
    if (name.empty()) throw ODataError("empty name in $select '" + std::string(text) + "'");
    p.select.push_back(name);
  }
}

void ParseExpand(std::string_view text, Projection& p) {
  for (std::string_view item : SplitTop(text, ',')) {
    std::string_view t = item;
    Projection nested;
    std::string name;
    size_t paren = t.find('(');
    if (paren == std::string_view::npos) {
      name = Trim(t);
    } else {
      // An item containing '(' must end in ')'. The text between the first '(' and that final ')'
      // holds the nested options, separated by ';'.
      if (t.empty() || t.back() != ')') throw ODataError("bad $expand item '" + std::string(item) + "'");
      name = Trim(t.substr(0, paren));
      std::string_view inner = t.substr(paren + 1, t.size() - paren - 2);
      for (std::string_view option : SplitTop(inner, ';')) {
        size_t eq = option.find('=');
        if (eq == std::string_view::npos) throw ODataError("bad option '" + std::string(option) + "' in $expand");
        // Option names are lower-cased before comparing, so $SELECT is accepted. Only $select and
        // $expand are allowed.
        std::string key = Lower(Trim(option.substr(0, eq)));
        std::string_view value = option.substr(eq + 1);
        if (key == "$select") {
          // The options fill the nested Projection. For example,
          // "Plant($select=Name;$expand=Site)" gives a Plant entry that selects Name and expands
          // Site.
          ParseSelect(value, nested);
        } else if (key == "$expand") {
          ParseExpand(value, nested);
        } else {
          throw ODataError("unsupported option '" + key + "' in $expand");
        }
      }
    }
    if (name.empty()) throw ODataError("empty name in $expand '" + std::string(text) + "'");
    p.expand.emplace_back(name, std::move(nested));
  }
}

}  // namespace

// Byte-by-byte case folding with tolower. Strings of different lengths never match.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// An empty option string leaves its part unset. With no select, every property is returned.
Projection ParseProjection(std::string_view select, std::string_view expand) {
  Projection p;
  if (!select.empty()) ParseSelect(select, p);
  if (!expand.empty()) ParseExpand(expand, p);
  return p;
}

JValue Project(const Entity& entity, const Projection& projection, const std::string& type_name) {
  JObject out;
  if (projection.has_select) {
    // Output follows the client's $select order and spelling, not the entity's.
    for (const std::string& name : projection.select) {
      bool found = false;
      for (const auto& [key, value] : entity.props) {
        if (EqualsNoCase(key, name)) {
          out.emplace_back(name, value);
          found = true;
          break;
        }
      }
      // A navigation name in $select passes the existence check but adds nothing here. It appears
      // only if it is also expanded.
      for (const auto& nav : entity.navs) {
        if (!found && EqualsNoCase(nav.first, name)) found = true;  // selected and expanded below
      }
      if (!found)
        throw ODataError("Could not find a property named '" + name + "' on type '" + type_name + "'.");
    }
  } else {
    // Without $select, every structural property is copied in canonical order.
    out = entity.props;
  }
  for (const auto& [name, nested] : projection.expand) {
    const std::shared_ptr<Entity>* target = nullptr;
    // There is no break, so if two links match ignoring case, the last one is used.
    for (const auto& nav : entity.navs) {
      if (EqualsNoCase(nav.first, name)) target = &nav.second;
    }
    if (!target)
      throw ODataError("Could not find a navigation property named '" + name + "' on type '" + type_name + "'.");
    // Expanded links come after the properties. A null link gives JSON null, and errors from the
    // nested projection name the link instead of the parent type.
    out.emplace_back(name, *target ? Project(**target, nested, name) : JValue());
  }
  return JValue(std::move(out));
}

std::vector<Comparison> ParseFilter(std::string_view filter) {
  std::vector<Comparison> out;
  std::string text = Trim(filter);
  // A blank filter gives no comparisons.
  if (text.empty()) return out;
  size_t pos = 0;
  while (true) {
    // The " and " connector is found case-insensitively in a lowered copy. Lowering keeps the
    // length, so positions found there also index text.
    size_t next = Lower(text).find(" and ", pos);
    // A clause needs at least two blanks: the field, the operator, then everything after them as
    // the value, so a value may contain blanks. For example, "Date ge 2024-01-01" gives field
    // "date", op "ge" and value "2024-01-01".
    std::string clause = Trim(std::string_view(text).substr(pos, next == std::string::npos ? std::string::npos : next - pos));
    size_t s1 = clause.find(' ');
    size_t s2 = s1 == std::string::npos ? std::string::npos : clause.find(' ', s1 + 1);
    if (s2 == std::string::npos) throw ODataError("unsupported $filter clause '" + clause + "'");
    // Field and operator are lower-cased, but the value keeps its case.
    Comparison c{Lower(clause.substr(0, s1)), Lower(clause.substr(s1 + 1, s2 - s1 - 1)), Trim(clause.substr(s2 + 1))};
    if (c.op != "eq" && c.op != "ne" && c.op != "gt" && c.op != "ge" && c.op != "lt" && c.op != "le")
      throw ODataError("unsupported operator '" + c.op + "' in $filter");
    if (c.value.empty()) throw ODataError("missing value in $filter clause '" + clause + "'");
    out.push_back(std::move(c));
    if (next == std::string::npos) break;
    // Skips the five characters of " and ".
    pos = next + 5;
  }
  return out;
}

}  // namespace nimbra_sim
