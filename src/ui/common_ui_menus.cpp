// The menu bar, toolbar and status bar of the main window.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>

#include "ui/app_icons.h"
#include "ui/common_ui.h"
#include "ui/help_topics.h"
#include "ui/help_window.h"

namespace k27305 {
namespace {

// The menu and the action that opens it from the bar both get the name, so a search by object name
// finds either.
QMenu* AddMenu(QMenuBar* bar, const QString& caption, const char* name) {
  QMenu* menu = bar->addMenu(caption);
  menu->setObjectName(name);
  menu->menuAction()->setObjectName(name);
  return menu;
}

// Same naming as AddMenu, for a submenu inside another menu.
QMenu* AddSubMenu(QMenu* parent, const QString& caption, const char* name) {
  QMenu* menu = parent->addMenu(caption);
  menu->setObjectName(name);
  menu->menuAction()->setObjectName(name);
  return menu;
}

}  // namespace

// The slot must take no arguments; the import commands go through the Real and Test wrappers to
// fit this.
QAction* CommonUI::AddItem(QMenu* menu, const QString& caption, const char* name, void (CommonUI::*slot)()) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  connect(action, &QAction::triggered, this, slot);
  return action;
}

QAction* CommonUI::AddHelpItem(QMenu* menu, const QString& caption, const char* name,
                               std::string_view topic) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  // The lambda keeps the string_view, so topic must point to storage that lives as long as the
  // action, such as the help topic constants.
  connect(action, &QAction::triggered, this, [this, topic] { ShowHelpTopic(this, topic); });
  return action;
}

// Separators are actions too; naming them lets each be found by name like the items.
void CommonUI::AddSeparator(QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(name); }

void CommonUI::BuildMenus() {
  QMenuBar* bar = menuBar();

  QMenu* file = AddMenu(bar, tr("&File"), "mnuFile");
  // A status tip shows as a temporary message in the status bar while the item is hovered.
  AddItem(file, tr("Import &All"), "mnuFileImportAll", &CommonUI::ImportAllReal)
      ->setStatusTip(tr("Import every variable linked to this interface's collector"));
  AddItem(file, tr("Import For Selected &Variables"), "mnuFileImportVariables", &CommonUI::ImportSelectedReal)
      ->setStatusTip(tr("Pick the variables to import from a list"));
  AddItem(file, tr("&Stop Import"), "mnuFileStop", &CommonUI::RequestStop)
      ->setStatusTip(tr("Stop the running import after its current write"));
  AddSeparator(file, "mnuSper12e");
  // Exit closes the window, so the same closeEvent runs as for the title-bar close button.
  AddItem(file, tr("E&xit"), "mnuExit", &CommonUI::Exit)->setStatusTip(tr("End the program without saving"));

  QMenu* configuration = AddMenu(bar, tr("&Configuration"), "mnuConfiguration");
  AddItem(configuration, tr("&Connection to Corvane Tessary"), "mnuCorvaneSettings",
          &CommonUI::OpenConnectionSettings);
  AddItem(configuration, tr("Co&llector Configuration"), "mnuCollector",
          &CommonUI::OpenCollectorConfiguration);
  AddItem(configuration, tr("&Source Configuration"), "mnuSourceSettings", &CommonUI::OpenSourceSettings);
  AddItem(configuration, tr("Automated &Import Configuration"), "mnuNtConfig",
          &CommonUI::OpenScheduleSettings);
  AddItem(configuration, tr("&Advanced Configuration"), "mnuCorvaneOptions", &CommonUI::OpenAdvancedSettings);
  AddSeparator(configuration, "mnuPlace");
  AddItem(configuration, tr("Sa&ve All Configuration"), "mnuSaveConfig", &CommonUI::SaveAllConfiguration);

  QMenu* automated = AddMenu(bar, tr("&Automated Import"), "mnuNTmain");
  AddItem(automated, tr("&Activity Log View"), "mnuNTActLog", &CommonUI::OpenActivityLogView);
  AddItem(automated, tr("&Status And Control"), "mnuNTstatus", &CommonUI::OpenServiceControl);
  AddItem(automated, tr("&Last Run Dates"), "mnuLastRun", &CommonUI::OpenLastRunDates);

  QMenu* test = AddMenu(bar, tr("&Test"), "mnuTest");
  AddItem(test, tr("&Source Read Test"), "mnuTestSource", &CommonUI::OpenSourceReadTest);
  AddSeparator(test, "mnuSep1");
  AddItem(test, tr("Test Connection to Corvane Tessary"), "mnuTestCorvaneTessaryCnn",
          &CommonUI::TestConnection);
  AddItem(test, tr("Test Import All"), "mnuTestImportAll", &CommonUI::ImportAllTest);
  AddItem(test, tr("Test Import For Selected &Variables"), "mnuTestSelectedVars",
          &CommonUI::ImportSelectedTest);

  QMenu* utilities = AddMenu(bar, tr("&Utilities"), "mnuUtilities");
  AddItem(utilities, tr("Upload definition file to Corvane Tessary"), "mnuUploadDef",
          &CommonUI::UploadDefinition);

  QMenu* support = AddMenu(bar, tr("&Support"), "mnuSupport");
  AddItem(support, tr("&Release Notes on the Web"), "mnuSupReleaseNotes", &CommonUI::OpenReleaseNotes);
  AddItem(support, tr("Check for &Updates"), "mnuSupUpdates", &CommonUI::OpenUpdates);

  QMenu* help = AddMenu(bar, tr("&Help"), "mnuHelp");
  // The platform's standard help-contents shortcut opens the contents from anywhere in the window.
  AddHelpItem(help, tr("&Contents"), "mnuContent", kHelpContents)->setShortcut(QKeySequence::HelpContents);
  // Chapters holds a further Release Notes submenu, three levels below the menu bar.
  QMenu* chapters = AddSubMenu(help, tr("Cha&pters"), "mnuChapters");
  AddHelpItem(chapters, tr("Step-by-step Configuration Instructions"), "mnuStepbyStep", kHelpStepByStep);
  AddHelpItem(chapters, tr("Introduction"), "mnuChapIntro", kHelpIntroduction);
  AddHelpItem(chapters, tr("How To's"), "mnuHelpHowTo", kHelpHowTo);
  AddHelpItem(chapters, tr("Main Menu"), "mnuHelpMain", kHelpMainMenu);
  QMenu* release_notes = AddSubMenu(chapters, tr("Release Notes"), "mnuHelpRN");
  AddHelpItem(release_notes, tr("Interface"), "mnuHelpRNInterface", kHelpReleaseNotesInterface);
  AddHelpItem(release_notes, tr("Type"), "mnuHelpRNType", kHelpReleaseNotesType);
  AddHelpItem(release_notes, tr("Platform"), "mnuHelpRNPlatform", kHelpReleaseNotesPlatform);
  AddHelpItem(chapters, tr("Interface Specific Topics"), "mnuChapInterTopics", kHelpInterfaceTopics);
  AddSeparator(help, "mnuHelpsp3");
  AddItem(help, tr("&About"), "mnuAbout", &CommonUI::ShowAbout);
}

