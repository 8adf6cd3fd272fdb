// SPDX-License-Identifier: GPL-3.0-or-later
#include "ini/IniFile.h"
#include "ini/IniSaveFault.h"
#include "support/FileOwner.h"
#include "support/QtPrinters.h"
#include "support/TempDataFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using nalvor::IniError;
using nalvor::IniFile;
using nalvor::test::TempDataFolder;

namespace {

// A file that cannot be opened records a failure but still returns the empty result of readAll, so
// the caller's comparison fails as well instead of crashing.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << path.toStdString();
    return file.readAll();
}

// Truncate is needed so that shorter new content leaves none of the old bytes behind; a write of
// fewer bytes than asked for also counts as a failure.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

unsigned modeOf(const QString& path)
{
    // Zeroed first, so a failed stat yields mode 0 rather than stray bytes.
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        ADD_FAILURE() << "cannot stat " << path.toStdString();
    // Only the permission, setuid, setgid and sticky bits are kept, with the file type bits
    // dropped, so the result compares directly with values such as 0600 or 0644.
    return info.st_mode & 07777;
}

// Everything below a folder: each path with the bytes of the file, or a mark for a folder.
std::map<QString, QByteArray> snapshot(const QString& folder)
{
    std::map<QString, QByteArray> entries;
    // Hidden and System are included, so dot-named temporary files and links are listed too; the
    // map sorts by relative path, so two snapshots compare equal only when the same entries hold
    // the same bytes.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A folder stores a fixed mark instead of content, so a file turned into a folder, or the
        // reverse, still shows up as a difference.
        entries[QDir(folder).relativeFilePath(path)] =
            it.fileInfo().isDir() ? QByteArrayLiteral("<folder>") : readBytes(path);
    }
    return entries;
}

} // namespace

// First a new file is written, then edited by hand with CRLF line ends, comments, other spellings
// and padding; the edited file is read in, and later writes change only what they must.
TEST(IniFile, HandEditedFileReadsBackAndKeepsItsEditsOnWrite)
{
    TempDataFolder folder;
    const QString path = folder.file(QStringLiteral("Nalvor.Ini"));
    IniFile ini(path);
    ini.writeString(QStringLiteral("Settings"), QStringLiteral("Units"), QStringLiteral("Metric"));
    ini.writeString(QStringLiteral("Settings"), QStringLiteral("Pilot"), QStringLiteral("A. Smith"));
    ini.writeString(QStringLiteral("Window"), QStringLiteral("Left"), QStringLiteral("10"));
    // A new file gets LF line ends, its sections in the order they were first written, and a blank
    // line before every section but the first.
    EXPECT_EQ(readBytes(path), "[Settings]\nUnits=Metric\nPilot=A. Smith\n\n[Window]\nLeft=10\n");

    // Then edited by hand in a Windows editor.
    writeBytes(path, "; Nalvor settings\r\n"
                     "[SETTINGS]\r\n"
                     "  units =  Imperial  \r\n"
                     "PILOT=A. Smith\r\n"
                     "# the old theme\r\n"
                     ";Theme=Dark\r\n"
                     "\r\n"
                     "[ window ]\r\n"
                     "Left=10\r\n");
    // reload takes in the bytes that were edited outside this object.
    ini.reload();

    struct Case
    {
        QString section, key, expected;
    };
    const Case cases[] = {
        {QStringLiteral("Settings"), QStringLiteral("Units"), QStringLiteral("Imperial")},
        {QStringLiteral("settings"), QStringLiteral("pilot"), QStringLiteral("A. Smith")},
        {QStringLiteral("Window"), QStringLiteral("LEFT"), QStringLiteral("10")},
        {QStringLiteral("Settings"), QStringLiteral("Theme"), QStringLiteral("<none>")}, // commented out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.section + u'/' + c.key).toStdString());
        // Section and key are matched without regard to case, and spaces around names and values
        // are trimmed: "  units =  Imperial  " reads as Imperial, while ";Theme=Dark" is a
        // comment, so the default comes back.
        EXPECT_EQ(ini.readString(c.section, c.key, QStringLiteral("<none>")), c.expected);
    }
    // readSection gives the keys trimmed but spelled as in the file, in file order, with both
    // comment lines left out.
    EXPECT_EQ(ini.readSection(QStringLiteral("SETTINGS")),
              (QStringList{QStringLiteral("units"), QStringLiteral("PILOT")}));

    // Changing Units rewrites only its own line, as "units=Metric", keeping the file's spelling of
    // the key but dropping the padding.
    ini.writeString(QStringLiteral("Settings"), QStringLiteral("Units"), QStringLiteral("Metric"));
    // A new key goes after the last line of its section, comment lines included, and before the
    // blank line that ends the section.
    ini.writeString(QStringLiteral("Settings"), QStringLiteral("Language"), QStringLiteral("EN"));
    // A new section goes at the end, after a blank line; all three writes take CRLF from the
    // existing file.
    ini.writeString(QStringLiteral("Printer"), QStringLiteral("Copies"), QStringLiteral("2"));
    // The Windows line ends stay, on the new lines too.
    EXPECT_EQ(readBytes(path), "; Nalvor settings\r\n"
                               "[SETTINGS]\r\n"
                               "units=Metric\r\n"
                               "PILOT=A. Smith\r\n"
                               "# the old theme\r\n"
                               ";Theme=Dark\r\n"
                               "Language=EN\r\n"
                               "\r\n"
                               "[ window ]\r\n"
                               "Left=10\r\n"
                               "\r\n"
                               "[Printer]\r\n"
                               "Copies=2\r\n");
    // A separate IniFile reading the saved bytes finds the same values, so the rewritten lines
    // parse back.
    const IniFile again(path);
    EXPECT_EQ(again.readString(QStringLiteral("settings"), QStringLiteral("units")),
              QStringLiteral("Metric"));
    EXPECT_EQ(again.readString(QStringLiteral("printer"), QStringLiteral("copies")), QStringLiteral("2"));
}

