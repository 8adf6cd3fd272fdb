// SPDX-License-Identifier: GPL-3.0-or-later
#include "Logabout.h"
#include "Loglib.h"
#include "Logmain.h"
#include "RunFixture.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Takes the address the desktop would open, in place of the file manager.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    // Checks that the About window shows the version, a build line with the version's leading
    // character and the data folder, and that its button asks the desktop to open that folder.
    // OpenedUrls takes over file addresses for its lifetime and records each one instead of
    // opening it.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Unsetting returns file addresses to the desktop's default handling for later tests.
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    Q_INVOKABLE void open(const QUrl& url) { urls << url; }

    QList<QUrl> urls;
};

class AboutTest : public nalvor::test::MainWindowFixture
{
};

TEST_F(AboutTest, ShowsVersionBuildAndDataFolderAndOpensTheFolder)
{
    TFormAbout about;
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("RzVersionInfoStatus1"))->text(),
              QStringLiteral("Version  ") + QStringLiteral(NALVOR_VERSION));
    const QString build = about.findChild<QLabel*>(QStringLiteral("RzVersionInfoStatus2"))->text();
    EXPECT_TRUE(build.startsWith(QStringLiteral("Build  ") + QStringLiteral(NALVOR_VERSION).left(1) + u'.'))
        << build.toStdString();
    EXPECT_EQ(about.Label6->text(), QDir::toNativeSeparators(DataPath));

    OpenedUrls opened;
    about.Button1->click();
    // Exactly one address, the data folder as a file URL, must have been opened.
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(DataPath)});
}

} // namespace

#include "AboutTest.moc"
