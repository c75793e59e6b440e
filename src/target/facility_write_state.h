#pragma once

#include <optional>
#include <string>

#include "util/date_time.h"
#include "util/variant.h"

namespace k27305 {

// Process-wide values that the source reader and the import run set and the facility writer reads.
struct FacilityWriteState {
  // The current source record's entered time stamp; the stored value's audit time stamp is corrected to it.
  // Null for none.
  Variant SourceAuditTimeStamp;
  // "K27305\QUILLET" holds "TRUE": stored values also update the laboratory bench samples.
  bool QuilletEnabled = false;
  // The bench people column that holds the source's user names ("K27305\QL-NIMBRA-UNF").
  std::string QuilletPeopleField = "QL_PEOPLEUD1";
};

FacilityWriteState& AppFacilityWriteState();

// The source audit time stamp as a date: a date, or a text "yyyy-mm-dd[ T]hh:mm[:ss]"; none when null,
// not set or unreadable.
std::optional<DateTime> SourceAuditTime(const Variant& stamp);

}  // namespace k27305
