// Runs in the page before any of its own scripts, inside a function that also holds Qt's
// qwebchannel.js: places `kerfwiseBridge` with its one operation, `invoke(name, args)`, which
// answers a Promise that resolves with the command's JSON result or rejects with its error text.
/* global qt, QWebChannel */

const pending = new Map();
const unsent = [];
let host = null;
let nextId = 1;

function settle(id, ok, jsonText) {
  const request = pending.get(id);
  if (!request) return;
  pending.delete(id);
  let value = jsonText;
  try {
    value = JSON.parse(jsonText);
  } catch {
    // Left as the raw text: the caller still sees what the host answered.
  }
  if (ok) request.resolve(value);
  else request.reject(value);
}

function send(id, name, argsJson) {
  if (host) host.invoke(id, name, argsJson);
  else unsent.push([id, name, argsJson]);
}

function connect() {
  new QWebChannel(qt.webChannelTransport, (channel) => {
    host = channel.objects.kerfwiseHost;
    host.answered.connect(settle);
    for (const request of unsent.splice(0)) host.invoke(...request);
  });
}

function invoke(name, args = {}) {
  let argsJson;
  try {
    argsJson = JSON.stringify(args ?? {});
  } catch (error) {
    return Promise.reject(`invalid args: ${error.message}`);
  }
  const id = nextId++;
  const answer = new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
  send(id, String(name), argsJson);
  return answer;
}

Object.defineProperty(globalThis, "kerfwiseBridge", {
  value: Object.freeze({ invoke }),
  enumerable: false,
  configurable: false,
  writable: false,
});

if (typeof qt === "object" && qt.webChannelTransport) {
  connect();
} else {
  // The transport can appear a moment after the document is created.
  const waitForTransport = () => {
    if (typeof qt === "object" && qt.webChannelTransport) connect();
    else setTimeout(waitForTransport, 0);
  };
  waitForTransport();
}
