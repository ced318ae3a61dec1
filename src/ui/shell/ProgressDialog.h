#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <string>

#include "core/host/JobHost.h"

class QEventLoop;
class QLabel;
class QPushButton;

namespace qb::ui {

class ProgressBar;

// The kinds of long job, by the numbers the program has always used for them.
enum class JobKind {
  Reindex = 0,
  GlobalUpdate = 1,
  RemoveRecords = 2,
  Import = 3,
  AddIn = 4,
  Export = 5,
  CopyOut = 6,
  Move = 7,
  Summary = 8,
  Redesign = 9,
  Printing = 10,
};

// What a job's caller knows when the dialog opens, and which decides its detail line:
// - Reindex: param1 and param2 are the first and last index numbers; when they differ the
//   line shows "Index:" and `firstIndexName` (the job names the next ones with setDetail);
// - Printing: param1 is conditions x 100 + destination (102 printer, 103 file, 104 screen;
//   so 104 and 204 both print to the screen), param2 the number of copies; more than one copy shows "Copy:"
//   "1 of " copies; the screen destination makes the dialog the full-screen page;
// - Import with param1 3 (a comma-delimited file, whose length is not known ahead) shows
//   "Transferred:" and the running count in place of the bar.
struct JobOpening {
  JobKind kind = JobKind::Reindex;
  int param1 = 0;
  int param2 = 0;
  QString firstIndexName;
};

// The dialog every long job runs in (resource PROCESS): the title as caption, a detail line
// (label 101, text 102), "Elapsed time:" (103) with h:mm:ss (104) on a one-second timer, the
// percentage bar (105) and Cancel (id2).
//
// The job runs in the user-interface thread, started once the dialog is shown; it reports
// through the JobHost operations, and cancelRequested() pumps the event queue so the dialog
// keeps painting, counting seconds and hearing Cancel and Esc. A request to cancel is only
// noted: the job asks its own question (through the Prompter) and decides. Closing the window
// counts as such a request too. Before the job has started, Cancel ends the dialog with 2.
//
// For printing to the screen the dialog becomes a full-screen page (setScreenOutput): the
// controls are hidden and the print run writes its lines with screenLine().
class ProgressDialog : public QDialog, public qb::JobHost {
  Q_OBJECT

 public:
  // The job: runs once and returns its result, which becomes the dialog's result.
  using Job = std::function<qb::JobResult(ProgressDialog& host)>;

  ProgressDialog(const QString& title, Job job, QWidget* parent = nullptr);
  ~ProgressDialog() override;

  // Runs `job` in a ProgressDialog through the DialogRunner: 1 when it completed, 2 when it
  // was cancelled, failed, or the dialog could not be shown. `prepare`, when given, sets up the
  // dialog before it is shown (detail line, screen output).
  static int runJob(const QString& title, Job job, QWidget* parent = nullptr,
                    const std::function<void(ProgressDialog&)>& prepare = {});

  // runJob for a kind of job: the dialog is prepared as `opening` says before it is shown.
  static int runJob(const JobOpening& opening, const QString& title, Job job, QWidget* parent = nullptr);
  // Sets up the detail line and the screen output as `opening` says; before showing.
  void prepare(const JobOpening& opening);

  // The detail line: the label on the left (right-aligned, "Index:", "Copy:", "Transferred:")
  // and the text beside it. JobHost::setDetail changes the text alone.
  void setDetailLine(const QString& label, const QString& text);

  // qb::JobHost
  // `total` of 0 or less shows nothing more than the empty bar and never divides.
  void setTotalSteps(long total) override;
  // `done` counts completed steps; the bar is redrawn when the whole percentage changes.
  void stepProgress(long done) override;
  void setDetail(const std::string& text) override;
  bool cancelRequested() override;

  // What is shown, for callers and tests.
  int percent() const { return m_percent; }
  long total() const { return m_total; }
  int elapsedSeconds() const { return m_elapsedSeconds; }
  bool jobStarted() const { return m_jobStarted; }

  // The elapsed time as shown: hours (not limited to 24), minutes and seconds, "0:00:00".
  static QString elapsedText(int seconds);
  // The bar's text: the percentage (at most 100) right-aligned in three characters, then "%".
  static QString percentText(int percent);

  // --- Printing to the screen ------------------------------------------------------------
  // Makes the dialog a full-screen page: controls 101 to 105 and Cancel are hidden and the
  // status strip ("Press ESC to cancel") is drawn at the bottom. Call before the dialog is
  // shown. Esc still requests cancelling.
  void setScreenOutput();
  bool screenOutput() const { return m_screen; }
  // Characters per line and lines per screen page, from the fixed font and the page size.
  int screenColumns() const;
  int screenLinesPerPage() const;
  // Draws one line below the previous ones (cut to screenColumns()). When the page is full
  // the run pauses with "Press any key to continue" until a key or a left click, then the
  // page is cleared and the next line goes at the top.
  void screenLine(const QString& line);
  // Ends screen output: "Printing completed - press any key to continue", then waits.
  void screenFinished();
  // The lines of the page now shown, and the status strip's left text.
  QStringList screenPageLines() const { return m_screenLines; }
  QString screenStatus() const { return m_screenStatus; }

 public slots:
  void reject() override;
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void startJob();
  void tick();
  void pumpEvents();
  void waitForKeyOrClick(const QString& status);
  QFont screenFont() const;
  int screenTextBottom() const;

  Job m_job;
  QLabel* m_detailLabel = nullptr;
  QLabel* m_detailText = nullptr;
  QLabel* m_elapsedLabel = nullptr;
  QLabel* m_elapsedText = nullptr;
  ProgressBar* m_bar = nullptr;
  QPushButton* m_cancel = nullptr;
  QTimer m_timer;
  QElapsedTimer m_sincePump;

  long m_total = 0;
  int m_percent = 0;
  int m_elapsedSeconds = 0;
  bool m_jobStarted = false;
  bool m_jobRunning = false;
  bool m_cancelWanted = false;

  bool m_screen = false;
  QStringList m_screenLines;
  QString m_screenStatus;
  bool m_screenEscHint = true;  // "Press ESC to cancel" until the output is complete
  QEventLoop* m_waitLoop = nullptr;
};

// Control 105: the two-coloured percentage bar. The filled part (dark blue) shows the text in
// white, the rest (white) shows it in dark blue; the text changes colour where the fill ends.
class ProgressBar : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressBar(QWidget* parent = nullptr);
  void setPercent(int percent);
  int percent() const { return m_percent; }
  QSize sizeHint() const override;

  // Where the bar lies in a control of `size`: it spans 100 units of width div 100, centred,
  // and keeps 2 of those units from the top and the bottom.
  static QRect barRect(const QSize& size);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int m_percent = 0;
};

}  // namespace qb::ui
