#include "single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>
#include <cstdio>

#include "core/app_identity.h"

namespace kerfwise::host {
namespace {

constexpr char kActivate[] = "activate\n";
// The running window may still be starting (it holds the lock before it listens).
constexpr int kHandOverMillis = 5000;
constexpr int kConnectMillis = 250;
constexpr int kRetryPauseMillis = 100;

}  // namespace

QString SingleInstance::socket_name(const QString& data_folder) {
  const QByteArray key = QDir::cleanPath(QDir(data_folder).absolutePath()).toUtf8();
  const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
  return QString::fromLatin1(kApplicationIdentifier.data(),
                             static_cast<qsizetype>(kApplicationIdentifier.size())) +
         QLatin1Char('-') + QString::fromLatin1(hash.left(16));
}

SingleInstance::SingleInstance(const QString& data_folder)
    : data_folder_(data_folder),
      socket_name_(socket_name(data_folder)),
      lock_(QDir(data_folder).filePath(QStringLiteral("window.lock"))) {
  // Only a lock whose process has ended is stale, however long the window has been open.
  lock_.setStaleLockTime(0);
}

SingleInstance::Claim SingleInstance::claim() {
  QDir().mkpath(data_folder_);
  if (lock_.tryLock(0)) {
    listen();
    return Claim::first;
  }
  if (lock_.error() != QLockFile::LockFailedError) {
    // The lock cannot be written at all; refusing to start would help no one.
    std::fprintf(stderr, "Kerfwise: the window lock in %s is not usable; starting anyway\n",
                 qPrintable(data_folder_));
    listen();
    return Claim::first;
  }
  return hand_over() ? Claim::handed_over : Claim::no_answer;
}

void SingleInstance::listen() {
  // The lock is ours, so a socket of that name is left over from a window that crashed.
  QLocalServer::removeServer(socket_name_);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(socket_name_)) {
    std::fprintf(stderr, "Kerfwise: later starts cannot reach this window: %s\n",
                 qPrintable(server_.errorString()));
    return;
  }
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) return;
        if (socket->readLine() == kActivate) emit activation_requested();
        socket->disconnectFromServer();
      });
    }
  });
}

bool SingleInstance::hand_over() {
  const QDeadlineTimer deadline(kHandOverMillis);
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(socket_name_);
    if (socket.waitForConnected(kConnectMillis)) {
      socket.write(kActivate);
      if (socket.waitForBytesWritten(kConnectMillis)) {
        // The window closes the connection once it has read the request.
        socket.waitForDisconnected(kConnectMillis);
        return true;
      }
    }
    QThread::msleep(kRetryPauseMillis);
  }
  return false;
}

}  // namespace kerfwise::host
