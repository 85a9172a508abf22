#include "core/stock/inventory_schema.h"

#include <string>

#include "core/stock/inventory.h"

namespace kerfwise::inventory_schema {

namespace {

// Sizes are kept as typed with their unit, so a size typed in inches or millimetres comes back
// exactly; codes are never given twice, so the counter only grows.
constexpr char kOffcutsTable[] = R"(
CREATE TABLE offcuts (
  id INTEGER PRIMARY KEY,
  code TEXT NOT NULL UNIQUE,
  material TEXT NOT NULL,
  width REAL NOT NULL CHECK (width > 0),
  length REAL NOT NULL CHECK (length > 0),
  thickness REAL CHECK (thickness > 0),
  unit TEXT NOT NULL CHECK (unit IN ('in', 'mm')),
  grain TEXT NOT NULL CHECK (grain IN ('none', 'length', 'width')),
  job TEXT NOT NULL DEFAULT '',
  sheet INTEGER,
  added TEXT NOT NULL,
  note TEXT NOT NULL DEFAULT ''
);
CREATE INDEX offcuts_by_material ON offcuts (material, code);
)";

// The latest job marked cut, kept until the next mark so it can be undone: the offcuts it used,
// as they were, and the codes of the leftovers it added.
constexpr char kMarkTables[] = R"(
CREATE TABLE code_counter (next INTEGER NOT NULL);
CREATE TABLE last_mark (job TEXT NOT NULL);
CREATE TABLE last_mark_used (
  code TEXT NOT NULL, material TEXT NOT NULL, width REAL NOT NULL, length REAL NOT NULL,
  thickness REAL, unit TEXT NOT NULL, grain TEXT NOT NULL, job TEXT NOT NULL, sheet INTEGER,
  added TEXT NOT NULL, note TEXT NOT NULL
);
CREATE TABLE last_mark_added (code TEXT NOT NULL);
)";

std::optional<sql::Error> set_version(sql::Database& db) {
  return db.exec("PRAGMA user_version = " + std::to_string(kInventorySchemaVersion));
}

// The first schema kept sizes in millimetres only, without thickness or note, and had no undo
// of a mark.
std::optional<sql::Error> from_first(sql::Database& db) {
  if (auto error = db.exec("ALTER TABLE offcuts RENAME TO offcuts_first")) return error;
  if (auto error = db.exec("DROP INDEX IF EXISTS offcuts_by_material")) return error;
  if (auto error = db.exec(kOffcutsTable)) return error;
  if (auto error = db.exec(R"(
INSERT INTO offcuts (id, code, material, width, length, thickness, unit, grain, job, sheet,
                     added, note)
  SELECT id, code, material, width_mm, length_mm, NULL, 'mm', grain, job, sheet, added, ''
  FROM offcuts_first;
DROP TABLE offcuts_first;
)")) {
    return error;
  }
  if (auto error = db.exec(kMarkTables)) return error;
  return db.exec(R"(
INSERT INTO code_counter (next)
  SELECT COALESCE(MAX(CAST(substr(code, 4) AS INTEGER)), 0) + 1 FROM offcuts
  WHERE code LIKE 'OC-%';
)");
}

}  // namespace

std::optional<sql::Error> create(sql::Database& db) {
  if (auto error = db.exec(kOffcutsTable)) return error;
  if (auto error = db.exec(kMarkTables)) return error;
  if (auto error = db.exec("INSERT INTO code_counter (next) VALUES (1)")) return error;
  return set_version(db);
}

std::optional<sql::Error> migrate(sql::Database& db, int from) {
  if (from == 1) {
    if (auto error = from_first(db)) return error;
  }
  return set_version(db);
}

}  // namespace kerfwise::inventory_schema
