// The package screen's sheets, for a package laid out on sheets: per material its sheets with
// a strip of thumbnails, a navigator (a material filter and "go to sheet"), and the cutting
// diagrams. A long package's diagrams are cards of their full height whose pictures are drawn
// only while near the window and dropped when they leave it, so hundreds of sheets open and
// scroll as a few do; many DXF previews pictured from their text are drawn the same way. The
// material filter and the place are the screen's, not the job's.
import { sheetCaption } from "../engine/layout/sheet-layout.js";
import {
  ALL_MATERIALS,
  DRAWN_AT_ONCE,
  NAVIGATOR_FROM,
  sheetRange,
  sheetTarget,
} from "../engine/package-sheets.js";
import { diagramCardMarkup, undrawnCardMarkup, undrawnDiagramCardMarkup } from "./dxf-picture.js";
import { elementFrom, html, setMarkup } from "./markup.js";
import {
  materialChoicesMarkup,
  pendingPreviewMarkup,
  sheetSummaryMarkup,
  sheetThumbnailMarkup,
} from "./package-sheets-markup.js";
import { toast } from "./notices.js";

// Diagrams this far above or below the window are drawn before they come into view.
const DRAW_AHEAD = "900px 0px";

function byId(id) {
  return document.getElementById(id);
}

// What the list shows now: the package's sheets, how a card's picture is made, the cards'
// elements and the filter.
let shown = null;
// The observers drawing what the screen shows now.
let observers = [];

function stopDrawing() {
  for (const observer of observers) observer.disconnect();
  observers = [];
}

function cardMarkup({ file, numbers }, drawn) {
  const caption = sheetCaption(file.sheet);
  return drawn
    ? diagramCardMarkup(file, shown.pictureOf(file, numbers), numbers, caption)
    : undrawnDiagramCardMarkup(file, numbers, caption);
}

// A card keeps its element (its place, filter and mark); its content is the drawn card's or
// the undrawn one's, as `markupOf(drawn)` makes it.
function fillCard(element, markupOf, drawn) {
  if ((element.dataset.drawn === "yes") === drawn) return;
  element.replaceChildren(...elementFrom(markupOf(drawn)).childNodes);
  element.dataset.drawn = drawn ? "yes" : "no";
}

// Draws each card of `elements` when it comes near the window and drops its picture when it
// leaves; `markupOf(index, drawn)` answers a card's markup.
function drawWhenNear(elements, markupOf) {
  const index = new Map(elements.map((element, i) => [element, i]));
  const cards = new IntersectionObserver(
    (entries) => {
      for (const entry of entries) {
        const of = (drawn) => markupOf(index.get(entry.target), drawn);
        if (entry.isIntersecting) fillCard(entry.target, of, true);
        // A card of a hidden screen keeps its picture for when the screen is shown again;
        // one the filter hides lets it go.
        else if (entry.target.hidden || entry.boundingClientRect.height > 0) {
          fillCard(entry.target, of, false);
        }
      }
    },
    { rootMargin: DRAW_AHEAD },
  );
  for (const element of elements) {
    element.dataset.drawn = "no";
    estimateHeight(element);
    cards.observe(element);
  }
  byId("package-previews").classList.add("long");
  observers.push(cards);
}

function drawThumbnailsWhenNear(cards) {
  const thumbnails = new IntersectionObserver((entries) => {
    for (const entry of entries) {
      if (!entry.isIntersecting) continue;
      const frame = entry.target.querySelector(".sheet-thumb-frame");
      if (!frame.firstElementChild) {
        setMarkup(frame, sheetThumbnailMarkup(cards[Number(entry.target.dataset.card)].file));
      }
      thumbnails.unobserve(entry.target);
    }
  });
  for (const button of byId("package-sheets").querySelectorAll(".sheet-thumb")) {
    thumbnails.observe(button);
  }
  return thumbnails;
}

// The height of a card's content before it was first laid out: its frame's, known from the
// sheet, and about as much as its heading takes (the card's padding comes on top).
const HEAD_HEIGHT = 46;

function estimateHeight(element) {
  const frame = element.querySelector(".dxf-preview-frame");
  element.style.containIntrinsicSize = `auto ${parseFloat(frame.style.height) + HEAD_HEIGHT}px`;
}

