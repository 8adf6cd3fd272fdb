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
//   file and the journal is a rollback journal: the main database is a scratch file in a private
//   temporary folder, and journal_mode stays DELETE;
// - index names repeat across files, so statements about a table name its schema.

#include "db/Schema.h"
#include "db/Statement.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <memory>

class QTemporaryDir;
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

    // Opens the connection and attaches the given tables. A missing table file throws
    // DbError(TableFileMissing) and leaves the database closed; so does a file another process holds
    // (DbError(InUse)).
    void open(const QString& folder, const QStringList& tables, Access access = Access::Exclusive);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    const QString& folder() const { return m_folder; }
    Access access() const { return m_access; }

    void attach(const QString& table);
    void detach(const QString& table);
    bool isAttached(const QString& table) const;
    QStringList attachedTables() const;
    QString filePath(const QString& table) const; // of an attached table

    sqlite3* handle() const { return m_db; }
    Statement prepare(const QString& sql) const;
    int execute(const QString& sql, const QVariantMap& params = {}); // rows changed
    QVariant scalar(const QString& sql, const QVariantMap& params = {});
    bool inTransaction() const;

    // The definition read from an attached table file (cached until the schema changes).
    const TableInfo& tableInfo(const QString& table);
    void forgetTableInfo(); // call after indexes were dropped or created

private:
    void requireOpen() const;
    QString schemaName(const QString& table) const; // canonical attached name, throws when absent
    void holdExclusively();

    sqlite3* m_db = nullptr;
    QString m_folder;
    Access m_access = Access::Exclusive;
    std::unique_ptr<QTemporaryDir> m_scratch;
    QStringList m_attached;                               // schema names as attached
    std::map<QString, std::unique_ptr<TableInfo>> m_info; // keyed by upper-case table name; stable addresses
};

// Runs the enclosed writes as one unit: rolled back unless commit() is called. Guards nest (inner
// ones are savepoints of the outer).
class Transaction
{
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_db;
    QString m_name;
    bool m_done = false;
};

} // namespace nalvor::db
