// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckFlightsWindow.h"

#include "CheckFlights.h"
#include "Formats.h"
#include "db/DatasetModel.h"
#include "db/Query.h"
#include "forms/DataModule.h"
#include "forms/HelpContexts.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "printing/DateSelectionDialog.h"
#include "printing/SelectionDialog.h"
#include "ui/DateEdit.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Set by the constructor through setInstance; the lambda setInstance keeps resets it to null only
// while it still points at this window.
TFormCheck* FormCheck = nullptr;
// True while a find dialog is open or its results are shown, until endFind clears it; while it is
// set, the Find button and both find menu items end the find instead of starting one.
bool CheckFindActive = false;

namespace {

using nalvor::Minutes;
using nalvor::db::Dataset;
using nalvor::db::DatasetModel;
using nalvor::db::FieldType;
using nalvor::db::Query;

QDate dateOf(const QVariant& value)
{
    // A date column may come as a QDate or as text; text is read in ISO year-month-day form.
    return value.metaType().id() == QMetaType::QDate ? value.toDate()
                                                     : QDate::fromString(value.toString(), Qt::ISODate);
}

QString dateText(const QVariant& value)
{
    return nalvor::Formats().formatDate(dateOf(value));
}

QString minutesText(qint64 minutes)
{
    // The TimeInHHMM setting chooses hours and minutes or decimal hours; the separator comes from
    // the formats in use.
    return nalvor::formatDuration(Minutes(minutes),
                                  TimeInHHMM ? nalvor::DurationForm::HoursMinutes
                                             : nalvor::DurationForm::DecimalHours,
                                  nalvor::Formats().decimalSeparator);
}

// Durations of the flight lists: an empty cell for none.
QString flightMinutesText(const QVariant& value)
{
    // The stored value is converted to whole minutes first, so a duration that comes to 0 minutes
    // shows blank.
    const qint64 minutes = Minutes::fromStored(value.toDouble()).count();
    return minutes == 0 ? QString() : minutesText(minutes);
}

QString countText(const QVariant& value)
{
    const qint64 count = value.toLongLong();
    // A count of 0, including a null value, leaves the cell blank.
    return count == 0 ? QString() : QString::number(count);
}

// A tick for a single-pilot flight's engine column.
QString tickText(const QVariant& value)
{
    return value.toBool() ? QStringLiteral("\u2713") : QString();
}

QString plainText(const QVariant& value)
{
    return value.toString();
}

// A flag as every grid shows one: Y or N, nothing for none.
QString yesNoText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toBool() ? QStringLiteral("Y") : QStringLiteral("N");
}

// One grid column: the query field it shows, its heading (a newline breaks it onto a second line),
// and the function that turns the field's value into cell text.
struct GridColumn
{
    const char* field;
    const char* title;
    QString (*format)(const QVariant&);
};

// The flight grids' columns in display order; sizeHint counts the first ten, Date through
// Co-pilot, as the part shown when the window opens.
const GridColumn kFlightColumns[] = {
    {"DATE", "Date", dateText},
    {"REMARKS", "Check", plainText},
    {"FROM", "Departure\nPlace", plainText},
    {"DEP", "Departure\nTime", plainText},
    {"TO", "Arrival\nPlace", plainText},
    {"ARR", "Arrival\nTime", plainText},
    {"TYPE", "Aircraft\nType", plainText},
    {"REGIST", "Registration", plainText},
    {"CAPT", "Pilot in\nCommand", plainText},
    {"COPILOT", "Co-pilot", plainText},
    {"SE", "Single-Pilot\nSE", tickText},
    {"ME", "Single-Pilot\nME", tickText},
    {"MULTI", "Multi-Pilot\nTime", flightMinutesText},
    {"TOTAL", "Total\nTime", flightMinutesText},
    {"DTO", "Day\nT/O", countText},
    {"DLDG", "Day\nLdg", countText},
    {"NTO", "Night\nT/O", countText},
    {"NLDG", "Night\nLdg", countText},
    {"NDUR", "Night", flightMinutesText},
    {"INST", "IFR", flightMinutesText},
    {"PIC", "PIC", flightMinutesText},
    {"P2", "Co-pilot", flightMinutesText},
    {"PUT", "Dual", flightMinutesText},
    {"INSTR", "Instructor", flightMinutesText},
    {"ILS1", "ILS\nCat 1", countText},
    {"ILS2", "ILS\nCat 2", countText},
    {"ILS3", "ILS\nCat 3", countText},
    {"VOR", "VOR", countText},
    {"NDB", "NDB", countText},
    {"SRA", "SRA", countText},
    {"PAR", "PAR", countText},
    {"GPS", "GPS", countText},
};

