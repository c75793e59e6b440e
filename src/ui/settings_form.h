#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/setting_fields.h"

class QFormLayout;
class QWidget;

namespace k27305 {

class QENConfiguration;

// The fields of a settings dialog: builds their rows, shows the stored values, and on apply checks every
// entry before it stores any, so that a refused entry changes nothing.
class SettingsForm {
 public:
  // Each adds a row to `rows` (a layout already installed on its page). `meaning` says what the setting does;
  // the tooltip adds the range and the key.
  SwitchField& Switch(QFormLayout* rows, std::string key, const QString& caption, const QString& meaning,
                      std::string on, std::string off, bool ignore_case = false);
  // A "YES"/"NO" switch.
  SwitchField& YesNo(QFormLayout* rows, std::string key, const QString& caption, const QString& meaning,
                     bool ignore_case = false);
  // A "TRUE"/"FALSE" switch.
  SwitchField& TrueFalse(QFormLayout* rows, std::string key, const QString& caption, const QString& meaning);
  ChoiceField& Choice(QFormLayout* rows, std::string key, const QString& caption, const QString& meaning,
                      std::vector<ChoiceField::Choice> choices, int fallback = 0);
  NumberField& Number(QFormLayout* rows, std::string key, const QString& caption, const QString& meaning,
                      std::int64_t low, std::int64_t high);
  TextField& Text(QFormLayout* rows, std::string key, const QString& caption, const QString& meaning,
                  TextField::Rule rule = {}, bool required = false, TextField::Tidy tidy = {});
  ListTextField& List(QFormLayout* rows, std::string key, const QString& caption, const QString& meaning,
                      TextField::Rule rule = {}, bool required = false);
  PathField& Path(QFormLayout* rows, std::string key, const QString& caption, const QString& meaning,
                  PathField::Pick pick, TextField::Rule rule = {}, TextField::Tidy tidy = {});
  DateField& Date(QFormLayout* rows, std::string key, const QString& caption, const QString& meaning);
  SecretField& Secret(QFormLayout* rows, std::string key, const QString& caption, const QString& meaning);

  // Shows the stored values. Throws when one cannot be shown.
  void Load(const QENConfiguration& config);

  using Writes = std::vector<std::pair<std::string, std::string>>;
  // The key-value pairs to store, or nothing when an entry is refused: the box "Validation failed" then names
  // the field, its key and what is wrong, and the field takes the focus.
  std::optional<Writes> Check() const;
  static void Store(const Writes& writes, QENConfiguration& config);

  // The field of a key; nullptr when the form has none.
  SettingField* Field(std::string_view key) const;
  std::vector<std::string> Keys() const;

 private:
  template <typename T>
  T& AddRow(QFormLayout* rows, std::unique_ptr<T> field, const QString& caption, const QString& tooltip);

  std::vector<std::unique_ptr<SettingField>> fields_;
};

// Makes `widget` visible (the tab page that holds it becomes the current one) and gives it the focus.
void RevealAndFocus(QWidget* widget);

// Shows "<caption> (<key>): <problem>." under "Validation failed" and gives the field the focus.
void RefuseEntry(const QString& caption, std::string_view key, std::string_view problem, QWidget* editor);

}  // namespace k27305
