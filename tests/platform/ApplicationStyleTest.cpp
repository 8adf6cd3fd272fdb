// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ApplicationStyle.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

// The overflow buttons' icons are read late but look as the platform's style draws them; every
// other icon comes straight from that style.
TEST(ApplicationStyleTest, OverflowIconsLookAsThePlatformDrawsThem)
{
    nalvor::ui::ApplicationStyle style;
    const std::unique_ptr<QStyle> platform(QStyleFactory::create(style.baseStyle()->name()));
    for (const QStyle::StandardPixmap icon :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_DialogOkButton}) {
        SCOPED_TRACE(int(icon));
        const QIcon ours = style.standardIcon(icon);
        const QIcon theirs = platform->standardIcon(icon);
        ASSERT_FALSE(ours.isNull());
        EXPECT_EQ(ours.actualSize(QSize(16, 16)), theirs.actualSize(QSize(16, 16)));
        EXPECT_EQ(ours.pixmap(16).toImage(), theirs.pixmap(16).toImage());
        EXPECT_EQ(ours.pixmap(16, QIcon::Disabled).toImage(), theirs.pixmap(16, QIcon::Disabled).toImage());
    }
}

// An overflow icon handed out by the style may be drawn after the style is gone: it then stays
// empty rather than reaching a freed style.
TEST(ApplicationStyleTest, AnOverflowIconOutlivesItsStyle)
{
    QIcon kept;
    {
        nalvor::ui::ApplicationStyle style;
        kept = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    }
    EXPECT_TRUE(kept.pixmap(16).isNull());
}
