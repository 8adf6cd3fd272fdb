// SPDX-License-Identifier: GPL-3.0-or-later
#include "Logflrec.h"

#include "AmendmentRegister.h"
#include "FlightRecord.h"
#include "Formats.h"
#include "HelpContexts.h"
#include "LogDM.h"
#include "Loglib.h"
#include "Logmain.h"
#include "Logsel.h"
#include "db/DbError.h"
#include "ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

// The flight records window while it exists. The constructor sets it, and the destructor clears it
// only for that same instance.
TFormFlRec* FormFlRec = nullptr;

// 0 while browsing, 1 while a new record is entered, 2 while one is edited. DataSource1StateChange
// sets it; post, delete and cancel return it to 0.
quint8 FlRecRecordMode = 0;
bool FlRecChanged = false;
bool FlRecDateChanged = false;
bool FlRecFindActive = false;
bool FlRecDefaultTime = false;
// One more than the position of "*" in the remarks before the edit began, so 0 means there was no
// mark.
int FlRecRemarksMark = 0;
bool FlRecBatchUpdate = false;
// Minutes between the departure and arrival times, set by CalcHours.
int FlRecCalcDuration = 0;
// What CopyHours writes into a capacity field: the computed time, or in a new record the part of
// it not yet entered.
int FlRecRemainingDuration = 0;
TPreviousFlight PreviousFlight;
bool FlRecApproachesChanged = false;
QString FlRecCaption;
QString CumRecCaption;
QStringList AirportLookupFields;

namespace {

// Places and names offered by the lookups: those entered on or after the lookup date; with no
// lookup date yet, all of them.
constexpr const char* kPlacesSql =
    "SELECT DISTINCT \"%1\" FROM LOGBOOK1 WHERE \"DATE\" >= :lookupdate AND \"%1\" <> '' "
    "ORDER BY \"%1\" COLLATE NALCI";

// With no lookup date, 1 January 1900 makes the place queries return every place entered.
QDate lookupFrom()
{
    return LookupDate.isValid() ? LookupDate : QDate(1900, 1, 1);
}

using nalvor::Minutes;
using nalvor::db::Dataset;

// Counts that stay null in a new record: records written before these fields existed have none.
const QStringList kNullableCounts = {QStringLiteral("ILS2"), QStringLiteral("ILS3")};

Minutes minutesOf(const Dataset& ds, const QString& field)
{
    return Minutes::fromStored(ds.value(field).toDouble());
}

nalvor::FlightEntry entryOf(const Dataset& ds)
{
    auto text = [&ds](const char* field) { return ds.value(QString::fromLatin1(field)).toString(); };
    return {ds.value(QStringLiteral("DATE")).toDate(),
            text("REGIST"),
            text("TYPE"),
            text("CAPT"),
            text("FROM"),
            text("TO"),
            text("CAT"),
            nalvor::capacitiesOf(ds)};
}

// These three stored types are the numbers that are zeroed in new records and made zero instead of
// null before a post.
bool isStoredNumber(nalvor::db::FieldType type)
{
    using nalvor::db::FieldType;
    return type == FieldType::Float || type == FieldType::Smallint || type == FieldType::Integer;
}

nalvor::DurationForm durationForm()
{
    return TimeInHHMM ? nalvor::DurationForm::HoursMinutes : nalvor::DurationForm::DecimalHours;
}

void info(const QString& text)
{
    nalvor::ui::showInformation(text);
}

} // namespace

// When FRLookup is above 0, the first entry becomes the index of nxTable4. For example, 3 gives
// "IATA". With 0 or any other value, the first two entries are empty.
QStringList airportLookupFieldsFor(int frLookup)
{
    switch (frLookup) {
    case 1:
        return {QStringLiteral("NAME"), QStringLiteral("20"), QStringLiteral("ICAO"), QStringLiteral("6")};
    case 2:
        return {QStringLiteral("ICAO"), QStringLiteral("6"), QStringLiteral("NAME"), QStringLiteral("20")};
    case 3:
        return {QStringLiteral("IATA"), QStringLiteral("6"), QStringLiteral("NAME"), QStringLiteral("20")};
    default:
        return {QString(), QString(), QStringLiteral("From"), QStringLiteral("To")};
    }
}

// The tables must exist before wireRecordEvents attaches handlers to nxTable1 and before the view
// is built on them.
TFormFlRec::TFormFlRec(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormFlRec"));
    setWindowTitle(QStringLiteral("Flight Records"));
    setProperty("helpContext", nalvor::help::FlightRecords);
    createTables();
    wireRecordEvents();
    buildView();
    FormFlRec = this;
    FormCreate();
}

