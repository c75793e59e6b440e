#pragma once

#include <memory>

#include "csv/common_facility_writer_csv.h"
#include "target/import_writer.h"
#include "util/clock.h"

namespace k27305 {

// Writers of an import run with CSV output: one CommonFacilityWriterCSV per facility, all of the run sharing
// its record of the files already started.
std::unique_ptr<ImportWriterFactory> MakeCsvWriterFactory(
    const Clock& clock, CsvOutputSettings settings = CsvOutputSettings::FromFlags());

}  // namespace k27305
