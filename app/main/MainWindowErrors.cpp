// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindow.h"

#include "core/Error.h"
#include "ui/Messages.h"

#include <QApplication>

void TFormMain::ExceptionHandler(QObject* sender, const std::exception& e)
{
    QApplication::beep();
    const auto* error = dynamic_cast<const nalvor::Error*>(&e);
    nalvor::ui::showError(error ? error->shownText(sender) : QString::fromUtf8(e.what()));
    // After a failure the pilot must restart from, the cursor stays as it is.
    if (error && error->needsRestart())
        return;
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}