TFormFlRec::~TFormFlRec()
{
    // The window's state is released under the same key that FormCreate restores it from.
    ReleaseRecordForm(this, *nxTable1, QStringLiteral("FormFlRec"));
    if (FormFlRec == this)
        FormFlRec = nullptr;
}

void TFormFlRec::createTables()
{
    auto table = [this](const char* name, const QString& tableName, const QString& index) {
        auto* t = new nalvor::db::Table(&FormDM->nxDatabase1, this);
        t->setObjectName(QString::fromLatin1(name));
        t->setTableName(tableName);
        t->setIndexName(index);
        return t;
    };
    nxTable1 = table("nxTable1", QStringLiteral("LOGBOOK1"), QStringLiteral("Date"));
    using nalvor::db::FieldType;
    // These 17 calculated fields are exactly the outputs that nxTable1CalcFields writes: SE and ME
    // as booleans, 14 times as floats, and PF as text of length 4.
    for (const char* name : {"SE", "ME"})
        nxTable1->addCalculatedField({QString::fromLatin1(name), FieldType::Boolean, 0});
    for (const char* name : {"MULTI", "TOTAL", "PIC", "P2", "PUT", "INSTR", "DSP1", "DSP2", "DMP1", "DMP2",
                             "NSP1", "NSP2", "NMP1", "NMP2"})
        nxTable1->addCalculatedField({QString::fromLatin1(name), FieldType::Float, 0});
    nxTable1->addCalculatedField({QStringLiteral("PF"), FieldType::Text, 4});
    nxTable2 = table("nxTable2", QStringLiteral("Logbook2"), QStringLiteral("REGIST"));
    // Simulators are aircraft records too, but no flight is made in one.
    nxTable2->setFilter(QStringLiteral("\"CAT\" <> 'SIM' OR \"CAT\" IS NULL"));
    nxTable2->setFiltered(true);
    // It gets an index only in FormCreate, and only when FRLookup is above 0.
    nxTable4 = table("nxTable4", QStringLiteral("logbook8"), QString());
    nxTable5 = table("nxTable5", QStringLiteral("Logbook7"), QStringLiteral("ADate"));

    auto query = [this](const char* name, const QString& sql) {
        auto* q = new nalvor::db::Query(&FormDM->nxDatabase1, this);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(sql);
        return q;
    };
    // One SQL text serves three queries, with the column put into every %1. This one lists the
    // distinct non-empty From places.
    nxQuery2 = query("nxQuery2", QString::fromLatin1(kPlacesSql).arg(QStringLiteral("FROM")));
    nxQuery3 = query("nxQuery3", QString::fromLatin1(kPlacesSql).arg(QStringLiteral("TO")));
    nxQuery4 = query("nxQuery4", QString::fromLatin1(kPlacesSql).arg(QStringLiteral("CAPT")));
}

// The caption is built after the tables open. FlRecFindActive starts false, and
// DataSource1StateChange then sets the Copy buttons and mode for the table's first state.
void TFormFlRec::FormCreate()
{
    RestoreFormPosition(this, QStringLiteral("FormFlRec"));
    AirportLookupFields = airportLookupFieldsFor(FRLookup);
    if (FRLookup > 0)
        nxTable4->setIndexName(AirportLookupFields[0]);
    RebuildQueries();
    OpenFlightTables(true);
    FlRecCaption = DataTitle + QStringLiteral(" Flight Records");
    CumRecCaption = DataTitle + QStringLiteral(" Cumulative Hours Records");
    setWindowTitle(FlRecCaption);
    SetTimeFormat(0);
    FlRecFindActive = false;
    DataSource1StateChange();
}

void TFormFlRec::lcClick()
{
    // Find is marked active before the dialog opens. If the dialog is missing or not accepted, the
    // marking is undone, so buttons and captions never show a find that did not happen.
    if (!FlRecFindActive) {
        TFormSel::Caller(scFindFlightRecords);
        setFindActive(true);
        // The selection dialog sets the range, filter, caption and count of a find it confirms.
        if (!FormSel || FormSel->ShowModal() != QDialog::Accepted)
            setFindActive(false);
        return;
    }
    // Leaving a find removes the range, the filter and the stored criteria, so every record shows
    // again.
    nxTable1->cancelRange();
    nxTable1->setFilter({});
    nxTable1->setFiltered(false);
    SelectionCriteria.clear();
    setFindActive(false);
    updateCountLabel();
    setWindowTitle(m_page == 2 ? CumRecCaption : FlRecCaption);
}

