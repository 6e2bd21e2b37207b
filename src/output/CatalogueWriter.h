#pragma once

#include "output/RecordWriter.h"

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zeltrovan {

// The declared type of a catalogue column.
enum class TColumnType : std::uint8_t { Text, Integer, Real };

struct TCatalogueColumn {
    std::string Name;
    TColumnType Type;
};

// Records written into the table `rows` of an SQLite database, a typed column for each of the
// given columns. The database is in WAL mode and the rows are committed in batches (every
// BatchRows rows or BatchSeconds, whichever comes first, and at Finish), so that a reader may
// query the table while it fills. The table is made anew when the first batch is committed:
// until then a reader sees the rows of the run before.
class TCatalogueWriter {
  public:
    static constexpr std::size_t BatchRows = 1000;
    static constexpr std::chrono::seconds BatchSeconds{1};

    TCatalogueWriter(const std::string& path, std::vector<TCatalogueColumn> columns);
    ~TCatalogueWriter();
    TCatalogueWriter(const TCatalogueWriter&) = delete;
    TCatalogueWriter& operator=(const TCatalogueWriter&) = delete;

    // Empty while every step has succeeded; else what failed, in the database's words.
    const std::string& Problem() const { return FProblem; }
    // fields holds one field for each column, in the same order.
    void Write(std::span<const TRecordField> fields);
    // Commits the rows not yet committed.
    void Finish();

  private:
    bool Run(const std::string& statement);
    bool Fail();
    bool Begin();

    sqlite3* FDatabase = nullptr;
    sqlite3_stmt* FInsert = nullptr;
    std::vector<TCatalogueColumn> FColumns;
    bool FTableMade = false;
    bool FInTransaction = false;
    std::size_t FPending = 0;
    std::chrono::steady_clock::time_point FBatchStart;
    std::string FProblem;
};

} // namespace zeltrovan
