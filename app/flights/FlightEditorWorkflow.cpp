// SPDX-License-Identifier: GPL-3.0-or-later
// The flight record editor's record workflow: previous-flight memory, new-record defaults, the
// field rules, validation and the amendment rule of a post, and the delete and cancel questions.
#include "FlightEditor.h"
#include "forms/FormErrors.h"

#include "AmendmentRegister.h"
#include "FlightRecord.h"
#include "Formats.h"
#include "core/Clock.h"
#include "db/Collation.h"
#include "forms/DataModule.h"
#include "forms/RecordEditorParts.h"
#include "forms/SaveQuestions.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "printing/SelectionDialog.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QSignalBlocker>

using nalvor::Minutes;
using nalvor::db::Dataset;
using nalvor::recordParts::durationForm;

namespace {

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

bool isStoredNumber(nalvor::db::FieldType type)
{
    using nalvor::db::FieldType;
    return type == FieldType::Float || type == FieldType::Smallint || type == FieldType::Integer;
}

void info(const QString& text)
{
    nalvor::ui::showInformation(text);
}

} // namespace

void TFormFlRec::nxTable1BeforeInsert(Dataset& ds)
{
    if (m_page == 1)
        throw nalvor::ui::SilentAbort(); // the table page only shows records
    if (!ds.isEmpty() && m_page == 0) {
        PreviousFlight.DATE = ds.value(QStringLiteral("DATE")).toDate();
        PreviousFlight.REGIST = ds.value(QStringLiteral("REGIST")).toString();
        PreviousFlight.TYPE = ds.value(QStringLiteral("TYPE")).toString();
        PreviousFlight.CAT = ds.value(QStringLiteral("CAT")).toString().left(3);
        PreviousFlight.S_CREW = ds.value(QStringLiteral("S_CREW")).toBool();
        PreviousFlight.CAPT = ds.value(QStringLiteral("CAPT")).toString();
        PreviousFlight.FROM = ds.value(QStringLiteral("FROM")).toString().left(15);
        PreviousFlight.TO = ds.value(QStringLiteral("TO")).toString().left(15);
        nxTable2->findKey({PreviousFlight.REGIST});
    }
}

void TFormFlRec::nxTable1NewRecord(Dataset& ds)
{
    m_settingDefaults = true;
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_settingDefaults};
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const auto& def = ds.fieldDef(i);
        if (!ds.isCalculated(i) && isStoredNumber(def.type) && !kNullableCounts.contains(def.name))
            ds.setValue(i, 0);
    }
    ds.setValue(QStringLiteral("S_CREW"), true);
    ds.setValue(QStringLiteral("I_A"), false);
    if (m_page == 2) {
        ds.setValue(QStringLiteral("DATE"), QDate(1980, 12, 31));
        ds.setValue(QStringLiteral("REMARKS"), QStringLiteral("Cumulative Hours Record"));
    } else {
        ds.setValue(QStringLiteral("REGIST"), UserSettings().regn().left(7));
    }
}

void TFormFlRec::nxTable1BeforeEdit(Dataset& ds)
{
    if (m_page == 0 && ds.value(QStringLiteral("REGIST")).toString().isEmpty()) {
        info(QStringLiteral("This record may only be edited in the Cumulative Hours Records page."));
        throw nalvor::ui::SilentAbort();
    }
    FlRecChanged = false;
}

void TFormFlRec::nxTable1FieldValidate(Dataset& ds, const QString& field, const QVariant& value)
{
    if (m_settingDefaults)
        return;
    if (field.compare(QLatin1String("REGIST"), Qt::CaseInsensitive) == 0)
        registrationValidate(value.toString());
    else if (field.compare(QLatin1String("CAT"), Qt::CaseInsensitive) == 0)
        categoryValidate(ds, value.toString());
}