// The order must match the values array in declareFlightFields: the n-th name receives the n-th
// computed duration.
const char* const kFlightCalcMinutes[] = {"TOTAL", "MULTI", "PIC", "P2", "PUT", "INSTR"};

// The calculated fields of a check-flight list, from the record's capacities, category, crew and
// student.
void declareFlightFields(Query& query)
{
    for (const char* name : {"SE", "ME"})
        query.addCalculatedField({QString::fromLatin1(name), FieldType::Boolean, 0});
    for (const char* name : kFlightCalcMinutes)
        query.addCalculatedField({QString::fromLatin1(name), FieldType::Float, 0});
    // For each record, the capacity fields are read as minutes in CapacityFields order,
    // checkFlightFields derives the engine flags and durations from the category, the single-crew
    // flag, those minutes and whether a student is named, and the results are written back as
    // calculated fields.
    query.events.onCalcFields = [](Dataset& ds) {
        const auto read = [&ds](const QString& name) { return ds.floatValue(ds.fieldIndex(name)); };
        nalvor::CapacityMinutes capacities;
        for (int i = 0; i < nalvor::CapacityFields.size(); ++i)
            capacities.at(i) = Minutes::fromStored(read(nalvor::CapacityFields[i]));
        const nalvor::CheckFlightFields f = nalvor::checkFlightFields(
            ds.textValue(ds.fieldIndex(QStringLiteral("CAT"))),
            ds.booleanValue(ds.fieldIndex(QStringLiteral("S_CREW"))), capacities,
            !ds.textValue(ds.fieldIndex(QStringLiteral("STU"))).trimmed().isEmpty());
        ds.setCalculatedBoolean(ds.fieldIndex(QStringLiteral("SE")), f.se);
        ds.setCalculatedBoolean(ds.fieldIndex(QStringLiteral("ME")), f.me);
        const Minutes values[] = {f.total, f.multi, f.pic, f.p2, f.put, f.instr};
        for (size_t i = 0; i < std::size(values); ++i)
            ds.setCalculatedFloat(ds.fieldIndex(QString::fromLatin1(kFlightCalcMinutes[i])),
                                  double(values[i].count()));
    };
}

// The instructor's time of a simulator check.
void declareSessionFields(Query& query)
{
    query.addCalculatedField({QStringLiteral("INSDUR"), FieldType::Float, 0});
    query.events.onCalcFields = [](Dataset& ds) {
        const bool instructor = ds.booleanValue(ds.fieldIndex(QStringLiteral("INS")));
        // INSDUR repeats DUR when the instructor flag INS is set and is 0 otherwise; the session
        // grid shows it as the instructor's time.
        ds.setCalculatedFloat(ds.fieldIndex(QStringLiteral("INSDUR")),
                              instructor ? ds.floatValue(ds.fieldIndex(QStringLiteral("DUR"))) : 0.0);
    };
}

// The label a form layout shows beside a control.
QWidget* labelOf(QWidget* control)
{
    // Only a form layout set directly on the control's parent is searched; with no parent, another
    // kind of layout or a nested form layout, the result is null.
    auto* form = control && control->parentWidget()
                     ? qobject_cast<QFormLayout*>(control->parentWidget()->layout())
                     : nullptr;
    return form ? form->labelForField(control) : nullptr;
}

