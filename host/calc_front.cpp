// SPDX-License-Identifier: GPL-3.0-or-later
// The open run's answer to a second start: a local socket named after the run.
#include "calc_front.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QLocalSocket>

namespace host {

namespace {

constexpr int kWaitMs = 2000;
constexpr char kFront[] = "front\n";

}  // namespace

QString CalcFront::SocketName(const std::string& key) {
  const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha1).toHex();
  return QStringLiteral("dorvane-rori-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash.left(16)));
}

CalcFront::CalcFront(const std::string& key) : name_(SocketName(key)) {}

CalcFront::~CalcFront() = default;

bool CalcFront::AskOpenRun() {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(kWaitMs)) return false;
  socket.write(kFront);
  socket.waitForBytesWritten(kWaitMs);
  // The open run closes the connection once it has brought its window forward.
  socket.waitForDisconnected(kWaitMs);
  return true;
}

void CalcFront::Listen(std::function<void()> front) {
  front_ = std::move(front);
  server_ = std::make_unique<QLocalServer>();
  // A socket left by a run that was killed answers no one: it is taken over.
  QLocalServer::removeServer(name_);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) return;
  connect(server_.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* other = server_->nextPendingConnection()) {
      connect(other, &QLocalSocket::readyRead, this, [this, other] {
        if (other->readAll().contains("front") && front_) front_();
        other->disconnectFromServer();
      });
      connect(other, &QLocalSocket::disconnected, other, &QObject::deleteLater);
    }
  });
}

}  // namespace host
