// Opening the inventory: the health check, setting a damaged file aside, the schema version
// and the migrations with their backup copies.
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include "core/files/file_system.h"
#include "core/files/os_error.h"
#include "core/stock/inventory.h"
#include "core/stock/inventory_schema.h"
#include "core/text/path_text.h"

namespace kerfwise {

namespace {

namespace fs = std::filesystem;

// Long enough for another window's or a script's change to end; changes are short.
constexpr char kBusyTimeout[] = "PRAGMA busy_timeout = 10000";
constexpr int kBusyRetries = 200;
constexpr std::chrono::milliseconds kBusyRetryPause{50};

struct OpenFault {
  bool damaged = false;  // set the file aside and start again
  std::string message;
  bool busy = false;  // another connection was making or changing the file: try again
};

std::string sqlite_text(const sql::Error& error) {
  if (error.busy()) {
    return "The offcut inventory is busy in another Kerfwise window or program; try again.";
  }
  return "The offcut inventory could not be read or changed: " + error.message;
}

OpenFault fault_of(const sql::Error& error) {
  return {error.damaged(), sqlite_text(error), error.busy()};
}

std::string stamp(std::int64_t millis, bool with_time) {
  using namespace std::chrono;
  const sys_time<milliseconds> time{milliseconds{millis}};
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{floor<seconds>(time - day)};
  char text[32];
  if (with_time) {
    std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
  } else {
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  }
  return text;
}

// `base`, or `base-2`, `base-3`… the first name not taken, so no earlier copy is replaced.
fs::path free_name(const fs::path& base) {
  std::error_code error;
  fs::path candidate = base;
  for (int n = 2; fs::exists(candidate, error); ++n) {
    candidate = base.string() + "-" + std::to_string(n);
  }
  return candidate;
}

std::optional<sql::Error> copy_aside(sql::Database& db, const fs::path& target) {
  auto statement = db.prepare("VACUUM INTO ?");
  if (auto* error = std::get_if<sql::Error>(&statement)) return *error;
  auto& vacuum = std::get<sql::Statement>(statement);
  vacuum.bind(1, std::string_view(path_to_text(target)));
  return vacuum.run();
}

// Makes or migrates the schema, each under the write lock and after looking at the version
// again: another process may have done it meanwhile.
std::optional<OpenFault> prepare_schema(sql::Database& db, const fs::path& path) {
  const auto version = db.query_int("PRAGMA user_version");
  if (auto* error = std::get_if<sql::Error>(&version)) return fault_of(*error);
  const std::int64_t found = std::get<std::int64_t>(version);
  if (found > kInventorySchemaVersion) {
    return OpenFault{false, "The offcut inventory (" + path_to_text(path) +
                                ") was made by a newer version of Kerfwise (schema " +
                                std::to_string(found) + "; this version reads up to " +
                                std::to_string(kInventorySchemaVersion) +
                                "). It was left as it is: use the newer version."};
  }
  if (found == kInventorySchemaVersion) return std::nullopt;
  if (found > 0) {
    const fs::path backup = free_name(path.string() + ".bak-v" + std::to_string(found));
    if (auto error = copy_aside(db, backup)) return fault_of(*error);
  }
  if (auto error = db.exec("PRAGMA journal_mode = WAL")) return fault_of(*error);
  auto begun = sql::Transaction::begin(db);
  if (auto* error = std::get_if<sql::Error>(&begun)) return fault_of(*error);
  auto& transaction = std::get<sql::Transaction>(begun);
  const auto again = db.query_int("PRAGMA user_version");
  if (auto* error = std::get_if<sql::Error>(&again)) return fault_of(*error);
  const std::int64_t now_found = std::get<std::int64_t>(again);
  if (now_found == kInventorySchemaVersion) return std::nullopt;
  std::optional<sql::Error> error;
  if (now_found == 0) {
    const auto tables = db.query_int("SELECT count(*) FROM sqlite_master");
    if (auto* failed = std::get_if<sql::Error>(&tables)) return fault_of(*failed);
    // A database with tables but no version is not an inventory this program made.
    if (std::get<std::int64_t>(tables) > 0) {
      return OpenFault{true, "the file holds tables of another kind"};
    }
    error = inventory_schema::create(db);
  } else {
    error = inventory_schema::migrate(db, static_cast<int>(now_found));
  }
  if (error) return fault_of(*error);
  if (auto failed = transaction.commit()) return fault_of(*failed);
  return std::nullopt;
}

std::variant<sql::Database, OpenFault> open_database(const fs::path& path) {
  auto opened = sql::Database::open(path);
  if (auto* error = std::get_if<sql::Error>(&opened)) return fault_of(*error);
  auto& db = std::get<sql::Database>(opened);
  if (auto error = db.exec(kBusyTimeout)) return fault_of(*error);
  const auto check = db.query_text("PRAGMA quick_check");
  if (auto* error = std::get_if<sql::Error>(&check)) return fault_of(*error);
  if (std::get<std::string>(check) != "ok") {
    return OpenFault{true, "the file's check found: " + std::get<std::string>(check)};
  }
  if (auto fault = prepare_schema(db, path)) return *fault;
  return std::move(db);
}

// Renames the damaged file and its journal files aside; nothing is deleted.
Expected<fs::path> set_aside(const fs::path& path, std::int64_t millis) {
  const fs::path target = free_name(path.string() + ".damaged-" + stamp(millis, true));
  std::error_code error;
  fs::rename(path, target, error);
  if (error) return fail(os_error_text(error));
  for (const char* journal : {"-wal", "-shm", "-journal"}) {
    const fs::path companion = path.string() + journal;
    if (fs::exists(companion, error)) fs::rename(companion, target.string() + journal, error);
  }
  return target;
}

}  // namespace

Expected<Inventory> Inventory::open(Platform& platform) {
  const fs::path folder = platform.app_data_folder();
  if (std::error_code error = create_folders(folder)) return fail(os_error_text(error));
  const fs::path path = folder / kInventoryFileName;
  const std::int64_t now = platform.now_millis();
  std::optional<std::string> notice;
  for (int busy = 0;;) {
    auto opened = open_database(path);
    if (auto* db = std::get_if<sql::Database>(&opened)) {
      return Inventory(std::move(*db), stamp(now, false), std::move(notice));
    }
    const OpenFault fault = std::get<OpenFault>(std::move(opened));
    // While one process makes the file or turns on its write-ahead log, another can be told
    // "busy" at once instead of waiting: it waits here, for as long as the busy timeout.
    if (fault.busy && busy < kBusyRetries) {
      ++busy;
      std::this_thread::sleep_for(kBusyRetryPause);
      continue;
    }
    if (!fault.damaged || notice) return fail(fault.message);
    const Expected<fs::path> aside = set_aside(path, now);
    if (!aside) {
      return fail("The offcut inventory is damaged and could not be set aside: " + aside.error());
    }
    notice = "The offcut inventory was damaged; it was set aside as " +
             path_to_text(aside->filename()) + " and a new one started.";
  }
}

}  // namespace kerfwise
