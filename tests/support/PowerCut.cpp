// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PowerCut.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "db/Statement.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace nalvor::test {

namespace {

// The file layer: SQLite's own, with a call to `atSyncPoint` in place of each sync and before each
// delete.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_cutVfs;
std::function<void()> g_atSyncPoint;

struct CutFile
{
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* realOf(sqlite3_file* file)
{
    return reinterpret_cast<CutFile*>(file)->real;
}

void atSyncPoint()
{
    if (g_atSyncPoint)
        g_atSyncPoint();
}

int cutClose(sqlite3_file* f)
{
    return realOf(f)->pMethods->xClose(realOf(f));
}
int cutRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}
int cutWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset);
}
int cutTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
// The copies stand for the disk: nothing needs to reach the real one, and a test waits on no sync.
int cutSync(sqlite3_file*, int)
{
    atSyncPoint();
    return SQLITE_OK;
}
int cutFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int cutLock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int cutUnlock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int cutCheckReservedLock(sqlite3_file* f, int* out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int cutFileControl(sqlite3_file* f, int op, void* arg)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int cutSectorSize(sqlite3_file* f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int cutDeviceCharacteristics(sqlite3_file* f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}

// Version 1 of the methods: the connections use a rollback journal, never shared memory or
// memory-mapped reads.
const sqlite3_io_methods kCutMethods = {1,
                                        cutClose,
                                        cutRead,
                                        cutWrite,
                                        cutTruncate,
                                        cutSync,
                                        cutFileSize,
                                        cutLock,
                                        cutUnlock,
                                        cutCheckReservedLock,
                                        cutFileControl,
                                        cutSectorSize,
                                        cutDeviceCharacteristics,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};

int cutOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* cut = reinterpret_cast<CutFile*>(file);
    cut->real = reinterpret_cast<sqlite3_file*>(cut + 1);
    const int rc = g_real->xOpen(g_real, name, cut->real, flags, outFlags);
    cut->base.pMethods = cut->real->pMethods ? &kCutMethods : nullptr;
    return rc;
}

int cutDelete(sqlite3_vfs*, const char* name, int)
{
    atSyncPoint();
    return g_real->xDelete(g_real, name, 0);
}

int cutAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return g_real->xAccess(g_real, name, flags, out);
}

int cutFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return g_real->xFullPathname(g_real, name, size, out);
}

void installCutVfs()
{
    if (!g_real) {
        g_real = sqlite3_vfs_find(nullptr);
        g_cutVfs = *g_real;
        g_cutVfs.iVersion = 1;
        g_cutVfs.szOsFile = int(sizeof(CutFile)) + g_real->szOsFile;
        g_cutVfs.zName = "powercut";
        g_cutVfs.pNext = nullptr;
        g_cutVfs.xOpen = cutOpen;
        g_cutVfs.xDelete = cutDelete;
        g_cutVfs.xAccess = cutAccess;
        g_cutVfs.xFullPathname = cutFullPathname;
    }
    sqlite3_vfs_register(&g_cutVfs, 1);
}

void uninstallCutVfs()
{
    sqlite3_vfs_unregister(&g_cutVfs);
    sqlite3_vfs_register(g_real, 1);
}

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

PowerCut::PowerCut(const QString& folder, const QStringList& tables) : m_folder(folder), m_tables(tables)
{
    installCutVfs();
    copyFolder(snapshot(0));
}

PowerCut::~PowerCut()
{
    g_atSyncPoint = {};
    uninstallCutVfs();
}

QString PowerCut::snapshot(int point) const
{
    return m_copies.filePath(QString::number(point));
}

void PowerCut::record(const std::function<void()>& write)
{
    g_atSyncPoint = [this] { copyFolder(snapshot(++m_points)); };
    try {
        write();
    } catch (...) {
        g_atSyncPoint = {};
        throw;
    }
    g_atSyncPoint = {};
}

void PowerCut::copyFolder(const QString& to) const
{
    QDir().mkpath(to);
    for (const QString& name : folderEntries(m_folder))
        EXPECT_TRUE(QFile::copy(QDir(m_folder).filePath(name), QDir(to).filePath(name)))
            << name.toStdString();
}

void PowerCut::restore(const QString& from) const
{
    for (const QString& name : folderEntries(m_folder))
        QFile::remove(QDir(m_folder).filePath(name));
    for (const QString& name : folderEntries(from))
        QFile::copy(QDir(from).filePath(name), QDir(m_folder).filePath(name));
}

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
    copyFolder(after);
    const Contents afterState = contents();
    restore(snapshot(0));
    const Contents beforeState = contents();
    EXPECT_NE(beforeState, afterState) << "the write changed nothing";

    QStringList mixed;
    for (int point = 1; point <= m_points; ++point) {
        restore(snapshot(point));
        Contents state;
        try {
            state = contents();
        } catch (const std::exception& e) {
            mixed << QStringLiteral("point %1: the folder does not open: %2")
                         .arg(point)
                         .arg(QString::fromUtf8(e.what()));
            continue;
        }
        if (state == beforeState || state == afterState)
            continue;
        QStringList parts;
        for (const QString& table : m_tables) {
            const QString& text = state[table];
            parts << table + (text == beforeState.at(table)  ? QStringLiteral(" before")
                              : text == afterState.at(table) ? QStringLiteral(" after")
                                                             : QStringLiteral(" neither"));
        }
        mixed << QStringLiteral("point %1 of %2: %3")
                     .arg(point)
                     .arg(m_points)
                     .arg(parts.join(QStringLiteral(", ")));
    }
    restore(after);
    return mixed;
}

} // namespace nalvor::test
