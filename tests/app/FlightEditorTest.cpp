// SPDX-License-Identifier: GPL-3.0-or-later
#include "Logflrec.h"
#include "Loglib.h"
#include "RunFixture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Seeds four aircraft and four flights so that each kind of row the lookups leave out is present.
// One aircraft is a simulator (SIM) and one has no category. One flight is dated 2020, and one has
// an empty destination.
class FlightEditorTest : public nalvor::test::RunFixture
{
protected:
    void SetUp() override
    {
        // The rows are inserted before any editor exists, so every editor a test builds opens onto
        // them.
        RunFixture::SetUp();
        InitUserSettings();
        auto& db = FormDM->nxDatabase1;
        db.execute(
            QStringLiteral("INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT) VALUES ('G-BBBB', 'C152', 'FSP'), "
                           "('G-AAAA', 'PA28', 'FSP'), ('SIM1', 'FNPT', 'SIM'), ('G-NCAT', 'J3', NULL)"));
        db.execute(QStringLiteral("INSERT INTO LOGBOOK1 (DATE, REGIST, \"FROM\", \"TO\", CAPT) VALUES "
                                  "('2020-01-01', 'G-AAAA', 'EGOLD', 'EGOLD', 'OLDCAPT'), "
                                  "('2024-05-01', 'G-AAAA', 'EGKK', 'EGLL', 'SELF'), "
                                  "('2024-04-01', 'G-BBBB', 'EGLL', 'LCL', 'JONES'), "
                                  "('2024-06-01', 'G-BBBB', 'EGKK', '', 'SELF')"));
    }

    void TearDown() override
    {
        // Destroys the editor first, so it is gone before the base fixture's teardown runs.
        editor.reset();
        RunFixture::TearDown();
    }

    // Walks the dataset from first to eof and collects one field of every row as text. The
    // dataset's cursor is left at eof.
    static QStringList column(nalvor::db::Dataset& ds, int field)
    {
        QStringList values;
        for (ds.first(); !ds.eof(); ds.next())
            values << ds.field(field).asString();
        return values;
    }

    std::unique_ptr<TFormFlRec> editor;
};

} // namespace

TEST_F(FlightEditorTest, OpensItsTablesAndLookupsAtCreation)
{
    // With 2024-01-01 as the lookup date, the 2020 flight falls outside the lookups, so EGOLD and
    // OLDCAPT must not appear below.
    LookupDate = QDate(2024, 1, 1);
    FRLookup = 0;
    editor = std::make_unique<TFormFlRec>();
    // Building the editor registers it in the global FormFlRec.
    EXPECT_EQ(FormFlRec, editor.get());
    for (auto* table : {editor->nxTable1, editor->nxTable2, editor->nxTable4, editor->nxTable5})
        EXPECT_TRUE(table->isOpen()) << table->objectName().toStdString();
    EXPECT_EQ(editor->nxTable1->recordCount(), 4);
    EXPECT_EQ(editor->nxTable1->fieldByName(QStringLiteral("DATE")).asDate(),
              QDate(2020, 1, 1)); // date order

    // Simulators are not aircraft a flight is made in.
    EXPECT_EQ(column(*editor->nxTable2, 0),
              (QStringList{QStringLiteral("G-AAAA"), QStringLiteral("G-BBBB"), QStringLiteral("G-NCAT")}));
    // Places and names used since the lookup date, without empty ones.
    EXPECT_EQ(column(*editor->nxQuery2, 0), (QStringList{QStringLiteral("EGKK"), QStringLiteral("EGLL")}));
    // Departures above list EGKK once, although two flights left from it. Destinations give only
    // EGLL and LCL, because the 2024-06-01 flight's empty destination is dropped.
    EXPECT_EQ(column(*editor->nxQuery3, 0), (QStringList{QStringLiteral("EGLL"), QStringLiteral("LCL")}));
    // SELF captained two flights but is listed once, after JONES.
    EXPECT_EQ(column(*editor->nxQuery4, 0), (QStringList{QStringLiteral("JONES"), QStringLiteral("SELF")}));
    EXPECT_EQ(editor->windowTitle(), DataTitle + QStringLiteral(" Flight Records"));
}

// For each lookup setting, the editor fills the global AirportLookupFields with four entries and
// opens nxTable4 on the matching index. Setting 0 leaves the index name empty.
TEST_F(FlightEditorTest, AirportLookupFollowsTheLookupSetting)
{
    struct Case
    {
        quint8 setting;
        QStringList fields;
        QString index;
    };
    const Case cases[] = {
        {0, {QString(), QString(), QStringLiteral("From"), QStringLiteral("To")}, QString()},
        {1,
         {QStringLiteral("NAME"), QStringLiteral("20"), QStringLiteral("ICAO"), QStringLiteral("6")},
         QStringLiteral("NAME")},
        {2,
         {QStringLiteral("ICAO"), QStringLiteral("6"), QStringLiteral("NAME"), QStringLiteral("20")},
         QStringLiteral("ICAO")},
        {3,
         {QStringLiteral("IATA"), QStringLiteral("6"), QStringLiteral("NAME"), QStringLiteral("20")},
         QStringLiteral("IATA")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.setting));
        FRLookup = c.setting;
        // The setting is read while the editor is being built.
        editor = std::make_unique<TFormFlRec>();
        EXPECT_EQ(AirportLookupFields, c.fields);
        EXPECT_EQ(editor->nxTable4->indexName(), c.index);
        EXPECT_TRUE(editor->nxTable4->isOpen());
        // Reset explicitly so each case's editor is destroyed before the next is built. Assigning
        // a new one directly would build it while the old one still exists.
        editor.reset();
    }
    // FRLookup is global and outlives the test, so it is put back to 0, the value the other tests
    // use.
    FRLookup = 0;
}
