/*
 * Keeps an inventory of offcuts in SQLite tables, with a record of the latest job cut so that it
 * can be undone. The changing operations go through in_transaction, which hands a Writer to a
 * lambda and commits only if the lambda's result holds a value, so a failure halfway through a
 * list of offcuts commits nothing. Listing uses a Writer directly, without an explicit
 * transaction. Rows cross between SQL and Offcut by column position, so the column list, the
 * reading and the binding must stay in the same order. Codes come from a stored counter that moves
 * forward with each code given or restored.
 */
#include "core/stock/inventory.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kerfwise {

namespace {

// The order here is a contract: offcut_from_row reads these columns by index from 0 and
// bind_offcut fills them from 1. Adding a column means changing both, the placeholders in
// Writer::insert and the qualified list in undo_mark_job_cut.
constexpr char kColumns[] =
    "code, material, width, length, thickness, unit, grain, job, sheet, added, note";

// std::to_chars without a precision gives the shortest text that reads back as the same double, so
// 0.1 prints as 0.1. It writes no terminating zero, which is why the string is built from the two
// ends.
std::string number_text(double value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

// A busy database is told apart because trying again can help there; other errors carry SQLite's
// own message.
Failure sqlite_failure(const sql::Error& error) {
  if (error.busy()) {
    return fail("The offcut inventory is busy in another Kerfwise window or program; try again.");
  }
  return fail("The offcut inventory could not be read or changed: " + error.message);
}

Failure missing(const std::string& code) {
  return fail("There is no offcut " + code + " in the inventory.");
}

// Expects a statement already stepped onto a row whose columns are in kColumns order.
Offcut offcut_from_row(const sql::Statement& row) {
  Offcut offcut;
  offcut.code = row.column_text(0);
  offcut.material = row.column_text(1);
  offcut.width = row.column_double(2);
  offcut.length = row.column_double(3);
  // Thickness and sheet are optional: NULL leaves them unset instead of being read as 0.
  if (!row.column_is_null(4)) offcut.thickness = row.column_double(4);
  // Unit or grain text that is not recognised does not fail the read; it falls back to millimetres
  // or to no grain.
  offcut.unit = length_unit_from_text(row.column_text(5)).value_or(LengthUnit::millimetres);
  offcut.grain = grain_from_text(row.column_text(6)).value_or(Grain::none);
  offcut.job = row.column_text(7);
  if (!row.column_is_null(8)) offcut.sheet = row.column_int(8);
  offcut.added = row.column_text(9);
  offcut.note = row.column_text(10);
  return offcut;
}

// Parameters count from 1 while the columns read above count from 0, so code is parameter 1 here
// and column 0 there.
void bind_offcut(sql::Statement& statement, const Offcut& offcut) {
  statement.bind(1, std::string_view(offcut.code));
  statement.bind(2, std::string_view(offcut.material));
  statement.bind(3, offcut.width);
  statement.bind(4, offcut.length);
  statement.bind(5, offcut.thickness);
  statement.bind(6, length_unit_text(offcut.unit));
  statement.bind(7, grain_text(offcut.grain));
  statement.bind(8, std::string_view(offcut.job));
  statement.bind(9, offcut.sheet);
  statement.bind(10, std::string_view(offcut.added));
  statement.bind(11, std::string_view(offcut.note));
}

// The finite test rejects infinity, which would pass the comparison alone; NaN fails both.
bool positive(double value) { return std::isfinite(value) && value > 0; }

std::optional<std::string> size_fault(std::string_view name, double value) {
  if (positive(value)) return std::nullopt;
  return std::string(name) + " must be greater than 0, found " + number_text(value);
}

// Returns the first fault found, or nothing if the offcut may be entered. A material that is empty
// or only spaces and tabs counts as missing, and a sheet, when given, is numbered from 1.
std::optional<std::string> new_offcut_fault(const NewOffcut& offcut) {
  if (offcut.material.find_first_not_of(" \t") == std::string::npos) return "no material given";
  if (auto fault = size_fault("width", offcut.width)) return fault;
  if (auto fault = size_fault("length", offcut.length)) return fault;
  if (offcut.thickness) {
    if (auto fault = size_fault("thickness", *offcut.thickness)) return fault;
  }
  if (offcut.sheet && *offcut.sheet < 1) return "sheet must be 1 or more";
  if (offcut.code && offcut.code->empty()) return "the code to restore is empty";
  return std::nullopt;
}

// Reads the number back from a code of the form made by code_of_number: "OC-000042" gives 42.
// Other codes give nothing, such as "OC-12a", where parsing stops before the end, or a number too
// large for 64 bits.
std::optional<std::int64_t> number_of_code(std::string_view code) {
  if (code.substr(0, 3) != "OC-") return std::nullopt;
  std::int64_t number = 0;
  // The prefix test has already shown that there are at least three characters, so this substr
  // cannot throw.
  const auto digits = code.substr(3);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

// Six digits is a minimum width, not a limit: 42 becomes "OC-000042" and 1234567 becomes
// "OC-1234567".
std::string code_of_number(std::int64_t number) {
  char text[32];
  std::snprintf(text, sizeof text, "OC-%06lld", static_cast<long long>(number));
  return text;
}

// The statements one change needs, on the connection inside its transaction.
class Writer {
 public:
  explicit Writer(sql::Database& db) : db_(db) {}

  // Three outcomes: a failure if SQLite reports an error, an empty optional if no row has the
  // code, otherwise the offcut. Callers therefore test the result twice, first for the failure and
  // then for the row.
  Expected<std::optional<Offcut>> find(const std::string& code) {
    auto statement =
        db_.prepare(std::string("SELECT ") + kColumns + " FROM offcuts WHERE code = ?");
    if (auto* error = std::get_if<sql::Error>(&statement)) return sqlite_failure(*error);
    auto& select = std::get<sql::Statement>(statement);
    select.bind(1, std::string_view(code));
    const auto row = select.step();
    if (auto* error = std::get_if<sql::Error>(&row)) return sqlite_failure(*error);
    if (!std::get<bool>(row)) return std::optional<Offcut>{};
    return std::optional<Offcut>{offcut_from_row(select)};
  }

  // The table name is spliced into the SQL because a name cannot be a bound parameter; the callers
  // pass only literals. The same statement also fills last_mark_used, so that table needs the same
  // columns as offcuts.
  std::optional<Failure> insert(const Offcut& offcut, const char* table = "offcuts") {
    auto statement = db_.prepare(std::string("INSERT INTO ") + table + " (" + kColumns +
                                 ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (auto* error = std::get_if<sql::Error>(&statement)) return sqlite_failure(*error);
    auto& insert = std::get<sql::Statement>(statement);
    bind_offcut(insert, offcut);
    if (auto error = insert.run()) return sqlite_failure(*error);
    return std::nullopt;
  }

  std::optional<Failure> erase(const std::string& code) {
    return run_with_code("DELETE FROM offcuts WHERE code = ?", code);
  }

  // Runs a statement with exactly one text parameter. The parameter is not always a code:
  // mark_job_cut passes the job's name through here too.
  std::optional<Failure> run_with_code(const char* sql, const std::string& code) {
    auto statement = db_.prepare(sql);
    if (auto* error = std::get_if<sql::Error>(&statement)) return sqlite_failure(*error);
    auto& run = std::get<sql::Statement>(statement);
    run.bind(1, std::string_view(code));
    if (auto error = run.run()) return sqlite_failure(*error);
    return std::nullopt;
  }

  // Nothing can be bound here, so callers pass fixed text or numbers turned into text. One string
  // may hold several statements, as when the last mark is cleared.
  std::optional<Failure> exec(const std::string& sql) {
    if (auto error = db_.exec(sql)) return sqlite_failure(*error);
    return std::nullopt;
  }

  // An empty optional means that no mark is recorded. A mark whose job name is empty still returns
  // a value, so it can be undone.
  Expected<std::optional<std::string>> last_mark_job() {
    auto statement = db_.prepare("SELECT job FROM last_mark");
    if (auto* error = std::get_if<sql::Error>(&statement)) return sqlite_failure(*error);
    auto& select = std::get<sql::Statement>(statement);
    const auto row = select.step();
    if (auto* error = std::get_if<sql::Error>(&row)) return sqlite_failure(*error);
    if (!std::get<bool>(row)) return std::optional<std::string>{};
    return std::optional<std::string>{select.column_text(0)};
  }

  // The next code never given, past any a restored offcut holds.
  Expected<std::string> fresh_code() {
    // Starts at the counter, or at 1 if it is lower, and skips codes in use. With the counter at 7
    // and OC-000007 present, it tries 8, stores 9 and returns OC-000008. The counter is updated in
    // the caller's transaction, so it is kept or dropped together with the offcut that takes the
    // code.
    const auto next = db_.query_int("SELECT next FROM code_counter");
    if (auto* error = std::get_if<sql::Error>(&next)) return sqlite_failure(*error);
    for (std::int64_t number = std::max<std::int64_t>(1, std::get<std::int64_t>(next));; ++number) {
      const std::string code = code_of_number(number);
      const auto taken = find(code);
      if (!taken) return fail(taken.error());
      if (*taken) continue;
      if (auto failure = exec("UPDATE code_counter SET next = " + std::to_string(number + 1))) {
        return *failure;
      }
      return code;
    }
  }

  // A restored code of this program's own form keeps the counter past it.
  std::optional<Failure> keep_counter_past(const std::string& code) {
    // With the counter at 12, restoring OC-000050 moves it to 51, while restoring OC-000003 leaves
    // it at 12. A code of another form cannot collide with a generated one, so it leaves the
    // counter alone.
    const auto number = number_of_code(code);
    if (!number) return std::nullopt;
    return exec("UPDATE code_counter SET next = max(next, " + std::to_string(*number + 1) + ")");
  }

  // Enters the offcuts; the n-th's fault is named by its position.
  Expected<std::vector<Offcut>> add(const std::vector<NewOffcut>& offcuts, const std::string& today,
                                    std::string_view what) {
    // Each item is checked and inserted before the next is looked at, so a later item sees the
    // codes taken by earlier ones: the same code given twice in one list fails at the second. The
    // caller's transaction keeps the earlier inserts from being committed.
    std::vector<Offcut> added;
    for (std::size_t i = 0; i < offcuts.size(); ++i) {
      const NewOffcut& item = offcuts[i];
      const std::string name = std::string(what) + " " + std::to_string(i + 1);
      if (auto fault = new_offcut_fault(item)) return fail(name + ": " + *fault);
      // The code stays empty until one of the branches below sets it. An item without a date of
      // its own gets today's.
      Offcut offcut{"",        item.material, item.width, item.length, item.thickness,
                    item.unit, item.grain,    item.job,   item.sheet,  item.added.value_or(today),
                    item.note};
      if (item.code) {
        const auto there = find(*item.code);
        if (!there) return fail(there.error());
        if (*there) {
          return fail(name + ": offcut " + *item.code +
                      " is already in the inventory, so it cannot be restored.");
        }
        if (auto failure = keep_counter_past(*item.code)) return *failure;
        offcut.code = *item.code;
      } else {
        Expected<std::string> code = fresh_code();
        if (!code) return fail(code.error());
        offcut.code = std::move(*code);
      }
      if (auto failure = insert(offcut)) return *failure;
      added.push_back(std::move(offcut));
    }
    return added;
  }

  // Removes the offcuts and returns them as they were, so that the caller can report or record
  // them. A code listed twice fails at its second turn, since the first has already erased the
  // row. A non-empty `gone` follows the code directly in the message, so it must begin with a
  // space.
  Expected<std::vector<Offcut>> take(const std::vector<std::string>& codes, std::string_view gone) {
    std::vector<Offcut> removed;
    for (const std::string& code : codes) {
      const auto there = find(code);
      if (!there) return fail(there.error());
      if (!*there) {
        if (gone.empty()) return missing(code);
        return fail("Offcut " + code + std::string(gone));
      }
      if (auto failure = erase(code)) return *failure;
      removed.push_back(**there);
    }
    return removed;
  }

  // `text` must be given exactly when the SQL has a placeholder, and the SQL must select the
  // columns in kColumns order. An error partway discards the rows read so far.
  Expected<std::vector<Offcut>> rows(const std::string& sql,
                                     const std::optional<std::string>& text) {
    auto statement = db_.prepare(sql);
    if (auto* error = std::get_if<sql::Error>(&statement)) return sqlite_failure(*error);
    auto& select = std::get<sql::Statement>(statement);
    if (text) select.bind(1, std::string_view(*text));
    std::vector<Offcut> found;
    for (;;) {
      const auto row = select.step();
      if (auto* error = std::get_if<sql::Error>(&row)) return sqlite_failure(*error);
      if (!std::get<bool>(row)) return found;
      found.push_back(offcut_from_row(select));
    }
  }

 private:
  // Borrowed, not owned: a Writer lives only for one operation and must not outlast the database.
  sql::Database& db_;
};

// Runs `change` in one transaction, committed only when it succeeds.
template <class Change>
auto in_transaction(sql::Database& db, Change change) -> decltype(change(std::declval<Writer&>())) {
  // `change` must return an Expected, whose type becomes this function's own. Failing to begin, in
  // `change` or to commit all come back as that type's failure, so the caller has one result to
  // test.
  auto begun = sql::Transaction::begin(db);
  if (auto* error = std::get_if<sql::Error>(&begun)) return sqlite_failure(*error);
  Writer writer(db);
  auto result = change(writer);
  // Returning here leaves the transaction without a commit, which is what undoes the steps
  // `change` had already made.
  if (!result) return result;
  if (auto error = std::get<sql::Transaction>(begun).commit()) return sqlite_failure(*error);
  return result;
}

}  // namespace

Expected<std::vector<Offcut>> Inventory::list(const std::optional<std::string>& material) {
  Writer reader(db_);
  // The placeholder and the bound text both depend on `material`, so they appear together or not
  // at all.
  return reader.rows(std::string("SELECT ") + kColumns + " FROM offcuts" +
                         (material ? " WHERE material = ?" : "") + " ORDER BY material, code",
                     material);
}

Expected<std::vector<Offcut>> Inventory::add(const std::vector<NewOffcut>& offcuts) {
  return in_transaction(db_, [&](Writer& writer) { return writer.add(offcuts, today_, "offcut"); });
}

Expected<EditedOffcut> Inventory::edit(const std::string& code, const OffcutEdit& edit) {
  // Sizes are checked as typed, before a transaction is opened; conversion to the stored unit
  // comes later.
  if (edit.width) {
    if (auto fault = size_fault("width", *edit.width)) return fail(*fault);
  }
  if (edit.length) {
    if (auto fault = size_fault("length", *edit.length)) return fail(*fault);
  }
  return in_transaction(db_, [&](Writer& writer) -> Expected<EditedOffcut> {
    const auto there = writer.find(code);
    if (!there) return fail(there.error());
    if (!*there) return missing(code);
    const Offcut before = **there;
    Offcut after = before;
    // Sizes typed in two units are kept in millimetres: an inch size with up to five decimals
    // is a whole number of 0.000001 mm, but a millimetre size is rarely one of 0.000001 in.
    const bool mixed = (edit.width || edit.length) && edit.unit != after.unit;
    // For an offcut kept in inches and a new width of 300 mm, the whole offcut turns to
    // millimetres first and the width is then stored as 300. For one kept in millimetres and a
    // width of 10 in, the width is stored as 254. An edit without a size leaves the unit as it
    // was.
    if (mixed) after = in_unit(after, LengthUnit::millimetres);
    if (edit.width) after.width = convert_length(*edit.width, edit.unit, after.unit);
    if (edit.length) after.length = convert_length(*edit.length, edit.unit, after.unit);
    if (edit.grain) after.grain = *edit.grain;
    if (edit.note) after.note = *edit.note;
    // The row is replaced whole under the same code. Erasing must come first, because erasing by
    // code after the insert would delete the new row as well.
    if (auto failure = writer.erase(code)) return *failure;
    if (auto failure = writer.insert(after)) return *failure;
    return EditedOffcut{before, after};
  });
}

Expected<std::vector<Offcut>> Inventory::remove(const std::vector<std::string>& codes) {
  return in_transaction(db_, [&](Writer& writer) { return writer.take(codes, ""); });
}

Expected<MarkedCut> Inventory::mark_job_cut(const std::string& job,
                                            const std::vector<std::string>& used,
                                            const std::vector<NewOffcut>& leftovers) {
  return in_transaction(db_, [&](Writer& writer) -> Expected<MarkedCut> {
    // Taking the used offcuts comes first, so a layout that relies on one no longer there fails
    // before any leftover is entered.
    Expected<std::vector<Offcut>> removed = writer.take(
        used, " is no longer in the inventory: it was used or removed since the layout was made.");
    if (!removed) return fail(removed.error());
    std::vector<NewOffcut> entering = leftovers;
    for (NewOffcut& leftover : entering) {
      // Leftovers belong to this job, get fresh codes and carry today's date, whatever the caller
      // had set in those fields.
      leftover.job = job;
      leftover.code.reset();
      leftover.added.reset();
    }
    Expected<std::vector<Offcut>> added = writer.add(entering, today_, "leftover");
    if (!added) return fail(added.error());
    // Only the latest mark can be undone: the one before is forgotten.
    if (auto failure = writer.exec("DELETE FROM last_mark; DELETE FROM last_mark_used; "
                                   "DELETE FROM last_mark_added;")) {
      return *failure;
    }
    if (auto failure = writer.run_with_code("INSERT INTO last_mark (job) VALUES (?)", job)) {
      return *failure;
    }
    // The used offcuts are stored as full rows because they are now gone from the inventory and
    // undo must rebuild them. For the leftovers a code is enough, since their rows are in the
    // inventory.
    for (const Offcut& offcut : *removed) {
      if (auto failure = writer.insert(offcut, "last_mark_used")) return *failure;
    }
    for (const Offcut& offcut : *added) {
      if (auto failure =
              writer.run_with_code("INSERT INTO last_mark_added (code) VALUES (?)", offcut.code)) {
        return *failure;
      }
    }
    return MarkedCut{std::move(*removed), std::move(*added)};
  });
}

Expected<UndoneCut> Inventory::undo_mark_job_cut() {
  return in_transaction(db_, [&](Writer& writer) -> Expected<UndoneCut> {
    const Expected<std::optional<std::string>> job = writer.last_mark_job();
    if (!job) return fail(job.error());
    if (!*job) return fail("There is no Mark as Cut to undo.");
    UndoneCut undone;
    undone.job = **job;
    const Expected<std::vector<Offcut>> used =
        writer.rows(std::string("SELECT ") + kColumns + " FROM last_mark_used", std::nullopt);
    if (!used) return fail(used.error());
    // The join yields only leftovers still in the inventory, so one removed since the mark is
    // passed over without an error. The columns are qualified because both tables have a `code`;
    // their order must still match kColumns.
    const Expected<std::vector<Offcut>> added = writer.rows(
        std::string("SELECT o.") + "code, o.material, o.width, o.length, o.thickness, o.unit, " +
            "o.grain, o.job, o.sheet, o.added, o.note FROM last_mark_added a " +
            "JOIN offcuts o ON o.code = a.code ORDER BY o.code",
        std::nullopt);
    if (!added) return fail(added.error());
    for (const Offcut& offcut : *used) {
      const auto there = writer.find(offcut.code);
      if (!there) return fail(there.error());
      // The row in the inventory is kept as it is, and the offcut is not reported among the
      // restored.
      if (*there) continue;  // already restored by hand
      if (auto failure = writer.insert(offcut)) return *failure;
      undone.restored.push_back(offcut);
    }
    for (const Offcut& offcut : *added) {
      // A leftover edited since the mark is erased too, and reported with its present values. The
      // code counter is not turned back, so the leftovers' codes are not handed out again.
      if (auto failure = writer.erase(offcut.code)) return *failure;
      undone.removed.push_back(offcut);
    }
    // Clearing the record makes the undo a single step: a second call finds no job and fails with
    // the message above.
    if (auto failure = writer.exec("DELETE FROM last_mark; DELETE FROM last_mark_used; "
                                   "DELETE FROM last_mark_added;")) {
      return *failure;
    }
    return undone;
  });
}

}  // namespace kerfwise
