/*
 * Builds the variable picker window: a facility combo and a search box feed a VariableFilterProxy
 * that hides rows of the VariablePickerModel shown in the table, and a status label counts the
 * shown, total and ticked rows. Typing restarts a single-shot timer so Filter runs once typing
 * pauses, while choosing a facility or clearing the search filters at once. Ticks live only in the
 * model, so filtering never clears them, and ResultVariables reads them from the model in its own
 * row order. Load fills the list before the dialog runs, and accept and reject record whether the
 * user cancelled.
 */
#include "ui/variable_picker_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/app_icons.h"
#include "ui/dialog_buttons.h"
#include "ui/help_topics.h"
#include "ui/help_window.h"
#include "ui/qt_text.h"
#include "ui/variable_picker_model.h"

namespace k27305 {
namespace {

// Filtering waits this long after the last key so that typing a word filters once.
constexpr int kTypingDelayMs = 350;

}  // namespace

// Every widget, the model and the proxy are given the dialog as parent, so Qt deletes them
// together with it.
VariablePickerDialog::VariablePickerDialog(QWidget* parent, QStringList headers)
    : QDialog(parent),
      model_(new VariablePickerModel(std::move(headers), this)),
      proxy_(new VariableFilterProxy(this)),
      cbo_facility_(new QComboBox(this)),
      txt_search_(new QLineEdit(this)),
      btn_clear_search_(new QToolButton(this)),
      lp_vars_(new QTableView(this)),
      timer1_(new QTimer(this)),
      status_bar1_(new QLabel(this)) {
  setWindowTitle(tr("Select Variables to Import"));
  setWindowIcon(AppIcon("htessary"));
  setSizeGripEnabled(true);

  cbo_facility_->setObjectName("cboFacility");
  cbo_facility_->setToolTip(tr("Show the variables of one facility, or of all"));
  cbo_facility_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  txt_search_->setObjectName("txtSearch");
  txt_search_->setPlaceholderText(tr("Search"));
  txt_search_->setToolTip(
      tr("Show only variables whose ids, facility, number, name, location, units, frequency, kind, decimals, "
         "description, source location or source test hold this text (any case)"));
  btn_clear_search_->setObjectName("btnClearSearch");
  btn_clear_search_->setText(tr("C&lear"));
  btn_clear_search_->setToolTip(tr("Empty the search and show every variable of the facility"));
  timer1_->setObjectName("Timer1");
  timer1_->setSingleShot(true);
  timer1_->setInterval(kTypingDelayMs);
  status_bar1_->setObjectName("StatusBar1");

  // The table shows the proxy, not the model, so its indexes are proxy rows and must go through
  // mapToSource before they touch the model's ticks.
  proxy_->setSourceModel(model_);
  lp_vars_->setObjectName("lpVars");
  lp_vars_->setModel(proxy_);
  lp_vars_->setSelectionBehavior(QAbstractItemView::SelectRows);
  lp_vars_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lp_vars_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lp_vars_->setAlternatingRowColors(true);
  lp_vars_->setWordWrap(false);
  lp_vars_->verticalHeader()->hide();
  lp_vars_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Every row gets the same fixed height, the font height plus 6 pixels, instead of being measured
  // one by one.
  lp_vars_->verticalHeader()->setDefaultSectionSize(lp_vars_->fontMetrics().height() + 6);
  lp_vars_->horizontalHeader()->setStretchLastSection(true);
  lp_vars_->setToolTip(tr("Tick the variables to import; Space ticks or clears the selected rows"));
  // Lets eventFilter see the table's key presses before the view handles them, which is how Space
  // reaches ToggleSelectedRows.
  lp_vars_->installEventFilter(this);

  auto* search_row = new QHBoxLayout;
  auto* facility_label = new QLabel(tr("&Facility:"), this);
  facility_label->setBuddy(cbo_facility_);
  auto* search_label = new QLabel(tr("&Search:"), this);
  search_label->setBuddy(txt_search_);
  search_row->addWidget(facility_label);
  search_row->addWidget(cbo_facility_);
  search_row->addSpacing(12);
  search_row->addWidget(search_label);
  search_row->addWidget(txt_search_, 1);
  search_row->addWidget(btn_clear_search_);

  // Each button carries a key string that is passed to DispatchKey on click, so these keys must
  // match the ones DispatchKey compares.
  QDialogButtonBox* buttons =
      KeyButtonRow(this,
                   {{"addall", tr("Tick &All"), QDialogButtonBox::ActionRole,
                     tr("Tick every variable, also those the filter hides")},
                    {"removeall", tr("&Untick All"), QDialogButtonBox::ActionRole,
                     tr("Clear every tick, also of the variables the filter hides")},
                    {"wizard", tr("&Import"), QDialogButtonBox::AcceptRole,
                     tr("Import the ticked variables (Enter)"), true},
                    {"cancel", tr("Cancel"), QDialogButtonBox::RejectRole, tr("Import nothing (Esc)")},
                    {"help", tr("&Help"), QDialogButtonBox::HelpRole, tr("How to pick variables (F1)")}},
                   [this](const QString& key) { DispatchKey(key); });

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(status_bar1_, 1);
  bottom->addWidget(buttons);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(search_row);
  layout->addWidget(lp_vars_, 1);
  layout->addLayout(bottom);

  connect(cbo_facility_, &QComboBox::currentIndexChanged, this, &VariablePickerDialog::Filter);
  // Each user edit restarts the single-shot timer: with the 350 ms delay, five keys typed 100 ms
  // apart filter once, 350 ms after the last key.
  connect(txt_search_, &QLineEdit::textEdited, timer1_, qOverload<>(&QTimer::start));
  connect(timer1_, &QTimer::timeout, this, [this] {
    timer1_->stop();
    Filter();
  });
  // QLineEdit::clear does not emit textEdited, so the timer never fires here and Filter is called
  // directly.
  connect(btn_clear_search_, &QToolButton::clicked, this, [this] {
    txt_search_->clear();
    Filter();
  });
  connect(lp_vars_, &QTableView::doubleClicked, this, [this] { ToggleSelectedRows(); });
  // setData, TickAll and Tick all report tick changes through dataChanged, which keeps the ticked
  // count in the status label current.
  connect(model_, &VariablePickerModel::dataChanged, this, &VariablePickerDialog::UpdateStatus);
  resize(1100, 560);
  setTabOrder(cbo_facility_, txt_search_);
  setTabOrder(txt_search_, btn_clear_search_);
  setTabOrder(btn_clear_search_, lp_vars_);
}

// The combo's signals are blocked while it is refilled, so clearing it and adding items does not
// run Filter against the old rows. For facilities {"A", "B"} the combo offers "All", "A" and "B",
// with "All" chosen.
void VariablePickerDialog::Load(std::vector<std::string> cells, const std::vector<std::string>& facilities) {
  const QSignalBlocker blocker(cbo_facility_);
  cbo_facility_->clear();
  cbo_facility_->addItem(tr("All"));
  for (const std::string& facility : facilities) cbo_facility_->addItem(ToQString(facility));
  cbo_facility_->setCurrentIndex(0);
  model_->SetRows(std::move(cells));
  // An empty facility and an empty search give the proxy no filter, so every new row is shown.
  // SetRows has already cleared every tick.
  proxy_->SetFilter(QString(), QString());
  lp_vars_->resizeColumnsToContents();
  UpdateStatus();
}

// Walks the source model rather than the proxy, so ticked rows that the filter hides are still
// returned.
std::vector<VariableRef> VariablePickerDialog::ResultVariables() const {
  std::vector<VariableRef> picked;
  for (int row = 0; row < model_->rowCount(); ++row) {
    if (!model_->Ticked(row)) continue;
    // std::stoi needs the variable id column to start with a decimal number; otherwise it throws
    // out of this method.
    picked.push_back({model_->Cell(row, VariablePickerModel::kFacilityIdColumn),
                      std::stoi(model_->Cell(row, VariablePickerModel::kVariableIdColumn))});
  }
  return picked;
}

void VariablePickerDialog::Filter() {
  // Index 0 is "All", and -1 means the combo is empty. Both become the "ALL" marker, which
  // SetFilter turns into no facility filter.
  const QString facility = cbo_facility_->currentIndex() <= 0 ? QString("ALL") : cbo_facility_->currentText();
  proxy_->SetFilter(facility, txt_search_->text());
  UpdateStatus();
}

// A key matching none of these branches does nothing.
void VariablePickerDialog::DispatchKey(const QString& key) {
  if (key == "wizard") {
    accept();
  } else if (key == "cancel") {
    reject();
  } else if (key == "addall") {
    model_->TickAll(true);
  } else if (key == "removeall") {
    model_->TickAll(false);
  } else if (key == "help") {
    ShowHelpTopic(this, kHelpVariablePicker);
  }
}

// cancelled_ starts out true, so only an accepted dialog reads as not cancelled.
void VariablePickerDialog::accept() {
  cancelled_ = false;
  QDialog::accept();
}

void VariablePickerDialog::reject() {
  cancelled_ = true;
  QDialog::reject();
}

bool VariablePickerDialog::eventFilter(QObject* watched, QEvent* event) {
  // Space is consumed by returning true, so the view does not also apply its own Space handling to
  // the selection.
  if (watched == lp_vars_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    ToggleSelectedRows();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Ticks every selected row, or clears them all when every one was ticked already.
void VariablePickerDialog::ToggleSelectedRows() {
  // Selection indexes are proxy rows. Mapping them to model rows makes the ticks land on the right
  // variables while a filter is active.
  std::vector<int> rows;
  for (const QModelIndex& index : lp_vars_->selectionModel()->selectedRows()) {
    rows.push_back(proxy_->mapToSource(index).row());
  }
  // With no selected rows, the current row stands in, so Space and double-click still act on the
  // focused row.
  if (rows.empty() && lp_vars_->currentIndex().isValid()) {
    rows.push_back(proxy_->mapToSource(lp_vars_->currentIndex()).row());
  }
  // Example: three rows with two ticked give all_ticked false, so all three get ticked; three
  // ticked rows get cleared. With no rows, all_of is true and Tick receives an empty list, which
  // it ignores.
  const bool all_ticked =
      std::all_of(rows.begin(), rows.end(), [this](int row) { return model_->Ticked(row); });
  model_->Tick(rows, !all_ticked);
}

// %L formats the numbers with the locale's digit grouping.
void VariablePickerDialog::UpdateStatus() {
  status_bar1_->setText(tr("Showing %L1 of %L2 variables, %L3 ticked")
                            .arg(proxy_->rowCount())
                            .arg(model_->rowCount())
                            .arg(model_->TickedCount()));
}

}  // namespace k27305
