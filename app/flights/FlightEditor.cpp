// SPDX-License-Identifier: GPL-3.0-or-later
// The flight record editor: its tables and lookup lists, its pages, toolbar and menus. The record
// workflow is in LogflrecWorkflow.cpp, the pages in LogflrecRecordPage.cpp, LogflrecTable.cpp and
// LogflrecCumulative.cpp, the duration edits in LogflrecDurations.cpp, find and print in
// LogflrecFind.cpp.
#include "FlightEditor.h"

#include "Formats.h"
#include "core/ScopeGuard.h"
#include "forms/DataModule.h"
#include "forms/EditControls.h"
#include "forms/FormErrors.h"
#include "forms/HelpContexts.h"
#include "forms/RecordEditorParts.h"
#include "forms/SaveQuestions.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "printing/SelectionDialog.h"
#include "ui/FieldBinder.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using nalvor::db::Dataset;

TFormFlRec* FormFlRec = nullptr;

quint8 FlRecRecordMode = 0;
bool FlRecChanged = false;
bool FlRecDateChanged = false;
bool FlRecFindActive = false;
bool FlRecDefaultTime = false;
int FlRecRemarksMark = 0;
bool FlRecBatchUpdate = false;
int FlRecCalcDuration = 0;
int FlRecRemainingDuration = 0;
TPreviousFlight PreviousFlight;
bool FlRecApproachesChanged = false;
QString FlRecCaption;
QString CumRecCaption;
QStringList AirportLookupFields;

TFormFlRec::TFormFlRec(QWidget* parent, TableOpening opening)
    : RecordEditor(parent, QStringLiteral("FormFlRec"), nalvor::help::FlightRecords, FlRecRecordMode),
      m_tableOpening(opening)
{
    setWindowTitle(QStringLiteral("Flight Records"));
    createTables();
    setRecordTable(nxTable1);
    resize(760, 560);
    setInstance(FormFlRec);
    FormCreate();
}

void TFormFlRec::createTables()
{
    auto table = [this](const char* name, const QString& tableName, const QString& index) {
        return addTable(name, tableName, index);
    };
    nxTable1 = table("nxTable1", QStringLiteral("LOGBOOK1"), QStringLiteral("Date"));
    nalvor::FlightCalcFields::declare(*nxTable1);
    nxTable2 = table("nxTable2", QStringLiteral("Logbook2"), QStringLiteral("REGIST"));
    // Simulators are aircraft records too, but no flight is made in one.
    nxTable2->setFilter(QStringLiteral("\"CAT\" <> 'SIM' OR \"CAT\" IS NULL"));
    nxTable2->setFiltered(true);
    nxTable4 = table("nxTable4", QStringLiteral("logbook8"), QString());
    nxTable5 = table("nxTable5", QStringLiteral("Logbook7"), QStringLiteral("ADate"));

    nxQuery2 = nalvor::newUsedValuesQuery(this, "nxQuery2", QStringLiteral("FROM"));
    nxQuery3 = nalvor::newUsedValuesQuery(this, "nxQuery3", QStringLiteral("TO"));
    nxQuery4 = nalvor::newUsedValuesQuery(this, "nxQuery4", QStringLiteral("CAPT"));
}

void TFormFlRec::FormCreate()
{
    restoreRecordForm(FlRecCaption, QStringLiteral(" Flight Records"));
    AirportLookupFields = airportLookupFieldsFor(FRLookup);
    if (FRLookup > 0)
        nxTable4->setIndexName(AirportLookupFields[0]);
    if (m_tableOpening == TableOpening::AtCreation)
        openTables();
    CumRecCaption = DataTitle + QStringLiteral(" Cumulative Hours Records");
    setWindowTitle(FlRecCaption);
    SetTimeFormat(0);
    FlRecFindActive = false;
    DataSource1StateChange();
}

void TFormFlRec::ensureBuilt()
{
    if (m_built)
        return;
    m_built = true;
    buildView();
    // The controls take the state the editor reached without them.
    SetTimeFormat(0);
    showActivePage();
    DataSource1StateChange();
}

void TFormFlRec::setVisible(bool visible)
{
    // Before Qt lays the window out, which happens ahead of the first showEvent.
    if (visible)
        ensureBuilt();
    RecordEditor::setVisible(visible);
}

void TFormFlRec::openTables()
{
    if (m_tablesInUse)
        return;
    // The table's handlers and the lookup lists work on the controls.
    ensureBuilt();
    // OpenFlightTables opens the editor's tables only while they are in use; a failure on the way
    // leaves them closed and out of use, so the next call opens them afresh.
    m_tablesInUse = true;
    auto notInUse = nalvor::undoOnFailure([this] { releaseTables(); });
    RebuildQueries();
    if (!OpenFlightTables(true))
        throw nalvor::ui::SilentAbort(); // the table that failed has been named to the pilot
    notInUse.dismiss();
}

