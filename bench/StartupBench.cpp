// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start on logbooks of 50,000 and 200,000 generated flights: the time from starting
// the process to the main window shown, against a process that shows an empty Qt window, and the
// peak memory of each. Every measurement is a fresh child process of this program started the same
// way (offscreen platform, the same home folder); a child reports when its window is exposed and
// its peak resident memory (getrusage) at that moment.
//
//   bench_startup                      runs the whole benchmark
//   bench_startup --empty              child: an empty window
//   bench_startup --settle <folder>    child: a first start that answers its questions, so that the
//                                      measured starts ask none
//   bench_startup --nalvor <folder>    child: the program's start, up to the main window shown

#include "BenchSupport.h"
#include "DataFolder.h"
#include "FlightFill.h"
#include "ProgramRun.h"
#include "TableFiles.h"
#include "main/MainWindow.h"
#include "main/Startup.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int kRuns = 9;
constexpr int kChildTimeoutMs = 120000;
const char* const kShown = "shown";

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Waits until the window is on screen, then tells the parent and the peak memory so far.
int reportShown(QWidget& window)
{
    window.show();
    nalvor::bench::waitExposed(window);
    std::printf("%s %ld\n", kShown, peakKiB());
    std::fflush(stdout);
    return 0;
}

int runEmpty(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(800, 600);
    return reportShown(window);
}

int runNalvor(int argc, char** argv, const QString& programFolder)
{
    nalvor::NalvorApplication app(argc, argv);
    nalvor::ui::ScriptedDialogs dialogs; // a start that asks anything fails instead of waiting
    nalvor::Startup startup(programFolder);
    if (startup.start({}))
        return 1;
    return reportShown(*startup.mainForm());
}

struct Measure
{
    double ms = 0;
    long peakKiB = 0;
};

// One child run: the wall time until it reports its window shown, and its peak memory then.
std::optional<Measure> runChild(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QByteArray output;
    std::optional<Measure> measure;
    while (!measure && child.waitForReadyRead(kChildTimeoutMs)) {
        output += child.readAllStandardOutput();
        const qsizetype at = output.indexOf(kShown);
        if (at >= 0 && output.indexOf('\n', at) > at)
            measure = Measure{double(timer.nsecsElapsed()) / 1e6,
                              output.mid(at + qstrlen(kShown)).trimmed().split('\n').first().toLong()};
    }
    if (!child.waitForFinished(kChildTimeoutMs))
        child.kill();
    return measure;
}

// The median time and the highest peak of one kind of child over its runs.
struct Runs
{
    explicit Runs(QStringList childArguments) : arguments(std::move(childArguments)) {}

    QStringList arguments;
    std::vector<double> times;
    long peak = 0;

    Measure median() const
    {
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        return Measure{sorted[sorted.size() / 2], peak};
    }
};

// Runs every kind of child once a round, kRuns rounds, so that a change of the machine's load
// falls on the program and its baseline alike.
bool runInTurns(std::vector<Runs>& kinds)
{
    for (int r = 0; r < kRuns; ++r)
        for (Runs& kind : kinds) {
            const auto m = runChild(kind.arguments);
            if (!m)
                return false;
            kind.times.push_back(m->ms);
            kind.peak = std::max(kind.peak, m->peakKiB);
        }
    return true;
}

double mib(long kib)
{
    return double(kib) / 1024.0;
}

int runBenchmark(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    nalvor::bench::useOwnHome(home.path()); // the children inherit it
    QCoreApplication app(argc, argv);

    const std::vector<int> sizes = {50000, 200000};
    std::vector<Runs> kinds = {Runs({QStringLiteral("--empty")})};
    for (const int flights : sizes) {
        const QString programFolder = nalvor::bench::settledLogbook(home.path(), flights, kChildTimeoutMs);
        if (programFolder.isEmpty())
            return 1;
        kinds.emplace_back(QStringList{QStringLiteral("--nalvor"), programFolder});
    }
    if (!runInTurns(kinds)) {
        std::fprintf(stderr, "a window did not show\n");
        return 1;
    }
    const Measure empty = kinds.front().median();
    std::printf("startup_empty_window: %.1f ms\n", empty.ms);
    std::printf("peak_memory_empty_window: %.1f MiB\n", mib(empty.peakKiB));
    for (size_t i = 0; i < sizes.size(); ++i) {
        const int flights = sizes[i];
        const Measure start = kinds[i + 1].median();
        std::printf("startup_%d_flights: %.1f ms\n", flights, start.ms);
        std::printf("startup_%d_flights_ratio: %.2f\n", flights, start.ms / empty.ms);
        std::printf("peak_memory_%d_flights: %.1f MiB\n", flights, mib(start.peakKiB));
        std::printf("peak_memory_%d_flights_ratio: %.2f\n", flights,
                    double(start.peakKiB) / double(empty.peakKiB));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (mode == QLatin1String("--empty"))
        return runEmpty(argc, argv);
    if (mode == QLatin1String("--settle"))
        return nalvor::bench::runSettle(argc, argv, folder);
    if (mode == QLatin1String("--nalvor"))
        return runNalvor(argc, argv, folder);
    return runBenchmark(argc, argv);
}
