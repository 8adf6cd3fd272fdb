// SPDX-License-Identifier: GPL-3.0-or-later
#include "ini/IniFile.h"
#include "ini/IniSaveFault.h"

#include "core/DiskSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The file is held as its lines, each with the bytes it had on disk. A line the program does not
// change is written back with exactly those bytes, so comments, hand edits, lines this reader does not
// understand and even damaged bytes survive every save; every line ends as the file's first line does
// ("\r\n" or "\n"; "\n" in a new file). Lines the program writes are UTF-8. Each line is decoded on its
// own: UTF-8 when its bytes are valid UTF-8, otherwise Windows-1252, which is what the Windows version
// of the program wrote. Deciding per line rather than per file keeps a UTF-8 file readable after
// someone adds a line in a Latin editor.
//
// A change is made on a copy of the lines, saved, and only then taken over, so a failed save leaves
// both the file and this object as they were.

namespace nalvor {

namespace {

enum class Kind
{
    Blank,
    Comment,
    Section,
    Key,
    Other // not understood: kept, ignored on read
};

struct Line
{
    QByteArray bytes; // as on disk, without the line ending
    Kind kind = Kind::Other;
    QString name; // section or key name, trimmed
    QString value;
};

using Lines = std::vector<Line>;

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// 0x80..0x9F; the five bytes Windows-1252 leaves undefined map to the C1 controls as Windows does.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text[i] =
            (byte >= 0x80 && byte <= 0x9F) ? QChar(kWindows1252High[byte - 0x80]) : QChar(char16_t(byte));
    }
    return text;
}

QString decodeLine(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromWindows1252(bytes);
}

// UTF-16 text, told by its byte order mark or, without one, by the zero high bytes of the plain
// characters a settings file opens with ("[", letters). A damaged file may hold a stray zero byte
// anywhere, but hardly one at every other byte of its start.
bool isUtf16(const QByteArray& data)
{
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF"))
        return true;
    if (data.size() < 4)
        return false;
    const auto zeroAt = [&data](int i) { return data[i] == '\0'; };
    return (zeroAt(1) && zeroAt(3) && !zeroAt(0) && !zeroAt(2)) ||
           (zeroAt(0) && zeroAt(2) && !zeroAt(1) && !zeroAt(3));
}

// Control characters (NUL bytes above all) mark a damaged line, not something typed in an editor.
bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 && c != u'\t'; });
}

Line parseLine(const QByteArray& bytes)
{
    Line line;
    line.bytes = bytes;
    const QString text = decodeLine(bytes).trimmed();
    if (hasControlCharacter(text)) {
        line.kind = Kind::Other;
    } else if (text.isEmpty()) {
        line.kind = Kind::Blank;
    } else if (text.startsWith(u';') || text.startsWith(u'#')) {
        line.kind = Kind::Comment;
    } else if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = text.mid(1, close - 1).trimmed();
        }
    } else if (const qsizetype equals = text.indexOf(u'='); equals > 0) {
        line.name = text.left(equals).trimmed();
        line.value = text.mid(equals + 1).trimmed();
        line.kind = line.name.isEmpty() ? Kind::Other : Kind::Key;
    }
    return line;
}

Line makeLine(const QString& text)
{
    return parseLine(text.toUtf8());
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The lines of one "[section]" block: its header and what follows up to the next header.
struct Block
{
    std::size_t header;
    std::size_t end;
};

// Every block of the section, in file order: a section written twice reads as one.
std::vector<Block> blocksOf(const Lines& lines, const QString& section)
{
    std::vector<Block> blocks;
    if (section.isEmpty())
        return blocks;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != Kind::Section || !sameName(lines[i].name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && lines[end].kind != Kind::Section)
            ++end;
        blocks.push_back({i, end});
        i = end - 1;
    }
    return blocks;
}

std::optional<std::size_t> findKey(const Lines& lines, const QString& section, const QString& key)
{
    if (key.isEmpty())
        return std::nullopt;
    for (const Block& block : blocksOf(lines, section)) {
        for (std::size_t i = block.header + 1; i < block.end; ++i) {
            if (lines[i].kind == Kind::Key && sameName(lines[i].name, key))
                return i;
        }
    }
    return std::nullopt;
}

// A save writes the new text to "." + the file's name + "." + six letters or digits (mkostemp's) in
// the file's folder, and holds a lock on that file until it is renamed or removed.
constexpr int kTempNameRandom = 6;

QString tempNamePrefix(const QString& fileName)
{
    return QStringLiteral(".") + fileName + QStringLiteral(".");
}

