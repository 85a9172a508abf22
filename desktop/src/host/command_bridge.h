// The host's end of the page bridge: the page's `kerfwiseBridge.invoke` arrives here over the
// web channel; each request is served through the command table, one at a time in arrival
// order, and its answer goes back as JSON text. Commands that only compute or read and write
// files (layouts, Part Library builds, previews) run on a worker thread, so the window keeps
// drawing and answering while they run; dialogs and the window's own commands stay on the GUI
// thread.
#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "core/platform.h"

namespace kerfwise::host {

class CommandBridge : public QObject {
  Q_OBJECT

 public:
  explicit CommandBridge(Platform& platform, QObject* parent = nullptr);
  ~CommandBridge() override;

  // Queues one request. `args_json` is the arguments object as JSON text.
  Q_INVOKABLE void invoke(int id, const QString& name, const QString& args_json);

  // A command only the window can serve (it needs the web page itself). It answers through
  // `reply(ok, json_text)`, possibly later; the next request waits until it has answered.
  using Reply = std::function<void(bool ok, const QString& json_text)>;
  using HostCommand = std::function<void(const QString& args_json, const Reply& reply)>;
  void add_host_command(const QString& name, HostCommand command);

  // True for the commands served off the GUI thread.
  static bool runs_on_worker(const QString& name);

 signals:
  // `ok`: `json_text` is the result. Otherwise it is the error text as a JSON string.
  void answered(int id, bool ok, const QString& json_text);

 private:
  struct Request {
    int id;
    QString name;
    QString args_json;
  };
  struct WorkerLink;

  void serve_next();
  void serve_on_worker(Request request);
  void finish(int id, bool ok, const QString& json_text);

  Platform& platform_;
  std::deque<Request> queue_;
  std::map<QString, HostCommand> host_commands_;
  bool serving_ = false;
  // Shared with a running worker, which posts its answer only while the bridge still exists.
  std::shared_ptr<WorkerLink> worker_link_;
};

}  // namespace kerfwise::host
