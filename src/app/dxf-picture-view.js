// Zoom and clicks on DXF pictures, as in a document: the plain wheel scrolls the page; Ctrl+wheel
// (a pinch arrives as one) or the buttons zoom, the wheel about the pointer; a drag pans, and a
// click on a piece is handed to the screen with the file and piece number.
import { elementFrom } from "./markup.js";

const ZOOM_STEP = 1.25;
// How far from the whole picture a zoom may go, so the picture never shrinks to nothing.
const FARTHEST_OUT = 4;
const CLOSEST_IN = 400;
// Wheel delta of one notch: a pinch sends small deltas and zooms smoothly.
const NOTCH = 100;

function viewBoxOf(svg) {
  const [x, y, width, height] = svg.getAttribute("viewBox").split(/\s+/).map(Number);
  return { x, y, width, height };
}

function setViewBox(svg, box) {
  svg.setAttribute("viewBox", `${box.x} ${box.y} ${box.width} ${box.height}`);
}

// Zooms by `factor` (above 1 zooms in) keeping the point at (fx, fy), fractions of the frame,
// within the limits around the whole picture `whole` (its view box as first drawn).
function zoom(svg, factor, whole, fx = 0.5, fy = 0.5) {
  const box = viewBoxOf(svg);
  const [, , wholeWidth] = whole.split(/\s+/).map(Number);
  const lowest = wholeWidth / CLOSEST_IN;
  const highest = wholeWidth * FARTHEST_OUT;
  const width = Math.min(highest, Math.max(lowest, box.width / factor));
  const height = box.height * (width / box.width);
  setViewBox(svg, {
    x: box.x + (box.width - width) * fx,
    y: box.y + (box.height - height) * fy,
    width,
    height,
  });
}

// Handles every picture inside `container`, now and after redraws.
// `onPiece(fileName, pieceIndex)` runs for a click on a piece; `drawCard(fileName)` answers
// the markup of a card drawn on request ("Draw Preview").
export function wirePictures(container, onPiece, drawCard) {
  const fitted = new WeakMap();
  const remember = (svg) => {
    if (!fitted.has(svg)) fitted.set(svg, svg.getAttribute("viewBox"));
  };
  let drag = null;

  container.addEventListener("click", (event) => {
    const button = event.target.closest("[data-zoom]");
    const card = event.target.closest(".dxf-preview");
    if (!card) return;
    if (event.target.closest("[data-draw-picture]") && drawCard) {
      card.replaceWith(elementFrom(drawCard(card.dataset.file)));
      return;
    }
    const svg = card.querySelector("svg.dxf-picture");
    if (button && svg) {
      remember(svg);
      if (button.dataset.zoom === "in") zoom(svg, ZOOM_STEP, fitted.get(svg));
      else if (button.dataset.zoom === "out") zoom(svg, 1 / ZOOM_STEP, fitted.get(svg));
      else svg.setAttribute("viewBox", fitted.get(svg));
      return;
    }
    if (drag?.moved) return;
    const piece = event.target.closest(".dxf-piece");
    if (piece) onPiece(card.dataset.file, Number(piece.dataset.piece));
  });

  container.addEventListener(
    "wheel",
    (event) => {
      const svg = event.target.closest("svg.dxf-picture");
      if (!svg || !event.ctrlKey) return;
      event.preventDefault();
      remember(svg);
      const rect = svg.getBoundingClientRect();
      const fx = (event.clientX - rect.left) / rect.width;
      const fy = (event.clientY - rect.top) / rect.height;
      const factor = Math.exp(-event.deltaY / NOTCH);
      zoom(svg, Math.min(ZOOM_STEP, Math.max(1 / ZOOM_STEP, factor)), fitted.get(svg), fx, fy);
    },
    { passive: false },
  );

  container.addEventListener("pointerdown", (event) => {
    const svg = event.target.closest("svg.dxf-picture");
    if (!svg || event.button !== 0) return;
    remember(svg);
    drag = { svg, x: event.clientX, y: event.clientY, box: viewBoxOf(svg), moved: false };
  });
  container.addEventListener("pointermove", (event) => {
    if (!drag || (event.buttons & 1) === 0) return;
    const dx = event.clientX - drag.x;
    const dy = event.clientY - drag.y;
    if (!drag.moved && Math.hypot(dx, dy) < 4) return;
    drag.moved = true;
    const rect = drag.svg.getBoundingClientRect();
    const scale = Math.max(drag.box.width / rect.width, drag.box.height / rect.height);
    setViewBox(drag.svg, { ...drag.box, x: drag.box.x - dx * scale, y: drag.box.y - dy * scale });
  });
  container.addEventListener("pointerup", () => {
    // The click that ends a drag comes after pointerup; it must not pick a piece.
    const ended = drag;
    setTimeout(() => {
      if (drag === ended) drag = null;
    }, 0);
  });
}
