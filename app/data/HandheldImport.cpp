// SPDX-License-Identifier: GPL-3.0-or-later
#include "HandheldImport.h"

#include "Catalogue.h"
#include "core/Error.h"
#include "db/Collation.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Statement.h"
#include "db/TableFile.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUrl>

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace nalvor::handheld {

using db::FieldDef;
using db::FieldType;

namespace {

// Width of each duration text field of the companion's table, and so the longest duration text a
// row may hold before valueProblem rejects it.
constexpr int kDurationTextWidth = 8;
// Largest cost valueProblem accepts; a Cost above it, negative, or not finite makes the whole file
// unreadable.
constexpr double kMaxCost = 1e9;
// Thrown by stagedFlightFromRow when a non-blank departure or arrival time fails parseClockTime,
// which stops the whole conversion.
const QString kInvalidTimeMessage = QStringLiteral("Please enter a valid time in format 'HH:MM'.");

// Column numbers in the companion's table as makeSyncTableDef lays them out: Date to Remarks take
// 0 to 7, and the eight duration texts fill 8 to 15.
enum Position
{
    pDate,
    pRegist,
    pCapt,
    pFrom,
    pTo,
    pDep,
    pArr,
    pRemarks,
    // Jumps past the eight duration positions so that pInst, pCost and pSingleCrew match fields
    // 16, 17 and 18 of makeSyncTableDef.
    pInst = 16,
    pCost,
    pSingleCrew,
};

// Fields read by name sit before and between the positions the import reads by number.
db::TableDef makeSyncTableDef()
{
    // Text fields carry their maximum length, which valueProblem checks; count fields are Smallint
    // with no width.
    auto text = [](const char* name, int width) {
        return FieldDef{QString::fromLatin1(name), FieldType::Text, width};
    };
    auto count = [](const char* name) { return FieldDef{QString::fromLatin1(name), FieldType::Smallint, 0}; };
    // The field order below is the order readSyncFile selects and stores values in, so each
    // SyncRow index equals the positions used by stagedFlightFromRow.
    db::TableDef t{kHandheldSyncTable, {}, {}};
    auto& f = t.fields;
    f = {{QStringLiteral("Date"), FieldType::Date, 0},
         text("Regist", 7),
         text("Capt", 15),
         text("From", 15),
         text("To", 15),
         text("Dep", 5),
         text("Arr", 5),
         text("Remarks", 50)};
    // The loop order matters: the day capacities come first and the night ones follow.
    // stagedFlightFromRow copies them by index into capacities.at(0) to at(7).
    for (const char* name :
         {"DayP1", "DayP1S", "DayP2", "DayDual", "NightP1", "NightP1S", "NightP2", "NightDual"})
        f.push_back(text(name, kDurationTextWidth)); // 8-15
    f.push_back(text("Inst", kDurationTextWidth));   // 16
    f.push_back({QStringLiteral("Cost"), FieldType::Float, 0});
    f.push_back({QStringLiteral("S_CREW"), FieldType::Boolean, 0});
    // This field and Copilot at 29 are read and checked but never copied to a staged flight. The
    // type comes from the aircraft records instead.
    f.push_back(text("Type", 10)); // 19: the companion's own
    for (const char* name : {"ILS", "VOR", "NDB", "SRA", "PAR", "GPS"})
        f.push_back(count(name)); // 20-25
    f.push_back(count("Autolands"));
    f.push_back(count("NTO")); // 27
    f.push_back(count("NLDG"));
    f.push_back(text("Copilot", 15)); // 29: the companion's own
    f.push_back(count("DTO"));        // 30
    f.push_back(count("DLDG"));
    return t;
}

// True for the eight capacity durations and for Inst. Only these text fields are refused when they
// contain a minus sign.
bool isDurationText(int position)
{
    return position == pInst ||
           (position >= handheld::kFirstDurationPosition && position < handheld::kFirstDurationPosition + 8);
}

// Why the value at position of a row is not of its field's kind; empty when it is.
QString valueProblem(const db::Statement& st, int position, const FieldDef& field)
{
    // Every flight has a date; any other field may be left without a value.
    if (st.isNull(position))
        return field.type == FieldType::Date ? QStringLiteral("is not a date") : QString();
    // The storage class SQLite reports for this value. The checks below go by it, so a number
    // stored as text, or text stored as a number, is refused rather than converted.
    const int type = sqlite3_column_type(st.handle(), position);
    switch (field.type) {
    case FieldType::Date: {
        const QString text = st.text(position);
        // The length test keeps the exact ten-character ISO form. A text that Qt reads as a valid
        // date but that is longer or shorter is still refused.
        if (type != SQLITE_TEXT || !QDate::fromString(text, Qt::ISODate).isValid() || text.size() != 10)
            return QStringLiteral("is not a date");
        return {};
    }
    case FieldType::Text: {
        if (type != SQLITE_TEXT)
            return QStringLiteral("is not a text");
        const QString text = st.text(position);
        // The width counts QString characters. With width 7, "G-ABCDE" passes and "G-ABCDEF" is
        // refused.
        if (text.size() > field.width)
            return QStringLiteral("is longer than %1 characters").arg(field.width);
        // Any '-' counts, not only a leading one, so "1-30" is refused here before
        // ParseDurationText ever sees it.
        if (isDurationText(position) && text.contains(u'-'))
            return QStringLiteral("is a negative duration");
        return {};
    }
    case FieldType::Smallint:
        // The value is also bounded by the logbook's Smallint range, so a count that reads as a
        // non-negative integer but exceeds kSmallintMax is refused.
        if (type != SQLITE_INTEGER || st.integer(position) < 0 || st.integer(position) > db::kSmallintMax)
            return QStringLiteral("is not a count from 0 to %1").arg(db::kSmallintMax);
        return {};
    case FieldType::Float: {
        // Read before the type test; the result is used only when the type is INTEGER or FLOAT.
        const double value = st.real(position);
        if ((type != SQLITE_INTEGER && type != SQLITE_FLOAT) || !std::isfinite(value) || value < 0 ||
            value > kMaxCost)
            return QStringLiteral("is not an amount");
        return {};
    }
    case FieldType::Boolean:
        // Only 0 and 1 are accepted; 2 or -1 makes the file unreadable rather than being read as
        // true.
        if (type != SQLITE_INTEGER || (st.integer(position) != 0 && st.integer(position) != 1))
            return QStringLiteral("is not true or false");
        return {};
    // Reached only for a field kind that makeSyncTableDef never uses.
    default:
        return QStringLiteral("is of no known kind");
    }
}

// A table of the connection as SQL names it: the file's own spelling of the name.
QString tableName(db::Database& db, const QString& table)
{
    // Schema and table name both come from the connection's table info, so the SQL addresses the
    // attached file where the table lives and uses the name as that file spells it.
    const db::TableInfo& info = db.tableInfo(table);
    return db::quoteName(info.schema) + QLatin1Char('.') + db::quoteName(info.def.name);
}

QString textAt(const SyncRow& row, int position)
{
    // The position must lie within the row; a SyncRow read by readSyncFile always has one value
    // per sync field.
    return row.at(position).toString();
}

int countAt(const SyncRow& row, int position)
{
    return row.at(position).toInt();
}

struct Aircraft
{
    QString type;
    QString cat;
    double hourlyCost = 0;
};

// Looks up a registration in the aircraft records, ignoring case and skipping simulator rows. When
// several rows match, the one with the lowest record id wins.
std::optional<Aircraft> findAircraft(db::Database& db, const QString& regist)
{
    db::Statement st =
        db.prepare(QStringLiteral("SELECT \"TYPE\", \"CAT\", \"COST_HR\" FROM %1 WHERE \"REGIST\" = "
                                  ":regist COLLATE %2 AND (\"CAT\" IS NULL OR \"CAT\" <> 'SIM') "
                                  "ORDER BY %3")
                       .arg(tableName(db, QStringLiteral("LOGBOOK2")), QLatin1String(db::kNoCaseCollation),
                            QLatin1String(db::kRecordIdColumn)));
    st.bind(QStringLiteral("regist"), regist);
    // No matching row gives nullopt, and resolveRegistration then asks the pilot what to do.
    if (!st.step())
        return std::nullopt;
    // A missing hourly cost counts as zero, so flightCost then has no rate to work with.
    return Aircraft{st.text(0), st.text(1), st.isNull(2) ? 0.0 : st.real(2)};
}

// Column list of the staging table in its own field order. insertStaged and appendStagedRecords
// both use it, so staging and LOGBOOK1 must share these names.
QString flightColumns()
{
    QStringList names;
    for (const FieldDef& f : tableDef(kHandheldStagingTable).fields)
        names << db::quoteName(f.name);
    return names.join(QStringLiteral(", "));
}

// Binds every staging field by position as :f0, :f1 and so on, looking each value up by
// upper-cased field name.
void insertStaged(db::Database& db, const StagedFlight& s, double cost)
{
    const auto& fields = tableDef(kHandheldStagingTable).fields;
    QStringList params;
    QVariantMap values;
    // Durations are stored as floating minutes, so 90 minutes is written as 90.0.
    auto minutes = [](Minutes m) { return QVariant(static_cast<double>(m.count())); };
    const CapacityMinutes& c = s.capacities;
    // Every staging field that is neither an approach name nor I_A needs an entry here; otherwise
    // byName.at throws std::out_of_range and nothing is inserted.
    const std::map<QString, QVariant> byName = {
        {QStringLiteral("DATE"), s.date.isValid() ? QVariant(s.date.toString(Qt::ISODate)) : QVariant()},
        {QStringLiteral("TYPE"), s.type},
        {QStringLiteral("REGIST"), s.regist},
        {QStringLiteral("CAPT"), s.capt},
        {QStringLiteral("COPILOT"), QString()},
        {QStringLiteral("FROM"), s.from},
        {QStringLiteral("TO"), s.to},
        {QStringLiteral("DEP"), s.dep},
        {QStringLiteral("ARR"), s.arr},
        {QStringLiteral("CAT"), s.cat},
        {QStringLiteral("DP1"), minutes(c.dp1)},
        {QStringLiteral("DP2"), minutes(c.dp2)},
        {QStringLiteral("DP3"), minutes(c.dp3)},
        {QStringLiteral("DP4"), minutes(c.dp4)},
        {QStringLiteral("NP1"), minutes(c.np1)},
        {QStringLiteral("NP2"), minutes(c.np2)},
        {QStringLiteral("NP3"), minutes(c.np3)},
        {QStringLiteral("NP4"), minutes(c.np4)},
        {QStringLiteral("INST"), minutes(s.inst)},
        {QStringLiteral("DDUR"), minutes(c.ddur())},
        {QStringLiteral("NDUR"), minutes(c.ndur())},
        {QStringLiteral("RLF"), 0},
        {QStringLiteral("STU"), QString()},
        {QStringLiteral("COST"), cost},
        {QStringLiteral("REMARKS"), s.remarks},
        {QStringLiteral("NTO"), s.nto},
        {QStringLiteral("NLDG"), s.nldg},
        {QStringLiteral("ILS2"), 0},
        {QStringLiteral("DTO"), s.dto},
        {QStringLiteral("DLDG"), s.dldg},
        {QStringLiteral("S_CREW"), s.singleCrew ? 1 : 0},
        {QStringLiteral("ILS3"), 0},
        {QStringLiteral("AUTOLANDS"), 0},
    };
    int approachTotal = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        const QString key = QStringLiteral("f%1").arg(i);
        params << QLatin1Char(':') + key;
        const QString name = fields[i].name.toUpper();
        // An approach field takes its count from s.approaches at the same index in ApproachNames,
        // and that count adds to approachTotal.
        if (const int a = static_cast<int>(ApproachNames.indexOf(name)); a >= 0) {
            values[key] = s.approaches[a];
            approachTotal += s.approaches[a];
        } else if (name != QLatin1String("I_A")) {
            values[key] = byName.at(name);
        }
    }
    // I_A becomes 1 when any approach was flown. For example, ILS 2 and NDB 1 give a total of 3,
    // so I_A is 1; with all counts zero it is 0.
    values[QStringLiteral("f%1").arg(tableDef(kHandheldStagingTable).fieldIndex(QStringLiteral("I_A")))] =
        approachTotal > 0 ? 1 : 0;
    db.execute(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(tableName(db, kHandheldStagingTable), flightColumns(), params.join(QStringLiteral(", "))),
        values);
}

// The companion's file is read and emptied only where it lies: a link could lead the append to
// empty a file outside the data folder.
QString linkProblem(const QString& path)
{
    // Only the path itself is tested. A path that is not a link, or that does not exist, gives no
    // problem here.
    if (!QFileInfo(path).isSymLink())
        return {};
    return QStringLiteral("%1 is a link to another file; a synchronisation file is never read or emptied "
                          "through it. Please remove the link.")
        .arg(QFileInfo(path).fileName());
}

// Identifies the rows of a companion's file: the staged records of a complete conversion keep the
// identity of the rows they came from, in the header of the staging table's file.
qint32 rowsIdentity(const SyncFile& file)
{
    // Hashes the row count followed by every value in order, so the same values in a different
    // order or split across rows give a different identity.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream version is fixed so the serialised bytes, and with them the identity, stay stable
    // across Qt versions.
    out.setVersion(QDataStream::Qt_6_0);
    out << static_cast<quint64>(file.rows.size());
    for (const SyncRow& row : file.rows) {
        for (const QVariant& value : row)
            out << value;
    }
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    qint32 identity = 0;
    // Takes the first four bytes of the SHA-256 digest, in the machine's byte order, as the
    // identity.
    std::memcpy(&identity, digest.constData(), sizeof identity);
    return identity == 0 ? 1 : identity; // 0 stands for no complete conversion
}

QString stagingHeader(db::Database& db)
{
    // The SQLite header field user_version of the schema that holds the staging table; it stores
    // the identity of the rows last staged in full.
    return db::quoteName(db.tableInfo(kHandheldStagingTable).schema) + QStringLiteral(".user_version");
}

void setStagedIdentity(db::Database& db, qint32 identity)
{
    db.execute(QStringLiteral("PRAGMA %1 = %2").arg(stagingHeader(db)).arg(identity));
}

void emptyStaging(db::Database& db)
{
    db.execute(QStringLiteral("DELETE FROM %1").arg(tableName(db, kHandheldStagingTable)));
    // Clearing the identity together with the rows keeps stagedFrom from matching a staging table
    // that is empty or only partly filled.
    setStagedIdentity(db, 0);
}

// Resolves the registration of a row with the pilot: nothing when the pilot cancelled.
std::optional<QString> resolveRegistration(db::Database& db, QString regist, Aircraft& aircraft,
                                           const ConversionHooks& hooks)
{
    // Loops until the registration is found in the aircraft records or the pilot cancels. Each
    // pass looks it up again, so an aircraft added through the hooks is found on the next pass.
    for (;;) {
        if (auto found = findAircraft(db, regist)) {
            aircraft = *found;
            return regist;
        }
        const auto answer =
            hooks.askNewRegistration(QStringLiteral("A/C Registration %1 is not in your Aircraft "
                                                    "Records database. Is this a new Registration?")
                                         .arg(regist));
        if (answer == ConversionHooks::NewRegistration::Cancel)
            return std::nullopt;
        if (answer == ConversionHooks::NewRegistration::Add) {
            hooks.addAircraft(regist);
            continue;
        }
        QString corrected = regist;
        if (!hooks.correctRegistration(corrected))
            corrected = regist; // the box was closed: ask again about the same registration
        // The correction is trimmed and upper-cased the same way stagedFlightFromRow treats the
        // row's own registration.
        regist = corrected.trimmed().toUpper();
    }
}

} // namespace

