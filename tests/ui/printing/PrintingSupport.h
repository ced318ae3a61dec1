#pragma once

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "ui/shell/ProgressDialog.h"

namespace qb::test {

// The pages of a text the line printer wrote (each ended by a form feed), each as its lines.
inline std::vector<QStringList> textPages(const QString& text) {
  QStringList pages = text.split(QLatin1Char('\f'));
  if (!pages.isEmpty() && pages.last().isEmpty()) pages.removeLast();
  std::vector<QStringList> result;
  for (const QString& page : pages) {
    QStringList lines = page.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    result.push_back(lines);
  }
  return result;
}

// The advance of the fixed font at `points`, in points: the character pitch of the printer
// device's text when its font was not made smaller.
inline double fixedPitch(double points = 10) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(1000);
  return QFontMetricsF(font).horizontalAdvance(QLatin1Char('M')) * points / 1000;
}

// The pages of a PDF as `pdftotext -layout` reads them, columns counted at `pitch` points per
// character (its own guess of the pitch moves columns by one now and then); empty when it could
// not be read.
inline std::vector<QStringList> pdfPages(const QString& path, double pitch = fixedPitch()) {
  QProcess process;
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-fixed"),
                                              QString::number(pitch, 'f', 4), path, QStringLiteral("-")});
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
  return textPages(QString::fromUtf8(process.readAllStandardOutput()));
}

// What a page says, for comparing a PDF with the text the line printer writes: its printed
// lines in order without trailing blanks, moved left together by the indentation they share
// (pdftotext measures columns from the leftmost text, not from the paper's edge).
inline QStringList printedLines(const QStringList& page) {
  QStringList lines;
  for (const QString& line : page) {
    QString trimmed = line;
    while (!trimmed.isEmpty() && trimmed.back().isSpace()) trimmed.chop(1);
    if (!trimmed.isEmpty()) lines.append(trimmed);
  }
  qsizetype indent = -1;
  for (const QString& line : lines) {
    qsizetype n = 0;
    while (n < line.size() && line[n] == QLatin1Char(' ')) ++n;
    indent = indent < 0 ? n : std::min(indent, n);
  }
  for (QString& line : lines) line.remove(0, std::max<qsizetype>(indent, 0));
  return lines;
}

inline std::vector<QStringList> printedPages(const std::vector<QStringList>& pages) {
  std::vector<QStringList> result;
  for (const QStringList& page : pages) result.push_back(printedLines(page));
  return result;
}

// Presses a key on the full-screen progress dialog at every pause of screen output, noting the
// status and the lines shown at each.
class ScreenPauses : public QObject {
 public:
  struct Pause {
    QString status;
    QStringList lines;
  };
  std::vector<Pause> pauses;
  std::function<void(ui::ProgressDialog&)> atFirstPause;

  ScreenPauses() {
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
    m_timer.start();
  }

 private:
  void look() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<ui::ProgressDialog*>(w);
      if (!dialog || !dialog->isVisible() || !dialog->screenOutput()) continue;
      // A pause is new when its status or its lines differ from the one answered last: two
      // pauses may follow each other without this timer seeing the status cleared between.
      const Pause now{dialog->screenStatus(), dialog->screenPageLines()};
      if (now.status.isEmpty()) m_handled = {};
      if (now.status.isEmpty() || (now.status == m_handled.status && now.lines == m_handled.lines)) continue;
      m_handled = now;
      pauses.push_back(now);
      if (pauses.size() == 1 && atFirstPause) atFirstPause(*dialog);
      QTest::keyClick(dialog, Qt::Key_Space);
    }
  }
  QTimer m_timer;
  Pause m_handled;
};

// Keeps the printer profile of a test in a folder of its own.
inline void useSettingsFolder(const std::string& folder) {
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(folder));
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder));
  QSettings(QStringLiteral("Quillcor"), QStringLiteral("Quillbase")).clear();
}

}  // namespace qb::test
