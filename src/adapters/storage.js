// The web view's local storage, behind the two calls the job document needs. A refused read
// counts as an empty store; a refused write (store full, or switched off) throws, and the
// job document's persist reports it to its caller.

export function pageStorage() {
  return {
    getItem(key) {
      try {
        return globalThis.localStorage.getItem(key);
      } catch (error) {
        console.warn("Local storage could not be read.", error);
        return null;
      }
    },
    setItem(key, value) {
      globalThis.localStorage.setItem(key, value);
    },
  };
}