TEST(IniFile, ReadsNamesWithoutRegardToCaseAndValuesAsRawText)
{
    TempDataFolder folder;
    const QString path = folder.file(QStringLiteral("Nalvor.Ini"));
    // A line before any header, names with accents, extra '=' signs, quotes, backslashes, an empty
    // value, the same key twice in different case, lines without '=' or without a name, a header
    // with no closing bracket, tabs, and a second block of the same section.
    writeBytes(path, "Orphan=before any section\n"
                     "[Réglages]\n"
                     "Écran=grand\n"
                     "Query=a=b = c\n"
                     "Quoted=\"x\"\n"
                     "Escaped=C:\\temp\\n\n"
                     "Empty=\n"
                     "Twice=first\n"
                     "twice=second\n"
                     "no equals sign\n"
                     "=no name\n"
                     "[broken\n"
                     "Tab=\tindented\t\n"
                     "[Other]\n"
                     "Key=other\n"
                     "[RÉGLAGES]\n"
                     "Later=from the second block\n"
                     "Twice=third\n");
    const IniFile ini(path);

    struct Case
    {
        QString section, key, expected;
    };
    const Case cases[] = {
        {QStringLiteral("réglages"), QStringLiteral("ÉCRAN"), QStringLiteral("grand")},
        {QStringLiteral(" Réglages "), QStringLiteral(" écran "), QStringLiteral("grand")},
        {QStringLiteral("Réglages"), QStringLiteral("Query"), QStringLiteral("a=b = c")},
        {QStringLiteral("Réglages"), QStringLiteral("Quoted"), QStringLiteral("\"x\"")},
        {QStringLiteral("Réglages"), QStringLiteral("Escaped"), QStringLiteral("C:\\temp\\n")},
        {QStringLiteral("Réglages"), QStringLiteral("Empty"), QString()},
        {QStringLiteral("Réglages"), QStringLiteral("Twice"), QStringLiteral("first")},
        {QStringLiteral("Réglages"), QStringLiteral("Tab"), QStringLiteral("indented")},
        {QStringLiteral("Réglages"), QStringLiteral("Later"), QStringLiteral("from the second block")},
        {QStringLiteral("Réglages"), QStringLiteral("Key"), QStringLiteral("<none>")},
        {QStringLiteral("Reglages"), QStringLiteral("Ecran"),
         QStringLiteral("<none>")}, // an accent is not a case
        {QStringLiteral("Missing"), QStringLiteral("Écran"), QStringLiteral("<none>")},
        {QStringLiteral("Réglages"), QStringLiteral("Missing"), QStringLiteral("<none>")},
        {QStringLiteral("Réglages"), QStringLiteral("no equals sign"), QStringLiteral("<none>")},
        {QStringLiteral("Réglages"), QString(), QStringLiteral("<none>")},
        {QString(), QStringLiteral("Orphan"), QStringLiteral("<none>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.section + u'/' + c.key).toStdString());
        EXPECT_EQ(ini.readString(c.section, c.key, QStringLiteral("<none>")), c.expected);
        // valueExists agrees with readString: true exactly when the key was found, the empty value
        // included.
        EXPECT_EQ(ini.valueExists(c.section, c.key), c.expected != QStringLiteral("<none>"));
    }
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("RÉGLAGES")));
    // "[broken" has no closing bracket, so it starts no section, and the lines after it stay in
    // Réglages.
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("broken")));
    // Keys are listed once each, in the order they first appear, across both blocks: "twice" and
    // the second "Twice" add nothing, "Later" comes last, and the line without '=' and the "=no
    // name" line are left out.
    EXPECT_EQ(ini.readSection(QStringLiteral("réglages")),
              (QStringList{QStringLiteral("Écran"), QStringLiteral("Query"), QStringLiteral("Quoted"),
                           QStringLiteral("Escaped"), QStringLiteral("Empty"), QStringLiteral("Twice"),
                           QStringLiteral("Tab"), QStringLiteral("Later")}));
    EXPECT_EQ(ini.readSection(QStringLiteral("Missing")), QStringList());
}

TEST(IniFile, WritesReplaceTheFirstOfDuplicateKeysAndKeepTheFileSpelling)
{
    TempDataFolder folder;
    const QString path = folder.file(QStringLiteral("Nalvor.Ini"));
    writeBytes(path, "[Settings]\nUnits=Metric\nunits=Imperial\n[settings]\nUNITS=Nautical\n");
    IniFile ini(path);
    // Only the first matching line changes, keeping its own spelling "Units"; the value is
    // trimmed, so "  Statute  " is saved as "Statute", and the later duplicates and the second
    // header stay as they are.
    ini.writeString(QStringLiteral("SETTINGS"), QStringLiteral("units"), QStringLiteral("  Statute  "));
    EXPECT_EQ(ini.readString(QStringLiteral("Settings"), QStringLiteral("Units")), QStringLiteral("Statute"));
    EXPECT_EQ(readBytes(path), "[Settings]\nUnits=Statute\nunits=Imperial\n[settings]\nUNITS=Nautical\n");
}

