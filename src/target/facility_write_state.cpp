/*
 * Holds the single process-wide FacilityWriteState as a function-local static created on first
 * use, and turns the source audit stamp into a date.
 */
#include "target/facility_write_state.h"

namespace k27305 {

FacilityWriteState& AppFacilityWriteState() {
  static FacilityWriteState state;
  return state;
}

std::optional<DateTime> SourceAuditTime(const Variant& stamp) {
  std::optional<DateTime> date;
  if (const auto* d = std::get_if<DateTime>(&stamp)) date = *d;
  if (const auto* text = std::get_if<std::string>(&stamp)) date = DateTime::ParseIso(*text);
  // A date that IsSet reports as unset counts as none, as does a variant that holds neither a date
  // nor text.
  if (date && !date->IsSet()) date.reset();
  return date;
}

}  // namespace k27305
