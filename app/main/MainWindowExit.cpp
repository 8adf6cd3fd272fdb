// SPDX-License-Identifier: GPL-3.0-or-later
// The exit sequence: expiry warnings, the backup reminder, the automatic internal backup, and the
// settings the window saves when it is destroyed.
#include "MainWindow.h"

#include "ExpiryWarnings.h"
#include "Formats.h"
#include "core/Clock.h"
#include "flights/FlightEditor.h"
#include "forms/SettingsFailure.h"
#include "forms/SharedState.h"
#include "forms/WindowPlacement.h"
#include "tools/UpdateRestart.h"
#include "ui/Messages.h"

#include <QCloseEvent>

using nalvor::Formats;
using nalvor::TableLoan;

TFormMain::~TFormMain()
{
    if (IniFile) {
        try {
            if (!m_exitSettings)
                m_exitSettings.emplace(*IniFile);
            SaveFormPosition(this, QStringLiteral("FormMain"));
            UserSettings().setNalClose(true);
            if (ResetWindows)
                IniFile->eraseSection(QStringLiteral("Positions"));
            m_exitSettings->commit();
        } catch (const nalvor::Error& e) {
            // The file keeps what it held: without the clean-exit flag the next start rebuilds the
            // tables, and its message could not say why.
            QString text = e.text();
            if (!UserSettings().nalClose())
                text += QStringLiteral(" Nalvor could not record that it closed down correctly, so its data "
                                       "tables will be rebuilt when it next starts.");
            SettingsNotSaved(text);
        } catch (const std::exception& e) {
            nalvor::ui::showError(QString::fromUtf8(e.what()));
        }
        m_exitSettings.reset();
    }
    // The settings file outlives every other form that saves its position.
    delete IniFile;
    IniFile = nullptr;
    if (FormMain == this)
        FormMain = nullptr;
}

void TFormMain::ButtonEXClick()
{
    close();
}

void TFormMain::ResetWindows1Click()
{
    ResetWindows = true;
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    event->accept();
}

void TFormMain::warnOfExpiries()
{
    nalvor::PilotRecord record;
    {
        TableLoan pilot = borrowTable1();
        pilot->open();
        if (pilot->isEmpty())
            return;
        for (int i = 0; i < pilot->fieldCount(); ++i)
            record.push_back(pilot->value(i));
    }
    const QStringList warnings =
        nalvor::expiryWarnings(record, IniFile, nalvor::today(), ExpiryWarnDays,
                               [](const QDate& d) { return Formats().formatDate(d); });
    for (const QString& warning : warnings)
        nalvor::ui::showWarning(warning, this);
}

void TFormMain::remindOfBackup()
{
    if (!IniFile)
        return; // the date of the last backup is not known
    nalvor::Settings settings = UserSettings();
    const QString text = settings.readText(QStringLiteral("BackupDate"), QString()).trimmed().left(10);
    const QDate today = nalvor::today();
    if (text.isEmpty()) {
        if (DataChanged)
            settings.setBackupDate(today);
        return;
    }
    const QDate last = settings.backupDate();
    if (!last.isValid()) {
        settings.setBackupDate(today.addDays(-15));
        return;
    }
    if (nalvor::backupReminderDue(last, today) &&
        nalvor::ui::messageDlg(
            QStringLiteral(
                "Nalvor's database has not been backed up recently. Do you wish to back it up now?"),
            nalvor::ui::MsgKind::Confirmation, nalvor::ui::MsgButtons::YesNo, nullptr,
            QStringLiteral("Backup?")) == nalvor::ui::MsgResult::Yes) {
        try {
            Commands.backup(nalvor::BackupCommand::Backup);
        } catch (const std::exception& e) {
            settings.setBackupDate(today.addDays(-15));
            ExceptionHandler(this, e);
        }
    }
}

void TFormMain::FormClose()
{
    // Each step runs even when one before it failed: the program must be able to end.
    auto step = [this](const std::function<void()>& work) {
        try {
            work();
        } catch (const nalvor::ui::SilentAbort&) {
        } catch (const std::exception& e) {
            ExceptionHandler(this, e);
        }
    };
    // Without its settings file (the pilot was told why at start) the run ends on the settings'
    // defaults, and says once that it saves nothing.
    step([this] {
        if (!IniFile || UserSettings().expiryWarnings())
            warnOfExpiries();
    });
    hide();
    step([] { OpenFlightTables(false); });
    step([this] { remindOfBackup(); });
    step([this] {
        if (DataChanged)
            Commands.internalBackupRestore(true);
    });
    step([this] {
        if (!IniFile) {
            nalvor::ui::showError(QStringLiteral("The settings file is not open: the settings and window "
                                                 "positions of this run are not saved."));
            return;
        }
        nalvor::Settings settings = UserSettings();
        m_exitSettings.emplace(*IniFile);
        settings.setProdVer(QStringLiteral(NALVOR_VERSION));
    });
}
