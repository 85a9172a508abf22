// The desktop window places `window.kerfwiseBridge` into the page before any script runs.
// Its absence means the page runs outside the desktop app (a plain browser).

export function bridgeAvailable() {
  return typeof globalThis.kerfwiseBridge?.invoke === "function";
}

// Sends one named command; resolves with its JSON result, rejects with its error text.
export function invoke(name, args = {}) {
  if (!bridgeAvailable()) {
    return Promise.reject("The desktop bridge is not available.");
  }
  return globalThis.kerfwiseBridge.invoke(name, args);
}
