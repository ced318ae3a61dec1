// The Database window on a Database of a million records, as a user meets it: opening the window
// and painting its first page, Page Down, Ctrl+End (the last page) and Down on the last row of a
// page (one row scrolled by moving pixels). Each step is the key (or the opening) and the paint
// it causes, measured in CPU time beside the 16 ms target, with the records and index pages read.
//
//   bench_window_bench [--keep FOLDER] [--records N]
//
// Runs under the offscreen platform unless QT_QPA_PLATFORM says otherwise. The Database is made
// with the engine in FOLDER (default: a temporary folder, removed at the end); with --keep it stays
// and a later run with the same count reuses it (the browse benchmark's folder serves as well).
#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <cstdlib>
#include <filesystem>

#include "BenchSupport.h"
#include "core/config/ConfigFile.h"
#include "core/config/ProgramSettings.h"
#include "ui/shell/AppFrame.h"
#include "ui/window/DatabaseWindow.h"

namespace {

constexpr double kTargetMs = 16.0;

struct Step {
  const char* name;
  double ms;
  Counts counts;
};

void key(QWidget* target, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, k, modifiers);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, k, modifiers);
  QApplication::sendEvent(target, &release);
}

// The paints a step caused, as the event loop would run them.
void paintNow() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  BenchOptions options;
  if (!parseBenchOptions(argc, argv, options)) return 2;
  const std::string& keep = options.keep;
  const long records = options.records;
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  const std::filesystem::path folder = benchFolder(options, "qb-window-bench");
  std::filesystem::create_directories(folder);
  const std::string dir = folder.string() + "/";

  QuietPrompter prompter;
  CountingFileSystem files;
  qb::Workspace ws(prompter, qb::Workspace::kPageSlots, files);
  if (!readyDatabase(ws, folder, records)) return 1;

  qb::ui::AppFrame frame;
  frame.setAccessLevel(qb::AccessLevel::Security);
  frame.resize(1000, 760);
  frame.show();
  paintNow();
  qb::ProgramSettings settings;

  std::vector<Step> steps;
  const auto measure = [&](const char* name, auto&& body) {
    const Counts before = files.counts;
    const double start = cpuMs();
    body();
    paintNow();
    steps.push_back(
        {name,
         cpuMs() - start,
         {files.counts.recordReads - before.recordReads, files.counts.pageReads - before.pageReads}});
  };

  qb::ui::DatabaseWindow* window = nullptr;
  measure("open the window + paint the first page", [&] {
    window = new qb::ui::DatabaseWindow(frame, ws, settings, QStringLiteral("Browse"), dir, "browse",
                                        qb::WindowState{});
    if (!window->opened()) return;
    QMdiSubWindow* sub = frame.addChild(window, QStringLiteral("Browse"));
    window->showAsSubWindow(sub);
    sub->setGeometry(0, 0, 980, 640);
  });
  if (!window || !window->opened()) {
    std::fprintf(stderr, "could not open the Database window\n");
    return 1;
  }
  QWidget* canvas = window->canvas();
  const int rows = window->rowsPerPage();
  measure("Page Down + paint", [&] { key(canvas, Qt::Key_PageDown); });
  measure("Ctrl+End (last page) + paint", [&] { key(canvas, Qt::Key_End, Qt::ControlModifier); });
  key(canvas, Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < 500; ++i) key(canvas, Qt::Key_PageDown);
  key(canvas, Qt::Key_Down, Qt::ControlModifier);  // the last row of the page
  paintNow();
  measure("Down on the last row (one-row scroll) + paint", [&] { key(canvas, Qt::Key_Down); });
  measure("100 x Down on the last row + paint", [&] {
    for (int i = 0; i < 100; ++i) {
      key(canvas, Qt::Key_Down);
      paintNow();
    }
  });

  std::printf("the Database window over %ld records, %d rows per page, %s platform\n", records, rows,
              qPrintable(QGuiApplication::platformName()));
  std::printf("  %-46s %10s %8s %12s %12s\n", "step", "CPU ms", "target", "records read", "index reads");
  bool above = false;
  for (const Step& s : steps) {
    const bool repeated = s.name[0] == '1';
    std::printf("  %-46s %10.3f %8s %12llu %12llu\n", s.name, s.ms, repeated ? "16/each" : "16",
                static_cast<unsigned long long>(s.counts.recordReads),
                static_cast<unsigned long long>(s.counts.pageReads));
    if (!repeated && s.ms > kTargetMs) {
      std::printf("    ABOVE TARGET\n");
      above = true;
    }
  }
  delete window->parentWidget();
  paintNow();
  if (keep.empty()) std::filesystem::remove_all(folder);
  return above ? 1 : 0;
}