// The global flag, the menu items and the lc button are kept in step. Find and All Records are
// always enabled opposite each other.
void TFormFlRec::setFindActive(bool active)
{
    FlRecFindActive = active;
    MFind->setEnabled(!active);
    MAllRecords->setEnabled(active);
    lc->setChecked(active);
    lc->setText(active ? QStringLiteral("All Records") : QStringLiteral("Find Records"));
    lc->setToolTip(active ? QStringLiteral("All Records") : QStringLiteral("Find records"));
}

void TFormFlRec::prClick()
{
    // A record still being entered or edited is posted first, so the print includes it. A failed
    // post stops the print here.
    if (nxTable1->state() == Dataset::State::Insert || nxTable1->state() == Dataset::State::Edit)
        nxTable1->post();
    // The word "Selected" in the caption marks a confirmed find. Its records print as logbook
    // pages; without it, the main window's print path for the pr button runs.
    if (windowTitle().contains(QStringLiteral("Selected"))) {
        if (FormMain)
            FormMain->Print(riFlightRecordsJAR); // the records found, as logbook pages
    } else {
        if (FormMain)
            FormMain->ButtonTHClick(findChild<QPushButton*>(QStringLiteral("pr")));
    }
    // The caption goes back to every record, and so do the count, the find button and the records.
    if (FlRecFindActive)
        lcClick();
    else
        setWindowTitle(m_page == 2 ? CumRecCaption : FlRecCaption);
    raise();
}

void TFormFlRec::acClick()
{
    // The aircraft editor opened from here may hand a new aircraft back to a flight being entered.
    if (FormMain)
        FormMain->ButtonADClick(findChild<QAction*>(QStringLiteral("Macdata")));
    // The lookup lists are refilled once the aircraft editor returns.
    fillLookupLists();
}

void TFormFlRec::RebuildQueries()
{
    // The captain list is always reopened. The From and To place lists are reopened only when
    // FRLookup is 0.
    QList<nalvor::db::Query*> queries{nxQuery4};
    if (FRLookup == 0)
        queries << nxQuery2 << nxQuery3;
    for (nalvor::db::Query* q : queries) {
        // Each query is closed before its parameter changes, so the new lookup date takes effect
        // when it reopens.
        q->close();
        q->setParam(QStringLiteral("lookupdate"), lookupFrom());
        q->open();
    }
    fillLookupLists();
}

// ---- the record workflow ------------------------------------------------------------------------

void TFormFlRec::wireRecordEvents()
{
    auto& e = nxTable1->events;
    e.beforeInsert = [this](Dataset& ds) { nxTable1BeforeInsert(ds); };
    e.onNewRecord = [this](Dataset& ds) { nxTable1NewRecord(ds); };
    e.beforeEdit = [this](Dataset& ds) { nxTable1BeforeEdit(ds); };
    e.beforePost = [this](Dataset& ds) { nxTable1BeforePost(ds); };
    e.afterPost = [this](Dataset& ds) { nxTable1AfterPost(ds); };
    e.beforeDelete = [this](Dataset& ds) { nxTable1BeforeDelete(ds); };
    e.afterDelete = [this](Dataset& ds) { nxTable1AfterDelete(ds); };
    e.beforeCancel = [this](Dataset& ds) { nxTable1BeforeCancel(ds); };
    e.afterCancel = [this](Dataset& ds) { nxTable1AfterCancel(ds); };
    e.onFieldChange = [this](Dataset& ds, const QString& field) { nxTable1FieldChange(ds, field); };
    // Values written while defaults are set are neither checked nor offered to the aircraft
    // editor. Only REGIST and CAT have checks.
    e.onFieldValidate = [this](Dataset& ds, const QString& field, const QVariant& value) {
        if (m_settingDefaults)
            return;
        if (field.compare(QLatin1String("REGIST"), Qt::CaseInsensitive) == 0)
            registrationValidate(value.toString());
        else if (field.compare(QLatin1String("CAT"), Qt::CaseInsensitive) == 0)
            categoryValidate(ds, value.toString());
    };
    e.onCalcFields = [this](Dataset& ds) { nxTable1CalcFields(ds); };
    // Only a post that BeforePost marked as an amendment is written through writeAmendment with
    // today's date. Every other write runs plainly.
    e.aroundWrite = [this](Dataset& ds, const std::function<void()>& write) {
        if (m_amending)
            nalvor::writeAmendment(FormDM->nxDatabase1, ds, QDate::currentDate(), write);
        else
            write();
    };
    connect(nxTable1, &Dataset::stateChanged, this, &TFormFlRec::DataSource1StateChange);
}

