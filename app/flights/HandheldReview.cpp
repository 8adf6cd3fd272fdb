// SPDX-License-Identifier: GPL-3.0-or-later
// The handheld review: the conversion at creation, the record and table pages on the staged
// records, and the append to the flight records.
#include "HandheldReview.h"

#include "Catalogue.h"
#include "FlightEditor.h"
#include "FlightLookups.h"
#include "FlightRecord.h"
#include "Formats.h"
#include "HandheldImport.h"
#include "aircraft/AircraftEditor.h"
#include "core/Error.h"
#include "db/DatasetModel.h"
#include "forms/DataModule.h"
#include "forms/EditControls.h"
#include "forms/FormErrors.h"
#include "forms/HelpContexts.h"
#include "forms/RecordEditorParts.h"
#include "forms/SaveQuestions.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "printing/SelectionDialog.h"
#include "tools/Calculator.h"
#include "ui/BusyCursor.h"
#include "ui/DateEdit.h"
#include "ui/EditMask.h"
#include "ui/FieldBinder.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <tuple>

using nalvor::Minutes;
using nalvor::db::Dataset;
using namespace nalvor::recordParts;

// The one review window, registered through setInstance in the constructor.
TPFormFlRec* PFormFlRec = nullptr;
// This is the result of the conversion at creation, and it is handed to appendStagedRecords. When
// it is false after an append, the pilot is warned that the synchronisation file was left as it
// is.
bool HandheldConversionOK = false;
// This is the window title restored when a find is cleared and when the page changes without a
// find.
QString HandheldCaption;
// The record mode that RecordEditor is given. Value 2 marks an amendment, which BeforePost
// confirms and AfterPost and AfterCancel report. A post, a delete and a cancel each set it back to
// 0.
quint8 HandheldRecordMode = 0;

namespace {

// This turns a stored duration into Minutes for the cost and night checks in nxTable1FieldChange.
Minutes minutesOf(const Dataset& ds, const QString& field)
{
    return Minutes::fromStored(ds.value(field).toDouble());
}

} // namespace

TPFormFlRec::TPFormFlRec(QWidget* parent)
    : RecordEditor(parent, QStringLiteral("PFormFlRec"), nalvor::help::HandheldRecords, HandheldRecordMode)
{
    // The staged table is declared with the flight editor's calculated fields, so the grid columns
    // and the capacity edits find the same fields.
    nxTable1 = addTable("nxTable1", nalvor::kHandheldStagingTable, QStringLiteral("Date"));
    nalvor::FlightCalcFields::declare(*nxTable1);
    nxTable2 = addTable("nxTable2", QStringLiteral("Logbook2"), QStringLiteral("REGIST"));
    // Simulators are kept out of the registration list and out of every findKey on it. A NULL
    // category does not satisfy <>, so the IS NULL term keeps aircraft that have no category.
    nxTable2->setFilter(QStringLiteral("\"CAT\" <> 'SIM' OR \"CAT\" IS NULL"));
    nxTable2->setFiltered(true);
    // No index is named yet; fillPlaceLists picks one from the lookup setting before it opens this
    // table.
    nxTable4 = addTable("nxTable4", QStringLiteral("logbook8"), QString());
    // The three used-values queries stay closed until fillPlaceLists reads them.
    nxQuery2 = nalvor::newUsedValuesQuery(this, "nxQuery2", QStringLiteral("FROM"));
    nxQuery3 = nalvor::newUsedValuesQuery(this, "nxQuery3", QStringLiteral("TO"));
    nxQuery4 = nalvor::newUsedValuesQuery(this, "nxQuery4", QStringLiteral("CAPT"));
    // The order matters. buildView needs nxTable1 for its binder, and FormCreate fills and opens
    // what buildView made.
    setRecordTable(nxTable1);
    buildView();
    setInstance(PFormFlRec);
    FormCreate();
}

TPFormFlRec::~TPFormFlRec() = default;

