/*
 * Implements the settings-dialog fields. Each constructor builds the widget, Load copies the
 * stored text of the field's key into it, and Entry turns the widget's state back into a
 * FieldEntry that stores, keeps or refuses. The subclasses differ in how a stored text maps to
 * widget state. ListTextField and PathField reuse TextField's checks around the same kind of line
 * edit inside another widget.
 */
#include "ui/setting_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

#include "config/qen_configuration.h"
#include "config/secrets.h"
#include "odbc/column_values.h"
#include "start/configuration_keys.h"
#include "ui/qt_text.h"
#include "ui/setting_rules.h"
#include "util/text.h"

namespace k27305 {
namespace {

QString ObjectName(const std::string& key) { return ToQString(key); }

}  // namespace

QString SettingField::Caption() const {
  QString caption = caption_;
  // The pattern removes each '&' not followed by another, so "&&" becomes "&". Then every colon
  // goes: "Configuration &password:" becomes "Configuration password".
  caption.remove(QRegularExpression("&(?!&)"));
  return caption.remove(QChar(':'));
}

SwitchField::SwitchField(std::string key, QString caption, std::string on, std::string off, bool ignore_case)
    : SettingField(std::move(key), caption),
      box_(new QCheckBox(caption)),
      on_(std::move(on)),
      off_(std::move(off)),
      ignore_case_(ignore_case) {
  box_->setObjectName(ObjectName(Key()));
}

QWidget* SwitchField::Widget() const { return box_; }

void SwitchField::Load(const QENConfiguration& config) {
  const std::string stored = config.item(Key());
  // With ignore_case the stored text is uppercased before the compare, so "true" ticks a box whose
  // on text is "TRUE". The on text must itself be uppercase to match.
  box_->setChecked(ignore_case_ ? UpperAscii(stored) == on_ : stored == on_);
}

// The on or off text is stored exactly as given, so a value loaded without regard to case is
// written back in that exact form.
FieldEntry SwitchField::Entry() const { return FieldEntry::Store(box_->isChecked() ? on_ : off_); }

ChoiceField::ChoiceField(std::string key, QString caption, std::vector<Choice> choices, int fallback)
    : SettingField(std::move(key), std::move(caption)),
      combo_(new QComboBox),
      choices_(std::move(choices)),
      fallback_(fallback) {
  combo_->setObjectName(ObjectName(Key()));
  for (const Choice& choice : choices_) combo_->addItem(choice.label);
}

QWidget* ChoiceField::Widget() const { return combo_; }

void ChoiceField::Load(const QENConfiguration& config) {
  const std::string stored = config.item(Key());
  const auto found = std::find_if(choices_.begin(), choices_.end(),
                                  [&](const Choice& choice) { return choice.value == stored; });
  // A stored text that matches no choice shows the fallback index; with duplicate values, the
  // first match wins.
  combo_->setCurrentIndex(found == choices_.end() ? fallback_ : static_cast<int>(found - choices_.begin()));
}

FieldEntry ChoiceField::Entry() const {
  const int index = combo_->currentIndex();
  // An index below zero means no item is current, as with an empty list.
  if (index < 0) return FieldEntry::Refuse("choose one of the list");
  return FieldEntry::Store(choices_[static_cast<std::size_t>(index)].value);
}

NumberField::NumberField(std::string key, QString caption, std::int64_t low, std::int64_t high)
    : SettingField(std::move(key), std::move(caption)), edit_(new QLineEdit), low_(low), high_(high) {
  edit_->setObjectName(ObjectName(Key()));
  edit_->setMaximumWidth(110);
}

QWidget* NumberField::Widget() const { return edit_; }

void NumberField::Load(const QENConfiguration& config) { edit_->setText(ToQString(config.item(Key()))); }

FieldEntry NumberField::Entry() const {
  const std::optional<std::int64_t> number = WholeNumberOf(ToStdString(edit_->text()));
  if (!number) {
    return FieldEntry::Refuse("enter a whole number from " + std::to_string(low_) + " to " +
                              std::to_string(high_));
  }
  // Example with the range 1 to 10: "12.9" becomes 12 and is stored as "10", and "-0.5" becomes 0
  // and is stored as "1".
  return FieldEntry::Store(std::to_string(std::clamp(*number, low_, high_)));
}

TextField::TextField(std::string key, QString caption, Rule rule, bool required, Tidy tidy)
    : SettingField(std::move(key), std::move(caption)),
      edit_(new QLineEdit),
      rule_(std::move(rule)),
      required_(required),
      tidy_(std::move(tidy)) {
  edit_->setObjectName(ObjectName(Key()));
}

TextField::TextField(std::string key, QString caption, QLineEdit* edit, Rule rule, bool required)
    : SettingField(std::move(key), std::move(caption)),
      edit_(edit),
      rule_(std::move(rule)),
      required_(required) {}

QWidget* TextField::Widget() const { return edit_; }

void TextField::Load(const QENConfiguration& config) { edit_->setText(ToQString(config.item(Key()))); }

FieldEntry TextField::Entry() const {
  std::string text = Trimmed(ToStdString(edit_->text()));
  // Emptiness is judged after trimming, so a field of blanks counts as empty and skips the rule
  // and tidy steps.
  if (text.empty()) return required_ ? FieldEntry::Refuse("enter a value") : FieldEntry::Store({});
  if (text.find_first_of("\r\n") != std::string::npos) return FieldEntry::Refuse("enter one line");
  if (rule_) {
    if (std::optional<std::string> problem = rule_(text)) return FieldEntry::Refuse(std::move(*problem));
  }
  // Tidy runs only on a text the rule accepted, and its result is stored with no further check.
  return FieldEntry::Store(tidy_ ? tidy_(std::move(text)) : std::move(text));
}

QComboBox* ListTextField::NewEditableCombo() {
  auto* combo = new QComboBox;
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  return combo;
}

// The base is built first, around the line edit of a new editable combo. combo_ is then found
// again as that line edit's parent, because the combo is kept nowhere else.
ListTextField::ListTextField(std::string key, QString caption, Rule rule, bool required)
    : TextField(std::move(key), std::move(caption), NewEditableCombo()->lineEdit(), std::move(rule),
                required),
      combo_(qobject_cast<QComboBox*>(edit_->parentWidget())) {
  combo_->setObjectName(ObjectName(Key()));
}

QWidget* ListTextField::Widget() const { return combo_; }

void ListTextField::Suggest(const std::vector<std::string>& suggestions) {
  const QString text = edit_->text();
  combo_->clear();
  for (const std::string& suggestion : suggestions) combo_->addItem(ToQString(suggestion));
  // The text is read before clear() and set again afterwards, so replacing the suggestions leaves
  // the entry as typed.
  combo_->setEditText(text);
}

PathField::PathField(std::string key, QString caption, Pick pick, Rule rule, Tidy tidy)
    : TextField(std::move(key), std::move(caption), std::move(rule), false, std::move(tidy)),
      row_(new QWidget),
      pick_(pick) {
  auto* browse = new QPushButton(QObject::tr("Browse..."), row_);
  browse->setObjectName(ObjectName(Key()) + "\\browse");
  browse->setToolTip(pick == Pick::kFile ? QObject::tr("Choose the file") : QObject::tr("Choose the folder"));
  browse->setAutoDefault(false);
  auto* layout = new QHBoxLayout(row_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit_, 1);
  layout->addWidget(browse);
  // Focus given to the row passes on to the line edit, which Editor() also names as the widget to
  // focus on a refusal.
  row_->setFocusProxy(edit_);
  QObject::connect(browse, &QPushButton::clicked, row_, [this] { Browse(); });
}

QWidget* PathField::Editor() const { return edit_; }

void PathField::Browse() {
  const QString current = edit_->text().trimmed();
  const QString chosen = pick_ == Pick::kFile
                             ? QFileDialog::getOpenFileName(row_->window(), Caption(), current)
                             : QFileDialog::getExistingDirectory(row_->window(), Caption(), current);
  // An empty result means the dialog was cancelled, and the current text is kept.
  if (chosen.isEmpty()) return;
  // A chosen folder gets its closing "/", so "/srv/data" becomes "/srv/data/"; a chosen file is
  // taken as it is.
  edit_->setText(pick_ == Pick::kFolder ? ToQString(WithClosingSlash(ToStdString(chosen))) : chosen);
}

DateField::DateField(std::string key, QString caption)
    : SettingField(std::move(key), std::move(caption)), edit_(new QDateTimeEdit) {
  edit_->setObjectName(ObjectName(Key()));
  // The editor works in UTC to match ToWallClock, so it shows the stored wall-clock parts with no
  // zone shift.
  edit_->setTimeSpec(Qt::UTC);
  edit_->setDisplayFormat("yyyy-MM-dd HH:mm:ss");
  edit_->setCalendarPopup(true);
  edit_->setMinimumDateTime(ToWallClock(DateTime::FromParts(1970, 1, 1)));
  edit_->setMaximumWidth(240);
}

QWidget* DateField::Widget() const { return edit_; }

void DateField::Load(const QENConfiguration& config) {
  const std::string stored = config.item(Key());
  const std::optional<DateTime> date = ParseDateText(stored);
  // A stored text that is not a date stops the load with an exception naming the key and the text.
  if (!date) throw std::runtime_error("the setting " + Key() + " does not hold a date: '" + stored + "'");
  edit_->setDateTime(ToWallClock(*date));
}

FieldEntry DateField::Entry() const {
  // The stored form follows kConfigDatePattern, not the editor's display format.
  return FieldEntry::Store(FromWallClock(edit_->dateTime()).Format(kConfigDatePattern));
}

SecretField::SecretField(std::string key, QString caption)
    : SettingField(std::move(key), std::move(caption)), edit_(new QLineEdit) {
  edit_->setObjectName(ObjectName(Key()));
  edit_->setEchoMode(QLineEdit::Password);
}

QWidget* SecretField::Widget() const { return edit_; }

void SecretField::Load(const QENConfiguration& config) {
  // The stored secret is never put into the edit; only the placeholder tells whether one exists.
  edit_->clear();
  edit_->setPlaceholderText(config.item(Key()).empty()
                                ? QObject::tr("none stored")
                                : QObject::tr("stored (hidden); type a new one to replace it"));
}

FieldEntry SecretField::Entry() const {
  const QString typed = edit_->text();
  // An untouched field yields Keep, leaving the stored secret as it is. Typed text is stored only
  // in its protected form.
  if (typed.isEmpty()) return FieldEntry::Keep();
  return FieldEntry::Store(ProtectSecret(ToStdString(typed)));
}

std::string WithClosingSlash(std::string folder) {
  // An empty folder stays empty, and a folder already ending in "/" is returned unchanged.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace k27305