const db::TableDef& syncTableDef()
{
    // Built once, on first use, and shared by readSyncFile and appendStagedRecords.
    static const db::TableDef def = makeSyncTableDef();
    return def;
}

SyncFile readSyncFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const db::TableDef& def = syncTableDef();
    SyncFile result;
    // A link is refused before the file is opened, so neither reading nor the later emptying goes
    // through it.
    if (const QString problem = linkProblem(path); !problem.isEmpty()) {
        result.problem = problem;
        return result;
    }
    sqlite3* raw = nullptr;
    // Opened as a read-only URI, so the companion's file is never written by this read.
    const QByteArray uri =
        (QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro")).toUtf8();
    const int rc = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    // The guard closes the handle on every return. sqlite3_open_v2 may hand back a handle even
    // when it fails, and sqlite3_close accepts a null handle.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> conn(raw, sqlite3_close);
    if (rc != SQLITE_OK) {
        result.problem = QStringLiteral("%1 cannot be opened.").arg(name);
        return result;
    }
    try {
        // The file's schema is not ours: it may not run functions through views, triggers or defaults.
        sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        // Presumably makes a double-quoted name that matches no column an error instead of a
        // string literal; the helper itself is not shown here.
        db::refuseQuotedStrings(raw);
        // Registered before any statement runs, so a schema that names the program's collations
        // can be read.
        db::registerCollations(raw);
        {
            db::Statement integrity(raw, QStringLiteral("PRAGMA integrity_check"));
            // A damaged file gives no rows at all, rather than whatever rows SQLite can still
            // return.
            if (!integrity.step() || integrity.text(0) != QLatin1String("ok")) {
                result.problem = QStringLiteral("%1 is damaged.").arg(name);
                return result;
            }
        }
        // The schema check runs before the SELECT, so a missing column or table yields a readable
        // message instead of a DbError.
        result.problem = db::tableSchemaProblem(raw, QStringLiteral("main"), def, name);
        if (!result.problem.isEmpty())
            return result;
        QStringList columns;
        for (const FieldDef& f : def.fields)
            columns << db::quoteName(f.name);
        db::Statement st(raw, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                  .arg(columns.join(QStringLiteral(", ")), db::quoteName(def.name),
                                       QLatin1String(db::kRecordIdColumn)));
        int rowNumber = 0;
        // Rows are read in record-id order, and that order is the one conversion stages them in.
        while (st.step()) {
            // Counted from 1 in read order, so the third row read is reported as "row 3".
            ++rowNumber;
            SyncRow row;
            for (size_t i = 0; i < def.fields.size(); ++i) {
                const int position = static_cast<int>(i);
                if (const QString problem = valueProblem(st, position, def.fields[i]); !problem.isEmpty()) {
                    result.problem = QStringLiteral("In %1, the field %2 of row %3 %4.")
                                         .arg(name, def.fields[i].name, QString::number(rowNumber), problem);
                    // One bad value rejects the whole file, so the caller never sees part of it.
                    result.rows.clear();
                    return result;
                }
                row.push_back(st.value(position));
            }
            result.rows.push_back(std::move(row));
        }
    } catch (const db::DbError&) {
        // Any database error during reading drops every row read so far.
        result.problem = QStringLiteral("%1 cannot be read.").arg(name);
        result.rows.clear();
    }
    return result;
}

