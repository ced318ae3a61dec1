// One running copy per user: the second copy hands its path to the first over a local socket.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>
#include <chrono>
#include <future>

#include "ui/shell/SingleInstance.h"

namespace qb {
namespace {

using ui::SingleInstance;

// A name no other run (nor the real program) uses.
QString uniqueName() {
  // The process id keeps parallel runs apart and the counter keeps the tests of one run apart:
  // process 812 gets qbs-test-812-1, then qbs-test-812-2.
  static int counter = 0;
  return QStringLiteral("qbs-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

// handOver blocks its thread, so it runs on another one while this thread serves the primary.
bool handOverWhileServing(const SingleInstance& second, const QString& path, int timeoutMs = 3000) {
  // The lambda may capture by reference because get() below waits for the thread before the
  // arguments go out of scope.
  auto result = std::async(std::launch::async, [&] { return second.handOver(path, timeoutMs); });
  // The zero wait only polls. Blocking here instead would stop the event loop the primary needs to
  // read the path and acknowledge it, and the hand-over would run into its timeout.
  while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return result.get();
}

// Builds the bytes of a hand-over: a four-byte big-endian length, then the body. The length is a
// separate argument so that a test can make it disagree with the body; message(2, "abcd")
// announces two bytes and carries four.
QByteArray message(quint32 length, const QByteArray& body) {
  QByteArray bytes(4, '\0');
  qToBigEndian<quint32>(length, bytes.data());
  return bytes + body;
}

TEST(SingleInstanceTest, SecondCopyHandsItsPathToTheFirst) {
  const QString name = uniqueName();
  SingleInstance first(name);
  ASSERT_TRUE(first.tryBecomePrimary());
  EXPECT_TRUE(first.isListening());
  SingleInstance second(name);
  EXPECT_FALSE(second.tryBecomePrimary());
  EXPECT_FALSE(second.isPrimary());

  // A spy records only signals emitted after it was made, so it has to exist before the first
  // hand-over.
  QSignalSpy received(&first, &SingleInstance::pathReceived);
  // An ordinary path, an empty one, one with letters outside ASCII, and one exactly at the limit.
  // An x takes one byte in UTF-8, so there the character count is also the byte count.
  const QString paths[] = {QStringLiteral("/home/ann/cards/cards.dsn"), QString(),
                           QStringLiteral("/tmp/K\u00e4rtchen/\u00fcbung.dsn"),
                           QString(SingleInstance::kMaxPathBytes, QChar('x'))};
  for (const QString& path : paths) {
    SCOPED_TRACE(path.left(40).toStdString());
    EXPECT_TRUE(handOverWhileServing(second, path));
    QTRY_COMPARE(received.size(), 1);
    // takeFirst empties the spy again, which lets the next round expect a count of 1.
    EXPECT_EQ(received.takeFirst().at(0).toString(), path);
  }
  // One byte over the limit is not even sent.
  EXPECT_FALSE(handOverWhileServing(second, QString(SingleInstance::kMaxPathBytes + 1, QChar('x'))));
  // A path sent by mistake would arrive through the event loop, so the zero below means something
  // only after this wait.
  QTest::qWait(50);
  EXPECT_EQ(received.size(), 0);
}

TEST(SingleInstanceTest, NothingToHandOverToWhenNoCopyRuns) {
  SingleInstance alone(uniqueName());
  EXPECT_FALSE(alone.handOver(QStringLiteral("/a.dsn"), 500));
}

TEST(SingleInstanceTest, TheLockAndAStaleSocketAreTakenOverWhenTheFirstCopyHasGone) {
  const QString name = uniqueName();
  {
    SingleInstance first(name);
    ASSERT_TRUE(first.tryBecomePrimary());
  }
  // A copy that died leaves its socket file behind; the new holder of the lock replaces it.
  SingleInstance probe(name);
  // The probe never tries for the lock; it supplies the socket path here and acts as the sender
  // later. An ordinary file plays the leftover socket, which on Unix blocks listening at that path
  // until it is removed.
  QFile stale(probe.serverPath());
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();

  SingleInstance next(name);
  ASSERT_TRUE(next.tryBecomePrimary());
  EXPECT_TRUE(next.isListening());
  QSignalSpy received(&next, &SingleInstance::pathReceived);
  EXPECT_TRUE(handOverWhileServing(probe, QStringLiteral("/b.dsn")));
  QTRY_COMPARE(received.size(), 1);
}

TEST(SingleInstanceTest, MalformedMessagesAreDroppedWithoutASignal) {
  const QString name = uniqueName();
  SingleInstance first(name);
  ASSERT_TRUE(first.tryBecomePrimary());
  QSignalSpy received(&first, &SingleInstance::pathReceived);

  struct Case {
    const char* what;
    QByteArray bytes;
  };
  // The huge length must be refused from the header alone, since waiting for its body would keep
  // the connection open. In the UTF-8 case, C3 needs a continuation byte and 28 is none. The
  // zero-byte case passes its size, as a plain C string would end at the zero.
  const Case cases[] = {
      {"length above the limit", message(SingleInstance::kMaxPathBytes + 1, QByteArray(4097, 'x'))},
      {"huge length, few bytes", message(0xFFFFFFFFu, "abc")},
      {"not UTF-8", message(3, "\xC3\x28\xFF")},
      {"a zero byte in the path", message(3, QByteArray("a\0b", 3))},
      {"bytes beyond the message", message(2, "abcd")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QLocalSocket socket;
    socket.connectToServer(first.serverPath());
    QTRY_COMPARE(socket.state(), QLocalSocket::ConnectedState);
    socket.write(c.bytes);
    // The running copy cuts the connection without acknowledging.
    QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
    EXPECT_EQ(socket.bytesAvailable(), 0);
    EXPECT_EQ(received.size(), 0);
  }
  // And it still takes a proper hand-over afterwards.
  SingleInstance second(name);
  EXPECT_TRUE(handOverWhileServing(second, QStringLiteral("/c.dsn")));
  QTRY_COMPARE(received.size(), 1);
}

TEST(SingleInstanceTest, AnIncompleteMessageWaitsForTheRest) {
  const QString name = uniqueName();
  SingleInstance first(name);
  ASSERT_TRUE(first.tryBecomePrimary());
  QSignalSpy received(&first, &SingleInstance::pathReceived);

  QLocalSocket socket;
  socket.connectToServer(first.serverPath());
  QTRY_COMPARE(socket.state(), QLocalSocket::ConnectedState);
  const QByteArray whole = message(6, "/d.dsn");
  // Three bytes end inside the four-byte length, so the primary has to keep even a partial header.
  // The second write brings the last length byte and the six bytes of the path.
  socket.write(whole.left(3));
  // Without the flush, both pieces could leave together and the split would go untested.
  socket.flush();
  QTest::qWait(100);
  EXPECT_EQ(received.size(), 0);
  socket.write(whole.mid(3));
  QTRY_COMPARE(received.size(), 1);
  EXPECT_EQ(received.at(0).at(0).toString(), QStringLiteral("/d.dsn"));
  QTRY_VERIFY(socket.bytesAvailable() >= 1);
  EXPECT_EQ(socket.read(1), QByteArray(1, SingleInstance::kAcknowledgement));
}

TEST(SingleInstanceTest, ARunningCopyThatNeverAnswersFailsTheHandOverInTime) {
  SingleInstance second(uniqueName());
  QLocalServer silent;  // accepts (the system queues the connection) and never reads
  QLocalServer::removeServer(second.serverPath());
  ASSERT_TRUE(silent.listen(second.serverPath()));
  const auto start = std::chrono::steady_clock::now();
  // Called directly, without serving events, because silence is what is tested. The bound of two
  // seconds leaves a slow machine ample room beyond the 300 ms timeout.
  EXPECT_FALSE(second.handOver(QStringLiteral("/e.dsn"), 300));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace qb
