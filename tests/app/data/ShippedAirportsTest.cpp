// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShippedAirports.h"
#include "TableFiles.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "support/TempDataFolder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using nalvor::db::Database;

// A new folder gets the shipped airport table. setUpDataFolder returns the tables it created, and
// LOGBOOK8 must be among them with 7050 rows, each ICAO code once. The count query finds rows the
// editor would refuse: a name over 15 characters or empty, an ICAO code that is not four capitals,
// a non-empty IATA code that is not three capitals, or a latitude or longitude not written as N/S
// with six digits or E/W with seven.
TEST(ShippedAirportsTest, ANewDataFolderStartsWithTheShippedAirports)
{
    nalvor::test::TempDataFolder folder;
    EXPECT_TRUE(nalvor::setUpDataFolder(folder.path()).contains(QStringLiteral("LOGBOOK8")));

    Database db;
    db.open(folder.path(), {QStringLiteral("LOGBOOK8")}, nalvor::db::Access::Shared);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM LOGBOOK8")).toInt(), 7050);
    struct Case
    {
        const char* icao;
        const char* row; // NAME|IATA|LAT|LONG
    };
    // Names hold at most 15 characters, as the cut "South Pole Stat" shows; an empty IATA code
    // still sits between its two separators.
    const Case cases[] = {
        {"EGLL", "London Heathrow|LHR|N512814|W0002743"},
        {"KJFK", "John F Kennedy|JFK|N403823|W0734644"},
        {"LGAV", "Eleftherios Ven|ATH|N375611|E0235640"},
        {"EPLL", "Lodz Wladyslaw|LCJ|N514319|E0192353"}, // letters Windows-1252 lacks, spelled plain
        {"NZSP", "South Pole Stat||S900000|E0000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icao);
        const QString row =
            db.scalar(QStringLiteral("SELECT NAME || '|' || IATA || '|' || LAT || '|' || LONG "
                                     "FROM LOGBOOK8 WHERE ICAO = :icao"),
                      {{QStringLiteral("icao"), QString::fromLatin1(c.icao)}})
                .toString();
        // NFD splits each accented letter into its base letter and a mark, and removing \p{M}
        // drops the marks. A name stored with accents then compares equal to the plain expected
        // text.
        EXPECT_EQ(
            row.normalized(QString::NormalizationForm_D).remove(QRegularExpression(QStringLiteral("\\p{M}"))),
            QString::fromLatin1(c.row));
    }
    // Every row as the airport editor would take it.
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT count(*) FROM LOGBOOK8 WHERE length(NAME) > 15 OR NAME = '' OR "
                                 "ICAO NOT GLOB '[A-Z][A-Z][A-Z][A-Z]' OR (IATA <> '' AND IATA NOT GLOB "
                                 "'[A-Z][A-Z][A-Z]') OR LAT NOT GLOB '[NS][0-9][0-9][0-9][0-9][0-9][0-9]' "
                                 "OR LONG NOT GLOB '[EW][0-9][0-9][0-9][0-9][0-9][0-9][0-9]'"))
            .toInt(),
        0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(DISTINCT ICAO) FROM LOGBOOK8")).toInt(), 7050);
}

// The first run creates LOGBOOK8, and the block then cuts it to one renamed row. Leaving the block
// destroys that connection. The second run returns an empty list, and the one renamed row is still
// all there is.
TEST(ShippedAirportsTest, AnAirportTableAlreadyThereIsNeverTouched)
{
    nalvor::test::TempDataFolder folder;
    nalvor::setUpDataFolder(folder.path());
    {
        Database db;
        db.open(folder.path(), {QStringLiteral("LOGBOOK8")}, nalvor::db::Access::Shared);
        db.execute(QStringLiteral("DELETE FROM LOGBOOK8 WHERE ICAO <> 'EGLL'"));
        db.execute(QStringLiteral("UPDATE LOGBOOK8 SET NAME = 'MY HEATHROW'"));
    }
    EXPECT_EQ(nalvor::setUpDataFolder(folder.path()), QStringList());
    Database db;
    db.open(folder.path(), {QStringLiteral("LOGBOOK8")}, nalvor::db::Access::Shared);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(NAME) FROM LOGBOOK8")).toString(),
              QStringLiteral("MY HEATHROW"));
}

// The set-up stopped right after each table file appears (as a kill there would), then run again:
// every file in the folder is complete.
TEST(ShippedAirportsTest, ASetUpStoppedAfterAnyFileLeavesOnlyCompleteTables)
{
    // A type of its own, so EXPECT_THROW catches only the stop thrown by the hook.
    struct Stopped
    {
    };
    // The hook receives each table name and throws at this one, leaving the folder as an
    // interrupted run would. The second run must complete it, with all 7050 airports and one
    // LOGBOOK row.
    for (const QString& stopAt : nalvor::installedTables()) {
        SCOPED_TRACE(stopAt.toStdString());
        nalvor::test::TempDataFolder folder;
        EXPECT_THROW(nalvor::setUpDataFolder(folder.path(),
                                             [&stopAt](const QString& table) {
                                                 if (table == stopAt)
                                                     throw Stopped();
                                             }),
                     Stopped);
        nalvor::setUpDataFolder(folder.path());

        Database db;
        db.open(folder.path(), {QStringLiteral("LOGBOOK"), QStringLiteral("LOGBOOK8")},
                nalvor::db::Access::Shared);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM LOGBOOK8")).toInt(), 7050);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM LOGBOOK")).toInt(), 1);
    }
}

TEST(ShippedAirportsTest, AListLineWithoutItsFiveFieldsIsRefused)
{
    // The list is tab-separated with a header line. The trailing blank line is skipped rather than
    // refused, while a line with two of the five fields makes the parse throw DbError.
    const auto airports = nalvor::parseAirportList(
        QByteArrayLiteral("NAME\tICAO\tIATA\tLAT\tLONG\nHEATHROW\tEGLL\tLHR\tN512814\tW0002743\n\n"));
    ASSERT_EQ(airports.size(), 1u);
    EXPECT_EQ(airports[0].lon, QStringLiteral("W0002743"));
    EXPECT_THROW(nalvor::parseAirportList(QByteArrayLiteral("NAME\tICAO\tIATA\tLAT\tLONG\nHEATHROW\tEGLL\n")),
                 nalvor::db::DbError);
}

} // namespace
