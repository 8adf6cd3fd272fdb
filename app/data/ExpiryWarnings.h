// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the pilot is told at exit about licences, medicals and ratings: each expiry date of the pilot
// record that lies within the warning period, or has passed.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace nalvor {

class IniFile;

// How near an expiry date is: expired (today or earlier), expiring within warnDays days, or valid.
// The pilot form's colours and the exit warnings both judge a date by this.
enum class ExpiryState
{
    NoDate,
    Valid,
    Expiring,
    Expired
};
ExpiryState expiryState(const QDate& date, const QDate& today, int warnDays);

// The fields of the pilot record in physical order (78 values; a missing or null value is no date
// or empty text).
using PilotRecord = std::vector<QVariant>;

// The warnings, in order: the JAR group, then (when the non-JAR licence text, position 68, is not
// empty) the non-JAR group. For each of the 22 expiry dates of a group (positions base..base+21,
// base 0 or 46) that is set: when it is 1 to warnDays days ahead, "Your <prefix>JAR <name> expires in
// <d> days on <date>."; when it is today or past, "Your <prefix>JAR <name>\n has expired." (prefix
// empty or "Non-"). Names: "Licence", "Medical", the five rating names of section "Ratings" of the
// settings (keys PRating3, 4, 6, 5, 7 for positions 2-6, or 53, 54, 56, 55, 57), then "<type> <rating>"
// for each type/rating pair of the grid; every name is cut to 20 characters. Dates are written with
// formatDate.
QStringList expiryWarnings(const PilotRecord& record, const IniFile* settings, const QDate& today,
                           int warnDays, const std::function<QString(const QDate&)>& formatDate);

// Whether the exit should remind the pilot to back up: the last backup date is more than 30 days ago.
bool backupReminderDue(const QDate& lastBackup, const QDate& today);

} // namespace nalvor
