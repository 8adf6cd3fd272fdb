// SPDX-License-Identifier: GPL-3.0-or-later
#include "Backup.h"

#include "Catalogue.h"
#include "core/DiskSync.h"
#include "db/DbError.h"
#include "db/TableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utility>
#include <zip.h>

namespace nalvor {

namespace {

// Deflate at zlib's default level: within a few per cent of the smallest archive at a fraction of
// the time of level 9.
constexpr int kCompressionLevel = 6;
// No table of a pilot's logbook comes near this; an entry claiming more is not one of ours.
constexpr qint64 kMaxTableBytes = qint64(2) << 30;
constexpr qint64 kMaxSettingsBytes = qint64(1) << 20;
constexpr qint64 kChunk = 1 << 16;

// The internal backup set is written beside its folder under the first suffix and the set it
// replaces waits under the second until the new one is in place.
const QString kNewSetSuffix = QStringLiteral(".new");
const QString kOldSetSuffix = QStringLiteral(".old");

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void fail(BackupError::Kind kind, const QString& text)
{
    throw BackupError(kind, text);
}

void renameOverOrFail(const QString& from, const QString& to)
{
    if (!renameOver(from, to))
        fail(BackupError::Kind::Failed, QStringLiteral("%1 cannot be written.").arg(native(to)));
}

// A folder made here is readable by the pilot only; one that was there already is left as it is.
void makePrivateFolderOrFail(const QString& folder)
{
    if (!makePrivateFolder(folder))
        fail(BackupError::Kind::Failed,
             QStringLiteral("The folder %1 cannot be created.").arg(native(folder)));
}

// Takes away the levels of folders made, innermost first, each only while it is empty.
void removeMadeLevels(const QStringList& made)
{
    for (auto level = made.crbegin(); level != made.crend(); ++level)
        QDir().rmdir(*level);
}

// Removes a file, a link (never what it points to) or a folder with everything in it; a link
// inside is removed as a link.
void removeTree(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || info.isFile())
        QFile::remove(path);
    else if (info.isDir())
        QDir(path).removeRecursively();
}

BackupStepHook& backupStepHook()
{
    static BackupStepHook hook;
    return hook;
}

void backupStep(const QString& step)
{
    if (backupStepHook())
        backupStepHook()(step);
}

// The archive is written under its name and this suffix; libzip writes that file in turn through
// one of the same name and six more characters.
const QString kArchiveTempSuffix = QStringLiteral(".new");

// Removes the temporary files a backup ended midway left beside archivePath: only files (or links)
// of exactly the names this program gives them.
void removeStaleArchiveTemps(const QString& archivePath)
{
    const QFileInfo archive(archivePath);
    const QString base = archive.fileName() + kArchiveTempSuffix;
    const QDir folder = archive.absoluteDir();
    for (const QFileInfo& entry :
         folder.entryInfoList({base + QStringLiteral("*")}, QDir::Files | QDir::System | QDir::Hidden)) {
        const QString name = entry.fileName();
        const QString tail = name.mid(base.size());
        const bool ours = name.startsWith(base) &&
                          (tail.isEmpty() || (tail.size() == 7 && tail.front() == u'.' &&
                                              std::all_of(tail.begin() + 1, tail.end(), [](QChar c) {
                                                  return c.isLetterOrNumber() && c.unicode() < 128;
                                              })));
        if (ours)
            QFile::remove(entry.absoluteFilePath());
    }
}

// Creates an empty file readable by the pilot only; libzip gives its own temporary file the mode of
// the file it replaces, so the archive is never readable by others while it is written.
void createPrivateFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(BackupError::Kind::Failed, QStringLiteral("The archive %1 cannot be opened: %2.")
                                            .arg(native(path), QString::fromLocal8Bit(std::strerror(errno))));
    ::close(fd);
}

// Copies a small file under a temporary name and renames it into place.
void copyFileSafely(const QString& from, const QString& to, qint64 maxBytes)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly) || source.size() > maxBytes)
        fail(BackupError::Kind::Failed, QStringLiteral("%1 cannot be read.").arg(native(from)));
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly) || target.write(source.readAll()) != source.size() ||
        !target.commit())
        fail(BackupError::Kind::Failed, QStringLiteral("%1 cannot be written.").arg(native(to)));
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

struct ZipCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

