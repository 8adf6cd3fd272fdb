// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis windows on a logbook of 200,000 generated flights: Total Hours, Monthly Hours and
// Routes, each opened as the pilot opens it (the selection or date range chosen, OK) until its
// figures are computed and the window is on screen, against a plain C loop over sqlite3_step on the
// same connection that reads the rows of the same range and computes the same figures. Window and
// loop run in alternating rounds; the medians are reported. Every round, the loop's figures are
// compared with what the window shows, and a difference ends the run with an error.
//
//   bench_analysis                        runs the whole benchmark
//   bench_analysis --settle <folder>      child: a first start that answers its questions
//   bench_analysis --analysis <folder>    child: the program's start, then the windows measured

#include "BenchSupport.h"
#include "Formats.h"
#include "ProgramRun.h"
#include "Totals.h"
#include "analysis/HoursReportWindow.h"
#include "analysis/RoutesWindow.h"
#include "analysis/TotalHoursWindow.h"
#include "forms/DataModule.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "main/Startup.h"
#include "printing/DateSelectionDialog.h"
#include "printing/SelectionDialog.h"
#include "ui/DateEdit.h"
#include "ui/Messages.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Measures the three analysis windows against hand-written SQLite loops and fails the run if their
// figures differ. main picks a role from its first argument: with none, runBenchmark makes a
// private home and a settled logbook, then starts this same executable again as the --analysis
// child and returns its exit code. The child, runAnalysis, starts the program, then for each
// window alternates a scripted opening, timed from the OK click until the window is exposed, with
// the matching plain loop, and checks them against each other. The loops read through FormDM's
// database handle, so each round reads the same data the window just read.
constexpr int kFlights = 200000;
// An odd count, so the median is one measured round: index 5 of the 11 sorted times.
constexpr int kRounds = 11;
// 600000 ms, ten minutes, is the limit both for settling the logbook and for the analysis child.
constexpr int kChildTimeoutMs = 600000;

// Takes the times by value and sorts that copy, so the caller's order is kept; it needs at least
// one time.
double medianOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Exit code 2 marks a mismatch, apart from the 1 that runAnalysis returns when the program fails
// to start.
[[noreturn]] void differs(const char* what, const QString& detail)
{
    std::fprintf(stderr, "the plain loop's %s differ from the window's: %s\n", what, qPrintable(detail));
    std::exit(2);
}

// ---- the plain loops -------------------------------------------------------------------------------

sqlite3_stmt* prepare(const char* sql)
{
    // Any prepare failure ends the process with code 2 after printing SQLite's message, so callers
    // never see a null statement.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(FormDM->nxDatabase1.handle(), sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(FormDM->nxDatabase1.handle()));
        std::exit(2);
    }
    return st;
}

