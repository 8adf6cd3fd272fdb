// SPDX-License-Identifier: GPL-3.0-or-later
// The index rebuild over a logbook whose flight-records file has a damaged page: the file is made
// again from the records that can be read, and the pilot is told how many were saved.
#include "IndexRebuild.h"
#include "Catalogue.h"
#include "RunFixture.h"
#include "db/DbError.h"
#include "db/Statement.h"
#include "db/TableFile.h"
#include "forms/DataModule.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "ui/Messages.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <functional>
#include <optional>

using nalvor::test::catalogueIndexNames;
using nalvor::test::indexNames;
using nalvor::ui::MsgKind;
using nalvor::ui::ScriptedDialogs;

namespace {

nalvor::db::Database& liveDb()
{
    return FormDM->nxDatabase1;
}

const QString kFlights = QStringLiteral("LOGBOOK1");

void addFlights(int count)
{
    nalvor::db::Transaction transaction(liveDb());
    nalvor::db::Statement insert = liveDb().prepare(
        QStringLiteral("INSERT INTO LOGBOOK1 (DATE, TYPE, REGIST, CAPT, \"FROM\", \"TO\", DP1, REMARKS) "
                       "VALUES (?1, 'PA28', ?2, 'SELF', 'EGKB', 'EGTF', ?3, ?4)"));
    for (int i = 0; i < count; ++i) {
        insert.bind(1, QDate(2020, 1, 1).addDays(i));
        insert.bind(2, QStringLiteral("G-%1").arg(i % 1000, 4, 10, QLatin1Char('0')));
        insert.bind(3, 30 + i % 90);
        insert.bind(4, QStringLiteral("Flight number %1 of the circuit training series").arg(i));
        insert.execute();
        insert.reset();
    }
    transaction.commit();
}

// Every flight record with its record id, read in record order without any index.
QStringList flightRows()
{
    QStringList rows;
    nalvor::db::Statement st =
        liveDb().prepare(QStringLiteral("SELECT * FROM LOGBOOK1.LOGBOOK1 NOT INDEXED ORDER BY RECID"));
    while (st.step()) {
        QStringList values;
        for (int c = 0; c < st.columnCount(); ++c)
            values << (st.isNull(c) ? QStringLiteral("<null>") : st.value(c).toString());
        rows << values.join(u'|');
    }
    return rows;
}

QString integrity(const QString& table)
{
    return liveDb().scalar(QStringLiteral("PRAGMA %1.integrity_check").arg(table)).toString();
}

// The files a rebuild or a swap makes on its way, none of which may stay behind.
QStringList strayFiles()
{
    return QDir(DataPath).entryList({QStringLiteral("*.salvage"), QStringLiteral("*.new"),
                                     QStringLiteral("*.swap"), QStringLiteral("*.journal")},
                                    QDir::Files);
}

// The bytes of a table file, read while the table is detached (a plain handle on an attached file
// would drop its locks).
QByteArray fileBytes(const QString& table)
{
    const QString path = liveDb().filePath(table);
    liveDb().detach(table);
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    liveDb().attach(table);
    return bytes;
}

// Overwrites one page of a table file with garbage, with the table detached meanwhile; choosePage
// picks the page (numbered from 1) from the file's bytes and its page size.
void damagePage(const QString& table, const std::function<int(const QByteArray&, int pageSize)>& choosePage)
{
    const int pageSize = liveDb().scalar(QStringLiteral("PRAGMA %1.page_size").arg(table)).toInt();
    const QByteArray bytes = fileBytes(table);
    const int page = choosePage(bytes, pageSize);
    ASSERT_GT(page, 1);
    const QString path = liveDb().filePath(table);
    liveDb().detach(table);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(qint64(page - 1) * pageSize));
    ASSERT_EQ(file.write(QByteArray(pageSize, char(0xA5))), pageSize);
    file.close();
    liveDb().attach(table);
}

int rootPage(const QString& table, const QString& name)
{
    return liveDb()
        .scalar(QStringLiteral("SELECT rootpage FROM %1.sqlite_master WHERE name = :name").arg(table),
                {{QStringLiteral("name"), name}})
        .toInt();
}

