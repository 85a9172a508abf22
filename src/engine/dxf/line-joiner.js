// A long text made of many short parts, one after another with a line break between them, as
// the package's files are. The parts are joined a few hundred at a time: the short strings a
// writer makes then die young, while still in the nursery, instead of all staying alive until
// one last join, which made the collector copy every one of them.
const PARTS_PER_CHUNK = 256;

export class LineJoiner {
  constructor() {
    this.chunks = [];
    this.parts = [];
  }

  add(part) {
    this.parts.push(part);
    if (this.parts.length === PARTS_PER_CHUNK) {
      this.chunks.push(this.parts.join("\n"));
      this.parts = [];
    }
  }

  // The parts joined by line breaks, with one more line break after the last when `endWithBreak`.
  text({ endWithBreak = false } = {}) {
    if (this.chunks.length === 0 && this.parts.length === 0) return endWithBreak ? "\n" : "";
    if (endWithBreak) this.parts.push("");
    if (this.parts.length > 0) this.chunks.push(this.parts.join("\n"));
    this.parts = [];
    const text = this.chunks.join("\n");
    this.chunks = [];
    return text;
  }
}
