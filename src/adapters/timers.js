// Delays of the page. Kept behind one module so a view never holds a raw timer id of its own
// beyond the one it may cancel.

export function later(ms, action) {
  return setTimeout(action, ms);
}

export function cancel(handle) {
  if (handle !== null && handle !== undefined) clearTimeout(handle);
}

// Resolves once the next frame has been drawn (a task after the frame's callback), or after a
// short while where no frame comes (a hidden page).
export function afterNextFrame() {
  return new Promise((done) => {
    if (typeof globalThis.requestAnimationFrame !== "function") {
      setTimeout(done, 0);
      return;
    }
    const fallback = setTimeout(done, 250);
    globalThis.requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(fallback);
        done();
      }, 0),
    );
  });
}
