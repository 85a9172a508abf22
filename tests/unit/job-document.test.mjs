import { test } from "node:test";
import assert from "node:assert/strict";
import {
  SEQUENCE_KEY,
  STORAGE_KEY,
  keepInStore,
  loadState,
  persist,
  readSnapshot,
  snapshotText,
  storedSequence,
} from "../../src/engine/job/persistence.js";
import {
  addRecentJob,
  recentJobOpening,
  rememberJobFile,
} from "../../src/engine/job/recent-jobs.js";
import { defaultSettings, defaults, freshDocument } from "../../src/engine/job/defaults.js";
import {
  jobFileName,
  jobFileText,
  openJobFile,
  saveJobFile,
} from "../../src/engine/job/job-file.js";
import { loadSampleJob } from "../../src/engine/job/sample-job.js";
import {
  editingJobText,
  newJob,
  replacedJobNotice,
  replacedJobText,
  startBuilding,
} from "../../src/engine/job/operations.js";
import {
  keepJobMembers,
  membersReplacedByFile,
  swapJobMembers,
} from "../../src/engine/job/job-swap.js";
import { settingHomes } from "../../src/engine/job/local-settings.js";
import { createHistory } from "../../src/engine/grid/history.js";
import { todayDate } from "../../src/engine/job/clock.js";
import { builtInMessages } from "../../src/engine/messages.js";
import { cutListRow, fixedClock, memoryStorage } from "../support/fixtures.mjs";

const clock = fixedClock();

function storedWith(record) {
  return memoryStorage({ [STORAGE_KEY]: JSON.stringify(record) });
}

function dataRow(part, material = "MDF") {
  return cutListRow({ part, material });
}

test("defaults hold the members and settings in file order", () => {
  const doc = defaults();
  assert.deepEqual(Object.keys(doc), [
    "activePage",
    "job",
    "recentJobs",
    "rows",
    "generated",
    "partLibrary",
    "partJob",
    "settings",
  ]);
  assert.equal(doc.rows.length, 28);
  assert.deepEqual(Object.keys(doc.settings).slice(0, 3), [
    "companyName",
    "setupComplete",
    "defaultMaterial",
  ]);
  assert.deepEqual(Object.keys(doc.settings).slice(-2), ["quotes", "materials"]);
  assert.equal(doc.settings.quotes.length, 34);
  assert.deepEqual(doc.settings.quotes, [...builtInMessages]);
  assert.equal(builtInMessages[1], "Measure clearly. Cut confidently.");
  assert.deepEqual(
    doc.settings.materials.map((m) => m.name),
    ["White Melamine", "Maple Plywood", "Rift White Oak", "MDF"],
  );
});

test("todayDate writes MM/DD/YYYY with zero padding", () => {
  assert.equal(todayDate(fixedClock("2026-03-07T23:59:00")), "03/07/2026");
  assert.equal(todayDate(fixedClock("2026-11-21T00:00:00")), "11/21/2026");
});

test("loadState gives a fresh document when nothing usable is stored", () => {
  const cases = [
    ["absent", memoryStorage()],
    ["not JSON", memoryStorage({ [STORAGE_KEY]: "{oops" })],
    ["null", memoryStorage({ [STORAGE_KEY]: "null" })],
    ["a list", memoryStorage({ [STORAGE_KEY]: "[1,2]" })],
    ["a number", memoryStorage({ [STORAGE_KEY]: "42" })],
    [
      "an unreadable store",
      {
        getItem() {
          throw new Error("denied");
        },
      },
    ],
  ];
  for (const [name, storage] of cases) {
    const doc = loadState(storage, clock);
    assert.equal(doc.job.date, "3/7/2026", name);
    assert.equal(doc.rows.length, 28, name);
    assert.equal(doc.rows[0].material, "White Melamine", name);
    assert.deepEqual(doc.settings, defaultSettings(), name);
  }
});