bool isTempNameOf(const QString& name, const QString& fileName)
{
    const QString prefix = tempNamePrefix(fileName);
    if (name.size() != prefix.size() + kTempNameRandom || !name.startsWith(prefix))
        return false;
    return std::all_of(name.cbegin() + prefix.size(), name.cend(),
                       [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); });
}

// The file a save replaces: a link's target, or the file itself (also a link that leads nowhere).
QFileInfo replacedFile(const QString& path)
{
    const QFileInfo link(path);
    return QFileInfo(link.isSymLink() && !link.canonicalFilePath().isEmpty() ? link.canonicalFilePath()
                                                                             : path);
}

// Removes the temporary files that saves of the file ended by a kill or a power cut left beside it:
// only regular files of exactly our temporary names, and none a save still holds.
void removeStaleTemps(const QFileInfo& file)
{
    const QDir folder = file.absoluteDir();
    const QStringList names = folder.entryList({tempNamePrefix(file.fileName()) + QLatin1Char('*')},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!isTempNameOf(name, file.fileName()))
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info = {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

} // namespace

struct IniFile::Impl
{
    Lines lines;
    QByteArray lineEnd = "\n"; // that of the file's first line
    bool bom = false;          // a UTF-8 byte order mark opened the file and is written back
    QString refusal;           // why the file on disk was refused when last read: no save over it

    // Saves `next` in place of the file and takes it over; throws, changing nothing, on failure.
    void save(const QString& path, Lines next);

    // The changes of an open batch, not saved yet (the lines as they were, when there are none).
    std::optional<Lines> batch;
    bool batchChanged = false;

    // The lines as reads see them.
    const Lines& current() const { return batch ? *batch : lines; }
    // Takes over a change: saved at once, or gathered when a batch is open.
    void change(const QString& path, Lines next)
    {
        if (!batch) {
            save(path, std::move(next));
            return;
        }
        batch = std::move(next);
        batchChanged = true;
    }
};

IniFile::IniFile(const QString& path) : m_path(path), m_impl(std::make_unique<Impl>())
{
    // What saves of an earlier run that was stopped left goes before anything else is read.
    removeStaleTemps(QFileInfo(path));
    if (const QFileInfo target = replacedFile(path);
        target.absoluteFilePath() != QFileInfo(path).absoluteFilePath())
        removeStaleTemps(target);
    reload();
}

IniFile::~IniFile() = default;

void IniFile::reload()
{
    auto impl = std::make_unique<Impl>();
    QFile file(m_path);
    const QString name = QDir::toNativeSeparators(m_path);
    // A file this object will not read is not written over either: the pilot's own file stays.
    const auto refuse = [this](const QString& text) {
        m_impl->refusal = text;
        throw IniError(text);
    };
    // A link whose file is gone (on a drive not mounted, say) is the pilot's: no file is made in
    // its place, nor where it leads.
    if (const QFileInfo link(m_path); link.isSymLink() && !QFileInfo::exists(link.symLinkTarget()))
        refuse(QStringLiteral("Cannot read the settings file \"%1\": it is a link to \"%2\", which leads to "
                              "no file.")
                   .arg(name, QDir::toNativeSeparators(link.symLinkTarget())));
    if (file.exists()) {
        // Opening a FIFO would wait for a writer, and a device is no file of settings.
        if (!QFileInfo(m_path).isFile())
            refuse(
                QStringLiteral("Cannot read the settings file \"%1\": it is not a regular file.").arg(name));
        if (!file.open(QIODevice::ReadOnly))
            throw IniError(
                QStringLiteral("Cannot read the settings file \"%1\": %2").arg(name, file.errorString()));
        QByteArray data = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw IniError(
                QStringLiteral("Cannot read the settings file \"%1\": %2").arg(name, file.errorString()));
        if (isUtf16(data))
            refuse(QStringLiteral("The settings file \"%1\" is stored as UTF-16, which Nalvor cannot read. "
                                  "Please save it as UTF-8 or ANSI text.")
                       .arg(name));
        if (data.startsWith(kUtf8Bom)) {
            impl->bom = true;
            data.remove(0, kUtf8Bom.size());
        }
        if (const qsizetype firstEnd = data.indexOf('\n'); firstEnd > 0 && data[firstEnd - 1] == '\r')
            impl->lineEnd = "\r\n";
        if (!data.isEmpty()) {
            if (data.endsWith('\n'))
                data.chop(1);
            for (QByteArray bytes : data.split('\n')) {
                if (bytes.endsWith('\r'))
                    bytes.chop(1);
                impl->lines.push_back(parseLine(bytes));
            }
        }
    }
    m_impl = std::move(impl);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const auto index = findKey(m_impl->current(), section.trimmed(), key.trimmed());
    return index ? m_impl->current()[*index].value : defaultValue;
}

bool IniFile::sectionExists(const QString& section) const
{
    return !blocksOf(m_impl->current(), section.trimmed()).empty();
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return findKey(m_impl->current(), section.trimmed(), key.trimmed()).has_value();
}

QStringList IniFile::readSection(const QString& section) const
{
    QStringList keys;
    const Lines& lines = m_impl->current();
    for (const Block& block : blocksOf(lines, section.trimmed())) {
        for (std::size_t i = block.header + 1; i < block.end; ++i) {
            const Line& line = lines[i];
            if (line.kind == Kind::Key && !keys.contains(line.name, Qt::CaseInsensitive))
                keys << line.name;
        }
    }
    return keys;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    const QString text = value.trimmed();
    // A name or value that would read back as something else is refused rather than written.
    const QString file = QDir::toNativeSeparators(m_path);
    const Line header = makeLine(u'[' + sectionName + u']');
    const Line entry = makeLine(keyName + u'=' + text);
    if (sectionName.isEmpty() || header.kind != Kind::Section || header.name != sectionName)
        throw IniError(QStringLiteral("\"%1\" cannot be a section name in the settings file \"%2\".")
                           .arg(section, file));
    if (hasControlCharacter(text) || (entry.kind == Kind::Key && entry.value != text))
        throw IniError(QStringLiteral("The value of \"%1\" cannot be stored in the settings file \"%2\".")
                           .arg(key, file));
    if (entry.kind != Kind::Key || entry.name != keyName)
        throw IniError(
            QStringLiteral("\"%1\" cannot be a key name in the settings file \"%2\".").arg(key, file));

    Lines lines = m_impl->current();
    if (const auto index = findKey(lines, sectionName, keyName)) {
        // Keep the name as the file spells it.
        lines[*index] = makeLine(lines[*index].name + u'=' + text);
    } else if (const auto blocks = blocksOf(lines, sectionName); !blocks.empty()) {
        std::size_t at = blocks.front().end;
        while (at > blocks.front().header + 1 && lines[at - 1].kind == Kind::Blank)
            --at;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
    } else {
        if (!lines.empty() && lines.back().kind != Kind::Blank)
            lines.push_back(makeLine(QString()));
        lines.push_back(header);
        lines.push_back(entry);
    }
    m_impl->change(m_path, std::move(lines));
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    Lines lines = m_impl->current();
    bool removed = false;
    // Every copy of the key goes, or an ignored duplicate would come to light.
    while (const auto index = findKey(lines, section.trimmed(), key.trimmed())) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*index));
        removed = true;
    }
    if (removed)
        m_impl->change(m_path, std::move(lines));
}