void TPFormFlRec::buildView()
{
    // The binder exists before the pages are built, because buildRecordPage binds every edit
    // through it.
    Binder = new nalvor::ui::FieldBinder(nxTable1, this);
    setRecordBinder(Binder);
    auto* layout = new QVBoxLayout(this);
    auto* menus = new QMenuBar(this);
    layout->setMenuBar(menus);

    auto* toolbar = new QHBoxLayout;
    auto button = [this, toolbar](const char* name, const QString& caption, const QString& hint) {
        return AddToolButton(this, toolbar, name, caption, hint);
    };
    lc = button("lc", QStringLiteral("Find"), QStringLiteral("Find records"));
    connect(lc, &QPushButton::clicked, this, [this] { runRecordCommand([this] { lcClick(); }); });
    QPushButton* ac = button("ac", QStringLiteral("Aircraft"), QStringLiteral("Aircraft records"));
    connect(ac, &QPushButton::clicked, this, [this] { runRecordCommand([this] { acClick(); }); });
    if (FormMain && FormMain->Calculator1) {
        QPushButton* calculator =
            button("CalcBtn", QStringLiteral("Calculator"), FormMain->Calculator1->toolTip());
        // The button triggers the main window's own calculator action, so the calculator is shared
        // with the other windows.
        connect(calculator, &QPushButton::clicked, FormMain->Calculator1, &QAction::trigger);
    }
    BtnPalm = button("BtnPalm", QStringLiteral("Add"),
                     QStringLiteral("Add Palm Records to Flight Records Database"));
    connect(BtnPalm, &QPushButton::clicked, this, [this] { runRecordCommand([this] { BtnPalmClick(); }); });
    const auto navigator = addNavigator(this, toolbar);
    navigator[NavInsert]->hide(); // staged records come only from the conversion
    QPushButton* help = button("HelpBtn", QStringLiteral("Help"), QStringLiteral("Help"));
    connect(help, &QPushButton::clicked, this, [this] { showHelp(); });
    QPushButton* cl = button("cl", QStringLiteral("Close"), QStringLiteral("Close"));
    connect(cl, &QPushButton::clicked, this, &QDialog::close);
    // The record count shown beside the buttons, written by setCountLabel and by BtnPalmClick.
    Label30 = new QLabel(this);
    Label30->setObjectName(QStringLiteral("Label30"));
    toolbar->addWidget(Label30);
    toolbar->addStretch();
    layout->addLayout(toolbar);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // PageControl1Change switches this help context between the record and table pages.
    PageControl1->setProperty("helpContext", nalvor::help::FlightRecords);
    PageControl1->addTab(buildRecordPage(), QStringLiteral("Palm Flight &Records"));
    PageControl1->addTab(buildTablePage(), QStringLiteral("Palm Flight Records &Table"));
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int page) { runRecordCommand([this, page] { PageControl1Change(page); }); });
    layout->addWidget(PageControl1);
    buildMenus(menus);
}

void TPFormFlRec::buildMenus(QMenuBar* menus)
{
    QMenu* file = menus->addMenu(QStringLiteral("&File"));
    // No report prints staged records: the item is there, as the editors have it, but does nothing.
    addRecordAction(file, "Print1", QStringLiteral("&Print"), [] {})->setEnabled(false);
    addRecordAction(file, "AircraftRecords1", QStringLiteral("&Aircraft Records"), [this] { acClick(); });
    if (FormMain && FormMain->Calculator1)
        file->addAction(FormMain->Calculator1);
    addRecordAction(file, "Close1", QStringLiteral("&Close"), [this] { close(); });
    QMenu* flights = menus->addMenu(QStringLiteral("F&lights"));
    // Post and Cancel start disabled; DataSource1StateChange enables them only while a record is
    // being edited.
    const RecordMenu commands = addRecordMenu(flights, {});
    ActionDelete = commands.remove;
    ActionPost = commands.post;
    ActionCancel = commands.cancel;
    ActionPost->setEnabled(false);
    ActionCancel->setEnabled(false);
    flights->addSeparator();
    MFind = addRecordAction(flights, "MFind", QStringLiteral("F&ind Records"), [this] { lcClick(); });
    MAllRecords = addRecordAction(flights, "MAllRecords", QStringLiteral("&All Records"), [] {});
    MAllRecords->setEnabled(false);
    // Each page action starts disabled and is enabled only on the other page, which
    // PageControl1Change sets on every change.
    MPalmRecords = addRecordAction(flights, "MPalmRecords", QStringLiteral("Palm Flight &Records"),
                                   [this] { PageControl1->setCurrentIndex(0); });
    MPalmRecords->setEnabled(false);
    MPalmTable = addRecordAction(flights, "MPalmTable", QStringLiteral("Palm Flight &Table"),
                                 [this] { PageControl1->setCurrentIndex(1); });
    MAddPalm =
        addRecordAction(flights, "MAddPalm", QStringLiteral("Add Pal&m Records"), [this] { BtnPalmClick(); });
    QMenu* help = menus->addMenu(QStringLiteral("&Help"));
    addRecordAction(help, "MHelp", QStringLiteral("&Help"), [this] { showHelp(); });
}

void TPFormFlRec::showHelp()
{
    if (FormMain)
        FormMain->ShowHelpOf(this);
}

