// SPDX-License-Identifier: GPL-3.0-or-later
#include "ini/IniFile.h"
#include "support/QtPrinters.h"
#include "support/TempDataFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using nalvor::IniError;
using nalvor::IniFile;
using nalvor::test::TempDataFolder;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << path.toStdString();
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

unsigned modeOf(const QString& path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        ADD_FAILURE() << "cannot stat " << path.toStdString();
    return info.st_mode & 07777;
}

// Everything below a folder: each path with the bytes of the file, or a mark for a folder.
std::map<QString, QByteArray> snapshot(const QString& folder)
{
    std::map<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries[QDir(folder).relativeFilePath(path)] =
            it.fileInfo().isDir() ? QByteArrayLiteral("<folder>") : readBytes(path);
    }
    return entries;
}

} // namespace

TEST(IniFile, HandEditedFileReadsBackAndKeepsItsEditsOnWrite)
{
    TempDataFolder folder;
    const QString path = folder.file(u"Nalvor.Ini"_s);
    IniFile ini(path);
    ini.writeString(u"Settings"_s, u"Units"_s, u"Metric"_s);
    ini.writeString(u"Settings"_s, u"Pilot"_s, u"A. Smith"_s);
    ini.writeString(u"Window"_s, u"Left"_s, u"10"_s);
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
    ini.reload();

    struct Case
    {
        QString section, key, expected;
    };
    const Case cases[] = {
        {u"Settings"_s, u"Units"_s, u"Imperial"_s},
        {u"settings"_s, u"pilot"_s, u"A. Smith"_s},
        {u"Window"_s, u"LEFT"_s, u"10"_s},
        {u"Settings"_s, u"Theme"_s, u"<none>"_s}, // commented out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.section + u'/' + c.key).toStdString());
        EXPECT_EQ(ini.readString(c.section, c.key, u"<none>"_s), c.expected);
    }
    EXPECT_EQ(ini.readSection(u"SETTINGS"_s), (QStringList{u"units"_s, u"PILOT"_s}));

    ini.writeString(u"Settings"_s, u"Units"_s, u"Metric"_s);
    ini.writeString(u"Settings"_s, u"Language"_s, u"EN"_s);
    ini.writeString(u"Printer"_s, u"Copies"_s, u"2"_s);
    EXPECT_EQ(readBytes(path), "; Nalvor settings\n"
                               "[SETTINGS]\n"
                               "units=Metric\n"
                               "PILOT=A. Smith\n"
                               "# the old theme\n"
                               ";Theme=Dark\n"
                               "Language=EN\n"
                               "\n"
                               "[ window ]\n"
                               "Left=10\n"
                               "\n"
                               "[Printer]\n"
                               "Copies=2\n");
    const IniFile again(path);
    EXPECT_EQ(again.readString(u"settings"_s, u"units"_s), u"Metric"_s);
    EXPECT_EQ(again.readString(u"printer"_s, u"copies"_s), u"2"_s);
}

TEST(IniFile, ReadsNamesWithoutRegardToCaseAndValuesAsRawText)
{
    TempDataFolder folder;
    const QString path = folder.file(u"Nalvor.Ini"_s);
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
        {u"réglages"_s, u"ÉCRAN"_s, u"grand"_s},
        {u" Réglages "_s, u" écran "_s, u"grand"_s},
        {u"Réglages"_s, u"Query"_s, u"a=b = c"_s},
        {u"Réglages"_s, u"Quoted"_s, u"\"x\""_s},
        {u"Réglages"_s, u"Escaped"_s, u"C:\\temp\\n"_s},
        {u"Réglages"_s, u"Empty"_s, QString()},
        {u"Réglages"_s, u"Twice"_s, u"first"_s},
        {u"Réglages"_s, u"Tab"_s, u"indented"_s},
        {u"Réglages"_s, u"Later"_s, u"from the second block"_s},
        {u"Réglages"_s, u"Key"_s, u"<none>"_s},
        {u"Reglages"_s, u"Ecran"_s, u"<none>"_s}, // an accent is not a case
        {u"Missing"_s, u"Écran"_s, u"<none>"_s},
        {u"Réglages"_s, u"Missing"_s, u"<none>"_s},
        {u"Réglages"_s, u"no equals sign"_s, u"<none>"_s},
        {u"Réglages"_s, QString(), u"<none>"_s},
        {QString(), u"Orphan"_s, u"<none>"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.section + u'/' + c.key).toStdString());
        EXPECT_EQ(ini.readString(c.section, c.key, u"<none>"_s), c.expected);
        EXPECT_EQ(ini.valueExists(c.section, c.key), c.expected != u"<none>"_s);
    }
    EXPECT_TRUE(ini.sectionExists(u"RÉGLAGES"_s));
    EXPECT_FALSE(ini.sectionExists(u"broken"_s));
    EXPECT_EQ(ini.readSection(u"réglages"_s), (QStringList{u"Écran"_s, u"Query"_s, u"Quoted"_s, u"Escaped"_s,
                                                           u"Empty"_s, u"Twice"_s, u"Tab"_s, u"Later"_s}));
    EXPECT_EQ(ini.readSection(u"Missing"_s), QStringList());
}

