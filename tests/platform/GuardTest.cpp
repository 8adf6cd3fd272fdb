// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Guard.h"
#include "support/ReportedErrors.h"

#include "ui/Messages.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using nalvor::test::ReportedErrors;
using nalvor::ui::runGuarded;

// Each case runs one piece of work through runGuarded: plain work returns true with nothing
// reported, a std::runtime_error returns false and is reported once, and SilentAbort returns false
// with no report at all.
TEST(GuardTest, WorkEndsInTheGuardWhateverItThrows)
{
    struct Case
    {
        const char* what;
        std::function<void()> work;
        bool finished;
        int reported;
    };
    const Case cases[] = {
        {"finished", [] {}, true, 0},
        {"failed", [] { throw std::runtime_error("disk full"); }, false, 1},
        {"declined", [] { throw nalvor::ui::SilentAbort(); }, false, 0},
    };
    // Every case builds its own context object and its own ReportedErrors, so a report from one
    // case can never be counted in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QObject context;
        ReportedErrors reported;
        EXPECT_EQ(runGuarded(&context, c.work), c.finished);
        // ASSERT rather than EXPECT, so context(0) is only asked for when the expected number of
        // reports is really there.
        ASSERT_EQ(reported.count(), c.reported);
        if (c.reported) {
            // The report carries the QObject handed to runGuarded, so whatever shows the error
            // knows which object it belongs to.
            EXPECT_EQ(reported.context(0), &context);
        }
    }
}

// The reporter itself throws while it handles the error, and runGuarded must still return false
// rather than let the std::logic_error escape.
TEST(GuardTest, AReporterThatFailsLetsNothingThrough)
{
    const auto previous = nalvor::ui::setErrorReporter(
        [](const std::exception&, QObject*) { throw std::logic_error("the message cannot be shown"); });
    EXPECT_FALSE(runGuarded(nullptr, [] { throw std::runtime_error("disk full"); }));
    // The earlier reporter is put back, so later tests report through it again.
    nalvor::ui::setErrorReporter(previous);
}

// Qt's event code is not written to carry exceptions, so the lambda is wrapped by guarded; the
// click must return normally, with the error reported once against the button.
TEST(GuardTest, AGuardedSlotStopsTheErrorBeforeQtsEventCode)
{
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked,
                     nalvor::ui::guarded(&button, [] { throw std::runtime_error("disk full"); }));
    ReportedErrors reported;
    EXPECT_NO_THROW(QTest::mouseClick(&button, Qt::LeftButton));
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(reported.context(0), &button);
    // The report keeps the original exception, so rethrowing it gives back a std::runtime_error.
    EXPECT_THROW(reported.rethrowFirst(), std::runtime_error);
}
