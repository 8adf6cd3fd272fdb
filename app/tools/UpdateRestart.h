// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The start of the program an update installed, run by the old program once it has closed its data,
// and the settling of an update that a kill or a power cut left unfinished.
//
// An update keeps everything it needs to be undone on the disk, beside the program and in the data
// folder, never in the temporary folder: a folder ".<program>-update" beside the program holds the
// journal of the update (written before anything is replaced), the staged new program and the new
// program's reports; the old program file stays as <program>.previous and the airport table replaced
// stays as the very file, renamed ".<table file>.previous" in the data folder.
//
// Only a new program that says it has started counts as started: it is started with the arguments
// "1" and --report-started=<file>. At its start, before any message, it creates <file>.alive; once
// its main window is shown it creates <file>. A new program that cannot be started, ends before it
// has created <file>, or has not created <file>.alive within the time limit (it is then stopped) has
// not started: the old program file and airport table are put back, the pilot is told, and the old
// program is started again. One that is alive is waited for as long as it takes: it may be waiting
// for the pilot to read a start-up message.
//
// Every start of the program settles an update left unfinished: once the new program has reported
// that it started, the old files are removed; before that, the old program file and airport table
// are put back and the old program runs in place of the new one. Each step can be cut short and run
// again.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace nalvor {

// How long the old program waits for the new one to say that it is alive.
inline constexpr int kNewProgramStartWaitMs = 60000;

// The argument by which a program started by an update learns the file it creates once started.
inline const QString kReportStartedArgument = QStringLiteral("--report-started=");

// The places of one update of a program file.
class UpdatePlacesOnDisk
{
public:
    explicit UpdatePlacesOnDisk(QString programFile);

    const QString& programFile() const { return m_program; }
    QString previousProgram() const { return m_program + QStringLiteral(".previous"); }
    QString folder() const;                             // ".<program>-update" beside the program
    QString journal() const;                            // in the folder
    QString stagedProgram() const;                      // in the folder
    QString report() const;                             // in the folder: the new program's "started" report
    static QString keptTable(const QString& tableFile); // the very table file replaced, kept aside

private:
    QString m_program;
};

// The journal of an update: which airport table file (if any) the update replaces. Written whole
// or not at all.
struct UpdateJournal
{
    QString tableFile; // empty when the update leaves the airport table alone

    // Writes the journal durably (a temporary file, flushed, renamed, the folder flushed). False
    // when it cannot be written.
    bool write(const QString& path) const;
    // The journal at path; nullopt when there is none or it cannot be read.
    static std::optional<UpdateJournal> read(const QString& path);
};

class UpdateRestart
{
public:
    // programFile has been replaced; its old file is programFile + ".previous". tableFile: the
    // airport table the update replaces (empty: none).
    UpdateRestart(QString programFile, QString tableFile);

    static QString previousFile(const QString& programFile)
    {
        return UpdatePlacesOnDisk(programFile).previousProgram();
    }

    // Keeps the airport table file about to be replaced: the very file, under another name in its
    // folder. Throws UpdateError when it cannot be kept.
    void keepTable();

    // Starts the new program and waits for its report: up to waitMs for it to say it is alive, then
    // until it reports its start or ends. Whether it started; when it did not, the old files are back
    // (or the pilot is told where the old program is) and the old program was started again.
    bool run(int waitMs = kNewProgramStartWaitMs);

private:
    // Why the new program did not start; empty when it reported.
    QString startNewProgram(int waitMs);

    UpdatePlacesOnDisk m_places;
    QString m_table;
};

// The file a program started by an update creates once its main window is shown; empty when the
// arguments name none.
QString startReportFile(const QStringList& arguments);
// The file such a program creates at its start, before any message: the report's name + ".alive".
QString aliveReportFile(const QString& report);

// Creates the report file path, new: never a file that exists already or through a link. Flushed to
// the disk with its folder. False when it was not created.
bool createReportFile(const QString& path);

// Settles an update of programFile that a kill or a power cut left unfinished, at the start of the
// program, before anything else is read (the caller holds the single-instance lock). Leaves a new
// program that reported its start, and the program being started by a waiting update, alone. When
// the old program file had to be put back, the program is started again in place of this one
// (releasing runs first); the exit status is returned only when that failed.
std::optional<int> settleUnfinishedUpdate(const QString& programFile, const QStringList& arguments,
                                          const std::function<void()>& releasing = {});

// Puts back what an unfinished update of programFile replaced, after the new program did not start;
// what could not be put back, or empty. programPutBack tells whether the old program file had to be
// renamed back over the new one.
QString undoUpdate(const QString& programFile, bool* programPutBack = nullptr);

// For tests: the process ends at once (SIGKILL) at the update step named by the environment variable
// NALVOR_TEST_UPDATE_KILL_AT, as a kill or a power cut at that instant would end it.
void updateStep(const char* step);

} // namespace nalvor