quint32 bigEndian(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

qint64 varint(const QByteArray& bytes, qsizetype at)
{
    qint64 value = 0;
    for (int i = 0; i < 9; ++i) {
        const quint8 b = quint8(bytes[at + i]);
        if (i == 8)
            return (value << 8) | b;
        value = (value << 7) | (b & 0x7f);
        if (!(b & 0x80))
            break;
    }
    return value;
}

// A leaf page in the middle of a table whose root is an interior page, and the record ids it holds
// (above low, up to high).
struct LeafPage
{
    int page = 0;
    qint64 low = 0;
    qint64 high = 0;
};

LeafPage middleLeaf(const QByteArray& file, int pageSize, int root)
{
    const qsizetype at = qsizetype(root - 1) * pageSize;
    EXPECT_EQ(quint8(file[at]), 0x05) << "the table's root is not an interior page";
    const int cells = int(bigEndian(file, at + 3, 2));
    const int middle = cells / 2;
    EXPECT_GT(middle, 0);
    auto cell = [&](int i) { return at + bigEndian(file, at + 12 + 2 * i, 2); };
    LeafPage leaf;
    leaf.page = int(bigEndian(file, cell(middle), 4));
    leaf.high = varint(file, cell(middle) + 4);
    leaf.low = varint(file, cell(middle - 1) + 4);
    EXPECT_EQ(quint8(file[qsizetype(leaf.page - 1) * pageSize]), 0x0D) << "the child is not a leaf";
    return leaf;
}

class IndexRebuildTest : public nalvor::test::MainWindowFixture
{
protected:
    // File > Re-build Database, as the pilot starts it.
    void rebuildFromTheMenu()
    {
        auto* action = window->findChild<QAction*>(QStringLiteral("ReIndex1"));
        ASSERT_NE(action, nullptr);
        action->trigger();
    }
};

TEST_F(IndexRebuildTest, DamagedIndexPageIsRebuiltFromEveryRecord)
{
    addFlights(40);
    const QStringList before = flightRows();
    damagePage(kFlights, [](const QByteArray&, int) { return rootPage(kFlights, QStringLiteral("Date")); });
    ASSERT_NE(integrity(kFlights), QStringLiteral("ok"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(
            MsgKind::Information,
            QStringLiteral("Logbook1 was re-built from its readable records: 40 records saved."));
        rebuildFromTheMenu();
    }
    EXPECT_EQ(flightRows(), before);
    EXPECT_EQ(integrity(kFlights), QStringLiteral("ok"));
    // The rebuild went on with the tables after the flight records.
    for (const QString& table : TableNames)
        EXPECT_EQ(indexNames(table), catalogueIndexNames(table)) << table.toStdString();
    EXPECT_EQ(strayFiles(), QStringList());
}

TEST_F(IndexRebuildTest, DamagedTablePageKeepsTheRecordsOnBothSidesAndSaysSomeWereLost)
{
    addFlights(400);
    const QStringList before = flightRows();
    LeafPage leaf;
    damagePage(kFlights, [&](const QByteArray& file, int pageSize) {
        leaf = middleLeaf(file, pageSize, rootPage(kFlights, kFlights));
        return leaf.page;
    });
    ASSERT_LT(leaf.low, leaf.high);
    QStringList expected;
    for (const QString& row : before) {
        const qint64 id = row.section(u'|', -1).toLongLong();
        if (id <= leaf.low || id > leaf.high)
            expected << row;
    }
    ASSERT_GT(before.size(), leaf.high); // records after the damage are to be read too
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(
            MsgKind::Warning,
            QStringLiteral("Logbook1 was re-built from its readable records: %1 records saved. "
                           "Some records could not be read.")
                .arg(expected.size()));
        rebuildFromTheMenu();
    }
    EXPECT_EQ(flightRows(), expected);
    EXPECT_EQ(integrity(kFlights), QStringLiteral("ok"));
    EXPECT_EQ(indexNames(kFlights), catalogueIndexNames(kFlights));
    EXPECT_EQ(strayFiles(), QStringList());
}

TEST_F(IndexRebuildTest, SalvageStoppedBetweenItsStepsLeavesTheOldFile)
{
    addFlights(40);
    damagePage(kFlights, [](const QByteArray&, int) { return rootPage(kFlights, QStringLiteral("Date")); });
    const QByteArray damaged = fileBytes(kFlights);
    for (const nalvor::db::SalvageStep failing :
         {nalvor::db::SalvageStep::Written, nalvor::db::SalvageStep::Checked}) {
        SCOPED_TRACE(int(failing));
        std::optional<nalvor::IndexRebuildError> failure;
        try {
            nalvor::rebuildIndexes(liveDb(), nalvor::rebuiltTables(), {}, [&](nalvor::db::SalvageStep step) {
                if (step == failing)
                    throw nalvor::db::DbError(nalvor::db::DbError::Kind::General,
                                              QStringLiteral("The disk is full."));
            });
        } catch (const nalvor::IndexRebuildError& e) {
            failure = e;
        }
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->table(), kFlights);
        EXPECT_FALSE(failure->filteredIndexFailed());
        EXPECT_EQ(failure->text(), QStringLiteral("The disk is full."));
        EXPECT_EQ(fileBytes(kFlights), damaged);
        EXPECT_EQ(strayFiles(), QStringList());
    }
    // The live table still answers.
    EXPECT_EQ(flightRows().size(), 40);
}

} // namespace