// Each line is decoded on its own, so bytes that are not valid UTF-8 are read as Windows-1252,
// while a UTF-8 line in the same file still reads as UTF-8.
TEST(IniFile, ReadsWindows1252LinesAndKeepsThemOnWrite)
{
    TempDataFolder folder;
    const QString path = folder.file(QStringLiteral("Nalvor.Ini"));
    // Written by the Windows version, with one line added later in UTF-8.
    const QByteArray old = "[Money]\r\n"
                           "Currency=\xA3\r\n"
                           "Euro=\x80 5\r\n"
                           "Quote=\x93ok\x94\r\n"
                           "Pilot=Zo\xC3\xAB\r\n";
    writeBytes(path, old);
    IniFile ini(path);

    struct Case
    {
        QString key, expected;
    };
    const Case cases[] = {
        {QStringLiteral("Currency"), QStringLiteral("£")},
        {QStringLiteral("Euro"), QStringLiteral("€ 5")},
        {QStringLiteral("Quote"), QStringLiteral("“ok”")},
        {QStringLiteral("Pilot"), QStringLiteral("Zoë")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(ini.readString(QStringLiteral("Money"), c.key), c.expected);
    }

    // The new line is saved as UTF-8, while the old lines are kept byte for byte rather than
    // encoded again.
    ini.writeString(QStringLiteral("Money"), QStringLiteral("Symbol"), QStringLiteral("€"));
    EXPECT_EQ(readBytes(path), "[Money]\r\nCurrency=\xA3\r\nEuro=\x80 "
                               "5\r\nQuote=\x93ok\x94\r\nPilot=Zo\xC3\xAB\r\nSymbol=\xE2\x82\xAC\r\n");
    const IniFile again(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(again.readString(QStringLiteral("Money"), c.key), c.expected);
    }
    EXPECT_EQ(again.readString(QStringLiteral("Money"), QStringLiteral("Symbol")), QStringLiteral("€"));
}

TEST(IniFile, DamagedFileIsReadAndKeptByteForByte)
{
    TempDataFolder folder;
    const QString path = folder.file(QStringLiteral("Nalvor.Ini"));
    // The length is given because the literal holds NUL bytes, which would end a plain C string at
    // the first one.
    const QByteArray garbage("\x00\x01\xFF\xFE=\x80\x00junk", 11);
    const QByteArray nulKey("Units=Imp\x00rial", 14);
    // The file starts with a UTF-8 byte order mark and contains NUL bytes in a value, a line of
    // binary garbage, a line of NULs, a header with no closing bracket and no final newline.
    const QByteArray damaged = "\xEF\xBB\xBF[Settings]\n" + nulKey + "\n" + garbage + "\nPilot=Smith\n" +
                               QByteArray("\x00\x00\x00\x00", 4) + "\n[Window\nLeft=10";
    writeBytes(path, damaged);

    IniFile ini(path);
    // The byte order mark is skipped, so "[Settings]" still counts as a header.
    EXPECT_EQ(ini.readString(QStringLiteral("Settings"), QStringLiteral("Pilot")), QStringLiteral("Smith"));
    EXPECT_EQ(ini.readString(QStringLiteral("Settings"), QStringLiteral("Left")),
              QStringLiteral("10")); // "[Window" is no header
    // Units and the garbage key are missing from the list: lines that hold a NUL byte are passed
    // over.
    EXPECT_EQ(ini.readSection(QStringLiteral("Settings")),
              (QStringList{QStringLiteral("Pilot"), QStringLiteral("Left")}));

    ini.writeString(QStringLiteral("Settings"), QStringLiteral("Units"), QStringLiteral("Metric"));
    // Since the Units line did not count, the value is added as a new line; the file had no final
    // newline, so one is put in front of it, and every earlier byte is kept.
    EXPECT_EQ(readBytes(path), damaged + "\nUnits=Metric\n");
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("Settings"), QStringLiteral("Units")),
              QStringLiteral("Metric"));
}

TEST(IniFile, DeleteKeyEraseSectionAndReadSection)
{
    TempDataFolder folder;
    const QString path = folder.file(QStringLiteral("Nalvor.Ini"));
    writeBytes(path, "; top\n"
                     "[Recent]\n"
                     "File1=a.nx1\n"
                     "File2=b.nx1\n"
                     "file1=shadowed\n"
                     "\n"
                     "[Settings]\n"
                     "Units=Metric\n"
                     "\n"
                     "[recent]\n"
                     "File3=c.nx1\n");
    IniFile ini(path);
    // The [Recent] and [recent] blocks are merged, and "file1=shadowed" repeats File1, so it is
    // not listed again.
    EXPECT_EQ(ini.readSection(QStringLiteral("RECENT")),
              (QStringList{QStringLiteral("File1"), QStringLiteral("File2"), QStringLiteral("File3")}));

    // Every line that matches in any case goes: both File1 and "file1=shadowed" are removed from
    // the file.
    ini.deleteKey(QStringLiteral("Recent"), QStringLiteral("FILE1"));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Recent"), QStringLiteral("File1")));
    EXPECT_EQ(ini.readSection(QStringLiteral("Recent")),
              (QStringList{QStringLiteral("File2"), QStringLiteral("File3")}));
    EXPECT_EQ(readBytes(path),
              "; top\n[Recent]\nFile2=b.nx1\n\n[Settings]\nUnits=Metric\n\n[recent]\nFile3=c.nx1\n");

    // Deleting a key that is not there and erasing a missing section leave the file byte for byte
    // as it was.
    const QByteArray before = readBytes(path);
    ini.deleteKey(QStringLiteral("Recent"), QStringLiteral("File9"));
    ini.eraseSection(QStringLiteral("Missing"));
    EXPECT_EQ(readBytes(path), before);

    // Every block of the section goes, with its header and all its lines up to the next header:
    // the blank line before [Settings] went with [Recent], and the blank line after Units stays
    // with [Settings].
    ini.eraseSection(QStringLiteral("recent"));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("Recent")));
    EXPECT_EQ(ini.readSection(QStringLiteral("Recent")), QStringList());
    EXPECT_EQ(readBytes(path), "; top\n[Settings]\nUnits=Metric\n\n");
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("Settings"), QStringLiteral("Units")),
              QStringLiteral("Metric"));
}

