// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunStep.h"

#include "Catalogue.h"

#include "db/DbError.h"
#include "ini/IniFile.h"

#include <QDir>

#include <optional>

namespace nalvor::conv {

namespace {

const QString kFailed = QStringLiteral("F");
const QString kSucceeded = QStringLiteral("T");
const QString kTableLabelKey = QStringLiteral("DBName");

enum Step
{
    kFlightRecords = 3,
    kTablesWithoutFlights = 5,
    kAllTablesByName = 6
};

// The key that carries a step's result, empty for a step without one.
QString resultKey(int step)
{
    switch (step) {
    case kFlightRecords:
        return QStringLiteral("FlightResult");
    case kTablesWithoutFlights:
    case kAllTablesByName:
        return QStringLiteral("ConvResult");
    default:
        return {};
    }
}

// The tables a step opens in the data folder.
QStringList stepTables(int step)
{
    switch (step) {
    case kFlightRecords:
        return {QStringLiteral("LOGBOOK1"), QStringLiteral("LOGBOOK7")};
    case kTablesWithoutFlights:
    case kAllTablesByName: {
        QStringList tables;
        for (const LabelledTable& t : tablesCopiedByName(step == kAllTablesByName))
            tables << t.table;
        return tables;
    }
    default:
        return {};
    }
}

// The outcome of a step: failed, and for the tables copied by name the label of the table.
struct Outcome
{
    bool failed = false;
    QString label;
};

Outcome performStep(int step, db::Database& database, const QString& dataFolder, const Say& say)
{
    const QString oldFolder = QDir(dataFolder).filePath(kOldTablesFolder);
    switch (step) {
    case kFlightRecords:
        convertFlightRecords(database, oldFolder, say);
        return {};
    case kTablesWithoutFlights:
    case kAllTablesByName: {
        const CopyOutcome copied =
            convertTablesByName(database, oldFolder, tablesCopiedByName(step == kAllTablesByName), say);
        return {copied.failed, copied.label};
    }
    default:
        return {};
    }
}

// The first label of a step's tables, for a failure before any table was begun.
QString firstLabel(int step)
{
    if (step != kTablesWithoutFlights && step != kAllTablesByName)
        return {};
    return tablesCopiedByName(step == kAllTablesByName).front().label;
}

} // namespace

int runStep(const QStringList& arguments, const Say& say)
{
    bool numeric = false;
    const int step = arguments.value(0).toInt(&numeric);
    if (!numeric || arguments.size() != 3) {
        say(QStringLiteral("Usage: nalconv32 <step> <install folder> <data folder>"));
        return kNotRun;
    }
    const QString installFolder = arguments[1];
    const QString dataFolder = arguments[2];

    std::optional<IniFile> ini;
    const QString key = resultKey(step);
    const bool labelled = step == kTablesWithoutFlights || step == kAllTablesByName;
    try {
        const QString found = db::Database::findFile(installFolder, kInstallIniName);
        ini.emplace(found.isEmpty() ? QDir(installFolder).filePath(kInstallIniName) : found);
        // A step that ends early, however it ends, reads as failed; a retry that succeeds says so.
        if (!key.isEmpty())
            ini->writeString(kInstallSection, key, kFailed);
        if (labelled)
            ini->writeString(kInstallSection, kTableLabelKey, firstLabel(step));
    } catch (const Error& e) {
        say(e.text());
        return kNotRun;
    }

    Outcome outcome{false, firstLabel(step)};
    try {
        db::Database database;
        database.open(dataFolder, stepTables(step), db::Access::Exclusive,
                      [](const QString& table) { return &tableDef(table); });
        outcome = performStep(step, database, dataFolder, say);
    } catch (const Error& e) {
        say(e.text());
        outcome.failed = true;
    }

    if (key.isEmpty())
        return outcome.failed ? kStepFailed : kStepDone;
    try {
        ini->writeString(kInstallSection, key, outcome.failed ? kFailed : kSucceeded);
        if (labelled)
            ini->writeString(kInstallSection, kTableLabelKey, outcome.failed ? outcome.label : QString());
    } catch (const Error& e) {
        say(e.text());
        return kStepFailed;
    }
    return outcome.failed ? kStepFailed : kStepDone;
}

} // namespace nalvor::conv
