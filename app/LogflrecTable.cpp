// SPDX-License-Identifier: GPL-3.0-or-later
// The flight record editor's table page: every flight in a grid that only shows them.
#include "Logflrec.h"

#include "Formats.h"
#include "Loglib.h"
#include "RecordEditorParts.h"
#include "db/DatasetModel.h"

#include <QTableView>
#include <QVBoxLayout>

using nalvor::recordParts::durationText;

// Builds the grid page over the flight records: a DatasetModel on nxTable1 with one column per
// field, each with a caption and, where the stored value needs it, a formatter that turns it into
// text.
QWidget* TFormFlRec::buildTablePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* model = new nalvor::db::DatasetModel(nxTable1);
    // Durations and counts read FlRecGridPage at each display call rather than once at build time,
    // so a zero shows blank only while that flag is set and shows as a number otherwise.
    auto duration = [this](const QVariant& v) { return durationText(v, FlRecGridPage); };
    auto count = [this](const QVariant& v) {
        return v.toInt() == 0 && FlRecGridPage ? QString() : QString::number(v.toInt());
    };
    // The single-pilot SE and ME columns show a check mark for true and nothing for false; I/A
    // keeps null (blank) apart from false ("N").
    auto tick = [](const QVariant& v) { return v.toBool() ? QStringLiteral("\u2713") : QString(); };
    auto date = [](const QVariant& v) { return nalvor::Formats().formatDate(v.toDate()); };
    auto yesNo = [](const QVariant& v) {
        return v.isNull() ? QString() : (v.toBool() ? QStringLiteral("Y") : QStringLiteral("N"));
    };
    // A null cost shows blank, while a stored 0 is still formatted as currency.
    auto money = [](const QVariant& v) {
        return v.isNull() ? QString() : nalvor::Formats().formatCurrency(v.toDouble());
    };
    using Column = nalvor::db::DatasetModel::Column;
    // The list order is the grid's left-to-right column order; a "\n" in a caption splits the
    // header over two lines.
    model->setColumns({
        Column{QStringLiteral("DATE"), QStringLiteral("Date"), date, true},
        Column{QStringLiteral("FROM"), QStringLiteral("Departure\nPlace"), {}, true},
        Column{QStringLiteral("DEP"), QStringLiteral("Departure\nTime"), {}, true},
        Column{QStringLiteral("TO"), QStringLiteral("Arrival\nPlace"), {}, true},
        Column{QStringLiteral("ARR"), QStringLiteral("Arrival\nTime"), {}, true},
        Column{QStringLiteral("TYPE"), QStringLiteral("Aircraft\nType"), {}, true},
        Column{QStringLiteral("REGIST"), QStringLiteral("Aircraft\nRegistration"), {}, true},
        Column{QStringLiteral("CAPT"), QStringLiteral("Pilot in Command"), {}, true},
        Column{QStringLiteral("SE"), QStringLiteral("Single-Pilot\nSE"), tick, true},
        Column{QStringLiteral("ME"), QStringLiteral("Single-Pilot\nME"), tick, true},
        Column{QStringLiteral("MULTI"), QStringLiteral("Multi-Pilot"), duration, true},
        Column{QStringLiteral("TOTAL"), QStringLiteral("Total"), duration, true},
        Column{QStringLiteral("DTO"), QStringLiteral("Day\nT/Os"), count, true},
        Column{QStringLiteral("DLDG"), QStringLiteral("Day\nLDGs"), count, true},
        Column{QStringLiteral("NTO"), QStringLiteral("Night\nT/Os"), count, true},
        Column{QStringLiteral("NLDG"), QStringLiteral("Night\nLDGs"), count, true},
        Column{QStringLiteral("NDUR"), QStringLiteral("Night"), duration, true},
        Column{QStringLiteral("INST"), QStringLiteral("IFR"), duration, true},
        Column{QStringLiteral("PIC"), QStringLiteral("PIC"), duration, true},
        Column{QStringLiteral("P2"), QStringLiteral("Co-pilot"), duration, true},
        Column{QStringLiteral("PUT"), QStringLiteral("Dual"), duration, true},
        Column{QStringLiteral("INSTR"), QStringLiteral("Instructor"), duration, true},
        Column{QStringLiteral("I_A"), QStringLiteral("I/A"), yesNo, true},
        Column{QStringLiteral("REMARKS"), QStringLiteral("Remarks"), {}, true},
        Column{QStringLiteral("COST"), QStringLiteral("Cost"), money, true},
    });
    // addRecordGrid makes the grid over the model; it is kept in wwDBGrid1 as well as placed in
    // the page's layout.
    wwDBGrid1 = addRecordGrid(page, model);
    layout->addWidget(wwDBGrid1);
    return page;
}