// Reads a duration as decimal hours, or as hours and minutes around a colon. For example, "1.5"
// gives 90 minutes, "1:30" gives 90, ":45" gives 45 and "2:" gives 120.
DurationText ParseDurationText(const QString& text)
{
    // A number part: decimal with '.', no sign; its value times scale, to the nearest whole number.
    auto number = [](const QString& part, double scale) -> std::optional<qint64> {
        const QString t = part.trimmed();
        if (t.isEmpty() || t.startsWith(u'-') || t.startsWith(u'+'))
            return std::nullopt;
        bool ok = false;
        const double value = t.toDouble(&ok);
        // The upper bound keeps llround within range for absurd inputs. Any value above it counts
        // as invalid instead of being clamped.
        if (!ok || !std::isfinite(value) || value * scale > static_cast<double>(kMaxDurationMinutes) * 100)
            return std::nullopt;
        return std::llround(value * scale);
    };
    DurationText result;
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) {
        const auto hours = number(text, 60);
        // Without a colon the whole text is hours. An empty or signed text is invalid and gives
        // zero minutes.
        result.valid = hours.has_value();
        result.minutes = Minutes(hours.value_or(0));
        return result;
    }
    if (colon > 0) {
        const auto hours = number(text.left(colon), 60);
        if (!hours) {
            result.valid = false;
            return result;
        }
        result.minutes = Minutes(*hours);
    }
    if (colon + 1 < text.size()) {
        // Only the two characters after the colon are read. "1:305" reads "30" and gives 90
        // minutes, while "1:3x" is invalid because "3x" is not a number.
        const auto minutes = number(text.mid(colon + 1, 2), 1);
        if (!minutes)
            result.valid = false;
        else
            result.minutes += Minutes(*minutes);
    }
    return result;
}

