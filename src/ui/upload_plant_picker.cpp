/*
 * Lets the user choose the plant that receives an upload. It shows a combo box whose first entry
 * means no plant, a button that fetches the plant list, and a label with the chosen id. Show fills
 * the box from stored values without any network call. Load fetches the list in the background and
 * keeps the previous choice when its id is still listed. While a load runs, loading_ is set, both
 * controls are disabled and a wait cursor overrides the application's cursor, and the destructor
 * restores that cursor if the widget goes away mid-load.
 */
#include "ui/upload_plant_picker.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "csv/plant_discovery.h"
#include "source/http_session.h"
#include "ui/background_task.h"
#include "ui/qt_text.h"

namespace k27305 {

UploadPlantPicker::UploadPlantPicker(QWidget* parent)
    : QWidget(parent),
      plants_(new QComboBox(this)),
      load_(new QPushButton(tr("&Load Plants"), this)),
      id_(new QLabel(this)) {
  plants_->setObjectName("cboZEPHPlant");
  plants_->setToolTip(
      tr("The plant whose spreadsheet import receives the file\nSettings: CSV\\CSV_EXP_PLANT, "
         "CSV\\CSV_EXP_PLANT_ID"));
  plants_->setMinimumContentsLength(24);
  load_->setObjectName("btnLoadTennant");
  load_->setAutoDefault(false);
  load_->setToolTip(tr("Sign in with the upload address, user and password shown and list the plants"));
  id_->setObjectName("PlantId");
  id_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* row = new QHBoxLayout;
  row->addWidget(plants_, 1);
  row->addWidget(load_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(row);
  layout->addWidget(id_);
  setFocusProxy(plants_);
  connect(load_, &QPushButton::clicked, this, &UploadPlantPicker::LoadRequested);
  // Every change of the current entry, including those made by Show and Load, refreshes the id
  // label.
  connect(plants_, &QComboBox::currentIndexChanged, this, &UploadPlantPicker::ShowChosenId);
}

UploadPlantPicker::~UploadPlantPicker() {
  // Each setOverrideCursor needs one matching restore; loading_ means a restore is still pending.
  if (loading_) QApplication::restoreOverrideCursor();
}

void UploadPlantPicker::Show(const std::string& name, const std::string& id) {
  plants_->clear();
  plants_->addItem(tr("(no plant)"), QString());
  // With neither a name nor an id stored, only "(no plant)" is listed and chosen. Otherwise the
  // stored plant is the last entry and becomes current.
  if (!name.empty() || !id.empty()) plants_->addItem(ToQString(name), ToQString(id));
  plants_->setCurrentIndex(plants_->count() - 1);
  ShowChosenId();
}

void UploadPlantPicker::Load(const UploadSettings& settings, const TransportSettings& transport) {
  // A request made while a load is running is ignored.
  if (loading_) return;
  loading_ = true;
  load_->setEnabled(false);
  plants_->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  RunInBackground(
      this,
      [settings, transport] {
        HttpSession session(transport);
        return DiscoverPlants(settings, session);
      },
      [this](const PlantDiscovery& discovery) {
        // The id is read before clear(), which would discard the current entry.
        const QString chosen_id = plants_->currentData().toString();
        // When the discovery did not load, the list and the choice stay as they were.
        if (discovery.loaded) {
          plants_->clear();
          plants_->addItem(tr("(no plant)"), QString());
          for (std::size_t i = 0; i < discovery.plant_names.size(); ++i) {
            plants_->addItem(ToQString(discovery.plant_names[i]), ToQString(discovery.plant_ids[i]));
          }
          // findData gives -1 when the old id is no longer listed, and 0 for the empty id of "(no
          // plant)"; both fall back to entry 0.
          const int kept = plants_->findData(chosen_id);
          plants_->setCurrentIndex(kept > 0 ? kept : 0);
        }
        QApplication::restoreOverrideCursor();
        plants_->setEnabled(true);
        load_->setEnabled(true);
        loading_ = false;
        ShowChosenId();
        emit Loaded();
      });
}

std::string UploadPlantPicker::ChosenName() const {
  // Entry 0 is "(no plant)", so its caption is not returned as a name.
  return plants_->currentIndex() > 0 ? ToStdString(plants_->currentText()) : std::string();
}

// Entry 0 carries an empty id, so the result is empty when no plant is chosen.
std::string UploadPlantPicker::ChosenId() const { return ToStdString(plants_->currentData().toString()); }

void UploadPlantPicker::ShowChosenId() {
  const QString id = plants_->currentData().toString();
  id_->setText(id.isEmpty() ? tr("No plant chosen: the file is not uploaded.") : tr("Plant id: %1").arg(id));
}

}  // namespace k27305