QWidget* TPFormFlRec::buildRecordPage()
{
    auto* page = new QWidget(this);
    auto* outer = new QVBoxLayout(page);

    auto* details = new QGroupBox(QStringLiteral("Flight Details"), page);
    auto* grid = new QGridLayout(details);
    // The object names are the ones findChild looks up, such as "DBEdit21" for the first approach
    // count.
    auto* date = new nalvor::ui::DateEdit(details);
    date->setObjectName(QStringLiteral("wwDBDateTimePicker1"));
    wwDBLookupCombo2 = lookupCombo(details, QStringLiteral("wwDBLookupCombo2"));
    wwDBLookupCombo3 = lookupCombo(details, QStringLiteral("wwDBLookupCombo3"));
    wwDBLookupCombo1 = lookupCombo(details, QStringLiteral("wwDBLookupCombo1"));
    wwDBLookupCombo5 = lookupCombo(details, QStringLiteral("wwDBLookupCombo5"));
    QLineEdit* dep = smallEdit(details, QStringLiteral("DBEdit5"), 60);
    QLineEdit* arr = smallEdit(details, QStringLiteral("DBEdit6"), 60);
    auto* type = new QLineEdit(details);
    type->setObjectName(QStringLiteral("DBEdit7"));
    auto* operation = new QComboBox(details);
    operation->setObjectName(QStringLiteral("wwDBComboBox2"));
    // S_CREW holds a bool: true for single-pilot, false for multi-pilot, as each item's data.
    operation->addItem(QStringLiteral("Single-pilot"), true);
    operation->addItem(QStringLiteral("Multi-pilot"), false);
    auto* remarks = new QLineEdit(details);
    remarks->setObjectName(QStringLiteral("DBEdit8"));
    QLineEdit* cost = smallEdit(details, QStringLiteral("DBEdit10"), 90);
    layOutFlightDetails(grid, {date, operation, wwDBLookupCombo2, dep, wwDBLookupCombo3, arr,
                               wwDBLookupCombo1, type, wwDBLookupCombo5, cost, remarks});
    outer->addWidget(details);

    Binder->bind(date, QStringLiteral("DATE"));
    Binder->bind(wwDBLookupCombo2, QStringLiteral("FROM"), true);
    Binder->bind(wwDBLookupCombo3, QStringLiteral("TO"), true);
    Binder->bind(wwDBLookupCombo1, QStringLiteral("REGIST"), true);
    Binder->bind(wwDBLookupCombo5, QStringLiteral("CAPT"), true);
    for (const auto& [edit, field] : {std::pair{dep, "DEP"}, std::pair{arr, "ARR"}}) {
        // Both clock edits take the same mask. A change to either reaches nxTable1FieldChange,
        // which recomputes the flight duration once both times parse.
        edit->setInputMask(nalvor::ui::qtInputMask(u"!00:00;1;_"));
        Binder->bind(edit, QString::fromLatin1(field), clockTimeFormat(edit));
    }
    Binder->bind(type, QStringLiteral("TYPE"));
    // TYPE follows the registration: nxTable1FieldChange copies it from the aircraft record, so it
    // is not typed here.
    Binder->setReadOnly(type);
    Binder->bind(operation, QStringLiteral("S_CREW"));
    Binder->bind(remarks, QStringLiteral("REMARKS"));
    Binder->bind(cost, QStringLiteral("COST"), costFormat());

    auto* lower = new QHBoxLayout;
    auto* hours = new QGroupBox(QStringLiteral("Flight Hours"), page);
    auto* hoursGrid = new QGridLayout(hours);
    addCapacityEdits(hoursGrid, hours, *Binder, *nxTable1, QString(), 70, GridPage);
    addDurationTotals(hoursGrid, hours, *Binder, *nxTable1, QString(), 70, 5, GridPage);
    hoursGrid->addWidget(new QLabel(QStringLiteral("IFR"), hours), 6, 0);
    // The IFR edit is named "Ain", the name SetTimeFormat looks for when it sets the duration
    // masks.
    QLineEdit* ifr = smallEdit(hours, QStringLiteral("Ain"), 70);
    hoursGrid->addWidget(ifr, 6, 1);
    Binder->bind(ifr, QStringLiteral("INST"),
                 durationFieldFormat(*nxTable1, QStringLiteral("INST"), ifr, GridPage));
    hoursGrid->addWidget(new QLabel(QStringLiteral("Instr. App. (Y/N)"), hours), 7, 0);
    DBEdit9 = smallEdit(hours, QStringLiteral("DBEdit9"), 40);
    // One character, so the field takes just Y or N.
    DBEdit9->setMaxLength(1);
    hoursGrid->addWidget(DBEdit9, 7, 1);
    Binder->bind(DBEdit9, QStringLiteral("I_A"));
    // Only typing fires textEdited; a value the binder displays does not. Typing Y opens the
    // approaches box and takes a snapshot of the counts as they stand, which approachesExit hands
    // to writeApproachCounts when the box is left.
    connect(DBEdit9, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.compare(QLatin1String("Y"), Qt::CaseInsensitive) != 0)
            return;
        AppBox->show();
        m_writtenCounts = approachCountsOf(*nxTable1);
        m_approachesChanged = false;
        if (auto* first = findChild<QLineEdit*>(QStringLiteral("DBEdit21")))
            first->setFocus();
    });
    lower->addWidget(hours);

    QGroupBox* misc = miscDataGroup(page, *Binder, GridPage);
    lower->addWidget(misc);
    AppBox = approachesGroup(page, *Binder, 2);
    auto* leave = new QPushButton(QStringLiteral("OK"), AppBox);
    leave->setObjectName(QStringLiteral("AppBoxOK"));
    AppBox->layout()->addWidget(leave);
    // Leaving the box through OK writes the counts in the same way BeforePost does when the box is
    // still open.
    connect(leave, &QPushButton::clicked, this, [this] { runRecordCommand([this] { approachesExit(); }); });
    lower->addWidget(AppBox);
    lower->addStretch();
    outer->addLayout(lower);
    outer->addStretch();
    return page;
}

