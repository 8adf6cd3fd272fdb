// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackupDialog.h"

#include "Backup.h"
#include "DataFolder.h"
#include "core/Clock.h"
#include "core/ScopeGuard.h"
#include "db/Database.h"
#include "flights/FlightEditor.h"
#include "forms/DataModule.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "ui/BusyCursor.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

using nalvor::BackupError;
using nalvor::ui::BusyCursor;
using nalvor::ui::MsgButtons;
using nalvor::ui::MsgKind;
using nalvor::ui::MsgResult;

namespace {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Builds a path for a folder inside the data folder, such as the internal backup or restore
// folder.
QString dataSubfolder(const QString& name)
{
    return QDir(DataPath).filePath(name);
}

// The folder first offered: the last backup folder with today's date in place of its own, or,
// before the first backup, today's folder under the title in the home folder.
QString proposedFolder(const QString& current, const QDate& today)
{
    // An empty current folder means no backup has been made yet, so a folder named by today's date
    // in yyyy-MM-dd form under the uppercased title in the home folder is offered.
    if (current.isEmpty())
        return QDir::home().filePath(nalvor::kApplicationTitle.toUpper() + QLatin1Char('/') +
                                     today.toString(QStringLiteral("yyyy-MM-dd")));
    return nalvor::datedBackupFolder(current, today);
}

} // namespace

TFormBackup::TFormBackup(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("FormBackup"));
    FormCreate();
}

TFormBackup::~TFormBackup() = default;

void TFormBackup::FormCreate()
{
    // The name the settings copy gets inside a backup depends only on the application title. The
    // title is compared in upper case, so any capitalisation of it picks the first name.
    SettingsCopyName = nalvor::kApplicationTitle.toUpper() == QLatin1String("NALVOR")
                           ? QStringLiteral("nalvor.ini")
                           : QStringLiteral("durorava.ini");
}

QString TFormBackup::captionText() const
{
    // Follows m_restoreMode, which backup() sets before any message, so every dialog of a restore
    // is captioned "Restore".
    return nalvor::kApplicationTitle +
           (m_restoreMode ? QStringLiteral(" Restore") : QStringLiteral(" Backup"));
}

QString TFormBackup::liveSettingsFile() const
{
    // Prefers the settings file that is open. Otherwise it uses a settings copy found in the data
    // folder, and falls back to Nalvor.Ini there when none is found.
    if (IniFile)
        return IniFile->fileName();
    const QString found = nalvor::db::Database::findFile(DataPath, SettingsCopyName);
    return found.isEmpty() ? QDir(DataPath).filePath(QStringLiteral("Nalvor.Ini")) : found;
}

MsgResult TFormBackup::message(const QString& text, MsgKind kind, MsgButtons buttons) const
{
    return nalvor::ui::messageDlg(text, kind, buttons, nullptr, captionText());
}

void TFormBackup::showProgress(const QString& text)
{
    // The window is made on the first call and reused for later texts. backup() destroys it when
    // the run ends.
    if (!m_progress)
        m_progress = std::make_unique<nalvor::ui::ProgressWindow>(captionText(), text, 100);
    else
        m_progress->setText(text);
}

// Runs one external backup or restore and leaves its outcome in BackupResult: 0 failed, 1 done, 2
// cancelled, and 5 while it is still running. A BackupError is reported here and counts as a
// failure. Any other exception passes on to the caller.
void TFormBackup::backup(bool Backup)
{
    // The starting value marks the run as unfinished. If an exception other than a BackupError
    // escapes, the failed guard turns it into 0.
    BackupResult = 5;
    m_restoreMode = !Backup;
    // Closes the progress window on every way out, including a cancel and an escaping exception.
    const auto closeProgress = qScopeGuard([this] { m_progress.reset(); });
    // This guard runs only when an exception other than a BackupError leaves the function, because
    // the line after the try dismisses it on every other path. A cancel that was already recorded
    // keeps its 2.
    auto failed = qScopeGuard([this] {
        if (BackupResult != 2) // a cancel stays a cancel
            BackupResult = 0;
    });
    try {
        if (Backup)
            externalBackup();
        else
            externalRestore();
    } catch (const BackupError& e) {
        // A BackupError is a failure even when it comes after a cancel answer. The progress window
        // is closed before the error message appears.
        BackupResult = 0;
        m_progress.reset();
        QString text = e.text();
        if (e.kind() == BackupError::Kind::PreviousVersion) {
            text = QStringLiteral(
                       "This backup cannot be restored as it is a backup of data from an earlier version "
                       "of ") +
                   nalvor::kApplicationTitle + QStringLiteral(" and is not compatible with this version.");
        } else if (e.kind() == BackupError::Kind::Corrupted) {
            text = (Backup ? QStringLiteral("The backup is corrupted. Please create it again.")
                           : QStringLiteral(
                                 "This backup cannot be restored as it is corrupted. Please try again "
                                 "with an earlier backup or restore your saved Logbook data files as "
                                 "detailed in Help for Backup/Restore.")) +
                   QStringLiteral("\n\n") + e.text();
        }
        message(text, MsgKind::Error, MsgButtons::Ok);
    }
    // Reached after a normal return or a handled BackupError. Either way BackupResult already
    // holds the outcome.
    failed.dismiss();
}

