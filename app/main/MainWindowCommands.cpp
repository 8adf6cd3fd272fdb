// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's command dispatch: the registry of the editors it opens, the command targets of
// a run, the File and Certification menus, and the aircraft editor opened for the flight editor.
#include "MainWindow.h"

#include "Formats.h"
#include "aircraft/AircraftEditor.h"
#include "airports/AirportsEditor.h"
#include "flights/AmendedRecordsWindow.h"
#include "flights/FlightDataChangeDialog.h"
#include "flights/FlightEditor.h"
#include "flights/HandheldReview.h"
#include "forms/SharedState.h"
#include "pilot/PilotDataEditor.h"
#include "simulator/SimulatorEditor.h"
#include "tools/Calculator.h"
#include "tools/PreferencesDialog.h"
#include "ui/BusyCursor.h"
#include "ui/Messages.h"

#include <QComboBox>

#include <memory>

namespace nalvor {

// Maps each Editor value to the object name and title of its window. The flight records case uses
// the title in its start-up error. The ChangeFlightRecordData case gives its object name as the
// title as well.
EditorInfo editorInfo(Editor editor)
{
    switch (editor) {
    case Editor::Pilot:
        return {"FormPilot", "The pilot data editor"};
    case Editor::FlightRecords:
        return {"FormFlRec", "The flight records editor"};
    case Editor::Simulator:
        return {"FormSim", "The simulator records editor"};
    case Editor::Aircraft:
        return {"FormAct", "The aircraft records editor"};
    case Editor::Airports:
        return {"FormAirports", "The airport records editor"};
    case Editor::Audit:
        return {"FormAudit", "The audit table"};
    case Editor::ChangeFlightRecordData:
        return {"FormChgFRData", "FormChgFRData"};
    }
    // Reached only by a value outside the listed enumerators, such as one cast from an integer;
    // the caller then gets an empty name and title.
    return {"", ""};
}

namespace {

// Shows a window whose building reads tables: the busy cursor covers the building only.
template <class Window> void execBuiltUnderBusyCursor()
{
    // Declared outside the inner block so the window outlives the BusyCursor. The cursor is
    // restored at the closing brace, before the modal loop starts, and the window is deleted when
    // the function returns.
    std::unique_ptr<Window> window;
    {
        ui::BusyCursor busy;
        window = std::make_unique<Window>(FormMain);
    }
    ui::execModal(*window);
}

} // namespace

// Each command is a lambda that reads the FormMain global when it runs, not when standard() builds
// it, so the set can be built before the main window exists.
MainCommands MainCommands::standard()
{
    MainCommands c;
    c.indexBuild = [] { FormMain->IndexBuildClick(); };
    c.repairDatabase = [] { FormMain->RepairDatabase1Click(); };
    // Backup1Click tells backup from restore by the menu action it receives as sender: Restore1
    // for Restore, Backup1 for anything else.
    c.backup = [](BackupCommand command) {
        FormMain->Backup1Click(command == BackupCommand::Restore ? FormMain->Restore1 : FormMain->Backup1);
    };
    c.internalBackupRestore = [](bool backup) { FormMain->InternalBackupRestore(backup); };
    c.updateWizard = [] { FormMain->RunUpdateWizard(); };
    c.preferences = [] {
        TFormPrefs prefs(FormMain);
        ui::execModal(prefs);
    };
    c.handheldReview = [] {
        TPFormFlRec review(FormMain);
        // With nothing to review, the dialog is destroyed unshown and no message appears.
        if (review.hasRecordsToReview())
            ui::execModal(review);
    };
    c.print = [](TReportId id) {
        if (FormMain)
            FormMain->Print(id);
        else
            ui::showError(QStringLiteral("The report cannot be printed: the main window is not open."));
    };
    // Unlike print, which shows an error, a report request without the main window does nothing
    // and says nothing.
    c.report = [](ReportLauncher launcher) {
        if (FormMain)
            FormMain->ReportLauncherClick(launcher);
    };
    c.editor = [](Editor editor) {
        switch (editor) {
        case Editor::FlightRecords:
            // The editor lives for the whole run, made at its start; it opens on the latest flight.
            if (!FormFlRec) {
                ui::showError(QString::fromLatin1(editorInfo(editor).title) +
                              QStringLiteral(" cannot be opened: it was not created at start-up."));
                return;
            }
            FormFlRec->openTables();
            FormFlRec->nxTable1->last();
            ui::execModal(*FormFlRec);
            return;
        case Editor::Aircraft:
            // The false argument opens the aircraft editor without starting an insert;
            // ButtonADClick passes true only for the flight lookup.
            ExecAircraftEditor(false);
            return;
        case Editor::Airports: {
            // Airports and Audit are built on the stack, parented to the main window, and
            // destroyed when their case returns.
            TFormAirports airports(FormMain);
            ui::execModal(airports);
            return;
        }
        case Editor::Pilot:
            execBuiltUnderBusyCursor<TFormPilot>();
            return;
        case Editor::Audit: {
            TFormAudit audit(FormMain);
            ui::execModal(audit);
            return;
        }
        case Editor::ChangeFlightRecordData: {
            // Parented to the flight editor when it exists, otherwise to the main window.
            TFormChgFRData change(FormFlRec ? static_cast<QWidget*>(FormFlRec) : FormMain);
            ui::execModal(change);
            return;
        }
        case Editor::Simulator:
            execBuiltUnderBusyCursor<TFormSim>();
            return;
        }
    };
    // The window does not block: the pilot goes on working beside it.
    c.calculator = [] { ShowCalculator(FormMain); };
    return c;
}

} // namespace nalvor