TEST(IniFile, NewFileIsPrivateAndAnExistingFileKeepsItsMode)
{
    TempDataFolder folder;
    const QString fresh = folder.file(QStringLiteral("Nalvor.Ini"));
    IniFile ini(fresh);
    // Deleting from a file that does not exist has nothing to remove, so no file may appear.
    ini.deleteKey(QStringLiteral("Settings"), QStringLiteral("Units"));
    EXPECT_FALSE(QFileInfo::exists(fresh)) << "nothing to remove created the file";
    ini.writeString(QStringLiteral("Settings"), QStringLiteral("Units"), QStringLiteral("Metric"));
    // A file created by a save gets mode 0600, readable and writable by its owner only.
    EXPECT_EQ(modeOf(fresh), 0600u);

    const QString shared = folder.file(QStringLiteral("Shared.Ini"));
    writeBytes(shared, "[Settings]\n");
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0644), 0);
    // Saving an existing file keeps its mode, 0644 here.
    IniFile(shared).writeString(QStringLiteral("Settings"), QStringLiteral("Units"),
                                QStringLiteral("Metric"));
    EXPECT_EQ(modeOf(shared), 0644u);
}

// Whether a file may be replaced is judged by its mode and owner against the user the program runs
// as, not asked of the system, which lets root write anything: a file the user may not write stays
// as it is, for root too. A file that is written keeps its owner, group and mode, and a link to it
// stays a link whose target is written.
TEST(IniFile, AFileIsReplacedOnlyWhenItsModeLetsTheUserWriteItAndKeepsItsOwner)
{
    using nalvor::test::FileOwner;
    using nalvor::test::giveToAnotherUser;
    using nalvor::test::ownerOf;
    struct Case
    {
        const char* what;
        // Changes the file's owner, group or mode after the file has been set up.
        std::function<void(const QString& file)> make; // the file is the user's own, mode 0600
        bool written;
        bool throughLink = false; // Nalvor.Ini links to the file, which lies in another folder
    };
    // otherGroup only needs to differ from the process's group; it is compared as a number.
    const gid_t group = ::getegid();
    const gid_t otherGroup = group + 1;
    // Each case sets an owner, a group and a mode, and says whether the write may happen; for
    // example 0646 with the user's group gives group bits r--, so the write is refused even though
    // all others may write.
    const Case cases[] = {
        {"the user's own", [](const QString&) {}, true},
        // The class the user falls in decides alone: the owner's bits for the owner, the group's for
        // a member of the file's group, and the group of the user's own file is kept on the new one.
        {"the user's own, in another group, which its group may write too",
         [=](const QString& f) {
             EXPECT_EQ(::chown(QFile::encodeName(f).constData(), ::geteuid(), otherGroup), 0);
             EXPECT_EQ(::chmod(QFile::encodeName(f).constData(), 0664), 0);
         },
         true},
        {"the user's own, which only its group may write",
         [](const QString& f) { EXPECT_EQ(::chmod(QFile::encodeName(f).constData(), 0464), 0); }, false},
        {"another user's, which anyone but the user's group may write",
         [=](const QString& f) { giveToAnotherUser(f, group, 0646); }, false},
        {"made read-only",
         [](const QString& f) { EXPECT_EQ(::chmod(QFile::encodeName(f).constData(), 0444), 0); }, false},
        {"another user's, which only its owner may write",
         [=](const QString& f) { giveToAnotherUser(f, otherGroup, 0644); }, false},
        {"another user's, which the user's group may write",
         [=](const QString& f) { giveToAnotherUser(f, group, 0664); }, true},
        {"another user's, which its group only may write",
         [=](const QString& f) { giveToAnotherUser(f, otherGroup, 0664); }, false},
        {"another user's, which anyone may write",
         [=](const QString& f) { giveToAnotherUser(f, otherGroup, 0646); }, true},
        {"linked to, the user's own", [](const QString&) {}, true, true},
        {"linked to, made read-only",
         [](const QString& f) { EXPECT_EQ(::chmod(QFile::encodeName(f).constData(), 0444), 0); }, false,
         true},
    };
    const QByteArray content = "[Settings]\nUnits=Metric\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so one case's files never meet another's.
        TempDataFolder root;
        const QString path = root.file(QStringLiteral("Nalvor.Ini"));
        QString file = path;
        if (c.throughLink) {
            ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("elsewhere")));
            file = root.file(QStringLiteral("elsewhere/Nalvor.Ini"));
            // The link target is relative, so Nalvor.Ini points into "elsewhere" within the same
            // case folder.
            ASSERT_TRUE(QFile::link(QStringLiteral("elsewhere/Nalvor.Ini"), path));
        }
        writeBytes(file, content);
        // Every case starts from the user's own file with mode 0600, and make changes it from
        // there.
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
        c.make(file);
        // The owner is taken before the write, so what the save keeps can be compared afterwards.
        const FileOwner owner = ownerOf(file);
        IniFile ini(path);
        // Taken before the write, so a refused write can be shown to change nothing at all, not
        // even through a stray temporary file.
        const auto disk = snapshot(root.path());

        try {
            ini.writeString(QStringLiteral("Settings"), QStringLiteral("Units"), QStringLiteral("Imperial"));
            EXPECT_TRUE(c.written) << "the file was replaced";
        } catch (const IniError& e) {
            EXPECT_FALSE(c.written) << e.what();
            // The message names the path as given, the link and not its target, with the system's
            // text for EACCES.
            EXPECT_TRUE(e.text().contains(QStringLiteral("\"%1\": it cannot be opened for writing (%2)")
                                              .arg(path, QString::fromLocal8Bit(std::strerror(EACCES)))))
                << e.what();
        }
        if (c.written) {
            EXPECT_EQ(readBytes(file), "[Settings]\nUnits=Imperial\n");
        } else {
            // A refused write leaves the whole tree as it was, and the value held in memory stays
            // Metric.
            EXPECT_EQ(snapshot(root.path()), disk);
            EXPECT_EQ(ini.readString(QStringLiteral("Settings"), QStringLiteral("Units")),
                      QStringLiteral("Metric"));
        }
        // Owner, group and mode are the same afterwards, whether the file was written or not.
        EXPECT_EQ(ownerOf(file), owner);
        EXPECT_EQ(QFileInfo(path).isSymLink(), c.throughLink);
        // The folder of the real file holds only Nalvor.Ini, so no temporary file is left beside
        // it.
        EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("Nalvor.Ini")});
    }
}

