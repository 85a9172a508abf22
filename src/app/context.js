// The page's one job document and the operations that every screen shares. The shell fills
// these in at start-up; views import `app` and read and change `app.state` directly.
export const app = {
  state: null,
  persist: () => {},
  refreshAll: () => {},
  toast: () => {},
  // Redraws shared by several screens: the cut-list grid (rebuilt whole), the material lists
  // of the job screen and the setup dialog, and the statistics.
  renderSheet: () => {},
  renderMaterialOptions: () => {},
  updateStats: () => {},
  // Shows a screen by id; remember = false leaves activePage unpersisted.
  go: () => {},
};
