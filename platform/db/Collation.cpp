// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/Collation.h"

#include "db/DbError.h"

#include <QByteArray>
#include <QList>

#include <sqlite3.h>

namespace nalvor::db {

char32_t foldCase(char32_t c)
{
    // ASCII capitals sit 32 below their small letters: 'E' (0x45) folds to 'e' (0x65).
    if (c >= U'A' && c <= U'Z')
        return c + 32;
    if (c < 0xC0)
        return c;
    // Latin-1 capitals 0xC0..0xDE also sit 32 below their small forms, so É (0xC9) folds to é
    // (0xE9); 0xD7 is excluded because 0xD7 + 32 is the division sign, not a letter.
    if (c <= 0xDE && c != 0xD7) // À..Þ without the multiplication sign
        return c + 32;
    // The other Windows-1252 capitals are not 32 apart from their small forms, so each is mapped
    // by hand; Ÿ's small form ÿ is in Latin-1.
    switch (c) {
    case 0x0160: // Š
        return 0x0161;
    case 0x0152: // Œ
        return 0x0153;
    case 0x017D: // Ž
        return 0x017E;
    case 0x0178: // Ÿ
        return 0x00FF;
    default:
        return c;
    }
}

namespace {

// Decodes one UTF-8 sequence; malformed bytes are taken as single Latin-1 characters so the
// comparison stays total.
char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return c;
    }
    // When a sequence is cut off by the end, only its lead byte is consumed and returned, so the
    // next call starts at the byte after it.
    if (end - p < extra)
        return c;
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return c;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // The continuation bytes are consumed only when the whole sequence is valid.
    p += extra;
    return cp;
}

int compareUtf8NoCase(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    auto pa = static_cast<const unsigned char*>(a);
    auto pb = static_cast<const unsigned char*>(b);
    const unsigned char* endA = pa + lengthA;
    const unsigned char* endB = pb + lengthB;
    // Each step takes one code point from each side, so texts of different byte lengths still
    // compare character by character.
    while (pa < endA && pb < endB) {
        const char32_t ca = foldCase(nextCodePoint(pa, endA));
        const char32_t cb = foldCase(nextCodePoint(pb, endB));
        // The order is by folded code point, not by locale: "Z" (folded to 0x7A) sorts before "é"
        // (0xE9).
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // When one text is a prefix of the other, the longer one sorts after it.
    if (pa < endA)
        return 1;
    if (pb < endB)
        return -1;
    return 0;
}

void appendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void foldFunction(sqlite3_context* context, int, sqlite3_value** args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* p = sqlite3_value_text(args[0]);
    const auto* end = p + sqlite3_value_bytes(args[0]);
    QByteArray folded;
    // The output is reserved at the input length, but it can grow past it: a malformed byte read
    // as Latin-1 is encoded again as two bytes.
    folded.reserve(end - p);
    while (p < end)
        appendUtf8(folded, foldCase(nextCodePoint(p, end)));
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because folded is destroyed
    // when this function returns.
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

} // namespace

void registerCollations(sqlite3* db)
{
    int rc = sqlite3_create_collation(db, kNoCaseCollation, SQLITE_UTF8, nullptr, compareUtf8NoCase);
    if (rc != SQLITE_OK)
        throw DbError::fromSqlite(db, rc, QStringLiteral("registering the text collation"));
    rc = sqlite3_create_function(db, kFoldFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                 nullptr, foldFunction, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DbError::fromSqlite(db, rc, QStringLiteral("registering the text folding function"));
}

int compareNoCase(const QString& a, const QString& b)
{
    // Comparing UCS-4 code points, not UTF-16 units, gives the same order as the UTF-8 collation,
    // which also decodes whole code points.
    const auto ua = a.toUcs4();
    const auto ub = b.toUcs4();
    const qsizetype n = std::min(ua.size(), ub.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t ca = foldCase(ua[i]);
        const char32_t cb = foldCase(ub[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (ua.size() == ub.size())
        return 0;
    return ua.size() < ub.size() ? -1 : 1;
}

} // namespace nalvor::db
