// SPDX-License-Identifier: GPL-3.0-or-later
#include "Logmain.h"

#include "Catalogue.h"
#include "ExcelExport.h"
#include "ExpiryWarnings.h"
#include "Formats.h"
#include "HelpContexts.h"
#include "LogDM.h"
#include "Logabout.h"
#include "Logact.h"
#include "Logdatst.h"
#include "Logflrec.h"
#include "Loglib.h"
#include "Logprlib.h"
#include "Logsel.h"
#include "PrintJob.h"
#include "ReportStart.h"
#include "Startup.h"
#include "db/DbError.h"
#include "logairports.h"
#include "ui/DateEdit.h"
#include "ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// The single main window; the constructor sets it and the destructor clears it. Several command
// lambdas in MainCommands::placeholders call through it without a check, so those commands must
// run only while the window exists.
TFormMain* FormMain = nullptr;
// The number of days ahead of an expiry at which warnings start. FormCreate reads it from the
// settings, and warnOfExpiries passes it to expiryWarnings when the program closes.
int ExpiryWarnDays = 0;
// Set only by the Reset Windows menu item. The destructor then erases the "Positions" section of
// the settings file, so the next run starts with no saved window positions.
bool ResetWindows = false;

using nalvor::ui::MsgButtons;
using nalvor::ui::MsgKind;
using nalvor::ui::MsgResult;

namespace nalvor {

namespace {

// Shows one information box saying the named feature is not available. Each command that has no
// handling of its own ends here, with a caption such as "The preferences".
void notAvailableYet(const QString& what)
{
    ui::showInformation(what + QStringLiteral(" is not available in this version of Nalvor yet."));
}

// Turns a form name into a readable title for the notice. A name missing from the table comes back
// unchanged: "FormSim" gives "The simulator records editor", while any other unknown name is shown
// as it is.
QString editorTitle(const QString& form)
{
    // This is a function-local static, so it is built on the first call and shared by every later
    // call.
    static const QHash<QString, QString> titles = {
        {QStringLiteral("FormPilot"), QStringLiteral("The pilot data editor")},
        {QStringLiteral("FormFlRec"), QStringLiteral("The flight records editor")},
        {QStringLiteral("FormSim"), QStringLiteral("The simulator records editor")},
        {QStringLiteral("FormAct"), QStringLiteral("The aircraft records editor")},
        {QStringLiteral("FormAirports"), QStringLiteral("The airport records editor")},
        {QStringLiteral("FormAudit"), QStringLiteral("The audit table")},
    };
    // QHash::value with a default returns the form name itself when the name has no entry.
    return titles.value(form, form);
}

} // namespace

// Builds the default command set. Each lambda looks up FormMain when it runs, not when it is
// built, so the set can be made before the window exists and handed to its constructor.
MainCommands MainCommands::placeholders()
{
    MainCommands c;
    c.indexBuild = [] { FormMain->IndexBuildClick(); };
    c.repairDatabase = [] { FormMain->RepairDatabase1Click(); };
    c.backup = [](QObject* sender) { FormMain->Backup1Click(sender); };
    c.internalBackupRestore = [](bool backup) { FormMain->InternalBackupRestore(backup); };
    c.updateWizard = [] { notAvailableYet(QStringLiteral("Checking for updates")); };
    c.preferences = [] { notAvailableYet(QStringLiteral("The preferences")); };
    c.handheldReview = [] { notAvailableYet(QStringLiteral("Reviewing handheld records")); };
    c.print = [](const QString& reportId) {
        // A report name with no matching id gives an empty optional. In that case, or when the
        // window is gone, the user gets the notice instead of a print run.
        const std::optional<TReportId> id = reports::reportIdByName(reportId);
        if (id && FormMain)
            FormMain->Print(*id);
        else
            notAvailableYet(QStringLiteral("Printing this report"));
    };
    c.report = [](QObject* sender) {
        if (FormMain)
            FormMain->ReportLauncherClick(sender);
    };
    c.editor = [](const QString& form) {
        // Opens the shared flight editor only when it exists. If FormFlRec is null, the name falls
        // through to the notice at the end.
        if (form == QLatin1String("FormFlRec") && FormFlRec) {
            // The editor lives for the whole run; it opens on the latest flight.
            FormFlRec->nxTable1->last();
            ui::execModal(*FormFlRec);
            return;
        }
        if (form == QLatin1String("FormAct")) {
            // false marks that the caller is not the flight editor's registration list, so the
            // aircraft editor does not start an insert. ButtonADClick passes true in that case.
            ExecAircraftEditor(false);
            return;
        }
        if (form == QLatin1String("FormAirports")) {
            // The airport editor is built on the stack for each opening and destroyed when its
            // modal run returns.
            TFormAirports airports(FormMain);
            ui::execModal(airports);
            return;
        }
        // Any other name, such as "FormPilot", "FormSim" or "FormAudit", gets the notice with its
        // mapped title.
        notAvailableYet(editorTitle(form));
    };
    c.calculator = [] {
        notAvailableYet(QStringLiteral("The flight hours calculator"));
        // Calculator1Execute saves the separator and may switch it to ':' before calling this
        // command. Putting the saved value back here undoes that switch once the notice is closed.
        Formats().decimalSeparator = SavedDecimalSeparator;
    };
    return c;
}

// A scoped loan of one of the window's shared tables. The borrower opens and uses the table
// through the loan, and the destructor sets it back to the default table and index given here.
TableLoan::TableLoan(db::Table& table, QString defaultTable, QString defaultIndex)
    : m_table(table), m_defaultTable(std::move(defaultTable)), m_defaultIndex(std::move(defaultIndex))
{
}

TableLoan::~TableLoan()
{
    // All the resets share one try block so the destructor never throws. If one step throws, the
    // steps after it do not run.
    try {
        // The table is closed first, so the filter, range, master link and names are changed on a
        // closed table.
        m_table.close();
        m_table.setFiltered(false);
        m_table.setFilter(QString());
        m_table.cancelRange();
        m_table.clearMasterSource();
        m_table.setTableName(m_defaultTable);
        m_table.setIndexName(m_defaultIndex);
    } catch (...) {
        // Closing and resetting a closed table touches no file; nothing is left to undo.
    }
}

} // namespace nalvor

