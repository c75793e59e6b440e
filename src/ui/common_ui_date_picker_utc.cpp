/*
 * Extends the date-range dialog with a time-zone combo placed as the second form row. Init fills a
 * list of four zones whose order matches the combo entries and the ZoneEntry indices, and starts
 * on the collector's zone. Switching the combo converts both editors' wall times from the old zone
 * to the new one, keeping the same instants. StartDate and EndDate convert what is shown back into
 * the collector's zone, and ReferenceTime puts the relative ranges into the shown zone.
 */
#include "ui/common_ui_date_picker_utc.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>

#include "ui/qt_text.h"

namespace k27305 {
namespace {

// Indices into zones_ and rows of the time-zone combo; Init builds both in this same order.
enum ZoneEntry { kUtc = 0, kCollector = 1, kInterface = 2, kLocal = 3 };

// A wall-clock time of one zone as the wall-clock time of another.
DateTime Convert(DateTime wall, const QTimeZone& from, const QTimeZone& to) {
  // Example: 10:00 in a fixed zone five hours behind UTC is 15:00 UTC, so converting it to UTC
  // gives a wall time of 15:00.
  const QDateTime instant(QDate(wall.Year(), wall.Month(), wall.Day()),
                          QTime(wall.Hour(), wall.Minute(), wall.Second()), from);
  return FromWallClock(instant.toTimeZone(to));
}

// Minutes become whole seconds, truncating any fraction: 330 gives 19800, a zone five and a half
// hours ahead of UTC.
QTimeZone FixedOffset(double minutes) { return QTimeZone(static_cast<int>(minutes * 60)); }

// The zone of the database's name for it (Windows zone names such as "Eastern Standard Time"), with its
// daylight-saving rules; the fixed offset the collector reports when the name is not known.
QTimeZone CollectorZone(const std::string& name, double offset_minutes) {
  // An empty or unknown name maps to an empty id, and an id that cannot be loaded gives an invalid
  // zone; both fall back to the fixed offset.
  const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(QByteArray::fromStdString(name));
  if (!iana.isEmpty()) {
    QTimeZone zone(iana);
    if (zone.isValid()) return zone;
  }
  return FixedOffset(offset_minutes);
}

}  // namespace

CommonUIDatePickerUTC::CommonUIDatePickerUTC(QWidget* parent, const Clock& clock)
    : CommonUIDatePicker(parent, clock), cbo_time_zone_(new QComboBox(this)) {
  setObjectName("CommonUIDatePickerUTC");
  cbo_time_zone_->setObjectName("cboTimeZone");
  cbo_time_zone_->setToolTip(
      tr("The time zone From and To are shown in; the import always runs in the collector's time"));
  Form()->insertRow(1, tr("Time &zone:"), cbo_time_zone_);
  // Gives a usable zone list before Init is called with real values; the empty name and zero
  // offsets make the collector and interface zones a zero offset.
  Init(0, 0, 0, "");
  connect(cbo_time_zone_, &QComboBox::activated, this, &CommonUIDatePickerUTC::ShowInZone);
}

void CommonUIDatePickerUTC::Init(std::int32_t CollectTZID, double CollectTZOff, double InterfaceTZOff,
                                 const std::string& collector_zone_name) {
  const std::string collector_name =
      collector_zone_name.empty() ? "time zone " + std::to_string(CollectTZID) : collector_zone_name;
  zones_ = {QTimeZone::utc(), CollectorZone(collector_zone_name, CollectTZOff), FixedOffset(InterfaceTZOff),
            QTimeZone::systemTimeZone()};
  cbo_time_zone_->clear();
  cbo_time_zone_->addItem(tr("UTC [Greenwich Mean Time]"));
  cbo_time_zone_->addItem(tr("Collector [%1]").arg(ToQString(collector_name)));
  cbo_time_zone_->addItem(tr("Interface [%1]").arg(QString::fromUtf8(QTimeZone::systemTimeZoneId())));
  cbo_time_zone_->addItem(tr("Local"));
  collector_zone_ = kCollector;
  shown_zone_ = kCollector;
  cbo_time_zone_->setCurrentIndex(kCollector);
  // Refills the editors now that ReferenceTime uses the collector's zone.
  LoadDefaultRange();
}

void CommonUIDatePickerUTC::ShowInZone(int index) {
  // Out-of-range indices and the zone already shown are ignored, so shown times are never shifted
  // twice.
  if (index < 0 || index >= static_cast<int>(zones_.size()) || index == shown_zone_) return;
  const QTimeZone& from = zones_[static_cast<std::size_t>(shown_zone_)];
  const QTimeZone& to = zones_[static_cast<std::size_t>(index)];
  // The base getters read the editors unconverted; this class's overrides would already have
  // shifted them to the collector's zone.
  const DateTime start = Convert(CommonUIDatePicker::StartDate(), from, to);
  const DateTime end = Convert(CommonUIDatePicker::EndDate(), from, to);
  dtStart()->setDateTime(ToWallClock(start));
  dtEnd()->setDateTime(ToWallClock(end));
  shown_zone_ = index;
  // Keeps the combo in step when this is called directly rather than from the combo.
  cbo_time_zone_->setCurrentIndex(index);
}

DateTime CommonUIDatePickerUTC::ReferenceTime() const {
  // Guards a call made before the zone list is filled.
  if (zones_.empty()) return clock().Now();
  // clock().Now() is taken as this computer's local time and turned into the wall time of the zone
  // shown.
  return Convert(clock().Now(), QTimeZone::systemTimeZone(), zones_[static_cast<std::size_t>(shown_zone_)]);
}

DateTime CommonUIDatePickerUTC::InCollectorTime(DateTime shown) const {
  return Convert(shown, zones_[static_cast<std::size_t>(shown_zone_)],
                 zones_[static_cast<std::size_t>(collector_zone_)]);
}

DateTime CommonUIDatePickerUTC::StartDate() const { return InCollectorTime(CommonUIDatePicker::StartDate()); }
DateTime CommonUIDatePickerUTC::EndDate() const { return InCollectorTime(CommonUIDatePicker::EndDate()); }

}  // namespace k27305
