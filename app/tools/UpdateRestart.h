// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The start of the program an update installed, run by the old program once it has closed its data.
//
// Only a new program that says it has started counts as started: it is started with the arguments
// "1" and --report-started=<file>, and creates that file once its main window is shown. Until then
// the old program file stays as <program>.previous, and a copy of the airport table the update
// replaced is kept. A new program that cannot be started, ends before it reports, or has not
// reported within the time limit (it is then stopped) has not started: the old program file and
// airport table are put back, the pilot is told, and the old program is started again.

#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

namespace nalvor {

namespace db {
class Database;
}

// How long the old program waits for the new one to report that its main window is shown.
inline constexpr int kNewProgramStartWaitMs = 60000;

// The argument by which a program started by an update learns the file it creates once started.
inline const QString kReportStartedArgument = QStringLiteral("--report-started=");

class UpdateRestart
{
public:
    // programFile has been replaced; its old file is programFile + ".previous".
    UpdateRestart(QString programFile, QString dataFolder);
    ~UpdateRestart();
    UpdateRestart(const UpdateRestart&) = delete;
    UpdateRestart& operator=(const UpdateRestart&) = delete;

    static QString previousFile(const QString& programFile);

    // Keeps a copy of live's table, about to be replaced, to put back if the new program does not
    // start. Throws DbError when the copy cannot be made.
    void keepTable(db::Database& live, const QString& table);

    // Starts the new program and waits up to waitMs for its report. Whether it started; when it did
    // not, the old files are back (or the pilot is told where the old program is) and the old
    // program was started again.
    bool run(int waitMs = kNewProgramStartWaitMs);

private:
    // Why the new program did not start; empty when it reported in time.
    QString startNewProgram(int waitMs);
    // Puts the old program file and airport table back; what could not be put back, or empty.
    QString putOldFilesBack();

    QString m_program;
    QString m_dataFolder;
    std::unique_ptr<QTemporaryDir> m_kept; // holds the copy of the table replaced, when one was
    QString m_keptTable;
};

// The file a program started by an update creates once its main window is shown; empty when the
// arguments name none.
QString startReportFile(const QStringList& arguments);

} // namespace nalvor
