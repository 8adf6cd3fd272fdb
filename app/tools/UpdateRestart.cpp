// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateRestart.h"

#include "UpdateControl.h"
#include "core/DiskSync.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "ui/Messages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The process's own environment, handed to posix_spawn so the new program runs with the same
// variables as the old one.
extern char** environ;

namespace nalvor {

namespace {

// read accepts a file only when its first line is exactly this text, so a stray or foreign file in
// the update folder is treated as no journal at all.
const QByteArray kJournalFirstLine = QByteArrayLiteral("nalvor-update-journal 1");

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The folder that holds path. It is given to syncPath after each rename or removal in it, so that
// the change of name is put on the disk as well.
QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// Whether two names are links to one file (a rename of one over the other would do nothing).
bool sameFile(const QString& a, const QString& b)
{
    // lstat does not follow links, and both names must exist. Only the same device and inode count
    // as one file: a kept table stays the same inode as the table until a new file is renamed over
    // the table.
    struct stat sa
    {
    }, sb{};
    return ::lstat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::lstat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool existsAsName(const QString& path)
{
    // lstat rather than stat, so a link whose target is gone still counts as an existing name that
    // can be renamed or removed.
    struct stat s
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &s) == 0;
}

// The argv of a program: its file, then the arguments.
std::vector<QByteArray> argvTexts(const QString& program, const QStringList& arguments)
{
    // Each text is encoded with QFile::encodeName, so the bytes match the file names the system
    // sees.
    std::vector<QByteArray> texts{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        texts.push_back(QFile::encodeName(argument));
    return texts;
}

std::vector<char*> argvOf(std::vector<QByteArray>& texts)
{
    // The pointers point into texts, so texts must live, unchanged, as long as argv is used. The
    // closing null is the end mark that execv and posix_spawn need.
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    return argv;
}

// Starts program as a child of this process, so that its end is seen, in a session of its own as a
// detached program is. 0 when it could not be started, with why in problem.
pid_t spawnChild(const QString& program, const QStringList& arguments, QString& problem)
{
    // posix_spawn does not search PATH, so program must be a path to the file. SIGPIPE is reset to
    // its default in the child, so an ignored SIGPIPE in this process is not passed on.
    // posix_spawn returns its error number itself rather than setting errno.
    std::vector<QByteArray> texts = argvTexts(program, arguments);
    std::vector<char*> argv = argvOf(texts);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        problem = QString::fromLocal8Bit(std::strerror(error));
        return 0;
    }
    return pid;
}

QString endText(int status, bool alive)
{
    // A child that was not ended by a signal is reported by its exit status. For exit status 3
    // with no .alive file the text is "it ended at once with status 3".
    if (WIFSIGNALED(status))
        return QStringLiteral("it was ended by signal %1").arg(WTERMSIG(status));
    return (alive ? QStringLiteral("it ended with status %1")
                  : QStringLiteral("it ended at once with status %1"))
        .arg(WEXITSTATUS(status));
}

// Removes the update's folder: its journal first, so a folder cut short in its removal is known for
// a leftover.
void removeUpdateFolder(const UpdatePlacesOnDisk& places)
{
    // The journal is removed and flushed before the rest of the folder. If the removal is cut
    // short, the next start finds a folder with no journal and just removes it.
    if (!QFileInfo(places.folder()).isDir())
        return;
    QFile::remove(places.journal());
    syncPath(places.folder(), true);
    QDir(places.folder()).removeRecursively();
    syncPath(folderOf(places.programFile()), true);
}

// Removes the old files of an update whose new program reported its start; the journal goes last,
// so a removal cut short is finished at the next start.
void removeLeftovers(const UpdatePlacesOnDisk& places, const UpdateJournal& journal)
{
    // The order is the old program, then the kept table, then the folder with its journal. While
    // the journal exists, a start that finds the report calls this again. Removing a file that is
    // already gone just fails and changes nothing.
    QFile::remove(places.previousProgram());
    syncPath(folderOf(places.programFile()), true);
    if (!journal.tableFile.isEmpty()) {
        QFile::remove(UpdatePlacesOnDisk::keptTable(journal.tableFile));
        syncPath(folderOf(journal.tableFile), true);
    }
    removeUpdateFolder(places);
}

} // namespace

UpdatePlacesOnDisk::UpdatePlacesOnDisk(QString programFile) : m_program(std::move(programFile)) {}

QString UpdatePlacesOnDisk::folder() const
{
    const QFileInfo program(m_program);
    // For the program /a/b/prog the folder is /a/b/.prog-update.
    return program.absolutePath() + QStringLiteral("/.") + program.fileName() + QStringLiteral("-update");
}

QString UpdatePlacesOnDisk::journal() const
{
    return folder() + QStringLiteral("/journal");
}

QString UpdatePlacesOnDisk::stagedProgram() const
{
    return folder() + QStringLiteral("/program");
}

QString UpdatePlacesOnDisk::report() const
{
    return folder() + QStringLiteral("/started");
}

QString UpdatePlacesOnDisk::keptTable(const QString& tableFile)
{
    const QFileInfo table(tableFile);
    // For /d/airports.db the kept name is /d/.airports.db.previous. It is in the same folder, so
    // putting it back is a rename within one file system.
    return table.absolutePath() + QStringLiteral("/.") + table.fileName() + QStringLiteral(".previous");
}

bool UpdateJournal::write(const QString& path) const
{
    // The journal is written in full to a temporary file beside it, then renamed over path. A
    // reader therefore finds the old journal, the whole new one, or none, but never a partial one.
    // If any step fails, the temporary file is removed.
    const QString temporary = path + QStringLiteral(".new");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // With no table the line is "table " and nothing more, and read gives back an empty tableFile.
    const QByteArray text = kJournalFirstLine + "\ntable " + QFile::encodeName(tableFile) + '\n';
    const bool written = file.write(text) == text.size() && file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    if (!written || !renameOver(temporary, path)) {
        QFile::remove(temporary);
        return false;
    }
    return syncPath(folderOf(path), true);
}

std::optional<UpdateJournal> UpdateJournal::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // lines.value(0) is empty when the file is empty, so an empty file is refused. When several
    // "table " lines are present, the last one counts, and mid(6) skips the six characters of
    // "table ".
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.value(0) != kJournalFirstLine)
        return std::nullopt;
    UpdateJournal journal;
    for (const QByteArray& line : lines) {
        if (line.startsWith("table "))
            journal.tableFile = QFile::decodeName(line.mid(6));
    }
    // Only an absolute path names a table file: a journal never sends a rename elsewhere.
    if (!journal.tableFile.isEmpty() && !QDir::isAbsolutePath(journal.tableFile))
        return std::nullopt;
    return journal;
}

