// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window: the menus, toolbar and buttons that open every editor, report and tool.

#include "ReportIds.h"
#include "db/Table.h"
#include "ini/IniFile.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

enum TSelCaller : quint8; // the selection dialog's modes (printing/SelectionDialog.h)

namespace nalvor {
class UpdateRestart;
class WebUpdate;

// The record editors and tables that main-window commands open.
enum class Editor
{
    Pilot,
    FlightRecords,
    Simulator,
    Aircraft,
    Airports,
    Audit,
    ChangeFlightRecordData
};

// An editor's window: its form name and how the pilot is told it is not there yet.
struct EditorInfo
{
    const char* form;
    const char* title;
};
EditorInfo editorInfo(Editor editor);

// The report launchers: the Reports menu and buttons, and the signature-records print selection,
// which shares the total-hours launcher.
enum class ReportLauncher
{
    TotalHours,
    AnnualHours,
    MonthlyHours,
    InstrumentApproaches,
    CheckFlights,
    AircraftTypes,
    Routes,
    Destinations,
    SignatureRecords
};

// The File and Certification menu items that FileMenuClick dispatches.
enum class FileCommand
{
    Preferences,
    Backup,
    Restore,
    InternalRestore,
    IndexBuild,
    HandheldRecords,
    Exit,
    DualCheckStamps,
    LogbookCertStamps,
    SignatureRecords,
    BiennialReviewStamps
};

enum class BackupCommand
{
    Backup,
    Restore
};

// Where the aircraft editor is opened from. Opened from the flight editor's registration lookup or
// its aircraft menu item, it hands a new aircraft back to the flight being entered. The handheld
// review's registration list and aircraft command open it as the main window does.
enum class AircraftEditorCaller
{
    MainWindow,
    FlightLookup,
    FlightMenu,
    HandheldReview
};

// The targets of main-window commands that other windows and procedures provide: standard() gives
// the program's own; tests put recorders in their place.
struct MainCommands
{
    std::function<void()> indexBuild; // rebuild every index
    std::function<void()> repairDatabase;
    std::function<void(BackupCommand)> backup;
    std::function<void(bool backup)> internalBackupRestore;
    std::function<void()> updateWizard;
    std::function<void()> preferences;
    std::function<void()> handheldReview; // the handheld records, after they were found
    std::function<void(TReportId)> print;
    std::function<void(ReportLauncher)> report;
    std::function<void(Editor)> editor;
    std::function<void()> calculator;

    static MainCommands standard();
};

// Gives a lent table back in its default state (closed, unfiltered, no range or master, default
// table and index) however the borrower leaves, errors included.
class TableLoan
{
public:
    TableLoan(db::Table& table, QString defaultTable, QString defaultIndex);
    ~TableLoan();
    TableLoan(const TableLoan&) = delete;
    TableLoan& operator=(const TableLoan&) = delete;

    db::Table& operator*() const { return m_table; }
    db::Table* operator->() const { return &m_table; }

private:
    db::Table& m_table;
    QString m_defaultTable;
    QString m_defaultIndex;
};

} // namespace nalvor