// A save killed before its rename leaves its temporary file; the next open of the file takes away
// such files of its own name, and nothing else: not another name, not a folder or a link, and not
// the file of a save still running (it holds a lock on it).
TEST(IniFile, TemporaryFilesOfStoppedSavesGoAtTheNextOpenAndNothingElse)
{
    TempDataFolder folder;
    const QString path = folder.file(QStringLiteral("Nalvor.Ini"));
    writeBytes(path, "[Settings]\nUnits=Metric\n");
    // Names removed at open: a dot, the file's name, a dot, then six letters or digits; literal
    // X's count as well.
    const QStringList stale{QStringLiteral(".Nalvor.Ini.a1B2c3"), QStringLiteral(".Nalvor.Ini.XXXXXX")};
    // Names kept: five or seven characters after the name, an extra suffix, another file's name, a
    // hyphen among the six, or no leading dot.
    const QStringList kept{QStringLiteral(".Nalvor.Ini.a1B2c"),      QStringLiteral(".Nalvor.Ini.a1B2c3d"),
                           QStringLiteral(".Nalvor.Ini.a1B2c3.bak"), QStringLiteral(".Other.Ini.a1B2c3"),
                           QStringLiteral(".Nalvor.Ini.a1-2c3"),     QStringLiteral("Nalvor.Ini.a1B2c3")};
    for (const QString& name : stale + kept)
        writeBytes(folder.file(name), "[Settings]\n");
    // A folder, a link and a locked file whose names all match the pattern must survive as well.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral(".Nalvor.Ini.folder")));
    writeBytes(folder.file(QStringLiteral("linked.txt")), "kept");
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("linked.txt")),
                            folder.file(QStringLiteral(".Nalvor.Ini.link01"))));
    const QString live = folder.file(QStringLiteral(".Nalvor.Ini.live01"));
    writeBytes(live, "");
    // An exclusive flock held by this process stands for a save still running.
    const int held = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    // Opening is what removes the stale files, before anything is read.
    IniFile ini(path);
    for (const QString& name : stale)
        EXPECT_FALSE(QFileInfo::exists(folder.file(name))) << name.toStdString();
    for (const QString& name :
         kept + QStringList{QStringLiteral(".Nalvor.Ini.folder"), QStringLiteral(".Nalvor.Ini.link01"),
                            QStringLiteral("linked.txt"), QStringLiteral(".Nalvor.Ini.live01")})
        EXPECT_TRUE(QFileInfo::exists(folder.file(name))) << name.toStdString();
    EXPECT_EQ(ini.readString(QStringLiteral("Settings"), QStringLiteral("Units")), QStringLiteral("Metric"));

    ::close(held);
    IniFile again(path);
    EXPECT_FALSE(QFileInfo::exists(live));

    // A save under way holds its own file: an open of the settings file meanwhile leaves it be.
    bool openedMeanwhile = false;
    // The hook is called at the steps of a save; at the first Rename, while the save's own
    // temporary file exists, another IniFile opens the same path.
    nalvor::setIniSaveStepHook([&](nalvor::IniSaveStep step) {
        // std::exchange makes the nested open happen only once, even if Rename is reached again.
        if (step == nalvor::IniSaveStep::Rename && !std::exchange(openedMeanwhile, true))
            IniFile other(path);
    });
    // The hook is cleared however the test ends, so later saves do not run it.
    const auto endHook = qScopeGuard([] { nalvor::setIniSaveStepHook({}); });
    again.writeString(QStringLiteral("Settings"), QStringLiteral("Units"), QStringLiteral("Imperial"));
    EXPECT_TRUE(openedMeanwhile);
    // The save was able to finish its rename, so the open made meanwhile left its temporary file
    // alone.
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("Settings"), QStringLiteral("Units")),
              QStringLiteral("Imperial"));
}

