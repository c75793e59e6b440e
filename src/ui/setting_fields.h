#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QWidget;

namespace k27305 {

class QENConfiguration;

// What a field makes of its entry when the dialog is applied.
struct FieldEntry {
  enum class Kind { kStore, kKeep, kRefuse };
  Kind kind = Kind::kKeep;
  std::string value;    // kStore: the text to store
  std::string problem;  // kRefuse: what is wrong, worded to follow the field's caption

  static FieldEntry Store(std::string value) { return {Kind::kStore, std::move(value), {}}; }
  static FieldEntry Keep() { return {}; }
  static FieldEntry Refuse(std::string problem) { return {Kind::kRefuse, {}, std::move(problem)}; }
};

// One setting of a settings dialog: its key, its caption and the widget that edits it. The widget's object
// name is the key, so that tests and tools find it.
class SettingField {
 public:
  SettingField(std::string key, QString caption) : key_(std::move(key)), caption_(std::move(caption)) {}
  virtual ~SettingField() = default;
  SettingField(const SettingField&) = delete;
  SettingField& operator=(const SettingField&) = delete;

  const std::string& Key() const { return key_; }
  // The caption without its access-key marker.
  QString Caption() const;
  // The widget that goes into the dialog's row.
  virtual QWidget* Widget() const = 0;
  // The widget that takes the focus when the entry is refused.
  virtual QWidget* Editor() const { return Widget(); }
  // Shows the stored value; throws std::runtime_error when it cannot be shown.
  virtual void Load(const QENConfiguration& config) = 0;
  virtual FieldEntry Entry() const = 0;

 private:
  std::string key_;
  QString caption_;
};

// A check box for a switch stored as two texts ("YES"/"NO", "TRUE"/"FALSE"). It is ticked when the stored
// text equals the "on" text: exactly, or ignoring case for the keys whose readers compare that way.
class SwitchField final : public SettingField {
 public:
  SwitchField(std::string key, QString caption, std::string on, std::string off, bool ignore_case = false);
  QWidget* Widget() const override;
  QCheckBox* Box() const { return box_; }
  void Load(const QENConfiguration& config) override;
  FieldEntry Entry() const override;

 private:
  QCheckBox* box_;
  std::string on_;
  std::string off_;
  bool ignore_case_;
};

// A list of choices, each stored as its own text. A stored text that is none of them shows the fallback.
class ChoiceField final : public SettingField {
 public:
  struct Choice {
    QString label;
    std::string value;
  };
  ChoiceField(std::string key, QString caption, std::vector<Choice> choices, int fallback = 0);
  QWidget* Widget() const override;
  QComboBox* Combo() const { return combo_; }
  void Load(const QENConfiguration& config) override;
  FieldEntry Entry() const override;

 private:
  QComboBox* combo_;
  std::vector<Choice> choices_;
  int fallback_;
};

// A whole number within a range, typed as text: other text is refused, a number outside the range is
// brought into it, a fraction is cut off.
class NumberField final : public SettingField {
 public:
  NumberField(std::string key, QString caption, std::int64_t low, std::int64_t high);
  QWidget* Widget() const override;
  QLineEdit* Edit() const { return edit_; }
  void Load(const QENConfiguration& config) override;
  FieldEntry Entry() const override;
  std::int64_t Low() const { return low_; }
  std::int64_t High() const { return high_; }

 private:
  QLineEdit* edit_;
  std::int64_t low_;
  std::int64_t high_;
};

// Free text, trimmed, checked by a rule when it is not empty. An optional tidy step turns an accepted text
// into the stored one (a folder gets its closing "/").
class TextField : public SettingField {
 public:
  using Rule = std::function<std::optional<std::string>(std::string_view)>;
  using Tidy = std::function<std::string(std::string)>;
  TextField(std::string key, QString caption, Rule rule = {}, bool required = false, Tidy tidy = {});
  QWidget* Widget() const override;
  QLineEdit* Edit() const { return edit_; }
  void Load(const QENConfiguration& config) override;
  FieldEntry Entry() const override;

 protected:
  // With the line edit of another widget (an editable list).
  TextField(std::string key, QString caption, QLineEdit* edit, Rule rule, bool required);

  QLineEdit* edit_;

 private:
  Rule rule_;
  bool required_;
  Tidy tidy_;
};

// Free text with a list of suggestions to pick from (an editable list).
class ListTextField final : public TextField {
 public:
  ListTextField(std::string key, QString caption, Rule rule = {}, bool required = false);
  QWidget* Widget() const override;
  QComboBox* Combo() const { return combo_; }
  // Replaces the suggestions and keeps the text.
  void Suggest(const std::vector<std::string>& suggestions);

 private:
  static QComboBox* NewEditableCombo();
  QComboBox* combo_;
};

// A text field with a button that picks a file or folder in a file dialog.
class PathField final : public TextField {
 public:
  enum class Pick { kFile, kFolder };
  PathField(std::string key, QString caption, Pick pick, Rule rule = {}, Tidy tidy = {});
  QWidget* Widget() const override { return row_; }
  QWidget* Editor() const override;

 private:
  void Browse();
  QWidget* row_;
  Pick pick_;
};

// A date and time stored as "MM-dd-yyyy HH:mm:ss".
class DateField final : public SettingField {
 public:
  DateField(std::string key, QString caption);
  QWidget* Widget() const override;
  QDateTimeEdit* Edit() const { return edit_; }
  void Load(const QENConfiguration& config) override;
  FieldEntry Entry() const override;

 private:
  QDateTimeEdit* edit_;
};

// A password or other secret: never shown, masked while typed, stored in protected form. An empty field
// keeps the stored secret.
class SecretField final : public SettingField {
 public:
  SecretField(std::string key, QString caption);
  QWidget* Widget() const override;
  QLineEdit* Edit() const { return edit_; }
  void Load(const QENConfiguration& config) override;
  FieldEntry Entry() const override;

 private:
  QLineEdit* edit_;
};

// The text of a folder setting: ending with "/" so that a file name can follow it directly.
std::string WithClosingSlash(std::string folder);

}  // namespace k27305
