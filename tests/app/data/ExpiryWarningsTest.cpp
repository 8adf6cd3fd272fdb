// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/QtPrinters.h"
#include "support/TempDataFolder.h"

#include "ExpiryWarnings.h"
#include "ini/IniFile.h"

#include <gtest/gtest.h>

using nalvor::backupReminderDue;
using nalvor::expiryWarnings;
using nalvor::IniFile;
using nalvor::PilotRecord;

namespace {

// A fixed today keeps every expected date stable. The expected texts show it as 2026-04-18 through
// iso, and kDays is the warning period most cases pass.
const QDate kToday(2026, 4, 18);
constexpr int kDays = 30;

// Positions in the pilot record.
constexpr int kLicExp = 0;
constexpr int kMedExp = 1;
// Night and multi-engine sit at 4 and 5, inside the run of five rating expiries at positions 2 to
// 6 that RatingNamesDefaultInTableOrder fills.
constexpr int kNightExp = 4;
constexpr int kMultiExp = 5;
// Five aircraft type names start at 24 (positions 24 to 28) and three rating names at 29
// (positions 29 to 31). TypeRatingGridNamesItsPositions combines them into the names of the grid
// positions 7 to 21.
constexpr int kAc1 = 24;
constexpr int kRating1 = 29;
// The non-JAR dates follow the JAR layout shifted by 46. kNonJar + 0 warns as the non-JAR licence,
// + 5 as non-JAR M/E, and + 7 as the first grid cell, which takes its names from positions 70 and
// 75.
constexpr int kNonJar = 46;
// Holds the non-JAR licence text. When it is null or an empty string, the whole non-JAR group is
// skipped.
constexpr int kFLicence = 68;

// Passed to expiryWarnings as the date formatter, so the expected texts built here use the same
// form, e.g. 2026-04-28.
QString iso(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

PilotRecord emptyRecord()
{
    // A record long enough for every position used here (up to 75), with nothing set.
    return PilotRecord(78);
}

// The one call site, with today fixed. A null settings pointer means the default rating names.
QStringList warn(const PilotRecord& record, const IniFile* settings = nullptr, int days = kDays)
{
    return expiryWarnings(record, settings, kToday, days, iso);
}

QString expired(const char* name)
{
    // The expected text for a date on or before today. Note the newline before "has expired".
    return QStringLiteral("Your ") + QString::fromLatin1(name) + QStringLiteral("\n has expired.");
}

QString expiresIn(const char* name, int days)
{
    // For example, days 10 gives "Your JAR Licence expires in 10 days on 2026-04-28."
    const QDate date = kToday.addDays(days);
    return QStringLiteral("Your %1 expires in %2 days on %3.")
        .arg(QString::fromLatin1(name))
        .arg(days)
        .arg(iso(date));
}

} // namespace

// The cases fix the boundaries. A date equal to today counts as expired, a date exactly kDays
// ahead still warns, and one day later does not. A period of 0 silences future dates but still
// reports today and the past.
TEST(ExpiryWarnings, OneDateAgainstTheWarningPeriod)
{
    struct Case
    {
        const char* label;
        int position;
        int offset; // days from today
        int warnDays;
        QStringList expected;
    };
    const Case cases[] = {
        {"licence expiring today", kLicExp, 0, kDays, {expired("JAR Licence")}},
        {"licence in 10 days", kLicExp, 10, kDays, {expiresIn("JAR Licence", 10)}},
        {"licence tomorrow", kLicExp, 1, kDays, {expiresIn("JAR Licence", 1)}},
        {"last day of the period", kLicExp, 30, kDays, {expiresIn("JAR Licence", 30)}},
        {"one day beyond the period", kLicExp, 31, kDays, {}},
        {"medical already past", kMedExp, -200, kDays, {expired("JAR Medical")}},
        {"no period, future date", kLicExp, 1, 0, {}},
        {"no period, date today", kLicExp, 0, 0, {expired("JAR Licence")}},
        {"no period, date past", kMedExp, -1, 0, {expired("JAR Medical")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh record per case, so only the one position under test is set.
        PilotRecord record = emptyRecord();
        record[c.position] = kToday.addDays(c.offset);
        EXPECT_EQ(warn(record, nullptr, c.warnDays), c.expected);
    }
}

TEST(ExpiryWarnings, UnsetDatesAndShortRecordsGiveNothing)
{
    // Invalid dates and null values give no warning. A past date in the non-JAR group is ignored
    // while the licence text is null.
    PilotRecord record = emptyRecord();
    record[kLicExp] = QDate();            // stored but invalid
    record[kMedExp] = QVariant();         // null
    record[kFLicence] = QVariant();       // a null licence text is no licence
    record[kNonJar] = kToday.addDays(-5); // so the non-JAR dates are not looked at
    EXPECT_EQ(warn(record), QStringList());

    // A record cut short: the values that are there still count, the missing ones are null.
    const PilotRecord shortRecord{QVariant(), kToday.addDays(3)};
    // The two-value record warns for position 1, the medical 3 days ahead. Every position beyond
    // its end reads as unset instead of failing.
    EXPECT_EQ(warn(shortRecord), QStringList{expiresIn("JAR Medical", 3)});
}

TEST(ExpiryWarnings, RatingNamesDefaultInTableOrder)
{
    // Positions 2-6 hold IR, IMC, night, multi-engine and instructor: night before M/E.
    PilotRecord record = emptyRecord();
    // All five are set to today, so each warns as expired and the list order is the position
    // order.
    for (int position = 2; position <= 6; ++position)
        record[position] = kToday;
    const QStringList expected = {expired("JAR IR Rating"), expired("JAR IMC Rating"),
                                  expired("JAR Night Rating"), expired("JAR M/E Rating"),
                                  expired("JAR Instructor Rating")};
    EXPECT_EQ(warn(record), expected);

    // A settings file without a [Ratings] section gives the same names.
    const nalvor::test::TempDataFolder folder;
    // A fresh file in an empty temp folder, so it has no [Ratings] section.
    const IniFile ini(folder.file(QStringLiteral("Nalvor.Ini")));
    EXPECT_EQ(warn(record, &ini), expected);
}

// A settings name replaces only the part after the JAR or Non-JAR prefix, and only for the rating
// whose key is set.
TEST(ExpiryWarnings, RenamedRatingsComeFromTheSettings)
{
    const nalvor::test::TempDataFolder folder;
    IniFile ini(folder.file(QStringLiteral("Nalvor.Ini")));
    ini.writeString(QStringLiteral("Ratings"), QStringLiteral("PRating6"),
                    QStringLiteral("Night Qualification"));
    ini.writeString(QStringLiteral("Ratings"), QStringLiteral("PRating55"),
                    QStringLiteral("Multi-engine class rating"));

    PilotRecord record = emptyRecord();
    record[kNightExp] = kToday.addDays(5);
    record[kMultiExp] = kToday.addDays(6); // JAR M/E keeps its default: only the non-JAR key was renamed
    // Any non-empty licence text enables the non-JAR group, so kNonJar + 5 is looked at.
    record[kFLicence] = QStringLiteral("FAA 1234");
    record[kNonJar + 5] = kToday.addDays(7);
    // "Multi-engine class rating" has 25 characters; the first 20 are "Multi-engine class r".
    EXPECT_EQ(warn(record, &ini),
              (QStringList{expiresIn("JAR Night Qualification", 5), expiresIn("JAR M/E Rating", 6),
                           // cut to 20 characters
                           expiresIn("Non-JAR Multi-engine class r", 7)}));
}

TEST(ExpiryWarnings, TypeRatingGridNamesItsPositions)
{
    // Position 7 + 5 * (rating - 1) + (type - 1) holds the expiry of that type with that rating.
    PilotRecord record = emptyRecord();
    const QStringList types = {QStringLiteral("C152"), QStringLiteral("PA28"), QStringLiteral("ABCDEFGHIJ"),
                               QStringLiteral("B737"), QStringLiteral("A320")};
    const QStringList ratings = {QStringLiteral("SEP"), QStringLiteral("TR"), QStringLiteral("KLMNOPQRST")};
    for (int i = 0; i < 5; ++i)
        record[kAc1 + i] = types[i];
    for (int j = 0; j < 3; ++j)
        record[kRating1 + j] = ratings[j];

    struct Case
    {
        int position;
        const char* name;
    };
    // Worked through the formula: 19 = 7 + 5*2 + 2 is type 3 with rating 3, and 13 = 7 + 5*1 + 1
    // is PA28 with TR.
    const Case cases[] = {
        {7, "JAR C152 SEP"},
        {11, "JAR A320 SEP"},
        {13, "JAR PA28 TR"},
        {16, "JAR A320 TR"},
        {17, "JAR C152 KLMNOPQRST"},
        // 10 + 1 + 10 characters, cut to the first 20
        {19, "JAR ABCDEFGHIJ KLMNOPQRS"},
        {21, "JAR A320 KLMNOPQRST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // A copy per case keeps all the names but sets only one date.
        PilotRecord one = record;
        one[c.position] = kToday.addDays(-1);
        EXPECT_EQ(warn(one), QStringList{expired(c.name)});
    }
}

TEST(ExpiryWarnings, NonJarGroupFollowsOnlyWithItsLicence)
{
    PilotRecord record = emptyRecord();
    record[kAc1] = QStringLiteral("C152");
    record[kRating1] = QStringLiteral("SEP");
    // Positions 70 and 75 name the type and rating of the non-JAR grid cell kNonJar + 7, as 24 and
    // 29 do for position 7.
    record[70] = QStringLiteral("B737"); // FAC1
    record[75] = QStringLiteral("TR");   // FRATING1
    // Set out of position order, to show the warnings follow the positions.
    record[kNonJar + 7] = kToday.addDays(2);
    record[kNonJar + 0] = kToday.addDays(-3);
    record[7] = kToday.addDays(4);
    record[kMedExp] = kToday.addDays(-1);

    const QStringList jar = {expired("JAR Medical"), expiresIn("JAR C152 SEP", 4)};
    // Without licence text only JAR warnings appear: the medical (position 1) before the grid cell
    // (position 7).
    EXPECT_EQ(warn(record), jar);

    struct Case
    {
        const char* label;
        QVariant licence;
        bool nonJar;
    };
    // Null and an empty QString both count as no licence, but a single space enables the group,
    // because the text is not trimmed.
    const Case cases[] = {
        {"no licence", QVariant(), false},
        {"empty licence", QString(), false},
        {"blank licence", QStringLiteral(" "), true},
        {"licence", QStringLiteral("FAA 1234"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        record[kFLicence] = c.licence;
        QStringList expected = jar;
        // Non-JAR warnings come after all JAR ones, with the licence (46) before the grid cell
        // (53).
        if (c.nonJar)
            expected << expired("Non-JAR Licence") << expiresIn("Non-JAR B737 TR", 2);
        EXPECT_EQ(warn(record), expected);
    }
}

// The reminder is due only when more than 30 days have passed. 31 days before is due, exactly 30
// is not, and an invalid date is never due.
TEST(BackupReminder, DueAfterThirtyDays)
{
    struct Case
    {
        QDate lastBackup;
        bool due;
    };
    const Case cases[] = {
        {kToday.addDays(-31), true},
        {kToday.addDays(-30), false},
        {kToday.addDays(-400), true},
        {kToday, false},
        {QDate(), false},
    };
    for (const Case& c : cases) {
        // An invalid QDate has no ISO text, so the trace gets a fixed label instead.
        SCOPED_TRACE(c.lastBackup.isValid() ? iso(c.lastBackup).toStdString() : std::string("invalid"));
        EXPECT_EQ(backupReminderDue(c.lastBackup, kToday), c.due);
    }
}