// Opening a FIFO would wait for a writer and a device reads as anything: only a regular file is read.
TEST(IniFile, AFileThatCannotBeReadThrows)
{
    // A folder, a FIFO, a device and a link to a device are all rejected by the constructor, with
    // an error naming the path.
    TempDataFolder folder;
    const QString dir = folder.file(QStringLiteral("Nalvor.Ini"));
    ASSERT_TRUE(QDir().mkdir(dir));
    const QString fifo = folder.file(QStringLiteral("Fifo.Ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString linkToDevice = folder.file(QStringLiteral("Linked.Ini"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), linkToDevice));
    for (const QString& path : {dir, fifo, QStringLiteral("/dev/null"), linkToDevice}) {
        SCOPED_TRACE(path.toStdString());
        try {
            IniFile ini(path);
            ADD_FAILURE() << "read as a settings file";
        } catch (const IniError& e) {
            EXPECT_TRUE(e.text().contains(path)) << e.what();
        }
    }
}

TEST(IniFile, AUtf16FileIsRefusedAndLeftAsItIs)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    const QString text = QStringLiteral("[Settings]\r\nUnits=Metric\r\n");
    // Builds the UTF-16 bytes by hand, two bytes for each 16-bit unit in the chosen order; for
    // example '[' (0x005B) gives 0x00 0x5B big-endian and 0x5B 0x00 little-endian.
    const auto utf16 = [&text](bool bigEndian) {
        QByteArray bytes;
        for (const QChar c : text) {
            const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
            bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1}
                               : QByteArray{&low, 1} + QByteArray{&high, 1};
        }
        return bytes;
    };
    // UTF-16 is recognised and refused whether or not the file starts with a byte order mark.
    const Case cases[] = {
        {"little-endian with its byte order mark", QByteArrayLiteral("\xFF\xFE") + utf16(false)},
        {"big-endian with its byte order mark", QByteArrayLiteral("\xFE\xFF") + utf16(true)},
        {"little-endian without a mark", utf16(false)},
        {"big-endian without a mark", utf16(true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDataFolder folder;
        const QString path = folder.file(QStringLiteral("Nalvor.Ini"));
        writeBytes(path, c.bytes);
        try {
            IniFile ini(path);
            ADD_FAILURE() << "read as a settings file";
        } catch (const IniError& e) {
            EXPECT_TRUE(e.text().contains(path)) << e.what();
            EXPECT_TRUE(e.text().contains(QStringLiteral("UTF-16"))) << e.what();
        }
        // The refused file is left untouched, never converted or rewritten.
        EXPECT_EQ(readBytes(path), c.bytes);

        // Saved as UTF-16 by an editor while the program runs.
        const QString other = folder.file(QStringLiteral("Other.Ini"));
        writeBytes(other, "[Settings]\nUnits=Metric\n");
        IniFile ini(other);
        writeBytes(other, c.bytes);
        EXPECT_THROW(ini.reload(), IniError);
        EXPECT_THROW(
            ini.writeString(QStringLiteral("Settings"), QStringLiteral("Units"), QStringLiteral("Imperial")),
            IniError);
        EXPECT_EQ(readBytes(other), c.bytes);
    }
}

TEST(IniFile, NamesAndValuesThatWouldNotReadBackAreRefused)
{
    TempDataFolder folder;
    const QString path = folder.file(QStringLiteral("Nalvor.Ini"));
    IniFile ini(path);
    struct Case
    {
        QString section, key, value;
    };
    // Each value would not read back as written: an empty name, ']' in a section, '=' in a key, a
    // key that reads as a comment or a header, or a line break in a value or a section.
    const Case cases[] = {
        {QString(), QStringLiteral("Units"), QStringLiteral("Metric")},
        {QStringLiteral("A]B"), QStringLiteral("Units"), QStringLiteral("Metric")},
        {QStringLiteral("Settings"), QString(), QStringLiteral("Metric")},
        {QStringLiteral("Settings"), QStringLiteral("A=B"), QStringLiteral("Metric")},
        {QStringLiteral("Settings"), QStringLiteral(";Units"), QStringLiteral("Metric")},
        {QStringLiteral("Settings"), QStringLiteral("[Units]"), QStringLiteral("Metric")},
        {QStringLiteral("Settings"), QStringLiteral("Units"), QStringLiteral("two\nlines")},
        {QStringLiteral("Se\nttings"), QStringLiteral("Units"), QStringLiteral("Metric")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.section + u'/' + c.key + u'=' + c.value).toStdString());
        EXPECT_THROW(ini.writeString(c.section, c.key, c.value), IniError);
    }
    // Every refusal comes before anything is saved, so the file was never created.
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Tests run as root, which permission bits do not stop, so each case makes the save impossible in a
// way that holds for anyone.
TEST(IniFile, FailedSaveLeavesFileAndValuesAsTheyWere)
{
    struct Setup
    {
        const char* name;
        QString fileName;
        std::function<void(const QString& folder, const QString& path)> breakIt;
    };
    const Setup setups[] = {
        {"no room beside the name for a temporary name", QString(251, u'N') + QStringLiteral(".Ini"),
         [](const QString&, const QString&) {}},
        {"folder replaced by a regular file", QStringLiteral("Nalvor.Ini"),
         [](const QString& folder, const QString&) {
             // The folder is moved and a regular file takes its name, so the file's parent is no
             // longer a folder.
             ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".moved")));
             writeBytes(folder, "not a folder");
         }},
        {"file replaced by a folder", QStringLiteral("Nalvor.Ini"),
         [](const QString&, const QString& path) {
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QDir().mkdir(path));
         }},
    };
    struct Change
    {
        const char* name;
        std::function<void(IniFile&)> apply;
    };
    const Change changes[] = {
        {"change a value",
         [](IniFile& ini) {
             ini.writeString(QStringLiteral("Settings"), QStringLiteral("Units"), QStringLiteral("Imperial"));
         }},
        {"add a key",
         [](IniFile& ini) {
             ini.writeString(QStringLiteral("Settings"), QStringLiteral("Language"), QStringLiteral("EN"));
         }},
        {"add a section",
         [](IniFile& ini) {
             ini.writeString(QStringLiteral("Printer"), QStringLiteral("Copies"), QStringLiteral("2"));
         }},
        {"delete a key",
         [](IniFile& ini) { ini.deleteKey(QStringLiteral("Settings"), QStringLiteral("Pilot")); }},
        {"erase a section", [](IniFile& ini) { ini.eraseSection(QStringLiteral("Window")); }},
    };
    const QByteArray content = "[Settings]\nUnits=Metric\nPilot=Smith\n[Window]\nLeft=10\n";

    for (const Setup& setup : setups) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(setup.name) + ": " + change.name);
            TempDataFolder root;
            const QString folder = root.file(QStringLiteral("settings"));
            ASSERT_TRUE(QDir().mkdir(folder));
            const QString path = folder + u'/' + setup.fileName;
            writeBytes(path, content);
            // Opened before the break, so the object holds the original content while the save
            // fails.
            IniFile ini(path);
            setup.breakIt(folder, path);
            // Taken after the break, so the comparison shows only what the failed save did.
            const auto disk = snapshot(root.path());

            try {
                change.apply(ini);
                ADD_FAILURE() << "the save succeeded";
            } catch (const IniError& e) {
                EXPECT_TRUE(e.text().contains(setup.fileName)) << e.what();
            }
            // Neither a temporary file nor a partial write is left behind.
            EXPECT_EQ(snapshot(root.path()), disk);
            // For every kind of change, the values held in memory are rolled back to what they
            // were before the save.
            EXPECT_EQ(ini.readString(QStringLiteral("Settings"), QStringLiteral("Units")),
                      QStringLiteral("Metric"));
            EXPECT_EQ(ini.readSection(QStringLiteral("Settings")),
                      (QStringList{QStringLiteral("Units"), QStringLiteral("Pilot")}));
            EXPECT_FALSE(ini.sectionExists(QStringLiteral("Printer")));
            EXPECT_EQ(ini.readString(QStringLiteral("Window"), QStringLiteral("Left")), QStringLiteral("10"));
        }
    }
}

