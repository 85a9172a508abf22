// The grid's context menu: one list of entries, opened at the pointer, moved left or up so it
// stays inside the window; any entry runs and closes it, a press outside closes it.

// The top left corner for a menu opened at (x, y): no further right than the window width
// minus 210 px, no further down than the window height minus 180 px, and never so low that a
// menu taller than that would leave the window.
export function menuPosition(x, y, windowWidth, windowHeight, menuHeight) {
  const left = Math.max(0, Math.min(x, windowWidth - 210));
  const top = Math.max(0, Math.min(y, windowHeight - 180, windowHeight - menuHeight - 4));
  return { left, top };
}

// `entries` are [label, action] pairs in order.
export function createContextMenu(entries) {
  const menu = document.createElement("div");
  menu.className = "context-menu";
  menu.setAttribute("role", "menu");
  menu.hidden = true;
  for (const [label, action] of entries) {
    const item = document.createElement("button");
    item.type = "button";
    item.setAttribute("role", "menuitem");
    item.textContent = label;
    // The press must not take the focus from the grid's cell, or copy would lose its source.
    item.addEventListener("mousedown", (event) => event.preventDefault());
    item.addEventListener("click", () => {
      close();
      action();
    });
    menu.append(item);
  }
  document.body.append(menu);

  function close() {
    menu.hidden = true;
  }

  document.addEventListener(
    "mousedown",
    (event) => {
      if (!menu.hidden && !menu.contains(event.target)) close();
    },
    true,
  );
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && !menu.hidden) close();
  });
  window.addEventListener("blur", close);

  return {
    element: menu,
    open(x, y) {
      menu.hidden = false;
      const { left, top } = menuPosition(
        x,
        y,
        window.innerWidth,
        window.innerHeight,
        menu.offsetHeight,
      );
      menu.style.left = `${left}px`;
      menu.style.top = `${top}px`;
    },
    close,
    get isOpen() {
      return !menu.hidden;
    },
  };
}
