// The offcut inventory: one SQLite file in the per-user data folder, opened by each command and
// changed only inside transactions, so two windows (or a window and a script) share it and a
// program stopped halfway leaves it as it was. See docs/offcuts.md.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/expected.h"
#include "core/platform.h"
#include "core/stock/offcut.h"
#include "core/stock/sqlite_db.h"

namespace kerfwise {

inline constexpr char kInventoryFileName[] = "offcuts.sqlite";

struct EditedOffcut {
  Offcut before;
  Offcut after;
};

struct MarkedCut {
  std::vector<Offcut> removed;  // the used offcuts
  std::vector<Offcut> added;    // the leftovers, with their codes
};

struct UndoneCut {
  std::string job;
  std::vector<Offcut> restored;  // the used offcuts, back with their codes
  std::vector<Offcut> removed;   // the leftovers that were still there
};

class Inventory {
 public:
  // Opens the platform's inventory, starting one when there is none and migrating an older one
  // (after copying it aside). A damaged file is renamed aside and a new one started, which
  // `notice` then tells; a file from a newer version is refused and left unchanged.
  static Expected<Inventory> open(Platform& platform);

  // The text the user must be shown about this opening, if any.
  const std::optional<std::string>& notice() const { return notice_; }

  // Every offcut, or those of one material, by material and code.
  Expected<std::vector<Offcut>> list(const std::optional<std::string>& material);
  Expected<std::vector<Offcut>> add(const std::vector<NewOffcut>& offcuts);
  Expected<EditedOffcut> edit(const std::string& code, const OffcutEdit& edit);
  Expected<std::vector<Offcut>> remove(const std::vector<std::string>& codes);
  // The used offcuts leave and the leftovers enter, as one change; it can be undone until the
  // next mark.
  Expected<MarkedCut> mark_job_cut(const std::string& job, const std::vector<std::string>& used,
                                   const std::vector<NewOffcut>& leftovers);
  Expected<UndoneCut> undo_mark_job_cut();

  Inventory(Inventory&&) = default;

 private:
  Inventory(sql::Database db, std::string today, std::optional<std::string> notice)
      : db_(std::move(db)), today_(std::move(today)), notice_(std::move(notice)) {}

  sql::Database db_;
  std::string today_;
  std::optional<std::string> notice_;
};

// The current schema version (`PRAGMA user_version`).
inline constexpr int kInventorySchemaVersion = 2;

}  // namespace kerfwise
