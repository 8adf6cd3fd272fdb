// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/QtPrinters.h"
#include "support/TempDataFolder.h"

#include "AircraftRecords.h"
#include "Catalogue.h"
#include "TableFiles.h"
#include "db/Database.h"
#include "db/DbError.h"

#include <gtest/gtest.h>

#include <optional>

using nalvor::AircraftEntry;
using nalvor::FuelInputs;
using nalvor::FuelType;
using nalvor::Minutes;
using nalvor::db::Database;
using nalvor::db::DbError;
using nalvor::test::TempDataFolder;

namespace {

// An installed data folder with a few aircraft, flights, sessions and airports inserted directly.
class AircraftRecordsTest : public ::testing::Test
{
protected:
    // The table files are created in the fresh folder before the database is opened on it, and the
    // open uses the program's own table list, so every test starts from the same installed tables.
    void SetUp() override
    {
        nalvor::createMissingTableFiles(folder.path(), nalvor::installedTables());
        db.open(folder.path(), nalvor::programTables());
    }

    // Writes one aircraft row straight into LOGBOOK2, bypassing the record checks. When costHr is
    // left as an empty QVariant, the cost column gets no value, which the typeDefaults cases use
    // to tell a missing cost apart from a zero one.
    void addAircraft(const QString& regist, const QString& type, const QString& cat,
                     const QVariant& costHr = {})
    {
        db.execute(QStringLiteral("INSERT INTO \"LOGBOOK2\" (\"REGIST\", \"TYPE\", \"CAT\", \"COST_HR\") "
                                  "VALUES (:r, :t, :c, :h)"),
                   {{QStringLiteral("r"), regist},
                    {QStringLiteral("t"), type},
                    {QStringLiteral("c"), cat},
                    {QStringLiteral("h"), costHr}});
    }

    // Writes one flight row into LOGBOOK1. Both durations default to 0; passing an empty QVariant
    // instead leaves a duration empty, which the hours test relies on.
    void addFlight(const QString& regist, const QString& type, const QString& cat, const QVariant& ddur = 0,
                   const QVariant& ndur = 0)
    {
        db.execute(
            QStringLiteral("INSERT INTO \"LOGBOOK1\" (\"REGIST\", \"TYPE\", \"CAT\", \"DDUR\", \"NDUR\") "
                           "VALUES (:r, :t, :c, :d, :n)"),
            {{QStringLiteral("r"), regist},
             {QStringLiteral("t"), type},
             {QStringLiteral("c"), cat},
             {QStringLiteral("d"), ddur},
             {QStringLiteral("n"), ndur}});
    }

    // Writes a device session into LOGBOOK4. The category is fixed to SIM in the SQL, so only the
    // type and duration vary.
    void addSession(const QString& type, const QVariant& dur)
    {
        db.execute(
            QStringLiteral("INSERT INTO \"LOGBOOK4\" (\"TYPE\", \"CAT\", \"DUR\") VALUES (:t, 'SIM', :d)"),
            {{QStringLiteral("t"), type}, {QStringLiteral("d"), dur}});
    }

    // Gives a registration a performance row in LOGBOOK3 with only its registration and type
    // filled.
    void addPerformance(const QString& regist, const QString& type)
    {
        db.execute(QStringLiteral("INSERT INTO \"LOGBOOK3\" (\"REGIST\", \"TYPE\") VALUES (:r, :t)"),
                   {{QStringLiteral("r"), regist}, {QStringLiteral("t"), type}});
    }

    // "REGIST/TYPE/CAT" of every row of a table, in the order of entry.
    QStringList rows(const char* table, const char* columns = "\"REGIST\", \"TYPE\", \"CAT\"")
    {
        // Each row becomes one string of its columns joined by '/'. Ordering by RECID keeps the
        // rows in entry order, so a list comparison also checks that no row moved.
        QStringList result;
        // The column list and table name are spliced into the SQL text rather than bound, because
        // identifiers cannot be bound parameters. Callers therefore pass column names already in
        // double quotes.
        nalvor::db::Statement st =
            db.prepare(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY \"RECID\"")
                           .arg(QString::fromLatin1(columns), QString::fromLatin1(table)));
        while (st.step()) {
            QStringList values;
            // Every column is read as text, so an empty value shows as an empty segment and a real
            // number keeps its decimal point. For example, G-DDDD's row reads
            // "G-DDDD/C152/(KGS/GAL)/?//" and an MTOW of 2440 reads "2440.0".
            for (int i = 0; i < st.columnCount(); ++i)
                values << st.text(i);
            result << values.join(QLatin1Char('/'));
        }
        return result;
    }