test("saving each build is on for new documents and stays off for those kept before it", () => {
  const fresh = loadState(memoryStorage(), clock);
  assert.equal(fresh.settings.saveEachBuild, true, "a first run");
  const kept = (settings) =>
    loadState(memoryStorage({ [STORAGE_KEY]: JSON.stringify({ settings }) }), clock);
  assert.equal(kept({ outputFolder: "D:/CNC" }).settings.saveEachBuild, false, "kept before");
  assert.equal(kept({ units: "mm" }).settings.saveEachBuild, false, "metric, kept before");
  assert.equal(kept({ saveEachBuild: true }).settings.saveEachBuild, true, "turned on");
  // Written and read back, a new document keeps it on.
  const storage = memoryStorage();
  persist(fresh, storage);
  assert.equal(loadState(storage, clock).settings.saveEachBuild, true);
});

test("loadState merges a stored document over the defaults", () => {
  const stored = {
    activePage: "settings",
    job: { customer: "Acme", name: "Kitchen", material: "MDF", extra: "kept" },
    rows: [dataRow("A"), dataRow("B"), dataRow("C")],
    partLibrary: "broken",
    partJob: {},
    settings: { companyName: "Acme Cabinets", outputFolder: "C:/out", futureKey: 7 },
    futureMember: { a: 1 },
  };
  const doc = loadState(storedWith(stored), clock);
  assert.equal(doc.activePage, "settings");
  assert.equal(doc.job.sheet, "49 x 97", "header members the store lacks keep their default");
  assert.equal(doc.job.extra, "kept");
  assert.equal(doc.settings.companyName, "Acme Cabinets");
  assert.equal(doc.settings.dxfLabelLineSpacing, 1.65);
  assert.equal(doc.settings.quotes.length, 34);
  assert.equal(doc.settings.futureKey, 7);
  assert.deepEqual(Object.keys(doc.settings).slice(-1), ["futureKey"]);
  assert.deepEqual(doc.partLibrary, []);
  assert.deepEqual(doc.partJob, { quantities: {} });
  assert.deepEqual(Object.keys(doc).slice(-1), ["futureMember"]);
  assert.equal(doc.rows.length, 28);
  assert.deepEqual(
    doc.rows.slice(0, 3).map((r) => r.part),
    ["A", "B", "C"],
  );
  assert.ok(doc.rows.slice(3).every((r) => r.material === "MDF" && r.part === ""));
});

test("loadState never trims a long cut list, and fills missing rows", () => {
  const many = Array.from({ length: 40 }, (_, i) => dataRow(`P${i}`));
  assert.equal(loadState(storedWith({ rows: many }), clock).rows.length, 40);
  const noRows = loadState(
    storedWith({ settings: { defaultMaterial: "Maple Plywood" }, job: { material: "" } }),
    clock,
  );
  assert.equal(noRows.rows.length, 28);
  assert.equal(noRows.rows[0].material, "Maple Plywood");
});

test("persist writes compact JSON under the store key and round-trips", () => {
  const storage = memoryStorage();
  const doc = freshDocument(clock);
  loadSampleJob(doc, clock);
  assert.equal(persist(doc, storage), true);
  const text = storage.map.get(STORAGE_KEY);
  assert.ok(!text.includes("\n"));
  assert.deepEqual(loadState(storage, clock), doc);
  const full = {
    setItem() {
      throw new Error("QuotaExceededError");
    },
  };
  assert.equal(persist(doc, full), false);
});

test("newJob resets the header, rows, package and quantities but keeps the rest", () => {
  const doc = freshDocument(clock);
  loadSampleJob(doc, clock);
  doc.settings.defaultMaterial = "MDF";
  doc.settings.defaultSheet = "61 x 97";
  doc.settings.defaultUser = "Dana";
  doc.generated.labels = "old";
  doc.partJob.quantities.k1 = 4;
  doc.partLibrary.push({ libraryKey: "k1" });
  const result = newJob(doc, clock);
  assert.deepEqual(result, { notice: "New blank job started.", page: "job" });
  assert.deepEqual(doc.job, {
    customer: "",
    name: "",
    material: "MDF",
    sheet: "61 x 97",
    user: "Dana",
    date: "03/07/2026",
  });
  assert.equal(doc.rows.length, 28);
  assert.ok(doc.rows.every((r) => r.material === "MDF" && r.part === ""));
  assert.deepEqual(doc.generated, { dxf: {}, labels: "", report: "" });
  assert.deepEqual(doc.partJob, { quantities: {} });
  assert.equal(doc.partLibrary.length, 1);
  assert.equal(doc.recentJobs.length, 1);
});