QString Pinst(const QString& remarks, const ApproachCounts& counts)
{
    // The REMARKS width is taken from the staging table definition, so the remarks with the
    // approach entry added never exceed the column.
    const int width = tableDef(kHandheldStagingTable)
                          .fields[tableDef(kHandheldStagingTable).fieldIndex(QStringLiteral("REMARKS"))]
                          .width;
    return addApproachEntry(remarks, counts).left(width);
}

StagedFlight stagedFlightFromRow(const SyncRow& row)
{
    StagedFlight s;
    // The date was already checked by valueProblem to be a valid ISO date.
    s.date = QDate::fromString(textAt(row, pDate), Qt::ISODate);
    s.regist = textAt(row, pRegist).trimmed().toUpper();
    auto place = [&](int position) {
        const QString text = textAt(row, position);
        // Only a text that is empty before trimming marks the flight as missing; a text of blanks
        // is stored as empty without the flag.
        if (text.isEmpty())
            s.missing = true;
        return text.trimmed().toUpper();
    };
    s.capt = place(pCapt);
    s.from = place(pFrom);
    s.to = place(pTo);
    for (int position : {pDep, pArr}) {
        const QString time = textAt(row, position);
        // A blank time is stored as it is; any other time that parseClockTime rejects stops the
        // whole conversion with kInvalidTimeMessage.
        if (!time.trimmed().isEmpty() && !parseClockTime(time))
            throw Error(kInvalidTimeMessage);
        (position == pDep ? s.dep : s.arr) = time;
    }
    auto duration = [&](int position) {
        if (row.at(position).isNull())
            return Minutes(); // a duration the companion left without a value is no time
        const QString text = textAt(row, position);
        const DurationText parsed = ParseDurationText(text);
        if (!parsed.valid)
            s.invalid = text;
        return parsed.minutes;
    };
    for (int i = 0; i < 8; ++i)
        s.capacities.at(i) = duration(handheld::kFirstDurationPosition + i);
    // Capacity totals that are out of range stop the conversion by throwing, rather than producing
    // a warning.
    if (const auto problem = checkCapacityTotals(s.capacities))
        throw Error(*problem);
    s.cost = row.at(pCost).toDouble();
    s.inst = duration(pInst);
    s.remarks = textAt(row, pRemarks);
    for (int i = 0; i < 6; ++i)
        s.approaches[i] = countAt(row, handheld::kFirstApproachPosition + i);
    s.dto = countAt(row, handheld::kDayTakeOffsPosition);
    s.dldg = countAt(row, handheld::kDayLandingsPosition);
    s.nto = countAt(row, handheld::kNightTakeOffsPosition);
    s.nldg = countAt(row, handheld::kNightLandingsPosition);
    s.singleCrew = row.at(pSingleCrew).toInt() != 0;
    // Must come after the approach counts are read, since their entry is added to the remarks read
    // above.
    s.remarks = Pinst(s.remarks, s.approaches);
    return s;
}

