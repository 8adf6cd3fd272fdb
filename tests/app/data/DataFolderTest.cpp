// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TempDataFolder.h"

#include "DataFolder.h"
#include "TableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using nalvor::dataFolderFor;
using nalvor::holdsLogbook;
using nalvor::test::TempDataFolder;

TEST(DataFolder, NamedAfterTheProgramFolderUnlessItsNameHoldsNal)
{
    // Every expected folder sits under this base; with a program folder named "Logbook",
    // dataFolderFor gives base + "/Nalvor/Logbook".
    const QString base = QStringLiteral("/home/pilot/.local/share");
    // Fifty characters without "NAL", then the text that must not count.
    const QString first50 =
        QStringLiteral("Logbook of the club fleet on the hangar PC ") + QString(7, QLatin1Char('x'));
    // The cases below rely on first50 being exactly 50 characters, so that text added after it
    // falls beyond the cut.
    ASSERT_EQ(first50.size(), 50);
    // The full name reads "...NAL copy", but a cut at 50 characters leaves only "NA", so the
    // expected folder keeps the truncated name.
    const QString straddling = QString(48, QLatin1Char('x')) + QStringLiteral("NA"); // "NAL" across the cut

    struct Case
    {
        QString programFolder;
        QString localAppData;
        QString expected;
    };
    // From these cases, the last part of the program folder is cut to 50 characters. If "nal"
    // appears anywhere in that cut, in any letter case, only "Nalvor" is used; otherwise the cut
    // name goes under "Nalvor". For example, "Signal" gives Nalvor, and first50 + "NAL" gives
    // Nalvor/first50.
    const Case cases[] = {
        {QStringLiteral("/opt/Nalvor 2012"), base, base + QStringLiteral("/Nalvor")},
        {QStringLiteral("/opt/Logbook"), base, base + QStringLiteral("/Nalvor/Logbook")},
        {QStringLiteral("/opt/nalvor"), base, base + QStringLiteral("/Nalvor")},
        {QStringLiteral("/opt/Signal"), base, base + QStringLiteral("/Nalvor")}, // anywhere in the name
        {QStringLiteral("/home/pilot/build/bin"), base, base + QStringLiteral("/Nalvor/bin")},
        {QStringLiteral("/opt/") + first50 + QStringLiteral("NAL"), base,
         base + QStringLiteral("/Nalvor/") + first50},
        {QStringLiteral("/opt/") + straddling + QStringLiteral("L copy"), base,
         base + QStringLiteral("/Nalvor/") + straddling},
        {QStringLiteral("/opt/NAL ") + first50, base, base + QStringLiteral("/Nalvor")},
        // Trailing separators on either input change nothing.
        {QStringLiteral("/opt/Logbook/"), base + QStringLiteral("/"),
         base + QStringLiteral("/Nalvor/Logbook")},
        {QStringLiteral("/opt/Nalvor 2012//"), base + QStringLiteral("//"), base + QStringLiteral("/Nalvor")},
        {QStringLiteral("/home/pilot/build/bin/"), base, base + QStringLiteral("/Nalvor/bin")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.programFolder.toStdString() + " in " + c.localAppData.toStdString());
        // Comparing as std::string lets a failure print both paths as text.
        EXPECT_EQ(dataFolderFor(c.programFolder, c.localAppData).toStdString(), c.expected.toStdString());
    }
}

// Only a name equal to Logbook1.nx1, ignoring letter case, counts. Longer names, other digits and
// other extensions do not.
TEST(DataFolder, LogbookIsFoundUnderAnyCaseOfItsFileName)
{
    struct Case
    {
        const char* file;
        bool holds;
    };
    const Case cases[] = {
        {"Logbook1.nx1", true},      {"LOGBOOK1.NX1", true}, {"logbook1.nx1", true},
        {"Logbook1.nx1.new", false}, // a table file still being written
        {"Logbook10.nx1", false},    {"Logbook.nx1", false}, {"Logbook1.nx2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh folder for each case means the one file created is the only entry holdsLogbook
        // can find.
        TempDataFolder folder;
        QFile file(folder.file(QString::fromLatin1(c.file)));
        // An empty file is enough, since the expected results depend only on the file's name and
        // kind.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        EXPECT_EQ(holdsLogbook(folder.path()), c.holds);
    }

    TempDataFolder folder;
    // A directory with the logbook's name must not count, only a file.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Logbook1.nx1")));
    EXPECT_FALSE(holdsLogbook(folder.path())) << "a folder of that name is no table file";
    // A folder that does not exist yields false rather than an error.
    EXPECT_FALSE(holdsLogbook(folder.file(QStringLiteral("absent"))));
}

TEST(DataFolder, EveryLevelMadeForANewDataFolderIsThePilotsOnly)
{
    TempDataFolder home;
    const QString local = home.file(QStringLiteral("share"));
    // This pre-existing level is opened to group and others, so the final check can show that the
    // code leaves it unchanged.
    ASSERT_TRUE(QDir().mkdir(local));
    QFile::setPermissions(local, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                     QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QFile::Permissions before = QFile::permissions(local);
    // Both the Nalvor level and Logbook below it are missing here, so createMissingTableFiles must
    // create two levels.
    const QString folder = dataFolderFor(QStringLiteral("/opt/Logbook"), local);
    nalvor::createMissingTableFiles(folder, nalvor::installedTables());

    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // The loop covers both new levels, Nalvor and then Nalvor/Logbook.
    for (const QString& level : {QFileInfo(folder).path(), folder}) {
        SCOPED_TRACE(level.toStdString());
        ASSERT_TRUE(QFileInfo(level).isDir());
        // No read, write or search bit for group or others may remain on a level the code created.
        EXPECT_EQ(QFile::permissions(level) & others, QFile::Permissions());
    }
    EXPECT_EQ(QFile::permissions(local), before) << "a level already there is left as it is";
}
