// The real program: it starts, refuses a second copy, and ends on a termination signal writing
// qbs.cfg like a normal exit.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <csignal>
#include <filesystem>

#include "support/TempDir.h"

namespace qb {
namespace {

QString programPath() {
  return QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../src/ui/qbs"))
      .absoluteFilePath();
}

TEST(ProgramRun, SecondCopyIsRefusedAndTheFirstEndsCleanly) {
  if (!QFileInfo::exists(programPath())) GTEST_SKIP() << "qbs is not built: " << programPath().toStdString();
  test::TempDir run;
  test::TempDir runtime;
  // A runtime folder must belong to the user alone, or it is not used.
  std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path().string()));

  QProcess first;
  first.setProcessEnvironment(env);
  first.setWorkingDirectory(QString::fromStdString(run.path().string()));
  first.start(programPath(), {});
  ASSERT_TRUE(first.waitForStarted(5000));
  const QString lock = QString::fromStdString(runtime.file("quillbase.lock"));
  for (int i = 0; i < 100 && !QFileInfo::exists(lock); ++i) QTest::qWait(50);
  ASSERT_TRUE(QFileInfo::exists(lock));
  QTest::qWait(300);  // the frame is up

  QProcess second;
  second.setProcessEnvironment(env);
  second.setWorkingDirectory(QString::fromStdString(run.path().string()));
  second.start(programPath(), {});
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(second.readAllStandardError().contains("Quillbase is already running!"));
  EXPECT_EQ(first.state(), QProcess::Running);

  ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
  ASSERT_TRUE(first.waitForFinished(10000));
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0);
  // No qbs.cfg before: defaults, so the file status is kept: settings and the main window.
  EXPECT_EQ(QFileInfo(QString::fromStdString(run.file("qbs.cfg"))).size(), 508 + 89);
  EXPECT_FALSE(QFileInfo::exists(lock));
}

}  // namespace
}  // namespace qb