ZipPtr openArchive(const QString& path, int flags)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), flags, &error);
    if (!archive) {
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        const QString reason = QString::fromUtf8(zip_error_strerror(&details));
        zip_error_fini(&details);
        fail((flags & ZIP_RDONLY) ? BackupError::Kind::Corrupted : BackupError::Kind::Failed,
             QStringLiteral("The archive %1 cannot be opened: %2.").arg(native(path), reason));
    }
    return ZipPtr(archive);
}

QString entryName(zip_t* archive, zip_uint64_t index)
{
    const char* name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    return name ? QString::fromUtf8(name) : QString();
}

// Reads one entry to its end, handing each piece to sink; libzip checks the CRC at the end. More
// data than maxBytes is refused.
void readEntry(zip_t* archive, zip_uint64_t index, qint64 maxBytes,
               const std::function<bool(const char*, qint64)>& sink)
{
    const QString name = entryName(archive, index);
    ZipFilePtr file(zip_fopen_index(archive, index, 0));
    if (!file)
        fail(BackupError::Kind::Corrupted, QStringLiteral("The entry %1 cannot be read.").arg(name));
    std::vector<char> buffer(kChunk);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0)
            fail(BackupError::Kind::Corrupted, QStringLiteral("The entry %1 is damaged.").arg(name));
        if (n == 0)
            break;
        total += n;
        if (total > maxBytes)
            fail(BackupError::Kind::Corrupted, QStringLiteral("The entry %1 is too large.").arg(name));
        if (sink && !sink(buffer.data(), n))
            fail(BackupError::Kind::Failed, QStringLiteral("The entry %1 cannot be written.").arg(name));
    }
}

int progressPercent(double share)
{
    return std::clamp(int(share * 100.0 + 0.5), 0, 100);
}

} // namespace

QStringList backupEntryNames(const QString& settingsCopyName)
{
    QStringList names;
    for (const QString& table : TableNames)
        names << table + db::Database::tableFileExtension();
    names << settingsCopyName;
    return names;
}

void backupToFolder(db::Database& live, const QString& settingsFile, const QString& settingsCopyName,
                    const QString& folder)
{
    settleBackupSet(folder);
    const QString fresh = folder + kNewSetSuffix;
    const QString previous = folder + kOldSetSuffix;
    makePrivateFolderOrFail(fresh);
    const QDir dir(fresh);
    auto removeFresh = qScopeGuard([&fresh] { removeTree(fresh); });
    try {
        for (const QString& table : TableNames) {
            const QString copy = dir.filePath(table + db::Database::tableFileExtension());
            live.copyTableFile(table, copy);
            if (const QString problem = db::tableFileProblem(copy, tableDef(table), db::FileCheck::Quick);
                !problem.isEmpty())
                fail(BackupError::Kind::Failed,
                     QStringLiteral("The copy of table %1 is not sound: %2").arg(table, problem));
            syncPath(copy);
        }
        if (QFile::exists(settingsFile))
            copyFileSafely(settingsFile, dir.filePath(settingsCopyName), kMaxSettingsBytes);
    } catch (const db::DbError& e) {
        fail(BackupError::Kind::Failed, e.text());
    }
    removeFresh.dismiss();
    // The set is swapped in by two renames of whole folders; a run ended between them leaves the
    // previous set beside the new one, and settleBackupSet puts it back.
    backupStep(QStringLiteral("written"));
    if (QFileInfo(folder).exists() || QFileInfo(folder).isSymLink())
        renameOverOrFail(folder, previous);
    backupStep(QStringLiteral("previous set moved away"));
    renameOverOrFail(fresh, folder);
    backupStep(QStringLiteral("new set in place"));
    // What else the previous set's folder held (the verification copy of the last archive) stays.
    const QStringList setNames = backupEntryNames(settingsCopyName);
    if (QFileInfo(previous).isDir() && !QFileInfo(previous).isSymLink()) {
        for (const QFileInfo& other :
             QDir(previous).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            const bool inSet = std::any_of(setNames.begin(), setNames.end(), [&](const QString& name) {
                return other.fileName().compare(name, Qt::CaseInsensitive) == 0;
            });
            if (!inSet && !other.isSymLink())
                QFile::rename(other.absoluteFilePath(), QDir(folder).filePath(other.fileName()));
        }
    }
    removeTree(previous);
}

void settleBackupSet(const QString& folder)
{
    const QString fresh = folder + kNewSetSuffix;
    const QString previous = folder + kOldSetSuffix;
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink() && QFileInfo(previous).isDir() &&
        !QFileInfo(previous).isSymLink())
        renameOverOrFail(previous, folder);
    removeTree(fresh);
    removeTree(previous);
}

