// SPDX-License-Identifier: GPL-3.0-or-later
// Backup figures on a data folder of 50,000 generated flights: the whole external backup (internal
// copy through SQLite, archive, read-back check) against libzip writing the same files at the same
// level in this process (and against `zip -6`), and the restore of that archive (extract, check
// every table, swap) against libzip extracting it. The memory lines are peaks of each step.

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

#include <zip.h>

#include <cstdio>
#include <vector>

namespace {

// Times a full external backup and restore on a folder of generated flights against libzip and the
// zip command doing the same archive work. main fills LOGBOOK1 in one transaction, writes a
// settings file, then takes medians over kRuns of backup, zip -6 on the files the backup left in
// its internal folder, libzip writing them, restore from the program's archive, and libzip
// extracting it. Peak resident memory is reset before the backup and before the restore, so each
// peak figure covers that step only.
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
            // A value from 0 to 96 that differs across flights and fields, e.g. flight 2, field 3
            // gives (62 + 21) % 97 = 83.
            const int v = (flight * 31 + int(i) * 7) % 97;
            QVariant value;
            switch (field.type) {
            case nalvor::db::FieldType::Text:
                // Text is the first two letters of the field name plus the value, cut to the field
                // width so it fits.
                value = QStringLiteral("%1%2").arg(field.name.left(2)).arg(v).left(field.width);
                break;
            case nalvor::db::FieldType::Date:
                // Four flights per day starting at the start date.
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
        // reset lets the one prepared insert be reused for the next flight.
        st.reset();
    }
    // One transaction for all rows; the data is written at commit.
    tx.commit();
}

// The plain way to write the archive: every file added at deflate level 6, the program's level.
void zipFiles(const QString& archive, const QStringList& files)
{
    int error = 0;
    // ZIP_TRUNCATE empties an existing archive, so each run writes all files afresh.
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return;
    for (const QString& file : files) {
        zip_source_t* source = zip_source_file(zip, QFile::encodeName(file).constData(), 0, 0);
        const zip_int64_t index =
            zip_file_add(zip, QFileInfo(file).fileName().toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
    }
    // libzip reads, compresses and writes the entries at zip_close, so the timed work happens in
    // this call.
    zip_close(zip);
}

// The plain way to read it back: every entry written to a file of the folder.
void unzipFiles(const QString& archive, const QString& folder)
{
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, nullptr);
    if (!zip)
        return;
    // Entries are copied through one 64 KiB buffer rather than read whole.
    std::vector<char> buffer(1 << 16);
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        QFile out(QDir(folder).filePath(QString::fromUtf8(zip_get_name(zip, i, 0))));
        zip_file_t* entry = zip_fopen_index(zip, i, 0);
        // An entry that cannot be opened, or whose output file cannot be created, is skipped.
        if (!entry || !out.open(QIODevice::WriteOnly))
            continue;
        zip_int64_t n = 0;
        while ((n = zip_fread(entry, buffer.data(), buffer.size())) > 0)
            out.write(buffer.data(), n);
        zip_fclose(entry);
    }
    // Discarding closes the archive without writing, since it was opened read-only.
    zip_discard(zip);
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
    // Exclusive access, held for the whole run, since backup and restore both go through this
    // connection.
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

    // Resetting the peak before taking the base makes the peak cover the backup only.
    nalvor::bench::resetPeakResident();
    const long backupBase = nalvor::bench::residentKiB();
    const double backupMs = nalvor::bench::medianMs(kRuns, [&] {
        // Each run makes the internal copy and then the archive from it, so both steps are timed
        // together.
        nalvor::backupToFolder(db, settings, ini, internal);
        nalvor::writeBackupArchive(internal, settings, ini, archive);
    });
    const long backupPeak = nalvor::bench::peakResidentKiB();

    // The same files, zipped by the command-line tool.
    QStringList files;
    // The files left in the internal backup folder, so zip and libzip compress exactly what the
    // backup archived.
    for (const QString& name : nalvor::backupEntryNames(ini))
        files << QDir(internal).filePath(name);
    const QString zipped = QDir(target.path()).filePath(QStringLiteral("zip6.zip"));
    const double zipMs = nalvor::bench::medianMs(kRuns, [&] {
        // Removed first because zip would otherwise update the archive from the previous run.
        QFile::remove(zipped);
        QProcess zip;
        // -6 is the program's deflate level, -q keeps zip quiet and -j stores base names, as
        // zipFiles does.
        zip.start(QStringLiteral("zip"),
                  QStringList{QStringLiteral("-6"), QStringLiteral("-q"), QStringLiteral("-j"), zipped} +
                      files);
        zip.waitForFinished(-1);
    });

    const QString plainZip = QDir(target.path()).filePath(QStringLiteral("libzip.zip"));
    const double libzipMs = nalvor::bench::medianMs(kRuns, [&] { zipFiles(plainZip, files); });

    nalvor::bench::resetPeakResident();
    const long restoreBase = nalvor::bench::residentKiB();
    const double restoreMs = nalvor::bench::medianMs(kRuns, [&] {
        const QString restore = QDir(folder).filePath(nalvor::kRestoreFolder);
        // Each run extracts the archive made above into the restore folder and restores from it
        // through the open connection.
        nalvor::extractBackupArchive(archive, restore, ini);
        nalvor::restoreFromFolder(db, restore, ini);
    });
    const long restorePeak = nalvor::bench::peakResidentKiB();
    QTemporaryDir unzipped;
    const double unzipMs = nalvor::bench::medianMs(kRuns, [&] { unzipFiles(archive, unzipped.path()); });

    std::printf("backup_flights: %d records\n", kFlights);
    std::printf("backup_archive_size: %lld KiB\n", QFileInfo(archive).size() / 1024);
    std::printf("backup_time: %.1f ms\n", backupMs);
    std::printf("libzip_write_time: %.1f ms\n", libzipMs);
    // Each ratio is 0 when the plain time is 0, so a division by zero is never printed.
    std::printf("backup_ratio: %.2f\n", libzipMs > 0 ? backupMs / libzipMs : 0.0);
    std::printf("zip6_time: %.1f ms\n", zipMs);
    std::printf("backup_vs_zip_ratio: %.2f\n", zipMs > 0 ? backupMs / zipMs : 0.0);
    std::printf("restore_time: %.1f ms\n", restoreMs);
    std::printf("libzip_extract_time: %.1f ms\n", unzipMs);
    std::printf("restore_ratio: %.2f\n", unzipMs > 0 ? restoreMs / unzipMs : 0.0);
    std::printf("backup_peak_memory: %ld KiB\n", backupPeak);
    std::printf("backup_peak_memory_growth: %ld KiB\n", backupPeak - backupBase);
    std::printf("restore_peak_memory: %ld KiB\n", restorePeak);
    std::printf("restore_peak_memory_growth: %ld KiB\n", restorePeak - restoreBase);
    return 0;
}
