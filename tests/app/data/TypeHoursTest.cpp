// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunFixture.h"
#include "forms/DataModule.h"

#include "TypeHours.h"

#include <gtest/gtest.h>

using nalvor::TypeMinutes;

namespace {

class TypeHoursTest : public nalvor::test::RunFixture
{
protected:
    // Everything in valuesSql goes after VALUES in a single statement, so it must be one or more
    // comma-separated tuples of eleven values in the order DATE, TYPE, DP1 to DP4, NP1 to NP4,
    // INST.
    void insert(const QString& valuesSql)
    {
        FormDM->nxDatabase1.execute(
            QStringLiteral(
                "INSERT INTO LOGBOOK1 (DATE, TYPE, DP1, DP2, DP3, DP4, NP1, NP2, NP3, NP4, INST) VALUES ") +
            valuesSql);
    }
};

// Worked out by hand. A null duration adds nothing to its column and nothing to the total, and the
// flight still counts with its other columns.
TEST_F(TypeHoursTest, SumsEachTypeOfTheRangeWithNullDurationsAsZero)
{
    insert(QStringLiteral("('2024-01-10', 'PA28', 60, 0, 0, 0, 0, 0, 0, 0, 30), "
                          "('2024-01-20', 'PA28', 59, NULL, NULL, NULL, 60, NULL, NULL, NULL, NULL), "
                          "('2024-02-01', 'C152', NULL, 0, 0, 90, 0, 0, 0, 45, 0), "
                          "('2024-02-02', 'C152', 0, 0, 20, 0, 0, 0, NULL, 0, 0), "
                          "('2024-03-05', 'B737', 30, 30, 30, 30, 0, 0, 0, 0, 0), "
                          "('2024-03-01', NULL, 100, 0, 0, 0, 0, 0, 0, 0, 0), "   // no type: in no sum
                          "('2024-03-02', '', 100, 0, 0, 0, 0, 0, 0, 0, 0), "     // likewise
                          "('2023-12-31', 'PA28', 600, 0, 0, 0, 0, 0, 0, 0, 0), " // before the range
                          "(NULL, 'PA28', 600, 0, 0, 0, 0, 0, 0, 0, 0)"));        // undated: in no range
    // The range runs from 1 January to 31 March 2024. The 2023-12-31 row falls just before it, and
    // the 2024-03-05 row falls inside it.
    const nalvor::TypeHours hours =
        nalvor::calcTypeHours(FormDM->nxDatabase1, QDate(2024, 1, 1), QDate(2024, 3, 31));
    // Pairs a type name with its ten minute values. The test uses them as the eight day and night
    // columns, then INST, then the row total.
    struct Row
    {
        const char* type;
        TypeMinutes minutes;
    };
    // Rows come back ordered by type name. The totals leave INST out: for PA28, DP1 is 60 + 59 =
    // 119, NP1 is 60, and the total is 119 + 60 = 179, not 209.
    const Row expected[] = {
        {"B737", {30, 30, 30, 30, 0, 0, 0, 0, 0, 120}},
        {"C152", {0, 0, 20, 90, 0, 0, 0, 45, 0, 155}},
        {"PA28", {119, 0, 0, 0, 60, 0, 0, 0, 30, 179}},
    };
    // This is an ASSERT, so a short result stops the test before the loop indexes past the end of
    // rows.
    ASSERT_EQ(hours.rows.size(), std::size(expected));
    for (size_t r = 0; r < std::size(expected); ++r) {
        SCOPED_TRACE(expected[r].type);
        EXPECT_EQ(hours.rows[r].type, QString::fromLatin1(expected[r].type));
        EXPECT_EQ(hours.rows[r].minutes, expected[r].minutes);
    }
    // Each column is summed over all rows, for example DP1 = 30 + 0 + 119 = 149. The last value is
    // the sum of the row totals: 120 + 155 + 179 = 454.
    EXPECT_EQ(hours.columnTotals, (TypeMinutes{149, 30, 50, 120, 60, 0, 0, 45, 30, 454}));
    // This is the biggest row total, PA28's 179.
    EXPECT_EQ(hours.largestTotal, 179);

    // A range with no flights still gives a well-formed result: no rows, all-zero column totals
    // and a zero largest total.
    const nalvor::TypeHours none =
        nalvor::calcTypeHours(FormDM->nxDatabase1, QDate(2020, 1, 1), QDate(2020, 12, 31));
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(none.columnTotals, TypeMinutes{});
    EXPECT_EQ(none.largestTotal, 0);
}

} // namespace
