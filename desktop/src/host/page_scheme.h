// The page's own origin, kerfwise://app/, served from the resources built into the binary.
#pragma once

#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace kerfwise::host {

// Must run before QApplication is created.
void register_page_scheme();

// kerfwise://app/index.html
QUrl page_start_url();

class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT

 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override;

  static const QByteArray& scheme_name();
};

// The resource path that serves `url`, or an empty text when the URL names nothing we serve.
QString page_resource_path(const QUrl& url);

// The MIME type for a served file; module scripts load only with a JavaScript type.
QByteArray page_mime_type(const QString& resource_path);

}  // namespace kerfwise::host
