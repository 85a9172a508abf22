/*
 * Joins Qt's web channel client and the bridge code, both read from built-in resources, into one
 * script ready to insert into a page. The client comes first, so what it defines exists when the
 * bridge code runs in the same function.
 */
#include "page_bridge_script.h"

#include <QFile>

namespace kerfwise::host {
namespace {

std::optional<QString> resource_text(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return QString::fromUtf8(file.readAll());
}

}  // namespace

std::optional<QWebEngineScript> page_bridge_script() {
  const auto channel = resource_text(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  const auto bridge = resource_text(QStringLiteral(":/host/page_bridge.js"));
  if (!channel || !bridge) return std::nullopt;
  QWebEngineScript script;
  script.setName(QStringLiteral("kerfwise-bridge"));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  // Frames inside the page get no bridge; the script runs in the top document.
  script.setRunsOnSubFrames(false);
  // One function scope keeps QWebChannel and the bridge's own state out of the page's globals.
  script.setSourceCode(QStringLiteral("(function () {\n\"use strict\";\n") + *channel +
                       QStringLiteral("\n") + *bridge + QStringLiteral("\n})();\n"));
  return script;
}

}  // namespace kerfwise::host
