// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunFixture.h"
#include "forms/DataModule.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "pilot/RecencyWindow.h"
#include "support/QtPrinters.h"

#include "Formats.h"
#include "core/Clock.h"
#include "ui/Messages.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Same fixed today as the pilot form tests, so the same 90-day span from 17 December 2023 applies.
const QDate kToday(2024, 3, 15);

QString shown(const QDate& date)
{
    return nalvor::Formats().formatDate(date);
}

class RecencyFormTest : public nalvor::test::MainWindowFixture
{
protected:
    void execute(const char* sql) { FormDM->nxDatabase1.execute(QString::fromLatin1(sql)); }

    // Edit is indexed by the field's number directly, 1 to 14, matching the numbering in the
    // tests.
    QString text(const TFormRecy& form, int edit) const { return form.Edit[size_t(edit)]->text(); }

    nalvor::ScopedClock clock{kToday};
};

// Builds a class check for FMP. The rating dates supply the period ends: the second column's 30
// June 2024 ends the 12 months, which start on 1 July 2023, as Label5 shows.
TRecencyInputs multiEngineClass()
{
    TRecencyInputs inputs;
    inputs.caption = QStringLiteral("Recent Experience data for A/C Class: FMP");
    inputs.subject = {QStringLiteral("PA34"), QStringLiteral("FMP"), true};
    inputs.ratingHeadings = {QStringLiteral("IR"), QStringLiteral("c of t/c/e"), QString()};
    inputs.ratingDates = {QDate(2024, 1, 1), QDate(2024, 6, 30), QDate()};
    return inputs;
}

// A multi-engine class: two flights of the class in the 90 days, route sectors in the 12 months to
// the rating of the second column; no instrument rating, so no question.
TEST_F(RecencyFormTest, ClassCheckShowsCountsAndRouteSectors)
{
    // The 10 March and 20 January flights fall in the 90 days, and both are FMP although of
    // different types. The 30 June 2023 flight falls one day before the 12 months and is left out.
    // NULL night counts on 10 March count as none.
    execute("INSERT INTO LOGBOOK1 (DATE, TYPE, CAT, DDUR, NDUR, DTO, DLDG, NTO, NLDG) VALUES "
            "('2024-03-10', 'PA34', 'FMP', 60, 0, 1, 1, NULL, NULL), "
            "('2024-01-20', 'BE76', 'FMP', 30, 45, 0, 0, 1, 1), "
            "('2023-07-01', 'BE76', 'FMP', 40, 0, 1, 1, 0, 0), "
            "('2023-06-30', 'PA34', 'FMP', 90, 0, 1, 1, 0, 0)");
    StartDate = QDate(2001, 1, 1);
    EndDate = QDate(2001, 12, 31);
    TFormRecy form(multiEngineClass());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Recent Experience data for A/C Class: FMP"));
    EXPECT_EQ(form.Label7->text(), shown(QDate(2023, 12, 17)) + QStringLiteral(" - ") + shown(kToday));
    EXPECT_EQ(form.Label5->text(),
              shown(QDate(2023, 7, 1)) + QStringLiteral(" - ") + shown(QDate(2024, 6, 30)));
    // Edits 5 to 10 are day, night and all take-offs and landings, each 1, 1, 1, 1, 2, 2. With
    // only two landings there is no currency, so edits 12 to 14 are empty.
    const QStringList expected = {QString(),           QString(),
                                  QString(),           QString(),
                                  QStringLiteral("1"), QStringLiteral("1"),
                                  QStringLiteral("1"), QStringLiteral("1"),
                                  QStringLiteral("2"), QStringLiteral("2"),
                                  QStringLiteral("2"), QString(),
                                  QString(),           QString()};
    for (int n = 1; n <= 14; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(text(form, n), expected[n - 1]);
    }
    // Constructing the form leaves the report dates and the lent table as they were.
    EXPECT_EQ(StartDate, QDate(2001, 1, 1));
    EXPECT_EQ(EndDate, QDate(2001, 12, 31));
    EXPECT_FALSE(window->nxTable2->isOpen());
    EXPECT_FALSE(window->nxTable2->filtered());
}