UpdateRestart::UpdateRestart(QString programFile, QString tableFile)
    : m_places(std::move(programFile)), m_table(std::move(tableFile))
{
}

void UpdateRestart::keepTable()
{
    // A second name for the file, not a copy: the file put back is the very file replaced.
    if (!addSecondName(m_table, UpdatePlacesOnDisk::keptTable(m_table)))
        throw UpdateError(QStringLiteral("The airport table %1 cannot be kept to put back: %2")
                              .arg(native(m_table), QString::fromLocal8Bit(std::strerror(errno))));
    updateStep("airport-table-kept");
}

QString UpdateRestart::startNewProgram(int waitMs)
{
    // Reports left by an earlier attempt are removed, and the removal flushed, before the start.
    // Otherwise an old "started" file would be taken as this program's report.
    const QString report = m_places.report();
    const QString alive = aliveReportFile(report);
    QDir().mkpath(m_places.folder());
    QFile::remove(report);
    QFile::remove(alive);
    syncPath(m_places.folder(), true);
    QString problem;
    const pid_t pid =
        spawnChild(m_places.programFile(), {QStringLiteral("1"), kReportStartedArgument + report}, problem);
    if (pid == 0)
        return QStringLiteral("it could not be started: ") + problem;
    updateStep("new-program-started");
    QElapsedTimer clock;
    clock.start();
    bool isAlive = false;
    // The loop polls every 20 ms. waitpid with WNOHANG returns 0 while the child runs and its pid
    // once it has ended and is reaped. It returns -1 with ECHILD when there is no such child. Any
    // other error simply polls again.
    for (;;) {
        QThread::msleep(20);
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid || (ended < 0 && errno == ECHILD)) {
            if (QFileInfo::exists(report)) // it reported, then ended as the pilot closed it
                return {};
            return ended == pid ? endText(status, QFileInfo::exists(alive))
                                : QStringLiteral("it ended at once");
        }
        if (QFileInfo::exists(report))
            return {};
        if (!isAlive && QFileInfo::exists(alive)) {
            // From now on it may wait for the pilot, who reads a start-up message: no limit.
            isAlive = true;
            updateStep("new-program-alive");
        }
        // The time limit holds only until .alive appears. The child is killed and then reaped with
        // a blocking waitpid. The seconds are rounded down: 60000 ms gives 60 and 1500 ms gives 1.
        if (!isAlive && clock.hasExpired(waitMs)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return QStringLiteral("it had not answered after %1 seconds and was stopped").arg(waitMs / 1000);
        }
    }
}

