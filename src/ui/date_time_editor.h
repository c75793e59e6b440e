#pragma once

#include <QString>

class QDateTimeEdit;
class QWidget;

namespace k27305 {

// An editor of a wall-clock date and time (year-month-day hours:minutes:seconds, from 1970 on) with a
// calendar pop-up.
QDateTimeEdit* WallClockEditor(QWidget* parent, const QString& name, const QString& tooltip);

}  // namespace k27305