void TFormFlRec::releaseTables()
{
    m_tablesInUse = false;
    for (nalvor::db::Table* table : {nxTable1, nxTable2, nxTable4, nxTable5})
        table->close();
}

void TFormFlRec::acClick()
{
    // The aircraft editor opened from here may hand a new aircraft back to a flight being entered.
    if (FormMain)
        FormMain->ButtonADClick(nalvor::AircraftEditorCaller::FlightMenu);
    fillLookupLists();
}

void TFormFlRec::RebuildQueries()
{
    // The place and name lists are read again when the pilot next needs them.
    for (nalvor::db::Query* q : {nxQuery2, nxQuery3, nxQuery4})
        q->close();
    fillLookupLists();
}

nalvor::db::Query* TFormFlRec::placeQueryOf(const QObject* widget) const
{
    if (!widget)
        return nullptr;
    // An editable combo's own edit stands for the combo.
    const QObject* combo = qobject_cast<const QComboBox*>(widget) ? widget : widget->parent();
    if (!combo)
        return nullptr;
    if (combo == wwDBLookupCombo4)
        return nxQuery4;
    if (combo == wwDBLookupCombo2 && !nalvor::listsAirports(QStringLiteral("FROM"), FRLookup))
        return nxQuery2;
    if (combo == wwDBLookupCombo3 && !nalvor::listsAirports(QStringLiteral("TO"), FRLookup))
        return nxQuery3;
    return nullptr;
}

void TFormFlRec::readPlaceList(QComboBox* combo)
{
    nalvor::db::Query* q = placeQueryOf(combo);
    if (!q || q->isOpen() || !m_tablesInUse)
        return;
    nalvor::readUsedValues(*q);
    nalvor::fillLookupKeepingText(combo, *q);
}

void TFormFlRec::fillLookupLists()
{
    if (m_lookupsStale) {
        m_lookupsStale = false;
        for (nalvor::db::Query* q : {nxQuery2, nxQuery3, nxQuery4})
            q->close();
    }
    nalvor::fillLookupKeepingText(wwDBLookupCombo1, *nxTable2);
    if (FRLookup > 0) {
        nalvor::fillAirportLookup(wwDBLookupCombo2, *nxTable4, AirportLookupFields);
        nalvor::fillAirportLookup(wwDBLookupCombo3, *nxTable4, AirportLookupFields);
    }
    // A place or name list is read over the whole logbook, so only once the pilot uses it: its
    // combo taking the focus, its drop-down or its wheel. One in use now is read at once.
    for (QComboBox* combo : {wwDBLookupCombo2, wwDBLookupCombo3, wwDBLookupCombo4}) {
        nalvor::db::Query* q = placeQueryOf(combo);
        if (q && q->isOpen())
            nalvor::fillLookupKeepingText(combo, *q);
        else if (q && combo->hasFocus())
            readPlaceList(combo);
    }
}

void TFormFlRec::SetActivePage(int page)
{
    if (FlRecRecordMode != 0)
        ConfirmSaveRecord(FlRecRecordMode, *nxTable1);
    m_page = page;
    FlRecGridPage = page == 1;
    nxTable1->setIndexName(page == 2 ? QStringLiteral("Cumrecs") : QStringLiteral("Date"));
    if (page == 2 && nxTable1->isOpen())
        nxTable1->first();
    if (!FlRecFindActive)
        setWindowTitle(page == 2 ? CumRecCaption : FlRecCaption);
    setProperty("helpContext", page == 1   ? nalvor::help::FlightTable
                               : page == 2 ? nalvor::help::CumulativeHours
                                           : nalvor::help::FlightRecords);
    showActivePage();
}

void TFormFlRec::showActivePage()
{
    const int page = m_page;
    if (page != 1)
        SetTimeFormat(page);
    // The table page only shows records: it adds and deletes none, and its zeros show blank.
    const bool editable = page != 1;
    for (const char* name : {"NavInsert", "NavDelete", "NavPost", "NavCancel"}) {
        if (auto* button = findChild<QWidget*>(QString::fromLatin1(name)))
            button->setEnabled(editable);
    }
    for (QAction* action : {ActionInsert, ActionDelete}) {
        if (action)
            action->setEnabled(editable);
    }
    if (PageControl1 && PageControl1->currentIndex() != page)
        PageControl1->setCurrentIndex(page);
    if (wwDBGrid1 && wwDBGrid1->model())
        wwDBGrid1->viewport()->update();
}

