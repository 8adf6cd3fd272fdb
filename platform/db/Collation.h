// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct sqlite3;

namespace nalvor::db {

// Name of the case-insensitive collation every index and ordered dataset uses. It folds the
// letters of Windows-1252 (ASCII and the accented Latin-1 letters, plus Š, Œ, Ž and Ÿ), so "émile"
// and "ÉMILE" sort and match together.
inline constexpr const char* kNoCaseCollation = "NALCI";

// Name of the SQL function that folds a text as the collation does (NULL stays NULL), for matches
// inside a text: instr(nalfold(x), nalfold(:part)) finds "café" in "CAFÉ BREAK". SQLite's own
// upper(), lower() and LIKE fold ASCII letters only.
inline constexpr const char* kFoldFunction = "nalfold";

// Registers the collation and the helper functions on a connection. Every connection that opens a
// table file must call it before touching an index.
void registerCollations(sqlite3* db);

// The collation's comparison for text held in QStrings (used for in-memory searches that must agree
// with the index order): negative, zero or positive.
int compareNoCase(const QString& a, const QString& b);

// Folds one character as the collation does.
char32_t foldCase(char32_t c);

} // namespace nalvor::db
