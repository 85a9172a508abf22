// Served to the page by the loopback host and run before any of the page's own scripts:
// places `kerfwiseBridge` with its one operation, `invoke(name, args)`, which answers a Promise
// that resolves with the command's JSON result or rejects with its error text. Requests carry
// this start's key, which the host put in the address's fragment; they go one after another,
// in the order of the calls, as the window's bridge serves them.
(() => {
  const keyHeader = "X-Kerfwise-Key";
  const pingMs = 5000;
  // keepalive lets a request outlive the page (a write at closing) but allows only 64 KiB.
  const keepaliveChars = 16000;
  const key = (/(?:^#|&)key=([0-9a-f]+)/.exec(globalThis.location.hash) || [])[1] || "";
  let queue = Promise.resolve();

  async function send(name, argsJson) {
    const response = await fetch(`/kerfwise/command/${encodeURIComponent(name)}`, {
      method: "POST",
      headers: { [keyHeader]: key, "Content-Type": "application/json" },
      body: argsJson,
      cache: "no-store",
      keepalive: argsJson.length <= keepaliveChars,
    });
    if (!response.ok) {
      throw `The Kerfwise host refused the request (${response.status} ${response.statusText}).`;
    }
    const answer = await response.json();
    if (answer.ok) return answer.value;
    throw answer.error;
  }

  function invoke(name, args = {}) {
    let argsJson;
    try {
      argsJson = JSON.stringify(args ?? {});
    } catch (error) {
      return Promise.reject(`invalid args: ${error.message}`);
    }
    const answer = queue.then(() =>
      send(String(name), argsJson).catch((error) => {
        throw typeof error === "string" ? error : `The Kerfwise host did not answer: ${error}`;
      }),
    );
    queue = answer.catch(() => {});
    return answer;
  }

  // The host ends when its window is gone; these tell it the page is still there.
  function ping() {
    fetch("/kerfwise/alive", { method: "POST", headers: { [keyHeader]: key } }).catch(() => {});
  }

  Object.defineProperty(globalThis, "kerfwiseBridge", {
    // The host prints the print view the page sends it (with a headless browser).
    value: Object.freeze({ invoke, printing: "markup" }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
  ping();
  setInterval(ping, pingMs);
})();
