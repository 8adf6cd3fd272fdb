// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PowerCut.h"
#include "support/TempDataFolder.h"

#include "AmendmentRegister.h"
#include "Catalogue.h"
#include "FlightDataChange.h"
#include "HandheldImport.h"
#include "TableFiles.h"
#include "db/Database.h"
#include "db/Table.h"
#include "db/TableFile.h"

#include <QDate>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using nalvor::kHandheldStagingTable;
using nalvor::kHandheldSyncTable;
using nalvor::db::Database;
using nalvor::db::Dataset;
using nalvor::db::Table;
using nalvor::test::PowerCut;
using nalvor::test::TempDataFolder;

namespace {

// An installed data folder with a season of flights, their aircraft and performance rows, and a
// handheld import staged and waiting in the review table with the companion's file beside it.
// Each test cuts the power at every sync point of one write that spans several table files.
class PowerCutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        nalvor::createMissingTableFiles(folder.path(), nalvor::installedTables());
        nalvor::db::createTableFile(folder.file(kHandheldSyncTable + Database::tableFileExtension()),
                                    nalvor::handheld::syncTableDef(), false, [](sqlite3* conn) {
                                        for (int i = 0; i < 40; ++i)
                                            nalvor::db::Statement(
                                                conn, QStringLiteral("INSERT INTO \"PLogbook1\" (\"Regist\") "
                                                                     "VALUES ('G-ONE')"))
                                                .execute();
                                    });
        db.open(folder.path(), tables);
        for (int i = 0; i < 200; ++i) {
            const QVariantMap flight{
                {QStringLiteral("d"), QDate(2024, 1, 1).addDays(i)},
                {QStringLiteral("t"), i % 3 ? QStringLiteral("PA28") : QStringLiteral("C152")},
                {QStringLiteral("m"), 30 + i}};
            for (const QString& table : {QStringLiteral("LOGBOOK1"), kHandheldStagingTable})
                db.execute(QStringLiteral("INSERT INTO \"%1\" (\"DATE\", \"REGIST\", \"TYPE\", \"DP1\", "
                                          "\"REMARKS\") VALUES (:d, 'G-ONE', :t, :m, 'Local flight')")
                               .arg(table),
                           flight);
        }
        db.execute(QStringLiteral(
            "INSERT INTO \"LOGBOOK2\" (\"REGIST\", \"TYPE\", \"CAT\") VALUES ('G-ONE', 'PA28', 'FSP')"));
        db.execute(
            QStringLiteral("INSERT INTO \"LOGBOOK3\" (\"REGIST\", \"TYPE\") VALUES ('G-ONE', 'PA28')"));
        db.close();
    }

    // Cuts the power at every sync point of the write, which runs on a connection opened afresh;
    // expects every point to leave each table as it was before or, all of them, as after.
    void cutEverywhere(const std::function<void()>& write)
    {
        PowerCut cut(folder.path(), tables);
        db.open(folder.path(), tables);
        cut.record(write);
        db.close();
        const QStringList mixed = cut.check();
        EXPECT_GT(cut.points(), 0);
        EXPECT_TRUE(mixed.isEmpty()) << mixed.size() << " of " << cut.points()
                                     << " sync points leave a mix:\n"
                                     << mixed.join(u'\n').toStdString();
    }

    TempDataFolder folder;
    QStringList tables = nalvor::programTables() << kHandheldSyncTable;
    Database db;
};

TEST_F(PowerCutTest, HandheldAppendIsWholeOrNotAtAll)
{
    cutEverywhere([this] { EXPECT_EQ(nalvor::handheld::appendStagedRecords(db, true), 200); });
}

TEST_F(PowerCutTest, BulkChangeOfFlightDataIsWholeOrNotAtAll)
{
    cutEverywhere([this] {
        EXPECT_GT(nalvor::changeFlightRecordData(db, nalvor::FlightDataField::AircraftType,
                                                 QStringLiteral("PA28"), QStringLiteral("PA28A")),
                  100);
    });
}

TEST_F(PowerCutTest, AmendedFlightAndItsRegisterRowsAreWholeOrNotAtAll)
{
    cutEverywhere([this] {
        Table flights(&db);
        flights.setTableName(QStringLiteral("LOGBOOK1"));
        flights.open();
        flights.last();
        flights.events.aroundWrite = [this](Dataset& ds, const std::function<void()>& write) {
            nalvor::writeAmendment(db, ds, QDate(2024, 12, 31), write);
        };
        flights.edit();
        flights.setValue(QStringLiteral("DP1"), 95);
        flights.setValue(QStringLiteral("REMARKS"), QStringLiteral("Pilot's correction"));
        flights.post();
    });
}

} // namespace
