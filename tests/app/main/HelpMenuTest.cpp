// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunFixture.h"
#include "core/Clock.h"
#include "forms/SharedState.h"
#include "main/AboutWindow.h"
#include "main/MainWindow.h"
#include "ui/Messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Takes the address the desktop would open, in place of the file manager.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    // Registers this object as the handler for file: addresses, so a request to open a local
    // folder calls open by name instead of starting the file manager; that is why open must be
    // Q_INVOKABLE.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Removes the handler again, so file: addresses opened after this object is gone take the
    // normal path.
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    Q_INVOKABLE void open(const QUrl& url) { urls << url; }

    QList<QUrl> urls;
};

// The about window and the update command of the Help menu, on the program's own command targets.
class HelpMenuTest : public nalvor::test::MainWindowFixture
{
};

TEST_F(HelpMenuTest, AboutShowsVersionBuildAndDataFolderAndOpensTheFolder)
{
    TFormAbout about;
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("RzVersionInfoStatus1"))->text(),
              QStringLiteral("Version  ") + QStringLiteral(NALVOR_VERSION));
    const QString build = about.findChild<QLabel*>(QStringLiteral("RzVersionInfoStatus2"))->text();
    // Only the start of the build text is fixed: the first character of the version, then a dot;
    // with a version of 4.2 the label must begin "Build  4.".
    EXPECT_TRUE(build.startsWith(QStringLiteral("Build  ") + QStringLiteral(NALVOR_VERSION).left(1) + u'.'))
        << build.toStdString();
    EXPECT_EQ(about.Label6->text(), QDir::toNativeSeparators(DataPath));

    // Created before the click so the handler is in place when the about window asks to open the
    // data folder.
    OpenedUrls opened;
    about.Button1->click();
    // Exactly one address must be requested, and it must be the data folder.
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(DataPath)});
}

TEST_F(HelpMenuTest, AboutOpensCentredOnTheScreenWithTheProgramIcon)
{
    TFormAbout about(window.get());
    about.show();
    const QRect screen = about.screen()->availableGeometry();
    // The frame's centre may miss the screen's centre by up to 4 pixels in x and y together, which
    // allows for rounding; on failure the frame's top-left corner is printed.
    EXPECT_LE((about.frameGeometry().center() - screen.center()).manhattanLength(), 4)
        << about.frameGeometry().x() << "," << about.frameGeometry().y();
    ASSERT_NE(about.Image1, nullptr);
    EXPECT_TRUE(about.Image1->isVisible());
    EXPECT_FALSE(about.Image1->pixmap().isNull());
}

TEST_F(HelpMenuTest, CheckForUpdatesOpensTheUpdateWizardAndSetsTheNextPrompt)
{
    nalvor::ui::ScriptedDialogs dialogs;
    // The callback runs when the wizard named WebUpdateWizard1 is shown, and checks its title and
    // that the main window is its parent.
    dialogs.expectForm(QStringLiteral("WebUpdateWizard1"), [](QDialog& wizard) {
        EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Nalvor Update"));
        EXPECT_EQ(wizard.parent(), FormMain);
    });
    window->CheckforUpdates1->trigger();
    // A count of zero means the expected wizard was actually shown.
    EXPECT_EQ(dialogs.pendingCount(), 0);
    // Checking for updates moves the next update prompt to 90 days after today.
    EXPECT_EQ(UserSettings().checkUpdate(), nalvor::today().addDays(90));
}

} // namespace

#include "HelpMenuTest.moc"