void TFormFlRec::SetActivePage(int page)
{
    // A record being entered or edited is offered for saving before the index and page change
    // under it.
    if (FlRecRecordMode != 0)
        ConfirmSaveRecord(FlRecRecordMode, *nxTable1);
    m_page = page;
    FlRecGridPage = page == 1;
    // Page 2 is ordered by the Cumrecs index; pages 0 and 1 are ordered by date.
    nxTable1->setIndexName(page == 2 ? QStringLiteral("Cumrecs") : QStringLiteral("Date"));
    if (page == 2 && nxTable1->isOpen())
        nxTable1->first();
    if (!FlRecFindActive)
        setWindowTitle(page == 2 ? CumRecCaption : FlRecCaption);
    // The table page keeps whatever time format it had.
    if (page != 1)
        SetTimeFormat(page);
    setProperty("helpContext", page == 1   ? nalvor::help::FlightTable
                               : page == 2 ? nalvor::help::CumulativeHours
                                           : nalvor::help::FlightRecords);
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
    // The tab is set only when it differs from the page.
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
        // Mode 1 drives the insert-only steps: remaining time, cost, default-time notice and the
        // cancel question.
        FlRecRecordMode = 1;
        setWindowTitle(m_page == 2 ? QStringLiteral("New Cumulative Hours Record")
                                   : QStringLiteral("New Flight Record"));
        break;
    case Dataset::State::Edit:
        FlRecRecordMode = 2;
        break;
    case Dataset::State::Browse:
        if (!FlRecFindActive)
            setWindowTitle(m_page == 2 ? CumRecCaption : FlRecCaption);
        // Back in browse, the per-record state is cleared so the next record starts from nothing.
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

void TFormFlRec::nxTable1BeforeInsert(Dataset& ds)
{
    // SilentAbort stops the insert without a message.
    if (m_page == 1)
        throw nalvor::ui::SilentAbort(); // the table page only shows records
    // The record under the cursor becomes the flight that Copy repeats, with the category cut to 3
    // characters and the places to 15. An empty table leaves the last snapshot as it was.
    if (!ds.isEmpty() && m_page == 0) {
        PreviousFlight.DATE = ds.value(QStringLiteral("DATE")).toDate();
        PreviousFlight.REGIST = ds.value(QStringLiteral("REGIST")).toString();
        PreviousFlight.TYPE = ds.value(QStringLiteral("TYPE")).toString();
        PreviousFlight.CAT = ds.value(QStringLiteral("CAT")).toString().left(3);
        PreviousFlight.S_CREW = ds.value(QStringLiteral("S_CREW")).toBool();
        PreviousFlight.CAPT = ds.value(QStringLiteral("CAPT")).toString();
        PreviousFlight.FROM = ds.value(QStringLiteral("FROM")).toString().left(15);
        PreviousFlight.TO = ds.value(QStringLiteral("TO")).toString().left(15);
        // Positions the aircraft table on that flight's registration.
        nxTable2->findKey({PreviousFlight.REGIST});
    }
}

void TFormFlRec::nxTable1NewRecord(Dataset& ds)
{
    // Defaults written here set off no change handling and no validation. The Reset guard clears
    // the flag on every exit, including an exception thrown by setValue.
    m_settingDefaults = true;
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_settingDefaults};
    // Stored numbers start at 0, except calculated fields and ILS2 and ILS3, which stay null.
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const auto& def = ds.fieldDef(i);
        if (!ds.isCalculated(i) && isStoredNumber(def.type) && !kNullableCounts.contains(def.name))
            ds.setValue(i, 0);
    }
    ds.setValue(QStringLiteral("S_CREW"), true);
    ds.setValue(QStringLiteral("I_A"), false);
    if (m_page == 2) {
        // A cumulative record has no registration. That empty REGIST is what nxTable1BeforeEdit
        // uses to keep it from being edited on page 0.
        ds.setValue(QStringLiteral("DATE"), QDate(1980, 12, 31));
        ds.setValue(QStringLiteral("REMARKS"), QStringLiteral("Cumulative Hours Record"));
    } else {
        // The saved registration is cut to 7 characters, the same limit applied to
        // PendingRegistration.
        ds.setValue(QStringLiteral("REGIST"), UserSettings().regn().left(7));
    }
}

void TFormFlRec::nxTable1BeforeEdit(Dataset& ds)
{
    // A record with no registration is a cumulative record, and it is refused here before any edit
    // state starts.
    if (m_page == 0 && ds.value(QStringLiteral("REGIST")).toString().isEmpty()) {
        info(QStringLiteral("This record may only be edited in the Cumulative Hours Records page."));
        throw nalvor::ui::SilentAbort();
    }
    // Only changes made during this edit count toward the "*" amendment mark.
    FlRecChanged = false;
}

