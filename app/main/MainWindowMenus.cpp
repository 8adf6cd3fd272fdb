// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's layout: its buttons, the shared actions and the menu bar, each wired to its command.
#include "MainWindow.h"

#include "forms/SharedState.h"
#include "ui/Guard.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

// The group must already have a layout, as buildButtons gives both groups one before adding
// buttons; the button is parented to the group, which deletes it.
QPushButton* TFormMain::addButton(QGroupBox* group, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, group);
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    group->layout()->addWidget(button);
    return button;
}

void TFormMain::buildButtons()
{
    // The object names MainPanel, Banner and PilotLabel are the selectors matched by the style
    // sheet set at the end of this method.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("MainPanel"));
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(14, 10, 14, 12);
    outer->setSpacing(8);

    auto* banner = new QLabel(QStringLiteral("Nalvor"), central);
    banner->setObjectName(QStringLiteral("Banner"));
    banner->setAlignment(Qt::AlignCenter);
    outer->addWidget(banner);
    // The label must exist before showPilotName, which writes into it; refreshPilotName later
    // rewrites the same label.
    PilotLabel = new QLabel(central);
    PilotLabel->setObjectName(QStringLiteral("PilotLabel"));
    PilotLabel->setAlignment(Qt::AlignCenter);
    showPilotName();
    outer->addWidget(PilotLabel);

    auto* groups = new QHBoxLayout;
    groups->setSpacing(12);
    // With stretch 1, the row of groups takes the spare height, while the banner and pilot label
    // keep their own.
    outer->addLayout(groups, 1);
    auto* dataEntry = new QGroupBox(QStringLiteral("Data Entry"), central);
    // The object names fcButtonGroup1 and fcButtonGroup2 identify the groups; the style sheet
    // matches them by their type, QGroupBox.
    dataEntry->setObjectName(QStringLiteral("fcButtonGroup1"));
    dataEntry->setLayout(new QVBoxLayout);
    auto* reports = new QGroupBox(QStringLiteral("Reports"), central);
    reports->setObjectName(QStringLiteral("fcButtonGroup2"));
    reports->setLayout(new QVBoxLayout);
    groups->addWidget(dataEntry);
    groups->addWidget(reports);

    // The menu titles take Alt+F, D, R, C and H; the buttons take other letters of their captions,
    // and Help, with none left, is reached by Tab (and F1 does what it does).
    ButtonPD = addButton(dataEntry, "ButtonPD", QStringLiteral("&Pilot Data"));
    ButtonFR = addButton(dataEntry, "ButtonFR", QStringLiteral("F&light Records"));
    ButtonSIM = addButton(dataEntry, "ButtonSIM", QStringLiteral("&Simulator Records"));
    ButtonAD = addButton(dataEntry, "ButtonAD", QStringLiteral("&Aircraft Records"));
    ButtonAP = addButton(dataEntry, "ButtonAP", QStringLiteral("Airp&ort Records"));
    Button2 = addButton(dataEntry, "Button2", QStringLiteral("&Backup"));
    ButtonHP = addButton(dataEntry, "ButtonHP", QStringLiteral("Help"));
    ButtonEX = addButton(dataEntry, "ButtonEX", QStringLiteral("E&xit"));
    ButtonTH = addButton(reports, "ButtonTH", QStringLiteral("&Total Hours"));
    ButtonAH = addButton(reports, "ButtonAH", QStringLiteral("A&nnual Hours"));
    ButtonMH = addButton(reports, "ButtonMH", QStringLiteral("&Monthly Hours"));
    ButtonIA = addButton(reports, "ButtonIA", QStringLiteral("Instr&ument Approaches"));
    ButtonCF = addButton(reports, "ButtonCF", QStringLiteral("Chec&k Flights"));
    ButtonAT = addButton(reports, "ButtonAT", QStringLiteral("Aircraft T&ypes"));
    ButtonRT = addButton(reports, "ButtonRT", QStringLiteral("Rout&es"));
    ButtonDS = addButton(reports, "ButtonDS", QStringLiteral("Dest&inations"));

    using nalvor::Editor;
    using nalvor::ReportLauncher;
    // Each button runs its command through guarded with this window as owner, so an error it
    // throws stops in the slot and is reported for the main window.
    connect(ButtonPD, &QPushButton::clicked, this,
            nalvor::ui::guarded(this, [this] { Commands.editor(Editor::Pilot); }));
    connect(ButtonFR, &QPushButton::clicked, this,
            nalvor::ui::guarded(this, [this] { Commands.editor(Editor::FlightRecords); }));
    connect(ButtonSIM, &QPushButton::clicked, this, nalvor::ui::guarded(this, [this] {
                // ReportKind is set before the simulator editor opens; DialogHelpExecute reads it
                // to choose the help page, so dialog help there follows 'S'.
                ReportKind = u'S';
                Commands.editor(Editor::Simulator);
            }));
    // Called without a caller, so its declared default decides whether a flight being inserted is
    // involved.
    connect(ButtonAD, &QPushButton::clicked, this, nalvor::ui::guarded(this, [this] { ButtonADClick(); }));
    connect(ButtonAP, &QPushButton::clicked, this,
            nalvor::ui::guarded(this, [this] { Commands.editor(Editor::Airports); }));
    // The Backup button and File, Backup both reach Commands.backup with Backup; the menu item
    // goes through FileMenuClick on the way.
    connect(Button2, &QPushButton::clicked, this,
            nalvor::ui::guarded(this, [this] { Commands.backup(nalvor::BackupCommand::Backup); }));
    // Help shows the help of the active window, or of this one when no window is active.
    connect(ButtonHP, &QPushButton::clicked, this,
            nalvor::ui::guarded(this, [this] { HelpContextExecute(); }));
    connect(ButtonEX, &QPushButton::clicked, this, nalvor::ui::guarded(this, [this] { ButtonEXClick(); }));
    // Pairs each report button with its launcher; the lambda captures the launcher by value, so
    // every button keeps its own once the loop ends.
    const std::pair<QPushButton*, ReportLauncher> launchers[] = {
        {ButtonTH, ReportLauncher::TotalHours},   {ButtonAH, ReportLauncher::AnnualHours},
        {ButtonMH, ReportLauncher::MonthlyHours}, {ButtonIA, ReportLauncher::InstrumentApproaches},
        {ButtonCF, ReportLauncher::CheckFlights}, {ButtonAT, ReportLauncher::AircraftTypes},
        {ButtonRT, ReportLauncher::Routes},       {ButtonDS, ReportLauncher::Destinations},
    };
    for (const auto& [button, launcher] : launchers)
        connect(button, &QPushButton::clicked, this,
                nalvor::ui::guarded(this, [this, launcher] { Commands.report(launcher); }));

    // Navy bold Arial on light panels; a button lights up under the pointer.
    central->setStyleSheet(QStringLiteral(
        "#MainPanel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #eef3fa, stop:1 #d9e3f0); }"
        "#Banner { font: bold 20pt 'Arial'; color: #0b2a5b; }"
        "#PilotLabel { font: bold 9pt 'Arial'; color: #3a5a8a; }"
        "QGroupBox { font: bold 10pt 'Arial'; color: #000080; border: 1px solid #9fb3cf; border-radius: 6px;"
        "  margin-top: 10px; padding: 10px 6px 6px 6px; background: rgba(255,255,255,0.55); }"
        "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; }"
        "QPushButton { font: bold 9pt 'Arial'; color: #000080; text-align: left; padding: 3px 10px;"
        "  border: 1px solid #b8c7dc; border-radius: 4px; background: #f7f9fc; }"
        "QPushButton:hover { background: #ffe9a8; border-color: #d9a400; }"
        "QPushButton:pressed { background: #f2c94c; }"
        "QPushButton:focus { border-color: #000080; }"));
    // The panel has a fixed size, so the main window cannot stretch or shrink it.
    central->setFixedSize(435, 339);
    // The main window takes ownership of the panel and everything built on it.
    setCentralWidget(central);
}

