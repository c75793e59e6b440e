/*
 * Builds the rows of a settings form, owns their fields and drives them as one list. Load asks
 * each field to show its stored value, Check collects each field's entry, and Store writes the
 * collected pairs. Every row helper builds a tooltip from the meaning and the key, then hands the
 * new field to AddRow. AddRow places the field's widget and keeps the field in fields_ in creation
 * order. Check stops at the first refused field in that order, and RefuseEntry switches tabs to
 * that field and names it in a box.
 */
#include "ui/settings_form.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include "config/qen_configuration.h"
#include "log/qen_msg_box_handler.h"
#include "ui/qt_text.h"

namespace k27305 {
namespace {

constexpr char kValidationFailedTitle[] = "Validation failed";

// Example: meaning "Wait time" with key "POLL" gives "Wait time", a line break, then "Setting:
// POLL" (before translation).
QString Tooltip(const QString& meaning, const std::string& key) {
  return meaning + "\n" + QObject::tr("Setting: %1").arg(ToQString(key));
}

}  // namespace

// The reference is taken before the unique_ptr moves into fields_. The field object itself does
// not move, so the reference stays valid as long as the form holds it.
template <typename T>
T& SettingsForm::AddRow(QFormLayout* rows, std::unique_ptr<T> field, const QString& caption,
                        const QString& tooltip) {
  T& added = *field;
  added.Widget()->setToolTip(tooltip);
  // A switch gets no row label; its caption goes to the SwitchField constructor instead.
  if (dynamic_cast<SwitchField*>(field.get()) != nullptr) {
    rows->addRow(QString(), added.Widget());
  } else {
    rows->addRow(caption, added.Widget());
    // addRow made a label for the caption, so labelForField can find it. Giving that label the
    // tooltip lets hovering over the caption explain the setting too.
    if (auto* label = qobject_cast<QLabel*>(rows->labelForField(added.Widget()))) label->setToolTip(tooltip);
  }
  fields_.push_back(std::move(field));
  return added;
}

SwitchField& SettingsForm::Switch(QFormLayout* rows, std::string key, const QString& caption,
                                  const QString& meaning, std::string on, std::string off, bool ignore_case) {
  const QString tooltip = Tooltip(meaning, key);
  return AddRow(
      rows,
      std::make_unique<SwitchField>(std::move(key), caption, std::move(on), std::move(off), ignore_case),
      caption, tooltip);
}

SwitchField& SettingsForm::YesNo(QFormLayout* rows, std::string key, const QString& caption,
                                 const QString& meaning, bool ignore_case) {
  return Switch(rows, std::move(key), caption, meaning, "YES", "NO", ignore_case);
}

SwitchField& SettingsForm::TrueFalse(QFormLayout* rows, std::string key, const QString& caption,
                                     const QString& meaning) {
  return Switch(rows, std::move(key), caption, meaning, "TRUE", "FALSE");
}

ChoiceField& SettingsForm::Choice(QFormLayout* rows, std::string key, const QString& caption,
                                  const QString& meaning, std::vector<ChoiceField::Choice> choices,
                                  int fallback) {
  const QString tooltip = Tooltip(meaning, key);
  return AddRow(rows, std::make_unique<ChoiceField>(std::move(key), caption, std::move(choices), fallback),
                caption, tooltip);
}

NumberField& SettingsForm::Number(QFormLayout* rows, std::string key, const QString& caption,
                                  const QString& meaning, std::int64_t low, std::int64_t high) {
  // Example: low 1 and high 60 append "A whole number from 1 to 60." to the meaning, ahead of the
  // key line.
  const QString tooltip =
      Tooltip(meaning + " " + QObject::tr("A whole number from %1 to %2.").arg(low).arg(high), key);
  return AddRow(rows, std::make_unique<NumberField>(std::move(key), caption, low, high), caption, tooltip);
}

TextField& SettingsForm::Text(QFormLayout* rows, std::string key, const QString& caption,
                              const QString& meaning, TextField::Rule rule, bool required,
                              TextField::Tidy tidy) {
  const QString tooltip = Tooltip(meaning, key);
  return AddRow(
      rows, std::make_unique<TextField>(std::move(key), caption, std::move(rule), required, std::move(tidy)),
      caption, tooltip);
}

ListTextField& SettingsForm::List(QFormLayout* rows, std::string key, const QString& caption,
                                  const QString& meaning, TextField::Rule rule, bool required) {
  const QString tooltip = Tooltip(meaning, key);
  ListTextField& field =
      AddRow(rows, std::make_unique<ListTextField>(std::move(key), caption, std::move(rule), required),
             caption, tooltip);
  // AddRow sets the tooltip only on Widget(), so the inner editor is given it separately.
  field.Edit()->setToolTip(tooltip);
  return field;
}

PathField& SettingsForm::Path(QFormLayout* rows, std::string key, const QString& caption,
                              const QString& meaning, PathField::Pick pick, TextField::Rule rule,
                              TextField::Tidy tidy) {
  const QString tooltip = Tooltip(meaning, key);
  PathField& field = AddRow(
      rows, std::make_unique<PathField>(std::move(key), caption, pick, std::move(rule), std::move(tidy)),
      caption, tooltip);
  // As with a list, the editor is a different widget from the one AddRow gave the tooltip to.
  field.Editor()->setToolTip(tooltip);
  return field;
}

DateField& SettingsForm::Date(QFormLayout* rows, std::string key, const QString& caption,
                              const QString& meaning) {
  const QString tooltip = Tooltip(meaning + " " + QObject::tr("Year-month-day hours:minutes:seconds."), key);
  return AddRow(rows, std::make_unique<DateField>(std::move(key), caption), caption, tooltip);
}

SecretField& SettingsForm::Secret(QFormLayout* rows, std::string key, const QString& caption,
                                  const QString& meaning) {
  const QString tooltip =
      Tooltip(meaning + " " + QObject::tr("Stored protected and never shown; leave empty to keep it."), key);
  return AddRow(rows, std::make_unique<SecretField>(std::move(key), caption), caption, tooltip);
}

// Stops at the first field that throws; the fields before it keep their newly shown values.
void SettingsForm::Load(const QENConfiguration& config) {
  for (const auto& field : fields_) field->Load(config);
}

// Each entry is refused, stored, or of another kind. Any other kind adds no pair, so that key is
// not written at all.
std::optional<SettingsForm::Writes> SettingsForm::Check() const {
  Writes writes;
  for (const auto& field : fields_) {
    FieldEntry entry = field->Entry();
    if (entry.kind == FieldEntry::Kind::kRefuse) {
      // Returning here drops the pairs already collected, so a form with any refused entry writes
      // nothing.
      RefuseEntry(field->Caption(), field->Key(), entry.problem, field->Editor());
      return std::nullopt;
    }
    if (entry.kind == FieldEntry::Kind::kStore) writes.emplace_back(field->Key(), std::move(entry.value));
  }
  return writes;
}

void SettingsForm::Store(const Writes& writes, QENConfiguration& config) {
  // Makes one config.item call per pair, in the order the fields were added.
  for (const auto& [key, value] : writes) config.item(key, value);
}

// Searches in creation order; if two fields share a key, the first one is returned.
SettingField* SettingsForm::Field(std::string_view key) const {
  for (const auto& field : fields_) {
    if (field->Key() == key) return field.get();
  }
  return nullptr;
}

std::vector<std::string> SettingsForm::Keys() const {
  std::vector<std::string> keys;
  for (const auto& field : fields_) keys.push_back(field->Key());
  return keys;
}

// Walks up from the widget to the top-level widget. A QTabWidget holds its pages in a
// QStackedWidget, so a child whose parent is a stack inside a tab widget is a tab page, and that
// page is made current. Doing this at every level opens nested tabs from the inner one outward.
void RevealAndFocus(QWidget* widget) {
  for (QWidget* child = widget; child != nullptr && child->parentWidget() != nullptr;
       child = child->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
    if (stack == nullptr) continue;
    if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) tabs->setCurrentWidget(child);
  }
  // Focus is set after the tabs are switched, because a widget on a hidden page cannot take it.
  widget->setFocus(Qt::OtherFocusReason);
}

void RefuseEntry(const QString& caption, std::string_view key, std::string_view problem, QWidget* editor) {
  // With a null editor the box is still shown; only the tab switch and focus change are skipped.
  if (editor != nullptr) RevealAndFocus(editor);
  // Example: caption "Port", key "PORT" and problem "not a number" give "Port (PORT): not a
  // number.".
  AppMsgBox().QenMsgBox(ToStdString(caption) + " (" + std::string(key) + "): " + std::string(problem) + ".",
                        kMbOk | kMbIconExclamation, std::string(kValidationFailedTitle));
}

}  // namespace k27305
