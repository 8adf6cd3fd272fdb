// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramRun.h"

#include "DataFolder.h"
#include "FlightFill.h"
#include "TableFiles.h"
#include "main/MainWindow.h"
#include "main/Startup.h"
#include "ui/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace nalvor::bench {

// Prepares benchmarks that run the whole program in child processes. useOwnHome points HOME and
// the XDG data and configuration folders at one folder and selects the offscreen platform;
// children inherit these through the environment. settledLogbook builds a logbook of generated
// flights and starts this same executable with --settle, and runSettle answers what that first
// start asks. waitExposed pumps events until a window is shown.
void useOwnHome(const QString& home)
{
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString settledLogbook(const QString& home, int count, int timeoutMs)
{
    const QString programFolder = home + QStringLiteral("/Logbook%1").arg(count);
    const QString dataFolder = dataFolderFor(programFolder, localApplicationDataFolder());
    QDir().mkpath(dataFolder);
    createMissingTableFiles(dataFolder, installedTables());
    fillFlights(dataFolder, count);
    QProcess settle;
    settle.setProcessChannelMode(QProcess::ForwardedChannels);
    settle.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--settle"), programFolder});
    // A child that times out or exits with a non-zero code gives an empty string.
    if (!settle.waitForFinished(timeoutMs) || settle.exitCode() != 0) {
        std::fprintf(stderr, "the first start on %d flights failed\n", count);
        return {};
    }
    return programFolder;
}

int runSettle(int argc, char** argv, const QString& programFolder)
{
    NalvorApplication app(argc, argv);
    ui::ScriptedDialogs dialogs;
    // The three messages are answered in order: two informations, then no to the update check.
    dialogs.expectMessage(ui::MsgKind::Information, QStringLiteral("did not close down correctly"))
        .expectMessage(ui::MsgKind::Information, QStringLiteral("Nalvor's Tables Re-built."))
        .expectMessage(ui::MsgKind::Confirmation, QStringLiteral("Check for a free update"),
                       ui::MsgResult::No);
    Startup startup(programFolder);
    // Returns 0 only when start gives false; settledLogbook treats any other code as a failed
    // first start.
    return startup.start({}) ? 1 : 0;
}

void waitExposed(QWidget& window)
{
    QElapsedTimer waited;
    waited.start();
    // Events are processed in 10 ms slices until the window has a handle and is exposed. After 10
    // s it returns without any sign of the timeout.
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace nalvor::bench