void TFormBackup::externalBackup()
{
    nalvor::Settings settings = UserSettings();
    const QDate today = nalvor::today();
    const QString stored = settings.backupDir().trimmed();
    QString folder = stored;
    nalvor::MadeFolders made;
    for (;;) {
        // If no backup folder is stored, the home proposal is offered on every pass. Otherwise the
        // first pass offers the stored folder, and later passes offer the folder typed last, both
        // redated to today.
        QString typed = native(proposedFolder(stored.isEmpty() ? QString() : folder, today));
        if (!nalvor::ui::inputFolder(captionText(), QStringLiteral("Please enter your backup folder:"),
                                     typed)) {
            BackupResult = 2;
            return;
        }
        // A typed entry that gives no folder is asked for again, and so is a fixed drive the pilot
        // turns down.
        folder = nalvor::typedBackupFolder(typed, QDir::homePath());
        if (folder.isEmpty())
            continue;
        if (!nalvor::onRemovableMedia(folder) &&
            message(QStringLiteral("Are you sure you want to backup to a Fixed Drive?"),
                    MsgKind::Confirmation, MsgButtons::YesNo) == MsgResult::No)
            continue;
        const QString archive = QDir(folder).filePath(nalvor::kBackupArchiveName);
        // Cancelling here records a cancel; a folder that cannot be made sends the loop round
        // again.
        if (message(QStringLiteral("Your database in folder ") + native(DataPath) +
                        QStringLiteral(" will now be backed up to file ") + native(archive),
                    MsgKind::Information, MsgButtons::OkCancel) == MsgResult::Cancel) {
            BackupResult = 2;
            return;
        }
        // A folder that cannot be made is asked for again.
        if (made.make(folder))
            break;
    }

    BusyCursor busy;
    showProgress(QStringLiteral("Backing up: "));
    // The internal backup folder is refreshed first, and the archive is written from that folder
    // rather than from the live tables.
    InternalBackup();
    const QString archive = QDir(folder).filePath(nalvor::kBackupArchiveName);
    // The first callback reports each file as it is written. The second resets the bar to zero
    // when verification begins.
    nalvor::writeBackupArchive(
        dataSubfolder(nalvor::kInternalBackupFolder), liveSettingsFile(), SettingsCopyName, archive,
        [this](const QString& file, int percent) {
            m_progress->setText(QStringLiteral("Backing up: ") + file);
            m_progress->setValue(percent);
        },
        [this] {
            m_progress->setText(QStringLiteral("Verifying backup data..."));
            m_progress->setValue(0);
        });
    // Success is recorded, and the made folders are kept, only after the archive has been written
    // and verified. A throw before this point leaves BackupResult at 5 for the guards.
    BackupResult = 1;
    made.keep();
    // A copy of the verified archive stays with the internal backup.
    const QString copy =
        QDir(dataSubfolder(nalvor::kInternalBackupFolder)).filePath(nalvor::kVerificationCopyName);
    // The copy is written under a .new name first, and the old copy is replaced only when that
    // succeeds. A failed copy leaves the previous one in place and does not change the result.
    QFile::remove(copy + QStringLiteral(".new"));
    if (QFile::copy(archive, copy + QStringLiteral(".new"))) {
        QFile::remove(copy);
        QFile::rename(copy + QStringLiteral(".new"), copy);
    }
    // Clears the stored backup date and remembers the folder, so the next backup proposes it with
    // the new date.
    settings.setBackupDate(QDate());
    settings.setBackupDir(folder);
}

