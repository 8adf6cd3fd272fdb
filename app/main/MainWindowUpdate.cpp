// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's update commands: the update wizard, and the manual check that also sets when
// the start-up prompt comes again.
#include "MainWindow.h"

#include "core/Clock.h"
#include "db/Table.h"
#include "flights/FlightEditor.h"
#include "forms/DataModule.h"
#include "forms/SharedState.h"
#include "tools/UpdateWizard.h"
#include "ui/Messages.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTimer>

void TFormMain::RunUpdateWizard()
{
    nalvor::WebUpdate update(nalvor::defaultUpdateServer(UserSettings().updateServer()),
                             {QCoreApplication::applicationFilePath(), DataPath},
                             QStringLiteral(NALVOR_VERSION));
    RunUpdateWizard(update);
}

void TFormMain::RunUpdateWizard(nalvor::WebUpdate& update)
{
    nalvor::UpdateHooks hooks;
    hooks.live = FormDM ? &FormDM->nxDatabase1 : nullptr;
    // The full exit sequence runs once the wizard has closed; the new program is started after it.
    hooks.closeProgram = [this](std::unique_ptr<nalvor::UpdateRestart> restart) {
        m_updateRestart = std::move(restart);
        QTimer::singleShot(0, this, [this] { close(); });
    };

    // The flight editor's airport lookup holds the airport table; it lets go while an update may
    // replace the table's file.
    nalvor::db::Table* airports = FormFlRec ? FormFlRec->nxTable4 : nullptr;
    const bool reopen = airports && airports->isOpen();
    if (reopen)
        airports->close();
    const auto openAgain = qScopeGuard([&] {
        if (reopen)
            airports->open();
    });
    nalvor::UpdateWizard wizard(update, hooks, this);
    nalvor::ui::execModal(wizard);
}

std::unique_ptr<nalvor::UpdateRestart> TFormMain::takeUpdateRestart()
{
    return std::move(m_updateRestart);
}

void TFormMain::ChkUpdsClick()
{
    // The start-up prompt comes again 90 days after a manual check, whatever its outcome.
    const auto nextCheck = qScopeGuard([] { UserSettings().setCheckUpdate(nalvor::today().addDays(90)); });
    Commands.updateWizard();
}