void TFormFlRec::nxTable1FieldChange(Dataset& ds, const QString& field)
{
    if (m_settingDefaults)
        return;
    const QString name = field.toUpper();
    if (nalvor::isAmendmentField(name))
        FlRecChanged = true;
    if (name == QLatin1String("DATE"))
        FlRecDateChanged = true;
    if (nalvor::ApproachNames.contains(name))
        FlRecApproachesChanged = true;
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
        if (const auto message = nalvor::checkCapacityTotals(capacities))
            throw EMessage(*message);
        ds.setValue(QStringLiteral("DDUR"), double(capacities.ddur().count()));
        ds.setValue(QStringLiteral("NDUR"), double(capacities.ndur().count()));
        // What is left of the computed time follows what is entered now, so a corrected field counts once.
        if (FlRecRecordMode == 1)
            FlRecRemainingDuration =
                int(nalvor::remainingToCopy(Minutes(FlRecCalcDuration), capacities).count());
        return;
    }
    if (field == QLatin1String("NDUR") && minutesOf(ds, QStringLiteral("NDUR")).count() == 0) {
        ds.setValue(QStringLiteral("NTO"), 0);
        ds.setValue(QStringLiteral("NLDG"), 0);
    }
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
    if (registration.isEmpty() || !nxTable2->isOpen() || nxTable2->findKey({registration}))
        return;
    AircraftAdded = false;
    if (nalvor::ui::askYesNo(
            QStringLiteral("A/C %1 is not in your Aircraft Records Table. Would you like to enter it now?")
                .arg(registration))) {
        PendingRegistration = registration.left(7);
        if (FormMain)
            FormMain->ButtonADClick(nalvor::AircraftEditorCaller::FlightLookup);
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
    if (m_page != 2 || FlRecBatchUpdate || ds.state() != Dataset::State::Edit ||
        category == ds.value(QStringLiteral("CAT")).toString())
        return;
    if (!nalvor::ui::askYesNo(QStringLiteral(
            "This record's A/C Category has been changed.Are you sure you want to change it?"))) {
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

void TFormFlRec::nxTable1CalcFields(Dataset& ds)
{
    m_calcFields.calculate(ds);
}

void TFormFlRec::nxTable1BeforePost(Dataset& ds)
{
    m_amending = false;
    m_settingDefaults = true;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const auto& def = ds.fieldDef(i);
        if (!ds.isCalculated(i) && isStoredNumber(def.type) && !kNullableCounts.contains(def.name) &&
            ds.value(i).isNull())
            ds.setValue(i, 0);
    }
    m_settingDefaults = false;
    if (FlRecBatchUpdate)
        return;
    if (FlRecRecordMode == 2)
        ConfirmAmendment(ds);
    if (AppBox && AppBox->isVisible())
        ApproachesExit();

    const nalvor::FlightEntry entry = entryOf(ds);
    if (const auto message = nalvor::checkCapacityTotals(entry.capacities))
        throw EMessage(*message);
    if (m_page == 0) {
        if (const auto message = nalvor::checkRequiredFlightFields(entry))
            throw EMessage(*message);
        using nalvor::ui::MsgButtons;
        using nalvor::ui::MsgKind;
        using nalvor::ui::MsgResult;
        if (nalvor::noHoursEntered(entry.capacities) &&
            nalvor::ui::messageDlg(nalvor::kNoHoursQuestion, MsgKind::Warning, MsgButtons::YesNo) ==
                MsgResult::No)
            throw nalvor::ui::SilentAbort();
        const Minutes computed = nalvor::durationAsShown(Minutes(FlRecCalcDuration), durationForm());
        if (nalvor::durationMismatch(computed, entry.capacities) &&
            nalvor::ui::messageDlg(nalvor::kDurationMismatchQuestion, MsgKind::Warning, MsgButtons::YesNo) ==
                MsgResult::No)
            throw nalvor::ui::SilentAbort();
        if (const auto message = nalvor::checkPilotInCommand(entry))
            throw EMessage(*message);
        // Empty times become 00:00 once the record is sure to be saved, so the notice tells of it.
        FlRecDefaultTime = false;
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
    const bool keepMark = FlRecRemarksMark > 0 && !remarks.contains(u'*');
    const bool amended = FlRecRecordMode == 2 && FlRecChanged;
    if (keepMark || amended) {
        const auto marked = nalvor::markAmended(remarks);
        if (!marked)
            throw EMessage(
                QStringLiteral("The remarks are too long to be marked as amended with \"*\". Please "
                               "shorten them to 49 characters."));
        m_settingDefaults = true;
        ds.setValue(QStringLiteral("REMARKS"), *marked);
        m_settingDefaults = false;
    }
    m_amending = amended;
}

// An amendment writes its register rows in the transaction of the record's own write.
void TFormFlRec::nxTable1Write(Dataset& ds, const std::function<void()>& write)
{
    if (m_amending)
        nalvor::writeAmendment(FormDM->nxDatabase1, ds, nalvor::today(), write);
    else
        write();
}

void TFormFlRec::nxTable1AfterPost(Dataset& ds)
{
    m_amending = false;
    if (FlRecBatchUpdate)
        return;
    const bool recordPage = m_page == 0;
    if (FlRecRecordMode == 1 && (ConfirmSaved || FlRecDefaultTime)) {
        if (!recordPage)
            info(QStringLiteral("Cumulative Hours record added to Logbook."));
        else if (FlRecDefaultTime)
            info(QStringLiteral(
                "Flight added to Logbook.\n\nPlease note a default time '00:00' has been entered in "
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
    addWrittenLookups(ds);
    // A flight dated before the logbook's first date moves it back at once.
    const QDate date = ds.value(QStringLiteral("DATE")).toDate();
    if (date.isValid() && (!FirstDate.isValid() || date < FirstDate))
        UpdateFirstDate();
}

// The lookup lists read so far take the places and the pilot in command of the record saved, so a
// save reads no other flight; a list not read yet reads the saved record with the others when it
// is first used, and a value the record no longer uses goes when the lists are next filled afresh.
void TFormFlRec::addWrittenLookups(const Dataset& ds)
{
    m_lookupsStale = true;
    const QDate date = ds.value(QStringLiteral("DATE")).toDate();
    if (!date.isValid() || date < (LookupDate.isValid() ? LookupDate : QDate(1900, 1, 1)))
        return;
    const auto add = [this, &ds](QComboBox* combo, const char* field) {
        const QString value = ds.value(QString::fromLatin1(field)).toString();
        const nalvor::db::Query* list = placeQueryOf(combo);
        if (!combo || !list || !list->isOpen() || value.isEmpty() ||
            combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
            return;
        int at = 0;
        while (at < combo->count() && nalvor::db::compareNoCase(combo->itemText(at), value) <= 0)
            ++at;
        const QString text = combo->currentText();
        QSignalBlocker block(combo);
        combo->insertItem(at, value);
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
    };
    add(wwDBLookupCombo4, "CAPT");
    if (FRLookup == 0) {
        add(wwDBLookupCombo2, "FROM");
        add(wwDBLookupCombo3, "TO");
    }
}

void TFormFlRec::nxTable1BeforeCancel(Dataset&)
{
    confirmNewRecordCancel();
}

void TFormFlRec::nxTable1AfterCancel(Dataset& ds)
{
    RecordEditor::nxTable1AfterCancel(ds);
    FlRecChanged = false;
}

void TFormFlRec::CopyPreviousRecord()
{
    if (nxTable1->state() != Dataset::State::Insert || PreviousFlight.REGIST.isEmpty())
        return;
    Dataset& ds = *nxTable1;
    ds.setValue(QStringLiteral("DATE"), PreviousFlight.DATE);
    ds.setValue(QStringLiteral("REGIST"), PreviousFlight.REGIST);
    ds.setValue(QStringLiteral("TYPE"), PreviousFlight.TYPE);
    ds.setValue(QStringLiteral("CAPT"), PreviousFlight.CAPT);
    ds.setValue(QStringLiteral("CAT"), PreviousFlight.CAT);
    ds.setValue(QStringLiteral("S_CREW"), PreviousFlight.S_CREW);
    const nalvor::Route route = nalvor::copiedRoute({PreviousFlight.FROM, PreviousFlight.TO});
    ds.setValue(QStringLiteral("FROM"), route.from);
    ds.setValue(QStringLiteral("TO"), route.to);
}

QString TFormFlRec::CalcHours(const QString& departure, const QString& arrival)
{
    const auto dep = nalvor::parseClockTime(departure);
    const auto arr = nalvor::parseClockTime(arrival);
    if (!dep || !arr)
        return {};
    const Minutes duration = nalvor::flightDuration(*dep, *arr);
    FlRecCalcDuration = int(duration.count());
    FlRecRemainingDuration =
        FlRecRecordMode == 1 ? int(nalvor::remainingToCopy(duration, nalvor::capacitiesOf(*nxTable1)).count())
                             : FlRecCalcDuration;
    return nalvor::durationLabel(duration, durationForm(), nalvor::Formats().decimalSeparator);
}

void TFormFlRec::CopyHours(const QString& field)
{
    if (nxTable1->state() != Dataset::State::Insert || !nalvor::CapacityFields.contains(field.toUpper()))
        return;
    nxTable1->setValue(field, double(FlRecRemainingDuration));
}
