// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExpiryWarnings.h"

#include "Settings.h"
#include "ini/IniFile.h"

#include <array>

namespace nalvor {

namespace {

// Each group has 22 dates: licence, medical, five settings ratings, and a grid of five types by
// three ratings (2 + 5 + 15 = 22).
constexpr int kItemsPerGroup = 22;
constexpr int kNameLength = 20;
// The non-JAR dates therefore occupy 46..67, and its licence text at 68 lies just after them.
constexpr int kNonJarBase = 46;
constexpr int kNonJarLicence = 68;
constexpr int kTypeOffset = 24;   // AC1..AC5, from the group's base
constexpr int kRatingOffset = 29; // RATING1..RATING3, from the group's base
constexpr int kTypes = 5;
constexpr int kRatings = 3;

// The rating expiries at positions 2-6 follow the table, not the order of RatingNames: night comes
// before multi-engine.
constexpr std::array<int, 5> kRatingKeys = {3, 4, 6, 5, 7};

// A position past the end reads as a null QVariant, which gives an invalid date (NoDate) or empty
// text.
QVariant valueAt(const PilotRecord& record, int position)
{
    return position < static_cast<int>(record.size()) ? record[static_cast<std::size_t>(position)]
                                                      : QVariant();
}

// The names of the 22 expiries of one group, in position order.
QStringList itemNames(const PilotRecord& record, const IniFile* settings, int base)
{
    QStringList names{QStringLiteral("Licence"), QStringLiteral("Medical")};
    // The non-JAR keys are the JAR keys plus 50, so position 2 reads key 53 instead of 3.
    const int keyOffset = base == 0 ? 0 : 50;
    for (int key : kRatingKeys)
        names << ratingDisplayName(settings, key + keyOffset);
    // The grid names run rating by rating, five types each, matching date positions 7..21 of the
    // group.
    for (int j = 0; j < kRatings; ++j) {
        const QString rating = valueAt(record, base + kRatingOffset + j).toString();
        for (int i = 0; i < kTypes; ++i)
            names << valueAt(record, base + kTypeOffset + i).toString() + u' ' + rating;
    }
    for (QString& name : names)
        name.truncate(kNameLength);
    return names;
}

void addGroup(QStringList& warnings, const PilotRecord& record, const IniFile* settings, const QDate& today,
              int warnDays, const std::function<QString(const QDate&)>& formatDate, int base,
              const QString& prefix)
{
    const QStringList names = itemNames(record, settings, base);
    // names[k] and the date at base + k describe the same item.
    for (int k = 0; k < kItemsPerGroup; ++k) {
        const QDate date = valueAt(record, base + k).toDate();
        const ExpiryState state = expiryState(date, today, warnDays);
        const QString subject = QStringLiteral("Your ") + prefix + QStringLiteral("JAR ") + names[k];
        if (state == ExpiryState::Expiring)
            warnings << subject + QStringLiteral(" expires in ") + QString::number(today.daysTo(date)) +
                            QStringLiteral(" days on ") + formatDate(date) + u'.';
        else if (state == ExpiryState::Expired)
            warnings << subject + QStringLiteral("\n has expired.");
    }
}

} // namespace

ExpiryState expiryState(const QDate& date, const QDate& today, int warnDays)
{
    if (!date.isValid())
        return ExpiryState::NoDate;
    // daysTo is positive for a future date. With warnDays 30, tomorrow (1) is Expiring, 31 days
    // ahead is Valid, and today (0) or earlier is Expired. A warnDays of 0 or less makes no date
    // Expiring.
    const qint64 days = today.daysTo(date);
    if (days > 0 && days <= warnDays)
        return ExpiryState::Expiring;
    return days < 1 ? ExpiryState::Expired : ExpiryState::Valid;
}

QStringList expiryWarnings(const PilotRecord& record, const IniFile* settings, const QDate& today,
                           int warnDays, const std::function<QString(const QDate&)>& formatDate)
{
    QStringList warnings;
    addGroup(warnings, record, settings, today, warnDays, formatDate, 0, QString());
    if (!valueAt(record, kNonJarLicence).toString().isEmpty())
        addGroup(warnings, record, settings, today, warnDays, formatDate, kNonJarBase,
                 QStringLiteral("Non-"));
    return warnings;
}

bool backupReminderDue(const QDate& lastBackup, const QDate& today)
{
    // An invalid date gives no reminder. The reminder is due 31 days after the backup but not 30
    // days after.
    return lastBackup.isValid() && lastBackup.daysTo(today) > 30;
}

} // namespace nalvor