TEST(IniFile, WritesReplaceTheFirstOfDuplicateKeysAndKeepTheFileSpelling)
{
    TempDataFolder folder;
    const QString path = folder.file(u"Nalvor.Ini"_s);
    writeBytes(path, "[Settings]\nUnits=Metric\nunits=Imperial\n[settings]\nUNITS=Nautical\n");
    IniFile ini(path);
    ini.writeString(u"SETTINGS"_s, u"units"_s, u"  Statute  "_s);
    EXPECT_EQ(ini.readString(u"Settings"_s, u"Units"_s), u"Statute"_s);
    EXPECT_EQ(readBytes(path), "[Settings]\nUnits=Statute\nunits=Imperial\n[settings]\nUNITS=Nautical\n");
}

TEST(IniFile, ReadsWindows1252LinesAndKeepsThemOnWrite)
{
    TempDataFolder folder;
    const QString path = folder.file(u"Nalvor.Ini"_s);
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
        {u"Currency"_s, u"£"_s},
        {u"Euro"_s, u"€ 5"_s},
        {u"Quote"_s, u"“ok”"_s},
        {u"Pilot"_s, u"Zoë"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(ini.readString(u"Money"_s, c.key), c.expected);
    }

    ini.writeString(u"Money"_s, u"Symbol"_s, u"€"_s);
    EXPECT_EQ(
        readBytes(path),
        "[Money]\nCurrency=\xA3\nEuro=\x80 5\nQuote=\x93ok\x94\nPilot=Zo\xC3\xAB\nSymbol=\xE2\x82\xAC\n");
    const IniFile again(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(again.readString(u"Money"_s, c.key), c.expected);
    }
    EXPECT_EQ(again.readString(u"Money"_s, u"Symbol"_s), u"€"_s);
}

TEST(IniFile, DamagedFileIsReadAndKeptByteForByte)
{
    TempDataFolder folder;
    const QString path = folder.file(u"Nalvor.Ini"_s);
    const QByteArray garbage("\x00\x01\xFF\xFE=\x80\x00junk", 11);
    const QByteArray nulKey("Units=Imp\x00rial", 14);
    const QByteArray damaged = "\xEF\xBB\xBF[Settings]\n" + nulKey + "\n" + garbage + "\nPilot=Smith\n" +
                               QByteArray("\x00\x00\x00\x00", 4) + "\n[Window\nLeft=10";
    writeBytes(path, damaged);

    IniFile ini(path);
    EXPECT_EQ(ini.readString(u"Settings"_s, u"Pilot"_s), u"Smith"_s);
    EXPECT_EQ(ini.readString(u"Settings"_s, u"Left"_s), u"10"_s); // "[Window" is no header
    EXPECT_EQ(ini.readSection(u"Settings"_s), (QStringList{u"Pilot"_s, u"Left"_s}));

    ini.writeString(u"Settings"_s, u"Units"_s, u"Metric"_s);
    EXPECT_EQ(readBytes(path), damaged + "\nUnits=Metric\n");
    EXPECT_EQ(IniFile(path).readString(u"Settings"_s, u"Units"_s), u"Metric"_s);
}

