// SPDX-License-Identifier: GPL-3.0-or-later
// The flight record editor's table page: every flight in a grid that only shows them.
#include "FlightEditor.h"

#include "db/DatasetModel.h"
#include "forms/RecordEditorParts.h"

#include <QTableView>
#include <QVBoxLayout>

QWidget* TFormFlRec::buildTablePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* model = new nalvor::db::DatasetModel(nxTable1);
    model->setColumns(
        nalvor::recordParts::flightTableColumns(FlRecGridPage, nalvor::recordParts::NullApproachFlag::Blank));
    wwDBGrid1 = addRecordGrid(page, model);
    layout->addWidget(wwDBGrid1);
    return page;
}
