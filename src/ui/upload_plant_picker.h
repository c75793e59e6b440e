#pragma once

#include <QWidget>
#include <string>

#include "csv/upload_settings.h"
#include "source/transport_settings.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace k27305 {

// The plant that receives the uploaded CSV file: a list filled by signing in with the upload account and
// reading the plants of its tenant (off the window thread), and the chosen plant's name and id.
class UploadPlantPicker : public QWidget {
  Q_OBJECT

 public:
  explicit UploadPlantPicker(QWidget* parent = nullptr);
  ~UploadPlantPicker() override;

  // Shows the stored plant as the only choice besides none.
  void Show(const std::string& name, const std::string& id);
  // Signs in and lists the plants; the stored plant stays chosen when it is among them.
  void Load(const UploadSettings& settings, const TransportSettings& transport);
  bool Loading() const { return loading_; }
  std::string ChosenName() const;
  std::string ChosenId() const;

  QComboBox* cboZEPHPlant() const { return plants_; }
  QPushButton* btnLoadTennant() const { return load_; }

 signals:
  // The user asks for the list; the owner answers with Load and the upload settings it holds.
  void LoadRequested();
  void Loaded();

 private:
  void ShowChosenId();

  QComboBox* plants_;
  QPushButton* load_;
  QLabel* id_;
  bool loading_ = false;
};

}  // namespace k27305