// Draws the sheets of `sheets` (packageSheets) into the screen; `pictureOf(file, numbers)`
// answers the picture of a sheet that stands for the sheets `numbers`.
export function showSheetList(sheets, pictureOf) {
  stopDrawing();
  const lazy = sheets.cards.length > DRAWN_AT_ONCE;
  shown = { sheets, pictureOf, elements: [], choice: ALL_MATERIALS };
  const previews = byId("package-previews");
  previews.classList.remove("long");
  setMarkup(previews, html`${sheets.cards.map((card) => cardMarkup(card, !lazy))}`);
  setMarkup(byId("package-sheets"), sheetSummaryMarkup(sheets));
  byId("package-sheets").hidden = false;
  setMarkup(byId("sheet-nav-material"), materialChoicesMarkup(sheets));
  byId("sheet-nav").hidden = sheets.cards.length < NAVIGATOR_FROM;
  shown.elements = [...previews.children];
  showChoice(ALL_MATERIALS);
  if (lazy) drawWhenNear(shown.elements, (index, drawn) => cardMarkup(sheets.cards[index], drawn));
  observers.push(drawThumbnailsWhenNear(sheets.cards));
}

// The package is not laid out on sheets (or there is none): no sheet list.
export function hideSheetList() {
  stopDrawing();
  byId("package-previews").classList.remove("long");
  shown = null;
  byId("package-sheets").hidden = true;
  setMarkup(byId("package-sheets"), html``);
  byId("sheet-nav").hidden = true;
}

// The previews of a package not laid out on sheets (or no longer by this cut list), each DXF
// pictured from its text: `files` ({ name, large }), `drawnCard(name)` a card's markup. Many of
// them are drawn only while near the window; a large file waits to be asked for.
export function showPreviewList(files, drawnCard) {
  hideSheetList();
  const previews = byId("package-previews");
  const lazy = files.length > DRAWN_AT_ONCE;
  const markupOf = ({ name, large }, drawn) => {
    if (large) return undrawnCardMarkup(name);
    return drawn ? drawnCard(name) : pendingPreviewMarkup(name);
  };
  setMarkup(previews, html`${files.map((file) => markupOf(file, !lazy))}`);
  if (!lazy) return;
  const waiting = [...previews.children].filter((_, index) => !files[index].large);
  const drawable = files.filter((file) => !file.large);
  drawWhenNear(waiting, (index, drawn) => markupOf(drawable[index], drawn));
}

// Shows the diagrams of one section (or all), and the numbers "go to sheet" takes there.
function showChoice(choice) {
  shown.choice = choice;
  byId("sheet-nav-material").value = String(choice);
  shown.sheets.cards.forEach((card, index) => {
    shown.elements[index].hidden = choice !== ALL_MATERIALS && card.section !== choice;
  });
  for (const line of byId("package-sheets").querySelectorAll(".sheet-summary-line")) {
    line.classList.toggle("chosen", Number(line.dataset.section) === choice);
  }
  const { first, last } = sheetRange(shown.sheets, choice);
  const number = byId("sheet-nav-number");
  number.min = String(first);
  number.max = String(last);
  byId("sheet-nav-range").textContent =
    first === last ? `(sheet ${first})` : `(${first} to ${last})`;
}

function choiceOf(value) {
  return value === ALL_MATERIALS ? ALL_MATERIALS : Number(value);
}

// Brings a diagram into view under the navigator, marked until another is.
function showCard(index) {
  const card = shown.sheets.cards[index];
  if (shown.choice !== ALL_MATERIALS && shown.choice !== card.section) showChoice(card.section);
  for (const element of shown.elements) element.classList.remove("sheet-target");
  const element = shown.elements[index];
  element.classList.add("sheet-target");
  element.scrollIntoView({ block: "start" });
}

function goToTypedSheet() {
  if (!shown) return;
  const target = sheetTarget(shown.sheets, shown.choice, byId("sheet-nav-number").value);
  if (!target.ok) {
    toast(target.notice);
    return;
  }
  showCard(target.card);
}

// The navigator stays in view below what the screen keeps in view above it (the package's
// state), whose height changes with what it says.
function keepBelowTopOfScreen() {
  const top = byId("package-state");
  if (!top) return;
  const place = () =>
    byId("page-package").style.setProperty("--package-top", `${top.offsetHeight}px`);
  new ResizeObserver(place).observe(top);
}

export function initSheetList() {
  keepBelowTopOfScreen();
  byId("sheet-nav-material").addEventListener("change", (event) => {
    if (shown) showChoice(choiceOf(event.target.value));
  });
  byId("sheet-nav-go").addEventListener("click", goToTypedSheet);
  byId("sheet-nav-number").addEventListener("keydown", (event) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    goToTypedSheet();
  });
  byId("package-sheets").addEventListener("click", (event) => {
    const thumbnail = event.target.closest(".sheet-thumb");
    if (thumbnail && shown) showCard(Number(thumbnail.dataset.card));
  });
}
