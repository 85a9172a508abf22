// Delays of the page. Kept behind one module so a view never holds a raw timer id of its own
// beyond the one it may cancel.

export function later(ms, action) {
  return setTimeout(action, ms);
}

export function cancel(handle) {
  if (handle !== null && handle !== undefined) clearTimeout(handle);
}