void writeBackupArchive(const QString& tablesFolder, const QString& settingsFile,
                        const QString& settingsCopyName, const QString& archivePath,
                        const BackupProgress& progress, const std::function<void()>& verifying)
{
    const QStringList names = backupEntryNames(settingsCopyName);
    QStringList sources;
    qint64 needed = 0;
    for (const QString& name : names) {
        const QString path =
            name == settingsCopyName ? settingsFile : db::Database::findFile(tablesFolder, name);
        const QFileInfo info(path);
        if (path.isEmpty() || !info.isFile())
            fail(BackupError::Kind::Failed, QStringLiteral("%1 cannot be found.").arg(name));
        sources << info.absoluteFilePath();
        needed += info.size();
    }
    const QString folder = QFileInfo(archivePath).absolutePath();
    // The archive is never larger than its files (deflate falls back to storing them).
    if (const QStorageInfo storage(folder); storage.bytesAvailable() < needed + kChunk) {
        fail(BackupError::Kind::NoSpace,
             QStringLiteral("The folder %1 has %2 KB free; the backup needs up to %3 KB.")
                 .arg(native(folder))
                 .arg(storage.bytesAvailable() / 1024)
                 .arg(needed / 1024));
    }

    const QString temp = archivePath + kArchiveTempSuffix;
    removeStaleArchiveTemps(archivePath);
    auto removeTemp = qScopeGuard([&temp] { QFile::remove(temp); });
    createPrivateFile(temp);
    ZipPtr archive = openArchive(temp, ZIP_CREATE | ZIP_TRUNCATE);
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray sourcePath = QFile::encodeName(sources[i]);
        zip_source_t* source = zip_source_file(archive.get(), sourcePath.constData(), 0, 0);
        const QByteArray entry = names[i].toUtf8();
        const zip_int64_t index =
            source ? zip_file_add(archive.get(), entry.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            fail(BackupError::Kind::Failed,
                 QStringLiteral("%1 cannot be added to the backup.").arg(names[i]));
        }
        zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, kCompressionLevel);
    }
    struct ProgressState
    {
        const BackupProgress* progress;
        QStringList names;
    } state{&progress, names};
    if (progress) {
        zip_register_progress_callback_with_state(
            archive.get(), 0.01,
            [](zip_t*, double share, void* data) {
                auto* s = static_cast<ProgressState*>(data);
                const int percent = progressPercent(share);
                const auto file = std::min<qsizetype>(s->names.size() - 1, s->names.size() * percent / 100);
                (*s->progress)(s->names[file], percent);
            },
            nullptr, &state);
    }
    // zip_close writes the archive; on failure the handle stays open and is discarded.
    if (zip_close(archive.get()) != 0) {
        const QString reason = QString::fromUtf8(zip_strerror(archive.get()));
        fail(BackupError::Kind::Failed, QStringLiteral("The backup cannot be written: %1.").arg(reason));
    }
    (void)archive.release();
    // The archive holds the whole logbook: readable by the pilot only, as the data folder is.
    QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner);
    syncPath(temp);
    if (verifying)
        verifying();
    verifyBackupArchive(temp, names);
    renameOverOrFail(temp, archivePath);
    removeTemp.dismiss();
}

void verifyBackupArchive(const QString& archivePath, const QStringList& names)
{
    ZipPtr archive = openArchive(archivePath, ZIP_RDONLY | ZIP_CHECKCONS);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count != names.size())
        fail(BackupError::Kind::Corrupted,
             QStringLiteral("The backup holds %1 files instead of %2.").arg(count).arg(names.size()));
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        if (entryName(archive.get(), i) != names[qsizetype(i)])
            fail(BackupError::Kind::Corrupted,
                 QStringLiteral("The backup does not hold %1.").arg(names[qsizetype(i)]));
        readEntry(archive.get(), i, kMaxTableBytes, {});
    }
}

bool emptyRestoreFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink())
        fail(BackupError::Kind::Failed,
             QStringLiteral("The folder %1 is a link to another folder; a backup is never restored through "
                            "it. Please remove the link.")
                 .arg(native(folder)));
    if (!info.exists())
        return true;
    if (!info.isDir())
        return false;
    bool emptied = true;
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        removeTree(entry.absoluteFilePath());
        const QFileInfo left(entry.absoluteFilePath());
        emptied = emptied && !left.exists() && !left.isSymLink();
    }
    return emptied;
}