QTableView* makeGrid(QWidget* parent, const char* name)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    return grid;
}

DatasetModel* setGridColumns(QTableView* grid, Query* query, std::vector<DatasetModel::Column> columns)
{
    // The model is parented to the grid, and the columns are fitted to their contents once the
    // data is in; callers delete the grid's earlier model themselves.
    auto* model = new DatasetModel(query, grid);
    model->setColumns(std::move(columns));
    grid->setModel(model);
    grid->resizeColumnsToContents();
    return model;
}

} // namespace

TFormCheck::TFormCheck(QWidget* parent)
    : AnalysisWindow(parent, QStringLiteral("FormCheck"), nalvor::help::CheckFlights)
{
    setInstance(FormCheck);
    // Without the data module, the queries are made with no database.
    nalvor::db::Database* database = FormDM ? &FormDM->nxDatabase1 : nullptr;
    auto query = [this, database](const char* name, const QString& sql) {
        auto* q = new Query(database, this);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(sql);
        return q;
    };
    // Queries 1 and 2 hold the full flight and simulator check lists, query 3 the check dates, and
    // queries 6 and 7 the lists that a find or a print narrows to a date range.
    nxQuery1 = query("nxQuery1", nalvor::checkFlightsSql(false));
    nxQuery2 = query("nxQuery2", nalvor::simulatorChecksSql(false));
    nxQuery3 = query("nxQuery3", nalvor::checkDatesSql());
    nxQuery6 = query("nxQuery6", nalvor::checkFlightsSql(true));
    nxQuery7 = query("nxQuery7", nalvor::simulatorChecksSql(true));
    // Both flight lists and both session lists get the same calculated fields, so either query of
    // each pair can feed the same grid columns.
    for (Query* flights : {nxQuery1, nxQuery6})
        declareFlightFields(*flights);
    for (Query* sessions : {nxQuery2, nxQuery7})
        declareSessionFields(*sessions);

    lc = new QToolButton(ToolBar1);
    lc->setObjectName(QStringLiteral("lc"));
    lc->setText(QStringLiteral("Find"));
    lc->setToolTip(QStringLiteral("Find records"));
    // The Find button goes ahead of the toolbar's first command, or at its end when there is none.
    ToolBar1->insertWidget(ToolBar1->actions().value(0), lc);
    connect(lc, &QToolButton::clicked, this, nalvor::ui::guarded(this, [this] { lcClick(); }));

    const auto action = [this](const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    MFFind = action("MFFind", QStringLiteral("&Find Flight Records"));
    MFCheck = action("MFCheck", QStringLiteral("&All Flight Records"));
    MDates = action("MDates", QStringLiteral("Check &Dates"));
    MFltRecs = action("MFltRecs", QStringLiteral("Flight &Records"));
    MSimRecs = action("MSimRecs", QStringLiteral("&Simulator Records"));
    // All Flight Records is offered only while a find is shown; lcClick and endFind swap the two
    // items.
    MFCheck->setEnabled(false);
    connect(MFFind, &QAction::triggered, this, nalvor::ui::guarded(this, [this] { lcClick(); }));
    connect(MFCheck, &QAction::triggered, this, nalvor::ui::guarded(this, [this] { lcClick(); }));
    // The tags are tab indices: 0 check dates, 1 flight records, 2 simulator records.
    connect(MDates, &QAction::triggered, this, nalvor::ui::guarded(this, [this] { MDatesClick(0); }));
    connect(MFltRecs, &QAction::triggered, this, nalvor::ui::guarded(this, [this] { MDatesClick(1); }));
    connect(MSimRecs, &QAction::triggered, this, nalvor::ui::guarded(this, [this] { MDatesClick(2); }));
    // Without a first menu the items are not added at all; otherwise the menu reads the two find
    // items, a separator, the three tab items, another separator, then Close.
    if (QMenu* file = MainMenu1->actions().value(0) ? MainMenu1->actions().value(0)->menu() : nullptr) {
        file->insertActions(Close1, {MFFind, MFCheck});
        file->insertSeparator(Close1);
        file->insertActions(Close1, {MDates, MFltRecs, MSimRecs});
        file->insertSeparator(Close1);
    }

    // Tab order matters: PageControl1Change, lcClick, endFind and showRecordCount all read 0 as
    // the check dates, 1 as the flight grid and 2 as the simulator grid.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* datesPage = new QWidget(PageControl1);
    auto* group = new QGroupBox(QStringLiteral("Last Flight && Flight/Simulator Check Dates"), datesPage);
    wwDBGrid2 = makeGrid(group, "wwDBGrid2");
    (new QVBoxLayout(group))->addWidget(wwDBGrid2);
    auto* datesLayout = new QHBoxLayout(datesPage);
    datesLayout->addWidget(group);
    datesLayout->addStretch(1);
    wwDBGrid1 = makeGrid(PageControl1, "wwDBGrid1");
    wwDBGrid3 = makeGrid(PageControl1, "wwDBGrid3");
    PageControl1->addTab(datesPage, QStringLiteral("&Check Dates"));
    PageControl1->addTab(wwDBGrid1, QStringLiteral("&Flight Records"));
    PageControl1->addTab(wwDBGrid3, QStringLiteral("&Simulator Records"));
    body()->addWidget(PageControl1, 1);
    connect(PageControl1, &QTabWidget::currentChanged, this,
            nalvor::ui::guarded(this, [this] { PageControl1Change(); }));

    // The record count under the grids, hidden on the check dates tab.
    Label30 = new QLabel(this);
    Label30->setObjectName(QStringLiteral("Label30"));
    Label30->hide();
    body()->addWidget(Label30);

    for (QTableView* grid : {wwDBGrid1, wwDBGrid2, wwDBGrid3})
        colourGrid(grid);
    // FormCreate gives the grids their models and column widths before finishCreate runs; sizeHint
    // reads both.
    FormCreate();
    finishCreate();
}

QSize TFormCheck::sizeHint() const
{
    // A grid asks for a few columns only: opened where no size was kept, the window shows its tabs
    // whole, the check dates' three columns and the first columns of the flight records.
    constexpr int kFlightColumnsShown = 10;
    constexpr int kRowsShown = 15;
    int flights = 0;
    for (int c = 0; c < kFlightColumnsShown && c < wwDBGrid1->model()->columnCount(); ++c)
        flights += wwDBGrid1->columnWidth(c);
    int dates = 0;
    for (int c = 0; c < wwDBGrid2->model()->columnCount(); ++c)
        dates += wwDBGrid2->columnWidth(c);
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, wwDBGrid1);
    const int frames = 2 * wwDBGrid1->frameWidth() + scrollBar + 48; // grid frame, tab page and margins
    const int rows = wwDBGrid1->horizontalHeader()->sizeHint().height() +
                     kRowsShown * wwDBGrid1->verticalHeader()->defaultSectionSize();
    const QSize hint = AnalysisWindow::sizeHint();
    // The check dates count the frames twice, because their grid sits inside a group box on the
    // tab page; the tab bar's own width sets a floor too.
    const int width = std::max({hint.width(), flights + frames, dates + 2 * frames,
                                PageControl1->tabBar()->sizeHint().width() + frames});
    // The grid's own height hint is swapped for its header plus 15 default rows and a scroll bar,
    // and the window is never made shorter than its base hint.
    const int height =
        std::max(hint.height(), hint.height() - wwDBGrid1->sizeHint().height() + rows + scrollBar);
    return {width, height};
}

