// Units of the page that the start does without: each is loaded the first time it is needed,
// or as soon as the pointer or the keyboard reaches a control that leads to it, and only once.
// A unit is a module (its path relative to this folder), what it needs loaded first, and how
// it starts: a screen registers its redraws and wires its controls, then draws what the job
// document holds now.
import { toast } from "./notices.js";
import { drawNewViews } from "./store.js";

// id → { module, needs, start(module) }
let units = {};
const loading = new Map(); // id → promise of the started module
const started = new Map(); // id → the started module

const LOAD_FAILED = "Part of Kerfwise could not be loaded. Restart Kerfwise to try again.";

// `table`: { id: { module: "./file.js", needs: [ids], start(module) } }; ids not in it belong
// to the start itself.
export function defineUnits(table) {
  units = table;
}

// The page's load event waits for a module script element until its module has run (an
// import() alone does not hold it), and the element shares the page's module map with the
// import() started just before it, which is done first: naming the module being imported holds
// the load event until the unit has started, so a screen shown at start is complete when the
// page has loaded.
function holdLoadEvent(href) {
  if (document.readyState === "complete") return;
  const script = document.createElement("script");
  script.type = "module";
  script.src = href;
  document.head.append(script);
}

async function loadAndStart(id) {
  const unit = units[id];
  await Promise.all((unit.needs ?? []).map(loadUnit));
  const href = new URL(unit.module, import.meta.url).href;
  const imported = import(href);
  holdLoadEvent(href);
  const module = await imported;
  unit.start?.(module);
  started.set(id, module);
  drawNewViews();
  return module;
}

function isDeferred(id) {
  return Object.prototype.hasOwnProperty.call(units, id);
}

// True when `id` needs no loading (any more).
export function unitReady(id) {
  return !isDeferred(id) || started.has(id);
}

// The started module of `id`, or null while it is not loaded.
export function startedUnit(id) {
  return started.get(id) ?? null;
}

// Loads and starts `id` once; answers its module. A unit that cannot be loaded is reported and
// the promise rejects; each later call tries again, and is reported again when it fails.
export function loadUnit(id) {
  if (!isDeferred(id)) return Promise.resolve(null);
  if (!loading.has(id)) {
    const promise = loadAndStart(id).catch((error) => {
      loading.delete(id);
      console.error(`Loading ${units[id].module} failed.`, error);
      toast(LOAD_FAILED);
      throw error;
    });
    loading.set(id, promise);
  }
  return loading.get(id);
}

// `name` of unit `id` as a function that runs at once when the unit is started and otherwise
// once it is: a click that waits for a module already on its way keeps its user activation.
// The action carries its unit's id as `unit`, for loading ahead of the click.
export function unitAction(id, name) {
  const action = (...args) => {
    const module = started.get(id);
    if (module) return module[name](...args);
    return loadUnit(id).then(
      (loaded) => loaded[name](...args),
      () => undefined,
    );
  };
  action.unit = id;
  return action;
}

// Starts loading what a button leads to when the pointer comes over it or the keyboard focus
// reaches it: a click follows a hover by a few hundred milliseconds, about what a screen takes
// to load, while screens a session never opens never hold their code and memory.
// `unitsOf(button)` answers the unit ids the button leads to.
export function loadOnIntent(root, unitsOf) {
  const intent = (event) => {
    const button = event.target.closest?.("button");
    if (!button) return;
    for (const id of unitsOf(button)) loadUnit(id).catch(() => {});
  };
  root.addEventListener("pointerover", intent);
  root.addEventListener("focusin", intent);
}
