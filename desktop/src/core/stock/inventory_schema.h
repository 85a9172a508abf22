// The inventory's tables and the steps from each earlier schema to the current one.
#pragma once

#include <optional>

#include "core/stock/sqlite_db.h"

namespace kerfwise::inventory_schema {

// Makes the current schema in an empty database (inside the caller's transaction).
std::optional<sql::Error> create(sql::Database& db);

// Brings a database of schema `from` to the current one (inside the caller's transaction).
std::optional<sql::Error> migrate(sql::Database& db, int from);

}  // namespace kerfwise::inventory_schema