// Binds ?1 and ?2 as text; SQLITE_TRANSIENT makes SQLite copy the bytes, because the strings
// passed in are temporaries that die when the call returns.
void bindRange(sqlite3_stmt* st, const std::string& from, const std::string& to)
{
    sqlite3_bind_text(st, 1, from.c_str(), int(from.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, to.c_str(), int(to.size()), SQLITE_TRANSIENT);
}

// ISO text (YYYY-MM-DD) sorts in date order, so BETWEEN on DATE compares the text and still picks
// the right days.
std::string isoDate(const QDate& date)
{
    return date.toString(Qt::ISODate).toStdString();
}

// Rounds the stored double to the nearest whole minute, halves away from zero; a NULL column reads
// as 0.0 and so adds 0.
qint64 minutes(sqlite3_stmt* st, int col)
{
    return qint64(std::llround(sqlite3_column_double(st, col)));
}

// The total hours of the selection's default (every category but SIM, every capacity) with the
// simulator time of the range, cell by cell as the window shows them.
nalvor::TotalsCells plainTotals(const QDate& from, const QDate& to, int& records)
{
    using namespace nalvor::totals;
    // coalesce keeps rows with a NULL category, which compare as '' and so pass the 'SIM' filter.
    sqlite3_stmt* st = prepare("SELECT CAT, \"TO\", DP1, DP2, DP3, DP4, NP1, NP2, NP3, NP4, INST, DDUR, NDUR "
                               "FROM LOGBOOK1.LOGBOOK1 WHERE DATE BETWEEN ?1 AND ?2 "
                               "AND coalesce(CAT, '') <> 'SIM'");
    bindRange(st, isoDate(from), isoDate(to));
    nalvor::TotalsCells c{};
    records = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Every row read counts toward the "Flight Records" figure, including those skipped just
        // below for an empty category.
        ++records;
        const auto* cat = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const int catLength = sqlite3_column_bytes(st, 0);
        if (catLength == 0)
            continue;
        // The second character of CAT chooses the engine row and the third the power class; a
        // shorter category leaves them 0, which matches none of the tests below.
        const char engines = catLength > 1 ? cat[1] : 0, power = catLength > 2 ? cat[2] : 0;
        qint64 day[4], night[4];
        for (int k = 0; k < 4; ++k) {
            day[k] = minutes(st, 2 + k);
            night[k] = minutes(st, 6 + k);
        }
        const qint64 ifr = minutes(st, 10);
        const qint64 total = minutes(st, 11) + minutes(st, 12);
        const qint64 pic = day[0] + day[1] + night[0] + night[1];
        // The IFR time credited as PIC is capped by both figures, e.g. 90 PIC minutes and 30 IFR
        // minutes give 30; it is 0 if either is 0.
        const qint64 ifrPic = pic > 0 && ifr > 0 ? std::min(pic, ifr) : 0;
        c[kIfrTotal] += ifr;
        // 'S' and 'G' land in the single-engine row 0, 'M' in row 1, and any other letter adds to
        // no day or night cell, while its IFR and other figures still count.
        const int row = engines == 'S' || engines == 'G' ? 0 : engines == 'M' ? 1 : -1;
        if (row >= 0) {
            for (int k = 0; k < 4; ++k) {
                // The multi-engine cells sit four past the single-engine ones, so row 1 shifts the
                // column k by 4.
                c[size_t(kDaySingle + 4 * row + k)] += day[k];
                c[size_t(kNightSingle + 4 * row + k)] += night[k];
            }
        }
        const auto* arrival = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const int arrivalLength = sqlite3_column_bytes(st, 1);
        // A flight is local when its arrival begins with LCL or LOCAL; a NULL arrival has length 0
        // and counts as cross-country.
        const bool local = (arrivalLength >= 3 && std::memcmp(arrival, "LCL", 3) == 0) ||
                           (arrivalLength >= 5 && std::memcmp(arrival, "LOCAL", 5) == 0);
        if (!local) {
            c[kCrossCountryP1] += day[0] + night[0];
            c[kCrossCountryP1s] += day[1] + night[1];
            c[kIfrCrossCountryPic] += ifrPic;
        }
        // IFR time goes to the dual column only when the fourth day or night column has time.
        if (day[3] + night[3] > 0)
            c[kIfrDual] += ifr;
        c[kIfrPic] += ifrPic;
        if (power == 'T')
            c[kTurbine] += total;
        // cat[0] is safe here since empty categories were skipped above.
        if (cat[0] == 'W' || power == 'F' || power == 'G' || power == 'W')
            c[kOtherCategories] += total;
    }
    sqlite3_finalize(st);

    sqlite3_stmt* sim =
        prepare("SELECT coalesce(sum(DUR), 0) FROM LOGBOOK4.LOGBOOK4 WHERE DATE BETWEEN ?1 AND ?2");
    bindRange(sim, isoDate(from), isoDate(to));
    // If the step gives no row the simulator cell keeps the 0 from value initialisation.
    if (sqlite3_step(sim) == SQLITE_ROW)
        c[kSimulator] = sqlite3_column_int64(sim, 0);
    sqlite3_finalize(sim);

    // Sums four consecutive cells starting at first, one row of the day/night grid.
    const auto sum = [&c](int first) {
        return c[size_t(first)] + c[size_t(first + 1)] + c[size_t(first + 2)] + c[size_t(first + 3)];
    };
    // The derived rows are filled only after both queries, because they add up cells the loop has
    // finished.
    for (int k = 0; k < 4; ++k) {
        c[size_t(kDayTotal + k)] = c[size_t(kDaySingle + k)] + c[size_t(kDayMulti + k)];
        c[size_t(kNightTotal + k)] = c[size_t(kNightSingle + k)] + c[size_t(kNightMulti + k)];
        c[size_t(kSingleTotal + k)] = c[size_t(kDaySingle + k)] + c[size_t(kNightSingle + k)];
        c[size_t(kMultiTotal + k)] = c[size_t(kDayMulti + k)] + c[size_t(kNightMulti + k)];
        c[size_t(kGrandTotal + k)] = c[size_t(kSingleTotal + k)] + c[size_t(kMultiTotal + k)];
    }
    c[kSingleEngine] = sum(kSingleTotal);
    c[kMultiEngine] = sum(kMultiTotal);
    // Nine rows of four cells start at index 0, so row r's total is cells 4r..4r+3, e.g. r = 2
    // sums cells 8 to 11.
    for (int r = 0; r < 9; ++r)
        c[size_t(kRowTotals + r)] = sum(4 * r);
    return c;
}

