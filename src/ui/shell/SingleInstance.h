#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace qb::ui {

// One running copy of the program per user. The first copy holds a lock file in the user's
// runtime folder and listens on a local socket beside it; a later copy finds the lock taken,
// hands its path (or an empty one) to the running copy over the socket and ends.
//
// The hand-over is one message: a 4-byte big-endian length, then that many bytes of UTF-8 (at
// most kMaxPathBytes). The running copy answers with one acknowledgement byte and emits
// pathReceived. Anything else (too long, not UTF-8, bytes beyond the message, a peer that stays
// silent) is dropped without a signal: any process of the user can connect, and none of them may
// make the running copy open what it did not mean or hang it.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxPathBytes = 4096;
  static constexpr char kAcknowledgement = 'A';

  // `name` names the lock file and the socket (the user's uid is added), so that tests can run
  // their own pair beside a real program.
  explicit SingleInstance(QString name, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Takes the lock and starts listening (a socket left behind by a copy that died is removed
  // first). False when another copy holds the lock. A socket that cannot be opened still leaves
  // this copy the running one: it only cannot take hand-overs.
  bool tryBecomePrimary();
  bool isPrimary() const { return m_lock && m_lock->isLocked(); }
  bool isListening() const { return m_server && m_server->isListening(); }

  // Sends `path` to the running copy and waits up to `timeoutMs` for its acknowledgement.
  // True only when the running copy acknowledged; a path longer than kMaxPathBytes in UTF-8 is
  // not sent. Blocks the calling thread (it runs before the second copy shows anything).
  bool handOver(const QString& path, int timeoutMs = 3000) const;

  QString lockFilePath() const;
  QString serverPath() const;

 signals:
  // On the running copy: a later copy asked for `path` (empty: only come to the front).
  void pathReceived(const QString& path);

 private:
  void acceptConnections();

  QString m_name;
  QString m_folder;  // the user's runtime folder (a private temporary one when there is none)
  std::unique_ptr<QLockFile> m_lock;
  std::unique_ptr<QLocalServer> m_server;
};

}  // namespace qb::ui
