// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The connection to a data folder. Each table is a file of its own in the folder (table name plus
// ".nx1", matched without regard to case); one SQLite connection attaches every table file under
// its table name, so SQL can join tables freely and a transaction can span several files.
//
// SQLite behaviours this class exists to tame, each handled here and nowhere else:
// - a missing file is never created: files are attached by URI with mode=rw (or ro);
// - locks are taken lazily, so an exclusive hold is forced at attach time (locking_mode=EXCLUSIVE
//   plus an exclusive transaction) and kept until the file is detached;
// - a transaction over several attached files is only atomic when the main database is a named
//   file and the journal is a rollback journal (journal_mode stays DELETE). SQLite then writes a
//   super-journal beside the main database and the commit point is that journal's removal, so the
//   main database is a session file in the data folder itself: in a temporary folder that a reboot
//   empties, the journals of the table files would all read as committed after a power cut, each
//   file keeping whatever part of the commit reached it. Session files of a killed process are
//   removed by the next open of the folder;
// - index names repeat across files, so statements about a table name its schema.

#include "db/Schema.h"
#include "db/Statement.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;

namespace nalvor::db {

enum class Access
{
    Exclusive, // the running program: no other process can read or write the files
    Shared,    // ordinary locking (tools, tests that inspect a folder)
    ReadOnly   // files from outside that are only read
};

// What a table file actually holds: its fields in physical order (the record id excluded) and its
// named indexes.
struct TableInfo
{
    TableDef def;
    QString schema; // the attached schema name
};

class Database
{
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    static QString tableFileExtension() { return QStringLiteral(".nx1"); }
    // The file of a table in a folder, matched without regard to case; empty when there is none.
    static QString findTableFile(const QString& folder, const QString& table);
    // Any file of a folder by name, matched the same way (an exact match wins).
    static QString findFile(const QString& folder, const QString& fileName);

    // What the file of a table must hold: its definition (null for a file taken as it is) and
    // whether its indexes may differ from the definition's. A file whose indexes alone differ is
    // attached only when they may: its caller rebuilds them before it reads the table by an index.
    struct ExpectedTable
    {
        // A definition alone asks for the whole of it, indexes included.
        ExpectedTable(const TableDef* definition = nullptr, bool indexesRebuilt = false) // NOLINT
            : def(definition), indexesMayDiffer(indexesRebuilt)
        {
        }
        const TableDef* def;
        bool indexesMayDiffer;
    };
    using ExpectedSchema = std::function<ExpectedTable(const QString& table)>;

    // Opens the connection and attaches the given tables. A missing table file throws
    // DbError(TableFileMissing) and leaves the database closed; so does a file another process holds
    // (DbError(InUse)). With expected, every table file attached by this connection must hold the
    // schema it is expected to, checked before anything is written to it (DbError(General)).
    void open(const QString& folder, const QStringList& tables, Access access = Access::Exclusive,
              ExpectedSchema expected = {});
    void close();
    bool isOpen() const { return m_db != nullptr; }
    const QString& folder() const { return m_folder; }
    Access access() const { return m_access; }

    void attach(const QString& table);
    void detach(const QString& table);
    bool isAttached(const QString& table) const;
    QStringList attachedTables() const;
    QString filePath(const QString& table) const; // of an attached table

    // Drops the pages the connection keeps of its files, so that the next read sees the files as
    // they are on disk: a file found damaged and then mended in place while it is held.
    void dropCachedPages();

    sqlite3* handle() const { return m_db; }
    Statement prepare(const QString& sql) const;
    int execute(const QString& sql, const QVariantMap& params = {}); // rows changed
    QVariant scalar(const QString& sql, const QVariantMap& params = {});
    bool inTransaction() const;
    // How many rows of an attached schema's tables were inserted, updated or deleted through this
    // connection since it opened (triggers and rolled-back writes included). A dataset that writes
    // one record compares it before and after, to know whether anything else in its table changed.
    quint64 rowWrites(const QString& schema) const;