// The monthly hours table: one row of slots per month of the range, and the grand total.
struct PlainMonths
{
    // One array of period slots per calendar month, in month order from the start of the range.
    std::vector<std::array<qint64, nalvor::kPeriodSlotCount>> rows;
    qint64 grandTotal = 0;
};

PlainMonths plainMonths(const QDate& from, const QDate& to)
{
    using namespace nalvor::period;
    PlainMonths table;
    // Counts calendar months inclusive, e.g. 1990-01 to 1991-03 is 12 * 1 + 3 - 1 + 1 = 15 rows.
    const int rowCount = 12 * (to.year() - from.year()) + to.month() - from.month() + 1;
    table.rows.resize(size_t(rowCount));
    // Reads year and month straight from the digit positions of ISO text and maps them to a row,
    // e.g. 1991-03-15 with a range from 1990-01 gives 12 + 3 - 1 = 14; it relies on DATE being
    // stored as ISO text.
    const auto rowOf = [&](const char* d) {
        const int year = (d[0] - '0') * 1000 + (d[1] - '0') * 100 + (d[2] - '0') * 10 + (d[3] - '0');
        const int month = (d[5] - '0') * 10 + (d[6] - '0');
        return 12 * (year - from.year()) + month - from.month();
    };
    sqlite3_stmt* st = prepare("SELECT DATE, CAT, DP1, DP2, DP3, DP4, NP1, NP2, NP3, NP4, INST, DDUR, NDUR, "
                               "COST FROM LOGBOOK1.LOGBOOK1 WHERE DATE BETWEEN ?1 AND ?2");
    bindRange(st, isoDate(from), isoDate(to));
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto& slots = table.rows[size_t(rowOf(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))))];
        for (int k = 0; k < 4; ++k) {
            slots[size_t(kDay + k)] += minutes(st, 2 + k);
            slots[size_t(kNight + k)] += minutes(st, 6 + k);
        }
        const qint64 total = minutes(st, 11) + minutes(st, 12);
        const auto* cat = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const int catLength = sqlite3_column_bytes(st, 1);
        // Only 'S' as the second category letter counts as single engine here; any other letter,
        // or a category shorter than two, adds to the multi-engine slot.
        slots[catLength > 1 && cat[1] == 'S' ? kSingleEngine : kMultiEngine] += total;
        if (catLength > 2 && cat[2] == 'T')
            slots[kTurbine] += total;
        slots[kIfr] += minutes(st, 10);
        // nearbyint rounds in the current rounding mode, by default halves to even, unlike
        // minutes, which rounds halves away from zero.
        slots[kCosts] += qint64(std::nearbyint(sqlite3_column_double(st, 13)));
        slots[kTotal] += total;
    }
    sqlite3_finalize(st);
    sqlite3_stmt* sim = prepare("SELECT DATE, DUR FROM LOGBOOK4.LOGBOOK4 WHERE DATE BETWEEN ?1 AND ?2");
    bindRange(sim, isoDate(from), isoDate(to));
    // Simulator sessions add to the same month rows, so a month with only sessions still appears
    // with zero flight slots.
    while (sqlite3_step(sim) == SQLITE_ROW)
        table.rows[size_t(rowOf(reinterpret_cast<const char*>(sqlite3_column_text(sim, 0))))][kSimulator] +=
            sqlite3_column_int64(sim, 1);
    sqlite3_finalize(sim);
    // The grand total counts flight time only, summed from each month's total slot; simulator time
    // is not part of it.
    for (const auto& row : table.rows)
        table.grandTotal += row[kTotal];
    return table;
}

