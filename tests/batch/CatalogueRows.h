#pragma once

// The rows of a catalogue as text, read through SQLite itself: each value with its type.

#include <cstdio>
#include <sqlite3.h>
#include <string>

namespace zeltrovan::testing {

// Every row of the table rows in rowid order, a line each, a value as "type:text" (a real with
// 17 digits); the problem
// in words when the database cannot be read.
inline std::string CatalogueRows(const std::string& path) {
    sqlite3* database = nullptr;
    if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(database);
        return "cannot open " + path;
    }
    sqlite3_stmt* select = nullptr;
    std::string rows;
    if (sqlite3_prepare_v2(database, "SELECT * FROM rows ORDER BY rowid", -1, &select, nullptr) !=
        SQLITE_OK) {
        rows = std::string("cannot read: ") + sqlite3_errmsg(database);
    }
    while (select != nullptr && sqlite3_step(select) == SQLITE_ROW) {
        for (int column = 0; column < sqlite3_column_count(select); ++column) {
            const char* types[] = {"", "integer", "real", "text", "blob", "null"};
            const int type = sqlite3_column_type(select, column);
            std::string value;
            if (type == SQLITE_FLOAT) {
                char number[32];
                std::snprintf(number, sizeof number, "%.17g", sqlite3_column_double(select, column));
                value = number;
            } else if (const unsigned char* text = sqlite3_column_text(select, column)) {
                value = reinterpret_cast<const char*>(text);
            }
            rows += std::string(column == 0 ? "" : "|") + types[type] + ":" + value;
        }
        rows += '\n';
    }
    sqlite3_finalize(select);
    sqlite3_close(database);
    return rows;
}

} // namespace zeltrovan::testing