using nalvor::Formats;
using nalvor::TableLoan;

namespace {

// F1 opens the help of the window it is pressed in, in every window of the program. The main
// window's F1 shortcut reaches only the windows that show its action (itself and the preview); in
// any other window the key goes on as a key press, which this filter on the application takes.
class HelpKeyFilter : public QObject
{
public:
    // The filter is parented to the main window, so Qt deletes it along with the window.
    explicit HelpKeyFilter(TFormMain* main) : QObject(main), m_main(main) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Handles only key presses aimed at widgets. Every other event and object passes on
        // untouched.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare F1 is handled; Shift+F1, Ctrl+F1 and similar keys pass on to the widget.
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        if (!key->isAutoRepeat()) // a held key opens the page once
            m_main->ShowHelpOf(static_cast<QWidget*>(watched)->window());
        // An auto-repeated F1 is swallowed too, so held-key repeats never reach the widget.
        return true;
    }

private:
    TFormMain* m_main;
};

} // namespace

TFormMain::TFormMain(nalvor::MainCommands commands, QWidget* parent)
    : QMainWindow(parent), Commands(std::move(commands))
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Nalvor Main Menu"));
    // ShowHelpOf reads this property. A positive value picks a help page, and a missing or zero
    // value opens the index.
    setProperty("helpContext", nalvor::help::MainMenu);
    // A small fixed window: minimize, no maximize.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // Both tables use the data module's database: nxTable1 points at Logbook with no index, and
    // nxTable2 at LOGBOOK1 ordered by Date. borrowTable1 and borrowTable2 restore exactly these
    // defaults.
    nxTable1 = new nalvor::db::Table(&FormDM->nxDatabase1, this);
    nxTable1->setObjectName(QStringLiteral("nxTable1"));
    nxTable1->setTableName(QStringLiteral("Logbook"));
    nxTable2 = new nalvor::db::Table(&FormDM->nxDatabase1, this);
    nxTable2->setObjectName(QStringLiteral("nxTable2"));
    nxTable2->setTableName(QStringLiteral("LOGBOOK1"));
    nxTable2->setIndexName(QStringLiteral("Date"));

    // The order matters. buildMenus reads the buttons' captions and connects to them, and it adds
    // the help actions to the Help menu, so the buttons and actions must both exist first.
    buildActions();
    buildButtons();
    buildMenus();
    // Not resizable: the controls keep their places.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The filter is installed on the application so it sees key presses in every window, not just
    // this one.
    QApplication::instance()->installEventFilter(new HelpKeyFilter(this));
    // FormMain is set before FormCreate because the commands FormCreate may run, such as
    // indexBuild, reach the window through it.
    FormMain = this;
    RegisterLogbookPagePrinters();
    try {
        // Even if FormCreate throws, the constructor finishes and the window is still built. Only
        // the rest of the start-up reading is skipped.
        FormCreate();
    } catch (const std::exception& e) {
        // The steps after the failing one do not run; the pilot sees why.
        nalvor::NalvorApplication::handleException(e, this);
    }
}

TFormMain::~TFormMain()
{
    // Runs only when the settings file was loaded. It receives the window position, the clean-exit
    // flag and any requested reset of positions.
    if (IniFile) {
        try {
            SaveFormPosition(this, QStringLiteral("FormMain"));
            // This is the clean-exit flag that FormCreate clears at start-up. A run that never
            // reaches this point leaves it false, so the next start rebuilds the data tables.
            UserSettings().setNalClose(true);
            if (ResetWindows)
                IniFile->eraseSection(QStringLiteral("Positions"));
        } catch (const std::exception& e) {
            nalvor::ui::showError(QString::fromUtf8(e.what()));
        }
    }
    // The settings file outlives every other form that saves its position.
    delete IniFile;
    IniFile = nullptr;
    // FormMain is cleared only if it still points at this window.
    if (FormMain == this)
        FormMain = nullptr;
}

nalvor::TableLoan TFormMain::borrowTable1()
{
    // The loan resets nxTable1 to Logbook with an empty index name, matching the constructor's
    // set-up.
    return TableLoan(*nxTable1, QStringLiteral("Logbook"), QString());
}

nalvor::TableLoan TFormMain::borrowTable2()
{
    // The loan resets nxTable2 to LOGBOOK1 ordered by Date, matching the constructor's set-up.
    return TableLoan(*nxTable2, QStringLiteral("LOGBOOK1"), QStringLiteral("Date"));
}

// ---- layout -----------------------------------------------------------------------------------

QPushButton* TFormMain::addButton(QGroupBox* group, const char* name, const QString& caption)
{
    // Each button is owned by its group and appended to the group's vertical layout, so the call
    // order in buildButtons is the order on screen.
    auto* button = new QPushButton(caption, group);
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    // The group must already have a layout; buildButtons sets one before adding any button.
    group->layout()->addWidget(button);
    return button;
}

