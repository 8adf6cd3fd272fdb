// SPDX-License-Identifier: GPL-3.0-or-later
// Test helper: a run of the program's data code killed (SIGKILL) at a chosen point, for the tests of
// what the next run takes away.
//   commit <data folder> <n>: holds the folder as the program does, saves a flight, then commits one
//     write over three table files and is killed at the n-th point where that commit syncs or
//     removes a file; it prints "committed" and is killed all the same when the commit has fewer.
//   settings <file> <step>: saves a value into the settings file and is killed before the step of
//     the save (create, write, sync or rename).
#include "Catalogue.h"
#include "db/Database.h"
#include "ini/IniFile.h"
#include "ini/IniSaveFault.h"
#include "support/SyncPointVfs.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// The syncs and removals of files seen while counting; the process is killed at the n-th.
int g_killAt = 0; // 0: not counting
int g_seen = 0;

int commitAndDie(const QString& folder, int killAt)
{
    nalvor::test::installSyncPointVfs(
        [] {
            if (g_killAt > 0 && ++g_seen == g_killAt)
                std::raise(SIGKILL);
        },
        nalvor::test::Syncs::Done);
    nalvor::db::Database db;
    db.open(folder, nalvor::programTables());
    db.execute(QStringLiteral("INSERT INTO \"LOGBOOK1\" (\"DATE\", \"REGIST\", \"REMARKS\") "
                              "VALUES ('2024-01-01', 'G-SAVE', 'Saved earlier')"));
    {
        nalvor::db::Transaction tx(db);
        db.execute(QStringLiteral("INSERT INTO \"LOGBOOK1\" (\"DATE\", \"REGIST\", \"REMARKS\") "
                                  "VALUES ('2024-01-02', 'G-KILL', 'Killed commit')"));
        db.execute(QStringLiteral(
            "INSERT INTO \"LOGBOOK7\" (\"DATE\", \"REGIST\") VALUES ('2024-01-02', 'G-KILL')"));
        db.execute(
            QStringLiteral("INSERT INTO \"LOGBOOK2\" (\"REGIST\", \"TYPE\") VALUES ('G-KILL', 'PA28')"));
        g_killAt = killAt;
        tx.commit();
    }
    std::printf("committed\n");
    std::fflush(stdout);
    std::raise(SIGKILL);
    return 1;
}

int saveAndDie(const QString& file, const QString& stepName)
{
    const QStringList steps{QStringLiteral("create"), QStringLiteral("write"), QStringLiteral("sync"),
                            QStringLiteral("rename")};
    const auto step = nalvor::IniSaveStep(steps.indexOf(stepName));
    nalvor::IniFile ini(file);
    nalvor::setIniSaveStepHook([step](nalvor::IniSaveStep reached) {
        if (reached == step)
            std::raise(SIGKILL);
    });
    ini.writeString(QStringLiteral("settings"), QStringLiteral("Probe"), QStringLiteral("after"));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const QString what = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (what == QLatin1String("commit"))
        return commitAndDie(path, std::atoi(argv[3]));
    if (what == QLatin1String("settings"))
        return saveAndDie(path, QString::fromLocal8Bit(argv[3]));
    return 2;
}
