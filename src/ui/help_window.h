#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <string_view>

class QTextBrowser;
class QAction;

namespace k27305 {

// The program's help window: a browser over the help pages with links between topics, back and forward.
// One per top-level window that asked for help; it lives as long as that window.
class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* owner);

  // Shows a page file of the help folder.
  void ShowPage(const QString& path);
  QTextBrowser* Browser() const { return browser_; }
  QString CurrentPage() const;

 private:
  QTextBrowser* browser_;
  QAction* back_;
  QAction* forward_;
};

// The page of a topic: the help folder set at start, else the "help" folder beside the executable (a program
// folder set by K27305_HOME holds no help pages of its own). None when neither holds it.
std::optional<QString> HelpPagePath(std::string_view topic);

// Shows a help topic in the help window of `owner`'s top-level window; "Unable to display help" when the
// topic has no page. Answers whether the page is shown.
bool ShowHelpTopic(QWidget* owner, std::string_view topic);

}  // namespace k27305