void CommonUI::BuildToolBar() {
  my_tool_bar_ = addToolBar(tr("Commands"));
  my_tool_bar_->setObjectName("myToolBar");
  // Fixed in place, with each caption shown under its icon.
  my_tool_bar_->setMovable(false);
  my_tool_bar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  struct Button {
    const char* key;
    QString caption;
    QString tooltip;
  };
  // Each key names the button's icon, its object name and the value DispatchToolbarKey receives.
  const Button buttons[] = {
      {"wizard", tr("Import All"), tr("Import every variable linked to the collector")},
      {"selectvar", tr("Import For Vars"), tr("Pick the variables to import from a list")},
      {"stop", tr("Stop"), tr("Stop the running import after its current write")},
      {"setup", tr("Activity Log"), tr("Follow the activity of the automated import")},
      {"help", tr("Help"), tr("The contents of the help (F1)")},
      {"htessary", tr("About"), tr("Version and libraries of this program")},
      {"exit", tr("Exit"), tr("End the program without saving")},
  };
  for (const Button& button : buttons) {
    QAction* action = my_tool_bar_->addAction(AppIcon(button.key), button.caption);
    action->setObjectName(button.key);
    action->setToolTip(button.tooltip);
    // Copied into a QString so the lambda owns it after the buttons array goes out of scope.
    const QString key = button.key;
    connect(action, &QAction::triggered, this, [this, key] { DispatchToolbarKey(key); });
  }
}

void CommonUI::BuildStatusBar() {
  statusBar()->setObjectName("StatusBar1");
  status_panel_ = new QLabel(this);
  status_panel_->setObjectName("StatusBar1Panel1");
  status_panel_->setMinimumWidth(200);
  status_panel_->setToolTip(tr("The activity line clicked last"));
  // Stretch 1 lets the panel take the spare width at the left.
  statusBar()->addWidget(status_panel_, 1);
  progress_text_ = new QLabel(this);
  progress_text_->setObjectName("ProgressText");
  progress_bar_ = new QProgressBar(this);
  progress_bar_->setObjectName("ProgressBar");
  progress_bar_->setMaximumWidth(260);
  progress_bar_->setMinimumWidth(180);
  progress_bar_->setToolTip(tr("Records of the current facility handled, of those read from the source"));
  // Permanent widgets sit at the right and stay visible while a temporary status message covers
  // the normal ones.
  statusBar()->addPermanentWidget(progress_text_);
  statusBar()->addPermanentWidget(progress_bar_);
  // Both start hidden.
  progress_text_->hide();
  progress_bar_->hide();
}

}  // namespace k27305
