// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PowerCut.h"
#include "support/SyncPointVfs.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "db/Statement.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace nalvor::test {

namespace {

QStringList folderEntries(const QString& folder)
{
    // Hidden and system files are listed too, so journals and dot files are copied and removed
    // with the rest.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

PowerCut::PowerCut(const QString& folder, const QStringList& tables) : m_folder(folder), m_tables(tables)
{
    // Every sync point reported while recording is copied to the next numbered snapshot; those
    // raised while the folder is being opened or checked outside record are not counted.
    installSyncPointVfs(
        [this] {
            if (m_recording)
                copyFolder(snapshot(++m_points));
        },
        Syncs::Skipped);
    // Snapshot 0 is the state before the write that check compares against.
    copyFolder(snapshot(0));
}

PowerCut::~PowerCut()
{
    uninstallSyncPointVfs();
}

QString PowerCut::snapshot(int point) const
{
    // Each snapshot is a subfolder of the temporary copies folder, named by its number: point 3 is
    // "<copies>/3".
    return m_copies.filePath(QString::number(point));
}

void PowerCut::record(const std::function<void()>& write)
{
    // The flag is cleared on both the normal and the exceptional way out, so a write that throws
    // stops recording before the exception goes on.
    m_recording = true;
    try {
        write();
    } catch (...) {
        m_recording = false;
        throw;
    }
    m_recording = false;
}

void PowerCut::copyFolder(const QString& to) const
{
    // The target folder is created first; each file that fails to copy is reported by name without
    // stopping the loop.
    QDir().mkpath(to);
    for (const QString& name : folderEntries(m_folder))
        EXPECT_TRUE(QFile::copy(QDir(m_folder).filePath(name), QDir(to).filePath(name)))
            << name.toStdString();
}

void PowerCut::restore(const QString& from) const
{
    // Every file is removed first, as QFile::copy does not overwrite, and so files the snapshot
    // lacks, such as a journal, are gone afterwards.
    for (const QString& name : folderEntries(m_folder))
        QFile::remove(QDir(m_folder).filePath(name));
    for (const QString& name : folderEntries(from))
        QFile::copy(QDir(from).filePath(name), QDir(m_folder).filePath(name));
}

// Opens the folder with a fresh Database and names each table as both schema and table; per table
// the text is SQLite's integrity_check result followed by one line per row in record-id order,
// each value ended by '|'.
PowerCut::Contents PowerCut::contents() const
{
    Contents result;
    db::Database db;
    db.open(m_folder, m_tables);
    for (const QString& table : m_tables) {
        const QString schema = db::quoteName(table);
        QString text = db.scalar(QStringLiteral("PRAGMA %1.integrity_check").arg(schema)).toString();
        db::Statement st = db.prepare(QStringLiteral("SELECT * FROM %1.%1 ORDER BY %2")
                                          .arg(schema, QLatin1String(db::kRecordIdColumn)));
        while (st.step()) {
            text += u'\n';
            for (int i = 0; i < st.columnCount(); ++i)
                text += st.text(i) + u'|';
        }
        result[table] = text;
    }
    return result;
}

QStringList PowerCut::check()
{
    const QString after = m_copies.filePath(QStringLiteral("after"));
    // The after state is saved before any restore replaces the folder, so it can be put back at
    // the end.
    copyFolder(after);
    const Contents afterState = contents();
    restore(snapshot(0));
    const Contents beforeState = contents();
    // Equal states would make every point pass, so a write that changes nothing is reported as a
    // failure.
    EXPECT_NE(beforeState, afterState) << "the write changed nothing";

    QStringList mixed;
    for (int point = 1; point <= m_points; ++point) {
        restore(snapshot(point));
        Contents state;
        // A snapshot that fails to open is reported with the exception's text and counts as mixed.
        try {
            state = contents();
        } catch (const std::exception& e) {
            mixed << QStringLiteral("point %1: the folder does not open: %2")
                         .arg(point)
                         .arg(QString::fromUtf8(e.what()));
            continue;
        }
        // A point that is wholly before or wholly after the write is fine even when it differs
        // from both on disk.
        if (state == beforeState || state == afterState)
            continue;
        QStringList parts;
        for (const QString& table : m_tables) {
            const QString& text = state[table];
            parts << table + (text == beforeState.at(table)  ? QStringLiteral(" before")
                              : text == afterState.at(table) ? QStringLiteral(" after")
                                                             : QStringLiteral(" neither"));
        }
        // For example "point 2 of 5: FLIGHTS after, PLANES before".
        mixed << QStringLiteral("point %1 of %2: %3")
                     .arg(point)
                     .arg(m_points)
                     .arg(parts.join(QStringLiteral(", ")));
    }
    // Puts back the copy taken before the loop, so the folder ends as after the write.
    restore(after);
    return mixed;
}

} // namespace nalvor::test
