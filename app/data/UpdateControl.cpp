// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateControl.h"

#include "Catalogue.h"
#include "db/Database.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVersionNumber>

#include <sodium.h>

namespace nalvor {

namespace {

// Every parse failure ends here, with the 1-based line number in the message; [[noreturn]] lets
// targetOf end on a call to it without a return.
[[noreturn]] void refuse(int lineNo, const QString& what)
{
    throw UpdateError(
        QStringLiteral("The update information is not valid (line %1: %2).").arg(lineNo).arg(what));
}

bool isPlainFileName(const QString& name)
{
    // Letters, digits, '_', '.' and '-', and the first character is neither '.' nor '-', so a
    // source name holds no slash, backslash or colon.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._-]*$"));
    return plain.match(name).hasMatch() && name != QLatin1String("..");
}

UpdateTarget targetOf(const QString& text, const QString& programName, int lineNo)
{
    // Anything that could point outside the two folders is refused before any match: a leading
    // slash, any backslash or colon, or a ".." segment.
    if (text.startsWith(u'/') || text.contains(u'\\') || text.contains(u':') ||
        text.split(u'/').contains(QStringLiteral("..")))
        refuse(lineNo, QStringLiteral("the target %1 is outside the program and the data folder").arg(text));
    const QString airportFile = QStringLiteral("LOGBOOK8") + db::Database::tableFileExtension();
    // The airport table matches in any letter case, so "{df}/logbook8" with the table extension
    // passes; the program matches only its exact name.
    if (text.compare(kDataFolderPrefix + u'/' + airportFile, Qt::CaseInsensitive) == 0)
        return UpdateTarget::AirportTable;
    if (text == kProgramFolderPrefix + u'/' + programName)
        return UpdateTarget::Program;
    refuse(lineNo, QStringLiteral("the target %1 is neither the program nor the airport table").arg(text));
}

UpdateFile parseFile(const QStringList& fields, const QString& programName, int lineNo)
{
    // The five fields are the word "file", the target, the size, the SHA-256 and the source.
    if (fields.size() != 5)
        refuse(lineNo, QStringLiteral("a file needs a target, a size, a SHA-256 and a source"));
    UpdateFile file;
    file.targetText = fields[1];
    file.target = targetOf(fields[1], programName, lineNo);
    bool ok = false;
    file.size = fields[2].toLongLong(&ok);
    // The size must be a whole number from 1 to kMaxUpdateFileBytes; "0", "-5" or "12k" are
    // refused.
    if (!ok || file.size <= 0 || file.size > kMaxUpdateFileBytes)
        refuse(lineNo, QStringLiteral("the size %1 is not valid").arg(fields[2]));
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    if (!hex.match(fields[3]).hasMatch())
        refuse(lineNo, QStringLiteral("the SHA-256 is not 64 hexadecimal digits"));
    // The pattern admits exactly 64 hex digits, so this always gives the 32 bytes of a SHA-256.
    file.sha256 = QByteArray::fromHex(fields[3].toLatin1());
    if (!isPlainFileName(fields[4]))
        refuse(lineNo, QStringLiteral("the source %1 is not a plain file name").arg(fields[4]));
    file.source = fields[4];
    return file;
}

} // namespace

bool isSignedBy(const QByteArray& text, const QByteArray& signature, const QByteArray& publicKey)
{
    static_assert(kUpdateKeyBytes == crypto_sign_PUBLICKEYBYTES &&
                  kUpdateSignatureBytes == crypto_sign_BYTES);
    // Both sizes are checked before libsodium reads the buffers, which it takes at their fixed
    // lengths.
    if (signature.size() != kUpdateSignatureBytes || publicKey.size() != kUpdateKeyBytes)
        return false;
    // sodium_init runs once, at the first check; if it fails, this and every later check return
    // false.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(text.constData()),
                                       static_cast<unsigned long long>(text.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

const UpdateFile* UpdateControl::file(UpdateTarget target) const
{
    // Returns the first file with that target; parseUpdateControl refuses a second one, so there
    // is at most one.
    for (const UpdateFile& f : files) {
        if (f.target == target)
            return &f;
    }
    return nullptr;
}

UpdateControl parseUpdateControl(const QByteArray& text, const QString& programName)
{
    if (text.size() > kMaxControlFileBytes)
        throw UpdateError(QStringLiteral("The update information is too large."));
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    if (lines.isEmpty() || lines[0].trimmed() != QLatin1String("nalvor-update 1"))
        refuse(1, QStringLiteral("it does not begin with \"nalvor-update 1\""));
    static const QRegularExpression versionForm(QStringLiteral("^[0-9]{1,3}\\.[0-9]{1,3}$"));
    UpdateControl control;
    // After a [whatsnew] or [license] line every following line, blank, '#' or keyword alike,
    // joins that block until the other header, so the keyword lines must come before the blocks.
    QString* block = nullptr; // the text block being read, if any
    for (int i = 1; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line == QLatin1String("[whatsnew]") || line == QLatin1String("[license]")) {
            block = line == QLatin1String("[license]") ? &control.license : &control.whatsNew;
            // A header whose block already holds text is refused as a repeat.
            if (!block->isEmpty())
                refuse(lineNo, QStringLiteral("%1 comes twice").arg(line));
            continue;
        }
        if (block) {
            block->append(line + u'\n');
            continue;
        }
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        // simplified collapses runs of blanks, so "file   {APP}/x" still gives single-space
        // fields; blank lines were skipped above, so fields[0] exists.
        const QStringList fields = line.simplified().split(u' ');
        // A second version line fails this test and is refused below as not understood.
        if (fields[0] == QLatin1String("version") && fields.size() == 2 && control.version.isEmpty()) {
            if (!versionForm.match(fields[1]).hasMatch())
                refuse(lineNo, QStringLiteral("the version %1 is not a version").arg(fields[1]));
            control.version = fields[1];
        } else if (fields[0] == QLatin1String("file")) {
            UpdateFile file = parseFile(fields, programName, lineNo);
            if (control.file(file.target))
                refuse(lineNo, QStringLiteral("the target %1 comes twice").arg(file.targetText));
            control.files.push_back(std::move(file));
        } else {
            refuse(lineNo, QStringLiteral("\"%1\" is not understood").arg(fields[0]));
        }
    }
    // A missing version or file is reported at the number of the last line.
    if (control.version.isEmpty())
        refuse(lines.size(), QStringLiteral("it names no version"));
    if (control.files.empty())
        refuse(lines.size(), QStringLiteral("it names no file"));
    // Trimming drops the '\n' appended after each block line and any blank lines around the text.
    control.whatsNew = control.whatsNew.trimmed();
    control.license = control.license.trimmed();
    return control;
}

int compareVersions(const QString& a, const QString& b)
{
    // "6" is 6.0; a text that is not one or two numbers is the null version, below every version.
    auto parsed = [](const QString& text) {
        const QString v = text.trimmed();
        qsizetype end = 0;
        const QVersionNumber number = QVersionNumber::fromString(v, &end);
        // end must reach the end of the text and at most two numbers may be given: "6.06a" and
        // "6.0.1" give the null version, while "6" reads as 6.0.
        if (number.isNull() || end != v.size() || number.segmentCount() > 2)
            return QVersionNumber();
        return QVersionNumber(number.majorVersion(), number.minorVersion());
    };
    const int c = QVersionNumber::compare(parsed(a), parsed(b));
    // Reduced to -1, 0 or 1. The parts compare as integers, so "6.06" equals "6.6" and "6.10" is
    // above "6.9".
    return (c > 0) - (c < 0);
}

} // namespace nalvor
