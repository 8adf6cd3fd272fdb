// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunStep.h"

#include "Airports.h"
#include "Backup.h"
#include "Catalogue.h"
#include "DataFolder.h"
#include "IndexRebuild.h"

#include "db/DbError.h"
#include "ini/IniFile.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <stdexcept>

namespace nalvor::conv {

namespace {

const QString kFailed = QStringLiteral("F");
const QString kSucceeded = QStringLiteral("T");
const QString kTableLabelKey = QStringLiteral("DBName");
const QString kBackupFolder = QStringLiteral("NewFiles");

enum Step
{
    kFlightRecords = 3,
    kTablesWithoutFlights = 5,
    kAllTablesByName = 6,
    kIndexes = 9,
    kAirports = 17,
    kAppDataFolder = 19,
    kBackup = 20,
    kPlatformFlag = 21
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
    case kIndexes:
        return QStringLiteral("IndexResult");
    case kAirports:
        return QStringLiteral("AirportResult");
    case kBackup:
        return QStringLiteral("BackupResult");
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
    case kIndexes:
        return TableNames.mid(1); // the pilot's table has no named index
    case kAirports:
        // The flight records only to hold them: the program holds them while it runs, so the step
        // is refused then, as every other step is.
        return {kConvertedAirportsTable, TableNames[1]};
    case kBackup:
        return TableNames;
    default:
        return {};
    }
}

bool usesDataFolder(int step)
{
    return step != kAppDataFolder && step != kPlatformFlag;
}

bool isStep(int step)
{
    switch (step) {
    case kFlightRecords:
    case kTablesWithoutFlights:
    case kAllTablesByName:
    case kIndexes:
    case kAirports:
    case kAppDataFolder:
    case kBackup:
    case kPlatformFlag:
        return true;
    default:
        return false;
    }
}

// What is wrong with the data folder of the command line, empty when it is a folder.
QString dataFolderProblem(const QString& dataFolder)
{
    const QFileInfo folder(dataFolder);
    if (folder.isDir())
        return {};
    return (folder.exists() ? QStringLiteral("The data folder %1 is not a folder.")
                            : QStringLiteral("The data folder %1 does not exist."))
        .arg(QDir::toNativeSeparators(dataFolder));
}

// The outcome of a step: failed, and for the tables copied by name the label of the table.
struct Outcome
{
    bool failed = false;
    QString label;
};

Outcome failed(const QString& label = {})
{
    return {true, label};
}

Outcome rebuildStepIndexes(db::Database& database, const Say& say)
{
    std::vector<db::TableDef> tables;
    for (const QString& name : stepTables(kIndexes))
        tables.push_back(tableDef(name));
    try {
        rebuildIndexes(database, tables);
    } catch (const IndexRebuildError& e) {
        if (e.filteredIndexFailed())
            say(e.table() + QStringLiteral(" Table re-build failed."));
        say(e.text());
        return failed();
    }
    return {};
}

Outcome convertAirports(db::Database& database, const QString& installFolder, const QString& oldFolder,
                        const Say& say)
{
    std::vector<AirportEntry> old, shipped;
    try {
        shipped = readShippedAirports(installFolder);
        old = readOldAirports(oldFolder, say);
    } catch (const Error& e) {
        say(QStringLiteral("Airport Records Table not opened"));
        say(e.text());
        return failed();
    }
    const std::optional<MergedAirports> merged = mergeAirports(old, shipped);
    if (!merged) {
        say(QStringLiteral("The shipped airports do not hold LGAV."));
        return failed();
    }
    for (const QString& message : merged->messages)
        say(message);
    writeConvertedAirports(database, merged->rows);
    return {};
}

Outcome performStep(int step, db::Database& database, const QString& installFolder, const QString& dataFolder,
                    const Say& say)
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
    case kIndexes:
        return rebuildStepIndexes(database, say);
    case kAirports:
        return convertAirports(database, installFolder, oldFolder, say);
    case kBackup:
        backupToFolder(database, {}, {}, QDir(dataFolder).filePath(kBackupFolder));
        return {};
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
    if (!numeric || arguments.size() > 3 || arguments.size() < (usesDataFolder(step) ? 3 : 2)) {
        say(QStringLiteral("Usage: nalconv32 <step> <install folder> <data folder> (steps 19 and 21 take no "
                           "data folder)"));
        return kNotRun;
    }
    const QString installFolder = arguments[1];
    const QString dataFolder = usesDataFolder(step) ? arguments[2] : QString();
    // A data folder that is not there says the command line is wrong, also for a step number that
    // has nothing to do.
    if (usesDataFolder(step)) {
        if (const QString problem = dataFolderProblem(dataFolder); !problem.isEmpty()) {
            say(problem);
            return kNotRun;
        }
    }
    if (!isStep(step))
        return kStepDone;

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
        switch (step) {
        case kAppDataFolder:
            ini->writeString(kInstallSection, QStringLiteral("AppDataDir"), localApplicationDataFolder());
            return kStepDone;
        case kPlatformFlag:
            // The flag tells the installer whether the system has the newer platform
            // interfaces; every system this program runs on has them.
            ini->writeString(kInstallSection, QStringLiteral("Vista"), kSucceeded);
            return kStepDone;
        default:
            break;
        }
        db::Database database;
        // The index rebuild takes the table files as they are: mending their indexes is its work.
        db::Database::ExpectedSchema expected;
        if (step != kIndexes)
            expected = [](const QString& table) { return &tableDef(table); };
        database.open(dataFolder, stepTables(step), db::Access::Exclusive, expected);
        outcome = performStep(step, database, installFolder, dataFolder, say);
    } catch (const Error& e) {
        say(e.text());
        outcome.failed = true;
    } catch (const std::runtime_error& e) {
        say(QString::fromLocal8Bit(e.what()));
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