TEST(IniFile, DeleteKeyEraseSectionAndReadSection)
{
    TempDataFolder folder;
    const QString path = folder.file(u"Nalvor.Ini"_s);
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
    EXPECT_EQ(ini.readSection(u"RECENT"_s), (QStringList{u"File1"_s, u"File2"_s, u"File3"_s}));

    ini.deleteKey(u"Recent"_s, u"FILE1"_s);
    EXPECT_FALSE(ini.valueExists(u"Recent"_s, u"File1"_s));
    EXPECT_EQ(ini.readSection(u"Recent"_s), (QStringList{u"File2"_s, u"File3"_s}));
    EXPECT_EQ(readBytes(path),
              "; top\n[Recent]\nFile2=b.nx1\n\n[Settings]\nUnits=Metric\n\n[recent]\nFile3=c.nx1\n");

    const QByteArray before = readBytes(path);
    ini.deleteKey(u"Recent"_s, u"File9"_s);
    ini.eraseSection(u"Missing"_s);
    EXPECT_EQ(readBytes(path), before);

    ini.eraseSection(u"recent"_s);
    EXPECT_FALSE(ini.sectionExists(u"Recent"_s));
    EXPECT_EQ(ini.readSection(u"Recent"_s), QStringList());
    EXPECT_EQ(readBytes(path), "; top\n[Settings]\nUnits=Metric\n\n");
    EXPECT_EQ(IniFile(path).readString(u"Settings"_s, u"Units"_s), u"Metric"_s);
}

TEST(IniFile, NewFileIsPrivateAndAnExistingFileKeepsItsMode)
{
    TempDataFolder folder;
    const QString fresh = folder.file(u"Nalvor.Ini"_s);
    IniFile ini(fresh);
    ini.deleteKey(u"Settings"_s, u"Units"_s);
    EXPECT_FALSE(QFileInfo::exists(fresh)) << "nothing to remove created the file";
    ini.writeString(u"Settings"_s, u"Units"_s, u"Metric"_s);
    EXPECT_EQ(modeOf(fresh), 0600u);

    const QString shared = folder.file(u"Shared.Ini"_s);
    writeBytes(shared, "[Settings]\n");
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0644), 0);
    IniFile(shared).writeString(u"Settings"_s, u"Units"_s, u"Metric"_s);
    EXPECT_EQ(modeOf(shared), 0644u);
}

