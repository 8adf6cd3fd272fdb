// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sqlite3.h>

namespace nalvor::bench {

// A prepared statement of the SQLite C interface, the plain way to run a write; finalized when it goes.
struct RawStatement
{
    RawStatement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st, nullptr); }
    ~RawStatement() { sqlite3_finalize(st); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;
    void run()
    {
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_stmt* st = nullptr;
};

} // namespace nalvor::bench