void TFormFlRec::nxTable1FieldChange(Dataset& ds, const QString& field)
{
    if (m_settingDefaults)
        return;
    const QString name = field.toUpper();
    // FlRecChanged decides in BeforePost whether an edit is marked as amended.
    if (nalvor::isAmendmentField(name))
        FlRecChanged = true;
    if (name == QLatin1String("DATE"))
        FlRecDateChanged = true;
    if (nalvor::ApproachNames.contains(name))
        FlRecApproachesChanged = true;
    // Capacities and durations go to totalsChanged and the registration to registrationChanged.
    // Remarks changed during an edit record where the old "*" was: "Night *" gives indexOf 6 and a
    // mark of 7, and no "*" gives -1 + 1 = 0.
    if (nalvor::CapacityFields.contains(name) || name == QLatin1String("DDUR") ||
        name == QLatin1String("NDUR"))
        totalsChanged(ds, name);
    else if (name == QLatin1String("REGIST"))
        registrationChanged(ds);
    else if (name == QLatin1String("REMARKS") && ds.state() == Dataset::State::Edit)
        FlRecRemarksMark =
            int(ds.oldValue(ds.fieldIndex(QStringLiteral("REMARKS"))).toString().indexOf(u'*')) + 1;
}

void TFormFlRec::totalsChanged(Dataset& ds, const QString& field)
{
    const nalvor::CapacityMinutes capacities = nalvor::capacitiesOf(ds);
    if (nalvor::CapacityFields.contains(field)) {
        // A capacity breaking the totals throws before DDUR and NDUR are rewritten.
        if (const auto message = nalvor::checkCapacityTotals(capacities))
            throw EMessage(*message);
        // Day and night durations follow the capacities, so they are never typed into separately.
        ds.setValue(QStringLiteral("DDUR"), double(capacities.ddur().count()));
        ds.setValue(QStringLiteral("NDUR"), double(capacities.ndur().count()));
        // What is left of the computed time follows what is entered now, so a corrected field counts once.
        if (FlRecRecordMode == 1)
            FlRecRemainingDuration =
                int(nalvor::remainingToCopy(Minutes(FlRecCalcDuration), capacities).count());
        return;
    }
    // Setting night duration to zero also zeroes night take-offs and landings.
    if (field == QLatin1String("NDUR") && minutesOf(ds, QStringLiteral("NDUR")).count() == 0) {
        ds.setValue(QStringLiteral("NTO"), 0);
        ds.setValue(QStringLiteral("NLDG"), 0);
    }
    // Only a new record is repriced, and only when its aircraft is found. The aircraft's field 6
    // gives the rate.
    if (FlRecRecordMode == 1 && !ds.value(QStringLiteral("REGIST")).toString().isEmpty() &&
        nxTable2->findKey({ds.value(QStringLiteral("REGIST"))})) {
        if (const auto cost = nalvor::flightCost(capacities.total(), nxTable2->field(6).asFloat()))
            ds.setValue(QStringLiteral("COST"), *cost);
    }
}

// A registration that is not among the aircraft is offered to the aircraft editor; unless the pilot
// adds it there, it is refused and the record keeps its registration.
void TFormFlRec::registrationValidate(const QString& registration)
{
    // An empty registration, a closed aircraft table or a known aircraft passes without a
    // question.
    if (registration.isEmpty() || !nxTable2->isOpen() || nxTable2->findKey({registration}))
        return;
    // Cleared first. The registration is accepted only if this is true once the editor returns and
    // the aircraft is then found.
    AircraftAdded = false;
    if (nalvor::ui::askYesNo(
            QStringLiteral("A/C %1 is not in your Aircraft Records Table. Would you like to enter it now?")
                .arg(registration))) {
        // The registration is handed to the editor only while it is open. Refreshing makes a newly
        // saved aircraft findable.
        PendingRegistration = registration.left(7);
        if (FormMain)
            FormMain->ButtonADClick(wwDBLookupCombo1);
        PendingRegistration.clear();
        nxTable2->refresh();
    }
    if (!AircraftAdded || !nxTable2->findKey({registration})) {
        if (wwDBLookupCombo1)
            wwDBLookupCombo1->setFocus();
        throw nalvor::ui::SilentAbort();
    }
}

