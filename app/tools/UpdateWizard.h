// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The step-by-step update wizard "Nalvor Update": it checks the server, shows what is new and the
// licence, lets the pilot choose the program and the airport table, downloads them with progress,
// and ends with the restart that applies the update.

#include "WebUpdate.h"

#include <QWizard>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;

namespace nalvor {

namespace db {
class Database;
}

// What the wizard needs of the running program to apply an update.
struct UpdateHooks
{
    db::Database* live = nullptr; // holds the airport table
    // The main window's full exit, once a new program file is installed; the restart runs after it.
    std::function<void(std::unique_ptr<UpdateRestart>)> closeProgram;
};

class UpdateWizard : public QWizard
{
    Q_OBJECT

public:
    enum PageId
    {
        WelcomePage,
        VersionPage,
        WhatsNewPage,
        LicensePage,
        ComponentsPage,
        DownloadPage,
        CompletePage
    };

    UpdateWizard(WebUpdate& update, UpdateHooks hooks, QWidget* parent = nullptr);

    WebUpdate& update() { return m_update; }
    const UpdateHooks& hooks() const { return m_hooks; }

    void accept() override; // the Update button: the restart question, then the install

private:
    WebUpdate& m_update;
    UpdateHooks m_hooks;
};

} // namespace nalvor
