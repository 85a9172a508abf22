// A small proxy between Playwright and Qt WebEngine's remote-debugging port. Playwright's
// connectOverCDP sends Browser.setDownloadBehavior, which this engine refuses ("Browser context
// management is not supported"); the proxy answers that one method with an empty result and
// passes every other WebSocket frame through unchanged.
import net from "node:net";

const INTERCEPTED = new Set(["Browser.setDownloadBehavior"]);

// Parses one WebSocket frame at the start of `buffer`; null when it is not complete yet.
function readFrame(buffer) {
  if (buffer.length < 2) return null;
  const fin = (buffer[0] & 0x80) !== 0;
  const opcode = buffer[0] & 0x0f;
  const masked = (buffer[1] & 0x80) !== 0;
  let length = buffer[1] & 0x7f;
  let offset = 2;
  if (length === 126) {
    if (buffer.length < 4) return null;
    length = buffer.readUInt16BE(2);
    offset = 4;
  } else if (length === 127) {
    if (buffer.length < 10) return null;
    length = Number(buffer.readBigUInt64BE(2));
    offset = 10;
  }
  const maskOffset = offset;
  if (masked) offset += 4;
  if (buffer.length < offset + length) return null;
  let payload = buffer.subarray(offset, offset + length);
  if (masked) {
    const mask = buffer.subarray(maskOffset, maskOffset + 4);
    payload = Buffer.from(payload.map((byte, i) => byte ^ mask[i % 4]));
  }
  return { fin, opcode, payload, size: offset + length };
}

// One unmasked text frame, as a server sends it.
function textFrame(text) {
  const payload = Buffer.from(text, "utf8");
  let header;
  if (payload.length < 126) {
    header = Buffer.from([0x81, payload.length]);
  } else if (payload.length < 65536) {
    header = Buffer.alloc(4);
    header[0] = 0x81;
    header[1] = 126;
    header.writeUInt16BE(payload.length, 2);
  } else {
    header = Buffer.alloc(10);
    header[0] = 0x81;
    header[1] = 127;
    header.writeBigUInt64BE(BigInt(payload.length), 2);
  }
  return Buffer.concat([header, payload]);
}

// Splits the HTTP upgrade head from what follows it; null while the head is incomplete.
function splitHead(buffer) {
  const end = buffer.indexOf("\r\n\r\n");
  if (end < 0) return null;
  return [buffer.subarray(0, end + 4), buffer.subarray(end + 4)];
}

// Feeds bytes through: the HTTP head as it is, then whole frames one at a time to `onFrame`.
function frameStream(onHead, onFrame) {
  let buffer = Buffer.alloc(0);
  let headDone = false;
  return (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    if (!headDone) {
      const parts = splitHead(buffer);
      if (!parts) return;
      headDone = true;
      onHead(parts[0]);
      buffer = parts[1];
    }
    for (let frame = readFrame(buffer); frame; frame = readFrame(buffer)) {
      onFrame(frame, buffer.subarray(0, frame.size));
      buffer = buffer.subarray(frame.size);
    }
  };
}

function interceptedAnswer(frame) {
  if (!frame.fin || frame.opcode !== 1) return null;
  let message;
  try {
    message = JSON.parse(frame.payload.toString("utf8"));
  } catch {
    return null;
  }
  if (!INTERCEPTED.has(message.method)) return null;
  const answer = { id: message.id, result: {} };
  if (message.sessionId) answer.sessionId = message.sessionId;
  return JSON.stringify(answer);
}

function connectPair(client, targetPort) {
  const upstream = net.connect(targetPort, "127.0.0.1");
  const closeBoth = () => {
    client.destroy();
    upstream.destroy();
  };
  client.on("error", closeBoth);
  upstream.on("error", closeBoth);
  client.on("close", closeBoth);
  upstream.on("close", closeBoth);

  client.on(
    "data",
    frameStream(
      (head) => upstream.write(head),
      (frame, bytes) => {
        const answer = interceptedAnswer(frame);
        if (answer) client.write(textFrame(answer));
        else upstream.write(bytes);
      },
    ),
  );
  upstream.on(
    "data",
    frameStream(
      (head) => client.write(head),
      (frame, bytes) => client.write(bytes),
    ),
  );
}

// Starts the proxy on a free local port; answers { port, close() }.
export async function startCdpProxy(targetPort) {
  const sockets = new Set();
  const server = net.createServer((client) => {
    sockets.add(client);
    client.on("close", () => sockets.delete(client));
    connectPair(client, targetPort);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    port: server.address().port,
    close: () =>
      new Promise((resolve) => {
        for (const socket of sockets) socket.destroy();
        server.close(() => resolve());
      }),
  };
}