test("startBuilding takes the fields and refuses without customer and job name", () => {
  const doc = freshDocument(clock);
  doc.rows[0] = dataRow("Side", "Maple Plywood");
  const refused = startBuilding(doc, { customer: "  Acme ", name: " ", material: "MDF" }, clock);
  assert.deepEqual(refused, {
    ok: false,
    notice: "Enter both Customer and Job Name before starting.",
  });
  assert.equal(doc.job.customer, "Acme");
  assert.equal(doc.job.sheet, "49 x 97");
  assert.equal(doc.job.user, "User");
  assert.equal(doc.job.date, "03/07/2026");
  assert.equal(doc.recentJobs.length, 0);

  const fields = {
    customer: "Acme",
    name: "Bath",
    material: "MDF",
    sheet: "",
    user: "Kim",
    date: " 1/2/2026 ",
  };
  assert.deepEqual(startBuilding(doc, fields, clock), { ok: true, page: "production" });
  assert.equal(doc.job.user, "Kim");
  assert.equal(doc.job.date, "1/2/2026");
  assert.equal(doc.rows[0].material, "Maple Plywood", "rows with data keep their material");
  assert.ok(doc.rows.slice(1).every((r) => r.material === "MDF"));
  assert.deepEqual(doc.recentJobs, [{ label: "Acme - Bath", date: "3/7/2026", pieces: 1 }]);
});

test("addRecentJob keeps one entry per label, newest first, at most six", () => {
  const doc = freshDocument(clock);
  for (let i = 1; i <= 6; i += 1) {
    doc.job.customer = `C${i}`;
    doc.job.name = "J";
    addRecentJob(doc, clock);
  }
  doc.job.customer = "C3";
  doc.rows[0] = dataRow("New");
  addRecentJob(doc, fixedClock("2026-03-08T09:00:00", "3/8/2026"));
  assert.deepEqual(
    doc.recentJobs.map((e) => e.label),
    ["C3 - J", "C6 - J", "C5 - J", "C4 - J", "C2 - J", "C1 - J"],
  );
  assert.deepEqual(doc.recentJobs[0], { label: "C3 - J", date: "3/8/2026", pieces: 1 });
  doc.job.customer = "C7";
  addRecentJob(doc, clock);
  assert.equal(doc.recentJobs.length, 6);
  assert.equal(doc.recentJobs.at(-1).label, "C2 - J");
});

test("a recent job opens as the job in use, from its known job file, or by choosing its file", () => {
  const doc = freshDocument(clock);
  const path = "/out/Acme/Bath/Jobs/Acme - Bath.json";
  for (const customer of ["Acme", "Brown"]) {
    doc.job.customer = customer;
    doc.job.name = "Bath";
    addRecentJob(doc, clock);
  }
  rememberJobFile(doc, "Acme - Bath", path);
  // Built again later: the entry keeps naming its file.
  doc.job.customer = "Acme";
  addRecentJob(doc, clock);
  assert.equal(doc.recentJobs[0].file, path);
  doc.job.customer = "Carter";
  const cases = [
    [0, { open: "file", label: "Acme - Bath", path }],
    [1, { open: "choose", label: "Brown - Bath" }],
    [2, null],
  ];
  for (const [index, want] of cases) assert.deepEqual(recentJobOpening(doc, index), want);
  doc.job.customer = "Brown";
  assert.deepEqual(recentJobOpening(doc, 1), { open: "current" });
});

test("Save Job names the file and records the job even without names", () => {
  const doc = freshDocument(clock);
  const file = saveJobFile(doc, clock);
  assert.equal(file.fileName, "Customer - Kerfwise Job.json");
  assert.equal(doc.recentJobs[0].label, " - ");
  loadSampleJob(doc, clock);
  assert.equal(jobFileName(doc), "Sample Cabinet Shop - Smith Kitchen.json");
  doc.job.customer = "A/B";
  assert.equal(jobFileName(doc), "A_B - Smith Kitchen.json");
});

