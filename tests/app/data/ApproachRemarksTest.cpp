// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/QtPrinters.h"

#include "ApproachRemarks.h"

#include <gtest/gtest.h>

using nalvor::addApproachEntry;
using nalvor::ApproachCounts;
using nalvor::removeApproachEntry;

namespace {

// In ApproachNames order: ILS, VOR, NDB, SRA, PAR, GPS.
constexpr ApproachCounts kNone{0, 0, 0, 0, 0, 0};
// Counts per approach type in the order ILS, VOR, NDB, SRA, PAR, GPS; kIlsVor, for example, is
// written as "2ILS 1VOR".
constexpr ApproachCounts kIlsVor{2, 1, 0, 0, 0, 0};
constexpr ApproachCounts kIlsNdb{2, 0, 1, 0, 0, 0};
constexpr ApproachCounts kAllSix{1, 2, 3, 4, 5, 6};
// Two-digit counts, so an entry such as "12ILS 10GPS" follows remarks that themselves end in a
// digit.
constexpr ApproachCounts kLarge{12, 0, 0, 0, 0, 10};

TEST(ApproachRemarksTest, NightCheckWithIlsAndVor)
{
    EXPECT_EQ(addApproachEntry(QStringLiteral("Night check"), kIlsVor),
              QStringLiteral("Night check.2ILS 1VOR"));
}

// The cases show the rules. Each nonzero count is written as number then name, joined by single
// spaces in type order. A "." separates the entry from nonempty remarks unless the remarks contain
// a "*", in which case nothing separates them, so "*Night check" gives "*Night check2ILS 1NDB". A
// trailing "." in the remarks still gets another. All-zero or negative counts leave the remarks
// unchanged.
TEST(ApproachRemarksTest, AddWritesEntryAfterRemarks)
{
    struct Case
    {
        const char16_t* remarks;
        ApproachCounts counts;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"Night check", kIlsNdb, u"Night check.2ILS 1NDB"},
        {u"*Night check", kIlsNdb, u"*Night check2ILS 1NDB"},
        {u"Night *check", kIlsNdb, u"Night *check2ILS 1NDB"},
        {u"", kIlsNdb, u"2ILS 1NDB"},
        {u"Trip.", kIlsNdb, u"Trip..2ILS 1NDB"},
        {u"Flight 2", kLarge, u"Flight 2.12ILS 10GPS"},
        {u"", kAllSix, u"1ILS 2VOR 3NDB 4SRA 5PAR 6GPS"},
        {u"", {0, 0, 0, 0, 0, 7}, u"7GPS"},
        {u"Night check", kNone, u"Night check"},
        {u"*", kNone, u"*"},
        {u"", kNone, u""},
        {u"Night check", {-1, 0, 0, 0, 0, 0}, u"Night check"},
    };
    for (const Case& c : cases) {
        const QString remarks = QString::fromUtf16(c.remarks);
        SCOPED_TRACE(remarks.toStdString());
        EXPECT_EQ(addApproachEntry(remarks, c.counts), QString::fromUtf16(c.expected));
    }
}

