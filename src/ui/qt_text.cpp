/*
 * Converts between DateTime and QDateTime part by part, with UTC as the zone so no daylight-saving
 * rule moves the wall-clock parts; reading the parts back makes the two round-trip.
 */
#include "ui/qt_text.h"

#include <QTimeZone>

namespace k27305 {

QDateTime ToWallClock(DateTime value) {
  return QDateTime(QDate(value.Year(), value.Month(), value.Day()),
                   QTime(value.Hour(), value.Minute(), value.Second()), QTimeZone::utc());
}

DateTime FromWallClock(const QDateTime& value) {
  const QDate date = value.date();
  const QTime time = value.time();
  return DateTime::FromParts(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                             time.second());
}

}  // namespace k27305
