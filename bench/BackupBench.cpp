// SPDX-License-Identifier: GPL-3.0-or-later
// Backup figures on a data folder of 50,000 generated flights: the whole external backup (internal
// copy through SQLite, archive, read-back check) against `zip -6` of the same table files, and the
// restore of that archive (extract, check every table, swap).

#include "Backup.h"
#include "BenchSupport.h"
#include "Catalogue.h"
#include "TableFiles.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kFlights = 50000;
constexpr int kRuns = 3;

// Every field of every flight set, varied so the files compress as real logbooks do.
void fillFlights(nalvor::db::Database& db)
{
    const nalvor::db::TableDef& def = nalvor::tableDef(QStringLiteral("LOGBOOK1"));
    QStringList columns;
    QStringList params;
    for (size_t i = 0; i < def.fields.size(); ++i) {
        columns << nalvor::db::quoteName(def.fields[i].name);
        params << QStringLiteral("?%1").arg(i + 1);
    }
    nalvor::db::Transaction tx(db);
    nalvor::db::Statement st = db.prepare(
        QStringLiteral("INSERT INTO LOGBOOK1 (%1) VALUES (%2)").arg(columns.join(u','), params.join(u',')));
    const QDate start(1990, 1, 1);
    for (int flight = 0; flight < kFlights; ++flight) {
        for (size_t i = 0; i < def.fields.size(); ++i) {
            const nalvor::db::FieldDef& field = def.fields[i];
            const int v = (flight * 31 + int(i) * 7) % 97;
            QVariant value;
            switch (field.type) {
            case nalvor::db::FieldType::Text:
                value = QStringLiteral("%1%2").arg(field.name.left(2)).arg(v).left(field.width);
                break;
            case nalvor::db::FieldType::Date:
                value = start.addDays(flight / 4);
                break;
            case nalvor::db::FieldType::Float:
                value = double(v);
                break;
            case nalvor::db::FieldType::Boolean:
                value = v % 2;
                break;
            default:
                value = v % 5;
                break;
            }
            st.bind(int(i) + 1, value);
        }
        st.execute();
        st.reset();
    }
    tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir data;
    QTemporaryDir target;
    const QString folder = data.path();
    nalvor::createMissingTableFiles(folder, nalvor::installedTables());
    nalvor::db::Database db;
    db.open(folder, nalvor::programTables(), nalvor::db::Access::Exclusive);
    fillFlights(db);
    const QString settings = QDir(folder).filePath(QStringLiteral("Nalvor.Ini"));
    {
        QFile ini(settings);
        ini.open(QIODevice::WriteOnly);
        ini.write("[settings]\nCountry=44\n");
    }
    const QString internal = QDir(folder).filePath(nalvor::kInternalBackupFolder);
    const QString archive = QDir(target.path()).filePath(nalvor::kBackupArchiveName);
    const QString ini = QStringLiteral("nalvor.ini");

    const double backupMs = nalvor::bench::medianMs(kRuns, [&] {
        nalvor::backupToFolder(db, settings, ini, internal);
        nalvor::writeBackupArchive(internal, settings, ini, archive);
    });

    // The same files, zipped by the command-line tool.
    QStringList files;
    for (const QString& name : nalvor::backupEntryNames(ini))
        files << QDir(internal).filePath(name);
    const QString zipped = QDir(target.path()).filePath(QStringLiteral("zip6.zip"));
    const double zipMs = nalvor::bench::medianMs(kRuns, [&] {
        QFile::remove(zipped);
        QProcess zip;
        zip.start(QStringLiteral("zip"),
                  QStringList{QStringLiteral("-6"), QStringLiteral("-q"), QStringLiteral("-j"), zipped} +
                      files);
        zip.waitForFinished(-1);
    });

    const double restoreMs = nalvor::bench::medianMs(kRuns, [&] {
        const QString restore = QDir(folder).filePath(nalvor::kRestoreFolder);
        nalvor::extractBackupArchive(archive, restore, ini);
        nalvor::restoreFromFolder(db, restore, ini);
    });

    std::printf("backup_flights: %d records\n", kFlights);
    std::printf("backup_archive_size: %lld KiB\n", QFileInfo(archive).size() / 1024);
    std::printf("backup_time: %.1f ms\n", backupMs);
    std::printf("zip6_time: %.1f ms\n", zipMs);
    std::printf("backup_vs_zip_ratio: %.2f x\n", zipMs > 0 ? backupMs / zipMs : 0.0);
    std::printf("restore_time: %.1f ms\n", restoreMs);
    std::printf("backup_peak_memory: %ld KiB\n", nalvor::bench::residentKiB());
    return 0;
}
