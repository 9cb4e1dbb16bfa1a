#include "ui/instance_server.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include "core/lifecycle/remove_tree.h"
#include "core/lifecycle/single_instance.h"

namespace tavro::app::ui {
namespace {

constexpr int kHandOverMilliseconds = 2000;

}  // namespace

InstanceServer::InstanceServer(std::function<void(std::uint64_t)> second_launch)
    : server_(std::make_unique<QLocalServer>()), second_launch_(std::move(second_launch)) {}

InstanceServer::~InstanceServer() {
  if (server_) server_->close();
}

Result<void> InstanceServer::listen(const std::filesystem::path& socket) {
  core::remove_path_no_follow(socket);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(QString::fromStdString(socket.string()))) {
    return fail(ErrorKind::Io, "could not listen for a second start");
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* peer = server_->nextPendingConnection()) {
      QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      if (!core::peer_is_same_user(static_cast<int>(peer->socketDescriptor()))) {
        peer->abort();
        peer->deleteLater();
        continue;
      }
      // A peer that does not finish its message in time is dropped.
      QTimer::singleShot(kHandOverMilliseconds, peer, [peer] { peer->abort(); });
      auto received = std::make_shared<std::string>();
      QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer, received] {
        const QByteArray bytes = peer->read(static_cast<qint64>(core::kMaxHandOverBytes + 1 - received->size()));
        received->append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        if (received->size() > core::kMaxHandOverBytes) {
          peer->abort();
          return;
        }
        if (received->empty() || received->back() != '\n') return;
        const auto count = core::read_hand_over(*received);
        peer->disconnectFromServer();
        if (count) second_launch_(*count);
      });
    }
  });
  return {};
}

}  // namespace tavro::app::ui
