// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The instrument-approach counts of a record are also written into its remarks, as an entry such
// as "2ILS 1VOR": for each kind with a count above 0, in the order ILS, VOR, NDB, SRA, PAR, GPS, the
// count followed by the kind's name, separated by one blank. The entry follows the pilot's remarks
// after a "." separator, directly when the remarks hold a "*" (the amendment mark), and stands alone
// when the remarks are empty.
//
// Removing an entry takes away exactly what adding it wrote (separator and every digit included)
// and never the pilot's own words: "TRIP TO PARIS" keeps its "PAR".

#include <QString>
#include <QStringList>

#include <array>

namespace nalvor {

// The approach count fields, in the order counts are read, written and tallied everywhere.
inline const QStringList ApproachNames = {QStringLiteral("ILS1"), QStringLiteral("VOR"),
                                          QStringLiteral("NDB"),  QStringLiteral("SRA"),
                                          QStringLiteral("PAR"),  QStringLiteral("GPS")};
// Their names in remarks text ("ILS", not the field name "ILS1").
inline const QStringList ApproachRemarkNames = {QStringLiteral("ILS"), QStringLiteral("VOR"),
                                                QStringLiteral("NDB"), QStringLiteral("SRA"),
                                                QStringLiteral("PAR"), QStringLiteral("GPS")};

using ApproachCounts = std::array<int, 6>; // in ApproachNames order

// The entry for these counts ("" when none is above 0).
QString approachEntry(const ApproachCounts& counts);

// Remarks with the entry of counts added.
QString addApproachEntry(const QString& remarks, const ApproachCounts& counts);

// Remarks with the entry that addApproachEntry wrote for these counts taken away again. When the
// remarks are not what addApproachEntry writes for these counts (they have changed since), an entry
// at the end of the remarks that stands alone or follows a "." (counts in list order) is taken away,
// and the "." with it where addApproachEntry would have written one; anything else is left as it is.
QString removeApproachEntry(const QString& remarks, const ApproachCounts& written);

} // namespace nalvor
