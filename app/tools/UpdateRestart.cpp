// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateRestart.h"

#include "core/DiskSync.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "ui/Messages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace nalvor {

namespace {

const QString kKeptTableFile = QStringLiteral("kept.nx1");

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Starts program as a child of this process, so that its end is seen, in a session of its own as a
// detached program is. 0 when it could not be started, with why in problem.
pid_t spawnChild(const QString& program, const QStringList& arguments, QString& problem)
{
    std::vector<QByteArray> texts{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        texts.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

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

QString endText(int status)
{
    if (WIFSIGNALED(status))
        return QStringLiteral("it was ended by signal %1").arg(WTERMSIG(status));
    return QStringLiteral("it ended at once with status %1").arg(WEXITSTATUS(status));
}

} // namespace

UpdateRestart::UpdateRestart(QString programFile, QString dataFolder)
    : m_program(std::move(programFile)), m_dataFolder(std::move(dataFolder))
{
}

UpdateRestart::~UpdateRestart() = default;

QString UpdateRestart::previousFile(const QString& programFile)
{
    return programFile + QStringLiteral(".previous");
}

void UpdateRestart::keepTable(db::Database& live, const QString& table)
{
    auto folder = std::make_unique<QTemporaryDir>(
        QDir(QDir::tempPath()).filePath(QStringLiteral("nalvor-kept-XXXXXX")));
    if (!folder->isValid())
        throw db::DbError(
            db::DbError::Kind::General,
            QStringLiteral("No temporary folder could be made to keep the table %1 in.").arg(table));
    live.copyTableFile(table, folder->filePath(kKeptTableFile));
    m_kept = std::move(folder);
    m_keptTable = table;
}

QString UpdateRestart::startNewProgram(int waitMs)
{
    const QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("nalvor-start-XXXXXX")));
    if (!folder.isValid())
        return QStringLiteral("no temporary folder could be made for its report");
    const QString report = folder.filePath(QStringLiteral("started"));
    QString problem;
    const pid_t pid = spawnChild(m_program, {QStringLiteral("1"), kReportStartedArgument + report}, problem);
    if (pid == 0)
        return QStringLiteral("it could not be started: ") + problem;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (QFileInfo::exists(report))
            return {};
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid || (ended < 0 && errno == ECHILD)) {
            if (QFileInfo::exists(report)) // it reported, then ended as the pilot closed it
                return {};
            return ended == pid ? endText(status) : QStringLiteral("it ended at once");
        }
        if (clock.hasExpired(waitMs)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return QStringLiteral("it had not shown its main window after %1 seconds and was stopped")
                .arg(waitMs / 1000);
        }
        QThread::msleep(20);
    }
}

QString UpdateRestart::putOldFilesBack()
{
    QStringList problems;
    const QString previous = previousFile(m_program);
    if (std::rename(QFile::encodeName(previous).constData(), QFile::encodeName(m_program).constData()) != 0)
        problems << QStringLiteral("the previous program is kept as %1").arg(native(previous));
    else
        syncPath(QFileInfo(m_program).absolutePath(), true);
    if (m_kept) {
        try {
            db::Database data;
            data.open(m_dataFolder, {m_keptTable});
            data.replaceTableFiles({{m_keptTable, m_kept->filePath(kKeptTableFile)}});
        } catch (const db::DbError& e) {
            problems << QStringLiteral("the previous airport table could not be put back: ") + e.text();
        }
    }
    return problems.join(QStringLiteral("; "));
}

bool UpdateRestart::run(int waitMs)
{
    const QString why = startNewProgram(waitMs);
    if (why.isEmpty()) {
        QFile::remove(previousFile(m_program));
        m_kept.reset();
        return true;
    }
    if (const QString notBack = putOldFilesBack(); !notBack.isEmpty()) {
        ui::showError(QStringLiteral("The new version of Nalvor did not start (%1), and the previous version "
                                     "could not be restored: %2.")
                          .arg(why, notBack));
        return false;
    }
    ui::showWarning(QStringLiteral("The new version of Nalvor did not start (%1). The previous version "
                                   "was restored and is started again.")
                        .arg(why));
    if (!QProcess::startDetached(m_program, {}))
        ui::showError(QStringLiteral("The previous version of Nalvor could not be started again; start %1 "
                                     "yourself.")
                          .arg(native(m_program)));
    return false;
}

QString startReportFile(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument.startsWith(kReportStartedArgument))
            return argument.mid(kReportStartedArgument.size());
    }
    return {};
}

} // namespace nalvor