void extractBackupArchive(const QString& archivePath, const QString& folder, const QString& settingsCopyName,
                          const BackupProgress& progress)
{
    ZipPtr archive = openArchive(archivePath, ZIP_RDONLY | ZIP_CHECKCONS);
    const zip_int64_t count = std::max<zip_int64_t>(0, zip_get_num_entries(archive.get(), 0));
    QStringList entries;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i)
        entries << entryName(archive.get(), i);

    // The earlier program's backups hold its .DBF files.
    if (!entries.isEmpty() && entries.first().toUpper().contains(QLatin1String("DBF")) &&
        (entries.size() < 2 || !entries[entries.size() - 2].toUpper().contains(QLatin1String("NX1"))))
        fail(BackupError::Kind::PreviousVersion,
             QStringLiteral("The backup holds the earlier version's files."));

    // Each expected file is found by name, once; the archive's own names go no further than this.
    const QStringList expected = backupEntryNames(settingsCopyName);
    std::vector<zip_int64_t> indexOf(size_t(expected.size()), -1);
    qint64 total = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        const QString& name = entries[qsizetype(i)];
        qsizetype wanted = -1;
        for (qsizetype k = 0; k < expected.size(); ++k) {
            if (name.compare(expected[k], Qt::CaseInsensitive) == 0)
                wanted = k;
        }
        if (wanted < 0)
            fail(BackupError::Kind::Corrupted,
                 QStringLiteral("The backup holds a file that does not belong in it: %1").arg(name));
        if (indexOf[size_t(wanted)] >= 0)
            fail(BackupError::Kind::Corrupted,
                 QStringLiteral("The backup holds %1 twice.").arg(expected[wanted]));
        indexOf[size_t(wanted)] = zip_int64_t(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        const qint64 cap = wanted == expected.size() - 1 ? kMaxSettingsBytes : kMaxTableBytes;
        if (zip_stat_index(archive.get(), i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
            stat.size > zip_uint64_t(cap))
            fail(BackupError::Kind::Corrupted, QStringLiteral("The entry %1 is too large.").arg(name));
        total += qint64(stat.size);
    }
    for (qsizetype k = 0; k < expected.size(); ++k) {
        if (indexOf[size_t(k)] < 0)
            fail(BackupError::Kind::Corrupted,
                 QStringLiteral("The backup does not hold %1.").arg(expected[k]));
    }

    QDir dir(folder);
    if (!emptyRestoreFolder(folder))
        fail(BackupError::Kind::Failed,
             QStringLiteral("The folder %1 cannot be emptied.").arg(native(folder)));
    makePrivateFolderOrFail(folder);
    // The files are extracted here and then staged beside the live files.
    if (const QStorageInfo storage(folder); storage.bytesAvailable() < 2 * total + kChunk)
        fail(BackupError::Kind::NoSpace,
             QStringLiteral("The folder %1 has too little free space to restore this backup.")
                 .arg(native(folder)));

    qint64 done = 0;
    for (qsizetype k = 0; k < expected.size(); ++k) {
        QFile out(dir.filePath(expected[k]));
        // A new file only: nothing is written through a name already there.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            !out.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
            fail(BackupError::Kind::Failed,
                 QStringLiteral("%1 cannot be written.").arg(native(out.fileName())));
        const qint64 cap = k == expected.size() - 1 ? kMaxSettingsBytes : kMaxTableBytes;
        readEntry(archive.get(), zip_uint64_t(indexOf[size_t(k)]), cap, [&](const char* data, qint64 size) {
            done += size;
            if (progress)
                progress(expected[k], total > 0 ? progressPercent(double(done) / double(total)) : 100);
            return out.write(data, size) == size;
        });
        if (!out.flush())
            fail(BackupError::Kind::Failed,
                 QStringLiteral("%1 cannot be written.").arg(native(out.fileName())));
    }
}

void checkBackupTables(const QString& folder)
{
    for (const QString& table : TableNames) {
        const QString path = db::Database::findTableFile(folder, table);
        if (path.isEmpty())
            fail(BackupError::Kind::Corrupted,
                 QStringLiteral("%1 is missing.").arg(table + db::Database::tableFileExtension()));
        if (const QString problem = db::tableFileProblem(path, tableDef(table)); !problem.isEmpty())
            fail(BackupError::Kind::Corrupted, problem);
    }
}

