// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DbFixture.h"

#include "db/Collation.h"
#include "db/Table.h"

#include <gtest/gtest.h>

using nalvor::db::compareNoCase;

// Only case is folded, for accented and other Windows-1252 letters alike. × and ÷ are not letters,
// so they keep their own order. Each pair is also compared in reverse, and the sign must flip
// then.
TEST(Collation, FoldsWindows1252LettersAndNothingElse)
{
    struct Case
    {
        QString a, b;
        int expected; // sign
    };
    const Case cases[] = {
        {QStringLiteral("egll"), QStringLiteral("EGLL"), 0},
        {QStringLiteral("émile"), QStringLiteral("ÉMILE"), 0},
        {QStringLiteral("ÅSE"), QStringLiteral("åse"), 0},
        {QStringLiteral("ŠKODA"), QStringLiteral("škoda"), 0},
        {QStringLiteral("ŒUVRE"), QStringLiteral("œuvre"), 0},
        {QStringLiteral("ŸVES"), QStringLiteral("ÿves"), 0},
        {QStringLiteral("×"), QStringLiteral("÷"), -1}, // signs are not letters
        {QStringLiteral("ABC"), QStringLiteral("abcd"), -1},
        {QStringLiteral("B"), QStringLiteral("a"), 1},
        {QString(), QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.a + QStringLiteral(" / ") + c.b).toStdString());
        const int r = compareNoCase(c.a, c.b);
        // The result is reduced to -1, 0 or 1, since compareNoCase may return any magnitude.
        EXPECT_EQ((r > 0) - (r < 0), c.expected);
        const int back = compareNoCase(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.expected);
    }
}

TEST(Collation, IndexOrderAndInMemorySearchAgree)
{
    nalvor::test::DbFixture fx;
    for (const char* name : {"zoé", "Émile", "emma", "ÉLODIE", "Adam"})
        fx.addFlight(QDate(2024, 1, 1), QStringLiteral("G-ABCD"), QString::fromUtf8(name));
    nalvor::db::Table t(&fx.database);
    t.setTableName(QStringLiteral("FLIGHTS"));
    t.setIndexName(QStringLiteral("Name"));
    t.open();
    QStringList names;
    // Walking the Name index gives the order in which the database's index holds the names.
    for (t.first(); !t.eof(); t.next())
        names << t.fieldByName(QStringLiteral("NAME")).asString();
    // Capital É sorts after z, so folding changes case only and does not strip accents. Émile
    // still sorts with ÉLODIE, after every plain letter.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Adam"), QStringLiteral("emma"), QStringLiteral("zoé"),
                                  QStringLiteral("ÉLODIE"), QStringLiteral("Émile")}));
    // Each neighbouring pair in index order must also compare as less in memory, so both orders
    // agree.
    for (qsizetype i = 1; i < names.size(); ++i)
        EXPECT_LT(compareNoCase(names[i - 1], names[i]), 0);
    // A lower-case key finds the stored "Émile", so the index lookup folds case too.
    EXPECT_TRUE(t.findKey({QStringLiteral("émile")}));
    EXPECT_EQ(t.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("Émile"));
}

TEST(Collation, FoldFunctionFindsTextInsideTextAsTheCollationCompares)
{
    nalvor::test::DbFixture fx;
    struct Case
    {
        const char* text;
        const char* part;
        bool found;
    };
    const Case cases[] = {
        {"Night CAFÉ run", "café", true}, {"ŒUVRE ŠKODA", "œuvre škoda", true},
        {"egll", "EGLL", true},           {"100% fun", "%", true},
        {"100 fun", "%", false}, // no wildcards: the text is taken as it stands
        {"G-ABCD", "G_A", false},         {"abc", "abcd", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // instr is a plain substring test on the folded texts, so % and _ match only themselves,
        // not any text or any character.
        const QVariant found =
            fx.database.scalar(QStringLiteral("SELECT instr(nalfold(:text), nalfold(:part)) > 0"),
                               {{QStringLiteral("text"), QString::fromUtf8(c.text)},
                                {QStringLiteral("part"), QString::fromUtf8(c.part)}});
        EXPECT_EQ(found.toBool(), c.found);
    }
    // Folding NULL gives NULL rather than an empty text.
    EXPECT_TRUE(fx.database.scalar(QStringLiteral("SELECT nalfold(NULL)")).isNull());
}
