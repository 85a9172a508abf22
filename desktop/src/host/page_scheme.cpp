/*
 * Maps page URLs to built-in resources and hands their contents to the web engine. Each request
 * goes from requestStarted through page_resource_path, which decides whether the URL is served, to
 * page_mime_type, which labels the reply. The start URL and the request check use the same scheme
 * name and host constants, so a change to either reaches both.
 */
#include "page_scheme.h"

#include <QDir>
#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace kerfwise::host {
namespace {

const QString kHost = QStringLiteral("app");
const QString kResourceRoot = QStringLiteral(":/page");

}  // namespace

const QByteArray& PageSchemeHandler::scheme_name() {
  static const QByteArray name = QByteArrayLiteral("kerfwise");
  return name;
}

void register_page_scheme() {
  QWebEngineUrlScheme scheme(PageSchemeHandler::scheme_name());
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // A secure scheme gives the page the web features kept for secure origins; CorsEnabled admits
  // requests made in CORS mode, as module scripts are.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                  QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl page_start_url() {
  QUrl url;
  url.setScheme(QString::fromLatin1(PageSchemeHandler::scheme_name()));
  url.setHost(kHost);
  url.setPath(QStringLiteral("/index.html"));
  return url;
}

QString page_resource_path(const QUrl& url) {
  if (url.host() != kHost) return {};
  // Decoded before it is cleaned, so an encoded ".." is folded like a plain one: "/a/%2E%2E/b.js"
  // becomes "/b.js". What still climbs after that is refused below. The query is not part of the
  // path and plays no role.
  const QString path = QDir::cleanPath(url.path(QUrl::FullyDecoded));
  if (!path.startsWith(QLatin1Char('/')) || path.contains(QStringLiteral("/../")) ||
      path.endsWith(QStringLiteral("/.."))) {
    return {};
  }
  // "/" becomes ":/page/index.html" and "/b.js" becomes ":/page/b.js".
  const QString resource = kResourceRoot + (path == QStringLiteral("/") ? "/index.html" : path);
  return QFile::exists(resource) ? resource : QString();
}

QByteArray page_mime_type(const QString& resource_path) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html;charset=utf-8"},
      {".js", "text/javascript;charset=utf-8"},
      {".mjs", "text/javascript;charset=utf-8"},
      {".css", "text/css;charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
  };
  for (const auto& [suffix, type] : kTypes) {
    // The suffix includes its dot, so "x.mjs" does not match ".js" and the order of the rows does
    // not matter.
    if (resource_path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) {
      return QByteArray(type);
    }
  }
  return QByteArrayLiteral("application/octet-stream");
}

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  if (job->requestMethod() != QByteArrayLiteral("GET")) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  const QString resource = page_resource_path(job->requestUrl());
  if (resource.isEmpty()) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // The job takes ownership of the device through its parent and reads it when it can.
  auto* file = new QFile(resource, job);
  if (!file->open(QIODevice::ReadOnly)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  job->reply(page_mime_type(resource), file);
}

}  // namespace kerfwise::host