TEST(IniFile, BatchSavesItsChangesInOneReplacementOfTheFile)
{
    TempDataFolder folder;
    const QString path = folder.file(QStringLiteral("Nalvor.Ini"));
    const QByteArray content = "[Settings]\nUnits=Metric\nPilot=Smith\n[Window]\nLeft=10\n";
    writeBytes(path, content);
    IniFile ini(path);
    {
        // While the batch lives, changes stay in memory and are saved together when commit is
        // called.
        IniFile::Batch batch(ini);
        ini.writeString(QStringLiteral("Settings"), QStringLiteral("Units"), QStringLiteral("Imperial"));
        ini.writeString(QStringLiteral("Printer"), QStringLiteral("Copies"), QStringLiteral("2"));
        ini.deleteKey(QStringLiteral("Settings"), QStringLiteral("Pilot"));
        ini.eraseSection(QStringLiteral("Window"));
        // Reads see the changes; the file is untouched until the commit.
        EXPECT_EQ(ini.readString(QStringLiteral("Settings"), QStringLiteral("Units")),
                  QStringLiteral("Imperial"));
        EXPECT_EQ(ini.readSection(QStringLiteral("Settings")), QStringList{QStringLiteral("Units")});
        EXPECT_FALSE(ini.sectionExists(QStringLiteral("Window")));
        EXPECT_TRUE(ini.valueExists(QStringLiteral("Printer"), QStringLiteral("Copies")));
        // The file is still untouched in the middle of the batch.
        EXPECT_EQ(readBytes(path), content);
        batch.commit();
    }
    const QByteArray changed = "[Settings]\nUnits=Imperial\n[Printer]\nCopies=2\n";
    // Everything is written in one save: Units changed, Pilot and [Window] gone, and [Printer]
    // added at the end.
    EXPECT_EQ(readBytes(path), changed);
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("Printer"), QStringLiteral("Copies")),
              QStringLiteral("2"));

    // After the batch every write saves at once again; a batch without changes leaves a missing
    // file missing.
    ini.writeString(QStringLiteral("Settings"), QStringLiteral("Units"), QStringLiteral("Metric"));
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("Settings"), QStringLiteral("Units")),
              QStringLiteral("Metric"));
    const QString unwritten = folder.file(QStringLiteral("Other.Ini"));
    IniFile other(unwritten);
    IniFile::Batch nothing(other);
    EXPECT_EQ(other.readString(QStringLiteral("Settings"), QStringLiteral("Units"), QStringLiteral("-")),
              QStringLiteral("-"));
    // A batch with no changes saves nothing, so the missing file stays missing.
    nothing.commit();
    EXPECT_FALSE(QFileInfo::exists(unwritten));
}