    // Declared before db, so db is destroyed first and is closed before the folder object goes
    // away.
    TempDataFolder folder;
    Database db;
};

TEST(AircraftCategoriesTest, ListsTheSeventeenCodesInListOrderWithTheirItems)
{
    const auto& categories = nalvor::aircraftCategories();
    QStringList codes;
    for (const auto& category : categories) {
        SCOPED_TRACE(category.item.toStdString());
        // An item's first three characters must equal its code. For example, "SIM  - Simulator"
        // gives "SIM" even with its extra blank.
        EXPECT_EQ(category.item.left(3), category.code);
        EXPECT_TRUE(nalvor::isAircraftCategory(category.code));
        codes << category.code;
    }
    // Checks both the count of seventeen and the order in which the list is kept.
    EXPECT_EQ(codes.join(QLatin1Char(' ')),
              QStringLiteral("FSP FMP FST FMT FSG FGG FSF FSW RSP RMP RST RMT SIM WSP WMP WST WMT"));
    // Lower-case codes and the empty string are not categories, so the lookup is an exact,
    // case-sensitive match.
    EXPECT_FALSE(nalvor::isAircraftCategory(QStringLiteral("fsp")));
    EXPECT_FALSE(nalvor::isAircraftCategory(QString()));
}

TEST(AircraftCategoriesTest, KeepsTheIrregularBlanksAndTheClassOfEachCode)
{
    struct Case
    {
        int index;
        const char* item;
        const char* meaning;
    };
    // These items keep their irregular spacing exactly as stored: the double blank after the dash,
    // trailing blanks, and "SIM  -". Any tidying of the text would break these exact comparisons.
    const Case cases[] = {
        {4, "FSG -  Glider Motor ", "motor glider"},
        {5, "FGG -  Glider", "glider"},
        {6, "FSF -  Microlight Flexwing ", "microlight, flex wing"},
        {7, "FSW - Microlight Fixed wing ", "microlight, fixed wing"},
        {11, "RMT - RW M/E Turbine", "rotary wing, multi engine, turbine"},
        {12, "SIM  - Simulator", "simulator or training device"},
        {13, "WSP - Seaplane S/E Piston", "seaplane, single engine, piston"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const auto& category = nalvor::aircraftCategories().at(static_cast<std::size_t>(c.index));
        EXPECT_EQ(category.item, QString::fromLatin1(c.item));
        EXPECT_EQ(category.meaning, QString::fromLatin1(c.meaning));
    }
}

TEST_F(AircraftRecordsTest, ChecksAnAircraftBeforePostingInOrder)
{
    addAircraft(QStringLiteral("G-ABCD"), QStringLiteral("C152"), QStringLiteral("FSP"));
    addAircraft(QStringLiteral("SIM1"), QStringLiteral("B737"), QStringLiteral("SIM"));
    struct Case
    {
        const char* regist;
        const char* type;
        const char* cat;
        bool inserting;
        std::optional<QString> message;
    };
    // The cases show the order of checks: registration first, then type, then category. For
    // example, "G-" with no type or category reports only the registration. A SIM category skips
    // the registration checks entirely, so both "" and the existing "SIM1" pass. The duplicate
    // test applies only when inserting and is case-sensitive, so "g-abcd" is accepted. An existing
    // device registration still blocks a non-SIM entry that reuses it.
    const Case cases[] = {
        {"G-", "C152", "FSP", true, nalvor::kValidRegistrationMessage},
        {"G-A", "C152", "FSP", true, std::nullopt},
        {"  G-", "C152", "FSP", true, nalvor::kValidRegistrationMessage},
        {"G-ABCD", "C152", "FSP", true, nalvor::kRegistrationExistsMessage},
        {"G-ABCD", "C152", "FSP", false, std::nullopt},
        {"g-abcd", "C152", "FSP", true, std::nullopt},
        {"SIM1", "C152", "FSP", true, nalvor::kRegistrationExistsMessage},
        {"", "A320", "SIM", true, std::nullopt},
        {"SIM1", "A320", "SIM", true, std::nullopt},
        {"G-ABCE", "", "FSP", true, nalvor::kInsertTypeMessage},
        {"G-ABCE", "C152", "", true, nalvor::kEnterAircraftCategoryMessage},
        {"G-", "", "", true, nalvor::kValidRegistrationMessage},
        {"G-ABCD", "", "", true, nalvor::kRegistrationExistsMessage},
        {"", "", "SIM", true, nalvor::kInsertTypeMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.regist << "/" << c.type << "/" << c.cat << " inserting " << c.inserting);
        const AircraftEntry entry{QString::fromLatin1(c.regist), QString::fromLatin1(c.type),
                                  QString::fromLatin1(c.cat)};
        EXPECT_EQ(nalvor::checkAircraftRecord(db, entry, c.inserting), c.message);
    }
    // These pin the exact wording shown to the user, so a change in the message constants fails
    // here and not only in the cases above.
    EXPECT_EQ(nalvor::kValidRegistrationMessage, QStringLiteral("Please enter a valid A/C Registration."));
    EXPECT_EQ(nalvor::kRegistrationExistsMessage, QStringLiteral("This Registration already exists!"));
    EXPECT_EQ(nalvor::kInsertTypeMessage, QStringLiteral("Please insert A/C Type."));
    EXPECT_EQ(nalvor::kEnterAircraftCategoryMessage, QStringLiteral("Please enter A/C Category."));
}

TEST_F(AircraftRecordsTest, OneCategoryPerTypeLeavesSimulatorsOut)
{
    // The device of the type comes first, so a search that did not leave it out would find "SIM".
    addAircraft(QStringLiteral("SIM1"), QStringLiteral("PA28"), QStringLiteral("SIM"), 500.0);
    // The rows are entered SIM1, then G-BOOK, then G-LATE. The FSP conflict expected below, rather
    // than G-LATE's FMP, means the earliest non-device row of a type decides the category.
    addAircraft(QStringLiteral("G-BOOK"), QStringLiteral("PA28"), QStringLiteral("FSP"), 120.0);
    addAircraft(QStringLiteral("G-LATE"), QStringLiteral("PA28"), QStringLiteral("FMP"), 999.0);
    addAircraft(QStringLiteral("G-FREE"), QStringLiteral("C172"), QStringLiteral("FSP"), 0.0);
    addAircraft(QStringLiteral("SIM2"), QStringLiteral("B737"), QStringLiteral("SIM"), 300.0);

    struct Case
    {
        const char* type;
        const char* cat;
        std::optional<QString> conflict;
    };
    // A conflict is reported only when another non-device aircraft of exactly the same type has a
    // different category. A lower-case type, a type held only by a device, and an unknown type all
    // give no conflict.
    const Case cases[] = {
        {"PA28", "FSP", std::nullopt}, {"PA28", "FST", QStringLiteral("FSP")},
        {"pa28", "FST", std::nullopt}, // exact match of the type
        {"B737", "FMT", std::nullopt}, // only a device of this type
        {"A320", "FMT", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.cat);
        EXPECT_EQ(
            nalvor::conflictingTypeCategory(db, QString::fromLatin1(c.type), QString::fromLatin1(c.cat)),
            c.conflict);
    }

    const auto pa28 = nalvor::typeDefaults(db, QStringLiteral("PA28"));
    ASSERT_TRUE(pa28);
    EXPECT_EQ(pa28->category, QStringLiteral("FSP"));
    // The cost comes from G-BOOK, not from SIM1's 500 or G-LATE's 999, so the defaults come from
    // the same row as the category.
    EXPECT_EQ(pa28->hourlyCost, 120.0);
    const auto c172 = nalvor::typeDefaults(db, QStringLiteral("C172"));
    ASSERT_TRUE(c172);
    EXPECT_EQ(c172->category, QStringLiteral("FSP"));
    // G-FREE's stored cost of 0.0 comes back as no cost, so a zero hourly cost is not offered as a
    // default.
    EXPECT_EQ(c172->hourlyCost, std::nullopt);
    // B737 appears only as a device, so it has no defaults.
    EXPECT_FALSE(nalvor::typeDefaults(db, QStringLiteral("B737")));

    // The selected category comes first in the question and the existing one second.
    EXPECT_EQ(nalvor::categoryDifferentQuestion(QStringLiteral("FST"), QStringLiteral("FSP")),
              QStringLiteral("The category selected - FST - is different from that of other a/c of the same "
                             "type - FSP. Is it correct?"));
    EXPECT_EQ(
        nalvor::categoryChangeAllQuestion(QStringLiteral("PA28"), QStringLiteral("FST")),
        QStringLiteral("All PA28 flight and a/c data records will be changed to Category FST. Do you wish "
                       "to continue?"));
}

TEST_F(AircraftRecordsTest, HoursCountEmptyDurationsAsZero)
{
    addFlight(QStringLiteral("G-ABCD"), QStringLiteral("C152"), QStringLiteral("FSP"), 60, 30);
    addFlight(QStringLiteral("G-ABCD"), QStringLiteral("C152"), QStringLiteral("FSP"), 45, QVariant());
    addFlight(QStringLiteral("G-ABCD"), QStringLiteral("C152"), QStringLiteral("FSP"), QVariant(), 20);
    addFlight(QStringLiteral("G-ABCD"), QStringLiteral("C152"), QStringLiteral("FSP"), QVariant(),
              QVariant());
    addFlight(QStringLiteral("G-NULL"), QStringLiteral("C152"), QStringLiteral("FSP"), QVariant(), 15);
    addFlight(QStringLiteral("G-EFGH"), QStringLiteral("C152"), QStringLiteral("FSP"), 500, 0);
    addSession(QStringLiteral("B737"), 90);
    addSession(QStringLiteral("B737"), QVariant());
    addSession(QStringLiteral("B737"), 35);
    addSession(QStringLiteral("A320"), 600);

    struct Case
    {
        const char* regist;
        const char* type;
        const char* cat;
        qint64 minutes;
    };
    // The G-ABCD total is (60+30)+(45+0)+(0+20)+(0+0) = 155, counting each empty duration as zero.
    // With the SIM category, the type picks the LOGBOOK4 sessions: 90+0+35 = 125 for B737,
    // whatever the registration. A320's 600 is excluded, and a type with no rows gives 0 rather
    // than no value.
    const Case cases[] = {
        {"G-ABCD", "C152", "FSP", 155}, {"G-NULL", "C152", "FSP", 15}, {"G-NONE", "C152", "FSP", 0},
        {"G-ABCD", "B737", "SIM", 125}, // a device counts its sessions, not the flights of its registration
        {"", "B737", "SIM", 125},       {"", "A380", "SIM", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.regist << "/" << c.type << "/" << c.cat);
        const AircraftEntry aircraft{QString::fromLatin1(c.regist), QString::fromLatin1(c.type),
                                     QString::fromLatin1(c.cat)};
        EXPECT_EQ(nalvor::aircraftMinutes(db, aircraft), Minutes(c.minutes));
    }
}

TEST_F(AircraftRecordsTest, TypeChangeReachesOnlyTheFlightsOfThatRegistrationAndOldType)
{
    for (int i = 0; i < 3; ++i)
        addFlight(QStringLiteral("G-ABCD"), QStringLiteral("C150"), QStringLiteral("FSP"));
    addFlight(QStringLiteral("G-ABCD"), QStringLiteral("C172"), QStringLiteral("FSP"));
    addFlight(QStringLiteral("G-EFGH"), QStringLiteral("C150"), QStringLiteral("FSP"));
    addPerformance(QStringLiteral("G-ABCD"), QStringLiteral("C150"));
    addPerformance(QStringLiteral("G-EFGH"), QStringLiteral("C150"));

    // Only the three G-ABCD C150 flights count. The C172 flight and G-EFGH's C150 flight keep
    // their type. The count reports flights only, even though G-ABCD's performance row is also
    // retyped below.
    EXPECT_EQ(nalvor::changeAircraftType(db, QStringLiteral("G-ABCD"), QStringLiteral("C150"),
                                         QStringLiteral("C152")),
              3);
    EXPECT_EQ(rows("LOGBOOK1"),
              (QStringList{QStringLiteral("G-ABCD/C152/FSP"), QStringLiteral("G-ABCD/C152/FSP"),
                           QStringLiteral("G-ABCD/C152/FSP"), QStringLiteral("G-ABCD/C172/FSP"),
                           QStringLiteral("G-EFGH/C150/FSP")}));
    // The performance row of the same registration follows the type change; another registration's
    // row of the old type does not.
    EXPECT_EQ(rows("LOGBOOK3", "\"REGIST\", \"TYPE\""),
              (QStringList{QStringLiteral("G-ABCD/C152"), QStringLiteral("G-EFGH/C150")}));
    EXPECT_EQ(nalvor::typeChangedNotice(3, QStringLiteral("G-ABCD"), QStringLiteral("C150"),
                                        QStringLiteral("C152")),
              QStringLiteral("3 G-ABCD flight records have been changed from A/C Type: C150 to Type: C152."));

    // A registration with no flights changes nothing and reports 0, with no error.
    EXPECT_EQ(nalvor::changeAircraftType(db, QStringLiteral("G-NONE"), QStringLiteral("C150"),
                                         QStringLiteral("C152")),
              0);
}

TEST_F(AircraftRecordsTest, DeviceTypeChangeReachesTheSessionsNotTheFlights)
{
    addSession(QStringLiteral("B737"), 60);
    addSession(QStringLiteral("B737"), 60);
    addSession(QStringLiteral("A320"), 60);
    addFlight(QStringLiteral("G-ABCD"), QStringLiteral("B737"), QStringLiteral("FMT"));

    // A device type change touches only the LOGBOOK4 sessions of the old type, so the count is 2.
    // The A320 session and the B737 flight in LOGBOOK1 keep their values.
    EXPECT_EQ(nalvor::changeSimulatorType(db, QStringLiteral("B737"), QStringLiteral("B737NG")), 2);
    EXPECT_EQ(rows("LOGBOOK4", "\"TYPE\""),
              (QStringList{QStringLiteral("B737NG"), QStringLiteral("B737NG"), QStringLiteral("A320")}));
    EXPECT_EQ(rows("LOGBOOK1"), QStringList{QStringLiteral("G-ABCD/B737/FMT")});
}

TEST_F(AircraftRecordsTest, CategoryChangeLeavesSimulatorRowsAndOtherTypesAlone)
{
    addAircraft(QStringLiteral("G-ONE"), QStringLiteral("PA28"), QStringLiteral("FSP"));
    addAircraft(QStringLiteral("G-TWO"), QStringLiteral("PA28"), QStringLiteral("FSP"));
    addAircraft(QStringLiteral("SIM1"), QStringLiteral("PA28"), QStringLiteral("SIM"));
    addAircraft(QStringLiteral("G-THREE"), QStringLiteral("C152"), QStringLiteral("FSP"));
    addFlight(QStringLiteral("G-ONE"), QStringLiteral("PA28"), QStringLiteral("FSP"));
    addFlight(QStringLiteral("G-TWO"), QStringLiteral("PA28"), QStringLiteral("FSP"));
    // This flight has an empty category, yet the counts below show it is still moved to the new
    // category along with the type's other flights.
    addFlight(QStringLiteral("G-TWO"), QStringLiteral("PA28"), QString());
    addFlight(QStringLiteral("SIM1"), QStringLiteral("PA28"), QStringLiteral("SIM"));
    addFlight(QStringLiteral("G-THREE"), QStringLiteral("C152"), QStringLiteral("FSP"));

    const auto changed = nalvor::changeTypeCategory(db, QStringLiteral("PA28"), QStringLiteral("FST"));
    // The 2 aircraft are G-ONE and G-TWO. SIM1 shares the type but is a device, and G-THREE is a
    // different type.
    EXPECT_EQ(changed.aircraft, 2);
    // The 3 flights are G-ONE's, G-TWO's FSP flight and G-TWO's empty-category flight. SIM1's
    // flight with category SIM is left as it was.
    EXPECT_EQ(changed.flights, 3);
    EXPECT_EQ(rows("LOGBOOK2"),
              (QStringList{QStringLiteral("G-ONE/PA28/FST"), QStringLiteral("G-TWO/PA28/FST"),
                           QStringLiteral("SIM1/PA28/SIM"), QStringLiteral("G-THREE/C152/FSP")}));
    EXPECT_EQ(rows("LOGBOOK1"),
              (QStringList{QStringLiteral("G-ONE/PA28/FST"), QStringLiteral("G-TWO/PA28/FST"),
                           QStringLiteral("G-TWO/PA28/FST"), QStringLiteral("SIM1/PA28/SIM"),
                           QStringLiteral("G-THREE/C152/FSP")}));
    EXPECT_EQ(nalvor::categoryChangedNotice(QStringLiteral("PA28"), QStringLiteral("FST")),
              QStringLiteral("All PA28 Flight and A/C records have been changed to Category FST."));

    // A device category is never spread over the aircraft and flights of a type.
    const QStringList aircraftBefore = rows("LOGBOOK2");
    const QStringList flightsBefore = rows("LOGBOOK1");
    // Asking for SIM as the new category changes no rows and reports zero for both counts, instead
    // of throwing.
    const auto none = nalvor::changeTypeCategory(db, QStringLiteral("PA28"), QStringLiteral("SIM"));
    EXPECT_EQ(none.aircraft, 0);
    EXPECT_EQ(none.flights, 0);
    EXPECT_EQ(rows("LOGBOOK2"), aircraftBefore);
    EXPECT_EQ(rows("LOGBOOK1"), flightsBefore);
}

TEST_F(AircraftRecordsTest, AFailedChangeLeavesEveryTableAsItWas)
{
    addAircraft(QStringLiteral("G-ONE"), QStringLiteral("PA28"), QStringLiteral("FSP"));
    addFlight(QStringLiteral("G-ONE"), QStringLiteral("PA28"), QStringLiteral("FSP"));
    addPerformance(QStringLiteral("G-ONE"), QStringLiteral("PA28"));
    const QStringList aircraftBefore = rows("LOGBOOK2");
    const QStringList flightsBefore = rows("LOGBOOK1");
    const QStringList performanceBefore = rows("LOGBOOK3", "\"REGIST\", \"TYPE\"");

    // The second write of each change is refused after the first has been made.
    for (const char* table : {"LOGBOOK1", "LOGBOOK3"}) {
        // A TEMP trigger exists only on this connection. Its RAISE(ABORT) fails any UPDATE of the
        // table it is attached to, so each change fails partway through.
        db.execute(QStringLiteral("CREATE TEMP TRIGGER refuse_%1 BEFORE UPDATE ON \"%1\" "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                       .arg(QString::fromLatin1(table)));
    }
    // The aircraft rows are written first, so the refused flight update must undo that earlier
    // LOGBOOK2 write.
    EXPECT_THROW(nalvor::changeTypeCategory(db, QStringLiteral("PA28"), QStringLiteral("FST")), DbError);
    // With the flight trigger gone, the type change's LOGBOOK1 update now succeeds, and its
    // failure comes from the refused LOGBOOK3 update.
    db.execute(QStringLiteral("DROP TRIGGER refuse_LOGBOOK1"));
    EXPECT_THROW(nalvor::changeAircraftType(db, QStringLiteral("G-ONE"), QStringLiteral("PA28"),
                                            QStringLiteral("PA32")),
                 DbError);

    // No transaction is left open after either throw, so later writes on db are not caught up in
    // an abandoned transaction.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(rows("LOGBOOK2"), aircraftBefore);
    EXPECT_EQ(rows("LOGBOOK1"), flightsBefore);
    EXPECT_EQ(rows("LOGBOOK3", "\"REGIST\", \"TYPE\""), performanceBefore);
}

TEST(AircraftFuelTest, MaximumFuelWeightFromUnitsAndFuelType)
{
    struct Case
    {
        double maxFuel;
        const char* caps;
        FuelType fuel;
        std::optional<double> weight;
    };
    // Expected weights are built from float literals widened to double, matching the
    // single-precision factors the function applies. Units without a known weight-per-volume pair,
    // including lower-case and "?", give no weight. Zero fuel gives 0.0, not no weight.
    const Case cases[] = {
        {100, "(LBS/GAL)", FuelType::Avgas, 100 * static_cast<double>(7.2f)},
        {50, "(KGS/LTR)", FuelType::Avtur, 50 * static_cast<double>(0.80f)},
        {10, "(LBS/USG)", FuelType::Avgas, 60.0},
        {10, "(LBS/USG)", FuelType::Avtur, 10 * static_cast<double>(6.7f)},
        {20, "(KGS/GAL)", FuelType::Avgas, 20 * static_cast<double>(3.27f)},
        {0, "(KGS/USG)", FuelType::Avtur, 0.0},
        {50, "(LTR)", FuelType::Avgas, std::nullopt},
        {50, "(kgs/ltr)", FuelType::Avgas, std::nullopt},
        {50, "?", FuelType::Avgas, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.maxFuel << " " << c.caps);
        EXPECT_EQ(nalvor::maxFuelWeight(c.maxFuel, QString::fromLatin1(c.caps), c.fuel), c.weight);
    }
    // The densities are single precision: the weight is not the decimal product.
    EXPECT_NE(*nalvor::maxFuelWeight(100, QStringLiteral("(LBS/GAL)"), FuelType::Avgas), 720.0);
    // A tolerance is used here because 0.80f also differs slightly from 0.8.
    EXPECT_NEAR(*nalvor::maxFuelWeight(50, QStringLiteral("(KGS/LTR)"), FuelType::Avtur), 40.0, 1e-5);
}

TEST(AircraftFuelTest, WeightIsRecomputedOnlyWhenItsInputsChanged)
{
    const FuelInputs base{100.0, QStringLiteral("(LBS/USG)"), FuelType::Avgas};
    struct Case
    {
        const char* what;
        FuelInputs before;
        FuelInputs after;
        std::optional<double> weight;
    };
    // No value is returned both when no input changed and when the new inputs give no weight, such
    // as emptied fuel or unknown units. Any change to fuel, units or fuel type recomputes, for
    // example 50 × 6 = 300 for "(LBS/USG)" Avgas.
    const Case cases[] = {
        {"nothing changed", base, base, std::nullopt},
        {"fuel changed", base, {50.0, base.caps, FuelType::Avgas}, 300.0},
        {"units changed",
         base,
         {100.0, QStringLiteral("(KGS/LTR)"), FuelType::Avgas},
         100 * static_cast<double>(0.72f)},
        {"fuel type changed", base, {100.0, base.caps, FuelType::Avtur}, 100 * static_cast<double>(6.7f)},
        {"fuel entered", {std::nullopt, base.caps, FuelType::Avgas}, base, 600.0},
        {"fuel emptied", base, {std::nullopt, base.caps, FuelType::Avgas}, std::nullopt},
        {"units unknown", base, {100.0, QStringLiteral("?"), FuelType::Avgas}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nalvor::recomputedMaxFuelWeight(c.before, c.after), c.weight);
    }
}

TEST(AircraftAirportCheckTest, NameThenIcaoCodeThenLatitudeInTheProEdition)
{
    struct Case
    {
        const char* name;
        const char* icao;
        const char* lat;
        const char* title;
        std::optional<QString> message;
    };
    const QString latitude = QStringLiteral("Please enter the airport's latitude.");
    // A blank-only name counts as empty, and the name is reported before the ICAO code. The
    // latitude is demanded only when the title is "NALVOR PRO" in any letter case. A longer title
    // such as "NALVOR PROFESSIONAL" does not demand it, and a blank latitude counts as missing.
    const Case cases[] = {
        {"HEATHROW", "EGLL", "", "Nalvor", std::nullopt},
        {"", "EGLL", "", "Nalvor", QStringLiteral("Please enter the airport name.")},
        {"   ", "EGLL", "", "Nalvor", QStringLiteral("Please enter the airport name.")},
        {"HEATHROW", "", "", "Nalvor", QStringLiteral("Please enter the airport's ICAO code.")},
        {"", "", "", "Nalvor", QStringLiteral("Please enter the airport name.")},
        {"HEATHROW", "EGLL", "", "NALVOR PRO", latitude},
        {"HEATHROW", "EGLL", " ", "Nalvor Pro", latitude},
        {"HEATHROW", "", "", "NALVOR PRO", QStringLiteral("Please enter the airport's ICAO code.")},
        {"HEATHROW", "EGLL", "N512814", "NALVOR PRO", std::nullopt},
        {"HEATHROW", "EGLL", "", "NALVOR PROFESSIONAL", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << "/" << c.icao << "/" << c.lat << "/" << c.title);
        nalvor::AirportEntry entry;
        entry.name = QString::fromLatin1(c.name);
        entry.icao = QString::fromLatin1(c.icao);
        entry.lat = QString::fromLatin1(c.lat);
        EXPECT_EQ(nalvor::checkAirportRecord(entry, QString::fromLatin1(c.title)), c.message);
    }
}

TEST(AircraftAirportCheckTest, EntryMasksOfTheAirportGrid)
{
    using nalvor::AirportMask;
    struct Case
    {
        const char* field;
        const char* text;
        bool typing;   // may still become a fitting text
        bool finished; // fits as it stands
    };
    // Field names are matched regardless of case. Empty text is always both acceptable while
    // typing and finished. Partial text that keeps the mask's shape may be typed but is not
    // finished, as with "EG", "N", or "W002743" one digit short. A wrong letter, a digit among
    // letters, or an extra character is refused outright. NAME and IATA accept these texts freely.
    const Case cases[] = {
        {"icao", "", true, true},           {"ICAO", "EG", true, false},
        {"ICAO", "EGLL", true, true},       {"ICAO", "EGLLX", false, false},
        {"ICAO", "EG1L", false, false},     {"LAT", "N", true, false},
        {"LAT", "N512814", true, true},     {"LAT", "S900000", true, true},
        {"LAT", "E512814", false, false},   {"LAT", "N5128140", false, false},
        {"LONG", "W0002743", true, true},   {"LONG", "E179", true, false},
        {"LONG", "N0002743", false, false}, {"LONG", "W002743", true, false},
        {"NAME", "ANY TEXT 1", true, true}, {"IATA", "L1", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.field << " " << c.text);
        const AirportMask mask = nalvor::airportMaskOf(QString::fromLatin1(c.field));
        EXPECT_EQ(nalvor::airportMaskAllowsTyping(mask, QString::fromLatin1(c.text)), c.typing);
        // checkAirportMask returns a message only when the text does not fit, so an empty result
        // means finished.
        EXPECT_EQ(!nalvor::checkAirportMask(mask, QString::fromLatin1(c.text)).has_value(), c.finished);
    }
}

TEST_F(AircraftRecordsTest, IcaoRangeIsALiteralPrefix)
{
    for (const char* icao : {"EGLL", "EGKK", "EXGG", "E%GG", "E_GG", "E*GG", "LFPG", "egcc"}) {
        db.execute(QStringLiteral("INSERT INTO \"LOGBOOK8\" (\"NAME\", \"ICAO\") VALUES ('X', :icao)"),
                   {{QStringLiteral("icao"), QString::fromLatin1(icao)}});
    }
    // This row has no ICAO code. It matches only the empty range, where it shows as an empty last
    // entry, hence the trailing blank in that expected string.
    db.execute(QStringLiteral("INSERT INTO \"LOGBOOK8\" (\"NAME\") VALUES ('NO CODE')"));

    struct Case
    {
        const char* range;
        const char* matched;
    };
    // %, _ and * match themselves literally, never as wildcards. The range is compared in upper
    // case, so "eg" finds EGLL and EGKK but not the stored lower-case egcc. A lone quote binds as
    // data and matches nothing, and a range longer than every code finds nothing.
    const Case cases[] = {
        {"EG", "EGLL EGKK"},
        {"eg", "EGLL EGKK"},
        {"E%", "E%GG"},
        {"E_", "E_GG"},
        {"E*", "E*GG"},
        {"%", ""},
        {"*", ""},
        {"EGLL", "EGLL"},
        {"EGLLX", ""},
        {"'", ""},
        {"", "EGLL EGKK EXGG E%GG E_GG E*GG LFPG egcc "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        // The condition provides a WHERE fragment plus parameters that must be bound on the same
        // statement, which bindAll does before stepping.
        const nalvor::SqlCondition condition = nalvor::icaoRangeCondition(QString::fromLatin1(c.range));
        nalvor::db::Statement st =
            db.prepare(QStringLiteral("SELECT \"ICAO\" FROM \"LOGBOOK8\" WHERE %1 ORDER BY \"RECID\"")
                           .arg(condition.where));
        st.bindAll(condition.params);
        QStringList matched;
        while (st.step())
            matched << st.text(0);
        EXPECT_EQ(matched.join(QLatin1Char(' ')), QString::fromLatin1(c.matched));
    }
}

} // namespace

TEST_F(AircraftRecordsTest, ANewAircraftsPerformanceRowIsCopiedFromItsTypeOrStartsEmpty)
{
    db.execute(
        QStringLiteral("INSERT INTO \"LOGBOOK3\" (\"REGIST\", \"TYPE\", \"CAPS\", \"SPEEDS\", \"MTOW\", "
                       "\"VAT\") VALUES ('G-AAAA', 'PA28', '(LBS/USG)', '(KTS)', 2440, 66), "
                       "('G-BBBB', 'PA28', '(KGS/LTR)', '(KPH)', 1100, 120)"));

    // A known type copies the first row of that type, G-AAAA rather than G-BBBB, into the new
    // registration's row and returns the source registration. The caps and speeds passed in are
    // ignored in that case.
    EXPECT_EQ(nalvor::addPerformanceRow(db, QStringLiteral("G-CCCC"), QStringLiteral("PA28"),
                                        QStringLiteral("?"), QStringLiteral("?")),
              QStringLiteral("G-AAAA"));
    // A type with no performance row gets a new row holding the caps and speeds given and empty
    // figures, and no source is returned.
    EXPECT_EQ(nalvor::addPerformanceRow(db, QStringLiteral("G-DDDD"), QStringLiteral("C152"),
                                        QStringLiteral("(KGS/GAL)"), QStringLiteral("?")),
              std::nullopt);
    EXPECT_EQ(rows("LOGBOOK3", "\"REGIST\", \"TYPE\", \"CAPS\", \"SPEEDS\", \"MTOW\", \"VAT\""),
              (QStringList{QStringLiteral("G-AAAA/PA28/(LBS/USG)/(KTS)/2440.0/66.0"),
                           QStringLiteral("G-BBBB/PA28/(KGS/LTR)/(KPH)/1100.0/120.0"),
                           QStringLiteral("G-CCCC/PA28/(LBS/USG)/(KTS)/2440.0/66.0"),
                           QStringLiteral("G-DDDD/C152/(KGS/GAL)/?//")}));
    EXPECT_EQ(nalvor::performanceCopiedNotice(QStringLiteral("PA28"), QStringLiteral("G-AAAA")),
              QStringLiteral("PA28 performance data copied from G-AAAA's record."));

    // Deletion counts the rows removed and matches the registration exactly, so "g-dddd" removes
    // nothing and three rows remain.
    EXPECT_EQ(nalvor::deletePerformanceRow(db, QStringLiteral("G-CCCC")), 1);
    EXPECT_EQ(nalvor::deletePerformanceRow(db, QStringLiteral("g-dddd")), 0); // exact match only
    EXPECT_EQ(rows("LOGBOOK3", "\"REGIST\"").size(), 3);
}