QWidget* TPFormFlRec::buildTablePage()
{
    auto* page = new QWidget(this);
    // The model belongs to the page and shows the staged table through the flight editor's column
    // list.
    auto* model = new nalvor::db::DatasetModel(nxTable1, page);
    // The handheld's own titles over the flight editor's columns.
    static const QHash<QString, QString> titles{
        {QStringLiteral("CAPT"), QStringLiteral("Name PIC")},
        {QStringLiteral("MULTI"), QStringLiteral("Multi-\nPilot\nTime")},
        {QStringLiteral("TOTAL"), QStringLiteral("Total Time\nof\nFlight")},
        {QStringLiteral("P2"), QStringLiteral("Co-Pilot")},
        {QStringLiteral("I_A"), QStringLiteral("Inst\nApp")},
        {QStringLiteral("REMARKS"), QStringLiteral("Remarks\nand Endorsements")},
    };
    auto columns =
        nalvor::recordParts::flightTableColumns(GridPage, nalvor::recordParts::NullApproachFlag::No);
    // A field not in the table above keeps the flight editor's title, because value falls back to
    // column.title.
    for (auto& column : columns)
        column.title = titles.value(column.field, column.title);
    model->setColumns(std::move(columns));
    wwDBGrid1 = addRecordGrid(page, model);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(wwDBGrid1);
    return page;
}

void TPFormFlRec::FormCreate()
{
    // The caption joins the data title and the device name. The same suffix goes to
    // restoreRecordForm.
    HandheldCaption = DataTitle + QStringLiteral(" ") + HandheldName + QStringLiteral(" Flight Records");
    restoreRecordForm(HandheldCaption,
                      QStringLiteral(" ") + HandheldName + QStringLiteral(" Flight Records"));
    setWindowTitle(HandheldCaption);
    m_findActive = false;
    // The conversion runs before any table is opened here, so nxTable1 opens on what is now
    // staged. Its result is kept for the append.
    HandheldConversionOK = AddPalmFields();
    // The staged records are shown once they are all written, in lists filled first.
    nxTable2->open();
    // The registration combo lists the filtered aircraft table, so simulators are not offered.
    fillLookupList(wwDBLookupCombo1, *nxTable2);
    // A list that cannot be read is reported; the staged records are reviewed all the same.
    nalvor::ui::runGuarded(this, [this] { fillPlaceLists(); });
    nxTable1->open();
    setCountLabel();
    // Devices above kind 1 get their own name in the tabs, menus and hint. Kind 2 is called Pocket
    // PC and every kind above it Win CE; kind 0 or 1 keeps the Palm texts set in buildView.
    if (HandheldKind > 1) {
        PageControl1->setTabText(0, HandheldName + QStringLiteral(" Flight &Records"));
        PageControl1->setTabText(1, HandheldName + QStringLiteral(" Flight Records &Table"));
        MPalmTable->setText(HandheldName + QStringLiteral(" Flight &Table"));
        BtnPalm->setToolTip(QStringLiteral("Add ") + HandheldName +
                            QStringLiteral(" Records to Flight Records Database"));
        const QString device = HandheldKind == 2 ? QStringLiteral("Pocket PC") : QStringLiteral("Win CE");
        MAddPalm->setText(QStringLiteral("Add ") + device + QStringLiteral(" Records"));
        MPalmRecords->setText(device + QStringLiteral(" Flight &Records"));
    }
    // The approaches box stays hidden until Y is typed in the approach edit.
    AppBox->hide();
    // This sets the duration masks and redisplays the record in them.
    SetTimeFormat();
}

// The departure, arrival and pilot-in-command lists are the flight record editor's.
void TPFormFlRec::fillPlaceLists()
{
    // With a setting above 0, the airport table is indexed on the key field, for example ICAO for
    // setting 2, before it opens. With setting 0 it stays closed and the list is not used.
    const QStringList airports = airportLookupFieldsFor(FRLookup);
    if (FRLookup > 0) {
        nxTable4->setIndexName(airports[0]);
        nxTable4->open();
    }
    const std::tuple<QComboBox*, nalvor::db::Query*, const char*> lists[] = {
        {wwDBLookupCombo2, nxQuery2, "FROM"},
        {wwDBLookupCombo3, nxQuery3, "TO"},
        {wwDBLookupCombo5, nxQuery4, "CAPT"}};
    // With a setting above 0, FROM and TO list airports and CAPT reads its used values. With
    // setting 0, all three read used values.
    for (const auto& [combo, query, field] : lists) {
        if (nalvor::listsAirports(QString::fromLatin1(field), FRLookup)) {
            nalvor::fillAirportLookup(combo, *nxTable4, airports);
        } else {
            nalvor::readUsedValues(*query);
            nalvor::fillLookupKeepingText(combo, *query);
        }
    }
}

