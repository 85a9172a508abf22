// An inventory file as the first schema left it, for the migration tests.
#pragma once

namespace kerfwise {

// The first schema: sizes in millimetres only, no thickness, note or undo.
inline constexpr char kFirstSchema[] = R"(
CREATE TABLE offcuts (
  id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT NOT NULL UNIQUE, material TEXT NOT NULL,
  width_mm REAL NOT NULL, length_mm REAL NOT NULL, grain TEXT NOT NULL,
  job TEXT NOT NULL DEFAULT '', sheet INTEGER, added TEXT NOT NULL);
INSERT INTO offcuts (code, material, width_mm, length_mm, grain, job, sheet, added) VALUES
  ('OC-000007', 'MDF', 600.5, 1200, 'length', 'Smith', 3, '2026-05-01'),
  ('OC-000009', 'Birch', 300, 400, 'none', '', NULL, '2026-06-01');
PRAGMA user_version = 1;
)";

}  // namespace kerfwise
