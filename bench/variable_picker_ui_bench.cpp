// Opening the variable picker over 100,000 variables, against a bare baseline measured in the same run: the
// same rows put into a plain QStandardItemModel under a table view. Also the first search over all rows,
// ticking every row, and 30,000 activity lines reported from a worker thread reaching the main window's list.
// With --database the details of 100,000 variables are read from a large database stand-in as the window's
// worker reads them (one query per facility), which needs the stand-in's tools.
//
//   bench/variable_picker_ui_bench [--database]       (QT_QPA_PLATFORM=offscreen without a display)

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "log/log_activity.h"
#include "support/program_setup.h"
#include "support/tessary_db.h"
#include "target/common_var_gatherer.h"
#include "target/variable_details.h"
#include "ui/activity_list_model.h"
#include "ui/common_pick_variable.h"
#include "ui/common_ui.h"
#include "ui/variable_picker_model.h"

namespace k27305 {
namespace {

// 100,000 variables over 10 facilities gives 10,000 per facility; kRepeats sets how many timed
// runs each median is taken over.
constexpr int kVariables = 100000;
constexpr int kFacilities = 10;
constexpr int kRepeats = 5;

// Indexed by v % 12, so v = 1 is "Turbidity 1" and v = 12 is "pH 12".
const char* const kNames[] = {"pH",           "Turbidity",  "Flow",         "Chlorine Residual",
                              "Temperature",  "Appearance", "Conductivity", "Level",
                              "Removal Rate", "Alkalinity", "Hardness",     "Pressure"};

// The gatherer lists the variables per facility; details holds their texts, keyed by facility and
// then by variable id.
struct Catalogue {
  CommonVarGatherer gatherer;
  VariableDetailsByFacility details;
};

// What a large catalogue looks like to the picker: 10 facilities of 10,000 variables with full details.
Catalogue MakeCatalogue() {
  Catalogue catalogue;
  for (int v = 1; v <= kVariables; ++v) {
    // Facilities are dealt round-robin: v = 1 goes to FAC1, v = 10 to FAC10, v = 11 back to FAC1.
    const std::string facility = "FAC" + std::to_string((v - 1) % kFacilities + 1);
    catalogue.gatherer.ADHOCAddVariable(facility, v);
    VariableDetails& details = catalogue.details[facility][v];
    details.number = std::to_string(100 + v);
    details.name = std::string(kNames[v % 12]) + " " + std::to_string(v);
    // Worked example: v = 9 gives "Plant 2\Location 2".
    details.location = "Plant " + std::to_string(v % 7) + "\\Location " + std::to_string(v / 4);
    details.units = "mg/L";
    details.frequency = v % 3 == 0 ? "15 Minutes" : "Day";
    details.kind = "Parameter";
    // Every 50th variable (v = 50, 100, ...) has "Not Fixed", the rest "2".
    details.decimals = v % 50 == 0 ? "Not Fixed" : "2";
    details.description = facility + " variable " + std::to_string(v);
    details.lims_loc = details.location;
    details.lims_test = "TEST-" + std::to_string(v % 4 + 1);
  }
  return catalogue;
}

// The view's first paint is part of opening a window.
void Settle(QWidget& window) {
  window.show();
  QCoreApplication::processEvents();
  // The repaint forces the paint at once, and the second processEvents handles what the show and
  // paint posted, so the timed run ends only once the window is drawn.
  window.repaint();
  QCoreApplication::processEvents();
}

// Wall-clock time of each of kRepeats calls to run; the sorted middle value is returned, so one
// slow run does not move the result.
double MedianMs(const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < kRepeats; ++i) {
    const auto started = std::chrono::steady_clock::now();
    run();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  }
  std::sort(times.begin(), times.end());
  // With 5 runs, index 5/2 = 2 is the third smallest time.
  return times[times.size() / 2];
}

void OpenBaseline(const Catalogue& catalogue) {
  QDialog dialog;
  auto* view = new QTableView(&dialog);
  QVBoxLayout layout(&dialog);
  layout.addWidget(view);
  // 16 columns: the checkable facility item, the variable id inserted at position 1, and the 14
  // texts of the loop.
  QStandardItemModel model(0, 16);
  // Walks a copy, so the const catalogue's cursors are left alone.
  CommonVarGatherer walk = catalogue.gatherer;
  for (walk.MoveFirst(); !walk.EOF_Facility(); walk.MoveNext_Facility()) {
    const std::string facility = walk.Current_Facility();
    const FacilityVariableDetails& details = catalogue.details.at(facility);
    for (; !walk.EOF_Variable(); walk.MoveNext_Variable()) {
      const VariableDetails& d = details.at(walk.Current_Variable());
      QList<QStandardItem*> row;
      auto* first = new QStandardItem(QString::fromStdString(facility));
      first->setCheckable(true);
      row.append(first);
      for (const std::string* text :
           {&facility, &d.number, &d.name, &d.location, &d.units, &d.frequency, &d.kind, &d.decimals,
            &d.description, &d.lims_loc, &d.lims_test, &d.lims_ud1, &d.lims_ud2, &d.lims_ud3}) {
        row.append(new QStandardItem(QString::fromStdString(*text)));
      }
      // Inserted after the row is built, the id lands between the checkable first item and the
      // repeated facility text.
      row.insert(1, new QStandardItem(QString::number(walk.Current_Variable())));
      model.appendRow(row);
    }
  }
  view->setModel(&model);
  dialog.resize(1100, 560);
  Settle(dialog);
}

// The same catalogue through the picker's own preload and first paint, so the two medians compare
// like for like.
void OpenPicker(const Catalogue& catalogue) {
  CommonPickVariable picker;
  picker.PreLoadVariables(catalogue.gatherer, catalogue.details);
  Settle(picker);
}

void ReportDatabaseRead() {
  std::printf("Reading the details from a database stand-in of %d variables in %d facilities ...\n",
              kVariables, kFacilities);
  // The name asks for the large layout with this many variables and facilities.
  testing::TessaryDb db(testing::DbLayout::SqlServer,
                        "large:" + std::to_string(kVariables) + ":" + std::to_string(kFacilities));
  testing::UseDatabase(db);
  OdbcConnection root = testing::OpenRootConnection();
  CommonVarGatherer gatherer;
  // The variable list is read once before timing; only ReadVariableDetails is repeated and
  // measured.
  gatherer.ReadCorvaneTessary(db.InterfaceId(), root);
  root.Close();
  std::size_t read = 0;
  const double ms = MedianMs([&] {
    const std::optional<VariableDetailsByFacility> details = ReadVariableDetails(gatherer);
    // Reset in each run, so the printed count is the last run's; an empty result leaves it at 0.
    read = 0;
    if (details) {
      for (const auto& [facility, variables] : *details) read += variables.size();
    }
  });
  std::printf("  details of %zu variables read:            %9.1f ms\n", read, ms);
}

int Run(bool with_database) {
  std::printf("Variable picker over %d variables in %d facilities (median of %d runs)\n", kVariables,
              kFacilities, kRepeats);
  const Catalogue catalogue = MakeCatalogue();
  const double baseline = MedianMs([&] { OpenBaseline(catalogue); });
  const double picker = MedianMs([&] { OpenPicker(catalogue); });
  std::printf("  baseline: QStandardItemModel + table view: %9.1f ms\n", baseline);
  // A ratio above 1 means the picker took longer to open than the bare table view.
  std::printf("  CommonPickVariable opened:                  %9.1f ms  (%.2f x baseline)\n", picker,
              picker / baseline);

  // A separate picker kept open, so the searches, ticks and result below all run on one window.
  CommonPickVariable open_picker;
  open_picker.PreLoadVariables(catalogue.gatherer, catalogue.details);
  Settle(open_picker);
  // The first run searches "TURBIDITY 9" and is timed on its own; later runs search "CHLORINE
  // RESIDUAL 4". The printed median still covers all runs, the first included.
  bool first = true;
  double first_search = 0;
  const double search = MedianMs([&] {
    open_picker.txtSearch()->setText(first ? "TURBIDITY 9" : "CHLORINE RESIDUAL 4");
    const auto started = std::chrono::steady_clock::now();
    open_picker.Filter();
    if (first) {
      first_search =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    }
    first = false;
  });
  std::printf("  first search (builds the search texts):     %9.1f ms\n", first_search);
  std::printf("  later searches over all rows:               %9.1f ms\n", search);
  // Repeated on the same open picker, so runs after the first tick rows that are already ticked.
  const double tick = MedianMs([&] { open_picker.DispatchKey("addall"); });
  std::printf("  Tick All:                                   %9.1f ms\n", tick);
  // The gatherer that is returned is dropped; only building it is timed.
  const double result = MedianMs([&] { open_picker.ResultVarGatherer(); });
  std::printf("  every variable handed back as a gatherer:   %9.1f ms\n", result);

  CommonUI window;
  Settle(window);
  const double lines = MedianMs([&] {
    // Cleared first, so each run starts from an empty list.
    window.ActivityModel()->Clear();
    std::thread worker([] {
      for (int i = 1; i <= 30000; ++i)
        LogActivity("Wrote Data 12/06/2026 00:00  NORTHWTP:101  pH  7.1" + std::to_string(i), 0);
    });
    // The worker has finished logging before the main thread processes any event, so the wait
    // below measures how long the lines take to reach the list.
    worker.join();
    while (window.ActivityModel()->rowCount() != 9999) QCoreApplication::processEvents();
    window.repaint();
  });
  std::printf("  30,000 activity lines from a worker shown:  %9.1f ms\n", lines);

  if (with_database) ReportDatabaseRead();
  return 0;
}

}  // namespace
}  // namespace k27305

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  k27305::testing::DefineProgramConfiguration();
  // Only the first argument is looked at; any other text runs without the database read.
  const bool with_database = argc > 1 && std::string(argv[1]) == "--database";
  return k27305::Run(with_database);
}
