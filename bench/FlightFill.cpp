// SPDX-License-Identifier: GPL-3.0-or-later
#include "FlightFill.h"

#include "Catalogue.h"
#include "db/Database.h"

#include <QDate>
#include <QStringList>
#include <QVariant>

namespace nalvor::bench {

// Inserts all count rows inside one transaction on an exclusive connection and commits them once
// at the end. The single prepared statement is rebound and reset for each row.
void fillFlights(const QString& folder, int count)
{
    nalvor::db::Database db;
    db.open(folder, nalvor::programTables(), nalvor::db::Access::Exclusive);
    nalvor::db::Transaction tx(db);
    auto st =
        db.prepare(QStringLiteral("INSERT INTO LOGBOOK1 (DATE, TYPE, REGIST, CAPT, COPILOT, \"FROM\", "
                                  "\"TO\", DEP, ARR, CAT, DP1, DP2, NP1, "
                                  "INST, DDUR, NDUR, COST, NTO, NLDG, DTO, DLDG, S_CREW, REMARKS) VALUES "
                                  "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
                                  "?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23)"));
    const QDate start(1990, 1, 1);
    const QStringList places = {QStringLiteral("EGLL"), QStringLiteral("EGKK"), QStringLiteral("LFPG"),
                                QStringLiteral("EHAM"), QStringLiteral("EDDF")};
    for (int i = 0; i < count; ++i) {
        // day runs from 0 to 39 and night from 0 to 24. For i = 1 they are 8 and 13, giving DP1
        // and DDUR 68, NP1 and NDUR 13, and one night take-off and landing. For i = 0, night is 0,
        // so there are none.
        const int day = (i * 37 + 11) % 40, night = (i * 13) % 25;
        // The values follow placeholders ?1 to ?23 in order. Flight i = 7 falls on 1990-01-02,
        // flies G-A007 and departs at 15:07. It has no co-pilot, since only every third flight (i
        // % 3 == 0) names one.
        const QVariant values[] = {start.addDays(i / 4),
                                   QStringLiteral("PA28"),
                                   QStringLiteral("G-A%1").arg(i % 100, 3, 10, QLatin1Char('0')),
                                   QStringLiteral("SELF"),
                                   i % 3 ? QString() : QStringLiteral("JONES"),
                                   places[i % 5],
                                   places[(i + 2) % 5],
                                   QStringLiteral("%1:%2")
                                       .arg(8 + i % 10, 2, 10, QLatin1Char('0'))
                                       .arg(i % 60, 2, 10, QLatin1Char('0')),
                                   QStringLiteral("18:00"),
                                   QStringLiteral("FSP"),
                                   60 + day,
                                   0,
                                   night,
                                   i % 7 ? 0 : 30,
                                   60 + day,
                                   night,
                                   120.5,
                                   night ? 1 : 0,
                                   night ? 1 : 0,
                                   1,
                                   1,
                                   true,
                                   i % 11 ? QString() : QStringLiteral("NAV EX")};
        // Every placeholder is bound on each row, so no value from the previous row carries over.
        for (int c = 0; c < 23; ++c)
            st.bind(c + 1, values[c]);
        st.execute();
        st.reset();
    }
    tx.commit();
}

} // namespace nalvor::bench
