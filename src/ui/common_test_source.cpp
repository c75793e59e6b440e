/*
 * A dialog that runs a test read of source measurements over a chosen period, for either all
 * linked variables or a picked set, and shows the returned records in a sortable table without
 * writing them. StartRead and LoadVariablesForPicker each hand their work to RunInBackground and
 * finish in FinishRead or PickVariables on the window thread. Reading() is true while control_ is
 * set, and loading_variables_ marks the picker load; UpdateButtons locks the inputs while either
 * holds. A timer polls control_ for progress while a read runs. Stop, Close and the destructor
 * only request a stop through control_, and the worker keeps its own shared copy of it.
 */
#include "ui/common_test_source.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "log/qen_msg_box_handler.h"
#include "target/variable_details.h"
#include "ui/app_icons.h"
#include "ui/background_task.h"
#include "ui/common_pick_variable.h"
#include "ui/common_pick_variable_csv.h"
#include "ui/date_time_editor.h"
#include "ui/dialog_buttons.h"
#include "ui/help_topics.h"
#include "ui/help_window.h"
#include "ui/qt_text.h"
#include "ui/source_record_model.h"
#include "util/relative_date_range.h"

namespace k27305 {
namespace {

// Applied at construction; it must be one of RelativeDateRangeNames, or ChooseRelativeRange leaves
// the editors unchanged.
constexpr char kDefaultEntry[] = "YESTERDAY AND TODAY";
// Progress is polled at most ten times a second.
constexpr int kProgressPollMs = 100;

// The picker of the test reads: the same list as for an import, its button saying what it does here.
template <typename Picker>
void ForReading(Picker& picker) {
  picker.setWindowTitle(QObject::tr("Select Variables to Read"));
  // The dependent Picker type needs the template keyword; if there is no button named "wizard",
  // only the title changes.
  if (auto* choose = picker.template findChild<QPushButton*>("wizard")) {
    choose->setText(QObject::tr("&Choose"));
    choose->setToolTip(QObject::tr("Read the measurements of the ticked variables (Enter)"));
  }
}

}  // namespace

// What the read worker hands back: result is set on every path, connect_failure only when reading
// the linked variables failed for lack of a connection, and the counts stay 0 if the variables
// were never reached.
struct CommonTestSource::ReadDone {
  std::shared_ptr<SourceTestResult> result;
  std::optional<RootConnectResult> connect_failure;
  int variables = 0;
  int facilities = 0;
};

// details stay empty when there is no catalogue or when ReadVariableDetails yields nothing.
struct CommonTestSource::PickerData {
  AllTestVariables all;
  VariableDetailsByFacility details;
};

CommonTestSource::CommonTestSource(QWidget* parent, const Clock& clock)
    : QDialog(parent),
      clock_(clock),
      cbo_rel_date_setting_(new QComboBox(this)),
      dt_start_(WallClockEditor(this, "dtStart", tr("First date and time to read"))),
      dt_end_(
          WallClockEditor(this, "dtEnd", tr("Last date and time to read; it may not lie before the start"))),
      opt_all_(new QRadioButton(tr("&Every variable linked to the collector"), this)),
      opt_chosen_(new QRadioButton(tr("C&hosen variables:"), this)),
      chosen_text_(new QLabel(this)),
      records_(new SourceRecordModel(this)),
      sorted_(new QSortFilterProxyModel(this)),
      lv_records_(new QTableView(this)),
      status_(new QLabel(this)),
      progress_(new QProgressBar(this)),
      progress_timer_(new QTimer(this)),
      choose_(new QPushButton(tr("Choose &Variables ..."), this)) {
  setObjectName("CommonTestSource");
  setWindowTitle(tr("Source Read Test"));
  setWindowIcon(AppIcon("htessary"));
  setSizeGripEnabled(true);

  cbo_rel_date_setting_->setObjectName("cboRelDateSetting");
  for (const std::string& name : RelativeDateRangeNames()) cbo_rel_date_setting_->addItem(ToQString(name));
  cbo_rel_date_setting_->setMaxVisibleItems(20);
  cbo_rel_date_setting_->setToolTip(tr("A range counted back from now; it fills From and To"));
  // activated fires only on a user's choice, not on setCurrentText, so the constructor applies the
  // default range itself.
  connect(cbo_rel_date_setting_, &QComboBox::activated, this,
          [this](int index) { ChooseRelativeRange(cbo_rel_date_setting_->itemText(index)); });
  auto* from = new QLabel(tr("&From:"), this);
  from->setBuddy(dt_start_);
  auto* to = new QLabel(tr("&To:"), this);
  to->setBuddy(dt_end_);
  auto* period = new QHBoxLayout;
  period->addWidget(cbo_rel_date_setting_);
  period->addSpacing(12);
  period->addWidget(from);
  period->addWidget(dt_start_);
  period->addWidget(to);
  period->addWidget(dt_end_);
  period->addStretch();

  opt_all_->setObjectName("optAll");
  opt_all_->setChecked(true);
  opt_chosen_->setObjectName("optChosen");
  choose_->setObjectName("choose");
  choose_->setToolTip(tr("Pick the variables to read for from the list of this interface's variables"));
  chosen_text_->setObjectName("lblChosen");
  connect(choose_, &QPushButton::clicked, this, [this] { DispatchKey("choose"); });
  // The two radio buttons share the group box and exclude each other, so ticking opt_all_ also
  // unticks opt_chosen_ and triggers this.
  connect(opt_chosen_, &QRadioButton::toggled, this, &CommonTestSource::UpdateButtons);
  auto* chosen_row = new QHBoxLayout;
  chosen_row->addWidget(opt_chosen_);
  chosen_row->addWidget(chosen_text_);
  chosen_row->addWidget(choose_);
  chosen_row->addStretch();

  auto* what = new QGroupBox(tr("What to read"), this);
  auto* form = new QFormLayout(what);
  form->addRow(tr("Period:"), period);
  form->addRow(tr("Variables:"), opt_all_);
  form->addRow(QString(), chosen_row);

  // The proxy sorts by SourceRecordModel::kSortRole rather than by the shown text.
  sorted_->setSourceModel(records_);
  sorted_->setSortRole(SourceRecordModel::kSortRole);
  lv_records_->setObjectName("lvRecords");
  lv_records_->setModel(sorted_);
  lv_records_->setSortingEnabled(true);
  // Column -1 starts unsorted, keeping the model's order until a heading is clicked.
  lv_records_->sortByColumn(-1, Qt::AscendingOrder);
  lv_records_->setSelectionBehavior(QAbstractItemView::SelectRows);
  lv_records_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lv_records_->setAlternatingRowColors(true);
  lv_records_->setWordWrap(false);
  lv_records_->verticalHeader()->hide();
  lv_records_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows have a fixed height of the font height plus 6 pixels.
  lv_records_->verticalHeader()->setDefaultSectionSize(lv_records_->fontMetrics().height() + 6);
  lv_records_->horizontalHeader()->setStretchLastSection(true);
  lv_records_->setToolTip(tr("The records as an import receives them; click a heading to sort"));

  status_->setObjectName("status");
  status_->setWordWrap(true);
  progress_->setObjectName("progress");
  progress_->setMinimumWidth(200);
  progress_->hide();
  progress_timer_->setInterval(kProgressPollMs);
  connect(progress_timer_, &QTimer::timeout, this, &CommonTestSource::ShowProgress);

  QDialogButtonBox* buttons =
      KeyButtonRow(this,
                   {{"read", tr("&Read"), QDialogButtonBox::ActionRole,
                     tr("Sign in and read the measurements; nothing is written (Enter)"), true},
                    {"stop", tr("&Stop"), QDialogButtonBox::ActionRole, tr("Stop the read now")},
                    {"help", tr("&Help"), QDialogButtonBox::HelpRole, tr("What the table shows (F1)")},
                    {"close", tr("&Close"), QDialogButtonBox::RejectRole,
                     tr("Close the window; a read is stopped (Esc)")}},
                   [this](const QString& key) { DispatchKey(key); });
  // UpdateButtons dereferences read_ and stop_, so these key names must match the ones given to
  // KeyButtonRow.
  read_ = buttons->findChild<QPushButton*>("read");
  stop_ = buttons->findChild<QPushButton*>("stop");

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(progress_);
  bottom->addWidget(status_, 1);
  bottom->addWidget(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(what);
  layout->addWidget(lv_records_, 1);
  layout->addLayout(bottom);
  resize(1100, 560);

  // The combo text is set first and then the range is applied explicitly, because setting the text
  // does not emit activated.
  cbo_rel_date_setting_->setCurrentText(kDefaultEntry);
  ChooseRelativeRange(kDefaultEntry);
  ShowChosen();
  UpdateButtons();
  status_->setText(tr("Choose the period and the variables, then Read."));
}

CommonTestSource::~CommonTestSource() {
  // Only asks the worker to stop and does not wait for it.
  if (control_) control_->Stop().Request();
}

void CommonTestSource::ChooseRelativeRange(const QString& entry) {
  const std::optional<DateTimeRange> range = RelativeDateRange(ToStdString(entry), clock_.Now());
  if (!range) return;
  dt_start_->setDateTime(ToWallClock(range->start));
  dt_end_->setDateTime(ToWallClock(range->end));
}

void CommonTestSource::UpdateButtons() {
  // A read or a picker load both count as busy.
  const bool busy = Reading() || loading_variables_;
  // For example, with opt_chosen_ ticked and nothing picked yet, Read stays disabled.
  read_->setEnabled(!busy && (opt_all_->isChecked() || chosen_.has_value()));
  // control_ is dereferenced only when Reading() is true, thanks to the short-circuit.
  stop_->setEnabled(Reading() && !control_->Stop().Requested());
  choose_->setEnabled(!busy);
  for (QWidget* input :
       std::initializer_list<QWidget*>{cbo_rel_date_setting_, dt_start_, dt_end_, opt_all_, opt_chosen_}) {
    input->setEnabled(!busy);
  }
}

void CommonTestSource::ShowChosen() {
  chosen_text_->setText(
      chosen_ ? tr("%1 variable(s) in %2 facility(s)").arg(chosen_->Count()).arg(chosen_->FacilityCount())
              : tr("none chosen yet"));
}

void CommonTestSource::DispatchKey(const QString& key) {
  if (key == "read") {
    StartRead();
  } else if (key == "stop") {
    // A second Stop while one is pending does nothing.
    if (!Reading() || control_->Stop().Requested()) return;
    control_->Stop().Request();
    status_->setText(tr("Stopping the read ..."));
    UpdateButtons();
  } else if (key == "choose") {
    LoadVariablesForPicker();
  } else if (key == "help") {
    ShowHelpTopic(this, kHelpSourceTest);
  } else if (key == "close") {
    reject();
  }
}

void CommonTestSource::reject() {
  if (control_) control_->Stop().Request();
  QDialog::reject();
}

void CommonTestSource::StartRead() {
  // Guarded here as well, because DispatchKey can be called whatever the button states are.
  if (Reading() || loading_variables_) return;
  const DateTime start = FromWallClock(dt_start_->dateTime());
  const DateTime end = FromWallClock(dt_end_->dateTime());
  // An end equal to the start is accepted.
  if (end < start) {
    status_->setText(tr("To lies before From: choose an end at or after the start."));
    dt_end_->setFocus();
    return;
  }
  std::optional<SourceTestVariables> chosen;
  if (opt_chosen_->isChecked()) {
    // In chosen mode with nothing picked, it returns silently; the disabled Read button normally
    // prevents this.
    if (!chosen_) return;
    chosen = chosen_;
  }
  // A fresh control makes Reading() true, so the UpdateButtons below locks the inputs.
  control_ = std::make_shared<SourceReadControl>();
  records_->Clear();
  status_->setText(tr("Reading ..."));
  // A range of 0 to 0 shows a busy bar until ShowProgress sees a total.
  progress_->setRange(0, 0);
  progress_->setFormat(QString());
  progress_->show();
  progress_timer_->start();
  UpdateButtons();
  RunInBackground(
      this,
      [control = control_, chosen, start, end] {
        ReadDone done;
        std::optional<SourceTestVariables> variables = chosen;
        if (!variables) {
          control->Publish({"Reading the variables linked to the collector", 0, 0});
          AllTestVariables all = ReadAllTestVariables();
          if (!all.variables) {
            done.result = std::make_shared<SourceTestResult>();
            done.result->reason = all.error;
            // connect_failure is set only when the connection failed, so FinishRead can show the
            // connection dialog instead of the plain reason.
            if (!all.connected.Connected()) done.connect_failure = all.connected;
            return done;
          }
          variables = std::move(all.variables);
        }
        // The counts are taken before the read, so they exist even if the read is stopped.
        done.variables = variables->Count();
        done.facilities = variables->FacilityCount();
        done.result = std::make_shared<SourceTestResult>(ReadSourceForTest(*variables, start, end, *control));
        return done;
      },
      [this](const ReadDone& done) { FinishRead(done); });
}

void CommonTestSource::ShowProgress() {
  if (!control_) return;
  const CustomSource::ReadProgress progress = control_->Latest();
  // For example, total 40 and done 12 give a bar reading "12 of 40" and a status such as "step: 12
  // of 40 location parameters".
  if (progress.total > 0) {
    progress_->setRange(0, progress.total);
    progress_->setValue(progress.done);
    progress_->setFormat(tr("%v of %m"));
  } else {
    progress_->setRange(0, 0);
  }
  // Once a stop is requested, the status keeps saying "Stopping the read ...".
  if (!progress.step.empty() && !control_->Stop().Requested()) {
    status_->setText(progress.total > 0 ? tr("%1: %2 of %3 location parameters")
                                              .arg(ToQString(progress.step))
                                              .arg(progress.done)
                                              .arg(progress.total)
                                        : ToQString(progress.step) + " ...");
  }
}

void CommonTestSource::FinishRead(const ReadDone& done) {
  // Reset before UpdateButtons, so Reading() is already false and the inputs unlock.
  control_.reset();
  progress_timer_->stop();
  progress_->hide();
  UpdateButtons();
  // Safe to dereference because the worker sets result on every return path.
  SourceTestResult& result = *done.result;
  switch (result.outcome) {
    case SourceTestResult::Outcome::kRead:
      records_->SetRecords(std::move(result.records));
      lv_records_->resizeColumnsToContents();
      status_->setText(tr("%1 record(s) read for %2 variable(s) in %3 facility(s). Nothing was written.")
                           .arg(records_->rowCount())
                           .arg(done.variables)
                           .arg(done.facilities));
      break;
    case SourceTestResult::Outcome::kStopped:
      status_->setText(tr("The read was stopped. Nothing was written."));
      break;
    case SourceTestResult::Outcome::kNothingToRead:
      status_->setText(ToQString(result.reason));
      break;
    case SourceTestResult::Outcome::kFailed:
      // A connection failure gets the connection dialog as well as a status line.
      if (done.connect_failure) {
        ShowRootConnectFailure(*done.connect_failure);
        status_->setText(tr("Corvane Tessary cannot be reached, so the variables cannot be read."));
      } else {
        status_->setText(tr("The read failed: %1").arg(ToQString(result.reason)));
      }
      break;
  }
  // Emitted after the table and status are updated, for every outcome.
  emit ReadFinished(static_cast<int>(result.outcome));
}

void CommonTestSource::LoadVariablesForPicker() {
  if (Reading() || loading_variables_) return;
  loading_variables_ = true;
  UpdateButtons();
  status_->setText(tr("Reading the variables of this interface ..."));
  RunInBackground(
      this,
      [] {
        PickerData data;
        data.all = ReadAllTestVariables();
        // Details are read only for catalogue variables; a CSV-file source has none.
        if (data.all.variables && data.all.variables->catalogue) {
          data.details =
              ReadVariableDetails(*data.all.variables->catalogue).value_or(VariableDetailsByFacility());
        }
        return data;
      },
      [this](const PickerData& data) {
        // Cleared and the buttons refreshed before the picker opens, so the window is idle again
        // when the choice is made.
        loading_variables_ = false;
        UpdateButtons();
        status_->clear();
        // Emitted before the modal picker opens, with the success of the variable read only.
        emit VariablesLoaded(data.all.variables.has_value());
        PickVariables(data);
      });
}

void CommonTestSource::PickVariables(const PickerData& data) {
  // On failure, chosen_ is left as it was and only a message is shown.
  if (!data.all.variables) {
    if (!data.all.connected.Connected()) {
      ShowRootConnectFailure(data.all.connected);
    } else {
      AppMsgBox().QenMsgBox(data.all.error, kMbOk | kMbIconExclamation);
    }
    return;
  }
  const SourceTestVariables& all = *data.all.variables;
  std::optional<SourceTestVariables> picked;
  // Without a catalogue, csv_file is used as the variable source.
  if (all.catalogue) {
    CommonPickVariable picker(this);
    ForReading(picker);
    picker.PreLoadVariables(*all.catalogue, data.details);
    picker.exec();
    // Cancel keeps the previous choice and leaves the status unchanged.
    if (picker.Cancelled()) return;
    if (std::unique_ptr<CommonVarGatherer> result = picker.ResultVarGatherer()) {
      picked = SourceTestVariables{std::move(result), nullptr};
    }
  } else {
    CommonPickVariableCSV picker(this);
    ForReading(picker);
    picker.PreLoadVariables(*all.csv_file);
    picker.exec();
    if (picker.Cancelled()) return;
    if (std::unique_ptr<CommonVarGathererCSV> result = picker.ResultVarGatherer()) {
      picked = SourceTestVariables{nullptr, std::move(result)};
    }
  }
  // A null result or no ticked row leaves chosen_ as it was.
  if (!picked || picked->Count() < 1) {
    status_->setText(tr("No variable was ticked; the choice is unchanged."));
    return;
  }
  chosen_ = std::move(picked);
  // Ticking the option fires UpdateButtons already; the explicit call also covers the case where
  // it was already ticked.
  opt_chosen_->setChecked(true);
  ShowChosen();
  UpdateButtons();
}

}  // namespace k27305
