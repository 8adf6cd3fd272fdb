// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/Database.h"

#include "core/DiskSync.h"
#include "core/ScopeGuard.h"
#include "db/Collation.h"
#include "db/DbError.h"
#include "db/TableFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUrl>

#include <sqlite3.h>

namespace nalvor::db {

namespace {

void runSql(sqlite3* db, const QString& sql)
{
    Statement st(db, sql);
    st.execute();
}

QString attachUri(const QString& path, Access access)
{
    QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    uri += access == Access::ReadOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw");
    return uri;
}

DbError notOpen()
{
    return DbError(DbError::Kind::General, QStringLiteral("The database is not open."));
}

constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;

// The journal of a replace of table files: one live file name per line.
const QString kReplaceJournal = QStringLiteral("nalvor-replace.journal");
const QString kStagedSuffix = QStringLiteral(".swap");

DbError fileError(const QString& what, const QString& path)
{
    return DbError(DbError::Kind::General,
                   QStringLiteral("%1 %2.").arg(what, QDir::toNativeSeparators(path)));
}

void copyDurably(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw fileError(QStringLiteral("The file cannot be copied to"), to);
    QFile::setPermissions(to, kPrivateFile);
    if (!syncPath(to))
        throw fileError(QStringLiteral("The file cannot be written to the disk:"), to);
}

QStringList readJournal(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString name = QFile::decodeName(line.trimmed());
        // Only plain names of this folder: a journal never sends a rename elsewhere.
        if (!name.isEmpty() && !name.contains(u'/') && name != QLatin1String("..") &&
            name != QLatin1String("."))
            names << name;
    }
    return names;
}

// Moves each staged file over its live file; a file already moved has no staged file left, so this
// can run again after an interruption.
void rollForward(const QDir& dir, const QStringList& liveNames, const std::function<void(int)>& afterStep)
{
    for (int i = 0; i < liveNames.size(); ++i) {
        const QString live = dir.filePath(liveNames[i]);
        const QString staged = live + kStagedSuffix;
        if (QFile::exists(staged) && !renameOver(staged, live))
            throw fileError(QStringLiteral("The table file cannot be replaced:"), live);
        if (afterStep)
            afterStep(i);
    }
    syncPath(dir.path(), true);
}

// Runs a first read of a table file; an error other than the file being held names the file, so
// the pilot learns which file of the folder is not a table file.
void readingFile(const QString& path, const std::function<void()>& read)
{
    try {
        read();
    } catch (const DbError& e) {
        if (e.kind() == DbError::Kind::InUse)
            throw;
        throw DbError(e.kind(), QStringLiteral("The table file %1 cannot be read: %2")
                                    .arg(QDir::toNativeSeparators(path), e.text()));
    }
}

// The session files of connections: the main database of each (see the header) and the
// super-journals SQLite writes beside it.
const QString kSessionPrefix = QStringLiteral(".nalvor-session-");
const QString kSuperJournalMark = QStringLiteral("-mj");
const QString kJournalSuffix = QStringLiteral("-journal");

QString newSessionName()
{
    return kSessionPrefix + QStringLiteral("%1-%2")
                                .arg(QCoreApplication::applicationPid())
                                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// Whether a connection, of this process or another, holds the session file: it keeps an exclusive
// lock on it while open.
bool sessionInUse(const QString& path)
{
    sqlite3* raw = nullptr;
    const QByteArray native = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(native.constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    if (rc != SQLITE_OK)
        return true; // not ours to judge
    sqlite3_busy_timeout(raw, 0);
    if (sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return true;
    sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

// A super-journal names the journals of its commit. While one of them is left, SQLite still reads
// the super-journal to decide whether that file rolls back; once none is, nothing reads it again.
bool superJournalNeeded(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray data = file.readAll();
    for (const QByteArray& child : data.split('\0')) {
        if (!child.isEmpty() && QFile::exists(QFile::decodeName(child)))
            return true;
    }
    return false;
}

} // namespace

Database::Database() = default;

Database::~Database()
{
    close();
}

QString Database::findTableFile(const QString& folder, const QString& table)
{
    return findFile(folder, table + tableFileExtension());
}

QString Database::findFile(const QString& folder, const QString& wanted)
{
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    // An exact match wins over a case-insensitive one, so the result does not depend on listing order.
    if (entries.contains(wanted))
        return dir.filePath(wanted);
    for (const QString& entry : entries) {
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

void refuseQuotedStrings(sqlite3* db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
}

// The program touches the database from its one thread only, so the connection needs no mutex.
void Database::open(const QString& folder, const QStringList& tables, Access access, ExpectedSchema expected)
{
    close();
    if (access == Access::Exclusive)
        recoverReplace(folder);
    m_folder = folder;
    m_access = access;
    openMain();
    m_expected = std::move(expected);
    auto closeAgain = qScopeGuard([this] { close(); });
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 0);
    refuseQuotedStrings(m_db);
    registerCollations(m_db);
    m_rowWrites.clear();
    sqlite3_update_hook(
        m_db,
        [](void* self, int, const char* schema, const char*, sqlite3_int64) {
            ++static_cast<Database*>(self)->m_rowWrites[QByteArray(schema)];
        },
        this);
    attachTables(tables);
    closeAgain.dismiss();
    // After the attach, which rolled back what a killed commit left in the table files.
    if (access != Access::ReadOnly)
        removeStaleSessionFiles(folder);
}

void Database::openMain()
{
    const auto openAt = [this](const QByteArray& path) {
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(
            path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            DbError error = DbError::fromSqlite(db, rc, QStringLiteral("opening the database"));
            sqlite3_close(db);
            throw error;
        }
        m_db = db;
    };
    if (m_access != Access::ReadOnly) {
        const QString path = QDir(m_folder).filePath(newSessionName());
        try {
            openAt(QFile::encodeName(path));
            m_sessionFile = path;
            // Held for the connection's life: the lock tells other processes the file is in use.
            runSql(m_db, QStringLiteral("PRAGMA main.journal_mode=DELETE"));
            runSql(m_db, QStringLiteral("PRAGMA main.locking_mode=EXCLUSIVE"));
            runSql(m_db, QStringLiteral("BEGIN EXCLUSIVE"));
            runSql(m_db, QStringLiteral("COMMIT"));
            return;
        } catch (const DbError&) {
            // A folder that takes no new file: a private temporary database serves, since no
            // table file there can be written either (its journal would not be created).
            close();
        }
    }
    openAt(QByteArray());
}

void Database::close()
{
    if (!m_db)
        return;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_attached.clear();
    m_info.clear();
    if (!m_sessionFile.isEmpty())
        QFile::remove(m_sessionFile);
    m_sessionFile.clear();
}

void Database::removeStaleSessionFiles(const QString& folder)
{
    const QDir dir(folder);
    const QStringList entries =
        dir.entryList({kSessionPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden, QDir::Name);
    const auto sessionOf = [](const QString& name) {
        const qsizetype mark = name.indexOf(kSuperJournalMark);
        if (mark >= 0)
            return name.left(mark);
        return name.endsWith(kJournalSuffix) ? name.chopped(kJournalSuffix.size()) : name;
    };
    QStringList stale;
    for (const QString& name : entries) {
        if (sessionOf(name) == name && !sessionInUse(dir.filePath(name)) && QFile::remove(dir.filePath(name)))
            stale << name;
    }
    for (const QString& name : entries) {
        const QString session = sessionOf(name);
        if (session == name || (entries.contains(session) && !stale.contains(session)))
            continue; // the session's own file, or one of a live session
        // A super-journal is read while a journal it names is left: only then it decides whether that
        // table file rolls back. The session's own journal holds nothing of a table.
        if (!name.contains(kSuperJournalMark) || !superJournalNeeded(dir.filePath(name)))
            QFile::remove(dir.filePath(name));
    }
}

quint64 Database::rowWrites(const QString& schema) const
{
    const auto it = m_rowWrites.find(schema.toUtf8());
    return it == m_rowWrites.end() ? 0 : it->second;
}

void Database::requireOpen() const
{
    if (!m_db)
        throw notOpen();
}

void Database::attach(const QString& table)
{
    attachTables({table});
}

// The files are held in one transaction once all are attached: taking each file's lock as it is
// attached would commit a transaction over every file attached so far, each time, and a commit over
// several files writes and syncs a super-journal even when nothing changed.
void Database::attachTables(const QStringList& tables)
{
    requireOpen();
    QStringList attached;
    auto detachAgain = undoOnFailure([&] {
        for (const QString& table : attached)
            detach(table);
    });
    for (const QString& table : tables) {
        if (isAttached(table))
            continue;
        attachUnheld(table);
        attached << table;
    }
    if (m_access == Access::Exclusive && !attached.isEmpty()) {
        holdExclusively();
        for (const QString& table : attached)
            removeSpentJournal(table);
    }
    detachAgain.dismiss();
}

// A connection that holds a file in exclusive locking mode keeps its journal after a commit, emptied
// or with a zeroed header, and removes it only when it lets go of the file; a process stopped while
// it held the file leaves the journal behind. Once this connection holds the file, SQLite has rolled
// back a journal that was hot (one whose header is not zero); what is left belongs to no one, unless
// this connection's own pager has it open.
void Database::removeSpentJournal(const QString& table)
{
    const QByteArray schema = schemaName(table).toUtf8();
    const char* file = sqlite3_db_filename(m_db, schema.constData());
    if (!file || !*file)
        return;
    const QString journal = QFile::decodeName(file) + kJournalSuffix;
    const QFileInfo info(journal);
    if (!info.isFile() || info.isSymLink())
        return;
    sqlite3_file* open = nullptr;
    if (sqlite3_file_control(m_db, schema.constData(), SQLITE_FCNTL_JOURNAL_POINTER, &open) != SQLITE_OK ||
        !open || open->pMethods)
        return;
    QFile bytes(journal);
    if (!bytes.open(QIODevice::ReadOnly))
        return;
    const QByteArray first = bytes.read(1);
    bytes.close();
    if (first.isEmpty() || first[0] == '\0')
        QFile::remove(journal);
}

void Database::attachUnheld(const QString& table)
{
    const QString path = findTableFile(m_folder, table);
    if (path.isEmpty()) {
        throw DbError(DbError::Kind::TableFileMissing,
                      QStringLiteral("The table file %1 is missing from the data folder %2.")
                          .arg(table + tableFileExtension(), QDir::toNativeSeparators(m_folder)));
    }
    const QString schema = quoteName(table);
    readingFile(path, [&] {
        Statement st(m_db, QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(schema));
        st.bind(1, attachUri(path, m_access));
        st.execute();
    });
    m_attached << table;
    auto detachAgain = undoOnFailure([&] { detach(table); });
    // Reading the schema proves the file is a database at all.
    readingFile(path, [&] { scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(schema)); });
    // Before the journal mode and the exclusive transaction, which may write to the file.
    requireSchema(table, path);
    if (m_access != Access::ReadOnly)
        runSql(m_db, QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(schema));
    if (m_access == Access::Exclusive)
        runSql(m_db, QStringLiteral("PRAGMA %1.locking_mode=EXCLUSIVE").arg(schema));
    detachAgain.dismiss();
}

void Database::requireSchema(const QString& table, const QString& path)
{
    const ExpectedTable expected = m_expected ? m_expected(table) : ExpectedTable();
    if (!expected.def)
        return;
    const IndexCheck indexes = expected.indexesMayDiffer ? IndexCheck::Skipped : IndexCheck::Exact;
    if (const QString problem =
            tableSchemaProblem(m_db, table, *expected.def, QDir::toNativeSeparators(path), indexes);
        !problem.isEmpty())
        throw DbError(DbError::Kind::General, problem);
}

// In exclusive locking mode SQLite keeps the strongest lock it has taken until the connection
// lets go of the file; an exclusive transaction takes that lock now rather than at the first write.
void Database::holdExclusively()
{
    runSql(m_db, QStringLiteral("BEGIN EXCLUSIVE"));
    runSql(m_db, QStringLiteral("COMMIT"));
}

void Database::detach(const QString& table)
{
    requireOpen();
    const QString schema = schemaName(table);
    Statement st(m_db, QStringLiteral("DETACH DATABASE %1").arg(quoteName(schema)));
    st.execute();
    m_attached.removeAll(schema);
    m_info.erase(schema.toUpper());
}

void Database::dropCachedPages()
{
    if (m_db)
        sqlite3_db_release_memory(m_db);
}

bool Database::isAttached(const QString& table) const
{
    for (const QString& s : m_attached) {
        if (s.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList Database::attachedTables() const
{
    return m_attached;
}

QString Database::schemaName(const QString& table) const
{
    for (const QString& s : m_attached) {
        if (s.compare(table, Qt::CaseInsensitive) == 0)
            return s;
    }
    throw DbError(DbError::Kind::NoSuchTable, QStringLiteral("The table %1 is not open.").arg(table));
}

QString Database::filePath(const QString& table) const
{
    requireOpen();
    const QByteArray schema = schemaName(table).toUtf8();
    const char* name = sqlite3_db_filename(m_db, schema.constData());
    return name ? QString::fromUtf8(name) : QString();
}

Statement Database::prepare(const QString& sql) const
{
    requireOpen();
    return Statement(m_db, sql);
}

int Database::execute(const QString& sql, const QVariantMap& params)
{
    Statement st = prepare(sql);
    st.bindAll(params);
    return st.execute();
}

QVariant Database::scalar(const QString& sql, const QVariantMap& params)
{
    Statement st = prepare(sql);
    st.bindAll(params);
    return st.step() ? st.value(0) : QVariant();
}

bool Database::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

void Database::copyTableFile(const QString& table, const QString& path)
{
    requireOpen();
    const QByteArray schema = schemaName(table).toUtf8();
    const QString tempPath = path + QStringLiteral(".tmp");
    QFile::remove(tempPath);
    {
        // Made private before any data is in it.
        QFile file(tempPath);
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kPrivateFile))
            throw fileError(QStringLiteral("The copy of a table cannot be written:"), path);
    }
    sqlite3* raw = nullptr;
    const QByteArray native = QFile::encodeName(tempPath);
    int rc = sqlite3_open_v2(native.constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> copy(raw, sqlite3_close);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(raw, "main", m_db, schema.constData());
        if (!backup) {
            rc = sqlite3_errcode(raw);
        } else {
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE)
                rc = finished;
        }
    }
    if (rc != SQLITE_OK) {
        DbError error = DbError::fromSqlite(raw, rc, QStringLiteral("copying the table %1").arg(table));
        copy.reset();
        QFile::remove(tempPath);
        throw error;
    }
    copy.reset();
    if (!syncPath(tempPath) || !renameOver(tempPath, path)) {
        QFile::remove(tempPath);
        throw fileError(QStringLiteral("The copy of a table cannot be written:"), path);
    }
}

void Database::replaceTableFiles(const std::vector<std::pair<QString, QString>>& replacements,
                                 const std::function<void(int step)>& afterStep)
{
    requireOpen();
    const QDir dir(m_folder);
    QStringList tables;
    QStringList liveNames;
    for (const auto& [table, source] : replacements) {
        tables << schemaName(table);
        liveNames << QFileInfo(filePath(table)).fileName();
    }
    // Staging: nothing live has changed until the journal exists.
    auto removeStaged = qScopeGuard([&] {
        for (const QString& name : liveNames)
            QFile::remove(dir.filePath(name) + kStagedSuffix);
    });
    for (int i = 0; i < liveNames.size(); ++i)
        copyDurably(replacements[size_t(i)].second, dir.filePath(liveNames[i]) + kStagedSuffix);
    removeStaged.dismiss();
    {
        QSaveFile journal(dir.filePath(kReplaceJournal));
        if (!journal.open(QIODevice::WriteOnly))
            throw fileError(QStringLiteral("The table files cannot be replaced in"), m_folder);
        for (const QString& name : liveNames)
            journal.write(QFile::encodeName(name) + '\n');
        if (!journal.commit())
            throw fileError(QStringLiteral("The table files cannot be replaced in"), m_folder);
        syncPath(m_folder, true);
    }
    if (afterStep)
        afterStep(-1);

    for (const QString& table : tables)
        detach(table);
    std::exception_ptr failure;
    try {
        rollForward(dir, liveNames, afterStep);
        QFile::remove(dir.filePath(kReplaceJournal));
        syncPath(m_folder, true);
    } catch (...) {
        // The journal stays: the next open finishes the swap.
        failure = std::current_exception();
    }
    forgetTableInfo();
    attachTables(tables);
    if (failure)
        std::rethrow_exception(failure);
}

bool Database::recoverReplace(const QString& folder)
{
    const QDir dir(folder);
    const QString journal = dir.filePath(kReplaceJournal);
    if (QFile::exists(journal)) {
        rollForward(dir, readJournal(journal), {});
        QFile::remove(journal);
        syncPath(folder, true);
        return true;
    }
    // A swap that never committed: its staged files are dropped.
    for (const QString& staged : dir.entryList({QStringLiteral("*") + kStagedSuffix}, QDir::Files))
        QFile::remove(dir.filePath(staged));
    return false;
}

const TableInfo& Database::tableInfo(const QString& table)
{
    requireOpen();
    const QString key = table.toUpper();
    if (auto it = m_info.find(key); it != m_info.end())
        return *it->second;

    const QString schema = schemaName(table);
    std::optional<TableDef> def = readTableDef(m_db, schema, table);
    if (!def)
        throw DbError(DbError::Kind::NoSuchTable,
                      QStringLiteral("The file of table %1 does not hold that table.").arg(table));
    auto owned = std::make_unique<TableInfo>(TableInfo{std::move(*def), schema});
    return *m_info.emplace(key, std::move(owned)).first->second;
}

std::optional<TableDef> readTableDef(sqlite3* db, const QString& schema, const QString& table)
{
    const QString qschema = quoteName(schema);
    TableDef def;
    {
        Statement st(db,
                     QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name = ?1 "
                                    "COLLATE NOCASE")
                         .arg(qschema));
        st.bind(1, table);
        if (!st.step())
            return std::nullopt;
        def.name = st.text(0);
    }
    {
        Statement st(db, QStringLiteral("PRAGMA %1.table_info(%2)").arg(qschema, quoteName(def.name)));
        while (st.step()) {
            const QString name = st.text(1);
            if (name.compare(QLatin1String(kRecordIdColumn), Qt::CaseInsensitive) == 0 && st.integer(5) != 0)
                continue;
            def.fields.push_back(fieldFromDeclaredType(name, st.text(2)));
        }
    }
    {
        Statement st(db, QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type = 'index' AND "
                                        "tbl_name = ?1 COLLATE NOCASE AND sql IS NOT NULL ORDER BY name")
                             .arg(qschema));
        st.bind(1, def.name);
        while (st.step()) {
            IndexDef index;
            index.name = st.text(0);
            const QString sql = st.text(1);
            const qsizetype where = sql.indexOf(QStringLiteral(" WHERE "), 0, Qt::CaseInsensitive);
            if (where >= 0)
                index.filter = sql.mid(where + 7).trimmed();
            def.indexes.push_back(index);
        }
    }
    for (auto& index : def.indexes) {
        Statement st(db, QStringLiteral("PRAGMA %1.index_info(%2)").arg(qschema, quoteName(index.name)));
        while (st.step())
            index.keyFields << st.text(2);
    }
    return def;
}

void Database::forgetTableInfo()
{
    m_info.clear();
}

Transaction::Transaction(Database& db) : Transaction(db.handle()) {}

Transaction::Transaction(sqlite3* connection) : m_conn(connection)
{
    if (!m_conn)
        throw notOpen();
    static quint64 counter = 0;
    m_name = QStringLiteral("nal_tx_%1").arg(++counter);
    m_outermost = sqlite3_get_autocommit(m_conn) != 0;
    runSql(m_conn, QStringLiteral("SAVEPOINT ") + m_name);
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        runSql(m_conn, QStringLiteral("ROLLBACK TO ") + m_name);
        runSql(m_conn, QStringLiteral("RELEASE ") + m_name);
        return;
    } catch (...) {
        // A savepoint of a damaged file may not roll back: the guard that began the transaction
        // then ends it whole, so the connection is never left inside it.
    }
    if (!m_outermost || sqlite3_get_autocommit(m_conn) != 0)
        return;
    try {
        runSql(m_conn, QStringLiteral("ROLLBACK"));
    } catch (...) {
        // Only fails when the connection is gone; nothing is left to undo then.
    }
}

void Transaction::commit()
{
    runSql(m_conn, QStringLiteral("RELEASE ") + m_name);
    m_done = true;
}

} // namespace nalvor::db
