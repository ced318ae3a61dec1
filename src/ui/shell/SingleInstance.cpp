#include "ui/shell/SingleInstance.h"

#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>
#include <memory>

namespace qb::ui {
namespace {

constexpr int kLengthBytes = 4;
// A peer that has not sent its whole message by then is cut off.
constexpr int kReceiveTimeoutMs = 5000;

QString runtimeFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder;
}

// The path of a complete message, or nothing when the bytes are not one well-formed message
// yet (`complete` false: wait for more) or never will be (`complete` true, `valid` false).
struct Parsed {
  bool complete = false;
  bool valid = false;
  QString path;
};

Parsed parseMessage(const QByteArray& bytes) {
  if (bytes.size() < kLengthBytes) return {};
  const quint32 length = qFromBigEndian<quint32>(bytes.constData());
  if (length > quint32(SingleInstance::kMaxPathBytes)) return {true, false, {}};
  const qsizetype total = kLengthBytes + qsizetype(length);
  if (bytes.size() < total) return {};
  if (bytes.size() > total) return {true, false, {}};
  const QByteArray body = bytes.mid(kLengthBytes);
  if (body.contains('\0')) return {true, false, {}};
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString path = decoder(body);
  if (decoder.hasError()) return {true, false, {}};
  return {true, true, path};
}

}  // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), m_name(std::move(name)), m_folder(runtimeFolder()) {}

SingleInstance::~SingleInstance() {
  if (m_server) m_server->close();  // removes the socket file
}

QString SingleInstance::lockFilePath() const {
  return m_folder + QStringLiteral("/%1-%2.lock").arg(m_name).arg(::getuid());
}

QString SingleInstance::serverPath() const {
  return m_folder + QStringLiteral("/%1-%2.socket").arg(m_name).arg(::getuid());
}

bool SingleInstance::tryBecomePrimary() {
  if (isPrimary()) return true;
  auto lock = std::make_unique<QLockFile>(lockFilePath());
  lock->setStaleLockTime(0);  // only a lock whose owner has gone counts as stale
  if (!lock->tryLock(0)) return false;
  m_lock = std::move(lock);
  // Holding the lock, any socket of that name belongs to a copy that died.
  QLocalServer::removeServer(serverPath());
  m_server = std::make_unique<QLocalServer>();
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
  if (!m_server->listen(serverPath())) m_server.reset();
  return true;
}

void SingleInstance::acceptConnections() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    auto buffer = std::make_shared<QByteArray>();
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, &QLocalSocket::abort);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const auto receive = [this, socket, buffer] {
      // Never hold more than one message and a byte: a peer that sends more is dropped anyway.
      buffer->append(socket->read(kLengthBytes + kMaxPathBytes + 1 - buffer->size()));
      const Parsed parsed = parseMessage(*buffer);
      if (!parsed.complete) return;
      if (!parsed.valid) {
        socket->abort();
        return;
      }
      socket->write(&kAcknowledgement, 1);
      socket->flush();
      socket->disconnectFromServer();
      emit pathReceived(parsed.path);
    };
    connect(socket, &QLocalSocket::readyRead, this, receive);
    timer->start(kReceiveTimeoutMs);
    if (socket->bytesAvailable() > 0) receive();
  }
}

bool SingleInstance::handOver(const QString& path, int timeoutMs) const {
  const QByteArray body = path.toUtf8();
  if (body.size() > kMaxPathBytes) return false;
  QByteArray message(kLengthBytes, '\0');
  qToBigEndian<quint32>(quint32(body.size()), message.data());
  message += body;

  const QDeadlineTimer deadline(timeoutMs);
  QLocalSocket socket;
  socket.connectToServer(serverPath());
  if (!socket.waitForConnected(int(deadline.remainingTime()))) return false;
  socket.write(message);
  while (socket.bytesToWrite() > 0)
    if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) return false;
  while (socket.bytesAvailable() < 1)
    if (!socket.waitForReadyRead(int(deadline.remainingTime()))) return false;
  char answer = 0;
  return socket.read(&answer, 1) == 1 && answer == kAcknowledgement;
}

}  // namespace qb::ui
