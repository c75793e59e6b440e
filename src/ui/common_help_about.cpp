/*
 * Builds a modal about box entirely in its constructor: a header row with the program icon and
 * selectable identity text, a read-only table of the libraries the program is built with, and an
 * OK/Help button row. The table lists Qt first, followed by whatever CoreLibrariesInUse returns.
 * Its height is fixed so every row shows without a vertical scroll bar. The Libraries accessor
 * returns the same table the constructor fills.
 */
#include "ui/common_help_about.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtGlobal>

#include "start/libraries_in_use.h"
#include "start/program_identity.h"
#include "ui/app_icons.h"
#include "ui/dialog_buttons.h"
#include "ui/help_topics.h"
#include "ui/help_window.h"
#include "ui/qt_text.h"

namespace k27305 {

CommonHelpAbout::CommonHelpAbout(QWidget* parent) : QDialog(parent), libraries_(new QTableWidget(this)) {
  setObjectName("CommonHelpAbout");
  setWindowTitle(tr("About K27305"));
  setWindowIcon(AppIcon("htessary"));

  auto* icon = new QLabel(this);
  icon->setPixmap(AppIcon("htessary").pixmap(64, 64));
  icon->setAlignment(Qt::AlignTop);
  const std::string build_tag(kBuildTag);
  auto* identity = new QLabel(this);
  identity->setObjectName("identity");
  identity->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Only the product description is HTML-escaped, because the label renders rich text. %4 appears
  // twice, so the build tag fills both the version line and the Application build number. The
  // seven arguments fill %1 to %7 in order.
  identity->setText(tr("<b>%1</b><br>%2 version %3 (Build %4)<br>Build numbers: %4 (Application), %5 (Type), "
                       "%6 (Platform)<br>Product ID: %7")
                        .arg(ToQString(kProductDescription).toHtmlEscaped(), ToQString(kProgramTitle),
                             ToQString(VersionText()), ToQString(build_tag), ToQString(kBuildTypeNumber),
                             ToQString(kBuildPlatformNumber), ToQString(kProductName)));
  auto* header = new QHBoxLayout;
  header->addWidget(icon);
  header->addWidget(identity, 1);

  // Qt comes first, with qVersion() giving the Qt version the program runs against.
  std::vector<LibraryInUse> libraries = {{"Qt", qVersion(), "GNU LGPL 3.0", "the windows of the program"}};
  // The returned vector is a temporary kept alive for the whole loop, so its elements can be moved
  // out one by one.
  for (LibraryInUse& library : CoreLibrariesInUse()) libraries.push_back(std::move(library));
  libraries_->setObjectName("libraries");
  libraries_->setColumnCount(4);
  libraries_->setHorizontalHeaderLabels({tr("Library"), tr("Version"), tr("Licence"), tr("Used for")});
  libraries_->setRowCount(static_cast<int>(libraries.size()));
  for (int row = 0; row < static_cast<int>(libraries.size()); ++row) {
    const LibraryInUse& library = libraries[static_cast<std::size_t>(row)];
    // Pointers are kept in column order, so columns 0 to 3 get name, version, licence and purpose,
    // matching the header labels set above.
    const std::string* texts[] = {&library.name, &library.version, &library.licence, &library.purpose};
    for (int column = 0; column < 4; ++column) {
      libraries_->setItem(row, column, new QTableWidgetItem(ToQString(*texts[column])));
    }
  }
  libraries_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  libraries_->setSelectionMode(QAbstractItemView::NoSelection);
  libraries_->verticalHeader()->hide();
  libraries_->horizontalHeader()->setStretchLastSection(true);
  libraries_->resizeColumnsToContents();
  libraries_->setFocusPolicy(Qt::NoFocus);
  libraries_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The height is the header's height plus the sum of all row heights plus the frame at top and
  // bottom. With the scroll bar off this shows every row. It must come after the rows are filled,
  // or the length would not cover them all.
  libraries_->setFixedHeight(libraries_->horizontalHeader()->sizeHint().height() +
                             libraries_->verticalHeader()->length() + 2 * libraries_->frameWidth());

  // Any key other than "help" accepts the dialog, so OK closes it and Help opens the about topic
  // without closing.
  QDialogButtonBox* buttons =
      KeyButtonRow(this,
                   {{"close", tr("&OK"), QDialogButtonBox::AcceptRole, tr("Close (Enter)"), true},
                    {"help", tr("&Help"), QDialogButtonBox::HelpRole, tr("About this program (F1)")}},
                   [this](const QString& key) {
                     if (key == "help") {
                       ShowHelpTopic(this, kHelpAbout);
                     } else {
                       accept();
                     }
                   });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(header);
  layout->addWidget(new QLabel(tr("Built with:"), this));
  layout->addWidget(libraries_);
  layout->addWidget(buttons);
  // The width is fixed at 660 and the height is taken from sizeHint after the layout is complete,
  // so the table's fixed height is counted.
  resize(660, sizeHint().height());
}

}  // namespace k27305
