/*
 * Fills a variable picker dialog from a CommonVarGatherer and turns the user's picks back into a
 * new gatherer. PreLoadVariables walks the gatherer facility by facility and writes one row of
 * sixteen cells per variable, row after row in header order. It passes the cells and the facility
 * names to Load. ResultVarGatherer builds a gatherer from ResultVariables plus the collector info
 * copied during preloading, so PreLoadVariables must run first for that info to carry over.
 */
#include "ui/common_pick_variable.h"

#include <exception>

#include "log/log_activity.h"
#include "ui/variable_picker_model.h"

namespace k27305 {
namespace {

// Sixteen columns: PreLoadVariables writes three per variable and AppendDetails thirteen, so each
// row's cell count must match this list.
const QStringList kHeaders = {"Facility ID", "Variable ID",  "Facility",     "Number",
                              "Name",        "Location",     "Units",        "Frequency",
                              "Kind",        "Decimals",     "Description",  "Source Location",
                              "Source Test", "Source Key 1", "Source Key 2", "Source Key 3"};

// Appends the thirteen detail fields in header order, from Number to Source Key 3.
void AppendDetails(std::vector<std::string>& cells, const VariableDetails& details) {
  for (const std::string* text :
       {&details.number, &details.name, &details.location, &details.units, &details.frequency, &details.kind,
        &details.decimals, &details.description, &details.lims_loc, &details.lims_test, &details.lims_ud1,
        &details.lims_ud2, &details.lims_ud3}) {
    cells.push_back(*text);
  }
}

}  // namespace

CommonPickVariable::CommonPickVariable(QWidget* parent) : VariablePickerDialog(parent, kHeaders) {
  setObjectName("CommonPickVariable");
}

void CommonPickVariable::PreLoadVariables(const CommonVarGatherer& aVarGatherer,
                                          const VariableDetailsByFacility& details) {
  collector_.CopyCollectorInfo(aVarGatherer);
  const VariableDetails no_details;
  std::vector<std::string> cells;
  // Reserves TotalVariable rows of sixteen cells, e.g. 10 variables reserve 160 strings.
  cells.reserve(static_cast<std::size_t>(aVarGatherer.TotalVariable()) *
                static_cast<std::size_t>(kHeaders.size()));
  std::vector<std::string> facilities;
  // The walk runs on a copy, because the argument is const and walking moves the cursor.
  CommonVarGatherer walk = aVarGatherer;
  for (walk.MoveFirst(); !walk.EOF_Facility(); walk.MoveNext_Facility()) {
    const std::string facility = walk.Current_Facility();
    const std::string stored_name = walk.FacilityName(facility);
    // A facility without a stored name shows its ID, both in the Facility column and in the
    // facility list.
    const std::string& name = stored_name.empty() ? facility : stored_name;
    const auto facility_details = details.find(facility);
    for (; !walk.EOF_Variable(); walk.MoveNext_Variable()) {
      const std::int32_t varid = walk.Current_Variable();
      cells.push_back(facility);
      cells.push_back(std::to_string(varid));
      cells.push_back(name);
      // A variable with no entry in details gets default, empty detail cells, so every row still
      // has sixteen cells.
      const VariableDetails* found = &no_details;
      if (facility_details != details.end()) {
        const auto variable = facility_details->second.find(varid);
        if (variable != facility_details->second.end()) found = &variable->second;
      }
      AppendDetails(cells, *found);
    }
    // One name per facility in walk order, including facilities that have no variables.
    facilities.push_back(name);
  }
  Load(std::move(cells), facilities);
}

std::unique_ptr<CommonVarGatherer> CommonPickVariable::ResultVarGatherer() const {
  // Any std::exception while building is logged and turned into nullptr, so callers must check the
  // result.
  try {
    auto gatherer = std::make_unique<CommonVarGatherer>();
    for (const VariableRef& variable : ResultVariables())
      gatherer->ADHOCAddVariable(variable.facility, variable.varid);
    gatherer->CopyCollectorInfo(collector_);
    return gatherer;
  } catch (const std::exception& error) {
    LogActivity(std::string("ResultVarGatherer() failed in CommonPickVariable: ") + error.what(), 0);
    return nullptr;
  }
}

}  // namespace k27305
