/*
 * Runs a long job in the user-interface thread behind a modal dialog and keeps that dialog alive
 * by pumping events from the job's own calls. Showing the dialog queues startJob(), which calls
 * the job and ends the dialog with its result. While the job runs, Cancel, Esc and closing the
 * window just set m_cancelWanted, which the job collects through cancelRequested(). For screen
 * output the same dialog paints pages of text and pauses in a nested event loop, and a non-null
 * m_waitLoop tells the input handlers that such a pause is on.
 */
#include "ui/shell/ProgressDialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "ui/shell/DialogRunner.h"
#include "ui/shell/UiPrompter.h"

namespace qb::ui {

namespace {

const QColor kDarkBlue(0, 0, 127);

// Pumping the event queue costs a system call; a job may step millions of times, so the queue
// is looked at no more often than this. A person cannot tell the difference.
constexpr qint64 kPumpIntervalMs = 10;

// How long an unattended run (tests) waits for a key at a screen pause before going on.
constexpr int kUnattendedWaitMs = 10000;

}  // namespace

// --- ProgressBar ---------------------------------------------------------------------------

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("id105"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressBar::setPercent(int percent) {
  percent = std::clamp(percent, 0, 100);
  if (percent == m_percent) return;
  m_percent = percent;
  update();
}

// At the width of 320 a unit is 3 pixels, so 4 * 3 covers the two margins of 2 units each.
QSize ProgressBar::sizeHint() const { return {320, fontMetrics().height() + 4 * 3 + 6}; }

// A width of 320 gives a unit of 3 and a bar from x 10 to 309, exactly 300 pixels, so each percent
// is a whole unit. The corner points are inclusive, hence the - 1. Below a width of 100 the unit
// is 0 and the bar has no width.
QRect ProgressBar::barRect(const QSize& size) {
  const int w = size.width();
  const int u = w / 100;
  int top = 2 * u;
  int bottom = size.height() - 2 * u;
  // In a control too low for the margins the bar takes the full height.
  if (bottom - top < 2) {
    top = 0;
    bottom = size.height();
  }
  return QRect(QPoint(w / 2 - 50 * u, top), QPoint(w / 2 + 50 * u - 1, bottom - 1));
}

void ProgressBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect bar = barRect(size());
  const int u = width() / 100;
  // With a unit of 3, 45 percent fills 135 pixels. At 100 percent the fill ends at the bar's right
  // edge and the rest is empty.
  const QRect filled(bar.left(), bar.top(), m_percent * u, bar.height());
  const QRect rest(QPoint(filled.left() + filled.width(), bar.top()), bar.bottomRight());
  painter.setPen(palette().color(QPalette::Mid));
  // The outline lies one pixel outside the bar, so the fills below do not cover it.
  painter.drawRect(bar.adjusted(-1, -1, 0, 0));
  painter.fillRect(filled, kDarkBlue);
  painter.fillRect(rest, Qt::white);

  const QString text = ProgressDialog::percentText(m_percent);
  // The same text is drawn twice in the same place, clipped to one part each time, so even a
  // single digit can be split between the two colours.
  painter.setClipRect(filled);
  painter.setPen(Qt::white);
  painter.drawText(rect(), Qt::AlignCenter, text);
  painter.setClipRect(rest);
  painter.setPen(kDarkBlue);
  painter.drawText(rect(), Qt::AlignCenter, text);
}

// --- ProgressDialog ------------------------------------------------------------------------

ProgressDialog::ProgressDialog(const QString& title, Job job, QWidget* parent)
    : QDialog(parent), m_job(std::move(job)) {
  setObjectName(QStringLiteral("PROCESS"));
  setWindowTitle(title);
  setModal(true);
  DialogRunner::setEndsItself(this);

  m_detailLabel = new QLabel(this);
  m_detailLabel->setObjectName(QStringLiteral("id101"));
  m_detailLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_detailText = new QLabel(this);
  m_detailText->setObjectName(QStringLiteral("id102"));
  m_elapsedLabel = new QLabel(QStringLiteral("Elapsed time:"), this);
  m_elapsedLabel->setObjectName(QStringLiteral("id103"));
  m_elapsedLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_elapsedText = new QLabel(elapsedText(0), this);
  m_elapsedText->setObjectName(QStringLiteral("id104"));
  m_bar = new ProgressBar(this);
  m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
  m_cancel->setObjectName(QStringLiteral("id2"));
  // Enter must not stop a job: only a click on Cancel and Esc do.
  m_cancel->setAutoDefault(false);
  // Without a cursor of its own the button would inherit the wait cursor that startJob() sets on
  // the dialog.
  m_cancel->setCursor(Qt::ArrowCursor);
  connect(m_cancel, &QPushButton::clicked, this, &ProgressDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(m_detailLabel, 0, 0);
  grid->addWidget(m_detailText, 0, 1);
  grid->addWidget(m_elapsedLabel, 1, 0);
  grid->addWidget(m_elapsedText, 1, 1);
  grid->addWidget(m_bar, 2, 0, 1, 2);
  grid->addWidget(m_cancel, 3, 0, 1, 2, Qt::AlignHCenter);
  grid->setColumnStretch(1, 1);
  setMinimumWidth(380);

  m_timer.setInterval(1000);
  connect(&m_timer, &QTimer::timeout, this, &ProgressDialog::tick);
}

ProgressDialog::~ProgressDialog() = default;

// The dialog lives on this call's stack, so a job must not keep its host reference after it
// returns.
int ProgressDialog::runJob(const QString& title, Job job, QWidget* parent,
                           const std::function<void(ProgressDialog&)>& prepare) {
  ProgressDialog dialog(title, std::move(job), parent);
  if (prepare) prepare(dialog);
  const int result = DialogRunner::run(&dialog);
  return result == static_cast<int>(qb::JobResult::Completed) ? static_cast<int>(qb::JobResult::Completed)
                                                              : static_cast<int>(qb::JobResult::Cancelled);
}

// Capturing `opening` by reference is enough, because `prepare` is called before this function
// returns.
int ProgressDialog::runJob(const JobOpening& opening, const QString& title, Job job, QWidget* parent) {
  return runJob(title, std::move(job), parent,
                [&opening](ProgressDialog& dialog) { dialog.prepare(opening); });
}

void ProgressDialog::prepare(const JobOpening& opening) {
  constexpr int kScreenDestination = 104;
  constexpr int kCommaDelimited = 3;
  switch (opening.kind) {
    case JobKind::Reindex:
      if (opening.param2 > opening.param1) setDetailLine(QStringLiteral("Index:"), opening.firstIndexName);
      break;
    case JobKind::Printing:
      if (opening.param2 > 1) {
        setDetailLine(QStringLiteral("Copy:"), QStringLiteral("1 of %1").arg(opening.param2));
      }
      // conditions x 100 + destination, the destination being 102 to 104: its last two digits.
      if (100 + opening.param1 % 100 == kScreenDestination) setScreenOutput();
      break;
    case JobKind::Import:
      if (opening.param1 == kCommaDelimited) {
        setDetailLine(QStringLiteral("Transferred:"), QStringLiteral("0"));
        // Without a known length there is no percentage; the count reaches the text through
        // setDetail().
        m_bar->hide();
      }
      break;
    default:
      break;
  }
}

void ProgressDialog::setDetailLine(const QString& label, const QString& text) {
  m_detailLabel->setText(label);
  m_detailText->setText(text);
}

// May be called again for a further phase of a job: the bar starts over while the elapsed time
// runs on.
void ProgressDialog::setTotalSteps(long total) {
  m_total = total;
  m_percent = 0;
  m_bar->setPercent(0);
}

// Rounds down, so 199 of 200 steps show 99 percent. The product is formed in long long because
// 30,000,000 * 100 exceeds a 32-bit long. Events are pumped even without a total, which keeps such
// a job responsive.
void ProgressDialog::stepProgress(long done) {
  if (m_total > 0) {
    const int percent = static_cast<int>(
        std::clamp(static_cast<long long>(done) * 100 / static_cast<long long>(m_total), 0LL, 100LL));
    if (percent != m_percent) {
      m_percent = percent;
      m_bar->setPercent(percent);
    }
  }
  pumpEvents();
}

// A text containing ": " replaces the label as well: "Index: NAME" gives the label "Index:" and
// the text "NAME". Without that separator the label stays as it was.
void ProgressDialog::setDetail(const std::string& text) {
  const QString detail = fromStoredText(text);
  const qsizetype colon = detail.indexOf(QStringLiteral(": "));
  if (colon < 0) {
    m_detailText->setText(detail);
    return;
  }
  setDetailLine(detail.left(colon + 1), detail.mid(colon + 2));
}

// Reading the request clears it, so a job that decides to go on is not asked again until the
// person cancels once more. Pumping first lets a click still in the queue count.
bool ProgressDialog::cancelRequested() {
  pumpEvents();
  const bool wanted = m_cancelWanted;
  m_cancelWanted = false;
  return wanted;
}

// 3725 seconds give "1:02:05"; a negative value is shown as zero.
QString ProgressDialog::elapsedText(int seconds) {
  seconds = std::max(seconds, 0);
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600)
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString ProgressDialog::percentText(int percent) {
  return QStringLiteral("%1%").arg(std::clamp(percent, 0, 100), 3);
}

// A running job still uses this dialog as its host, so the dialog stays open and the request is
// just recorded. With no job running it ends at once.
void ProgressDialog::reject() {
  if (m_waitLoop) return;  // a key at a screen pause only continues the output
  if (m_jobRunning) {
    m_cancelWanted = true;
    return;
  }
  done(static_cast<int>(qb::JobResult::Cancelled));
}

// Both ways out, the job's end and an early Cancel, pass through here, so the timer is stopped in
// one place.
void ProgressDialog::done(int result) {
  m_timer.stop();
  QDialog::done(result);
}

void ProgressDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (m_jobStarted) return;
  m_timer.start();
  // The zero timer lets the show finish before the job occupies the thread. A show event may come
  // again, hence the check above and the one in startJob().
  QTimer::singleShot(0, this, &ProgressDialog::startJob);
}

void ProgressDialog::startJob() {
  // A dialog cancelled before the timer fired is no longer visible, and its job must not run.
  if (m_jobStarted || !isVisible()) return;
  m_jobStarted = true;
  m_jobRunning = true;
  setCursor(Qt::WaitCursor);
  // The job pumps events, and one of them may delete the dialog. After the job returns no member
  // may be touched until this pointer has been checked.
  QPointer<ProgressDialog> self(this);
  const qb::JobResult result = m_job ? m_job(*this) : qb::JobResult::Cancelled;
  if (!self) return;
  // From here on reject() and closeEvent() no longer hold the dialog open.
  m_jobRunning = false;
  unsetCursor();
  done(static_cast<int>(result));
}

// Counts timer ticks, not clock time. Ticks arrive while events are pumped and missed ones are not
// made up, so a job has to report at least once a second for the count to keep pace.
void ProgressDialog::tick() {
  if (!m_jobStarted) return;
  ++m_elapsedSeconds;
  m_elapsedText->setText(elapsedText(m_elapsedSeconds));
}

// The first call finds the timer invalid and pumps at once. Slots and event handlers of this
// dialog run inside this call, in the middle of the job, which is why they set flags and leave the
// job's state alone.
void ProgressDialog::pumpEvents() {
  if (m_sincePump.isValid() && m_sincePump.elapsed() < kPumpIntervalMs) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  m_sincePump.restart();
}

void ProgressDialog::closeEvent(QCloseEvent* event) {
  if (m_jobRunning) {
    m_cancelWanted = true;
    // Ends a pause as well, so that the job gets control back and can find the request.
    if (m_waitLoop) m_waitLoop->quit();
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// During a pause the key is consumed here, so Esc then continues the output and does not request
// cancelling.
void ProgressDialog::keyPressEvent(QKeyEvent* event) {
  if (m_waitLoop) {
    m_waitLoop->quit();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void ProgressDialog::mousePressEvent(QMouseEvent* event) {
  if (m_waitLoop && event->button() == Qt::LeftButton) m_waitLoop->quit();
  event->accept();
}

// --- Printing to the screen ----------------------------------------------------------------

void ProgressDialog::setScreenOutput() {
  m_screen = true;
  for (QWidget* w : {static_cast<QWidget*>(m_detailLabel), static_cast<QWidget*>(m_detailText),
                     static_cast<QWidget*>(m_elapsedLabel), static_cast<QWidget*>(m_elapsedText),
                     static_cast<QWidget*>(m_bar), static_cast<QWidget*>(m_cancel)}) {
    w->hide();
  }
  // Lifts the minimum the constructor set for the ordinary layout.
  setMinimumWidth(0);
  // With the controls hidden, the page itself has to receive the keys.
  setFocusPolicy(Qt::StrongFocus);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  // screenColumns() and screenLinesPerPage() work from width() and height(), so the page gets the
  // screen's size here.
  if (QScreen* s = screen()) setGeometry(s->geometry());
  setWindowState(windowState() | Qt::WindowFullScreen);
}

QFont ProgressDialog::screenFont() const { return QFontDatabase::systemFont(QFontDatabase::FixedFont); }

// The strip below is measured in the dialog's own font, not in the fixed font of the page.
int ProgressDialog::screenTextBottom() const { return height() - fontMetrics().height() - 2; }

// The 2 columns taken off are the margins left and right: 800 pixels at 8 per character give 98
// columns.
int ProgressDialog::screenColumns() const {
  // Fractional advance: a rounded one would let a full line run past the right edge.
  const qreal advance = QFontMetricsF(screenFont()).horizontalAdvance(QLatin1Char('M'));
  return std::max(1, static_cast<int>(width() / std::max<qreal>(1, advance)) - 2);
}

// One line is given up because the text starts half a line down. With 580 pixels and a line height
// of 16 there are 35 lines, ending at 8 + 35 * 16 = 568.
int ProgressDialog::screenLinesPerPage() const {
  const QFontMetrics fm(screenFont());
  return std::max(1, screenTextBottom() / std::max(1, fm.height()) - 1);
}

// The line is added before the page is tested, so the line that fills the page is visible during
// the pause. The call does not return until the pause is over, which holds up the job.
void ProgressDialog::screenLine(const QString& line) {
  m_screenLines.append(line.left(screenColumns()));
  update();
  if (m_screenLines.size() < screenLinesPerPage()) return;
  waitForKeyOrClick(QStringLiteral("Press any key to continue"));
  m_screenLines.clear();
  m_screenStatus.clear();
  update();
}

void ProgressDialog::screenFinished() {
  // The output is complete, so there is nothing left to cancel.
  m_screenEscHint = false;
  waitForKeyOrClick(QStringLiteral("Printing completed - press any key to continue"));
}

// Blocks the caller in a nested event loop, so painting and input go on while the job waits
// further up the call stack.
void ProgressDialog::waitForKeyOrClick(const QString& status) {
  m_screenStatus = status;
  setFocus();
  update();
  QEventLoop loop;
  m_waitLoop = &loop;
  if (DialogRunner::unattended()) {
    // The loop is the timer's context object: when a key comes first, the loop is destroyed and
    // the pending call is dropped with it.
    QTimer::singleShot(kUnattendedWaitMs, &loop, [&loop, status] {
      qCritical("ProgressDialog: nobody pressed a key at \"%s\"", qPrintable(status));
      loop.quit();
    });
  }
  loop.exec();
  // The loop dies with this function, and a stale pointer would make the handlers call into it.
  m_waitLoop = nullptr;
}

void ProgressDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (!m_screen) return;
  QPainter painter(this);
  const QFont fixed = screenFont();
  const QFontMetrics fm(fixed);
  const int charWidth = fm.horizontalAdvance(QLatin1Char('M'));
  const int charHeight = fm.height();
  painter.setFont(fixed);
  painter.setPen(palette().color(QPalette::Text));
  for (int i = 0; i < m_screenLines.size(); ++i) {
    // drawText() takes the baseline: with a line height of 16 and an ascent of 12 the first line
    // is drawn at y 20, after half a line of margin.
    painter.drawText(charWidth, charHeight / 2 + charHeight * i + fm.ascent(), m_screenLines[i]);
  }

  const int stripTop = screenTextBottom();
  painter.drawLine(0, stripTop, width(), stripTop);
  // Back to the dialog's font, the one screenTextBottom() sized the strip for.
  painter.setFont(font());
  const QRect strip(charWidth, stripTop + 1, width() - 2 * charWidth, height() - stripTop - 1);
  if (m_screenEscHint) {
    painter.drawText(strip, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Press ESC to cancel"));
  }
  painter.drawText(strip, Qt::AlignLeft | Qt::AlignVCenter, m_screenStatus);
}

}  // namespace qb::ui
