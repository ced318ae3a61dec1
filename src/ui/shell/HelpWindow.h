#pragma once

#include <QWidget>

class QTextBrowser;
class QPushButton;

namespace qb::ui {

// The program's help viewer: a window over the help topics compiled into the program
// (qrc:/help/<number>.html), addressed by the same numbers as the menus and dialogs use, with a
// topic index and a page on using help.
class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Shows the list of topics.
  void showIndex();
  // Shows topic `topic`; a number without a topic shows a short note and the way to the index.
  void showTopic(int topic);
  // Shows the page on using help.
  void showHelpOnHelp();

  // The topic shown: its number, 0 for the index, -1 for the page on using help or a missing topic.
  int currentTopic() const;
  QTextBrowser* browser() const { return m_browser; }

  // Whether the program has a topic of this number.
  static bool hasTopic(int topic);

  // The program's one help viewer, made on first use. Dialogs open their topic with
  // HelpWindow::shared()->showTopic(dialogHelpTopic("SETUP")).
  static HelpWindow* shared();
  // Whether the shared viewer exists (without making it).
  static HelpWindow* sharedIfOpen();
  // Closes and deletes the shared viewer (program end).
  static void quit();

 private:
  void showSource(const QString& url);
  void present();

  QTextBrowser* m_browser;
  QPushButton* m_back;
  QPushButton* m_forward;
};

}  // namespace qb::ui
