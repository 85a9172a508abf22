#include "command_bridge.h"

#include <QMetaObject>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "core/commands/bridge_request.h"
#include "core/platform_without_dialogs.h"

namespace kerfwise::host {
namespace {

struct Answer {
  bool ok;
  QString json_text;
};

Answer serve(const std::string& name, const std::string& args_json, Platform& platform) {
  const BridgeAnswer answer = serve_bridge_request(name, args_json, platform);
  return {answer.ok, QString::fromStdString(answer.json_text)};
}

// What a worker's command may ask of the system: the data folder, read on the GUI thread
// before the command starts, and the clock. The commands sent to a worker show no dialog and
// start no program; should one ask, it is answered as if the user cancelled.
class WorkerPlatform : public PlatformWithoutDialogs {
 public:
  explicit WorkerPlatform(std::filesystem::path data_folder)
      : data_folder_(std::move(data_folder)) {}

  std::optional<std::string> open_file_manager(const std::filesystem::path&) override {
    return std::string("the file manager cannot be started from here");
  }
  std::filesystem::path app_data_folder() override { return data_folder_; }
  std::int64_t now_millis() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

 private:
  std::filesystem::path data_folder_;
};

// The Part Library build writes the job's files; a window closed meanwhile waits for it rather
// than leaving them half written. Layouts and previews write nothing and are simply dropped.
bool writes_files(const QString& name) { return name == QStringLiteral("build_part_library_job"); }

}  // namespace

// The bridge and a running worker meet here. The bridge clears `bridge` when it goes away;
// the worker posts its answer under the lock, so it never posts to a bridge being destroyed.
struct CommandBridge::WorkerLink {
  std::mutex mutex;
  std::condition_variable finished;
  CommandBridge* bridge = nullptr;
  bool writing = false;
};

CommandBridge::CommandBridge(Platform& platform, QObject* parent)
    : QObject(parent), platform_(platform), worker_link_(std::make_shared<WorkerLink>()) {
  worker_link_->bridge = this;
}

CommandBridge::~CommandBridge() {
  std::unique_lock lock(worker_link_->mutex);
  worker_link_->bridge = nullptr;
  worker_link_->finished.wait(lock, [&] { return !worker_link_->writing; });
}

bool CommandBridge::runs_on_worker(const QString& name) {
  return name == QStringLiteral("lay_out_sheets") ||
         name == QStringLiteral("build_part_library_job") ||
         name == QStringLiteral("preview_library_part");
}

void CommandBridge::invoke(int id, const QString& name, const QString& args_json) {
  queue_.push_back(Request{id, name, args_json});
  if (serving_) return;
  serving_ = true;
  // One event-loop turn later, so a dialog never opens inside the channel's own delivery.
  QTimer::singleShot(0, this, &CommandBridge::serve_next);
}

void CommandBridge::serve_next() {
  // One command at a time, in arrival order, wherever it runs: two never touch the same files
  // at once and the page sees its answers in the order it asked. A dialog inside a command
  // runs a nested event loop; requests arriving meanwhile wait in the queue because
  // `serving_` stays set until it is empty.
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
  if (runs_on_worker(request.name)) {
    serve_on_worker(std::move(request));
    return;
  }
  const Answer answer =
      serve(request.name.toStdString(), request.args_json.toStdString(), platform_);
  finish(request.id, answer.ok, answer.json_text);
}

void CommandBridge::serve_on_worker(Request request) {
  const bool writing = writes_files(request.name);
  if (writing) {
    const std::lock_guard lock(worker_link_->mutex);
    worker_link_->writing = true;
  }
  // Everything the worker needs is copied now; it shares nothing mutable with the GUI thread.
  std::thread([link = worker_link_, id = request.id, writing, name = request.name.toStdString(),
               args_json = request.args_json.toStdString(),
               data_folder = platform_.app_data_folder()]() mutable {
    WorkerPlatform platform(std::move(data_folder));
    Answer answer = serve(name, args_json, platform);
    const std::lock_guard lock(link->mutex);
    if (writing) link->writing = false;
    link->finished.notify_all();
    if (!link->bridge) return;
    // Queued: the answer is given on the GUI thread, dropped if the bridge is gone by then.
    QMetaObject::invokeMethod(
        link->bridge,
        [bridge = link->bridge, id, answer = std::move(answer)] {
          bridge->finish(id, answer.ok, answer.json_text);
        },
        Qt::QueuedConnection);
  }).detach();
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
