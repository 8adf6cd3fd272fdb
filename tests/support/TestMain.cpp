// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TempDataFolder.h"
#include "support/TestFonts.h"

#include "ui/Messages.h"

#ifdef NALVOR_PROGRAM_APPLICATION
#include "main/Startup.h"
using TestApplication = nalvor::NalvorApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv)
{
    // Everything a test touches lives below one temporary folder: never the real home folder.
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    const QByteArray homePath = home.path().toUtf8();
    qputenv("HOME", homePath);
    qputenv("XDG_DATA_HOME", homePath + "/.local/share");
    qputenv("XDG_CONFIG_HOME", homePath + "/.config");
    qputenv("XDG_CACHE_HOME", homePath + "/.cache");
    qputenv("XDG_RUNTIME_DIR", homePath + "/runtime");
    // Qt ignores a runtime folder others can read and falls back to one shared by every process of
    // the user, where parallel test processes would take each other's single-instance lock.
    const QString runtime = home.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A dialog that a test did not script fails it instead of waiting for a click nobody makes.
    qputenv("NALVOR_NO_DIALOGS", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "UTC");
    tzset();
    qputenv("LC_ALL", "C");
    std::setlocale(LC_ALL, "C");
    nalvor::test::useTestFonts();

    TestApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());

    ::testing::InitGoogleTest(&argc, argv);
    nalvor::ui::ScriptedDialogs::setFailureHandler(
        [](const QString& description) { ADD_FAILURE() << description.toStdString(); });
    return RUN_ALL_TESTS();
}
