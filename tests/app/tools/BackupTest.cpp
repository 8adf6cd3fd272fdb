// SPDX-License-Identifier: GPL-3.0-or-later
// The backup and restore of the logbook through the main window, the index rebuild and the repair.
#include "Backup.h"
#include "Catalogue.h"
#include "IndexRebuild.h"
#include "RunFixture.h"
#include "core/Clock.h"
#include "db/Statement.h"
#include "db/Table.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "tools/BackupDialog.h"
#include "ui/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <algorithm>
#include <functional>
#include <optional>

#include <zip.h>

using nalvor::db::FieldType;
using nalvor::test::catalogueIndexNames;
using nalvor::test::indexNames;
using nalvor::ui::MsgKind;
using nalvor::ui::MsgResult;
using nalvor::ui::ScriptedDialogs;

namespace {

// The database behind FormDM, which every helper and test here reads and writes.
nalvor::db::Database& liveDb()
{
    return FormDM->nxDatabase1;
}

// Gives a value of the field's type that depends on the row. Text is the field name's first letter
// and the row, cut to the field width, so a field starting with 'R' gets "R2" in row 2. Dates take
// day 10 + row, floats 60.5 + row and integers row + 1. Booleans alternate 0, 1, 0. An unknown
// type gives a null QVariant.
QVariant sampleValue(const nalvor::db::FieldDef& field, int row)
{
    switch (field.type) {
    case FieldType::Text:
        return QStringLiteral("%1%2").arg(field.name.left(1)).arg(row).left(field.width);
    case FieldType::Date:
        return QStringLiteral("2024-02-%1").arg(10 + row);
    case FieldType::Float:
        return 60.5 + row;
    case FieldType::Smallint:
    case FieldType::Integer:
        return row + 1;
    case FieldType::Boolean:
        return row % 2;
    case FieldType::Unknown:
        break;
    }
    return {};
}

// Three records in every logbook table, every field set.
void fillEveryTable()
{
    for (const QString& table : TableNames) {
        const nalvor::db::TableDef& def = nalvor::tableDef(table);
        QStringList columns;
        QStringList params;
        // Columns and numbered parameters ?1..?n are built once per table, in the order of the
        // table definition.
        for (size_t i = 0; i < def.fields.size(); ++i) {
            columns << nalvor::db::quoteName(def.fields[i].name);
            params << QStringLiteral("?%1").arg(i + 1);
        }
        for (int row = 0; row < 3; ++row) {
            nalvor::db::Statement st = liveDb().prepare(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(nalvor::db::quoteName(table), columns.join(u','), params.join(u',')));
            for (size_t i = 0; i < def.fields.size(); ++i)
                st.bind(int(i) + 1, sampleValue(def.fields[i], row));
            st.execute();
        }
    }
}

// Every record of every logbook table, as text.
QStringList allRecords()
{
    // Rows are ordered by RECID, so two calls over the same data compare equal. Each line starts
    // with its table name.
    QStringList rows;
    for (const QString& table : TableNames) {
        nalvor::db::Statement st = liveDb().prepare(
            QStringLiteral("SELECT * FROM %1 ORDER BY RECID").arg(nalvor::db::quoteName(table)));
        while (st.step()) {
            QStringList values{table};
            for (int c = 0; c < st.columnCount(); ++c)
                values << (st.isNull(c) ? QStringLiteral("<null>") : st.value(c).toString());
            rows << values.join(u'|');
        }
    }
    return rows;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so two missing files compare equal.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes an archive of the given entries (name, content).
void writeArchive(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    int error = 0;
    // ZIP_TRUNCATE replaces any archive already at the path. A failure returns from this helper
    // only, through the assert.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, content] : entries) {
        zip_source_t* source =
            zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        ASSERT_GE(zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

QList<QPair<QString, QByteArray>> readArchive(const QString& path)
{
    QList<QPair<QString, QByteArray>> entries;
    int error = 0;
    // An archive that cannot be opened gives an empty list rather than a failure.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        // Each entry is read whole into a buffer of its stated size, in index order, so the list
        // keeps the archive's order.
        QByteArray content(qsizetype(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        entries.append({QString::fromUtf8(stat.name), content});
    }
    // zip_discard closes the read-only archive without writing anything.
    zip_discard(archive);
    return entries;
}

// Fixture for backup, restore, index rebuild and repair through the main window. The clock is
// fixed, and the removable-media probe is replaced by one that returns removableTarget. Each test
// can therefore choose whether the target counts as removable, and the probe that was there before
// is put back at teardown.
class BackupTest : public nalvor::test::MainWindowFixture
{
protected:
    // Backup folders are named after one fixed day.
    const nalvor::ScopedClock fixedClock{QDate(2026, 3, 1)};

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The probe being replaced is kept, so TearDown can reinstall it.
        previousProbe = nalvor::setRemovableMediaProbe([this](const QString&) { return removableTarget; });
    }

    void TearDown() override
    {
        nalvor::setRemovableMediaProbe(std::move(previousProbe));
        MainWindowFixture::TearDown();
    }

    // Ends the run and starts the next one, as the pilot would see it.
    void restart()
    {
        // The old window is released before the settings are read again and the new window is
        // built. Clearing PilotName makes the new window take the name from the tables.
        window.reset();
        PilotName.clear();
        InitUserSettings();
        window = std::make_unique<TFormMain>();
    }

    void setPilotName(const QString& name)
    {
        // Updates every row of LOGBOOK, so the pilot name is set whatever rows the table holds.
        nalvor::db::Statement st = liveDb().prepare(QStringLiteral("UPDATE LOGBOOK SET PNAME = ?1"));
        st.bind(1, name);
        st.execute();
    }

    QString datedFolder() const
    {
        // The folder under the temporary target named after the fixed day, in yyyy-MM-dd form.
        return QDir(target.path()).filePath(nalvor::today().toString(QStringLiteral("yyyy-MM-dd")));
    }

    // Scripts the dialogs of one backup in order: the folder prompt answered with the dated
    // folder, the notice answered Ok, an optional error, then the outcome message. The last dialog
    // must carry the backup title.
    void backUp(const QString& outcome = QStringLiteral("Nalvor's tables have been backed up successfully."),
                const QString& errorText = {})
    {
        ScriptedDialogs dialogs;
        dialogs.expectInput(kFolderPrompt, datedFolder())
            .expectMessage(MsgKind::Information, QStringLiteral(" will now be backed up to file "),
                           MsgResult::Ok);
        if (!errorText.isEmpty())
            dialogs.expectMessage(MsgKind::Error, errorText);
        dialogs.expectMessage(outcome);
        window->Backup1Click(window->Backup1);
        EXPECT_EQ(dialogs.shown().back().title, QStringLiteral("Nalvor Backup"));
    }

    // Scripts one restore: Yes to replacing the data, the source folder through the file dialog,
    // and Yes to restoring the settings. These are followed either by the success message or by
    // the given error and "Restore Failed.".
    void restoreFrom(const QString& source, const QString& errorText = {})
    {
        ScriptedDialogs dialogs;
        dialogs
            .expectMessage(MsgKind::Confirmation,
                           QStringLiteral("will be replaced by your external backup database"),
                           MsgResult::Yes)
            .expectFileDialog(source)
            .expectMessage(MsgKind::Confirmation,
                           QStringLiteral("Would you like to restore the configuration file"),
                           MsgResult::Yes);
        if (errorText.isEmpty()) {
            dialogs.expectMessage(MsgKind::Information,
                                  QStringLiteral("Nalvor's tables have been restored successfully."));
        } else {
            dialogs.expectMessage(MsgKind::Error, errorText)
                .expectMessage(MsgKind::Error, QStringLiteral("Restore Failed."));
        }
        window->Backup1Click(window->Restore1);
        EXPECT_EQ(dialogs.shown().back().title, QStringLiteral("Nalvor Restore"));
    }

    const QString kFolderPrompt = QStringLiteral("Please enter your backup folder:");
    nalvor::test::TempDataFolder target;
    bool removableTarget = true; // what the backup learns of the target's device
    nalvor::RemovableMediaProbe previousProbe;
};

} // namespace

TEST_F(BackupTest, BackupThenRestoreGivesBackEveryRecordAndTheSettings)
{
    fillEveryTable();
    // A marker written to the settings file, so the restore can be seen to bring back the settings
    // as they were at backup time.
    IniFile->writeString(QStringLiteral("settings"), QStringLiteral("Probe"), QStringLiteral("before"));
    const QStringList before = allRecords();

    backUp();
    const QString archive = QDir(datedFolder()).filePath(QStringLiteral("BACKUP.ZIP"));
    ASSERT_TRUE(QFile::exists(archive));
    // The archive must carry no read permission for group or others.
    EXPECT_EQ(QFile::permissions(archive) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_EQ(UserSettings().backupDir(), datedFolder());
    // After a backup to a folder, the stored backup date is left unset.
    EXPECT_FALSE(UserSettings().backupDate().isValid());
    // The verification copy beside the internal backup is the archive itself.
    EXPECT_EQ(readAll(QDir(DataPath).filePath(QStringLiteral("Backup/Backup.zip"))), readAll(archive));
    QStringList names;
    for (const auto& entry : readArchive(archive))
        names << entry.first;
    EXPECT_EQ(names, nalvor::backupEntryNames(QStringLiteral("nalvor.ini")));

    // After the backup the live data and settings are changed in three ways, each of which the
    // restore has to undo.
    liveDb().execute(QStringLiteral("DELETE FROM LOGBOOK1"));
    liveDb().execute(QStringLiteral("INSERT INTO LOGBOOK8 (NAME) VALUES ('EXTRA')"));
    IniFile->writeString(QStringLiteral("settings"), QStringLiteral("Probe"), QStringLiteral("after"));

    restoreFrom(datedFolder());
    EXPECT_EQ(allRecords(), before);
    EXPECT_EQ(IniFile->readString(QStringLiteral("settings"), QStringLiteral("Probe")),
              QStringLiteral("before"));
    // The restored LOGBOOK1 also has exactly the indexes the catalogue defines.
    EXPECT_EQ(indexNames(QStringLiteral("LOGBOOK1")), catalogueIndexNames(QStringLiteral("LOGBOOK1")));
}

TEST_F(BackupTest, RefusedArchivesLeaveTheLiveDataAsItWas)
{
    fillEveryTable();
    backUp();
    const QString archive = QDir(datedFolder()).filePath(QStringLiteral("BACKUP.ZIP"));
    const auto good = readArchive(archive);
    // A sound archive holds eight entries. The cases depend on their order: index 1 is
    // LOGBOOK1.nx1 and index 3 is LOGBOOK3.nx1, as their messages show.
    ASSERT_EQ(good.size(), 8);
    // LOGBOOK2 is emptied after the backup, so any restore that went through would change the
    // records compared below.
    liveDb().execute(QStringLiteral("DELETE FROM LOGBOOK2"));
    const QStringList before = allRecords();
    const QByteArray settingsBefore = readAll(IniFile->fileName());

    // Flips bits in every seventh byte from a third of the way in, leaving the start of the file
    // as it was.
    auto damaged = [](QByteArray content) {
        for (qsizetype i = content.size() / 3; i < content.size(); i += 7)
            content[i] = char(content[i] ^ 0x5a);
        return content;
    };
    // A table file of LOGBOOK1 that lost its index Date: sound as a file, short of its schema.
    auto withoutDateIndex = [](const QByteArray& content) {
        // The bytes are written to a scratch folder and opened as a one-table database. The Date
        // index is dropped there and the changed file is read back.
        nalvor::test::TempDataFolder scratch;
        const QString path = scratch.file(QStringLiteral("LOGBOOK1.nx1"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        file.close();
        nalvor::db::Database db;
        db.open(scratch.path(), {QStringLiteral("LOGBOOK1")}, nalvor::db::Access::Shared);
        db.execute(QStringLiteral("DROP INDEX \"LOGBOOK1\".\"Date\""));
        db.close();
        return readAll(path);
    };
    struct Case
    {
        const char* name;
        std::function<void(QList<QPair<QString, QByteArray>>&)> change;
        const char* message;
    };
    const QString corrupted = QStringLiteral("This backup cannot be restored as it is corrupted.");
    const Case cases[] = {
        {"missing table", [](auto& e) { e.removeAt(3); }, "does not hold LOGBOOK3.nx1"},
        {"extra file",
         [](auto& e) {
             e.append({QStringLiteral("notes.txt"), QByteArray("x")});
         },
         "notes.txt"},
        {"path in a name", [](auto& e) { e[7].first = QStringLiteral("../nalvor.ini"); }, "../nalvor.ini"},
        {"damaged table", [&](auto& e) { e[1].second = damaged(e[1].second); }, "LOGBOOK1.nx1"},
        {"table short of an index", [&](auto& e) { e[1].second = withoutDateIndex(e[1].second); },
         "LOGBOOK1.nx1"},
        {"earlier version",
         [](auto& e) {
             for (int i = 0; i < 7; ++i)
                 e[i].first.replace(QStringLiteral(".nx1"), QStringLiteral(".DBF"));
         },
         "This backup cannot be restored as it is a backup of data from an earlier version of Nalvor and is "
         "not "
         "compatible with this version."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nalvor::test::TempDataFolder archiveFolder;
        auto entries = good;
        c.change(entries);
        writeArchive(archiveFolder.file(QStringLiteral("BACKUP.ZIP")), entries);
        // Only the earlier-version case expects its own text; every other refusal is shown as the
        // corrupted message.
        const bool previousVersion = QString::fromLatin1(c.name) == QLatin1String("earlier version");
        restoreFrom(archiveFolder.path(), previousVersion ? QString::fromLatin1(c.message) : corrupted);
        EXPECT_EQ(allRecords(), before);
        EXPECT_EQ(readAll(IniFile->fileName()), settingsBefore);
        // No settings file may appear in the data folder, so the entry named with "../" did not
        // land outside the Restore folder.
        EXPECT_FALSE(QFile::exists(QDir(DataPath).filePath(QStringLiteral("nalvor.ini"))));
        // Nothing is written anywhere but under the names the restore builds.
        const QStringList restored =
            QDir(QDir(DataPath).filePath(QStringLiteral("Restore"))).entryList(QDir::Files);
        for (const QString& file : restored)
            EXPECT_TRUE(nalvor::backupEntryNames(QStringLiteral("nalvor.ini")).contains(file))
                << file.toStdString();
    }

    // The reason comes with the message.
    nalvor::test::TempDataFolder archiveFolder;
    auto entries = good;
    entries.removeAt(3);
    writeArchive(archiveFolder.file(QStringLiteral("BACKUP.ZIP")), entries);
    // Extracting directly an archive that lacks a table throws BackupError instead of showing a
    // message.
    EXPECT_THROW(nalvor::extractBackupArchive(archiveFolder.file(QStringLiteral("BACKUP.ZIP")),
                                              QDir(DataPath).filePath(QStringLiteral("Restore")),
                                              QStringLiteral("nalvor.ini")),
                 nalvor::BackupError);
}

TEST_F(BackupTest, FailedBackupLeavesThePreviousArchive)
{
    fillEveryTable();
    backUp();
    const QString archive = QDir(datedFolder()).filePath(QStringLiteral("BACKUP.ZIP"));
    const QByteArray previous = readAll(archive);
    // The temporary archive cannot be made: the backup fails before the old one is touched.
    ASSERT_TRUE(QDir().mkpath(archive + QStringLiteral(".new/x")));
    // The data is changed first, so a new archive written by mistake would differ from the one
    // kept.
    liveDb().execute(QStringLiteral("DELETE FROM LOGBOOK1"));
    backUp(QStringLiteral("Backup Failed."), QStringLiteral("cannot be opened"));
    EXPECT_EQ(readAll(archive), previous);
    EXPECT_NO_THROW(
        nalvor::verifyBackupArchive(archive, nalvor::backupEntryNames(QStringLiteral("nalvor.ini"))));
}

TEST_F(BackupTest, InternalBackupIsPutBackOnRequest)
{
    fillEveryTable();
    const QStringList before = allRecords();
    // Writes the internal backup set; each name that a backup archive holds must be in the Backup
    // folder.
    window->InternalBackupRestore(true);
    for (const QString& name : nalvor::backupEntryNames(QStringLiteral("nalvor.ini")))
        EXPECT_TRUE(QFile::exists(QDir(DataPath).filePath(QStringLiteral("Backup/") + name)))
            << name.toStdString();

    liveDb().execute(QStringLiteral("DELETE FROM LOGBOOK4"));
    // A backup date is stored, so the restore below can be seen to clear it.
    UserSettings().setBackupDate(QDate(2024, 1, 1));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Confirmation,
                              QStringLiteral("replaced by your last session's database"), MsgResult::No);
        // Answering No leaves the live data as it was after the delete.
        window->InternalBackupRestore(false);
    }
    EXPECT_NE(allRecords(), before);
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Confirmation,
                              QStringLiteral("replaced by your last session's database"), MsgResult::Yes);
        window->InternalBackupRestore(false);
    }
    EXPECT_EQ(allRecords(), before);
    EXPECT_FALSE(UserSettings().backupDate().isValid());
}

TEST_F(BackupTest, UnmakeableInternalFolderFailsTheBackupAndTakesAwayOnlyTheFoldersItMade)
{
    // A file where the internal Backup folder belongs.
    const QString internal = QDir(DataPath).filePath(QStringLiteral("Backup"));
    // A plain file at the path of the Backup folder keeps the folder from being made.
    QFile blocker(internal);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString text = QStringLiteral("Nalvor Pro's internal Backup folder: ") +
                         QDir::toNativeSeparators(internal) + QStringLiteral(" cannot be created.");
    const QString root = target.path();
    const QString kept = root + QStringLiteral("/kept");
    ASSERT_TRUE(QDir().mkpath(kept));
    struct Case
    {
        const char* name;
        QString typed;
        QStringList gone;
        QStringList stay;
    };
    // Collects the texts of the error messages shown, in order, so each case can check that
    // nothing else was reported as an error.
    auto errors = [](const ScriptedDialogs& dialogs) {
        QStringList texts;
        for (const nalvor::ui::ShownDialog& shown : dialogs.shown()) {
            if (shown.type == nalvor::ui::ShownDialog::Type::Message && shown.kind == MsgKind::Error)
                texts << shown.text;
        }
        return texts;
    };
    // In the first case neither level under root exists, so both are made and both must go. In the
    // second case the existing folder stays and only the new level goes.
    const Case cases[] = {
        {"two new levels",
         root + QStringLiteral("/usb/2024-05-01"),
         {root + QStringLiteral("/usb/2024-05-01"), root + QStringLiteral("/usb")},
         {root}},
        {"a new level in a folder already there",
         kept + QStringLiteral("/2024-05-01"),
         {kept + QStringLiteral("/2024-05-01")},
         {kept}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ScriptedDialogs dialogs;
            dialogs.expectInput(kFolderPrompt, c.typed)
                .expectMessage(MsgKind::Information, QStringLiteral(" will now be backed up to file "))
                .expectMessage(MsgKind::Error, text)
                .expectMessage(MsgKind::Error, QStringLiteral("Backup Failed."));
            window->Backup1Click(window->Backup1);
            // The only errors are the folder message and "Backup Failed.", in that order.
            EXPECT_EQ(errors(dialogs), (QStringList{text, QStringLiteral("Backup Failed.")}));
        }
        for (const QString& level : c.gone)
            EXPECT_FALSE(QFileInfo::exists(level)) << level.toStdString();
        for (const QString& level : c.stay)
            EXPECT_TRUE(QFileInfo(level).isDir()) << level.toStdString();
    }
    // The backup at the end of a run says the same.
    ScriptedDialogs dialogs;
    dialogs.expectMessage(MsgKind::Error, text);
    // The internal backup alone reports the same folder message, with no "Backup Failed." after
    // it.
    window->InternalBackupRestore(true);
    EXPECT_EQ(errors(dialogs), QStringList{text});
}

// A folder that can be made only part-way is asked for again; the levels that attempt made go at
// once, so the backup into the next folder typed leaves none of them behind.
TEST_F(BackupTest, FolderAskedForAgainLeavesNoLevelOfTheFailedAttempt)
{
    const QString root = target.path();
    // The first attempt can make "first" but not its last level; "first" must then be removed
    // before the folder is asked for again.
    const QString failed = root + QStringLiteral("/first/") + QString(300, u'x'); // a name too long
    const QString good = root + QStringLiteral("/second/2026-03-01");
    {
        ScriptedDialogs dialogs;
        dialogs.expectInput(kFolderPrompt, failed)
            .expectMessage(MsgKind::Information, QStringLiteral(" will now be backed up to file "))
            .expectInput(kFolderPrompt, good)
            .expectMessage(MsgKind::Information, QStringLiteral(" will now be backed up to file "))
            .expectMessage(QStringLiteral("Nalvor's tables have been backed up successfully."));
        window->Backup1Click(window->Backup1);
    }
    EXPECT_TRUE(QFile::exists(QDir(good).filePath(QStringLiteral("BACKUP.ZIP"))));
    // Only "second" is left under root, hidden entries included.
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("second")});
}

// While the archive written is read back, the progress window says so.
TEST_F(BackupTest, ProgressSaysWhenTheArchiveIsVerified)
{
    fillEveryTable();
    ScriptedDialogs dialogs;
    dialogs.expectInput(kFolderPrompt, datedFolder())
        .expectMessage(MsgKind::Information, QStringLiteral(" will now be backed up to file "))
        .expectMessage(QStringLiteral("Nalvor's tables have been backed up successfully."));
    window->Backup1Click(window->Backup1);
    const QStringList texts = dialogs.progressTexts();
    // At least three texts are expected, so the one before last can be checked.
    ASSERT_GE(texts.size(), 3) << texts.join(u'\n').toStdString();
    EXPECT_EQ(texts.back(), QStringLiteral("Verifying backup data..."));
    EXPECT_TRUE(texts[texts.size() - 2].startsWith(QLatin1String("Backing up: ")))
        << texts.join(u'\n').toStdString();
    // The verifying text is shown once, as the last step.
    EXPECT_EQ(texts.count(QStringLiteral("Verifying backup data...")), 1);
}

TEST_F(BackupTest, DatedFolderIsProposedUnderTheChosenOne)
{
    const QDate today(2024, 5, 1);
    // A last level that is a yyyy-MM-dd name is replaced by today's. Any other folder gets today's
    // name added beneath it, and a trailing slash does not double the separator.
    EXPECT_EQ(nalvor::datedBackupFolder(QStringLiteral("/media/usb/NALVOR/2024-01-31"), today),
              QStringLiteral("/media/usb/NALVOR/2024-05-01"));
    EXPECT_EQ(nalvor::datedBackupFolder(QStringLiteral("/media/usb/logs/"), today),
              QStringLiteral("/media/usb/logs/2024-05-01"));
}

TEST_F(BackupTest, TypedFolderIsMadeWithEveryMissingLevelReadableByThePilotOnly)
{
    const QString root = target.path();
    struct Case
    {
        const char* name;
        QString typed;
        QString folder; // where the archive goes
    };
    const Case cases[] = {
        {"three new levels", root + QStringLiteral("/usb/NALVOR/2024-05-01"),
         root + QStringLiteral("/usb/NALVOR/2024-05-01")},
        {"the archive's name typed", root + QStringLiteral("/logs/BACKUP.ZIP"),
         root + QStringLiteral("/logs")},
    };
    // Every bit for group and others, so the check below requires owner-only access.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ScriptedDialogs dialogs;
            dialogs.expectInput(kFolderPrompt, c.typed)
                .expectMessage(MsgKind::Information, QStringLiteral(" will now be backed up to file "))
                .expectMessage(QStringLiteral("Nalvor's tables have been backed up successfully."));
            window->Backup1Click(window->Backup1);
        }
        EXPECT_TRUE(QFile::exists(QDir(c.folder).filePath(QStringLiteral("BACKUP.ZIP"))));
        EXPECT_EQ(UserSettings().backupDir(), c.folder);
        // Checks each level from the archive's folder up to root, moving to the parent each time.
        // Root itself, which existed before, is not checked.
        for (QString level = c.folder; level != root; level = QFileInfo(level).path())
            EXPECT_EQ(QFile::permissions(level) & others, QFile::Permissions()) << level.toStdString();
    }
}