// The routes flown: the number of flights and the last date of each departure and arrival.
struct PlainRoute
{
    // Counts only flights with a TYPE; a route whose every flight lacks one still exists, with 0
    // flights.
    qint64 flights = 0;
    // ISO date text, so the larger string is the later date.
    std::string last;
};

std::map<std::pair<std::string, std::string>, PlainRoute> plainRoutes(const QDate& from, const QDate& to)
{
    std::unordered_map<std::string, PlainRoute> routes;
    sqlite3_stmt* st = prepare("SELECT \"FROM\", \"TO\", TYPE, DATE FROM LOGBOOK1.LOGBOOK1 "
                               "WHERE \"FROM\" <> '' AND DATE BETWEEN ?1 AND ?2");
    bindRange(st, isoDate(from), isoDate(to));
    std::string key;
    while (sqlite3_step(st) == SQLITE_ROW) {
        key.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                   size_t(sqlite3_column_bytes(st, 0)));
        // A NUL byte separates departure from arrival in one hash key, so the pair stays distinct,
        // e.g. "AB","C" versus "A","BC"; splitting later relies on the departure holding no NUL.
        key += '\0';
        key.append(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                   size_t(sqlite3_column_bytes(st, 1)));
        // operator[] creates the route on its first row, with 0 flights and an empty last date
        // that any date exceeds.
        PlainRoute& route = routes[key];
        if (sqlite3_column_type(st, 2) != SQLITE_NULL)
            ++route.flights;
        const auto* date = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
        if (route.last.compare(date) < 0)
            route.last = date;
    }
    sqlite3_finalize(st);
    // The ordered map sorts by departure, then arrival, in byte order, and the window's rows are
    // compared against exactly that order.
    std::map<std::pair<std::string, std::string>, PlainRoute> sorted;
    for (auto& [k, route] : routes) {
        const size_t split = k.find('\0');
        sorted[{k.substr(0, split), k.substr(split + 1)}] = route;
    }
    return sorted;
}

// ---- the windows -----------------------------------------------------------------------------------

// Opens the date selection of launcher, chooses from..to and runs shown on the report window once
// it is on screen.
void launch(nalvor::ReportLauncher launcher, const QDate& from, const QDate& to, QElapsedTimer& timer,
            const QString& form, const std::function<void(QDialog&)>& shown)
{
    nalvor::ui::ScriptedDialogs dialogs;
    // The timer starts only after the dates are set and just before OK, so the measured span is
    // the computation and the showing, not the scripted typing.
    dialogs.expectForm(QStringLiteral("FormDatSel"), [&](QDialog&) {
        FormDatSel->FDate->setDate(from);
        FormDatSel->TDate->setDate(to);
        timer.start();
        FormDatSel->OKBtn->click();
    });
    dialogs.expectForm(form, [&](QDialog& dialog) {
        dialog.show();
        nalvor::bench::waitExposed(dialog);
        // One more event pass after exposure lets queued paints and updates run before the time is
        // taken.
        QCoreApplication::processEvents();
        // Runs while the report window is still open inside its handler, so its widgets and tables
        // can be read before it closes.
        shown(dialog);
    });
    FormMain->ReportLauncherClick(launcher);
    // A handler left pending means the expected form never came up, which ends the run with code
    // 2.
    if (dialogs.pendingCount() != 0) {
        std::fprintf(stderr, "the %s window did not open\n", qPrintable(form));
        std::exit(2);
    }
}