void TFormMain::showPilotName()
{
    // An empty PilotName shows the generic title instead of a blank label.
    PilotLabel->setText(PilotName.isEmpty() ? QStringLiteral("Pilot's Logbook") : PilotName);
}

void TFormMain::refreshPilotName()
{
    // Cleared first, so if InitUserSettings sets no name, the label falls back to the generic
    // title rather than keeping the old name.
    PilotName.clear();
    InitUserSettings();
    showPilotName();
}

// Must run before buildMenus, whose Help menu adds these actions; buildMenus also reads the button
// captions, so buildButtons comes first too.
void TFormMain::buildActions()
{
    // An empty key sequence, the default, leaves the action without a shortcut; every action is
    // parented to the main window.
    auto action = [this](const char* name, const QString& caption, const QKeySequence& key = {}) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        return a;
    };
    HelpContents1 = action("HelpContents1", QStringLiteral("&Contents"));
    HelpTopicSearch1 = action("HelpTopicSearch1", QStringLiteral("&Index..."));
    HelpOnHelp1 = action("HelpOnHelp1", QStringLiteral("&Search..."));
    // Hidden, yet still added to the Help menu and wired, so it stays out of sight while keeping
    // its slot.
    HelpOnHelp1->setVisible(false);
    // F1 is bound only here; the Help menu below carries this action.
    HelpContext = action("HelpContext", QStringLiteral("C&ontext..."), QKeySequence(Qt::Key_F1));
    DialogHelp = action("DialogHelp", QStringLiteral("Help"));
    NalvorURL = action("NalvorURL", QStringLiteral("Nalvor &Help Pages"));
    About = action("About", QStringLiteral("&About..."));
    DataSetFirst1 = action("DataSetFirst1", QStringLiteral("&First"), QKeySequence(Qt::CTRL | Qt::Key_F));
    DataSetLast1 = action("DataSetLast1", QStringLiteral("&Last"), QKeySequence(Qt::CTRL | Qt::Key_L));
    DataSetNext1 = action("DataSetNext1", QStringLiteral("&Next"), QKeySequence(Qt::CTRL | Qt::Key_N));
    DataSetPrior1 = action("DataSetPrior1", QStringLiteral("&Previous"), QKeySequence(Qt::CTRL | Qt::Key_P));
    DataSetInsert1 = action("DataSetInsert1", QStringLiteral("&Add"), QKeySequence(Qt::Key_Insert));
    DataSetDelete1 =
        action("DataSetDelete1", QStringLiteral("&Delete"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    DataSetPost1 = action("DataSetPost1", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    DataSetCancel1 = action("DataSetCancel1", QStringLiteral("Canc&el"), QKeySequence(Qt::CTRL | Qt::Key_X));
    Copy = action("Copy", QStringLiteral("&Copy Record"), QKeySequence(Qt::CTRL | Qt::Key_C));
    Calculator1 = action("Calculator1", QStringLiteral("&Flight Hours Calculator..."));
    CheckforUpdates1 = action("CheckforUpdates1", QStringLiteral("Check for Updates..."));

    // Contents, Index, Search and the help pages item all run HelpTopicSearch1Execute, which opens
    // the help index.
    connect(HelpContents1, &QAction::triggered, this,
            nalvor::ui::guarded(this, [this] { HelpTopicSearch1Execute(); }));
    connect(HelpTopicSearch1, &QAction::triggered, this,
            nalvor::ui::guarded(this, [this] { HelpTopicSearch1Execute(); }));
    connect(HelpOnHelp1, &QAction::triggered, this,
            nalvor::ui::guarded(this, [this] { HelpTopicSearch1Execute(); }));
    connect(HelpContext, &QAction::triggered, this,
            nalvor::ui::guarded(this, [this] { HelpContextExecute(); }));
    connect(DialogHelp, &QAction::triggered, this,
            nalvor::ui::guarded(this, [this] { DialogHelpExecute(); }));
    connect(NalvorURL, &QAction::triggered, this,
            nalvor::ui::guarded(this, [this] { HelpTopicSearch1Execute(); }));
    connect(About, &QAction::triggered, this, nalvor::ui::guarded(this, [this] { AboutExecute(); }));
    // First, Last, Next and Prior pass Navigation, so they move the navigation dataset an editor
    // registered, falling back to its edited dataset when there is none.
    connect(DataSetFirst1, &QAction::triggered, this, nalvor::ui::guarded(this, [this] {
                datasetAction([](auto& d) { d.first(); }, RecordCommandKind::Navigation);
            }));
    connect(DataSetLast1, &QAction::triggered, this, nalvor::ui::guarded(this, [this] {
                datasetAction([](auto& d) { d.last(); }, RecordCommandKind::Navigation);
            }));
    connect(DataSetNext1, &QAction::triggered, this, nalvor::ui::guarded(this, [this] {
                datasetAction([](auto& d) { d.next(); }, RecordCommandKind::Navigation);
            }));
    connect(DataSetPrior1, &QAction::triggered, this, nalvor::ui::guarded(this, [this] {
                datasetAction([](auto& d) { d.prior(); }, RecordCommandKind::Navigation);
            }));
    // Add, Delete, Save and Cancel leave the kind to its declared default; any kind other than
    // Navigation acts only on the edited dataset.
    connect(DataSetInsert1, &QAction::triggered, this,
            nalvor::ui::guarded(this, [this] { datasetAction([](auto& d) { d.insert(); }); }));
    connect(DataSetDelete1, &QAction::triggered, this,
            nalvor::ui::guarded(this, [this] { datasetAction([](auto& d) { d.deleteRecord(); }); }));
    connect(DataSetPost1, &QAction::triggered, this,
            nalvor::ui::guarded(this, [this] { datasetAction([](auto& d) { d.post(); }); }));
    connect(DataSetCancel1, &QAction::triggered, this,
            nalvor::ui::guarded(this, [this] { datasetAction([](auto& d) { d.cancel(); }); }));
    // Copy acts only in the flight and simulator editors; in any other active window it does
    // nothing.
    connect(Copy, &QAction::triggered, this, nalvor::ui::guarded(this, [this] { CopyExecute(); }));
    connect(Calculator1, &QAction::triggered, this,
            nalvor::ui::guarded(this, [this] { Calculator1Execute(); }));
    connect(CheckforUpdates1, &QAction::triggered, this,
            nalvor::ui::guarded(this, [this] { ChkUpdsClick(); }));
}

void TFormMain::buildMenus()
{
    using nalvor::FileCommand;
    using nalvor::ReportLauncher;
    // Each File or Certification item built here goes through FileMenuClick; the action is
    // returned so the caller can keep it in a member.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, FileCommand command) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this,
                nalvor::ui::guarded(this, [this, command] { FileMenuClick(command); }));
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    Options1 = item(file, "Options1", QStringLiteral("&Preferences..."), FileCommand::Preferences);
    file->addSeparator();
    // Backup1 and Restore1 are kept because the backup command hands one of them to Backup1Click
    // as its sender.
    Backup1 = item(file, "Backup1", QStringLiteral("&Backup..."), FileCommand::Backup);
    Restore1 = item(file, "Restore1", QStringLiteral("Re&store..."), FileCommand::Restore);
    InternalRestore1 =
        item(file, "InternalRestore1", QStringLiteral("&Internal Restore..."), FileCommand::InternalRestore);
    ReIndex1 = item(file, "ReIndex1", QStringLiteral("&Re-build Database"), FileCommand::IndexBuild);
    // Repair Database, Export and Reset Windows bypass FileMenuClick and connect straight to their
    // handlers.
    RepairDatabase1 = file->addAction(QStringLiteral("Repair &Database"));
    RepairDatabase1->setObjectName(QStringLiteral("RepairDatabase1"));
    connect(RepairDatabase1, &QAction::triggered, this,
            nalvor::ui::guarded(this, [this] { Commands.repairDatabase(); }));
    file->addSeparator();
    // Kept so that FormShow can tell this menu request from the first showing of the window by
    // comparing its sender.
    MPalmRecs = item(file, "MPalmRecs", QStringLiteral("P&alm Flight Records"), FileCommand::HandheldRecords);
    ExportFlightRecords1 = file->addAction(QStringLiteral("&Export Flight Records"));
    ExportFlightRecords1->setObjectName(QStringLiteral("ExportFlightRecords1"));
    connect(ExportFlightRecords1, &QAction::triggered, this,
            nalvor::ui::guarded(this, [this] { ExportFlightRecords1Click(); }));
    // Reset Windows only sets a flag; the destructor then erases the Positions section of the
    // settings file.
    ResetWindows1 = file->addAction(QStringLiteral("Reset &Windows"));
    ResetWindows1->setObjectName(QStringLiteral("ResetWindows1"));
    connect(ResetWindows1, &QAction::triggered, this,
            nalvor::ui::guarded(this, [this] { ResetWindows1Click(); }));
    file->addSeparator();
    // Exit goes through FileMenuClick to ButtonEXClick, the same path as the Exit button.
    FileExitItem = item(file, "FileExitItem", QStringLiteral("E&xit"), FileCommand::Exit);
    FileExitItem->setStatusTip(QStringLiteral("Exit this application"));

    QMenu* dataEntry = menuBar()->addMenu(QStringLiteral("&Data Entry"));
    dataEntry->setObjectName(QStringLiteral("DataEntry1"));
    // Each Data Entry item copies its button's caption and clicks the button, so the menu runs the
    // button's guarded slot, ReportKind for the simulator included.
    const std::pair<const char*, QPushButton*> editors[] = {{"PilotDetails1", ButtonPD},
                                                            {"Flightrecords1", ButtonFR},
                                                            {"Simulator1", ButtonSIM},
                                                            {"ACDataTable1", ButtonAD},
                                                            {"AirportRecords1", ButtonAP}};
    for (const auto& [name, button] : editors) {
        QAction* a = dataEntry->addAction(button->text());
        a->setObjectName(QString::fromLatin1(name));
        // click() emits clicked, which the connections made in buildButtons answer.
        connect(a, &QAction::triggered, button, &QPushButton::click);
    }

    QMenu* reports = menuBar()->addMenu(QStringLiteral("&Reports"));
    reports->setObjectName(QStringLiteral("Reports1"));
    // The Reports menu has captions and mnemonics of its own, and calls the report command
    // directly instead of clicking the buttons.
    const std::tuple<const char*, QString, ReportLauncher> reportItems[] = {
        {"TotalHours1", QStringLiteral("&Total Hours"), ReportLauncher::TotalHours},
        {"AnnualHours1", QStringLiteral("A&nnual Hours"), ReportLauncher::AnnualHours},
        {"MonthlyHours1", QStringLiteral("&Monthly Hours"), ReportLauncher::MonthlyHours},
        {"InstrumentApproaches1", QStringLiteral("&Instrument Apps"), ReportLauncher::InstrumentApproaches},
        {"CheckFlights1", QStringLiteral("&Check Flights"), ReportLauncher::CheckFlights},
        {"AircraftTypes1", QStringLiteral("Aircraft Ty&pes"), ReportLauncher::AircraftTypes},
        {"Routes1", QStringLiteral("&Routes"), ReportLauncher::Routes},
        {"Destinations1", QStringLiteral("&Destinations"), ReportLauncher::Destinations},
    };
    for (const auto& [name, caption, launcher] : reportItems) {
        QAction* a = reports->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this,
                nalvor::ui::guarded(this, [this, launcher] { Commands.report(launcher); }));
    }

    QMenu* certification = menuBar()->addMenu(QStringLiteral("&Certification"));
    certification->setObjectName(QStringLiteral("Certification1"));
    // The UK and US items are print or report requests routed through FileMenuClick.
    QMenu* uk = certification->addMenu(QStringLiteral("Print &UK Certificates"));
    uk->setObjectName(QStringLiteral("PrintCofTPage1"));
    item(uk, "PrintDualCheckPage2", QStringLiteral("&Dual Checks"), FileCommand::DualCheckStamps);
    item(uk, "LogbookCertification1", QStringLiteral("&Logbook Certification"),
         FileCommand::LogbookCertStamps);
    item(uk, "SignatureFlightRecords1", QStringLiteral("Si&gnature Flight Records"),
         FileCommand::SignatureRecords);
    QMenu* us = certification->addMenu(QStringLiteral("Print U&S Certificates"));
    us->setObjectName(QStringLiteral("USCertification1"));
    item(us, "PrintBiennialFlightReviewPage1", QStringLiteral("Bie&nnial Flight Reviews"),
         FileCommand::BiennialReviewStamps);
    // The audit table opens through the editor command, not through FileMenuClick.
    QAction* audit = certification->addAction(QStringLiteral("&Audit Table"));
    audit->setObjectName(QStringLiteral("AuditTable1"));
    connect(audit, &QAction::triggered, this,
            nalvor::ui::guarded(this, [this] { Commands.editor(nalvor::Editor::Audit); }));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    // The Help menu reuses the actions from buildActions; putting HelpContext here gives its F1
    // shortcut a widget in this window.
    help->addActions({HelpContents1, HelpTopicSearch1, HelpOnHelp1, HelpContext});
    help->addSeparator();
    help->addActions({NalvorURL, CheckforUpdates1, About});
    About->setObjectName(QStringLiteral("About"));
}
