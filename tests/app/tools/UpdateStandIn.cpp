// SPDX-License-Identifier: GPL-3.0-or-later
// The program an update replaces and the program it installs, for the tests that kill them: both
// run the program's own update code, and stand in for the rest of the program.
//
//   update <program> <data folder> <server folder> <certificate> <key hex> <wait ms>
//       The old program applies the server's update as the wizard does, closes its data and starts
//       the new program (NALVOR_TEST_UPDATE_KILL_AT ends it at a step).
//   run <program> <kind> [arguments...]
//       A start of <program> (by hand, or by an update with its arguments): settles an unfinished
//       update as the program's start does, then adds "<kind>" to the file "ran" beside the
//       program's folder. kind "hang" never reports its start and waits to be killed (its process
//       id in the file "hanging" beside the program's folder); any other reports its start and ends.

#include "db/Database.h"
#include "tools/UpdateRestart.h"
#include "tools/WebUpdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>

#include <cstdio>
#include <unistd.h>

namespace {

void append(const QString& path, const QByteArray& line)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line + '\n');
}

int update(const QStringList& a)
{
    const QString program = a.value(2), data = a.value(3);
    nalvor::UpdateServer server{QUrl(a.value(4)), QByteArray::fromHex(a.value(6).toLatin1()),
                                QSslCertificate::fromPath(a.value(5))};
    std::unique_ptr<nalvor::UpdateRestart> restart;
    {
        nalvor::db::Database live;
        live.open(data, {QStringLiteral("LOGBOOK8")});
        nalvor::WebUpdate update(server, {program, data}, QStringLiteral("6.05"));
        update.check();
        update.download({nalvor::UpdateTarget::Program, nalvor::UpdateTarget::AirportTable});
        update.install(&live);
        restart = update.takeRestart();
    }
    return restart && restart->run(a.value(7).toInt()) ? 0 : 2;
}

int run(const QStringList& a)
{
    const QString program = a.value(2);
    const QByteArray kind = a.value(3).toLatin1();
    QStringList arguments{program};
    arguments += a.mid(4);
    const QString report = nalvor::startReportFile(arguments);
    nalvor::createReportFile(nalvor::aliveReportFile(report));
    if (const auto status = nalvor::settleUnfinishedUpdate(program, arguments))
        return *status;
    const QString outside = QFileInfo(program).absolutePath() + QStringLiteral("/../");
    append(outside + QStringLiteral("ran"), kind);
    if (kind == "hang") {
        append(outside + QStringLiteral("hanging"), QByteArray::number(::getpid()));
        for (;;)
            ::pause();
    }
    nalvor::createReportFile(report);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    try {
        if (a.value(1) == QLatin1String("update"))
            return update(a);
        if (a.value(1) == QLatin1String("run"))
            return run(a);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
    std::fprintf(stderr, "usage: update ... | run ...\n");
    return 4;
}