void TFormCheck::FormCreate()
{
    setWindowTitle(ReportTitle + QStringLiteral(" Check Flights"));
    // The full lists open first, and the check dates query is put on its first record before its
    // grid is built.
    for (Query* q : {nxQuery1, nxQuery2, nxQuery3})
        q->open();
    nxQuery3->first();
    std::vector<DatasetModel::Column> dates{
        {QStringLiteral("type"), QStringLiteral("Type"), plainText, true},
        {QStringLiteral("LFLIGHT"), QStringLiteral("Last Flight"), dateText, true},
        {QStringLiteral("LCHECK"), QStringLiteral("Last Check"), dateText, true}};
    setGridColumns(wwDBGrid2, nxQuery3, std::move(dates));
    showFlights(nxQuery1);
    showSessions(nxQuery2);
    // A new window starts with no find active, and the menus are set for the tab shown.
    CheckFindActive = false;
    PageControl1Change();
}

void TFormCheck::showFlights(Query* query)
{
    // The query shown is remembered so that endFind swaps back to the full list only when a found
    // list is on screen, and so that showRecordCount counts the right rows.
    m_flightsShown = query;
    std::vector<DatasetModel::Column> columns;
    for (const GridColumn& c : kFlightColumns)
        columns.push_back({QString::fromLatin1(c.field), QString::fromLatin1(c.title), c.format, true});
    // The earlier model is deleted before the new one replaces it on the grid, so swapping lists
    // does not leave models behind.
    delete m_flightsModel;
    m_flightsModel = setGridColumns(wwDBGrid1, query, std::move(columns));
}