QStringList conversionWarnings(const StagedFlight& flight, const QString& dateText)
{
    const QString record =
        QStringLiteral("The record with Date: %1 and Departure Time: %2").arg(dateText, flight.dep);
    QStringList warnings;
    // The three warnings are independent, so one flight can produce all of them.
    if (flight.missing)
        warnings << record +
                        QStringLiteral(
                            " is missing an entry in one or more of the following fields: NAME PIC, "
                            "DEPARTURE or ARRIVAL. Please check this record and enter the missing data.");
    if (flight.invalid)
        warnings << record + QStringLiteral(
                                 " has an invalid entry: %1 in one of the Flight Hours fields. Please check "
                                 "this record and correct the flight time.")
                                 .arg(flight.invalid->toUpper());
    // Instrument time does not count: a flight with only Inst minutes still gets the "no basic
    // flight time" warning.
    if (flight.capacities.ddur() == Minutes() && flight.capacities.ndur() == Minutes())
        warnings << record + QStringLiteral(" has no basic flight time entered. Please check this record and "
                                            "enter the flight time.");
    return warnings;
}

int stagedCount(db::Database& db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(tableName(db, kHandheldStagingTable)))
        .toInt();
}

bool AddPalmFields(db::Database& db, const SyncFile& file, const QString& deviceName,
                   const ConversionHooks& hooks)
{
    bool result = false;
    // A non-empty staging table is discarded only when the pilot confirms; declining keeps it and
    // returns false without converting.
    if (const int earlier = stagedCount(db); earlier > 0) {
        if (!hooks.confirm(
                QStringLiteral("There are %1 %2 records of an earlier import, with any corrections you "
                               "made, that have not been added to your Flight Records Database. Do you "
                               "wish to discard them and convert your %2 records again?")
                    .arg(QString::number(earlier), deviceName)))
            return result;
    }
    // Staging also holds the identity, so this clears it to 0 until every row is staged. If
    // stagedFlightFromRow throws partway, the rows staged so far remain, but stagedFrom will not
    // match them.
    emptyStaging(db);
    for (const SyncRow& row : file.rows) {
        StagedFlight flight = stagedFlightFromRow(row);
        Aircraft aircraft;
        const std::optional<QString> regist = resolveRegistration(db, flight.regist, aircraft, hooks);
        // Cancelling any row discards every row staged so far in this conversion.
        if (!regist) {
            emptyStaging(db);
            hooks.inform(QStringLiteral("The %1 - Nalvor Flight Record database conversion process has been "
                                        "cancelled. All converted records have been deleted.")
                             .arg(deviceName));
            return false;
        }
        flight.regist = *regist;
        flight.type = aircraft.type;
        flight.cat = aircraft.cat;
        // A missing cost from flightCost counts as 0, and a positive cost from the companion
        // replaces the computed one. For example, a computed 150.0 against a companion cost of
        // 120.0 stores 120.0.
        double cost = flightCost(flight.capacities.total(), aircraft.hourlyCost).value_or(0);
        if (flight.cost > 0)
            cost = flight.cost;
        // Without a dateText hook, warnings show the ISO date.
        const QString date = hooks.dateText ? hooks.dateText(flight.date) : flight.date.toString(Qt::ISODate);
        for (const QString& warning : conversionWarnings(flight, date))
            hooks.warn(warning);
        // Each flight is committed on its own, so rows already staged stay staged whatever happens
        // to later rows.
        db::Transaction transaction(db);
        insertStaged(db, flight, cost);
        transaction.commit();
    }
    // Written only after the last row, so the identity marks a complete conversion of exactly
    // these rows.
    setStagedIdentity(db, rowsIdentity(file));
    result = true;
    return result;
}