void TFormBackup::externalRestore()
{
    if (message(QStringLiteral("Your current ") + nalvor::kApplicationTitle +
                    QStringLiteral(" database will be replaced by your external backup database.") +
                    QStringLiteral(" Do you wish to continue?"),
                MsgKind::Confirmation, MsgButtons::YesNo) == MsgResult::No) {
        BackupResult = 2;
        return;
    }
    const QString stored = UserSettings().backupDir().trimmed();
    QString archive;
    for (;;) {
        QString chosen =
            nalvor::ui::chooseFolder(QStringLiteral("Please select your Nalvor backup folder:"), stored);
        if (chosen.isEmpty()) {
            BackupResult = 2;
            return;
        }
        // The chooser may return a file, so its folder is searched for the archive instead.
        if (QFileInfo(chosen).isFile())
            chosen = QFileInfo(chosen).path();
        archive = nalvor::db::Database::findFile(chosen, nalvor::kBackupArchiveName);
        if (!archive.isEmpty())
            break;
        // OK goes back to the chooser; Cancel records a cancel.
        if (message(QStringLiteral("Your backup file: ") +
                        native(QDir(chosen).filePath(nalvor::kBackupArchiveName)) +
                        QStringLiteral(", cannot be found! Please re-select."),
                    MsgKind::Warning, MsgButtons::OkCancel) == MsgResult::Cancel) {
            BackupResult = 2;
            return;
        }
    }
    // Yes also restores the settings copy, No restores only the database, and Cancel stops before
    // anything is changed.
    const MsgResult answer = message(
        QStringLiteral("Your database will now be restored from file ") + native(archive) +
            QStringLiteral(" to folder ") + native(DataPath) + QStringLiteral(". ") + QStringLiteral("\n\n") +
            QStringLiteral(
                "Would you like to restore the configuration file in this Backup to this computer? ") +
            QStringLiteral(
                "If you are using this Backup to synchronise the data on 2 computers and have a PDA ") +
            QStringLiteral(
                "application installed on one but not the other or/and they use different screen ") +
            QStringLiteral("resolutions, click 'No'; otherwise click 'Yes'."),
        MsgKind::Confirmation, MsgButtons::YesNoCancel);
    if (answer == MsgResult::Cancel) {
        BackupResult = 2;
        return;
    }
    // Read by InternalRestore(false) to decide whether the live settings file is overwritten.
    RestoreSettings = answer == MsgResult::Yes;

    BusyCursor busy;
    showProgress(QStringLiteral("Verifying & Restoring: "));
    // The extracted files hold the whole logbook: they do not outlive the restore, whatever its
    // outcome, and a restore that fails takes away the folder it made for them. A link in its place
    // is left for the extraction to refuse.
    const QString restoreFolder = dataSubfolder(nalvor::kRestoreFolder);
    nalvor::MadeFolders made;
    // A folder that is a link is neither made nor emptied here.
    if (!QFileInfo(restoreFolder).isSymLink())
        made.make(restoreFolder);
    const auto emptyRestore = qScopeGuard([&restoreFolder] {
        if (!QFileInfo(restoreFolder).isSymLink())
            nalvor::emptyRestoreFolder(restoreFolder);
    });
    nalvor::extractBackupArchive(archive, restoreFolder, SettingsCopyName,
                                 [this](const QString& file, int percent) {
                                     m_progress->setText(QStringLiteral("Verifying & Restoring: ") + file);
                                     m_progress->setValue(percent);
                                 });
    // The extracted files in the restore folder are loaded into the database. The guard above then
    // empties that folder.
    InternalRestore(false);
    BackupResult = 1;
    made.keep();
}

// Writes the open database and the settings file into the internal backup folder. It throws a
// BackupError of kind InternalFolder when that folder cannot be made.
void TFormBackup::InternalBackup()
{
    BusyCursor busy;
    const QString folder = dataSubfolder(nalvor::kInternalBackupFolder);
    nalvor::MadeFolders made;
    if (!made.make(folder))
        throw BackupError(BackupError::Kind::InternalFolder,
                          QStringLiteral("Nalvor Pro's internal Backup folder: ") + native(folder) +
                              QStringLiteral(" cannot be created."));
    nalvor::backupToFolder(FormDM->nxDatabase1, liveSettingsFile(), SettingsCopyName, folder);
    made.keep();
}

