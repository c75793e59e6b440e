#pragma once

#include <QDateTime>
#include <QString>
#include <string>
#include <string_view>

#include "util/date_time.h"

namespace k27305 {

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToStdString(const QString& text) { return text.toStdString(); }

// A wall-clock date-time as the date editors hold it: without a zone of its own (kept as UTC so that no
// daylight-saving rule moves it).
QDateTime ToWallClock(DateTime value);
DateTime FromWallClock(const QDateTime& value);

}  // namespace k27305
