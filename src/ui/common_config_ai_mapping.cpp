/*
 * Edits the additional-information mapping as a settings dialog: two switches on the form and two
 * KeyTableModel tables on tabs, one for the map entries and one naming the additional-information
 * columns. The constructor creates both models before any widget uses them and calls LoadSettings
 * last. LoadMore fills both models from AppConfig. CheckMore validates the enabled map rows before
 * anything is stored, and StoreMore then writes both models back. SettingKeys joins the form's
 * keys with every key the two models cover.
 */
#include "ui/common_config_ai_mapping.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "config/app_config.h"
#include "import/common_rivn_navigator.h"
#include "start/configuration_keys.h"
#include "ui/choice_delegate.h"
#include "ui/compact_rows.h"
#include "ui/help_topics.h"
#include "ui/key_table_model.h"
#include "ui/qt_text.h"
#include "ui/setting_rules.h"
#include "util/text.h"

namespace k27305 {
namespace {

// The column order of the map model; it must match the order of the column list in NewMapModel,
// because CheckMore and the source-field delegate address columns by these values.
enum MapColumn { kMapEnabled, kMapSource, kMapTarget };

// Builds the key of one setting of one entry; for example, entry 3 with "SOURCEID" gives
// TARGET\RIVN\MAP3\SOURCEID.
std::string MapKey(int entry, const char* setting) {
  return "TARGET\\RIVN\\MAP" + std::to_string(entry) + "\\" + setting;
}

// The label of column n in the columns table, and one choice in the source-field list; for
// example, 7 gives AI_COLUMN_7.
QString SourceField(int column) { return QString("AI_COLUMN_%1").arg(column); }

// Imports look the map up by upper-case source field and facility; the column keeps its spelling.
std::string WithUpperFacility(std::string target) {
  // Only the text before the first dot is upper-cased: "plant.Col" becomes "PLANT.Col". Without a
  // dot, substr(0, npos) takes the whole text and nothing is appended, so "plant" becomes "PLANT".
  const std::size_t dot = target.find('.');
  return UpperAscii(std::string_view(target).substr(0, dot)) +
         (dot == std::string::npos ? std::string() : target.substr(dot));
}

// One row per map entry. The last member of the two text columns is UpperAscii for the source and
// WithUpperFacility for the target, which keeps the upper-case spelling that imports look up.
KeyTableModel* NewMapModel(QObject* parent) {
  using Kind = KeyTableModel::Column::Kind;
  return new KeyTableModel(
      CommonRIVNnavigator::kMapEntries,
      {{QObject::tr("Enabled"), Kind::kSwitch, [](int n) { return MapKey(n, "ENABLED"); }, {}, {}},
       {QObject::tr("Source field"),
        Kind::kText,
        [](int n) { return MapKey(n, "SOURCEID"); },
        {},
        UpperAscii},
       {QObject::tr("Target (FACILITY.COLUMN)"),
        Kind::kText,
        [](int n) { return MapKey(n, "TARGETID"); },
        {},
        WithUpperFacility}},
      parent);
}

// The first column is a label built by SourceField and has no key. The second is free text stored
// under K27305\AI_COLn.
KeyTableModel* NewColumnsModel(QObject* parent) {
  using Kind = KeyTableModel::Column::Kind;
  return new KeyTableModel(kAdditionalInfoColumns,
                           {{QObject::tr("Source field"), Kind::kLabel, {}, SourceField, {}},
                            {QObject::tr("Nimbra field it stands for"),
                             Kind::kText,
                             [](int n) { return "K27305\\AI_COL" + std::to_string(n); },
                             {},
                             {}}},
                           parent);
}

// Shared setup for both tables. Column 0 is sized to its contents and the others stretch; column 0
// is the Enabled switch in the map table and the field label in the columns table.
QTableView* Table(QWidget* parent, const char* name, KeyTableModel* model, const QString& tooltip) {
  auto* table = new QTableView(parent);
  table->setObjectName(name);
  table->setModel(model);
  table->setEditTriggers(QAbstractItemView::AllEditTriggers);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setAlternatingRowColors(true);
  CompactRows(table);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  table->setToolTip(tooltip);
  return table;
}

}  // namespace

CommonConfigAIMapping::CommonConfigAIMapping(QWidget* parent)
    : SettingsDialog(
          parent, "CommonConfigAIMapping", tr("Additional-Information Mapping"), kHelpAiMapping,
          {.save = true, .apply_tip = {}, .save_tip = {}, .help_tip = tr("How the mapping works (F1)")}),
      map_(NewMapModel(this)),
      columns_(NewColumnsModel(this)) {
  auto* intro =
      new QLabel(tr("Which field of an incoming result goes into which additional-information column of "
                    "a facility. The mapping is read at the start of each import."),
                 this);
  intro->setWordWrap(true);
  auto* switches = new QWidget(this);
  auto* rows = new QFormLayout(switches);
  rows->setContentsMargins(0, 0, 0, 0);
  Form().TrueFalse(rows, "TARGET\\RIVN\\ENABLED", tr("&Use the mapping"),
                   tr("On: the enabled map entries are loaded at the start of every import."));
  Form().TrueFalse(rows, "TARGET\\RIVN\\LOGNUMBERWRITES", tr("Show the &writes in the activity list"),
                   tr("On: every value that received additional information adds a line with the number of "
                      "fields written."));

  auto* tabs = new QTabWidget(this);
  tbl_map_ = Table(tabs, "tblMap", map_,
                   tr("Entry n is stored under TARGET\\RIVN\\MAPn: ENABLED, SOURCEID and TARGETID"));
  QStringList fields;
  for (int column = 1; column <= kAdditionalInfoColumns; ++column) fields << SourceField(column);
  // The source column is edited through a list of AI_COLUMN_1 up to
  // AI_COLUMN_kAdditionalInfoColumns.
  tbl_map_->setItemDelegateForColumn(kMapSource, new ChoiceDelegate(fields, true, tbl_map_));
  tbl_columns_ =
      Table(tabs, "tblColumns", columns_,
            tr("What each source field stands for, for your records (K27305\\AI_COL1 to AI_COL20)"));
  tabs->addTab(tbl_map_, tr("&Map entries (%1)").arg(CommonRIVNnavigator::kMapEntries));
  tabs->addTab(tbl_columns_, tr("Additional-information &columns (%1)").arg(kAdditionalInfoColumns));

  Content()->addWidget(intro);
  Content()->addWidget(switches);
  Content()->addWidget(tabs, 1);
  resize(760, 580);
  LoadSettings();
}

// The keys come in order: the form's keys first, then those of the map model, then those of the
// columns model.
std::vector<std::string> CommonConfigAIMapping::SettingKeys() const {
  std::vector<std::string> keys = Form().Keys();
  for (const KeyTableModel* model : {map_, columns_}) {
    const std::vector<std::string> more = model->Keys();
    keys.insert(keys.end(), more.begin(), more.end());
  }
  return keys;
}

void CommonConfigAIMapping::LoadMore() {
  map_->Load(AppConfig());
  columns_->Load(AppConfig());
}

// The table may sit on a tab that is not shown, so it is revealed first. Then the offending cell
// is selected and scrolled into view, and the entry is refused under a name such as "Map entry 1,
// Source field" with that cell's key. It always returns false, so CheckMore can return its result
// directly.
bool CommonConfigAIMapping::RefuseCell(int row, int column, const std::string& problem) {
  const QModelIndex cell = map_->index(row, column);
  RevealAndFocus(tbl_map_);
  tbl_map_->setCurrentIndex(cell);
  tbl_map_->scrollTo(cell);
  RefuseEntry(tr("Map entry %1, %2")
                  .arg(row + 1)
                  .arg(map_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()),
              map_->Key(row, column), problem, tbl_map_);
  return false;
}

bool CommonConfigAIMapping::CheckMore() {
  for (int row = 0; row < map_->rowCount(); ++row) {
    // Only rows whose Enabled value is exactly "TRUE" are checked; a disabled row may keep any
    // text. The check stops at the first problem, in row order.
    if (map_->Value(row, kMapEnabled) != "TRUE") continue;
    if (map_->Value(row, kMapSource).empty()) return RefuseCell(row, kMapSource, "enter the source field");
    if (const std::optional<std::string> problem = MapTargetProblem(map_->Value(row, kMapTarget)))
      return RefuseCell(row, kMapTarget, *problem);
  }
  return true;
}

// Always returns true; all validation happens earlier, in CheckMore.
bool CommonConfigAIMapping::StoreMore() {
  map_->Store(AppConfig());
  columns_->Store(AppConfig());
  return true;
}

}  // namespace k27305