void IniFile::eraseSection(const QString& section)
{
    Lines lines = m_impl->current();
    const auto blocks = blocksOf(lines, section.trimmed());
    if (blocks.empty())
        return;
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(block->header),
                    lines.begin() + static_cast<std::ptrdiff_t>(block->end));
    m_impl->change(m_path, std::move(lines));
}

IniFile::Batch::Batch(IniFile& ini) : m_ini(ini)
{
    if (m_ini.m_impl->batch)
        throw std::logic_error("a batch of settings-file changes is already open");
    m_ini.m_impl->batch = m_ini.m_impl->lines;
    m_ini.m_impl->batchChanged = false;
}

IniFile::Batch::~Batch()
{
    m_ini.m_impl->batch.reset();
}

void IniFile::Batch::commit()
{
    Impl& impl = *m_ini.m_impl;
    if (!impl.batch)
        return; // dropped by a reload
    std::optional<Lines> gathered = std::exchange(impl.batch, std::nullopt);
    if (std::exchange(impl.batchChanged, false))
        impl.save(m_ini.m_path, std::move(*gathered));
}

namespace {

std::optional<IniSaveFault> g_saveFault;
std::function<void(IniSaveStep)> g_saveStepHook;

// Runs a step of a save (a system call), unless a test made the step fail.
template <typename Call> auto step(IniSaveStep which, Call call) -> decltype(call())
{
    if (g_saveStepHook)
        g_saveStepHook(which);
    if (g_saveFault && g_saveFault->step == which) {
        errno = g_saveFault->error;
        return -1;
    }
    return call();
}

bool writeAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = step(IniSaveStep::Write, [&] {
            return ::write(fd, data.constData() + done, std::size_t(data.size() - done));
        });
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool inGroup(gid_t group)
{
    if (group == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(std::size_t(std::max(count, 0)));
    const int listed = ::getgroups(count, groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(listed, 0), group) != groups.end();
}

// Whether the file's mode lets the effective user write it, judged by the mode bits of the class
// the user is in (owner, group, others) as the permission check of an ordinary user is. The kernel
// lets root write anything: asking it would replace, for root, a file its owner made read-only or
// another user's file.
bool mayWrite(const struct stat& file)
{
    if (file.st_uid == ::geteuid())
        return (file.st_mode & S_IWUSR) != 0;
    if (inGroup(file.st_gid))
        return (file.st_mode & S_IWGRP) != 0;
    return (file.st_mode & S_IWOTH) != 0;
}

// Gives the new file the old one's owner and group. The owner must be kept; a group the user is
// not in cannot be given, and then the file takes the user's group, as any file the user writes.
bool keepOwner(int fd, const struct stat& old)
{
    struct stat made = {};
    if (::fstat(fd, &made) != 0)
        return false;
    if (made.st_uid == old.st_uid && made.st_gid == old.st_gid)
        return true;
    return ::fchown(fd, old.st_uid, old.st_gid) == 0 || made.st_uid == old.st_uid;
}

} // namespace

void setIniSaveFault(std::optional<IniSaveFault> fault)
{
    g_saveFault = fault;
}

void setIniSaveStepHook(std::function<void(IniSaveStep)> hook)
{
    g_saveStepHook = std::move(hook);
}

// The new text goes to a temporary file beside the old one, which replaces the old file only once
// every byte was written and synced to the disk. A full disk often refuses a write only when it is
// flushed (QSaveFile lets that failure pass and puts the empty file in place), so nothing here is
// buffered and every step's result is checked; on any failure the old file stays as it was.
void IniFile::Impl::save(const QString& path, Lines next)
{
    if (!refusal.isEmpty())
        throw IniError(refusal);
    QByteArray data;
    if (bom)
        data += kUtf8Bom;
    for (const Line& line : next) {
        data += line.bytes;
        data += lineEnd;
    }

    // A link to the settings file stays a link: its target is what is replaced.
    const QFileInfo info = replacedFile(path);
    QByteArray temp = QFile::encodeName(QDir(info.absolutePath()).filePath(tempNamePrefix(info.fileName())) +
                                        QString(kTempNameRandom, u'X'));
    const auto fail = [&](const QString& what, int error) {
        throw IniError(
            QStringLiteral("Cannot save the settings file \"%1\": %2 (%3). The file keeps its "
                           "earlier settings.")
                .arg(QDir::toNativeSeparators(path), what, QString::fromLocal8Bit(std::strerror(error))));
    };
    // The file replaced must be one its mode lets this user write: renaming over it needs only the
    // folder's permission.
    struct stat old = {};
    const bool exists = ::stat(QFile::encodeName(info.filePath()).constData(), &old) == 0;
    if (exists && !mayWrite(old))
        fail(QStringLiteral("it cannot be opened for writing"), EACCES);
    const int fd = step(IniSaveStep::Create, [&] { return ::mkostemp(temp.data(), O_CLOEXEC); });
    if (fd < 0)
        fail(QStringLiteral("it cannot be opened for writing"), errno);
    // The lock tells the next run's clean-up that this file is still being saved. It is taken on a
    // descriptor of its own, which only reads, so it is held until the file is renamed or removed and
    // letting it go writes nothing.
    const int held = ::open(temp.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (held >= 0)
        ::flock(held, LOCK_EX | LOCK_NB);
    int error = 0;
    QString failedStep;
    {
        // Settings are personal: a new file is for its owner only (mkostemp made it so). An existing
        // one keeps its owner and mode; the owner first, as a change of owner drops set-id bits.
        if (exists && !keepOwner(fd, old)) {
            error = errno;
            failedStep = QStringLiteral("its owner cannot be kept");
        } else if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) {
            error = errno;
            failedStep = QStringLiteral("its permissions cannot be set");
        } else if (!writeAll(fd, data)) {
            error = errno;
            failedStep = QStringLiteral("writing failed");
        } else if (step(IniSaveStep::Sync, [&] { return ::fsync(fd); }) != 0) {
            error = errno;
            failedStep = QStringLiteral("writing failed");
        }
        if (::close(fd) != 0 && failedStep.isEmpty()) {
            error = errno;
            failedStep = QStringLiteral("writing failed");
        }
        if (failedStep.isEmpty() && step(IniSaveStep::Rename, [&] {
                                        return ::rename(temp.constData(),
                                                        QFile::encodeName(info.filePath()).constData());
                                    }) != 0) {
            error = errno;
            failedStep = QStringLiteral("it cannot be replaced");
        }
    }
    if (held >= 0)
        ::close(held);
    if (!failedStep.isEmpty()) {
        ::unlink(temp.constData());
        fail(failedStep, error);
    }
    // The rename itself reaches the disk with its folder.
    syncPath(info.absolutePath(), true);
    lines = std::move(next);
}

} // namespace nalvor