TEST(IniFile, BatchNotCommittedOrFailedLeavesFileAndValuesAsTheyWere)
{
    const QByteArray content = "[Settings]\nUnits=Metric\nPilot=Smith\n";
    const auto change = [](IniFile& ini) {
        ini.writeString(QStringLiteral("Settings"), QStringLiteral("Units"), QStringLiteral("Imperial"));
        ini.deleteKey(QStringLiteral("Settings"), QStringLiteral("Pilot"));
    };
    const auto unchanged = [](const IniFile& ini) {
        EXPECT_EQ(ini.readString(QStringLiteral("Settings"), QStringLiteral("Units")),
                  QStringLiteral("Metric"));
        EXPECT_EQ(ini.readString(QStringLiteral("Settings"), QStringLiteral("Pilot")),
                  QStringLiteral("Smith"));
    };
    {
        SCOPED_TRACE("closed without a commit");
        TempDataFolder folder;
        const QString path = folder.file(QStringLiteral("Nalvor.Ini"));
        writeBytes(path, content);
        IniFile ini(path);
        {
            // The batch ends without a commit, so its changes are dropped, in memory as well as on
            // disk.
            IniFile::Batch batch(ini);
            change(ini);
        }
        unchanged(ini);
        EXPECT_EQ(readBytes(path), content);
    }
    {
        SCOPED_TRACE("a commit that cannot save");
        TempDataFolder root;
        const QString folder = root.file(QStringLiteral("settings"));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/Nalvor.Ini");
        writeBytes(path, content);
        IniFile ini(path);
        IniFile::Batch batch(ini);
        change(ini);
        // Tests run as root, so the folder is taken away rather than made read-only.
        ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".moved")));
        writeBytes(folder, "not a folder");
        const auto disk = snapshot(root.path());
        // The failed commit throws, puts the values from before the batch back, and leaves the
        // disk as it was.
        EXPECT_THROW(batch.commit(), IniError);
        unchanged(ini);
        EXPECT_EQ(snapshot(root.path()), disk);
    }
}

namespace {

// While it lives the kernel refuses every byte this process writes to a file (the error a full disk
// gives when buffered data is flushed), as setrlimit allows any process without privileges.
class NoRoomForBytes
{
public:
    // SIGXFSZ is ignored first, so a write past the limit fails with EFBIG instead of ending the
    // process.
    NoRoomForBytes()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = m_old;
        // Only the soft limit is lowered, to 0, and the hard limit is kept, so the destructor is
        // allowed to raise it back.
        none.rlim_cur = 0;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    }
    // The limit and the signal handler are both put back to what the constructor found.
    ~NoRoomForBytes()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }
    // A copy would restore the old limit a second time.
    NoRoomForBytes(const NoRoomForBytes&) = delete;
    NoRoomForBytes& operator=(const NoRoomForBytes&) = delete;

private:
    rlimit m_old = {};
    void (*m_oldSignal)(int) = nullptr;
};

} // namespace

// A full disk or a read-only folder: the save fails with the system's reason and says the file
// keeps its earlier settings, which it does, and no temporary file is left beside it.
TEST(IniFile, AFullDiskOrAReadOnlyFolderKeepsTheEarlierFile)
{
    using nalvor::IniSaveStep;
    struct Case
    {
        const char* what;
        std::optional<nalvor::IniSaveFault> fault; // none: the kernel itself refuses the bytes
        // The errno whose system text must appear in the error message.
        int reason;
    };
    // Each IniSaveFault names a save step and the errno to fail it with; the first case has no
    // fault and gets EFBIG from the real file size limit.
    const Case cases[] = {
        {"bytes refused by the kernel", std::nullopt, EFBIG},
        {"no space for the bytes", nalvor::IniSaveFault{IniSaveStep::Write, ENOSPC}, ENOSPC},
        {"no space when synced", nalvor::IniSaveFault{IniSaveStep::Sync, ENOSPC}, ENOSPC},
        {"read-only folder", nalvor::IniSaveFault{IniSaveStep::Create, EROFS}, EROFS},
        {"read-only at the rename", nalvor::IniSaveFault{IniSaveStep::Rename, EROFS}, EROFS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDataFolder folder;
        const QString path = folder.file(QStringLiteral("Nalvor.Ini"));
        writeBytes(path, "[Settings]\nUnits=Metric\n");
        IniFile ini(path);
        const auto disk = snapshot(folder.path());
        {
            // An optional, so the file size limit applies only in the kernel case and is lifted
            // when the inner block ends, before the next case's writeBytes needs to write.
            std::optional<NoRoomForBytes> noRoom;
            if (c.fault)
                nalvor::setIniSaveFault(c.fault);
            else
                noRoom.emplace();
            try {
                ini.writeString(QStringLiteral("Settings"), QStringLiteral("Units"),
                                QStringLiteral("Imperial"));
                ADD_FAILURE() << "the save succeeded";
            } catch (const IniError& e) {
                EXPECT_TRUE(e.text().contains(QString::fromLocal8Bit(std::strerror(c.reason)))) << e.what();
                EXPECT_TRUE(e.text().contains(QStringLiteral("keeps its earlier settings"))) << e.what();
            }
            // Cleared in every case, so no later save fails by accident.
            nalvor::setIniSaveFault(std::nullopt);
        }
        // The folder is byte for byte as before the save: the old file is kept and no temporary
        // file is left.
        EXPECT_EQ(snapshot(folder.path()), disk);
        EXPECT_EQ(ini.readString(QStringLiteral("Settings"), QStringLiteral("Units")),
                  QStringLiteral("Metric"));
    }
}
