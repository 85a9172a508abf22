#include "host_app.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QStandardPaths>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <cstdio>

#include "command_bridge.h"
#include "core/app_identity.h"
#include "core/files/job_snapshot.h"
#include "download_saver.h"
#include "host_web_page.h"
#include "label_pdf_printer.h"
#include "main_window.h"
#include "page_bridge_script.h"
#include "page_scheme.h"
#include "qt_path_text.h"
#include "quit_on_signal.h"
#include "single_instance.h"
#include "window_place.h"

namespace kerfwise::host {
namespace {

QtMessageHandler previous_message_handler = nullptr;

void print_shell_failure(const QString& detail) {
  std::fprintf(stderr, "%s: %s\n", kShellFailureText, qPrintable(detail));
  std::fflush(stderr);
}

// A fatal Qt message (no display, no OpenGL, ...) aborts the process; say so in our words first.
void message_handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) print_shell_failure(text);
  if (previous_message_handler) previous_message_handler(type, context, text);
}

// A GUI program has no console on Windows, so the failure is also shown in a message box.
int fail_shell(const QString& detail) {
  print_shell_failure(detail);
  if (QApplication::instance()) {
    QMessageBox::critical(nullptr, QStringLiteral("Kerfwise"),
                          QString::fromLatin1(kShellFailureText));
  }
  return 1;
}

// Another window runs in this user's session but did not take the hand-over.
int already_running() {
  const QString text = QStringLiteral("Kerfwise is already running.");
  std::fprintf(stderr, "%s\n", qPrintable(text));
  QMessageBox::information(nullptr, QStringLiteral("Kerfwise"), text);
  return 1;
}

QString identity_text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

int run_host(int argc, char** argv, const HostSetup& setup) {
  previous_message_handler = qInstallMessageHandler(message_handler);
  QCoreApplication::setOrganizationName(identity_text(kProductName));
  QCoreApplication::setApplicationName(identity_text(kProductName));
  QCoreApplication::setApplicationVersion(identity_text(kVersion));
  // The launcher's entry is named after the identifier; Wayland groups the window by it, X11
  // by the window's class, the product name, which the entry's StartupWMClass names.
  QGuiApplication::setDesktopFileName(identity_text(kApplicationIdentifier));
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  register_page_scheme();

  QApplication app(argc, argv);
  app.setWindowIcon(QIcon(QStringLiteral(":/icons/icon.png")));
  QuitOnSignal quit_on_signal;

  std::unique_ptr<QtPlatform> platform = setup.make_platform();
  const std::optional<QWebEngineScript> bridge_script = page_bridge_script();
  if (!platform || !bridge_script) return fail_shell(QStringLiteral("the bridge is missing"));

  // Decided before the profile exists: a second window would start from an empty job while the
  // running one holds the storage, and whatever was typed there would be lost.
  SingleInstance instance(to_qstring(platform->app_data_folder()));
  switch (instance.claim()) {
    case SingleInstance::Claim::first:
      break;
    case SingleInstance::Claim::handed_over:
      return 0;
    case SingleInstance::Claim::no_answer:
      return already_running();
  }

  // Local storage lives beside the Part Library in the per-user data folder, in a named
  // profile: the default profile keeps nothing on disk.
  PageSchemeHandler scheme_handler;
  QWebEngineProfile profile(QStringLiteral("kerfwise"));
  profile.setPersistentStoragePath(to_qstring(platform->app_data_folder() / "WebView"));
  profile.setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile.installUrlSchemeHandler(PageSchemeHandler::scheme_name(), &scheme_handler);

  DownloadSaver downloads(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
  QObject::connect(&profile, &QWebEngineProfile::downloadRequested, &downloads,
                   &DownloadSaver::accept);

  CommandBridge bridge(*platform);
  QWebChannel channel;
  channel.registerObject(QString::fromLatin1(kBridgeObjectName), &bridge);

  int exit_code = 0;
  {
    // The page (owned by the window's view) must go before its profile.
    MainWindow window(profile, channel, *bridge_script);
    platform->set_dialog_parent(&window);
    if (auto* page = qobject_cast<HostWebPage*>(window.view().page())) {
      page->set_job_snapshot_source([&platform]() {
        const auto snapshot = read_job_snapshot(*platform);
        return snapshot && *snapshot ? QString::fromStdString(**snapshot) : QString();
      });
    }
    window.keep_job_before_close([&platform](const QString& text) {
      const QByteArray bytes = text.toUtf8();
      const auto failure =
          write_job_snapshot(*platform, std::string_view(bytes.constData(), bytes.size()));
      if (failure)
        std::fprintf(stderr, "The job could not be kept at closing: %s\n", failure->c_str());
    });
    const QString downloads_folder =
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    bridge.add_host_command(
        QStringLiteral("print_labels_to_pdf"),
        [&window, downloads_folder](const QString& args_json, const CommandBridge::Reply& reply) {
          serve_print_labels_to_pdf(*window.view().page(), args_json, downloads_folder, reply);
        });
    QObject::connect(&instance, &SingleInstance::activation_requested, &window,
                     &MainWindow::bring_to_front);
    QObject::connect(&downloads, &DownloadSaver::saved, &window, [&window](const QString& path) {
      window.show_notice(QStringLiteral("Downloaded to ") + path);
    });
    QObject::connect(
        &downloads, &DownloadSaver::failed, &window,
        [&window](const QString& name, const QString& reason) {
          window.show_notice(QStringLiteral("Download of %1 failed: %2").arg(name, reason));
        });

    bool page_loaded = false;
    QObject::connect(
        &window.view(), &QWebEngineView::loadFinished, &window, [&page_loaded](bool ok) {
          if (ok) {
            page_loaded = true;
          } else if (!page_loaded) {
            QCoreApplication::exit(fail_shell(QStringLiteral("the page did not load")));
          }
        });
    QObject::connect(window.view().page(), &QWebEnginePage::renderProcessTerminated, &window,
                     [](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                       if (status == QWebEnginePage::NormalTerminationStatus) return;
                       QCoreApplication::exit(fail_shell(
                           QStringLiteral("the page's process ended (code %1)").arg(code)));
                     });

    const std::filesystem::path place_file = window_place_path(platform->app_data_folder());
    window.view().load(setup.start_url.value_or(page_start_url()));
    window.show_at(read_window_place(place_file));
    const std::unique_ptr<QObject> extension = setup.on_window ? setup.on_window(window) : nullptr;
    exit_code = app.exec();
    // Closed, or ended by a signal (a logout): either way the next start opens it here.
    if (const auto failure = write_window_place(place_file, window.place()))
      std::fprintf(stderr, "The window's place could not be kept: %s\n", failure->c_str());
    platform->set_dialog_parent(nullptr);
  }
  return exit_code;
}

}  // namespace kerfwise::host
