// SIGTERM and SIGINT close the window, as its close button does, so the job is kept and the
// web view writes its local storage to disk before the process ends.
#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace kerfwise::host {

class QuitOnSignal : public QObject {
  Q_OBJECT

 public:
  explicit QuitOnSignal(QObject* parent = nullptr);
  ~QuitOnSignal() override;

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace kerfwise::host