bool stagedFrom(db::Database& db, const SyncFile& file)
{
    // A file read with a problem has no rows to compare, so it never counts as staged.
    return file.problem.isEmpty() &&
           db.scalar(QStringLiteral("PRAGMA %1").arg(stagingHeader(db))).toInt() == rowsIdentity(file);
}

int appendStagedRecords(db::Database& db, bool emptySync, const std::function<void()>& beforeCommit)
{
    // Emptying the companion's file is refused through a link, just as reading is.
    if (emptySync) {
        if (const QString problem = linkProblem(db::Database::findTableFile(db.folder(), kHandheldSyncTable));
            !problem.isEmpty())
            throw db::DbError(db::DbError::Kind::General, problem);
    }
    // Attaches the sync file only when this call needs it and it is not attached yet. The guard
    // detaches it on every exit, including a throw, but only if this call did the attaching.
    const bool attachSync = emptySync && !db.isAttached(kHandheldSyncTable);
    if (attachSync)
        db.attach(kHandheldSyncTable);
    auto detach = qScopeGuard([&] {
        if (attachSync && db.isAttached(kHandheldSyncTable))
            db.detach(kHandheldSyncTable);
    });
    // Checks the schema again through this connection, after attaching and before anything is
    // written.
    if (emptySync) {
        // Held by this connection now: the file may not have changed since it was read.
        if (const QString problem =
                db::tableSchemaProblem(db.handle(), db.tableInfo(kHandheldSyncTable).schema, syncTableDef(),
                                       kHandheldSyncTable + db::Database::tableFileExtension());
            !problem.isEmpty())
            throw db::DbError(db::DbError::Kind::General, problem);
    }
    db::Transaction transaction(db);
    const QString columns = flightColumns();
    // Rows move to LOGBOOK1 in staging order. added is the count that execute reports.
    const int added =
        db.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY %4")
                       .arg(tableName(db, QStringLiteral("LOGBOOK1")), columns,
                            tableName(db, kHandheldStagingTable), QLatin1String(db::kRecordIdColumn)));
    // Within the same transaction as the insert, so the staged rows and their identity are cleared
    // only when the flights are added too.
    emptyStaging(db);
    if (emptySync)
        db.execute(QStringLiteral("DELETE FROM %1").arg(tableName(db, kHandheldSyncTable)));
    // Runs before the commit, inside the same transaction, so an exception thrown from it skips
    // the commit at the next step.
    if (beforeCommit)
        beforeCommit();
    transaction.commit();
    return added;
}

} // namespace nalvor::handheld