// Internal restores from the internal backup folder and always restores settings. External
// restores from the restore folder, and restores settings only when RestoreSettings is set. An
// empty target also skips the settings reload below.
void TFormBackup::InternalRestore(bool Internal)
{
    BusyCursor busy;
    const QString folder = dataSubfolder(Internal ? nalvor::kInternalBackupFolder : nalvor::kRestoreFolder);
    const QString settingsTarget = Internal || RestoreSettings ? liveSettingsFile() : QString();
    if (Internal)
        nalvor::settleBackupSet(folder);
    // The flight tables are closed while the database is replaced. If restoreFromFolder throws,
    // the guard reopens them.
    OpenFlightTables(false);
    auto reopen = nalvor::undoOnFailure([] { OpenFlightTables(true); });
    nalvor::restoreFromFolder(FormDM->nxDatabase1, folder, SettingsCopyName, settingsTarget);
    reopen.dismiss();
    // The settings in memory are reloaded only when the file under them was replaced.
    if (IniFile && !settingsTarget.isEmpty())
        IniFile->reload();
    OpenFlightTables(true);
}

// ---- the main window's entry points ------------------------------------------------------------

void TFormMain::Backup1Click(QObject* sender)
{
    // Only the Restore1 action restores; any other sender backs up.
    const bool isBackup = sender != Restore1;
    // Flight tables stay closed for the whole dialog, from the first question until the result is
    // shown.
    OpenFlightTables(false);
    TFormBackup form;
    // An escaping exception is held so that the result message and the reopening of the tables
    // still happen. It is rethrown at the end, after BackupResult has been set to 0 or left at 2
    // by the guard.
    std::exception_ptr escaped;
    try {
        form.backup(isBackup);
    } catch (...) {
        escaped = std::current_exception();
    }
    const QString title = form.captionText();
    auto tell = [&title](MsgKind kind, const QString& text) {
        nalvor::ui::messageDlg(text, kind, MsgButtons::Ok, nullptr, title);
    };
    // Any other value shows no message.
    switch (form.BackupResult) {
    case 0:
        tell(MsgKind::Error, isBackup ? QStringLiteral("Backup Failed.") : QStringLiteral("Restore Failed."));
        break;
    case 1:
        tell(MsgKind::Information, isBackup
                                       ? QStringLiteral("Nalvor's tables have been backed up successfully.")
                                       : QStringLiteral("Nalvor's tables have been restored successfully."));
        break;
    case 2:
        tell(MsgKind::Information,
             isBackup ? QStringLiteral("Backup Cancelled.") : QStringLiteral("Restore Cancelled."));
        break;
    default:
        break;
    }
    OpenFlightTables(true);
    // A successful restore may bring in a different pilot, so the name is read again.
    if (!isBackup && form.BackupResult == 1)
        refreshPilotName();
    if (escaped)
        std::rethrow_exception(escaped);
}

void TFormMain::InternalBackupRestore(bool Backup)
{
    TFormBackup form;
    try {
        if (Backup) {
            // Both progress windows live only until the end of their block, so each disappears
            // when its operation returns or throws.
            nalvor::ui::ProgressWindow progress(
                QStringLiteral("Nalvor Automatic Backup"),
                QStringLiteral("Backing up to Nalvor's internal backup database..."), 0);
            form.InternalBackup();
            return;
        }
        if (!nalvor::ui::askYesNo(
                QStringLiteral("Your current database will be replaced by your last session's "
                               "database. Are you sure you want to continue?")))
            return;
        nalvor::ui::ProgressWindow progress(QStringLiteral("Nalvor Internal Restore "),
                                            QStringLiteral("Restoring Nalvor's internal backup database..."),
                                            0);
        form.InternalRestore(true);
        // After an internal restore the stored backup date is cleared and the pilot name is read
        // again.
        UserSettings().setBackupDate(QDate());
        refreshPilotName();
    } catch (const BackupError& e) {
        // An InternalFolder error already names the folder, so it is shown as it is. Other
        // BackupErrors get a prefix, and exceptions of other types pass on to the caller.
        if (e.kind() == BackupError::Kind::InternalFolder) {
            nalvor::ui::showError(e.text());
            return;
        }
        nalvor::ui::showError((Backup ? QStringLiteral("Nalvor's internal backup has failed: ")
                                      : QStringLiteral("Internal Restore has failed with error: ")) +
                              e.text());
    }
}