// Removal must strip only what addApproachEntry would have written, and leave anything it cannot
// tell apart from the pilot's own words untouched.
TEST(ApproachRemarksTest, RemoveTakesAwayOnlyTheEntry)
{
    struct Case
    {
        const char16_t* remarks;
        ApproachCounts written;
        const char16_t* expected;
    };
    // When the counts match, the known entry text comes off the end, even after a "*", for example
    // "*Flight 212ILS 10GPS" gives "*Flight 2". When the counts differ, a "." before a well-formed
    // entry still marks it: "Trip..2ILS" gives "Trip.". Text with no such mark stays, as in "Flew
    // 2ILS" or "*Night check2ILS" with other counts. So do tails with a repeated or out-of-order
    // type, a leading zero, a zero count, doubled or trailing spaces, or lowercase names.
    const Case cases[] = {
        // What add wrote for the same counts.
        {u"Night check.2ILS 1NDB", kIlsNdb, u"Night check"},
        {u"*Night check2ILS 1NDB", kIlsNdb, u"*Night check"},
        {u"2ILS 1NDB", kIlsNdb, u""},
        {u"Trip..2ILS 1NDB", kIlsNdb, u"Trip."},
        {u"*Trip.2ILS 1NDB", kIlsNdb, u"*Trip."},
        {u"Flight 2.12ILS 10GPS", kLarge, u"Flight 2"},
        {u"*Flight 212ILS 10GPS", kLarge, u"*Flight 2"},
        {u"X.1ILS 2VOR 3NDB 4SRA 5PAR 6GPS", kAllSix, u"X"},
        // Nothing was written.
        {u"Trip.2ILS 1NDB", kNone, u"Trip.2ILS 1NDB"},
        {u"2ILS", kNone, u"2ILS"},
        // The pilot's own words.
        {u"TRIP TO PARIS", {0, 0, 0, 0, 1, 0}, u"TRIP TO PARIS"},
        {u"SPARE WHEEL", {0, 0, 0, 1, 0, 0}, u"SPARE WHEEL"},
        {u"ILS APPROACH", {1, 0, 0, 0, 0, 0}, u"ILS APPROACH"},
        {u"Flew 2ILS then home", {2, 0, 0, 0, 0, 0}, u"Flew 2ILS then home"},
        {u"Flew 2ILS", {2, 0, 0, 0, 0, 0}, u"Flew 2ILS"},
        {u"Trip. 2ILS", {2, 0, 0, 0, 0, 0}, u"Trip. 2ILS"},
        // The counts changed after the entry was written.
        {u"Night check.2ILS 1NDB", {3, 0, 0, 0, 0, 0}, u"Night check"},
        {u"Night check.2ILS 1NDB", kLarge, u"Night check"},
        {u"2ILS 1NDB", {1, 0, 0, 0, 0, 0}, u""},
        {u"Trip..2ILS", {1, 0, 0, 0, 0, 0}, u"Trip."},
        {u"*Trip.2ILS", {1, 0, 0, 0, 0, 0}, u"*Trip."},
        {u".2ILS", {1, 0, 0, 0, 0, 0}, u"."},
        {u".2ILS", {2, 0, 0, 0, 0, 0}, u"."},
        {u"Flight 2.12ILS", {2, 0, 0, 0, 0, 0}, u"Flight 2"},
        {u"12ILS", {2, 0, 0, 0, 0, 0}, u""},
        // ...but what follows the "." is not an entry, or nothing marks where the pilot's words end.
        {u"Trip.1VOR 2ILS", kIlsNdb, u"Trip.1VOR 2ILS"},
        {u"Trip.2ILS 2ILS", kIlsNdb, u"Trip.2ILS 2ILS"},
        {u"Trip.02ILS", kIlsNdb, u"Trip.02ILS"},
        {u"Trip.0ILS", kIlsNdb, u"Trip.0ILS"},
        {u"Trip.2ILS  1NDB", kIlsNdb, u"Trip.2ILS  1NDB"},
        {u"Trip.2ILS 1NDB ", kIlsNdb, u"Trip.2ILS 1NDB "},
        {u"Trip.2ils", kIlsNdb, u"Trip.2ils"},
        {u"Trip.ILS", kIlsNdb, u"Trip.ILS"},
        {u"Trip.", kIlsNdb, u"Trip."},
        {u"*Night check2ILS", {3, 0, 0, 0, 0, 0}, u"*Night check2ILS"},
        {u"", kIlsNdb, u""},
    };
    for (const Case& c : cases) {
        const QString remarks = QString::fromUtf16(c.remarks);
        SCOPED_TRACE(remarks.toStdString());
        EXPECT_EQ(removeApproachEntry(remarks, c.written), QString::fromUtf16(c.expected));
    }
}

// A round trip over all 162 pairs of the 18 texts and 9 count sets: removing what was just added
// must give back the exact remarks. This includes remarks that end in "." or a space, or already
// look like an entry.
TEST(ApproachRemarksTest, RemoveUndoesAdd)
{
    const QStringList remarksTexts = {
        QString(),
        QStringLiteral("*"),
        QStringLiteral("."),
        QStringLiteral(".."),
        QStringLiteral("*."),
        QStringLiteral("Flight 2"),
        QStringLiteral("*Flight 2"),
        QStringLiteral("Flight 1"),
        QStringLiteral("Trip."),
        QStringLiteral("*Night check."),
        QStringLiteral("TRIP TO PARIS"),
        QStringLiteral("A.1ILS"),
        QStringLiteral("*A.1ILS"),
        QStringLiteral("2ILS"),
        QStringLiteral("2ILS 1NDB"),
        QStringLiteral("Trip.2ILS 1NDB"),
        QStringLiteral(" "),
        QStringLiteral("Trip "),
    };
    const ApproachCounts countSets[] = {
        kNone,
        kIlsVor,
        kIlsNdb,
        kAllSix,
        kLarge,
        {1, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 1},
        {0, 0, 0, 0, 1, 0},
        {10, 10, 10, 10, 10, 10},
    };
    for (const QString& remarks : remarksTexts) {
        for (const ApproachCounts& counts : countSets) {
            const QString added = addApproachEntry(remarks, counts);
            // The trace shows the added text, which is the string removal had to parse when a pair
            // fails.
            SCOPED_TRACE(added.toStdString());
            EXPECT_EQ(removeApproachEntry(added, counts), remarks);
        }
    }
}

} // namespace