void TFormCheck::showSessions(Query* query)
{
    m_sessionsShown = query;
    // A zero-length session shows its 0 only while the check dates are shown.
    const auto sessionMinutes = [this](const QVariant& value) {
        const qint64 minutes = Minutes::fromStored(value.toDouble()).count();
        if (minutes == 0 && PageControl1->currentIndex() != 0)
            return QString();
        return minutesText(minutes);
    };
    std::vector<DatasetModel::Column> columns{
        {QStringLiteral("DATE"), QStringLiteral("Date"), dateText, true},
        {QStringLiteral("TYPE"), QStringLiteral("Device\nType"), plainText, true},
        {QStringLiteral("CODE"), QStringLiteral("Device\nQualification\nNumber"), plainText, true},
        {QStringLiteral("TEST"), QStringLiteral("Test/Practices"), plainText, true},
        {QStringLiteral("DUR"), QStringLiteral("Total\nTime"), sessionMinutes, true},
        {QStringLiteral("INSDUR"), QStringLiteral("Instr.\nTime"), sessionMinutes, true},
        {QStringLiteral("I_A"), QStringLiteral("Instr.\nApp"), yesNoText, true},
        {QStringLiteral("DTO"), QStringLiteral("Day\nT/O"), countText, true},
        {QStringLiteral("DLDG"), QStringLiteral("Day\nLdg"), countText, true},
        {QStringLiteral("NTO"), QStringLiteral("Night\nT/O"), countText, true},
        {QStringLiteral("NLDG"), QStringLiteral("Night\nLdg"), countText, true},
        {QStringLiteral("REMARKS"), QStringLiteral("Remarks"), plainText, true},
        {QStringLiteral("STU"), QStringLiteral("Instructor"), plainText, true}};
    // The approach counts follow, each headed by its own field name.
    for (const char* approach : {"ILS1", "ILS2", "ILS3", "VOR", "NDB", "SRA", "PAR", "GPS"})
        columns.push_back({QString::fromLatin1(approach), QString::fromLatin1(approach), countText, true});
    delete m_sessionsModel;
    m_sessionsModel = setGridColumns(wwDBGrid3, query, std::move(columns));
}

// The record count under the grid counts the rows that grid shows.
void TFormCheck::showRecordCount()
{
    const int tab = PageControl1->currentIndex();
    // Tab 0 hides the count; tab 1 counts the flight list shown and tab 2 the session list shown,
    // whether full or found.
    Label30->setVisible(tab != 0);
    if (tab == 1)
        Label30->setText(QStringLiteral("%1 Flight Records").arg(m_flightsShown->recordCount()));
    else if (tab == 2)
        Label30->setText(QStringLiteral("%1 Simulator Records").arg(m_sessionsShown->recordCount()));
}

