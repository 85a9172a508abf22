// The script that places `kerfwiseBridge` into the page before any page script runs.
#pragma once

#include <QWebEngineScript>
#include <optional>

namespace kerfwise::host {

// Qt's qwebchannel.js and the bridge code in one function, injected into the main world at
// document creation. Empty when a built-in resource is missing.
std::optional<QWebEngineScript> page_bridge_script();

// The name under which the bridge object is registered on the web channel.
inline constexpr char kBridgeObjectName[] = "kerfwiseHost";

}  // namespace kerfwise::host
