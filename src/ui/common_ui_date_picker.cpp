/*
 * Builds the date-range dialog: a combo of relative range names above a From and a To editor, an
 * error label and a key button row. Picking a name asks RelativeDateRange for the range around
 * ReferenceTime and writes both ends into the editors, where the person may still edit them.
 * Accepting is refused while To lies before From, and StartDate and EndDate read the editors back.
 * ReferenceTime and the two getters are virtual, so a subclass can show the range in another zone.
 */
#include "ui/common_ui_date_picker.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/app_icons.h"
#include "ui/date_time_editor.h"
#include "ui/dialog_buttons.h"
#include "ui/help_topics.h"
#include "ui/help_window.h"
#include "ui/qt_text.h"
#include "util/relative_date_range.h"

namespace k27305 {
namespace {

// Must match one of the names from RelativeDateRangeNames; otherwise no range is found and the
// editors keep their initial values.
constexpr char kDefaultEntry[] = "YESTERDAY AND TODAY";

}  // namespace

CommonUIDatePicker::CommonUIDatePicker(QWidget* parent, const Clock& clock)
    : QDialog(parent),
      clock_(clock),
      form_(new QFormLayout),
      cbo_rel_date_setting_(new QComboBox(this)),
      dt_start_(WallClockEditor(this, "dtStart",
                                tr("First date and time to import (year-month-day hours:minutes:seconds), "
                                   "from 1970-01-01 on"))),
      dt_end_(WallClockEditor(this, "dtEnd",
                              tr("Last date and time to import; it may not lie before the start"))),
      error_(new QLabel(this)) {
  setObjectName("CommonUIDatePicker");
  setWindowTitle(tr("Import Date Range"));
  setWindowIcon(AppIcon("htessary"));

  cbo_rel_date_setting_->setObjectName("cboRelDateSetting");
  for (const std::string& name : RelativeDateRangeNames()) cbo_rel_date_setting_->addItem(ToQString(name));
  cbo_rel_date_setting_->setMaxVisibleItems(20);
  cbo_rel_date_setting_->setToolTip(
      tr("A range counted back from now; choosing one fills From and To, which you can still change"));
  // activated fires only on a person's choice, not on setCurrentText, so LoadDefaultRange does not
  // fill the editors a second time.
  connect(cbo_rel_date_setting_, &QComboBox::activated, this,
          [this](int index) { ChooseRelativeRange(cbo_rel_date_setting_->itemText(index)); });

  form_->addRow(tr("&Relative range:"), cbo_rel_date_setting_);
  form_->addRow(tr("&From:"), dt_start_);
  form_->addRow(tr("&To:"), dt_end_);

  error_->setObjectName("error");
  error_->setStyleSheet("color: #b00020");
  error_->setWordWrap(true);
  error_->hide();

  QDialogButtonBox* buttons =
      KeyButtonRow(this,
                   {{"wizard", tr("&Import"), QDialogButtonBox::AcceptRole,
                     tr("Import the values of this range (Enter)"), true},
                    {"cancel", tr("Cancel"), QDialogButtonBox::RejectRole, tr("Import nothing (Esc)")},
                    {"help", tr("&Help"), QDialogButtonBox::HelpRole, tr("How to choose the range (F1)")}},
                   [this](const QString& key) { DispatchKey(key); });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form_);
  layout->addWidget(error_);
  layout->addStretch();
  layout->addWidget(buttons);
  setMinimumWidth(420);
  // Run from this constructor, ReferenceTime resolves to this class's own version, not to a
  // subclass override.
  LoadDefaultRange();
}

void CommonUIDatePicker::LoadDefaultRange() {
  cbo_rel_date_setting_->setCurrentText(kDefaultEntry);
  ChooseRelativeRange(kDefaultEntry);
}

DateTime CommonUIDatePicker::ReferenceTime() const { return clock_.Now(); }

void CommonUIDatePicker::ChooseRelativeRange(const QString& entry) {
  // A name that RelativeDateRange does not know gives no range, and the editors are left as they
  // are.
  const std::optional<DateTimeRange> range = RelativeDateRange(ToStdString(entry), ReferenceTime());
  if (!range) return;
  dt_start_->setDateTime(ToWallClock(range->start));
  dt_end_->setDateTime(ToWallClock(range->end));
  // A shown message referred to the previous values, so it goes away with them.
  error_->hide();
}

DateTime CommonUIDatePicker::StartDate() const { return FromWallClock(dt_start_->dateTime()); }
DateTime CommonUIDatePicker::EndDate() const { return FromWallClock(dt_end_->dateTime()); }

void CommonUIDatePicker::DispatchKey(const QString& key) {
  if (key == "wizard") {
    accept();
  } else if (key == "cancel") {
    reject();
  } else if (key == "help") {
    ShowHelpTopic(this, kHelpDatePicker);
  }
}

void CommonUIDatePicker::accept() {
  // Equal ends pass; only an end strictly earlier than the start keeps the dialog open, with the
  // message shown and focus on To.
  if (dt_end_->dateTime() < dt_start_->dateTime()) {
    error_->setText(tr("To lies before From: choose an end at or after the start."));
    error_->show();
    dt_end_->setFocus();
    return;
  }
  // cancelled_ starts true and reject sets it true, so only this path makes Cancelled report
  // false.
  cancelled_ = false;
  QDialog::accept();
}

void CommonUIDatePicker::reject() {
  cancelled_ = true;
  QDialog::reject();
}

}  // namespace k27305
