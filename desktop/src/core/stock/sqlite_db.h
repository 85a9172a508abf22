// A thin RAII wrapper over SQLite's C API: a connection, prepared statements and a transaction
// that rolls back unless committed. Failures are values carrying SQLite's own code and text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace kerfwise::sql {

// What SQLite answered when a call failed: its primary result code and message.
struct Error {
  int code = 0;
  std::string message;
  bool damaged() const;  // the file is not a database, or is corrupt
  bool busy() const;     // another connection held the lock past the busy timeout
};

template <class T>
using Result = std::variant<T, Error>;

class Statement;

class Database {
 public:
  // Opens (creating when missing) the file for reading and writing.
  static std::variant<Database, Error> open(const std::filesystem::path& path);

  // Runs one or more statements that answer no rows.
  std::optional<Error> exec(std::string_view sql);
  std::variant<Statement, Error> prepare(std::string_view sql);
  // The first column of the first row of a query as a whole number (0 without rows).
  std::variant<std::int64_t, Error> query_int(std::string_view sql);
  std::variant<std::string, Error> query_text(std::string_view sql);
  std::int64_t changes() const;
  void close() { handle_.reset(); }

 private:
  friend class Statement;
  struct Closer {
    void operator()(sqlite3* db) const;
  };
  explicit Database(sqlite3* db) : handle_(db) {}
  Error last_error() const;
  std::unique_ptr<sqlite3, Closer> handle_;
};

class Statement {
 public:
  // Binds by position, from 1.
  void bind(int index, std::int64_t value);
  void bind(int index, double value);
  void bind(int index, std::string_view text);
  void bind_null(int index);
  void bind(int index, const std::optional<double>& value);
  void bind(int index, const std::optional<std::int64_t>& value);

  // Steps once: true with a row to read, false when done.
  std::variant<bool, Error> step();
  // Steps to the end, for a statement that answers no rows.
  std::optional<Error> run();
  void reset();

  std::int64_t column_int(int index) const;
  double column_double(int index) const;
  std::string column_text(int index) const;
  bool column_is_null(int index) const;

 private:
  friend class Database;
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const;
  };
  Statement(sqlite3_stmt* statement, Database& db) : handle_(statement), db_(&db) {}
  std::unique_ptr<sqlite3_stmt, Finalizer> handle_;
  Database* db_;
};

// BEGIN IMMEDIATE: the write lock is taken at once, so two writers queue on the busy timeout
// instead of failing halfway. Rolled back when it ends uncommitted.
class Transaction {
 public:
  static std::variant<Transaction, Error> begin(Database& db);
  std::optional<Error> commit();
  ~Transaction();
  Transaction(Transaction&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;

 private:
  explicit Transaction(Database& db) : db_(&db) {}
  Database* db_;
};

}  // namespace kerfwise::sql