int runAnalysis(int argc, char** argv, const QString& programFolder)
{
    nalvor::NalvorApplication app(argc, argv);
    // A script that expects no forms lives through the start only, so any question asked while
    // starting fails the start.
    std::optional<nalvor::ui::ScriptedDialogs> starting(std::in_place); // a start that asks fails
    nalvor::Startup startup(programFolder);
    if (startup.start({}))
        return 1;
    startup.mainForm()->show();
    nalvor::bench::waitExposed(*startup.mainForm());
    starting.reset();
    // Every later step drives these global forms, so a start that leaves any of them unset returns
    // 1.
    if (!FormMain || !FormSel || !FormDatSel)
        return 1;

    const QDate from(1990, 1, 1);
    // (kFlights - 1) / 4 = 49999 days after from; windows and loops get the same range.
    const QDate to = from.addDays((kFlights - 1) / 4); // the whole logbook
    const auto elapsedMs = [](const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; };

    // Total hours.
    std::vector<double> totalsWindow, totalsPlain;
    for (int r = 0; r < kRounds; ++r) {
        std::map<int, QString> shown;
        QString records;
        QElapsedTimer timer;
        double windowMs = 0;
        {
            nalvor::ui::ScriptedDialogs dialogs;
            dialogs.expectForm(QStringLiteral("FormSel"), [&](QDialog&) {
                // Clearing first puts the selection back at its default each round, the default
                // plainTotals mirrors.
                FormSel->ClearBtnClick();
                FormSel->FDate->setDate(from);
                FormSel->TDate->setDate(to);
                timer.start();
                FormSel->OKBtn->click();
            });
            dialogs.expectForm(QStringLiteral("FormTot"), [&](QDialog& dialog) {
                dialog.show();
                nalvor::bench::waitExposed(dialog);
                QCoreApplication::processEvents();
                // Read inside the handler, right after exposure, so reading the fields below is
                // not part of the time.
                windowMs = elapsedMs(timer);
                auto& form = static_cast<TFormTot&>(dialog);
                records = form.Label60->text();
                // Only the edits that exist are recorded, keyed by their number.
                for (int n = TFormTot::kFirstEdit; n <= TFormTot::kLastEdit; ++n) {
                    if (const QLineEdit* e = form.edit(n))
                        shown[n] = e->text();
                }
            });
            // The caller has to be set before ShowModal, since the selection form is shared by
            // several reports.
            TFormSel::Caller(scTotalHours);
            FormSel->ShowModal();
            if (dialogs.pendingCount() != 0) {
                std::fprintf(stderr, "the total hours window did not open\n");
                return 2;
            }
        }
        totalsWindow.push_back(windowMs);

        // restart reuses the window's timer to time the plain loop from here.
        timer.restart();
        int count = 0;
        const nalvor::TotalsCells cells = plainTotals(from, to, count);
        totalsPlain.push_back(elapsedMs(timer));
        if (records != QStringLiteral("%1 Flight Records").arg(count))
            differs("record counts", records);
        for (const auto& [n, text] : shown) {
            // Edits are numbered from 1 and cells from 0, so edit n shows cell n - 1.
            if (text != FormatMinutes(cells[size_t(n - 1)]))
                differs("total hours", QStringLiteral("edit %1 shows %2").arg(n).arg(text));
        }
    }

    // Monthly hours.
    std::vector<double> monthsWindow, monthsPlain;
    for (int r = 0; r < kRounds; ++r) {
        std::vector<std::array<qint64, nalvor::kPeriodSlotCount>> shown;
        QString grandTotal;
        QElapsedTimer timer;
        launch(nalvor::ReportLauncher::MonthlyHours, from, to, timer, QStringLiteral("FormHrsRep"),
               [&](QDialog& dialog) {
                   monthsWindow.push_back(elapsedMs(timer));
                   grandTotal = static_cast<TFormHrsRep&>(dialog).Edit1->text();
                   // PeriodArray is read while the window is still open, one slot array per month,
                   // and must equal the loop's rows slot for slot.
                   for (const TPeriodRec& row : PeriodArray)
                       shown.push_back(row.slots);
               });
        timer.restart();
        const PlainMonths months = plainMonths(from, to);
        monthsPlain.push_back(elapsedMs(timer));
        if (shown != months.rows)
            differs("monthly hours", QStringLiteral("%1 months shown").arg(shown.size()));
        if (grandTotal != FormatMinutes(months.grandTotal))
            differs("monthly hours", QStringLiteral("a total of %1").arg(grandTotal));
    }

    // Routes.
    std::vector<double> routesWindow, routesPlain;
    for (int r = 0; r < kRounds; ++r) {
        QStringList shown;
        QElapsedTimer timer;
        launch(nalvor::ReportLauncher::Routes, from, to, timer, QStringLiteral("FormRoutes"),
               [&](QDialog& dialog) {
                   routesWindow.push_back(elapsedMs(timer));
                   // Each grid row is joined with '|' into one string, the same shape as the
                   // expected lines built below.
                   const QAbstractItemModel* model = static_cast<TFormRoutes&>(dialog).wwDBGrid1->model();
                   for (int row = 0; row < model->rowCount(); ++row) {
                       QStringList cells;
                       for (int c = 0; c < model->columnCount(); ++c)
                           cells << model->index(row, c).data().toString();
                       shown << cells.join(u'|');
                   }
               });
        timer.restart();
        const auto routes = plainRoutes(from, to);
        routesPlain.push_back(elapsedMs(timer));
        QStringList expected;
        // The date is formatted the program's way, so the comparison is of the text the grid
        // shows.
        for (const auto& [key, route] : routes)
            expected << QStringLiteral("%1|%2|%3|%4")
                            .arg(QString::fromStdString(key.first), QString::fromStdString(key.second))
                            .arg(route.flights)
                            .arg(nalvor::Formats().formatDate(
                                QDate::fromString(QString::fromStdString(route.last), Qt::ISODate)));
        if (shown != expected)
            differs("routes", shown.join(u','));
    }

    const auto report = [](const char* name, const std::vector<double>& window,
                           const std::vector<double>& plain) {
        // Ratios above 1 mean the window took longer than the plain loop.
        const double w = medianOf(window), p = medianOf(plain);
        std::printf("%s_window_%d_flights: %.1f ms\n", name, kFlights, w);
        std::printf("%s_plain_loop_%d_flights: %.1f ms\n", name, kFlights, p);
        std::printf("%s_window_vs_plain_loop_ratio: %.2f\n", name, w / p);
    };
    report("total_hours", totalsWindow, totalsPlain);
    report("monthly_hours", monthsWindow, monthsPlain);
    report("routes", routesWindow, routesPlain);
    // Flushed before returning, because the parent forwards this child's output and reads it as
    // the results.
    std::fflush(stdout);
    FormMain->hide();
    return 0;
}