test("the job file is two-space JSON with named members first and unknown ones after", () => {
  const doc = loadState(
    storedWith({ zeta: 1, settings: { extra: true, companyName: "Ü & Co" } }),
    clock,
  );
  const text = jobFileText(doc);
  assert.ok(text.startsWith('{\n  "activePage": "home",\n  "job": {\n    "customer": ""'));
  assert.ok(text.includes('"companyName": "Ü & Co"'), "non-ASCII written as it is");
  const parsed = JSON.parse(text);
  assert.deepEqual(Object.keys(parsed).at(-1), "zeta");
  assert.deepEqual(Object.keys(parsed.settings).at(-1), "extra");
  assert.deepEqual(Object.keys(parsed.settings).at(-2), "materials");
});

test("opening a job file replaces the document and lays settings over the defaults", () => {
  const file = {
    job: { customer: "Acme", name: "Den", material: "" },
    rows: [dataRow("A"), dataRow("B"), dataRow("C"), dataRow("D"), dataRow("E")],
    settings: { defaultMaterial: "Rift White Oak", includeDxfText: false },
    recentJobs: [{ label: "x - y", date: "d", pieces: 2 }],
  };
  const result = openJobFile(JSON.stringify(file));
  assert.equal(result.ok, true);
  assert.equal(result.notice, "Job file opened.");
  assert.equal(result.page, "production");
  const doc = result.state;
  assert.equal(doc.rows.length, 28);
  assert.ok(doc.rows.slice(5).every((r) => r.material === "Rift White Oak"));
  assert.equal(doc.settings.outputFolder, "", "settings the file lacks take built-in defaults");
  assert.equal(doc.settings.includeDxfText, false);
  assert.deepEqual(doc.job, {
    customer: "Acme",
    name: "Den",
    material: "",
    sheet: "",
    user: "",
    date: "",
  });
  assert.deepEqual(doc.recentJobs, file.recentJobs);

  const sparse = openJobFile(
    JSON.stringify({ rows: [{ part: "Side", qty: 2, future: "kept" }, null] }),
  );
  assert.deepEqual(sparse.state.rows[0], {
    part: "Side",
    qty: 2,
    future: "kept",
    material: "",
    type: "",
    width: "",
    length: "",
    front: "",
    back: "",
    left: "",
    right: "",
    notes: "",
  });
  assert.equal(sparse.state.rows[1].material, "White Melamine");

  const bare = openJobFile(JSON.stringify({ job: { customer: "A", name: "B", material: "MDF" } }));
  // A file from before builds were saved as they were made keeps them unsaved.
  assert.deepEqual(bare.state.settings, { ...defaultSettings(), saveEachBuild: false });
  assert.equal(bare.state.rows.length, 28);
  assert.equal(bare.state.rows[0].material, "MDF");
});

test("a job file saved and opened again gives the same document", () => {
  const doc = freshDocument(clock);
  loadSampleJob(doc, clock);
  doc.settings.outputFolder = "D:/CNC";
  doc.partJob.quantities = { k: 3 };
  const reopened = openJobFile(jobFileText(doc));
  assert.deepEqual(reopened.state, doc);
});