void TPFormFlRec::SetTimeFormat()
{
    // The capacity field names are also the names of their edits, so the copy plus "Ain" covers
    // every duration edit on the record page.
    QStringList edits = nalvor::CapacityFields;
    edits << QStringLiteral("Ain");
    for (const QString& name : edits) {
        if (auto* edit = findChild<QLineEdit*>(name))
            edit->setProperty("durationMask", durationEntryMask(2));
    }
    // Redisplay shows the current record again under the masks just set.
    Binder->redisplay();
}

// The companion's file is checked before anything is staged; a refused file leaves every table as
// it was.
bool TPFormFlRec::AddPalmFields()
{
    namespace handheld = nalvor::handheld;
    // The synchronisation file is looked up under the device's folder. A non-empty problem stops
    // the import before any hook can run.
    const QString path = nalvor::db::Database::findTableFile(HandheldPath, nalvor::kHandheldSyncTable);
    const handheld::SyncFile file = handheld::readSyncFile(path);
    if (!file.problem.isEmpty()) {
        nalvor::ui::showError(
            QStringLiteral("Your %1 synchronisation file cannot be imported: %2\n\nNothing has "
                           "been imported.")
                .arg(HandheldName, file.problem),
            this);
        return false;
    }
    handheld::ConversionHooks hooks;
    // Yes adds the registration, No corrects it, and Cancel or closing the dialog cancels.
    hooks.askNewRegistration = [this](const QString& question) {
        switch (nalvor::ui::messageDlg(question, nalvor::ui::MsgKind::Error,
                                       nalvor::ui::MsgButtons::YesNoCancel, this)) {
        case nalvor::ui::MsgResult::Yes:
            return handheld::ConversionHooks::NewRegistration::Add;
        case nalvor::ui::MsgResult::No:
            return handheld::ConversionHooks::NewRegistration::Correct;
        default:
            return handheld::ConversionHooks::NewRegistration::Cancel;
        }
    };
    // The registration is edited in place, and the dialog's result tells the conversion whether a
    // correction was given.
    hooks.correctRegistration = [this](QString& regist) {
        return nalvor::ui::inputText(QStringLiteral("Correct A/C Registration:"),
                                     QStringLiteral("Please enter the correct Registration:"), regist, this);
    };
    // The registration is not passed on; the pilot enters the aircraft in the editor.
    hooks.addAircraft = [this](const QString&) { openAircraftEditor(); };
    // The conversion's one question: whether to discard the staged records of an earlier import.
    // Kept, they are what the review shows.
    hooks.confirm = [this](const QString& q) {
        // The answer is kept for the return below: No keeps the earlier records, and the hook then
        // reports false.
        m_earlierKept = !nalvor::ui::askYesNo(q, this);
        return !m_earlierKept;
    };
    hooks.warn = [this](const QString& text) { nalvor::ui::showWarning(text, this); };
    hooks.inform = [this](const QString& text) { nalvor::ui::showInformation(text, this); };
    hooks.dateText = [](const QDate& d) { return nalvor::Formats().formatDate(d); };
    nalvor::ui::BusyCursor busy;
    // The busy cursor stays for the whole conversion and the check that follows it.
    const bool converted = handheld::AddPalmFields(FormDM->nxDatabase1, file, HandheldName, hooks);
    // Kept records empty the companion's table on the append only when they are every row it holds.
    return m_earlierKept ? handheld::stagedFrom(FormDM->nxDatabase1, file) : converted;
}

void TPFormFlRec::setCountLabel()
{
    // The count is the number of rows nxTable1 reports now.
    Label30->setText(QStringLiteral("%1 %2 Records").arg(nxTable1->recordCount()).arg(HandheldName));
}

// The aircraft editor opens as from the main window: the pilot adds any aircraft there, and
// nothing goes back into a staged record (handing a new aircraft back is for the flight editor).
void TPFormFlRec::openAircraftEditor()
{
    // Without the main window, the aircraft editor runs on its own, given false.
    if (FormMain)
        FormMain->ButtonADClick(nalvor::AircraftEditorCaller::HandheldReview);
    else
        nalvor::ExecAircraftEditor(false);
}

void TPFormFlRec::acClick()
{
    openAircraftEditor();
    // The aircraft table is read afresh and the registration list refilled, so an aircraft just
    // added can be picked.
    nxTable2->refresh();
    fillLookupList(wwDBLookupCombo1, *nxTable2);
}

