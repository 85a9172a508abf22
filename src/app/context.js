// The page's one job document and the operations that every screen shares. The shell fills
// these in at start-up; views import `app` and read and change `app.state` directly.
export const app = {
  state: null,
  persist: () => {},
  refreshAll: () => {},
  toast: () => {},
};