// A cumulative record's category decides which columns of the logbook its hours are counted in, so
// changing it on a record already saved is confirmed; declining drops the whole amendment.
void TFormFlRec::categoryValidate(Dataset& ds, const QString& category)
{
    // Only an edit on the cumulative page that actually changes CAT is asked about. Batch updates
    // pass without a question.
    if (m_page != 2 || FlRecBatchUpdate || ds.state() != Dataset::State::Edit ||
        category == ds.value(QStringLiteral("CAT")).toString())
        return;
    if (!nalvor::ui::askYesNo(QStringLiteral(
            "This record's A/C Category has been changed.Are you sure you want to change it?"))) {
        // Cancelling drops every change in the edit, not only the category.
        ds.cancel();
        throw nalvor::ui::SilentAbort();
    }
}

void TFormFlRec::registrationChanged(Dataset& ds)
{
    if (!nxTable2->isOpen() || !nxTable2->findKey({ds.value(QStringLiteral("REGIST"))}))
        return;
    // The aircraft record is read by position: type, category, default places, hourly cost.
    ds.setValue(QStringLiteral("TYPE"), nxTable2->field(1).value());
    ds.setValue(QStringLiteral("CAT"), nxTable2->field(2).value());
    // Only a new record takes the aircraft's default places, cost and empty places. Edits keep
    // their own From, To and COST.
    if (ds.state() == Dataset::State::Insert) {
        if (ds.value(QStringLiteral("FROM")).toString().isEmpty())
            ds.setValue(QStringLiteral("FROM"), nxTable2->field(4).value());
        if (ds.value(QStringLiteral("TO")).toString().isEmpty())
            ds.setValue(QStringLiteral("TO"), nxTable2->field(5).value());
        // A new flight is priced from the aircraft it is now on.
        if (const auto cost =
                nalvor::flightCost(nalvor::capacitiesOf(ds).total(), nxTable2->field(6).asFloat()))
            ds.setValue(QStringLiteral("COST"), *cost);
    }
}

// Runs for every record read, so the fields are found by position once, not by name each time.
void TFormFlRec::nxTable1CalcFields(Dataset& ds)
{
    static const char* const kInputs[] = {"DP1", "DP2", "DP3", "DP4", "NP1",
                                          "NP2", "NP3", "NP4", "CAT", "S_CREW"};
    static const char* const kOutputs[] = {"TOTAL", "SE",    "ME",   "MULTI", "PIC",  "P2",
                                           "PUT",   "INSTR", "PF",   "DSP1",  "DSP2", "NSP1",
                                           "NSP2",  "DMP1",  "DMP2", "NMP1",  "NMP2"};
    // The index cache is built on the first call and rebuilt whenever the field count changes.
    // Slots 0–7 are the capacities, 8 is CAT, 9 is S_CREW, and the outputs follow from slot 10.
    if (m_calcIndexes.size() != std::size(kInputs) + std::size(kOutputs) ||
        m_calcFieldCount != ds.fieldCount()) {
        m_calcIndexes.clear();
        for (const char* name : kInputs)
            m_calcIndexes.push_back(ds.fieldIndex(QString::fromLatin1(name)));
        for (const char* name : kOutputs)
            m_calcIndexes.push_back(ds.fieldIndex(QString::fromLatin1(name)));
        m_calcFieldCount = ds.fieldCount();
    }
    const auto& in = m_calcIndexes;
    auto minutesAt = [&ds](int index) { return Minutes::fromStored(ds.value(index).toDouble()); };
    const nalvor::CapacityMinutes capacities{minutesAt(in[0]), minutesAt(in[1]), minutesAt(in[2]),
                                             minutesAt(in[3]), minutesAt(in[4]), minutesAt(in[5]),
                                             minutesAt(in[6]), minutesAt(in[7])};
    const auto calc =
        nalvor::calculateFlightFields(ds.value(in[8]).toString(), ds.value(in[9]).toBool(), capacities);
    const size_t out = std::size(kInputs);
    // Writes output slot 'slot' as a double. For example, minutes(3, ...) writes MULTI at in[13].
    auto minutes = [&](size_t slot, Minutes value) { ds.setValue(in[out + slot], double(value.count())); };
    minutes(0, calc.total);
    ds.setValue(in[out + 1], calc.se);
    ds.setValue(in[out + 2], calc.me);
    minutes(3, calc.multi);
    minutes(4, calc.pic);
    minutes(5, calc.p2);
    minutes(6, calc.put);
    minutes(7, calc.instr);
    ds.setValue(in[out + 8], calc.pf);
    minutes(9, calc.dsp1);
    minutes(10, calc.dsp2);
    minutes(11, calc.nsp1);
    minutes(12, calc.nsp2);
    minutes(13, calc.dmp1);
    minutes(14, calc.dmp2);
    minutes(15, calc.nmp1);
    minutes(16, calc.nmp2);
}