void TPFormFlRec::lcClick()
{
    // Find works as a toggle. The first click sets up the selection dialog for staged records and
    // swaps the two menu items before the dialog runs. Without a dialog, or when it is not
    // accepted, the swap is undone. After an accept the find stays active, so the next click
    // clears it.
    if (!m_findActive) {
        TFormSel::Caller(scFindHandheldRecords);
        MFind->setEnabled(false);
        MAllRecords->setEnabled(true);
        m_findActive = true;
        if (!FormSel || nalvor::ui::execModal(*FormSel) != QDialog::Accepted)
            m_findActive = false;
        if (!m_findActive) {
            MFind->setEnabled(true);
            MAllRecords->setEnabled(false);
        }
        return;
    }
    // Clearing a find drops both the range and the filter. It then restores the count, the hint,
    // the criteria, the menus and the title.
    nxTable1->cancelRange();
    nxTable1->setFilter({});
    nxTable1->setFiltered(false);
    setCountLabel();
    lc->setToolTip(QStringLiteral("Find ") + HandheldName + QStringLiteral(" Records"));
    SelectionCriteria.clear();
    m_findActive = false;
    MFind->setEnabled(true);
    MAllRecords->setEnabled(false);
    setWindowTitle(HandheldCaption);
}

void TPFormFlRec::PageControl1Change(int page)
{
    // Leaving a page during an add or an amendment first asks whether to save the record.
    if (HandheldRecordMode != 0)
        ConfirmSaveRecord(HandheldRecordMode, *nxTable1);
    // Index 1 is the table page. GridPage also makes BeforePost skip its checks and AfterPost skip
    // the amendment notice, and Delete is offered only on the record page.
    GridPage = page == 1;
    MPalmRecords->setEnabled(GridPage);
    MPalmTable->setEnabled(!GridPage);
    ActionDelete->setEnabled(!GridPage);
    PageControl1->setProperty("helpContext",
                              GridPage ? nalvor::help::FlightTable : nalvor::help::FlightRecords);
    // While a find is active the title is left as it stands.
    if (!m_findActive)
        setWindowTitle(HandheldCaption);
    setCountLabel();
    // The masks are set again for the page now shown.
    SetTimeFormat();
}

// Unlike the flight editor's handler, this one has no guard for defaults, because staged records
// are never inserted here.
void TPFormFlRec::nxTable1FieldChange(Dataset& ds, const QString& field)
{
    const QString name = field.toUpper();
    if (name == QLatin1String("DATE"))
        m_dateChanged = true;
    // The duration changes only when both times parse. Otherwise the last one stays until the
    // record returns to Browse.
    if (name == QLatin1String("DEP") || name == QLatin1String("ARR")) {
        const auto from = nalvor::parseClockTime(ds.value(QStringLiteral("DEP")).toString());
        const auto to = nalvor::parseClockTime(ds.value(QStringLiteral("ARR")).toString());
        if (from && to)
            m_calcDuration = nalvor::flightDuration(*from, *to);
    }
    if (nalvor::ApproachNames.contains(name))
        m_approachesChanged = true;
    // A capacity field is checked against the totals first, and a refusal leaves DDUR and NDUR as
    // they were.
    if (nalvor::CapacityFields.contains(name)) {
        const nalvor::CapacityMinutes capacities = nalvor::capacitiesOf(ds);
        if (const auto message = nalvor::checkCapacityTotals(capacities))
            throw EMessage(*message);
        ds.setValue(QStringLiteral("DDUR"), double(capacities.ddur().count()));
        ds.setValue(QStringLiteral("NDUR"), double(capacities.ndur().count()));
    } else if (name == QLatin1String("DDUR") || name == QLatin1String("NDUR")) {
        // A night duration of zero also clears the night take-offs and landings.
        if (name == QLatin1String("NDUR") && minutesOf(ds, name).count() == 0) {
            ds.setValue(QStringLiteral("NTO"), 0);
            ds.setValue(QStringLiteral("NLDG"), 0);
        }
        // The hourly cost is that of the record's own aircraft, not of the one last looked at.
        const QString regist = ds.value(QStringLiteral("REGIST")).toString();
        if (!regist.isEmpty() && nxTable2->findKey({regist})) {
            // The cost follows the two durations. For example, DDUR 90 and NDUR 30 give 120
            // minutes, priced at field 6 of the record's aircraft. When flightCost gives no value,
            // COST keeps what it had.
            const Minutes flown =
                minutesOf(ds, QStringLiteral("DDUR")) + minutesOf(ds, QStringLiteral("NDUR"));
            if (const auto cost = nalvor::flightCost(flown, nxTable2->field(6).asFloat()))
                ds.setValue(QStringLiteral("COST"), *cost);
        }
    } else if (name == QLatin1String("REGIST") && nxTable2->findKey({ds.value(QStringLiteral("REGIST"))})) {
        // The aircraft record is read by position: 1 is the type, 2 the category.
        ds.setValue(QStringLiteral("TYPE"), nxTable2->field(1).value());
        ds.setValue(QStringLiteral("CAT"), nxTable2->field(2).value());
    }
}