test("a job file from another computer brings the job and its output settings only", () => {
  const here = freshDocument(clock);
  Object.assign(here.settings, {
    companyName: "Here Shop",
    setupComplete: true,
    defaultUser: "Dana",
    outputFolder: "D:/CNC",
    theme: "Graphite",
    accent: "#111111",
    fontScale: 1.2,
    denseGrid: false,
    dxfSpacing: 2,
  });
  here.partLibrary = [{ libraryKey: "here-1", partNumber: "PN-1" }];
  here.recentJobs = [{ label: "Here - Job", date: "d", pieces: 1 }];
  here.activePage = "home";
  // [setting, value in the file, whose value the opened document holds]
  const cases = [
    ["companyName", "There Shop", "here"],
    ["setupComplete", false, "here"],
    ["defaultUser", "Sam", "here"],
    ["outputFolder", "C:/Users/sam/Jobs", "here"],
    ["saveEachBuild", false, "here"],
    ["theme", "Shop Green", "here"],
    ["accent", "#0f766e", "here"],
    ["fontScale", 0.9, "here"],
    ["denseGrid", true, "here"],
    ["quotes", ["Their message"], "here"],
    ["materials", [{ name: "Baltic Birch", width: 60, length: 60 }], "file"],
    ["defaultMaterial", "Baltic Birch", "file"],
    ["fractionInput", !defaultSettings().fractionInput, "file"],
    ["dxfSpacing", "0.5", "file"],
    ["labelFormat", "length x width", "file"],
    ["futureSetting", "theirs", "file"],
  ];
  const file = {
    activePage: "settings",
    job: { customer: "Lee", name: "Bath", material: "" },
    rows: [dataRow("Top", "Baltic Birch")],
    partJob: { quantities: { "there-1": 4 } },
    partLibrary: [{ libraryKey: "there-1", partNumber: "PN-9" }],
    recentJobs: [],
    settings: Object.fromEntries(cases.map(([key, value]) => [key, value])),
  };
  const before = structuredClone(here);
  const result = openJobFile(JSON.stringify(file), here);
  assert.equal(result.ok, true);
  const opened = result.state;
  for (const [key, value, whose] of cases) {
    const want = whose === "here" ? here.settings[key] : value;
    assert.deepEqual(opened.settings[key], want, key);
  }
  assert.deepEqual(here, before, "the document in use is not touched");
  assert.deepEqual(opened.job.customer, "Lee");
  assert.deepEqual(opened.partJob, file.partJob);
  assert.equal(opened.rows[1].material, "Baltic Birch", "blank rows take the file's default");
  assert.deepEqual(opened.partLibrary, here.partLibrary);
  assert.deepEqual(opened.recentJobs, here.recentJobs);
  assert.equal(opened.activePage, "home");
  // A job setting the file lacks is the built-in default, not this computer's.
  assert.equal(openJobFile("{}", here).state.settings.dxfSpacing, defaultSettings().dxfSpacing);
  assert.equal(
    result.notice,
    "Job file opened. Its default material, size reading, DXF output, labels, materials and " +
      "other settings came with it. This computer's company name, user name, output " +
      "folder, appearance and assistant messages stayed.",
  );
  // Every setting is either this computer's or the job's; a new one needs the decision.
  for (const key of Object.keys(defaultSettings())) assert.ok(key in settingHomes, key);
  // Its own job file, opened again on the computer that saved it, changes no setting.
  assert.equal(
    openJobFile(jobFileText(here), here).notice,
    "Job file opened. Its output settings match this computer's.",
  );
});

test("a job file that cannot be applied is refused with one notice", () => {
  const texts = [
    ["unreadable", "{not json"],
    ["empty", ""],
    ["null", "null"],
    ["a list", "[]"],
    ["a string", '"job"'],
    ["rows not a list", '{"rows": {"0": {}}}'],
    ["job not an object", '{"job": "Acme"}'],
    ["job null", '{"job": null}'],
    ["settings not an object", '{"settings": [1]}'],
    ["materials not a list", '{"settings": {"materials": "MDF"}}'],
    ["quotes not a list", '{"settings": {"quotes": null}}'],
  ];
  for (const [name, text] of texts) {
    assert.deepEqual(
      openJobFile(text),
      { ok: false, notice: "That job file could not be opened." },
      name,
    );
  }
});

// A store that refuses any value longer than `limit` characters, as a full local store does.
function storeHolding(limit) {
  const storage = memoryStorage();
  const setItem = storage.setItem;
  storage.setItem = (key, value) => {
    if (String(value).length > limit) throw new Error("QuotaExceededError");
    setItem(key, value);
  };
  return storage;
}

test("a full store keeps the job without the package, or nothing, never a newer sequence", () => {
  const doc = freshDocument(clock);
  loadSampleJob(doc, clock);
  doc.generated.labels = "L".repeat(5000);
  const whole = JSON.stringify(doc).length;
  const cases = [
    ["room for all", whole, "whole", 5000],
    ["room without the package", whole - 1, "without package", 0],
    ["no room", 100, "nothing", null],
  ];
  for (const [what, limit, kept, labels] of cases) {
    const storage = storeHolding(limit);
    storage.map.set(SEQUENCE_KEY, "6");
    const result = keepInStore(doc, storage, 7);
    assert.equal(result.kept, kept, what);
    assert.equal(result.text, JSON.stringify(doc), what);
    assert.equal(storedSequence(storage), kept === "nothing" ? 6 : 7, what);
    const stored = storage.map.get(STORAGE_KEY);
    if (labels === null) assert.equal(stored, undefined, what);
    else {
      assert.equal(JSON.parse(stored).generated.labels.length, labels, what);
      assert.deepEqual(JSON.parse(stored).rows, doc.rows, what);
    }
  }
});

