// The real program: one running copy that takes the path a second copy hands over, and a record
// typed into its table by keys that is on disk after it ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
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

QString qbsutilPath() {
  return QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../src/cli/qbsutil"))
      .absoluteFilePath();
}

// A run of the real qbs under the offscreen platform, in a start folder of its own, with a private
// runtime folder (its lock and hand-over socket live there).
class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(programPath()) || !QFileInfo::exists(qbsutilPath()))
      GTEST_SKIP() << "qbs or qbsutil is not built";
    // A runtime folder must belong to the user alone, or it is not used.
    std::filesystem::permissions(m_runtime.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert("QT_QPA_PLATFORM", "offscreen");
    m_env.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_runtime.path().string()));
  }

  void start(QProcess& process, const QStringList& arguments) {
    process.setProcessEnvironment(m_env);
    process.setWorkingDirectory(QString::fromStdString(m_run.path().string()));
    process.start(programPath(), arguments);
    ASSERT_TRUE(process.waitForStarted(5000));
  }

  // Waits until the running copy holds its lock and has had time to put up its frame.
  void waitUntilRunning() {
    const QString lock =
        QString::fromStdString(m_runtime.file("quillbase-" + std::to_string(::getuid()) + ".lock"));
    for (int i = 0; i < 200 && !QFileInfo::exists(lock); ++i) QTest::qWait(50);
    ASSERT_TRUE(QFileInfo::exists(lock));
    QTest::qWait(300);
  }

  static void terminate(QProcess& process) {
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(15000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
  }

  // Runs qbsutil with `arguments` in the start folder; its standard output.
  QString qbsutil(const QStringList& arguments) {
    QProcess tool;
    tool.setWorkingDirectory(QString::fromStdString(m_run.path().string()));
    tool.start(qbsutilPath(), arguments);
    EXPECT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    return QString::fromUtf8(tool.readAllStandardOutput());
  }

  QString runFile(const std::string& name) { return QString::fromStdString(m_run.file(name)); }

  test::TempDir m_run;
  test::TempDir m_runtime;
  QProcessEnvironment m_env;
};

TEST_F(ProgramRun, ASecondCopyHandsItsPathToTheFirstWhichOpensIt) {
  qbsutil({"create", runFile("cards"), "Name:C:20", "City:C:15"});
  QProcess first;
  start(first, {});
  waitUntilRunning();

  QProcess second;
  start(second, {QStringLiteral("cards.dsn")});
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_FALSE(second.readAllStandardError().contains("Quillbase is already running!"));
  EXPECT_EQ(first.state(), QProcess::Running);
  // The first copy opens the Database: its open marker appears beside the data file.
  for (int i = 0; i < 200 && !QFileInfo::exists(runFile(".cards.open")); ++i) QTest::qWait(50);
  EXPECT_TRUE(QFileInfo::exists(runFile(".cards.open")));

  terminate(first);
  // qbs.cfg keeps the settings, the main window and the one Database window the hand-over opened.
  EXPECT_EQ(QFileInfo(runFile("qbs.cfg")).size(), 508 + 89 + 2605);
  EXPECT_FALSE(QFileInfo::exists(runFile(".cards.open")));
}

TEST_F(ProgramRun, ARecordTypedIntoTheTableIsOnDiskAfterExit) {
  qbsutil({"create", runFile("cards"), "Name:C:20", "City:C:15"});
  qbsutil({"add", runFile("cards"), "Adams", "Rome"});
  const QString script = runFile("keys.txt");
  {
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Edit, insert a record, type its two fields, save it and leave the program.
    file.write("key F3\nkey F5\ntype Smith\nkey Tab\ntype Paris\nkey F2\nwait 200\nclose\n");
  }
  m_env.insert("QB_KEY_SCRIPT", script);
  QProcess program;
  start(program, {QStringLiteral("cards.dsn")});
  ASSERT_TRUE(program.waitForFinished(30000)) << "qbs did not end after its key script";
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

  const QString listed = qbsutil({"list", "--tsv", runFile("cards")});
  EXPECT_TRUE(listed.contains(QStringLiteral("Adams")));
  EXPECT_TRUE(listed.contains(QRegularExpression(QStringLiteral("Smith\\s*\tParis"))))
      << listed.toStdString();
  EXPECT_EQ(listed.count(QLatin1Char('\n')), 3) << listed.toStdString();  // a header and two records
}

}  // namespace
}  // namespace qb
