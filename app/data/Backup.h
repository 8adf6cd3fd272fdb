// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Backups of the logbook: the internal copy of every table in the data folder's Backup folder, the
// zip archive BACKUP.ZIP of the seven table files and the settings file, and the way back from
// either. Nothing here shows a window; the backup form reports what these functions throw.
//
// Live table files are only ever read through SQLite (the program holds them locked) and only ever
// replaced as a whole set: every file that may replace a live one is checked first, and the swap
// itself is journalled by the database layer.

#include "core/Error.h"
#include "db/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace nalvor {

inline const QString kBackupArchiveName = QStringLiteral("BACKUP.ZIP");
inline const QString kInternalBackupFolder = QStringLiteral("Backup");
inline const QString kRestoreFolder = QStringLiteral("Restore");
inline const QString kVerificationCopyName = QStringLiteral("Backup.zip");

class BackupError : public Error
{
public:
    enum class Kind
    {
        Failed,          // a file could not be read or written
        NoSpace,         // the target has too little free space
        Corrupted,       // an archive or a table file is damaged or is not a backup of this program
        PreviousVersion, // an archive of the earlier program's table files
        InternalFolder,  // the data folder's Backup folder cannot be made; the text says so whole
    };
    BackupError(Kind kind, const QString& text) : Error(text), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Called with the file being worked on and the share of the whole operation done (0-100).
using BackupProgress = std::function<void(const QString& fileName, int percent)>;

// The entries of an archive, in order: the seven table files, then the settings file.
QStringList backupEntryNames(const QString& settingsCopyName);

// The internal backup: copies every logbook table of the live database and the settings file (when
// there is one, under settingsCopyName) into a new folder beside folder, checks them, and then puts
// that folder in place of the previous set as one unit, so folder never holds tables of two backups.
void backupToFolder(db::Database& live, const QString& settingsFile, const QString& settingsCopyName,
                    const QString& folder);

// Tidies what a run ended during backupToFolder left beside folder: the previous set goes back in
// place when folder is missing, and a half-made or superseded set is removed. Links are removed
// as links, never followed.
void settleBackupSet(const QString& folder);

// Called with the name of each step of the swap of an internal backup set; tests throw from it to
// stand for a run ended there. Returns the hook it replaces.
using BackupStepHook = std::function<void(const QString& step)>;
BackupStepHook setBackupStepHook(BackupStepHook hook);

// Zips the table files of tablesFolder and the settings file into archivePath, after checking the
// free space. The archive is written under a temporary name, read back entry by entry, and only then
// renamed over an archive already there, which a failure leaves as it was. verifying is called
// once the archive is written, as its reading back begins.
void writeBackupArchive(const QString& tablesFolder, const QString& settingsFile,
                        const QString& settingsCopyName, const QString& archivePath,
                        const BackupProgress& progress = {}, const std::function<void()>& verifying = {});

// Opens an archive and reads every entry to its end (checking its CRC); the entries must be exactly
// `names`, in order. Throws BackupError(Corrupted).
void verifyBackupArchive(const QString& archivePath, const QStringList& names);

// Empties folder and extracts an archive into it. Only an archive holding exactly the seven table
// files and the settings file (names matched without regard to case) is accepted; each is written
// under its own name built here, never under a name taken from the archive, and entries larger than
// a table file can sensibly be, or together larger than the free space, are refused.
void extractBackupArchive(const QString& archivePath, const QString& folder, const QString& settingsCopyName,
                          const BackupProgress& progress = {});

// Removes everything in folder, removing links as links. A folder that is itself a link is refused
// (BackupError), so nothing outside the data folder is touched. False when something stays.
bool emptyRestoreFolder(const QString& folder);

// Checks the seven table files of folder (integrity, the table definitions, nothing else in them).
void checkBackupTables(const QString& folder);

// Replaces the live tables by the table files of folder, all or none, after checking them. When
// liveSettingsFile is given, the settings copy of folder then replaces it.
void restoreFromFolder(db::Database& live, const QString& folder, const QString& settingsCopyName,
                       const QString& liveSettingsFile = {});

// The dated backup folder for a chosen folder: a chosen folder that is itself named by a date
// (yyyy-mm-dd) gives the folder of today beside it, any other the folder of today inside it.
QString datedBackupFolder(const QString& chosen, const QDate& today);

// The backup folder the pilot means by a typed text: a text naming a file (a "." in its last part,
// such as .../BACKUP.ZIP) means that file's folder; "~" and a relative text are taken from home.
// Empty for an empty text.
QString typedBackupFolder(const QString& typed, const QString& home);

// Makes folder with every missing level, each new one readable by the pilot only (as the data
// folder is); levels already there are left as they are. False when a level cannot be made. The
// levels it made are appended to made (when given), outermost first.
bool makePrivateFolder(const QString& folder, QStringList* made = nullptr);

// The folders one backup or restore made: unless the step keeps them, they are taken away again when
// it ends, innermost first and each only while empty, so a step that fails leaves no folder that was
// not there before it, and nothing put into one is lost.
class MadeFolders
{
public:
    MadeFolders() = default;
    ~MadeFolders();
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;

    // makePrivateFolder, noting the levels it made; a call that fails takes its own levels away.
    bool make(const QString& folder);
    // The step succeeded: what it made stays.
    void keep() { m_made.clear(); }

private:
    QStringList m_made;
};

// Whether a block device is removable, by the kernel's flag of its disk: device is the device a file
// system is mounted from ("/dev/sdb1"; a partition answers for its disk) and sysClassBlock the
// kernel's folder of block devices. Anything that is not a block device answers false.
bool blockDeviceRemovable(const QString& device,
                          const QString& sysClassBlock = QStringLiteral("/sys/class/block"));

// Whether folder lies on removable media; a folder not made yet is judged by the nearest folder
// above it that exists.
bool onRemovableMedia(const QString& folder);

// The answer onRemovableMedia gives comes from this probe, which tests replace. Returns the probe it
// replaces; an empty probe puts back the one that asks the system.
using RemovableMediaProbe = std::function<bool(const QString& folder)>;
RemovableMediaProbe setRemovableMediaProbe(RemovableMediaProbe probe);

} // namespace nalvor
