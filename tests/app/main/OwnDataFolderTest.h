// SPDX-License-Identifier: GPL-3.0-or-later
// A fixture that runs the program as if installed in a folder of its own, so each test has its own
// data folder, gone before and after the test (a run again with --gtest_repeat starts as the first).
#pragma once

#include "DataFolder.h"
#include "TableFiles.h"
#include "ui/Messages.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

namespace nalvor::test {

class OwnDataFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString name =
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        programFolder = QStringLiteral("/opt/Logbook-") + name.left(40);
        dataFolder = nalvor::dataFolderFor(programFolder, nalvor::localApplicationDataFolder());
        ASSERT_TRUE(dataFolder.endsWith(QStringLiteral("/Nalvor/Logbook-") + name.left(40)))
            << "a data folder of its own";
        QDir(dataFolder).removeRecursively();
    }

    void TearDown() override { QDir(dataFolder).removeRecursively(); }

    void prepareDataFolder() { nalvor::createMissingTableFiles(dataFolder, nalvor::installedTables()); }

    // What the first start on a prepared data folder says and asks: no clean close of a previous
    // run, so the tables are rebuilt, and the first check for an update, declined.
    static void expectFirstStart(nalvor::ui::ScriptedDialogs& dialogs)
    {
        using nalvor::ui::MsgKind;
        dialogs.expectMessage(MsgKind::Information, QStringLiteral("did not close down correctly"))
            .expectMessage(MsgKind::Information, QStringLiteral("Nalvor's Tables Re-built."))
            .expectMessage(MsgKind::Confirmation, QStringLiteral("Check for a free update"),
                           nalvor::ui::MsgResult::No);
    }

    QString programFolder;
    QString dataFolder;
};

} // namespace nalvor::test
