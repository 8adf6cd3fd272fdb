// SPDX-License-Identifier: GPL-3.0-or-later
// Test helper: replaces the FLIGHTS and PLANES tables of a live folder by those of another folder
// and kills itself at the given step of the swap (-2: while staging, before the journal).
#include "db/Database.h"

#include <QString>

#include <csignal>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const QString live = QString::fromLocal8Bit(argv[1]);
    const QString incoming = QString::fromLocal8Bit(argv[2]);
    const int killAt = std::atoi(argv[3]);
    nalvor::db::Database db;
    db.open(live, {QStringLiteral("FLIGHTS"), QStringLiteral("PLANES")});
    // Staging a file that cannot be read fails before the journal, and nothing live changes; a kill
    // right after it shows the same for an interruption.
    const QString planes =
        killAt == -2 ? incoming + QStringLiteral("/MISSING.nx1") : incoming + QStringLiteral("/PLANES.nx1");
    try {
        db.replaceTableFiles({{QStringLiteral("FLIGHTS"), incoming + QStringLiteral("/FLIGHTS.nx1")},
                              {QStringLiteral("PLANES"), planes}},
                             [killAt](int step) {
                                 if (step == killAt)
                                     std::raise(SIGKILL);
                             });
    } catch (...) {
        std::raise(SIGKILL);
    }
    return 0;
}
