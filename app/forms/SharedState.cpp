// SPDX-License-Identifier: GPL-3.0-or-later
#include "SharedState.h"
#include "SettingsFailure.h"

#include "DataModule.h"
#include "Duration.h"
#include "Formats.h"
#include "db/Table.h"
#include "ui/Messages.h"

#include <QDir>

// IniFile stays null until InitUserSettings opens it; before that, UserSettings throws an
// IniError.
nalvor::IniFile* IniFile = nullptr;
QString DataPath;
QString PilotName;
QString DataTitle;
QString ReportTitle;
bool TimeInHHMM = false;
bool ConfirmSaved = true;
bool ColorBanding = true;
qint32 EditColor = 0xAEEAEA;
qint32 NoEditColor = 0xF3D9D9;
quint8 FRLookup = 0;
QDate LookupDate;
QDate FirstDate;
QDate StartDate;
QDate EndDate;
QTime StartTime;
QTime EndTime;
QString SelectionCriteria;
QChar ReportKind;
bool DataChanged = false;
bool InConfirm = false;
bool LargeFonts = false;
bool ThemesEnabled = false;
quint8 HandheldKind = 0;
bool HandheldEnabled = false;
QString HandheldName;
QString HandheldPath;

namespace {

const QString kSettingsFileName = QStringLiteral("Nalvor.Ini");

} // namespace

// ---- settings -----------------------------------------------------------------------------------

nalvor::Settings UserSettings()
{
    if (!IniFile)
        throw nalvor::IniError(QStringLiteral("The settings file is not open."));
    return nalvor::Settings(*IniFile);
}

namespace {
// The flag is reset whenever InitUserSettings opens a new IniFile, so each settings file shows at
// most one failure.
bool SettingsFailureShown = false; // for the open settings file
} // namespace

QString InitUserSettings()
{
    // Once a pilot name is known, later calls return at once, so the settings and titles are
    // loaded only once. An empty Logbook leaves PilotName empty and lets each call read everything
    // again.
    if (!PilotName.isEmpty())
        return PilotName;
    if (!IniFile) {
        // An existing settings file is looked for first. When none is found, a new one is named in
        // DataPath.
        QString path = nalvor::db::Database::findFile(DataPath, kSettingsFileName);
        if (path.isEmpty())
            path = QDir(DataPath).filePath(kSettingsFileName);
        IniFile = new nalvor::IniFile(path);
        SettingsFailureShown = false;
    }
    // TimeInHHMM is refreshed here, before any duration is formatted through FormatMinutes or
    // durationForm.
    TimeInHHMM = UserSettings().mins();

    nalvor::db::Table pilot(&FormDM->nxDatabase1);
    pilot.setTableName(QStringLiteral("Logbook"));
    pilot.open();
    constexpr int kPilotNamePosition = 32;
    // The name is read by field position from the table's current record. An empty table gives an
    // empty name, and the titles then end in "for :".
    PilotName = pilot.isEmpty() ? QString() : pilot.field(kPilotNamePosition).asString();
    DataTitle = QStringLiteral("Nalvor Data for ") + PilotName + QLatin1Char(':');
    ReportTitle = QStringLiteral("Nalvor Report for ") + PilotName + QLatin1Char(':');
    return PilotName;
}

void SettingsNotSaved(const QString& text)
{
    if (SettingsFailureShown)
        return;
    SettingsFailureShown = true;
    nalvor::ui::showError(text);
}

// ---- durations and dates --------------------------------------------------------------------------

QString FormatMinutes(qint64 minutes)
{
    return nalvor::formatDuration(nalvor::Minutes(minutes),
                                  TimeInHHMM ? nalvor::DurationForm::HoursMinutes
                                             : nalvor::DurationForm::DecimalHours,
                                  nalvor::Formats().decimalSeparator);
}

QVariant SQLDateLiteral(const QDateTime& value)
{
    // Only the date part is kept; the time of value is dropped.
    return value.date();
}

double ReadFloatSetting(const QString& key)
{
    return UserSettings().readFloat(key);
}

void RemoveApproachRemarks(nalvor::db::Field remarks, const nalvor::ApproachCounts& written)
{
    remarks.setValue(nalvor::removeApproachEntry(remarks.asString(), written));
}

void AddApproachRemarks(nalvor::db::Field remarks, const nalvor::ApproachCounts& counts)
{
    remarks.setValue(nalvor::addApproachEntry(remarks.asString(), counts));
}

// ---- totals -------------------------------------------------------------------------------------

TTotalsArray TotalsArray{};
TBroughtForward BroughtForward{};
TPeriodArray PeriodArray;
// -1 means no period table has been worked out, since PeriodCount holds the index of the last row.
qint32 PeriodCount = -1;
qint64 PeriodGrandTotal = 0;
float PeriodMaxValue = 0;
QString PeriodText;

qint32 CalcTotals(QChar mode, const nalvor::FlightFilter& filter, quint8 capacity)
{
    // Both arrays are cleared first, so a throw from calcTotals leaves zeros rather than figures
    // from the previous call.
    TotalsArray.fill(0);
    BroughtForward.fill(0);
    const nalvor::Totals totals = nalvor::calcTotals(
        FormDM->nxDatabase1, {nalvor::totalsModeFromLetter(mode), filter, capacity, StartDate, EndDate});
    TotalsArray = totals.cells;
    BroughtForward = totals.broughtForward;
    return totals.records;
}

qint64 SimulatorTotals(QChar mode, const QString& deviceType)
{
    // "P" fills only the brought-forward figures before StartDate and returns 0. "T" counts a
    // device type's minutes from StartDate to EndDate, and any other letter counts all simulator
    // minutes.
    if (mode == u'P') {
        BroughtForward.fill(0);
        BroughtForward = nalvor::simulatorBroughtForward(FormDM->nxDatabase1, StartDate);
        return 0;
    }
    if (mode == u'T')
        return nalvor::simulatorMinutes(FormDM->nxDatabase1, StartDate, EndDate, deviceType);
    return nalvor::simulatorMinutes(FormDM->nxDatabase1);
}

void CalcHoursByPeriod(QChar mode, const QDate& from, const QDate& to)
{
    // Every result is reset before the calculation, so a throw leaves an empty period table rather
    // than a stale one.
    PeriodArray.clear();
    PeriodCount = -1;
    PeriodGrandTotal = 0;
    PeriodMaxValue = 0;
    PeriodText.clear();
    nalvor::PeriodTable table =
        nalvor::calcHoursByPeriod(FormDM->nxDatabase1, nalvor::periodKindFromLetter(mode), from, to);
    PeriodText =
        nalvor::Formats().formatDate(from) + QStringLiteral(" - ") + nalvor::Formats().formatDate(to);
    // PeriodCount is the last row's index: 12 rows give 11, and an empty table gives -1 again.
    PeriodCount = qint32(table.rows.size()) - 1;
    PeriodGrandTotal = table.grandTotal;
    PeriodMaxValue = float(table.largestTotal);
    PeriodArray = std::move(table.rows);
}