// Opening a FIFO would wait for a writer and a device reads as anything: only a regular file is read.
TEST(IniFile, AFileThatCannotBeReadThrows)
{
    TempDataFolder folder;
    const QString dir = folder.file(u"Nalvor.Ini"_s);
    ASSERT_TRUE(QDir().mkdir(dir));
    const QString fifo = folder.file(u"Fifo.Ini"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString linkToDevice = folder.file(u"Linked.Ini"_s);
    ASSERT_TRUE(QFile::link(u"/dev/null"_s, linkToDevice));
    for (const QString& path : {dir, fifo, u"/dev/null"_s, linkToDevice}) {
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
    const QString text = u"[Settings]\r\nUnits=Metric\r\n"_s;
    const auto utf16 = [&text](bool bigEndian) {
        QByteArray bytes;
        for (const QChar c : text) {
            const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
            bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1}
                               : QByteArray{&low, 1} + QByteArray{&high, 1};
        }
        return bytes;
    };
    const Case cases[] = {
        {"little-endian with its byte order mark", QByteArrayLiteral("\xFF\xFE") + utf16(false)},
        {"big-endian with its byte order mark", QByteArrayLiteral("\xFE\xFF") + utf16(true)},
        {"little-endian without a mark", utf16(false)},
        {"big-endian without a mark", utf16(true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDataFolder folder;
        const QString path = folder.file(u"Nalvor.Ini"_s);
        writeBytes(path, c.bytes);
        try {
            IniFile ini(path);
            ADD_FAILURE() << "read as a settings file";
        } catch (const IniError& e) {
            EXPECT_TRUE(e.text().contains(path)) << e.what();
            EXPECT_TRUE(e.text().contains(u"UTF-16"_s)) << e.what();
        }
        EXPECT_EQ(readBytes(path), c.bytes);

        // Saved as UTF-16 by an editor while the program runs.
        const QString other = folder.file(u"Other.Ini"_s);
        writeBytes(other, "[Settings]\nUnits=Metric\n");
        IniFile ini(other);
        writeBytes(other, c.bytes);
        EXPECT_THROW(ini.reload(), IniError);
        EXPECT_THROW(ini.writeString(u"Settings"_s, u"Units"_s, u"Imperial"_s), IniError);
        EXPECT_EQ(readBytes(other), c.bytes);
    }
}

TEST(IniFile, NamesAndValuesThatWouldNotReadBackAreRefused)
{
    TempDataFolder folder;
    const QString path = folder.file(u"Nalvor.Ini"_s);
    IniFile ini(path);
    struct Case
    {
        QString section, key, value;
    };
    const Case cases[] = {
        {QString(), u"Units"_s, u"Metric"_s},         {u"A]B"_s, u"Units"_s, u"Metric"_s},
        {u"Settings"_s, QString(), u"Metric"_s},      {u"Settings"_s, u"A=B"_s, u"Metric"_s},
        {u"Settings"_s, u";Units"_s, u"Metric"_s},    {u"Settings"_s, u"[Units]"_s, u"Metric"_s},
        {u"Settings"_s, u"Units"_s, u"two\nlines"_s}, {u"Se\nttings"_s, u"Units"_s, u"Metric"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.section + u'/' + c.key + u'=' + c.value).toStdString());
        EXPECT_THROW(ini.writeString(c.section, c.key, c.value), IniError);
    }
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
        {"no room beside the name for a temporary name", QString(251, u'N') + u".Ini"_s,
         [](const QString&, const QString&) {}},
        {"folder replaced by a regular file", u"Nalvor.Ini"_s,
         [](const QString& folder, const QString&) {
             ASSERT_TRUE(QDir().rename(folder, folder + u".moved"_s));
             writeBytes(folder, "not a folder");
         }},
        {"file replaced by a folder", u"Nalvor.Ini"_s,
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
        {"change a value", [](IniFile& ini) { ini.writeString(u"Settings"_s, u"Units"_s, u"Imperial"_s); }},
        {"add a key", [](IniFile& ini) { ini.writeString(u"Settings"_s, u"Language"_s, u"EN"_s); }},
        {"add a section", [](IniFile& ini) { ini.writeString(u"Printer"_s, u"Copies"_s, u"2"_s); }},
        {"delete a key", [](IniFile& ini) { ini.deleteKey(u"Settings"_s, u"Pilot"_s); }},
        {"erase a section", [](IniFile& ini) { ini.eraseSection(u"Window"_s); }},
    };
    const QByteArray content = "[Settings]\nUnits=Metric\nPilot=Smith\n[Window]\nLeft=10\n";

    for (const Setup& setup : setups) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(setup.name) + ": " + change.name);
            TempDataFolder root;
            const QString folder = root.file(u"settings"_s);
            ASSERT_TRUE(QDir().mkdir(folder));
            const QString path = folder + u'/' + setup.fileName;
            writeBytes(path, content);
            IniFile ini(path);
            setup.breakIt(folder, path);
            const auto disk = snapshot(root.path());

            try {
                change.apply(ini);
                ADD_FAILURE() << "the save succeeded";
            } catch (const IniError& e) {
                EXPECT_TRUE(e.text().contains(setup.fileName)) << e.what();
            }
            EXPECT_EQ(snapshot(root.path()), disk);
            EXPECT_EQ(ini.readString(u"Settings"_s, u"Units"_s), u"Metric"_s);
            EXPECT_EQ(ini.readSection(u"Settings"_s), (QStringList{u"Units"_s, u"Pilot"_s}));
            EXPECT_FALSE(ini.sectionExists(u"Printer"_s));
            EXPECT_EQ(ini.readString(u"Window"_s, u"Left"_s), u"10"_s);
        }
    }
}