void TFormMain::FileMenuClick(nalvor::FileCommand command)
{
    using nalvor::FileCommand;
    switch (command) {
    case FileCommand::Preferences:
        Commands.preferences();
        break;
    case FileCommand::Backup:
        Commands.backup(nalvor::BackupCommand::Backup);
        break;
    case FileCommand::Restore:
        Commands.backup(nalvor::BackupCommand::Restore);
        break;
    case FileCommand::IndexBuild:
        // OpenFlightTables(false), the same call the exit sequence makes, must succeed before the
        // rebuild; if it fails, nothing is rebuilt. If the rebuild throws, the reopening with true
        // is skipped and the error goes to the menu item's guard.
        if (!OpenFlightTables(false))
            return;
        Commands.indexBuild();
        OpenFlightTables(true);
        break;
    case FileCommand::DualCheckStamps:
        Commands.print(riDualCheckStamps);
        break;
    case FileCommand::LogbookCertStamps:
        Commands.print(riLogbookCertStamps);
        break;
    case FileCommand::SignatureRecords:
        Commands.report(nalvor::ReportLauncher::SignatureRecords);
        // raise brings the main window back in front once the signature report has been launched.
        raise();
        break;
    case FileCommand::BiennialReviewStamps:
        Commands.print(riBiennialReviewStamps);
        break;
    case FileCommand::Exit:
        // Goes through close(), so closeEvent runs the exit sequence once.
        ButtonEXClick();
        break;
    case FileCommand::HandheldRecords:
        // Passing MPalmRecs as sender makes FormShow treat this as the menu request: it informs
        // when nothing is found and skips the yes/no question.
        FormShow(MPalmRecs);
        break;
    case FileCommand::InternalRestore:
        Commands.internalBackupRestore(false);
        break;
    }
}

// Opened from the flight editor, the aircraft editor may add the registration its new flight needs:
// from the registration list it starts inserting that registration at once, and an aircraft it
// saved goes back into the flight being inserted.
void TFormMain::ButtonADClick(nalvor::AircraftEditorCaller caller)
{
    using nalvor::AircraftEditorCaller;
    // Without a flight to fill, the plain aircraft editor is opened through the shared command,
    // and the flight editor is left untouched, AircraftAdded included.
    if (caller == AircraftEditorCaller::MainWindow || caller == AircraftEditorCaller::HandheldReview ||
        !FormFlRec) {
        Commands.editor(nalvor::Editor::Aircraft);
        return;
    }
    // Returns the registration the editor saved, or an empty string when none was saved; only the
    // flight lookup starts the editor inserting at once.
    const QString saved = nalvor::ExecAircraftEditor(caller == AircraftEditorCaller::FlightLookup);
    nalvor::db::Table& flights = *FormFlRec->nxTable1;
    nalvor::db::Table& aircraft = *FormFlRec->nxTable2;
    // Refreshed so that findKey can see a registration the editor has just saved.
    if (aircraft.isOpen())
        aircraft.refresh();
    // For example, with a flight in Insert state and an editor that saved registration X, findKey
    // places the aircraft table on X's row, and that row's first field becomes the flight's
    // REGIST.
    if (flights.state() == nalvor::db::Dataset::State::Insert && !saved.isEmpty() && aircraft.isOpen() &&
        aircraft.findKey({saved})) {
        flights.setValue(QStringLiteral("REGIST"), aircraft.field(0).value());
        if (FormFlRec->wwDBComboBox2)
            FormFlRec->wwDBComboBox2->setFocus();
        FormFlRec->AircraftAdded = true;
    } else {
        // Reset on every other outcome, so a flag set by an earlier call does not carry over.
        FormFlRec->AircraftAdded = false;
    }
}
