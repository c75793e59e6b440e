#pragma once

#include <QDialog>
#include <QString>

#include "util/clock.h"
#include "util/date_time.h"

class QComboBox;
class QDateTimeEdit;
class QFormLayout;
class QLabel;

namespace k27305 {

// Asks for the date range of an import: a list of relative ranges ("LAST 7 DAYS", "MONTH TO DATE", ...) that
// fill a start and an end, which the person may still change. Buttons by key: "wizard" accepts, "cancel"
// cancels, "help" shows the help topic.
class CommonUIDatePicker : public QDialog {
  Q_OBJECT

 public:
  explicit CommonUIDatePicker(QWidget* parent = nullptr, const Clock& clock = DefaultClock());

  bool Cancelled() const { return cancelled_; }
  // The range to import, in the time of the collector.
  virtual DateTime StartDate() const;
  virtual DateTime EndDate() const;

  // Puts the range of a relative entry into the two editors; an entry that is not offered changes nothing.
  void ChooseRelativeRange(const QString& entry);
  void DispatchKey(const QString& key);

  QComboBox* cboRelDateSetting() const { return cbo_rel_date_setting_; }
  QDateTimeEdit* dtStart() const { return dt_start_; }
  QDateTimeEdit* dtEnd() const { return dt_end_; }

  void accept() override;
  void reject() override;

 protected:
  // The current time as the editors show it.
  virtual DateTime ReferenceTime() const;
  const Clock& clock() const { return clock_; }
  QFormLayout* Form() const { return form_; }
  // Puts the default range ("YESTERDAY AND TODAY") into the editors.
  void LoadDefaultRange();

 private:
  const Clock& clock_;
  bool cancelled_ = true;
  QFormLayout* form_;
  QComboBox* cbo_rel_date_setting_;
  QDateTimeEdit* dt_start_;
  QDateTimeEdit* dt_end_;
  QLabel* error_;
};

}  // namespace k27305
