#include "core/stock/sqlite_db.h"

#include <sqlite3.h>

#include "core/text/path_text.h"

namespace kerfwise::sql {

bool Error::damaged() const { return code == SQLITE_NOTADB || code == SQLITE_CORRUPT; }
bool Error::busy() const { return code == SQLITE_BUSY || code == SQLITE_LOCKED; }

void Database::Closer::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void Statement::Finalizer::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

std::variant<Database, Error> Database::open(const std::filesystem::path& path) {
  sqlite3* raw = nullptr;
  const int code = sqlite3_open_v2(path_to_text(path).c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Database db(raw);  // owns the handle even when opening failed
  if (code != SQLITE_OK) {
    return Error{code & 0xff, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code)};
  }
  sqlite3_extended_result_codes(raw, 0);
  return db;
}

Error Database::last_error() const {
  return Error{sqlite3_errcode(handle_.get()) & 0xff, sqlite3_errmsg(handle_.get())};
}

std::optional<Error> Database::exec(std::string_view sql) {
  const std::string text(sql);
  if (sqlite3_exec(handle_.get(), text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    return last_error();
  }
  return std::nullopt;
}

std::variant<Statement, Error> Database::prepare(std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(handle_.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(raw);
    return last_error();
  }
  return Statement(raw, *this);
}

std::variant<std::int64_t, Error> Database::query_int(std::string_view sql) {
  auto statement = prepare(sql);
  if (auto* error = std::get_if<Error>(&statement)) return *error;
  auto& s = std::get<Statement>(statement);
  const auto row = s.step();
  if (auto* error = std::get_if<Error>(&row)) return *error;
  return std::get<bool>(row) ? s.column_int(0) : std::int64_t{0};
}

std::variant<std::string, Error> Database::query_text(std::string_view sql) {
  auto statement = prepare(sql);
  if (auto* error = std::get_if<Error>(&statement)) return *error;
  auto& s = std::get<Statement>(statement);
  const auto row = s.step();
  if (auto* error = std::get_if<Error>(&row)) return *error;
  return std::get<bool>(row) ? s.column_text(0) : std::string();
}

std::int64_t Database::changes() const { return sqlite3_changes64(handle_.get()); }

void Statement::bind(int index, std::int64_t value) {
  sqlite3_bind_int64(handle_.get(), index, value);
}
void Statement::bind(int index, double value) { sqlite3_bind_double(handle_.get(), index, value); }
void Statement::bind(int index, std::string_view text) {
  sqlite3_bind_text64(handle_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT,
                      SQLITE_UTF8);
}
void Statement::bind_null(int index) { sqlite3_bind_null(handle_.get(), index); }
void Statement::bind(int index, const std::optional<double>& value) {
  value ? bind(index, *value) : bind_null(index);
}
void Statement::bind(int index, const std::optional<std::int64_t>& value) {
  value ? bind(index, *value) : bind_null(index);
}

std::variant<bool, Error> Statement::step() {
  const int code = sqlite3_step(handle_.get());
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  return db_->last_error();
}

std::optional<Error> Statement::run() {
  for (;;) {
    const auto row = step();
    if (auto* error = std::get_if<Error>(&row)) return *error;
    if (!std::get<bool>(row)) return std::nullopt;
  }
}

void Statement::reset() {
  sqlite3_reset(handle_.get());
  sqlite3_clear_bindings(handle_.get());
}

std::int64_t Statement::column_int(int index) const {
  return sqlite3_column_int64(handle_.get(), index);
}
double Statement::column_double(int index) const {
  return sqlite3_column_double(handle_.get(), index);
}
std::string Statement::column_text(int index) const {
  const auto* text = sqlite3_column_text(handle_.get(), index);
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(handle_.get(), index)));
}
bool Statement::column_is_null(int index) const {
  return sqlite3_column_type(handle_.get(), index) == SQLITE_NULL;
}

std::variant<Transaction, Error> Transaction::begin(Database& db) {
  if (auto error = db.exec("BEGIN IMMEDIATE")) return *error;
  return Transaction(db);
}

std::optional<Error> Transaction::commit() {
  auto error = db_->exec("COMMIT");
  if (!error) db_ = nullptr;
  return error;
}

Transaction::~Transaction() {
  if (db_) db_->exec("ROLLBACK");
}

}  // namespace kerfwise::sql
