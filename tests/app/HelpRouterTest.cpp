// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogDM.h"
#include "support/QtPrinters.h"
#include "support/TempDataFolder.h"

#include "ui/Messages.h"

#include <gtest/gtest.h>

using nalvor::HelpRouter;
using nalvor::ui::MsgKind;
using nalvor::ui::ScriptedDialogs;

// Both paths are built inside the folder given to the router: a context number becomes
// help/<number>.html, and the index becomes help/index.html.
TEST(HelpRouter, ContextNumbersMapToPagesOfTheHelpFolder)
{
    nalvor::test::TempDataFolder program;
    const HelpRouter router(program.file(QStringLiteral("help")));
    EXPECT_EQ(router.pageForContext(120), program.file(QStringLiteral("help/120.html")));
    EXPECT_EQ(router.indexPage(), program.file(QStringLiteral("help/index.html")));
}

// The temporary folder has no help pages, so each show call raises its own warning instead of
// doing nothing. A pending count of zero proves both warnings were shown.
TEST(HelpRouter, MissingPageIsReportedNotIgnored)
{
    nalvor::test::TempDataFolder program;
    const HelpRouter router(program.file(QStringLiteral("help")));
    ScriptedDialogs dialogs;
    dialogs.expectMessage(MsgKind::Warning, QStringLiteral("Help topic 310 is not available."));
    dialogs.expectMessage(MsgKind::Warning, QStringLiteral("The help index is not available."));
    router.showContext(310);
    router.showIndex();
    EXPECT_EQ(dialogs.pendingCount(), 0);
}