int runBenchmark(int argc, char** argv)
{
    // A private home for this run, removed when it goes out of scope.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // Has to happen before QCoreApplication is built and the children are started.
    nalvor::bench::useOwnHome(home.path()); // the children inherit it
    QCoreApplication app(argc, argv);
    // An empty folder means the logbook could not be generated or settled.
    const QString folder = nalvor::bench::settledLogbook(home.path(), kFlights, kChildTimeoutMs);
    if (folder.isEmpty())
        return 1;
    QProcess child;
    // Forwarded channels pass the child's printed figures and errors straight to this process's
    // output.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--analysis"), folder});
    // A child still running after the limit is killed and the run fails with 1.
    if (!child.waitForFinished(kChildTimeoutMs)) {
        child.kill();
        std::fprintf(stderr, "the analysis windows did not finish\n");
        return 1;
    }
    // Passes the child's code on: 0 for success, 1 for a failed start, 2 for a mismatch or a
    // window that did not open.
    return child.exitCode();
}

} // namespace

int main(int argc, char** argv)
{
    // The first argument picks the role and the second names the logbook folder; both are empty
    // when absent.
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (mode == QLatin1String("--settle"))
        return nalvor::bench::runSettle(argc, argv, folder);
    if (mode == QLatin1String("--analysis"))
        return runAnalysis(argc, argv, folder);
    return runBenchmark(argc, argv);
}
