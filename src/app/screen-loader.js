// Parts of the page that the start does without: each is loaded the first time it is needed,
// or as soon as the pointer or the keyboard reaches a control that leads to it, and only once.
// A part is a module (its path relative to this folder), what it needs loaded first, and how
// it starts: a screen registers its redraws and wires its controls, then draws what the job
// document holds now.
import { toast } from "./notices.js";
import { drawNewViews } from "./store.js";

// id → { module, needs, start(module) }
let parts = {};
const loading = new Map(); // id → promise of the started module
const started = new Map(); // id → the started module

const LOAD_FAILED = "Part of Kerfwise could not be loaded. Restart Kerfwise to try again.";

// `table`: { id: { module: "./file.js", needs: [ids], start(module) } }; ids not in it are part
// of the start itself.
export function defineParts(table) {
  parts = table;
}

// The page's load event waits for a module script element until its module has run (an
// import() alone does not hold it), and the element shares the page's module map with the
// import() started just before it, which is done first: naming the module being imported holds
// the load event until the part has started, so a screen shown at start is complete when the
// page has loaded.
function holdLoadEvent(href) {
  if (document.readyState === "complete") return;
  const script = document.createElement("script");
  script.type = "module";
  script.src = href;
  document.head.append(script);
}

async function loadAndStart(id) {
  const part = parts[id];
  await Promise.all((part.needs ?? []).map(loadPart));
  const href = new URL(part.module, import.meta.url).href;
  const imported = import(href);
  holdLoadEvent(href);
  const module = await imported;
  part.start?.(module);
  started.set(id, module);
  drawNewViews();
  return module;
}

function isDeferred(id) {
  return Object.prototype.hasOwnProperty.call(parts, id);
}

// True when `id` needs no loading (any more).
export function partReady(id) {
  return !isDeferred(id) || started.has(id);
}

// The started module of `id`, or null while it is not loaded.
export function startedPart(id) {
  return started.get(id) ?? null;
}

// Loads and starts `id` once; answers its module. A part that cannot be loaded is reported and
// the promise rejects; each later call tries again, and is reported again when it fails.
export function loadPart(id) {
  if (!isDeferred(id)) return Promise.resolve(null);
  if (!loading.has(id)) {
    const promise = loadAndStart(id).catch((error) => {
      loading.delete(id);
      console.error(`Loading ${parts[id].module} failed.`, error);
      toast(LOAD_FAILED);
      throw error;
    });
    loading.set(id, promise);
  }
  return loading.get(id);
}

// `name` of part `id` as a function that runs at once when the part is started and otherwise
// once it is: a click that waits for a module already on its way keeps its user activation.
// The action carries its part's id as `part`, for loading ahead of the click.
export function partAction(id, name) {
  const action = (...args) => {
    const module = started.get(id);
    if (module) return module[name](...args);
    return loadPart(id).then(
      (loaded) => loaded[name](...args),
      () => undefined,
    );
  };
  action.part = id;
  return action;
}

// Starts loading what a button leads to when the pointer comes over it or the keyboard focus
// reaches it: a click follows a hover by a few hundred milliseconds, about what a screen takes
// to load, while screens a session never opens never hold their code and memory.
// `partsOf(button)` answers the part ids the button leads to.
export function loadOnIntent(root, partsOf) {
  const intent = (event) => {
    const button = event.target.closest?.("button");
    if (!button) return;
    for (const id of partsOf(button)) loadPart(id).catch(() => {});
  };
  root.addEventListener("pointerover", intent);
  root.addEventListener("focusin", intent);
}