void TFormCheck::PageControl1Change()
{
    const int tab = PageControl1->currentIndex();
    // The menu item for the tab already shown is disabled; the others stay enabled.
    MDates->setEnabled(tab != 0);
    MFltRecs->setEnabled(tab != 1);
    MSimRecs->setEnabled(tab != 2);
    showRecordCount();
}

void TFormCheck::MDatesClick(int tag)
{
    // The explicit call covers choosing the tab already shown, when currentChanged does not fire.
    PageControl1->setCurrentIndex(tag);
    PageControl1Change();
}

void TFormCheck::lcClick()
{
    const int tab = PageControl1->currentIndex();
    // A second press of Find, or All Flight Records, ends the find instead.
    if (CheckFindActive) {
        endFind();
        return;
    }
    if (tab == 1) {
        TFormSel::Caller(scFindCheckFlights);
        // Without a selection dialog nothing changes, not even the menus.
        if (!FormSel)
            return;
        FormSel->ensureBuilt();
        MFFind->setEnabled(false);
        MFCheck->setEnabled(true);
        // The check-flight find has no pilot-function criterion and looks in the remarks for the
        // check; the dialog gets its own controls back afterwards.
        QWidget* function = FormSel->wwDBComboBox1;
        auto* functionLabel = qobject_cast<QLabel*>(labelOf(function));
        auto* remarksLabel = qobject_cast<QLabel*>(labelOf(FormSel->Edit1));
        const QString remarksText = remarksLabel ? remarksLabel->text() : QString();
        // The guard puts the pilot-function control, its label and the remarks label back when
        // this branch ends, whatever the dialog's result.
        const auto restore = qScopeGuard([function, functionLabel, remarksLabel, remarksText] {
            function->setEnabled(true);
            if (functionLabel)
                functionLabel->setEnabled(true);
            if (remarksLabel)
                remarksLabel->setText(remarksText);
        });
        function->setEnabled(false);
        if (functionLabel)
            functionLabel->setEnabled(false);
        if (remarksLabel)
            remarksLabel->setText(QStringLiteral("Check"));
        // The flag is set before the dialog runs; if the dialog is not accepted and the flag is
        // still set, the flag and the find menu items go back.
        CheckFindActive = true;
        if (FormSel->ShowModal() != QDialog::Accepted && CheckFindActive) {
            CheckFindActive = false;
            MFFind->setEnabled(true);
            MFCheck->setEnabled(false);
        }
    } else if (tab == 2) {
        if (!FormDatSel)
            return;
        // The dialog opens at FirstDate; on acceptance showFoundSessions reads StartDate and
        // EndDate as the range.
        TFormDatSel::Caller(5);
        FormDatSel->FDate->setDate(FirstDate);
        CheckFindActive = true;
        if (FormDatSel->ShowModal() != QDialog::Accepted) {
            CheckFindActive = false;
            return;
        }
        showFoundSessions();
    }
}

// Show all: both lists whole again, whatever the tab.
void TFormCheck::endFind()
{
    // The caption goes back to the one for the current tab.
    const int tab = PageControl1->currentIndex();
    if (tab == 0)
        setWindowTitle(ReportTitle + QStringLiteral(" Check Flights"));
    else if (tab == 1)
        setWindowTitle(ReportTitle + QStringLiteral(" Check Flight Records"));
    else
        setWindowTitle(ReportTitle + QStringLiteral(" Check Simulator Records"));
    // A full list already shown is left as it is, a found list is replaced, and both find queries
    // are closed.
    if (m_flightsShown != nxQuery1)
        showFlights(nxQuery1);
    if (m_sessionsShown != nxQuery2)
        showSessions(nxQuery2);
    nxQuery6->close();
    nxQuery7->close();
    showRecordCount();
    lc->setToolTip(QStringLiteral("Find Records"));
    // The selection criteria are cleared together with the flag, and Find Flight Records is
    // offered again.
    SelectionCriteria.clear();
    CheckFindActive = false;
    MFFind->setEnabled(true);
    MFCheck->setEnabled(false);
}

