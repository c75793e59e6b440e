#pragma once

#include <QTimeZone>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/common_ui_date_picker.h"

class QComboBox;

namespace k27305 {

// The date-range window for a collector whose clock differs from this computer's: the same relative ranges,
// shown in a chosen zone (UTC, the collector's, the interface's or this computer's local time). Changing the
// zone shows the same instants in the new zone; the range is handed back in the collector's time.
class CommonUIDatePickerUTC : public CommonUIDatePicker {
  Q_OBJECT

 public:
  explicit CommonUIDatePickerUTC(QWidget* parent = nullptr, const Clock& clock = DefaultClock());

  // The collector's time-zone id, the offsets (minutes, local time minus UTC) of the collector and of this
  // interface, and the collector zone's name from the Tessary time-zone table. Shows the collector's time.
  void Init(std::int32_t CollectTZID, double CollectTZOff, double InterfaceTZOff,
            const std::string& collector_zone_name);

  DateTime StartDate() const override;
  DateTime EndDate() const override;

  QComboBox* cboTimeZone() const { return cbo_time_zone_; }
  // Shows the dates in the zone of entry `index` of the zone list.
  void ShowInZone(int index);

 protected:
  DateTime ReferenceTime() const override;

 private:
  DateTime InCollectorTime(DateTime shown) const;

  QComboBox* cbo_time_zone_;
  std::vector<QTimeZone> zones_;
  int shown_zone_ = 0;
  int collector_zone_ = 0;
};

}  // namespace k27305