    // Writes a copy of an attached table's file to path through SQLite's backup API, so the live
    // file stays held while it is read. The copy is made under a temporary name beside path and
    // renamed into place; it is readable by its owner only.
    void copyTableFile(const QString& table, const QString& path);

    // Replaces the files of attached tables by other files (table, replacement file): all are
    // replaced or none. The replacements are first copied beside the live files; a journal naming
    // the files then commits the swap, the tables are detached, each staged file is renamed over its
    // live file, the journal is removed and the tables are attached again. A swap cut short (the
    // process killed) is finished by recoverReplace when the folder is next opened; a stop before the
    // journal was written leaves the live files as they were. afterStep (for tests) is called with
    // -1 once the journal is written and with i after the i-th file was swapped.
    void replaceTableFiles(const std::vector<std::pair<QString, QString>>& replacements,
                           const std::function<void(int step)>& afterStep = {});

    // Removes the session files (and super-journals no table file needs any more) that connections
    // of processes no longer running left in folder; open() calls it. The files of a live connection
    // are left alone, whichever process holds them.
    static void removeStaleSessionFiles(const QString& folder);
    // The session file of this connection in the data folder; empty when it has none (read-only
    // access, or a folder that cannot take one: no write can be journaled there either).
    const QString& sessionFile() const { return m_sessionFile; }

    // Finishes a replace of table files in folder that was interrupted after its journal was written,
    // and removes staged files of one that was not; open() calls it for exclusive access. Returns
    // whether a swap was finished.
    static bool recoverReplace(const QString& folder);

    // The definition read from an attached table file (cached until the schema changes).
    const TableInfo& tableInfo(const QString& table);
    void forgetTableInfo(); // call after indexes were dropped or created

private:
    void requireOpen() const;
    // Opens the connection's main database: a new session file in the data folder where the folder
    // takes one, otherwise a private temporary database.
    void openMain();
    QString schemaName(const QString& table) const; // canonical attached name, throws when absent
    void holdExclusively();
    // Attaches the tables not attached yet, each checked against its expected schema, and in
    // exclusive access holds them all; on a failure none of them stays attached.
    void attachTables(const QStringList& tables);
    void attachUnheld(const QString& table);
    // Removes the journal a stopped process left beside the file of a table this connection holds
    // exclusively, once nothing in it is to be rolled back.
    void removeSpentJournal(const QString& table);
    // Throws when the attached file of table does not hold the schema it is expected to hold.
    void requireSchema(const QString& table, const QString& path);

    sqlite3* m_db = nullptr;
    QString m_folder;
    Access m_access = Access::Exclusive;
    QString m_sessionFile;
    ExpectedSchema m_expected;
    QStringList m_attached;                               // schema names as attached
    std::map<QString, std::unique_ptr<TableInfo>> m_info; // keyed by upper-case table name; stable addresses
    std::map<QByteArray, quint64> m_rowWrites;            // by schema name as SQLite reports it
};

// The table of a schema of a connection ("main" or an attached name) as its file defines it: fields
// in physical order (the record id excluded) and named indexes with key fields and filter. Empty
// when the schema holds no table of that name.
std::optional<TableDef> readTableDef(sqlite3* db, const QString& schema, const QString& table);

// Makes double-quoted text a name only, never a string, on a new connection. With SQLite's fallback
// a statement naming a column the table lacks would run on the column's name as text (an index on
// the constant 'TYPE') instead of failing.
void refuseQuotedStrings(sqlite3* db);

// Runs the enclosed writes as one unit: rolled back unless commit() is called. Guards nest (inner
// ones are savepoints of the outer).
class Transaction
{
public:
    explicit Transaction(Database& db);
    // On a connection of its own, as the one that makes a new table file.
    explicit Transaction(sqlite3* connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    sqlite3* m_conn;
    QString m_name;
    bool m_outermost = false; // the guard's savepoint began the transaction
    bool m_done = false;
};

} // namespace nalvor::db
