// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Guard.h"

#include "ui/Messages.h"

#include <QObject>
#include <QtGlobal>

namespace nalvor::ui {

namespace {

ErrorReporter& reporter()
{
    static ErrorReporter installed;
    return installed;
}

void report(const std::exception& e, QObject* context)
{
    try {
        if (reporter())
            reporter()(e, context);
        else
            qCritical("Error in a handler: %s", e.what());
    } catch (const std::exception& failed) {
        // The reporter shows a message; one that cannot be shown (a dialog a test did not script)
        // was reported where it failed.
        qCritical("The error \"%s\" could not be reported: %s", e.what(), failed.what());
    }
}

} // namespace

ErrorReporter setErrorReporter(ErrorReporter installed)
{
    return std::exchange(reporter(), std::move(installed));
}

bool runGuarded(QObject* context, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const SilentAbort&) {
        return false;
    } catch (const std::exception& e) {
        report(e, context);
        return false;
    }
}

} // namespace nalvor::ui