void TFormMain::buildButtons()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("MainPanel"));
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(14, 10, 14, 12);
    outer->setSpacing(8);

    auto* banner = new QLabel(QStringLiteral("Nalvor"), central);
    banner->setObjectName(QStringLiteral("Banner"));
    banner->setAlignment(Qt::AlignCenter);
    outer->addWidget(banner);
    PilotLabel = new QLabel(central);
    PilotLabel->setObjectName(QStringLiteral("PilotLabel"));
    PilotLabel->setAlignment(Qt::AlignCenter);
    // This must come after PilotLabel is created. It shows PilotName, or "Pilot's Logbook" when
    // the name is empty.
    showPilotName();
    outer->addWidget(PilotLabel);

    auto* groups = new QHBoxLayout;
    groups->setSpacing(12);
    // A stretch of 1 gives any spare height to the row of button groups rather than to the banner.
    outer->addLayout(groups, 1);
    auto* dataEntry = new QGroupBox(QStringLiteral("Data Entry"), central);
    dataEntry->setObjectName(QStringLiteral("fcButtonGroup1"));
    dataEntry->setLayout(new QVBoxLayout);
    auto* reports = new QGroupBox(QStringLiteral("Reports"), central);
    reports->setObjectName(QStringLiteral("fcButtonGroup2"));
    reports->setLayout(new QVBoxLayout);
    groups->addWidget(dataEntry);
    groups->addWidget(reports);

    ButtonPD = addButton(dataEntry, "ButtonPD", QStringLiteral("&Pilot Data"));
    ButtonFR = addButton(dataEntry, "ButtonFR", QStringLiteral("&Flight Records"));
    ButtonSIM = addButton(dataEntry, "ButtonSIM", QStringLiteral("&Simulator Records"));
    ButtonAD = addButton(dataEntry, "ButtonAD", QStringLiteral("&Aircraft Records"));
    ButtonAP = addButton(dataEntry, "ButtonAP", QStringLiteral("Airp&ort Records"));
    Button2 = addButton(dataEntry, "Button2", QStringLiteral("&Backup"));
    ButtonHP = addButton(dataEntry, "ButtonHP", QStringLiteral("&Help"));
    ButtonEX = addButton(dataEntry, "ButtonEX", QStringLiteral("E&xit"));
    ButtonTH = addButton(reports, "ButtonTH", QStringLiteral("&Total Hours"));
    ButtonAH = addButton(reports, "ButtonAH", QStringLiteral("A&nnual Hours"));
    ButtonMH = addButton(reports, "ButtonMH", QStringLiteral("&Monthly Hours"));
    ButtonIA = addButton(reports, "ButtonIA", QStringLiteral("Instr&ument Approaches"));
    ButtonCF = addButton(reports, "ButtonCF", QStringLiteral("&Check Flights"));
    ButtonAT = addButton(reports, "ButtonAT", QStringLiteral("Aircraft &Types"));
    ButtonRT = addButton(reports, "ButtonRT", QStringLiteral("&Routes"));
    ButtonDS = addButton(reports, "ButtonDS", QStringLiteral("&Destinations"));

    connect(ButtonPD, &QPushButton::clicked, this, [this] { Commands.editor(QStringLiteral("FormPilot")); });
    connect(ButtonFR, &QPushButton::clicked, this, [this] { Commands.editor(QStringLiteral("FormFlRec")); });
    connect(ButtonSIM, &QPushButton::clicked, this, [this] {
        // 'S' marks the simulator kind. DialogHelpExecute maps ReportKind to a help page.
        ReportKind = u'S';
        Commands.editor(QStringLiteral("FormSim"));
    });
    // The button is passed as sender. ButtonADClick sees it is neither the flight editor's lookup
    // nor its menu item, so it opens the plain aircraft editor.
    connect(ButtonAD, &QPushButton::clicked, this, [this] { ButtonADClick(ButtonAD); });
    connect(ButtonAP, &QPushButton::clicked, this,
            [this] { Commands.editor(QStringLiteral("FormAirports")); });
    connect(Button2, &QPushButton::clicked, this, [this] { Commands.backup(Button2); });
    connect(ButtonHP, &QPushButton::clicked, this, &TFormMain::HelpContextExecute);
    connect(ButtonEX, &QPushButton::clicked, this, &TFormMain::ButtonEXClick);
    // All eight report buttons go through one command with the button as sender.
    // ReportLauncherClick then chooses the report by the button's object name.
    for (QPushButton* b : {ButtonTH, ButtonAH, ButtonMH, ButtonIA, ButtonCF, ButtonAT, ButtonRT, ButtonDS})
        connect(b, &QPushButton::clicked, this, [this, b] { Commands.report(b); });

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
    // The panel has a fixed size, and the constructor adds a fixed-size layout constraint, so the
    // window can never be resized.
    central->setFixedSize(435, 339);
    setCentralWidget(central);
}

void TFormMain::showPilotName()
{
    // For example, an empty PilotName shows "Pilot's Logbook".
    PilotLabel->setText(PilotName.isEmpty() ? QStringLiteral("Pilot's Logbook") : PilotName);
}

void TFormMain::refreshPilotName()
{
    // The name is cleared before the settings are reloaded. If the reload sets no name, the label
    // falls back to the default title instead of keeping the old name.
    PilotName.clear();
    InitUserSettings();
    showPilotName();
}

void TFormMain::buildActions()
{
    // A helper that makes an action owned by this window. When the key sequence is empty, as it is
    // by default, the action gets no shortcut.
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
    // The action is hidden, but it stays in the Help menu and stays connected.
    HelpOnHelp1->setVisible(false);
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

    // Contents, Index, Search and Help Pages all open the same help index.
    connect(HelpContents1, &QAction::triggered, this, &TFormMain::HelpTopicSearch1Execute);
    connect(HelpTopicSearch1, &QAction::triggered, this, &TFormMain::HelpTopicSearch1Execute);
    connect(HelpOnHelp1, &QAction::triggered, this, &TFormMain::HelpTopicSearch1Execute);
    connect(HelpContext, &QAction::triggered, this, &TFormMain::HelpContextExecute);
    connect(DialogHelp, &QAction::triggered, this, &TFormMain::DialogHelpExecute);
    connect(NalvorURL, &QAction::triggered, this, &TFormMain::HelpTopicSearch1Execute);
    connect(About, &QAction::triggered, this, &TFormMain::AboutExecute);
    // Navigation actions pass "navigationDataset", so an editor that moves through a dataset other
    // than the one it edits is honoured. The editing actions below use "activeDataset" only.
    connect(DataSetFirst1, &QAction::triggered, this,
            [this] { datasetAction([](auto& d) { d.first(); }, "navigationDataset"); });
    connect(DataSetLast1, &QAction::triggered, this,
            [this] { datasetAction([](auto& d) { d.last(); }, "navigationDataset"); });
    connect(DataSetNext1, &QAction::triggered, this,
            [this] { datasetAction([](auto& d) { d.next(); }, "navigationDataset"); });
    connect(DataSetPrior1, &QAction::triggered, this,
            [this] { datasetAction([](auto& d) { d.prior(); }, "navigationDataset"); });
    connect(DataSetInsert1, &QAction::triggered, this,
            [this] { datasetAction([](auto& d) { d.insert(); }); });
    connect(DataSetDelete1, &QAction::triggered, this,
            [this] { datasetAction([](auto& d) { d.deleteRecord(); }); });
    connect(DataSetPost1, &QAction::triggered, this, [this] { datasetAction([](auto& d) { d.post(); }); });
    connect(DataSetCancel1, &QAction::triggered, this,
            [this] { datasetAction([](auto& d) { d.cancel(); }); });
    connect(Copy, &QAction::triggered, this, &TFormMain::CopyExecute);
    connect(Calculator1, &QAction::triggered, this, &TFormMain::Calculator1Execute);
    connect(CheckforUpdates1, &QAction::triggered, this, [this] { Commands.updateWizard(); });
}

