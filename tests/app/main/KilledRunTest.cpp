// SPDX-License-Identifier: GPL-3.0-or-later
// What a run killed in the middle of a commit or a settings save leaves, and the next start takes away.
#include "support/KilledRun.h"
#include "DataFolder.h"
#include "TableFiles.h"
#include "db/Database.h"
#include "ini/IniFile.h"
#include "main/OwnDataFolderTest.h"
#include "main/Startup.h"
#include "support/QtPrinters.h"
#include "ui/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using nalvor::Startup;
using nalvor::db::Database;
using nalvor::ui::MsgKind;
using nalvor::ui::MsgResult;
using nalvor::ui::ScriptedDialogs;

namespace {

class KilledRunTest : public nalvor::test::OwnDataFolderTest
{
protected:
    void SetUp() override
    {
        OwnDataFolderTest::SetUp();
        prepareDataFolder();
        // A first run, ended as the pilot ends it: the next starts ask nothing.
        ScriptedDialogs dialogs;
        expectFirstStart(dialogs);
        startAndExit();
    }

    // A start of the program and its Exit.
    void startAndExit()
    {
        Startup startup(programFolder);
        ASSERT_EQ(startup.start({}), std::nullopt);
    }

    static QString killedRun(const QStringList& arguments)
    {
        return nalvor::test::runKilled(QStringLiteral(NALVOR_KILL_HELPER), arguments);
    }

    QStringList leftovers() const { return nalvor::test::leftoversOfRuns(dataFolder); }

    // How many rows of the table hold the registration.
    int rows(const QString& table, const QString& regist) const
    {
        Database db;
        db.open(dataFolder, {table}, nalvor::db::Access::Shared);
        return db
            .scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"REGIST\" = :r").arg(table),
                    {{QStringLiteral("r"), regist}})
            .toInt();
    }
};

} // namespace

// The program is killed at each point where a commit over three table files syncs or removes a file,
// and once after it. The next start rolls the table files back or keeps the commit, whole, and
// takes away the session file and the journals; nothing saved before is lost.
TEST_F(KilledRunTest, NextStartTakesAwayWhatAKilledCommitLeft)
{
    bool committed = false;
    QList<int> outcomes; // per point: 1 when the commit was kept, 0 when it was rolled back
    for (int point = 1; !committed && point < 100; ++point) {
        SCOPED_TRACE(point);
        const int saved = rows(QStringLiteral("LOGBOOK1"), QStringLiteral("G-SAVE"));
        const int killed = rows(QStringLiteral("LOGBOOK1"), QStringLiteral("G-KILL"));
        committed = killedRun({QStringLiteral("commit"), dataFolder, QString::number(point)}) ==
                    QLatin1String("committed");
        EXPECT_FALSE(leftovers().isEmpty()) << "the kill leaves the session file at least";
        {
            ScriptedDialogs dialogs;
            startAndExit();
        }
        EXPECT_EQ(leftovers(), QStringList());
        EXPECT_EQ(rows(QStringLiteral("LOGBOOK1"), QStringLiteral("G-SAVE")), saved + 1);
        const int added = rows(QStringLiteral("LOGBOOK1"), QStringLiteral("G-KILL")) - killed;
        EXPECT_TRUE(added == 0 || added == 1) << added;
        outcomes << added;
        if (committed) {
            EXPECT_EQ(added, 1);
        }
        EXPECT_EQ(rows(QStringLiteral("LOGBOOK7"), QStringLiteral("G-KILL")), killed + added);
        EXPECT_EQ(rows(QStringLiteral("LOGBOOK2"), QStringLiteral("G-KILL")), killed + added);
    }
    EXPECT_TRUE(committed) << "the commit ended within the points tried";
    // The points fall on both sides of the commit.
    EXPECT_TRUE(outcomes.contains(0) && outcomes.indexOf(1) > outcomes.lastIndexOf(0)) << outcomes.size();
}

// The program is killed before each step of a save of its settings file, kept in the data folder or
// reached through a link; the next start and its Exit take away the temporary file and keep the
// settings saved before.
TEST_F(KilledRunTest, NextStartTakesAwayWhatAKilledSettingsSaveLeft)
{
    const QString settings = QDir(dataFolder).filePath(QStringLiteral("Nalvor.Ini"));
    const QString elsewhere = dataFolder + QStringLiteral(".settings");
    QDir(elsewhere).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString target = QDir(elsewhere).filePath(QStringLiteral("Pilot.Ini"));
    const auto temps = [](const QString& folder) {
        QStringList names;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (name.startsWith(u'.'))
                names << name;
        }
        return names;
    };
    for (const bool linked : {false, true}) {
        if (linked) {
            ASSERT_TRUE(QFile::rename(settings, target));
            ASSERT_TRUE(QFile::link(target, settings));
        }
        const QString folder = linked ? elsewhere : dataFolder;
        for (const char* step : {"create", "write", "sync", "rename"}) {
            SCOPED_TRACE(QStringLiteral("%1, killed before %2")
                             .arg(linked ? QLatin1String("linked") : QLatin1String("in the data folder"),
                                  QLatin1String(step))
                             .toStdString());
            nalvor::IniFile(settings).writeString(QStringLiteral("settings"), QStringLiteral("Probe"),
                                                  QStringLiteral("before"));
            killedRun({QStringLiteral("settings"), settings, QString::fromLatin1(step)});
            EXPECT_EQ(temps(folder).size(), qstrcmp(step, "create") == 0 ? 0 : 1)
                << temps(folder).join(u' ').toStdString();
            {
                ScriptedDialogs dialogs;
                startAndExit();
            }
            EXPECT_EQ(temps(folder), QStringList());
            EXPECT_EQ(leftovers(), QStringList());
            EXPECT_EQ(
                nalvor::IniFile(settings).readString(QStringLiteral("settings"), QStringLiteral("Probe")),
                QStringLiteral("before"));
            EXPECT_EQ(QFileInfo(settings).isSymLink(), linked);
        }
    }
    QDir(elsewhere).removeRecursively();
}
