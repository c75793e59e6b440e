#pragma once

#include <QString>
#include <string>
#include <vector>

#include "ui/settings_dialog.h"

class QFormLayout;
class QPushButton;
class QTabWidget;

namespace k27305 {

class UploadPlantPicker;

// The options most installations leave at their defaults, on tabs: logging and protection of the
// configuration, how values are written and retried, fixed dates and the facility limit, the CSV output,
// input and upload, the service views and support pages, and the settings kept for compatibility. Buttons
// open the unit conversion table and the additional-information mapping.
class CommonConfigAdvanced : public SettingsDialog {
  Q_OBJECT

 public:
  explicit CommonConfigAdvanced(QWidget* parent = nullptr);

  QTabWidget* Tabs() const { return tabs_; }
  UploadPlantPicker* PlantPicker() const { return plants_; }
  // The keys the dialog writes: its form's and the plant's.
  std::vector<std::string> SettingKeys() const override;

  void OpenUnitConversion();
  void OpenAiMapping();
  void ChangeConfigPassword();
  // Lists the plants of the upload account shown in the fields.
  void LoadPlants();

 protected:
  void LoadMore() override;
  bool CheckMore() override;
  bool StoreMore() override;

 private:
  QFormLayout* AddPage(const QString& title, const QString& note = {});
  void BuildLoggingPage();
  void BuildImportPage();
  void BuildDatesPage();
  void BuildCsvPage();
  void BuildUploadPage();
  void BuildServicePage();
  void BuildMonitoringPage();
  void BuildCompatibilityPage();
  QPushButton* AddButton(QFormLayout* rows, const char* name, const QString& caption, const QString& tooltip);
  // Switching password protection off needs the configuration password, so that it cannot be used to save
  // without it.
  bool ConfirmProtectionOff();
  std::string Entered(std::string_view key) const;

  QTabWidget* tabs_;
  UploadPlantPicker* plants_ = nullptr;
};

}  // namespace k27305