bool UpdateRestart::run(int waitMs)
{
    // When the program reported, the journal is rebuilt from m_table rather than read from disk,
    // and the leftovers are removed at once.
    const QString why = startNewProgram(waitMs);
    if (why.isEmpty()) {
        updateStep("new-program-reported");
        removeLeftovers(m_places, UpdateJournal{m_table});
        return true;
    }
    const QString program = m_places.programFile();
    // If the old files could not be put back, the old program is not started again, since the
    // program file may still be the new one.
    if (const QString notBack = undoUpdate(program); !notBack.isEmpty()) {
        ui::showError(QStringLiteral("The new version of Nalvor did not start (%1), and the previous version "
                                     "could not be restored: %2.")
                          .arg(why, notBack));
        return false;
    }
    ui::showWarning(QStringLiteral("The new version of Nalvor did not start (%1). The previous version "
                                   "was restored and is started again.")
                        .arg(why));
    // The restored old program is started with no arguments and is not waited for.
    if (!QProcess::startDetached(program, {}))
        ui::showError(QStringLiteral("The previous version of Nalvor could not be started again; start %1 "
                                     "yourself.")
                          .arg(native(program)));
    return false;
}

QString undoUpdate(const QString& programFile, bool* programPutBack)
{
    const UpdatePlacesOnDisk places(programFile);
    QStringList problems;
    bool putBack = false;
    const QString previous = places.previousProgram();
    // Three cases. The old name and the program may be one file, so there is nothing to undo and
    // the extra name is removed. Otherwise the old file is renamed over the new one. If that
    // rename fails, the problem is recorded.
    if (existsAsName(previous)) {
        if (sameFile(previous, programFile)) // cut short before the new program was renamed in
            QFile::remove(previous);
        else if (renameOver(previous, programFile))
            putBack = true;
        else
            problems << QStringLiteral("the previous program is kept as %1").arg(native(previous));
        syncPath(folderOf(programFile), true);
    }
    updateStep("old-program-back");
    const std::optional<UpdateJournal> journal = UpdateJournal::read(places.journal());
    // Only a journal that names a table, with a kept copy present, leads to putting the table
    // back. Without a journal the table is left as it is.
    if (journal && !journal->tableFile.isEmpty()) {
        const QString table = journal->tableFile;
        const QString kept = UpdatePlacesOnDisk::keptTable(table);
        if (existsAsName(kept)) {
            try {
                // A swap cut short is finished first, or it would put the new table back later.
                db::Database::recoverReplace(folderOf(table));
                if (sameFile(kept, table)) { // the table was not replaced
                    QFile::remove(kept);
                } else {
                    // The new table's rollback journal must not be played into the old file.
                    QFile::remove(table + QStringLiteral("-journal"));
                    if (!renameOver(kept, table))
                        problems
                            << QStringLiteral("the previous airport table is kept as %1").arg(native(kept));
                }
                syncPath(folderOf(table), true);
            } catch (const db::DbError& e) {
                problems << QStringLiteral("the previous airport table could not be put back: ") + e.text();
            }
        }
    }
    // When something could not be put back, the update folder and its journal stay, so the next
    // start tries again.
    if (problems.isEmpty())
        removeUpdateFolder(places);
    if (programPutBack)
        *programPutBack = putBack;
    return problems.join(QStringLiteral("; "));
}

