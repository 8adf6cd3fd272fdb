// SPDX-License-Identifier: GPL-3.0-or-later
// The shared record commands the editors link to: navigation and editing of the active editor's
// datasets, the copy of the previous record and the flight hours calculator.
#include "MainWindow.h"

#include "flights/FlightEditor.h"
#include "forms/RecordCommands.h"
#include "forms/SharedState.h"
#include "simulator/SimulatorEditor.h"
#include "ui/Guard.h"

#include <QApplication>

namespace nalvor {

namespace {

// Where setRecordCommandDatasets keeps an editor's datasets.
constexpr char kEditedDataset[] = "activeDataset";
constexpr char kNavigatedDataset[] = "navigationDataset";

} // namespace

void setRecordCommandDatasets(QWidget* editor, db::Dataset* edited, db::Dataset* navigated)
{
    editor->setProperty(kEditedDataset, QVariant::fromValue<QObject*>(edited));
    if (navigated)
        editor->setProperty(kNavigatedDataset, QVariant::fromValue<QObject*>(navigated));
}

} // namespace nalvor

void TFormMain::CopyExecute()
{
    // The flight and simulator editors copy their previous record.
    if (auto* flights = qobject_cast<TFormFlRec*>(QApplication::activeWindow()))
        flights->CopyPreviousRecord();
    else if (auto* sessions = qobject_cast<TFormSim*>(QApplication::activeWindow()))
        nalvor::ui::runGuarded(sessions, [sessions] { sessions->CopyBtnClick(); });
}

void TFormMain::Calculator1Execute()
{
    Commands.calculator();
}

void TFormMain::datasetAction(const std::function<void(nalvor::db::Dataset&)>& action, RecordCommandKind kind)
{
    QWidget* active = QApplication::activeWindow();
    if (!active)
        return;
    auto datasetOf = [active](const char* property) {
        return qobject_cast<nalvor::db::Dataset*>(active->property(property).value<QObject*>());
    };
    nalvor::db::Dataset* dataset =
        kind == RecordCommandKind::Navigation ? datasetOf(nalvor::kNavigatedDataset) : nullptr;
    if (!dataset)
        dataset = datasetOf(nalvor::kEditedDataset);
    // A form triggers these actions from its own guarded commands too: the error stops here, in
    // the slot, and is shown as the form's.
    if (dataset && dataset->isOpen())
        nalvor::ui::runGuarded(active, [&] { action(*dataset); });
}
