#include "command_bridge.h"

#include <QMetaObject>
#include <QTimer>
#include <memory>
#include <string_view>
#include <utility>

#include "core/commands/bridge_request.h"

namespace kerfwise::host {
namespace {

struct Answer {
  bool ok;
  QString json_text;
};

Answer serve(const QString& name, const QString& args_json, Platform& platform) {
  const QByteArray name_bytes = name.toUtf8();
  const QByteArray args_bytes = args_json.toUtf8();
  const BridgeAnswer answer = serve_bridge_request(
      std::string_view(name_bytes.constData(), static_cast<std::size_t>(name_bytes.size())),
      std::string_view(args_bytes.constData(), static_cast<std::size_t>(args_bytes.size())),
      platform);
  return {answer.ok, QString::fromStdString(answer.json_text)};
}

// Commands that read only their arguments and take long enough to hold the window still:
// served on a thread of their own, still one at a time in arrival order.
bool serves_off_window_thread(const QString& name) {
  return name == QStringLiteral("lay_out_sheets");
}

}  // namespace

CommandBridge::CommandBridge(Platform& platform, QObject* parent)
    : QObject(parent), platform_(platform) {}

void CommandBridge::invoke(int id, const QString& name, const QString& args_json) {
  queue_.push_back(Request{id, name, args_json});
  if (serving_) return;
  serving_ = true;
  // One event-loop turn later, so a dialog never opens inside the channel's own delivery.
  QTimer::singleShot(0, this, &CommandBridge::serve_next);
}

void CommandBridge::serve_next() {
  // A dialog inside the command runs a nested event loop; requests arriving meanwhile wait in
  // the queue because `serving_` stays set until it is empty.
  Request request = std::move(queue_.front());
  queue_.pop_front();
  const auto host_command = host_commands_.find(request.name);
  if (host_command != host_commands_.end()) {
    const int id = request.id;
    host_command->second(request.args_json,
                         [this, id, answered_once = std::make_shared<bool>(false)](
                             bool ok, const QString& json_text) {
                           if (std::exchange(*answered_once, true)) return;
                           finish(id, ok, json_text);
                         });
    return;
  }
  if (serves_off_window_thread(request.name)) {
    // The thread before has answered already (requests are served one at a time).
    worker_ = std::jthread([this, request = std::move(request)]() {
      const Answer answer = serve(request.name, request.args_json, platform_);
      QMetaObject::invokeMethod(
          this, [this, id = request.id, answer]() { finish(id, answer.ok, answer.json_text); },
          Qt::QueuedConnection);
    });
    return;
  }
  const Answer answer = serve(request.name, request.args_json, platform_);
  finish(request.id, answer.ok, answer.json_text);
}

void CommandBridge::add_host_command(const QString& name, HostCommand command) {
  host_commands_[name] = std::move(command);
}

void CommandBridge::finish(int id, bool ok, const QString& json_text) {
  emit answered(id, ok, json_text);
  if (queue_.empty()) {
    serving_ = false;
  } else {
    QTimer::singleShot(0, this, &CommandBridge::serve_next);
  }
}

}  // namespace kerfwise::host