void TFormFlRec::nxTable1BeforePost(Dataset& ds)
{
    // Cleared first, so a post that fails any check below never writes as an amendment.
    m_amending = false;
    m_settingDefaults = true;
    // Null stored numbers become 0, without counting as changes, before the checks read them. ILS2
    // and ILS3 may stay null.
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const auto& def = ds.fieldDef(i);
        if (!ds.isCalculated(i) && isStoredNumber(def.type) && !kNullableCounts.contains(def.name) &&
            ds.value(i).isNull())
            ds.setValue(i, 0);
    }
    m_settingDefaults = false;
    // Batch updates skip every question, check and remarks mark.
    if (FlRecBatchUpdate)
        return;
    if (FlRecRecordMode == 2)
        ConfirmAmendment(ds);
    if (AppBox && AppBox->isVisible())
        ApproachesExit();

    const nalvor::FlightEntry entry = entryOf(ds);
    if (const auto message = nalvor::checkCapacityTotals(entry.capacities))
        throw EMessage(*message);
    // Page 0 gets the flight checks. The other pages get the cumulative record check.
    if (m_page == 0) {
        if (const auto message = nalvor::checkRequiredFlightFields(entry))
            throw EMessage(*message);
        using nalvor::ui::MsgButtons;
        using nalvor::ui::MsgKind;
        using nalvor::ui::MsgResult;
        // Answering No throws SilentAbort, so the record stays in its edit state for correction.
        if (nalvor::noHoursEntered(entry.capacities) &&
            nalvor::ui::messageDlg(nalvor::kNoHoursQuestion, MsgKind::Warning, MsgButtons::YesNo) ==
                MsgResult::No)
            throw nalvor::ui::SilentAbort();
        // The computed time is rounded as it is shown before it is compared with the entered
        // hours.
        const Minutes computed = nalvor::durationAsShown(Minutes(FlRecCalcDuration), durationForm());
        if (nalvor::durationMismatch(computed, entry.capacities) &&
            nalvor::ui::messageDlg(nalvor::kDurationMismatchQuestion, MsgKind::Warning, MsgButtons::YesNo) ==
                MsgResult::No)
            throw nalvor::ui::SilentAbort();
        if (const auto message = nalvor::checkPilotInCommand(entry))
            throw EMessage(*message);
        // Empty times become 00:00 once the record is sure to be saved, so the notice tells of it.
        FlRecDefaultTime = false;
        // The times are filled only after every question was answered Yes. FlRecDefaultTime makes
        // AfterPost tell the pilot.
        for (const char* time : {"DEP", "ARR"}) {
            const QString field = QString::fromLatin1(time);
            if (ds.value(field).toString().trimmed().isEmpty()) {
                // A time the program fills in is not the pilot's amendment.
                m_settingDefaults = true;
                ds.setValue(field, QStringLiteral("00:00"));
                m_settingDefaults = false;
                FlRecDefaultTime = true;
            }
        }
    } else if (const auto message = nalvor::checkCumulativeRecord(entry)) {
        throw EMessage(*message);
    }

    // The amendment mark stays: a "*" the pilot removed while editing comes back; a record amended in
    // a field that counts gets one. A remark too long to take it is never cut.
    const QString remarks = ds.value(QStringLiteral("REMARKS")).toString();
    // For example, remarks that were "Night *" when the edit began, changed to "Night", give
    // keepMark true, so the mark is added back.
    const bool keepMark = FlRecRemarksMark > 0 && !remarks.contains(u'*');
    const bool amended = FlRecRecordMode == 2 && FlRecChanged;
    if (keepMark || amended) {
        const auto marked = nalvor::markAmended(remarks);
        // markAmended gives nothing when the marked remarks would be too long, and the post fails
        // instead of cutting them.
        if (!marked)
            throw EMessage(
                QStringLiteral("The remarks are too long to be marked as amended with \"*\". Please "
                               "shorten them to 49 characters."));
        m_settingDefaults = true;
        ds.setValue(QStringLiteral("REMARKS"), *marked);
        m_settingDefaults = false;
    }
    // Set last, so aroundWrite logs an amendment only when every check above has passed.
    m_amending = amended;
}