test("the durable copy carries the document and its sequence, and nothing else is taken", () => {
  const doc = freshDocument(clock);
  loadSampleJob(doc, clock);
  const copy = readSnapshot(snapshotText(JSON.stringify(doc), 42));
  assert.equal(copy.sequence, 42);
  assert.deepEqual(copy.document, doc);
  for (const text of ["", "null", "{}", '{"sequence":"4","document":{}}', '{"sequence":4}']) {
    assert.equal(readSnapshot(text), null, text);
  }
  assert.equal(storedSequence(memoryStorage({ [SEQUENCE_KEY]: "x" })), 0);
});

test("the notice of a replacement names the job with rows it took away", () => {
  const doc = freshDocument(clock);
  assert.equal(replacedJobText(doc), "");
  assert.equal(replacedJobNotice("New blank job started.", ""), "New blank job started.");
  loadSampleJob(doc, clock);
  assert.equal(
    replacedJobNotice("New blank job started.", replacedJobText(doc)),
    'New blank job started. Ctrl+Z brings back the job "Sample Cabinet Shop - Smith Kitchen" and its 4 rows.',
  );
  doc.job.customer = "";
  doc.job.name = "";
  doc.rows = doc.rows.slice(0, 1);
  assert.equal(replacedJobText(doc), "the previous job and its 1 row");
});

test("the job screen names the open job by its name, else its customer, with its rows", () => {
  const cases = [
    // [customer, job name, rows with data, line]
    ["", "", 0, ""],
    ["Acme", "Smith Kitchen", 40, "Editing Smith Kitchen · 40 rows"],
    ["Acme", "", 1, "Editing Acme · 1 row"],
    ["", "", 2, "Editing the open job · 2 rows"],
    ["", "Den", 0, "Editing Den · 0 rows"],
  ];
  for (const [customer, name, count, line] of cases) {
    const doc = freshDocument(clock);
    Object.assign(doc.job, { customer, name });
    for (let i = 0; i < count; i += 1) doc.rows[i] = dataRow(`P${i}`);
    assert.equal(editingJobText(doc), line);
  }
});

test("a replaced job comes back whole with one undo, and redo keeps what was done since", () => {
  // An opened file brings members of its own and drops others: undo takes them away again.
  const openFile = (doc) => {
    const { state } = openJobFile(JSON.stringify({ job: { customer: "Lee" }, zeta: 1 }), doc);
    const members = membersReplacedByFile(doc, state);
    const replace = () => {
      for (const key of Object.keys(doc)) delete doc[key];
      Object.assign(doc, state);
    };
    return [members, replace];
  };
  const cases = [
    ["new job", (doc) => [["job", "rows", "generated", "partJob"], () => newJob(doc, clock)]],
    ["sample job", (doc) => [["job", "rows", "generated"], () => loadSampleJob(doc, clock)]],
    ["opened file", openFile],
  ];
  // The recent-jobs list keeps a job once worked on; a replacement does not put it back.
  const job = (doc) => ({ ...doc, recentJobs: null });
  for (const [name, replacement] of cases) {
    const doc = freshDocument(clock);
    doc.job.customer = "Acme";
    doc.rows[0] = cutListRow({ part: "Side" });
    doc.generated.labels = "Acme labels";
    doc.partLibrary = [{ libraryKey: "k1" }];
    doc.legacy = "a member the opened file lacks";
    const history = createHistory();
    const edit = [{ op: "set", row: 0, key: "part", before: "", after: "Side" }];
    history.record(edit, null, null);
    const before = structuredClone(doc);

    const [members, replace] = replacement(doc);
    history.clear();
    history.recordJob(keepJobMembers(doc, members));
    replace();
    doc.job.name = "typed after";
    const replaced = structuredClone(doc);

    swapJobMembers(doc, history.undo(doc.rows).job);
    assert.deepEqual(job(doc), job(before), name);
    assert.equal(history.undo(doc.rows), null, `${name}: one step back`);
    doc.rows[0].part = "Side 2";
    assert.equal(before.rows[0].part, "Side", `${name}: the kept copy is apart`);
    doc.rows[0].part = "Side";
    swapJobMembers(doc, history.redo(doc.rows).job);
    assert.deepEqual(doc, replaced, name);
  }
});