// A registration that is not among the aircraft may be added in the aircraft editor; the record is
// not given it either way, and the pilot enters it again.
void TPFormFlRec::nxTable1FieldValidate(Dataset&, const QString& field, const QVariant& value)
{
    const QString regist = value.toString();
    // An aircraft in category SIM is filtered out of nxTable2, so its registration counts as not
    // found here.
    if (field.compare(QLatin1String("REGIST"), Qt::CaseInsensitive) != 0 || regist.isEmpty() ||
        nxTable2->findKey({regist}))
        return;
    if (nalvor::ui::askYesNo(
            QStringLiteral("A/C %1 is not in your Aircraft Records Table. Would you like to enter it now?")
                .arg(regist),
            this))
        acClick();
    wwDBLookupCombo1->setFocus();
    throw nalvor::ui::SilentAbort();
}

void TPFormFlRec::nxTable1CalcFields(Dataset& ds)
{
    m_calc.calculate(ds);
}

void TPFormFlRec::nxTable1BeforePost(Dataset& ds)
{
    // The amendment is confirmed and any open approaches box is written before the checks. On the
    // table page only these two steps run.
    if (HandheldRecordMode == 2)
        ConfirmAmendment(ds);
    if (AppBox->isVisible())
        approachesExit();
    if (GridPage)
        return;
    // The entry is filled field by field with the same fields the flight editor checks.
    nalvor::FlightEntry entry;
    entry.date = ds.value(QStringLiteral("DATE")).toDate();
    entry.regist = ds.value(QStringLiteral("REGIST")).toString();
    entry.type = ds.value(QStringLiteral("TYPE")).toString();
    entry.capt = ds.value(QStringLiteral("CAPT")).toString();
    entry.from = ds.value(QStringLiteral("FROM")).toString();
    entry.to = ds.value(QStringLiteral("TO")).toString();
    entry.cat = ds.value(QStringLiteral("CAT")).toString();
    entry.capacities = nalvor::capacitiesOf(ds);
    if (const auto message = nalvor::checkRequiredFlightFields(entry))
        throw EMessage(*message);
    // Empty times are refused here rather than filled in with 00:00.
    const QString dep = ds.value(QStringLiteral("DEP")).toString();
    const QString arr = ds.value(QStringLiteral("ARR")).toString();
    if (dep.trimmed().isEmpty())
        throw EMessage(QStringLiteral("Please enter the Departure time."));
    if (arr.trimmed().isEmpty())
        throw EMessage(QStringLiteral("Please enter the Arrival time."));
    // Anything but Yes, including closing the dialog, aborts the post.
    if (nalvor::noHoursEntered(entry.capacities) &&
        nalvor::ui::messageDlg(nalvor::kNoHoursQuestion, nalvor::ui::MsgKind::Warning,
                               nalvor::ui::MsgButtons::YesNo, this) != nalvor::ui::MsgResult::Yes)
        throw nalvor::ui::SilentAbort();
    // Only times typed in this edit are held against the durations, as in the flight editor.
    const Minutes computed = nalvor::durationAsShown(m_calcDuration, durationForm());
    if (nalvor::durationMismatch(computed, entry.capacities) &&
        nalvor::ui::messageDlg(nalvor::kDurationMismatchQuestion, nalvor::ui::MsgKind::Warning,
                               nalvor::ui::MsgButtons::YesNo, this) != nalvor::ui::MsgResult::Yes)
        throw nalvor::ui::SilentAbort();
    if (const auto message = nalvor::checkPilotInCommand(entry))
        throw EMessage(*message);
}

void TPFormFlRec::nxTable1AfterPost(Dataset&)
{
    // The amendment notice shows only on the record page.
    if (HandheldRecordMode == 2 && !GridPage)
        nalvor::ui::showInformation(QStringLiteral("Flight details amended."), this);
    // Every post ends the mode and refreshes the count.
    HandheldRecordMode = 0;
    setCountLabel();
    DataChanged = true;
}

void TPFormFlRec::nxTable1BeforeDelete(Dataset&)
{
    // Declining tells the pilot and aborts, so the record stays.
    if (!nalvor::ui::askYesNo(QStringLiteral("Delete the current %1 record?").arg(HandheldName), this)) {
        nalvor::ui::showInformation(QStringLiteral("Delete Cancelled."), this);
        throw nalvor::ui::SilentAbort();
    }
}

