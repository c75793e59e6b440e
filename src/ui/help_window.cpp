/*
 * Shows help pages in their own top-level window, owned by the window that asked. Toolbar actions
 * drive a QTextBrowser, whose history signals switch Back and Forward on and off and whose page
 * title names the window. HelpPagePath looks for topic.html in the help folder set at start, then
 * in the help folder beside the executable. ShowHelpTopic reuses the help window directly owned by
 * the caller's top-level window and creates one on first use.
 */
#include "ui/help_window.h"

#include <QAction>
#include <QFileInfo>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "log/qen_msg_box_handler.h"
#include "start/help_file.h"
#include "start/program_paths.h"
#include "ui/app_icons.h"
#include "ui/help_topics.h"
#include "ui/qt_text.h"

namespace k27305 {
namespace {

// Adds a toolbar action with one of the style's standard icons; its object name is the key, so the
// action can be found by that name.
QAction* AddButton(QToolBar* bar, const QString& key, const QString& caption, QStyle::StandardPixmap pixmap,
                   const QString& tip) {
  QAction* action = bar->addAction(bar->style()->standardIcon(pixmap), caption);
  action->setObjectName(key);
  action->setToolTip(tip);
  return action;
}

std::string ExecutableHelpFolder() {
  const std::string executable = ExecutablePath();
  // An unknown executable path gives an empty folder, which HelpPagePath skips.
  if (executable.empty()) return {};
  return HelpFolderOf(std::filesystem::path(executable).parent_path().string());
}

}  // namespace

// The Qt::Window flag makes the help a separate window while the owner still destroys it.
HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window), browser_(new QTextBrowser(this)) {
  setObjectName("HelpWindow");
  setWindowTitle(tr("K27305 Help"));
  setWindowIcon(AppIcon("htessary"));
  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  back_ = AddButton(bar, "back", tr("&Back"), QStyle::SP_ArrowBack,
                    tr("The page shown before this one (Alt+Left)"));
  back_->setShortcut(QKeySequence::Back);
  forward_ = AddButton(bar, "forward", tr("&Forward"), QStyle::SP_ArrowForward,
                       tr("The page shown after this one (Alt+Right)"));
  forward_->setShortcut(QKeySequence::Forward);
  QAction* contents = AddButton(bar, "contents", tr("&Contents"), QStyle::SP_DirHomeIcon,
                                tr("The table of contents of the help"));
  QAction* close =
      AddButton(bar, "close", tr("C&lose"), QStyle::SP_DialogCloseButton, tr("Close the help (Esc)"));
  close->setShortcut(Qt::Key_Escape);

  browser_->setObjectName("HelpBrowser");
  browser_->setOpenExternalLinks(true);
  // Back and Forward start disabled; the browser's backwardAvailable and forwardAvailable signals
  // enable them once history exists.
  back_->setEnabled(false);
  forward_->setEnabled(false);
  connect(back_, &QAction::triggered, browser_, &QTextBrowser::backward);
  connect(forward_, &QAction::triggered, browser_, &QTextBrowser::forward);
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QAction::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QAction::setEnabled);
  connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
    // The page's own title, or the plain title when the page has none.
    const QString title = browser_->documentTitle();
    setWindowTitle(title.isEmpty() ? tr("K27305 Help") : tr("K27305 Help - %1").arg(title));
  });
  connect(contents, &QAction::triggered, this, [this] {
    if (const std::optional<QString> page = HelpPagePath(kHelpContents)) ShowPage(*page);
  });
  connect(close, &QAction::triggered, this, &QWidget::close);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(browser_);
  resize(760, 620);
}

void HelpWindow::ShowPage(const QString& path) { browser_->setSource(QUrl::fromLocalFile(path)); }

QString HelpWindow::CurrentPage() const { return browser_->source().toLocalFile(); }

std::optional<QString> HelpPagePath(std::string_view topic) {
  // The folder and the page name are joined without a separator, so each folder string must
  // already end with one; for example, the topic "about" is looked up as "about.html" in the first
  // folder, then the second.
  const std::string page = std::string(topic) + ".html";
  for (const std::string& folder : {HelpFile(), ExecutableHelpFolder()}) {
    if (folder.empty()) continue;
    const QFileInfo file(ToQString(folder + page));
    if (file.isFile()) return file.absoluteFilePath();
  }
  return std::nullopt;
}

bool ShowHelpTopic(QWidget* owner, std::string_view topic) {
  const std::optional<QString> page = HelpPagePath(topic);
  if (!page) {
    AppMsgBox().QenMsgBox("Unable to display help", kMbOk | kMbIconExclamation);
    return false;
  }
  QWidget* top = owner->window();
  // Only a help window directly owned by this top-level window is found, so each top-level window
  // gets its own.
  auto* help = top->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
  if (help == nullptr) help = new HelpWindow(top);
  help->ShowPage(*page);
  // Show, raise and activate bring an existing help window forward even when it was closed or
  // behind other windows.
  help->show();
  help->raise();
  help->activateWindow();
  return true;
}

}  // namespace k27305