std::optional<int> settleUnfinishedUpdate(const QString& programFile, const QStringList& arguments,
                                          const std::function<void()>& releasing)
{
    const UpdatePlacesOnDisk places(programFile);
    // With no update folder there is nothing to settle, which is the case at an ordinary start.
    if (!QFileInfo(places.folder()).isDir())
        return std::nullopt;
    // The program an update is starting, while the old one waits for its report.
    const QString report = startReportFile(arguments);
    if (!report.isEmpty() &&
        QFileInfo(report).absoluteFilePath() == QFileInfo(places.report()).absoluteFilePath())
        return std::nullopt;
    const std::optional<UpdateJournal> journal = UpdateJournal::read(places.journal());
    // The journal is written before anything is replaced, so a missing journal means nothing needs
    // undoing.
    if (!journal) { // cut short before anything was replaced
        removeUpdateFolder(places);
        return std::nullopt;
    }
    if (QFileInfo::exists(places.report())) {
        removeLeftovers(places, *journal);
        return std::nullopt;
    }
    bool putBack = false;
    if (const QString notBack = undoUpdate(programFile, &putBack); !notBack.isEmpty()) {
        ui::showError(QStringLiteral("An update of Nalvor was cut short before the new version had started, "
                                     "and the previous version could not be restored: %1.")
                          .arg(notBack));
        return std::nullopt;
    }
    // putBack is false when the program file was already the old one. The running program can then
    // go on as it is.
    if (!putBack)
        return std::nullopt;
    // This is the new program, which never reported its start: the old one runs in its place.
    if (releasing)
        releasing();
    // The old program is run with this process's arguments except the first, which is taken for
    // the program's name. execv replaces this process and keeps its pid, and it returns only on
    // failure, with errno set.
    std::vector<QByteArray> texts = argvTexts(programFile, arguments.mid(1));
    std::vector<char*> argv = argvOf(texts);
    ::execv(argv[0], argv.data());
    ui::showError(QStringLiteral("An update of Nalvor was cut short; the previous version was restored but "
                                 "could not be started (%1). Start %2 again.")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)), native(programFile)));
    return 1;
}

QString startReportFile(const QStringList& arguments)
{
    // The first matching argument wins: "--report-started=/x/started" gives "/x/started", and a
    // bare "--report-started=" gives an empty name.
    for (const QString& argument : arguments) {
        if (argument.startsWith(kReportStartedArgument))
            return argument.mid(kReportStartedArgument.size());
    }
    return {};
}

QString aliveReportFile(const QString& report)
{
    // An empty report gives an empty name, so no ".alive" file is created next to nothing.
    return report.isEmpty() ? QString() : report + QStringLiteral(".alive");
}

bool createReportFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    // Mode 0600. O_NOFOLLOW refuses a link as the last part of the name, and O_EXCL refuses a name
    // that exists. If the flush fails, the file stays but false is returned.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced && syncPath(folderOf(path), true);
}

void updateStep(const char* step)
{
    // Only an exact match of the step name kills the process; an unset or empty variable does
    // nothing. SIGKILL cannot be caught, so no cleanup runs after it.
    const QByteArray killAt = qgetenv("NALVOR_TEST_UPDATE_KILL_AT");
    if (!killAt.isEmpty() && killAt == step)
        ::raise(SIGKILL);
}

} // namespace nalvor