bool TFormCheck::showFoundFlights(const QString& criteria, const QVariantMap& params, const QString& caption)
{
    nxQuery6->close();
    // The find query is rebuilt with the criteria text, its earlier parameters are dropped, the
    // given parameters are set, and the selected range is bound as ISO dates to sdate and edate.
    nxQuery6->setSql(nalvor::checkFlightsSql(true, criteria));
    nxQuery6->clearParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        nxQuery6->setParam(it.key(), it.value());
    nxQuery6->setParam(QStringLiteral("sdate"), StartDate.toString(Qt::ISODate));
    nxQuery6->setParam(QStringLiteral("edate"), EndDate.toString(Qt::ISODate));
    nxQuery6->open();
    // An empty result restores the full lists and returns false; endFind also resets the caption
    // for the tab.
    if (nxQuery6->isEmpty()) {
        // Nothing found: the full list again, under its own caption.
        CheckFindActive = true;
        endFind();
        return false;
    }
    showFlights(nxQuery6);
    Label30->setText(QStringLiteral("%1 Records").arg(nxQuery6->recordCount()));
    setWindowTitle(caption);
    lc->setToolTip(QStringLiteral("All Records"));
    return true;
}

bool TFormCheck::showFoundSessions()
{
    nxQuery7->close();
    // The session find keeps the SQL set in the constructor and changes only the date range.
    nxQuery7->setParam(QStringLiteral("sdate"), StartDate.toString(Qt::ISODate));
    nxQuery7->setParam(QStringLiteral("edate"), EndDate.toString(Qt::ISODate));
    nxQuery7->open();
    if (nxQuery7->isEmpty()) {
        // Unlike the flight find, an empty session result is reported to the pilot before the full
        // lists return.
        nalvor::ui::showInformation(QStringLiteral("No records found"), this);
        CheckFindActive = true;
        endFind();
        return false;
    }
    showSessions(nxQuery7);
    Label30->setText(QStringLiteral("%1 Records").arg(nxQuery7->recordCount()));
    lc->setToolTip(QStringLiteral("All Records"));
    return true;
}

void TFormCheck::prClick()
{
    // Any find shown ends before printing.
    CheckFindActive = true;
    endFind();
    if (!FormDatSel)
        return;
    TFormDatSel::Caller(8);
    FormDatSel->FDate->setDate(FirstDate);
    // From here on, whether the dialog is cancelled or the print runs, the guard finishes with the
    // full lists and closes both find queries.
    const auto fullLists = qScopeGuard([this] {
        CheckFindActive = true;
        endFind();
    });
    if (FormDatSel->ShowModal() != QDialog::Accepted)
        return;
    nxQuery6->close();
    // The flight find query loses any find criteria and parameters, so the print covers every
    // check flight and session between StartDate and EndDate.
    nxQuery6->setSql(nalvor::checkFlightsSql(true));
    nxQuery6->clearParams();
    for (Query* range : {nxQuery6, nxQuery7}) {
        range->close();
        range->setParam(QStringLiteral("sdate"), StartDate.toString(Qt::ISODate));
        range->setParam(QStringLiteral("edate"), EndDate.toString(Qt::ISODate));
        range->open();
    }
    // Printing runs while both range queries are open; the guard closes them only after Print
    // returns.
    if (FormMain)
        FormMain->Print(riCheckDates);
}

void TFormCheck::clClick()
{
    hide();
    AnalysisWindow::clClick();
}

void TFormCheck::done(int result)
{
    // However the dialog finishes, an active find is ended first, so the shared flag and selection
    // criteria do not outlive it.
    if (CheckFindActive)
        endFind();
    AnalysisWindow::done(result);
}