void restoreFromFolder(db::Database& live, const QString& folder, const QString& settingsCopyName,
                       const QString& liveSettingsFile)
{
    checkBackupTables(folder);
    std::vector<std::pair<QString, QString>> replacements;
    for (const QString& table : TableNames)
        replacements.emplace_back(table, db::Database::findTableFile(folder, table));
    try {
        live.replaceTableFiles(replacements);
    } catch (const db::DbError& e) {
        fail(BackupError::Kind::Failed, e.text());
    }
    // After the tables, so a restore that fails changes nothing at all.
    if (!liveSettingsFile.isEmpty()) {
        if (const QString copy = db::Database::findFile(folder, settingsCopyName); !copy.isEmpty())
            copyFileSafely(copy, liveSettingsFile, kMaxSettingsBytes);
    }
}

QString datedBackupFolder(const QString& chosen, const QDate& today)
{
    QString base = QDir::cleanPath(chosen);
    const QString last = QFileInfo(base).fileName();
    if (last.size() == 10 && QDate::fromString(last, QStringLiteral("yyyy-MM-dd")).isValid())
        base = QFileInfo(base).path();
    return QDir(base).filePath(today.toString(QStringLiteral("yyyy-MM-dd")));
}

QString typedBackupFolder(const QString& typed, const QString& home)
{
    QString text = QDir::cleanPath(QDir::fromNativeSeparators(typed.trimmed()));
    if (text.isEmpty())
        return {};
    if (QFileInfo(text).fileName().contains(u'.'))
        text = QFileInfo(text).path();
    if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/")))
        text = home + text.mid(1);
    return QDir::cleanPath(QDir(home).absoluteFilePath(text));
}

bool makePrivateFolder(const QString& folder, QStringList* made)
{
    const QString target = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    QString level = target;
    while (!QFileInfo(level).exists()) {
        missing.prepend(level);
        const QString up = QFileInfo(level).path();
        if (up == level)
            break;
        level = up;
    }
    for (const QString& path : missing) {
        if (!QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
        if (made)
            made->append(path);
    }
    return QFileInfo(target).isDir();
}

MadeFolders::~MadeFolders()
{
    removeMadeLevels(m_made);
}

bool MadeFolders::make(const QString& folder)
{
    QStringList made;
    if (makePrivateFolder(folder, &made)) {
        m_made << made;
        return true;
    }
    // An attempt that failed part-way takes its levels away at once, so a later one that succeeds
    // keeps only its own.
    removeMadeLevels(made);
    return false;
}

bool blockDeviceRemovable(const QString& device, const QString& sysClassBlock)
{
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    // A name under /dev/mapper or /dev/disk/by-... links to the kernel's own name.
    const QString resolved = QFileInfo(device).canonicalFilePath();
    const QString name = QFileInfo(resolved.isEmpty() ? device : resolved).fileName();
    if (name.isEmpty())
        return false;
    QString disk = QFileInfo(QDir(sysClassBlock).filePath(name)).canonicalFilePath();
    if (disk.isEmpty())
        return false;
    // A partition's folder lies inside its disk's.
    if (QFileInfo::exists(QDir(disk).filePath(QStringLiteral("partition"))))
        disk = QFileInfo(disk).path();
    QFile flag(QDir(disk).filePath(QStringLiteral("removable")));
    return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}

namespace {

bool systemRemovableMedia(const QString& folder)
{
    QString existing = QDir::cleanPath(QDir(folder).absolutePath());
    while (!QFileInfo::exists(existing) && QFileInfo(existing).path() != existing)
        existing = QFileInfo(existing).path();
    const QStorageInfo storage(existing);
    return storage.isValid() && blockDeviceRemovable(QString::fromLocal8Bit(storage.device()));
}

RemovableMediaProbe& removableMediaProbe()
{
    static RemovableMediaProbe probe = systemRemovableMedia;
    return probe;
}

} // namespace

bool onRemovableMedia(const QString& folder)
{
    return removableMediaProbe()(folder);
}

BackupStepHook setBackupStepHook(BackupStepHook hook)
{
    return std::exchange(backupStepHook(), std::move(hook));
}

RemovableMediaProbe setRemovableMediaProbe(RemovableMediaProbe probe)
{
    return std::exchange(removableMediaProbe(),
                         probe ? std::move(probe) : RemovableMediaProbe(systemRemovableMedia));
}

} // namespace nalvor