// The main window: the menus and buttons that open every editor and report, the settings of the run,
// the exception handler, the tables it lends, the workbook export and the exit sequence.
class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFormMain(nalvor::MainCommands commands = nalvor::MainCommands::standard(),
                       QWidget* parent = nullptr);
    ~TFormMain() override;

    // Lent tables: nxTable1 defaults to the pilot table, nxTable2 to the flight records in date order.
    nalvor::TableLoan borrowTable1();
    nalvor::TableLoan borrowTable2();

    // Shows the pilot the message for an exception that escaped an event handler. It needs no main
    // window, so exceptions before the window exists read the same.
    static void ExceptionHandler(QObject* sender, const std::exception& e);
    static QString GetShortDateFormat();
    static void setCurrency(int index);

    // Prints or previews one report; the only way a print job starts.
    void Print(TReportId id);

    void FileMenuClick(nalvor::FileCommand command);
    // Maintenance and backup (the last two in tools/BackupDialog.cpp).
    void IndexBuildClick();
    void RepairDatabase1Click(QObject* sender = nullptr);
    void Backup1Click(QObject* sender);
    void InternalBackupRestore(bool Backup);
    void ButtonADClick(nalvor::AircraftEditorCaller caller = nalvor::AircraftEditorCaller::MainWindow);
    // Report launchers: the total-hours and record-print selection, and the date-range reports.
    void ButtonTHClick(TSelCaller mode);
    void ReportLauncherClick(nalvor::ReportLauncher launcher);
    void ButtonEXClick();
    void ExportFlightRecords1Click();
    void ResetWindows1Click();
    void AboutExecute();
    // Help > Check for Updates...: the update wizard, and the next start-up prompt in 90 days.
    void ChkUpdsClick();
    // The update wizard on the update server of the settings; tests give their own update.
    void RunUpdateWizard();
    void RunUpdateWizard(nalvor::WebUpdate& update);
    // The start of the program file an update installed, to run once this run has closed its data.
    std::unique_ptr<nalvor::UpdateRestart> takeUpdateRestart();
    void HelpContextExecute();
    // The help page of window's help context, or the help index when it has none.
    void ShowHelpOf(const QWidget* window);
    void HelpTopicSearch1Execute();
    void DialogHelpExecute();
    void CopyExecute();
    void Calculator1Execute();
    bool CheckForPalmRecs();
    void FormShow(QObject* sender);

    nalvor::MainCommands Commands;
    nalvor::db::Table* nxTable1 = nullptr;
    nalvor::db::Table* nxTable2 = nullptr;

    // Buttons and menu items by their names, for the other windows and for tests.
    QPushButton *ButtonPD, *ButtonFR, *ButtonSIM, *ButtonAD, *ButtonAP, *Button2, *ButtonHP, *ButtonEX;
    QPushButton *ButtonTH, *ButtonAH, *ButtonMH, *ButtonIA, *ButtonCF, *ButtonAT, *ButtonRT, *ButtonDS;
    QAction *Options1, *Backup1, *Restore1, *InternalRestore1, *ReIndex1, *RepairDatabase1, *MPalmRecs,
        *ExportFlightRecords1, *ResetWindows1, *FileExitItem;
    QAction *HelpContents1, *HelpTopicSearch1, *HelpOnHelp1, *HelpContext, *DialogHelp, *NalvorURL, *About;
    QAction *DataSetFirst1, *DataSetLast1, *DataSetNext1, *DataSetPrior1, *DataSetInsert1, *DataSetDelete1,
        *DataSetPost1, *DataSetCancel1, *Copy, *Calculator1, *CheckforUpdates1;
    QLabel* PilotLabel = nullptr; // the pilot's name under the banner

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void installHelpKeyFilter();
    void buildButtons();
    void buildActions();
    void buildMenus();
    void FormCreate();
    void FormClose();
    void warnOfExpiries();
    void remindOfBackup();
    void showPilotName();
    // Reads the pilot's name and the captions made from it again, after a restore replaced the tables.
    void refreshPilotName();
    // Runs a shared record command on the active window's dataset: the one it navigates through for a
    // navigation command, else the one it edits.
    enum class RecordCommandKind
    {
        Edit,
        Navigation
    };
    void datasetAction(const std::function<void(nalvor::db::Dataset&)>& action,
                       RecordCommandKind kind = RecordCommandKind::Edit);
    QPushButton* addButton(QGroupBox* group, const char* name, const QString& caption);

    bool m_shown = false;
    bool m_closed = false;
    std::unique_ptr<nalvor::UpdateRestart> m_updateRestart;
    // The settings written at exit, from the end of the close to the window's destruction: the
    // version, the positions of the windows freed in between and the clean-exit flag go to disk in
    // one write, and its failure is one message.
    std::optional<nalvor::IniFile::Batch> m_exitSettings;
};

extern TFormMain* FormMain;
extern int ExpiryWarnDays; // days before an expiry date at which warnings start
extern bool ResetWindows;  // erase the saved window positions at exit
