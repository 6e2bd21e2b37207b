/*
 * Streams records into an SQLite table through one prepared insert, grouping rows into
 * transactions. The first row of a batch opens the transaction, and the first batch also rebuilds
 * the table; a full or old enough batch commits itself. Errors are not thrown: the first one
 * recorded stops later writes and commits, so callers check the problem text. The caller must call
 * Finish at the end, since destruction rolls back whatever is still uncommitted.
 */
#include "output/CatalogueWriter.h"

#include <sqlite3.h>

namespace zeltrovan {

namespace {

std::string_view TypeName(TColumnType type) {
    switch (type) {
    case TColumnType::Integer:
        return "INTEGER";
    case TColumnType::Real:
        return "REAL";
    case TColumnType::Text:
        break;
    }
    return "TEXT";
}

// A name as SQL quotes an identifier.
std::string Identifier(const std::string& name) {
    // Doubling an inner quote keeps it from ending the identifier: a"b becomes "a""b".
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

} // namespace

TCatalogueWriter::TCatalogueWriter(const std::string& path, std::vector<TCatalogueColumn> columns)
    : FColumns(std::move(columns)) {
    if (sqlite3_open_v2(path.c_str(), &FDatabase,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        Fail();
        return;
    }
    // A reader waits for a commit rather than failing at once.
    sqlite3_busy_timeout(FDatabase, 10'000);
    if (Run("PRAGMA journal_mode=WAL")) {
        Run("PRAGMA synchronous=NORMAL");
    }
}

TCatalogueWriter::~TCatalogueWriter() {
    // Reached with a transaction open when Finish was not called or a step failed.
    if (FInTransaction) {
        sqlite3_exec(FDatabase, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // The statement goes first because sqlite3_close refuses a connection that still has one; both
    // calls accept null.
    sqlite3_finalize(FInsert);
    sqlite3_close(FDatabase);
}

bool TCatalogueWriter::Fail() {
    FProblem = FDatabase != nullptr ? sqlite3_errmsg(FDatabase) : "out of memory";
    return false;
}

bool TCatalogueWriter::Run(const std::string& statement) {
    return sqlite3_exec(FDatabase, statement.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK || Fail();
}

bool TCatalogueWriter::Begin() {
    // IMMEDIATE takes the write lock here, so waiting for another writer happens before any row is
    // bound.
    if (!Run("BEGIN IMMEDIATE")) {
        return false;
    }
    FInTransaction = true;
    FBatchStart = std::chrono::steady_clock::now();
    if (FTableMade) {
        return true;
    }
    std::string create = "CREATE TABLE rows (";
    std::string insert = "INSERT INTO rows VALUES (";
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
        create += (i == 0 ? "" : ", ") + Identifier(FColumns[i].Name) + " " +
                  std::string(TypeName(FColumns[i].Type));
        insert += i == 0 ? "?" : ", ?";
    }
    // The insert can be prepared only once the new table exists. Dropping inside the transaction
    // lets a rollback bring back the old rows.
    if (!Run("DROP TABLE IF EXISTS rows") || !Run(create + ")") ||
        sqlite3_prepare_v2(FDatabase, (insert + ")").c_str(), -1, &FInsert, nullptr) != SQLITE_OK) {
        return Fail();
    }
    FTableMade = true;
    return true;
}

void TCatalogueWriter::Write(std::span<const TRecordField> fields) {
    if (!FProblem.empty() || (!FInTransaction && !Begin())) {
        return;
    }
    // A statement that has been stepped takes new bindings only after a reset.
    sqlite3_reset(FInsert);
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
        const int place = static_cast<int>(i) + 1;
        const TRecordField* field = i < fields.size() ? &fields[i] : nullptr;
        int bound = SQLITE_OK;
        if (const auto* number = field != nullptr ? std::get_if<double>(field) : nullptr) {
            bound = sqlite3_bind_double(FInsert, place, *number);
        } else if (const auto* whole = field != nullptr ? std::get_if<std::int64_t>(field) : nullptr) {
            bound = sqlite3_bind_int64(FInsert, place, *whole);
        } else if (const auto* text = field != nullptr ? std::get_if<std::string>(field) : nullptr) {
            bound = sqlite3_bind_text(FInsert, place, text->data(), static_cast<int>(text->size()),
                                      SQLITE_TRANSIENT);
        } else {
            // Reset keeps old bindings, so a missing field must be bound to null or it would
            // repeat the previous row's value.
            bound = sqlite3_bind_null(FInsert, place);
        }
        if (bound != SQLITE_OK) {
            Fail();
            return;
        }
    }
    if (sqlite3_step(FInsert) != SQLITE_DONE) {
        Fail();
        return;
    }
    ++FPending;
    // Age is checked only when a row arrives, so a quiet batch stays open until the next Write or
    // Finish.
    if (FPending >= BatchRows || std::chrono::steady_clock::now() - FBatchStart >= BatchSeconds) {
        Finish();
    }
}

void TCatalogueWriter::Finish() {
    if (!FProblem.empty()) {
        return;
    }
    // A run of no row still leaves the table, empty.
    if (!FInTransaction && !FTableMade && !Begin()) {
        return;
    }
    // If the commit fails, the flag stays set and the destructor rolls back.
    if (FInTransaction && Run("COMMIT")) {
        FInTransaction = false;
        FPending = 0;
    }
}

} // namespace zeltrovan