// The currency rules as the pilot reads them: day currency needs three landings as well as three
// take-offs, night currency a night landing as well as a night take-off, on the same flight or not.
TEST_F(RecencyFormTest, CurrencyNeedsTheLandingsAsWellAsTheTakeOffs)
{
    struct Case
    {
        const char* what;
        const char* flights; // (DATE, DTO, DLDG, NTO, NLDG) of PA28 flights
        const char* takeOffs;
        const char* landings;
        QDate dayExpiry;   // invalid: none shown
        QDate nightExpiry; // invalid: none shown
    };
    // The second case gives day currency from 20 February, the oldest of three: 20 February plus
    // 89 days is 19 May. In the third, the night landing of 10 January gives 10 January plus 89,
    // which is 8 April, even though the night take-off was on 1 March.
    const Case cases[] = {
        {"three take-offs, two landings",
         "('2024-03-01', 1, 1, 0, 0), ('2024-02-29', 1, 1, 0, 0), ('2024-02-20', 1, 0, 0, 0)",
         "3",
         "2",
         {},
         {}},
        {"a night take-off without a night landing",
         "('2024-03-01', 0, 1, 1, 0), ('2024-02-29', 1, 1, 0, 0), ('2024-02-20', 1, 1, 0, 0)",
         "3",
         "3",
         QDate(2024, 5, 19),
         {}},
        {"the night landing on an older flight",
         "('2024-03-01', 0, 1, 1, 0), ('2024-02-29', 1, 1, 0, 0), ('2024-02-20', 1, 1, 0, 0), "
         "('2024-01-10', 1, 0, 0, 1)",
         "4", "4", QDate(2024, 5, 19), QDate(2024, 4, 8)},
    };
    TRecencyInputs inputs;
    inputs.caption = QStringLiteral("Recent Experience data for A/C Type: PA28");
    inputs.subject = {QStringLiteral("PA28"), QStringLiteral("FSP"), false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        execute("DELETE FROM LOGBOOK1");
        // Each case's tuples fill DATE, DTO, DLDG, NTO and NLDG in order, with the same type and
        // class on every row.
        FormDM->nxDatabase1.execute(
            QStringLiteral(
                "INSERT INTO LOGBOOK1 (DATE, TYPE, CAT, DTO, DLDG, NTO, NLDG) "
                "SELECT column1, 'PA28', 'FSP', column2, column3, column4, column5 FROM (VALUES ") +
            QString::fromLatin1(c.flights) + u')');
        TFormRecy form(inputs);
        // Edits 9 and 10 count all take-offs and landings, day and night together. In the third
        // case, 3 day plus 1 night makes 4 of each.
        EXPECT_EQ(text(form, 9), QString::fromLatin1(c.takeOffs));
        EXPECT_EQ(text(form, 10), QString::fromLatin1(c.landings));
        // Edit 14 (JAR-OPS) equals the day expiry in these cases. An invalid date is compared
        // through shown, so it matches whatever an empty date displays.
        EXPECT_EQ(text(form, 12), shown(c.dayExpiry));
        EXPECT_EQ(text(form, 14), shown(c.dayExpiry));
        EXPECT_EQ(text(form, 13), shown(c.nightExpiry));
    }
}

// A failure in the middle of the check gives the lent flight table back as it was lent.
TEST_F(RecencyFormTest, CheckThatFailsGivesTheLentTableBack)
{
    // Dropping LOGBOOK4 makes the check throw while the form is being built.
    execute("DROP TABLE \"LOGBOOK4\".\"LOGBOOK4\"");
    EXPECT_ANY_THROW(TFormRecy form(multiEngineClass()));
    EXPECT_FALSE(window->nxTable2->isOpen());
    EXPECT_FALSE(window->nxTable2->filtered());
    EXPECT_TRUE(window->nxTable2->filter().isEmpty());
    EXPECT_FALSE(window->nxTable2->hasRange());
    // After the failure, the lent table has its original name and index again.
    EXPECT_EQ(window->nxTable2->tableName(), QStringLiteral("LOGBOOK1"));
    EXPECT_EQ(window->nxTable2->indexName(), QStringLiteral("Date"));
}

} // namespace