void TFormMain::buildMenus()
{
    // Makes a menu item with an integer tag in the "tag" property. Every such item goes to
    // FileMenuClick, which dispatches on the tag. Backup and Restore share tag 2, so both reach
    // Commands.backup with the item itself as sender.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, int tag) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setProperty("tag", tag);
        connect(a, &QAction::triggered, this, [this, a] { FileMenuClick(a); });
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    Options1 = item(file, "Options1", QStringLiteral("&Preferences..."), 1);
    file->addSeparator();
    Backup1 = item(file, "Backup1", QStringLiteral("&Backup..."), 2);
    Restore1 = item(file, "Restore1", QStringLiteral("Re&store..."), 2);
    InternalRestore1 = item(file, "InternalRestore1", QStringLiteral("&Internal Restore..."), 12);
    ReIndex1 = item(file, "ReIndex1", QStringLiteral("&Re-build Database"), 3);
    // Repair Database has no tag; it is wired straight to its command rather than through
    // FileMenuClick.
    RepairDatabase1 = file->addAction(QStringLiteral("Repair &Database"));
    RepairDatabase1->setObjectName(QStringLiteral("RepairDatabase1"));
    connect(RepairDatabase1, &QAction::triggered, this, [this] { Commands.repairDatabase(); });
    file->addSeparator();
    MPalmRecs = item(file, "MPalmRecs", QStringLiteral("P&alm Flight Records"), 11);
    ExportFlightRecords1 = file->addAction(QStringLiteral("&Export Flight Records"));
    ExportFlightRecords1->setObjectName(QStringLiteral("ExportFlightRecords1"));
    connect(ExportFlightRecords1, &QAction::triggered, this, &TFormMain::ExportFlightRecords1Click);
    ResetWindows1 = file->addAction(QStringLiteral("Reset &Windows"));
    ResetWindows1->setObjectName(QStringLiteral("ResetWindows1"));
    connect(ResetWindows1, &QAction::triggered, this, &TFormMain::ResetWindows1Click);
    file->addSeparator();
    FileExitItem = item(file, "FileExitItem", QStringLiteral("E&xit"), 10);
    FileExitItem->setStatusTip(QStringLiteral("Exit this application"));

    QMenu* dataEntry = menuBar()->addMenu(QStringLiteral("&Data Entry"));
    dataEntry->setObjectName(QStringLiteral("DataEntry1"));
    // Each Data Entry item copies the caption of its button and simply clicks that button, so the
    // menu and the button take one path.
    const std::pair<const char*, QPushButton*> editors[] = {{"PilotDetails1", ButtonPD},
                                                            {"Flightrecords1", ButtonFR},
                                                            {"Simulator1", ButtonSIM},
                                                            {"ACDataTable1", ButtonAD},
                                                            {"AirportRecords1", ButtonAP}};
    // The captions are read here, so buildButtons must already have created and named the buttons.
    for (const auto& [name, button] : editors) {
        QAction* a = dataEntry->addAction(button->text());
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, button, &QPushButton::click);
    }

    QMenu* reports = menuBar()->addMenu(QStringLiteral("&Reports"));
    reports->setObjectName(QStringLiteral("Reports1"));
    const std::tuple<const char*, QString, QPushButton*> reportItems[] = {
        {"TotalHours1", QStringLiteral("&Total Hours"), ButtonTH},
        {"AnnualHours1", QStringLiteral("A&nnual Hours"), ButtonAH},
        {"MonthlyHours1", QStringLiteral("&Monthly Hours"), ButtonMH},
        {"InstrumentApproaches1", QStringLiteral("&Instrument Apps"), ButtonIA},
        {"CheckFlights1", QStringLiteral("&Check Flights"), ButtonCF},
        {"AircraftTypes1", QStringLiteral("Aircraft Ty&pes"), ButtonAT},
        {"Routes1", QStringLiteral("&Routes"), ButtonRT},
        {"Destinations1", QStringLiteral("&Destinations"), ButtonDS},
    };
    for (const auto& [name, caption, button] : reportItems) {
        QAction* a = reports->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        // Each report item passes the action itself as sender. Its object name, such as
        // "AnnualHours1", is a key in ReportLauncherClick.
        connect(a, &QAction::triggered, this, [this, a] { Commands.report(a); });
    }

    QMenu* certification = menuBar()->addMenu(QStringLiteral("&Certification"));
    certification->setObjectName(QStringLiteral("Certification1"));
    QMenu* uk = certification->addMenu(QStringLiteral("Print &UK Certificates"));
    uk->setObjectName(QStringLiteral("PrintCofTPage1"));
    // Certificate items use tags 6 to 9, which FileMenuClick turns into print or report commands.
    item(uk, "PrintDualCheckPage2", QStringLiteral("&Dual Checks"), 6);
    item(uk, "LogbookCertification1", QStringLiteral("&Logbook Certification"), 7);
    item(uk, "SignatureFlightRecords1", QStringLiteral("Si&gnature Flight Records"), 8);
    QMenu* us = certification->addMenu(QStringLiteral("Print U&S Certificates"));
    us->setObjectName(QStringLiteral("USCertification1"));
    item(us, "PrintBiennialFlightReviewPage1", QStringLiteral("Bie&nnial Flight Reviews"), 9);
    QAction* audit = certification->addAction(QStringLiteral("&Audit Table"));
    audit->setObjectName(QStringLiteral("AuditTable1"));
    // The audit table goes through the editor command by form name. That command has no branch for
    // "FormAudit", so editorTitle supplies its caption.
    connect(audit, &QAction::triggered, this, [this] { Commands.editor(QStringLiteral("FormAudit")); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    help->addActions({HelpContents1, HelpTopicSearch1, HelpOnHelp1, HelpContext});
    help->addSeparator();
    help->addActions({NalvorURL, CheckforUpdates1, About});
    About->setObjectName(QStringLiteral("About"));
}

// ---- creation -----------------------------------------------------------------------------------

QString TFormMain::GetShortDateFormat()
{
    // Takes the first non-letter of the locale's short date pattern as the separator: "dd.MM.yy"
    // gives '.', and "M/d/yy" gives '/'. A pattern made only of letters keeps '/'.
    const QLocale locale = QLocale::system();
    const QString localePattern = locale.dateFormat(QLocale::ShortFormat);
    QChar separator = u'/';
    for (const QChar c : localePattern) {
        if (!c.isLetter()) {
            separator = c;
            break;
        }
    }
    // The country setting, the locale pattern and the separator choose the format. The result is
    // written to the shared Formats and to the user settings.
    const auto [format, dateSeparator] =
        nalvor::shortDateFormatForCountry(UserSettings().country(), localePattern, separator);
    Formats().shortDateFormat = format;
    Formats().dateSeparator = dateSeparator;
    UserSettings().setDateFormat(format);
    return format;
}

void TFormMain::setCurrency(int index)
{
    // FormCreate passes (costs - 1) * 5, so costs 1 to 4 give index 0, 5, 10 and 15 and currency
    // rows 1 to 4. For example, costs 3 gives index 10, and 10 / 5 + 1 = 3. A row with no currency
    // falls back to the system currency.
    const auto currency = nalvor::currencyForCosts(index / 5 + 1);
    Formats().currency = currency ? *currency : nalvor::systemCurrency();
}

void TFormMain::FormCreate()
{
    nalvor::Settings settings = UserSettings();
    RestoreFormPosition(this, QStringLiteral("FormMain"));
    // A logical DPI above 96 counts as large fonts.
    LargeFonts = logicalDpiX() > 96;

    GetShortDateFormat();
    Formats().decimalSeparator = QLocale::system().decimalPoint().front();
    const int costs = settings.costs();
    // Only costs 1 to 4 select a currency row.
    if (costs >= 1 && costs <= 4)
        setCurrency((costs - 1) * 5);
    else
        Formats().currency = nalvor::systemCurrency(); // 0, or a value no currency row has

    FirstDate = settings.firstDate();
    // With no stored first date, UpdateFirstDate works one out.
    if (!FirstDate.isValid())
        UpdateFirstDate();

    // Only an orderly end of the previous run left the clean-exit flag set.
    if (settings.nalClose()) {
        // The flag is cleared at once, so if this run ends abnormally it stays false. Only the
        // destructor sets it back to true.
        settings.setNalClose(false);
        const QStringList args = QCoreApplication::arguments();
        // A rebuild also happens when the first command-line argument is "1" and the stored
        // product version is below the given literal. The check is a text comparison, not a
        // numeric one.
        if (args.size() > 1 && args[1] == QLatin1String("1") &&
            settings.prodVer().compare(QLatin1String("6.05")) < 0) {
            nalvor::ui::showInformation(
                QStringLiteral("Your database will now be rebuilt as part of the update process."));
            Commands.indexBuild();
        }
    } else {
        nalvor::ui::showInformation(QStringLiteral(
            "Nalvor did not close down correctly last time. Your data tables will now be rebuilt."));
        Commands.indexBuild();
    }

    ConfirmSaved = settings.confirmSaved();
    ColorBanding = settings.colorBanding();
    EditColor = settings.editColor();
    NoEditColor = settings.noEditColor();
    // Values are clamped to 0..3, so a stored 7 becomes 3 and -2 becomes 0.
    FRLookup = quint8(std::clamp(settings.frLookup(), 0, 3));
    ExpiryWarnDays = settings.days();
    HandheldKind = quint8(std::clamp(settings.palm(), 0, 3));
    HandheldName.clear();
    // Kind 1 keeps the menu item's default caption, while 2 and 3 rename it. Kind 0 leaves the
    // name empty and the item hidden.
    switch (HandheldKind) {
    case 1:
        HandheldName = QStringLiteral("Palm");
        break;
    case 2:
        HandheldName = QStringLiteral("Pocket PC");
        MPalmRecs->setText(QStringLiteral("P&ocket PC Flight Records"));
        break;
    case 3:
        HandheldName = QStringLiteral("iPhone");
        MPalmRecs->setText(QStringLiteral("iPhone Flight Records"));
        break;
    default:
        break;
    }
    HandheldEnabled = HandheldKind > 0;
    MPalmRecs->setVisible(HandheldEnabled);
    Formats().timeSeparator = u':';
    ThemesEnabled = true;

    const QDate lookup = settings.lookupDate();
    if (lookup.isValid()) {
        LookupDate = lookup;
    } else {
        // With no stored lookup date, it starts at FirstDate, and an empty backup date is written.
        LookupDate = FirstDate;
        settings.setLookupDate(FirstDate);
        settings.setBackupDate(QDate());
    }

    // The update prompt comes every 90 days; a first run asks at once.
    const QDate today = QDate::currentDate();
    // The raw text tells a missing entry from a bad one. Blank text counts as due today, so the
    // user is asked at once. Text that does not read as a date is replaced by today without
    // asking, so the prompt comes on the next start.
    const QString checkText = settings.readText(QStringLiteral("CheckUpdate"), QString()).trimmed();
    const QDate check = checkText.isEmpty() ? today : settings.checkUpdate();
    if (!check.isValid()) {
        settings.setCheckUpdate(today);
    } else if (today >= check) {
        // The next due date is stored before asking, so a No answer also waits 90 days. A prompt
        // on day N is next offered on day N + 90.
        settings.setCheckUpdate(today.addDays(90));
        if (nalvor::ui::askYesNo(QStringLiteral(
                "Check for a free update for your current version of Nalvor? Please note that you can check "
                "for "
                "available updates at any time by selecting Main Menu->Help->Check for Updates.")))
            Commands.updateWizard();
    }
}

// ---- errors -------------------------------------------------------------------------------------

void TFormMain::ExceptionHandler(QObject* sender, const std::exception& e)
{
    // Turns an exception into one error box. Database errors are worded by kind, mask errors by
    // field, and everything else by its own text.
    QApplication::beep();
    QString text;
    if (const auto* dbError = dynamic_cast<const nalvor::db::DbError*>(&e)) {
        using Kind = nalvor::db::DbError::Kind;
        switch (dbError->kind()) {
        case Kind::FieldTooLong:
        case Kind::FieldOutOfRange:
        case Kind::Constraint: {
            QString shown = dbError->text();
            // A trailing period is dropped first to avoid a double one: "Value too long." becomes
            // "Value too long. See Help for valid entries."
            if (shown.endsWith(u'.'))
                shown.chop(1);
            text = shown + QStringLiteral(". See Help for valid entries.");
            break;
        }
        case Kind::NotBoolean:
            text = QStringLiteral("Please enter Y or N in this field.");
            break;
        default:
            // Every other database kind goes straight to the error box and returns without the
            // cursor step at the end.
            text = QStringLiteral("Database error: ") + dbError->text() +
                   QStringLiteral(
                       ". Please re-start Nalvor. If the problem persists, please re-boot your computer.");
            nalvor::ui::showError(text);
            return; // the cursor stays as it is, as after any failure the pilot must restart from
        }
    } else if (const auto* maskError = dynamic_cast<const EEditMaskError*>(&e)) {
        // The error's own control name wins. The sender's name is used only when the error names
        // no control and a sender exists.
        const QString control =
            sender && maskError->controlName().isEmpty() ? sender->objectName() : maskError->controlName();
        // DBEdit5 and DBEdit6 take clock times. Other fields take hours in the current mode; with
        // decimal ',' the hint reads "HH,M".
        if (control == QLatin1String("DBEdit5") || control == QLatin1String("DBEdit6"))
            text = QStringLiteral("Please enter a valid time in format 'HH:MM'.");
        else
            text = QStringLiteral("Please enter hours in %1 format.")
                       .arg(TimeInHHMM
                                ? QStringLiteral("HH:MM")
                                : QStringLiteral("HH") + Formats().decimalSeparator + QStringLiteral("M"));
    } else if (const auto* message = dynamic_cast<const EMessage*>(&e)) {
        text = message->text();
    } else if (const auto* ini = dynamic_cast<const nalvor::IniError*>(&e)) {
        text = ini->text();
    } else {
        text = QString::fromUtf8(e.what());
    }
    nalvor::ui::showError(text);
    // Pops every stacked override cursor, so nested wait cursors set before the failure are all
    // undone.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// ---- commands -----------------------------------------------------------------------------------

void TFormMain::Print(TReportId id)
{
    nalvor::reports::PrintReport(id, DataPath, this);
}

void TFormMain::ButtonTHClick(QObject* sender)
{
    // A null sender gives an empty name, which falls through to printing flight records.
    const QString name = sender ? sender->objectName() : QString();
    // The selection form's mode comes from the sender's object name. The button and its menu item
    // share a mode.
    if (name == QLatin1String("ButtonTH") || name == QLatin1String("TotalHours1"))
        TFormSel::Caller(scTotalHours);
    else if (name == QLatin1String("SignatureFlightRecords1"))
        TFormSel::Caller(scPrintSignatureRecords);
    else
        TFormSel::Caller(scPrintFlightRecords);
    // If the selection form does not exist, the mode is set but nothing is shown.
    if (FormSel)
        FormSel->ShowModal();
}

void TFormMain::ReportLauncherClick(QObject* sender)
{
    struct Launcher
    {
        char16_t kind;
        int daysBack; // the From date offered: today minus these days, or FirstDate when negative
        const char* window;
    };
    // Button and menu item names share entries, so both routes give the same kind and From date.
    static const QHash<QString, Launcher> launchers = {
        {QStringLiteral("ButtonAH"), {u'A', -1, "The annual hours report"}},
        {QStringLiteral("AnnualHours1"), {u'A', -1, "The annual hours report"}},
        {QStringLiteral("ButtonMH"), {u'M', 365, "The monthly hours report"}},
        {QStringLiteral("MonthlyHours1"), {u'M', 365, "The monthly hours report"}},
        {QStringLiteral("ButtonIA"), {u'I', 182, "The instrument approaches report"}},
        {QStringLiteral("InstrumentApproaches1"), {u'I', 182, "The instrument approaches report"}},
        {QStringLiteral("ButtonAT"), {u'T', -1, "The aircraft types report"}},
        {QStringLiteral("AircraftTypes1"), {u'T', -1, "The aircraft types report"}},
        {QStringLiteral("ButtonRT"), {u'R', -1, "The routes report"}},
        {QStringLiteral("Routes1"), {u'R', -1, "The routes report"}},
        {QStringLiteral("ButtonDS"), {u'D', -1, "The destinations report"}},
        {QStringLiteral("Destinations1"), {u'D', -1, "The destinations report"}},
    };
    const QString name = sender ? sender->objectName() : QString();
    // Total hours and signature records go to the selection form instead of the date prompt.
    if (name == QLatin1String("ButtonTH") || name == QLatin1String("TotalHours1") ||
        name == QLatin1String("SignatureFlightRecords1")) {
        ButtonTHClick(sender);
        return;
    }
    const auto it = launchers.constFind(name);
    // Any other name, including ButtonCF and CheckFlights1 which have no entry, gets the check
    // flights notice.
    if (it == launchers.constEnd()) {
        nalvor::notAvailableYet(QStringLiteral("The check flights report"));
        return;
    }
    // ReportKind is set even when the date form is missing or the prompt is cancelled.
    // DialogHelpExecute reads it.
    ReportKind = QChar(it->kind);
    if (!FormDatSel)
        return;
    // The monthly report offers today minus 365 days, the instrument approaches report today minus
    // 182, and the others FirstDate.
    FormDatSel->FDate->setDate(it->daysBack < 0 ? FirstDate : QDate::currentDate().addDays(-it->daysBack));
    if (FormDatSel->ShowModal() != QDialog::Accepted)
        return;
    nalvor::notAvailableYet(QString::fromLatin1(it->window));
}

void TFormMain::FileMenuClick(QObject* sender)
{
    // The tag comes from buildMenus' item helper. An untagged item or unknown value does nothing.
    switch (sender->property("tag").toInt()) {
    case 1:
        Commands.preferences();
        break;
    case 2:
        Commands.backup(sender);
        break;
    case 3:
        // The flight tables are called with false before the rebuild and true after it. A false
        // result stops the rebuild before it starts.
        if (!OpenFlightTables(false))
            return;
        Commands.indexBuild();
        OpenFlightTables(true);
        break;
    case 6:
        Commands.print(QStringLiteral("riDualCheckStamps"));
        break;
    case 7:
        Commands.print(QStringLiteral("riLogbookCertStamps"));
        break;
    case 8:
        Commands.report(sender); // the signature-records print selection
        // Brings the main window back to the front after the selection form closes.
        raise();
        break;
    case 9:
        Commands.print(QStringLiteral("riBiennialReviewStamps"));
        break;
    case 10:
        ButtonEXClick();
        break;
    case 11:
        // The menu item is the sender, so FormShow treats this as a request from the menu.
        FormShow(sender);
        break;
    case 12:
        Commands.internalBackupRestore(false);
        break;
    default:
        break;
    }
}

// Opened from the flight editor, the aircraft editor may add the registration its new flight needs:
// from the registration list it starts inserting that registration at once, and an aircraft it
// saved goes back into the flight being inserted.
void TFormMain::ButtonADClick(QObject* sender)
{
    // The lookup and the "Macdata" action count as senders only when the flight editor exists.
    // Otherwise both are null, and any sender opens the plain editor.
    QObject* const lookup = FormFlRec ? FormFlRec->wwDBLookupCombo1 : nullptr;
    QObject* const menuItem = FormFlRec ? FormFlRec->findChild<QAction*>(QStringLiteral("Macdata")) : nullptr;
    if (!sender || (sender != lookup && sender != menuItem)) {
        Commands.editor(QStringLiteral("FormAct"));
        return;
    }
    // true when called from the lookup. The result is the saved registration, or empty.
    const QString saved = nalvor::ExecAircraftEditor(sender == lookup);
    nalvor::db::Table& flights = *FormFlRec->nxTable1;
    nalvor::db::Table& aircraft = *FormFlRec->nxTable2;
    // The aircraft table is refreshed so a newly saved aircraft can be found.
    if (aircraft.isOpen())
        aircraft.refresh();
    // Only while the flight is still being inserted and the saved registration is found does
    // REGIST take the aircraft's first field.
    if (flights.state() == nalvor::db::Dataset::State::Insert && !saved.isEmpty() && aircraft.isOpen() &&
        aircraft.findKey({saved})) {
        flights.setValue(QStringLiteral("REGIST"), aircraft.field(0).value());
        if (FormFlRec->wwDBComboBox2)
            FormFlRec->wwDBComboBox2->setFocus();
        FormFlRec->AircraftAdded = true;
    } else {
        // Cleared in every other case, so a previous true does not linger.
        FormFlRec->AircraftAdded = false;
    }
}

void TFormMain::ButtonEXClick()
{
    // close() triggers closeEvent, which runs the shutdown work once.
    close();
}

void TFormMain::ResetWindows1Click()
{
    // Takes effect in the destructor, at the end of the run.
    ResetWindows = true;
}

void TFormMain::AboutExecute()
{
    TFormAbout about(this);
    nalvor::ui::execModal(about);
}

void TFormMain::HelpContextExecute()
{
    const QWidget* active = QApplication::activeWindow();
    // With no active window, the main window's own context is used.
    ShowHelpOf(active ? active : this);
}

void TFormMain::ShowHelpOf(const QWidget* window)
{
    // A missing property reads as 0, which opens the help index.
    const int context = window->property("helpContext").toInt();
    if (context > 0)
        FormDM->HelpRouter1.showContext(context);
    else
        FormDM->HelpRouter1.showIndex();
}

void TFormMain::HelpTopicSearch1Execute()
{
    FormDM->HelpRouter1.showIndex();
}

void TFormMain::DialogHelpExecute()
{
    // A kind with no page gives 0, and nothing opens.
    if (const int context = nalvor::help::contextForReportKind(ReportKind); context > 0)
        FormDM->HelpRouter1.showContext(context);
}

void TFormMain::CopyExecute()
{
    // The record editors that can copy their previous record offer it as a slot of this name.
    QWidget* active = QApplication::activeWindow();
    // Checks that the slot exists first, so windows without it are left alone, then invokes it by
    // name.
    if (active && active->metaObject()->indexOfMethod("CopyPreviousRecord()") >= 0)
        QMetaObject::invokeMethod(active, "CopyPreviousRecord");
}

void TFormMain::Calculator1Execute()
{
    // Saved so the calculator command can restore it.
    SavedDecimalSeparator = Formats().decimalSeparator;
    if (TimeInHHMM)
        Formats().decimalSeparator = u':';
    Commands.calculator();
}

// The record editors name the dataset their navigator works on in the property "activeDataset"; one
// that moves through another dataset than it edits names that one in "navigationDataset".
void TFormMain::datasetAction(const std::function<void(nalvor::db::Dataset&)>& action, const char* property)
{
    QWidget* active = QApplication::activeWindow();
    if (!active)
        return;
    // The named property is tried first, then "activeDataset". qobject_cast gives null for an
    // unset property or for any object that is not a Dataset.
    auto* dataset = qobject_cast<nalvor::db::Dataset*>(active->property(property).value<QObject*>());
    if (!dataset)
        dataset = qobject_cast<nalvor::db::Dataset*>(active->property("activeDataset").value<QObject*>());
    // A closed dataset is left alone.
    if (dataset && dataset->isOpen())
        action(*dataset);
}

void TFormMain::ExportFlightRecords1Click()
{
    const QString folder =
        nalvor::ui::chooseFolder(QStringLiteral("Select Export Folder:"), QDir::homePath(), this);
    // An empty result means the folder choice was cancelled.
    if (folder.isEmpty())
        return;
    // The file name is fixed; only the folder varies.
    const QString path = QDir(folder).filePath(QStringLiteral("Logbook1.xlsx"));
    int written = 0;
    {
        // The loan ends at the closing brace, resetting nxTable2 before the success message. The
        // early return also runs that reset.
        TableLoan table = borrowTable2();
        table->open();
        if (table->isEmpty()) {
            nalvor::ui::showInformation(QStringLiteral("There are no flight records to export."));
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        setEnabled(false);
        // On an exception the window is re-enabled and the cursor restored before rethrowing, so
        // the caller's handler finds a usable window.
        try {
            written = nalvor::exportToWorkbook(*table, path, DataTitle + QStringLiteral(" Flight Records"));
        } catch (...) {
            setEnabled(true);
            QApplication::restoreOverrideCursor();
            throw;
        }
        setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    // The message appears only when at least one row was written.
    if (written > 0)
        nalvor::ui::showInformation(
            QStringLiteral("Your flight records have been exported to Excel file: %1. Please "
                           "note that flight hours are in Minutes format.")
                .arg(QDir::toNativeSeparators(path)));
}

bool TFormMain::CheckForPalmRecs()
{
    // The sync file is looked for in the data folder. An empty path or a file that is not found
    // gives a warning and false.
    HandheldPath = DataPath;
    const QString file = nalvor::db::Database::findTableFile(HandheldPath, nalvor::kHandheldSyncTable);
    if (HandheldPath.isEmpty() || file.isEmpty()) {
        nalvor::ui::showWarning(
            QStringLiteral(
                "Your %1 synchronisation file PLogbook1.nx1 cannot be found in your Nalvor Pro data and "
                "configuration folder %2. Please download (Save) the current %1 installation file and "
                "re-install the %1 application.")
                .arg(HandheldName, QDir::toNativeSeparators(DataPath)));
        return false;
    }
    // The companion's file comes from outside: it is read on a connection of its own.
    nalvor::db::Database handheld;
    // The file is opened read-only, since this only counts its rows.
    handheld.open(HandheldPath, {nalvor::kHandheldSyncTable}, nalvor::db::Access::ReadOnly);
    // True only when the sync table holds at least one row.
    return handheld
               .scalar(QStringLiteral("SELECT count(*) FROM ") +
                       nalvor::db::quoteName(nalvor::kHandheldSyncTable))
               .toInt() > 0;
}

void TFormMain::FormShow(QObject* sender)
{
    // Returns at once when no handheld kind is set; the menu item is hidden then too.
    if (!HandheldEnabled)
        return;
    // The sender is MPalmRecs when called from the menu, and the window itself when called from
    // showEvent.
    const bool fromMenu = sender == MPalmRecs;
    const bool found = CheckForPalmRecs();
    // From the menu, an empty table gives a notice. At start-up, an empty table is silent.
    if (fromMenu && !found) {
        nalvor::ui::showInformation(
            QStringLiteral("There are no records in your PC's %1 Flight Records Database.")
                .arg(HandheldName));
        return;
    }
    // At start-up the user is asked before reviewing; from the menu, review starts straight away.
    if (found && !fromMenu &&
        !nalvor::ui::askYesNo(
            QStringLiteral("There are records in your PC's %1 Flight Records Database. Would you "
                           "like to view them now?")
                .arg(HandheldName)))
        return;
    if (found)
        Commands.handheldReview();
}

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The check runs only on the first show, not when the window is restored or shown again.
    if (m_shown)
        return;
    m_shown = true;
    // After the window is on the screen, so the question has the window behind it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            try {
                FormShow(this);
            } catch (const std::exception& e) {
                // The queued call runs outside any caller's try block, so its exceptions are
                // handled here.
                ExceptionHandler(this, e);
            }
        },
        Qt::QueuedConnection);
}