void TFormFlRec::DataSource1StateChange()
{
    // Copy fills a new flight only. Save and Cancel stay enabled in every state: text typed into an
    // edit reaches the record only when the edit is left, and Save with the caret still in the edit
    // must save it.
    const bool copying = nxTable1->state() == Dataset::State::Insert && m_page == 0;
    if (ActionCopy)
        ActionCopy->setEnabled(copying);
    if (auto* copyButton = findChild<QPushButton*>(QStringLiteral("CopyBtn")))
        copyButton->setEnabled(copying);
    switch (nxTable1->state()) {
    case Dataset::State::Insert:
        setWindowTitle(m_page == 2 ? QStringLiteral("New Cumulative Hours Record")
                                   : QStringLiteral("New Flight Record"));
        break;
    case Dataset::State::Edit:
        break;
    case Dataset::State::Browse:
        if (!FlRecFindActive)
            setWindowTitle(m_page == 2 ? CumRecCaption : FlRecCaption);
        FlRecRemarksMark = 0;
        FlRecCalcDuration = 0;
        FlRecRemainingDuration = 0;
        if (DurationLabel)
            DurationLabel->clear();
        break;
    case Dataset::State::Inactive:
        break;
    }
}

void TFormFlRec::buildView()
{
    Binder = new nalvor::ui::FieldBinder(nxTable1, this);
    setRecordBinder(Binder);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    auto* menu = new QMenuBar(this);
    layout->setMenuBar(menu);

    auto* tools = new QHBoxLayout;
    auto button = [this, tools](const char* name, const QString& caption, const QString& hint) {
        return AddToolButton(this, tools, name, caption, hint);
    };
    addNavigator(this, tools);
    QPushButton* copy = button("CopyBtn", QStringLiteral("Copy"), QStringLiteral("Copy the previous flight"));
    lc = button("lc", QStringLiteral("Find Records"), QStringLiteral("Find records"));
    lc->setCheckable(true);
    QPushButton* print = button("pr", QStringLiteral("Print"), QStringLiteral("Print"));
    QPushButton* aircraft = button("ac", QStringLiteral("Aircraft"), QStringLiteral("Aircraft records"));
    tools->addStretch();
    Label30 = new QLabel(this);
    Label30->setObjectName(QStringLiteral("Label30"));
    tools->addWidget(Label30);
    QPushButton* close = button("cl", QStringLiteral("Close"), QStringLiteral("Close"));
    layout->addLayout(tools);

    connect(copy, &QPushButton::clicked, this, nalvor::ui::guarded(this, [this] { CopyPreviousRecord(); }));
    connect(lc, &QPushButton::clicked, this, [this] { runRecordCommand([this] { lcClick(); }); });
    connect(print, &QPushButton::clicked, this, [this] { runRecordCommand([this] { prClick(); }); });
    connect(aircraft, &QPushButton::clicked, this, [this] { runRecordCommand([this] { acClick(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildRecordPage(), QStringLiteral("Flight &Records"));
    PageControl1->addTab(buildTablePage(), QStringLiteral("Flight &Table"));
    PageControl1->addTab(buildCumulativePage(), QStringLiteral("Cumulative &Hours Records"));
    layout->addWidget(PageControl1, 1);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page != m_page)
            nalvor::ui::runGuarded(this, [this, page] { SetActivePage(page); });
    });

    buildMenus();
    connect(nxTable1, &Dataset::rowsReset, this, &TFormFlRec::updateCountLabel);
    connect(nxTable1, &Dataset::rowInserted, this, &TFormFlRec::updateCountLabel);
    connect(nxTable1, &Dataset::rowRemoved, this, &TFormFlRec::updateCountLabel);
    connect(qApp, &QApplication::focusChanged, this, &TFormFlRec::focusMoved);
    connect(nxTable1, &Dataset::currentRowChanged, this, [this] {
        if (AppBox)
            AppBox->hide(); // the group belongs to the record it was opened for
    });
    // Record commands keep their keys while the caret is in an edit (which would otherwise take
    // Ctrl+C, Ctrl+X and Ctrl+Z for itself).
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void TFormFlRec::buildMenus()
{
    auto* menuBar = qobject_cast<QMenuBar*>(layout()->menuBar());
    auto action = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& key,
                         const std::function<void()>& work) {
        return addRecordAction(menu, name, caption, work, key);
    };
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    action(file, "Print1", QStringLiteral("&Print"), {}, [this] { prClick(); });
    action(file, "Macdata", QStringLiteral("&Aircraft Records..."), {}, [this] { acClick(); });
    if (FormMain && FormMain->Calculator1)
        file->addAction(FormMain->Calculator1);
    action(file, "ChangeFlightRecordData1", QStringLiteral("Change Flight &Record Data..."), {}, [this] {
        if (FormMain)
            FormMain->Commands.editor(nalvor::Editor::ChangeFlightRecordData);
        RebuildQueries();
    });
    file->addSeparator();
    action(file, "Close1", QStringLiteral("&Close"), {}, [this] { close(); });

    QMenu* flights = menuBar->addMenu(QStringLiteral("F&lights"));
    const RecordMenu commands = addRecordMenu(flights, [this] { CopyPreviousRecord(); });
    ActionInsert = commands.insert;
    ActionCopy = commands.copy;
    ActionDelete = commands.remove;
    ActionPost = commands.post;
    ActionCancel = commands.cancel;
    ActionCopyHours = action(flights, "CopyHours1", QStringLiteral("C&opy Hours"),
                             QKeySequence(Qt::CTRL | Qt::Key_Z), [this] {
                                 if (auto* edit = qobject_cast<QLineEdit*>(focusWidget())) {
                                     const QString field = edit->objectName().remove(QStringLiteral("Cum"));
                                     CopyHours(field);
                                 }
                             });
    MFind = action(flights, "MFind", QStringLiteral("F&ind Records"), {}, [this] { lcClick(); });
    MAllRecords = action(flights, "MAllRecords", QStringLiteral("&All Records"), {}, [this] { lcClick(); });
    MAllRecords->setEnabled(false);
    flights->addSeparator();
    for (int page = 0; page < 3; ++page) {
        const QString caption = PageControl1->tabText(page);
        QAction* a = flights->addAction(caption);
        a->setProperty("tag", page);
        connect(a, &QAction::triggered, this, [this, page] { PageControl1->setCurrentIndex(page); });
    }
}

bool TFormFlRec::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == DBEdit9) {
        toggleRecordFlag(QStringLiteral("I_A")); // a double click turns the approaches flag over
        return true;
    }
    if (nalvor::recordParts::isRecordShortcut(
            event, {ActionCopy, ActionCancel, ActionCopyHours, ActionDelete, ActionInsert})) {
        event->ignore();
        return true; // the editor's record command takes the key, not the edit
    }
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        // Ahead of the combo's own handling, which may open the list or pick from it. A list that
        // cannot be read is reported and read again when next used; the event goes on all the same.
        if (placeQueryOf(watched)) {
            auto* combo = qobject_cast<QComboBox*>(watched);
            nalvor::ui::runGuarded(this, [this, watched, combo] {
                readPlaceList(combo ? combo : qobject_cast<QComboBox*>(watched->parent()));
            });
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormFlRec::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    nalvor::ui::runGuarded(this, [this] {
        openTables();
        fillLookupLists();
        updateCountLabel();
    });
}

