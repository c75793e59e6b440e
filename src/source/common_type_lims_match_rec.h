#pragma once

#include <memory>
#include <string>

#include "util/date_time.h"
#include "util/hash_table.h"
#include "util/variant.h"

namespace k27305 {

// One source record: one measured value of one location and test at one time, with its unit, qualifier,
// status, audit user and time, note and additional information.
struct CommonTypeLimsMatchRec {
  std::string LimsLocation;
  std::string LimsTest;
  DateTime LimsCollectedDate;
  Variant LimsUD1;
  Variant LimsUD2;
  Variant LimsUD3;
  Variant LimsUnits;
  Variant LimsResult;
  Variant LimsResultRAW;
  Variant LimsResultFLAG;
  Variant LimsResultSECONDARY;
  Variant LimsResultStatus;
  Variant LimsValidation;
  Variant LimsValidatedBY;
  Variant LimsAuditUser;
  Variant LimsAuditTimeStamp;
  Variant LimsSampleIdentifier;
  // Additional information: source field id -> value; null when the source gives none.
  std::shared_ptr<HashTable<std::string>> LimsRIVN;
  std::string LIMSResultComment;
};

}  // namespace k27305