TEST_F(BackupTest, BackupToAFixedDriveIsConfirmedFirst)
{
    struct Case
    {
        const char* name;
        bool removable;
        std::optional<MsgResult> fixedDriveAnswer; // none: not asked
    };
    const Case cases[] = {
        {"removable media", true, std::nullopt},
        {"fixed drive, confirmed", false, MsgResult::Yes},
        {"fixed drive, declined", false, MsgResult::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The probe installed in SetUp answers with this value for the target.
        removableTarget = c.removable;
        nalvor::test::TempDataFolder media;
        const QString typed =
            media.file(QStringLiteral("NALVOR/") + nalvor::today().toString(QStringLiteral("yyyy-MM-dd")));
        const bool declined = c.fixedDriveAnswer == MsgResult::No;
        ScriptedDialogs dialogs;
        dialogs.expectInput(kFolderPrompt, typed);
        if (c.fixedDriveAnswer)
            dialogs.expectMessage(MsgKind::Confirmation,
                                  QStringLiteral("Are you sure you want to backup to a Fixed Drive?"),
                                  *c.fixedDriveAnswer);
        if (declined) {
            // The folder is asked for again, starting from the one typed.
            dialogs.expectInput(kFolderPrompt, std::nullopt)
                .expectMessage(QStringLiteral("Backup Cancelled."));
        } else {
            dialogs.expectMessage(MsgKind::Information, QStringLiteral(" will now be backed up to file "))
                .expectMessage(QStringLiteral("Nalvor's tables have been backed up successfully."));
        }
        window->Backup1Click(window->Backup1);
        EXPECT_EQ(QFile::exists(QDir(typed).filePath(QStringLiteral("BACKUP.ZIP"))), !declined);
        if (declined) {
            // Dialogs 0 and 1 are the first prompt and the fixed-drive question. Dialog 2 is the
            // repeated prompt, which must offer the folder typed the first time.
            EXPECT_EQ(dialogs.shown()[2].value, typed);
        }
    }
}

TEST_F(BackupTest, FolderOfferedFollowsTheLastBackupFolder)
{
    const QString today = nalvor::today().toString(QStringLiteral("yyyy-MM-dd"));
    const QString root = target.path();
    struct Case
    {
        QString stored;
        QString offered;
    };
    // With no stored folder the offer is NALVOR/today under the home folder. A stored dated folder
    // has its date replaced by today's. Any other stored folder gets today's name added.
    const Case cases[] = {
        {QString(), QDir::home().filePath(QStringLiteral("NALVOR/")) + today},
        {root + QStringLiteral("/NALVOR/2024-01-31"), root + QStringLiteral("/NALVOR/") + today},
        {root + QStringLiteral("/logs"), root + QStringLiteral("/logs/") + today},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        UserSettings().setBackupDir(c.stored);
        ScriptedDialogs dialogs;
        // A null answer cancels at once, so only the offered value and the titles are checked.
        dialogs.expectInput(kFolderPrompt, std::nullopt).expectMessage(QStringLiteral("Backup Cancelled."));
        window->Backup1Click(window->Backup1);
        EXPECT_EQ(dialogs.shown().front().value, c.offered);
        EXPECT_EQ(dialogs.shown().front().title, QStringLiteral("Nalvor Backup"));
        EXPECT_EQ(dialogs.shown().back().title, QStringLiteral("Nalvor Backup"));
    }
}

TEST_F(BackupTest, RestoreShowsThePilotOfTheRestoredTables)
{
    struct Case
    {
        const char* name;
        std::function<void()> backUp;
        std::function<void()> restore;
    };
    // The first case runs through the archive and the second through the internal backup. Both
    // must bring back the pilot name held by the tables at backup time.
    const Case cases[] = {
        {"from an archive", [this] { backUp(); }, [this] { restoreFrom(datedFolder()); }},
        {"the internal backup", [this] { window->InternalBackupRestore(true); },
         [this] {
             ScriptedDialogs dialogs;
             dialogs.expectMessage(MsgKind::Confirmation,
                                   QStringLiteral("replaced by your last session's database"),
                                   MsgResult::Yes);
             window->InternalBackupRestore(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is set before the backup and changed after it, so the two states can be told
        // apart.
        setPilotName(QStringLiteral("Anna Backup"));
        c.backUp();
        setPilotName(QStringLiteral("Ben Live"));
        // The new window must show the live name before the restore for the change after the
        // restore to be visible.
        restart();
        ASSERT_EQ(window->PilotLabel->text(), QStringLiteral("Ben Live"));

        c.restore();
        EXPECT_EQ(window->PilotLabel->text(), QStringLiteral("Anna Backup"));
        EXPECT_EQ(PilotName, QStringLiteral("Anna Backup"));
        EXPECT_EQ(DataTitle, QStringLiteral("Nalvor Data for Anna Backup:"));
        EXPECT_EQ(ReportTitle, QStringLiteral("Nalvor Report for Anna Backup:"));
    }
}

TEST_F(BackupTest, RemovableFlagIsTheDisksForAPartition)
{
    // A block-device folder as the kernel lays it out: a partition's folder inside its disk's, and a
    // link to each under the class folder.
    nalvor::test::TempDataFolder sys;
    const QDir root(sys.path());
    auto write = [&](const QString& path, const QByteArray& content) {
        ASSERT_TRUE(root.mkpath(QFileInfo(root.filePath(path)).path()));
        QFile file(root.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    // sdb is marked removable and sda is not. Each partition folder holds only a partition file,
    // so its flag must come from the disk folder above it.
    write(QStringLiteral("devices/sdb/removable"), "1\n");
    write(QStringLiteral("devices/sdb/sdb1/partition"), "1\n");
    write(QStringLiteral("devices/sda/removable"), "0\n");
    write(QStringLiteral("devices/sda/sda2/partition"), "2\n");
    ASSERT_TRUE(root.mkpath(QStringLiteral("class")));
    // The class folder holds one link per disk and per partition, named after the last level.
    for (const char* link : {"sdb", "sdb/sdb1", "sda", "sda/sda2"}) {
        const QString device = root.filePath(QStringLiteral("devices/") + QString::fromLatin1(link));
        ASSERT_TRUE(
            QFile::link(device, root.filePath(QStringLiteral("class/")) + QFileInfo(device).fileName()));
    }
    const QString classFolder = root.filePath(QStringLiteral("class"));

    struct Case
    {
        const char* device;
        bool removable;
    };
    // A partition takes its disk's flag. A device without an entry, a source that is not a /dev
    // path and an empty name all count as not removable.
    const Case cases[] = {
        {"/dev/sdb1", true},  {"/dev/sdb", true}, {"/dev/sda2", false}, {"/dev/sda", false},
        {"/dev/sdz9", false}, {"tmpfs", false},   {"overlay", false},   {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        EXPECT_EQ(nalvor::blockDeviceRemovable(QString::fromLatin1(c.device), classFolder), c.removable);
    }
}

TEST_F(BackupTest, TypedTextNamesTheBackupFolder)
{
    const QString home = QStringLiteral("/home/pilot");
    struct Case
    {
        QString typed;
        QString folder;
    };
    // Surrounding spaces and a trailing slash are dropped, and a trailing BACKUP.ZIP is removed.
    // "~" expands to the home folder, a relative path is taken under home, and blank text gives an
    // empty result.
    const Case cases[] = {
        {QStringLiteral(" /media/usb/logs/ "), QStringLiteral("/media/usb/logs")},
        {QStringLiteral("/media/usb/logs/BACKUP.ZIP"), QStringLiteral("/media/usb/logs")},
        {QStringLiteral("~"), home},
        {QStringLiteral("~/NALVOR/2024-05-01"), QStringLiteral("/home/pilot/NALVOR/2024-05-01")},
        {QStringLiteral("NALVOR/2024-05-01"), QStringLiteral("/home/pilot/NALVOR/2024-05-01")},
        {QStringLiteral("   "), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(nalvor::typedBackupFolder(c.typed, home), c.folder);
    }
}

TEST_F(BackupTest, IndexRebuildRestoresEveryIndexFromTheDefinitions)
{
    // Two catalogue indexes are dropped and an index outside the catalogue is added; the rebuild
    // has to undo all three.
    liveDb().execute(QStringLiteral("DROP INDEX LOGBOOK1.Stu"));
    liveDb().execute(QStringLiteral("DROP INDEX LOGBOOK8.IATA"));
    liveDb().execute(QStringLiteral("CREATE INDEX LOGBOOK8.Stray ON LOGBOOK8 (LAT)"));
    liveDb().execute(
        QStringLiteral("INSERT INTO LOGBOOK1 (DATE, STU) VALUES ('2024-01-01', ''), ('2024-01-02', NULL), "
                       "('2024-01-03', 'ABC')"));
    liveDb().execute(QStringLiteral("INSERT INTO LOGBOOK8 (NAME, IATA) VALUES ('A', ''), ('B', 'LHR')"));
    // Running twice shows that a rebuild over indexes already matching the catalogue gives the
    // same set again.
    for (int run = 0; run < 2; ++run) {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Information, QStringLiteral("Nalvor's Tables Re-built."));
        window->IndexBuildClick();
        for (const QString& table : TableNames)
            EXPECT_EQ(indexNames(table), catalogueIndexNames(table)) << table.toStdString();
    }
    auto countBy = [](const QString& table, const QString& index) {
        nalvor::db::Table t(&liveDb());
        t.setTableName(table);
        t.setIndexName(index);
        t.open();
        return t.recordCount();
    };
    // Of the three STU values only 'ABC' is counted through Stu, so empty and null values are left
    // out of that index. IATA likewise counts only 'LHR' of two rows, while IATAALL counts both.
    EXPECT_EQ(countBy(QStringLiteral("LOGBOOK1"), QStringLiteral("Stu")), 1);
    EXPECT_EQ(countBy(QStringLiteral("LOGBOOK8"), QStringLiteral("IATA")), 1);
    EXPECT_EQ(countBy(QStringLiteral("LOGBOOK8"), QStringLiteral("IATAALL")), 2);
    // nxTable2 is left closed, set back on the Date index.
    EXPECT_FALSE(window->nxTable2->isOpen());
    EXPECT_EQ(window->nxTable2->indexName(), QStringLiteral("Date"));
}

TEST_F(BackupTest, RefusedFilteredIndexStopsTheRebuildAndIsReported)
{
    // A copy of the definitions in which one filtered index of the first table has a filter naming
    // a field that does not exist.
    auto tables = nalvor::rebuiltTables();
    ASSERT_EQ(tables[0].name, QStringLiteral("LOGBOOK1"));
    for (auto& index : tables[0].indexes) {
        if (index.name == QLatin1String("Cumrecs"))
            index.filter = QStringLiteral("NOSUCHFIELD = ''");
    }
    // LOGBOOK2 loses its Type index, so a rebuild that reached that table would be visible.
    liveDb().execute(QStringLiteral("DROP INDEX LOGBOOK2.Type"));
    std::optional<nalvor::IndexRebuildError> failure;
    try {
        nalvor::rebuildIndexes(liveDb(), tables);
    } catch (const nalvor::IndexRebuildError& e) {
        failure = e;
    }
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->filteredIndexFailed());
    EXPECT_EQ(failure->table(), QStringLiteral("LOGBOOK1"));
    // The failing table keeps the indexes it had; the tables after it are not touched.
    EXPECT_EQ(indexNames(QStringLiteral("LOGBOOK1")), catalogueIndexNames(QStringLiteral("LOGBOOK1")));
    // LOGBOOK2 still lacks Type, showing that the rebuild stopped at the failing table.
    EXPECT_EQ(indexNames(QStringLiteral("LOGBOOK2")), QStringList{QStringLiteral("Regist")});
}

TEST_F(BackupTest, RebuildOverATableThatLostAKeyFieldFails)
{
    liveDb().execute(QStringLiteral("DROP INDEX LOGBOOK3.Type"));
    // LOGBOOK3 loses its TYPE column, so rebuilding its Type index fails.
    liveDb().execute(QStringLiteral("ALTER TABLE LOGBOOK3.LOGBOOK3 DROP COLUMN TYPE"));
    // LOGBOOK4 loses its Type index too; it stays missing only if the rebuild stops at LOGBOOK3.
    liveDb().execute(QStringLiteral("DROP INDEX LOGBOOK4.Type"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Error, QStringLiteral("Database re-build failed."));
        window->IndexBuildClick();
    }
    // No index on the text 'TYPE' stands in for the missing field, and the tables after it wait.
    EXPECT_EQ(indexNames(QStringLiteral("LOGBOOK3")), QStringList{QStringLiteral("Regist")});
    EXPECT_FALSE(indexNames(QStringLiteral("LOGBOOK4")).contains(QStringLiteral("Type")));
}

TEST_F(BackupTest, RepairCountsAndZeroesOnlyNullNumbers)
{
    {
        ScriptedDialogs dialogs;
        // An empty logbook gives the no-errors message.
        dialogs.expectMessage(MsgKind::Information, QStringLiteral("No errors found"));
        window->RepairDatabase1Click();
    }
    const nalvor::db::TableDef& def = nalvor::tableDef(QStringLiteral("LOGBOOK1"));
    QStringList zeroes;
    // Fields 10 to 39 of LOGBOOK1 that are Float or Smallint are set to zero, so a null can then
    // only come from the update after them.
    for (int i = 10; i <= 39; ++i) {
        const auto& f = def.fields[size_t(i)];
        if (f.type == FieldType::Float || f.type == FieldType::Smallint)
            zeroes << nalvor::db::quoteName(f.name) + QStringLiteral(" = 0");
    }
    liveDb().execute(QStringLiteral("INSERT INTO LOGBOOK1 (DATE) VALUES ('2024-01-01')"));
    liveDb().execute(QStringLiteral("UPDATE LOGBOOK1 SET %1").arg(zeroes.join(u',')));
    liveDb().execute(
        QStringLiteral("UPDATE LOGBOOK1 SET DP1 = NULL, NP2 = NULL, RLF = NULL, I_A = NULL, STU = NULL"));
    {
        ScriptedDialogs dialogs;
        // Three nulls are counted, and the sum below shows DP1, NP2 and RLF set back to zero. I_A
        // and STU stay null and are not counted.
        dialogs.expectMessage(MsgKind::Information, QStringLiteral("3 error(s) found and corrected"));
        window->RepairDatabase1Click();
    }
    EXPECT_EQ(liveDb().scalar(QStringLiteral("SELECT DP1 + NP2 + RLF FROM LOGBOOK1")).toInt(), 0);
    EXPECT_TRUE(liveDb().scalar(QStringLiteral("SELECT I_A IS NULL AND STU IS NULL FROM LOGBOOK1")).toBool());
    EXPECT_FALSE(window->nxTable2->isOpen());
}

TEST_F(BackupTest, InternalBackupEndedBetweenItsStepsLeavesOneWholeSetToRestore)
{
    const QString internal = QDir(DataPath).filePath(QStringLiteral("Backup"));
    struct Case
    {
        const char* endedAfter;
        bool newSetRestored;
    };
    // The step is raised before the new set takes the old one's place in the first two cases, and
    // afterwards in the third. The restore must find one whole set either way.
    const Case cases[] = {
        {"written", false},
        {"previous set moved away", false},
        {"new set in place", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endedAfter);
        fillEveryTable();
        window->InternalBackupRestore(true);
        // The set on disk after this call; the next backup is run over the changed data that
        // newSet captures.
        const QStringList previousSet = allRecords();
        liveDb().execute(QStringLiteral("DELETE FROM LOGBOOK4"));
        liveDb().execute(QStringLiteral("DELETE FROM LOGBOOK7"));
        const QStringList newSet = allRecords();

        const QString step = QString::fromLatin1(c.endedAfter);
        // The hook throws when the named step is reached, ending the backup there. The hook in
        // place before is kept and put back afterwards.
        auto previousHook = nalvor::setBackupStepHook([step](const QString& reached) {
            if (reached == step)
                throw nalvor::BackupError(nalvor::BackupError::Kind::Failed, QStringLiteral("ended here"));
        });
        {
            ScriptedDialogs dialogs;
            dialogs.expectMessage(MsgKind::Error, QStringLiteral("ended here"));
            window->InternalBackupRestore(true);
        }
        nalvor::setBackupStepHook(std::move(previousHook));

        // LOGBOOK1 is emptied, so the restore has to bring it back whichever set it uses.
        liveDb().execute(QStringLiteral("DELETE FROM LOGBOOK1"));
        {
            ScriptedDialogs dialogs;
            dialogs.expectMessage(MsgKind::Confirmation,
                                  QStringLiteral("replaced by your last session's database"), MsgResult::Yes);
            window->InternalBackupRestore(false);
        }
        EXPECT_EQ(allRecords(), c.newSetRestored ? newSet : previousSet);
        // Neither the .new nor the .old folder beside Backup may be left behind.
        EXPECT_FALSE(QFileInfo::exists(internal + QStringLiteral(".new")));
        EXPECT_FALSE(QFileInfo::exists(internal + QStringLiteral(".old")));

        // Every table is emptied, so fillEveryTable in the next case starts from nothing.
        for (const QString& table : TableNames)
            liveDb().execute(QStringLiteral("DELETE FROM %1").arg(nalvor::db::quoteName(table)));
    }
}

TEST_F(BackupTest, InternalBackupKeepsTheVerificationCopyAndRemovesALinkNotItsTarget)
{
    fillEveryTable();
    backUp();
    const QString internal = QDir(DataPath).filePath(QStringLiteral("Backup"));
    const QByteArray copy = readAll(QDir(internal).filePath(QStringLiteral("Backup.zip")));
    ASSERT_FALSE(copy.isEmpty());
    window->InternalBackupRestore(true);
    // The copy made by the external backup, Backup.zip, is still there after the internal backup.
    EXPECT_EQ(readAll(QDir(internal).filePath(QStringLiteral("Backup.zip"))), copy);

    // A link where the previous set was is replaced, and what it points to is left alone.
    nalvor::test::TempDataFolder elsewhere;
    QFile kept(elsewhere.file(QStringLiteral("LOGBOOK1.nx1")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("kept");
    kept.close();
    ASSERT_TRUE(QDir(internal).removeRecursively());
    // The Backup folder is replaced by a link to another folder that holds a file of a name the
    // internal backup writes.
    ASSERT_TRUE(QFile::link(elsewhere.path(), internal));
    window->InternalBackupRestore(true);
    EXPECT_FALSE(QFileInfo(internal).isSymLink());
    // The link is replaced by a real folder, and the file it pointed to keeps its content.
    EXPECT_EQ(readAll(kept.fileName()), QByteArray("kept"));
}

TEST_F(BackupTest, RestoreFolderIsEmptiedAfterwardsAndNeverFollowedThroughALink)
{
    fillEveryTable();
    backUp();
    const QString restoreFolder = QDir(DataPath).filePath(QStringLiteral("Restore"));
    const auto good = readArchive(QDir(datedFolder()).filePath(QStringLiteral("BACKUP.ZIP")));
    ASSERT_EQ(good.size(), 8);
    liveDb().execute(QStringLiteral("DELETE FROM LOGBOOK2"));

    struct Case
    {
        const char* name;
        bool damaged;
        const char* error;
    };
    const Case cases[] = {
        {"restored", false, ""},
        {"refused", true, "This backup cannot be restored as it is corrupted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nalvor::test::TempDataFolder archiveFolder;
        auto entries = good;
        // Entry 2 is swapped for bytes that are not a table, so the restore is refused after
        // extraction.
        if (c.damaged)
            entries[2].second = QByteArray("not a table");
        writeArchive(archiveFolder.file(QStringLiteral("BACKUP.ZIP")), entries);
        restoreFrom(archiveFolder.path(), QString::fromLatin1(c.error));
        // The Restore folder is left empty, hidden entries included, whether the restore succeeded
        // or was refused.
        EXPECT_EQ(QDir(restoreFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList());
    }

    // A Restore folder that links elsewhere is refused before anything is emptied.
    liveDb().execute(QStringLiteral("DELETE FROM LOGBOOK2"));
    const QStringList before = allRecords();
    nalvor::test::TempDataFolder elsewhere;
    QFile precious(elsewhere.file(QStringLiteral("precious.txt")));
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.close();
    ASSERT_TRUE(QDir(restoreFolder).removeRecursively());
    // The Restore folder becomes a link to a folder holding a file; the restore must refuse before
    // emptying it.
    ASSERT_TRUE(QFile::link(elsewhere.path(), restoreFolder));
    restoreFrom(datedFolder(), QStringLiteral("is a link to another folder"));
    EXPECT_TRUE(QFile::exists(precious.fileName()));
    EXPECT_TRUE(QFileInfo(restoreFolder).isSymLink());
    EXPECT_EQ(allRecords(), before);
}

// A backup or restore that fails takes away the Backup or Restore folder it made, and leaves one
// that was there before it.
TEST_F(BackupTest, FailedStepTakesAwayOnlyTheFolderItMade)
{
    fillEveryTable();
    backUp();
    const QString internal = QDir(DataPath).filePath(QStringLiteral("Backup"));
    const QString restoreFolder = QDir(DataPath).filePath(QStringLiteral("Restore"));
    ASSERT_TRUE(QFileInfo(internal).isDir());
    ASSERT_FALSE(QFileInfo::exists(restoreFolder));

    // Restores refused after the extraction (a damaged table) and before it (a foreign file).
    const auto good = readArchive(QDir(datedFolder()).filePath(QStringLiteral("BACKUP.ZIP")));
    // The damaged archive is refused after extraction, and the one holding a foreign file is
    // refused before it.
    nalvor::test::TempDataFolder damagedFolder, foreignFolder;
    auto damaged = good;
    damaged[2].second = QByteArray("not a table");
    writeArchive(damagedFolder.file(QStringLiteral("BACKUP.ZIP")), damaged);
    auto foreign = good;
    foreign.append({QStringLiteral("notes.txt"), QByteArray("x")});
    writeArchive(foreignFolder.file(QStringLiteral("BACKUP.ZIP")), foreign);
    const QString corrupted = QStringLiteral("This backup cannot be restored as it is corrupted.");
    for (const QString& source : {damagedFolder.path(), foreignFolder.path()}) {
        SCOPED_TRACE(source.toStdString());
        restoreFrom(source, corrupted);
        // Neither refusal leaves a Restore folder, since none existed before.
        EXPECT_FALSE(QFileInfo::exists(restoreFolder));
    }
    // A Restore folder that was there keeps its mode, whether the restore fails or succeeds.
    ASSERT_TRUE(QDir().mkdir(restoreFolder));
    // Owner has all rights, group and others read and enter; this mode must survive each restore.
    const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(restoreFolder, shared));
    for (const QString& source : {damagedFolder.path(), datedFolder()}) {
        SCOPED_TRACE(source.toStdString());
        restoreFrom(source, source == datedFolder() ? QString() : corrupted);
        EXPECT_TRUE(QFileInfo(restoreFolder).isDir());
        // The User bits are masked out, so only the owner, group and other bits are compared with
        // the mode that was set.
        EXPECT_EQ(QFile::permissions(restoreFolder) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                  shared);
    }

    // Backups whose copy of the pilot's table is not sound, beside a previous set and without one.
    liveDb().execute(QStringLiteral("CREATE INDEX \"LOGBOOK\".\"Extra\" ON \"LOGBOOK\" (\"PNAME\")"));
    const QString notSound = QStringLiteral("The copy of table LOGBOOK is not sound");
    const QStringList previousSet = QDir(internal).entryList(QDir::Files);
    backUp(QStringLiteral("Backup Failed."), notSound);
    // With a set already there, the failed backup leaves that set as it was.
    EXPECT_EQ(QDir(internal).entryList(QDir::Files), previousSet);
    ASSERT_TRUE(QDir(internal).removeRecursively());
    // With no Backup folder before it, the failed backup leaves none behind.
    backUp(QStringLiteral("Backup Failed."), notSound);
    EXPECT_FALSE(QFileInfo::exists(internal));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Error,
                              QStringLiteral("Nalvor's internal backup has failed: ") + notSound);
        // The internal backup reports the same reason, prefixed with its own text.
        window->InternalBackupRestore(true);
    }
    EXPECT_FALSE(QFileInfo::exists(internal));
    EXPECT_FALSE(QFileInfo::exists(internal + QStringLiteral(".new")));
    // The extra index is dropped, so LOGBOOK matches its definition again.
    liveDb().execute(QStringLiteral("DROP INDEX \"LOGBOOK\".\"Extra\""));
}

TEST_F(BackupTest, TemporaryArchivesArePrivateAndStaleOnesOfOurNamingAreRemoved)
{
    fillEveryTable();
    ASSERT_TRUE(QDir().mkpath(datedFolder()));
    const QDir dated(datedFolder());
    // Names the backup treats as its own leftovers, and names that only look close to them; only
    // the first kind is removed.
    const QStringList stale{QStringLiteral("BACKUP.ZIP.new"), QStringLiteral("BACKUP.ZIP.new.a1B2c3")};
    const QStringList kept{QStringLiteral("BACKUP.ZIP.new.a1B2c3.txt"), QStringLiteral("BACKUP.ZIP.newer"),
                           QStringLiteral("notes.new.a1B2c3")};
    for (const QString& name : stale + kept) {
        QFile file(dated.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
    }
    backUp();
    for (const QString& name : stale)
        EXPECT_FALSE(QFileInfo::exists(dated.filePath(name))) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(dated.filePath(name))) << name.toStdString();

    // While the archive is written, every file of it is the pilot's only.
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    QStringList seen;
    // The archive is written directly with a progress callback. Each time the callback runs, every
    // BACKUP.ZIP* file in the folder, other than those kept, is checked for its mode.
    nalvor::writeBackupArchive(
        QDir(DataPath).filePath(QStringLiteral("Backup")), IniFile->fileName(), QStringLiteral("nalvor.ini"),
        dated.filePath(QStringLiteral("BACKUP.ZIP")), [&](const QString&, int) {
            for (const QFileInfo& file : dated.entryInfoList({QStringLiteral("BACKUP.ZIP*")}, QDir::Files)) {
                if (kept.contains(file.fileName()))
                    continue;
                seen << file.fileName();
                EXPECT_EQ(file.permissions() & others, QFile::Permissions()) << file.fileName().toStdString();
            }
        });
    seen.removeDuplicates();
    // At least one temporary file with a suffix after .new. must have been seen during the
    // writing.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const QString& name) {
        return name.startsWith(QLatin1String("BACKUP.ZIP.new."));
    })) << seen.join(u' ').toStdString();
}