void TFormFlRec::FormClose()
{
    if (FlRecDateChanged) {
        FlRecDateChanged = false;
        runRecordCommand([] { UpdateFirstDate(); });
    }
}

namespace {

void reportUnopenedTable(const nalvor::db::Table& table)
{
    nalvor::ui::showWarning(
        QStringLiteral("Unable to open File: %1. See Help for Error Messages.").arg(table.tableName()));
}

} // namespace

bool OpenFlightTables(bool open)
{
    using Tables = std::vector<nalvor::db::Table*>;
    std::vector<Tables> forms;
    if (FormFlRec && FormFlRec->tablesInUse())
        forms.push_back({FormFlRec->nxTable1, FormFlRec->nxTable2, FormFlRec->nxTable4, FormFlRec->nxTable5});
    if (FormSel)
        forms.push_back({FormSel->nxTable1});
    if (!open) {
        bool allClosed = true;
        for (const Tables& tables : forms) {
            for (nalvor::db::Table* table : tables) {
                if (!table)
                    continue;
                try {
                    table->close();
                } catch (const std::exception&) {
                    reportUnopenedTable(*table);
                    allClosed = false;
                    break; // the rest of this form's tables stay as they are
                }
            }
        }
        return allClosed;
    }
    // Opening stops at the first table that fails, with one message, and closes again what it
    // opened; the editor's tables go out of use, so that its next use opens them afresh (once the
    // file is mended) instead of working on closed tables.
    std::vector<nalvor::db::Table*> opened;
    for (const Tables& tables : forms) {
        for (nalvor::db::Table* table : tables) {
            if (!table || table->isOpen())
                continue;
            try {
                table->open();
                opened.push_back(table);
            } catch (const std::exception&) {
                reportUnopenedTable(*table);
                for (nalvor::db::Table* done : opened) {
                    try {
                        done->close();
                    } catch (const std::exception&) {
                        // Closing touches no file; nothing is left to undo.
                    }
                }
                if (FormFlRec && FormFlRec->tablesInUse()) {
                    try {
                        FormFlRec->releaseTables();
                    } catch (const std::exception&) {
                    }
                }
                // What was read of a damaged file is read again from disk at the next opening.
                FormDM->nxDatabase1.dropCachedPages();
                return false;
            }
        }
    }
    return true;
}
