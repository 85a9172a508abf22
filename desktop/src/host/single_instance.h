// One window per user: the running window owns the web view's storage, so a later start hands
// over to it (the window comes to the front) and ends before it creates anything of its own.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

namespace kerfwise::host {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Claim {
    first,        // this process runs the window
    handed_over,  // the running window was asked to come forward; end now
    no_answer,    // another window runs but did not answer; end now
  };

  // `data_folder`: the per-user data folder whose storage the window owns. It holds the lock,
  // and its path names the hand-over socket, so separate data folders never meet.
  explicit SingleInstance(const QString& data_folder);

  Claim claim();

  // The local socket's name for `data_folder`.
  static QString socket_name(const QString& data_folder);

 signals:
  // A later start asked for the window.
  void activation_requested();

 private:
  void listen();
  bool hand_over();

  QString data_folder_;
  QString socket_name_;
  QLockFile lock_;
  QLocalServer server_;
};

}  // namespace kerfwise::host
