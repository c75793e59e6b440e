#pragma once
// The parts of OData query options that the platform's clients send: $select, $expand with nested
// $select/$expand, and $filter made of comparisons joined by "and".

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json.h"

namespace nimbra_sim {

struct ODataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Projection {
  // Out of line: a pair holding a Projection can only be made once Projection is complete (clang).
  Projection();
  Projection(const Projection&);
  Projection(Projection&&) noexcept;
  Projection& operator=(const Projection&);
  Projection& operator=(Projection&&) noexcept;
  ~Projection();

  bool has_select = false;
  std::vector<std::string> select;  // as the client spelled them
  std::vector<std::pair<std::string, Projection>> expand;
};

// Throws ODataError on a syntax error.
Projection ParseProjection(std::string_view select, std::string_view expand);

// One entity: structural properties in their canonical order, navigation properties apart.
struct Entity {
  JObject props;
  std::vector<std::pair<std::string, std::shared_ptr<Entity>>> navs;
};

// Applies the projection; names match ignoring case and come out as the client spelled them.
// Throws ODataError naming a property the entity does not have.
JValue Project(const Entity& entity, const Projection& projection, const std::string& type_name);

struct Comparison {
  std::string field;  // lower case
  std::string op;     // eq, ne, gt, ge, lt, le
  std::string value;
};

// "a ge 2024-01-01T00:00:00Z and b eq true" -> comparisons; throws ODataError on anything else.
std::vector<Comparison> ParseFilter(std::string_view filter);

bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace nimbra_sim
