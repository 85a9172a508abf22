// The host's end of the page bridge: the page's `kerfwiseBridge.invoke` arrives here over the
// web channel; each request is served through the command table, one at a time in arrival
// order, and its answer goes back as JSON text.
#pragma once

#include <QObject>
#include <QString>
#include <deque>

#include "core/platform.h"

namespace kerfwise::host {

class CommandBridge : public QObject {
  Q_OBJECT

 public:
  explicit CommandBridge(Platform& platform, QObject* parent = nullptr);

  // Queues one request. `args_json` is the arguments object as JSON text.
  Q_INVOKABLE void invoke(int id, const QString& name, const QString& args_json);

 signals:
  // `ok`: `json_text` is the result. Otherwise it is the error text as a JSON string.
  void answered(int id, bool ok, const QString& json_text);

 private:
  struct Request {
    int id;
    QString name;
    QString args_json;
  };

  void serve_next();

  Platform& platform_;
  std::deque<Request> queue_;
  bool serving_ = false;
};

}  // namespace kerfwise::host
