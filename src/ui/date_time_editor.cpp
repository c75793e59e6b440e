/*
 * Creates a calendar pop-up editor that shows and edits times as UTC in the format yyyy-MM-dd
 * HH:mm:ss and refuses dates before 1970-01-01.
 */
#include "ui/date_time_editor.h"

#include <QDateTimeEdit>

#include "ui/qt_text.h"

namespace k27305 {

QDateTimeEdit* WallClockEditor(QWidget* parent, const QString& name, const QString& tooltip) {
  auto* editor = new QDateTimeEdit(parent);
  editor->setObjectName(name);
  // With UTC, no local time-zone shift is applied to the shown value.
  editor->setTimeSpec(Qt::UTC);
  editor->setDisplayFormat("yyyy-MM-dd HH:mm:ss");
  editor->setCalendarPopup(true);
  editor->setMinimumDateTime(ToWallClock(DateTime::FromParts(1970, 1, 1)));
  editor->setToolTip(tooltip);
  return editor;
}

}  // namespace k27305
