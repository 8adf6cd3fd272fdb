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
    if (flightValues.size() != fields.size())
        throw db::DbError(db::DbError::Kind::General,
                          QStringLiteral("A row of the amendment register needs %1 flight values, not %2.")
                              .arg(fields.size())
                              .arg(flightValues.size()));
    if (!amendmentDate.isValid())
        throw db::DbError(db::DbError::Kind::General,
                          QStringLiteral("A row of the amendment register needs the date of the amendment."),
                          kAmendmentDateField);

    QStringList columns, marks;
    for (const db::FieldDef& f : fields) {
        columns << db::quoteName(f.name);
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

void writeAmendment(db::Database& db, db::Dataset& flight, const QDate& today,
                    const std::function<void()>& write)
{
    if (flight.state() != db::Dataset::State::Edit)
        throw db::DbError(db::DbError::Kind::NotEditing,
                          QStringLiteral("Only a flight being edited can be registered as amended."));
    const std::vector<QVariant> before = flightValues(flight, &db::Field::oldValue);
    const std::vector<QVariant> after = flightValues(flight, &db::Field::value);
    db::Transaction tx(db);
    insertRegisterRow(db, before, today);
    write();
    insertRegisterRow(db, after, today);
    tx.commit();
}

} // namespace nalvor