void TPFormFlRec::nxTable1AfterDelete(Dataset&)
{
    // A deletion leaves any add or amendment in progress.
    HandheldRecordMode = 0;
    nalvor::ui::showInformation(HandheldName + QStringLiteral(" Record deleted."), this);
    setCountLabel();
}

void TPFormFlRec::nxTable1AfterCancel(Dataset&)
{
    if (HandheldRecordMode == 2)
        nalvor::ui::showInformation(QStringLiteral("Amendments cancelled."), this);
    HandheldRecordMode = 0;
}

void TPFormFlRec::DataSource1StateChange()
{
    // Post and Cancel are enabled only in Edit, because the insert button is hidden. Returning to
    // Browse clears the duration, so the next edit's mismatch check uses only the times typed
    // during it.
    const bool editing = nxTable1->state() == Dataset::State::Edit;
    ActionPost->setEnabled(editing);
    ActionCancel->setEnabled(editing);
    if (nxTable1->state() == Dataset::State::Browse)
        m_calcDuration = Minutes();
}

void TPFormFlRec::approachesExit()
{
    // The pending edit is committed before the counts are read, so a count typed just before OK is
    // counted. The snapshot then takes what was written, so a later pass starts from there.
    AppBox->hide();
    Binder->commitPending();
    if (nxTable1->state() == Dataset::State::Edit) {
        const nalvor::ApproachCounts counts = approachCountsOf(*nxTable1);
        writeApproachCounts(*nxTable1, m_writtenCounts, counts, m_approachesChanged);
        m_writtenCounts = counts;
    }
    m_approachesChanged = false;
}

// Staged records left behind keep their corrections until the next import asks about them.
void TPFormFlRec::FormClose()
{
    // The logbook's first date is recomputed once on closing, if any date changed, rather than
    // after each post.
    if (m_dateChanged) {
        UpdateFirstDate();
        m_dateChanged = false;
    }
    // An active find is cleared, so its filter and menu states go with it.
    if (m_findActive)
        lcClick();
    // The calculator is closed when the review closes.
    if (FormCalc)
        FormCalc->close();
    // The warning tells how many records are left staged.
    if (const int left = nxTable1->recordCount(); left > 0)
        nalvor::ui::showWarning(QStringLiteral("%1 %2 records have not been added to your Flight Records "
                                               "Database. They stay staged, with your corrections, until the "
                                               "next %2 import.")
                                    .arg(left)
                                    .arg(HandheldName),
                                this);
}

void TPFormFlRec::BtnPalmClick()
{
    if (!nalvor::ui::askYesNo(
            QStringLiteral("Are you sure you want to add these %1 Flight Records to your Flight "
                           "Records Database?")
                .arg(HandheldName),
            this))
        return;
    nalvor::ui::BusyCursor busy;
    // The flight editor's tables are closed for the append and reopened after it, with its count
    // updated.
    const bool editorOpen = FormFlRec && FormFlRec->tablesInUse();
    if (editorOpen)
        OpenFlightTables(false);
    // Every staged record, whatever a find shows: the table is read afresh afterwards.
    nxTable1->close();
    // added stays -1 when the append throws, which skips the notice and the first-date update
    // below.
    int added = -1;
    try {
        added = nalvor::handheld::appendStagedRecords(FormDM->nxDatabase1, HandheldConversionOK);
    } catch (const std::exception& e) {
        // The pilot is told why, as the append put it: a link to remove, a file changed since.
        const auto* error = dynamic_cast<const nalvor::Error*>(&e);
        nalvor::ui::showError(HandheldName +
                                  QStringLiteral(" Flight Records were not added to your Flight Records "
                                                 "Database due to an error.") +
                                  (error ? QStringLiteral("\n\n") + error->text() : QString()),
                              this);
    }
    // A find is cleared before the table reopens, so all remaining staged records show.
    if (m_findActive)
        lcClick();
    nxTable1->open();
    if (added >= 0) {
        DataChanged = true;
        // The appended flights may start the logbook earlier than every flight before them.
        UpdateFirstDate();
        nalvor::ui::showInformation(QStringLiteral("%1 %2 Records added to your Flight Records Database.")
                                        .arg(added)
                                        .arg(HandheldName),
                                    this);
        // With a false conversion result, the append left the synchronisation file as it was.
        if (!HandheldConversionOK)
            nalvor::ui::showWarning(
                QStringLiteral("Your %1 synchronisation file no longer holds just the flights these records "
                               "were staged from, so it has been left as it is. Check its flights against "
                               "your Flight Records before you add them again.")
                    .arg(HandheldName),
                this);
    }
    // This label reads "Flight Records", where setCountLabel writes "Records".
    Label30->setText(QStringLiteral("%1 %2 Flight Records").arg(nxTable1->recordCount()).arg(HandheldName));
    if (editorOpen) {
        OpenFlightTables(true);
        FormFlRec->Label30->setText(
            QStringLiteral("%1 Flight Records").arg(FormFlRec->nxTable1->recordCount()));
    }
}