// ---- exit -----------------------------------------------------------------------------------------

void TFormMain::closeEvent(QCloseEvent* event)
{
    // Guards against running the shutdown work twice if close is requested again.
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    // Always accepted, so the window never refuses to close.
    event->accept();
}

void TFormMain::warnOfExpiries()
{
    // Filled from every field of the pilot table's current record after opening.
    nalvor::PilotRecord record;
    {
        TableLoan pilot = borrowTable1();
        pilot->open();
        // With no pilot record, no warnings are shown.
        if (pilot->isEmpty())
            return;
        for (int i = 0; i < pilot->fieldCount(); ++i)
            record.push_back(pilot->value(i));
    }
    const QStringList warnings =
        nalvor::expiryWarnings(record, IniFile, QDate::currentDate(), ExpiryWarnDays,
                               [](const QDate& d) { return Formats().formatDate(d); });
    for (const QString& warning : warnings)
        nalvor::ui::showWarning(warning, this);
}

void TFormMain::remindOfBackup()
{
    nalvor::Settings settings = UserSettings();
    // Only the first 10 characters of the stored text are used.
    const QString text = settings.readText(QStringLiteral("BackupDate"), QString()).trimmed().left(10);
    const QDate today = QDate::currentDate();
    // With no entry, today is stored only if data changed this run; otherwise nothing is stored.
    if (text.isEmpty()) {
        if (DataChanged)
            settings.setBackupDate(today);
        return;
    }
    const QDate last = settings.backupDate();
    if (!last.isValid()) {
        // An unreadable date is replaced by today minus 15 days, and no prompt is shown this time.
        settings.setBackupDate(today.addDays(-15));
        return;
    }
    if (nalvor::backupReminderDue(last, today) &&
        nalvor::ui::askYesNo(QStringLiteral(
            "Nalvor's database has not been backed up recently. Do you wish to back it up now?"))) {
        try {
            Commands.backup(Backup1);
        } catch (const std::exception& e) {
            // A failed backup sets the date back to today minus 15 days before the error is shown.
            settings.setBackupDate(today.addDays(-15));
            ExceptionHandler(this, e);
        }
    }
}

// Runs the shutdown steps in a fixed order: expiry warnings, hiding the window, the tables, the
// backup reminder, the internal backup, and the version stamp.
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
    // Warnings come while the window is still visible, so their boxes have it as parent.
    step([this] {
        if (UserSettings().expiryWarnings())
            warnOfExpiries();
    });
    // Hidden before the table and backup steps, so any later prompts appear without the main menu
    // behind them.
    hide();
    step([] { OpenFlightTables(false); });
    step([this] { remindOfBackup(); });
    step([this] {
        // The internal backup runs only when data changed during this run.
        if (DataChanged)
            Commands.internalBackupRestore(true);
    });
    // Stores this build's version, which FormCreate compares on the next start.
    step([] { UserSettings().setProdVer(QStringLiteral(NALVOR_VERSION)); });
}
