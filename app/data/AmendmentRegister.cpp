// SPDX-License-Identifier: GPL-3.0-or-later
#include "AmendmentRegister.h"

#include "Catalogue.h"
#include "db/Database.h"
#include "db/Dataset.h"
#include "db/DbError.h"

namespace nalvor {

namespace {

const QString kFlightTable = QStringLiteral("LOGBOOK1");
const QString kRegisterTable = QStringLiteral("LOGBOOK7");
const QString kAmendmentDateField = QStringLiteral("ADATE");

// The flight's stored values by field name, so calculated fields of the editor's dataset, which
// come after the stored ones, never shift a position.
std::vector<QVariant> flightValues(db::Dataset& flight, QVariant (db::Field::*read)() const)
{
    // One value per stored field of LOGBOOK1, in table-definition order; read chooses between the
    // value before the edit (oldValue) and the value being saved (value).
    std::vector<QVariant> values;
    for (const db::FieldDef& f : tableDef(kFlightTable).fields)
        values.push_back((flight.fieldByName(f.name).*read)());
    return values;
}

} // namespace

void insertRegisterRow(db::Database& db, const std::vector<QVariant>& flightValues,
                       const QDate& amendmentDate)
{
    const std::vector<db::FieldDef>& fields = tableDef(kFlightTable).fields;
    // Values are bound to fields by position, so a vector of any other length would leave columns
    // unbound or shifted.
    if (flightValues.size() != fields.size())
        throw db::DbError(db::DbError::Kind::General,
                          QStringLiteral("A row of the amendment register needs %1 flight values, not %2.")
                              .arg(fields.size())
                              .arg(flightValues.size()));
    if (!amendmentDate.isValid())
        throw db::DbError(db::DbError::Kind::General,
                          QStringLiteral("A row of the amendment register needs the date of the amendment."),
                          kAmendmentDateField);

    // The statement names every flight column plus ADATE, with numbered marks ?1, ?2, ... For
    // example, 40 flight fields make ADATE take ?41.
    QStringList columns, marks;
    for (const db::FieldDef& f : fields) {
        columns << db::quoteName(f.name);
        // marks.size() + 1 is read before the append, so numbering starts at 1.
        marks << QStringLiteral("?%1").arg(marks.size() + 1);
    }
    columns << db::quoteName(kAmendmentDateField);
    marks << QStringLiteral("?%1").arg(marks.size() + 1);
    const db::TableInfo& reg = db.tableInfo(kRegisterTable);
    db::Statement st =
        db.prepare(QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                       .arg(db::quoteName(reg.schema), db::quoteName(reg.def.name),
                            columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (size_t i = 0; i < fields.size(); ++i)
        st.bind(int(i) + 1, db::Dataset::coerce(fields[i], flightValues[i]));
    st.bind(int(fields.size()) + 1, amendmentDate);
    st.execute();
}

RegisterRowTotals registerRowTotals(const db::Dataset& row)
{
    // Reads a stored duration field as Minutes; an empty field reads as 0.
    const auto minutes = [&row](const char* field) {
        return Minutes::fromStored(row.value(QString::fromLatin1(field)).toDouble());
    };
    RegisterRowTotals totals;
    totals.total = minutes("DDUR") + minutes("NDUR");
    // S_CREW marks a single-pilot row: "FSP" ticks SE, "FMT" ticks ME, and a category shorter than
    // two letters also ticks ME.
    if (row.value(QStringLiteral("S_CREW")).toBool()) {
        const QString category = row.value(QStringLiteral("CAT")).toString();
        totals.se = category.size() >= 2 && category[1] == u'S';
        totals.me = !totals.se;
    } else {
        totals.multi = totals.total;
    }
    totals.pic = minutes("DP1") + minutes("DP2") + minutes("NP1") + minutes("NP2");
    totals.p2 = minutes("DP3") + minutes("NP3");
    totals.put = minutes("DP4") + minutes("NP4");
    if (!row.value(QStringLiteral("STU")).toString().isEmpty())
        totals.instr = totals.total;
    return totals;
}

QString registerMinutesText(Minutes minutes, DurationForm form, QChar decimalSeparator)
{
    // Zero is shown as a blank cell.
    if (minutes.count() == 0)
        return {};
    const QString text = formatDuration(minutes, form, decimalSeparator);
    // Only decimal hours are padded, so "1.5" becomes "  1.5".
    return form == DurationForm::DecimalHours ? text.rightJustified(5) : text;
}

QString amendmentCountText(int registerRows)
{
    // Integer division counts pairs, so 5 rows give "   2".
    return QString::number(registerRows / 2).rightJustified(4);
}

void writeAmendment(db::Database& db, db::Dataset& flight, const QDate& today,
                    const std::function<void()>& write)
{
    // Only the Edit state gives oldValue the values from before the edit.
    if (flight.state() != db::Dataset::State::Edit)
        throw db::DbError(db::DbError::Kind::NotEditing,
                          QStringLiteral("Only a flight being edited can be registered as amended."));
    // Both snapshots are taken before the write runs, so the post cannot alter what is registered.
    const std::vector<QVariant> before = flightValues(flight, &db::Field::oldValue);
    const std::vector<QVariant> after = flightValues(flight, &db::Field::value);
    db::Transaction tx(db);
    insertRegisterRow(db, before, today);
    write();
    insertRegisterRow(db, after, today);
    // Commit is reached only after all three writes; an exception skips it and propagates.
    tx.commit();
}

} // namespace nalvor
