// SPDX-License-Identifier: GPL-3.0-or-later
// The flight editor on logbooks of 1,000, 50,000 and 200,000 generated flights: the time from the
// editor's opening (as Flight Records on the main window opens it) to its window shown, against the
// same at 1,000 flights; the resident memory once it is shown; and a save of one flight through the
// editor (edit, the amendment question answered, post, the notice and the editor's after-save work)
// against the same change as a plain prepared UPDATE through the SQLite C interface on the same
// connection, in alternating rounds; then the first drop-down of the departure list, which reads
// the places used over the logbook. Each size runs in a fresh child process of this program, the
// sizes in turns, so that a change of the machine's load falls on every size alike.
//
//   bench_editor                      runs the whole benchmark
//   bench_editor --settle <folder>    child: a first start that answers its questions
//   bench_editor --editor <folder>    child: the program's start, then the editor measured

#include "BenchSupport.h"
#include "ProgramRun.h"
#include "flights/FlightEditor.h"
#include "forms/DataModule.h"
#include "main/MainWindow.h"
#include "main/Startup.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int kRuns = 7;
constexpr int kSaveRounds = 21;
constexpr int kChildTimeoutMs = 300000;
const char* const kFigures = "figures";

double medianOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Reports: the editor's opening in ms, the resident memory then in KiB, and the median save
// through the editor and through a plain UPDATE in ms.
int runEditor(int argc, char** argv, const QString& programFolder)
{
    nalvor::NalvorApplication app(argc, argv);
    std::optional<nalvor::ui::ScriptedDialogs> starting(std::in_place); // a start that asks fails
    nalvor::Startup startup(programFolder);
    if (startup.start({}))
        return 1;
    startup.mainForm()->show();
    nalvor::bench::waitExposed(*startup.mainForm());
    starting.reset();
    if (!FormFlRec)
        return 1;

    QElapsedTimer timer;
    timer.start();
    FormFlRec->openTables(); // as the main window's Flight Records opens it
    FormFlRec->nxTable1->last();
    FormFlRec->show();
    nalvor::bench::waitExposed(*FormFlRec);
    QCoreApplication::processEvents();
    const double openMs = double(timer.nsecsElapsed()) / 1e6;
    const long residentKiB = nalvor::bench::residentKiB();

    nalvor::db::Table& flights = *FormFlRec->nxTable1;
    flights.setCurrentRow(flights.recordCount() / 2);
    const qint64 id = flights.recordId();
    // The baseline is the same change committed the same way: the editor saves a change of the
    // remarks as one UPDATE of the flight in an autocommit transaction on the program's connection
    // (the remarks are no field that writes rows of the amendment register, so no INSERT joins it),
    // with the journal and syncs the connection keeps. Each write must change the stored row: SQLite
    // leaves a page whose content is written back unchanged alone, and a commit with nothing to
    // write syncs nothing, so the plain UPDATE writes a text of its own, which the editor's next
    // save changes again.
    sqlite3* connection = FormDM->nxDatabase1.handle();
    sqlite3_stmt* update = nullptr;
    if (sqlite3_prepare_v2(connection, "UPDATE LOGBOOK1.LOGBOOK1 SET REMARKS = ?1 WHERE rowid = ?2", -1,
                           &update, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "the plain UPDATE cannot be prepared: %s\n", sqlite3_errmsg(connection));
        return 1;
    }
    sqlite3_bind_int64(update, 2, id);
    const QString remarks[] = {QStringLiteral("NAV EX"), QStringLiteral("CIRCUITS")};
    std::vector<double> editorTimes, plainTimes;
    for (int r = 0; r < kSaveRounds; ++r) {
        const QString text = remarks[r % 2];
        editorTimes.push_back(nalvor::bench::medianMs(1, [&] {
            nalvor::ui::ScriptedDialogs dialogs;
            dialogs.expectMessage(QStringLiteral("Are you sure"), nalvor::ui::MsgResult::Yes)
                .expectMessage(QStringLiteral("Flight details amended."));
            flights.edit();
            flights.setValue(QStringLiteral("REMARKS"), text);
            flights.post();
        }));
        const QByteArray utf8 = QByteArrayLiteral("HOLDS");
        int stepped = SQLITE_OK;
        int changed = 0;
        plainTimes.push_back(nalvor::bench::medianMs(1, [&] {
            sqlite3_bind_text(update, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            stepped = sqlite3_step(update);
            changed = sqlite3_changes(connection);
            sqlite3_reset(update);
        }));
        if (stepped != SQLITE_DONE || changed != 1) {
            std::fprintf(stderr, "the plain UPDATE failed (result %d, %d rows changed): %s\n", stepped,
                         changed, sqlite3_errmsg(connection));
            sqlite3_finalize(update);
            return 1;
        }
    }
    sqlite3_finalize(update);

    // The departure list is read over the logbook when the pilot first drops it down.
    QComboBox* departure = FormFlRec->wwDBLookupCombo2;
    timer.restart();
    const QPointF arrow(departure->width() - 4, departure->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, arrow, departure->mapToGlobal(arrow), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(departure, &press);
    QCoreApplication::processEvents();
    const double dropDownMs = double(timer.nsecsElapsed()) / 1e6;
    departure->hidePopup();

    std::printf("%s %.3f %ld %.4f %.4f %.3f\n", kFigures, openMs, residentKiB, medianOf(editorTimes),
                medianOf(plainTimes), dropDownMs);
    std::fflush(stdout);
    FormFlRec->hide();
    return 0;
}

struct Figures
{
    double openMs = 0;
    long residentKiB = 0;
    double saveMs = 0;
    double plainSaveMs = 0;
    double dropDownMs = 0;
};

std::optional<Figures> runChild(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(kChildTimeoutMs)) {
        child.kill();
        return std::nullopt;
    }
    const QByteArray output = child.readAllStandardOutput();
    const qsizetype at = output.indexOf(kFigures);
    if (at < 0)
        return std::nullopt;
    const QList<QByteArray> values =
        output.mid(at + qstrlen(kFigures)).trimmed().split('\n').first().split(' ');
    if (values.size() < 5)
        return std::nullopt;
    return Figures{values[0].toDouble(), values[1].toLong(), values[2].toDouble(), values[3].toDouble(),
                   values[4].toDouble()};
}

int runBenchmark(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    nalvor::bench::useOwnHome(home.path()); // the children inherit it
    QCoreApplication app(argc, argv);

    const std::vector<int> sizes = {1000, 50000, 200000};
    std::vector<QString> folders;
    for (const int flights : sizes) {
        folders.push_back(nalvor::bench::settledLogbook(home.path(), flights, kChildTimeoutMs));
        if (folders.back().isEmpty())
            return 1;
    }
    std::vector<std::vector<Figures>> runs(sizes.size());
    for (int r = 0; r < kRuns; ++r)
        for (size_t i = 0; i < sizes.size(); ++i) {
            const auto figures = runChild({QStringLiteral("--editor"), folders[i]});
            if (!figures) {
                std::fprintf(stderr, "the editor on %d flights did not report\n", sizes[i]);
                return 1;
            }
            runs[i].push_back(*figures);
        }
    const auto median = [&runs](size_t i, double Figures::*field) {
        std::vector<double> values;
        for (const Figures& f : runs[i])
            values.push_back(f.*field);
        return medianOf(values);
    };
    const double openSmall = median(0, &Figures::openMs);
    for (size_t i = 0; i < sizes.size(); ++i) {
        const int flights = sizes[i];
        const double open = median(i, &Figures::openMs);
        std::printf("editor_open_%d_flights: %.1f ms\n", flights, open);
        if (i > 0)
            std::printf("editor_open_%d_vs_%d_flights_ratio: %.2f\n", flights, sizes[0], open / openSmall);
        long resident = 0;
        for (const Figures& f : runs[i])
            resident = std::max(resident, f.residentKiB);
        std::printf("editor_resident_memory_%d_flights: %.1f MiB\n", flights, double(resident) / 1024.0);
        std::printf("editor_departure_list_first_drop_down_%d_flights: %.1f ms\n", flights,
                    median(i, &Figures::dropDownMs));
        if (i > 0) {
            // The medians of the rounds' medians: each child measured both saves in turns.
            const double save = median(i, &Figures::saveMs);
            const double plain = median(i, &Figures::plainSaveMs);
            std::printf("editor_save_%d_flights: %.3f ms\n", flights, save);
            std::printf("editor_save_plain_update_%d_flights: %.3f ms\n", flights, plain);
            std::printf("editor_save_%d_flights_ratio: %.2f\n", flights, save / plain);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (mode == QLatin1String("--settle"))
        return nalvor::bench::runSettle(argc, argv, folder);
    if (mode == QLatin1String("--editor"))
        return runEditor(argc, argv, folder);
    return runBenchmark(argc, argv);
}