void TFormFlRec::nxTable1AfterPost(Dataset& ds)
{
    m_amending = false;
    if (FlRecBatchUpdate)
        return;
    const bool recordPage = m_page == 0;
    // A new record is announced only when ConfirmSaved is on or a default time was filled in. An
    // amendment is always announced.
    if (FlRecRecordMode == 1 && (ConfirmSaved || FlRecDefaultTime)) {
        if (!recordPage)
            info(QStringLiteral("Cumulative Hours record added to Logbook."));
        else if (FlRecDefaultTime)
            info(QStringLiteral(
                "Flight added to Logbook.\r\rPlease note a default time '00:00' has been entered in "
                "the empty Departure and/or Arrival Time field"));
        else
            info(QStringLiteral("Flight added to Logbook."));
    } else if (FlRecRecordMode == 2) {
        info(recordPage ? QStringLiteral("Flight details amended.")
                        : QStringLiteral("Cumulative Hours record details amended."));
    }
    FlRecRecordMode = 0;
    FlRecChanged = false;
    DataChanged = true;
    // Reopening the lookups makes places or captains from this record available at once.
    RebuildQueries();
    // A flight dated before the logbook's first date moves it back at once.
    const QDate date = ds.value(QStringLiteral("DATE")).toDate();
    if (date.isValid() && (!FirstDate.isValid() || date < FirstDate))
        UpdateFirstDate();
}

void TFormFlRec::nxTable1BeforeDelete(Dataset&)
{
    ConfirmDeleteCurrentRecord();
}

void TFormFlRec::nxTable1AfterDelete(Dataset&)
{
    FlRecRecordMode = 0;
    info(QStringLiteral("Record deleted."));
}

void TFormFlRec::nxTable1BeforeCancel(Dataset&)
{
    // Cancelling a new record asks first, unless a confirmation is already running. No keeps the
    // record being entered.
    if (FlRecRecordMode == 1 && !InConfirm &&
        !nalvor::ui::askYesNo(QStringLiteral("Delete the current record?")))
        throw nalvor::ui::SilentAbort(); // the new record stays
}

void TFormFlRec::nxTable1AfterCancel(Dataset&)
{
    // The message is chosen before the mode is reset to 0.
    info(FlRecRecordMode == 1 ? QStringLiteral("New record deleted.")
                              : QStringLiteral("Amendments cancelled."));
    FlRecRecordMode = 0;
    FlRecChanged = false;
}

void TFormFlRec::CopyPreviousRecord()
{
    // Copying needs a new record and a previous flight snapshot. Without a registration in the
    // snapshot, nothing is copied.
    if (nxTable1->state() != Dataset::State::Insert || PreviousFlight.REGIST.isEmpty())
        return;
    Dataset& ds = *nxTable1;
    ds.setValue(QStringLiteral("DATE"), PreviousFlight.DATE);
    ds.setValue(QStringLiteral("REGIST"), PreviousFlight.REGIST);
    ds.setValue(QStringLiteral("TYPE"), PreviousFlight.TYPE);
    ds.setValue(QStringLiteral("CAPT"), PreviousFlight.CAPT);
    ds.setValue(QStringLiteral("CAT"), PreviousFlight.CAT);
    ds.setValue(QStringLiteral("S_CREW"), PreviousFlight.S_CREW);
    // The new route is derived by copiedRoute from the previous flight's From and To.
    const nalvor::Route route = nalvor::copiedRoute({PreviousFlight.FROM, PreviousFlight.TO});
    ds.setValue(QStringLiteral("FROM"), route.from);
    ds.setValue(QStringLiteral("TO"), route.to);
}

QString TFormFlRec::CalcHours(const QString& departure, const QString& arrival)
{
    const auto dep = nalvor::parseClockTime(departure);
    const auto arr = nalvor::parseClockTime(arrival);
    // If either time does not parse, the result is empty and the stored durations keep their old
    // values.
    if (!dep || !arr)
        return {};
    const Minutes duration = nalvor::flightDuration(*dep, *arr);
    FlRecCalcDuration = int(duration.count());
    // In a new record, what is left excludes the hours already entered. While editing, it is the
    // whole duration.
    FlRecRemainingDuration =
        FlRecRecordMode == 1 ? int(nalvor::remainingToCopy(duration, nalvor::capacitiesOf(*nxTable1)).count())
                             : FlRecCalcDuration;
    return nalvor::durationLabel(duration, durationForm(), nalvor::Formats().decimalSeparator);
}

void TFormFlRec::CopyHours(const QString& field)
{
    // Only capacity fields of a record being entered take the remaining time. It is written as a
    // double count of minutes.
    if (nxTable1->state() != Dataset::State::Insert || !nalvor::CapacityFields.contains(field.toUpper()))
        return;
    nxTable1->setValue(field, double(FlRecRemainingDuration));
}
